// The reference for authors: docs/FORMAT.md is what `explain --all` prints, every link in it
// reaches an anchor of its own, and `explain` shows one entry by number, keyword or warning.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "cli/format_reference.h"
#include "cli_support.h"
#include "compiler/errors.h"

namespace sc {
namespace {

namespace fs = std::filesystem;

TEST(FormatReference, TheFileIsWhatExplainPrints) {
  const std::string file = test::slurp(fs::path(SC_SOURCE_DIR) / format::kReferencePath);
  EXPECT_EQ(file, formatReference())
      << "docs/FORMAT.md must be the output of `scenario-compactor explain --all`";
}

// Every anchor stands once, every link inside the page reaches one, and every row kind,
// error number and warning has its own.
TEST(FormatReference, EveryLinkReachesAnAnchor) {
  const std::string text = formatReference();
  std::set<std::string> anchors;
  const std::regex anchor("<a id=\"([^\"]+)\"></a>");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), anchor);
       it != std::sregex_iterator(); ++it) {
    EXPECT_TRUE(anchors.insert((*it)[1]).second) << (*it)[1];
  }
  const std::regex link("\\]\\(#([^)]+)\\)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator();
       ++it) {
    EXPECT_TRUE(anchors.count((*it)[1])) << "a link to #" << (*it)[1] << " reaches nothing";
  }
  for (const format::RowInfo& r : format::allRows()) EXPECT_TRUE(anchors.count(r.anchor));
  for (const ErrorInfo& e : errorTable()) {
    EXPECT_TRUE(anchors.count(format::errorAnchor(e.number))) << e.number;
  }
  for (const WarningInfo& w : warningTable()) {
    EXPECT_TRUE(anchors.count(format::warningAnchor(w.name))) << w.name;
  }
}

// A new author's questions, one entry each: the topic may be a number, a keyword of several
// words, a misspelled-but-recognised field, or a warning; what is none of these is a usage
// error.
TEST(Explain, ShowsOneEntryPerTopic) {
  struct Case {
    const char* args;
    int status;
    const char* shows;  // a part of standard output, or of standard error for a failure
  };
  const Case cases[] = {
      {"explain 16", 0, "### Error 16 (`E16`): signal on an occupied cell"},
      {"explain E16", 0, "segnale,  2010,"},
      {"explain 9", 0, "To mend it: give the length as a multiple of 100 m."},
      {"explain numero vetture", 0, "record 84 `position`"},
      {"explain segnale", 0, "| 11 | `tempo` |"},
      {"explain 'curva d3'", 0, "| 6 | 0.003 |"},
      {"explain VELOCITA", 0, "speed / 5, rounded half to even, low 8 bits"},
      {"explain -- -Wunknown-keyword", 0, "### `-Wunknown-keyword` (`W-unknown-keyword`)"},
      {"explain W-utf8", 0, "### `-Wutf8`"},
      {"explain stazione", 0, "stazione,  111050,"},
      {"explain 14", 64, "explain takes an error number"},
      {"explain binario", 64, "\"binario\" is none of them"},
      {"explain segnal", 64, "did you mean 'segnale'?"},
      {"explain", 64, "explain takes an error number"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    const test::Outcome r = test::run(c.args, dir.path());
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    const std::string& where = c.status == 0 ? r.out : r.err;
    EXPECT_NE(where.find(c.shows), std::string::npos) << c.args << " shows:\n" << where;
    EXPECT_EQ(r.out.find("<a id="), std::string::npos) << c.args;
  }
}

}  // namespace
}  // namespace sc
