#include "cli/diagnostics.h"

#include <algorithm>
#include <cstdio>

#include "compiler/field_stream.h"

namespace sc {
namespace {

constexpr size_t kQuotedBytes = 200;
constexpr const char* kCut = "...";

// A place in the author's files, with its row.
struct PlacedText {
  std::string file;  // the author's path, or empty
  int32_t line = 0;
  int32_t column = 0;
  std::string_view sourceLine;
};

PlacedText place(const SourcePlace& p, const std::vector<SourceText>& texts) {
  PlacedText out;
  for (const SourceText& t : texts) {
    if (t.label != p.file || p.file.empty()) continue;
    out.file = t.path.string();
    if (p.line > 0) {
      out.line = p.line;
      out.column = p.column;
      out.sourceLine = lineOfText(t.content, p.line);
    }
  }
  return out;
}

void printPlace(const PlacedText& at, std::ostream& out) {
  if (!at.file.empty()) {
    out << at.file;
    if (at.line > 0) out << ":" << at.line << ":" << at.column;
    out << ": ";
  } else {
    out << "scenario-compactor: ";
  }
}

void printRow(const PlacedText& at, std::ostream& out) {
  if (at.line <= 0) return;
  QuotedRow q = quoteRow(at.sourceLine, at.column);
  out << q.text << "\n";
  std::string caret;
  for (size_t i = 0; i < q.caret; ++i) caret += q.text[i] == '\t' ? '\t' : ' ';
  out << caret << "^\n";
}

void placeJson(const PlacedText& at, nlohmann::json& j) {
  j["file"] = at.file.empty() ? nlohmann::json() : nlohmann::json(at.file);
  j["line"] = at.line > 0 ? nlohmann::json(at.line) : nlohmann::json();
  j["column"] = at.line > 0 ? nlohmann::json(at.column) : nlohmann::json();
}

}  // namespace

QuotedRow quoteRow(std::string_view row, int32_t column) {
  const size_t at = column > 0 ? std::min(static_cast<size_t>(column - 1), row.size()) : 0;
  size_t from = 0;
  if (row.size() > kQuotedBytes && at > kQuotedBytes / 2) {
    from = std::min(at - kQuotedBytes / 2, row.size() - kQuotedBytes);
  }
  const size_t to = std::min(row.size(), from + kQuotedBytes);
  QuotedRow q;
  if (from > 0) q.text = kCut;
  for (size_t i = from; i < to; ++i) {
    if (i == at) q.caret = q.text.size();
    unsigned char c = static_cast<unsigned char>(row[i]);
    if ((c < 0x20 && c != '\t') || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      q.text += buf;
    } else {
      q.text += static_cast<char>(c);
    }
  }
  if (at >= to) q.caret = q.text.size();
  if (to < row.size()) q.text += kCut;
  return q;
}

void printDiagnostic(const Diagnostic& d, const std::vector<SourceText>& texts, std::ostream& out) {
  const PlacedText at = place(d.place, texts);
  printPlace(at, out);
  out << levelName(d.level);
  if (d.warning != nullptr) {
    out << ": " << d.message << " [" << (d.level == Level::Error ? "-Werror,-W" : "-W") << d.warning
        << "]";
  } else {
    out << " " << d.number << ": " << d.message;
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
  out << "\n";
  printRow(at, out);
  for (const Note& n : d.notes) {
    const PlacedText noteAt = place(n.place, texts);
    printPlace(noteAt, out);
    out << levelName(Level::Note) << ": " << n.message << "\n";
    printRow(noteAt, out);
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
  return j;
}

}  // namespace sc
