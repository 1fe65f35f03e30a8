// Every error number has an example, and every example with rows raises its number first
// when its rows go into the clean short scenario.
#include "compiler/error_examples.h"

#include <gtest/gtest.h>

#include "compiler/compiler.h"
#include "test_support.h"

namespace sc {
namespace {

// The text with the example's rows after (or in place of) its line, lines ending as the
// text's do.
std::string withExample(const std::string& text, const ErrorExample& e) {
  const std::string at = std::string(e.at) + "\r\n";
  const size_t where = text.find(at);
  EXPECT_NE(where, std::string::npos) << e.number << ": no line \"" << e.at << "\"";
  if (where == std::string::npos) return text;
  std::string rows;
  for (char c : std::string(e.rows) + "\n")
    rows += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const bool after = e.edit == ErrorExample::Edit::After;
  return text.substr(0, after ? where + at.size() : where) + rows + text.substr(where + at.size());
}

// The first fault of a compile, or the stamp's number.
int32_t firstFault(const std::string& line, const std::string& train) {
  test::TempDir dir;
  Build b(dir.path(), "Short", "1");
  const CompileOutcome outcome = compileModel(b, line, train);
  if (outcome.end == CompileOutcome::End::Errore) return outcome.erroreNumber;
  for (const Diagnostic& d : b.diags.listed()) {
    if (isFault(d)) return d.number;
  }
  return 0;
}

TEST(ErrorExamples, EveryNumberHasOneInTheTablesOrder) {
  const auto examples = errorExamples();
  ASSERT_EQ(examples.size(), errorTable().size());
  for (size_t i = 0; i < examples.size(); ++i) {
    EXPECT_EQ(examples[i].number, errorTable()[i].number);
    EXPECT_NE(*examples[i].cause, '\0');
    EXPECT_NE(*examples[i].mend, '\0');
  }
}

TEST(ErrorExamples, EachRaisesItsNumberFirst) {
  const std::string line = test::fixtureText("Short_linea.txt");
  const std::string train = test::fixtureText("Short_1-.txt");
  ASSERT_EQ(firstFault(line, train), 0) << "the short scenario is clean";
  for (const ErrorExample& e : errorExamples()) {
    if (*e.rows == '\0') continue;  // no few rows show it
    const bool inLine = e.text == format::Text::Line;
    const std::string l = inLine ? withExample(line, e) : line;
    const std::string t = inLine ? train : withExample(train, e);
    EXPECT_EQ(firstFault(l, t), e.number) << "the example of error " << e.number;
  }
}

}  // namespace
}  // namespace sc
