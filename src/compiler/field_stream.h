// The field stream of the source texts: one comma-separated field at a time, in the manner of
// a sequential text input. Blanks (spaces, tabs) before a field are skipped; a text field
// runs to the next comma or line end with blanks around it dropped; a number field also ends
// at a blank; the comma or line end after a field is consumed with it. CR LF, a lone LF and
// a lone CR each end a line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/errors.h"
#include "compiler/platform_failure.h"

namespace sc {

// What a reader hears of the values of its rows as the stream reads them.
class FieldListener {
 public:
  virtual ~FieldListener() = default;
  // A value of the current row was read; place is its field.
  virtual void valueRead(const SourcePlace& place) = 0;
  // The row's values ran on past its line: the value now read starts on a later line. Gives
  // the note that a platform failure of the rest of the row then carries.
  virtual std::optional<Note> rowRunsOn(const SourcePlace& lastOnRow, int32_t valuesOnRow) = 0;
  // Text stands after a number in its field ("42 km"); the number is read alone.
  virtual void textAfterNumber(const SourcePlace& number, const SourcePlace& text,
                               std::string_view bytes) = 0;
};

class FieldStream {
 public:
  static constexpr size_t kMaxTextBytes = 65535;

  // label names the text in places (normally its file name); content is the whole text.
  FieldStream(std::string label, std::string content);

  // True when no character of the text remains unread.
  bool atEnd() const { return pos_ >= text_.size(); }

  // The next field as text. Reading when nothing remains is a platform failure.
  const std::string& readText();
  // The next field as a whole number (optional sign, decimal digits) of 32 bits.
  int32_t readNumber();
  // A number read straight into a narrower field must fit it.
  int16_t readInt16();
  uint8_t readUInt8();

  // The last field read (as text; a number field as its characters) and where it stands: its
  // line and its columns.
  const std::string& current() const { return field_; }
  const SourcePlace& place() const { return place_; }
  const std::string& label() const { return place_.file; }
  const std::string& text() const { return text_; }
  // Whether the last field read is the first of its line (only blanks before it).
  bool startsLine() const { return startsLine_; }
  // Passes over the rest of the current line (a reading that recovers after a fault).
  void skipLine();

  // The fields read from now on are the values of a row whose keyword is the last field read,
  // told to the listener.
  void beginRow();
  void endRow() { rowLine_ = 0; }
  void setListener(FieldListener* listener) { listener_ = listener; }
  // Whether the current row's values ran on past its line.
  bool rowRanOn() const { return runOn_.has_value(); }
  // What stands on the current line after the last field read (blanks around it dropped), when
  // the last field did not end its line.
  struct Rest {
    SourcePlace place;
    std::string_view bytes;
  };
  std::optional<Rest> restOfLine() const;

  [[noreturn]] void fail(const std::string& what) const;

 private:
  void skipBlanks();
  void beginField();
  // The field ends before the byte at text offset end.
  void endField(size_t end);
  // A value of the current row has been read.
  void valueRead();
  void consumeLineEnd();

  std::string text_;
  size_t pos_ = 0;
  int32_t lineNo_ = 1;
  size_t lineStart_ = 0;
  std::string field_;
  SourcePlace place_;
  bool startsLine_ = true;
  FieldListener* listener_ = nullptr;
  int32_t rowLine_ = 0;  // the line of the current row's keyword; 0: no row
  int32_t rowValues_ = 0;
  SourcePlace lastOnRow_;
  std::optional<Note> runOn_;
};

// Substring tests of the keyword rules: a text compare ignores letter case, an exact compare
// respects it.
bool containsText(std::string_view field, std::string_view needle);
bool containsExact(std::string_view field, std::string_view needle);

// Line number (from 1) of a text, without its line end; empty beyond the last line.
std::string_view lineOfText(std::string_view text, int32_t number);

// The lines of a text found from one index: a pass over the text marks where the line after
// every 4 KiB of it begins, so that finding a line reads at most 4 KiB besides the line
// itself, however many lines are looked up. The text must outlive the index.
class LineIndex {
 public:
  explicit LineIndex(std::string_view text);
  // What lineOfText gives, cut after `atMost` bytes (a quoted row needs only its start).
  std::string_view line(int32_t number, size_t atMost = std::string_view::npos) const;
  // Whether the index is of this text.
  bool indexes(std::string_view text) const {
    return text.data() == text_.data() && text.size() == text_.size();
  }

 private:
  struct Mark {
    int32_t line;
    size_t offset;  // where the line begins
  };
  std::string_view text_;
  std::vector<Mark> marks_;  // ascending, line 1 at offset 0 first
};

// Lower-case mapping of the 8-bit code page (Windows-1252).
char lowerCodePage(char c);
std::string lowerCodePage(std::string_view s);

}  // namespace sc
