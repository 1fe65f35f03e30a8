#include "decompiler/decompile_rows.h"

#include <algorithm>

#include "model/rules.h"

namespace sc::decompiling {

// Each length is written low 7 bits first, with the top bit set on every byte but the last: 300
// becomes 172, then 2.
void RowValues::push_back(std::string_view value) {
  for (size_t n = value.size();; n >>= 7) {
    bytes_ += static_cast<char>(n < 128 ? n : (n & 127) | 128);
    if (n < 128) break;
  }
  bytes_.append(value);
  ++count_;
}

// Each lookup decodes and skips every earlier value, so it costs time linear in index; index must
// be below size().
std::string_view RowValues::operator[](size_t index) const {
  size_t at = 0;
  for (size_t j = 0;; ++j) {
    size_t length = 0;
    for (int shift = 0;; shift += 7) {
      const auto byte = static_cast<unsigned char>(bytes_[at++]);
      length |= static_cast<size_t>(byte & 127) << shift;
      if (byte < 128) break;
    }
    if (j == index) return std::string_view(bytes_).substr(at, length);
    at += length;
  }
}

Row numbers(std::string keyword, std::initializer_list<int64_t> values, int64_t position) {
  Row r{std::move(keyword), {}, false, position};
  for (int64_t v : values) r.values.push_back(std::to_string(v));
  return r;
}

void appendSection(std::string& text, const std::string& header,
                   const std::vector<const Row*>& rows) {
  if (!header.empty()) text += header + "\r\n";
  // Widths are gathered over all rows first so every row's columns line up; a trailing text is
  // left out so it never widens a column.
  size_t keywordWidth = 0;
  std::vector<size_t> widths;
  for (const Row* r : rows) {
    keywordWidth = std::max(keywordWidth, r->keyword.size());
    if (widths.size() < r->values.size()) widths.resize(r->values.size(), 0);
    for (size_t j = 0; j < r->values.size(); ++j) {
      if (r->lastIsText && j + 1 == r->values.size()) continue;
      widths[j] = std::max(widths[j], r->values[j].size());
    }
  }
  for (const Row* r : rows) {
    text += r->keyword + ",";
    text.append(keywordWidth - r->keyword.size(), ' ');
    for (size_t j = 0; j < r->values.size(); ++j) {
      const std::string_view v = r->values[j];
      const bool isText = r->lastIsText && j + 1 == r->values.size();
      text += ' ';
      // Numbers are right-aligned by padding to the column width; the text keeps its own length.
      if (!isText) text.append(widths[j] - v.size(), ' ');
      text += v;
      if (j + 1 < r->values.size()) text += ',';
    }
    text += "\r\n";
  }
}

void sortByPosition(std::vector<const Row*>& rows) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row* a, const Row* b) { return a->position < b->position; });
}

// Each reason begins with "its ", which indicationRows cuts off before adding its own subject.
std::string textProblem(const std::string& text) {
  for (char ch : text) {
    if (ch == ',') return "its text holds a comma, which would end the field";
    if (ch == '\r' || ch == '\n') return "its text holds a line end";
  }
  auto blank = [](char ch) { return ch == ' ' || ch == '\t'; };
  if (!text.empty() && (blank(text.front()) || blank(text.back()))) {
    return "its text begins or ends with a blank, which the reader drops";
  }
  return {};
}

std::vector<Row> stretchRows(const Context& c, const Stretch& s) {
  std::vector<Row> rows;
  const auto& cells = c.model.cells;
  // With 100 cells, lastCell is 99, so rows reach only cell 96.
  const int64_t lastWritten = int64_t{c.lastCell()} - 3;
  uint8_t previous = s.initial;
  for (int64_t i = 0; i < static_cast<int64_t>(cells.size()); ++i) {
    const uint8_t v = cells[static_cast<size_t>(i)].*s.member;
    if (i > lastWritten) {
      if (v != 0) {
        c.hint(CompiledPart::Cells, i,
               std::string(fieldName(kCellFields, s.member)) +
                   " after cell lastCell - 3, which no " + s.keyword + " row reaches");
      }
      continue;
    }
    // Starting from s.initial means a first cell equal to it gives no row.
    if (v == previous) continue;
    rows.push_back(numbers(s.keyword, {cellToMetres(i), s.rowValue(v)}, cellToMetres(i)));
    previous = v;
  }
  return rows;
}

Row reductionRow(const TrackCell& cell, int64_t index) {
  // A row value of 0 or less gives a point without a value; a value that is not positive
  // comes back through its low 16 bits.
  int64_t value = 0;
  // Other cell kinds give 0; a value1 of -1 gives 65535.
  if (cell.kind == CellReductionPoint) value = cell.value1 > 0 ? cell.value1 : cell.value1 + 65536;
  return numbers(keywordOf(format::TrainRow::Reduction), {cellToMetres(index), value},
                 cellToMetres(index));
}

}  // namespace sc::decompiling
