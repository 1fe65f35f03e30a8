// The slowdown order: form M. 3 with the line's end stations, the train number and one row
// per slowdown the train reader placed, in the form of the built-in order.
#include <algorithm>

#include "documents/cell_text.h"
#include "documents/documents.h"
#include "documents/service.h"
#include "sources/document_forms.h"

namespace sc::documents {
namespace {

namespace order = forms::order;

constexpr std::string_view kDocument = "slowdown order";

std::string endStations(const Service& s) {
  if (s.stations.empty()) return {};
  if (s.stations.size() == 1) return s.stations.front().name;
  return s.stations.front().name + std::string(order::kNamesJoin) + s.stations.back().name;
}

}  // namespace

std::vector<std::string> slowdownOrderLines(Build& b) {
  const Service s = serviceOf(b);
  CellFitter fit(b.diags, kDocument);
  const auto& w = order::kCells;

  std::vector<std::string> out = {
      "",
      order::kFormNumber,
      order::kTitle,
      order::kTopRule,
      std::string(order::kLineLead) + endStations(s),
      "",
      std::string(order::kOrderLead) + s.trainNumber + std::string(order::kOrderTail),
      order::kTableTop,
  };
  for (const char* caption : order::kCaptions) out.emplace_back(caption);
  out.emplace_back(order::kRule);

  // Every slowdown has its row: the table grows beyond its blank rows when it must.
  const size_t rows = std::max(order::kRows, s.slowdowns.size());
  for (size_t i = 0; i < rows; ++i) {
    if (i >= s.slowdowns.size()) {
      out.emplace_back(order::kBlankRow);
      continue;
    }
    const TrainRowsRead::Slowdown& d = s.slowdowns[i];
    const int64_t end = int64_t{d.start} + d.length;
    const std::string stations = s.stationsAround(
        d.start, static_cast<int32_t>(std::clamp<int64_t>(end, INT32_MIN, INT32_MAX)),
        order::kNamesJoin);
    // The kilometre post after which it begins: the whole kilometre before its start.
    const int64_t post = d.start >= 0 ? d.start / 1000 : -((-int64_t{d.start} + 999) / 1000);
    out.push_back(tableRow<6>(
        order::kIndent, {fit.fit(rightAligned(std::to_string(i + 1), order::kNumberDigits),
                                 w[order::Number], "the order number", d.place),
                         fit.fit(std::string(order::kStationsLead) + stations, w[order::Stations],
                                 "the stations", d.place),
                         fit.fit(rightAligned(std::to_string(post), order::kKmDigits), w[order::Km],
                                 "the kilometre post", d.place),
                         fit.fit(rightAligned(std::to_string(d.speed), order::kSpeedDigits),
                                 w[order::Speed], "the speed", d.place),
                         fit.fit(rightAligned(std::to_string(d.length), order::kLengthDigits),
                                 w[order::Length], "the length", d.place),
                         std::string(order::kNoPrescription)}));
  }
  out.emplace_back(order::kRule);
  out.emplace_back("");
  out.emplace_back(order::kNotesHeading);
  for (const char* note : order::kNotes) out.emplace_back(note);
  return out;
}

}  // namespace sc::documents
