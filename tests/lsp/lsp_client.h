// A small language-server client for the tests: starts `scenario-compactor lsp` on two pipes,
// sends messages and waits for the ones it is after.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "lsp/framing.h"
#include "lsp/uri.h"

namespace sc::test {

using nlohmann::json;

// Runs the server as a child process. Requests go out through to_, replies come back through from_
// and are cut into messages by reader_, and messages passed over while waiting are kept in seen.
class LspClient {
 public:
  // The in pipe feeds the child's standard input and the out pipe carries its standard output
  // back. The child closes all four original ends after dup2, so closing to_ gives the server end
  // of input; a failed execl exits with 127. SIGPIPE is ignored so that writing to a server that
  // has exited returns an error instead of killing the test.
  LspClient() {
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[0]);
      ::close(in[1]);
      ::close(out[0]);
      ::close(out[1]);
      ::execl(SC_EXECUTABLE, SC_EXECUTABLE, "lsp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_ = in[1];
    from_ = out[0];
    ::signal(SIGPIPE, SIG_IGN);
  }
  // Kills and reaps the child only when exitStatus has not already collected its status.
  ~LspClient() {
    closeInput();
    closeOutput();
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  void sendRaw(const std::string& bytes) {
    // Loops because write may take only part of the bytes; on error or zero it returns without
    // raising.
    for (size_t done = 0; done < bytes.size();) {
      ssize_t n = ::write(to_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  void send(const json& m) { sendRaw(lsp::frame(m.dump())); }
  void request(int id, const std::string& method, const json& params) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
  }
  void notify(const std::string& method, const json& params) {
    send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }

  // The next message, or none when the server sends nothing more within the time.
  std::optional<json> next(std::chrono::milliseconds wait = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
      // A frame already complete in the buffer is returned before waiting for more input.
      if (auto f = reader_.next()) return json::parse(f->body);
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{from_, POLLIN, 0};
      // Polls only for the time left. A timeout or poll error gives none, and a read of 0 means
      // the server closed its output.
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char buf[65536];
      ssize_t n = ::read(from_, buf, sizeof buf);
      if (n <= 0) return std::nullopt;
      reader_.feed(std::string_view(buf, static_cast<size_t>(n)));
    }
  }
  // The first message that matches; those passed over are kept in seen.
  std::optional<json> waitFor(const std::function<bool(const json&)>& match,
                              std::chrono::milliseconds wait = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < until) {
      auto m = next(std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now()));
      if (!m) return std::nullopt;
      if (match(*m)) return m;
      // Non-matching messages are appended to seen in arrival order, for later checks.
      seen.push_back(*m);
    }
    return std::nullopt;
  }
  json response(int id) {
    // Only responses carry an id, so notifications are skipped; gives a null json when none
    // arrives in time.
    auto m = waitFor([id](const json& j) { return j.contains("id") && j["id"] == id; });
    return m ? *m : json();
  }
  json call(int id, const std::string& method, const json& params) {
    request(id, method, params);
    return response(id);
  }
  // The next diagnostics published for a URI.
  json diagnostics(const std::string& uri,
                   std::chrono::milliseconds wait = std::chrono::seconds(20)) {
    auto m = waitFor(
        [&](const json& j) {
          return j.value("method", "") == "textDocument/publishDiagnostics" &&
                 j["params"]["uri"] == uri;
        },
        wait);
    // Gives the params object, holding uri and diagnostics, or a null json on timeout.
    return m ? (*m)["params"] : json();
  }

  // Uses id 1 and waits for its response before sending initialized.
  void initialize() {
    call(1, "initialize",
         {{"capabilities", json::object()},
          {"processId", nullptr},
          {"initializationOptions", {{"formatReference", "file:///doc/FORMAT.md"}}}});
    notify("initialized", json::object());
  }
  void open(const std::string& uri, const std::string& text, int version = 1) {
    notify("textDocument/didOpen",
           {{"textDocument",
             {{"uri", uri}, {"languageId", "scenario"}, {"version", version}, {"text", text}}}});
  }

  void closeInput() {
    if (to_ >= 0) ::close(to_);
    to_ = -1;
  }
  void closeOutput() {
    if (from_ >= 0) ::close(from_);
    from_ = -1;
  }
  // The exit status, or -1 when the server did not end by itself within the time (or was
  // ended by a signal).
  int exitStatus(std::chrono::milliseconds wait = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + wait;
    // status_ caches the first reaped status, so later calls and the destructor do not wait again;
    // the loop polls every 10 ms.
    while (!status_) {
      int s = 0;
      if (::waitpid(pid_, &s, WNOHANG) == pid_) {
        // Death by a signal is stored as -1, the same value a timeout returns.
        status_ = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        break;
      }
      if (std::chrono::steady_clock::now() > until) return -1;
      ::usleep(10000);
    }
    return *status_;
  }

  std::vector<json> seen;

 private:
  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
  std::optional<int> status_;
  lsp::FrameReader reader_{size_t{1} << 30};
};

}  // namespace sc::test
