// The format of the train description, as one table: its sections, and for each kind of row
// its keyword, the test by which the train reader recognises it, the order in which the reader
// tries the tests, its section and its values. Every row is tried after "[generale]", whatever
// section it stands in.
#pragma once

#include <cstdint>

#include "compiler/text_format.h"

namespace sc::format {

enum class TrainSection : uint8_t {
  General,
  Adhesion,
  Speeds,
  Stations,
  Slowdowns,
  Signals,
  Codes,
  End,
};

enum class TrainRow : uint8_t {
  CoachCount,
  BrakedMass,
  Sand,
  Clock,
  Adhesion,
  Speed,
  Station,
  Slowdown,
  Signal,
  Reduction,
};

using TrainFormat = TextFormat<TrainRow, TrainSection>;
const TrainFormat& trainFormat();

}  // namespace sc::format
