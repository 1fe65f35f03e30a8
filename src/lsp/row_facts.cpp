/*
 * Turns format-table entries and compiler diagnostics into the strings and small records the
 * server's features show. These cover a value's fact lines and tooltip, the value that places a
 * row, the codes a value accepts, a diagnostic's code and message, and its fix-its as quick fixes.
 * No function keeps state.
 */
#include "lsp/row_facts.h"

#include <string_view>

#include "lsp/document.h"

namespace sc::lsp {

// Empty text fields are skipped by testing their first character. A number's range is shown only
// when it differs from a default format::Range, so a min of 0 with the default max reads
// "meaningful: 0 or more". Each code run is one line, such as "3: ..." or "3 to 5: ...".
std::vector<std::string> valueFacts(const format::ValueFormat& v) {
  std::vector<std::string> facts;
  if (*v.meaning) facts.push_back(v.meaning);
  if (*v.unit) facts.push_back(std::string("in ") + v.unit);
  const format::Range full{};
  if (v.kind == format::ValueKind::Number &&
      (v.range.min != full.min || v.range.max != full.max || v.range.multiple != 1)) {
    std::string r =
        v.range.max == full.max
            ? "meaningful: " + std::to_string(v.range.min) + " or more"
            : "meaningful: " + std::to_string(v.range.min) + " to " + std::to_string(v.range.max);
    if (v.range.multiple != 1) r += ", a multiple of " + std::to_string(v.range.multiple);
    facts.push_back(r);
  }
  if (*v.rangeNote) facts.push_back(v.rangeNote);
  if (*v.target.field) {
    facts.push_back(std::string("becomes ") + v.target.field +
                    (*v.target.how ? std::string(" (") + v.target.how + ")" : ""));
  } else if (*v.target.how) {
    facts.push_back(v.target.how);
  }
  for (const format::CodeMeaning& c : v.codes) {
    facts.push_back(std::to_string(c.from) + (c.to != c.from ? " to " + std::to_string(c.to) : "") +
                    ": " + c.meaning);
  }
  return facts;
}

std::string valueTip(const format::ValueFormat& v) {
  std::string tip = *v.unit ? std::string(v.unit) : std::string();
  if (*v.meaning) tip += (tip.empty() ? "" : ", ") + std::string(v.meaning);
  return tip;
}

// Only kinds with a cell rule qualify; the first value whose unit is exactly "m" is taken.
std::optional<size_t> positionValue(const RowKind& k) {
  if (k.cell == CellRule::None) return std::nullopt;
  for (size_t i = 0; i < k.values.size(); ++i) {
    if (std::string_view(k.values[i].unit) == "m") return i;
  }
  return std::nullopt;
}

std::vector<CodedValue> codedValues(const format::ValueFormat& v) {
  std::vector<CodedValue> out;
  for (const format::CodeMeaning& c : v.codes) {
    // A run of codes of one meaning is offered code by code while it is short.
    if (c.to - c.from < 10) {
      for (int32_t code = c.from; code <= c.to; ++code) {
        out.push_back({std::to_string(code), c.meaning});
      }
    } else {
      out.push_back({std::to_string(c.from), std::string(c.meaning) + " (" +
                                                 std::to_string(c.from) + " to " +
                                                 std::to_string(c.to) + ")"});
    }
  }
  return out;
}

DiagnosticView viewOfDiagnostic(const Diagnostic& d) {
  DiagnosticView v;
  // An explicit code comes first, then the warning's code, then the error number's code.
  v.code = !d.code.empty()        ? d.code
           : d.warning != nullptr ? warningCode(d.warning)
                                  : errorCode(d.number);
  v.message = d.message;
  // Only errors get their detail and place added, e.g. "msg: detail [at 120 m, cell 4]".
  if (d.warning == nullptr) {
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

std::vector<QuickFix> quickFixesOf(const Diagnostic& d) {
  std::vector<QuickFix> out;
  for (const FixIt& f : d.fixIts) {
    const std::string text = toUtf8(f.replacement);
    // An empty replacement removes text. A range spanning columns becomes a replacement; otherwise
    // the text is inserted.
    std::string title = text.empty()                         ? "Remove"
                        : f.range.endColumn > f.range.column ? "Replace with '" + text + "'"
                                                             : "Insert '" + text + "'";
    out.push_back({title, f.range, f.replacement});
  }
  return out;
}

}  // namespace sc::lsp
