/*
 * Writes the scenario texts for kScenarioName and kTrainNumber into a folder under its exclusive
 * lock, refusing to replace texts already there unless forced. textsInTheWay is the shared check,
 * reporting each existing file that its caller does not judge unchanged.
 */
#include "cli/export_command.h"

#include <system_error>

#include "driver/driver.h"
#include "io/file_io.h"
#include "io/folder_lock.h"
#include "model/shown_text.h"
#include "sources/writers.h"

namespace sc {

bool textsInTheWay(const std::vector<std::filesystem::path>& files, std::ostream& err,
                   const std::function<bool(const std::filesystem::path&)>& unchanged) {
  bool inTheWay = false;
  // Every file is checked rather than stopping at the first, so all conflicts are reported in one
  // run.
  for (const auto& f : files) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link still counts as present and is
    // reported.
    if (std::filesystem::symlink_status(f, ec).type() == std::filesystem::file_type::not_found)
      continue;
    // With no unchanged test given, every existing file is in the way.
    if (unchanged && unchanged(f)) continue;
    err << "scenario-compactor: " << displayPath(f)
        << ": exists and may hold your edits; give --force to replace it\n";
    inTheWay = true;
  }
  return inTheWay;
}

int runExport(const std::filesystem::path& dir, bool force, std::ostream& err) {
  ScenarioFiles files{dir, kScenarioName, kTrainNumber};
  try {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw FileError(dir, "cannot create the folder: " + ec.message());
    // One writer at a time in the folder; texts found there are judged under the lock.
    FolderLock lock = lockFolder(dir, LockMode::Exclusive, folderNotice(err, dir));
    if (!force && textsInTheWay(files.texts(), err)) return kExitUsage;
    writeScenarioTexts(files);
  } catch (const FileError& e) {
    printFileError(err, e);
    return kExitFileSystem;
  }
  return kExitClean;
}

}  // namespace sc
