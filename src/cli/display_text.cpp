/*
 * Counts characters by skipping UTF-8 continuation bytes (10xxxxxx): "é", two bytes, counts one.
 */
#include "cli/display_text.h"

#include <algorithm>

namespace sc {

size_t displayWidth(std::string_view utf8) {
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace sc
