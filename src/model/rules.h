// The shared rules of the route model, written once and used by every reader, the post-pass,
// the stamp and the writers.
#pragma once

#include <cstdint>

namespace sc {

// Converts a real to a whole number: nearest integer, halves to the even neighbour
// (22.5 -> 22, 23.5 -> 24, -0.5 -> 0, -1.5 -> -2). Never truncation.
double roundHalfEvenReal(double x);

// roundHalfEven as a 64-bit integer. Callers check the range of the result where a narrower
// field receives it.
int64_t roundHalfEven(double x);

// A value computed wide keeps the low 16 or 8 bits of the narrower field it goes into.
constexpr int16_t low16(int64_t v) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v)));
}
constexpr uint8_t low8(int64_t v) {
  return static_cast<uint8_t>(static_cast<uint64_t>(v));
}

// One cell of the model stands for this many metres of line.
constexpr int32_t kMetresPerCell = 50;
// The longest route a line description may give, in metres.
constexpr int32_t kMaxRouteLength = 1000000;
// The model reaches this many metres beyond the end of the line: modelLength = routeLength +
// kModelBeyondRoute.
constexpr int32_t kModelBeyondRoute = 7000;
// A kilometre reference whose third number is 1 has this added to its end.
constexpr int32_t kKmReferenceBonus = 100;
// A slowdown's warning board stands this far before its start, when the start lies beyond
// kWarnedSlowdownStart.
constexpr int32_t kWarningBoardDistance = 1200;
constexpr int32_t kWarnedSlowdownStart = 1500;
// The approach cells of a slowdown with f_ta: this many cells before its warning board.
constexpr int32_t kSlowdownApproachCells = 4;
// A station starts at least this far after the previous station ends.
constexpr int32_t kStationGap = 350;

// Mountains: a type above kMarkerTypeOffset stands for that type less the offset, with a
// tunnel marker on every kTunnelMarkerSpacing-th cell; a mountain starting kMountainGap metres
// or less after the previous one's end is of type kJoinedMountainType.
constexpr int32_t kMarkerTypeOffset = 10;
constexpr int32_t kTunnelMarkerSpacing = 4;
constexpr int64_t kMountainGap = 150;
constexpr int32_t kJoinedMountainType = 3;

// The metres a cell index stands for.
constexpr int64_t cellToMetres(int64_t cell) {
  return cell * kMetresPerCell;
}

// Cell of a point item (signal, board, slowdown cells): roundHalfEven(p / 50 + 1).
int64_t pointCell(double metres);

// Cell of a reduction point and of a stretch boundary: roundHalfEven(p / 50).
int64_t boundaryCell(double metres);

// The range test: a row at position p is accepted when (p + margin) / 50, as a real, is not
// greater than lastCell. Rows use a margin of 100 m, station rows 800 m.
constexpr int32_t kRowRangeMargin = 100;
constexpr int32_t kStationRangeMargin = 800;
bool passesRangeTest(int64_t position, int32_t lastCell, int32_t margin = kRowRangeMargin);

// The stretch of line a station occupies, by its kind: kinds 5 and 6 run `length` before the
// position to 150 m after it, kinds 7 and 8 `length` either side, the others `length` centred
// on the position, with 50 m more at the end when extendEnd is set. Kinds 5 to 8 have no
// extendEnd: the reader clears it.
struct StationArea {
  int64_t start = 0;
  int64_t end = 0;
};
// Metres the area of a station with extendEnd runs on beyond its end; the length of a station
// row is a multiple of kStationLengthUnit.
constexpr int32_t kStationExtendEnd = 50;
constexpr int32_t kStationLengthUnit = 100;
// Station kinds the area rule names: 5 and 6 run back from the position (and 150 m on), 7
// and 8 either side of it; a kind from kStationKindWithoutStop on has no stop cell and no
// approach codes, and kinds 5 and 6 have no approach codes.
constexpr int32_t kStationKindBackFirst = 5;
constexpr int32_t kStationKindBackLast = 6;
constexpr int32_t kStationKindBothFirst = 7;
constexpr int32_t kStationKindBothLast = 8;
constexpr int32_t kStationBackKindEnd = 150;
constexpr int32_t kStationKindWithoutStop = 25;
constexpr bool stationHasExtendEnd(int64_t kind) {
  return kind < kStationKindBackFirst || kind > kStationKindBothLast;
}
constexpr bool stationHasStop(int64_t kind) {
  return kind < kStationKindWithoutStop;
}
constexpr bool stationHasApproachCodes(int64_t kind) {
  return stationHasStop(kind) && (kind < kStationKindBackFirst || kind > kStationKindBackLast);
}
StationArea stationArea(int64_t position, int64_t kind, int32_t length, bool extendEnd);
// A station shorter than this has no flagB: the reader clears it.
constexpr int32_t kShortStationLength = 600;

// Turn rates of the curve rows in radians per metre, by the first digit found in the keyword,
// tested in this order; a keyword with an "s" turns left (the rate negated).
struct CurveRate {
  const char* digit;
  double rate;
};
inline constexpr CurveRate kCurveRates[] = {{"1", 0.0001}, {"2", 0.0002}, {"3", 0.0004},
                                            {"4", 0.001},  {"5", 0.002},  {"6", 0.003}};

}  // namespace sc
