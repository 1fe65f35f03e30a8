// `check`: the whole compile of two source texts with every diagnostic, writing no file.
#pragma once

#include <ostream>
#include <vector>

#include "cli/compile_command.h"
#include "cli/diagnostics.h"

namespace sc {

// Compiles in memory and reports every fault and warning. After the first fault the texts
// are read once more in a recovering reading, which passes over each faulty row and goes
// on; the later faults it finds are listed too, marked as found after the first. The first
// fault, the error record and the exit status are those that `compile` gives.
// What check finds in the two texts (line, train), into the build's diagnostics: the compile,
// the warnings of the documents compile would write, and after a fault the reading that goes
// on after every fault.
void compileAndReadOn(Build& build, const std::vector<SourceText>& texts,
                      const documents::DocumentOptions& options = {});

int runCheck(const CompileOptions& options, std::ostream& out, std::ostream& err);

}  // namespace sc
