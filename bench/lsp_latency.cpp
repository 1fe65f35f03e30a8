// The language server's latency and memory, through its pipes as an editor meets them: the
// server is started, both texts of a scenario are opened, and a value of the train text is
// changed again and again; each time, the time from the change sent to the train text's
// diagnostics received. The median and the spread over the runs, for the built-in scenario and
// for a generated one of 100,000 m, and the server's peak resident memory (VmHWM) with both
// built-in texts open after the changes.
//   sc_lsp_latency [RUNS]   (default 51)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/framing.h"
#include "lsp/uri.h"
#include "scenario_generator.h"
#include "sources/line_list.h"
#include "sources/writers.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

class Server {
 public:
  Server() {
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) std::exit(1);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      ::execl(SC_PROGRAM, SC_PROGRAM, "lsp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }
  ~Server() {
    ::close(to_);
    ::close(from_);
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  void send(const json& m) {
    const std::string bytes = sc::lsp::frame(m.dump());
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::write(to_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) std::exit(1);
      done += static_cast<size_t>(n);
    }
  }
  json next() {
    for (;;) {
      if (auto f = reader_.next()) return json::parse(f->body);
      char buf[65536];
      const ssize_t n = ::read(from_, buf, sizeof buf);
      if (n <= 0) std::exit(1);
      reader_.feed(std::string_view(buf, static_cast<size_t>(n)));
    }
  }
  // Waits for the diagnostics of a URI at a version.
  void diagnostics(const std::string& uri, int version) {
    for (;;) {
      const json m = next();
      if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri &&
          m["params"].value("version", -1) == version) {
        return;
      }
    }
  }
  long peakKiB() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
  sc::lsp::FrameReader reader_{size_t{1} << 30};
};

struct Figures {
  double medianMs;
  double minMs;
  double maxMs;
  long peakKiB;
};

Figures measure(const std::string& folder, const std::string& name, const std::string& line,
                const std::string& train, int runs) {
  Server s;
  s.send({{"jsonrpc", "2.0"},
          {"id", 1},
          {"method", "initialize"},
          {"params", {{"capabilities", json::object()}}}});
  s.next();
  const std::string lineUri = sc::lsp::uriOfPath(folder + "/" + name + "_linea.txt");
  const std::string trainUri = sc::lsp::uriOfPath(folder + "/" + name + "_1-.txt");
  for (const auto& [uri, text] : {std::pair{lineUri, line}, std::pair{trainUri, train}}) {
    s.send({{"jsonrpc", "2.0"},
            {"method", "textDocument/didOpen"},
            {"params",
             {{"textDocument",
               {{"uri", uri}, {"languageId", "scenario"}, {"version", 1}, {"text", text}}}}}});
  }
  s.diagnostics(trainUri, 1);
  // The change: the first character of the text replaced by itself and by a blank in turn
  // (a blank before "[generale]" changes nothing the reader reads).
  std::vector<double> ms;
  for (int v = 2; v < runs + 2; ++v) {
    const json range = {{"start", {{"line", 0}, {"character", 0}}},
                        {"end", {{"line", 0}, {"character", v % 2 == 0 ? 0 : 1}}}};
    const Clock::time_point t0 = Clock::now();
    s.send({{"jsonrpc", "2.0"},
            {"method", "textDocument/didChange"},
            {"params",
             {{"textDocument", {{"uri", trainUri}, {"version", v}}},
              {"contentChanges", {{{"range", range}, {"text", v % 2 == 0 ? " " : ""}}}}}}});
    s.diagnostics(trainUri, v);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.front(), ms.back(), s.peakKiB()};
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 51;
  char folder[] = "/tmp/sc-lsp-latency-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 1;
  const std::string line = sc::renderLineList(sc::makeLineList(sc::lineDescriptionText()));
  const std::string train = sc::renderLineList(sc::makeLineList(sc::trainDescriptionText()));
  const sc::bench::GeneratedScenario generated = sc::bench::generateScenario(100000);
  std::printf("| scenario | change to diagnostics, median | min | max | server peak memory |\n");
  std::printf("|---|---|---|---|---|\n");
  const Figures builtIn = measure(folder, "Torvel_Dolvera", line, train, runs);
  std::printf(
      "| built-in (358,000 m), both texts open | %.1f ms | %.1f ms | %.1f ms | %.1f MiB |\n",
      builtIn.medianMs, builtIn.minMs, builtIn.maxMs, builtIn.peakKiB / 1024.0);
  const Figures big = measure(folder, "Generated", generated.line, generated.train, runs);
  std::printf("| generated 100,000 m, both texts open | %.1f ms | %.1f ms | %.1f ms | %.1f MiB |\n",
              big.medianMs, big.minMs, big.maxMs, big.peakKiB / 1024.0);
  ::rmdir(folder);
  return 0;
}
