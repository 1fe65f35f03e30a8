// The --json promise: one JSON object on standard output for every outcome of a command, the
// failures that end it before its own report included.
#pragma once

#include <functional>
#include <ostream>

namespace sc {

// Runs a command. With json set, when the command ends without printing an object of its own
// (a file fault, a usage error, a text that cannot be converted), prints one holding the exit
// status, the kind of failure and the messages, which still go to standard error as well.
int runWithJsonOutcome(bool json, std::ostream& out, std::ostream& err,
                       const std::function<int(std::ostream& out, std::ostream& err)>& run);

}  // namespace sc
