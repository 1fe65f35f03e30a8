/*
 * Writes the point and range items of the line and train descriptions into the track cells:
 * signals, slowdowns, mountains and speed boards. The point writers all work alike: they map a
 * metre position to a cell with pointCell and check that it lies inside the cells. If the cell is
 * occupied, they record a fault with notes on its occupant and return false without writing.
 * Otherwise they set the cell's kind, mark its origin in the build and pack their values into the
 * cell fields. memo_montagna never refuses: it overwrites a range of cells and keeps running state
 * in MountainList, so its calls must come in row order.
 */
#include "compiler/placement.h"

#include <string>

#include "compiler/field_stream.h"
#include "model/packing.h"
#include "model/rules.h"

namespace sc {
namespace {

// A point item must lie inside the cells; the reader adds the row's place to the failure.
void requireCell(const Build& b, int64_t cell, const char* what) {
  sc::requireCell(b.track.trackCells, cell, what, SourcePlace{});
}

}  // namespace

bool memo_segnale(Build& b, int32_t posizione, int32_t& sx, int32_t& s1, int32_t& s2, int32_t& s3,
                  int32_t& rapp, int32_t& dx, int32_t& d1, int32_t& d2, int32_t& d3, int32_t& tempo,
                  const SourcePlace& place) {
  const int64_t c = pointCell(posizione);
  requireCell(b, c, "the signal");
  TrackCell& cell = b.track.trackCells[static_cast<size_t>(c)];
  // An occupied cell is left untouched and the fault is only recorded; the caller decides whether
  // reading stops or recovers.
  if (isOccupied(cell)) {
    b.diags.fault({.number = err::SignalOccupied,
                   .place = place,
                   .position = posizione,
                   .cell = c,
                   .notes = b.occupantNotes({c})});
    return false;
  }
  cell.kind = CellSignal;
  b.markOrigin(c, place);
  cell.value4 = low16(packing::signalHead(rapp, sx, dx));
  cell.value1 = low16(packing::signalAspect(s1, d1));
  cell.value2 = low16(packing::signalAspect(s2, d2));
  cell.value3 = low16(packing::signalAspect(s3, d3));
  // tempo is a reference, so a raised time also reaches the caller; a time of 0 or below stays as
  // it is.
  if (tempo >= 1 && tempo < packing::kSignalTimeRaised) tempo = packing::kSignalTimeRaised;
  // Only the signal kind with time keeps a time; every other kind stores 0 whatever tempo holds.
  cell.signalTime = sx == packing::kSignalKindWithTime ? low8(tempo) : 0;
  // Approach codes 2, 4, 6 and 8 cells before the signal, whatever those cells hold; the
  // ones that would fall before the first cell are left out.
  for (int32_t step = 1; step <= packing::kSignalApproachSteps; ++step) {
    // For example, a signal in cell 5 writes cells 3 and 1; the steps that would reach cells -1
    // and -3 are skipped.
    const int64_t a = c - 2 * step;
    if (!b.track.inCells(a)) continue;
    b.track.trackCells[static_cast<size_t>(a)].approachCode =
        low8(packing::signalApproachCode(sx, dx, step));
  }
  return true;
}

bool memo_rallentamento(Build& b, int32_t x, int32_t& v, int32_t& l, int32_t& f_tt, int32_t f_ta,
                        int32_t& d_v, const SourcePlace& place) {
  auto& cells = b.track.trackCells;
  auto at = [&cells](int64_t i) -> TrackCell& { return cells[static_cast<size_t>(i)]; };

  const bool warned = x > kWarnedSlowdownStart;
  // Only a slowdown starting past kWarnedSlowdownStart gets a warning board. Zeroing the by-value
  // f_ta also drops its approach cells without changing the caller's value.
  if (!warned) f_ta = 0;
  // Each cell is tested against the array where it is first used: the warning and start cells
  // before the end cell is even looked at, the approach cells only after the main items.
  auto occupied = [&](int64_t c, int32_t number) {
    if (!isOccupied(at(c))) return false;
    b.diags.fault({.number = number,
                   .place = place,
                   .position = x,
                   .cell = c,
                   .notes = b.occupantNotes({c})});
    return true;
  };
  // wc is computed for every slowdown but is tested and written only when warned.
  const int64_t wc = pointCell(static_cast<double>(x) - kWarningBoardDistance);
  if (warned) {
    requireCell(b, wc, "the slowdown's warning board");
    if (occupied(wc, err::WarningOccupied)) return false;
  }
  const int64_t sc = pointCell(x);
  requireCell(b, sc, "the slowdown's start");
  if (occupied(sc, err::SlowdownStartOccupied)) return false;
  const int64_t ec = pointCell(static_cast<double>(x) + static_cast<double>(l));
  requireCell(b, ec, "the slowdown's end");
  if (occupied(ec, err::SlowdownEndOccupied)) return false;

  // value1 and value3 go to both the start and end cells below, after the kinds are settled.
  at(ec).kind = CellSlowdownEnd;
  b.markOrigin(ec, place);
  if (d_v != 0) at(ec).value2 = low16(d_v);
  // Start and end in one cell: the cell ends as a start.
  at(sc).kind = CellSlowdownStart;
  b.markOrigin(sc, place);
  if (d_v != 0) at(sc).value2 = low16(d_v);
  if (warned) {
    at(wc).kind = CellSlowdownWarning;
    b.markOrigin(wc, place);
    if (d_v != 0) at(wc).value2 = low16(d_v);
    at(wc).value1 = low16(v);
  }
  at(sc).value1 = low16(v);
  at(ec).value1 = low16(v);
  at(sc).value3 = low16(f_tt);
  at(ec).value3 = low16(f_tt);

  if (f_ta == 0) return true;
  // The approach cells run backwards from h, the boundary cell at the warning distance: h, h-1,
  // and so on.
  const int64_t h = boundaryCell(static_cast<double>(x) - kWarningBoardDistance);
  // Every approach cell is range-checked before any of them is tested for occupancy. All are
  // tested before any is written, so the approach is written whole or not at all.
  for (int64_t j = 0; j < kSlowdownApproachCells; ++j) {
    requireCell(b, h - j, "the slowdown's approach cell");
  }
  for (int64_t j = 0; j < kSlowdownApproachCells; ++j) {
    // The end, start and warning cells written above stay.
    if (occupied(h - j, err::ApproachOccupied)) return false;
  }
  for (int64_t j = 0; j < kSlowdownApproachCells; ++j) {
    TrackCell& cell = at(h - j);
    cell.kind = CellSlowdownApproach;
    b.markOrigin(h - j, place);
    // value1 counts the approach cells 1, 2, ... going away from the warning board.
    cell.value1 = low16(j + 1);
    if (d_v != 0) cell.value2 = low16(j + 1);
  }
  return true;
}

void memo_montagna(Build& b, MountainList& mountains, int32_t& inizio, int32_t& fine,
                   int32_t& tipo) {
  const bool markerFlag = tipo > kMarkerTypeOffset;
  // tipo is a reference, so the caller sees the type with the marker offset removed.
  if (markerFlag) tipo -= kMarkerTypeOffset;
  ++mountains.ordinal;
  const int32_t previousFine = mountains.previousFine;
  mountains.previousFine = fine;
  // The difference is taken in 64 bits. A mountain that overlaps the previous one gives a negative
  // difference, so it is joined as well.
  if (mountains.ordinal > 1 && static_cast<int64_t>(inizio) - previousFine <= kMountainGap) {
    tipo = kJoinedMountainType;
  }

  // Cells first to last, counted c = 1, 2, ... from the first; the part outside the array is
  // cut off without changing the count of the cells inside it.
  const int64_t first = boundaryCell(inizio);
  // For example, fine 3000 with a cell length of 1000 gives last = round(3 - 1) = 2.
  const int64_t last = roundHalfEven(static_cast<double>(fine) / double{kMetresPerCell} - 1.0);
  const int64_t from = std::max<int64_t>(first, 0);
  const int64_t to = std::min<int64_t>(last, static_cast<int64_t>(b.track.trackCells.size()) - 1);
  for (int64_t i = from; i <= to; ++i) {
    TrackCell& cell = b.track.trackCells[static_cast<size_t>(i)];
    cell.mountainType = static_cast<uint8_t>(tipo);
    // c counts from first even when first lies before cell 0, so the markers keep their spacing
    // from the mountain's real start.
    const int64_t c = i - first + 1;
    // Markers only replace free cells; a signal or board already in the cell stays.
    if (markerFlag && c % kTunnelMarkerSpacing == 0 && cell.kind == CellFree)
      cell.kind = CellTunnelMarker;
  }
}

bool memo_indicatori_v_max(Build& b, int32_t posizione, const int32_t& vas, const int32_t& vbs,
                           const int32_t& vcs, const int16_t& strisces, const int32_t& vad,
                           const int32_t& vbd, const int32_t& vcd, const int16_t& strisced,
                           const SourcePlace& place) {
  const int64_t c = pointCell(posizione);
  if (!b.track.inCells(c)) {
    // A position outside the cells is thrown with the row's place, not recorded as a fault.
    throw PlatformFailure(
        "the speed board at " + std::to_string(posizione) + " m falls outside the cells", place);
  }
  TrackCell& cell = b.track.trackCells[static_cast<size_t>(c)];
  if (isOccupied(cell)) {
    b.diags.fault({.number = err::SpeedBoardOccupied,
                   .place = place,
                   .position = posizione,
                   .cell = c,
                   .notes = b.occupantNotes({c})});
    return false;
  }
  auto pack = [&place](int32_t left, int32_t right) {
    return narrow<int16_t>(packing::speedPair(left, right), "the speed pair value", place);
  };
  // The four values are packed before the cell is touched, so a failure thrown by narrow leaves
  // the cell as it was.
  const int16_t value1 = pack(vas, vad);
  const int16_t value2 = pack(vbs, vbd);
  const int16_t value3 = pack(vcs, vcd);
  const int16_t value4 =
      narrow<int16_t>(packing::stripeValue(strisces, strisced), "the stripe value", place);
  cell.kind = CellSpeedBoard;
  b.markOrigin(c, place);
  cell.value1 = value1;
  cell.value2 = value2;
  cell.value3 = value3;
  cell.value4 = value4;
  return true;
}

}  // namespace sc
