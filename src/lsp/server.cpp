/*
 * Runs the language server over JSON-RPC. A detached thread reads framed messages into a shared
 * inbox and takes small cancellation notifications straight into the shared set of cancelled ids.
 * The serving loop in run takes one frame at a time and hands its body to handle. Open, change and
 * close notifications edit the map of open documents and only mark paths dirty. Compiling happens
 * in publishPending, when the inbox is empty or when a request needs an analysis. It compiles each
 * dirty pair once, stores the one shared analysis under both texts' paths and publishes their
 * diagnostics.
 */
#include "lsp/server.h"

#include <condition_variable>
#include <deque>
#include <system_error>
#include <thread>

#include "io/file_io.h"
#include "lsp/features.h"
#include "lsp/framing.h"
#include "lsp/uri.h"

namespace sc::lsp {
namespace {

using nlohmann::json;

// JSON-RPC's error codes and the protocol's own.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;
constexpr int kRequestCancelled = -32800;

// A request that cannot be answered with a result.
struct RpcError {
  int code;
  std::string message;
};

// The key is the id's JSON text, so the number 5 gives "5" and the string "5" gives "\"5\"".
// Cancelling one of them therefore never cancels the other.
std::string idKey(const json& id) {
  return id.dump();
}

// What the reading thread hands to the serving one.
struct Inbox {
  // The mutex guards frames and closed, which the reading thread writes and run reads. The reading
  // thread sets closed once, when its input ends.
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<Frame> frames;
  bool closed = false;
};

// Small messages are looked at by the reading thread for a cancellation, so that a request
// waiting behind a compile is answered as cancelled.
constexpr size_t kCancelLookLimit = 1024;

json serverCapabilities() {
  json completionTriggers = json::array({"[", ","});
  // A change kind of 2 asks the client for incremental edits, which didChange applies range by
  // range.
  return {
      {"positionEncoding", "utf-16"},
      {"textDocumentSync",
       {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
      {"hoverProvider", true},
      {"inlayHintProvider", true},
      {"signatureHelpProvider", {{"triggerCharacters", {","}}, {"retriggerCharacters", {" "}}}},
      {"completionProvider", {{"triggerCharacters", completionTriggers}}},
      {"documentSymbolProvider", true},
      {"definitionProvider", true},
      {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
      {"documentFormattingProvider", true},
  };
}

}  // namespace

size_t maxMessageBytes() {
  return 6 * kMaxSourceTextBytes + (size_t{1} << 20);
}

Server::Server(Write write) : write_(std::move(write)) {
  // The compiler's view of the texts: open buffers first, then the disk.
  source_.open = [this](const std::filesystem::path& p) { return openAt(p); };
  // Folder names come from the open buffers in that folder merged with the directory's entries.
  // The set removes duplicates and sorts them. A folder that cannot be listed stops the listing
  // without throwing, so only the open buffers' names remain.
  source_.namesIn = [this](const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& [path, doc] : documents_) {
      if (path.parent_path() == folder) names.insert(path.filename().string());
    }
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      names.insert(it->path().filename().string());
    }
    return std::vector<std::string>(names.begin(), names.end());
  };
}

Server::~Server() = default;

void Server::send(const json& message) {
  if (writeFailed_) return;
  // Strings that are not valid UTF-8 are replaced rather than thrown on. Once a write fails, every
  // later send is dropped, and run's loop ends.
  std::string body = message.dump(-1, ' ', false, json::error_handler_t::replace);
  if (!write_(frame(body))) writeFailed_ = true;
}

void Server::notify(const std::string& method, const json& params) {
  send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

void Server::respondError(const json& id, int code, const std::string& message) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void Server::cancel(const json& id) {
  // Locked because the reading thread inserts into the same set.
  std::lock_guard lock(cancelled_->mutex);
  cancelled_->ids.insert(idKey(id));
}

const Document* Server::openAt(const std::filesystem::path& path) const {
  auto it = documents_.find(path);
  return it == documents_.end() ? nullptr : &it->second;
}

std::string Server::uriOf(const std::filesystem::path& path) const {
  if (const Document* d = openAt(path)) return d->uri();
  return uriOfPath(path);
}

namespace {

// Normalising the path lets two spellings of one file, such as a/./b and a/b, share one map key. A
// missing uri throws a JSON exception, which handle reports as invalid parameters.
std::filesystem::path pathOf(const json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  auto path = pathOfUri(uri);
  if (!path) throw RpcError{kInvalidParams, "not a file URI: " + uri};
  return path->lexically_normal();
}

}  // namespace

void Server::didOpen(const json& params) {
  const json& td = params.at("textDocument");
  const std::filesystem::path path = pathOf(params);
  // Erased first because emplace keeps an existing entry, so a reopened path would otherwise keep
  // its old text.
  documents_.erase(path);
  documents_.emplace(path,
                     Document(td.at("uri").get<std::string>(), td.at("text").get<std::string>(),
                              td.contains("version") ? wholeNumber(td["version"]) : 0));
  changed(path);
}

void Server::didChange(const json& params) {
  const std::filesystem::path path = pathOf(params);
  auto it = documents_.find(path);
  if (it == documents_.end()) return;  // a change of a text never opened is passed over
  Document& d = it->second;
  // Changes are applied in order, each to the text left by the one before it.
  for (const json& c : params.at("contentChanges")) {
    if (c.contains("range")) {
      d.replace(rangeOf(c.at("range")), c.at("text").get<std::string>());
    } else {
      d.replaceAll(c.at("text").get<std::string>());
    }
  }
  if (const json& td = params.at("textDocument"); td.contains("version")) {
    d.version = wholeNumber(td["version"]);
  }
  changed(path);
}

void Server::didClose(const json& params) {
  const std::filesystem::path path = pathOf(params);
  if (documents_.erase(path) == 0) return;
  dirty_.erase(path);
  auto it = analyses_.find(path);
  if (it != analyses_.end()) {
    // The partner, open, is compiled again with this text as it stands on disk.
    std::shared_ptr<Analysis> a = it->second;
    // This loop also reaches the closed path itself. Since it is no longer open, its published
    // diagnostics are cleared. Both paths lose their analysis, so any later request compiles
    // again.
    for (const PairText* t : {&a->line, &a->train}) {
      if (!t->path.empty() && t->path != path && openAt(t->path)) dirty_.insert(t->path);
      if (!t->path.empty() && !openAt(t->path) && published_.erase(t->path) > 0) {
        notify("textDocument/publishDiagnostics",
               {{"uri", uriOf(t->path)}, {"diagnostics", json::array()}});
      }
      analyses_.erase(t->path);
    }
  }
}

void Server::changed(const std::filesystem::path& path) {
  dirty_.insert(path);
  // A text that pairs with this one is compiled again too.
  for (const auto& [p, d] : documents_) {
    // Any open text in the same folder might be the partner, so all of them are marked. pairOf
    // settles the real pair later, and publishPending's done set keeps the extra marks from
    // compiling twice.
    if (p != path && p.parent_path() == path.parent_path()) dirty_.insert(p);
  }
}

void Server::publish(const Analysis& a) {
  auto uriFor = [&](TextKind k) { return uriOf(a.text(k).path); };
  for (TextKind k : {TextKind::Line, TextKind::Train}) {
    const PairText& t = a.text(k);
    // A missing partner has an empty path and gets no diagnostics.
    if (t.path.empty()) continue;
    json params = {{"uri", uriFor(k)}, {"diagnostics", diagnosticsOf(a, k, uriFor, reference_)}};
    // The version lets the client tell diagnostics of an older text from current ones.
    if (const Document* d = openAt(t.path)) params["version"] = d->version;
    notify("textDocument/publishDiagnostics", params);
    published_.insert(t.path);
  }
}

void Server::publishPending() {
  std::set<std::filesystem::path> todo;
  // Swapping empties dirty_, so a path is compiled again only if it is marked again.
  todo.swap(dirty_);
  std::set<std::pair<std::filesystem::path, std::filesystem::path>> done;
  for (const std::filesystem::path& path : todo) {
    // Texts that are closed, or whose names are neither kind of source text, are dropped without a
    // compile.
    if (!openAt(path)) continue;
    auto name = sourceNameOf(path);
    if (!name) continue;
    const Pairing pairing = pairOf(*name, source_);
    // When both texts of a pair are dirty, the second one yields the same pairing and is skipped,
    // so the pair compiles once.
    if (!done.insert({pairing.linePath, pairing.trainPath}).second) continue;
    std::shared_ptr<Analysis> a = analyse(pairing, source_);
    for (const PairText* t : {&a->line, &a->train}) {
      if (!t->path.empty()) analyses_[t->path] = a;
    }
    publish(*a);
  }
}

const Document& Server::document(const json& params) const {
  const Document* d = openAt(pathOf(params));
  if (d == nullptr) {
    throw RpcError{
        kInvalidParams,
        "the text " + params.at("textDocument").at("uri").get<std::string>() + " is not open"};
  }
  return *d;
}

const Analysis& Server::analysisOf(const json& params, TextKind& kind) {
  // Called only for its throw when the text is not open.
  document(params);
  const std::filesystem::path path = pathOf(params);
  auto name = sourceNameOf(path);
  if (!name) {
    throw RpcError{kInvalidParams, "the text " + path.filename().string() +
                                       " is neither a line text NAME_linea.txt nor a train "
                                       "text NAME_T-.txt"};
  }
  kind = name->kind;
  // A request never reads a stale analysis: a dirty text, or one that was never compiled, is
  // compiled before the answer. This also compiles every other dirty pair.
  if (dirty_.count(path) || !analyses_.count(path)) {
    dirty_.insert(path);
    publishPending();
  }
  auto it = analyses_.find(path);
  if (it == analyses_.end()) throw RpcError{kInternalError, "the text could not be compiled"};
  // The reference points into the analysis that analyses_ holds. It stays valid until
  // publishPending or didClose replaces that entry.
  return *it->second;
}

json Server::dispatch(const std::string& method, const json& params) {
  TextKind kind = TextKind::Line;
  if (method == "initialize") {
    initialized_ = true;
    // Where the client keeps the reference of the formats (docs/FORMAT.md), for the links of
    // the diagnostics.
    if (params.contains("initializationOptions") && params["initializationOptions"].is_object()) {
      reference_ = params["initializationOptions"].value("formatReference", "");
    }
    return {{"capabilities", serverCapabilities()},
            {"serverInfo", {{"name", "scenario-compactor"}}}};
  }
  if (method == "shutdown") {
    shutdown_ = true;
    return nullptr;
  }
  if (method == "textDocument/hover") {
    const Analysis& a = analysisOf(params, kind);
    return hover(a, kind, positionOf(params.at("position")));
  }
  if (method == "textDocument/inlayHint") {
    const Analysis& a = analysisOf(params, kind);
    return inlayHints(a, kind, rangeOf(params.at("range")));
  }
  if (method == "textDocument/signatureHelp") {
    const Analysis& a = analysisOf(params, kind);
    return signatureHelp(a, kind, positionOf(params.at("position")));
  }
  if (method == "textDocument/completion") {
    const Analysis& a = analysisOf(params, kind);
    return completion(a, kind, positionOf(params.at("position")));
  }
  if (method == "textDocument/documentSymbol") {
    const Analysis& a = analysisOf(params, kind);
    return documentSymbols(a, kind);
  }
  auto uriFor = [this](const Analysis& a) {
    // The inner lambda captures a by reference, so it must not outlive the analysis it is built
    // for.
    return [this, &a](TextKind k) { return uriOf(a.text(k).path); };
  };
  if (method == "textDocument/definition") {
    const Analysis& a = analysisOf(params, kind);
    return definition(a, kind, positionOf(params.at("position")), uriFor(a));
  }
  if (method == "textDocument/codeAction") {
    const Analysis& a = analysisOf(params, kind);
    return codeActions(a, kind, rangeOf(params.at("range")), uriFor(a));
  }
  if (method == "textDocument/formatting") {
    const Analysis& a = analysisOf(params, kind);
    return formatting(a, kind);
  }
  throw RpcError{kMethodNotFound, "unknown method " + method};
}

void Server::handle(const std::string& body) {
  json msg = json::parse(body, nullptr, false);
  if (msg.is_discarded()) {
    respondError(nullptr, kParseError, "the message is not JSON");
    return;
  }
  // A parse failure and a malformed message have no usable id, so they are answered with a null
  // id.
  if (!msg.is_object() || (msg.contains("method") && !msg["method"].is_string())) {
    respondError(nullptr, kInvalidRequest, "the message is not a request or a notification");
    return;
  }
  if (!msg.contains("method")) return;  // a response to the server: none is asked for
  const std::string method = msg["method"].get<std::string>();
  const json params = msg.value("params", json::object());
  const bool isRequest = msg.contains("id");
  if (!isRequest) {
    if (method == "exit") {
      exited_ = true;
      return;
    }
    // Before initialize and after shutdown, every notification except exit is ignored.
    if (!initialized_ || shutdown_) return;
    try {
      if (method == "textDocument/didOpen") didOpen(params);
      if (method == "textDocument/didChange") didChange(params);
      if (method == "textDocument/didClose") didClose(params);
      if (method == "$/cancelRequest") cancel(params.at("id"));
      // Every other notification ("initialized", "$/setTrace", ...) asks nothing of the server.
    } catch (const std::exception& e) {
      notify(
          "window/logMessage",
          {{"type", 1},
           {"message", method + ": the notification is not understood: " + std::string(e.what())}});
    } catch (const RpcError& e) {
      notify("window/logMessage", {{"type", 1}, {"message", method + ": " + e.message}});
    }
    return;
  }
  const json id = msg["id"];
  // A fractional number such as 1.5 is rejected along with other types.
  if (!id.is_number_integer() && !id.is_string()) {
    respondError(nullptr, kInvalidRequest, "a request id is a number or a string");
    return;
  }
  {
    // The cancellation check comes before the initialization check, so a cancelled request gets
    // the cancelled answer whatever the state.
    std::lock_guard lock(cancelled_->mutex);
    if (cancelled_->ids.erase(idKey(id)) > 0) {
      respondError(id, kRequestCancelled, "cancelled by the client");
      return;
    }
  }
  if (!initialized_ && method != "initialize") {
    respondError(id, kServerNotInitialized, "the server is not initialized");
    return;
  }
  if (shutdown_) {
    respondError(id, kInvalidRequest, "the server is shut down");
    return;
  }
  try {
    json result = dispatch(method, params);
    send({{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
  } catch (const RpcError& e) {
    respondError(id, e.code, e.message);
  } catch (const json::exception& e) {
    respondError(id, kInvalidParams, std::string("the parameters are not understood: ") + e.what());
  } catch (const std::exception& e) {
    respondError(id, kInternalError, e.what());
  }
}

int Server::run(Read read) {
  auto inbox = std::make_shared<Inbox>();
  // The reading thread may still wait for input when serving ends: it owns what it uses and
  // is left to end with the process.
  std::thread([inbox, read, cancelled = cancelled_] {
    FrameReader reader(maxMessageBytes());
    std::vector<char> chunk(size_t{1} << 16);
    for (;;) {
      const std::ptrdiff_t n = read(chunk.data(), chunk.size());
      // A read of 0 or less ends the loop and marks the inbox closed.
      if (n <= 0) break;
      reader.feed(std::string_view(chunk.data(), static_cast<size_t>(n)));
      // All frames cut from one chunk are queued under one lock, so a burst of changes reaches run
      // together.
      std::lock_guard lock(inbox->mutex);
      while (auto f = reader.next()) {
        if (f->fault.empty() && f->body.size() < kCancelLookLimit &&
            f->body.find("$/cancelRequest") != std::string::npos) {
          json m = json::parse(f->body, nullptr, false);
          if (m.is_object() && m.value("method", "") == "$/cancelRequest" && m.contains("params") &&
              m["params"].is_object() && m["params"].contains("id")) {
            std::lock_guard cancelLock(cancelled->mutex);
            cancelled->ids.insert(idKey(m["params"]["id"]));
            // The cancellation is recorded but not queued, so handle finds it when it takes the
            // cancelled request.
            continue;
          }
        }
        inbox->frames.push_back(std::move(*f));
      }
      inbox->ready.notify_one();
    }
    std::lock_guard lock(inbox->mutex);
    inbox->closed = true;
    inbox->ready.notify_one();
  }).detach();

  while (!exited_ && !writeFailed_) {
    Frame f;
    {
      std::unique_lock lock(inbox->mutex);
      // A compile starts only when no frame waits. Changes that arrive during one compile are
      // therefore applied together and compiled by the next, once.
      if (inbox->frames.empty() && !dirty_.empty()) {
        // Nothing waits: the changes so far are compiled, once.
        lock.unlock();
        publishPending();
        continue;
      }
      inbox->ready.wait(lock, [&] { return !inbox->frames.empty() || inbox->closed; });
      // The predicate returned with no frames, so the input is closed and serving ends.
      if (inbox->frames.empty()) break;  // the input is closed
      f = std::move(inbox->frames.front());
      inbox->frames.pop_front();
    }
    if (!f.fault.empty()) {
      notify("window/logMessage",
             {{"type", 1}, {"message", "a message is passed over: " + f.fault}});
      continue;
    }
    handle(f.body);
  }
  return exitStatus();
}

}  // namespace sc::lsp
