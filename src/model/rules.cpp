/*
 * Turns metres into cells and gives a station its stretch of line, all with an explicitly coded
 * half-to-even rounding. The cell a value lands in therefore never depends on the floating-point
 * rounding mode in force.
 */
#include "model/rules.h"

#include <cfenv>
#include <cmath>

namespace sc {

double roundHalfEvenReal(double x) {
  // std::nearbyint honours the current rounding mode, which is round-to-nearest-even unless
  // somebody changed it; compute it explicitly so that the rule does not depend on that.
  double floor = std::floor(x);
  double diff = x - floor;
  if (diff < 0.5) return floor;
  if (diff > 0.5) return floor + 1.0;
  // An exact half keeps floor when it is even: 23.5 has floor 23 and fmod 1, so it gives 24; -1.5
  // has floor -2 and fmod -0.0, which compares equal to 0.0, so it gives -2.
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

int64_t roundHalfEven(double x) {
  return static_cast<int64_t>(roundHalfEvenReal(x));
}

int64_t pointCell(double metres) {
  // For example, 75 m gives 1.5 + 1 = 2.5, so cell 2, and boundaryCell(75) rounds 1.5 to 2 as
  // well.
  return roundHalfEven(metres / double{kMetresPerCell} + 1.0);
}

int64_t boundaryCell(double metres) {
  return roundHalfEven(metres / double{kMetresPerCell});
}

bool passesRangeTest(int64_t position, int32_t lastCell, int32_t margin) {
  double cells = (static_cast<double>(position) + margin) / double{kMetresPerCell};
  // For example, a position of 900 with lastCell 20 gives (900 + 100) / 50 = 20, which is not
  // greater, so the row is accepted.
  return !(cells > static_cast<double>(lastCell));
}

StationArea stationArea(int64_t position, int64_t kind, int32_t length, bool extendEnd) {
  if (kind >= kStationKindBackFirst && kind <= kStationKindBackLast) {
    return {position - length, position + kStationBackKindEnd};
  }
  if (kind >= kStationKindBothFirst && kind <= kStationKindBothLast) {
    return {position - length, position + length};
  }
  // For example, position 1000, length 300 and extendEnd give 850 to 1150 + 50 = 1200.
  return {roundHalfEven(static_cast<double>(position) - length / 2.0),
          roundHalfEven(static_cast<double>(position) + length / 2.0) +
              (extendEnd ? kStationExtendEnd : 0)};
}

}  // namespace sc
