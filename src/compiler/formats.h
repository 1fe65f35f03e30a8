// Both texts' format tables behind one view, for what reads them without knowing the readers:
// the reference (docs/FORMAT.md, `explain`), the language server, the viewer. A row kind of
// either text is a RowInfo; a field of a text leads to the row kind its reader takes it for,
// and a value's place in a row to the value's entry. Each row kind and each error number has a
// stable anchor in docs/FORMAT.md ("train-segnale", "error-16").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/line_format.h"
#include "compiler/train_format.h"

namespace sc::format {

enum class Text : uint8_t { Line, Train };

// One row kind of either text, with everything its table says of it.
struct RowInfo {
  Text text;
  size_t kind;          // the kind's index in its text's table (LineRow or TrainRow)
  const char* keyword;  // the plain spelling
  std::span<const char* const> spellings;
  KeywordTest test;
  size_t triedAt;       // its place in the order the reader tries the tests (from 0)
  const char* section;  // its section's header, "[segnali]"
  std::span<const ValueFormat> values;
  bool onlyWithPlan;
  bool general;  // a line row read only in the general section
  const char* what;
  const char* lands;
  CellRule cell;
  std::span<const int32_t> errors;
  const char* anchor;
  KeywordValue keywordValue;
};

// Every row kind: the line's in its table's order, then the train's.
std::span<const RowInfo> allRows();
std::span<const RowInfo> rowsOf(Text text);
const RowInfo& rowInfo(LineRow kind);
const RowInfo& rowInfo(TrainRow kind);
// "line description", "train description".
const char* textName(Text text);
// The text's section headers in their order, "[fine]" last.
std::span<const char* const> sectionHeaders(Text text);
// How the reference names a row kind: its keyword, or its first and last keyword for a row
// written with several ("curvad1 ... curvas6").
std::string rowTitle(const RowInfo& row);

// Where in the text a field stands, for the line's rows: its general rows are tried only in
// the general section, the others only after it. The train's rows are tried anywhere after
// "[generale]".
enum class Part : uint8_t { Anywhere, General, Items };

// The row kind the reader takes a field for: the first test in the reader's order that holds
// (every test that holds is applied; rowsFor gives them all). nullptr when none holds.
const RowInfo* rowFor(Text text, std::string_view field, Part part = Part::Anywhere);
std::vector<const RowInfo*> rowsFor(Text text, std::string_view field, Part part = Part::Anywhere);
// A row kind by its plain keyword (letter case ignored) or by its anchor; nullptr when none.
const RowInfo* rowByKeyword(std::string_view keyword);
const RowInfo* rowByAnchor(std::string_view anchor);

// The value at index (0: the first value after the keyword) of the row the field starts.
struct ValueAt {
  const RowInfo* row;
  size_t index;
  const ValueFormat* value;
};
std::optional<ValueAt> valueAt(Text text, std::string_view keywordField, size_t index,
                               Part part = Part::Anywhere);

// The reference for authors, relative to the source tree, and the anchors of its entries.
inline constexpr const char* kReferencePath = "docs/FORMAT.md";
std::string errorAnchor(int32_t number);           // "error-16"
std::string warningAnchor(std::string_view name);  // "warning-unknown-keyword"

// The names of the widths and targets as the reference writes them.
const char* widthName(Width w);  // "32-bit signed", "16-bit signed", "8-bit unsigned", "text"

}  // namespace sc::format
