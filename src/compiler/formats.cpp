/*
 * Builds, once, a single list of row descriptions from the line and train format tables, line rows
 * first, and answers lookups over it. A row can be found by text, by kind, by keyword, by anchor,
 * or by the keyword tests a field passes. rowsOf splits the list at the count of line rows, and
 * rowInfo indexes each half by the kind's value. rowsFor filters by the text's part and sorts by
 * each row's place in the reader's order of tests; rowFor and valueAt take the first of that list.
 */
#include "compiler/formats.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace sc::format {
namespace {

template <class Format>
void addRows(std::vector<RowInfo>& out, Text text, const Format& f) {
  for (const auto& r : f.rows) {
    // A kind missing from the order gets f.tried.size(), one past every tried place, so it sorts
    // after all tried rows.
    const size_t tried =
        static_cast<size_t>(std::find(f.tried.begin(), f.tried.end(), r.kind) - f.tried.begin());
    bool general = false;
    // Only the line format has general rows; this check is compiled for it alone, and train rows
    // stay false.
    if constexpr (std::is_same_v<Format, LineFormat>) general = isGeneralRow(r);
    out.push_back(RowInfo{.text = text,
                          .kind = static_cast<size_t>(r.kind),
                          .keyword = r.keyword(),
                          .spellings = r.spellings,
                          .test = r.test,
                          .triedAt = tried,
                          .section = f.header(r.section),
                          .values = r.values,
                          .onlyWithPlan = r.onlyWithPlan,
                          .general = general,
                          .what = r.what,
                          .lands = r.lands,
                          .cell = r.cell,
                          .errors = r.errors,
                          .anchor = r.anchor,
                          .keywordValue = r.keywordValue});
  }
}

const std::vector<RowInfo>& rows() {
  // Built on first use and kept for the program's life, line rows first, which is the order rowsOf
  // relies on.
  static const std::vector<RowInfo> all = [] {
    std::vector<RowInfo> v;
    addRows(v, Text::Line, lineFormat());
    addRows(v, Text::Train, trainFormat());
    return v;
  }();
  return all;
}

bool inPart(const RowInfo& r, Part part) {
  // Train rows pass for every part, and any row passes Anywhere. A line row otherwise passes only
  // in its own part: general rows in General, the rest in Items.
  if (r.text != Text::Line || part == Part::Anywhere) return true;
  return r.general == (part == Part::General);
}

}  // namespace

std::span<const RowInfo> allRows() {
  return rows();
}

std::span<const RowInfo> rowsOf(Text text) {
  const size_t lines = lineFormat().rows.size();
  // The first `lines` entries are the line text's, the rest the train's.
  return text == Text::Line ? allRows().subspan(0, lines) : allRows().subspan(lines);
}

const RowInfo& rowInfo(LineRow kind) {
  // Indexed by the kind's value, so the line table's rows must stand in kind order; the same holds
  // for the train table below.
  return rowsOf(Text::Line)[static_cast<size_t>(kind)];
}

const RowInfo& rowInfo(TrainRow kind) {
  return rowsOf(Text::Train)[static_cast<size_t>(kind)];
}

const char* textName(Text text) {
  return text == Text::Line ? lineFormat().name : trainFormat().name;
}

std::span<const char* const> sectionHeaders(Text text) {
  return text == Text::Line ? lineFormat().headers : trainFormat().headers;
}

std::string rowTitle(const RowInfo& row) {
  // One spelling gives the plain keyword, two give "a / b", and more give the first and last
  // joined by " ... ".
  if (row.spellings.size() == 1) return row.keyword;
  return std::string(row.spellings.front()) + (row.spellings.size() == 2 ? " / " : " ... ") +
         row.spellings.back();
}

std::vector<const RowInfo*> rowsFor(Text text, std::string_view field, Part part) {
  std::vector<const RowInfo*> out;
  for (const RowInfo& r : rowsOf(text)) {
    if (inPart(r, part) && r.test.matches(field)) out.push_back(&r);
  }
  // Sorted by triedAt, the reader's order, so the first entry is the row the reader takes.
  std::sort(out.begin(), out.end(),
            [](const RowInfo* a, const RowInfo* b) { return a->triedAt < b->triedAt; });
  return out;
}

const RowInfo* rowFor(Text text, std::string_view field, Part part) {
  const std::vector<const RowInfo*> all = rowsFor(text, field, part);
  return all.empty() ? nullptr : all.front();
}

const RowInfo* rowByKeyword(std::string_view keyword) {
  // The field is lowered, then compared exactly with each spelling. The first row in allRows order
  // wins, so line rows come before train rows.
  const std::string lowered = lowerCodePage(keyword);
  for (const RowInfo& r : allRows()) {
    for (const char* s : r.spellings) {
      if (lowered == s) return &r;
    }
  }
  return nullptr;
}

const RowInfo* rowByAnchor(std::string_view anchor) {
  for (const RowInfo& r : allRows()) {
    if (anchor == r.anchor) return &r;
  }
  return nullptr;
}

std::optional<ValueAt> valueAt(Text text, std::string_view keywordField, size_t index, Part part) {
  const RowInfo* r = rowFor(text, keywordField, part);
  // No row, or an index past the row's values, gives nullopt; index 2 of a row with two values is
  // one example.
  if (r == nullptr || index >= r->values.size()) return std::nullopt;
  return ValueAt{r, index, &r->values[index]};
}

std::string errorAnchor(int32_t number) {
  return "error-" + std::to_string(number);
}

std::string warningAnchor(std::string_view name) {
  return "warning-" + std::string(name);
}

const char* widthName(Width w) {
  switch (w) {
    case Width::Int32:
      return "32-bit signed";
    case Width::Int16:
      return "16-bit signed";
    case Width::UInt8:
      return "8-bit unsigned";
    case Width::Text:
      return "text";
  }
  // Reached only for a value outside the enum's listed ones.
  return "";
}

}  // namespace sc::format
