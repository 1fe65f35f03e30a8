// The texts that go into the cells of the driver's documents: a value fitted to its cell (cut
// there, with a warning, when it is longer), numbers aligned, kilometres, clock times and
// names in the manner of the forms.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "compiler/diagnostics.h"

namespace sc::documents {

// Fits texts to their cells and warns (-Wcut-name) of each one cut.
class CellFitter {
 public:
  CellFitter(DiagnosticsEngine& diags, std::string_view document)
      : diags_(diags), document_(document) {}

  // The text padded with spaces to the width. A longer text is cut at the width; when what is
  // cut away holds more than spaces, a warning at `place` gives both texts and `what` the
  // text is. The
  // bars of the form therefore never move.
  std::string fit(std::string_view text, size_t width, std::string_view what,
                  const SourcePlace& place = {});

 private:
  DiagnosticsEngine& diags_;
  std::string_view document_;
};

// The text right-aligned in `width` characters (a longer one as it is).
std::string rightAligned(std::string_view text, size_t width);
// The text centred in `width` characters, the odd space after it (a longer one as it is).
std::string centred(std::string_view text, size_t width);

// Metres as kilometres with three decimals: 111050 gives "111.050".
std::string kilometres(int64_t metres);
// Seconds after midnight as hours and minutes of the day, "13.05" (seconds dropped); with
// seconds, "12.59.30". Two digits each; times beyond a day run on from midnight.
std::string clockTime(int64_t seconds, char separator, bool withSeconds = false);

// A name as the forms' headers and the notes write it: the first letter of each word in
// capitals, the others small ("SANT'ELPIDIO" gives "Sant'Elpidio"), in Windows-1252.
std::string titleCase(std::string_view name);

// A table line: `indent` spaces, a bar, and each cell (already fitted) followed by a bar.
template <size_t N>
std::string tableRow(size_t indent, const std::array<std::string, N>& cells) {
  std::string line(indent, ' ');
  line += '|';
  for (const std::string& c : cells) {
    line += c;
    line += '|';
  }
  return line;
}

}  // namespace sc::documents
