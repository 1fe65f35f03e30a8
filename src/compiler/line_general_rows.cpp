#include "compiler/line_general_rows.h"

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compiler/keywords.h"
#include "compiler/line_format.h"
#include "model/rules.h"

namespace sc {
namespace {

// The shortest length whose model still has cell 1 (lastCell 1) and plan row 1: a model more
// than half a cell long (-6974 m).
constexpr int32_t kMinRouteLength = kMetresPerCell / 2 + 1 - kModelBeyondRoute;

// A section header ends the general rows: it holds "[" and "]" and does not begin with "-".
bool isSectionHeader(const std::string& field) {
  if (!containsText(field, "[") || !containsText(field, "]")) return false;
  size_t first = field.find_first_not_of(' ');
  return first == std::string::npos || field[first] != '-';
}

// A general row's test holds for the field.
bool isGeneralKeyword(const std::string& f) {
  return format::lineFormat().recognises(f, format::isGeneralRow);
}

class GeneralSection {
 public:
  explicit GeneralSection(SourceReader& in) : in_(in), b_(in.b), s_(in.s), field_(in.field) {}

  // The cells of the last length row are made when the section ends, however it ends.
  Next read() {
    Next next = Next::Continue;
    try {
      next = readSection();
    } catch (...) {
      makeCells();
      throw;
    }
    makeCells();
    return next;
  }

 private:
  Next readSection() {
    if (findHeader() == Next::Stopped) return Next::Stopped;
    if (readRows() == Next::Stopped) return Next::Stopped;
    try {
      progressive_ordina(b_.records);
    } catch (const PlatformFailure& f) {
      s_.fail(f.what());
    }
    return Next::Continue;
  }

  void makeCells() {
    if (cellsOf_) b_.track.createCells(*std::exchange(cellsOf_, std::nullopt));
  }

  Next findHeader() {
    for (;;) {
      if (s_.atEnd()) return in_.stopReading(err::NoGeneralSection);  // a text with no character
      in_.readKeyword();
      if (s_.atEnd()) return in_.stopReading(err::NoGeneralSection);
      if (containsText(field_, format::lineFormat().header(format::LineSection::General))) {
        generalPlace_ = in_.rowPlace;
        return Next::Continue;
      }
    }
  }

  Next readRows() {
    const Next next = readEachRow();
    if (next == Next::Continue) warnMissingRows();
    return next;
  }

  // The general rows the section does not have (the length row's absence is a failure of its
  // own, when the cells are needed).
  void warnMissingRows() {
    const format::LineFormat& line = format::lineFormat();
    for (const format::LineFormat::Row& row : line.rows) {
      if (!format::isGeneralRow(row) || row.kind == format::LineRow::Length ||
          seen_[static_cast<size_t>(row.kind)]) {
        continue;
      }
      warnMissingRow(b_, row.keyword(), valueNames(row), line.name, generalPlace_);
    }
  }

  Next readEachRow() {
    for (;;) {
      if (s_.atEnd()) return Next::Continue;
      in_.readKeyword();
      if (s_.atEnd()) return Next::Continue;
      // These reads do not look for the end of the text: reading past it is a failure.
      for (int i = 0; i < format::kGeneralHyphenReads; ++i) {
        if (containsExact(field_, "-")) in_.readKeyword();
      }
      const bool matched = isGeneralKeyword(field_);
      watchHiddenKeyword(in_.watch, b_, s_, field_, format::lineFormat(), format::isGeneralRow,
                         format::readsAlike);
      if (readRow() == Next::Stopped) return Next::Stopped;
      in_.watch.field(b_, s_, field_, matched);
      if (isSectionHeader(field_)) return Next::Continue;
    }
  }

  // Every general test that holds is applied, in the table's order; each reads its own values.
  Next readRow() {
    const format::LineFormat& line = format::lineFormat();
    for (format::LineRow kind : line.tried) {
      const format::LineFormat::Row& row = line.row(kind);
      if (!format::isGeneralRow(row) || !row.test.matches(field_)) continue;
      seen_[static_cast<size_t>(kind)] = true;
      in_.rowRule(row.keyword(), row.values.size(),
                  !row.values.empty() && row.values.back().kind == format::ValueKind::Text);
      if (Next next = applyRow(kind); next != Next::Continue) return next;
    }
    in_.rowEnd();
    return Next::Continue;
  }

  Next applyRow(format::LineRow kind) {
    using format::LineRow;
    switch (kind) {
      case LineRow::Length:
        return readLength();
      case LineRow::KmThree:
        return readKmReference(kRecordKmThree);
      case LineRow::KmTwo:
        return readKmReference(kRecordKmTwo);
      case LineRow::KmOne:
        return readKmReference(kRecordKmOne);
      case LineRow::BackgroundOne:
        return readBackground(b_.records.backgroundOne());
      case LineRow::BackgroundTwo:
        return readBackground(b_.records.backgroundTwo());
      case LineRow::BackgroundThree:
        return readBackground(b_.records.backgroundThree());
      case LineRow::Repetition:
        return readRepetition();
      case LineRow::Gradient:
      case LineRow::Curve:
      case LineRow::Mountain:
      case LineRow::SpeedBoard:
      case LineRow::IndicationBoard:
        break;  // item rows: read after the general section
    }
    return Next::Continue;
  }

  Next readLength() {
    const SourcePlace lengthRow = in_.rowPlace;
    int32_t length = s_.readNumber();
    if (length > kMaxRouteLength) return in_.stopReading(err::RouteTooLong);
    if (length < kMinRouteLength) {
      s_.fail("the length " + std::to_string(length) + " leaves the model without cell 1");
    }
    if (firstLengthRow_) {
      b_.diags.warn({.warning = warn::RepeatedLength,
                     .place = lengthRow,
                     .message = "a second length row: the cells are made anew and what the first "
                                "one made is discarded",
                     .notes = {Note{"the first length row", *firstLengthRow_}}});
    } else {
      firstLengthRow_ = lengthRow;
    }
    b_.origins.clear();
    b_.lengthRow = s_.place();
    b_.records.routeLength() = length;
    // Every length row creates the cells anew, all zero. No general row writes a cell, so
    // the cells are made once, for the last of them, when the section ends (read); the plan
    // table, empty until the item rows, once when the items begin. A text repeating the row
    // millions of times costs no more than one row.
    cellsOf_ = length;
    return Next::Continue;
  }

  Next readKmReference(int index) {
    ScenarioRecord& r = b_.records[index];
    r.start = s_.readNumber();
    r.end = s_.readNumber();
    r.position = s_.readNumber();
    return Next::Continue;
  }

  Next readBackground(int32_t& background) {
    background = s_.readNumber();
    return Next::Continue;
  }

  Next readRepetition() {
    b_.records.repetitionStart() = s_.readNumber();
    const SourcePlace start = s_.place();
    b_.records.repetitionEnd() = s_.readNumber();
    const SourcePlace end = s_.place();
    if (b_.records.repetitionStart() % kMetresPerCell != 0)
      return in_.valueFault(err::RepetitionStart, start);
    if (b_.records.repetitionEnd() % kMetresPerCell != 0)
      return in_.valueFault(err::RepetitionEnd, end);
    const std::optional<int32_t> codes = format::repetitionCodes(field_);
    if (!codes) return in_.rowFault(err::RepetitionCodes);
    b_.records.repetitionCodes() = *codes;
    if (b_.records.repetitionEnd() == 0) b_.records.repetitionCodes() = 0;
    return Next::Continue;
  }

  SourceReader& in_;
  Build& b_;
  FieldStream& s_;
  const std::string& field_;  // the current keyword
  std::optional<SourcePlace> firstLengthRow_;
  SourcePlace generalPlace_;
  std::vector<bool> seen_ = std::vector<bool>(format::lineFormat().rows.size());
  std::optional<int32_t> cellsOf_;  // the length of the cells still to be made
};

}  // namespace

Next readLineGeneralSection(SourceReader& in) {
  return GeneralSection(in).read();
}

void progressive_ordina(RecordTable& records) {
  struct KmReference {
    int32_t start = 0;
    int32_t end = 0;
    int32_t position = 0;
  };
  auto get = [&records](int index) {
    const ScenarioRecord& r = records[index];
    return KmReference{r.start, r.end, r.position};
  };
  const KmReference t = get(kRecordKmThree);
  const KmReference d = get(kRecordKmTwo);
  const KmReference u = get(kRecordKmOne);
  const KmReference zero{};

  KmReference order[3] = {zero, zero, zero};
  const int64_t sum = static_cast<int64_t>(t.start) + d.start + u.start;
  if (sum != 0) {
    // The greatest start goes first; ties between the other two: after T, U before D; after
    // D, U before T; after U, D before T. A greatest start held twice clears all three.
    if (t.start > d.start && t.start > u.start) {
      order[0] = t;
      order[1] = d.start > u.start ? d : u;
      order[2] = d.start > u.start ? u : d;
    } else if (d.start > t.start && d.start > u.start) {
      order[0] = d;
      order[1] = t.start > u.start ? t : u;
      order[2] = t.start > u.start ? u : t;
    } else if (u.start > t.start && u.start > d.start) {
      order[0] = u;
      order[1] = t.start > d.start ? t : d;
      order[2] = t.start > d.start ? d : t;
    }
  } else {
    if (t.end > 0) order[0] = t, order[1] = d, order[2] = u;
    if (d.end > 0) order[0] = d, order[1] = t, order[2] = u;
    if (u.end > 0) order[0] = u, order[1] = d, order[2] = t;
  }

  for (int i = 0; i < 3; ++i) {
    KmReference& k = order[i];
    if (k.position == 1) {
      int64_t end = static_cast<int64_t>(k.end) + kKmReferenceBonus;
      if (end > std::numeric_limits<int32_t>::max()) {
        throw PlatformFailure("the kilometre reference end " + std::to_string(k.end) +
                                  " + 100 does not fit its 32-bit field",
                              SourcePlace{});
      }
      k.end = static_cast<int32_t>(end);
    }
    ScenarioRecord& r = records[kRecordKmThree + i];
    r.start = k.start;
    r.end = k.end;
    r.position = k.position;
  }
}

}  // namespace sc
