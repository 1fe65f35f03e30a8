// The checks of a compiled scenario, shared by inspect, plot and decompile: whether the files
// are whole, their sizes agree with the route length, the stations keep their spacing, the
// plan's coordinates are possible, and the markers and verification codes are those the stamp
// gives. And how these commands load the files, with their exit statuses.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "io/folder_lock.h"
#include "model/compiled_model.h"

namespace sc {

// One comparison of a stamped slot with the value it must hold.
struct Check {
  std::string name;
  std::string slot;
  std::optional<int64_t> found;
  std::optional<int64_t> expected;
  std::string unchecked;  // why it could not be made; empty when made

  bool made() const { return unchecked.empty(); }
  bool matches() const { return made() && found == expected; }
};

// What the checks of a compiled scenario found: problems make inspect and plot fail, warnings
// are shown and change nothing.
struct Findings {
  std::vector<FileProblem> problems;
  std::vector<FileProblem> warnings;
  std::vector<Check> checks;
};

Findings examine(const CompiledModel& s);

// Loads the compiled files at path for a command. When they cannot be loaded, says why on err
// and returns the exit status: 3 when a file cannot be read, 64 when the path names no one
// scenario; 0 when loaded (problems with the content may stand).
int loadForCommand(const std::filesystem::path& path, CompiledModel& model, std::ostream& err);

// The shared lock of the folder holding the compiled files at path (the folder named, or the
// named file's folder), for a command that reads them: a build delivering into that folder
// finishes first, and none starts until the lock goes. No lock when there is no such folder.
// A wait past the bound is a FileError.
FolderLock lockForReading(const std::filesystem::path& path, std::ostream& err);

// loadForCommand under the folder's shared lock (lockForReading): the set is read whole, never
// half replaced. A lock that cannot be had is a file fault (3).
int loadLockedForCommand(const std::filesystem::path& path, CompiledModel& model,
                         std::ostream& err);

}  // namespace sc
