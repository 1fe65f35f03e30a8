/*
 * Remembers, for each cell, which source row or post-pass rule last set its kind, and turns that
 * into the notes that point a diagnostic at the row behind a cell's item. markOrigin and
 * markAutomatic write the shared origins vector, growing it to the current cell count on demand.
 * rowOf and occupantNote read it back through the bounds-checked originOf, so an unmarked or
 * out-of-range cell yields an empty place rather than a failure.
 */
#include "compiler/build.h"

namespace sc {

void Build::markOrigin(int64_t c, const SourcePlace& place) {
  if (!track.inCells(c)) return;
  // Grown lazily to the cell count, so cells created after earlier marks still get a slot;
  // existing entries are kept.
  if (origins.size() != track.trackCells.size()) origins.resize(track.trackCells.size());
  CellOrigin& o = origins[static_cast<size_t>(c)];
  o.place = place;
  o.rule = 0;
  o.forRow = SourcePlace{};
}

void Build::markAutomatic(int64_t c, char rule, int64_t forCell) {
  if (!track.inCells(c)) return;
  if (origins.size() != track.trackCells.size()) origins.resize(track.trackCells.size());
  CellOrigin& o = origins[static_cast<size_t>(c)];
  o.place = SourcePlace{};
  o.rule = rule;
  // Empty when forCell was itself placed automatically or never marked, since rowOf gives no row
  // then.
  o.forRow = rowOf(forCell);
}

const CellOrigin* Build::originOf(int64_t c) const {
  if (c < 0 || static_cast<size_t>(c) >= origins.size()) return nullptr;
  return &origins[static_cast<size_t>(c)];
}

SourcePlace Build::rowOf(int64_t c) const {
  const CellOrigin* o = originOf(c);
  if (o == nullptr) return {};
  // An automatic point has no source row of its own.
  return o->rule != 0 ? SourcePlace{} : o->place;
}

std::optional<Note> Build::occupantNote(int64_t c) const {
  if (!track.inCells(c)) return std::nullopt;
  const TrackCell& cell = track.trackCells[static_cast<size_t>(c)];
  if (!isOccupied(cell)) return std::nullopt;
  std::string head = "cell " + std::to_string(c) + " holds the " + cellItemName(cell.kind);
  const CellOrigin* o = originOf(c);
  if (o != nullptr && o->rule != 0) {
    std::string msg = head + " placed automatically by rule " + std::string(1, o->rule);
    if (o->forRow.line > 0) {
      // Rule 'A' serves a signal; every other rule is named as serving a slowdown.
      msg += std::string(o->rule == 'A' ? " for the signal" : " for the slowdown") + " of line " +
             std::to_string(o->forRow.line);
    }
    return Note{msg, o->forRow};
  }
  if (o != nullptr && o->place.line > 0) {
    return Note{head + " placed by line " + std::to_string(o->place.line), o->place};
  }
  // No origin, or one with no line: the note stands at no place.
  return Note{head, {}};
}

std::vector<Note> Build::occupantNotes(std::initializer_list<int64_t> cells) const {
  std::vector<Note> notes;
  for (int64_t c : cells) {
    if (auto n = occupantNote(c)) notes.push_back(std::move(*n));
  }
  return notes;
}

}  // namespace sc
