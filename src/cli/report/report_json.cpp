/*
 * reportJson builds one ordered_json object whose keys keep insertion order: files, notes and
 * warnings, then general, stations and board texts when there are records, then cells when kinds
 * were counted, then plan, and finally checks, problems and consistent. It reads from a
 * ReportModel and Findings built beforehand, so it makes no checks of its own. Values that are
 * absent become JSON null.
 */
#include "cli/report/report_json.h"

#include "cli/display_text.h"
#include "model/rules.h"

namespace sc {
namespace {

using json = nlohmann::ordered_json;

json optionalNumber(const std::optional<int64_t>& v) {
  return v ? json(*v) : json();
}

json pathJson(const std::filesystem::path& p) {
  // An empty path becomes null rather than an empty string.
  return p.empty() ? json() : json(p.string());
}

json cellJson(const std::vector<TrackCell>& cells, int32_t i) {
  // The index must already lie within the cells; inspect checks the range before this is reached.
  const TrackCell& c = cells[static_cast<size_t>(i)];
  json j = {{"cell", i}, {"metres", cellToMetres(i)}};
  forEachField(kCellFields, [&](const char* name, auto member) {
    j[name] = c.*member;
    // kindName is inserted right after the kind field, so the name sits beside its number in the
    // ordered output.
    if (isKindField(member)) j["kindName"] = cellKindName(c.kind);
  });
  return j;
}

json generalJson(const ReportModel::General& g) {
  json km = json::array();
  for (const ReportModel::KmReference& k : g.kmReferences) {
    km.push_back(
        {{"record", k.record}, {"start", k.start}, {"end", k.end}, {"position", k.position}});
  }
  return {{"scenarioName", g.scenarioName},
          {"trainNumber", g.trainNumber},
          {"routeLength", g.routeLength},
          {"kmReferences", km},
          {"backgrounds",
           {{"one", g.backgroundOne}, {"two", g.backgroundTwo}, {"three", g.backgroundThree}}},
          {"signalRepetition",
           {{"start", g.repetitionStart}, {"end", g.repetitionEnd}, {"codes", g.repetitionCodes}}},
          {"coaches", g.coaches},
          {"brakedMassPercent", g.brakedMassPercent},
          {"sand", g.sand},
          {"clock", g.clock}};
}

void addRecords(const ReportModel& m, json& j) {
  // general is null when the record file ends before records 81 to 86.
  j["general"] = m.general ? generalJson(*m.general) : json(nullptr);
  json stations = json::array();
  for (const ReportModel::Station& st : m.stations) {
    stations.push_back({{"record", st.record},
                        {"name", st.name},
                        {"kind", st.kind},
                        {"start", st.start},
                        {"end", st.end},
                        {"position", st.position},
                        {"stopCell", st.stopCell ? json(*st.stopCell) : json()},
                        {"time", clockText(st.scheduledTime)},
                        {"scheduledTime", st.scheduledTime},
                        {"stopTime", st.stopTime}});
  }
  j["stations"] = stations;
  json boards = json::array();
  for (const ReportModel::BoardText& b : m.boardTexts) {
    boards.push_back(
        {{"record", b.record}, {"text", b.text}, {"cell", b.cell ? json(*b.cell) : json()}});
  }
  j["boardTexts"] = boards;
}

void addCells(const CompiledModel& s, const ReportModel& m,
              const std::optional<std::pair<int32_t, int32_t>>& range, json& j) {
  json kinds = json::array();
  for (const ReportModel::KindCount& k : *m.kinds) {
    kinds.push_back({{"kind", k.kind}, {"name", k.name}, {"cells", k.cells}});
  }
  j["cells"] = {{"count", s.cells.size()}, {"byKind", kinds}};
  if (range) {
    json listed = json::array();
    // Both ends of the range are included, matching the text listing.
    for (int32_t i = range->first; i <= range->second; ++i) listed.push_back(cellJson(s.cells, i));
    j["cells"]["listed"] = listed;
  }
}

void addFindings(const Findings& f, json& j) {
  json checks = json::object();
  for (const Check& c : f.checks) {
    // Checks are keyed by name. A made check has a boolean matches and a null unchecked; a check
    // not made has null matches and its reason.
    checks[c.name] = {{"slot", c.slot},
                      {"found", optionalNumber(c.found)},
                      {"expected", optionalNumber(c.expected)},
                      {"matches", c.made() ? json(c.matches()) : json()},
                      {"unchecked", c.made() ? json() : json(c.unchecked)}};
  }
  j["checks"] = checks;
  json problems = json::array();
  for (const FileProblem& p : f.problems) {
    problems.push_back({{"file", pathJson(p.file)}, {"problem", p.what}});
  }
  j["problems"] = problems;
  // Only problems decide this; warnings do not.
  j["consistent"] = f.problems.empty();
}

}  // namespace

json reportJson(const CompiledModel& s, const ReportModel& m, const Findings& f,
                const std::optional<std::pair<int32_t, int32_t>>& range) {
  json j;
  j["files"] = {{"records", pathJson(s.recordFile)},
                {"cells", s.hasCells ? pathJson(s.cellFile) : json()},
                {"plan", pathJson(s.planFile)}};
  j["notes"] = s.notes;
  j["warnings"] = json::array();
  for (const FileProblem& w : f.warnings) {
    // The warning path is written as a string, so an empty path becomes "" here rather than null.
    j["warnings"].push_back({{"file", w.file.string()}, {"what", w.what}});
  }
  if (s.hasRecords) addRecords(m, j);
  if (m.kinds) addCells(s, m, range, j);
  if (m.plan) j["plan"] = {{"rows", m.plan->rows}, {"entries", m.plan->entries}};
  addFindings(f, j);
  return j;
}

}  // namespace sc
