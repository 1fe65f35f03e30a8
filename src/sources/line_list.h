// The line list shared by every text writer: fixed lines from index 0, closed by the end
// marker, written up to and not including the first entry equal to the marker.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace sc {

inline constexpr const char* kEndMarker = "riferimento fine del file";
constexpr size_t kLineListSize = 1001;
// Every line of every text ends with CR LF, the last one included.
inline constexpr const char* kLineEnd = "\r\n";

// A line list of 1001 entries: the fixed lines from index 0, then the end marker.
std::vector<std::string> makeLineList(std::span<const char* const> fixedLines);

// The bytes of a text: every entry before the first end marker, each followed by CR LF.
std::string renderLineList(const std::vector<std::string>& lineList);

// The bytes of a text made at run time: every line followed by CR LF. It has no end marker,
// so no line of it ends it early, and no bound on its length.
std::string renderLines(std::span<const std::string> lines);

// Replaces the file with the rendered line list.
void writeLineList(const std::filesystem::path& file, const std::vector<std::string>& lineList);

}  // namespace sc
