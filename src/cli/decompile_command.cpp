#include "cli/decompile_command.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "cli/compile_command.h"
#include "cli/diagnostics.h"
#include "cli/display_text.h"
#include "cli/export_command.h"
#include "cli/report/compiled_checks.h"
#include "decompiler/decompiler.h"
#include "driver/driver.h"
#include "driver/exit_status.h"
#include "io/file_io.h"
#include "io/folder_lock.h"
#include "model/code_page.h"
#include "model/compiled_model.h"

namespace sc {
namespace {

namespace fs = std::filesystem;

// The differences listed at most; the rest are counted.
constexpr size_t kListedDifferences = 50;

// The scenario name and train number: given, or S and T of the record file's name S_T.sim.
bool settleNames(const DecompileOptions& o, const fs::path& recordFile, std::string& scenario,
                 std::string& train, std::ostream& err) {
  std::string stem = recordFile.stem().string();
  size_t cut = stem.rfind('_');
  scenario = o.scenario;
  train = o.trainNumber;
  if (scenario.empty() && cut != std::string::npos) scenario = stem.substr(0, cut);
  if (train.empty() && cut != std::string::npos) train = stem.substr(cut + 1);
  for (const auto& [what, name] : {std::pair{"scenario name", scenario}, {"train number", train}}) {
    if (std::string why = checkName(what, name); !why.empty()) {
      err << "scenario-compactor: " << why << " (from " << displayPath(recordFile.filename())
          << ": expected S_T.sim, or give --scenario and --train-number)\n";
      return false;
    }
  }
  return true;
}

// Texts already at the names are an author's edits unless they hold what would be written.
bool inTheWay(const ScenarioFiles& files, const Decompiled& d, std::ostream& err) {
  const auto unchanged = [&](const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    try {
      return readFile(file) == (file == files.lineDescription() ? d.lineText : d.trainText);
    } catch (const FileError&) {
      return false;
    }
  };
  return textsInTheWay({files.lineDescription(), files.trainDescription()}, err, unchanged);
}

std::string shown(const std::string& value) {
  return displayText(utf8FromCodePage(value));
}

void listDifferences(const CompiledModel& s, const Decompiled& decompiled, std::ostream& out) {
  const size_t total = decompiled.differenceCount;
  const size_t listed = std::min(decompiled.differences.size(), kListedDifferences);
  out << "round trip: " << total << (total == 1 ? " field differs" : " fields differ") << "\n";
  for (size_t i = 0; i < listed; ++i) {
    const Difference& d = decompiled.differences[i];
    const fs::path& file = d.part == CompiledPart::Plan      ? s.planFile
                           : d.part == CompiledPart::Records ? s.recordFile
                                                             : s.cellFile;
    const char* unit = d.part == CompiledPart::Plan      ? "row"
                       : d.part == CompiledPart::Records ? "record"
                                                         : "cell";
    out << "  " << displayPath(file.filename()) << ": ";
    if (d.index >= 0) out << unit << " " << d.index << " ";
    out << d.field << ": " << shown(d.input) << " in the input, " << shown(d.roundTrip)
        << " after the round trip";
    out << (d.why.empty() ? "" : " (" + d.why + ")") << "\n";
  }
  if (total > listed) out << "  ... and " << total - listed << " more\n";
}

// Loads the compiled files, refusing those that fail inspect's checks. 0 when loaded.
int loadChecked(const fs::path& path, CompiledModel& model, std::ostream& err) {
  if (int status = loadForCommand(path, model, err); status != kExitClean) return status;
  if (!model.hasRecords) {
    err << "scenario-compactor: " << displayPath(path)
        << ": decompile reads a record file (S_T.sim) with its cell file; give the folder\n";
    return kExitUsage;
  }
  const Findings findings = examine(model);
  if (findings.problems.empty()) return kExitClean;
  for (const FileProblem& p : findings.problems) {
    err << "scenario-compactor: " << displayPath(p.file) << ": " << p.what << "\n";
  }
  err << "scenario-compactor: the compiled files fail inspect's checks; nothing was written\n";
  return kExitFaultRecorded;
}

// Delivers the two texts as one set and says what their compile noted. File-system failures
// are thrown as FileError.
void writeTexts(const ScenarioFiles& files, const Decompiled& d, std::ostream& out,
                std::ostream& err) {
  FileSet texts;
  texts.stage(files.lineDescription(), d.lineText);
  texts.stage(files.trainDescription(), d.trainText);
  texts.commit();
  for (const fs::path& f : texts.destinations()) out << "wrote " << displayPath(f) << "\n";
  for (const std::string& note : d.notes) err << "scenario-compactor: note: " << note << "\n";
  if (d.errorNumber != 0) {
    // A build may write its files with a fault recorded (a post-pass spacing error, say):
    // the texts then record it again.
    err << "scenario-compactor: note: compiling the texts records error " << d.errorNumber
        << ", as the build of the compiled files may have\n";
  }
}

// Every text's name must fit in the output folder, with the temporary name beside it: true
// (and said) when one does not.
bool namesTooLong(const ScenarioFiles& files, std::ostream& err) {
  const size_t longest = longestDeliverableName(files.folder);
  for (const fs::path& text : {files.lineDescription(), files.trainDescription()}) {
    const std::string name = text.filename().string();
    if (name.size() > longest) {
      err << "scenario-compactor: the scenario name and train number make the file name " << name
          << " " << name.size() << " bytes long; " << files.folder.string()
          << " takes file names of at most " << longest
          << " bytes here (with room for the temporary file beside it)\n";
      return true;
    }
  }
  return false;
}

}  // namespace

int runDecompile(const DecompileOptions& options, std::ostream& out, std::ostream& err) {
  CompiledModel s;
  CompiledBytes input;
  try {
    // The compiled set is read under its folder's shared lock, the bytes to compare with too.
    FolderLock reading = lockForReading(options.path, err);
    if (int status = loadChecked(options.path, s, err); status != kExitClean) return status;
    input.records = readFile(s.recordFile, SIZE_MAX);
    input.cells = readFile(s.cellFile, SIZE_MAX);
    if (s.hasPlan) input.plan = readFile(s.planFile, SIZE_MAX);
  } catch (const FileError& e) {
    printFileError(err, e);
    return kExitFileSystem;
  }
  std::string scenario, train;
  if (!settleNames(options, s.recordFile, scenario, train, err)) return kExitUsage;

  // The texts, and their round trip: one compile in memory, whose files are never written.
  const Decompiled d = decompile(s, scenario, train);
  const fs::path folder = options.output.empty() ? s.recordFile.parent_path() : options.output;
  const ScenarioFiles files{folder, scenario, train};
  if (namesTooLong(files, err)) return kExitUsage;

  try {
    std::error_code ec;
    fs::create_directories(files.folder, ec);
    if (ec) throw FileError(files.folder, "cannot create the folder: " + ec.message());
    // One writer at a time in the output folder; texts found there are judged under the lock.
    FolderLock writing =
        lockFolder(files.folder, LockMode::Exclusive, folderNotice(err, files.folder));
    if (!options.force && inTheWay(files, d, err)) return kExitUsage;
    writeTexts(files, d, out, err);
  } catch (const FileError& e) {
    return fileFailureStatus(err, e);
  }

  if (d.end != CompileOutcome::End::Written) {
    out << "round trip: the texts compile to "
        << (d.end == CompileOutcome::End::Errore ? "Errore n. " + std::to_string(d.erroreNumber)
                                                 : std::string("no cells"))
        << "; nothing was compiled to compare\n";
    return kExitFaultRecorded;
  }
  if (compiledBytesOf(d.compiled) == input) {
    out << "round trip: identical\n";
    return kExitClean;
  }
  listDifferences(s, d, out);
  return kExitFaultRecorded;
}

}  // namespace sc
