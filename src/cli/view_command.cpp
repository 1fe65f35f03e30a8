#include "cli/view_command.h"

#include <memory>

#include "cli/check_command.h"
#include "cli/report/compiled_checks.h"
#include "cli/source_texts.h"
#include "cli/view/view_data.h"
#include "cli/view/view_page.h"
#include "driver/driver.h"
#include "io/file_io.h"
#include "io/folder_lock.h"
#include "model/code_page.h"
#include "model/scenario_files.h"
#include "model/shown_text.h"

namespace sc {
namespace {

// Why the page may not be written at `output`: it is one of the files read, or it bears the
// name of a compiled file of the scenario (wherever it stands); empty when it may.
std::string outputProblem(const std::filesystem::path& output, const CompiledModel& m,
                          const std::vector<std::filesystem::path>& texts) {
  std::vector<std::filesystem::path> inputs{m.recordFile, m.cellFile, m.planFile};
  inputs.insert(inputs.end(), texts.begin(), texts.end());
  for (const auto& read : inputs) {
    if (!read.empty() && sameFile(output, read)) {
      return "is " + displayPath(read) + ", which the page is made from; choose another -o";
    }
  }
  if (m.hasRecords && m.recordsWhole) {
    ScenarioFiles files{output.parent_path(), utf8FromCodePage(m.records[kRecordScenario].text),
                        utf8FromCodePage(m.records[kRecordService].text)};
    for (const auto& compiled : files.compiledFiles()) {
      if (output.filename() == compiled.filename()) {
        return "is the name of a compiled file of the scenario; choose another -o";
      }
    }
  }
  return {};
}

// The texts' compile as check makes it. Returns kExitClean, or the status of why the texts
// cannot be read (reported on err).
int compileTexts(const ViewOptions& options, const CompiledModel& m, Build*& build,
                 std::unique_ptr<Build>& owner, std::vector<SourceText>& texts, std::ostream& err) {
  CompileOptions o;
  o.line = options.texts[0];
  o.train = options.texts[1];
  // The texts compile as the scenario drawn, whatever their file names.
  if (m.hasRecords && m.recordsWhole) {
    o.scenario = m.records[kRecordScenario].text;
    o.trainNumber = m.records[kRecordService].text;
  }
  o.noPlan = !m.hasPlan;
  Names names;
  WarningOptions warnings;
  if (int status = settleOptions(o, err, err, names, warnings); status != kExitClean) return status;
  owner = std::make_unique<Build>(std::filesystem::path{}, names.scenario, names.train,
                                  o.noPlan ? 0 : 1);
  build = owner.get();
  try {
    texts = readSourceTexts(o, build->files);
  } catch (const FileError& e) {
    printFileError(err, e);
    return kExitFileSystem;
  }
  build->diags.setWarningOptions(std::move(warnings));
  compileAndReadOn(*build, texts);
  return kExitClean;
}

// Whether the texts compile to other bytes than the files drawn (the plan compared only
// where both have one).
bool compilesToOther(const Build& build, const CompiledModel& m) {
  CompiledBytes ours = compiledBytesOf(compiledModelOf(build));
  CompiledBytes theirs = compiledBytesOf(m);
  if (ours.records != theirs.records || ours.cells != theirs.cells) return true;
  return ours.plan && theirs.plan && *ours.plan != *theirs.plan;
}

}  // namespace

int runView(const ViewOptions& options, std::ostream& out, std::ostream& err) {
  (void)out;
  CompiledModel m;
  if (int status = loadLockedForCommand(options.path, m, err); status != kExitClean) {
    return status;
  }
  if (std::string why = outputProblem(options.output, m, options.texts); !why.empty()) {
    err << "scenario-compactor: " << displayPath(options.output) << ": " << why << "\n";
    return kExitUsage;
  }
  Findings findings = examine(m);
  for (const FileProblem& w : findings.warnings) {
    err << "scenario-compactor: " << displayPath(w.file) << ": warning: " << w.what << "\n";
  }
  if (!findings.problems.empty()) {
    for (const FileProblem& problem : findings.problems) {
      err << "scenario-compactor: " << displayPath(problem.file) << ": " << problem.what << "\n";
    }
    err << "scenario-compactor: no page is written of files that fail these checks\n";
    return kExitFaultRecorded;
  }

  ViewSources sources;
  std::unique_ptr<Build> owner;
  std::vector<SourceText> texts;
  if (options.texts.size() == 2) {
    Build* build = nullptr;
    if (int status = compileTexts(options, m, build, owner, texts, err); status != kExitClean) {
      return status;
    }
    sources = {build, &texts, compilesToOther(*build, m)};
    if (sources.differs) {
      err << "scenario-compactor: warning: the texts do not compile to the files drawn; the rows "
             "they lead to may not be the items'\n";
    }
  }

  try {
    const std::string page = renderViewPage(viewDataOf(m, sources));
    const std::filesystem::path folder = options.output.parent_path();
    FolderLock lock = lockFolder(folder, LockMode::Exclusive, folderNotice(err, folder));
    replaceFile(options.output, page);
  } catch (const FileError& e) {
    return fileFailureStatus(err, e);
  }
  return kExitClean;
}

}  // namespace sc
