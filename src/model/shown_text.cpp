#include "model/shown_text.h"

#include <algorithm>

namespace sc {
namespace {

void appendEscaped(std::string& out, unsigned char c) {
  static const char* const kHex = "0123456789abcdef";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

bool isContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 character at text[at] (overlong forms and surrogates
// included, which no terminal takes for a control); 0 when there is none.
size_t utf8Length(std::string_view text, size_t at) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  const size_t n = c > 0xF4 ? 0 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  if (n == 0 || at + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if (!isContinuation(static_cast<unsigned char>(text[at + k]))) return 0;
  }
  return n;
}

}  // namespace

size_t appendShown(std::string& out, std::string_view text, size_t at, bool keepTab) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  if (c < 0x80) {
    if ((c < 0x20 && !(keepTab && c == '\t')) || c == 0x7F) {
      appendEscaped(out, c);
    } else {
      out += static_cast<char>(c);
    }
    return 1;
  }
  if (const size_t n = utf8Length(text, at); n > 0) {
    // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
    const unsigned char second = static_cast<unsigned char>(text[at + 1]);
    if (c == 0xC2 && second < 0xA0) {
      appendEscaped(out, c);
      appendEscaped(out, second);
    } else {
      out.append(text.substr(at, n));
    }
    return n;
  }
  // A byte of no UTF-8 character (a Windows-1252 letter, say): 0x80 to 0x9F are the C1
  // controls of an 8-bit terminal.
  if (c < 0xA0) {
    appendEscaped(out, c);
  } else {
    out += static_cast<char>(c);
  }
  return 1;
}

std::string displayText(std::string_view text, size_t maxBytes) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (out.size() >= maxBytes) {
      out += "...";
      break;
    }
    i += appendShown(out, text, i);
  }
  return out;
}

std::string displayPath(const std::filesystem::path& path) {
  return displayText(path.string(), SIZE_MAX);
}

std::string displayLines(std::string_view text) {
  std::string out;
  for (size_t from = 0; from <= text.size();) {
    const size_t end = std::min(text.find('\n', from), text.size());
    out += displayText(text.substr(from, end - from), SIZE_MAX);
    if (end < text.size()) out += '\n';
    from = end + 1;
  }
  return out;
}

}  // namespace sc
