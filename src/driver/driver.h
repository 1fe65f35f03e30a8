// The build driver: the load event of the waiting window, running the one scenario the
// program carries from its texts to its compiled files.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "compiler/build.h"
#include "driver/exit_status.h"
#include "driver/platform.h"
#include "io/file_io.h"

namespace sc {

inline constexpr const char* kScenarioName = "Torvel_Dolvera";
inline constexpr const char* kTrainNumber = "565";

// Shows " Errore n. " followed by the number in a modal box; the caller then ends the program.
void errore(Platform& platform, const std::string& number);

// One line on the error record: number, position where the last fault has one, meaning.
std::string describeErrorRecord(const DiagnosticsEngine& diags);

// The exit status a compile ends with: errore, a fault in the record or a warning made an
// error, or clean.
int exitStatusOf(const Build& b);

// The one line that says a file could not be read or written: the file, then the reason.
void printFileError(std::ostream& err, const std::filesystem::path& file,
                    const std::string& reason);
void printFileError(std::ostream& err, const FileError& e);

// The status of a run whose delivery failed with e: kExitInPlace when what it delivered is in
// place (the message then says so), kExitFileSystem otherwise. Prints the message.
int fileFailureStatus(std::ostream& err, const FileError& e);

// What a folder lock says while it waits, or when the folder has no locks, as one line on err.
std::function<void(const std::string&)> folderNotice(std::ostream& err,
                                                     const std::filesystem::path& folder);

// Says what the run meant to remove and could not (cleanup::leftBehind), and returns the
// status the run ends with: a clean or faulty run that left files behind ends with
// kExitInPlace.
int reportLeftBehind(std::ostream& err, int status);

// The load event: identity, window, the five texts, the compile, in their fixed order.
// Returns the exit status; messages go to err.
int runDefaultBuild(Platform& platform, const std::filesystem::path& folder, std::ostream& err);

}  // namespace sc
