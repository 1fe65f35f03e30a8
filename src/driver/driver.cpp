#include "driver/driver.h"

#include "compiler/compiler.h"
#include "io/file_io.h"
#include "sources/writers.h"

namespace sc {

void errore(Platform& platform, const std::string& number) {
  platform.messageBox(" Errore n. " + number);
}

std::string describeErrorRecord(const DiagnosticsEngine& diags) {
  const ErrorRecord& record = diags.record();
  const Diagnostic* last = diags.lastFault();
  std::string line = "error " + std::to_string(record.errorNumber);
  // The position the record holds, when the last fault wrote one (after a line-reader 15
  // that is where the train reader stopped).
  if (last != nullptr && last->position) {
    line += " at " + std::to_string(record.errorPosition) + " m";
  }
  line += ": ";
  line += errorMeaning(record.errorNumber);
  if (last != nullptr && !last->detail.empty()) line += " (" + last->detail + ")";
  return line;
}

int exitStatusOf(const Build& b) {
  if (b.diags.stampMessage() != nullptr) return kExitErrore;
  if (b.error().errorNumber != 0 || b.diags.warningErrors() > 0) return kExitFaultRecorded;
  return kExitClean;
}

void printFileError(std::ostream& err, const std::filesystem::path& file,
                    const std::string& reason) {
  err << "scenario-compactor: " << file.string() << ": " << reason << "\n";
}

void printFileError(std::ostream& err, const FileError& e) {
  printFileError(err, e.file(), e.reason());
}

int runDefaultBuild(Platform& platform, const std::filesystem::path& folder, std::ostream& err) {
  Build build(folder, kScenarioName, kTrainNumber, 1);
  platform.showWaitingWindow();
  int status = kExitClean;
  try {
    writeScenarioTexts(build.files);
    CompileOutcome outcome = memorizza_percorso(build);
    status = exitStatusOf(build);
    if (outcome.end == CompileOutcome::End::Errore) {
      errore(platform, std::to_string(outcome.erroreNumber));
    } else if (status == kExitFaultRecorded) {
      err << "scenario-compactor: " << describeErrorRecord(build.diags) << "\n";
    }
  } catch (const FileError& e) {
    printFileError(err, e);
    status = kExitFileSystem;
  }
  platform.closeWaitingWindow();
  return status;
}

}  // namespace sc
