// The slowdown order (form M. 3) for train 565: the two slowdowns of the route.
// 44 lines in file order.
#include "sources/document_forms.h"
#include "sources/writers.h"

namespace sc {
namespace {

namespace order = forms::order;

// clang-format off
const char* const kLines[] = {
    "",
    order::kFormNumber,
    order::kTitle,
    order::kTopRule,
    "  Linea  TORVEL - DOLVERA CENTRALE",
    "",
    "  Si ordina al macchinista del treno  565  di effettuare i seguenti rallentamenti",
    order::kTableTop,
    order::kCaptions[0],
    order::kCaptions[1],
    order::kCaptions[2],
    order::kRule,
    " | 1 | FIUMARA - ROCCABELLA       |    180     |    40    |   200   |   -----    |",
    " | 2 | VIGNOLE - SALTARA          |    324     |    60    |   200   |   -----    |",
    order::kBlankRow,
    order::kBlankRow,
    order::kBlankRow,
    order::kBlankRow,
    order::kBlankRow,
    order::kBlankRow,
    order::kBlankRow,
    order::kBlankRow,
    order::kBlankRow,
    order::kBlankRow,
    order::kBlankRow,
    order::kBlankRow,
    order::kBlankRow,
    order::kBlankRow,
    order::kBlankRow,
    order::kBlankRow,
    order::kBlankRow,
    order::kBlankRow,
    order::kBlankRow,
    order::kBlankRow,
    order::kBlankRow,
    order::kBlankRow,
    order::kRule,
    "",
    order::kNotesHeading,
    order::kNotes[0],
    order::kNotes[1],
    order::kNotes[2],
    order::kNotes[3],
    order::kNotes[4],
};
// clang-format on

}  // namespace

// The span views the static array itself, so its pointers stay valid for the whole run. Between
// the caption rule and the closing rule, the table holds two filled rows and twenty-two blank
// ones, which is the 24 rows that forms::order::kRows sets as the least. The filled rows follow
// the widths given beside kNumberDigits, kKmDigits, kSpeedDigits and kLengthDigits: " 1 " in the
// three-wide number cell and "    180     " in the twelve-wide kilometre cell.
std::span<const char* const> slowdownOrderText() {
  return kLines;
}

}  // namespace sc
