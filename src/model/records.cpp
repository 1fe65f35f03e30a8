/*
 * Empties the record table, fills its two name slots, and formats the record times as clock text.
 */
#include "model/records.h"

namespace sc {

void RecordTable::clear() {
  for (ScenarioRecord& r : records) r = ScenarioRecord{};
}

void RecordTable::setNameSlots(const std::string& scenarioName, const std::string& trainNumber) {
  records[kRecordScenario].text = scenarioName;
  records[kRecordService].text = trainNumber;
}

std::string clockText(int64_t seconds) {
  std::string sign = seconds < 0 ? "-" : "";
  uint64_t v = seconds < 0 ? static_cast<uint64_t>(-seconds) : static_cast<uint64_t>(seconds);
  auto two = [](uint64_t n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  // For example, -3725 gives v = 3725, hours 1, minutes 62 % 60 = 2 and seconds 5, so "-01:02:05";
  // hours of 100 or more show three digits.
  return sign + two(v / 3600) + ":" + two(v / 60 % 60) + ":" + two(v % 60);
}

}  // namespace sc
