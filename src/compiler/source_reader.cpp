/*
 * Implements what the two readers share. It reads each row's keyword from the field stream and
 * collects the places of the values the stream reports through the listener calls. It turns
 * leftovers on a row's line, rows that run on into the next line, and text after a number into
 * warnings. The fault methods record errors at the row's place; a reading that stops also removes
 * its source text. A platform failure is recorded as error 25.
 */
#include "compiler/source_reader.h"

#include <algorithm>
#include <utility>

namespace sc {
namespace {

std::string valueCount(size_t n) {
  return std::to_string(n) + (n == 1 ? " value" : " values");
}

}  // namespace

SourceReader::SourceReader(Build& build, std::filesystem::path path, std::string content,
                           RowWatch rowWatch)
    : b(build),
      file(std::move(path)),
      s(file.filename().string(), std::move(content)),
      watch(rowWatch) {
  s.setListener(this);
}

// Ends the previous row before reading, then clears every per-row state, so the rules, value
// places and warnings of the earlier row do not carry over. beginRow opens the new row only after
// the keyword's place is taken.
const std::string& SourceReader::readKeyword() {
  s.endRow();
  field = s.readText();
  rowPlace = s.place();
  values_.clear();
  ruleBase_ = 0;
  rowKeyword_ = nullptr;
  rowValues_ = 0;
  textLast_ = false;
  textAfterNumber_.reset();
  s.beginRow();
  return field;
}

// The first rule read names the row, and the counts of its rules add up: a rule of 2 values
// followed by one of 3 gives a row of 5. ruleBase_ marks where this rule's value places begin, so
// value(0) is this rule's first value.
void SourceReader::rowRule(const char* keyword, size_t values, bool textLast) {
  rowKeyword_ = rowKeyword_ == nullptr ? keyword : rowKeyword_;
  rowValues_ += values;
  textLast_ = textLast;
  ruleBase_ = values_.size();
}

SourcePlace SourceReader::value(size_t i) const {
  return ruleBase_ + i < values_.size() ? values_[ruleBase_ + i] : rowPlace;
}

// Only a row that some rule read, and whose reading did not run on into the next line, is checked
// for leftovers. Whatever remains on its line is warned of, unless it starts exactly where a
// text-after-number warning already stands, so the same bytes are not told twice.
void SourceReader::rowEnd() {
  if (rowKeyword_ != nullptr && !s.rowRanOn()) {
    std::optional<FieldStream::Rest> rest = s.restOfLine();
    if (rest && textAfterNumber_ && rest->place.line == textAfterNumber_->line &&
        rest->place.column == textAfterNumber_->column) {
      rest.reset();  // told as text after the number
    }
    if (rest) {
      b.diags.warn({.warning = warn::ValueCount,
                    .place = rest->place,
                    .message = "a '" + std::string(rowKeyword_) + "' row takes " +
                               valueCount(rowValues_) + "; '" + std::string(rest->bytes) +
                               "' after them is passed over as fields of their own" +
                               (textLast_ ? " (a text value ends at the next comma)" : "")});
    }
  }
  s.endRow();
}

void SourceReader::valueRead(const SourcePlace& place) {
  values_.push_back(place);
}

// With no rule read yet there is nothing to note. A row with some values on its line is warned of
// at its last value; with none, the keyword's own warning or the later failure tells it. The note
// is returned either way, for the failure the run-on reading may raise.
std::optional<Note> SourceReader::rowRunsOn(const SourcePlace& lastOnRow, int32_t valuesOnRow) {
  if (rowKeyword_ == nullptr) return std::nullopt;
  const std::string kind = rowKeyword_;
  // A line that holds the keyword alone is told by the keyword's own warning (a comment, a
  // header), or by the failure the reading runs into, with the note below.
  if (valuesOnRow > 0) {
    b.diags.warn({.warning = warn::ValueCount,
                  .place = lastOnRow,
                  .message = "a '" + kind + "' row takes " + valueCount(rowValues_) +
                             "; this one has " + std::to_string(valuesOnRow) +
                             ", so its reading runs on into the next line and takes its fields " +
                             "as the rest"});
  }
  return Note{"the '" + kind + "' row of line " + std::to_string(lastOnRow.line) + " has " +
                  std::to_string(valuesOnRow) + " of its " + std::to_string(rowValues_) +
                  " values; its reading ran on into the next line",
              lastOnRow};
}

void SourceReader::textAfterNumber(const SourcePlace& number, const SourcePlace& text,
                                   std::string_view bytes) {
  // Remembered so that rowEnd does not warn again of the same text.
  textAfterNumber_ = text;
  std::string msg = "text '" + std::string(bytes) + "' after the number " + s.current() +
                    ": the number is read alone, and '" + std::string(bytes) +
                    "' as the next field; values are whole numbers without units";
  std::vector<FixIt> fix;
  // Kilometres where the texts count metres: the same length in metres.
  const std::string& digits = s.current();
  // A fix is offered only for "km" after one to six digits; it replaces number and text together.
  // For example, 12 followed by km becomes 12000.
  if (lowerCodePage(bytes) == "km" && !digits.empty() && digits.size() <= 6 &&
      std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const std::string metres = std::to_string(std::stoll(digits) * 1000);
    msg += "; in metres, " + digits + " km is " + metres;
    SourcePlace both = number;
    both.endColumn = text.endColumn;
    fix.push_back({both, metres});
  }
  b.diags.warn(
      {.warning = warn::TextAfterNumber, .place = text, .message = msg, .fixIts = std::move(fix)});
}

Next SourceReader::stopReading() {
  b.sources->remove(file);
  return Next::Stopped;
}

// The text is removed before the fault is recorded at the row's keyword.
Next SourceReader::stopReading(int32_t number, std::optional<int32_t> position) {
  b.sources->remove(file);
  b.diags.fault({.number = number, .place = rowPlace, .position = position});
  return Next::Stopped;
}

// Without recovery the first fault stops the reading; with recovery it is recorded and the caller
// goes on.
Next SourceReader::rowFault(int32_t number, std::optional<int32_t> position) {
  if (!b.recovery) return stopReading(number, position);
  b.diags.fault({.number = number, .place = rowPlace, .position = position});
  return Next::Continue;
}

Next SourceReader::valueFault(int32_t number, const SourcePlace& value) {
  // rowPlace stays moved until the next keyword, so later faults of this row are also placed at
  // this value.
  rowPlace = value;
  return rowFault(number);
}

// A row that fails passesRangeTest gets false and nothing recorded; the caller reports it through
// outOfRangeFault. A position past routeLength but still inside the model passes, with a warning
// at the current rule's first value.
bool SourceReader::rangeTest(int64_t p, int32_t margin) {
  if (!passesRangeTest(p, b.track.lastCell, margin)) return false;
  const int32_t length = b.track.routeLength;
  if (p > length) {
    b.diags.warn({.warning = warn::BeyondLength,
                  .place = value(0),
                  .message = "position " + std::to_string(p) +
                             " m lies beyond the line's length of " + std::to_string(length) +
                             " m, in the " + std::to_string(kModelBeyondRoute) +
                             " m the model runs on past it; the simulator's line ends before it",
                  .notes = {Note{"the line's length", b.lengthRow}}});
  }
  return true;
}

void SourceReader::outOfRangeFault(int32_t p, int32_t margin) {
  const int32_t lastCell = b.track.lastCell;
  // The last position a row may stand at is lastCell times kMetresPerCell less the margin. The
  // margin also chooses whether the note speaks of a row or of a station row.
  const int64_t lastPassing = int64_t{lastCell} * kMetresPerCell - margin;
  std::vector<Note> notes;
  notes.push_back(Note{"the model ends at cell " + std::to_string(lastCell) + " (" +
                           std::to_string(int64_t{lastCell} * kMetresPerCell) +
                           " m): the line's length of " + std::to_string(b.track.routeLength) +
                           " m and " + std::to_string(kModelBeyondRoute) + " m beyond it; a " +
                           (margin == kRowRangeMargin ? "row" : "station row") +
                           " may stand up to " + std::to_string(lastPassing) + " m",
                       b.lengthRow});
  b.diags.fault({.number = err::OutOfRange, .place = rowPlace, .position = p, .notes = notes});
}

void SourceReader::failRow(const std::string& what) const {
  throw PlatformFailure(what, rowPlace);
}

void SourceReader::requireCell(int64_t cell, const char* what) const {
  sc::requireCell(b.track.trackCells, cell, what, rowPlace);
}

// A failure raised with no file in its place is put at the current row.
void SourceReader::recordPlatformFailure(const PlatformFailure& f) {
  b.diags.fault({.number = err::PlatformFailure,
                 .place = f.place().file.empty() ? rowPlace : f.place(),
                 .detail = f.what(),
                 .notes = f.notes()});
}

}  // namespace sc
