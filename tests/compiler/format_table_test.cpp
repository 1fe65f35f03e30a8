#include <gtest/gtest.h>

#include <set>
#include <string>

#include "compiler/line_format.h"
#include "compiler/train_format.h"

namespace sc::format {
namespace {

// Every keyword a table writes is recognised by its own row's test and by no other test the
// reader tries in the same part of the text (a keyword that two tests took would read the
// values of both rows).
template <class Format, class SamePart>
void expectEachKeywordIsItsOwnRow(const Format& text, SamePart samePart) {
  for (const auto& row : text.rows) {
    for (const char* keyword : row.spellings) {
      EXPECT_TRUE(row.test.matches(keyword)) << keyword;
      for (const auto& other : text.rows) {
        if (other.kind == row.kind || !samePart(row, other)) continue;
        EXPECT_FALSE(other.test.matches(keyword))
            << keyword << " is also taken by the row of " << other.keyword();
      }
    }
  }
}

TEST(FormatTable, EachLineKeywordIsItsOwnRow) {
  expectEachKeywordIsItsOwnRow(lineFormat(), [](const auto& a, const auto& b) {
    return isGeneralRow(a) == isGeneralRow(b);
  });
}

TEST(FormatTable, EachTrainKeywordIsItsOwnRow) {
  expectEachKeywordIsItsOwnRow(trainFormat(), [](const auto&, const auto&) { return true; });
}

// The keywords of one row differ by what they say: each curve keyword a rate of its own (to
// the right for "d", to the left for "s"), each repetition keyword its count of codes.
TEST(FormatTable, VariantKeywordsSayWhatTheyAreWrittenFor) {
  std::set<double> rates;
  for (const char* keyword : lineFormat().row(LineRow::Curve).spellings) {
    const std::optional<double> rate = curveRate(keyword);
    ASSERT_TRUE(rate) << keyword;
    EXPECT_EQ(*rate < 0, std::string(keyword).find('s') != std::string::npos) << keyword;
    rates.insert(*rate);
  }
  EXPECT_EQ(rates.size(), lineFormat().row(LineRow::Curve).spellings.size());
  EXPECT_EQ(curveRate("curvad7"), std::nullopt);

  std::set<int32_t> codes;
  for (const char* keyword : lineFormat().row(LineRow::Repetition).spellings) {
    codes.insert(repetitionCodes(keyword).value_or(0));
  }
  EXPECT_EQ(codes, (std::set<int32_t>{4, 9}));
}

}  // namespace
}  // namespace sc::format
