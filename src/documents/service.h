// The train service as the driver's documents see it, taken from what the readers produced:
// the station records with their rows, the speed rows (the train's limits) and the slowdowns
// as read, the start clock and the braked-mass percentage.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compiler/build.h"

namespace sc::documents {

struct Station {
  std::string name;      // as the text gives it, Windows-1252
  int32_t position = 0;  // metres
  int32_t start = 0;     // the station's area
  int32_t end = 0;
  int32_t time = 0;       // seconds after midnight; 0: the row gives no time
  int32_t stopTime = 0;   // seconds; 0 where the train does not stop
  SourcePlace row;        // the station row
  SourcePlace namePlace;  // its name
};

// A change of the train's limit: from `position` on, `speed` km/h.
struct LimitChange {
  int32_t position = 0;
  int32_t speed = 0;
};

struct Service {
  std::string trainNumber;
  std::vector<Station> stations;                   // in record order, the origin first
  std::vector<LimitChange> limits;                 // by position; each one a change of the limit
  std::vector<TrainRowsRead::Slowdown> slowdowns;  // in text order
  int32_t clock = 0;                               // the start clock, seconds after midnight
  int32_t brakedMassPercent = 0;

  // The limit in force at the position: that of the last change at or before it.
  std::optional<int32_t> limitAt(int32_t position) const;
  // The stations between which the stretch from `start` to `end` lies, joined by `join`, or
  // the station's own name when the stretch lies inside one; empty without stations.
  std::string stationsAround(int32_t start, int32_t end, std::string_view join) const;
  const Station* origin() const { return stations.empty() ? nullptr : &stations.front(); }
  const Station* destination() const { return stations.empty() ? nullptr : &stations.back(); }
};

Service serviceOf(const Build& b);

}  // namespace sc::documents
