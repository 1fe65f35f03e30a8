// The language server's framing and message handling. Input: one byte n, then the bytes of a
// session as a client would send them, fed to the frame reader n + 1 bytes at a time. Each
// framed message is handled, and what changed is compiled and published, as the serving loop
// does when no message waits. Everything the server writes must be a frame of valid JSON; no
// input may crash it or make it throw.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "harness.h"
#include "lsp/framing.h"
#include "lsp/server.h"

namespace {

using sc::fuzz::violation;

// The largest message the fuzz run reads: the inputs are small.
constexpr size_t kMaxBody = size_t{1} << 20;

void checkOutput(std::string_view bytes) {
  sc::lsp::FrameReader reader(kMaxBody);
  reader.feed(bytes);
  auto f = reader.next();
  if (!f || !f->fault.empty()) violation("the server wrote something that is not one frame");
  if (reader.next()) violation("the server wrote two frames in one write");
  if (nlohmann::json::parse(f->body, nullptr, false).is_discarded()) {
    violation("the server wrote a body that is not JSON: " + f->body.substr(0, 200));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t chunk = size_t{data[0]} + 1;
  std::string_view session(reinterpret_cast<const char*>(data) + 1, size - 1);
  sc::lsp::Server server([](std::string_view bytes) {
    checkOutput(bytes);
    return true;
  });
  sc::lsp::FrameReader reader(kMaxBody);
  while (!session.empty() && !server.exited()) {
    reader.feed(session.substr(0, chunk));
    session.remove_prefix(std::min(chunk, session.size()));
    while (auto f = reader.next()) {
      if (f->fault.empty()) server.handle(f->body);
      server.publishPending();
      if (server.exited()) break;
    }
  }
  return 0;
}
