#include "cli/view/view_data.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <sstream>
#include <type_traits>
#include <utility>

#include "cli/diagnostics.h"
#include "cli/display_text.h"
#include "cli/plot/plot_profile.h"
#include "cli/report/report_model.h"
#include "compiler/field_stream.h"
#include "compiler/line_format.h"
#include "compiler/train_format.h"
#include "model/code_page.h"
#include "model/packing.h"
#include "model/rules.h"

namespace sc {
namespace {

using nlohmann::json;

// Reals as the page shows them: to a fixed number of decimals, so the page stays small.
double rounded(double v, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(v * scale) / scale;
}

// The name a row's value has in its format table, and its unit (" km/h"; empty for a count or
// a code).
const char* lineValue(format::LineRow row, size_t i) {
  return format::lineFormat().row(row).values[i].name;
}
const char* trainValue(format::TrainRow row, size_t i) {
  return format::trainFormat().row(row).values[i].name;
}
std::string unitOf(const format::ValueFormat& v) {
  return *v.unit == '\0' ? std::string() : std::string(" ") + v.unit;
}
std::string lineUnit(format::LineRow row, size_t i) {
  return unitOf(format::lineFormat().row(row).values[i]);
}
std::string trainUnit(format::TrainRow row, size_t i) {
  return unitOf(format::trainFormat().row(row).values[i]);
}

std::optional<double> planValue(const TaggedValue& v) {
  if (v.tag == PlanTag::Integer) return v.integer;
  if (v.tag == PlanTag::Real && std::isfinite(v.real)) return v.real;
  return std::nullopt;
}

// The plan's x and y at a row, when the row holds both.
std::optional<std::pair<double, double>> planAt(const CompiledModel& m, int64_t row) {
  if (row < 0 || static_cast<size_t>(row) >= std::min(m.planX.size(), m.planY.size())) {
    return std::nullopt;
  }
  std::optional<double> x = planValue(m.planX[static_cast<size_t>(row)]);
  std::optional<double> y = planValue(m.planY[static_cast<size_t>(row)]);
  if (!x || !y) return std::nullopt;
  return std::pair{*x, *y};
}

// The heading at a row (radians, clockwise from the start's direction +y), from the step to
// the next row.
std::optional<double> headingAt(const CompiledModel& m, int64_t row) {
  auto a = planAt(m, row), b = planAt(m, row + 1);
  if (!a || !b) return std::nullopt;
  const double dx = b->first - a->first, dy = b->second - a->second;
  if (dx == 0 && dy == 0) return std::nullopt;
  return std::atan2(dx, dy);
}

// The cell file's fields, field by field: the page reads cell i's fields at index i.
void putCells(const CompiledModel& m, json& j) {
  json names = json::array();
  json columns = json::array();
  forEachField(kCellFields, [&](const char* name, auto member) {
    names.push_back(name);
    json column = json::array();
    for (const TrackCell& c : m.cells) column.push_back(c.*member);
    columns.push_back(std::move(column));
  });
  j["fields"] = std::move(names);
  j["cells"] = std::move(columns);
  json kinds = json::object();
  for (const CellKindNames& k : kCellKinds) {
    kinds[std::to_string(k.kind)] = {{"name", k.name}, {"item", k.item}};
  }
  j["kinds"] = std::move(kinds);
}

// The stretch values of every cell decoded, and the profile and plan along the cells.
void putAlong(const CompiledModel& m, json& j) {
  json speed = json::array(), gradient = json::array(), elevation = json::array();
  json boards = json::array();
  double height = 0;
  int32_t board = 0;  // the speed of the last speed board passed (its first speed)
  for (const TrackCell& c : m.cells) {
    if (c.kind == CellSpeedBoard) board = packing::speedPairSides(c.value1).left;
    boards.push_back(board);
    speed.push_back(packing::speedOfStep(c.speedStep));
    elevation.push_back(rounded(height, 2));
    if (c.gradientCode == 0) {
      gradient.push_back(nullptr);
    } else {
      const int32_t g = packing::gradientOf(c.gradientCode);
      gradient.push_back(g);
      height += g * (kMetresPerCell / 1000.0);
    }
  }
  j["lineSpeed"] = std::move(speed);
  j["boardSpeed"] = std::move(boards);
  j["gradient"] = std::move(gradient);
  j["elevation"] = std::move(elevation);
  if (!m.hasPlan) return;
  // The plan at each cell's first metre (the plan file's rows in between are not carried:
  // the page draws the line from these), and the heading's change over each cell.
  json x = json::array(), y = json::array(), curvature = json::array();
  for (size_t i = 0; i < m.cells.size(); ++i) {
    const int64_t row = cellToMetres(static_cast<int64_t>(i));
    auto at = planAt(m, row);
    x.push_back(at ? json(rounded(at->first, 2)) : json());
    y.push_back(at ? json(rounded(at->second, 2)) : json());
    auto h0 = headingAt(m, row), h1 = headingAt(m, row + kMetresPerCell);
    if (h0 && h1) {
      double turn = std::remainder(*h1 - *h0, 2 * std::numbers::pi);
      curvature.push_back(rounded(turn / kMetresPerCell * 1000.0, 3));
    } else {
      curvature.push_back(nullptr);
    }
  }
  j["x"] = std::move(x);
  j["y"] = std::move(y);
  j["curvature"] = std::move(curvature);
}

std::string named(const char* name, int64_t value) {
  return std::string(name) + " " + std::to_string(value);
}
std::string pairText(const char* left, const char* right, packing::Sides s,
                     const std::string& unit) {
  return std::string(left) + " " + std::to_string(s.left) + unit + ", " + right + " " +
         std::to_string(s.right) + unit;
}

// A text of the author's files as the page shows it: kept where it already reads as UTF-8
// (or is ASCII), else taken as the code page's bytes.
std::string shownText(std::string_view bytes) {
  const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii || looksUtf8(bytes) ? std::string(bytes) : utf8FromCodePage(bytes);
}

// The row of the source texts that placed an item, when the texts were given.
json rowOf(const ViewSources& src, int64_t cell) {
  if (src.build == nullptr || src.texts == nullptr) return nullptr;
  const CellOrigin* o = src.build->originOf(cell);
  if (o == nullptr) return nullptr;
  const SourcePlace& p = o->rule != 0 ? o->forRow : o->place;
  if (p.line <= 0) return nullptr;
  for (const SourceText& t : *src.texts) {
    if (t.label != p.file) continue;
    json r = {{"file", t.path.string()},
              {"line", p.line},
              {"text", displayText(shownText(lineOfText(t.content, p.line)), 400)}};
    if (o->rule != 0) r["automatic"] = std::string(1, o->rule);
    return r;
  }
  return nullptr;
}

// What a cell's approach code says, read back through the packing: a station's approach, or
// the code of the signal 2, 4, 6 or 8 cells ahead.
std::string approachText(const CompiledModel& m, size_t i) {
  const uint8_t code = m.cells[i].approachCode;
  for (int32_t step = 1; step <= packing::kSignalApproachSteps; ++step) {
    const size_t ahead = i + 2 * static_cast<size_t>(step);
    if (ahead >= m.cells.size() || m.cells[ahead].kind != CellSignal) continue;
    const int32_t sum = packing::signalHeadSumOfCode(code, step);
    if (sum < 0) continue;
    return "approach code " + std::to_string(code) + ": step " + std::to_string(step) +
           " of the signal in cell " + std::to_string(ahead) + " (" +
           trainValue(format::TrainRow::Signal, 1) + " \u00d7 3 + " +
           trainValue(format::TrainRow::Signal, 6) + " = " + std::to_string(sum) + ")";
  }
  for (int32_t k = 1; k <= 4; ++k) {
    if (code == packing::stationApproachCode(k)) {
      return "approach code " + std::to_string(code) + ": station approach " + std::to_string(k);
    }
  }
  return "approach code " + std::to_string(code);
}

using format::LineRow;
using format::TrainRow;

// A signal's values: the three aspect pairs, the head and the time, named as its row names
// them.
std::vector<std::string> signalLines(const CompiledModel& m, size_t i) {
  const TrackCell& c = m.cells[i];
  auto v = [](size_t k) { return trainValue(TrainRow::Signal, k); };
  std::vector<std::string> lines;
  const int16_t aspects[] = {c.value1, c.value2, c.value3};
  for (size_t k = 0; k < 3; ++k) {
    lines.push_back("value" + std::to_string(k + 1) + ": " +
                    pairText(v(2 + k), v(7 + k), packing::signalAspectSides(aspects[k]), ""));
  }
  std::string head = "value4: " + std::string(v(5)) + " \u00d7 10 + " + v(1) + " \u00d7 3 + " +
                     v(6) + " = " + std::to_string(c.value4);
  if (i >= 2) {
    const int32_t sum = packing::signalHeadSumOfCode(m.cells[i - 2].approachCode, 1);
    if (sum >= 0 && (c.value4 - sum) % 10 == 0) {
      head += " (" + std::string(v(5)) + " " + std::to_string((c.value4 - sum) / 10) + ", " + v(1) +
              " \u00d7 3 + " + v(6) + " = " + std::to_string(sum) + ")";
    }
  }
  lines.push_back(head);
  lines.push_back("signalTime: " + named(v(10), c.signalTime));
  for (int32_t step = 1; step <= packing::kSignalApproachSteps; ++step) {
    if (i < 2 * static_cast<size_t>(step)) break;
    const TrackCell& a = m.cells[i - 2 * static_cast<size_t>(step)];
    lines.push_back("cell " + std::to_string(i - 2 * static_cast<size_t>(step)) +
                    ": approach code " + std::to_string(a.approachCode));
  }
  return lines;
}

std::vector<std::string> speedBoardLines(const TrackCell& c) {
  auto v = [](size_t k) { return lineValue(LineRow::SpeedBoard, k); };
  auto u = [](size_t k) { return lineUnit(LineRow::SpeedBoard, k); };
  return {"value1: " + pairText(v(1), v(5), packing::speedPairSides(c.value1), u(1)),
          "value2: " + pairText(v(2), v(6), packing::speedPairSides(c.value2), u(2)),
          "value3: " + pairText(v(3), v(7), packing::speedPairSides(c.value3), u(3)),
          "value4: " + pairText(v(4), v(8), packing::stripeSides(c.value4), u(4))};
}

std::vector<std::string> slowdownLines(const TrackCell& c) {
  auto v = [](size_t k) { return trainValue(TrainRow::Slowdown, k); };
  if (c.kind == CellSlowdownApproach) {
    return {"value1: approach cell " + std::to_string(c.value1),
            "value2: " + named(v(5), c.value2)};
  }
  std::vector<std::string> lines{"value1: " + std::string(v(1)) + " " + std::to_string(c.value1) +
                                     trainUnit(TrainRow::Slowdown, 1),
                                 "value2: " + named(v(5), c.value2)};
  if (c.kind != CellSlowdownWarning) lines.push_back("value3: " + named(v(3), c.value3));
  return lines;
}

// A value of the row kind that placed an item: its row's keyword and its place among the row's
// values (the page finds its name, unit and meaning under rowFormats), with what the cell
// holds of it where the cell keeps it whole, and which of the value's code meanings holds.
template <class Row>
json describe(Row row, size_t index, std::optional<int64_t> value) {
  const auto& r = [row]() -> const auto& {
    if constexpr (std::is_same_v<Row, LineRow>) {
      return format::lineFormat().row(row);
    } else {
      return format::trainFormat().row(row);
    }
  }
  ();
  if (index >= r.values.size()) return nullptr;
  const format::ValueFormat& v = r.values[index];
  json j = {{"row", r.keyword()}, {"index", index}};
  if (!value) return j;
  j["value"] = *value;
  if (!v.range.holds(*value)) j["outOfRange"] = true;
  for (size_t k = 0; k < v.codes.size(); ++k) {
    if (*value >= v.codes[k].from && *value <= v.codes[k].to) {
      j["code"] = k;
      break;
    }
  }
  return j;
}

// The values of the row behind an item that its cell (or its station's record) keeps.
json rowValues(const CompiledModel& m, size_t i) {
  const TrackCell& c = m.cells[i];
  json out = json::array();
  auto add = [&out](json j) {
    if (!j.is_null()) out.push_back(std::move(j));
  };
  switch (c.kind) {
    case CellSignal: {
      const int16_t aspects[] = {c.value1, c.value2, c.value3};
      const int32_t sum =
          i >= 2 ? packing::signalHeadSumOfCode(m.cells[i - 2].approachCode, 1) : -1;
      const bool headKnown = sum >= 0 && (c.value4 - sum) % 10 == 0;
      add(describe(TrainRow::Signal, 1, std::nullopt));
      for (size_t k = 0; k < 3; ++k) {
        add(describe(TrainRow::Signal, 2 + k, packing::signalAspectSides(aspects[k]).left));
      }
      add(describe(TrainRow::Signal, 5,
                   headKnown ? std::optional<int64_t>((c.value4 - sum) / 10) : std::nullopt));
      add(describe(TrainRow::Signal, 6, std::nullopt));
      for (size_t k = 0; k < 3; ++k) {
        add(describe(TrainRow::Signal, 7 + k, packing::signalAspectSides(aspects[k]).right));
      }
      add(describe(TrainRow::Signal, 10, c.signalTime));
      break;
    }
    case CellSpeedBoard: {
      const int16_t pairs[] = {c.value1, c.value2, c.value3};
      for (size_t k = 0; k < 3; ++k) {
        add(describe(LineRow::SpeedBoard, 1 + k, packing::speedPairSides(pairs[k]).left));
      }
      add(describe(LineRow::SpeedBoard, 4, packing::stripeSides(c.value4).left));
      for (size_t k = 0; k < 3; ++k) {
        add(describe(LineRow::SpeedBoard, 5 + k, packing::speedPairSides(pairs[k]).right));
      }
      add(describe(LineRow::SpeedBoard, 8, packing::stripeSides(c.value4).right));
      break;
    }
    case CellSlowdownStart:
    case CellSlowdownEnd:
      add(describe(TrainRow::Slowdown, 1, c.value1));
      add(describe(TrainRow::Slowdown, 3, c.value3));
      add(describe(TrainRow::Slowdown, 5, c.value2));
      break;
    case CellSlowdownWarning:
      add(describe(TrainRow::Slowdown, 1, c.value1));
      add(describe(TrainRow::Slowdown, 5, c.value2));
      break;
    case CellSlowdownApproach:
      add(describe(TrainRow::Slowdown, 4, std::nullopt));
      add(describe(TrainRow::Slowdown, 5, c.value2));
      break;
    case CellReductionPoint:
      add(describe(TrainRow::Reduction, 1, c.value1));
      break;
    case CellTunnelMarker:
      add(describe(LineRow::Mountain, 2, c.mountainType));
      break;
    case CellStationStop: {
      const int k = c.value1;
      if (!m.hasRecords || k <= 0 || k >= kRecordCount) break;
      const ScenarioRecord& r = m.records[k];
      const std::pair<size_t, int64_t> kept[] = {
          {1, r.stationKind}, {3, r.flagA},    {4, r.flagB},    {5, r.extendEnd},
          {6, r.groupA1},     {7, r.groupA2},  {8, r.groupA3},  {9, r.groupB1},
          {10, r.groupB2},    {11, r.groupB3}, {12, r.stopTime}};
      for (auto [index, value] : kept) add(describe(TrainRow::Station, index, value));
      break;
    }
    default:
      break;
  }
  return out;
}

// Every placed item of the cells, with its values decoded; the layer says where the page
// draws it.
json itemsOf(const CompiledModel& m, const ViewSources& src) {
  json items = json::array();
  for (size_t i = 0; i < m.cells.size(); ++i) {
    const TrackCell& c = m.cells[i];
    if (c.kind == CellFree) continue;
    json item = {{"cell", i}, {"kind", c.kind}, {"label", cellItemName(c.kind)}};
    std::vector<std::string> lines;
    std::string layer;
    switch (c.kind) {
      case CellSignal:
        layer = "signal";
        lines = signalLines(m, i);
        break;
      case CellSpeedBoard:
        layer = "speedBoard";
        lines = speedBoardLines(c);
        item["speed"] = packing::speedPairSides(c.value1).left;
        item["label"] = "speed board " + std::to_string(packing::speedPairSides(c.value1).left);
        break;
      case CellSlowdownStart:
      case CellSlowdownEnd:
      case CellSlowdownWarning:
      case CellSlowdownApproach:
        layer = "slowdown";
        lines = slowdownLines(c);
        break;
      case CellStationStop: {
        layer = "station";
        const int k = c.value1;
        const bool named = m.hasRecords && k > 0 && k < kRecordCount;
        lines.push_back("value1: record " + std::to_string(k) +
                        (named ? " (" + utf8FromCodePage(m.records[k].text) + ")" : ""));
        if (named) item["label"] = "stop: " + utf8FromCodePage(m.records[k].text);
        item["record"] = k;
        break;
      }
      case CellTunnelMarker:
        layer = "tunnel";
        lines.push_back("mountainType " + std::to_string(c.mountainType));
        break;
      case CellReductionPoint:
        layer = "reduction";
        lines.push_back("value1: " + named(trainValue(TrainRow::Reduction, 1), c.value1));
        break;
      case CellReductionPointNoValue:
        layer = "reduction";
        lines.push_back("no value");
        break;
      case CellIndicationBoard: {
        layer = "indicationBoard";
        const int k = c.value1;
        const bool inTable = m.hasRecords && k > 0 && k < kRecordCount;
        const std::string text = inTable ? utf8FromCodePage(m.records[k].text) : std::string();
        lines.push_back("value1: record " + std::to_string(k) + (inTable ? " (" + text + ")" : ""));
        if (inTable) item["label"] = text;
        break;
      }
      default:
        layer = "other";
        lines.push_back("kind " + std::to_string(c.kind) + " is no kind the compiler places");
        break;
    }
    item["layer"] = layer;
    item["lines"] = lines;
    item["values"] = rowValues(m, i);
    item["row"] = rowOf(src, static_cast<int64_t>(i));
    items.push_back(std::move(item));
  }
  return items;
}

// The lines of the train text's station rows, in their order: the k-th fills record k. A line
// is one when its first field passes the station row's test and no other row's.
std::vector<int32_t> stationRowLines(const ViewSources& src) {
  std::vector<int32_t> lines;
  if (src.texts == nullptr || src.texts->size() < 2) return lines;
  const std::string& text = (*src.texts)[1].content;
  const format::TrainFormat& f = format::trainFormat();
  int32_t number = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    ++number;
    const std::string_view line(text.data() + at, end - at);
    const std::string_view first = line.substr(0, line.find(','));
    const bool station = f.row(TrainRow::Station).test.matches(first);
    const bool other = f.recognises(
        first, [](const format::TrainFormat::Row& r) { return r.kind != TrainRow::Station; });
    if (station && !other) lines.push_back(number);
    at = end + 1;
  }
  return lines;
}

// A station's row: the row that placed its stop cell, or the k-th station row of the texts.
json stationRow(const ViewSources& src, const ReportModel::Station& s,
                const std::vector<int32_t>& lines) {
  if (s.stopCell) {
    json r = rowOf(src, *s.stopCell);
    if (!r.is_null()) return r;
  }
  const size_t k = static_cast<size_t>(s.record - kFirstStationIndex);
  if (k >= lines.size()) return nullptr;
  const SourceText& t = (*src.texts)[1];
  return {{"file", t.path.string()},
          {"line", lines[k]},
          {"text", displayText(shownText(lineOfText(t.content, lines[k])), 400)}};
}

json stationsOf(const CompiledModel& m, const ViewSources& src) {
  json out = json::array();
  const std::vector<int32_t> lines = stationRowLines(src);
  for (const ReportModel::Station& s : reportModelOf(m).stations) {
    json st = {{"record", s.record},
               {"name", s.name},
               {"kind", s.kind},
               {"position", s.position},
               {"start", s.start},
               {"end", s.end},
               {"stopTime", s.stopTime},
               {"time", s.scheduledTime == 0 ? json() : json(clockText(s.scheduledTime))},
               {"stopCell", s.stopCell ? json(*s.stopCell) : json()},
               {"row", stationRow(src, s, lines)}};
    out.push_back(std::move(st));
  }
  return out;
}

json stretchesOf(const CompiledModel& m) {
  json slowdowns = json::array();
  for (const plot::Slowdown& s : plot::slowdownsOf(m.cells)) {
    slowdowns.push_back({{"from", s.from}, {"to", s.to}, {"speed", s.speed}});
  }
  json mountains = json::array();
  for (size_t i = 0; i < m.cells.size();) {
    const uint8_t type = m.cells[i].mountainType;
    size_t j = i + 1;
    while (j < m.cells.size() && m.cells[j].mountainType == type) ++j;
    if (type != 0) mountains.push_back({{"from", i}, {"to", j}, {"type", type}});
    i = j;
  }
  json approach = json::array();
  for (size_t i = 0; i < m.cells.size(); ++i) {
    if (m.cells[i].approachCode != 0) {
      approach.push_back({{"cell", i}, {"text", approachText(m, i)}});
    }
  }
  return {{"slowdowns", slowdowns}, {"mountains", mountains}, {"approach", approach}};
}

// check's faults and warnings, each at its position along the line where it has one.
json diagnosticsOf(const ViewSources& src) {
  json out = json::array();
  if (src.build == nullptr || src.texts == nullptr) return out;
  for (const Diagnostic& d : src.build->diags.listed()) {
    std::ostringstream text;
    printDiagnostic(d, *src.texts, text);
    json j = diagnosticJson(d, *src.texts);
    std::optional<int64_t> at = d.position;
    if (!at && d.cell) at = cellToMetres(*d.cell);
    j["at"] = at ? json(*at) : json();
    j["text"] = shownText(text.str());
    j["level"] = levelName(d.level);
    out.push_back(std::move(j));
  }
  return out;
}

// Every row kind of both texts by its keyword: its values in order, each with its name, unit,
// meaning and the meanings of its codes, once for the whole page.
json rowFormats() {
  json out = json::object();
  auto addRows = [&out](const auto& format) {
    for (const auto& row : format.rows) {
      json values = json::array();
      for (const format::ValueFormat& v : row.values) {
        json j = {{"name", v.name}};
        if (*v.unit != '\0') j["unit"] = v.unit;
        if (*v.meaning != '\0') j["meaning"] = v.meaning;
        for (const format::CodeMeaning& c : v.codes) j["codes"].push_back(c.meaning);
        values.push_back(std::move(j));
      }
      out[row.keyword()] = {{"values", std::move(values)}};
    }
  };
  addRows(format::lineFormat());
  addRows(format::trainFormat());
  return out;
}

// For each cell field, the values of the rows that end in it, as the format tables say: the
// row's keyword, the value's name, unit and meaning, and how it becomes the field.
json cellFieldRows() {
  json out = json::object();
  auto addRows = [&out](const auto& format) {
    for (const auto& row : format.rows) {
      for (const format::ValueFormat& v : row.values) {
        if (v.target.into != format::Into::Cell) continue;
        json j = {{"row", row.keyword()}, {"name", v.name}, {"how", v.target.how}};
        if (*v.unit != '\0') j["unit"] = v.unit;
        if (*v.meaning != '\0') j["meaning"] = v.meaning;
        out[v.target.field].push_back(std::move(j));
      }
    }
  };
  addRows(format::lineFormat());
  addRows(format::trainFormat());
  return out;
}

}  // namespace

json viewDataOf(const CompiledModel& m, const ViewSources& src) {
  json j;
  ReportModel report = reportModelOf(m);
  j["scenario"] = report.general ? json(report.general->scenarioName) : json();
  j["train"] = report.general ? json(report.general->trainNumber) : json();
  std::optional<int32_t> length = validRouteLength(m);
  j["routeLength"] = length ? json(*length) : json();
  j["cellMetres"] = kMetresPerCell;
  j["cellCount"] = m.cells.size();
  putCells(m, j);
  j["rowFormats"] = rowFormats();
  j["fieldRows"] = cellFieldRows();
  putAlong(m, j);
  j["items"] = itemsOf(m, src);
  j["stations"] = stationsOf(m, src);
  j.update(stretchesOf(m));
  j["diagnostics"] = diagnosticsOf(src);
  j["texts"] = src.texts != nullptr;
  j["textsDiffer"] = src.differs;
  return j;
}

}  // namespace sc
