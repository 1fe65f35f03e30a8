#include "driver/driver.h"

#include "compiler/compiler.h"
#include "io/file_io.h"
#include "io/folder_lock.h"
#include "model/shown_text.h"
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
  err << "scenario-compactor: " << displayPath(file) << ": " << displayLines(reason) << "\n";
}

void printFileError(std::ostream& err, const FileError& e) {
  printFileError(err, e.file(), e.reason());
}

int fileFailureStatus(std::ostream& err, const FileError& e) {
  if (!e.inPlace()) {
    printFileError(err, e);
    return kExitFileSystem;
  }
  printFileError(err, e.file(), e.reason() + "; the files written are in place");
  return kExitInPlace;
}

std::function<void(const std::string&)> folderNotice(std::ostream& err,
                                                     const std::filesystem::path& folder) {
  std::string name = folder.empty() ? std::string(".") : folder.string();
  return [&err, name](const std::string& what) {
    err << "scenario-compactor: " << name << ": " << what << std::endl;
  };
}

int reportLeftBehind(std::ostream& err, int status) {
  std::vector<std::string> left = cleanup::leftBehind();
  for (const std::string& l : left) err << "scenario-compactor: " << l << "; it is left behind\n";
  if (!left.empty() && (status == kExitClean || status == kExitFaultRecorded)) return kExitInPlace;
  return status;
}

int runDefaultBuild(Platform& platform, const std::filesystem::path& folder, std::ostream& err) {
  Build build(folder, kScenarioName, kTrainNumber, 1);
  platform.showWaitingWindow();
  int status = kExitClean;
  const std::filesystem::path sources[] = {build.files.lineDescription(),
                                           build.files.trainDescription()};
  // The source texts are the build's own until the readers have taken them: an interrupt
  // removes them, and so does a failure to write the texts after them, as the readers would.
  struct OwnSources {
    const std::filesystem::path (&names)[2];
    ~OwnSources() {
      for (const auto& n : names) cleanup::forgetOnInterrupt(n);
    }
  };
  try {
    // One build at a time in the folder, from the first text to the last compiled file.
    FolderLock lock = lockFolder(folder, LockMode::Exclusive, folderNotice(err, folder));
    for (const auto& n : sources) cleanup::removeOnInterrupt(n);
    OwnSources own{sources};
    try {
      writeScenarioTexts(build.files);
    } catch (const FileError& e) {
      for (const auto& n : sources) cleanup::removeOwnFile(n);
      throw FileError(e.file(), e.reason());  // the compiled set is the earlier one
    }
    try {
      CompileOutcome outcome = memorizza_percorso(build);
      status = exitStatusOf(build);
      if (outcome.end == CompileOutcome::End::Errore) {
        errore(platform, std::to_string(outcome.erroreNumber));
      } else if (status == kExitFaultRecorded) {
        err << "scenario-compactor: " << describeErrorRecord(build.diags) << "\n";
      }
    } catch (const FileError& e) {
      status = fileFailureStatus(err, e);
    }
  } catch (const FileError& e) {
    status = fileFailureStatus(err, e);
  }
  status = reportLeftBehind(err, status);
  platform.closeWaitingWindow();
  return status;
}

}  // namespace sc
