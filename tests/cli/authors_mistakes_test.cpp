// The mistakes a new author makes, each in a copy of the short scenario with that one mistake,
// through `check`: the diagnostic it gives (code, line, the columns of the field, the fix-it
// where the mend is certain, the notes), in the text form and in JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "cli_support.h"

namespace sc {
namespace {

namespace fs = std::filesystem;

using test::Outcome;
using test::q;
using test::run;

// A field of a line of the edited texts: 'L' the line text, 'T' the train text. Its columns
// are where `field` stands in that line, searched after `after`.
struct Field {
  // 'L' picks the line copy; file() treats any other value, including the 0 of kSame, as the train
  // copy.
  char file;
  // One-based; range() skips line - 1 newlines to reach it.
  int line;
  const char* field;
  // The search for field starts just past where this text first stands in the row, or at column 1
  // when it is empty. For the signal row, "2,1," makes "1" match the last value rather than the
  // first '1' of the row.
  const char* after = "";
};

// One diagnostic that check must print. The code's first letter decides between warning and error
// in the text form, and what follows "W-" becomes the [-W...] flag.
struct Expected {
  const char* code;  // "E25", "W-value-count"
  Field at;
  const char* text;  // a part of its message
  const char* fix;   // the fix-it's replacement, nullptr when there is none
  // kSame (file 0) means that the fix-it spans the same field as at. Only the kilometre case sets
  // its own range, since its replacement 12000 covers "12 km" while the diagnostic points at "km".
  Field fixRange;    // the fix-it's range, when it is not the field's
  // In the order check prints them: the text form must show each one after the one before it, and
  // JSON compares them index by index.
  std::vector<Field> notes;
};

// One textual replacement in a fresh copy of a fixture. An empty to deletes the text, as in the
// coach count case.
struct Edit {
  char file;
  std::string from;
  std::string to;
};

struct Case {
  const char* name;
  Edit edit;
  std::vector<Expected> diagnostics;  // all that check lists
  bool all = true;                    // false: check lists others too, told by other cases
};

// file 0 marks the absence of a separate fix-it range, so its line and field are never searched.
constexpr Field kSame{0, 0, ""};
// Shared heads of two train rows, so that cases change just what follows them: the signal's final
// ", 0", or the last station's hour and minute.
#define SIGNAL_4900 "segnale,    4900,   2, 3, 1,  1, 0,    2,  2,1,1"
#define LAST_STATION "stazione,  10000,  2,  600,  0, 0, 0,  1,1,0,  2,1,1,    0,  "

// A function-local static: the table, with its vector members, is built once, on first use.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"a speed beyond a speed step",
       {'T', "velocita,    2000,   120", "velocita,    2000,   1300"},
       {{"W-stored-value", {'T', 10, "1300"}, "speed step 4, 20 km/h", nullptr, kSame, {}}}},
      {"a negative speed",
       {'T', "velocita,    2000,   120", "velocita,    2000,   -130"},
       {{"W-stored-value", {'T', 10, "-130"}, "speed step 230, 1150 km/h", nullptr, kSame, {}}}},
      {"a speed off the 5 km/h steps",
       {'T', "velocita,    2000,   120", "velocita,    2000,   122"},
       {{"W-stored-value", {'T', 10, "122"}, "speed step 24, 120 km/h", nullptr, kSame, {}}}},
      {"a speed board's speed off the 5 km/h steps",
       {'L', "indicatori_vmax,  7000,  80,  85,", "indicatori_vmax,  7000,  80,  87,"},
       {{"W-stored-value", {'L', 22, "87"}, "not a multiple of 5 km/h", nullptr, kSame, {}}}},
      {"a start clock at 27 o'clock",
       {'T', "orologio,    8 ", "orologio,    27 "},
       {{"W-stored-value", {'T', 5, "27"}, "hours, 27,", nullptr, kSame, {}}}},
      {"a station time of 8:75",
       {'T', LAST_STATION "8,31,", LAST_STATION "8,75,"},
       {{"W-stored-value", {'T', 14, "75"}, "stored as 09:15:00", nullptr, kSame, {}}}},
      {"an extra value",
       {'T', "velocita,    2000,   120", "velocita,    2000,   120, 140"},
       {{"W-value-count", {'T', 10, "140"}, "takes 2 values", nullptr, kSame, {}}}},
      {"a comma inside a name",
       {'T', "ULTIMA", "PIEVE, DI LUNA"},
       {{"W-value-count", {'T', 14, "DI LUNA"}, "ends at the next comma", nullptr, kSame, {}}}},
      {"a signal row without its last value",
       {'T', SIGNAL_4900 ", 0", SIGNAL_4900},
       {{"W-value-count", {'T', 19, "1", "2,1,"}, "this one has 10", nullptr, kSame, {}},
        {"E25",
         {'T', 20, "segnale"},
         "holds no number",
         nullptr,
         kSame,
         {{'T', 19, "1", "2,1,"}}}}},
      {"a comment line that holds a keyword",
       {'T', SIGNAL_4900, "; nota: il segnale seguente e di blocco\n" SIGNAL_4900},
       {{"W-hidden-keyword",
         {'T', 19, "; nota: il segnale seguente e di blocco"},
         "starts like a comment",
         nullptr,
         kSame,
         {}},
        {"E25",
         {'T', 20, "segnale"},
         "holds no number",
         nullptr,
         kSame,
         {{'T', 19, "; nota: il segnale seguente e di blocco"}}}}},
      {"a misspelled header that holds a keyword",
       {'T', "[segnali]", "[segnale]"},
       {{"W-hidden-keyword",
         {'T', 17, "[segnale]"},
         "is read as a 'segnale' row",
         "[segnali]",
         kSame,
         {}},
        {"E25",
         {'T', 18, "segnale"},
         "holds no number",
         nullptr,
         kSame,
         {{'T', 17, "[segnale]"}}}}},
      {"a keyword inside a longer word",
       {'L', "curvad6,", "curva d6,"},
       {{"W-hidden-keyword", {'L', 13, "curva d6"}, "'curvad6' row", "curvad6", kSame, {}}}},
      {"a general keyword inside a longer phrase",
       {'L', "lunghezza percorso", "lunghezza del percorso"},
       {{"W-hidden-keyword",
         {'L', 2, "lunghezza del percorso"},
         "inside a longer word",
         "lunghezza percorso",
         kSame,
         {}}}},
      {"a whole number that is not one",
       {'T', "sabbia,    100", "sabbia,    9.5"},
       {{"E25", {'T', 4, "9.5"}, "\"9.5\" is not a whole number", nullptr, kSame, {}}}},
      {"a signal in the model's tail",
       {'T', "segnale,    7500", "segnale,    13000"},
       {{"W-beyond-length",
         {'T', 20, "13000"},
         "beyond the line's length of 12000 m",
         nullptr,
         kSame,
         {{'L', 2, "12000"}}}}},
      {"a signal beyond the model",
       {'T', "segnale,    7500", "segnale,    19000"},
       {{"E15", {'T', 20, "segnale"}, "[at 19000 m]", nullptr, kSame, {{'L', 2, "12000"}}}}},
      {"no coach count",
       {'T', "numero vetture,    6\n", ""},
       {{"W-missing-row",
         {'T', 1, "[generale]"},
         "no 'numero vetture' row: coachCount stays 0",
         nullptr,
         kSame,
         {}}}},
      {"station times that go backwards",
       {'T', LAST_STATION "8,31,", LAST_STATION "8,10,"},
       {{"W-station-times",
         {'T', 14, "8,10, 0"},
         "08:10:00 is before 08:15:00",
         nullptr,
         kSame,
         {{'T', 13, "8,15, 0"}}}}},
      {"an arrival before the departure from the stop before",
       {'T', LAST_STATION "8,31,", LAST_STATION "8,15,"},
       {{"W-station-times",
         {'T', 14, "8,15, 0"},
         "before the departure from the stop before it",
         nullptr,
         kSame,
         {{'T', 13, "8,15, 0"}}}}},
      {"a misspelled keyword",
       {'T', "sabbia,", "sabia,"},
       {{"W-unknown-keyword", {'T', 4, "sabia"}, "did you mean 'sabbia'?", "sabbia", kSame, {}},
        {"W-missing-row", {'T', 1, "[generale]"}, "no 'sabbia' row", nullptr, kSame, {}}}},
      {"a misspelled section header",
       {'T', "[rallentamenti]", "[rallentamenty]"},
       {{"W-unknown-section",
         {'T', 15, "[rallentamenty]"},
         "did you mean '[rallentamenti]'?",
         "[rallentamenti]",
         kSame,
         {}}}},
      {"a length in kilometres",
       {'L', "lunghezza percorso,    12000", "lunghezza percorso,    12 km"},
       {{"W-text-after-number",
         {'L', 2, "km"},
         "in metres, 12 km is 12000",
         "12000",
         {'L', 2, "12 km"},
         {}}},
       false},
  };
  return all;
}

// Each test gets its own temporary folder with copies of the short scenario's two fixtures. dir is
// declared first so that it exists before line and train name files inside it.
class AuthorsMistakes : public ::testing::Test {
 protected:
  test::TempDir dir;
  fs::path line = dir / "Short_linea.txt";
  fs::path train = dir / "Short_1-.txt";

  void SetUp() override { reset(); }
  // Overwriting lets the case loop restore the clean texts before each edit, after SetUp has
  // already copied them once.
  void reset() {
    const fs::path fixtures = fs::path(SC_SOURCE_DIR) / "tests" / "fixtures";
    fs::copy_file(fixtures / "Short_linea.txt", line, fs::copy_options::overwrite_existing);
    fs::copy_file(fixtures / "Short_1-.txt", train, fs::copy_options::overwrite_existing);
  }
  const fs::path& file(char which) const { return which == 'L' ? line : train; }

  struct Range {
    int column;
    int endColumn;
  };
  // Columns are one-based, and endColumn is one past the field's last character: a field starting
  // at index 22 with four characters gives 23 and 27.
  Range range(const Field& f) const {
    std::string text = test::slurp(file(f.file));
    size_t start = 0;
    for (int n = 1; n < f.line; ++n) start = text.find('\n', start) + 1;
    // The row stops before CR or LF, so the texts' CR LF endings never enter the search.
    const std::string row = text.substr(start, text.find_first_of("\r\n", start) - start);
    // after is expected to stand in the row; when empty, find gives 0 and the search starts at the
    // row's beginning.
    const size_t after = row.find(f.after) + std::string(f.after).size();
    const size_t at = row.find(f.field, after);
    EXPECT_NE(at, std::string::npos) << f.field << " in " << row;
    return {static_cast<int>(at) + 1, static_cast<int>(at + std::string(f.field).size()) + 1};
  }
  // The FILE:LINE:COLUMN: prefix that the text form puts before each diagnostic and note, using
  // the copy's full path.
  std::string head(const Field& f) const {
    return file(f.file).string() + ":" + std::to_string(f.line) + ":" +
           std::to_string(range(f).column) + ": ";
  }
  // Diagnostics, fix-its and notes all carry the same place in JSON, checked against range().
  void expectPlace(const nlohmann::json& got, const Field& f) const {
    EXPECT_EQ(got["file"], file(f.file).string()) << got.dump();
    EXPECT_EQ(got["line"], f.line) << got.dump();
    EXPECT_EQ(got["column"], range(f).column) << got.dump();
    EXPECT_EQ(got["endColumn"], range(f).endColumn) << got.dump();
  }
};

// The unedited copies exit 0 with nothing on standard error, so each diagnostic a case expects
// comes from its edit alone.
TEST_F(AuthorsMistakes, TheCleanShortScenarioChecksSilently) {
  Outcome r = run("check " + q(line) + " " + q(train), dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST_F(AuthorsMistakes, EachMistakeIsToldAtItsField) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // The previous case's edit is still in the copy until reset.
    reset();
    test::edit(file(c.edit.file), c.edit.from, c.edit.to);
    const std::string args = "check " + q(line) + " " + q(train);
    const Outcome text = run(args, dir.path());
    // The text form is read from standard error; the --json run is separate, and its standard
    // output is parsed.
    const nlohmann::json j = nlohmann::json::parse(run(args + " --json", dir.path()).out);

    // Faults and warnings are pooled, so the lookup below does not care which array a code lands
    // in.
    std::vector<nlohmann::json> listed;
    for (const auto& d : j["faults"]) listed.push_back(d);
    for (const auto& d : j["warnings"]) listed.push_back(d);
    if (c.all) {
      EXPECT_EQ(listed.size(), c.diagnostics.size()) << j.dump(2);
    }

    for (const Expected& d : c.diagnostics) {
      SCOPED_TRACE(d.code);
      // "W-value-count" is a warning, "E25" an error.
      const bool warning = d.code[0] == 'W';
      // The text form: FILE:LINE:COLUMN: level: message [code], the fix-it line, the notes.
      const std::string at = head(d.at) + (warning ? "warning: " : "error: ");
      const size_t from = text.err.find(at);
      ASSERT_NE(from, std::string::npos) << at << "\nin\n" << text.err;
      // The message runs from the prefix to the end of its line.
      const std::string message = text.err.substr(from, text.err.find('\n', from) - from);
      EXPECT_NE(message.find(d.text), std::string::npos) << message;
      // d.code + 2 skips "W-", so W-value-count shows as [-Wvalue-count]; an error shows its code
      // as it is, [E25].
      const std::string code =
          warning ? std::string(" [-W") + (d.code + 2) + "]" : std::string(" [") + d.code + "]";
      EXPECT_TRUE(message.ends_with(code)) << message;
      const Field& fixAt = d.fixRange.file != 0 ? d.fixRange : d.at;
      if (d.fix != nullptr) {
        const std::string fixIt =
            "\nfix-it:\"" + file(fixAt.file).string() + "\":{" + std::to_string(fixAt.line) + ":" +
            std::to_string(range(fixAt).column) + "-" + std::to_string(fixAt.line) + ":" +
            std::to_string(range(fixAt).endColumn) + "}:\"" + d.fix + "\"\n";
        // Searched from this diagnostic's own prefix, so a fix-it printed earlier for another
        // diagnostic cannot match.
        EXPECT_NE(text.err.find(fixIt, from), std::string::npos) << fixIt << "in\n" << text.err;
      }
      // Each note is searched from where the one before it was found, so the notes' order in the
      // text form is checked too.
      size_t noteFrom = from;
      for (const Field& n : d.notes) {
        noteFrom = text.err.find(head(n) + "note: ", noteFrom);
        EXPECT_NE(noteFrom, std::string::npos) << head(n) << "note:\nin\n" << text.err;
      }

      // The same in JSON.
      auto same = [&](const nlohmann::json& x) {
        // Matched by code, file and line alone; the columns are checked afterwards. Two
        // diagnostics with the same code on one line would resolve to the first.
        return x["code"] == d.code && x["line"] == d.at.line &&
               x["file"] == file(d.at.file).string();
      };
      auto got = std::find_if(listed.begin(), listed.end(), same);
      ASSERT_NE(got, listed.end()) << j.dump(2);
      expectPlace(*got, d.at);
      // A case with nullptr asserts that check offers no replacement at all.
      ASSERT_EQ((*got)["fixIts"].size(), d.fix != nullptr ? 1u : 0u) << got->dump();
      if (d.fix != nullptr) {
        expectPlace((*got)["fixIts"][0], fixAt);
        EXPECT_EQ((*got)["fixIts"][0]["replacement"], d.fix);
      }
      // The count is asserted before indexing, so notes[n] stays in range.
      ASSERT_EQ((*got)["notes"].size(), d.notes.size()) << got->dump();
      for (size_t n = 0; n < d.notes.size(); ++n) expectPlace((*got)["notes"][n], d.notes[n]);
    }
  }
}

// A length in kilometres leaves every later row beyond the model: the text form shows the
// first error 15 and a count of the others, JSON lists each.
TEST_F(AuthorsMistakes, ARunOfFifteensIsOneFaultAndACount) {
  test::edit(line, "lunghezza percorso,    12000", "lunghezza percorso,    12 km");
  const std::string args = "check " + q(line) + " " + q(train);
  const Outcome text = run(args, dir.path());
  EXPECT_EQ(text.status, 1);
  const nlohmann::json j = nlohmann::json::parse(run(args + " --json", dir.path()).out);
  size_t fifteens = 0;
  // The comparison yields a bool that adds 0 or 1.
  for (const auto& f : j["faults"]) fifteens += f["number"] == 15;
  // More than two, so the text form has several faults to fold into one count.
  ASSERT_GT(fifteens, 2u);
  size_t shown = 0;
  // Counts every "[E15]" on standard error, resuming one character past each match.
  for (size_t at = text.err.find("[E15]"); at != std::string::npos;
       at = text.err.find("[E15]", at + 1)) {
    ++shown;
  }
  EXPECT_EQ(shown, 1u) << text.err;
  // The count in the note is all E15 faults minus the one shown.
  EXPECT_NE(text.err.find("scenario-compactor: note: " + std::to_string(fifteens - 1) +
                          " more rows lie beyond the end of the model"),
            std::string::npos)
      << text.err;
  // The note of the one shown says where the model ends, and from which row.
  EXPECT_NE(text.err.find(line.string() + ":2:24: note: the model ends at cell 140 (7000 m)"),
            std::string::npos)
      << text.err;
}

// A check that the built-in scenario's deliberate rows would set off is asked for by name.
TEST_F(AuthorsMistakes, AnOffByDefaultCheckIsAskedForByName) {
  const std::string args = "check " + q(line) + " " + q(train);
  // Without the option, the same texts check silently.
  EXPECT_EQ(run(args, dir.path()).err, "");
  // Either option turns the check on, and status stays 0 since it gives only a warning. 9130 / 50
  // = 182.6, so the message names the next boundary, cell 183 at 9150 m.
  for (const char* option : {"-Woff-grid", "-Wall"}) {
    const Outcome r = run(args + " " + option, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find(train.string() +
                         ":11:14: warning: position 9130 m is not a multiple of 50 m: the row "
                         "takes effect at the boundary of cell 183, 9150 m [-Woff-grid]"),
              std::string::npos)
        << option << "\n"
        << r.err;
  }
}

TEST_F(AuthorsMistakes, AMissingInputStillGivesTheJsonOutcome) {
  for (const char* command : {"check", "compile"}) {
    Outcome r =
        run(std::string(command) + " " + q(dir / "none_linea.txt") + " " + q(train) + " --json",
            dir.path());
    // The missing file still gives status 3 and a JSON object with a single fault of code "file"
    // naming the missing path.
    EXPECT_EQ(r.status, 3) << command;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["exitStatus"], 3);
    ASSERT_EQ(j["faults"].size(), 1u);
    EXPECT_EQ(j["faults"][0]["code"], "file");
    EXPECT_EQ(j["faults"][0]["file"], (dir / "none_linea.txt").string());
  }
}

// An editor checks its unsaved buffer: the text comes on standard input, named for messages
// and for the scenario's names by --stdin-name.
TEST_F(AuthorsMistakes, CheckReadsATextFromStandardInput) {
  test::edit(train, "[segnali]", "[segnale]");
  const fs::path err = dir / "err.txt";
  // The shell runs the executable itself so that standard input comes from the edited copy and
  // standard error goes to a file; "-" in the train's place reads that input.
  const std::string cmd = "'" + std::string(SC_EXECUTABLE) + "' check " + q(line) +
                          " - --stdin-name edit/Short_1-.txt < " + q(train) + " 2> " + q(err);
  const int raw = std::system(cmd.c_str());
  // Status 1: the misspelled header also gives the E25 error seen in the cases table.
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  const std::string said = test::slurp(err);
  // Messages and fix-its carry the --stdin-name path; {17:1-17:10} spans the nine characters of
  // "[segnale]".
  EXPECT_NE(said.find("edit/Short_1-.txt:17:1: warning: '[segnale]'"), std::string::npos) << said;
  EXPECT_NE(said.find("fix-it:\"edit/Short_1-.txt\":{17:1-17:10}:\"[segnali]\""), std::string::npos)
      << said;

  // Both inputs given as "-" in one command exit with status 64.
  Outcome both = run("check - - --stdin-name x", dir.path());
  EXPECT_EQ(both.status, 64);
}

}  // namespace
}  // namespace sc
