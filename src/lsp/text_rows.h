// The rows of a source text as the editor sees them, line by line: the section each line
// stands in, the row kind its keyword is read as (through the text's format table, in the
// table's order of trial), and the place of the keyword and of each value. The fields are cut
// by the compiler's own field stream, so that a value is where the reader finds it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/text_format.h"

namespace sc::lsp {

enum class TextKind : uint8_t { Line, Train };

// One row kind of either table, as the editor shows it.
struct RowKind {
  const char* keyword;
  std::span<const char* const> spellings;
  std::span<const format::ValueFormat> values;
  size_t section;      // index into the text's sections
  CellRule cell;       // how its main cell follows from its position
  const char* anchor;  // its entry in the reference
  const char* what;    // what the row is, in a phrase
  const char* lands;   // the cells or records it lands on
};

// The format table of a text in one shape for both texts.
struct TextView {
  TextKind kind;
  const char* name;
  std::span<const char* const> headers;
  std::vector<RowKind> rows;  // in the table's order of kinds
  std::vector<size_t> tried;  // the order of trial
  std::vector<bool> general;  // line text: a row read only in the general section
  std::vector<bool> onlyWithPlan;

  // The kind a keyword field is read as in a section; none when no test holds.
  std::optional<size_t> kindOf(std::string_view keyword, std::optional<size_t> section) const;
  std::optional<size_t> headerOf(std::string_view line) const;
};
const TextView& textView(TextKind kind);

// A field of a line: its bytes from begin to end (byte columns, which are UTF-16 columns).
struct Field {
  int32_t begin = 0;
  int32_t end = 0;
  std::string text;
};

struct TextRow {
  int32_t line = 0;               // from 0
  std::optional<size_t> section;  // the section the line stands in
  std::optional<size_t> header;   // the line is this section's header
  std::optional<size_t> kind;     // the row kind its first field is read as
  Field keyword;                  // the first field (for any line that holds one)
  std::vector<Field> values;      // the values of the kind, as far as the line holds them
  std::vector<int32_t> commas;    // columns of the commas after the keyword
};

// Every line of a text (Windows-1252 bytes).
std::vector<TextRow> textRows(TextKind kind, std::string_view bytes);

// The range of the field that begins at a column (from 1) of a line: to the comma or the line
// end, blanks dropped; a number ends at a blank.
Field fieldAt(std::string_view line, int32_t column);

}  // namespace sc::lsp
