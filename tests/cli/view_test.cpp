/*
 * Tests the data the view page is made from, the page renderer, and the view command run through
 * the executable. SmallModel builds a Build by hand with one signal and its approach codes, a
 * speed board, a station stop, gradients, line speeds and a turning plan. viewDataOf turns the
 * compiled model into JSON; the ViewData tests read its per-cell columns, decoded items, stations,
 * profiles and plan, using column and itemAt to look things up. When the source texts are passed
 * in, items and stations also lead to their text rows, and the check diagnostics are placed on the
 * axis. Before each command test, the View fixture exports the built-in texts and compiles them
 * into out, and the test then runs view on that folder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "cli/check_command.h"
#include "cli/view/view_data.h"
#include "cli/view/view_page.h"
#include "cli/view_command.h"
#include "cli_support.h"
#include "compiler/build.h"
#include "compiler/compiler.h"
#include "compiler/train_format.h"
#include "model/packing.h"
#include "sources/writers.h"

namespace sc {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The column of a cell field in the page's data.
const json& column(const json& data, const std::string& name) {
  // "fields" lists the field names and "cells" holds one column per name in the same order, so a
  // name's column sits at the name's index. An absent name throws, which fails the test and names
  // the field.
  const json& fields = data["fields"];
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i] == name) return data["cells"][i];
  }
  throw std::runtime_error("no field " + name);
}

const json& itemAt(const json& data, int cell) {
  // The first item whose cell matches is returned; none at all throws with the cell number.
  for (const json& it : data["items"]) {
    if (it["cell"] == cell) return it;
  }
  throw std::runtime_error("no item in cell " + std::to_string(cell));
}

// A small model by hand: a signal with its approach codes, a speed board, a stop, gradients
// and line speeds, and a plan that turns right, then left.
struct SmallModel {
  Build b{{}, "Prova", "7"};
  SmallModel() {
    b.track.create(20000, 1);
    b.records.setNameSlots("Prova", "7");
    b.records.routeLength() = 20000;
    auto& c = b.track.trackCells;
    // Cells 0–199 climb at 6 and cells 200–299 fall at 4. The speed step is 28 below cell 150 and
    // 20 after it. From cell 300 on nothing is set, which the profile test reads as no gradient
    // and no speed row.
    for (size_t i = 0; i < 300; ++i) {
      c[i].gradientCode = static_cast<uint8_t>(packing::gradientCode(i < 200 ? 6 : -4));
      c[i].speedStep = static_cast<uint8_t>(i < 150 ? 28 : 20);
    }
    TrackCell& signal = c[100];
    signal.kind = CellSignal;
    signal.value1 = static_cast<int16_t>(packing::signalAspect(3, 1));
    signal.value2 = static_cast<int16_t>(packing::signalAspect(2, 0));
    // value4 packs rapp 1, sx 2 and dx 1, which the data shows as 1 × 10 + 2 × 3 + 1 = 17.
    signal.value4 = static_cast<int16_t>(packing::signalHead(1, 2, 1));
    signal.signalTime = 101;
    // Approach codes sit on the cells 2, 4, 6 and 8 before the signal, for steps 1 to 4: the tests
    // expect code 71 in cell 98 (step 1) and 74 for step 4 (cell 92).
    for (int step = 1; step <= 4; ++step) {
      c[100 - 2 * step].approachCode = low8(packing::signalApproachCode(2, 1, step));
    }
    TrackCell& board = c[60];
    board.kind = CellSpeedBoard;
    board.value1 = static_cast<int16_t>(packing::speedPair(140, 140));
    board.value2 = static_cast<int16_t>(packing::speedPair(100, 90));
    board.value4 = static_cast<int16_t>(packing::stripeValue(2, 1));
    // Station 1 is at 8000 with a window from 7800 to 8200. Its scheduled time, 8 × 3600 + 15 × 60
    // = 29,700 s, is expected as "08:15:00", and its stop is cell 163.
    ScenarioRecord& st = b.records[1];
    st.stationKind = 12;
    st.position = 8000;
    st.start = 7800;
    st.end = 8200;
    st.stopTime = 1;
    st.scheduledTime = 8 * 3600 + 15 * 60;
    // The byte 0xE0 must reach the page as UTF-8 "à".
    st.text = "Citt\xe0 Alta";  // Windows-1252
    c[163].kind = CellStationStop;
    c[163].value1 = 1;

    // Straight to row 5000, right at 0.0004 rad/m to 9000, straight, left at 0.0002 from 12000.
    TrackPlan& plan = *b.track.trackPlan;
    plan.setInteger(0, 0, 0);
    plan.setInteger(1, 0, 1);
    double heading = 0;
    for (int32_t row = 2; row <= b.track.modelLength - 2; ++row) {
      // The right turn adds 0.0004 a row over rows 5001–9000, 1.6 in all; the left turn takes
      // 0.0002 a row over rows 12001–14000.
      if (row > 5000 && row <= 9000) heading += 0.0004;
      if (row > 12000 && row <= 14000) heading -= 0.0002;
      plan.setReal(row, plan.x(row - 1) + std::sin(heading), plan.y(row - 1) + std::cos(heading));
    }
  }
  // The page data built from the compiled model alone, without source texts.
  json data() { return viewDataOf(compiledModelOf(b)); }
};

TEST(ViewData, CarriesEveryCellFieldByTheModelsNames) {
  SmallModel s;
  json d = s.data();
  std::vector<std::string> names;
  // The field list must match the model's own cell fields in their order, and each column must
  // hold one entry per cell.
  forEachField(kCellFields, [&](const char* name, auto) { names.push_back(name); });
  EXPECT_EQ(d["fields"].get<std::vector<std::string>>(), names);
  const size_t cells = s.b.track.trackCells.size();
  EXPECT_EQ(d["cellCount"], cells);
  for (const json& col : d["cells"]) EXPECT_EQ(col.size(), cells);
  EXPECT_EQ(column(d, "kind")[100], CellSignal);
  EXPECT_EQ(column(d, "value4")[100], 17);
  EXPECT_EQ(column(d, "approachCode")[98], 71);
  // Kinds are keyed by their code written as a string.
  EXPECT_EQ(d["kinds"]["1"]["name"], "CellSignal");
  EXPECT_EQ(d["routeLength"], 20000);
  EXPECT_EQ(d["scenario"], "Prova");
}

TEST(ViewData, DecodesTheItemsThroughThePackingsWithTheirRowsValueNames) {
  SmallModel s;
  json d = s.data();
  const json& signal = itemAt(d, 100);
  EXPECT_EQ(signal["layer"], "signal");
  std::vector<std::string> lines = signal["lines"];
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0], "value1: s1 3, d1 1");
  EXPECT_EQ(lines[1], "value2: s2 2, d2 0");
  EXPECT_EQ(lines[2], "value3: s3 0, d3 0");
  // The head value is decoded with its sum shown: 17 = rapp 1 × 10 + 7.
  EXPECT_EQ(lines[3],
            "value4: rapp \u00d7 10 + sx \u00d7 3 + dx = 17 (rapp 1, sx \u00d7 3 + dx = 7)");
  EXPECT_EQ(lines[4], "signalTime: tempo 101");
  EXPECT_EQ(lines[5], "cell 98: approach code 71");
  EXPECT_EQ(d["approach"][0]["text"].get<std::string>(),
            "approach code 74: step 4 of the signal in cell 100 (sx \u00d7 3 + dx = 7)");

  // The row's values, by the format table's names, with what the cell keeps of each.
  std::vector<std::string> kept;
  // Each value names its row and its index in that row's format. Only the values the cell keeps
  // carry "value", so sx and dx appear bare.
  for (const json& v : signal["values"]) {
    const json& format =
        d["rowFormats"][v["row"].get<std::string>()]["values"][v["index"].get<size_t>()];
    kept.push_back(format["name"].get<std::string>() +
                   (v.contains("value") ? " " + std::to_string(v["value"].get<int>()) : ""));
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"sx", "s1 3", "s2 2", "s3 0", "rapp 1", "dx", "d1 1",
                                            "d2 0", "d3 0", "tempo 101"}));

  const json& board = itemAt(d, 60);
  EXPECT_EQ(board["speed"], 140);
  EXPECT_EQ(board["lines"],
            json({"value1: vas 140 km/h, vad 140 km/h", "value2: vbs 100 km/h, vbd 90 km/h",
                  "value3: vcs 0 km/h, vcd 0 km/h", "value4: strisces 2, strisced 1"}));

  const json& stop = itemAt(d, 163);
  EXPECT_EQ(stop["label"], "stop: Citt\u00e0 Alta");
  // Each value by its row and place, with the code meaning that holds for it; the names, units,
  // meanings and codes stand once, by row, as the format table gives them.
  const format::ValueFormat& kind = format::trainFormat().row(format::TrainRow::Station).values[1];
  ASSERT_EQ(std::string(kind.name), "stationKind");
  size_t code = 0;
  // Finds the stationKind code range that holds 12; the stop's first value must point to that
  // index.
  while (code < kind.codes.size() && !(12 >= kind.codes[code].from && 12 <= kind.codes[code].to)) {
    ++code;
  }
  ASSERT_LT(code, kind.codes.size());
  EXPECT_EQ(stop["values"][0],
            json({{"row", "stazione"}, {"index", 1}, {"value", 12}, {"code", code}}));
  const json& kindFormat = d["rowFormats"]["stazione"]["values"][1];
  EXPECT_EQ(kindFormat["name"], "stationKind");
  EXPECT_EQ(kindFormat["meaning"], kind.meaning);
  ASSERT_EQ(kindFormat["codes"].size(), kind.codes.size());
  EXPECT_EQ(kindFormat["codes"][code], kind.codes[code].meaning);
  // The unit is stated once, in the row's format, and the board's values refer to that row.
  EXPECT_EQ(d["rowFormats"]["indicatori_vmax"]["values"][1]["unit"], "km/h");
  EXPECT_EQ(board["values"][0]["row"], "indicatori_vmax");
  // The stretch fields carry the rows that end in them.
  EXPECT_EQ(d["fieldRows"]["speedStep"][0]["row"], "velocita");
  EXPECT_EQ(d["fieldRows"]["speedStep"][0]["unit"], "km/h");
  EXPECT_EQ(d["fieldRows"]["gradientCode"][0]["row"], "pendenza");
  ASSERT_EQ(d["stations"].size(), 1u);
  EXPECT_EQ(d["stations"][0]["time"], "08:15:00");
  EXPECT_EQ(d["stations"][0]["stopCell"], 163);
  EXPECT_EQ(d["stations"][0]["row"], nullptr);  // no texts given
  EXPECT_EQ(d["diagnostics"], json::array());
}

TEST(ViewData, SpeedsGradientsAndElevationAlongTheCells) {
  SmallModel s;
  json d = s.data();
  // Step 28 shows as 140 km/h, and step 20 from cell 150 on shows as 100.
  EXPECT_EQ(d["lineSpeed"][0], 140);
  EXPECT_EQ(d["lineSpeed"][150], 100);
  EXPECT_EQ(d["lineSpeed"][300], 0);  // no speed row: no limit
  EXPECT_EQ(d["boardSpeed"][59], 0);
  // boardSpeed is 0 before the board and 140 from cell 60 on, also past the cells that carry data.
  EXPECT_EQ(d["boardSpeed"][60], 140);
  EXPECT_EQ(d["boardSpeed"][400], 140);
  EXPECT_EQ(d["gradient"][0], 6);
  EXPECT_EQ(d["gradient"][250], -4);
  // No gradient was set from cell 300 on, so the value there is null.
  EXPECT_EQ(d["gradient"][300], nullptr);
  // Each cell climbs its gradient over its 50 m: +0.3 m a cell, then -0.2 m.
  EXPECT_DOUBLE_EQ(d["elevation"][0].get<double>(), 0);
  // 200 cells × 0.3 = 60; 50 cells × -0.2 bring it to 50 at cell 250 and 100 cells to 40 at 300,
  // where it stays, as no gradient follows.
  EXPECT_DOUBLE_EQ(d["elevation"][200].get<double>(), 60);
  EXPECT_DOUBLE_EQ(d["elevation"][250].get<double>(), 50);
  EXPECT_DOUBLE_EQ(d["elevation"][400].get<double>(), 40);
}

TEST(ViewData, CurvatureIsTheHeadingsTurnPerKilometreRightPositive) {
  SmallModel s;
  json d = s.data();
  struct Case {
    int cell;
    double perKm;
  };
  // A cell covers 50 plan rows (cell 250 is row 12500). Cell 120 is row 6000, inside the right
  // turn: 0.0004 a row × 1000 rows = 0.4 a km. Cell 178 (row 8900) is still in that turn, cell 200
  // (row 10000) is straight, and cell 260 (row 13000) is in the left turn at -0.2.
  for (Case c : {Case{50, 0}, Case{120, 0.4}, Case{178, 0.4}, Case{200, 0}, Case{260, -0.2}}) {
    EXPECT_NEAR(d["curvature"][c.cell].get<double>(), c.perKm, 1e-3) << "cell " << c.cell;
  }
  EXPECT_NEAR(d["x"][250].get<double>(), s.b.track.trackPlan->x(12500), 0.01);
  EXPECT_NEAR(d["y"][250].get<double>(), s.b.track.trackPlan->y(12500), 0.01);
  // Without a plan file the page has no plan, no curvature, and all the rest.
  CompiledModel noPlan = compiledModelOf(s.b);
  // Clearing hasPlan must drop the plan coordinates and the curvature and keep every item.
  noPlan.hasPlan = false;
  json without = viewDataOf(noPlan);
  EXPECT_FALSE(without.contains("x"));
  EXPECT_FALSE(without.contains("curvature"));
  EXPECT_EQ(without["items"].size(), d["items"].size());
}

std::string joined(std::span<const char* const> lines) {
  std::string text;
  // Each line ends in CRLF, as the built-in texts are written.
  for (const char* l : lines) text += std::string(l) + "\r\n";
  return text;
}

TEST(ViewData, WithTheTextsEachItemLeadsToItsRowAndChecksFaultsStandOnTheAxis) {
  std::string train = joined(trainDescriptionText());
  // Line 87's signal row twice: the second one stands on an occupied cell.
  const std::string row = "segnale,    113050,   2, 4, 0,  0, 0,    0,  0,0,0, 0\r\n";
  const size_t at = train.find(row);
  ASSERT_NE(at, std::string::npos);
  train.insert(at, row);
  Build b({}, "Torvel_Dolvera", "565");
  std::vector<SourceText> texts{
      {b.files.lineDescription().filename().string(), "work/Torvel_Dolvera_linea.txt",
       joined(lineDescriptionText())},
      {b.files.trainDescription().filename().string(), "work/Torvel_Dolvera_565-.txt", train}};
  compileAndReadOn(b, texts);
  // Passing the Build and the texts lets the data link items and stations to their rows and carry
  // the check diagnostics.
  json d = viewDataOf(compiledModelOf(b), {&b, &texts, false});

  EXPECT_EQ(itemAt(d, 2262)["row"], json({{"file", "work/Torvel_Dolvera_565-.txt"},
                                          {"line", 87},
                                          {"text", row.substr(0, row.size() - 2)}}));
  // Every station leads to its row, also those without a stop cell.
  size_t withoutStop = 0;
  for (const json& st : d["stations"]) {
    ASSERT_TRUE(st["row"].is_object()) << st["name"];
    EXPECT_EQ(st["row"]["file"], "work/Torvel_Dolvera_565-.txt");
    const std::string text = st["row"]["text"];
    EXPECT_EQ(text.rfind("stazione", 0), 0u) << text;
    EXPECT_NE(text.find(st["name"].get<std::string>()), std::string::npos) << text;
    withoutStop += st["stopCell"].is_null() ? 1 : 0;
  }
  // Five stations have no stop cell and still lead to their rows.
  EXPECT_EQ(withoutStop, 5u);
  bool fault = false;
  for (const json& diag : d["diagnostics"]) {
    if (diag["level"] == "error") {
      fault = true;
      EXPECT_EQ(diag["at"], 113050);
      EXPECT_EQ(diag["line"], 88);
      EXPECT_NE(diag["text"].get<std::string>().find(
                    "work/Torvel_Dolvera_565-.txt:88:1: error: signal on an occupied cell [at "
                    "113050 m, cell 2262] [E16]"),
                std::string::npos);
    }
  }
  EXPECT_TRUE(fault);
  EXPECT_TRUE(d["texts"]);
}

TEST(ViewPage, NoTextOfTheDataEndsItsScriptOrFillsAMarker) {
  // The scenario tries to close the script and open a new one, and the train holds the page's own
  // markers.
  json data = {{"scenario", "A</script><script>alert(1)</script>"},
               {"train", "/*@@SCRIPT@@*/ @@DATA@@"}};
  std::string page = renderViewPage(data);
  EXPECT_EQ(page.find("<script>alert"), std::string::npos);
  EXPECT_EQ(page.find("@@TITLE@@"), std::string::npos);
  EXPECT_NE(page.find("\\u003c/script>\\u003cscript>alert(1)"), std::string::npos);
  // The script is embedded once, where its marker stands, not inside the data.
  EXPECT_NE(page.find("\"train\":\"/*@@SCRIPT@@*/ @@DATA@@\""), std::string::npos);
  EXPECT_NE(page.find("window.viewer"), std::string::npos);
  // The page must load nothing from other files or addresses.
  for (const char* load : {"src=", "<link", "@import", "url(http", "fetch("}) {
    EXPECT_EQ(page.find(load), std::string::npos) << load << ": the page loads nothing";
  }
  // In the title the same text is escaped as HTML instead.
  EXPECT_NE(page.find("<title>A&lt;/script&gt;"), std::string::npos);
}

class View : public ::testing::Test {
 protected:
  test::TempDir dir;
  // out is made from dir, so dir must be declared before it.
  fs::path out = dir / "out";
  void SetUp() override {
    // Exports the built-in texts into t, then compiles them into out, which every test here views.
    ASSERT_EQ(test::run("export " + test::q(dir / "t"), dir.path()).status, 0);
    ASSERT_EQ(test::run("compile " + test::q(dir / "t/Torvel_Dolvera_linea.txt") + " " +
                            test::q(dir / "t/Torvel_Dolvera_565-.txt") + " -o " + test::q(out),
                        dir.path())
                  .status,
              0);
  }
};

TEST_F(View, WritesOnePageAndNeverOverAnInputOrACompiledName) {
  test::Outcome ok =
      test::run("view " + test::q(out) + " -o " + test::q(dir / "v.html"), dir.path());
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.err, "");
  std::string page = test::slurp(dir / "v.html");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  // The whole page, data included, stays under 3 MiB.
  EXPECT_LT(page.size(), 3u * 1024 * 1024);

  const std::string cells = test::slurp(out / "Torvel_Dolvera_565.dat");
  struct Case {
    std::string output;
    std::string message;
  };
  // The outputs refused are the compiled cell file the page is read from, a path in another folder
  // that bears a compiled file's name, and an input text. Each ends with status 64 and a message
  // giving the reason.
  for (const Case& c :
       {Case{(out / "Torvel_Dolvera_565.dat").string(), "which the page is made from"},
        Case{(dir / "Torvel_Dolvera_linea.dat").string(), "the name of a compiled file"},
        Case{(dir / "t/Torvel_Dolvera_565-.txt").string(), "which the page is made from"}}) {
    test::Outcome r = test::run("view " + test::q(out) + " -o " + test::q(c.output) + " --texts " +
                                    test::q(dir / "t/Torvel_Dolvera_linea.txt") + " " +
                                    test::q(dir / "t/Torvel_Dolvera_565-.txt"),
                                dir.path());
    EXPECT_EQ(r.status, 64) << c.output;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // The refusals must leave the compiled file as it was and create nothing.
  EXPECT_EQ(test::slurp(out / "Torvel_Dolvera_565.dat"), cells);
  EXPECT_FALSE(fs::exists(dir / "Torvel_Dolvera_linea.dat"));
}

TEST_F(View, RefusesFilesThatFailInspectsChecksWritingNothing) {
  const fs::path cells = out / "Torvel_Dolvera_565.dat";
  std::string bytes = test::slurp(cells);
  // Cutting 15 bytes off the cell file must make view fail with 1, name the file and write no
  // page.
  test::spit(cells, bytes.substr(0, bytes.size() - 15));
  test::Outcome r =
      test::run("view " + test::q(out) + " -o " + test::q(dir / "v.html"), dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Torvel_Dolvera_565.dat: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("no page is written"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "v.html"));
}

TEST_F(View, SaysWhenTheTextsCompileToOtherFiles) {
  // Moving the signal 50 m in the texts after the compile makes them compile to other files than
  // those in out; view still writes the page, warns, and marks the page data.
  test::edit(dir / "t/Torvel_Dolvera_565-.txt", "segnale,    113050,", "segnale,    113100,");
  test::Outcome r = test::run("view " + test::q(out) + " -o " + test::q(dir / "v.html") +
                                  " --texts " + test::q(dir / "t/Torvel_Dolvera_linea.txt") + " " +
                                  test::q(dir / "t/Torvel_Dolvera_565-.txt"),
                              dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("the texts do not compile to the files drawn"), std::string::npos);
  EXPECT_NE(test::slurp(dir / "v.html").find("\"textsDiffer\":true"), std::string::npos);
}

}  // namespace
}  // namespace sc
