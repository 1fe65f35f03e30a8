// The decompiler's inside: the rows it recovers from each part of a compiled model, and how
// they are laid out as the texts' lines.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/line_format.h"
#include "compiler/train_format.h"
#include "decompiler/decompiler.h"

namespace sc::decompiling {

// The values of a row in one text, each its length (7 bits a byte, the last byte below 128)
// and then its bytes: a line with a curve every metre is a million rows, and a row of short
// values then takes no memory besides its own.
class RowValues {
 public:
  RowValues() = default;
  RowValues(std::initializer_list<std::string_view> values) {
    for (std::string_view v : values) push_back(v);
  }
  void push_back(std::string_view value);
  size_t size() const { return count_; }
  std::string_view operator[](size_t index) const;

 private:
  std::string bytes_;
  uint32_t count_ = 0;
};

// One row: its keyword and its values, the last of them a text when lastIsText.
struct Row {
  std::string keyword;
  RowValues values;
  bool lastIsText = false;
  int64_t position = 0;  // the row's position in metres, for ordering
};

Row numbers(std::string keyword, std::initializer_list<int64_t> values, int64_t position = 0);

// The keyword a row of each kind is written with.
inline const char* keywordOf(format::LineRow kind) {
  return format::lineFormat().row(kind).keyword();
}
inline const char* keywordOf(format::TrainRow kind) {
  return format::trainFormat().row(kind).keyword();
}

// The lines of a section, each ended by CR LF: its header, then its rows with the columns
// aligned (numbers to the right, a text left as it is), no blank before a comma.
void appendSection(std::string& text, const std::string& header,
                   const std::vector<const Row*>& rows);
// Rows in ascending positions; rows at one position keep their order.
void sortByPosition(std::vector<const Row*>& rows);

// A text laid out by its format: every section in its order, its header and then the rows of
// its kinds in the table's order (a section of several kinds, as signals with reduction points,
// in one run of ascending positions), and the empty line after the end marker.
template <class Kind, class Section>
std::string layOut(const format::TextFormat<Kind, Section>& text,
                   const std::map<Kind, std::vector<Row>>& rows) {
  std::string out;
  for (const format::SectionFormat<Section>& section : text.sections) {
    std::vector<const Row*> sectionRows;
    size_t kinds = 0;
    for (const auto& row : text.rows) {
      if (row.section != section.section) continue;
      ++kinds;
      if (auto it = rows.find(row.kind); it != rows.end()) {
        for (const Row& r : it->second) sectionRows.push_back(&r);
      }
    }
    if (kinds > 1) sortByPosition(sectionRows);
    appendSection(out, section.header, sectionRows);
  }
  out += "\r\n";
  return out;
}
// What every part of the decompiler shares: the model read, and where it says what it cannot
// give back.
struct Context {
  const CompiledModel& model;
  Hints& hints;
  std::vector<std::string>& notes;

  int32_t lastCell() const { return static_cast<int32_t>(model.cells.size()) - 1; }
  // The first reason said for a place stands.
  void hint(CompiledPart part, int64_t index, const std::string& why) const {
    hints.emplace(std::pair{part, index}, why);
  }
};

// Why a record text cannot stand as the last field of a row; empty when it can.
std::string textProblem(const std::string& text);

// Rows of a stretch property (gradient, speed, adhesion): one at each cell where the value
// changes, up to lastCell - 3 (the last cell the readers' tails write); cells after it must
// hold 0. `initial` is what the cells hold before the first row.
struct Stretch {
  const char* keyword;
  uint8_t TrackCell::*member;
  uint8_t initial;
  int64_t (*rowValue)(uint8_t stored);
};
std::vector<Row> stretchRows(const Context& c, const Stretch& s);

// The line description, whole.
std::string lineText(const Context& c);

// The train description without reduction rows, and the rendering with them.
using TrainRows = std::map<format::TrainRow, std::vector<Row>>;
TrainRows trainRows(const Context& c);
std::string trainText(const TrainRows& rows, const std::vector<Row>& reductions);

// An "abbattimento" row for the reduction point in cell index.
Row reductionRow(const TrackCell& cell, int64_t index);

}  // namespace sc::decompiling
