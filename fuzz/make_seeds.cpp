// Writes the seed corpora of the fuzz targets into DIR/field_stream, DIR/line_reader,
// DIR/train_reader and DIR/compile: the built-in texts, a short generated scenario (which may
// run with the plan table) and small broken variants, each meant to reach one fault.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../bench/scenario_generator.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;

// The byte put ahead of every line_reader and compile seed. kPlan goes before the generated short
// line, its broken variants and the short compile pair. kNoPlan goes before the built-in texts,
// their broken variants, the medium scenario and a second copy of the short line.
constexpr char kNoPlan = 0x00;
constexpr char kPlan = 0x07;

// The text with the first occurrence of from replaced; the program fails when from is absent,
// so that a change of the built-in texts cannot leave a seed silently unbroken.
std::string edit(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at == std::string::npos) {
    std::fprintf(stderr, "make_seeds: \"%s\" not found\n", from.c_str());
    std::exit(1);
  }
  // Only the first match changes: edit("a,b,a", "a", "x") gives "x,b,a".
  return text.replace(at, from.size(), to);
}

// The text up to the end of the first occurrence of from, for seeds that stop partway through a
// row: cutAfter("ab,cd", "b,") gives "ab,". Like edit, it exits with status 1 when from is absent.
std::string cutAfter(const std::string& text, const std::string& from) {
  size_t at = text.find(from);
  if (at == std::string::npos) {
    std::fprintf(stderr, "make_seeds: \"%s\" not found\n", from.c_str());
    std::exit(1);
  }
  return text.substr(0, at + from.size());
}

// One corpus folder, root/name, made with its parents when the object is built. Each add writes
// its bytes to a new file named seed-1, seed-2 and so on, counted per object. The file is opened
// in binary mode so the CR LF line ends reach it unchanged.
class Corpus {
 public:
  Corpus(const fs::path& root, const std::string& name) : dir_(root / name) {
    fs::create_directories(dir_);
  }
  void add(const std::string& bytes) {
    std::ofstream out(dir_ / ("seed-" + std::to_string(++count_)), std::ios::binary);
    out << bytes;
  }

 private:
  fs::path dir_;
  int count_ = 0;
};

// Broken variants of the built-in line text: single edits of rows it must hold, a cut partway
// through a row, and whole texts written here. The order matters, because main takes the entry at
// index 3 (the length abc) for the compile corpus.
std::vector<std::string> brokenLines(const std::string& line) {
  const std::string board = "cartello_indicatore,  99950,   (Km 99+996)";
  std::string manyBoards = "[generale]\r\nlunghezza percorso, 40000\r\n[indicazioni]\r\n";
  // 82 boards at 1000 + i × 400, so from 1000 to 33400, all inside the length of 40000 given
  // above; they are named B0 to B81.
  for (int i = 0; i < 82; ++i) {
    manyBoards += "cartello_indicatore, " + std::to_string(1000 + i * 400) + ", B" +
                  std::to_string(i) + "\r\n";
  }
  manyBoards += "[fine]\r\n\r\n";
  return {
      edit(line, "lunghezza percorso,    358000", "lunghezza percorso,    1000001"),
      edit(line, "lunghezza percorso,    358000", "lunghezza percorso,    1000000"),
      edit(line, "lunghezza percorso,    358000", "Lunghezza Percorso,    -6974"),
      edit(line, "lunghezza percorso,    358000", "lunghezza percorso,    abc"),
      edit(line, "lunghezza percorso,    358000", "lunghezza percorso,    99999999999"),
      edit(line, "lunghezza percorso,    358000", "larghezza percorso,    358000"),
      edit(line, "codici,    0,    349000", "codici,    25,    349000"),
      edit(line, "codici,    0,    349000", "codici,    0,    349025"),
      edit(line, "ripetizione segnali 4 codici", "ripetizione segnali codici"),
      edit(line, "[generale]", "[general]"),
      "[curve]\r\n[generale]",
      edit(line, "progressiva chilometrica uno,    0,    0,    0",
           "progressiva chilometrica uno,    1234,    0,    1"),
      edit(line, board, board + "\r\n" + board),
      edit(line, board, "cartello_indicatore,  1050,   (Km 1+050)"),
      edit(line, "indicatori_vmax,  14150", "indicatori_vmax,  1050"),
      edit(line, "pendenza,  2000,   6", "pendenza,  999999,   6"),
      edit(line, "pendenza,  2000,   6", "pendenza,  -2147483648,   6"),
      edit(line, "montagna,   135400,  137400,  11", "montagna,   364000,  2000000,  11"),
      edit(line, "montagna,   135400,  137400,  11", "montagna,   -90000,  500,  14"),
      cutAfter(line, "indicatori_vmax,  1050,  140,"),
      edit(line, "indicatori_vmax,  1050,  140,  160,  160,  0",
           "indicatori_vmax,  1050,  9999,  160,  160,  70000"),
      edit(line, "[generale]", "- - - - - - - - - - [generale]"),
      manyBoards,
      "[generale]\r\nlunghezza percorso, 0\r\n[fine]\r\n\r\n",
      "[generale]\r\n[fine]\r\n\r\n",
      "",
  };
}

// Broken variants of a short (40000 m) line, meant for runs with the plan table.
std::vector<std::string> brokenShortLines(const std::string& shortLine) {
  // Every edit must find its row in the generated short line, so a change of the generator that
  // drops one of these rows stops the program instead of writing an unbroken seed.
  return {
      edit(shortLine, "curvad1,", "curvad,"),
      edit(shortLine, "curvad1,  3000,  1500", "curvad1,  46000,  2000000000"),
      edit(shortLine, "curvad1,  3000,  1500", "curvas6,  -5000,  1500"),
      edit(shortLine, "lunghezza percorso,    40000", "lunghezza percorso,    -6974"),
  };
}

// Broken variants of the built-in train text, mostly around three rows it must hold verbatim:
// first, signal and slowdown. Each edit(first, ...) changes one field inside the station row, and
// the outer edit puts the changed row in its place, so a mismatch in either ends the program.
std::vector<std::string> brokenTrains(const std::string& train) {
  const std::string first =
      "stazione,  111050,  2,  500,  0, 0, 0,  1,1,0,  4,1,1,    1,  13,0, 0, TORVEL";
  const std::string signal = "segnale,    113050,   2, 4, 0,  0, 0,    0,  0,0,0, 0";
  const std::string slowdown = "rallentamento,   180950,    40,  200, 0,  1,  40";
  std::string manyStations = "[generale]\r\n[stazioni]\r\n";
  // 82 stations at 1000 + i × 2000, from 1000 to 163000, named S0 to S81.
  for (int i = 0; i < 82; ++i) {
    manyStations += "stazione, " + std::to_string(1000 + i * 2000) +
                    ", 12, 500, 0, 0, 1, 1,1,0, 4,1,1, 30, 6,0,0, S" + std::to_string(i) + "\r\n";
  }
  manyStations += "[fine]\r\n\r\n";
  // Duplicates are made by appending a row, or a moved copy, after itself. For example, first + CR
  // LF + the same row with 111050 turned to 111450 gives two stations 400 apart.
  return {
      edit(train, first, edit(first, "111050", "111025")),
      edit(train, first, edit(first, "500", "550")),
      edit(train, first, edit(first, "  2,  500", "  300,  500")),
      edit(train, first, edit(first, "13,0, 0", "99999,0, 0")),
      edit(train, first, first + "\r\n" + edit(first, "111050", "111450")),
      edit(train, first, "stazione,  0,  12,  0,  0, 0, 0,  1,1,0,  4,1,1,    1,  13,0, 0, ZERO"),
      edit(train, first,
           "stazione,  0,  7,  9000,  0, 0, 0,  1,1,0,  4,1,1,    1,  13,0, 0, SETTE"),
      edit(train, signal, signal + "\r\n" + signal),
      edit(train, signal, signal + "\r\nabbattimento, 113100, 1"),
      edit(train, signal, "segnale,    0,   2, 4, 0,  0, 0,    0,  0,0,0, 0"),
      edit(train, slowdown, slowdown + "\r\n" + slowdown),
      edit(train, slowdown, "rallentamento,   364000,    40,  900000, 0,  1,  40"),
      edit(train, slowdown, "rallentamento,   1550,    40,  20, 0,  1,  40"),
      edit(train, "velocita,  114010,   170", "velocita,  999999,   170"),
      edit(train, "velocita,  114010,   170", "VELOCITA,  -114010,   170"),
      edit(train, "sabbia,    200", "sabbia,    40000"),
      edit(train, "aderenza,   0,    100", "aderenza,   50000,    100\r\naderenza,   0,    7"),
      cutAfter(train, "segnale,    113050,   2, 4,"),
      manyStations,
      "[generale]\r\n",
      "",
  };
}

// A compile seed: the control byte, the line text, sc::fuzz::kTextSeparator, then the train text.
std::string pair(char control, const std::string& line, const std::string& train) {
  return std::string(1, control) + line + std::string(sc::fuzz::kTextSeparator) + train;
}

}  // namespace

// Needs exactly one argument, the root folder, and returns 64 otherwise; each corpus below is a
// subfolder of it.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 64;
  }
  const fs::path root = argv[1];
  const std::string& line = sc::fuzz::builtInLineText();
  const std::string& train = sc::fuzz::builtInTrainText();
  // The small scenario supplies the plan-table seeds and the short variants; the medium one
  // supplies a single compile pair.
  const sc::bench::GeneratedScenario small = sc::bench::generateScenario(40000);
  const sc::bench::GeneratedScenario medium = sc::bench::generateScenario(100000);

  Corpus fields(root, "field_stream");
  // One pattern byte: 0x00 reads text only; 0x04 text then number; 0x1d mixes all four.
  for (const char pattern : {'\x00', '\x04', '\x1d', '\x55'}) {
    fields.add(std::string{'\x01', pattern} + line);
    fields.add(std::string{'\x01', pattern} + train);
  }
  // A hand-written stream with CR LF, LF and lone CR line ends, spaces and tabs around fields,
  // empty fields, signed numbers and an 11-digit number.
  fields.add(std::string{'\x01', '\x04'} + "a,  12\r\nb , -7 ,\n+3\r x,99999999999, ,\t\t,");

  Corpus lines(root, "line_reader");
  lines.add(kNoPlan + line);
  lines.add(kPlan + small.line);
  lines.add(kNoPlan + small.line);
  for (const std::string& broken : brokenLines(line)) lines.add(kNoPlan + broken);
  for (const std::string& broken : brokenShortLines(small.line)) lines.add(kPlan + broken);

  Corpus trains(root, "train_reader");
  trains.add(train);
  trains.add(small.train);
  for (const std::string& broken : brokenTrains(train)) trains.add(broken);

  Corpus compiles(root, "compile");
  compiles.add(pair(kNoPlan, line, train));
  compiles.add(pair(kPlan, small.line, small.train));
  compiles.add(pair(kNoPlan, medium.line, medium.train));
  for (const std::string& broken : brokenShortLines(small.line)) {
    compiles.add(pair(kPlan, broken, small.train));
  }
  for (const std::string& broken : brokenTrains(train)) compiles.add(pair(kNoPlan, line, broken));
  // Only one broken line, brokenLines(line)[3] with the length abc, is paired with a train for
  // compiling.
  compiles.add(pair(kNoPlan, brokenLines(line)[3], train));

  // Sessions of the language server: a chunk size, then framed messages (no folder of theirs
  // exists: each text is checked alone, or with its partner when both are opened).
  Corpus sessions(root, "lsp");
  // The base-protocol frame: a Content-Length header counting the body's bytes, a blank line, then
  // the body. framed("[1,2]") gives "Content-Length: 5\r\n\r\n[1,2]".
  auto framed = [](const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  const std::string folder = "file:///nonexistent-lsp-fuzz/";
  // A didOpen notification for folder + name at version 1, with the text put into a JSON string:
  // CR, LF, quote and backslash are escaped, and every other byte is copied as it is.
  auto open = [&](const std::string& name, const std::string& text) {
    std::string escaped;
    for (char c : text) {
      if (c == '\r')
        escaped += "\\r";
      else if (c == '\n')
        escaped += "\\n";
      else if (c == '"' || c == '\\')
        escaped += std::string("\\") + c;
      else
        escaped += c;
    }
    return framed(
        R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" +
        folder + name + R"(","version":1,"text":")" + escaped + R"("}}})");
  };
  const std::string init =
      framed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
  const std::string requests =
      framed(
          R"({"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{"textDocument":{"uri":")" +
          folder + R"(S_1-.txt"},"position":{"line":2,"character":12}}})") +
      framed(
          R"({"jsonrpc":"2.0","id":3,"method":"textDocument/inlayHint","params":{"textDocument":{"uri":")" +
          folder +
          R"(S_1-.txt"},"range":{"start":{"line":0,"character":0},"end":{"line":9,"character":0}}}})") +
      framed(
          R"({"jsonrpc":"2.0","id":4,"method":"textDocument/formatting","params":{"textDocument":{"uri":")" +
          folder + R"(S_1-.txt"},"options":{}}})") +
      framed(R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":5}})") +
      framed(R"({"jsonrpc":"2.0","id":6,"method":"shutdown"})") +
      framed(R"({"jsonrpc":"2.0","method":"exit"})");
  const std::string shortLine =
      "[generale]\r\nlunghezza percorso, 5000\r\n[pendenze]\r\npendenza, 1000, 4\r\n[fine]\r\n";
  // The same signal row appears twice at 2000, inside the 5000 of shortLine, so each session
  // carries a duplicate row.
  const std::string shortTrain =
      "[generale]\r\nnumero vetture, 3\r\n[segnali]\r\nsegnale, 2000, 2, 4, 0, 0, 0, 0, 0, 0, 0, "
      "0\r\nsegnale, 2000, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0\r\n[fine]\r\n";
  // The fuzz target feeds the session in slices of the first byte + 1: 0xff gives 256 bytes and
  // 0x07 gives 8, so frames split across many feeds. Each size runs once with both texts opened
  // and once with the train text alone.
  for (const char chunk : {'\xff', '\x07'}) {
    sessions.add(std::string(1, chunk) + init + open("S_linea.txt", shortLine) +
                 open("S_1-.txt", shortTrain) + requests);
    sessions.add(std::string(1, chunk) + init + open("S_1-.txt", shortTrain) + requests);
  }
  // A broken session fed 4 bytes at a time: a frame whose 5-byte body {"a": is cut-off JSON, a
  // whole initialize, a Content-Length of x, an array body, and an object with only an id.
  sessions.add(std::string("\x03") + "Content-Length: 5\r\n\r\n{\"a\":" + init +
               "Content-Length: x\r\n\r\n" + framed("[1,2]") + framed("{\"id\":1}"));
  return 0;
}
