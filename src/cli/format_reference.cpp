#include "cli/format_reference.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <span>
#include <vector>

#include "compiler/error_examples.h"
#include "compiler/errors.h"
#include "compiler/field_stream.h"
#include "compiler/keywords.h"
#include "driver/exit_status.h"
#include "model/packing.h"
#include "model/rules.h"
#include "model/shown_text.h"
#include "sources/writers.h"

namespace sc {
namespace {

using format::Into;
using format::RowInfo;
using format::Text;
using format::ValueFormat;

std::string num(int64_t v) {
  return std::to_string(v);
}

std::string code(std::string_view s) {
  return "`" + std::string(s) + "`";
}

// A place in a Markdown table: "|" would end the cell.
std::string cell(std::string_view s) {
  std::string out;
  for (char c : s) out += c == '|' ? std::string("\\|") : std::string(1, c);
  return out;
}

std::string anchorLine(std::string_view anchor) {
  return "<a id=\"" + std::string(anchor) + "\"></a>\n\n";
}

std::string link(std::string_view text, std::string_view anchor) {
  return "[" + std::string(text) + "](#" + std::string(anchor) + ")";
}

std::span<const char* const> builtInText(Text text) {
  return text == Text::Line ? lineDescriptionText() : trainDescriptionText();
}

// The first field of a row: up to its first comma, blanks around it dropped.
std::string firstField(std::string_view line) {
  std::string_view f = line.substr(0, line.find(','));
  while (!f.empty() && (f.front() == ' ' || f.front() == '\t')) f.remove_prefix(1);
  while (!f.empty() && (f.back() == ' ' || f.back() == '\t')) f.remove_suffix(1);
  return std::string(f);
}

bool startsRow(const RowInfo& row, std::string_view line) {
  const std::string f = firstField(line);
  if (f.empty() || f.front() == '[') return false;
  return format::rowFor(row.text, f, row.general ? format::Part::General : format::Part::Items) ==
         &row;
}

// A row of the kind as the built-in texts write it; else one of the error examples.
std::string exampleRow(const RowInfo& row, bool& builtIn) {
  builtIn = true;
  for (const char* line : builtInText(row.text)) {
    if (startsRow(row, line)) return line;
  }
  builtIn = false;
  for (const ErrorExample& e : errorExamples()) {
    std::string_view rows = e.rows;
    while (!rows.empty()) {
      const std::string_view line = rows.substr(0, rows.find('\n'));
      if (e.text == row.text && startsRow(row, line)) return std::string(line);
      rows.remove_prefix(std::min(rows.size(), line.size() + 1));
    }
  }
  return "";
}

std::string ordinal(size_t n) {
  const char* suffix = n % 10 == 1 && n % 100 != 11   ? "st"
                       : n % 10 == 2 && n % 100 != 12 ? "nd"
                       : n % 10 == 3 && n % 100 != 13 ? "rd"
                                                      : "th";
  return num(static_cast<int64_t>(n)) + suffix;
}

std::string testWords(const format::KeywordTest& t) {
  std::string out = "holds " + code(t.first);
  if (!t.second.empty()) out += " and " + code(t.second);
  out += t.compare == format::Compare::Text ? " (letter case ignored)" : " (letter case respected)";
  return out;
}

std::string rangeWords(const ValueFormat& v) {
  if (v.kind == format::ValueKind::Text) {
    return std::string("up to ") + num(FieldStream::kMaxTextBytes) + " bytes" +
           (*v.rangeNote ? std::string("; ") + v.rangeNote : "");
  }
  const int64_t lo = std::numeric_limits<int32_t>::min();
  const int64_t hi = std::numeric_limits<int32_t>::max();
  std::string out;
  if (v.range.min == lo && v.range.max == hi) {
    out = "any";
  } else if (v.range.max == hi) {
    out = num(v.range.min) + " or more";
  } else if (v.range.min == lo) {
    out = "up to " + num(v.range.max);
  } else {
    out = num(v.range.min) + " to " + num(v.range.max);
  }
  if (v.range.multiple > 1) out += ", a multiple of " + num(v.range.multiple);
  if (*v.rangeNote) out += "; " + std::string(v.rangeNote);
  return out;
}

std::string targetWords(const ValueFormat& v) {
  const format::Target& t = v.target;
  std::string where;
  switch (t.into) {
    case Into::Nothing:
      return "nothing";
    case Into::Reading:
      return std::string("the reading: ") + t.how;
    case Into::Plan:
      return std::string("the plan: ") + t.how;
    case Into::Record:
      where = "record " + num(t.record) + " " + code(t.field);
      break;
    case Into::StationRecord:
      where = "the station's record, " + code(t.field);
      break;
    case Into::BoardText:
      where = "a board-text record, " + code(t.field);
      break;
    case Into::Cell:
      where = "cell " + code(t.field);
      break;
  }
  return where + " (" + format::widthName(v.stored) + "): " + t.how;
}

std::string rangeOfCodes(const format::CodeMeaning& c) {
  const int32_t lo = std::numeric_limits<int32_t>::min();
  const int32_t hi = std::numeric_limits<int32_t>::max();
  if (c.from == c.to) return num(c.from);
  if (c.from == lo) return num(c.to) + " or less";
  if (c.to == hi) return num(c.from) + " or more";
  return num(c.from) + " to " + num(c.to);
}

std::string keywordValueWords(const RowInfo& row) {
  std::string out;
  switch (row.keywordValue) {
    case format::KeywordValue::None:
      return "";
    case format::KeywordValue::CurveRate:
      out =
          "The keyword says the curve: \"d\" turns right (clockwise), \"s\" left; the first of "
          "these digits it holds gives the turn rate in radians per metre:\n\n"
          "| Digit | Rate |\n|---|---|\n";
      for (const CurveRate& r : kCurveRates) {
        std::string rate = std::to_string(r.rate);
        while (rate.size() > 1 && rate.back() == '0') rate.pop_back();
        out += std::string("| ") + r.digit + " | " + rate + " |\n";
      }
      return out + "\nA keyword with none of them is error " + link("103", "error-103") + ".\n\n";
    case format::KeywordValue::RepetitionCodes:
      out =
          "The keyword says the repetition system's count of codes, stored in record 86 "
          "`position`:\n\n";
      for (const char* s : row.spellings) {
        out += "- " + code(s) + ": " + num(format::repetitionCodes(s).value_or(0)) + " codes\n";
      }
      return out + "\nA \"4\" is looked for first, then a \"9\"; a keyword with neither is error " +
             link("5", "error-5") + ".\n\n";
  }
  return out;
}

std::string errorLinks(std::span<const int32_t> numbers) {
  std::string out;
  for (int32_t n : numbers) {
    out += "- " + link("error " + num(n), format::errorAnchor(n)) + ": " + errorMeaning(n) + "\n";
  }
  out += "- " + link("error 25", format::errorAnchor(err::PlatformFailure)) +
         ": a value missing before the text ends, a field with no whole number, or a value "
         "beyond the width it is read into\n";
  return out;
}

}  // namespace

std::string rowEntry(const RowInfo& row) {
  std::string out = anchorLine(row.anchor);
  out += "### " + code(format::rowTitle(row)) + "\n\n";
  std::string what = row.what;
  if (!what.empty()) what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
  out += what + ".\n\n";
  out += "- Text: the " + std::string(format::textName(row.text)) + ", section " +
         code(row.section) + ".\n";
  if (row.spellings.size() > 1) {
    out += "- Keywords:";
    for (size_t i = 0; i < row.spellings.size(); ++i) {
      out += std::string(i == 0 ? " " : ", ") + code(row.spellings[i]);
    }
    out += ".\n";
  }
  const auto tried = format::rowsOf(row.text);
  const size_t among = static_cast<size_t>(std::count_if(
      tried.begin(), tried.end(), [&row](const RowInfo& r) { return r.general == row.general; }));
  size_t place = 1;
  for (const RowInfo& r : tried) {
    if (r.general == row.general && r.triedAt < row.triedAt) ++place;
  }
  out += "- Recognised when a field read as a keyword " + testWords(row.test) + "; tried " +
         ordinal(place) + " of " + num(static_cast<int64_t>(among)) +
         (row.general ? " general" : "") + " tests.\n";
  if (row.onlyWithPlan) out += "- Read only when the plan is built (not with `--no-plan`).\n";
  out += "- Lands on: " + std::string(row.lands) + ".";
  if (row.cell != CellRule::None) out += " Cell rule: " + code(cellRuleName(row.cell)) + ".";
  out += "\n\n";

  bool builtIn = true;
  const std::string example = exampleRow(row, builtIn);
  if (!example.empty()) {
    out += builtIn ? "As the built-in texts write it:\n\n" : "For example:\n\n";
    out += "```\n" + example + "\n```\n\n";
  }

  out +=
      "| # | Value | Unit | Read as | Meaningful | Goes into | Meaning |\n"
      "|---|---|---|---|---|---|---|\n";
  for (size_t i = 0; i < row.values.size(); ++i) {
    const ValueFormat& v = row.values[i];
    out += "| " + num(static_cast<int64_t>(i + 1)) + " | " + code(v.name) + " | " +
           (*v.unit ? v.unit : "-") + " | " + format::widthName(v.read) + " | " +
           cell(rangeWords(v)) + " | " + cell(targetWords(v)) + " | " + cell(v.meaning) + " |\n";
  }
  out += "\n";
  for (const ValueFormat& v : row.values) {
    if (v.codes.empty()) continue;
    out += code(v.name) + ":\n\n";
    for (const format::CodeMeaning& c : v.codes)
      out += "- " + rangeOfCodes(c) + ": " + c.meaning + "\n";
    out += "\n";
  }
  out += keywordValueWords(row);
  out += "Errors:\n\n" + errorLinks(row.errors) + "\n";
  return out;
}

std::string errorEntry(int32_t number) {
  const ErrorInfo* e = errorInfo(number);
  if (e == nullptr) return "";
  std::string out = anchorLine(format::errorAnchor(number));
  out += "### Error " + num(number) + " (" + code(errorCode(number)) + "): " + e->meaning + "\n\n";
  out += "- Raised by: the " + std::string(raiserName(e->raiser)) + ".\n";
  out += std::string("- Records a position: ") + (e->recordsPosition ? "yes" : "no") + ".\n";
  if (e->cell != CellRule::None) out += "- Cell: " + code(cellRuleName(e->cell)) + ".\n";
  std::string rows;
  for (const RowInfo& r : format::allRows()) {
    if (std::find(r.errors.begin(), r.errors.end(), number) != r.errors.end()) {
      rows += std::string(rows.empty() ? "" : ", ") + link(code(r.keyword), r.anchor);
    }
  }
  if (!rows.empty()) out += "- Rows: " + rows + ".\n";
  out += "\n";
  if (const ErrorExample* x = errorExample(number)) {
    if (*x->rows) {
      out +=
          "For example, in an otherwise clean " + std::string(format::textName(x->text)) +
          (x->edit == ErrorExample::Edit::After ? ", after the line " : ", in place of the line ") +
          code(x->at) + ":\n\n```\n" + x->rows + "\n```\n\n";
    }
    std::string cause = x->cause;
    if (!cause.empty())
      cause[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(cause[0])));
    out += cause + ".\n\nTo mend it: " + x->mend + ".\n\n";
  }
  return out;
}

std::string warningEntry(std::string_view name) {
  const WarningInfo* w = warningInfo(name);
  if (w == nullptr) return "";
  std::string out = anchorLine(format::warningAnchor(name));
  out += "### `-W" + std::string(name) + "` (" + code(warningCode(name)) + ")\n\nWarns about " +
         w->meaning + ". " +
         (w->offByDefault ? "It is off unless asked for: `-W" + std::string(name) + "` or `-Wall`"
                          : "`-Wno-" + std::string(name) + "` silences it") +
         "; `--werror` makes it an error.\n\n";
  return out;
}

std::string formatReference() {
  std::string out =
      "# The scenario texts: a reference\n\n"
      "<!-- Printed by `scenario-compactor explain --all`; do not edit by hand. -->\n\n"
      "A scenario is written as two texts: the line description (`NAME_linea.txt`) and the "
      "train description (`NAME_T-.txt`, T the train number). This page gives every row of "
      "both, value by value: what it means, the values that are meaningful, where it goes in "
      "the compiled model and the errors it can raise. `scenario-compactor explain KEYWORD` "
      "and `scenario-compactor explain N` show one entry.\n\n";

  out += "## Contents\n\n- [Conventions](#conventions)\n- [The line description](#line)\n";
  for (const RowInfo& r : format::rowsOf(Text::Line)) {
    out += "  - " + link(code(format::rowTitle(r)), r.anchor) + "\n";
  }
  out += "- [The train description](#train)\n";
  for (const RowInfo& r : format::rowsOf(Text::Train)) {
    out += "  - " + link(code(format::rowTitle(r)), r.anchor) + "\n";
  }
  out += "- [Errors](#errors)\n- [Warnings](#warnings)\n\n";

  out += anchorLine("conventions") + "## Conventions\n\n";
  out +=
      "- **Bytes.** The texts are Windows-1252, one byte a character; `--input-encoding utf-8` "
      "converts UTF-8 texts first. A line ends with CR LF, a lone LF or a lone CR.\n"
      "- **Fields.** The readers read a text one comma-separated field at a time, not line by "
      "line. Blanks (spaces, tabs) before a field are skipped. A number field ends at a comma, a "
      "blank or a line end, and holds a whole decimal number of 32 bits with an optional sign; a "
      "text field runs to the next comma or line end, blanks around it dropped (at most " +
      num(FieldStream::kMaxTextBytes) +
      " bytes). The comma or line end after a field is taken with it.\n"
      "- **Rows.** A row is its keyword and then its values. The values are simply the next "
      "fields: a row with a value too few takes the first field of the next line as its last "
      "value, and a row with a value too many leaves the extra one to be read as a keyword, "
      "which matches nothing and is passed over. A text field (a board's text, a station's name) "
      "holds no comma: a comma ends it.\n"
      "- **Keywords.** A field is taken for a row when it *contains* the row's keyword test "
      "(a substring test, letter case ignored except where the entry says otherwise), so "
      "`lunghezza del percorso` is the length row, `curva d3` a curve and a comment line "
      "holding `segnale` a signal row. Every test that holds is applied, each reading its own "
      "values, in the order each text's table gives. A field holding a hyphen where a keyword "
      "is looked for is passed over (up to " +
      num(format::kHyphenSkips) + " in a row; in the line's general section, " +
      num(format::kGeneralHyphenReads) +
      " reads). A field that no test takes is passed over, with a warning when it starts a "
      "line.\n"
      "- **Sections.** A header is a name in square brackets on a line of its own. Each text "
      "is read from its first field holding `[generale]`. The line's general rows are read "
      "from there up to the next header; its other rows after it, whatever section they stand "
      "in. The train's rows are read anywhere after `[generale]`. The other headers serve the "
      "reader of the text, and rows after `[fine]` are still read.\n"
      "- **The end.** The last field of a text is never read: the texts end with an empty "
      "line after `[fine]`.\n"
      "- **Rows left out.** The records start cleared: a general row that is left out leaves "
      "its fields at 0 (a train of 0 coaches, a clock at 0:00:00). Without a length row no "
      "cell is made and nothing compiled is written.\n"
      "- **Positions** are whole metres from the start of the line. The model has one cell per " +
      num(kMetresPerCell) + " m: cell i stands for i × " + num(kMetresPerCell) +
      " m. A position becomes a cell by a division rounded half to even (22.5 gives 22, 23.5 "
      "gives 24): a point item (signal, board, slowdown) at p / " +
      num(kMetresPerCell) + " + 1, a reduction point at p / " + num(kMetresPerCell) +
      ", and a stretch value (gradient, speed, adhesion) holds from cell p / " +
      num(kMetresPerCell) +
      " up to the next row's cell.\n"
      "- **The model's tail.** The length row makes the cells 0 to lastCell = (length + " +
      num(kModelBeyondRoute) + ") / " + num(kMetresPerCell) +
      ": the model runs on beyond the line's end. A row at p is read only when (p + " +
      num(kRowRangeMargin) + ") / " + num(kMetresPerCell) + " (a station's p + " +
      num(kStationRangeMargin) + ") is not beyond lastCell; otherwise it is " +
      link("error 15", "error-15") +
      ".\n"
      "- **Widths.** A value is read as a 32-bit number unless its entry says a narrower "
      "width, which it must fit (else " +
      link("error 25", "error-25") +
      "). A value computed into a narrower field of the model keeps the low bits of that field: "
      "the *meaningful* range of each value is the one whose result the field holds as "
      "written.\n"
      "- **Faults.** A fault is recorded as an error number, and the reader that found it "
      "stops (the post-pass goes on); `check` lists every fault.\n\n";

  auto textPart = [&out](Text text, const char* anchor, const char* title) {
    out += anchorLine(anchor) + "## " + title + "\n\nIts sections, in order:";
    const auto rows = format::rowsOf(text);
    const auto headers = format::sectionHeaders(text);
    for (size_t i = 0; i < headers.size(); ++i) {
      out += std::string(i == 0 ? " " : ", ") + code(headers[i]);
    }
    out += ".\n\nThe order in which the reader tries the keyword tests:";
    std::vector<const RowInfo*> order;
    for (const RowInfo& r : rows) order.push_back(&r);
    std::sort(order.begin(), order.end(),
              [](const RowInfo* a, const RowInfo* b) { return a->triedAt < b->triedAt; });
    for (size_t i = 0; i < order.size(); ++i) {
      out += std::string(i == 0 ? " " : ", ") + link(code(order[i]->keyword), order[i]->anchor);
    }
    out += ".\n\n";
    for (const RowInfo& r : rows) out += rowEntry(r);
  };
  textPart(Text::Line, "line", "The line description");
  textPart(Text::Train, "train", "The train description");

  out += anchorLine("errors") + "## Errors\n\n" + errorTableMarkdown() + "\n";
  for (const ErrorInfo& e : errorTable()) out += errorEntry(e.number);

  out += anchorLine("warnings") + "## Warnings\n\n" + warningTableMarkdown() + "\n";
  for (const WarningInfo& w : warningTable()) out += warningEntry(w.name);
  while (out.size() > 1 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n') {
    out.pop_back();
  }
  return out;
}

std::optional<std::string> explainTopic(std::string_view topic) {
  std::string_view t = topic;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  if (t.empty()) return std::nullopt;

  std::string_view digits = t;
  if (digits.front() == 'E' || digits.front() == 'e') digits.remove_prefix(1);
  int32_t number = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (ec == std::errc() && end == digits.data() + digits.size()) {
    if (errorInfo(number) == nullptr) return std::nullopt;
    return errorEntry(number);
  }

  std::string_view warning = t;
  if (warning.substr(0, 2) == "-W") warning.remove_prefix(2);
  if (warning.substr(0, 2) == "W-") warning.remove_prefix(2);
  if (warning.substr(0, 8) == "warning-") warning.remove_prefix(8);
  if (warningInfo(warning) != nullptr) return warningEntry(warning);

  if (const RowInfo* r = format::rowByKeyword(t)) return rowEntry(*r);
  if (const RowInfo* r = format::rowByAnchor(t)) return rowEntry(*r);
  if (t.substr(0, 6) == "error-") return explainTopic(t.substr(6));
  // A field the readers would take for a row: the train's rows first, then the line's.
  for (Text text : {Text::Train, Text::Line}) {
    if (const RowInfo* r = format::rowFor(text, t)) return rowEntry(*r);
  }
  return std::nullopt;
}

int runExplain(const std::vector<std::string>& topic, bool all, std::ostream& out,
               std::ostream& err) {
  if (all) {
    out << formatReference();
  } else {
    std::string words;
    for (const std::string& w : topic) words += (words.empty() ? "" : " ") + w;
    const std::optional<std::string> entry = explainTopic(words);
    if (!entry) {
      err << "scenario-compactor: explain takes an error number, a row's keyword or a warning's "
             "name";
      if (!words.empty()) {
        err << "; \"" << displayText(words) << "\" is none of them";
        std::vector<const char*> keywords;
        for (const format::RowInfo& r : format::allRows()) keywords.push_back(r.keyword);
        if (auto near = closestKeyword(words, keywords)) err << "; did you mean '" << *near << "'?";
      }
      err << "\n";
      return kExitUsage;
    }
    // The anchors are for the page; a terminal shows the entry without them.
    std::string shown = *entry;
    if (shown.rfind("<a id=", 0) == 0) shown.erase(0, shown.find("\n\n") + 2);
    out << shown;
  }
  out.flush();
  return out ? kExitClean : kExitFileSystem;
}

}  // namespace sc
