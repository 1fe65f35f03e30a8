/*
 * Converts between the client's UTF-8 text and the Windows-1252 byte image the compiler reads, and
 * maps protocol positions (line, UTF-16 column) to byte offsets. codePageImage walks the text one
 * character at a time, writing one byte per UTF-16 unit and counting lines the way LineIndex does.
 * Document keeps the UTF-8 and rebuilds its LineIndex after every change, so offsetOf always
 * counts from the current line starts.
 */
#include "lsp/document.h"

#include <algorithm>
#include <cstdio>

#include "model/code_page.h"

namespace sc::lsp {
namespace {

// The Windows-1252 byte of a character, or 0 when it has none.
unsigned char byteOf(char32_t c) {
  // Below 0x80 and in 0xA0–0xFF, a character's code is its byte; only bytes 0x80–0x9F need the
  // table search.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (unsigned b = 0x80; b < 0xA0; ++b) {
    if (characterOfByte(static_cast<unsigned char>(b)) == c) return static_cast<unsigned char>(b);
  }
  return 0;
}

// One character of UTF-8 at p: its code and its length; a byte that begins no character is
// taken alone as U+FFFD.
char32_t decode(std::string_view s, size_t p, size_t& length) {
  const unsigned char b = static_cast<unsigned char>(s[p]);
  int more = b < 0x80             ? 0
             : (b & 0xE0) == 0xC0 ? 1
             : (b & 0xF0) == 0xE0 ? 2
             : (b & 0xF8) == 0xF0 ? 3
                                  : -1;
  length = 1;
  // For more > 0 the last continuation byte must lie inside s: "\xC3" as the final byte gives p +
  // 1 == size, so it becomes U+FFFD of length 1. For more == 0 the added 1 keeps the test false.
  if (more < 0 || p + static_cast<size_t>(more) >= s.size() + (more == 0 ? 1 : 0)) {
    return more == 0 ? b : 0xFFFD;
  }
  // 0x3F >> more masks the lead byte's payload (0x1F, 0x0F, 0x07); for example, C3 A9 gives (0x03
  // << 6) | 0x29 = 0xE9.
  char32_t c = more == 0 ? b : b & (0x3F >> more);
  for (int i = 1; i <= more; ++i) {
    const unsigned char n = static_cast<unsigned char>(s[p + static_cast<size_t>(i)]);
    // length is still 1 here, so the caller's next step starts at the offending byte rather than
    // skipping it.
    if ((n & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (n & 0x3F);
  }
  length = static_cast<size_t>(more) + 1;
  return c;
}

bool isLineEnd(char c) {
  return c == '\r' || c == '\n';
}

}  // namespace

CodePageImage codePageImage(std::string_view utf8) {
  CodePageImage out;
  out.bytes.reserve(utf8.size());
  Position at;
  for (size_t p = 0; p < utf8.size();) {
    size_t length = 1;
    const char32_t c = decode(utf8, p, length);
    const unsigned char b = byteOf(c);
    // A character above U+FFFF takes a surrogate pair, two UTF-16 units.
    const int32_t units = c > 0xFFFF ? 2 : 1;
    // byteOf also returns 0 for U+0000, which does have a byte, so c == 0 is written rather than
    // reported.
    if (b != 0 || c == 0) {
      out.bytes += static_cast<char>(b);
    } else {
      char what[96];
      std::snprintf(what, sizeof what,
                    "the character U+%04X has no byte in Windows-1252, the "
                    "code page of the texts",
                    static_cast<unsigned>(c));
      out.problems.push_back({at, units, what});
      out.bytes.append(static_cast<size_t>(units), '?');
    }
    // In CR LF the line advances at the LF, and the CR adds no column; a lone CR, or a CR at the
    // very end, ends the line itself.
    if (c == '\n' || (c == '\r' && (p + 1 >= utf8.size() || utf8[p + 1] != '\n'))) {
      ++at.line;
      at.character = 0;
    } else if (c != '\r') {
      at.character += units;
    }
    p += length;
  }
  return out;
}

LineIndex::LineIndex(std::string_view text) {
  for (size_t p = 0; p < text.size(); ++p) {
    // For CR LF the step moves onto the LF, so the next start comes after both bytes: "a\r\nb"
    // gives starts 0 and 3.
    if (text[p] == '\r' && p + 1 < text.size() && text[p + 1] == '\n') ++p;
    if (isLineEnd(text[p])) starts_.push_back(p + 1);
  }
}

std::string_view LineIndex::line(std::string_view text, size_t line) const {
  if (line >= starts_.size()) return {};
  // A text that ends in a line end has a last start equal to its size, which yields an empty last
  // line.
  size_t b = std::min(starts_[line], text.size());
  size_t e = b;
  while (e < text.size() && !isLineEnd(text[e])) ++e;
  return text.substr(b, e - b);
}

Position LineIndex::position(size_t offset) const {
  auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
  size_t line = static_cast<size_t>(it - starts_.begin()) - 1;
  return {static_cast<int32_t>(line), static_cast<int32_t>(offset - starts_[line])};
}

Document::Document(std::string uri, std::string utf8, int64_t v)
    : version(v), uri_(std::move(uri)), utf8_(std::move(utf8)), lines_(utf8_) {}

size_t Document::offsetOf(const Position& p) const {
  // A negative line maps to the text's start, and a line past the last maps to its end. The column
  // walk stops at the line end, so a column beyond it clamps there; a column inside a surrogate
  // pair moves past the whole character.
  if (p.line < 0) return 0;
  if (static_cast<size_t>(p.line) >= lines_.lineCount()) return utf8_.size();
  size_t o = lines_.lineStart(static_cast<size_t>(p.line));
  for (int32_t units = 0; o < utf8_.size() && !isLineEnd(utf8_[o]) && units < p.character;) {
    size_t length = 1;
    units += decode(utf8_, o, length) > 0xFFFF ? 2 : 1;
    o += length;
  }
  return o;
}

void Document::replace(const Range& range, std::string_view utf8) {
  size_t b = offsetOf(range.start);
  // An end before the start becomes an empty range, so the change is an insertion at the start.
  size_t e = std::max(b, offsetOf(range.end));
  utf8_.replace(b, e - b, utf8);
  // The index is rebuilt after every change, so that the next position is read against the edited
  // text.
  lines_ = LineIndex(utf8_);
}

void Document::replaceAll(std::string utf8) {
  utf8_ = std::move(utf8);
  lines_ = LineIndex(utf8_);
}

std::string toUtf8(std::string_view bytes) {
  return utf8FromCodePage(bytes);
}

}  // namespace sc::lsp
