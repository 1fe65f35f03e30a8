/*
 * reportModelOf reads each reported fact from the compiled files once and turns code-page texts
 * into UTF-8. General facts need a whole record file. Stations and board texts need only some
 * records, kind counts need a cell file, and plan counts need a plan file. Both the text and the
 * JSON reports are drawn from the result.
 */
#include "cli/report/report_model.h"

#include <map>

#include "cli/display_text.h"
#include "model/code_page.h"

namespace sc {
namespace {

std::string recordName(const CompiledModel& s, int k) {
  return utf8FromCodePage(s.records[k].text);
}

ReportModel::General generalOf(const CompiledModel& s) {
  const RecordTable& r = s.records;
  // Several general facts live in unrelated slots of records 84 to 86; the text report shows this
  // mapping in its slot column.
  const ScenarioRecord& sc = r[kRecordScenario];
  const ScenarioRecord& svc = r[kRecordService];
  ReportModel::General g{};
  g.scenarioName = recordName(s, kRecordScenario);
  g.trainNumber = recordName(s, kRecordService);
  g.routeLength = r[kRecordTrain].end;
  for (int k = kRecordKmThree; k <= kRecordKmOne; ++k) {
    g.kmReferences.push_back({k, r[k].start, r[k].end, r[k].position});
  }
  g.backgroundOne = sc.start;
  g.backgroundTwo = sc.position;
  g.backgroundThree = sc.end;
  g.repetitionStart = svc.start;
  g.repetitionEnd = svc.end;
  g.repetitionCodes = svc.position;
  g.coaches = r[kRecordTrain].position;
  g.brakedMassPercent = r[kRecordTrain].start;
  g.sand = svc.groupA1;
  // groupB1 to B3 are hours, minutes and seconds. For example, 7, 30 and 15 give 7 × 3600 + 30 ×
  // 60 + 15 = 27015 s before formatting.
  g.clock = clockText(int64_t{svc.groupB1} * 3600 + int64_t{svc.groupB2} * 60 + svc.groupB3);
  return g;
}

}  // namespace

ReportModel reportModelOf(const CompiledModel& s) {
  ReportModel m;
  if (s.hasRecords) {
    if (s.recordsWhole) m.general = generalOf(s);
    for (const StationView& v : stationsOf(s)) {
      const ScenarioRecord& st = s.records[v.record];
      m.stations.push_back({v.record, recordName(s, v.record), st.stationKind, st.start, st.end,
                            st.position, v.stopCell, st.scheduledTime, st.stopTime});
    }
    for (const BoardTextView& b : boardTextsOf(s)) {
      m.boardTexts.push_back({b.record, recordName(s, b.record), b.cell});
    }
  }
  if (s.hasCells) {
    // The map counts each kind once and yields kinds in ascending order.
    std::map<int, int64_t> counts;
    for (const TrackCell& c : s.cells) ++counts[c.kind];
    m.kinds.emplace();
    for (auto [kind, count] : counts) m.kinds->push_back({kind, cellKindName(kind), count});
  }
  if (s.hasPlan) {
    int64_t empty = 0;
    // Empty rows are counted on the x half only. Rows is the x entry count, and entries is both
    // halves together.
    for (const TaggedValue& v : s.planX) empty += v.tag == PlanTag::Empty ? 1 : 0;
    m.plan = ReportModel::Plan{static_cast<int64_t>(s.planX.size()),
                               static_cast<int64_t>(s.planX.size() + s.planY.size()), empty};
  }
  return m;
}

}  // namespace sc
