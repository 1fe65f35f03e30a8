// The build's diagnostics as compilers print them: FILE:LINE:COLUMN: error: what is wrong [E16],
// with the source line quoted and the field underlined, the certain mends as clang's parseable
// fix-it lines, and notes that point at other rows; or as JSON. The diagnostics themselves are
// made by the build's engine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/diagnostics.h"
#include "compiler/field_stream.h"

namespace sc {

// One source text of a compile: the name the compiler saw, the author's path and its bytes.
struct SourceText {
  std::string label;
  std::filesystem::path path;
  std::string content;
  // Where content's lines begin, made when the first row of it is quoted (and made anew
  // when content is no longer the text it was made of).
  mutable std::optional<LineIndex> lines{};
};

// A diagnostic with its places in the author's files (the compiler's names mapped to the
// author's paths, the rows quoted from the texts).
void printDiagnostic(const Diagnostic& d, const std::vector<SourceText>& texts, std::ostream& out);
nlohmann::json diagnosticJson(const Diagnostic& d, const std::vector<SourceText>& texts);
// Every listed diagnostic, in order. Error 15 comes in runs of one cause (the model's end, from
// the length row): its first fault is printed with a count of the others, which the JSON
// outcome still lists one by one.
void printDiagnostics(const DiagnosticsEngine& diags, const std::vector<SourceText>& texts,
                      std::ostream& out);
// The faults and warnings found beyond the listed ones, when there are any.
void printUnlisted(const DiagnosticsEngine& diags, std::ostream& out);

// A row as it is quoted: at most about 200 bytes around the column, cut with "...", control
// bytes shown escaped (\x1b). Gives the text, the caret's offset in it and the end of the
// field's underline (the caret's offset when the field is a point).
struct QuotedRow {
  std::string text;
  size_t caret = 0;
  size_t underlineEnd = 0;
};
QuotedRow quoteRow(std::string_view row, int32_t column, int32_t endColumn = 0);

}  // namespace sc
