// What the train reader took from its rows beyond the model: each speed row and slowdown row
// as written (the cells keep them only at 50 m and as packed steps) and where the row and the
// name of each station record stand. The driver's documents are made from these and the
// records; nothing compiled depends on them.
#pragma once

#include <cstdint>
#include <vector>

#include "compiler/errors.h"

namespace sc {

struct TrainRowsRead {
  struct Speed {
    int32_t position = 0;
    int32_t speed = 0;  // km/h
  };
  struct Slowdown {
    int32_t start = 0;   // x, metres
    int32_t speed = 0;   // v, km/h
    int32_t length = 0;  // l, metres
    SourcePlace place;
  };
  struct Station {
    SourcePlace place;  // the row
    SourcePlace name;   // its name
  };

  std::vector<Speed> speeds;  // the accepted speed rows, in text order
  // The slowdowns placed, in text order.
  std::vector<Slowdown> slowdowns;
  // The stations accepted, in text order: the one at index i is record i + 1.
  std::vector<Station> stations;
};

}  // namespace sc
