// The command line end to end, through the executable, in temporary folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>

#include "cli_support.h"

namespace sc {
namespace {

namespace fs = std::filesystem;

using test::edit;
using test::Outcome;
using test::q;
using test::run;

// The three files a compile of the Torvel_Dolvera scenario writes, compared byte for byte and
// checked for absence on a stamp error.
const char* const kCompiled[] = {"Torvel_Dolvera_linea.dat", "Torvel_Dolvera_565.sim",
                                 "Torvel_Dolvera_565.dat"};

// Each test exports the built-in texts into src of a fresh temporary folder before its body runs.
class Cli : public ::testing::Test {
 protected:
  test::TempDir dir;
  fs::path src = dir / "src";
  fs::path line = src / "Torvel_Dolvera_linea.txt";
  fs::path train = src / "Torvel_Dolvera_565-.txt";
  void SetUp() override { ASSERT_EQ(run("export " + q(src), dir.path()).status, 0); }
};

TEST_F(Cli, ExportThenCompileGivesTheDefaultBuildsBytes) {
  fs::path prog = dir / "prog";
  fs::create_directories(prog);
  fs::copy_file(SC_EXECUTABLE, prog / "scenario-compactor");
  // The executable copied into prog and run with no arguments writes its files into prog, where
  // the loop below reads them.
  Outcome built = run("", dir.path(), prog / "scenario-compactor");
  ASSERT_EQ(built.status, 0) << built.err;

  std::string lineBefore = test::slurp(line), trainBefore = test::slurp(train);
  Outcome compiled =
      run("compile " + q(line) + " " + q(train) + " -o " + q(dir / "out"), dir.path());
  ASSERT_EQ(compiled.status, 0) << compiled.err;
  for (const char* name : kCompiled) {
    // Compiling the exported texts must give the same bytes as the run with no arguments.
    EXPECT_EQ(test::slurp(dir / "out" / name), test::slurp(prog / name)) << name;
  }
  EXPECT_EQ(test::slurp(line), lineBefore);
  EXPECT_EQ(test::slurp(train), trainBefore);
  // The exported texts are the ones the default build writes.
  EXPECT_EQ(fs::directory_iterator(src) == fs::directory_iterator(), false);
  for (const char* doc : {"Torvel_Dolvera_565_note.txt", "Torvel_Dolvera_565_rallentamenti.txt",
                          "Torvel_Dolvera_565_scheda_treno.txt"}) {
    EXPECT_EQ(test::slurp(src / doc), test::slurp(prog / doc)) << doc;
  }
}

TEST_F(Cli, CompilingInPlaceLeavesTheInputsAndNoWorkingFolder) {
  std::string lineBefore = test::slurp(line), trainBefore = test::slurp(train);
  Outcome r =
      run("compile " + q(line) + " " + q(train) + " -o " + q(src) + " --no-plan", dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::slurp(line), lineBefore);
  EXPECT_EQ(test::slurp(train), trainBefore);
  EXPECT_FALSE(fs::exists(src / "Torvel_Dolvera_linea.dat"));
  EXPECT_TRUE(fs::exists(src / "Torvel_Dolvera_565.dat"));
  for (const auto& e : fs::directory_iterator(src)) {
    // rfind with start 0 is a starts-with test: no entry in src may begin with
    // ".scenario-compactor".
    EXPECT_EQ(e.path().filename().string().rfind(".scenario-compactor", 0), std::string::npos);
  }
}

struct Broken {
  const char* name;
  // Picks the train text when set, the line text otherwise, both for the edit and for the file the
  // fault must name.
  bool inTrain;
  const char* from;
  const char* to;
  int number;
  int position;  // -1: none
  int line;
  int column;
};

#define FIRST_SIGNAL "segnale,    113050,   2, 4, 0,  0, 0,    0,  0,0,0, 0"
constexpr const char* kFirstSignal = FIRST_SIGNAL;
constexpr const char* kFirstSignalTwice = FIRST_SIGNAL "\r\n" FIRST_SIGNAL;
// Three signals fill the first band before the first slowdown's start cell 3620.
#define FIRST_SLOWDOWN "rallentamento,   180950,    40,  200, 0,  1,  40"
constexpr const char* kFirstSlowdown = FIRST_SLOWDOWN;
// The slowdown row followed by signals at 180600, 180650 and 180700 m.
constexpr const char* kBandFilled = FIRST_SLOWDOWN
    "\r\nsegnale, 180600, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0"
    "\r\nsegnale, 180650, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0"
    "\r\nsegnale, 180700, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0";

TEST_F(Cli, BrokenTextsNameTheFaultAndWhereItIs) {
  // Each case edits one freshly exported text and expects status 1, the error number, and the row
  // and column of the fault. It also expects the position in metres where the fault has one.
  const Broken cases[] = {
      {"route too long", false, "lunghezza percorso,    358000", "lunghezza percorso,    1000001",
       1, -1, 2, 1},
      {"repetition start", false, "ripetizione segnali 4 codici,    0,",
       "ripetizione segnali 4 codici,    25,", 3, -1, 9, 34},
      {"curve digit", false, "curvad1,  1000,  600", "curvad7,  1000,  600", 103, -1, 11, 1},
      {"station position", true, "stazione,  111050,", "stazione,  111075,", 8, 111075, 46, 12},
      {"not a number", true, "sabbia,    200", "sabbia,    abc", 25, -1, 4, 12},
      {"signal on a signal", true, kFirstSignal, kFirstSignalTwice, 16, 113050, 88, 1},
      // A post-pass fault names the row of the slowdown whose band it concerns.
      {"band not free", true, kFirstSlowdown, kBandFilled, 12, 181000, 83, 1},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run("export --force " + q(src), dir.path()).status, 0);
    edit(c.inTrain ? train : line, c.from, c.to);
    Outcome r = run("compile " + q(line) + " " + q(train) + " -o " + q(dir / "out") + " --json",
                    dir.path());
    ASSERT_EQ(r.status, 1) << r.err << r.out;
    nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["errorNumber"], c.number);
    ASSERT_FALSE(j["faults"].empty());
    // The last listed fault is the one the case names and compares.
    const auto& f = j["faults"].back();
    EXPECT_EQ(f["number"], c.number);
    EXPECT_EQ(f["file"], (c.inTrain ? train : line).string());
    EXPECT_EQ(f["line"], c.line);
    EXPECT_EQ(f["column"], c.column);
    if (c.position >= 0) {
      EXPECT_EQ(f["position"], c.position);
    }

    // The same fault in the compilers' form on standard error.
    Outcome text = run("compile " + q(line) + " " + q(train) + " -o " + q(dir / "out"), dir.path());
    std::string head = (c.inTrain ? train : line).string() + ":" + std::to_string(c.line) + ":" +
                       std::to_string(c.column) + ": error: ";
    size_t at = text.err.find(head);
    ASSERT_NE(at, std::string::npos) << text.err;
    const std::string message = text.err.substr(at, text.err.find('\n', at) - at);
    EXPECT_TRUE(message.ends_with(" [E" + std::to_string(c.number) + "]")) << message;
    // The caret sits at the start of a line after column - 1 spaces; for example column 34 gives
    // 33 spaces then "^".
    std::string caret = "\n" + std::string(static_cast<size_t>(c.column - 1), ' ') + "^";
    EXPECT_NE(text.err.find(caret), std::string::npos) << text.err;
  }
}

TEST_F(Cli, StampErrorWritesNoCompiledFile) {
  // Moving the first speed board to 0 m passes the text checks but brings Errore n. 1250 with
  // status 2, and no compiled file may be left in out.
  edit(line, "indicatori_vmax,  1050,", "indicatori_vmax,  0,");
  Outcome r = run("compile " + q(line) + " " + q(train) + " -o " + q(dir / "out"), dir.path());
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find(" Errore n. 1250"), std::string::npos) << r.err;
  for (const char* name : kCompiled) EXPECT_FALSE(fs::exists(dir / "out" / name)) << name;
}

TEST_F(Cli, NamesThatCannotNameFilesAreRefusedBeforeTheBuild) {
  // Names with a slash, a colon, a question mark or a non-ASCII letter end with status 64 before
  // out is created.
  for (const char* bad : {"a/b", "x:y", "q?", "caf\xC3\xA9"}) {
    Outcome r = run("compile " + q(line) + " " + q(train) + " -o " + q(dir / "out") +
                        " --scenario '" + bad + "' --train-number 1",
                    dir.path());
    EXPECT_EQ(r.status, 64) << bad;
    EXPECT_FALSE(fs::exists(dir / "out")) << bad;
  }
  fs::copy_file(line, dir / "line.txt");
  // A line text named line.txt, given without --scenario, is a usage error whose message names
  // that option.
  Outcome unnamed = run("compile " + q(dir / "line.txt") + " " + q(train), dir.path());
  EXPECT_EQ(unnamed.status, 64);
  EXPECT_NE(unnamed.err.find("--scenario"), std::string::npos);
}

TEST_F(Cli, MissingInputEndsWithStatus3NamingIt) {
  Outcome r = run("compile " + q(dir / "none_linea.txt") + " " + q(train) + " --train-number 565",
                  dir.path());
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("none_linea.txt"), std::string::npos) << r.err;
}

// --- the driver's documents -----------------------------------------------------------------

const char* const kDocumentNames[] = {"Lago_12_note.txt", "Lago_12_rallentamenti.txt",
                                      "Lago_12_scheda_treno.txt"};
const char* const kLagoCompiled[] = {"Lago_linea.dat", "Lago_12.sim", "Lago_12.dat"};

// The author's Lago scenario (tests/documents) in a folder of its own.
class CliDocuments : public ::testing::Test {
 protected:
  test::TempDir dir;
  fs::path line = dir / "Lago_linea.txt";
  fs::path train = dir / "Lago_12-.txt";
  fs::path out = dir / "out";
  void SetUp() override {
    fs::copy_file(fs::path(SC_SOURCE_DIR) / "tests" / "fixtures" / "Short_linea.txt", line);
    fs::copy_file(fs::path(SC_SOURCE_DIR) / "tests" / "documents" / "Lago_12-.txt", train);
  }
  // Names of the entries in out. directory_iterator throws if out does not exist, so this is
  // called only after a successful run.
  std::set<std::string> written() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(out)) names.insert(e.path().filename().string());
    return names;
  }
};

TEST_F(CliDocuments, CompileWritesThemBesideTheCompiledFilesAndTheCommandsChooseWhich) {
  std::set<std::string> all, compiledOnly, documentsOnly;
  // The comma operator inserts each name into both sets.
  for (const char* n : kLagoCompiled) all.insert(n), compiledOnly.insert(n);
  for (const char* n : kDocumentNames) all.insert(n), documentsOnly.insert(n);
  const struct {
    std::string command;
    std::set<std::string> files;
  } cases[] = {
      {"compile", all},
      {"compile --no-documents", compiledOnly},
      {"documents", documentsOnly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Out is emptied first, so written() shows only what this command wrote.
    fs::remove_all(out);
    Outcome r =
        run(c.command + " " + q(line) + " " + q(train) + " -o " + q(out) + " --speed-class 150",
            dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(written(), c.files);
    for (const std::string& f : c.files) {
      // Each file written is also reported on standard output as "wrote <path>".
      EXPECT_NE(r.out.find("wrote " + (out / f).string()), std::string::npos) << r.out;
    }
    if (c.files.count(kDocumentNames[2])) {
      std::string card = test::slurp(out / kDocumentNames[2]);
      // Checked only when the timetable card is among the files the command writes.
      EXPECT_NE(card.find(" |  80 |     |   1.500  |     | PRIMA                      |"
                          "         08.15  |     |\r\n"),
                std::string::npos);
      EXPECT_NE(card.find("|    V150 C    |"), std::string::npos);
    }
  }
}

TEST_F(CliDocuments, ANameCutAtItsCellIsAWarningAndWerrorMakesItAFault) {
  edit(train, "PONTE", "PONTE SUL TORRENTE DELLE TRE VALLI");
  for (const char* werror : {"", " --werror"}) {
    SCOPED_TRACE(werror);
    Outcome r = run("compile " + q(line) + " " + q(train) + " -o " + q(out) + werror, dir.path());
    // An empty werror string is false under *werror, so the first pass expects a warning and
    // status 0, the second an error and status 1.
    EXPECT_EQ(r.status, *werror ? 1 : 0) << r.err;
    // For a station name on row 17 at column 71, the message quotes the full name, states the
    // 28-character cell and quotes the name as cut, 27 characters.
    EXPECT_NE(r.err.find("Lago_12-.txt:17:71: " + std::string(*werror ? "error" : "warning") +
                         ": \"PONTE SUL TORRENTE DELLE TRE VALLI\" (the station name) is longer "
                         "than its cell on the timetable card (28 characters); it is cut to "
                         "\"PONTE SUL TORRENTE DELLE TR\""),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::exists(out / kDocumentNames[2]));
  }
  // check warns as compile does, and writes nothing.
  fs::remove_all(out);
  Outcome checked = run("check " + q(line) + " " + q(train), dir.path());
  EXPECT_EQ(checked.status, 0);
  EXPECT_NE(checked.err.find("(the station name) is longer than its cell"), std::string::npos)
      << checked.err;
  // check counts two warnings in all, the cut name among them.
  EXPECT_NE(checked.err.find("2 warnings found"), std::string::npos) << checked.err;
  // check creates no output folder.
  EXPECT_FALSE(fs::exists(out));
  Outcome quiet =
      run("compile " + q(line) + " " + q(train) + " -o " + q(out) + " -Wno-cut-name", dir.path());
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
}

TEST_F(CliDocuments, UsageErrorsWriteNothing) {
  // A document that would replace an input, and a value that cannot stand on the card.
  const fs::path asNotes = dir / "Lago_12_note.txt";
  fs::copy_file(line, asNotes);
  // The first command would write Lago_12_note.txt over the line input given under that name. The
  // second gives a classification with a non-ASCII letter.
  const std::string cases[] = {
      "compile " + q(asNotes) + " " + q(train) + " --scenario Lago -o " + q(dir.path()),
      "documents " + q(line) + " " + q(train) + " -o " + q(out) +
          " --classification 'Intercit\xc3\xa0'",
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c);
    Outcome r = run(c, dir.path());
    EXPECT_EQ(r.status, 64) << r.err;
    EXPECT_FALSE(fs::exists(out));
    // Neither the output folder nor any compiled file may appear after a usage error.
    EXPECT_FALSE(fs::exists(dir / "Lago_12.sim"));
  }
}

}  // namespace
}  // namespace sc
