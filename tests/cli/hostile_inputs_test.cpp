// Inputs within the limits that are built to cost the most, generated here from the built-in
// texts, through the executable: each gives its right output (the diagnostics, cut quotes,
// counts, compiled bytes). Their time and memory are measured by bench/hostile_inputs.sh, not
// here.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cli_support.h"

namespace sc {
namespace {

namespace fs = std::filesystem;

using test::Outcome;
using test::q;
using test::run;
using test::slurp;
using test::spit;

// Counts the places where needle stands in text.
size_t count(const std::string& text, const std::string& needle) {
  // Each search starts again one byte past the last match, so overlapping matches are counted:
  // "aaa" holds "aa" twice.
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
    ++n;
  }
  return n;
}

// A text with `times` copies of row put before its line `before`.
std::string withRows(const std::string& text, const std::string& before, const std::string& row,
                     size_t times) {
  // The rows go in just before the first occurrence of before, which the tests pick as the start
  // of a section header, so each inserted row ending in CRLF moves that header down one line.
  const size_t at = text.find(before);
  EXPECT_NE(at, std::string::npos) << before;
  std::string out;
  // One allocation up front, since the cases insert up to tens of millions of rows.
  out.reserve(text.size() + row.size() * times);
  out.append(text, 0, at);
  for (size_t i = 0; i < times; ++i) out += row;
  out.append(text, at);
  return out;
}

// The line of text on which its first `needle` stands (from 1).
int lineOf(const std::string& text, const std::string& needle) {
  return static_cast<int>(count(text.substr(0, text.find(needle)), "\n")) + 1;
}

// One costly case: its name labels the test, and check builds its input from the exported texts
// and runs the executable on it, given the work folder and the paths of the line text and the
// train text.
struct Hostile {
  const char* name;
  std::function<void(const fs::path& dir, const fs::path& line, const fs::path& train)> check;
};

// gtest prints the parameter with this in its messages, so a failing case shows as its name.
void PrintTo(const Hostile& h, std::ostream* os) {
  *os << h.name;
}

class HostileInputs : public testing::TestWithParam<Hostile> {};

// The names under which export writes the line text and the train text into the work folder.
const std::string kLine = "Torvel_Dolvera_linea.txt";
const std::string kTrain = "Torvel_Dolvera_565-.txt";

// Both paths quoted for the command line, the line text first, in the order check and compile take
// them.
std::string texts(const fs::path& line, const fs::path& train) {
  return q(line) + " " + q(train);
}

const Hostile kCases[] = {
    {"BlankRowsThenUnknownOnes",
     [](const fs::path& dir, const fs::path& line, const fs::path& train) {
       const std::string built = slurp(train);
       // The blank rows go in first, so the unknown rows inserted after them start 29,000,000
       // lines below where [fine] stood, and the 1000 of them lie on lines first to first + 999.
       const int first = lineOf(built, "[fine]") + 29000000;
       spit(train, withRows(withRows(built, "[fine]", "\r\n", 29000000), "[fine]",
                            "sconosciuta, 1\r\n", 1000));
       Outcome r = run("check " + texts(line, train), dir);
       EXPECT_EQ(r.status, 0);
       EXPECT_EQ(count(r.err, "warning: unknown keyword 'sconosciuta'"), 1000u);
       // Only the first and the last of the 1000 warnings are checked in full.
       for (int at : {first, first + 999}) {
         const std::string head = train.string() + ":" + std::to_string(at) +
                                  ":1: warning: unknown keyword 'sconosciuta'";
         const size_t found = r.err.find(head);
         ASSERT_NE(found, std::string::npos) << head << "\n" << r.err.substr(0, 500);
         // The quoted row follows on the next line without its CR, then a caret line: 14 bytes of
         // row, a newline and the caret make the 16 bytes compared.
         const size_t row = r.err.find('\n', found) + 1;
         EXPECT_EQ(r.err.substr(row, 16), "sconosciuta, 1\n^");
       }
       EXPECT_NE(r.err.find("\n1000 warnings found\n"), std::string::npos);
     }},
    {"RepeatedLengthRows",
     [](const fs::path& dir, const fs::path& line, const fs::path& train) {
       // A compile of the untouched texts gives the files that the flooded compile must match.
       ASSERT_EQ(run("compile " + texts(line, train) + " -o " + q(dir / "once"), dir).status, 0);
       spit(line, withRows(slurp(line), "progressiva", "lunghezza percorso,358000\r\n", 2390000));
       Outcome r = run("compile " + texts(line, train) + " -o " + q(dir / "out"), dir);
       EXPECT_EQ(r.status, 0);
       EXPECT_NE(r.err.find(line.string() +
                            ":3:1: warning: a second length row: the cells are made anew"),
                 std::string::npos)
           << r.err.substr(0, 500);
       // The first 1000 warnings are expected in full and the rest only counted: 2,390,000 added
       // rows less 1000 leave 2,389,000.
       EXPECT_NE(r.err.find("0 more faults and 2389000 more warnings were found"),
                 std::string::npos);
       // Each repeated length row makes the cells anew with the same length, so the outputs must
       // equal the clean compile's byte for byte.
       for (const char* f :
            {"Torvel_Dolvera_linea.dat", "Torvel_Dolvera_565.sim", "Torvel_Dolvera_565.dat"}) {
         EXPECT_TRUE(slurp(dir / "out" / f) == slurp(dir / "once" / f)) << f;
       }
     }},
    {"FifteenMillionUnknownRows",
     [](const fs::path& dir, const fs::path& line, const fs::path& train) {
       const std::string built = slurp(train);
       const int first = lineOf(built, "[fine]");
       spit(train, withRows(built, "[fine]", "ab\r\n", 15000000));
       Outcome r = run("check " + texts(line, train), dir);
       EXPECT_EQ(r.status, 0);
       // Of 15,000,000 unknown rows, 1000 are printed and 14,999,000 only counted; the first
       // printed one is on the line where [fine] stood.
       EXPECT_EQ(count(r.err, "warning: unknown keyword 'ab'"), 1000u);
       EXPECT_NE(r.err.find(train.string() + ":" + std::to_string(first) + ":1: warning"),
                 std::string::npos);
       EXPECT_NE(r.err.find("0 more faults and 14999000 more warnings were found"),
                 std::string::npos);
     }},
    {"LongKeywords",
     [](const fs::path& dir, const fs::path& line, const fs::path& train) {
       spit(train, withRows(slurp(train), "[fine]", std::string(65000, 'k') + ", 1\r\n", 900));
       Outcome r = run("check " + texts(line, train), dir);
       EXPECT_EQ(r.status, 0);
       // The keyword is quoted as the row is: about 200 bytes of it.
       EXPECT_EQ(count(r.err, "unknown keyword '" + std::string(200, 'k') + "...' in the"), 900u);
       // The row quote under the message is cut the same way, above its caret.
       EXPECT_EQ(count(r.err, "\n" + std::string(200, 'k') + "...\n^"), 900u);
       EXPECT_LT(r.err.size(), 900u * 1000u);  // not the 58 MB of whole keywords
     }},
    {"LargestPlanOfEmptyEntries",
     [](const fs::path& dir, const fs::path& line, const fs::path& train) {
       const fs::path out = dir / "out";
       ASSERT_EQ(run("compile " + texts(line, train) + " -o " + q(out), dir).status, 0);
       // Two real entries a metre of the longest model would fill it; these are 2 bytes each.
       spit(out / "Torvel_Dolvera_linea.dat", std::string(2 * 1007001 * 10, '\0'));
       // 2 × 1007001 × 10 bytes at 2 bytes an entry make 10,070,010 entries, the count each
       // command must report as it refuses the file.
       const std::string said = "the plan file holds 10070010 entries";
       for (const std::string& command :
            {"inspect " + q(out), "plot " + q(out) + " -o " + q(dir / "plan.svg"),
             "decompile " + q(out) + " -o " + q(dir / "texts")}) {
         Outcome r = run(command, dir);
         EXPECT_EQ(r.status, 1) << command;
         EXPECT_NE(r.err.find(said), std::string::npos) << command << "\n" << r.err;
       }
       EXPECT_FALSE(fs::exists(dir / "texts"));
     }},
    {"CurveEveryMetreDecompiled",
     [](const fs::path& dir, const fs::path& line, const fs::path& train) {
       std::string text = slurp(line);
       // The route length becomes 1,000,000, so that curves up to p = 999,996 fit on it.
       text.replace(text.find("358000"), 6, "1000000");
       const size_t from = text.find("curva");
       // Everything from the first curve row up to the gradient section is cut out, and the
       // generated rows take its place.
       text.erase(from, text.find("[pendenze]") - from);
       std::string curves;
       // p runs from 2 to 999,996, giving 999,995 rows that change side each time: even p such as
       // 2 gives curvas1, odd p such as 3 gives curvad1.
       for (int p = 2; p < 999997; ++p) {
         curves +=
             std::string(p % 2 != 0 ? "curvad1, " : "curvas1, ") + std::to_string(p) + ", 1\r\n";
       }
       text.insert(from, curves);
       spit(line, text);
       const fs::path out = dir / "out";
       ASSERT_EQ(run("compile " + texts(line, train) + " -o " + q(out), dir).status, 0);
       Outcome r = run("decompile " + q(out) + " -o " + q(dir / "texts"), dir);
       EXPECT_EQ(r.status, 0) << r.err;
       EXPECT_NE(r.out.find("round trip: identical"), std::string::npos) << r.out;
       EXPECT_EQ(count(slurp(dir / "texts" / kLine), "\r\ncurva"), 999995u);
     }},
};

TEST_P(HostileInputs, GiveTheirRightOutput) {
  // Each case gets a fresh folder filled by export with the built-in texts, so a case that
  // rewrites them leaves the others untouched.
  test::TempDir dir;
  ASSERT_EQ(run("export " + q(dir / "src"), dir.path()).status, 0);
  GetParam().check(dir.path(), dir / "src" / kLine, dir / "src" / kTrain);
}

// Each test is named after its case.
INSTANTIATE_TEST_SUITE_P(Cases, HostileInputs, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Hostile>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace sc
