#include "lsp/row_facts.h"

#include <string_view>

namespace sc::lsp {

std::vector<std::string> valueFacts(const format::ValueFormat&) {
  return {};
}

bool isPosition(const format::ValueFormat& v) {
  // The values that name a place on the line, as the tables name them.
  for (std::string_view name : {"posizione", "position", "x", "start", "inizio"}) {
    if (name == v.name) return true;
  }
  return false;
}

std::vector<CodedValue> codedValues(const format::ValueFormat&) {
  return {};
}

DiagnosticView viewOfDiagnostic(const Diagnostic& d) {
  DiagnosticView v;
  if (d.warning != nullptr) {
    v.code = std::string("-W") + d.warning;
    v.message = d.message;
  } else {
    v.code = "E" + std::to_string(d.number);
    v.message = "error " + std::to_string(d.number) + ": " + d.message;
    if (!d.detail.empty()) v.message += ": " + d.detail;
    if (d.position || d.cell) {
      v.message += " [";
      if (d.position) v.message += "at " + std::to_string(*d.position) + " m";
      if (d.position && d.cell) v.message += ", ";
      if (d.cell) v.message += "cell " + std::to_string(*d.cell);
      v.message += "]";
    }
  }
  if (d.afterFirst) v.message += " (found after the first fault)";
  return v;
}

std::vector<FixIt> fixItsOf(const Diagnostic&) {
  return {};
}

}  // namespace sc::lsp
