/*
 * Implements the two stores of source texts. The disk store passes each call on to the file
 * services. The held store keeps views of texts in a map keyed by file name. A name it does not
 * hold makes read and remove throw FileError, which the recovery handler turns into error 25.
 */
#include "compiler/source_files.h"

#include "io/file_io.h"
#include "model/scenario_files.h"

namespace sc {

bool DiskSourceFiles::exists(const std::filesystem::path& file) const {
  return fileExists(file);
}

std::string DiskSourceFiles::read(const std::filesystem::path& file) const {
  return readFile(file);
}

void DiskSourceFiles::remove(const std::filesystem::path& file) {
  deleteFile(file);
}

// A function-local static, so the disk store is created on the first call and every later caller
// gets that same store.
SourceFiles& diskSourceFiles() {
  static DiskSourceFiles disk;
  return disk;
}

HeldSourceFiles::HeldSourceFiles(const ScenarioFiles& files, std::string_view lineText,
                                 std::string_view trainText) {
  hold(files.lineDescription(), lineText);
  hold(files.trainDescription(), trainText);
}

// Holding a second text under a name already held replaces the earlier view.
void HeldSourceFiles::hold(const std::filesystem::path& file, std::string_view text) {
  texts_[file] = text;
}

bool HeldSourceFiles::exists(const std::filesystem::path& file) const {
  return texts_.count(file) != 0;
}

std::string HeldSourceFiles::read(const std::filesystem::path& file) const {
  auto it = texts_.find(file);
  if (it == texts_.end()) throw FileError(file, "cannot open: No such file or directory");
  return std::string(it->second);
}

void HeldSourceFiles::remove(const std::filesystem::path& file) {
  if (texts_.erase(file) == 0) throw FileError(file, "cannot delete: No such file or directory");
}

}  // namespace sc
