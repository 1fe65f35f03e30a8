/*
 * Gives the editor a line-by-line reading of a source text. Each compiler format table is
 * flattened once into a static TextView. textRows then walks the text, taking the section from
 * each header line and reading each line's first field with the compiler's FieldStream. It picks
 * the row kind with kindOf, in the table's order of trial, and cuts as many values as that kind
 * lists and the line holds. fieldAt is a lighter cut around a column, without the field stream.
 */
#include "lsp/text_rows.h"

#include <algorithm>

#include "compiler/field_stream.h"
#include "compiler/line_format.h"
#include "compiler/platform_failure.h"
#include "compiler/train_format.h"
#include "lsp/document.h"

namespace sc::lsp {
namespace {

template <class Kind, class Section>
TextView viewOf(TextKind kind, const format::TextFormat<Kind, Section>& f) {
  TextView v{kind, f.name, f.headers, {}, {}, {}, {}};
  for (const auto& r : f.rows) {
    v.rows.push_back({r.keyword(), r.spellings, r.values, static_cast<size_t>(r.section), r.cell,
                      r.anchor, r.what, r.lands});
    // Section{} is the value-initialised section, the first one. Only line rows there are marked
    // general; train rows never are.
    v.general.push_back(kind == TextKind::Line && r.section == Section{});
    v.onlyWithPlan.push_back(r.onlyWithPlan);
  }
  for (Kind k : f.tried) v.tried.push_back(static_cast<size_t>(k));
  return v;
}

template <class Kind, class Section>
bool matches(const format::TextFormat<Kind, Section>& f, size_t kind, std::string_view field) {
  return f.rows[kind].test.matches(field);
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

const TextView& textView(TextKind kind) {
  static const TextView line = viewOf(TextKind::Line, format::lineFormat());
  static const TextView train = viewOf(TextKind::Train, format::trainFormat());
  return kind == TextKind::Line ? line : train;
}

std::optional<size_t> TextView::kindOf(std::string_view keyword,
                                       std::optional<size_t> section) const {
  if (!section) return std::nullopt;  // nothing is read before the general section's header
  // The first kind in trial order whose test matches wins. In a line text, section 2 skips a
  // general row even when its keyword matches, and section 0 skips every other row.
  for (size_t k : tried) {
    // The line reader takes the general rows in the general section only, the others after it.
    if (kind == TextKind::Line && general[k] != (*section == 0)) continue;
    const bool holds = kind == TextKind::Line ? matches(format::lineFormat(), k, keyword)
                                              : matches(format::trainFormat(), k, keyword);
    if (holds) return k;
  }
  return std::nullopt;
}

std::optional<size_t> TextView::headerOf(std::string_view line) const {
  while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
  for (size_t i = 0; i < headers.size(); ++i) {
    if (lowerCodePage(line) == headers[i]) return i;
  }
  return std::nullopt;
}

std::vector<TextRow> textRows(TextKind kind, std::string_view bytes) {
  const TextView& view = textView(kind);
  const LineIndex index(bytes);
  std::vector<TextRow> rows;
  rows.reserve(index.lineCount());
  // Empty until the first header, so lines above it get a section but no kind.
  std::optional<size_t> section;
  for (size_t n = 0; n < index.lineCount(); ++n) {
    std::string_view line = index.line(bytes, n);
    TextRow row;
    row.line = static_cast<int32_t>(n);
    if (auto h = view.headerOf(line)) {
      // A header line opens its section and holds no fields.
      section = *h;
      row.header = h;
      row.section = section;
      rows.push_back(std::move(row));
      continue;
    }
    row.section = section;
    if (std::all_of(line.begin(), line.end(), isBlank)) {
      rows.push_back(std::move(row));
      continue;
    }
    // The line alone, read by the field stream: its first field, then the values of its kind.
    FieldStream s({}, std::string(line));
    auto field = [&s] {
      // The field stream counts columns from 1; subtracting 1 gives the 0-based byte columns of
      // Field.
      return Field{s.place().column - 1,
                   s.place().column - 1 + static_cast<int32_t>(s.current().size()), s.current()};
    };
    s.readText();
    row.keyword = field();
    row.kind = view.kindOf(row.keyword.text, section);
    for (size_t i = 0; i < line.size(); ++i) {
      // Commas inside the keyword are not recorded.
      if (line[i] == ',' && static_cast<int32_t>(i) >= row.keyword.end) {
        row.commas.push_back(static_cast<int32_t>(i));
      }
    }
    if (row.kind) {
      for (const format::ValueFormat& v : view.rows[*row.kind].values) {
        // A line may hold fewer values than its kind lists; the list then stops short.
        if (s.atEnd()) break;
        try {
          if (v.kind == format::ValueKind::Text) {
            s.readText();
          } else {
            s.readNumber();
          }
        } catch (const PlatformFailure&) {
          // A field that holds no number still has its place.
        }
        // The value is recorded even when the number read failed, at the stream's current place,
        // so later values keep their positions.
        row.values.push_back(field());
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

Field fieldAt(std::string_view line, int32_t column) {
  // A column of 0 or less starts at byte 0. A column past the end gives an empty field at the line
  // end.
  const size_t begin = std::min(line.size(), static_cast<size_t>(std::max(column - 1, 0)));
  size_t end = begin;
  while (end < line.size() && line[end] != ',') ++end;
  while (end > begin && isBlank(line[end - 1])) --end;
  std::string_view f = line.substr(begin, end - begin);
  // For the line "12 ab, x" at column 1, the cut stops at the comma, giving "12 ab". It starts
  // with a digit, so it ends at the blank, giving "12" with begin 0 and end 2.
  if (!f.empty() && (f[0] == '-' || f[0] == '+' || (f[0] >= '0' && f[0] <= '9'))) {
    size_t blank = f.find_first_of(" \t");
    if (blank != std::string_view::npos) f = f.substr(0, blank);
  }
  return {static_cast<int32_t>(begin), static_cast<int32_t>(begin + f.size()), std::string(f)};
}

}  // namespace sc::lsp
