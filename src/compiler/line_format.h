// The format of the line description, as one table: its sections, and for each kind of row its
// keywords, the test by which the line reader recognises it, the order in which the reader
// tries the tests, its section and its values. The general rows are tried between
// "[generale]" and the next section header, the others from there to the end, whatever
// section they stand in.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "compiler/text_format.h"

namespace sc::format {

enum class LineSection : uint8_t {
  General,
  Curves,
  Gradients,
  Mountains,
  SpeedBoards,
  IndicationBoards,
  End,
};

enum class LineRow : uint8_t {
  Length,
  KmOne,
  KmTwo,
  KmThree,
  BackgroundOne,
  BackgroundTwo,
  BackgroundThree,
  Repetition,
  Gradient,
  Curve,
  Mountain,
  SpeedBoard,
  IndicationBoard,
};

using LineFormat = TextFormat<LineRow, LineSection>;
const LineFormat& lineFormat();

// The general rows are read in the general section, the others after it.
constexpr bool isGeneralRow(const LineFormat::Row& row) {
  return row.section == LineSection::General;
}

// What a curve keyword says: the turn rate of the first of the digits 1 to 6 it holds, tested
// in that order, negated when it holds an "s" (a curve to the left; letter case ignored).
// None when it holds no such digit.
std::optional<double> curveRate(std::string_view keyword);

// What a signal-repetition keyword says: 4 codes when it holds a "4", else 9 when it holds a
// "9"; none when it holds neither.
std::optional<int32_t> repetitionCodes(std::string_view keyword);

// Whether the line reader reads two keywords of the same rows alike: the same curve and the
// same repetition codes.
inline bool readsAlike(std::string_view a, std::string_view b) {
  return curveRate(a) == curveRate(b) && repetitionCodes(a) == repetitionCodes(b);
}

}  // namespace sc::format
