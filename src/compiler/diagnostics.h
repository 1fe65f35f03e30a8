// The diagnostics engine: every fault, warning and stamp message of a build is made here,
// complete where it is found, and the error record follows from the faults in this one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "compiler/errors.h"

namespace sc {

enum class Level : uint8_t {
  Error,    // a fault of the error table, or a warning made an error by -Werror
  Warning,  // never in the error record, never a change of the compiled bytes
  Note,     // a remark attached to its diagnostic
  Errore,   // the stamp's numbered message (1250, 1251), shown through errore
};

// "error", "warning", "note"; the stamp's message is an error too.
const char* levelName(Level level);

// One fault, warning or stamp message. Every field has a default, so a diagnostic is written
// with the fields it has: {.number = err::OutOfRange, .place = row, .position = p}.
struct Diagnostic {
  Level level = Level::Error;     // set by the engine
  int32_t number = 0;             // the error number; 0 for a warning
  const char* warning = nullptr;  // the -W name of a warning, also when made an error
  std::string code{};  // the stable code, "E16" or "W-unknown-keyword"; set by the engine
  // Not `place{}`: with the braces GCC 12 at -O3 reports a false maybe-uninitialized where a
  // designated initializer leaves the place out.
  SourcePlace place = SourcePlace();
  std::optional<int32_t> position{};  // metres, for the faults that record one
  std::optional<int64_t> cell{};
  std::string message{};  // a warning's text; a fault's meaning from the table
  std::string detail{};   // what failed, for platform failures and the like
  std::vector<Note> notes{};
  std::vector<FixIt> fixIts{};  // the mends that are certain, in the order of the text
  bool afterFirst = false;      // found by a reading that went on after the first fault
};

// A fault of the error table (the stamp's message is not one).
inline bool isFault(const Diagnostic& d) {
  return d.level == Level::Error && d.warning == nullptr;
}

// The warnings that are off unless asked for.
std::set<std::string> offByDefault();

// Which warnings are made, and whether they are made errors.
struct WarningOptions {
  std::set<std::string> disabled = offByDefault();
  bool werror = false;
};

class DiagnosticsEngine {
 public:
  // At most this many faults and as many warnings are listed (a text of millions of faulty
  // rows must not take the memory); the rest are only counted. The error record follows every
  // fault, listed or not.
  static constexpr size_t kListedLimit = 1000;

  void setWarningOptions(WarningOptions options) { options_ = std::move(options); }
  const WarningOptions& warningOptions() const { return options_; }

  // A new build: no diagnostic, errorNumber 0. errorPosition is never cleared.
  void beginBuild();

  // A fault of the error table: errorNumber always, errorPosition when the table says the
  // fault records one (a position given to any other fault is dropped).
  void fault(Diagnostic d);
  // A warning: dropped at once when silenced, made an error under -Werror.
  void warn(Diagnostic d);
  // Whether a warning of this name made now would be listed. One that would not is only
  // counted, so its maker may leave out what costs to compose (a suggestion, say).
  bool listsWarning(const char* warning) const;
  // The stamp's message (1250, 1251): listed last, never in the error record.
  void errore(Diagnostic d);

  // The train reader stopped at the first signal or slowdown row because the line reading had
  // ended on error 15: the record takes that row's position (its number stays 15), and the 15
  // a note on where the reading stopped.
  void stopAfterOutOfRange(int32_t position, Note where);

  // Adds what a later reading of the same texts, going on after every fault, found beyond
  // these diagnostics: each marked as found after the first fault, before the stamp's message.
  // The unlisted counts become the later reading's, which saw every row. The error record
  // stays this reading's.
  void addFoundAfter(const DiagnosticsEngine& later);

  const ErrorRecord& record() const { return record_; }
  // The listed diagnostics in the order made, the stamp's message last.
  const std::vector<Diagnostic>& listed() const { return listed_; }
  // The last fault made, listed or not; nullptr when there is none.
  const Diagnostic* lastFault() const;
  const Diagnostic* stampMessage() const;
  // Where the train reader stopped after the line reading's 15, when it did.
  std::optional<int32_t> stopPosition() const { return stop_; }
  size_t faultCount() const { return faults_; }
  // Warnings made errors by -Werror.
  size_t warningErrors() const { return warningErrors_; }
  size_t unlistedFaults() const { return unlistedFaults_; }
  size_t unlistedWarnings() const { return unlistedWarnings_; }

 private:
  WarningOptions options_;
  ErrorRecord record_;
  std::vector<Diagnostic> listed_;
  // The last fault when it was not listed.
  std::optional<Diagnostic> unlistedLast_;
  std::optional<size_t> lastFaultAt_;  // its index in listed_ when it was
  std::optional<int32_t> stop_;
  size_t faults_ = 0;
  size_t listedFaults_ = 0;
  size_t listedWarnings_ = 0;
  size_t warningErrors_ = 0;
  size_t unlistedFaults_ = 0;
  size_t unlistedWarnings_ = 0;
};

}  // namespace sc
