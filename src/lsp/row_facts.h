// What the server shows of a value of a row and of a diagnostic, read from the format tables
// and the diagnostics engine: the one place where the server meets their shapes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compiler/diagnostics.h"
#include "lsp/text_rows.h"

namespace sc::lsp {

// The facts of a value the table gives, one line each (its unit, its range, its meaning, where
// it goes).
std::vector<std::string> valueFacts(const format::ValueFormat& v);
// The unit of a value as a hint's tooltip shows it, with its meaning.
std::string valueTip(const format::ValueFormat& v);

// The value of a row kind that places it on the line (its first value in metres, for the rows
// that land on a cell), if it has one.
std::optional<size_t> positionValue(const RowKind& k);

// A coded value and what it means.
struct CodedValue {
  std::string code;
  std::string meaning;
};
std::vector<CodedValue> codedValues(const format::ValueFormat& v);

// A diagnostic as the editor shows it: its stable code and its message as the command line
// words it.
struct DiagnosticView {
  std::string code;
  std::string message;
};
DiagnosticView viewOfDiagnostic(const Diagnostic& d);

// A fix-it as a quick fix: its title, where and what.
struct QuickFix {
  std::string title;
  SourcePlace range;
  std::string text;
};
std::vector<QuickFix> quickFixesOf(const Diagnostic& d);

}  // namespace sc::lsp
