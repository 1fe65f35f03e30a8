// Texts as a terminal shows them: clock times, column widths, and escaped, bounded texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sc {

// Seconds after midnight as hh:mm:ss (hours may pass 23; negative values keep their sign).
std::string clockText(int64_t seconds);

// Number of characters of a UTF-8 text, for aligning columns.
size_t displayWidth(std::string_view utf8);

// A text as a terminal may show it: control bytes escaped ("\x1b"), and cut after about
// maxBytes bytes with "..." (never inside a UTF-8 character).
std::string displayText(std::string_view utf8, size_t maxBytes = 200);

}  // namespace sc
