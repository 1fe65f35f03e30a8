/*
 * Drives the line-description reader over whole texts written into a temporary build, and checks
 * the route length limits, the general rows and records 81 to 83, the gradient, mountain,
 * speed-board and indication-board cells, and the track plan built from curve rows. Each test
 * writes a text made by lineText. It runs readLineDescription through Reader::read, or
 * memorizza_dati through Reader::compile, then inspects the build's cells, records, plan and last
 * diagnostic. The expected cells follow a 50 m pitch: a gradient row at 2000 m starts at cell 40
 * and a board there sits on cell 41. Most cases also expect the line file to be gone afterwards,
 * whether the reading ended normally or on a fault.
 */
#include "compiler/line_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "compiler/field_stream.h"
#include "compiler/line_general_rows.h"
#include "io/file_io.h"
#include "test_support.h"

namespace sc {
namespace {

using test::spit;
using test::TempDir;

// The line most tests use: 10000 m, so modelLength 17000 and lastCell 340; a row passes the
// range test up to 16900 m.
const char* const kLength = "lunghezza percorso,    10000";

// A line description: "[generale]", the length row and further general rows, the "[curve]"
// header, the item rows, "[fine]" and the empty last line. Item rows start on line 4 plus the
// number of extra general rows.
std::string lineText(const std::vector<std::string>& items, const std::string& length = kLength,
                     const std::vector<std::string>& general = {}) {
  std::vector<std::string> lines{"[generale]", length};
  lines.insert(lines.end(), general.begin(), general.end());
  lines.push_back("[curve]");
  lines.insert(lines.end(), items.begin(), items.end());
  lines.push_back("[fine]");
  lines.push_back("");
  std::string out;
  // Every line ends in CR LF, the empty last one included, so the text ends "[fine]\r\n\r\n".
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// Owns a temporary directory and a Build over it for scenario "S", which is why faults name the
// file S_linea.txt. The flag given to Build is 1 by default; with 0 no track plan is made and
// curve rows are skipped (see WithoutBuildFlagCurveRowsAreNotRead).
struct Reader {
  TempDir dir;
  Build b;
  LineReading reading;
  explicit Reader(int32_t flag = 1) : b(dir.path(), "S", "T", flag) {}

  bool read(const std::string& text) {
    spit(b.files.lineDescription(), text);
    // The whole reading is kept so tests can look at nextBoardTextSlot. The returned trainFollows
    // is false after most faults, but stays true after a range fault
    // (RangeFaultEndsTheItemLoopAndTheTailsFollow).
    reading = readLineDescription(b);
    return reading.trainFollows;
  }
  // Through memorizza_dati, with its recovery handler; a train description stands beside.
  void compile(const std::string& text) {
    spit(b.files.lineDescription(), text);
    // memorizza_dati also wants a train description. After a platform failure the tests expect
    // both files removed.
    spit(b.files.trainDescription(), "treno\r\n");
    memorizza_dati(b);
  }
  bool lineFileLeft() const { return fileExists(b.files.lineDescription()); }
  // at() throws std::out_of_range for an index past the cells, so a test that reaches beyond
  // lastCell fails instead of reading past the vector.
  const TrackCell& cell(int64_t i) const { return b.track.trackCells.at(static_cast<size_t>(i)); }
  int32_t error() const { return b.error().errorNumber; }
  // Dereferences without a check; call it only after a fault has been recorded.
  const Diagnostic& lastFault() const { return *b.diags.lastFault(); }
  // Dereferences trackPlan, which stays empty when the build flag is 0.
  const TrackPlan& plan() const { return *b.track.trackPlan; }
};

TEST(LineReader, RouteLengthLimits) {
  {
    Reader r;
    EXPECT_TRUE(r.read(lineText({}, "lunghezza percorso, 1000000")));
    EXPECT_EQ(r.error(), 0);
    // 1000000 m is the largest length accepted. lastCell is (1000000 + 7000) / 50 = 20140, the
    // same 7000 m offset that turns 10000 into modelLength 17000 and cell 340.
    EXPECT_EQ(r.b.track.lastCell, 20140);
    EXPECT_EQ(r.b.records.routeLength(), 1000000);
    EXPECT_FALSE(r.lineFileLeft());
  }
  {
    Reader r;
    EXPECT_FALSE(r.read(lineText({"pendenza, 2000, 6"}, "lunghezza percorso, 1000001")));
    EXPECT_EQ(r.error(), err::RouteTooLong);
    EXPECT_EQ(r.lastFault().place.line, 2);
    EXPECT_FALSE(r.b.track.hasCells());
    EXPECT_EQ(r.b.records.routeLength(), 0);
    EXPECT_FALSE(r.lineFileLeft());
  }
  {
    // A refused second length leaves the first model and its length in record 84.
    Reader r;
    EXPECT_FALSE(r.read(lineText({}, kLength, {"lunghezza percorso, 1000001"})));
    EXPECT_EQ(r.error(), err::RouteTooLong);
    EXPECT_EQ(r.b.records.routeLength(), 10000);
    EXPECT_EQ(r.b.track.lastCell, 340);
  }
  {
    // The shortest model that still has cell 1 and plan row 1.
    Reader r;
    // -6974 + 7000 leaves a 26 m model that still has cell 1. One metre less, -6975, is a platform
    // failure in PlatformFailuresBecomeError25.
    EXPECT_TRUE(r.read(lineText({}, "lunghezza percorso, -6974")));
    EXPECT_EQ(r.b.track.lastCell, 1);
    // With no gradient row, cell 0 holds the default code 100, that is, gradient 0 plus 100.
    EXPECT_EQ(r.cell(0).gradientCode, 100);
    EXPECT_EQ(r.plan().y(24), 24.0);
  }
}

// Without a line file, memorizza_dati records NoLineDescription, keeps the train file and leaves
// the scenario name record as given to Build.
TEST(LineReader, MissingFileRecords101AndDeletesNothing) {
  Reader r;
  spit(r.b.files.trainDescription(), "treno\r\n");
  memorizza_dati(r.b);
  EXPECT_EQ(r.error(), err::NoLineDescription);
  EXPECT_TRUE(fileExists(r.b.files.trainDescription()));
  EXPECT_FALSE(r.b.track.hasCells());
  EXPECT_EQ(r.b.records.scenarioName(), "S");
}

TEST(LineReader, NoGeneralSectionBeforeTheEnd) {
  // The general header must come before any other row and must not be the last field of the text.
  // Each of these texts fails with a fault placed on a line above 0.
  const char* texts[] = {
      "",
      "[curve]\r\nlunghezza percorso, 1000\r\n",
      "lunghezza percorso, 1000\r\n[generale]\r\n",  // the last field
      "lunghezza percorso, 1000\r\n[generale]",
  };
  for (const char* text : texts) {
    Reader r;
    EXPECT_FALSE(r.read(text)) << text;
    EXPECT_EQ(r.error(), err::NoGeneralSection) << text;
    EXPECT_EQ(r.lastFault().place.file, "S_linea.txt") << text;
    EXPECT_GT(r.lastFault().place.line, 0) << text;
    EXPECT_FALSE(r.lineFileLeft()) << text;
    EXPECT_FALSE(r.b.track.hasCells()) << text;
  }
}

TEST(LineReader, GeneralRowsFillTheGeneralRecords) {
  Reader r;
  // Section headers are matched regardless of case: "[GENERALE]" is accepted.
  std::string text =
      test::crlf({"[GENERALE]", "lunghezza percorso,    358000",
                  "progressiva chilometrica uno,    5000,    5100,    0",
                  "progressiva chilometrica due,    20000,    20050,    1",
                  "progressiva chilometrica tre,    10000,    10500,    0", "sfondo uno,    1",
                  "sfondo due,    2", "sfondo tre,    3",
                  "ripetizione segnali 4 codici,    0,    349000", "[curve]", "[fine]", ""});
  EXPECT_TRUE(r.read(text));
  EXPECT_EQ(r.error(), 0);
  // 358000 + 7000 = 365000 m, and 365000 / 50 = 7300.
  EXPECT_EQ(r.b.track.lastCell, 7300);
  EXPECT_EQ(r.b.records.routeLength(), 358000);
  const ScenarioRecord& k81 = r.b.records[81];
  const ScenarioRecord& k82 = r.b.records[82];
  const ScenarioRecord& k83 = r.b.records[83];
  // Records 81 to 83 come back sorted by start, largest first: "due" (20000) in 81, "tre" (10000)
  // in 82, "uno" (5000) in 83. "due" has position 1, so 100 is added to its end (20050 becomes
  // 20150); the other two have position 0 and keep their ends.
  EXPECT_EQ((std::vector<int32_t>{k81.start, k81.end, k81.position}),
            (std::vector<int32_t>{20000, 20150, 1}));
  EXPECT_EQ((std::vector<int32_t>{k82.start, k82.end, k82.position}),
            (std::vector<int32_t>{10000, 10500, 0}));
  EXPECT_EQ((std::vector<int32_t>{k83.start, k83.end, k83.position}),
            (std::vector<int32_t>{5000, 5100, 0}));
  EXPECT_EQ(r.b.records.backgroundOne(), 1);
  EXPECT_EQ(r.b.records.backgroundTwo(), 2);
  EXPECT_EQ(r.b.records.backgroundThree(), 3);
  EXPECT_EQ(r.b.records.repetitionStart(), 0);
  EXPECT_EQ(r.b.records.repetitionEnd(), 349000);
  EXPECT_EQ(r.b.records.repetitionCodes(), 4);
  // No indication board was read, so the next text slot is still 80, the first slot boards take.
  EXPECT_EQ(r.reading.nextBoardTextSlot, 80);
}

TEST(LineReader, KeywordComparesTextOrExact) {
  struct Case {
    const char* row;
    int32_t record81Start;
    int32_t backgroundOne;
  } cases[] = {
      {"progressiva chilometrica uno, 50, 100, 0", 50, 0},
      {"Progressiva chilometrica uno, 50, 100, 0", 0, 0},  // exact compare: not recognised
      {"sfondo uno, 7", 0, 7},
      {"Sfondo uno, 7", 0, 0},
  };
  // Every case uses a length row written in mixed case, so lastCell 340 shows it was recognised.
  // An unrecognised general row is skipped without a fault.
  for (const Case& c : cases) {
    Reader r;
    // "Lunghezza Percorso" is a text compare and is recognised.
    EXPECT_TRUE(r.read(lineText({}, "Lunghezza Percorso, 10000", {c.row}))) << c.row;
    EXPECT_EQ(r.error(), 0) << c.row;
    EXPECT_EQ(r.b.track.lastCell, 340) << c.row;
    EXPECT_EQ(r.b.records[81].start, c.record81Start) << c.row;
    EXPECT_EQ(r.b.records.backgroundOne(), c.backgroundOne) << c.row;
  }
}

// A start of 25 or 30 and an end of 1025 are refused, while 0, 50, 1000 and 349000 pass. The
// number of codes must appear in the keyword itself.
TEST(LineReader, SignalRepetitionChecks) {
  struct Case {
    const char* row;
    int32_t error;
    int32_t codes;
  } cases[] = {
      {"ripetizione segnali 4 codici, 0, 349000", 0, 4},
      {"ripetizione segnali 9 codici, 50, 1000", 0, 9},
      {"ripetizione segnali 9 codici, 50, 0", 0, 0},  // no stretch: no codes
      {"ripetizione segnali 4 codici, 25, 1000", err::RepetitionStart, 0},
      {"ripetizione segnali 4 codici, 0, 1025", err::RepetitionEnd, 0},
      {"ripetizione segnali 4 codici, 30, 1025", err::RepetitionStart, 0},
      {"ripetizione segnali codici, 0, 1000", err::RepetitionCodes, 0},
      {"Ripetizione segnali 4 codici, 25, 1000", 0, 0},  // exact compare: not recognised
  };
  for (const Case& c : cases) {
    Reader r;
    bool goesOn = r.read(lineText({"pendenza, 2000, 6"}, kLength, {c.row}));
    // A repetition fault stops the reading before any item, so read returns false.
    EXPECT_EQ(goesOn, c.error == 0) << c.row;
    EXPECT_EQ(r.error(), c.error) << c.row;
    EXPECT_FALSE(r.lineFileLeft()) << c.row;
    if (c.error != 0) {
      EXPECT_EQ(r.lastFault().place.line, 3) << c.row;
      EXPECT_FALSE(r.lastFault().position) << c.row;
      EXPECT_EQ(r.cell(40).gradientCode, 0) << c.row;  // the items stay unread
    } else {
      EXPECT_EQ(r.b.records.repetitionCodes(), c.codes) << c.row;
    }
  }
}

TEST(LineReader, KilometreReferenceOrdering) {
  struct Ref {
    int32_t start, end, position;
  };
  struct Case {
    const char* name;
    Ref tre, due, uno;  // records 81, 82, 83 as read
    Ref r81, r82, r83;  // after the ordering
  } cases[] = {
      {"largest start first",
       {10000, 0, 0},
       {20000, 0, 0},
       {5000, 0, 0},
       {20000, 0, 0},
       {10000, 0, 0},
       {5000, 0, 0}},
      {"greatest start twice clears all",
       {10000, 100, 1},
       {10000, 200, 0},
       {0, 300, 0},
       {0, 0, 0},
       {0, 0, 0},
       {0, 0, 0}},
      {"all starts 0, only uno with an end",
       {0, 0, 7},
       {0, 0, 8},
       {0, 500, 9},
       {0, 500, 9},
       {0, 0, 8},
       {0, 0, 7}},
      {"all starts 0, tre and due with an end",
       {0, 300, 7},
       {0, 200, 8},
       {0, 0, 9},
       {0, 200, 8},
       {0, 300, 7},
       {0, 0, 9}},
      {"all starts and ends 0", {0, 0, 7}, {0, 0, 8}, {0, 0, 9}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {"tie after tre: uno before due",
       {900, 1, 0},
       {50, 2, 0},
       {50, 3, 0},
       {900, 1, 0},
       {50, 3, 0},
       {50, 2, 0}},
      {"tie after due: uno before tre",
       {50, 1, 0},
       {900, 2, 0},
       {50, 3, 0},
       {900, 2, 0},
       {50, 3, 0},
       {50, 1, 0}},
      {"tie after uno: due before tre",
       {50, 1, 0},
       {50, 2, 0},
       {900, 3, 0},
       {900, 3, 0},
       {50, 2, 0},
       {50, 1, 0}},
      {"flag 1 adds 100 to the end after ordering",
       {100, 1000, 1},
       {300, 3000, 0},
       {200, 2000, 1},
       {300, 3000, 0},
       {200, 2100, 1},
       {100, 1100, 1}},
  };
  // A fresh RecordTable is filled in records 81 to 83 only, so progressive_ordina sees exactly the
  // listed values. The cases show a descending sort by start. On equal starts the order is uno,
  // then due, then tre. Two equal greatest starts clear all three records. When every start is 0,
  // the order depends on which ends are set, as the case names spell out.
  for (const Case& c : cases) {
    RecordTable t;
    auto put = [&t](int i, Ref v) {
      t[i].start = v.start;
      t[i].end = v.end;
      t[i].position = v.position;
    };
    put(81, c.tre);
    put(82, c.due);
    put(83, c.uno);
    // progressive_ordina works on the table alone; no build or file is involved.
    progressive_ordina(t);
    const Ref expected[] = {c.r81, c.r82, c.r83};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(t[81 + i].start, expected[i].start) << c.name << " record " << 81 + i;
      EXPECT_EQ(t[81 + i].end, expected[i].end) << c.name << " record " << 81 + i;
      EXPECT_EQ(t[81 + i].position, expected[i].position) << c.name << " record " << 81 + i;
    }
  }
}

TEST(LineReader, GradientCells) {
  struct Span {
    int from, to, code;
  };
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::vector<Span> spans;  // with lastCell 340
  } cases[] = {
      {"no gradient rows", {}, {{0, 337, 100}, {338, 340, 0}}},
      {"first row at 2000",
       {"pendenza,  2000,   6"},
       {{0, 39, 100}, {40, 337, 106}, {338, 340, 0}}},
      {"two rows",
       {"pendenza,  2000,   6", "pendenza,  3000,   -7"},
       {{0, 39, 100}, {40, 59, 106}, {60, 337, 93}}},
      {"two rows at the same position",
       {"pendenza, 2000, 6", "pendenza, 2000, -6"},
       {{0, 39, 100}, {40, 40, 106}, {41, 337, 94}}},
      {"a row below 25 m writes no cell",
       {"pendenza, 20, 5", "pendenza, 100, 3"},
       {{0, 1, 105}, {2, 337, 103}}},
      {"low 8 bits of gradient + 100", {"pendenza, 50, 200"}, {{0, 0, 100}, {1, 337, 44}}},
  };
  // Each row fills from the cursor up to the cell before its own (position / 50) with the previous
  // code, then makes its own code current. A row at 2000 leaves cells 0 to 39 at 100 and starts
  // 106 at 40. The last code runs on to cell 337, leaving 338 to 340 at 0. Codes keep the low 8
  // bits of gradient + 100: 200 gives 300 - 256 = 44, and -7 gives 93. A second row at the same
  // cell still gets one cell, which is why 40 alone holds 106.
  for (const Case& c : cases) {
    Reader r;
    EXPECT_TRUE(r.read(lineText(c.rows))) << c.name;
    EXPECT_EQ(r.error(), 0) << c.name;
    for (const Span& s : c.spans) {
      for (int i = s.from; i <= s.to; ++i) {
        ASSERT_EQ(r.cell(i).gradientCode, s.code) << c.name << " cell " << i;
      }
    }
  }
}

TEST(LineReader, GradientCursorPastTheLastCellWritesNothing) {
  // lastCell 140; each row at the same position pushes the cursor one cell on, past the end.
  Reader r;
  // Length 0 gives a 7000 m model with lastCell 140, and 6900 m is cell 138.
  std::vector<std::string> rows(8, "pendenza, 6900, 1");
  EXPECT_TRUE(r.read(lineText(rows, "lunghezza percorso, 0")));
  EXPECT_EQ(r.error(), 0);
  ASSERT_EQ(r.b.track.trackCells.size(), 141u);
  // Cells before 138 keep 100. Code 101 reaches the last cell 140 and nothing is written past it,
  // so the vector stays 141 long.
  EXPECT_EQ(r.cell(137).gradientCode, 100);
  EXPECT_EQ(r.cell(138).gradientCode, 101);
  EXPECT_EQ(r.cell(140).gradientCode, 101);
}

TEST(LineReader, CurveKeywordGivesTheTurnRate) {
  // A curve from 10 m, one metre long: the straight rows up to 10 are (0, j), and row 11 is
  // (k, 11) exactly.
  struct Case {
    const char* keyword;
    int32_t error;
    double k;
  } cases[] = {
      {"curvad17", 0, 0.0001},                                 // digit 1 is tested first
      {"curvad7", err::BadCurve, 0}, {"curvaS2", 0, -0.0002},  // "S" turns left too
      {"curvas3", 0, -0.0004},       {"curvad4", 0, 0.001},
      {"curvad5", 0, 0.002},         {"CURVAd6", 0, 0.003},
  };
  for (const Case& c : cases) {
    Reader r;
    bool goesOn = r.read(lineText({std::string(c.keyword) + ", 10, 1"}));
    EXPECT_EQ(r.error(), c.error) << c.keyword;
    EXPECT_FALSE(r.lineFileLeft()) << c.keyword;
    if (c.error != 0) {
      EXPECT_FALSE(goesOn);
      EXPECT_EQ(r.lastFault().place.line, 4) << c.keyword;
      EXPECT_EQ(r.plan().tag(2), PlanTag::Empty) << c.keyword;  // no tail after a stop
      continue;
    }
    EXPECT_TRUE(goesOn) << c.keyword;
    // Row 10 is the last straight row, so x is 0 and y equals the row. Row 11 takes the turn rate
    // as its x step, while y still advances by exactly 1.
    EXPECT_EQ(r.plan().x(10), 0.0) << c.keyword;
    EXPECT_EQ(r.plan().y(10), 10.0) << c.keyword;
    EXPECT_EQ(r.plan().x(11), c.k) << c.keyword;
    EXPECT_EQ(r.plan().y(11), 11.0) << c.keyword;
  }
}

TEST(LineReader, ThousandMetreCurveTurnsByAboutOneRadian) {
  struct Case {
    const char* row;
    double sign;
  } cases[] = {{"curvad4, 0, 1000", 1.0}, {"curvas4, 0, 1000", -1.0}};
  for (const Case& c : cases) {
    Reader r;
    EXPECT_TRUE(r.read(lineText({c.row})));
    const TrackPlan& p = r.plan();
    // The step between rows 999 and 1000 is the last curved step. It is read as a direction (atan2
    // of the x step over the y step) and a length.
    double dx = p.x(1000) - p.x(999);
    double dy = p.y(1000) - p.y(999);
    // 999 curved steps (rows 2 to 1000), each turning by atan(0.001) and lengthening the step
    // by sqrt(1 + 0.001^2).
    EXPECT_NEAR(std::atan2(dx, dy), c.sign * 999 * std::atan(0.001), 1e-9) << c.row;
    EXPECT_NEAR(std::hypot(dx, dy), std::pow(1 + 1e-6, 999 / 2.0), 1e-9) << c.row;
    // (1 + 1e-6) raised to 499.5 is about 1.0005.
    EXPECT_NEAR(std::hypot(dx, dy), 1.0005, 1e-4) << c.row;
    // After the curve the line runs straight on with that step.
    EXPECT_NEAR(p.x(1001) - p.x(1000), dx, 1e-9) << c.row;
    EXPECT_NEAR(p.y(1001) - p.y(1000), dy, 1e-9) << c.row;
  }
}

TEST(LineReader, LineWithoutCurvesRunsAlongY) {
  Reader r;
  EXPECT_TRUE(r.read(lineText({"pendenza, 2000, 6"})));
  const TrackPlan& p = r.plan();
  // 17001 rows, indices 0 to modelLength 17000.
  ASSERT_EQ(p.rows(), 17001);
  // Rows 0 and 1 hold integers, and row 1's integer is 1. From row 2 on, the rows hold reals.
  EXPECT_EQ(p.entry(0, 1).tag, PlanTag::Integer);
  EXPECT_EQ(p.entry(1, 1).integer, 1);
  for (int j = 0; j <= 16998; ++j) {
    ASSERT_EQ(p.x(j), 0.0) << j;
    ASSERT_EQ(p.y(j), j) << j;
    ASSERT_EQ(p.tag(j), j < 2 ? PlanTag::Integer : PlanTag::Real) << j;
  }
  // The straight tail stops at row 16998, so the last two rows of the model stay empty.
  EXPECT_EQ(p.tag(16999), PlanTag::Empty);
  EXPECT_EQ(p.tag(17000), PlanTag::Empty);
}

TEST(LineReader, CurveReachingPastTheModelStopsAtItsLastRows) {
  Reader r;
  // A curve from 16000 m running 5000 m passes the model's end. There is no fault: the plan is
  // filled to row 16998 as on a straight line.
  EXPECT_TRUE(r.read(lineText({"curvad1, 16000, 5000"})));
  EXPECT_EQ(r.error(), 0);
  EXPECT_EQ(r.plan().tag(16998), PlanTag::Real);
  EXPECT_GT(r.plan().x(16998), 0.0);
  EXPECT_EQ(r.plan().tag(16999), PlanTag::Empty);
  EXPECT_EQ(r.plan().tag(17000), PlanTag::Empty);
}

TEST(LineReader, CurvePastPlanRowOneMillionIs103) {
  struct Case {
    const char* row;
    int32_t error;
  } cases[] = {
      {"curvad1, 999000, 999", 0},  // the straight tail beyond row 1000000 is no fault
      {"curvad1, 999000, 1000", err::BadCurve},
  };
  for (const Case& c : cases) {
    Reader r;
    // With the 1000000 m limit the plan has 1007000 rows. A curve ending at 999999 is accepted and
    // its straight tail reaches row 1006998. One metre more is BadCurve. Row 1000000 is written
    // either way, but the tail beyond it stays empty.
    bool goesOn = r.read(lineText({c.row}, "lunghezza percorso, 1000000"));
    EXPECT_EQ(goesOn, c.error == 0) << c.row;
    EXPECT_EQ(r.error(), c.error) << c.row;
    EXPECT_FALSE(r.lineFileLeft()) << c.row;
    EXPECT_EQ(r.plan().tag(1000000), PlanTag::Real) << c.row;
    EXPECT_EQ(r.plan().tag(1006998), c.error == 0 ? PlanTag::Real : PlanTag::Empty) << c.row;
  }
}

TEST(LineReader, WithoutBuildFlagCurveRowsAreNotRead) {
  Reader r(0);
  // "curvax" is not a curve keyword, and with flag 0 even "curvad7" is skipped rather than
  // refused.
  EXPECT_TRUE(r.read(lineText({"curvad7, 100, 200", "curvax, pendenza, 2000, 6"})));
  EXPECT_EQ(r.error(), 0);
  // No plan is made without the flag.
  EXPECT_FALSE(r.b.track.trackPlan);
  // The fields after a curve keyword are candidate keywords like any other.
  EXPECT_EQ(r.cell(40).gradientCode, 106);
}

TEST(LineReader, MountainStretchWithTunnelMarkers) {
  Reader r;
  EXPECT_TRUE(r.read(lineText(
      {
          "indicatori_vmax, 135700, 140, 140, 140, 0, 140, 140, 140, 0",  // cell 2715
          "montagna,   135400,  137400,  11",
          "indicatori_vmax, 135500, 100, 100, 100, 0, 100, 100, 100, 0",  // cell 2711
      },
      "lunghezza percorso,    358000")));
  // montagna 135400 to 137400 covers cells 2708 to 2747 and sets type 1 there. Every fourth cell,
  // counted from the stretch's start, is a tunnel marker: 2711, 2715, and so on up to 2747. The
  // board read before the stretch keeps cell 2715. The board read after it takes marker cell 2711.
  EXPECT_EQ(r.error(), 0);
  EXPECT_EQ(r.cell(2707).mountainType, 0);
  EXPECT_EQ(r.cell(2748).mountainType, 0);
  for (int i = 2708; i <= 2747; ++i) {
    EXPECT_EQ(r.cell(i).mountainType, 1) << i;
    uint8_t kind = (i - 2708 + 1) % 4 == 0 ? CellTunnelMarker : CellFree;
    if (i == 2711 || i == 2715) kind = CellSpeedBoard;  // placed over a marker; no marker
    EXPECT_EQ(r.cell(i).kind, kind) << i;
  }
}

TEST(LineReader, MountainCellsAndTypes) {
  struct Stretch {
    int from, to, type;
    std::vector<int> markers;
  };
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::vector<Stretch> stretches;
  } cases[] = {
      {"150 m after the previous one: type 3, markers kept",
       {"montagna, 1000, 2000, 2", "montagna, 2150, 3000, 15"},
       {{20, 39, 2, {}}, {43, 59, 3, {46, 50, 54, 58}}}},
      {"151 m after: keeps its type",
       {"montagna, 1000, 2000, 2", "montagna, 2151, 3000, 5"},
       {{20, 39, 2, {}}, {43, 59, 5, {}}}},
      {"cut at the last cell",
       {"montagna, 16000, 99999, 11"},
       {{320, 340, 1, {323, 327, 331, 335, 339}}}},
      {"cut at cell 0, markers counted from the stretch's start",
       {"montagna, -500, 200, 11"},
       {{0, 3, 1, {1}}}},
      {"first cell above the last: nothing", {"montagna, 5000, 5000, 11"}, {}},
  };
  for (const Case& c : cases) {
    Reader r;
    // A stretch covers from start / 50 up to the cell before end / 50, so 1000 to 2000 gives cells
    // 20 to 39. A stretch starting 150 m or less after the previous one's end is written with type
    // 3 and markers, whatever its own code.
    EXPECT_TRUE(r.read(lineText(c.rows))) << c.name;
    EXPECT_EQ(r.error(), 0) << c.name;
    // These tables start at 0 for type and kind outside the listed stretches, so CellFree is taken
    // to be 0.
    std::vector<int> types(341, 0), kinds(341, 0);
    for (const Stretch& s : c.stretches) {
      for (int i = s.from; i <= s.to; ++i) types[i] = s.type;
      for (int m : s.markers) kinds[m] = CellTunnelMarker;
    }
    for (int i = 0; i <= 340; ++i) {
      ASSERT_EQ(r.cell(i).mountainType, types[i]) << c.name << " cell " << i;
      ASSERT_EQ(r.cell(i).kind, kinds[i]) << c.name << " cell " << i;
    }
  }
}

TEST(LineReader, SpeedBoardsArePackedAndRefusedOnOccupiedCells) {
  Reader r;
  EXPECT_FALSE(r.read(lineText({
      "indicatori_vmax,  1050,  140,  160,  180,  2,  140,  160,  180,  2",
      "indicatori_vmax,  2000,  60,  65,  70,  1,  100,  75,  80,  0",
      "indicatori_vmax,  1075,  100,  100,  100,  0,  100,  100,  100,  0",  // cell 22 again
      "pendenza, 2000, 6",
  })));
  EXPECT_EQ(r.error(), err::SpeedBoardOccupied);
  EXPECT_EQ(r.b.error().errorPosition, 1075);
  EXPECT_EQ(r.lastFault().position, 1075);
  EXPECT_EQ(r.lastFault().place.line, 6);
  EXPECT_FALSE(r.lineFileLeft());
  const TrackCell& c22 = r.cell(22);
  EXPECT_EQ(c22.kind, CellSpeedBoard);
  // Each speed pair packs as (left / 5) × 100 + right / 5: 140 and 140 give 28 × 100 + 28 = 2828.
  // The stripe counts pack as left × 10 + right: 2 and 2 give 22.
  EXPECT_EQ(c22.value1, 2828);
  EXPECT_EQ(c22.value2, 3232);
  EXPECT_EQ(c22.value3, 3636);
  EXPECT_EQ(c22.value4, 22);
  const TrackCell& c41 = r.cell(41);
  // Cell 41 (2000 / 50 + 1): 60 and 100 give 12 × 100 + 20 = 1220, and stripe counts 1 and 0 give
  // 10.
  EXPECT_EQ(c41.value1, 1220);
  EXPECT_EQ(c41.value2, 1315);
  EXPECT_EQ(c41.value3, 1416);
  EXPECT_EQ(c41.value4, 10);
  EXPECT_EQ(r.cell(40).gradientCode, 0);  // nothing after the stop
}

TEST(LineReader, IndicationBoardsTakeRecordsFrom80Down) {
  Reader r;
  EXPECT_TRUE(r.read(lineText({
      "cartello_indicatore,  1000,   (Km 1+000)",
      "cartello_indicatore,  2000,   (Km 2+000)",
      "cartello_indicatore,  3000,   (Km 3+000)",
  })));
  EXPECT_EQ(r.error(), 0);
  const int cells[] = {21, 41, 61};
  const char* texts[] = {"(Km 1+000)", "(Km 2+000)", "(Km 3+000)"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.cell(cells[i]).kind, CellIndicationBoard);
    // The cell's value1 holds the record number that stores the board text: 80, 79, 78 in reading
    // order.
    EXPECT_EQ(r.cell(cells[i]).value1, 80 - i);
    EXPECT_EQ(r.b.records[80 - i].text, texts[i]);
  }
  EXPECT_EQ(r.reading.nextBoardTextSlot, 77);
  EXPECT_EQ(r.b.records[77].text, "");
}

TEST(LineReader, IndicationBoardOnASpeedBoardIs6) {
  Reader r;
  EXPECT_FALSE(r.read(lineText({
      "indicatori_vmax, 4000, 100, 100, 100, 0, 100, 100, 100, 0",  // cell 81
      "cartello_indicatore, 4010, (Km 4+010)",
  })));
  EXPECT_EQ(r.error(), err::IndicationBoardOccupied);
  EXPECT_EQ(r.b.error().errorPosition, 4010);
  EXPECT_EQ(r.lastFault().place.line, 5);
  EXPECT_EQ(r.cell(81).kind, CellSpeedBoard);
  EXPECT_EQ(r.b.records[80].text, "");
  EXPECT_FALSE(r.lineFileLeft());
}

TEST(LineReader, TheEighty1stIndicationBoardFailsAndRecord0StaysClear) {
  std::vector<std::string> rows;
  for (int i = 1; i <= 81; ++i) {
    rows.push_back("cartello_indicatore, " + std::to_string(i * 100) + ", B" + std::to_string(i));
  }
  Reader r;
  // Records 80 down to 1 hold the first 80 boards, so B80 lands in record 1. The 81st board would
  // need record 0; instead it becomes a platform failure caught by memorizza_dati, and its cell
  // 163 (8100 / 50 + 1) stays free.
  r.compile(lineText(rows));
  EXPECT_EQ(r.error(), err::PlatformFailure);
  EXPECT_EQ(r.b.records[1].text, "B80");
  EXPECT_EQ(r.b.records[0], ScenarioRecord{});
  EXPECT_EQ(r.cell(163).kind, CellFree);  // the 81st board's cell
  EXPECT_FALSE(r.lineFileLeft());
}

TEST(LineReader, RangeFaultEndsTheItemLoopAndTheTailsFollow) {
  const char* rows[] = {
      "pendenza, 16901, 2",
      "curvad1, 16901, 10",
      "montagna, 16901, 17000, 1",
      "indicatori_vmax, 16901, 100, 100, 100, 0, 100, 100, 100, 0",
      "cartello_indicatore, 16901, (Km 16+901)",
  };
  for (const char* row : rows) {
    Reader r;
    EXPECT_TRUE(r.read(lineText({"pendenza, 2000, 6", "pendenza, 16900, 1", row,
                                 "pendenza, 3000, 4", "cartello_indicatore, 5000, X"})))
        << row;
    EXPECT_EQ(r.error(), err::OutOfRange) << row;
    EXPECT_EQ(r.b.error().errorPosition, 16901) << row;
    EXPECT_EQ(r.lastFault().place.line, 6) << row;
    EXPECT_FALSE(r.lineFileLeft()) << row;
    EXPECT_EQ(r.cell(40).gradientCode, 106) << row;
    EXPECT_EQ(r.cell(337).gradientCode, 106) << row;
    // The row at 16900 made 101 current at cell 338. The tail writes that one cell and stops, so
    // 339 stays 0.
    EXPECT_EQ(r.cell(338).gradientCode, 101) << row;  // the tail writes at least one cell
    EXPECT_EQ(r.cell(339).gradientCode, 0) << row;
    EXPECT_EQ(r.cell(101).kind, CellFree) << row;  // the rows after it are not read
    EXPECT_EQ(r.plan().y(16998), 16998.0) << row;
    EXPECT_EQ(r.plan().tag(16999), PlanTag::Empty) << row;
  }
}

TEST(LineReader, PlatformFailuresBecomeError25) {
  struct Case {
    const char* name;
    std::string text;
    int32_t flag;
  } cases[] = {
      {"stripe count beyond 16 bits",
       lineText({"indicatori_vmax, 1050, 140, 140, 140, 40000, 140, 140, 140, 0"}), 1},
      {"letters where a number is expected", lineText({"pendenza, abc, 5"}), 1},
      {"number beyond 32 bits", lineText({"pendenza, 2000, 99999999999"}), 1},
      {"end of the text inside a row",
       "[generale]\r\n" + std::string(kLength) + "\r\n[curve]\r\npendenza, 2000", 1},
      {"dash reads past the end", "[generale]\r\n" + std::string(kLength) + "\r\nx-\r\n-", 1},
      {"no length row", test::crlf({"[generale]", "sfondo uno, 1", "[curve]", "[fine]", ""}), 1},
      {"no length row, no build flag",
       test::crlf({"[generale]", "sfondo uno, 1", "[curve]", "[fine]", ""}), 0},
      {"no length row, a range test first",
       test::crlf({"[generale]", "[curve]", "pendenza, 2000, 6", ""}), 0},
      {"length without cell 1", lineText({}, "lunghezza percorso, -6975"), 1},
      {"kilometre reference end + 100 beyond 32 bits",
       lineText({}, kLength, {"progressiva chilometrica uno, 0, 2147483600, 1"}), 1},
      {"packed speed beyond 16 bits",
       lineText({"indicatori_vmax, 1050, 2000, 140, 140, 0, 140, 140, 140, 0"}), 1},
      {"speed board before the first cell",
       lineText({"indicatori_vmax, -100, 140, 140, 140, 0, 140, 140, 140, 0"}), 1},
      {"indication board before the first cell", lineText({"cartello_indicatore, -100, X"}), 1},
  };
  // Every case runs through memorizza_dati. The fault has no position, a non-empty detail, a place
  // in S_linea.txt on a line above 0, and both description files end up removed. Out-of-range
  // values include 40000 stripes, 2000 / 5 × 100 in a packed speed, and 2147483600 + 100, which is
  // past the largest 32-bit int.
  for (const Case& c : cases) {
    Reader r(c.flag);
    r.compile(c.text);
    EXPECT_EQ(r.error(), err::PlatformFailure) << c.name;
    EXPECT_FALSE(r.lastFault().position) << c.name;
    EXPECT_FALSE(r.lastFault().detail.empty()) << c.name;
    EXPECT_EQ(r.lastFault().place.file, "S_linea.txt") << c.name;
    EXPECT_GT(r.lastFault().place.line, 0) << c.name;
    EXPECT_FALSE(r.lineFileLeft()) << c.name;
    EXPECT_FALSE(fileExists(r.b.files.trainDescription())) << c.name;
  }
}

}  // namespace
}  // namespace sc
