// The readers' watch on the rows: the warnings about keywords and section headers that match no
// rule (with the "did you mean" of a misspelled one, from the keywords of the text's format
// table), about positions that do not ascend, and about text fields that look like UTF-8.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/build.h"
#include "compiler/field_stream.h"

namespace sc {

// The candidate nearest to field (letter case ignored) within a small edit distance.
std::optional<std::string> closestKeyword(std::string_view field,
                                          std::span<const char* const> candidates);

// What a reader tells about the fields that start a row but match none of its rules: unknown
// keywords, unknown section headers and rows after "[fine]".
class RowWatch {
 public:
  // The text's keywords and its section headers in their order, the end marker last.
  RowWatch(std::span<const char* const> keywords, std::span<const char* const> sections,
           const char* textName)
      : keywords_(keywords), sections_(sections), textName_(textName) {}

  // Called for every candidate keyword, after the rules; matched tells whether a rule took it.
  void field(Build& b, const FieldStream& s, const std::string& field, bool matched);
  // A field that starts a line and is read as the rows whose keywords are readAs, but is not
  // written as any of their keywords: a keyword inside a longer word, a line that starts like
  // a comment, a section header that does not exist. header is the section of the first of
  // those rows; spelling, when there is one, the keyword that reads the same.
  void hiddenKeyword(Build& b, const FieldStream& s, const std::string& field,
                     const std::vector<const char*>& readAs, const char* header,
                     const std::optional<std::string>& spelling);

 private:
  std::span<const char* const> keywords_;
  std::span<const char* const> sections_;
  const char* textName_;
  bool afterEnd_ = false;
  bool afterEndTold_ = false;
};

// Positions of one kind of row that are meant to ascend: warns at a row whose position does
// not lie beyond the previous row's (the readers take the rows as they come).
class AscendingWatch {
 public:
  explicit AscendingWatch(const char* what) : what_(what) {}
  void row(Build& b, int32_t p, const SourcePlace& place);

 private:
  const char* what_;
  std::optional<SourcePlace> previous_;
  int32_t previousAt_ = 0;
};

// Tells of a field that starts a line and is read as rows whose keywords it does not write as
// they are written (RowWatch::hiddenKeyword). tries selects the rows the reader tries here;
// sameReading(spelling, field) says whether a keyword of those rows is read as the field is,
// beyond the rows' tests (a curve's digit and side, the repetition's codes).
template <class Format, class Tries, class Same>
void watchHiddenKeyword(RowWatch& watch, Build& b, const FieldStream& s, const std::string& field,
                        const Format& format, Tries tries, Same sameReading) {
  if (!s.startsLine()) return;
  auto readAs = [&](std::string_view f) {
    std::vector<const char*> rows;
    for (auto kind : format.tried) {
      const auto& row = format.row(kind);
      if (tries(row) && row.test.matches(f)) rows.push_back(row.keyword());
    }
    return rows;
  };
  const std::vector<const char*> rows = readAs(field);
  if (rows.empty()) return;
  const std::string lowered = lowerCodePage(field);
  std::optional<std::string> spelling;
  const char* header = nullptr;
  for (auto kind : format.tried) {
    const auto& row = format.row(kind);
    if (!tries(row) || !row.test.matches(field)) continue;
    if (header == nullptr) header = format.header(row.section);
    for (const char* sp : row.spellings) {
      if (lowered == sp) return;  // written as its keyword
      if (!spelling && readAs(sp) == rows && sameReading(std::string_view(sp), field)) {
        spelling = sp;
      }
    }
  }
  watch.hiddenKeyword(b, s, field, rows, header, spelling);
}

// Values their fields cannot hold as written, each told with what is stored instead: a line
// speed beyond a speed step, negative or not a multiple of 5; a speed of a speed board that is
// negative, not a multiple of 5 or, on the right side, beyond the pair's 495 km/h.
void watchLineSpeed(Build& b, int32_t kmh, const SourcePlace& place);
void watchBoardSpeed(Build& b, int32_t kmh, bool right, const SourcePlace& place);
// A clock of the day: hours from 0 to 23, minutes and seconds from 0 to 59. what names it ("the
// start clock"); stored says what is kept.
void watchClock(Build& b, const char* what, const int32_t (&hms)[3], const SourcePlace (&at)[3],
                const std::string& stored);

// A general row the text does not have: what it would give (values) stays 0. section is where
// the general section begins.
void warnMissingRow(Build& b, const char* keyword, const std::string& values, const char* textName,
                    const SourcePlace& section);
// The values of a row kind by name, "coachCount" or "start, end and position".
template <class Row>
std::string valueNames(const Row& row) {
  std::string out;
  for (size_t i = 0; i < row.values.size(); ++i) {
    if (i > 0) out += i + 1 == row.values.size() ? " and " : ", ";
    out += row.values[i].name;
  }
  return out;
}

// A row whose position is not on the 50 m grid takes effect at a cell: `at` says where, in
// metres ("the cell boundary at 129350 m").
void watchGrid(Build& b, int32_t p, const std::string& at, const SourcePlace& place);

// Warns when a stored text field looks like UTF-8.
void watchEncoding(Build& b, const std::string& what, const std::string& text,
                   const SourcePlace& place);

}  // namespace sc
