// Texts that come from an input (keywords, section headers, names, record texts, paths) as a
// message or a terminal shows them: every control byte escaped, so that no text can move the
// cursor, change colours or retitle the window, and a text of any length cut to a few hundred
// bytes. The one home of that escaping: the quoted rows of the diagnostics, the compiler's
// messages and the commands' reports all show texts through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace sc {

// About this many bytes of a text are shown; a longer one is cut with "...".
constexpr size_t kShownTextBytes = 200;

// Appends the character that begins at text[at] as it is shown and returns how many bytes of
// text it took: a whole UTF-8 character, or one byte. Control bytes (C0, DEL, and the C1
// controls, alone or as UTF-8) are shown escaped ("\x1b"); a tab is kept when keepTab is set
// (a quoted row keeps its tabs, so that the caret under it lines up).
size_t appendShown(std::string& out, std::string_view text, size_t at, bool keepTab = false);

// A text as it is shown: control bytes escaped, and cut with "..." once about maxBytes bytes
// are shown (never inside a UTF-8 character).
std::string displayText(std::string_view text, size_t maxBytes = kShownTextBytes);

// A path in a message: control bytes escaped, never cut.
std::string displayPath(const std::filesystem::path& path);

// A message of several lines (a file fault's reason, a parser's message): each line as
// displayText shows it, never cut, the line ends ("\n") kept.
std::string displayLines(std::string_view text);

}  // namespace sc
