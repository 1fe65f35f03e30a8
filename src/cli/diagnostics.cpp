/*
 * Turns the build engine's diagnostics into compiler-style text or JSON, mapping each compiler
 * label to the author's path through the SourceText list. place resolves a position and fetches
 * its row from a line index built on first use; quoteRow picks the window of the row and the
 * caret's spot in the escaped text, which printRow draws. Text output folds runs of out-of-range
 * faults into one entry and a count; JSON keeps every one.
 */
#include "cli/diagnostics.h"

#include <algorithm>
#include <cstdio>

#include "compiler/field_stream.h"
#include "model/shown_text.h"

namespace sc {
namespace {

constexpr size_t kQuotedBytes = kShownTextBytes;
constexpr const char* kCut = "...";

// A place in the author's files, with its row.
struct PlacedText {
  std::string file;  // the author's path, or empty
  int32_t line = 0;
  int32_t column = 0;
  int32_t endColumn = 0;
  std::string_view sourceLine;
};

// An empty label, or one that no text carries, leaves the file empty; no line above 0 leaves the
// row unset. The loop does not stop at a match, so when several texts share the label the last one
// wins.
PlacedText place(const SourcePlace& p, const std::vector<SourceText>& texts) {
  PlacedText out;
  for (const SourceText& t : texts) {
    if (t.label != p.file || p.file.empty()) continue;
    out.file = t.path.string();
    if (p.line > 0) {
      out.line = p.line;
      out.column = p.column;
      out.endColumn = std::max(p.endColumn, p.column);
      // Built on first use and again when content has changed since, so rows never come from stale
      // offsets.
      if (!t.lines || !t.lines->indexes(t.content)) t.lines.emplace(t.content);
      // A quoted row shows at most kQuotedBytes around its column: the rest is not read.
      out.sourceLine =
          t.lines->line(p.line, static_cast<size_t>(std::max(p.column, 1)) + kQuotedBytes);
    }
  }
  return out;
}

void printPlace(const PlacedText& at, std::ostream& out) {
  if (!at.file.empty()) {
    out << displayText(at.file, SIZE_MAX);
    if (at.line > 0) out << ":" << at.line << ":" << at.column;
    out << ": ";
  } else {
    out << "scenario-compactor: ";
  }
}

void printRow(const PlacedText& at, std::ostream& out) {
  if (at.line <= 0) return;
  QuotedRow q = quoteRow(at.sourceLine, at.column, at.endColumn);
  out << q.text << "\n";
  std::string caret;
  // Tabs are copied rather than blanked so the caret lines up however the terminal expands them;
  // caret 4 and underlineEnd 7 give four blanks, then ^~~.
  for (size_t i = 0; i < q.caret; ++i) caret += q.text[i] == '\t' ? '\t' : ' ';
  caret += '^';
  if (q.underlineEnd > q.caret + 1) caret.append(q.underlineEnd - q.caret - 1, '~');
  out << caret << "\n";
}

// A string as clang quotes it in a fix-it line: backslash, quote and the bytes outside
// printable ASCII escaped.
std::string quotedFixText(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// fix-it:"FILE":{LINE:COL-LINE:ENDCOL}:"REPLACEMENT", as clang's -fdiagnostics-parseable-fixits.
void printFixIt(const FixIt& f, const std::vector<SourceText>& texts, std::ostream& out) {
  const PlacedText at = place(f.range, texts);
  // A range that maps to no file or no row gives no fix-it line.
  if (at.file.empty() || at.line <= 0) return;
  out << "fix-it:" << quotedFixText(at.file) << ":{" << at.line << ":" << at.column << "-"
      << at.line << ":" << at.endColumn << "}:" << quotedFixText(f.replacement) << "\n";
}

// Absent parts become null rather than missing, so every place object has the same four keys.
void placeJson(const PlacedText& at, nlohmann::json& j) {
  j["file"] = at.file.empty() ? nlohmann::json() : nlohmann::json(at.file);
  j["line"] = at.line > 0 ? nlohmann::json(at.line) : nlohmann::json();
  j["column"] = at.line > 0 ? nlohmann::json(at.column) : nlohmann::json();
  j["endColumn"] = at.line > 0 ? nlohmann::json(at.endColumn) : nlohmann::json();
}

}  // namespace

QuotedRow quoteRow(std::string_view row, int32_t column, int32_t endColumn) {
  // Columns are 1-based; at and end are 0-based byte offsets clamped to the row, and end falls
  // back to at when the field is a point.
  const size_t at = column > 0 ? std::min(static_cast<size_t>(column - 1), row.size()) : 0;
  const size_t end =
      endColumn > column ? std::min(static_cast<size_t>(endColumn - 1), row.size()) : at;
  size_t from = 0;
  // Only a long row whose column lies past half the window shifts: were kQuotedBytes 200, a
  // 500-byte row with column 301 gives at 300, from 200 and to 400, so the caret sits mid-window;
  // the second bound keeps the window inside the row.
  if (row.size() > kQuotedBytes && at > kQuotedBytes / 2) {
    from = std::min(at - kQuotedBytes / 2, row.size() - kQuotedBytes);
  }
  const size_t to = std::min(row.size(), from + kQuotedBytes);
  QuotedRow q;
  if (from > 0) q.text = kCut;
  // appendShown returns how many row bytes it consumed, and what it appends can be longer (an
  // escape), so caret and underlineEnd take the text offset of the last piece starting at or
  // before at and end; cutting the row at to keeps pieces inside the window.
  for (size_t i = from; i < to;) {
    if (i <= at) q.caret = q.text.size();
    if (i <= end) q.underlineEnd = q.text.size();
    i += appendShown(q.text, row.substr(0, to), i, true);
  }
  // A column at or past the window's end puts the mark at the end of the text, before any trailing
  // cut mark.
  if (at >= to) q.caret = q.text.size();
  if (end >= to) q.underlineEnd = q.text.size();
  if (at < from) q.caret = 0;
  q.underlineEnd = std::max(q.underlineEnd, q.caret);
  if (to < row.size()) q.text += kCut;
  return q;
}

void printDiagnostic(const Diagnostic& d, const std::vector<SourceText>& texts, std::ostream& out) {
  const PlacedText at = place(d.place, texts);
  printPlace(at, out);
  // The level, a colon and the message, as the problem matchers of editors read them; the code
  // stands in the last brackets, as compilers give a warning's option.
  out << levelName(d.level) << ": " << d.message;
  // Only numbered diagnostics get the detail and the position/cell bracket; a warning ends with
  // its -W option instead, as -Werror,-W when raised to error level.
  if (d.warning == nullptr) {
    if (!d.detail.empty()) out << ": " << d.detail;
    if (d.position || d.cell) {
      out << " [";
      if (d.position) out << "at " << *d.position << " m";
      if (d.position && d.cell) out << ", ";
      if (d.cell) out << "cell " << *d.cell;
      out << "]";
    }
  }
  if (d.afterFirst) out << " (found after the first fault)";
  if (d.warning != nullptr) {
    out << " [" << (d.level == Level::Error ? "-Werror,-W" : "-W") << d.warning << "]";
  } else {
    out << " [" << (d.code.empty() ? errorCode(d.number) : d.code) << "]";
  }
  out << "\n";
  printRow(at, out);
  for (const FixIt& f : d.fixIts) printFixIt(f, texts, out);
  for (const Note& n : d.notes) {
    const PlacedText noteAt = place(n.place, texts);
    printPlace(noteAt, out);
    out << levelName(Level::Note) << ": " << n.message << "\n";
    printRow(noteAt, out);
  }
}

void printDiagnostics(const DiagnosticsEngine& diags, const std::vector<SourceText>& texts,
                      std::ostream& out) {
  auto beyondTheModel = [](const Diagnostic& d) {
    return isFault(d) && d.number == err::OutOfRange;
  };
  // Counted first so the note after the first one can give the rest: four out-of-range faults
  // print the first and a note of 3 more rows, while all other diagnostics print in order.
  const size_t beyond = static_cast<size_t>(
      std::count_if(diags.listed().begin(), diags.listed().end(), beyondTheModel));
  bool firstBeyond = true;
  for (const Diagnostic& d : diags.listed()) {
    if (!beyondTheModel(d)) {
      printDiagnostic(d, texts, out);
    } else if (firstBeyond) {
      firstBeyond = false;
      printDiagnostic(d, texts, out);
      if (beyond > 1) {
        out << "scenario-compactor: note: " << beyond - 1 << " more row"
            << (beyond == 2 ? " lies" : "s lie")
            << " beyond the end of the model, each an error 15 of the same cause; they are not "
               "listed here (--json lists every one)\n";
      }
    }
  }
}

void printUnlisted(const DiagnosticsEngine& diags, std::ostream& out) {
  if (diags.unlistedFaults() == 0 && diags.unlistedWarnings() == 0) return;
  out << "scenario-compactor: " << diags.unlistedFaults() << " more faults and "
      << diags.unlistedWarnings() << " more warnings were found and are not listed\n";
}

nlohmann::json diagnosticJson(const Diagnostic& d, const std::vector<SourceText>& texts) {
  nlohmann::json j;
  j["severity"] = levelName(d.level);
  if (d.warning != nullptr) {
    j["warning"] = d.warning;
  } else {
    j["number"] = d.number;
  }
  // An explicit code wins, then the warning's code, then the number's. Unlike the text form, JSON
  // keeps detail, position and cell for warnings too.
  j["code"] = !d.code.empty()        ? d.code
              : d.warning != nullptr ? warningCode(d.warning)
                                     : errorCode(d.number);
  j["message"] = d.message;
  placeJson(place(d.place, texts), j);
  j["position"] = d.position ? nlohmann::json(*d.position) : nlohmann::json();
  j["cell"] = d.cell ? nlohmann::json(*d.cell) : nlohmann::json();
  j["detail"] = d.detail;
  j["afterFirst"] = d.afterFirst;
  j["notes"] = nlohmann::json::array();
  for (const Note& n : d.notes) {
    nlohmann::json note;
    note["message"] = n.message;
    placeJson(place(n.place, texts), note);
    j["notes"].push_back(note);
  }
  j["fixIts"] = nlohmann::json::array();
  for (const FixIt& f : d.fixIts) {
    nlohmann::json fix;
    placeJson(place(f.range, texts), fix);
    fix["replacement"] = f.replacement;
    j["fixIts"].push_back(fix);
  }
  return j;
}

}  // namespace sc
