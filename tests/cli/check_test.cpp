// Diagnostics as an author sees them, through the executable: broken texts through `check`
// and `compile`, each with its diagnostics (severity, number, file:line:column, notes), in
// text and in JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "cli_support.h"

namespace sc {
namespace {

namespace fs = std::filesystem;

using test::edit;
using test::Outcome;
using test::q;
using test::run;

// 'L' the line text, 'T' the train text.
struct Edit {
  // Only 'L' is tested by file(), so any other letter picks the train text. The from text is
  // matched exactly in the exported file, spacing and line endings included.
  char file;
  std::string from;
  std::string to;
};

// A place as the executable reports it. It builds the "path:line:column: " prefix of text output
// and is compared with the file, line, column and endColumn fields of the JSON.
struct At {
  char file;
  int line;
  int column;
  // Also the end of the fix-it range in both the text and the JSON checks, so a case with a fix
  // must set it.
  int endColumn = 0;  // one past the field; 0: not checked
};

// One diagnostic a case must produce. Number 0 switches every check to the warning forms: "
// [-W<name>]" in text, code "W-<name>" and the "warnings" array in JSON. Otherwise the forms are "
// [E<n>]", "E<n>" and the "faults" array.
struct Expected {
  At at;
  int number;           // 0: a warning
  const char* warning;  // its name
  const char* text;     // a part of its message
  // Places of the notes that must follow this diagnostic, in order. JSON compares only their file
  // and line.
  std::vector<At> notes;
  // compile's text output omits these, and its count of errors leaves them out.
  bool afterFirst;            // listed by check only, as found after the first fault
  const char* fix = nullptr;  // the replacement of the one fix-it, over the field's range
};

// One broken scenario. It holds the edits made to freshly exported texts, the exit status expected
// from both check and compile, and the diagnostics in the order they appear on standard error.
struct Case {
  const char* name;
  std::vector<Edit> edits;
  // In these cases 0 where only warnings arise and 1 where a fault does; check and compile must
  // both end with it.
  int status;
  std::vector<Expected> diagnostics;
};

// The first signal row exactly as exported, since edit matches text exactly. Doubled, the copy
// lands one line below the original: 88 under 87 in the cases.
#define FIRST_SIGNAL "segnale,    113050,   2, 4, 0,  0, 0,    0,  0,0,0, 0"
// The first speed board row of the line text. Doubled by the cases, it lands at 167 under the
// original at 166.
#define FIRST_BOARD "indicatori_vmax,  1050,  140,  160,  160,  0,  140,  160,  160,  0"
// Rows are joined with "\r\n", the line ending of the exported texts.
const Edit kSignalTwice{'T', FIRST_SIGNAL, FIRST_SIGNAL "\r\n" FIRST_SIGNAL};
const Edit kSlowdownOnTheSignal{'T', "[codici]",
                                "rallentamento, 113050, 40, 200, 0, 0, 40\r\n[codici]"};

// Built once, on the first call, in a function-local static and returned by reference. Within a
// case, expectText only searches forward, so the listed order is the required output order:
// line-text diagnostics before train-text ones here, and a warning before an error at the same
// place.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"misspelled keywords",
       {{'T', "stazione,  166250", "stazone,  166250"},
        {'L', "pendenza,  29700", "pendnza,  29700"},
        {'L', "indicatori_vmax, 130200", "indicatore_vmax, 130200"}},
       0,
       {{{'L', 103, 1, 8}, 0, "unknown-keyword", "did you mean 'pendenza'?", {}, false, "pendenza"},
        {{'L', 180, 1, 16},
         0,
         "unknown-keyword",
         "did you mean 'indicatori_vmax'?",
         {},
         false,
         "indicatori_vmax"},
        {{'T', 53, 1, 8},
         0,
         "unknown-keyword",
         "did you mean 'stazione'?",
         {},
         false,
         "stazione"}}},
      {"signal on a signal",
       {kSignalTwice},
       1,
       {{{'T', 88, 1}, 0, "non-ascending", "signal at 113050 m", {{'T', 87, 1}}, false},
        {{'T', 88, 1},
         16,
         "",
         "signal on an occupied cell [at 113050 m, cell 2262]",
         {{'T', 87, 1}},
         false}}},
      {"slowdown start on a signal",
       {kSlowdownOnTheSignal},
       1,
       {{{'T', 208, 1}, 18, "", "slowdown start on an occupied cell", {{'T', 87, 1}}, false}}},
      {"speed board on a speed board",
       {{'L', FIRST_BOARD, FIRST_BOARD "\r\n" FIRST_BOARD}},
       1,
       {{{'L', 167, 1}, 21, "", "[at 1050 m, cell 22]", {{'L', 166, 1}}, false}}},
      {"line reader's 15 and where the train reader stopped",
       {{'L', "pendenza,  29700,", "pendenza,  399700,"}},
       1,
       {{{'L', 103, 1}, 15, "", "[at 399700 m]", {{'L', 2, 24}, {'T', 83, 1}}, false}}},
      {"three independent faults",
       {{'T', "stazione,  111050,", "stazione,  111075,"}, kSignalTwice, kSlowdownOnTheSignal},
       1,
       {{{'T', 46, 12}, 8, "", "[at 111075 m]", {}, false},
        {{'T', 88, 1}, 0, "non-ascending", "signal at 113050 m", {{'T', 87, 1}}, true},
        {{'T', 88, 1}, 16, "", "signal on an occupied cell", {{'T', 87, 1}}, true},
        {{'T', 209, 1}, 18, "", "slowdown start on an occupied cell", {{'T', 87, 1}}, true}}},
      {"three independent faults in the line text",
       {{'L', "ripetizione segnali 4 codici,    0,", "ripetizione segnali 4 codici,    25,"},
        {'L', "curvad1,  1000,  600", "curvad7,  1000,  600"},
        {'L', FIRST_BOARD, FIRST_BOARD "\r\n" FIRST_BOARD}},
       1,
       {{{'L', 9, 34}, 3, "", "signal repetition start", {}, false},
        {{'L', 11, 1}, 103, "", "curve keyword", {}, true},
        {{'L', 167, 1}, 21, "", "[at 1050 m, cell 22]", {{'L', 166, 1}}, true}}},
      {"sections, rows after the end and a second length row",
       {{'T', "[segnali]", "[segnaly]"},
        {'L', "[fine]\r\n", "[fine]\r\npendenza, 350000, 0\r\n"},
        {'L', "lunghezza percorso,    358000",
         "lunghezza percorso, 358000\r\nlunghezza percorso, 358000"}},
       0,
       {{{'L', 3, 1}, 0, "repeated-length", "a second length row", {{'L', 2, 1}}, false},
        {{'L', 220, 1}, 0, "after-end", "after \"[fine]\"", {}, false},
        {{'T', 85, 1, 10},
         0,
         "unknown-section",
         "did you mean '[segnali]'?",
         {},
         false,
         "[segnali]"}}},
  };
  return all;
}

// Each test gets its own temporary folder, with the built-in texts exported into src by SetUp, so
// edits never carry over from one test to another.
class Check : public ::testing::Test {
 protected:
  test::TempDir dir;
  fs::path src = dir / "src";
  fs::path line = src / "Torvel_Dolvera_linea.txt";
  fs::path train = src / "Torvel_Dolvera_565-.txt";

  // ASSERT inside SetUp ends the test when export fails, so no test body runs without the texts.
  void SetUp() override { ASSERT_EQ(run("export " + q(src), dir.path()).status, 0); }
  const fs::path& file(char which) const { return which == 'L' ? line : train; }
  // Builds the prefix of every diagnostic and note line; for example {'T', 88, 1} gives "<train
  // path>:88:1: ".
  std::string place(const At& at) const {
    return file(at.file).string() + ":" + std::to_string(at.line) + ":" +
           std::to_string(at.column) + ": ";
  }
  // Only compile gets "-o <dir>/out", so check is never told where to write. Extra options come
  // last, and the command runs with the temporary folder as working directory.
  Outcome command(const std::string& what, const std::string& options = "") {
    std::string out = what == "compile" ? " -o " + q(dir / "out") : "";
    return run(what + " " + q(line) + " " + q(train) + out + " " + options, dir.path());
  }

  // The diagnostics appear in this order, each with its notes right after it.
  void expectText(const std::string& err, const std::vector<Expected>& diagnostics,
                  bool withLater) {
    // The search start in err. It only moves forward, which is what enforces the order of the
    // diagnostics and of each one's notes.
    size_t from = 0;
    for (const Expected& d : diagnostics) {
      // compile's text stops at the first fault, so diagnostics found after it are expected only
      // when withLater is set (for check).
      if (d.afterFirst && !withLater) continue;
      std::string head = place(d.at) + (d.number == 0 ? "warning: " : "error: ");
      size_t at = err.find(head, from);
      // ASSERT rather than EXPECT, because the substr below would start from npos without the
      // head.
      ASSERT_NE(at, std::string::npos) << head << "\nin\n" << err;
      // Only the first line of the diagnostic, from its prefix to the newline. The quoted row and
      // the caret follow on later lines.
      std::string message = err.substr(at, err.find('\n', at) - at);
      EXPECT_NE(message.find(d.text), std::string::npos) << message;
      // The marker must appear exactly when the case marks the diagnostic afterFirst, so a first
      // fault is never tagged and a later one always is.
      EXPECT_EQ(message.find("(found after the first fault)") != std::string::npos, d.afterFirst)
          << message;
      // The code closes the line, where the problem matchers of editors leave it in the message.
      EXPECT_TRUE(message.ends_with(d.number == 0 ? std::string(" [-W") + d.warning + "]"
                                                  : " [E" + std::to_string(d.number) + "]"))
          << message;
      // Moving past this head means the fix-it, the notes and the next diagnostic are all searched
      // for after it.
      from = at + head.size();
      if (d.fix != nullptr) {
        // For example, "pendenza" at {'L', 103, 1, 8} must appear on its own line as fix-it:"<line
        // path>":{103:1-103:8}:"pendenza".
        const std::string fixIt = "\nfix-it:\"" + file(d.at.file).string() + "\":{" +
                                  std::to_string(d.at.line) + ":" + std::to_string(d.at.column) +
                                  "-" + std::to_string(d.at.line) + ":" +
                                  std::to_string(d.at.endColumn) + "}:\"" + d.fix + "\"\n";
        // The fix-it is searched from after the head without moving from, so it only has to follow
        // its diagnostic.
        EXPECT_NE(err.find(fixIt, from), std::string::npos) << fixIt << "in\n" << err;
      }
      for (const At& n : d.notes) {
        size_t note = err.find(place(n) + "note: ", from);
        ASSERT_NE(note, std::string::npos) << place(n) << "note:\nin\n" << err;
        // Each note must follow the previous one. Moving from to note + 1 keeps two notes at the
        // same place from matching one line twice.
        from = note + 1;
      }
    }
  }
};

TEST_F(Check, TheBuiltInTextsGiveNothing) {
  Outcome r = command("check");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  // Nothing is written anywhere: the folder holds the exported texts only.
  EXPECT_EQ(std::distance(fs::directory_iterator(src), fs::directory_iterator()), 5);
}

TEST_F(Check, BrokenTextsThroughCheckAndCompile) {
  // All cases share one folder, so each starts with "export --force" to overwrite the texts the
  // previous case edited.
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run("export --force " + q(src), dir.path()).status, 0);
    for (const Edit& e : c.edits) edit(file(e.file), e.from, e.to);

    Outcome checked = command("check");
    EXPECT_EQ(checked.status, c.status) << checked.err;
    EXPECT_EQ(checked.out, "");
    expectText(checked.err, c.diagnostics, true);

    Outcome compiled = command("compile");
    EXPECT_EQ(compiled.status, c.status) << compiled.err;
    // compile must give the same status, and its text must lack the afterFirst diagnostics.
    expectText(compiled.err, c.diagnostics, false);
    // A fault is told once: no second error after the line reader's 15.
    size_t errors = 0;
    // Counts ": error: " occurrences; note lines contain ": note: " and are not counted.
    for (size_t at = compiled.err.find(": error: "); at != std::string::npos;
         at = compiled.err.find(": error: ", at + 1)) {
      ++errors;
    }
    size_t expectedErrors = 0;
    // For example, "three independent faults" expects exactly 1 (the E8), although check reports
    // three errors.
    for (const Expected& d : c.diagnostics) expectedErrors += d.number != 0 && !d.afterFirst;
    EXPECT_EQ(errors, expectedErrors) << compiled.err;

    // The same in JSON: the error record as compile gives it, and every diagnostic.
    nlohmann::json j = nlohmann::json::parse(command("check", "--json").out);
    nlohmann::json jc = nlohmann::json::parse(command("compile", "--json").out);
    // check --json lists every diagnostic, including those after the first fault, yet its
    // errorNumber and errorPosition must match compile's.
    EXPECT_EQ(j["errorNumber"], jc["errorNumber"]);
    EXPECT_EQ(j["errorPosition"], jc["errorPosition"]);
    EXPECT_EQ(j["exitStatus"], c.status);
    size_t fault = 0, warning = 0;
    for (const Expected& d : c.diagnostics) {
      const nlohmann::json& got =
          d.number == 0 ? j["warnings"].at(warning++) : j["faults"].at(fault++);
      EXPECT_EQ(got["severity"], d.number == 0 ? "warning" : "error");
      if (d.number == 0) {
        EXPECT_EQ(got["warning"], d.warning);
      } else {
        EXPECT_EQ(got["number"], d.number);
      }
      EXPECT_EQ(got["file"], file(d.at.file).string());
      EXPECT_EQ(got["line"], d.at.line);
      EXPECT_EQ(got["column"], d.at.column);
      // The end column is compared only where the case sets one.
      if (d.at.endColumn != 0) {
        EXPECT_EQ(got["endColumn"], d.at.endColumn);
      }
      EXPECT_EQ(got["code"],
                d.number == 0 ? std::string("W-") + d.warning : "E" + std::to_string(d.number));
      EXPECT_EQ(got["afterFirst"], d.afterFirst);
      // ASSERT, because fixIts[0] is indexed below whenever a fix is expected.
      ASSERT_EQ(got["fixIts"].size(), d.fix != nullptr ? 1u : 0u) << got.dump();
      if (d.fix != nullptr) {
        EXPECT_EQ(got["fixIts"][0]["replacement"], d.fix);
        EXPECT_EQ(got["fixIts"][0]["line"], d.at.line);
        EXPECT_EQ(got["fixIts"][0]["column"], d.at.column);
        EXPECT_EQ(got["fixIts"][0]["endColumn"], d.at.endColumn);
      }
      // ASSERT before the notes are indexed by position.
      ASSERT_EQ(got["notes"].size(), d.notes.size()) << got.dump();
      for (size_t n = 0; n < d.notes.size(); ++n) {
        EXPECT_EQ(got["notes"][n]["file"], file(d.notes[n].file).string());
        EXPECT_EQ(got["notes"][n]["line"], d.notes[n].line);
      }
    }
    // After the walk the counters equal the number of expected diagnostics of each severity, so
    // the JSON may hold no unexpected one.
    EXPECT_EQ(j["faults"].size(), fault) << j.dump(2);
    EXPECT_EQ(j["warnings"].size(), warning) << j.dump(2);
  }
}

// A missing input ends check with status 3 and names the file. A speed board moved to 0 m then
// brings Errore n. 1250 and status 2 from both check and compile.
TEST_F(Check, MissingInputIsNamedAndAStampFaultNamesCellOnesItem) {
  Outcome missing = run("check " + q(dir / "none_linea.txt") + " " + q(train), dir.path());
  EXPECT_EQ(missing.status, 3);
  EXPECT_NE(missing.err.find("none_linea.txt"), std::string::npos) << missing.err;

  edit(line, FIRST_BOARD, "indicatori_vmax,  0,  140,  160,  160,  0,  140,  160,  160,  0");
  for (const char* what : {"check", "compile"}) {
    Outcome r = command(what);
    EXPECT_EQ(r.status, 2) << what;
    // The " Errore n. 1250" line must be followed at once by the diagnostic at the board's row
    // 166, column 1.
    EXPECT_NE(r.err.find(" Errore n. 1250\n" + place({'L', 166, 1}) +
                         "error: marker slot already in use [cell 1] [E1250]\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("note: cell 1 holds the speed board placed by line 166"),
              std::string::npos)
        << r.err;
  }
}

// A text of many faulty rows lists the first thousand diagnostics and counts the rest.
TEST_F(Check, ManyFaultsAreCountedBeyondTheListed) {
  std::string rows;
  // 1500 pairs of rows: a misspelled keyword (a warning) and a reduction at 113050 m.
  for (int i = 0; i < 1500; ++i) rows += "stazone, 1\r\nabbattimento, 113050, 1\r\n";
  edit(train, "[codici]", rows + "[codici]");
  Outcome r = command("check", "--json");
  EXPECT_EQ(r.status, 1);
  nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["errorNumber"], 7);  // the second reduction point falls on the first one
  // The 1500 misspelled rows give 1000 listed warnings and 500 counted ones. The 1499 reductions
  // after the first each fall on an earlier one, giving 1000 listed faults and 499 counted.
  EXPECT_EQ(j["warnings"].size(), 1000u);
  EXPECT_EQ(j["unlistedWarnings"], 500);
  EXPECT_EQ(j["faults"].size(), 1000u);
  EXPECT_EQ(j["unlistedFaults"], 499);
  Outcome text = command("check");
  // The text form states both counts in one sentence.
  EXPECT_NE(text.err.find("499 more faults and 500 more warnings were found and are not listed"),
            std::string::npos);
}

// A silenced warning is dropped where it is made: it takes no room from the shown ones and is
// not counted as one left out.
TEST_F(Check, SilencedWarningsLeaveTheListToTheShownOnes) {
  std::string rows;
  // 1100 misspelled rows before [segnali], more than the 1000 that could be listed.
  for (int i = 0; i < 1100; ++i) rows += "stazone, 1\r\n";
  edit(train, "[segnali]", rows + "[segnali]");
  const std::string second = "segnale,    114900,   2, 4, 0,  0, 0,    0,  0,0,0, 0\r\n";
  const std::string third = "segnale,    116800,   2, 4, 0,  0, 0,    0,  0,0,0, 0\r\n";
  edit(train, second + third, third + second);  // the signal at 114900 m comes after 116800 m

  Outcome r = command("check", "-Wno-unknown-keyword");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find(place({'T', 1189, 1}) + "warning: signal at 114900 m does not lie beyond"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("more warnings"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("unknown-keyword"), std::string::npos) << r.err;
  // Only the non-ascending warning remains, so the summary counts one.
  EXPECT_NE(r.err.find("\n1 warning found\n"), std::string::npos) << r.err;

  nlohmann::json j = nlohmann::json::parse(command("check", "-Wno-unknown-keyword --json").out);
  ASSERT_EQ(j["warnings"].size(), 1u) << j.dump(2);
  EXPECT_EQ(j["warnings"][0]["warning"], "non-ascending");
  EXPECT_EQ(j["unlistedWarnings"], 0);

  // Not silenced, the misspelled rows fill the list and the rest are counted.
  nlohmann::json all = nlohmann::json::parse(command("check", "--json").out);
  EXPECT_EQ(all["warnings"].size(), 1000u);
  // 1100 misspelled rows plus the non-ascending one make 1101 warnings: 1000 listed and 101
  // counted.
  EXPECT_EQ(all["unlistedWarnings"], 101);
}

// A long row is quoted in part, with the caret under its field; control bytes are escaped.
TEST_F(Check, LongRowsAreQuotedInPart) {
  // "stazione," is 9 bytes, so after 300000 spaces the position field starts at column 300010. A
  // terminal escape sequence follows it.
  edit(train, "stazione,  111050,",
       "stazione," + std::string(300000, ' ') + "111075,\x1b[2J" + std::string(300000, ' ') + "2,");
  Outcome r = command("check");
  EXPECT_EQ(r.status, 1);
  const std::string head = place({'T', 46, 300010}) + "error: ";
  size_t at = r.err.find(head);
  ASSERT_NE(at, std::string::npos) << r.err.substr(0, 300);
  size_t rowStart = r.err.find('\n', at) + 1;
  size_t rowEnd = r.err.find('\n', rowStart);
  const std::string row = r.err.substr(rowStart, rowEnd - rowStart);
  const std::string caret = r.err.substr(rowEnd + 1, r.err.find('\n', rowEnd + 1) - rowEnd - 1);
  // The quoted row is capped at 220 bytes and starts with "..." because its start is cut.
  EXPECT_LE(row.size(), 220u);
  EXPECT_EQ(row.substr(0, 3), "...");
  // The caret's offset in its line points into the quoted row, where the field "111075," must
  // begin.
  EXPECT_EQ(row.substr(caret.find('^'), 7), "111075,");
  // The caret and its five tildes span the six digits, not the comma.
  EXPECT_EQ(caret.substr(caret.find('^')), "^~~~~~");
  EXPECT_NE(row.find("\\x1b[2J"), std::string::npos) << row;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
  // The whole of standard error stays small, so neither run of 300000 spaces is printed.
  EXPECT_LT(r.err.size(), 2000u);
}

// A keyword or a section header holding terminal sequences (ESC, OSC) is shown escaped in its
// warning, as the quoted row is: nothing of them reaches the terminal raw.
TEST_F(Check, ControlBytesOfKeywordsAndHeadersAreEscaped) {
  edit(train, "[segnali]", "[\x1b]0;owned\x07segnali]");
  edit(train, "stazione,  166250", "\x1b[2J\x9bstazone,  166250");
  // Escaping must hold both when the messages are warnings and when --werror turns them into
  // errors.
  for (const char* options : {"", " --werror"}) {
    Outcome r = command("check", options);
    EXPECT_NE(r.err.find("unknown section header '[\\x1b]0;owned\\x07segnali]'"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("unknown keyword '\\x1b[2J\\x9bstazone'"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << options;
    EXPECT_EQ(r.err.find('\x07'), std::string::npos) << options;
    EXPECT_EQ(r.err.find('\x9b'), std::string::npos) << options;
  }
  // So is an argument that the parser's message quotes.
  Outcome parsed = command("check", "'--\x1b]0;owned\x07'");
  // 64 is the usage-error status; the bad option is still quoted escaped.
  EXPECT_EQ(parsed.status, 64);
  EXPECT_NE(parsed.err.find("--\\x1b]0;owned\\x07"), std::string::npos) << parsed.err;
  Outcome explained = run("explain '\x1b]0;owned\x07'", dir.path());
  EXPECT_EQ(explained.status, 64);
  EXPECT_NE(explained.err.find("\\x1b]0;owned\\x07"), std::string::npos) << explained.err;
  // JSON keeps the message as the terminal shows it.
  nlohmann::json j = nlohmann::json::parse(command("check", "--json").out);
  // JSON carries the already-escaped text, and dump() doubles its backslash.
  EXPECT_NE(j.dump().find("\\\\x1b[2J"), std::string::npos) << j.dump(2);
}

TEST_F(Check, NotesNameTheOccupantsRow) {
  edit(train, FIRST_SIGNAL, FIRST_SIGNAL "\r\n" FIRST_SIGNAL);
  Outcome r = command("check", "-Wno-non-ascending");
  // The note quotes the occupant's row under the diagnostic's place, with a caret and six tildes
  // under "segnale".
  EXPECT_NE(r.err.find(place({'T', 87, 1}) + "note: cell 2262 holds the signal placed by line " +
                       "87\n" FIRST_SIGNAL "\n^~~~~~~\n"),
            std::string::npos)
      << r.err;
  // -Wno-non-ascending silences the warning that would otherwise come with this fault (see "signal
  // on a signal").
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
}

TEST_F(Check, WarningsCountAsErrorsOnlyWithWerror) {
  edit(train, "stazione,  166250", "stazone,  166250");
  EXPECT_EQ(command("compile").status, 0);
  // Output of a run where there is only a warning; the failing --werror run below must leave it
  // byte for byte.
  const std::string before = test::slurp(dir / "out" / "Torvel_Dolvera_565.dat");
  Outcome strict = command("compile", "--werror");
  EXPECT_EQ(strict.status, 1);
  EXPECT_NE(strict.err.find("error: unknown keyword 'stazone'"), std::string::npos) << strict.err;
  EXPECT_NE(strict.err.find("[-Werror,-Wunknown-keyword]"), std::string::npos) << strict.err;
  EXPECT_EQ(test::slurp(dir / "out" / "Torvel_Dolvera_565.dat"), before);
  // -Werror is accepted as well as --werror, with the same effect.
  EXPECT_EQ(command("check", "-Werror").status, 1);
  Outcome quiet = command("check", "-Wno-unknown-keyword");
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  // An unknown warning name is a usage error.
  EXPECT_EQ(command("check", "-Wno-such-warning").status, 64);
}

TEST_F(Check, Utf8StationName) {
  // This prefix is 71 bytes, so the station name starts at column 72, and the second letter
  // replaced below sits at column 76, after "TORV".
  const std::string row = "stazione,  111050,  2,  500,  0, 0, 0,  1,1,0,  4,1,1,    1,  13,0, 0, ";
  edit(train, row + "TORVEL", row + "TORV\xC3\x88L");  // È in UTF-8
  Outcome warned = command("check");
  // Without --input-encoding, a UTF-8 name is only a warning, and check still ends with 0.
  EXPECT_EQ(warned.status, 0);
  EXPECT_NE(warned.err.find(place({'T', 46, 72}) + "warning: the station name"), std::string::npos)
      << warned.err;
  EXPECT_NE(warned.err.find("[-Wutf8]"), std::string::npos);

  Outcome converted = command("compile", "--input-encoding utf-8");
  EXPECT_EQ(converted.status, 0) << converted.err;
  EXPECT_EQ(converted.err, "");
  const std::string records = test::slurp(dir / "out" / "Torvel_Dolvera_565.sim");
  // With --input-encoding utf-8, the two-byte È is written as the single byte 0xC8.
  EXPECT_NE(records.find("TORV\xC8L"), std::string::npos);  // È in Windows-1252
  EXPECT_EQ(command("check", "--input-encoding utf-8").err, "");

  edit(train, "TORV\xC3\x88L", "TORV\xC5\x90L");  // Ő: no byte in Windows-1252
  Outcome refused = command("compile", "--input-encoding utf-8");
  // 65 when the character has no byte to be written as. The .sim left by the earlier compile must
  // stay as it was.
  EXPECT_EQ(refused.status, 65);
  EXPECT_NE(refused.err.find(place({'T', 46, 76}) + "error: the character"), std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("U+0150"), std::string::npos);
  EXPECT_EQ(test::slurp(dir / "out" / "Torvel_Dolvera_565.sim"), records);  // nothing written
  EXPECT_EQ(command("check", "--input-encoding utf-8").status, 65);
}

}  // namespace
}  // namespace sc
