/*
 * Reads a source text one comma-separated field at a time and tracks the line number and the
 * offset where the current line starts, so every field and every failure carries its place.
 * readText and readNumber both go through beginField, which skips leading blanks and fixes where
 * the field starts. While a row is open, beginField also asks the listener whether the row has run
 * onto a later line. endField then sets the end column, and valueRead reports the value. A run-on
 * note found between beginRow and the next beginRow goes with every failure. LineIndex, lineOfText
 * and the case-folding search serve callers that look up lines or keywords afterwards.
 */
#include "compiler/field_stream.h"

#include <algorithm>
#include <array>
#include <limits>

#include "model/shown_text.h"

namespace sc {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
bool isLineEnd(char c) {
  return c == '\r' || c == '\n';
}

// No number field of a source text is longer; a longer one is refused before it is copied.
constexpr size_t kMaxNumberChars = 64;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isNumberStart(char c) {
  return isDigit(c) || c == '+' || c == '-';
}
// A number with a decimal point, "9.5": a number, but not a whole one.
bool isDecimal(std::string_view f) {
  if (!f.empty() && (f[0] == '+' || f[0] == '-')) f.remove_prefix(1);
  const size_t point = f.find('.');
  if (point == std::string_view::npos) return false;
  auto digits = [](std::string_view d) {
    return std::all_of(d.begin(), d.end(), [](char c) { return isDigit(c); });
  };
  // A leading sign is dropped first, so "-9.5" counts. The digits before the point may be none
  // (".5" holds), but those after it may not ("9." does not).
  return point + 1 < f.size() && digits(f.substr(0, point)) && digits(f.substr(point + 1));
}

// A field as a message shows it: escaped, cut after 40 bytes.
std::string shown(const std::string& field) {
  return displayText(field, 40);
}

}  // namespace

// Only the label is stored in the place; line and columns are filled in as fields are read.
FieldStream::FieldStream(std::string label, std::string content) : text_(std::move(content)) {
  place_.file = std::move(label);
}

void FieldStream::fail(const std::string& what) const {
  PlatformFailure failure(what, place_);
  // The run-on note is set by beginField when the row's values crossed a line, and it goes with
  // every failure until beginRow clears it.
  if (runOn_) failure.addNote(*runOn_);
  throw failure;
}

void FieldStream::beginRow() {
  // Values are counted only while they stand on this line. lastOnRow_ starts at the keyword's
  // place, so a row with no value on its line still has a place to point at.
  rowLine_ = place_.line;
  rowValues_ = 0;
  lastOnRow_ = place_;
  runOn_.reset();
}

void FieldStream::valueRead() {
  // rowLine_ 0 means no row is open: never begun, ended, or dropped because the listener gave no
  // run-on note. In that case nothing is counted or told.
  if (rowLine_ == 0) return;
  if (place_.line == rowLine_) {
    lastOnRow_ = place_;
    ++rowValues_;
  }
  // The listener hears of every value while the row is open, values on later lines included; only
  // the count and lastOnRow_ are kept to the keyword's line.
  if (listener_ != nullptr) listener_->valueRead(place_);
}

std::optional<FieldStream::Rest> FieldStream::restOfLine() const {
  // pos_ at a line start means the last read consumed the line end. At offset 0 nothing has been
  // read yet, so the first line is still searched.
  if (pos_ == lineStart_ && pos_ > 0) return std::nullopt;  // the last field ended its line
  size_t begin = pos_;
  while (begin < text_.size() && isBlank(text_[begin])) ++begin;
  size_t end = begin;
  while (end < text_.size() && !isLineEnd(text_[end])) ++end;
  while (end > begin && isBlank(text_[end - 1])) --end;
  if (end == begin) return std::nullopt;
  SourcePlace rest = place_;
  // Columns count from 1, and endColumn is one past the last byte: a rest "km" starting 3 bytes
  // into its line gives columns 4 to 6.
  rest.column = static_cast<int32_t>(begin - lineStart_) + 1;
  rest.endColumn = static_cast<int32_t>(end - lineStart_) + 1;
  return Rest{rest, std::string_view(text_).substr(begin, end - begin)};
}

void FieldStream::skipBlanks() {
  while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
}

void FieldStream::consumeLineEnd() {
  if (pos_ >= text_.size()) return;
  // CR LF counts as one line end, as does a lone CR or LF. Any other byte is left alone and the
  // line number stays, as after a number followed by text on its line.
  if (text_[pos_] == '\r') {
    ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  } else if (text_[pos_] == '\n') {
    ++pos_;
  } else {
    return;
  }
  ++lineNo_;
  lineStart_ = pos_;
}

void FieldStream::beginField() {
  // Reading past the end fails with a zero-width place just after the last byte.
  if (atEnd()) {
    place_.line = lineNo_;
    place_.column = static_cast<int32_t>(pos_ - lineStart_) + 1;
    place_.endColumn = place_.column;
    fail("the end of the text was reached where a field was expected");
  }
  // Tested before the blanks are skipped, so a field indented by blanks still starts its line.
  startsLine_ = pos_ == lineStart_;
  skipBlanks();
  // The listener is asked once per row, since runOn_ stays set once given. A listener that gives
  // no note closes the row, so its later values are neither counted nor told.
  if (rowLine_ != 0 && lineNo_ > rowLine_ && !runOn_ && listener_ != nullptr) {
    runOn_ = listener_->rowRunsOn(lastOnRow_, rowValues_);
    if (!runOn_) rowLine_ = 0;
  }
  place_.line = lineNo_;
  // Set after the blanks, so the column points at the field's first byte.
  place_.column = static_cast<int32_t>(pos_ - lineStart_) + 1;
  place_.endColumn = place_.column;
  field_.clear();
}

void FieldStream::endField(size_t end) {
  place_.endColumn = static_cast<int32_t>(end - lineStart_) + 1;
}

const std::string& FieldStream::readText() {
  beginField();
  size_t begin = pos_;
  while (pos_ < text_.size() && text_[pos_] != ',' && !isLineEnd(text_[pos_])) ++pos_;
  size_t end = pos_;
  while (end > begin && isBlank(text_[end - 1])) --end;
  endField(end);
  // The length is checked before the copy, so an overlong field is never copied into field_.
  if (end - begin > kMaxTextBytes) fail("a text field longer than 65535 bytes");
  field_.assign(text_, begin, end - begin);
  // A comma after the field is consumed with it; otherwise a line end is, if one stands there. At
  // the text's end nothing is consumed.
  if (pos_ < text_.size() && text_[pos_] == ',') {
    ++pos_;
  } else {
    consumeLineEnd();
  }
  valueRead();
  return field_;
}

void FieldStream::skipLine() {
  // Nothing is skipped when the last field ended its line or nothing was read; otherwise
  // everything up to the line end is passed, and the line end with it.
  if (pos_ == lineStart_) return;  // the last field ended its line
  while (pos_ < text_.size() && !isLineEnd(text_[pos_])) ++pos_;
  consumeLineEnd();
}

int32_t FieldStream::readNumber() {
  beginField();
  size_t begin = pos_;
  // Unlike a text field, a number field also ends at a blank.
  while (pos_ < text_.size() && text_[pos_] != ',' && !isBlank(text_[pos_]) &&
         !isLineEnd(text_[pos_])) {
    ++pos_;
  }
  endField(pos_);
  if (pos_ - begin > kMaxNumberChars) {
    // Only the first 64 characters are kept for the message; a 70-character field reports its
    // length of 70 and shows its start.
    field_.assign(text_, begin, kMaxNumberChars);
    fail("a number field of " + std::to_string(pos_ - begin) + " characters (\"" + shown(field_) +
         "\"); none is longer than " + std::to_string(kMaxNumberChars));
  }
  field_.assign(text_, begin, pos_ - begin);
  // The delimiter: blanks after the number, then a comma or a line end when one follows.
  skipBlanks();
  // Text after the number stays for the next field; told once the number is read.
  SourcePlace after = place_;
  std::string_view afterBytes;
  // Text after the blanks that is neither a delimiter nor the start of another number is reported,
  // and only for an open row. "42 km" reports "km", while "1 2" is two numbers. The text is not
  // consumed and becomes the next field.
  if (listener_ != nullptr && rowLine_ != 0 && pos_ < text_.size() && text_[pos_] != ',' &&
      !isLineEnd(text_[pos_]) && !isNumberStart(text_[pos_])) {
    size_t end = pos_;
    while (end < text_.size() && text_[end] != ',' && !isLineEnd(text_[end])) ++end;
    while (end > pos_ && isBlank(text_[end - 1])) --end;
    after.column = static_cast<int32_t>(pos_ - lineStart_) + 1;
    after.endColumn = static_cast<int32_t>(end - lineStart_) + 1;
    afterBytes = std::string_view(text_).substr(pos_, end - pos_);
  }
  if (pos_ < text_.size() && text_[pos_] == ',') {
    ++pos_;
  } else {
    consumeLineEnd();
  }

  size_t i = 0;
  bool negative = false;
  if (i < field_.size() && (field_[i] == '+' || field_[i] == '-')) {
    negative = field_[i] == '-';
    ++i;
  }
  // A single sign is allowed before the digits. An empty field, or a sign alone, holds no number.
  if (i == field_.size()) {
    fail(field_.empty() ? "an empty field where a number was expected"
                        : "the field \"" + shown(field_) + "\" holds no number");
  }
  int64_t value = 0;
  for (; i < field_.size(); ++i) {
    char c = field_[i];
    if (c < '0' || c > '9') {
      // A decimal such as "9.5" gets its own message; any other non-digit ("9a") holds no number.
      fail("the field \"" + shown(field_) + "\" " +
           (isDecimal(field_) ? "is not a whole number" : "holds no number"));
    }
    value = value * 10 + (c - '0');
    // The bound is one above INT32_MAX so that -2147483648 can be read: its digits reach
    // 2147483648, which passes here and fits once negated. The same digits without a sign fail at
    // the second check. Checking inside the loop keeps the 64-bit sum from overflowing on a
    // 64-digit field.
    if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) {
      fail("the number " + shown(field_) + " does not fit in 32 bits");
    }
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min()) {
    fail("the number " + shown(field_) + " does not fit in 32 bits");
  }
  // Stray text is told only once the number has parsed without failure.
  if (!afterBytes.empty()) listener_->textAfterNumber(place_, after, afterBytes);
  valueRead();
  return static_cast<int32_t>(value);
}

int16_t FieldStream::readInt16() {
  // The narrowing check gets the place of the number just read, so a value that does not fit
  // points at its own field.
  return narrow<int16_t>(readNumber(), "the number", place_);
}

uint8_t FieldStream::readUInt8() {
  return narrow<uint8_t>(readNumber(), "the number", place_);
}

std::string_view lineOfText(std::string_view text, int32_t number) {
  if (number < 1) return {};
  size_t p = 0;
  for (int32_t n = 1; n < number; ++n) {
    while (p < text.size() && !isLineEnd(text[p])) ++p;
    if (p >= text.size()) return {};
    if (text[p] == '\r' && p + 1 < text.size() && text[p + 1] == '\n') ++p;
    ++p;
  }
  size_t e = p;
  while (e < text.size() && !isLineEnd(text[e])) ++e;
  return text.substr(p, e - p);
}

namespace {

constexpr size_t kLineMarkBytes = 4096;

// Where the line after the one at `at` begins (past its line end); text.size() at the end.
size_t nextLineStart(std::string_view text, size_t at) {
  while (at < text.size() && !isLineEnd(text[at])) ++at;
  if (at >= text.size()) return text.size();
  if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
  return at + 1;
}

}  // namespace

LineIndex::LineIndex(std::string_view text) : text_(text) {
  marks_.push_back({1, 0});
  // Every line between two marks begins less than 4 KiB after the first of them.
  int32_t line = 1;
  for (size_t p = 0; p < text.size(); ++p) {
    const char c = text[p];
    if (!isLineEnd(c)) continue;
    if (c == '\r' && p + 1 < text.size() && text[p + 1] == '\n') ++p;
    ++line;
    if (p + 1 >= marks_.back().offset + kLineMarkBytes) marks_.push_back({line, p + 1});
  }
}

std::string_view LineIndex::line(int32_t number, size_t atMost) const {
  if (number < 1) return {};
  auto mark = std::upper_bound(marks_.begin(), marks_.end(), number,
                               [](int32_t n, const Mark& m) { return n < m.line; });
  --mark;  // the last mark at or before the line
  size_t p = mark->offset;
  for (int32_t n = mark->line; n < number; ++n) {
    if (p >= text_.size()) return {};
    const size_t next = nextLineStart(text_, p);
    // Reaching the end with no line end means the asked-for line lies past the last one. A text
    // ending in a line end has one more, empty line, as lineOfText also gives.
    if (next >= text_.size() && !isLineEnd(text_[next - 1])) return {};  // no line end
    p = next;
  }
  size_t e = p;
  // Compared against the bytes left, so p + atMost is never computed when atMost is npos.
  const size_t limit = atMost >= text_.size() - p ? text_.size() : p + atMost;
  while (e < limit && !isLineEnd(text_[e])) ++e;
  return text_.substr(p, e - p);
}

char lowerCodePage(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // Bytes outside these ranges and cases come back unchanged, digits and punctuation included.
  if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
  if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char>(u + 32);
  switch (u) {
    case 0x8A:
      return static_cast<char>(0x9A);
    case 0x8C:
      return static_cast<char>(0x9C);
    case 0x8E:
      return static_cast<char>(0x9E);
    case 0x9F:
      return static_cast<char>(0xFF);
    default:
      return c;
  }
}

std::string lowerCodePage(std::string_view s) {
  // Maps byte by byte, so the result has the input's length.
  std::string out(s);
  for (char& c : out) c = lowerCodePage(c);
  return out;
}

bool containsText(std::string_view field, std::string_view needle) {
  // Every keyword test of every row comes here, a row of 65535 bytes included: the mapping is
  // a table, and a place is compared only when its first letter matches.
  static const auto lower = [] {
    // The table is built once, on the first call, from the byte-wise mapping.
    std::array<char, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = lowerCodePage(static_cast<char>(c));
    return table;
  }();
  auto low = [](char c) { return lower[static_cast<unsigned char>(c)]; };
  // An empty needle is found in every field, the empty field included.
  if (needle.empty()) return true;
  if (needle.size() > field.size()) return false;
  const char first = low(needle[0]);
  for (size_t at = 0; at + needle.size() <= field.size(); ++at) {
    if (low(field[at]) != first) continue;
    size_t k = 1;
    while (k < needle.size() && low(field[at + k]) == low(needle[k])) ++k;
    if (k == needle.size()) return true;
  }
  return false;
}

bool containsExact(std::string_view field, std::string_view needle) {
  // Compares byte for byte, so letter case counts; an empty needle is always found.
  return field.find(needle) != std::string_view::npos;
}

}  // namespace sc
