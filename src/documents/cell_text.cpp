/*
 * Turns values into fixed-width texts for the cells of the driver's documents. fit pads or cuts a
 * text to its width and reports cuts through the diagnostics engine it holds, while rightAligned
 * and centred only pad and leave longer texts whole. kilometres, clockTime and titleCase format
 * metres, seconds of the day and names; titleCase decides word starts through isLetter, which
 * reads characters as Windows-1252.
 */
#include "documents/cell_text.h"

#include "compiler/field_stream.h"

namespace sc::documents {

std::string CellFitter::fit(std::string_view text, size_t width, std::string_view what,
                            const SourcePlace& place) {
  if (text.size() <= width) {
    std::string out(text);
    out.append(width - text.size(), ' ');
    return out;
  }
  const std::string_view kept = text.substr(0, width);
  // A warning is given only when the cut-off part holds more than spaces: "ROMA  " at width 4
  // becomes "ROMA" silently.
  if (text.find_first_not_of(' ', width) != std::string_view::npos) {
    const size_t from = kept.find_first_not_of(' ');
    const size_t to = kept.find_last_not_of(' ');
    const size_t whole = text.find_first_not_of(' ');
    // The message shows the text from its first non-space, and the kept part trimmed on both
    // sides; a kept part of spaces only shows as "".
    diags_.warn({.warning = warn::CutName,
                 .place = place,
                 .message = "\"" + std::string(text.substr(whole)) + "\" (" + std::string(what) +
                            ") is longer than its cell on the " + std::string(document_) + " (" +
                            std::to_string(width) + " characters); it is cut to \"" +
                            (from == std::string_view::npos
                                 ? std::string()
                                 : std::string(kept.substr(from, to - from + 1))) +
                            "\""});
  }
  return std::string(kept);
}

std::string rightAligned(std::string_view text, size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

std::string centred(std::string_view text, size_t width) {
  if (text.size() >= width) return std::string(text);
  // The odd space goes after the text: "ab" in 5 gets 1 space before and 2 after.
  const size_t before = (width - text.size()) / 2;
  std::string out(before, ' ');
  out += text;
  out.append(width - text.size() - before, ' ');
  return out;
}

namespace {

std::string twoDigits(int64_t v) {
  return (v < 10 ? "0" : "") + std::to_string(v);
}

bool isLetter(char c) {
  const auto u = static_cast<unsigned char>(c);
  // A character that lowerCodePage changes is taken as a capital.
  if (lowerCodePage(c) != c) return true;  // a capital
  if (u >= 'a' && u <= 'z') return true;
  if (u >= 0xDF && u != 0xF7) return true;  // small letters of Windows-1252
  return u == 0x83 || u == 0x9A || u == 0x9C || u == 0x9E;
}

}  // namespace

std::string kilometres(int64_t metres) {
  // The sign is handled apart so the fraction keeps three digits: -1500 gives "-1.500", and 5
  // gives "0.005".
  const int64_t whole = metres < 0 ? -metres : metres;
  std::string frac = std::to_string(whole % 1000);
  frac.insert(0, 3 - frac.size(), '0');
  return (metres < 0 ? "-" : "") + std::to_string(whole / 1000) + "." + frac;
}

std::string clockTime(int64_t seconds, char separator, bool withSeconds) {
  constexpr int64_t kDay = 24 * 3600;
  // The double modulo brings negative times into the day too: -60 gives "23.59".
  const int64_t t = ((seconds % kDay) + kDay) % kDay;
  std::string out = twoDigits(t / 3600) + separator + twoDigits(t / 60 % 60);
  if (withSeconds) out += separator + twoDigits(t % 60);
  return out;
}

std::string titleCase(std::string_view name) {
  std::string out(name);
  bool afterLetter = false;
  for (char& c : out) {
    const bool letter = isLetter(c);
    // Only letters right after another letter are made small; a word's first letter is left as it
    // is, not raised.
    if (letter && afterLetter) c = lowerCodePage(c);
    afterLetter = letter;
  }
  return out;
}

}  // namespace sc::documents
