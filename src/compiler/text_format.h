// The shape of a source-text format table (line_format.h, train_format.h): the sections of a
// text in their order, and for each kind of row the keywords that write it, the test by which
// its reader recognises it, the section it stands in and its values. The readers try the rows
// through the table, the warnings about unknown keywords and headers take its spellings, and
// the decompiler writes its keywords, sections and order from it. Each value also says what
// it means for an author: its unit, the field it ends in and that field's width, the range
// that is meaningful, what its codes mean, and each row the cell it lands on and the errors it
// can raise; docs/FORMAT.md and `explain` are printed from here (format_reference.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "compiler/errors.h"
#include "compiler/field_stream.h"
#include "model/named_fields.h"
#include "model/records.h"
#include "model/track.h"

namespace sc::format {

// Fields holding a hyphen where a keyword is looked for are passed over: in the line's general
// section each of kGeneralHyphenReads reads in a row takes the next field while the field
// holds one; elsewhere up to kHyphenSkips such fields are passed over and the next is taken as
// the keyword.
constexpr int kGeneralHyphenReads = 10;
constexpr int kHyphenSkips = 2;

// How a keyword test compares: a text compare ignores letter case, an exact compare respects it.
enum class Compare : uint8_t { Text, Exact };

// A reader recognises a row when its current field contains each needle (substring tests).
struct KeywordTest {
  std::string_view first;
  std::string_view second;  // empty: the first needle alone
  Compare compare = Compare::Text;

  bool matches(std::string_view field) const {
    auto contains = [this, field](std::string_view needle) {
      return compare == Compare::Text ? containsText(field, needle) : containsExact(field, needle);
    };
    return contains(first) && (second.empty() || contains(second));
  }
};

// How a value is read: a whole number, or a text that runs to the next comma or line end.
enum class ValueKind : uint8_t { Number, Text };

// The width of a field: what the reader takes for a value (a number beyond it is error 25),
// and the model field it ends in (a value computed into a narrower field keeps its low bits).
enum class Width : uint8_t { Int32, Int16, UInt8, Text };

// The values that are meaningful: min to max, a multiple of `multiple` (1: any).
struct Range {
  int64_t min = std::numeric_limits<int32_t>::min();
  int64_t max = std::numeric_limits<int32_t>::max();
  int32_t multiple = 1;

  bool holds(int64_t v) const { return v >= min && v <= max && v % multiple == 0; }
};

// What the system does with the codes `from` to `to` of a value.
struct CodeMeaning {
  int32_t from;
  int32_t to;
  const char* meaning;
};

// Where a value goes in the model.
enum class Into : uint8_t {
  Nothing,        // read and dropped
  Reading,        // used by the reading only (a length, a stretch's end)
  Record,         // a field of a fixed record (81 to 86)
  StationRecord,  // a field of the station's record (1 upward)
  BoardText,      // the text of a board-text record (80 downward)
  Cell,           // a field of the cells the row lands on
  Plan,           // the plan table, metre by metre
};
struct Target {
  Into into = Into::Nothing;
  int16_t record = 0;      // Into::Record: the record's index
  const char* field = "";  // the record's or cell's field, as the model names it
  const char* how = "";    // how the value becomes the field, in a phrase
};
template <class Member>
constexpr Target intoRecord(int record, Member member, const char* how) {
  return {Into::Record, static_cast<int16_t>(record), fieldName(kRecordFields, member), how};
}
template <class Member>
constexpr Target intoStation(Member member, const char* how) {
  return {Into::StationRecord, 0, fieldName(kRecordFields, member), how};
}
template <class Member>
constexpr Target intoCell(Member member, const char* how) {
  return {Into::Cell, 0, fieldName(kCellFields, member), how};
}

// One value of a row, after its keyword, in the order the reader reads them.
struct ValueFormat {
  const char* name;
  ValueKind kind = ValueKind::Number;
  const char* unit = "";        // "m", "km/h", "per mille"; empty for a count or a code
  Width read = Width::Int32;    // what the reader takes
  Width stored = Width::Int32;  // the model field it ends in
  Range range{};                // the meaningful values
  const char* rangeNote = "";   // a limit that depends on the texts ("up to the line's length")
  std::span<const CodeMeaning> codes{};
  Target target{};
  const char* meaning = "";  // what the value is, in a phrase
};

// What a row's keyword itself says, for the rows written with several keywords.
enum class KeywordValue : uint8_t {
  None,
  CurveRate,        // the digit: a turn rate (kCurveRates), "s" to the left
  RepetitionCodes,  // "4" or "9": the codes of the repetition system
};

template <class Section>
struct SectionFormat {
  Section section;
  const char* header;  // as the text writes it, "[generale]"
};

template <class Kind, class Section>
struct RowFormat {
  Kind kind;
  // The keywords that write the row; the first is the plain one. A row with several (a digit
  // or letter inside the keyword) reads a value from its keyword.
  std::span<const char* const> spellings;
  KeywordTest test;
  Section section;
  std::span<const ValueFormat> values;
  // Read only when the plan table is built (buildFlag set); otherwise its keyword is still
  // known, but the row is not read and its values pass as fields of their own.
  bool onlyWithPlan = false;
  // The reference's words for the row: what it is, the cells (or records) it lands on, the
  // main cell's rule, the error numbers it can raise besides 25, and the anchor of its entry
  // in docs/FORMAT.md ("train-segnale").
  const char* what = "";
  const char* lands = "";
  CellRule cell = CellRule::None;
  std::span<const int32_t> errors{};
  const char* anchor = "";
  KeywordValue keywordValue = KeywordValue::None;

  const char* keyword() const { return spellings.front(); }
};

// The whole format of one text. Rows stand in the order of the text within each section (and
// the keyword list follows it); `tried` is the order in which the reader applies the tests:
// every test that holds is applied, one after the other, each reading its own values. Each
// reader binds every kind to its handler in one switch, which the compiler checks for a kind
// left out.
template <class Kind, class Section>
struct TextFormat {
  using Row = RowFormat<Kind, Section>;

  const char* name;  // "line description", as the messages name the text
  std::span<const SectionFormat<Section>> sections;
  std::span<const Row> rows;
  std::span<const Kind> tried;
  std::span<const char* const> keywords;  // every spelling of every row, in the rows' order
  std::span<const char* const> headers;   // the section headers, in their order

  const Row& row(Kind kind) const { return rows[static_cast<size_t>(kind)]; }
  // Whether the test of a row that `tries` takes holds for the field: the reader knows it.
  template <class Tries>
  bool recognises(std::string_view field, Tries tries) const {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const Row& r) { return tries(r) && r.test.matches(field); });
  }
  const char* header(Section section) const {
    return sections[static_cast<size_t>(section)].header;
  }
};

// --- building a table at compile time ----------------------------------------------------

// Rows are listed in the order of their kinds, and sections in the order of theirs, so that
// row(kind) and header(section) are an index.
template <class Row, size_t N>
constexpr bool inKindOrder(const std::array<Row, N>& rows) {
  for (size_t i = 0; i < N; ++i) {
    if (static_cast<size_t>(rows[i].kind) != i) return false;
  }
  return true;
}
template <class Section, size_t N>
constexpr bool inSectionOrder(const std::array<SectionFormat<Section>, N>& sections) {
  for (size_t i = 0; i < N; ++i) {
    if (static_cast<size_t>(sections[i].section) != i) return false;
  }
  return true;
}
// Every kind is tried exactly once.
template <class Kind, size_t N>
constexpr bool triesEachOnce(const std::array<Kind, N>& tried) {
  for (size_t k = 0; k < N; ++k) {
    if (std::count(tried.begin(), tried.end(), static_cast<Kind>(k)) != 1) return false;
  }
  return true;
}

template <class Row, size_t N>
constexpr size_t spellingCount(const std::array<Row, N>& rows) {
  size_t n = 0;
  for (const Row& r : rows) n += r.spellings.size();
  return n;
}
template <size_t Count, class Row, size_t N>
constexpr std::array<const char*, Count> allSpellings(const std::array<Row, N>& rows) {
  std::array<const char*, Count> out{};
  size_t i = 0;
  for (const Row& r : rows) {
    for (const char* s : r.spellings) out[i++] = s;
  }
  return out;
}
template <class Section, size_t N>
constexpr std::array<const char*, N> allHeaders(const std::array<SectionFormat<Section>, N>& s) {
  std::array<const char*, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = s[i].header;
  return out;
}

}  // namespace sc::format
