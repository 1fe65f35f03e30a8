// The language server driven through its pipes by a small client, as an editor drives it.
#include <gtest/gtest.h>

#include "compiler/compiler.h"
#include "lsp_client.h"
#include "sources/line_list.h"
#include "sources/writers.h"
#include "test_support.h"

namespace sc::test {
namespace {

// Names of the line text and the train text of one pair; the fixture writes both into a temporary
// folder under these names.
const std::string kLineName = "Torvel_Dolvera_linea.txt";
const std::string kTrainName = "Torvel_Dolvera_565-.txt";
// First signal row of the built-in train text, the anchor of most tests. Its keyword fills
// characters 0 to 7, its position 113050 starts at character 12 after the comma and four blanks,
// and its 11 commas separate 11 values from the keyword.
const std::string kFirstSignal = "segnale,    113050,   2, 4, 0,  0, 0,    0,  0,0,0, 0";

std::string builtInLine() {
  return renderLineList(makeLineList(lineDescriptionText()));
}
std::string builtInTrain() {
  return renderLineList(makeLineList(trainDescriptionText()));
}

// text with the first `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  // Throwing keeps a test from passing on a text that its edit never changed.
  if (at == std::string::npos) throw std::runtime_error("not in the text: " + from);
  return text.replace(at, from.size(), to);
}

// Line numbers (from 0) of the built-in train text.
int lineOf(const std::string& text, const std::string& row) {
  const size_t at = text.find(row);
  // Counts the '\n' before the first match. Rows end in "\r\n", so the count is the 0-based row
  // and each '\r' stays at the end of the row before.
  return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

// The two built-in texts in a folder, the server started and initialized.
class LspTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both texts are on disk before initialize, so the server can read the partner of whichever
    // text is opened.
    spit(dir / kLineName, builtInLine());
    spit(dir / kTrainName, builtInTrain());
    client.initialize();
  }
  std::string uri(const std::string& name) { return lsp::uriOfPath(dir / name); }
  json doc(const std::string& name) { return {{"uri", uri(name)}}; }
  // Builds the document and position params taken by hover, definition, completion and
  // signatureHelp; line and character are 0-based.
  json at(const std::string& name, int line, int character) {
    return {{"textDocument", doc(name)}, {"position", {{"line", line}, {"character", character}}}};
  }
  // Opens the train text with the text given and returns its diagnostics.
  json openTrain(const std::string& text) {
    client.open(uri(kTrainName), text);
    // Blocks until the publishDiagnostics for the train text arrives and returns only its list.
    return client.diagnostics(uri(kTrainName))["diagnostics"];
  }

  TempDir dir;
  LspClient client;
};

json withCode(const json& diagnostics, const std::string& code) {
  json out = json::array();
  for (const json& d : diagnostics) {
    // value() with a default skips diagnostics that carry no code, where operator[] would fail on
    // them.
    if (d.value("code", "") == code) out.push_back(d);
  }
  return out;
}

TEST_F(LspTest, BuiltInTextsPublishNoDiagnosticForEitherText) {
  client.open(uri(kTrainName), builtInTrain());
  // Both texts of the pair are published, the line text read from the disk.
  EXPECT_EQ(client.diagnostics(uri(kLineName))["diagnostics"], json::array());
  EXPECT_EQ(client.diagnostics(uri(kTrainName))["diagnostics"], json::array());
}

TEST_F(LspTest, OccupiedCellHasItsRangeCodeAndTheRowOfItsNote) {
  // The copy goes on the next row, first + 1, with the same position, so two signals claim one
  // cell.
  const std::string text =
      replaced(builtInTrain(), kFirstSignal, kFirstSignal + "\r\n" + kFirstSignal);
  json e16 = withCode(openTrain(text), "E16");
  ASSERT_EQ(e16.size(), 1u) << e16;
  const int first = lineOf(text, kFirstSignal);
  // Severity 1 is Error in the protocol, and the range covers the copy's keyword, characters 0 to
  // 7.
  EXPECT_EQ(e16[0]["severity"], 1);
  EXPECT_EQ(e16[0]["range"], json({{"start", {{"line", first + 1}, {"character", 0}}},
                                   {"end", {{"line", first + 1}, {"character", 7}}}}));
  EXPECT_NE(e16[0]["message"].get<std::string>().find("cell 2262"), std::string::npos);
  EXPECT_EQ(e16[0]["codeDescription"]["href"], "file:///doc/FORMAT.md#error-16");
  ASSERT_EQ(e16[0]["relatedInformation"].size(), 1u);
  const json& note = e16[0]["relatedInformation"][0]["location"];
  EXPECT_EQ(note["uri"], uri(kTrainName));
  EXPECT_EQ(note["range"]["start"]["line"], first);

  // Definition from the fault goes to its note's row.
  json def = client.call(5, "textDocument/definition", at(kTrainName, first + 1, 3));
  ASSERT_EQ(def["result"].size(), 1u) << def;
  EXPECT_EQ(def["result"][0]["range"]["start"]["line"], first);
}

TEST_F(LspTest, MisspelledKeywordIsAWarningWhoseFixItIsAQuickFix) {
  const std::string text =
      replaced(builtInTrain(), kFirstSignal, "segnalle" + kFirstSignal.substr(7));
  json w = withCode(openTrain(text), "W-unknown-keyword");
  ASSERT_EQ(w.size(), 1u);
  const int row = lineOf(text, "segnalle");
  // Severity 2 is Warning.
  EXPECT_EQ(w[0]["severity"], 2);
  EXPECT_EQ(w[0]["range"], json({{"start", {{"line", row}, {"character", 0}}},
                                 {"end", {{"line", row}, {"character", 8}}}}));
  // The warning itself goes in the context, as an editor asks for the fixes of a diagnostic under
  // the cursor.
  json actions = client.call(5, "textDocument/codeAction",
                             {{"textDocument", doc(kTrainName)},
                              {"range", w[0]["range"]},
                              {"context", {{"diagnostics", w}}}})["result"];
  ASSERT_EQ(actions.size(), 1u) << actions;
  EXPECT_EQ(actions[0]["title"], "Replace with 'segnale'");
  const json edit = actions[0]["edit"]["changes"][uri(kTrainName)][0];
  EXPECT_EQ(edit["range"], w[0]["range"]);
  // Applying the offered edit as an incremental change at version 2 must leave no diagnostic at
  // all.
  client.notify("textDocument/didChange",
                {{"textDocument", {{"uri", uri(kTrainName)}, {"version", 2}}},
                 {"contentChanges", {{{"range", edit["range"]}, {"text", edit["newText"]}}}}});
  EXPECT_EQ(client.diagnostics(uri(kTrainName))["diagnostics"], json::array());
}

TEST_F(LspTest, ANameTooLongForTheDocumentsIsWarnedAsCheckWarnsIt) {
  const std::string name = "DOLVERA CENTRALE DI SOPRA E DI SOTTO AL LAGO";
  const std::string text = replaced(builtInTrain(), "DOLVERA CENTRALE", name);
  json cut = withCode(openTrain(text), "W-cut-name");
  ASSERT_FALSE(cut.empty());
  // Every cut-name warning must sit on the row holding the long name.
  for (const json& d : cut) EXPECT_EQ(d["range"]["start"]["line"], lineOf(text, name)) << d;
}

TEST_F(LspTest, FaultsAfterTheFirstAreMarkedAsTheCommandLineMarksThem) {
  // Two stations off the 50 m grid: the second is found by the reading that goes on.
  std::string text = replaced(builtInTrain(), "stazione,  111050,", "stazione,  111051,");
  text = replaced(text, "DOLVERA CENTRALE", "DOLVERA CENTRALE");
  const std::string last = "stazione,  350000,";
  text = replaced(text, last, "stazione,  350001,");
  json e8 = withCode(openTrain(text), "E8");
  ASSERT_EQ(e8.size(), 2u) << e8;
  // Only the second fault carries the note; the first is told as it stands.
  EXPECT_EQ(e8[0]["message"].get<std::string>().find("after the first"), std::string::npos);
  EXPECT_NE(e8[1]["message"].get<std::string>().find("(found after the first fault)"),
            std::string::npos);
}

TEST(LspAlone, AMissingPartnerIsSaidOnceAndTheTextIsStillChecked) {
  // Nothing is written to this folder, so the partner line text of the train text cannot be found.
  TempDir dir;
  LspClient client;
  client.initialize();
  const std::string train = replaced(builtInTrain(), "stazione,  111050,", "stazione,  111051,");
  const std::string uri = lsp::uriOfPath(dir / kTrainName);
  client.open(uri, train);
  json d = client.diagnostics(uri)["diagnostics"];
  EXPECT_EQ(withCode(d, "missing-partner").size(), 1u) << d;
  // The station off the grid is still reported, so the train text is compiled without its partner.
  EXPECT_EQ(withCode(d, "E8").size(), 1u) << d;
}

TEST_F(LspTest, ColumnsAreUtf16UnitsAndACharacterOutsideTheCodePageIsAFault) {
  // A name with a character beyond the Basic Multilingual Plane (two UTF-16 units) and one
  // with no Windows-1252 byte; the signal after them is still placed by its own columns.
  std::string text = replaced(builtInTrain(), "TORVEL", "TORVEL \xF0\x9F\x9A\x82 \xC5\x81");
  text = replaced(text, kFirstSignal, "segnalle" + kFirstSignal.substr(7));
  json d = openTrain(text);
  json cp = withCode(d, "code-page");
  ASSERT_EQ(cp.size(), 2u) << d;
  const int row = lineOf(text, "TORVEL");
  // col is the offset of TORVEL within its row, found again in the text after the last newline
  // before it.
  const int col =
      static_cast<int>(lineOf(text, "TORVEL") >= 0
                           ? text.substr(text.rfind('\n', text.find("TORVEL")) + 1).find("TORVEL")
                           : 0);
  // TORVEL and a blank take seven units, so the first character starts at col + 7. Being two
  // UTF-16 units it ends at col + 9, and after the next blank the second character starts at col +
  // 10.
  EXPECT_EQ(cp[0]["range"]["start"], json({{"line", row}, {"character", col + 7}}));
  EXPECT_EQ(cp[0]["range"]["end"]["character"], col + 9);
  EXPECT_EQ(cp[1]["range"]["start"]["character"], col + 10);
  // The misspelled keyword on a later row is still found, so the code-page faults do not stop the
  // reading.
  EXPECT_EQ(withCode(d, "W-unknown-keyword").size(), 1u);
}

TEST_F(LspTest, IncrementalAndFullChangesAreCompiledAndStaleOnesSkipped) {
  const std::string text = builtInTrain();
  // Starts from a text with no diagnostics, published for version 1.
  EXPECT_EQ(openTrain(text), json::array());
  const int first = lineOf(text, kFirstSignal);
  // Twenty changes in one write, each putting a letter into the keyword and taking it out.
  std::string burst;
  // Even versions insert "x" at character 0 of the signal row and odd versions delete character 0
  // again. Version 21 is a deletion, so after twenty changes the text is back where it began.
  for (int v = 2; v < 22; ++v) {
    json change = v % 2 == 0 ? json{{"range",
                                     {{"start", {{"line", first}, {"character", 0}}},
                                      {"end", {{"line", first}, {"character", 0}}}}},
                                    {"text", "x"}}
                             : json{{"range",
                                     {{"start", {{"line", first}, {"character", 0}}},
                                      {"end", {{"line", first}, {"character", 1}}}}},
                                    {"text", ""}};
    burst += lsp::frame(json{{"jsonrpc", "2.0"},
                             {"method", "textDocument/didChange"},
                             {"params",
                              {{"textDocument", {{"uri", uri(kTrainName)}, {"version", v}}},
                               {"contentChanges", {change}}}}}
                            .dump());
  }
  // The last: the whole text, with the misspelling.
  burst += lsp::frame(
      json{{"jsonrpc", "2.0"},
           {"method", "textDocument/didChange"},
           {"params",
            {{"textDocument", {{"uri", uri(kTrainName)}, {"version", 22}}},
             {"contentChanges", {{{"text", replaced(text, kFirstSignal, "x" + kFirstSignal)}}}}}}}
          .dump());
  // The whole burst goes in one write, so newer versions are queued before the server compiles an
  // older one.
  client.sendRaw(burst);
  int published = 0;
  json last;
  // Collects the publishes for the train text until none comes for 1.5 s, which ends the loop with
  // an empty result.
  while (auto m = client.waitFor(
             [&](const json& j) {
               return j.value("method", "") == "textDocument/publishDiagnostics" &&
                      j["params"]["uri"] == uri(kTrainName);
             },
             std::chrono::milliseconds(1500))) {
    ++published;
    last = (*m)["params"];
  }
  // Fewer than 21 publishes for 21 changes shows that stale versions were skipped; the last
  // publish must be for version 22.
  EXPECT_LT(published, 21);
  EXPECT_EQ(last["version"], 22);
  // "xsegnale" still holds "segnale": the row is read, with a word on the hidden keyword.
  ASSERT_EQ(last["diagnostics"].size(), 1u) << last;
  EXPECT_EQ(last["diagnostics"][0]["code"], "W-hidden-keyword");
}

TEST_F(LspTest, HoverShowsTheValueAndWhatTheCompilerMadeOfIt) {
  const std::string text = builtInTrain();
  openTrain(text);
  const int row = lineOf(text, kFirstSignal);
  // Character 14 is inside the value 113050, which spans characters 12 to 17; the hover range
  // starts where the value does.
  json h = client.call(5, "textDocument/hover", at(kTrainName, row, 14))["result"];
  const std::string s = h["contents"]["value"];
  EXPECT_NE(s.find("**posizione**"), std::string::npos) << s;
  EXPECT_NE(s.find("km 113+050"), std::string::npos) << s;
  EXPECT_NE(s.find("cell 2262"), std::string::npos) << s;
  EXPECT_NE(s.find("gradient"), std::string::npos) << s;
  EXPECT_EQ(h["range"]["start"]["character"], 12);
  // A position that is not a whole number is refused.
  json bad = at(kTrainName, row, 0);
  // 1e300 is a JSON number far outside an int. The answer must be -32602, Invalid params.
  bad["position"]["line"] = 1e300;
  EXPECT_EQ(client.call(6, "textDocument/hover", bad)["error"]["code"], -32602);
}

TEST_F(LspTest, InlayHintsNameEveryValueOfASignalRow) {
  const std::string text = builtInTrain();
  openTrain(text);
  const int row = lineOf(text, kFirstSignal);
  // The range covers the whole signal row, so one hint is expected for each value.
  json hints = client.call(5, "textDocument/inlayHint",
                           {{"textDocument", doc(kTrainName)},
                            {"range",
                             {{"start", {{"line", row}, {"character", 0}}},
                              {"end", {{"line", row}, {"character", 60}}}}}})["result"];
  std::vector<std::string> labels;
  for (const json& h : hints) labels.push_back(h["label"]);
  EXPECT_EQ(labels, (std::vector<std::string>{"posizione:", "sx:", "s1:", "s2:", "s3:", "rapp:",
                                              "dx:", "d1:", "d2:", "d3:", "tempo:"}));
  // The first hint sits at the start of its value, character 12, and not at the comma before it.
  EXPECT_EQ(hints[0]["position"]["character"], 12);
}

TEST_F(LspTest, SignatureHelpMarksTheValueAtEachComma) {
  const std::string text = builtInTrain();
  openTrain(text);
  const int row = lineOf(text, kFirstSignal);
  int active = 0;
  // The cursor goes just after each comma. The active parameter counts the commas before that one,
  // so the comma after the keyword gives 0, posizione, and the eleventh gives 10, tempo.
  for (size_t c = 0; c < kFirstSignal.size(); ++c) {
    if (kFirstSignal[c] != ',') continue;
    // Ids 100 + c stay distinct across the loop.
    json s = client.call(100 + static_cast<int>(c), "textDocument/signatureHelp",
                         at(kTrainName, row, static_cast<int>(c) + 1))["result"];
    EXPECT_EQ(s["activeParameter"], active) << "after the comma at " << c;
    EXPECT_EQ(s["signatures"][0]["label"],
              "segnale, posizione, sx, s1, s2, s3, rapp, dx, d1, d2, d3, tempo");
    ++active;
  }
  EXPECT_EQ(active, 11);
}

TEST_F(LspTest, CompletionOffersTheRowKindsOfTheSection) {
  // Each case puts the cursor at character 0 of the row in before, then lists labels that must and
  // must not be offered there, by the section that row belongs to.
  struct Case {
    std::string file;
    std::string before;  // the row the cursor is put at the start of
    std::vector<std::string> offered;
    std::vector<std::string> notOffered;
  } cases[] = {
      {kTrainName, kFirstSignal, {"segnale", "abbattimento"}, {"stazione", "velocita"}},
      {kTrainName, "stazione,  111050,", {"stazione"}, {"segnale"}},
      {kTrainName, "numero vetture", {"numero vetture", "orologio"}, {"segnale"}},
      {kLineName, "curvad1,", {"curvad1", "curvas6"}, {"pendenza"}},
      {kLineName, "montagna,", {"montagna"}, {"curvad1"}},
  };
  // Both texts are opened, so completion reads the copies the editor holds.
  client.open(uri(kLineName), builtInLine());
  openTrain(builtInTrain());
  int id = 10;
  for (const Case& c : cases) {
    const std::string text = c.file == kLineName ? builtInLine() : builtInTrain();
    json items = client.call(id++, "textDocument/completion",
                             at(c.file, lineOf(text, c.before), 0))["result"];
    std::set<std::string> labels;
    for (const json& i : items) labels.insert(i["label"]);
    for (const std::string& o : c.offered) EXPECT_TRUE(labels.count(o)) << c.before << ": " << o;
    for (const std::string& o : c.notOffered)
      EXPECT_FALSE(labels.count(o)) << c.before << ": " << o;
    // For the signal keyword the item is a snippet, insertTextFormat 2, whose placeholders are the
    // value names in order.
    if (c.offered[0] == "segnale") {
      for (const json& i : items) {
        if (i["label"] == "segnale") {
          EXPECT_EQ(i["insertTextFormat"], 2);
          EXPECT_EQ(i["textEdit"]["newText"].get<std::string>().substr(0, 34),
                    "segnale, ${1:posizione}, ${2:sx}, ");
        }
      }
    }
  }
  // A station's name: the names of the scenario's stations.
  const std::string text = builtInTrain();
  // The cursor goes at the end of this prefix of a station row, where the station's name begins.
  const std::string station =
      "stazione,  111050,  2,  500,  0, 0, 0,  1,1,0,  4,1,1,    1,  13,0, 0, ";
  json names = client.call(
      99, "textDocument/completion",
      at(kTrainName, lineOf(text, station), static_cast<int>(station.size())))["result"];
  std::set<std::string> labels;
  for (const json& i : names) labels.insert(i["label"]);
  EXPECT_TRUE(labels.count("DOLVERA CENTRALE"));
}

TEST_F(LspTest, SymbolsAreTheSectionsWithTheirRows) {
  openTrain(builtInTrain());
  json symbols =
      client.call(5, "textDocument/documentSymbol", {{"textDocument", doc(kTrainName)}})["result"];
  std::map<std::string, size_t> children;
  for (const json& s : symbols) children[s["name"]] = s["children"].size();
  EXPECT_EQ(children["[stazioni]"], 35u);
  EXPECT_EQ(children["[segnali]"], 121u);
  EXPECT_EQ(children["[rallentamenti]"], 2u);
  bool torvel = false;
  for (const json& s : symbols) {
    for (const json& c : s["children"]) torvel = torvel || c["name"] == "TORVEL";
  }
  EXPECT_TRUE(torvel);
}

TEST_F(LspTest, QuickFixMovesTheSignalToAFreeCellAndTheFaultGoes) {
  const std::string text =
      replaced(builtInTrain(), kFirstSignal, kFirstSignal + "\r\n" + kFirstSignal);
  ASSERT_EQ(withCode(openTrain(text), "E16").size(), 1u);
  const int row = lineOf(text, kFirstSignal) + 1;
  // The context carries no diagnostics, so the server must find the fault on the cursor's row by
  // itself. The last action offered is taken as the move.
  json actions = client.call(
      5, "textDocument/codeAction",
      {{"textDocument", doc(kTrainName)},
       {"range",
        {{"start", {{"line", row}, {"character", 0}}}, {"end", {{"line", row}, {"character", 0}}}}},
       {"context", {{"diagnostics", json::array()}}}})["result"];
  ASSERT_GE(actions.size(), 1u);
  const json edit = actions[actions.size() - 1]["edit"]["changes"][uri(kTrainName)][0];
  // The new position 113100 is 50 above the shared 113050.
  EXPECT_EQ(edit["newText"], "113100");
  client.notify("textDocument/didChange",
                {{"textDocument", {{"uri", uri(kTrainName)}, {"version", 2}}},
                 {"contentChanges", {{{"range", edit["range"]}, {"text", edit["newText"]}}}}});
  // Only E16 is checked after the change to version 2.
  EXPECT_EQ(withCode(client.diagnostics(uri(kTrainName))["diagnostics"], "E16"), json::array());
}

// Applies non-overlapping whole-line edits of a formatting result to a text.
std::string applyLineEdits(const std::string& text, const json& edits) {
  std::vector<std::string> lines;
  size_t p = 0;
  // p <= size also reads a last empty line after a final "\r\n", or the empty line of an empty
  // text, so joining the lines gives back the text.
  while (p <= text.size()) {
    size_t e = text.find("\r\n", p);
    if (e == std::string::npos) e = text.size();
    lines.push_back(text.substr(p, e - p));
    // Steps over the two bytes of "\r\n"; after the last line p passes size and the loop ends.
    p = e + 2;
  }
  for (const json& e : edits) {
    const size_t line = e["range"]["start"]["line"];
    // Each edit must replace exactly one whole line, from character 0 to its end, so the number of
    // lines never changes.
    EXPECT_EQ(e["range"]["start"]["character"], 0);
    EXPECT_EQ(e["range"]["end"]["character"], lines[line].size());
    lines[line] = e["newText"];
  }
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += lines[i] + (i + 1 < lines.size() ? "\r\n" : "");
  return out;
}

CompiledBytes bytesOf(const std::string& line, const std::string& train) {
  // Compiles a pair of texts in memory and returns the bytes the compiler would write, so two
  // pairs can be compared.
  Build b({}, "Torvel_Dolvera", "565", 1);
  compileModel(b, line, train);
  return compiledBytesOf(compiledModelOf(b));
}

TEST_F(LspTest, FormattingAlignsTheRowsAndTheCompiledBytesStayTheSame) {
  // Rows with their blanks all but taken out.
  std::string train = builtInTrain();
  // The row with every blank taken out; formatting must put back one blank after each comma.
  train = replaced(train, kFirstSignal, "segnale,113050,2,4,0,0,0,0,0,0,0,0");
  std::string line = replaced(builtInLine(), "pendenza,  2000,   6", "pendenza,2000,  6");
  client.open(uri(kLineName), line);
  openTrain(train);
  // Each text is formatted alone, with its own request id.
  for (const auto& [name, text] : {std::pair{kTrainName, train}, std::pair{kLineName, line}}) {
    json edits = client.call(name == kLineName ? 5 : 6, "textDocument/formatting",
                             {{"textDocument", doc(name)},
                              {"options", {{"tabSize", 4}, {"insertSpaces", true}}}})["result"];
    ASSERT_FALSE(edits.empty()) << name;
    const std::string after = applyLineEdits(text, edits);
    EXPECT_NE(after, text);
    if (name == kTrainName) {
      // Formatting may change only blanks: the train text before and after must compile to the
      // same bytes with the same line text.
      EXPECT_EQ(bytesOf(line, after), bytesOf(line, text));
      EXPECT_NE(after.find("segnale, 113050, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0"), std::string::npos);
    } else {
      EXPECT_EQ(bytesOf(after, train), bytesOf(text, train));
    }
  }
}

// --- robustness -----------------------------------------------------------------------------

TEST(LspRobust, BadInputIsAnsweredAndTheServerGoesOn) {
  LspClient client;
  // Before initialize, a request is refused.
  EXPECT_EQ(client.call(1, "textDocument/hover", json::object())["error"]["code"], -32002);
  client.initialize();
  // A header block with no Content-Length and one with a length that is not a number: both are
  // logged and skipped, and the next frame is still read.
  client.sendRaw("Content-Type: text/plain\r\n\r\n");  // no length
  client.sendRaw("Content-Length: x\r\n\r\n");
  // A framed body that is not JSON is answered with -32700, Parse error.
  client.sendRaw(lsp::frame("{not json"));
  auto parse = client.waitFor([](const json& j) { return j.contains("error"); });
  ASSERT_TRUE(parse);
  EXPECT_EQ((*parse)["error"]["code"], -32700);
  // -32601 is Method not found. The next two are Invalid params, for a document that was never
  // opened and for a textDocument that is not an object.
  EXPECT_EQ(client.call(2, "no/such/method", json::object())["error"]["code"], -32601);
  EXPECT_EQ(client.call(3, "textDocument/hover",
                        {{"textDocument", {{"uri", "file:///nowhere/S_linea.txt"}}},
                         {"position", {{"line", 0}, {"character", 0}}}})["error"]["code"],
            -32602);
  EXPECT_EQ(client.call(4, "textDocument/hover", {{"textDocument", 7}})["error"]["code"], -32602);
  // A cancellation that comes before its request is handled.
  client.sendRaw(
      lsp::frame(
          json{{"jsonrpc", "2.0"}, {"method", "$/cancelRequest"}, {"params", {{"id", 5}}}}.dump()) +
      lsp::frame(json{{"jsonrpc", "2.0"}, {"id", 5}, {"method", "shutdown"}}.dump()));
  EXPECT_EQ(client.response(5)["error"]["code"], -32800);
  // The malformed headers were logged, not answered.
  int logged = 0;
  for (const json& m : client.seen) logged += m.value("method", "") == "window/logMessage";
  EXPECT_EQ(logged, 2);
  // After a shutdown, exit ends the server with status 0.
  EXPECT_TRUE(client.call(6, "shutdown", nullptr).contains("result"));
  client.notify("exit", nullptr);
  EXPECT_EQ(client.exitStatus(), 0);
}

TEST(LspRobust, ExitStatusIsOneWithoutShutdownOrWhenTheInputCloses) {
  {
    LspClient client;
    client.initialize();
    // An exit with no shutdown before it gives status 1.
    client.notify("exit", nullptr);
    EXPECT_EQ(client.exitStatus(), 1);
  }
  {
    LspClient client;
    client.initialize();
    // Closing the server's input with no exit also gives 1.
    client.closeInput();
    EXPECT_EQ(client.exitStatus(), 1);
  }
}

TEST(LspRobust, AClientThatVanishesEndsTheServerWithoutASignal) {
  TempDir dir;
  LspClient client;
  client.initialize();
  // The client stops reading, so the server's next publish cannot be written.
  client.closeOutput();
  // Its diagnostics cannot be written: the server ends, its input still open.
  client.open(lsp::uriOfPath(dir / kTrainName), builtInTrain());
  // The server ends with status 1 by itself, and not by a signal.
  EXPECT_EQ(client.exitStatus(), 1);
}

TEST(LspRobust, A64MiBTextIsCheckedAndALargerOneRefused) {
  TempDir dir;
  LspClient client;
  client.initialize();
  spit(dir / kLineName, builtInLine());
  const std::string uri = lsp::uriOfPath(dir / kTrainName);
  // The messages are put together by hand: the text needs no escapes.
  std::string big = builtInTrain();
  // The body is spliced into the JSON by hand, so the text must hold no backslash, quote or tab,
  // since each would need an escape.
  ASSERT_EQ(big.find_first_of("\\\"\t"), std::string::npos);
  // Each "\r\n" becomes the four characters of its JSON escape, and at += 4 steps over what was
  // just written.
  for (size_t at = 0; (at = big.find("\r\n", at)) != std::string::npos; at += 4) {
    big.replace(at, 2, "\\r\\n");
  }
  // Builds a full-text change whose decoded text is the built-in train text followed by blanks
  // spaces.
  auto change = [&](int version, size_t blanks) {
    return lsp::frame(
        R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":")" +
        uri + R"(","version":)" + std::to_string(version) + R"(},"contentChanges":[{"text":")" +
        big + std::string(blanks, ' ') + R"("}]}})");
  };
  // Opening with an empty text and taking its diagnostics first keeps that publish from being read
  // as the answer to the big change.
  client.open(uri, "");
  client.diagnostics(uri);
  // fill, counted on the unescaped text, makes the decoded text exactly 64 MiB, 67108864 bytes;
  // fill + 1 is one byte over.
  const size_t fill = (size_t{64} << 20) - builtInTrain().size();
  client.sendRaw(change(2, fill));
  // The messages of 64 MiB take their time in a build without optimisation.
  const auto wait = std::chrono::minutes(5);
  json d = client.diagnostics(uri, wait);
  EXPECT_EQ(d["version"], 2);
  EXPECT_EQ(d["diagnostics"], json::array());
  client.sendRaw(change(3, fill + 1));
  d = client.diagnostics(uri, wait);
  EXPECT_EQ(d["version"], 3);
  // One byte over the limit is not compiled but reported once as too-large.
  EXPECT_EQ(withCode(d["diagnostics"], "too-large").size(), 1u) << d;
  // The server still answers after the refusal.
  EXPECT_EQ(client.call(3, "shutdown", nullptr)["result"], nullptr);
}

}  // namespace
}  // namespace sc::test
