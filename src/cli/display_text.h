// Texts as a terminal shows them: clock times, column widths, and escaped, bounded texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/records.h"

namespace sc {

// clockText, the times of the records as hh:mm:ss: model/records.h.

// Number of characters of a UTF-8 text, for aligning columns.
size_t displayWidth(std::string_view utf8);

// A text as a terminal may show it: control bytes escaped ("\x1b"), and cut after about
// maxBytes bytes with "..." (never inside a UTF-8 character).
std::string displayText(std::string_view utf8, size_t maxBytes = 200);

}  // namespace sc
