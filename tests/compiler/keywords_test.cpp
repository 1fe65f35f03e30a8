// The unknown-keyword warning's suggestion, and its message as an author reads it.
#include "compiler/keywords.h"

#include <gtest/gtest.h>

#include "compiler/compiler.h"
#include "compiler/formats.h"
#include "test_support.h"

namespace sc {
namespace {

// A misspelled keyword is suggested by its spelling; a keyword of several words also when one
// whole word is another (a synonym, a digit for its number word).
TEST(Keywords, SuggestsTheKeywordMeant) {
  struct Case {
    format::Text text;
    const char* field;
    const char* suggested;  // empty: none
  };
  const Case cases[] = {
      {format::Text::Train, "numero carrozze", "numero vetture"},
      {format::Text::Train, "Numero  Carrozze", "numero vetture"},
      {format::Text::Line, "sfondo 1", "sfondo uno"},
      {format::Text::Line, "sfondo 3", "sfondo tre"},
      {format::Text::Line, "progressiva chilometrica 2", "progressiva chilometrica due"},
      {format::Text::Line, "pendnza", "pendenza"},
      {format::Text::Train, "percentuale massa frenante", "percentuale massa frenata"},
      {format::Text::Train, "numero", ""},
      {format::Text::Train, "nota bene", ""},
      {format::Text::Train, "vetture numero", ""},
  };
  for (const Case& c : cases) {
    const auto keywords = c.text == format::Text::Line ? format::lineFormat().keywords
                                                       : format::trainFormat().keywords;
    EXPECT_EQ(closestKeyword(c.field, keywords).value_or(""), c.suggested) << c.field;
  }
}

// The warning's words, with the suggestion or without, each sentence ended.
TEST(Keywords, TheWarningReadsAsSentences) {
  std::string train = test::fixtureText("Short_1-.txt");
  const std::string row = "numero vetture,    6\r\n";
  train.replace(train.find(row), row.size(),
                "numero carrozze,    6\r\nnota bene,  1\r\n[vel_limiti]\r\n");
  test::TempDir dir;
  Build b(dir.path(), "Short", "1");
  compileModel(b, test::fixtureText("Short_linea.txt"), train);
  std::vector<std::string> messages;
  for (const Diagnostic& d : b.diags.listed()) messages.push_back(d.message);
  EXPECT_EQ(messages,
            (std::vector<std::string>{
                "unknown keyword 'numero carrozze' in the train description; did you "
                "mean 'numero vetture'? The row is passed over.",
                "unknown keyword 'nota bene' in the train description. The row is "
                "passed over.",
                "unknown section header '[vel_limiti]' in the train description; did you "
                "mean '[vel_limite]'? The header is passed over.",
                // and the coach count it was meant to give is missing
                "the train description has no 'numero vetture' row: coachCount stays 0"}));
}

}  // namespace
}  // namespace sc
