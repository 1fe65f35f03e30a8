// Where the readers find the two source texts, and how they delete them once read: the files
// of a folder, or texts held in memory. The default build reads and deletes the files its
// writers wrote into the program folder; the commands hand the readers the author's texts
// held in memory, so that no copy of a text is ever written. A failure of the file system is
// thrown as FileError (io/file_io.h), which the recovery handler turns into error 25.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace sc {

struct ScenarioFiles;

class SourceFiles {
 public:
  virtual ~SourceFiles() = default;
  // Whether a text stands at the name.
  virtual bool exists(const std::filesystem::path& file) const = 0;
  // The whole text at the name.
  virtual std::string read(const std::filesystem::path& file) const = 0;
  // Deletes the text at the name; a missing text is a failure.
  virtual void remove(const std::filesystem::path& file) = 0;
};

// The files themselves, through the platform's file services.
class DiskSourceFiles final : public SourceFiles {
 public:
  bool exists(const std::filesystem::path& file) const override;
  std::string read(const std::filesystem::path& file) const override;
  void remove(const std::filesystem::path& file) override;
};

// The one store of the file system, shared by every build that reads files.
SourceFiles& diskSourceFiles();

// Texts held in memory, each under a file name; a name not held is a missing file. The texts
// are not owned: they must outlive the store. Removing a text drops it from the store only.
class HeldSourceFiles final : public SourceFiles {
 public:
  HeldSourceFiles() = default;
  // The line and train descriptions of a scenario under their names.
  HeldSourceFiles(const ScenarioFiles& files, std::string_view lineText,
                  std::string_view trainText);

  void hold(const std::filesystem::path& file, std::string_view text);

  bool exists(const std::filesystem::path& file) const override;
  std::string read(const std::filesystem::path& file) const override;
  void remove(const std::filesystem::path& file) override;

 private:
  std::map<std::filesystem::path, std::string_view> texts_;
};

}  // namespace sc
