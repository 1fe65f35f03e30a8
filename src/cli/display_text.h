// Texts as a terminal shows them: clock times and column widths. Escaped, bounded texts
// (displayText) come from model/shown_text.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/records.h"
#include "model/shown_text.h"

namespace sc {

// clockText, the times of the records as hh:mm:ss: model/records.h.

// Number of characters of a UTF-8 text, for aligning columns.
size_t displayWidth(std::string_view utf8);

}  // namespace sc
