// An open text as the server holds it. The client sends Unicode (UTF-8 in the messages) and
// counts columns in UTF-16 code units; the compiler reads Windows-1252, one byte a character.
// Every Windows-1252 character is one UTF-16 unit, so the server keeps a byte image of the
// text in which byte i of a line is UTF-16 column i: a character with no Windows-1252 byte
// becomes "?" (two of them for one beyond the Basic Multilingual Plane, which takes two
// units), and is reported as a fault of the text at its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sc::lsp {

// A place in a text as the protocol counts it: line and UTF-16 column, both from 0.
struct Position {
  int32_t line = 0;
  int32_t character = 0;
  bool operator==(const Position&) const = default;
};
struct Range {
  Position start;
  Position end;
};

// A character the code page cannot hold, at its place in the byte image.
struct EncodingProblem {
  Position at;
  int32_t units = 1;  // its UTF-16 units
  std::string what;
};

// The byte image of a Unicode text: Windows-1252, column for column.
struct CodePageImage {
  std::string bytes;
  std::vector<EncodingProblem> problems;
};
CodePageImage codePageImage(std::string_view utf8);

// The line starts of a text (CR LF, LF and a lone CR each end a line, as in the readers), so
// that a protocol position is an offset and back.
class LineIndex {
 public:
  LineIndex() = default;
  explicit LineIndex(std::string_view text);
  size_t lineCount() const { return starts_.size(); }
  size_t lineStart(size_t line) const { return starts_[line]; }
  // The line without its line end.
  std::string_view line(std::string_view text, size_t line) const;
  Position position(size_t offset) const;

 private:
  std::vector<size_t> starts_{0};
};

// A text as the client holds it, in UTF-8, with the changes the client sends applied.
class Document {
 public:
  Document(std::string uri, std::string utf8, int64_t version);

  // A change of a range (UTF-16 positions, clamped to the text), or of the whole text.
  void replace(const Range& range, std::string_view utf8);
  void replaceAll(std::string utf8);

  const std::string& uri() const { return uri_; }
  const std::string& utf8() const { return utf8_; }
  int64_t version = 0;

 private:
  size_t offsetOf(const Position& p) const;

  std::string uri_;
  std::string utf8_;
  LineIndex lines_;
};

// The UTF-8 of Windows-1252 bytes, for what the server shows of a text.
std::string toUtf8(std::string_view bytes);

}  // namespace sc::lsp
