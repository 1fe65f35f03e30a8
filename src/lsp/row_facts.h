// What the server shows of a value of a row and of a diagnostic, read from the format tables
// and the diagnostics engine: the one place where the server meets their shapes.
#pragma once

#include <string>
#include <vector>

#include "compiler/diagnostics.h"
#include "compiler/text_format.h"

namespace sc::lsp {

// The facts of a value the table gives, one line each (its unit, its range, its meaning).
std::vector<std::string> valueFacts(const format::ValueFormat& v);
// Whether a value is a position on the line, in metres.
bool isPosition(const format::ValueFormat& v);

// A coded value and what it means.
struct CodedValue {
  std::string code;
  std::string meaning;
};
std::vector<CodedValue> codedValues(const format::ValueFormat& v);

// A diagnostic as the editor shows it: its stable code, its message as the command line
// words it, and the link to its place in the reference.
struct DiagnosticView {
  std::string code;
  std::string message;
  std::string link;
};
DiagnosticView viewOfDiagnostic(const Diagnostic& d);

// A mend of a diagnostic that is certain: the text that replaces the field at a place.
struct FixIt {
  std::string title;
  SourcePlace place;
  std::string text;
};
std::vector<FixIt> fixItsOf(const Diagnostic& d);

}  // namespace sc::lsp
