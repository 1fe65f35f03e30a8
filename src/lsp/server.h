// The language server of the two source texts: JSON-RPC over the framed messages of
// framing.h, the open texts, and after every change the diagnostics of both texts of the
// scenario, compiled in memory as `check` compiles them. Changes that come in while others wait
// are applied together and compiled once: a compile is never queued behind a stale one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

#include "lsp/document.h"
#include "lsp/scenario.h"

namespace sc::lsp {

// The largest message read: a text of the largest size a source text can have, with every
// byte escaped in JSON, and room for the rest.
size_t maxMessageBytes();

class Server {
 public:
  // Writes one framed message; false when the client can no longer be written to.
  using Write = std::function<bool(std::string_view)>;
  // Reads what the client has sent, up to n bytes; 0 or less when the input is closed.
  using Read = std::function<std::ptrdiff_t(char*, size_t)>;

  explicit Server(Write write);
  ~Server();

  // Serves until "exit", a closed input or a client that can no longer be written to. Reads
  // on a thread of its own, so that changes arriving during a compile wait together. Returns
  // the exit status: 0 after "shutdown", 1 otherwise.
  int run(Read read);

  // One message body, handled at once (what run does for each; also the fuzz target's way in).
  void handle(const std::string& body);
  // Compiles what changed since the last diagnostics and publishes them.
  void publishPending();
  bool exited() const { return exited_; }
  int exitStatus() const { return shutdown_ ? 0 : 1; }

  // A request the client has cancelled before it was handled is answered as cancelled.
  void cancel(const nlohmann::json& id);

 private:
  struct Request;
  nlohmann::json dispatch(const std::string& method, const nlohmann::json& params);
  void notify(const std::string& method, const nlohmann::json& params);
  void send(const nlohmann::json& message);
  void respondError(const nlohmann::json& id, int code, const std::string& message);

  void didOpen(const nlohmann::json& params);
  void didChange(const nlohmann::json& params);
  void didClose(const nlohmann::json& params);
  void changed(const std::filesystem::path& path);

  // The open text of a URI, and the analysis that holds it (compiled now when it changed).
  const Document& document(const nlohmann::json& params) const;
  const Analysis& analysisOf(const nlohmann::json& params, TextKind& kind);
  const Document* openAt(const std::filesystem::path& path) const;
  std::string uriOf(const std::filesystem::path& path) const;
  void publish(const Analysis& a);

  Write write_;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exited_ = false;
  bool writeFailed_ = false;
  std::string reference_;  // the URI of the format reference, when the client gave one
  std::map<std::filesystem::path, Document> documents_;
  std::set<std::filesystem::path> dirty_;
  // The latest analysis of each text, shared by the two texts of a pair.
  std::map<std::filesystem::path, std::shared_ptr<Analysis>> analyses_;
  // Texts whose diagnostics were published, so that they can be cleared.
  std::set<std::filesystem::path> published_;
  // Shared with the reading thread, which may outlive the server.
  struct Cancelled {
    std::mutex mutex;
    std::set<std::string> ids;
  };
  std::shared_ptr<Cancelled> cancelled_ = std::make_shared<Cancelled>();
  TextSource source_;
};

}  // namespace sc::lsp
