/*
 * Connects the language server to raw descriptors 0 and 1. Interrupted calls are retried, and the
 * server is given the writer, then runs on the reader until it returns the exit status.
 */
#include "cli/lsp_command.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "lsp/server.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace sc {
namespace {

std::ptrdiff_t readInput(char* buffer, size_t n) {
  for (;;) {
#ifdef _WIN32
    const int got = _read(0, buffer, static_cast<unsigned>(n));
#else
    const ssize_t got = ::read(0, buffer, n);
#endif
    // Only an interrupted read is retried; 0 at end of input or a negative error goes back to the
    // server as it is.
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

bool writeOutput(std::string_view bytes) {
  while (!bytes.empty()) {
#ifdef _WIN32
    const int put = _write(1, bytes.data(), static_cast<unsigned>(bytes.size()));
#else
    const ssize_t put = ::write(1, bytes.data(), bytes.size());
#endif
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

}  // namespace

int runLsp() {
#ifdef _WIN32
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
#else
  // A client that goes away is a failed write, not the end of the process by a signal.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  lsp::Server server(writeOutput);
  return server.run(readInput);
}

}  // namespace sc
