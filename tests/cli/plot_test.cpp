/*
 * Builds a small compiled scenario by hand, runs the plot command in-process on its folder and
 * checks the SVG it gives back. PlotModel fills a Build's cells, station records and plan rows,
 * and write stamps the scenario and writes the compiled files. plot then calls runPlot and returns
 * the status, the picture and the error text; the picture comes from the output file, or from the
 * output stream when no file is named. xmlProblem checks that the picture is well-formed. The
 * tests count the classes and texts of the drawn items, check escaping and the drawing made
 * without a plan file, and check status 3 for paths that can't be read or written.
 */
#include "cli/plot/plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>

#include "compiler/build.h"
#include "compiler/codes.h"
#include "compiler/compiler.h"
#include "test_support.h"

namespace sc {
namespace {

namespace fs = std::filesystem;

// Checks that a document is well-formed XML as far as a picture needs: one root, every tag
// closed in order, attribute values quoted, no raw '<' or '&' outside markup and entities.
std::string xmlProblem(const std::string& doc) {
  // open holds the names of the tags still open, innermost last; rootSeen tells whether a
  // top-level element has begun.
  std::vector<std::string> open;
  size_t i = 0;
  bool rootSeen = false;
  while (i < doc.size()) {
    if (doc[i] == '&') {
      // The match is anchored at the '&' and looked for within at most 12 bytes from it.
      static const std::regex entity("^&(amp|lt|gt|quot|apos|#[0-9]+|#x[0-9a-fA-F]+);");
      if (!std::regex_search(doc.begin() + static_cast<long>(i),
                             doc.begin() + static_cast<long>(std::min(doc.size(), i + 12)),
                             entity)) {
        return "bare & at " + std::to_string(i);
      }
      // Only the '&' is passed over; the rest of the entity is plain text that passes the checks
      // below.
      ++i;
      continue;
    }
    // Tags are skipped whole below, so a '>' seen here stands outside any tag.
    if (doc[i] == '>') return "bare > at " + std::to_string(i);
    if (doc[i] != '<') {
      ++i;
      continue;
    }
    // The declaration is skipped up to its "?>" and opens no element.
    if (doc.compare(i, 5, "<?xml") == 0) {
      i = doc.find("?>", i);
      if (i == std::string::npos) return "open declaration";
      i += 2;
      continue;
    }
    size_t end = i + 1;
    char quote = 0;
    // The tag ends at the first '>' outside quotes. Either quote character opens a value and only
    // the same one closes it, so an apostrophe inside double quotes toggles nothing.
    while (end < doc.size() && (quote != 0 || doc[end] != '>')) {
      if (quote == 0 && doc[end] == '<') return "< inside a tag at " + std::to_string(end);
      if (doc[end] == '"' || doc[end] == '\'')
        quote = quote == 0 ? doc[end] : (quote == doc[end] ? 0 : quote);
      ++end;
    }
    if (end >= doc.size()) return "unclosed tag at " + std::to_string(i);
    std::string tag = doc.substr(i + 1, end - i - 1);
    if (tag.empty()) return "empty tag";
    // A closing tag must name the innermost open tag.
    if (tag[0] == '/') {
      std::string name = tag.substr(1);
      if (open.empty() || open.back() != name) return "</" + name + "> closes nothing open";
      open.pop_back();
    } else if (tag.back() != '/') {
      // The name ends at the first space, newline or tab; attributes are checked only for their
      // quoting.
      std::string name = tag.substr(0, tag.find_first_of(" \n\t"));
      // An element opening when nothing is open, after a root was seen, would be a second
      // top-level element.
      if (open.empty() && rootSeen) return "a second root";
      rootSeen = true;
      open.push_back(name);
    }
    i = end + 1;
  }
  if (!open.empty()) return "<" + open.back() + "> never closed";
  // An empty string means the document passed every check.
  return rootSeen ? "" : "no root";
}

// A small compiled scenario: a curved line with three stations, a few items of each kind the
// picture shows.
class PlotModel {
 public:
  explicit PlotModel(const fs::path& folder) : b(folder, "Torvel_Dolvera", "565") {
    // The route is 30,000 long, which the picture labels as km 30 at the end of the line.
    constexpr int32_t kRoute = 30000;
    b.track.create(kRoute, 1);
    b.records.setNameSlots("Torvel_Dolvera", "565");
    b.records.routeLength() = kRoute;
    station(1, "Torvel", 1000);
    station(2, "Miravalle", 12000);
    station(3, "Dolvera Centrale", 28000);
    auto& c = b.track.trackCells;
    // Cells 0 to lastCell - 3 get a gradient code that changes at cell 300 and a speed step that
    // changes at cell 400.
    for (int32_t i = 0; i <= b.track.lastCell - 3; ++i) {
      c[i].gradientCode = static_cast<uint8_t>(i < 300 ? 106 : 94);
      c[i].speedStep = static_cast<uint8_t>(i < 400 ? 28 : 20);
    }
    // Four signals, one speed board, a slowdown from cell 150 to 170, and a mountain stretch over
    // cells 300 to 339 with a tunnel marker on every fourth cell (300, 304, …, 336, ten in all):
    // the counts the first test expects.
    for (int i : {40, 120, 260, 500}) c[i].kind = CellSignal;
    c[60].kind = CellSpeedBoard;
    c[60].value1 = 2828;
    c[150].kind = CellSlowdownStart;
    // This 60 is expected to appear in the picture as "60 km/h".
    c[150].value1 = 60;
    c[170].kind = CellSlowdownEnd;
    for (int i = 300; i < 340; ++i) c[i].mountainType = 1;
    for (int i = 300; i < 340; i += 4) c[i].kind = CellTunnelMarker;

    TrackPlan& plan = *b.track.trackPlan;
    // Rows 0 and 1 take fixed integer points. Each later row steps one unit from the row before
    // along a heading measured from the y axis (sin for x, cos for y), and the heading turns by
    // 0.0004 a row over rows 5001 to 8999, which draws a curve.
    plan.setInteger(0, 0, 0);
    plan.setInteger(1, 0, 1);
    double heading = 0;
    for (int32_t row = 2; row <= b.track.modelLength - 2; ++row) {
      if (row > 5000 && row < 9000) heading += 0.0004;
      plan.setReal(row, plan.x(row - 1) + std::sin(heading), plan.y(row - 1) + std::cos(heading));
    }
  }

  // Makes record k a stationKind 12 record with a window 200 either side of position, and marks
  // the cell end / 50 - 1 as its stop: Torvel at 1000 ends at 1200 and stops in cell 23.
  void station(int k, const std::string& name, int32_t position) {
    ScenarioRecord& s = b.records[k];
    s.stationKind = 12;
    s.position = position;
    s.start = position - 200;
    s.end = position + 200;
    s.text = name;
    TrackCell& stop = b.track.trackCells[static_cast<size_t>(s.end / 50 - 1)];
    stop.kind = CellStationStop;
    // The stop cell's value1 is the record index k, linking the stop to its station.
    stop.value1 = static_cast<int16_t>(k);
  }

  void write() {
    // The scenario is stamped first, and only then are the compiled files written into the Build's
    // folder.
    ASSERT_EQ(stampScenario(b), 0);
    std::vector<fs::path> written;
    writeCompiledFiles(b, written);
  }

  Build b;
};

struct Plotted {
  int status;
  std::string svg;
  std::string err;
};

// With no output path the SVG is what runPlot wrote to its output stream; with one, it is read
// back from that file.
Plotted plot(const fs::path& path, const fs::path& output = {}) {
  std::ostringstream out, err;
  int status = runPlot({path, output}, out, err);
  return {status, output.empty() ? out.str() : test::slurp(output), err.str()};
}

// Overlapping matches are counted, as each search starts one byte past the last one.
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Plot, DrawsThePlanProfileStationsAndLegendAsWellFormedSvg) {
  test::TempDir dir;
  PlotModel model(dir.path());
  model.write();
  Plotted r = plot(dir.path(), dir / "line.svg");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(xmlProblem(r.svg), "");
  // The picture must start with the XML declaration and carry the SVG namespace on its root.
  EXPECT_EQ(r.svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u);
  EXPECT_NE(r.svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\""),
            std::string::npos);
  size_t root = r.svg.find("<svg ");
  ASSERT_NE(root, std::string::npos);
  std::string rootTag = r.svg.substr(root, r.svg.find('>', root) - root);
  EXPECT_NE(rootTag.find(" viewBox=\"0 0 1600 "), std::string::npos) << rootTag;
  // Nothing is fetched from outside the document.
  EXPECT_EQ(count(r.svg, "href"), 0u);
  // The namespace is the only "http" in the picture, and nothing refers to outside files.
  EXPECT_EQ(count(r.svg, "http"), 1u);  // the namespace

  size_t planClass = r.svg.find("class=\"plan\"");
  ASSERT_NE(planClass, std::string::npos);
  // The plan is the path that opens just before the first "plan" class attribute; more than 1000
  // line segments show that the plan rows were drawn, not a few points.
  size_t planPath = r.svg.rfind("<path d=\"", planClass);
  ASSERT_NE(planPath, std::string::npos);
  EXPECT_GT(count(r.svg.substr(planPath, planClass - planPath), " L"), 1000u);

  for (const char* name : {"Torvel", "Miravalle", "Dolvera Centrale"}) {
    // Each name is drawn once by its station and once by its stop.
    EXPECT_EQ(count(r.svg, std::string("class=\"station-name\">") + name + "</text>"), 1u) << name;
    EXPECT_EQ(count(r.svg, std::string("class=\"stop-name\">") + name + "</text>"), 1u) << name;
  }
  EXPECT_EQ(count(r.svg, "class=\"signal\""), 4u);
  EXPECT_EQ(count(r.svg, "class=\"speed-board\""), 1u);
  EXPECT_EQ(count(r.svg, "class=\"slowdown\""), 1u);
  EXPECT_EQ(count(r.svg, "class=\"tunnel\""), 10u);
  EXPECT_EQ(count(r.svg, "class=\"mountain\""), 1u);
  EXPECT_NE(r.svg.find(">60 km/h</text>"), std::string::npos);
  EXPECT_NE(r.svg.find("class=\"line-speed\""), std::string::npos);
  EXPECT_NE(r.svg.find("class=\"gradient\""), std::string::npos);
  EXPECT_NE(r.svg.find("<g class=\"legend\">"), std::string::npos);
  for (const char* entry : {">station<", ">line speed<", ">speed board<", ">slowdown<", ">signal<",
                            ">gradient<", ">mountain stretch<", ">tunnel marker<"}) {
    EXPECT_NE(r.svg.find(entry), std::string::npos) << entry;
  }
  // The profile is labelled from km 0 to km 30, the 30,000 of kRoute.
  EXPECT_NE(r.svg.find(">Start (km 0)<"), std::string::npos);
  EXPECT_NE(r.svg.find(">End of line (km 30)<"), std::string::npos);
}

TEST(Plot, EscapesTextsAndDrawsOnlyTheProfileWithoutAPlanFile) {
  test::TempDir dir;
  PlotModel model(dir.path());
  // The name holds markup characters, quotes and a control byte: these must come out as entities,
  // and the 0x01 byte as U+FFFD (EF BF BD in UTF-8).
  model.b.records[2].text = "Bivio <&> \"Nord\"\x01";
  model.b.buildFlag = 0;  // no plan file
  model.write();
  // No output path, so the picture is taken from the output stream.
  Plotted r = plot(dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(xmlProblem(r.svg), "");
  EXPECT_EQ(r.svg.find("<&>"), std::string::npos);
  EXPECT_NE(r.svg.find(">Bivio &lt;&amp;&gt; &quot;Nord&quot;\xEF\xBF\xBD</text>"),
            std::string::npos);
  // Without a plan file the picture says so and draws no plan, but the profile is still drawn.
  EXPECT_NE(r.svg.find("No plan file: the plan of the line is not drawn"), std::string::npos);
  EXPECT_EQ(r.svg.find("class=\"plan\""), std::string::npos);
  EXPECT_NE(r.svg.find("class=\"line-speed\""), std::string::npos);
}

TEST(Plot, UnreadablePathsAndOutputsEndWithStatus3) {
  test::TempDir dir;
  // A missing input folder gives status 3.
  EXPECT_EQ(plot(dir / "missing").status, 3);
  PlotModel model(dir.path());
  model.write();
  // An output inside a folder that doesn't exist also gives 3, and the error names the file.
  Plotted r = plot(dir.path(), dir / "no-such-folder" / "line.svg");
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("line.svg"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace sc
