#include "compiler/train_reader.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "compiler/field_stream.h"
#include "compiler/keywords.h"
#include "compiler/placement.h"
#include "compiler/source_reader.h"
#include "compiler/train_format.h"
#include "io/file_io.h"
#include "model/packing.h"
#include "model/rules.h"

namespace sc {
namespace {

class TrainReader : SourceReader {
 public:
  TrainReader(Build& build, std::filesystem::path path, std::string content,
              const LineReading& line)
      : SourceReader(build, std::move(path), std::move(content),
                     RowWatch{format::trainFormat().keywords, format::trainFormat().headers,
                              format::trainFormat().name}),
        stationsBelow_(std::min(line.nextBoardTextSlot, kFirstBoardTextSlot)),
        lineEndedOutOfRange_(line.endedOutOfRange) {}

  void run() {
    if (findGeneralSection()) {
      Next next = Next::Continue;
      while (next == Next::Continue) {
        next = b.recovery ? recovering([this] { return readRow(); }) : readRow();
      }
      if (next == Next::Stopped) return;
    }
    finalStep();
  }

 private:
  // Reads fields until one holds "[generale]"; false when the text ends first.
  bool findGeneralSection() {
    const char* general = format::trainFormat().header(format::TrainSection::General);
    while (!s.atEnd()) {
      if (containsText(s.readText(), general)) {
        generalPlace_ = s.place();
        return true;
      }
    }
    return false;
  }

  Next readRow() {
    if (s.atEnd()) return Next::EndRows;
    std::string f = readKeyword();
    if (s.atEnd()) return Next::EndRows;  // the last field of the text is never processed
    // Up to two fields holding a hyphen are passed over; a third one is taken as it is.
    for (int skipped = 0; skipped < format::kHyphenSkips && containsText(f, "-"); ++skipped) {
      f = readKeyword();
      if (s.atEnd()) return Next::EndRows;
    }

    const format::TrainFormat& train = format::trainFormat();
    const bool matched = train.recognises(f, [](const format::TrainFormat::Row&) { return true; });
    watch.field(b, s, f, matched);
    watchHiddenKeyword(
        watch, b, s, f, train, [](const format::TrainFormat::Row&) { return true; },
        [](std::string_view, std::string_view) { return true; });

    // Every test that holds is applied, in the table's order; each reads its own values.
    for (format::TrainRow kind : train.tried) {
      const format::TrainFormat::Row& row = train.row(kind);
      if (!row.test.matches(f)) continue;
      seen_[static_cast<size_t>(kind)] = true;
      rowRule(row.keyword(), row.values.size(),
              !row.values.empty() && row.values.back().kind == format::ValueKind::Text);
      if (Next n = applyRow(kind); n != Next::Continue) return n;
    }
    rowEnd();
    return Next::Continue;
  }

  Next applyRow(format::TrainRow kind) {
    using format::TrainRow;
    switch (kind) {
      case TrainRow::BrakedMass:
        b.records.brakedMassPercent() = s.readNumber();
        return Next::Continue;
      case TrainRow::CoachCount:
        b.records.coachCount() = s.readNumber();
        return Next::Continue;
      case TrainRow::Speed:
        return speedRow();
      case TrainRow::Adhesion:
        return adhesionRow();
      case TrainRow::Clock: {
        b.records.clockHours() = s.readInt16();
        b.records.clockMinutes() = s.readInt16();
        b.records.clockSeconds() = s.readInt16();
        const int32_t hms[3] = {b.records.clockHours(), b.records.clockMinutes(),
                                b.records.clockSeconds()};
        watchClock(b, "the start clock", hms, {value(0), value(1), value(2)},
                   "the record keeps it as written");
        return Next::Continue;
      }
      case TrainRow::Sand:
        b.records.sand() = s.readInt16();
        return Next::Continue;
      case TrainRow::Signal:
        return signalRow();
      case TrainRow::Slowdown:
        return slowdownRow();
      case TrainRow::Reduction:
        return reductionRow();
      case TrainRow::Station:
        return stationRow();
    }
    return Next::Continue;
  }

  // --- stretch properties ---------------------------------------------------------------

  Next speedRow() {
    const int32_t p = s.readNumber();
    const int32_t speed = s.readNumber();
    if (!inRange(p)) return outOfRange(p);
    speedRows_.row(b, p, rowPlace);
    b.trainRows.speeds.push_back({p, speed});
    watchLineSpeed(b, speed, value(1));
    const int64_t w = boundaryCell(p);
    watchGrid(b, p,
              "the boundary of cell " + std::to_string(w) + ", " +
                  std::to_string(w * kMetresPerCell) + " m",
              value(0));
    if (w > 0) {
      // At least one cell, even when the cursor already stands at or beyond w.
      do {
        if (speedCursor_ >= b.track.lastCell) break;
        writeSpeed(speedCursor_);
        ++speedCursor_;
      } while (speedCursor_ < w);
    }
    runningSpeed_ = speed;
    return Next::Continue;
  }

  Next adhesionRow() {
    const int32_t p = s.readNumber();
    const int32_t a = s.readNumber();
    if (!inRange(p)) return outOfRange(p);
    const int64_t w = boundaryCell(p);
    if (w > 0) {
      do {
        writeAdhesion(adhesionCursor_);
        ++adhesionCursor_;
      } while (adhesionCursor_ < w);
    }
    runningAdhesion_ = a;
    return Next::Continue;
  }

  // The stretch cursors write nothing beyond the cells.
  void writeSpeed(int64_t cell) {
    if (!b.track.inCells(cell)) return;
    cellAt(cell).speedStep = low8(packing::speedStep(runningSpeed_));
  }
  void writeAdhesion(int64_t cell) {
    if (!b.track.inCells(cell)) return;
    cellAt(cell).adhesion = low8(runningAdhesion_);
  }

  // --- point items ----------------------------------------------------------------------

  Next signalRow() {
    int32_t v[11];
    for (int32_t& value : v) value = s.readNumber();
    int32_t posizione = v[0];
    if (!inRange(posizione)) return outOfRange(posizione);
    signalRows_.row(b, posizione, rowPlace);
    watchGrid(b, posizione, "cell " + std::to_string(pointCell(posizione)), value(0));
    const bool placed = placing([&] {
      return memo_segnale(b, posizione, v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10],
                          rowPlace);
    });
    return afterPlacing(placed, posizione);
  }

  Next slowdownRow() {
    int32_t v[6];
    for (int32_t& value : v) value = s.readNumber();
    const int32_t x = v[0];
    if (!inRange(x)) return outOfRange(x);
    const bool placed =
        placing([&] { return memo_rallentamento(b, x, v[1], v[2], v[3], v[4], v[5], rowPlace); });
    if (placed) b.trainRows.slowdowns.push_back({x, v[1], v[2], rowPlace});
    return afterPlacing(placed, x);
  }

  Next reductionRow() {
    const int32_t p = s.readNumber();
    const int32_t r = s.readNumber();
    if (!inRange(p)) return outOfRange(p);
    const int64_t c = boundaryCell(p);
    requireCell(c, "the reduction point");
    TrackCell& cell = cellAt(c);
    if (isOccupied(cell)) {
      b.diags.fault({.number = err::ReductionOccupied,
                     .place = rowPlace,
                     .position = p,
                     .cell = c,
                     .notes = b.occupantNotes({c})});
      return stopped();
    }
    b.markOrigin(c, rowPlace);
    if (r <= 0) {
      cell.kind = CellReductionPointNoValue;
    } else {
      cell.kind = CellReductionPoint;
      cell.value1 = low16(r);
    }
    return Next::Continue;
  }

  // --- stations -------------------------------------------------------------------------

  Next stationRow() {
    const int32_t k = stationIndex_;
    ScenarioRecord& rec = b.records[k];

    rec.position = s.readNumber();
    if (!rangeTest(rec.position, kStationRangeMargin)) {
      return outOfRange(rec.position, kStationRangeMargin);
    }
    if (rec.position % kMetresPerCell != 0) {
      return stopAtRow(err::StationPosition, rec.position, s.place());  // at the value
    }
    stationRows_.row(b, rec.position, rowPlace);

    rec.stationKind = s.readUInt8();
    const int32_t length = s.readNumber();
    if (length % kStationLengthUnit != 0)
      return stopAtRow(err::StationLength, rec.position, s.place());

    readStationValues(rec);
    watchStationTime(rec);
    setStationArea(rec, length, k);
    if (Next n = placeStationCells(rec, k); n != Next::Continue) return n;

    if (k > kFirstStationIndex && int64_t{rec.start} - kStationGap < b.records[k - 1].end) {
      return stopAtRow(err::StationsTooClose, rec.position);
    }

    b.trainRows.stations.push_back({rowPlace, nameAt_});
    stationIndex_ = k + 1;
    // The stations must stay below the indication-board texts (and below the general records).
    if (stationIndex_ >= stationsBelow_) {
      return stopAtRow(err::StationsReachBoards, std::nullopt);
    }
    return Next::Continue;
  }

  // The station's values after its length, as they stand in the row.
  void readStationValues(ScenarioRecord& rec) {
    rec.flagA = s.readUInt8();
    rec.flagB = s.readUInt8();
    rec.extendEnd = s.readUInt8();
    rec.groupA1 = s.readInt16();
    rec.groupA2 = s.readInt16();
    rec.groupA3 = s.readUInt8();
    rec.groupB1 = s.readInt16();
    rec.groupB2 = s.readInt16();
    rec.groupB3 = s.readInt16();
    rec.stopTime = s.readUInt8();
    const int32_t hms[3] = {s.readNumber(), s.readNumber(), s.readNumber()};
    const int64_t hours = hms[0];
    const int64_t minutes = hms[1];
    const int64_t seconds = hms[2];
    rec.scheduledTime = fit<int32_t>((hours * 60 + minutes) * 60 + seconds, "the station's time");
    watchClock(b, "the station's time", hms, {value(13), value(14), value(15)},
               "the station's time is stored as " + clockText(rec.scheduledTime));
    rec.text = s.readText();
    nameAt_ = s.place();
    watchEncoding(b, "the station name", rec.text, s.place());
  }

  void setStationArea(ScenarioRecord& rec, int32_t length, int32_t k) {
    if (!stationHasExtendEnd(rec.stationKind)) rec.extendEnd = 0;
    const StationArea area = stationArea(rec.position, rec.stationKind, length, rec.extendEnd != 0);
    rec.start = fit<int32_t>(area.start, "the station's start");
    rec.end = fit<int32_t>(area.end, "the station's end");
    if (length < kShortStationLength) rec.flagB = 0;
    if (k == kFirstStationIndex) {
      // After the area, so the first station's end keeps the 50 m of its own extendEnd.
      rec.extendEnd = 0;
      rec.flagB = 0;
    }
  }

  // The approach codes before the station's stop cell, and the stop cell.
  Next placeStationCells(const ScenarioRecord& rec, int32_t k) {
    const int64_t kind = rec.stationKind;
    const double endCells = rec.end / double{kMetresPerCell};
    if (stationHasApproachCodes(kind)) {
      for (int32_t i = 1; i <= 4; ++i) {
        const double at = endCells - i - 1;
        if (!(at > 1)) continue;
        const int64_t c = roundHalfEven(at);
        if (!b.track.inCells(c)) continue;  // codes beyond the cells are left out
        cellAt(c).approachCode = low8(packing::stationApproachCode(i));
      }
    }
    if (stationHasStop(kind)) {
      if (endCells - 1 <= 1) return stopAtRow(err::StopCellTooEarly, std::nullopt);
      const int64_t c = roundHalfEven(endCells - 1);
      requireCell(c, "the station's stop");
      TrackCell& cell = cellAt(c);  // written whatever it holds
      cell.kind = CellStationStop;
      b.markOrigin(c, rowPlace);
      cell.value1 = low16(k);
    }
    return Next::Continue;
  }

  // --- end of the reading ---------------------------------------------------------------

  void finalStep() {
    b.sources->remove(file);
    const format::TrainFormat& train = format::trainFormat();
    for (const format::TrainFormat::Row& row : train.rows) {
      if (row.section != format::TrainSection::General || seen_[static_cast<size_t>(row.kind)] ||
          !generalPlace_) {
        continue;
      }
      warnMissingRow(b, row.keyword(), valueNames(row), train.name, *generalPlace_);
    }
    const int64_t tailEnd = int64_t{b.track.lastCell} - 2;
    do {
      writeSpeed(speedCursor_);
      ++speedCursor_;
    } while (speedCursor_ < tailEnd);
    do {
      writeAdhesion(adhesionCursor_);
      ++adhesionCursor_;
    } while (adhesionCursor_ < tailEnd);

    for (int index : {kRecordKmThree, kRecordKmTwo, kRecordKmOne}) {
      const ScenarioRecord& r = b.records[index];
      if (r.start % kMetresPerCell != 0 || r.end % kMetresPerCell != 0) {
        b.diags.fault({.number = err::KmReferenceNotMultiple,
                       .detail = "kilometre reference in record " + std::to_string(index) +
                                 " has a start or end that is not a multiple of " +
                                 std::to_string(kMetresPerCell)});
        break;
      }
    }
  }

  // --- helpers --------------------------------------------------------------------------

  bool inRange(int32_t p) { return rangeTest(p); }

  Next outOfRange(int32_t p, int32_t margin = kRowRangeMargin) {
    outOfRangeFault(p, margin);
    return b.recovery ? recovered() : Next::EndRows;
  }

  // Reading stops: the file is deleted and the fault recorded at the row's keyword. A reading
  // that recovers passes over the rest of the row and goes on, except after error 10, which
  // every later station would repeat.
  Next stopAtRow(int32_t number, std::optional<int32_t> position,
                 std::optional<SourcePlace> at = std::nullopt) {
    b.diags.fault({.number = number, .place = at ? *at : rowPlace, .position = position});
    return stopped();
  }
  Next stopped() {
    if (b.recovery && b.error().errorNumber != err::StationsReachBoards) return recovered();
    if (!b.recovery) b.sources->remove(file);
    return Next::Stopped;
  }
  Next recovered() {
    s.skipLine();
    return Next::Continue;
  }

  // After a signal or slowdown row: a fault of the placing method stops the reading. When
  // the line reading ended on error 15, the first such row stops it as well, with this row's
  // position in the error record; it is no fault of this row, so it becomes a note on the 15.
  Next afterPlacing(bool placed, int32_t position) {
    if (!placed) return stopped();
    if (!lineEndedOutOfRange_ || b.recovery) return Next::Continue;
    b.diags.stopAfterOutOfRange(
        position,
        Note{"the train description was read up to line " + std::to_string(rowPlace.line) +
                 ", where the first signal or slowdown row stops it",
             rowPlace});
    b.sources->remove(file);
    return Next::Stopped;
  }

  TrackCell& cellAt(int64_t c) { return b.track.trackCells[static_cast<size_t>(c)]; }

  // A placing method's platform failure is reported at the row.
  template <class F>
  bool placing(F&& place) {
    try {
      return place();
    } catch (const PlatformFailure& f) {
      if (!f.place().file.empty()) throw;
      failRow(f.what());
    }
  }

  // The station times along the line: a station's time after the last one given, and its
  // arrival after the departure from the last stop.
  void watchStationTime(const ScenarioRecord& rec) {
    if (rec.scheduledTime == 0) return;  // a station where the service neither stops nor ends
    SourcePlace time = value(13);
    if (value(15).line == time.line) time.endColumn = value(15).endColumn;
    if (lastTimed_) {
      std::string why;
      if (rec.scheduledTime < lastTime_) {
        why = "is before " + clockText(lastTime_) + " of the station before it: the times go " +
              "backwards along the line";
      } else if (rec.scheduledTime < lastTime_ + lastStop_) {
        why = "is before the departure from the stop before it, " + clockText(lastTime_) +
              " and its stop of " + std::to_string(lastStop_) + " s";
      }
      if (!why.empty()) {
        b.diags.warn({.warning = warn::StationTimes,
                      .place = time,
                      .message = "the station's time " + clockText(rec.scheduledTime) + " " + why,
                      .notes = {Note{"the station before it", *lastTimed_}}});
      }
    }
    lastTimed_ = time;
    lastTime_ = rec.scheduledTime;
    lastStop_ = rec.stopTime;
  }

  std::optional<SourcePlace> lastTimed_;
  int32_t lastTime_ = 0;
  int32_t lastStop_ = 0;
  std::optional<SourcePlace> generalPlace_;
  std::vector<bool> seen_ = std::vector<bool>(format::trainFormat().rows.size());

  AscendingWatch speedRows_{"speed row"};
  AscendingWatch signalRows_{"signal"};
  AscendingWatch stationRows_{"station"};

  int64_t runningSpeed_ = 0;
  int64_t speedCursor_ = 0;
  int64_t runningAdhesion_ = 0;
  int64_t adhesionCursor_ = 0;
  int32_t stationIndex_ = kFirstStationIndex;
  SourcePlace nameAt_;           // where the current station row's name stands
  const int32_t stationsBelow_;  // the lowest record of the board texts, or the general ones
  const bool lineEndedOutOfRange_;
};

}  // namespace

void readTrainDescription(Build& b, const LineReading& line) {
  const std::filesystem::path file = b.files.trainDescription();
  std::string content = b.sources->read(file);
  TrainReader reader(b, file, std::move(content), line);
  reader.run();
}

}  // namespace sc
