/*
 * Builds the fixed-size line lists that the text writers fill, and turns either a list or a plain
 * run of lines into file bytes with CR LF after each line; writeLineList replaces a file with the
 * rendered list.
 */
#include "sources/line_list.h"

#include "io/file_io.h"

namespace sc {

std::vector<std::string> makeLineList(std::span<const char* const> fixedLines) {
  std::vector<std::string> list(kLineListSize);
  size_t i = 0;
  // At most 1000 fixed lines are copied, so index 1000 is always free for the end marker; given
  // 1001 lines, the last one is dropped.
  for (; i < fixedLines.size() && i + 1 < kLineListSize; ++i) list[i] = fixedLines[i];
  list[i] = kEndMarker;
  return list;
}

std::string renderLineList(const std::vector<std::string>& lineList) {
  std::string out;
  for (const std::string& entry : lineList) {
    if (entry == kEndMarker) break;
    out += entry;
    out += kLineEnd;
  }
  return out;
}

std::string renderLines(std::span<const std::string> lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += kLineEnd;
  }
  return out;
}

void writeLineList(const std::filesystem::path& file, const std::vector<std::string>& lineList) {
  replaceFile(file, renderLineList(lineList));
}

}  // namespace sc
