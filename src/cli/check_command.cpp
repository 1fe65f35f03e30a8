#include "cli/check_command.h"

#include "cli/json_outcome.h"
#include "cli/source_texts.h"
#include "compiler/compiler.h"
#include "documents/documents.h"
#include "driver/driver.h"
#include "io/file_io.h"

namespace sc {
namespace {

std::string count(size_t n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// Reads the texts again, recovering after every fault, and adds what this reading finds
// beyond the first reading's diagnostics after them (the stamp's message, when there is one,
// stays last).
void readOn(Build& first, const std::vector<SourceText>& texts) {
  Build later({}, first.files.scenarioName, first.files.trainNumber, first.buildFlag);
  later.diags.setWarningOptions(first.diags.warningOptions());
  later.recovery = true;
  compileModel(later, texts[0].content, texts[1].content);
  first.diags.addFoundAfter(later.diags);
}

}  // namespace

void compileAndReadOn(Build& build, const std::vector<SourceText>& texts) {
  compileModel(build, texts[0].content, texts[1].content);
  if (build.diags.faultCount() > 0) readOn(build, texts);
}

namespace {

int check(const CompileOptions& options, std::ostream& out, std::ostream& err) {
  Names names;
  WarningOptions warnings;
  if (int status = settleOptions(options, out, err, names, warnings); status != kExitClean) {
    return status;
  }

  const int32_t flag = options.noPlan ? 0 : 1;
  Build build({}, names.scenario, names.train, flag);
  std::vector<SourceText> texts;
  try {
    texts = readSourceTexts(options, build.files);
  } catch (const FileError& e) {
    return reportFileError(options, out, err, e);
  }
  if (int status = convertSourceTexts(options, texts, err); status != kExitClean) return status;

  build.diags.setWarningOptions(std::move(warnings));
  // The documents compile would write are made too, in memory, for their warnings.
  if (compileModel(build, texts[0].content, texts[1].content).end == CompileOutcome::End::Written) {
    documents::makeDocuments(build, options.documentOptions);
  }
  const int status = exitStatusOf(build);
  if (build.diags.faultCount() > 0) readOn(build, texts);

  if (options.json) {
    nlohmann::json j = outcomeJson(names, build);
    putDiagnostics(build.diags, texts, j);
    j["exitStatus"] = status;
    out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return status;
  }

  if (const Diagnostic* stamp = build.diags.stampMessage()) {
    err << " Errore n. " << stamp->number << "\n";
  }
  size_t errors = 0;
  size_t warned = 0;
  printDiagnostics(build.diags, texts, err);
  for (const Diagnostic& d : build.diags.listed())
    (d.level == Level::Warning ? warned : errors) += 1;
  printUnlisted(build.diags, err);
  if (errors + warned > 0) {
    std::string summary = errors > 0 && warned > 0
                              ? count(warned, "warning") + " and " + count(errors, "error")
                          : errors > 0 ? count(errors, "error")
                                       : count(warned, "warning");
    err << summary << " found\n";
  }
  return status;
}

}  // namespace

int runCheck(const CompileOptions& options, std::ostream& out, std::ostream& err) {
  return runWithJsonOutcome(options.json, out, err,
                            [&](std::ostream& o, std::ostream& e) { return check(options, o, e); });
}

}  // namespace sc
