// `lsp`: the language server of the two source texts, over standard input and output.
#pragma once

namespace sc {

// Serves the client on standard input and output (binary on every system: no CR is added to or
// taken from the framing) until "exit" or a closed input. Returns the exit status: 0 after
// "shutdown", 1 otherwise.
int runLsp();

}  // namespace sc
