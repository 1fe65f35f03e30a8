/*
 * Builds the documents' view of the train from a finished Build and answers position questions on
 * it. serviceOf pairs each station record, counted from kFirstStationIndex, with the train
 * reader's station row of the same index, reduces the speed rows to limit changes sorted by
 * position, and reads the clock and braked-mass slots. limitAt relies on that sorted order.
 */
#include "documents/service.h"

#include <algorithm>

namespace sc::documents {

Service serviceOf(const Build& b) {
  Service s;
  s.trainNumber = b.files.trainNumber;
  const RecordTable& r = b.records;
  const TrainRowsRead& rows = b.trainRows;
  for (size_t i = 0; i < rows.stations.size(); ++i) {
    const ScenarioRecord& rec = r[kFirstStationIndex + static_cast<int>(i)];
    s.stations.push_back({rec.text, rec.position, rec.start, rec.end, rec.scheduledTime,
                          rec.stopTime, rows.stations[i].place, rows.stations[i].name});
  }

  // The speed rows by position (rows at one position: the last one read holds), each kept
  // where it changes the limit.
  std::vector<TrainRowsRead::Speed> speeds = rows.speeds;
  // The sort is stable, so rows at one position keep their reading order and the skip below keeps
  // the last one read. Rows (1000,80), (1000,60), (2000,60) give the single change (1000,60).
  std::stable_sort(speeds.begin(), speeds.end(),
                   [](const auto& x, const auto& y) { return x.position < y.position; });
  for (size_t i = 0; i < speeds.size(); ++i) {
    if (i + 1 < speeds.size() && speeds[i + 1].position == speeds[i].position) continue;
    if (!s.limits.empty() && s.limits.back().speed == speeds[i].speed) continue;
    s.limits.push_back({speeds[i].position, speeds[i].speed});
  }

  s.slowdowns = rows.slowdowns;
  RecordTable table = r;  // a copy, for its named slots
  // A clock of 7:05:30 gives (7*60+5)*60+30 = 25530 seconds.
  s.clock = (table.clockHours() * 60 + table.clockMinutes()) * 60 + table.clockSeconds();
  s.brakedMassPercent = table.brakedMassPercent();
  return s;
}

std::optional<int32_t> Service::limitAt(int32_t position) const {
  std::optional<int32_t> limit;
  for (const LimitChange& c : limits) {
    // With limits ascending, the loop stops at the first change past the position; a position
    // before every change gets no limit.
    if (c.position > position) break;
    limit = c.speed;
  }
  return limit;
}

std::string Service::stationsAround(int32_t start, int32_t end, std::string_view join) const {
  for (const Station& st : stations) {
    if (st.start <= start && end <= st.end) return st.name;
  }
  const Station* before = nullptr;
  const Station* after = nullptr;
  for (const Station& st : stations) {
    // On equal positions, before takes the later station and after keeps the earlier one.
    if (st.position <= start && (before == nullptr || st.position >= before->position))
      before = &st;
    if (st.position >= end && (after == nullptr || st.position < after->position)) after = &st;
  }
  if (before != nullptr && after != nullptr) return before->name + std::string(join) + after->name;
  if (before != nullptr) return before->name;
  if (after != nullptr) return after->name;
  return {};
}

}  // namespace sc::documents
