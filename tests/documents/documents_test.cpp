// The driver's documents made from a scenario's texts: the slowdown order, the timetable card
// and the notes, against the built-in documents, golden files and the layout of the forms.
#include "documents/documents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "compiler/compiler.h"
#include "sources/line_list.h"
#include "sources/writers.h"
#include "test_support.h"

namespace sc {
namespace {

namespace fs = std::filesystem;
using documents::DocumentOptions;

// Holds the Lago train text and the golden files; kFixtures holds the Short line shared with other
// tests.
const fs::path kHere = fs::path(SC_SOURCE_DIR) / "tests" / "documents";
const fs::path kFixtures = fs::path(SC_SOURCE_DIR) / "tests" / "fixtures";

// Ends every line with CR LF, the last one too, so an empty span gives an empty string.
std::string joined(std::span<const char* const> lines) {
  std::string out;
  for (const char* l : lines) out += std::string(l) + "\r\n";
  return out;
}

// A build compiled in memory from the two texts.
std::unique_ptr<Build> compiled(const std::string& line, const std::string& train,
                                const std::string& scenario = "Lago",
                                const std::string& number = "12") {
  // An empty path keeps the build in memory. EXPECT rather than ASSERT lets a failed compile be
  // reported while the build is still returned to the caller.
  auto b = std::make_unique<Build>(fs::path{}, scenario, number);
  EXPECT_EQ(compileModel(*b, line, train).end, CompileOutcome::End::Written);
  return b;
}

// Joins the built-in line and train texts with CR LF, so the documents made from them can be
// checked against the built-in documents.
std::unique_ptr<Build> builtIn() {
  return compiled(joined(lineDescriptionText()), joined(trainDescriptionText()), "Torvel_Dolvera",
                  "565");
}

// The Lago scenario: the Short line with an author's train of five stations.
std::string lagoTrain() {
  return test::slurp(kHere / "Lago_12-.txt");
}
std::string shortLine() {
  return test::slurp(kFixtures / "Short_linea.txt");
}

// A train text on the Short line, from its rows after "[vel_limite]".
std::string trainText(const std::string& speeds, const std::string& stations,
                      const std::string& slowdowns) {
  // The rows before "[vel_limite]" are fixed. The speeds, stations and slowdowns arguments must
  // each end their rows with CR LF, because they are pasted straight in before the next section
  // heading.
  return "[generale]\r\nnumero vetture, 6\r\npercentuale massa frenata, 120\r\nsabbia, 100\r\n"
         "orologio, 8 15 0 \r\n[aderenze]\r\naderenza, 0, 90\r\n[vel_limite]\r\n" +
         speeds + "[stazioni]\r\n" + stations + "[rallentamenti]\r\n" + slowdowns +
         "[segnali]\r\n[fine]\r\n\r\n";
}

// Only position, kind, length, stop, hour, minute and name vary. For example, station(1500, 12,
// 400, 1, 8, 15, "PRIMA") gives "stazione, 1500, 12, 400, 0, 0, 0, 1,1,0, 2,1,1, 1, 8, 15, 0,
// PRIMA" and CR LF.
std::string station(int32_t position, int kind, int length, int stop, int h, int m,
                    const std::string& name) {
  return "stazione, " + std::to_string(position) + ", " + std::to_string(kind) + ", " +
         std::to_string(length) + ", 0, 0, 0, 1,1,0, 2,1,1, " + std::to_string(stop) + ", " +
         std::to_string(h) + ", " + std::to_string(m) + ", 0, " + name + "\r\n";
}

// --- the layout of every card ---------------------------------------------------------------

std::vector<size_t> barsOf(const std::string& line) {
  // The indices come out in ascending order, so the result can be compared whole against a list
  // such as kCardBars.
  std::vector<size_t> bars;
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '|') bars.push_back(i);
  return bars;
}

// These are the column bars of every 83-character table line. In the blank row, the cells between
// them are 5, 5, 10, 5, 28, 16 and 5 spaces wide. The speed cell starts at 2, the name cell at 31
// and the time cell at 60.
const std::vector<size_t> kCardBars = {1, 7, 13, 24, 30, 59, 76, 82};
const std::string kCardBlank =
    " |     |     |          |     |                            |                |     |";

// Walks a card sheet by sheet: two empty lines, the train's sheets of 39 rows (rows beyond
// `filled` blank), each followed by its cut line, then the two template sheets of 31 blank
// rows; every table line 83 characters with its eight bars in place.
void expectCardLayout(const std::vector<std::string>& card, size_t filled) {
  // This is the number of train sheets: filled rows rounded up to whole sheets of 39, and at least
  // one. For example, 79 rows gives (79 + 38) / 39 = 3, 39 rows gives 1 and 0 rows gives 1.
  const size_t sheets = std::max<size_t>(1, (filled + 38) / 39);
  // The two template sheets always follow the train's sheets.
  const size_t all = sheets + 2;
  size_t i = 0;
  // Each helper checks the line at i and advances i, so the checks below must follow the card's
  // order exactly.
  auto expectLine = [&](const std::string& text) {
    ASSERT_LT(i, card.size());
    EXPECT_EQ(card[i], text) << "line " << i;
    ++i;
  };
  auto expectEmpty = [&](size_t n) {
    for (size_t k = 0; k < n; ++k) expectLine("");
  };
  auto expectTableLine = [&]() {
    ASSERT_LT(i, card.size());
    EXPECT_EQ(card[i].size(), 83u) << "line " << i;
    EXPECT_EQ(barsOf(card[i]), kCardBars) << "line " << i << ": " << card[i];
    ++i;
  };
  expectEmpty(2);
  for (size_t k = 1; k <= all; ++k) {
    SCOPED_TRACE("sheet " + std::to_string(k));
    const bool train = k <= sheets;
    expectLine(
        "  ___________________                                               ______________");
    ASSERT_LT(i + 2, card.size());
    // Train sheets count out of the train sheets alone, while template sheets count out of all.
    // With 7 filled rows the headers read SCHEDA 1/1, then 2/3 and 3/3.
    EXPECT_NE(
        card[i].find("SCHEDA " + std::to_string(k) + "/" + std::to_string(train ? sheets : all)),
        std::string::npos)
        << card[i];
    // These are the three header box lines; the loop advances i itself. The SCHEDA line checked
    // above is the first of them.
    for (size_t h = 0; h < 3; ++h, ++i) {
      EXPECT_EQ(card[i].size(), 83u) << card[i];
      EXPECT_EQ(barsOf(card[i]), (std::vector<size_t>{1, 21, 67, 82})) << card[i];
    }
    expectLine(
        "                                                                   |______________|");
    expectLine("  ___________________                ___________________");
    expectLine(" |  CLASSIFICAZIONE  |              |  MASSA BLOCCATA   |       ");
    // The box-values line varies with the document options, so only its bars and its 57-character
    // width are checked.
    ASSERT_LT(i, card.size());
    EXPECT_EQ(barsOf(card[i]), (std::vector<size_t>{1, 21, 36, 56})) << card[i];
    EXPECT_EQ(card[i++].size(), 57u);
    expectLine(" |___________________|              |___________________|");
    expectEmpty(1);
    expectLine("  " + std::string(80, '_'));
    for (size_t h = 0; h < 3; ++h) expectTableLine();
    // Train sheets have 39 rows and template sheets 31.
    const size_t rows = train ? 39 : 31;
    for (size_t r = 0; r < rows; ++r) {
      // The index runs across all train sheets. With filled 79 on sheet 3, r = 0 is index 78,
      // which is filled, and r = 1 is index 79, which is blank.
      const size_t index = (k - 1) * 39 + r;
      if (!train || index >= filled) {
        expectLine(kCardBlank);
      } else {
        // A filled row must differ from the blank row yet keep the same bars.
        EXPECT_NE(card[i], kCardBlank) << "row " << index;
        expectTableLine();
      }
    }
    expectLine(
        " |_____|_____|__________|_____|____________________________|________________|_____|");
    // Between train sheets comes an 81-dot cut line. After the last train sheet comes a 72-dot
    // line and a single empty line. Template sheets are parted by four empty lines and the final
    // one ends with two.
    if (k < sheets) {
      expectEmpty(2), expectLine(std::string(81, '.')), expectEmpty(2);
    } else if (k == sheets) {
      expectEmpty(2), expectLine(std::string(72, '.')), expectEmpty(1);
    } else {
      expectEmpty(k < all ? 4 : 2);
    }
  }
  // The whole card must be consumed, with no lines left over.
  EXPECT_EQ(i, card.size());
}

// The rows of the train's sheets that are not blank.
std::vector<std::string> filledRows(const std::vector<std::string>& card) {
  std::vector<std::string> rows;
  for (size_t i = 0; i + 1 < card.size(); ++i) {
    // Only lines shaped like a table row and not blank can be filled rows. Template sheets are
    // entirely blank, so they contribute nothing.
    if (card[i] == kCardBlank || card[i].size() != 83 || barsOf(card[i]) != kCardBars) continue;
    // Captions have a letter at index 3 and rules have an underscore at index 2. The closing rule
    // of each sheet is dropped here too.
    if (card[i][3] == 'V' || card[i][3] == 'L' || card[i][2] == '_') continue;  // captions, rules
    rows.push_back(card[i]);
  }
  return rows;
}

std::string nameOf(const std::string& row) {
  // This is the 28-character name cell. The next line drops its leading space and its trailing
  // spaces, so " TORVEL" followed by padding gives "TORVEL".
  std::string name = row.substr(31, 28);
  return name.substr(1, name.find_last_not_of(' '));
}

// --- from the built-in texts ----------------------------------------------------------------

TEST(ScenarioDocuments, BuiltInTextsGiveTheBuiltInSlowdownOrderByteForByte) {
  auto b = builtIn();
  const documents::Documents d = documents::makeDocuments(*b);
  EXPECT_EQ(d.slowdownOrder, renderLineList(makeLineList(slowdownOrderText())));
  // The built-in texts must compile and render without a single diagnostic.
  EXPECT_TRUE(b->diags.listed().empty());
}

TEST(ScenarioDocuments, BuiltInTextsGiveTheBuiltInCardsStationNamesAndLimits) {
  auto b = builtIn();
  const std::vector<std::string> card = documents::timetableCardLines(*b);
  const std::span<const char* const> fixed = timetableCardText();
  const std::vector<std::string> builtInCard(fixed.begin(), fixed.end());

  // Keys are the names and values the 5-character speed cell, so each station row on the new card
  // is checked against the built-in row of the same name.
  std::map<std::string, std::string> limitOf;  // the built-in card's Vel. Lim. by place
  for (const std::string& row : filledRows(builtInCard)) limitOf[nameOf(row)] = row.substr(2, 5);
  std::vector<std::string> stations;
  for (const std::string& row : filledRows(card)) {
    // Kilometre rows mark changes of limit and are not matched by name; only station rows are.
    if (nameOf(row).starts_with("Km ")) continue;
    stations.push_back(nameOf(row));
    ASSERT_TRUE(limitOf.count(nameOf(row))) << row;
    EXPECT_EQ(row.substr(2, 5), limitOf[nameOf(row)]) << row;
  }
  ASSERT_EQ(stations.size(), 35u);
  EXPECT_EQ(stations.front(), "TORVEL");
  EXPECT_EQ(stations.back(), "DOLVERA CENTRALE");
  expectCardLayout(card, filledRows(card).size());
}

TEST(ScenarioDocuments, BuiltInTextsWithTheCardsOwnValuesGiveItsBoxesAndTemplateSheets) {
  auto b = builtIn();
  // These are the values the built-in card prints in its boxes, so the result should match it line
  // for line where the train's rows do not enter.
  const std::vector<std::string> card = documents::timetableCardLines(
      *b, DocumentOptions{.classification = "IC", .brakedMassTonnes = "800", .speedClass = "200"});
  const std::span<const char* const> fixed = timetableCardText();
  ASSERT_EQ(card.size(), fixed.size());
  for (size_t sheet : {2u, 61u}) {  // the boxes and table header of the train's sheets
    for (size_t i = sheet; i < sheet + 14; ++i) EXPECT_EQ(card[i], fixed[i]) << i;
  }
  // From 114 on come the second train sheet's closing rule, the cut and both template sheets.
  for (size_t i = 114; i < fixed.size(); ++i) EXPECT_EQ(card[i], fixed[i]) << i;
}

// --- a short scenario against its golden files ----------------------------------------------

// The golden files are kept with LF, so that a change of layout reads as a plain diff; the
// documents themselves end every line with CR LF.
std::string withLf(const std::string& crlf) {
  std::string out;
  for (size_t i = 0; i < crlf.size(); ++i) {
    // Only a CR followed by LF is dropped; a lone CR stays and would show up in the comparison.
    if (crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n') continue;
    out += crlf[i];
  }
  return out;
}

TEST(ScenarioDocuments, LagoScenarioMatchesItsGoldenFiles) {
  auto b = compiled(shortLine(), lagoTrain());
  const documents::Documents d = documents::makeDocuments(*b, {.speedClass = "150"});
  const std::pair<const char*, const std::string*> files[] = {
      {"Lago_12_scheda_treno.txt", &d.timetableCard},
      {"Lago_12_rallentamenti.txt", &d.slowdownOrder},
      {"Lago_12_note.txt", &d.notes}};
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    EXPECT_EQ(withLf(*bytes), test::slurp(kHere / "golden" / name));
    // No CR survives once CR LF pairs are removed.
    EXPECT_EQ(withLf(*bytes).find('\r'), std::string::npos) << "every line ends with CR LF";
    // The length shrinks by exactly one per LF, so every LF had a CR before it.
    EXPECT_EQ(withLf(*bytes).size() + std::count(bytes->begin(), bytes->end(), '\n'),
              bytes->size());
    EXPECT_TRUE(bytes->ends_with("\r\n"));
  }
  // The Lago train fills seven rows, all on a single train sheet.
  expectCardLayout(documents::timetableCardLines(*b), 7);
  EXPECT_TRUE(b->diags.listed().empty());
}

// --- the cases that stretch the forms -------------------------------------------------------

TEST(ScenarioDocuments, ManyRowsRunOverAsManySheetsAsTheyNeed) {
  // 40 stations and a change of limit between each two: 79 rows, three sheets.
  std::string speeds = "velocita, 0, 80\r\n", stations;
  for (int i = 0; i < 40; ++i) {
    // Stations stand every 2000 m from 1000. Each limit change falls midway between stations and
    // alternates 100 and 80, so 40 stations and 39 changes make 79 rows.
    const int32_t at = 1000 + i * 2000;
    stations += station(at, 28, 200, 0, 0, 0, "STAZIONE " + std::to_string(i + 1));
    if (i < 39)
      speeds += "velocita, " + std::to_string(at + 1000) + ", " +
                std::to_string(i % 2 == 0 ? 100 : 80) + "\r\n";
  }
  std::string line = shortLine();
  const std::string lengthRow = "lunghezza percorso,    12000";
  // The line is lengthened so that the last station, at 79000, lies on it.
  line.replace(line.find(lengthRow), lengthRow.size(), "lunghezza percorso,    90000");
  auto b = compiled(line, trainText(speeds, stations, ""));
  const std::vector<std::string> card = documents::timetableCardLines(*b);
  expectCardLayout(card, 79);
  const std::vector<std::string> rows = filledRows(card);
  ASSERT_EQ(rows.size(), 79u);
  // Index 39 is the change at 40000, whose limit is 80 because i = 19 is odd.
  EXPECT_EQ(nameOf(rows[39]), "Km 40.000");    // the first row of sheet 2
  EXPECT_EQ(nameOf(rows[40]), "STAZIONE 21");  // at the limit the row before gave
  EXPECT_EQ(rows[40].substr(2, 5), "  80 ");
  EXPECT_EQ(nameOf(rows[78]), "STAZIONE 40");  // the only row of sheet 3
}

TEST(ScenarioDocuments, ANameLongerThanItsCellIsCutThereWithAWarningAtTheName) {
  const std::string longName = "SAN GIOVANNI IN PERSICETO DI SOPRA";  // 34 characters
  auto b = compiled(shortLine(), trainText("velocita, 0, 80\r\n",
                                           station(1500, 12, 400, 1, 8, 15, "PRIMA") +
                                               station(10000, 2, 600, 0, 8, 31, longName),
                                           "rallentamento, 6500, 40, 300, 0, 1, 40\r\n"));
  const std::vector<std::string> card = documents::timetableCardLines(*b);
  expectCardLayout(card, 2);
  EXPECT_EQ(nameOf(filledRows(card)[1]), longName.substr(0, 27));
  const std::vector<std::string> order = documents::slowdownOrderLines(*b);
  EXPECT_EQ(order[12],
            " | 1 | PRIMA - SAN GIOVANNI IN PER|      6     |    40    |   300   |   -----    |");

  std::vector<Diagnostic> cuts;
  for (const Diagnostic& d : b->diags.listed())
    if (d.warning == std::string(warn::CutName)) cuts.push_back(d);
  // The card's row and its header box (on each of its sheets once), and the order's row.
  ASSERT_EQ(cuts.size(), 3u);
  EXPECT_EQ(cuts[0].place.line, 12);  // the name of the station row
  EXPECT_EQ(cuts[0].place.column, 62);
  EXPECT_NE(cuts[0].message.find("(the station name) is longer than its cell on the timetable "
                                 "card (28 characters); it is cut to \"SAN GIOVANNI IN PERSICETO "
                                 "D\""),
            std::string::npos)
      << cuts[0].message;
  EXPECT_EQ(cuts[2].place.line, 14);  // the slowdown row
  EXPECT_EQ(b->error().errorNumber, 0);
}

TEST(ScenarioDocuments, TimesTakeTheirShapeOrStayBlank) {
  auto b = compiled(shortLine(),
                    trainText("velocita, 0, 80\r\n",
                              station(1500, 12, 400, 1, 0, 0, "PRIMA") +          // no time
                                  station(3500, 28, 200, 30, 8, 20, "FERMATA") +  // stop 30 s
                                  station(5500, 28, 200, 0, 8, 25, "TRANSITO") +  // passed
                                  station(7500, 28, 200, 0, 0, 0, "SENZA ORA") +
                                  station(10000, 2, 600, 0, 23, 59, "ULTIMA"),
                              ""));
  const std::vector<std::string> rows = filledRows(documents::timetableCardLines(*b));
  ASSERT_EQ(rows.size(), 5u);
  const char* const times[] = {"                ", " 08.19 - 08.20  ", "      08.25     ",
                               "                ", " 23.59          "};
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].substr(60, 16), times[i]) << i;
}

TEST(ScenarioDocuments, NoSlowdownLeavesTheOrdersTableBlank) {
  auto b = compiled(shortLine(), trainText("velocita, 0, 80\r\n",
                                           station(1500, 12, 400, 1, 8, 15, "PRIMA") +
                                               station(10000, 2, 600, 0, 8, 31, "ULTIMA"),
                                           ""));
  const std::vector<std::string> order = documents::slowdownOrderLines(*b);
  const std::span<const char* const> fixed = slowdownOrderText();
  ASSERT_EQ(order.size(), fixed.size());
  // The line caption is filled in from the first and last stations, and the train number comes
  // from the build's number.
  EXPECT_EQ(order[4], "  Linea  PRIMA - ULTIMA");
  EXPECT_EQ(order[6],
            "  Si ordina al macchinista del treno  12  di effettuare i seguenti rallentamenti");
  // With no slowdowns, all 24 rows of the form stay blank.
  for (size_t i = 12; i < 36; ++i)
    EXPECT_EQ(order[i],
              " |   |                            |            |          |         |            |")
        << i;
  for (size_t i = 36; i < fixed.size(); ++i) EXPECT_EQ(order[i], fixed[i]) << i;
}

TEST(ScenarioDocuments, EverySlowdownHasItsRowBeyondTheFormsBlankRows) {
  std::string slowdowns;
  // Positions run from 7500 to 82500 in steps of 3000, all of them before the last station at
  // 85000.
  for (int i = 0; i < 26; ++i)
    slowdowns += "rallentamento, " + std::to_string(7500 + i * 3000) + ", 60, 100, 0, 0, 60\r\n";
  std::string line = shortLine();
  const std::string lengthRow = "lunghezza percorso,    12000";
  line.replace(line.find(lengthRow), lengthRow.size(), "lunghezza percorso,    90000");
  auto b = compiled(line, trainText("velocita, 0, 80\r\n",
                                    station(1500, 12, 400, 1, 8, 15, "PRIMA") +
                                        station(85000, 2, 600, 0, 8, 31, "ULTIMA"),
                                    slowdowns));
  ASSERT_EQ(b->trainRows.slowdowns.size(), 26u);
  const std::vector<std::string> order = documents::slowdownOrderLines(*b);
  // The form has 24 rows, so 26 slowdowns add two lines.
  EXPECT_EQ(order.size(), slowdownOrderText().size() + 2);
  EXPECT_EQ(order[12 + 25],
            " |26 | PRIMA - ULTIMA             |     82     |    60    |   100   |   -----    |");
  // The closing rule, after the last extra row, repeats the rule above the first row.
  EXPECT_EQ(order[12 + 26], order[11]);  // the closing rule
}

}  // namespace
}  // namespace sc
