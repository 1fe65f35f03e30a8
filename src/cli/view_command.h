// `view`: the route viewer, one interactive HTML page of a compiled scenario.
#pragma once

#include <filesystem>
#include <ostream>
#include <vector>

namespace sc {

struct ViewOptions {
  std::filesystem::path path;
  std::filesystem::path output;
  // Empty, or the line and train texts: each item then leads to its row, and check's faults
  // and warnings stand on the axis.
  std::vector<std::filesystem::path> texts;
};

// Writes the page of the compiled files at options.path into options.output, whole and
// atomically. A scenario that fails inspect's checks is refused with their messages and
// nothing is written (1). Returns 0 when the page is written, 3 when a file cannot be read or
// the page cannot be written, 64 when the path names no one scenario or the output would
// replace an input or a compiled file of the scenario, 65 as check does for the texts.
int runView(const ViewOptions& options, std::ostream& out, std::ostream& err);

}  // namespace sc
