/*
 * Makes every diagnostic of a build where it is found: fault fills a fault's meaning and code from
 * the error table and updates the error record, warn drops or grades a warning by the options, and
 * errore appends the stamp's message. Faults and warnings are each listed up to kListedLimit and
 * past it only counted, while the last fault stays reachable by its index in listed_ or as a kept
 * copy. beginBuild opens a build; addFoundAfter merges a later engine's list.
 */
#include "compiler/diagnostics.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace sc {

const char* levelName(Level level) {
  switch (level) {
    case Level::Warning:
      return "warning";
    case Level::Note:
      return "note";
    case Level::Error:
    case Level::Errore:
      break;
  }
  return "error";
}

std::set<std::string> offByDefault() {
  std::set<std::string> off;
  for (const WarningInfo& w : warningTable()) {
    if (w.offByDefault) off.insert(w.name);
  }
  return off;
}

// Options and errorPosition carry over; unlistedLast_ is cleared so lastFault cannot return the
// previous build's fault.
void DiagnosticsEngine::beginBuild() {
  record_.errorNumber = err::None;
  listed_.clear();
  unlistedLast_.reset();
  lastFaultAt_.reset();
  stop_.reset();
  faults_ = 0;
  listedFaults_ = 0;
  listedWarnings_ = 0;
  warningErrors_ = 0;
  unlistedFaults_ = 0;
  unlistedWarnings_ = 0;
}

void DiagnosticsEngine::fault(Diagnostic d) {
  d.level = Level::Error;
  d.warning = nullptr;
  d.message = errorMeaning(d.number);
  d.code = errorCode(d.number);
  const ErrorInfo* info = errorInfo(d.number);
  // A number off the table, or one whose row records no position such as 24, loses the position it
  // was given.
  if (info == nullptr || !info->recordsPosition) d.position.reset();
  record_.errorNumber = d.number;
  if (d.position) record_.errorPosition = *d.position;
  ++faults_;
  // Past the limit this fault replaces the kept unlisted copy, and clearing lastFaultAt_ makes
  // lastFault and stopAfterOutOfRange reach it instead of an older listed fault.
  if (listedFaults_ >= kListedLimit) {
    ++unlistedFaults_;
    lastFaultAt_.reset();
    unlistedLast_ = std::move(d);
    return;
  }
  ++listedFaults_;
  lastFaultAt_ = listed_.size();
  listed_.push_back(std::move(d));
}

void DiagnosticsEngine::warn(Diagnostic d) {
  if (d.warning == nullptr || options_.disabled.count(d.warning) != 0) return;
  // Under -Werror the level is Error but warning stays set, so isFault is false and the error
  // record is untouched.
  d.level = options_.werror ? Level::Error : Level::Warning;
  d.number = 0;
  d.code = warningCode(d.warning);
  if (options_.werror) ++warningErrors_;
  if (listedWarnings_ >= kListedLimit) {
    ++unlistedWarnings_;
    return;
  }
  ++listedWarnings_;
  listed_.push_back(std::move(d));
}

bool DiagnosticsEngine::listsWarning(const char* warning) const {
  return options_.disabled.count(warning) == 0 && listedWarnings_ < kListedLimit;
}

void DiagnosticsEngine::errore(Diagnostic d) {
  d.level = Level::Errore;
  d.warning = nullptr;
  d.message = errorMeaning(d.number);
  d.code = errorCode(d.number);
  d.position.reset();
  listed_.push_back(std::move(d));
}

void DiagnosticsEngine::stopAfterOutOfRange(int32_t position, Note where) {
  record_.errorPosition = position;
  stop_ = position;
  // With no fault made the note is dropped; errorNumber is left as it was.
  Diagnostic* last = lastFaultAt_ ? &listed_[*lastFaultAt_] : nullptr;
  if (last == nullptr && unlistedLast_) last = &*unlistedLast_;
  if (last != nullptr) last->notes.push_back(std::move(where));
}

const Diagnostic* DiagnosticsEngine::lastFault() const {
  if (lastFaultAt_) return &listed_[*lastFaultAt_];
  return unlistedLast_ ? &*unlistedLast_ : nullptr;
}

const Diagnostic* DiagnosticsEngine::stampMessage() const {
  if (listed_.empty() || listed_.back().level != Level::Errore) return nullptr;
  return &listed_.back();
}

namespace {

// What tells two readings' diagnostics apart: the same fault or warning at the same place.
using Key =
    std::tuple<bool, int32_t, std::string, std::string, int32_t, int32_t, std::optional<int32_t>>;
Key keyOf(const Diagnostic& d) {
  return {d.warning != nullptr,
          d.number,
          d.warning != nullptr ? d.warning : "",
          d.place.file,
          d.place.line,
          d.place.column,
          d.position};
}

}  // namespace

void DiagnosticsEngine::addFoundAfter(const DiagnosticsEngine& later) {
  std::set<Key> known;
  for (const Diagnostic& d : listed_) known.insert(keyOf(d));
  std::vector<Diagnostic> more;
  for (const Diagnostic& d : later.listed_) {
    // The insert into known also skips repeats within later's own list; later's stamp message is
    // never copied.
    if (d.level == Level::Errore || !known.insert(keyOf(d)).second) continue;
    more.push_back(d);
    more.back().afterFirst = true;
  }
  // Insert before this engine's stamp message, so it stays last.
  auto at = stampMessage() != nullptr ? listed_.end() - 1 : listed_.end();
  listed_.insert(at, std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  unlistedFaults_ = later.unlistedFaults_;
  unlistedWarnings_ = later.unlistedWarnings_;
}

}  // namespace sc
