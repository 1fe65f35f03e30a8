/*
 * Answers the language-server requests on one scenario text from an Analysis, each as protocol
 * JSON. Each answer takes the PairText of the given kind and that kind's TextView, finds the
 * TextRow under a position by its line, and finds the value under a column by the start of its
 * field. SourcePlace lines and columns from the compiler count from 1 and are moved to the
 * protocol's 0 here. Columns are bytes of the text's code-page image, which the client reads as
 * UTF-16 columns. Where the build has cells, hover, definition and code actions also draw on the
 * cells that rows put items into.
 */
#include "lsp/features.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include "compiler/compiler.h"
#include "compiler/formats.h"
#include "decompiler/decompile_rows.h"
#include "lsp/row_facts.h"
#include "model/packing.h"
#include "model/rules.h"

namespace sc::lsp {
namespace {

using nlohmann::json;

// The protocol's enumerations, as far as they are used.
constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;
constexpr int kSeverityInformation = 3;
constexpr int kInlayParameter = 2;
constexpr int kCompletionKeyword = 14;
constexpr int kCompletionValue = 12;
constexpr int kCompletionModule = 9;
constexpr int kSnippet = 2;
constexpr int kSymbolNamespace = 3;
constexpr int kSymbolVariable = 13;
constexpr int kSymbolString = 15;

// Rows are held one per line, so a protocol line indexes them directly; a line outside the text
// gives null.
const TextRow* rowAt(const PairText& t, int32_t line) {
  if (line < 0 || static_cast<size_t>(line) >= t.rows.size()) return nullptr;
  return &t.rows[static_cast<size_t>(line)];
}

std::string_view lineAt(const PairText& t, int32_t line) {
  if (line < 0) return {};
  return t.lines.line(t.bytes, static_cast<size_t>(line));
}

Range fieldRange(int32_t line, const Field& f) {
  return {{line, f.begin}, {line, f.end}};
}

// The range of a diagnostic's place: its columns, or the field that begins there when the
// place is a point.
Range placeRange(const PairText& t, const SourcePlace& place) {
  // A line of 0 or below means the diagnostic has no place; it gets the empty range at (0,0).
  if (place.line <= 0) return {};
  const int32_t line = place.line - 1;
  if (place.endColumn > place.column) {
    // Both columns count from 1: column 5 with endColumn 9 covers characters 4 to 8.
    return {{line, place.column - 1}, {line, place.endColumn - 1}};
  }
  // A point place, where endColumn is not past column, widens to the field that fieldAt finds at
  // that column.
  return fieldRange(line, fieldAt(lineAt(t, line), place.column));
}

std::optional<int64_t> number(const std::string& text) {
  int64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be the number: "12a" and "" give nothing, and "-5" gives -5.
  if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return v;
}

// The value of the row the column stands on, or the last one before it.
std::optional<size_t> valueAt(const TextRow& row, int32_t column) {
  std::optional<size_t> at;
  for (size_t i = 0; i < row.values.size(); ++i) {
    // Fields run left to right, so the last one starting at or before the column wins; a column
    // before every value gives nothing.
    if (row.values[i].begin <= column) at = i;
  }
  return at;
}

// The value the cursor is about to write or writes: by the commas before it (a row whose
// values stand apart by blanks, by the values).
size_t activeValue(const TextRow& row, int32_t column) {
  const auto commas = static_cast<size_t>(
      std::count_if(row.commas.begin(), row.commas.end(), [&](int32_t c) { return c < column; }));
  // The keyword is followed by a comma of its own, so n commas before the cursor put it in value
  // n-1: in "signal, 100, 2" with the cursor after the second comma, that is value 1. valueAt then
  // covers rows whose values stand apart by blanks.
  size_t active = commas > 0 ? commas - 1 : 0;
  if (auto v = valueAt(row, column)) active = std::max(active, *v);
  return active;
}

std::string kilometre(int64_t metres) {
  char text[32];
  // For example, 12345 gives "km 12+345" and 5 gives "km 0+005"; llabs keeps the metre part free
  // of a sign.
  std::snprintf(text, sizeof text, "km %lld+%03lld", static_cast<long long>(metres / 1000),
                static_cast<long long>(std::llabs(metres % 1000)));
  return text;
}

// The cells the row at a line of a text put items into, as the build recorded them.
std::vector<int64_t> cellsOfRow(const Analysis& a, const PairText& t, int32_t line) {
  std::vector<int64_t> cells;
  if (!a.build) return cells;
  const auto& origins = a.build->origins;
  for (size_t c = 0; c < origins.size(); ++c) {
    const SourcePlace& p = origins[c].place;
    // Origins are indexed by cell, so the index is the cell number. Only origins with rule 0
    // count, and the file label selects this text; SourcePlace lines count from 1, hence line + 1.
    if (origins[c].rule == 0 && p.line == line + 1 && p.file == t.label) {
      cells.push_back(static_cast<int64_t>(c));
    }
  }
  return cells;
}

std::string describeCell(const Build& b, int64_t c) {
  const TrackCell& cell = b.track.trackCells[static_cast<size_t>(c)];
  std::string s = "cell " + std::to_string(c) + " (" + std::to_string(cellToMetres(c)) + " m)";
  if (cell.kind != CellFree) {
    s += ": " + std::string(cellItemName(cell.kind)) + ", value1 " + std::to_string(cell.value1) +
         ", value2 " + std::to_string(cell.value2) + ", value3 " + std::to_string(cell.value3) +
         ", value4 " + std::to_string(cell.value4);
  }
  return s;
}

// What is in force at a position: its cell, kilometre, gradient and limits.
std::string inForce(const Build& b, int64_t metres) {
  const int64_t c = pointCell(static_cast<double>(metres));
  // A position whose cell lies outside the model names the last cell instead of describing one.
  if (!b.track.inCells(c)) {
    return "beyond the cells of the model (the last is " + std::to_string(b.track.lastCell) + ", " +
           std::to_string(cellToMetres(b.track.lastCell)) + " m)";
  }
  const TrackCell& cell = b.track.trackCells[static_cast<size_t>(c)];
  return kilometre(metres) + "; " + describeCell(b, c) + "\n\ngradient " +
         std::to_string(packing::gradientOf(cell.gradientCode)) + " per mille, train speed limit " +
         std::to_string(packing::speedOfStep(cell.speedStep)) + " km/h, adhesion " +
         std::to_string(cell.adhesion);
}

std::string signatureOf(const RowKind& k, std::vector<std::pair<size_t, size_t>>* offsets) {
  std::string label = k.keyword;
  for (const format::ValueFormat& v : k.values) {
    label += ", ";
    // The pairs are the byte bounds of each value name in the label, which signature help sends as
    // parameter labels: for "signal, position, kind", position is 8 to 16.
    if (offsets) offsets->push_back({label.size(), label.size() + std::string_view(v.name).size()});
    label += v.name;
  }
  return label;
}

const TextView& viewOf(TextKind kind) {
  return textView(kind);
}

}  // namespace

json toJson(const Position& p) {
  return {{"line", p.line}, {"character", p.character}};
}
json toJson(const Range& r) {
  return {{"start", toJson(r.start)}, {"end", toJson(r.end)}};
}
int64_t wholeNumber(const json& j) {
  // A number that is not whole is refused, never converted; a whole one beyond 64 bits stands
  // at the largest.
  if (!j.is_number_integer()) throw json::type_error::create(302, "not a whole number", &j);
  // An unsigned value is tested before get<int64_t>, so a value such as 2^64 - 1 becomes INT64_MAX
  // rather than wrapping.
  return j.is_number_unsigned() &&
                 j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
             ? std::numeric_limits<int64_t>::max()
             : j.get<int64_t>();
}

Position positionOf(const json& j) {
  auto coordinate = [](const json& v) {
    // The clamp keeps the narrowing to int32 from wrapping, and keeps every negative value at -1,
    // which later lookups treat as out of range.
    return static_cast<int32_t>(
        std::clamp<int64_t>(wholeNumber(v), -1, std::numeric_limits<int32_t>::max()));
  };
  return {coordinate(j.at("line")), coordinate(j.at("character"))};
}
Range rangeOf(const json& j) {
  return {positionOf(j.at("start")), positionOf(j.at("end"))};
}

json diagnosticsOf(const Analysis& a, TextKind kind, const UriOf& uriOf,
                   const std::string& reference) {
  const PairText& t = a.text(kind);
  json out = json::array();
  auto plain = [&](int severity, const std::string& code, const std::string& message, Range r) {
    out.push_back({{"range", toJson(r)},
                   {"severity", severity},
                   {"code", code},
                   {"source", "scenario-compactor"},
                   {"message", message}});
  };
  // The missing-partner and too-large messages have no place, so they stand at (0,0).
  if (!a.missing.empty()) plain(kSeverityWarning, "missing-partner", a.missing, {});
  if (!t.tooLarge.empty()) plain(kSeverityError, "too-large", t.tooLarge, {});
  for (const EncodingProblem& p : t.problems) {
    // The range covers all of the character's units, so a character beyond the Basic Multilingual
    // Plane marks both of its "?" bytes.
    plain(kSeverityError, "code-page", p.what + "; it is read as \"?\"",
          {p.at, {p.at.line, p.at.character + p.units}});
  }
  // A diagnostic without a place in either text stands at the start of the line text (or of
  // the train text when it is alone).
  const TextKind homeless = a.line.path.empty() ? TextKind::Train : TextKind::Line;
  for (const Diagnostic& d : a.diagnostics) {
    const PairText* at = a.textOf(d.place.file);
    // A diagnostic is shown only in the text its place names; one whose file is neither text is
    // shown only in the homeless text, so it appears once.
    if (at != &t && !(at == nullptr && kind == homeless)) continue;
    DiagnosticView v = viewOfDiagnostic(d);
    // Here at is either &t or null, and null gives the empty range.
    json j = {{"range", toJson(at ? placeRange(t, d.place) : Range{})},
              {"severity", d.level == Level::Warning ? kSeverityWarning
                           : d.level == Level::Note  ? kSeverityInformation
                                                     : kSeverityError},
              {"code", v.code},
              {"source", "scenario-compactor"},
              {"message", v.message}};
    // The reference's entry of the fault or warning.
    if (!reference.empty() && (d.warning != nullptr || isFault(d))) {
      // Warnings are linked by their warning's anchor and faults by their error number.
      const std::string anchor =
          d.warning != nullptr ? format::warningAnchor(d.warning) : format::errorAnchor(d.number);
      j["codeDescription"] = {{"href", reference + "#" + anchor}};
    }
    json related = json::array();
    for (const Note& n : d.notes) {
      const PairText* nt = a.textOf(n.place.file);
      // Notes whose file is neither text are dropped, while a note in the partner text gets that
      // text's uri.
      if (nt == nullptr) continue;
      const TextKind nk = nt == &a.line ? TextKind::Line : TextKind::Train;
      related.push_back(
          {{"location", {{"uri", uriOf(nk)}, {"range", toJson(placeRange(*nt, n.place))}}},
           {"message", n.message}});
    }
    if (!related.empty()) j["relatedInformation"] = related;
    out.push_back(j);
  }
  return out;
}

json hover(const Analysis& a, TextKind kind, Position at) {
  const PairText& t = a.text(kind);
  const TextRow* row = rowAt(t, at.line);
  if (row == nullptr) return nullptr;
  const TextView& view = viewOf(kind);
  // A header line lists the signature of every row kind in its section.
  if (row->header) {
    std::string s = "**" + std::string(view.headers[*row->header]) + "** (" + view.name + ")";
    for (const RowKind& k : view.rows) {
      if (k.section == *row->header) s += "\n\n`" + signatureOf(k, nullptr) + "`";
    }
    return {{"contents", {{"kind", "markdown"}, {"value", s}}}};
  }
  if (!row->kind) return nullptr;
  const RowKind& k = view.rows[*row->kind];
  const std::optional<size_t> v = valueAt(*row, at.character);
  std::string s;
  Range r;
  // With the cursor on the keyword, or before the first value, the row kind is described;
  // otherwise the value under the cursor is.
  if (!v || at.character < row->keyword.end) {
    s = "**" + std::string(k.keyword) + "**: `" + signatureOf(k, nullptr) + "`";
    // what and lands are C strings, and an empty one is left out.
    if (*k.what) s += "\n\n" + toUtf8(k.what);
    if (*k.lands) s += "\n\nlands on " + toUtf8(k.lands);
    if (row->section) s += "\n\nsection " + std::string(view.headers[k.section]);
    r = fieldRange(row->line, row->keyword);
  } else {
    const format::ValueFormat& vf = k.values[*v];
    const Field& f = row->values[*v];
    r = fieldRange(row->line, f);
    s = "**" + std::string(vf.name) + "**, value " + std::to_string(*v + 1) + " of " +
        std::to_string(k.values.size()) + " of `" + k.keyword + "`";
    for (const std::string& fact : valueFacts(vf)) s += "\n\n" + toUtf8(fact);
    s += "\n\nread as `" + f.text + "`";
    if (a.build && a.build->track.hasCells()) {
      const auto p = number(f.text);
      // positionValue(k) == v compares optionals, so only the value that holds the row's position
      // gets what is in force there.
      if (p && positionValue(k) == v) s += "\n\nat " + inForce(*a.build, *p);
      // The items the row put into cells are listed on its first value.
      if (*v == 0) {
        for (int64_t c : cellsOfRow(a, t, row->line)) {
          s += "\n\nthis row's item: " + describeCell(*a.build, c);
        }
      }
    }
  }
  return {{"contents", {{"kind", "markdown"}, {"value", s}}}, {"range", toJson(r)}};
}

json inlayHints(const Analysis& a, TextKind kind, Range range) {
  const PairText& t = a.text(kind);
  const TextView& view = viewOf(kind);
  json out = json::array();
  // The start line is clamped to 0, and the loop stops at the last row even if the range goes on.
  for (int32_t line = std::max(range.start.line, 0);
       line <= range.end.line && static_cast<size_t>(line) < t.rows.size(); ++line) {
    const TextRow& row = t.rows[static_cast<size_t>(line)];
    if (!row.kind) continue;
    const RowKind& k = view.rows[*row.kind];
    for (size_t i = 0; i < row.values.size(); ++i) {
      json hint = {{"position", toJson(Position{line, row.values[i].begin})},
                   {"label", std::string(k.values[i].name) + ":"},
                   {"kind", kInlayParameter},
                   {"paddingRight", true}};
      std::string tip;
      for (const std::string& fact : valueFacts(k.values[i]))
        tip += (tip.empty() ? "" : "; ") + fact;
      if (!tip.empty()) hint["tooltip"] = tip;
      out.push_back(hint);
    }
  }
  return out;
}

json signatureHelp(const Analysis& a, TextKind kind, Position at) {
  const TextRow* row = rowAt(a.text(kind), at.line);
  // No help is given on the keyword or before it, since no value is being written there yet.
  if (row == nullptr || !row->kind || at.character < row->keyword.end) return nullptr;
  const RowKind& k = viewOf(kind).rows[*row->kind];
  std::vector<std::pair<size_t, size_t>> offsets;
  const std::string label = signatureOf(k, &offsets);
  json params = json::array();
  for (size_t i = 0; i < offsets.size(); ++i) {
    json p = {{"label", {offsets[i].first, offsets[i].second}}};
    std::string doc;
    for (const std::string& fact : valueFacts(k.values[i])) {
      doc += (doc.empty() ? "" : "; ") + toUtf8(fact);
    }
    if (!doc.empty()) p["documentation"] = doc;
    params.push_back(p);
  }
  // A cursor past the last value keeps the last value active.
  const size_t active = std::min(activeValue(*row, at.character), offsets.size() - 1);
  return {{"signatures", {{{"label", label}, {"parameters", params}}}},
          {"activeSignature", 0},
          {"activeParameter", active}};
}

json completion(const Analysis& a, TextKind kind, Position at) {
  const PairText& t = a.text(kind);
  const TextRow* row = rowAt(t, at.line);
  const TextView& view = viewOf(kind);
  json items = json::array();
  if (row == nullptr) return items;
  const std::string_view line = lineAt(t, at.line);
  // The cursor is in the keyword when neither the row's commas nor the raw line have a comma
  // before it; in "sig|nal, 5", the comma at 6 lies after column 3.
  const bool inKeyword = std::none_of(row->commas.begin(), row->commas.end(),
                                      [&](int32_t c) { return c < at.character; }) &&
                         line.find(',') >= static_cast<size_t>(std::max(at.character, 0));
  if (inKeyword) {
    // The edit replaces everything from column 0 to the cursor, clamped to the line's length, so a
    // typed prefix becomes the whole keyword or header.
    const Range whole{
        {at.line, 0},
        {at.line, std::min<int32_t>(at.character, static_cast<int32_t>(line.size()))}};
    for (size_t h = 0; h < view.headers.size(); ++h) {
      items.push_back({{"label", view.headers[h]},
                       {"kind", kCompletionModule},
                       {"textEdit", {{"range", toJson(whole)}, {"newText", view.headers[h]}}}});
    }
    for (const RowKind& k : view.rows) {
      // Within a section, only that section's row kinds are offered; headers are offered always.
      if (row->section && k.section != *row->section) continue;
      for (const char* spelling : k.spellings) {
        std::string snippet = spelling;
        for (size_t i = 0; i < k.values.size(); ++i) {
          // Each value becomes a numbered tab stop named after it, for example "signal,
          // ${1:position}, ${2:kind}".
          snippet += ", ${" + std::to_string(i + 1) + ":" + k.values[i].name + "}";
        }
        items.push_back({{"label", spelling},
                         {"kind", kCompletionKeyword},
                         {"detail", signatureOf(k, nullptr)},
                         {"insertTextFormat", kSnippet},
                         {"textEdit", {{"range", toJson(whole)}, {"newText", snippet}}}});
      }
    }
    return items;
  }
  if (!row->kind) return items;
  const RowKind& k = view.rows[*row->kind];
  // A cursor past the last value completes the last value.
  const size_t v = std::min(activeValue(*row, at.character), k.values.size() - 1);
  // Coded values with their meanings, where the table gives them.
  for (const CodedValue& c : codedValues(k.values[v])) {
    items.push_back({{"label", c.code}, {"kind", kCompletionValue}, {"detail", toUtf8(c.meaning)}});
  }
  // A text value: the texts the same value holds in the other rows of its kind (the names of
  // the scenario's stations in a station row).
  if (k.values[v].kind == format::ValueKind::Text) {
    std::set<std::string> seen;
    for (const TextRow& r : t.rows) {
      // Texts are taken from the other rows of the same kind, empty texts are skipped, and the set
      // keeps each text once.
      if (r.kind == row->kind && r.values.size() > v && &r != row && !r.values[v].text.empty() &&
          seen.insert(r.values[v].text).second) {
        items.push_back({{"label", toUtf8(r.values[v].text)}, {"kind", kCompletionValue}});
      }
    }
  }
  return items;
}

json documentSymbols(const Analysis& a, TextKind kind) {
  const PairText& t = a.text(kind);
  const TextView& view = viewOf(kind);
  json out = json::array();
  // A section's range first runs to the last row's line; the next header cuts it short at its own
  // line.
  std::optional<size_t> section;  // the index in out of the section the rows go into
  const auto lastLine = static_cast<int32_t>(t.rows.empty() ? 0 : t.rows.size() - 1);
  for (const TextRow& row : t.rows) {
    const std::string_view line = lineAt(t, row.line);
    const Range whole{{row.line, 0}, {row.line, static_cast<int32_t>(line.size())}};
    if (row.header) {
      // This header closes the previous section at its own line.
      if (section) out[*section]["range"]["end"] = toJson(Position{row.line, 0});
      out.push_back({{"name", view.headers[*row.header]},
                     {"kind", kSymbolNamespace},
                     {"range", toJson(Range{whole.start, {lastLine, 0}})},
                     {"selectionRange", toJson(whole)},
                     {"children", json::array()}});
      section = out.size() - 1;
      continue;
    }
    if (!row.kind || row.values.empty()) continue;
    const RowKind& k = view.rows[*row.kind];
    // A row is named by its text when it has one (a station by its name), by its first value
    // otherwise (a signal by its position).
    std::string name = std::string(k.keyword) + " " + row.values.front().text;
    bool named = false;
    // When several values are texts, the last non-empty one names the row.
    for (size_t i = 0; i < row.values.size(); ++i) {
      if (k.values[i].kind == format::ValueKind::Text && !row.values[i].text.empty()) {
        name = toUtf8(row.values[i].text);
        named = true;
      }
    }
    json symbol = {{"name", name},
                   {"detail", named ? k.keyword + (", " + row.values.front().text) : ""},
                   {"kind", named ? kSymbolString : kSymbolVariable},
                   {"range", toJson(whole)},
                   {"selectionRange", toJson(fieldRange(row.line, row.keyword))}};
    // Rows before the first header stand at the top level.
    if (section) {
      out[*section]["children"].push_back(symbol);
    } else {
      out.push_back(symbol);
    }
  }
  return out;
}

json definition(const Analysis& a, TextKind kind, Position at, const UriOf& uriOf) {
  const PairText& t = a.text(kind);
  json out = json::array();
  std::set<std::pair<const PairText*, int32_t>> seen;
  auto add = [&](const PairText& target, const SourcePlace& p) {
    // Each line of each text is added once, however many routes lead to it.
    if (!seen.insert({&target, p.line}).second) return;
    const TextKind tk = &target == &a.line ? TextKind::Line : TextKind::Train;
    out.push_back({{"uri", uriOf(tk)}, {"range", toJson(placeRange(target, p))}});
  };
  // From a fault to the rows of its notes.
  for (const Diagnostic& d : a.diagnostics) {
    // Diagnostics on the cursor's line lead to the rows of their notes, and when there are any,
    // these alone are the answer.
    if (a.textOf(d.place.file) != &t || d.place.line != at.line + 1) continue;
    for (const Note& n : d.notes) {
      if (const PairText* nt = a.textOf(n.place.file)) add(*nt, n.place);
    }
  }
  // Without notes the answer needs the build's cells, so none is given without a build.
  if (!out.empty() || !a.build) return out;
  // From a row to the other rows that put an item into one of its cells, or whose position
  // falls on one of them, in either text.
  const TextRow* row = rowAt(t, at.line);
  if (row == nullptr || !row->kind) return out;
  std::set<int64_t> cells;
  for (int64_t c : cellsOfRow(a, t, row->line)) cells.insert(c);
  const TextView& view = viewOf(kind);
  auto positionCell = [](const TextView& v, const TextRow& r) -> std::optional<int64_t> {
    const RowKind& k = v.rows[*r.kind];
    const std::optional<size_t> i = positionValue(k);
    if (!i || *i >= r.values.size()) return std::nullopt;
    // The position value becomes a cell by the cell rule of its kind; a value that is not a whole
    // number gives none.
    if (auto p = number(r.values[*i].text)) return cellOfRule(k.cell, *p);
    return std::nullopt;
  };
  // A row that put no item into a cell is matched by the cell of its position instead.
  if (cells.empty()) {
    if (auto c = positionCell(view, *row)) cells.insert(*c);
  }
  for (const PairText* other : {&a.line, &a.train}) {
    if (other->path.empty()) continue;
    const TextView& ov = viewOf(other == &a.line ? TextKind::Line : TextKind::Train);
    for (const TextRow& r : other->rows) {
      // Both texts are scanned, skipping a text without a path and the row under the cursor
      // itself.
      if (!r.kind || (other == &t && r.line == row->line)) continue;
      bool same = false;
      for (int64_t c : cellsOfRow(a, *other, r.line)) same = same || cells.count(c) > 0;
      if (auto c = positionCell(ov, r)) same = same || cells.count(*c) > 0;
      // The place is built with its line and column from 1, as placeRange expects, and starts at
      // the row's keyword.
      if (same) add(*other, {other->label, r.line + 1, r.keyword.begin + 1});
    }
  }
  return out;
}

json codeActions(const Analysis& a, TextKind kind, Range range, const UriOf& uriOf) {
  const PairText& t = a.text(kind);
  json out = json::array();
  const std::string uri = uriOf(kind);
  for (const Diagnostic& d : a.diagnostics) {
    // Only diagnostics of this text whose line falls within the requested range are offered.
    if (a.textOf(d.place.file) != &t || d.place.line - 1 < range.start.line ||
        d.place.line - 1 > range.end.line) {
      continue;
    }
    auto edit = [&](const std::string& title, const Range& r, const std::string& text) {
      json action = {{"title", title},
                     {"kind", "quickfix"},
                     {"edit", {{"changes", {{uri, {{{"range", toJson(r)}, {"newText", text}}}}}}}}};
      out.push_back(action);
    };
    for (const QuickFix& f : quickFixesOf(d)) {
      // Each offered edit has its columns from 1; an end before the start is raised to the start,
      // so the edit becomes an insertion.
      const int32_t line = f.range.line - 1;
      edit(f.title,
           {{line, f.range.column - 1}, {line, std::max(f.range.endColumn, f.range.column) - 1}},
           toUtf8(f.text));
    }
    // An item on an occupied cell: the nearest free cells before and after it.
    const ErrorInfo* info = isFault(d) ? errorInfo(d.number) : nullptr;
    // Moving is offered only for faults whose cell rule is PointItem and which carry a cell, and
    // only with a build.
    if (info == nullptr || info->cell != CellRule::PointItem || !d.cell || !a.build) continue;
    const TextRow* row = rowAt(t, d.place.line - 1);
    if (row == nullptr || !row->kind) continue;
    const RowKind& k = viewOf(kind).rows[*row->kind];
    const std::optional<size_t> posValue = positionValue(k);
    if (!posValue || *posValue >= row->values.size()) continue;
    const auto& cells = a.build->track.trackCells;
    for (int step : {-1, 1}) {
      // From the faulty cell the search steps outwards each way, stopping at the first free cell;
      // cell 0 and the cells past the end are never offered.
      for (int64_t c = *d.cell + step; c >= 1 && c < static_cast<int64_t>(cells.size());
           c += step) {
        if (isOccupied(cells[static_cast<size_t>(c)])) continue;
        const int64_t metres = cellToMetres(c - 1);
        edit("Move to " + std::to_string(metres) + " m, the nearest free cell " +
                 (step < 0 ? "before" : "after") + " (cell " + std::to_string(c) + ")",
             fieldRange(row->line, row->values[*posValue]), std::to_string(metres));
        break;
      }
    }
  }
  return out;
}

json formatting(const Analysis& a, TextKind kind) {
  const PairText& t = a.text(kind);
  json edits = json::array();
  // No layout is offered without a build, with code-page problems, or without a path.
  if (!a.build || !t.problems.empty() || t.path.empty()) return edits;
  const TextView& view = viewOf(kind);
  // Runs of whole rows (every value of the kind on the line, nothing after the last) in one
  // section are aligned together; every other line stays as it is.
  std::vector<std::string> lines;
  for (size_t n = 0; n < t.lines.lineCount(); ++n)
    lines.emplace_back(lineAt(t, static_cast<int32_t>(n)));
  std::vector<std::string> laidOut = lines;
  auto whole = [&](const TextRow& r) {
    // Every value after a comma of its own: a row whose values stand apart by blanks (the
    // clock) keeps its layout.
    if (!r.kind || r.values.size() != view.rows[*r.kind].values.size() ||
        r.commas.size() < r.values.size()) {
      return false;
    }
    const std::string_view rest = std::string_view(lines[static_cast<size_t>(r.line)])
                                      .substr(static_cast<size_t>(r.values.back().end));
    // Only blanks may follow the last value, and the keyword must start the line.
    return rest.find_first_not_of(" \t") == std::string_view::npos && r.keyword.begin == 0;
  };
  for (size_t i = 0; i < t.rows.size();) {
    if (!whole(t.rows[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    std::vector<decompiling::Row> run;
    // A run ends at a row that is not whole or at a change of section.
    while (j < t.rows.size() && whole(t.rows[j]) && t.rows[j].section == t.rows[i].section) {
      const TextRow& r = t.rows[j];
      decompiling::Row row{r.keyword.text, {}, false, 0};
      for (const Field& f : r.values) row.values.push_back(f.text);
      const auto& values = view.rows[*r.kind].values;
      // lastIsText tells appendSection that the kind's last value is a text.
      row.lastIsText = values.back().kind == format::ValueKind::Text;
      run.push_back(std::move(row));
      ++j;
    }
    std::vector<const decompiling::Row*> rows;
    for (const decompiling::Row& row : run) rows.push_back(&row);
    std::string out;
    decompiling::appendSection(out, "", rows);
    // One line of `out` for each row, each ended by CR LF.
    size_t start = 0;
    for (size_t k = 0; k < run.size(); ++k) {
      const size_t end = out.find("\r\n", start);
      laidOut[i + k] = out.substr(start, end - start);
      start = end + 2;
    }
    i = j;
  }
  // The text laid out must read as the text did: the compiled bytes and the error record are
  // compared, and nothing is changed when they differ.
  std::string text;
  {
    const LineIndex& index = t.lines;
    for (size_t n = 0; n < lines.size(); ++n) {
      // The original line end bytes (CR LF, LF or CR) are copied between laid-out lines, so each
      // line keeps its own ending.
      const size_t begin = index.lineStart(n) + lines[n].size();
      const size_t end = n + 1 < lines.size() ? index.lineStart(n + 1) : t.bytes.size();
      text += laidOut[n];
      text.append(t.bytes, begin, end - begin);
    }
  }
  // A layout that changes nothing returns no edits and skips both compilations.
  if (text == t.bytes) return edits;
  const PairText& other = kind == TextKind::Line ? a.train : a.line;
  auto compile = [&](const std::string& mine, CompileOutcome& outcome) {
    Build b({}, a.scenario, a.trainNumber, 1);
    const std::string& line = kind == TextKind::Line ? mine : other.bytes;
    const std::string& train = kind == TextKind::Line ? other.bytes : mine;
    outcome = compileModel(b, line, train);
    return std::pair{compiledBytesOf(compiledModelOf(b)), b.error()};
  };
  // Without the partner text the two compilations cannot be compared, so nothing is changed.
  if (other.path.empty()) return edits;
  CompileOutcome before;
  CompileOutcome after;
  const auto [bytesBefore, recordBefore] = compile(t.bytes, before);
  const auto [bytesAfter, recordAfter] = compile(text, after);
  // The end of the compilation, its bytes and the error number and position must all agree, or the
  // layout is dropped.
  if (before.end != after.end || bytesBefore != bytesAfter ||
      recordBefore.errorNumber != recordAfter.errorNumber ||
      recordBefore.errorPosition != recordAfter.errorPosition) {
    return edits;
  }
  for (size_t n = 0; n < lines.size(); ++n) {
    // Each changed line is replaced whole, converted back to UTF-8 for the client.
    if (laidOut[n] == lines[n]) continue;
    const auto line = static_cast<int32_t>(n);
    edits.push_back(
        {{"range", toJson(Range{{line, 0}, {line, static_cast<int32_t>(lines[n].size())}})},
         {"newText", toUtf8(laidOut[n])}});
  }
  return edits;
}

}  // namespace sc::lsp
