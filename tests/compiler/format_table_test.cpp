#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>

#include "compiler/compiler.h"
#include "compiler/formats.h"
#include "compiler/line_format.h"
#include "compiler/train_format.h"
#include "sources/writers.h"
#include "test_support.h"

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

// Every row kind has an anchor of its own, made of small letters, digits and hyphens; the
// errors it names are in the error table, and every value that lands in a record or a cell
// names a field the model has.
TEST(FormatTable, RowsAreDescribedWhole) {
  std::set<std::string> anchors;
  for (const RowInfo& r : allRows()) {
    const std::string anchor = r.anchor;
    EXPECT_TRUE(anchors.insert(anchor).second) << anchor;
    EXPECT_EQ(anchor.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"), std::string::npos)
        << anchor;
    EXPECT_NE(*r.what, '\0') << r.keyword;
    EXPECT_NE(*r.lands, '\0') << r.keyword;
    EXPECT_FALSE(r.values.empty()) << r.keyword;
    for (int32_t e : r.errors) EXPECT_NE(errorInfo(e), nullptr) << r.keyword << " " << e;
    for (const ValueFormat& v : r.values) {
      EXPECT_NE(*v.meaning, '\0') << r.keyword << " " << v.name;
      const bool names = v.target.into == Into::Record || v.target.into == Into::StationRecord ||
                         v.target.into == Into::Cell || v.target.into == Into::BoardText;
      EXPECT_EQ(names, *v.target.field != '\0') << r.keyword << " " << v.name;
      EXPECT_EQ(v.kind == ValueKind::Text, v.read == Width::Text) << r.keyword << " " << v.name;
      EXPECT_LE(v.range.min, v.range.max) << r.keyword << " " << v.name;
    }
  }
  EXPECT_EQ(rowByAnchor("train-segnale"), &rowInfo(TrainRow::Signal));
  EXPECT_EQ(rowByKeyword("Stazione"), &rowInfo(TrainRow::Station));
  EXPECT_EQ(rowByKeyword("curvas4"), &rowInfo(LineRow::Curve));
  EXPECT_EQ(rowByKeyword("segnali"), nullptr);
}

// The reader's substring tests decide what a field is read as, and the lookup says the same:
// "lunghezza del percorso" is the length row, "curva d3" a curve, "; nota: il segnale" a
// signal; a general keyword is no item row.
TEST(FormatTable, AFieldLeadsToTheRowItsReaderTakesItFor) {
  struct Case {
    Text text;
    const char* field;
    Part part;
    const char* anchor;  // empty: no row
  };
  const Case cases[] = {
      {Text::Line, "lunghezza del percorso", Part::General, "line-lunghezza-percorso"},
      {Text::Line, "curva d3", Part::Items, "line-curva"},
      {Text::Line, "Progressiva chilometrica uno", Part::General, ""},
      {Text::Line, "sfondo uno", Part::Items, ""},
      {Text::Line, "INDICATORI_VMAX", Part::Anywhere, "line-indicatori-vmax"},
      {Text::Train, "; nota: il segnale seguente", Part::Anywhere, "train-segnale"},
      {Text::Train, "VELOCITA", Part::Anywhere, "train-velocita"},
      {Text::Train, "numero carrozze", Part::Anywhere, ""},
  };
  for (const Case& c : cases) {
    const RowInfo* r = rowFor(c.text, c.field, c.part);
    EXPECT_EQ(r ? std::string(r->anchor) : "", c.anchor) << c.field;
  }
  // "percentuale massa frenata" also holds no other test; a field holding two keywords is
  // read as both, the first tried first.
  const auto both = rowsFor(Text::Train, "velocita aderenza");
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0], &rowInfo(TrainRow::Speed));
  EXPECT_EQ(both[1], &rowInfo(TrainRow::Adhesion));

  const std::optional<ValueAt> tempo = valueAt(Text::Train, "segnale", 10);
  ASSERT_TRUE(tempo);
  EXPECT_STREQ(tempo->value->name, "tempo");
  EXPECT_EQ(valueAt(Text::Train, "segnale", 11), std::nullopt);
  EXPECT_STREQ(valueAt(Text::Line, "indicatori_vmax", 4)->value->name, "strisces");
}

// The comma-separated fields of a row, blanks around each dropped; the clock's numbers stand
// apart by blanks.
std::vector<std::string> fieldsOf(const std::string& row) {
  std::vector<std::string> out;
  std::string f;
  auto flush = [&] {
    f.erase(0, f.find_first_not_of(' '));
    f.erase(f.find_last_not_of(' ') + 1);
    out.push_back(f);
    f.clear();
  };
  for (char c : row) {
    if (c == ',') {
      flush();
    } else {
      f += c;
    }
  }
  flush();
  return out;
}

// Every row of the built-in texts has as many values as its kind takes, and each lies in the
// range the table calls meaningful: the ranges are not drawn tighter than a real scenario.
TEST(FormatTable, TheBuiltInRowsLieInTheTablesRanges) {
  auto check = [](Text text, std::span<const char* const> lines) {
    size_t rows = 0;
    for (const char* line : lines) {
      std::vector<std::string> f = fieldsOf(line);
      const RowInfo* r = rowFor(text, f[0]);
      if (r == nullptr || f[0].front() == '[') continue;
      ++rows;
      if (r->kind == static_cast<size_t>(TrainRow::Clock) && text == Text::Train) {
        std::string numbers = f[1];
        f.resize(1);
        std::string n;
        for (char c : numbers + " ") {
          if (c != ' ') {
            n += c;
          } else if (!n.empty()) {
            f.push_back(n);
            n.clear();
          }
        }
      }
      ASSERT_EQ(f.size(), r->values.size() + 1) << line;
      for (size_t i = 0; i < r->values.size(); ++i) {
        const ValueFormat& v = r->values[i];
        if (v.kind == ValueKind::Text) continue;
        EXPECT_TRUE(v.range.holds(std::stoll(f[i + 1]))) << line << ": " << v.name;
      }
    }
    EXPECT_GT(rows, 100u);
  };
  check(Text::Line, lineDescriptionText());
  check(Text::Train, trainDescriptionText());
}

// A record field by its name, as a number; none for the text or a name the record lacks.
std::optional<int64_t> recordField(const ScenarioRecord& r, std::string_view name) {
  std::optional<int64_t> out;
  forEachField(kRecordFields, [&](const char* n, auto member) {
    if constexpr (!std::is_same_v<decltype(member), std::string ScenarioRecord::*>) {
      if (name == n) out = r.*member;
    }
  });
  return out;
}

// The models of the short scenario as it stands and with one value changed.
struct Changed {
  const RowInfo& row;
  const ValueFormat& value;
  int64_t to;
  Build& before;
  Build& after;
};

// For each numeric value of each row kind in the short scenario that `wanted` takes: the
// fixture's first row of the kind, compiled as it stands and with that value alone changed to
// one the table calls meaningful.
template <class Wanted, class Check>
void changeEachValue(Wanted wanted, Check check) {
  const std::string lineText = test::fixtureText("Short_linea.txt");
  const std::string trainText = test::fixtureText("Short_1-.txt");
  test::TempDir dir;
  Build before(dir.path(), "Short", "1");
  compileModel(before, lineText, trainText);
  for (const RowInfo& r : allRows()) {
    const bool line = r.text == Text::Line;
    const std::string& text = line ? lineText : trainText;
    // The row of the kind in the fixture, as its keyword and its numbers.
    size_t from = std::string::npos, to = 0;
    for (size_t at = 0; at < text.size(); at = to + 2) {
      to = text.find("\r\n", at);
      const std::string first = fieldsOf(text.substr(at, to - at))[0];
      if (!first.empty() && first[0] != '[' && rowFor(r.text, first) == &r) {
        from = at;
        break;
      }
    }
    if (from == std::string::npos) continue;
    const std::string row = text.substr(from, to - from);
    std::string numbers = row.substr(row.find(',') + 1);
    std::replace(numbers.begin(), numbers.end(), ',', ' ');
    std::vector<int64_t> values;
    bool allNumbers = true;
    for (std::istringstream in(numbers); in >> numbers;) {
      int64_t n = 0;
      auto [end, ec] = std::from_chars(numbers.data(), numbers.data() + numbers.size(), n);
      allNumbers = allNumbers && ec == std::errc() && end == numbers.data() + numbers.size();
      values.push_back(n);
    }
    if (!allNumbers || values.size() != r.values.size()) continue;  // a text value

    for (size_t i = 0; i < r.values.size(); ++i) {
      const ValueFormat& v = r.values[i];
      if (!wanted(v)) continue;
      std::vector<int64_t> changed = values;
      for (int64_t candidate : {int64_t{1050}, int64_t{7}, int64_t{45}, int64_t{1}, int64_t{2}}) {
        if (v.range.holds(candidate) && candidate != values[i]) {
          changed[i] = candidate;
          break;
        }
      }
      ASSERT_NE(changed[i], values[i]) << r.keyword << " " << v.name;
      std::string newRow = fieldsOf(row)[0];
      for (int64_t n : changed) newRow += ", " + std::to_string(n);
      const std::string edited = text.substr(0, from) + newRow + text.substr(to);
      Build after(dir.path(), "Short", "1");
      compileModel(after, line ? edited : lineText, line ? trainText : edited);
      check(Changed{r, v, changed[i], before, after});
    }
  }
}

// Where the table says a value is stored as read into a fixed record, a compile puts it
// there.
TEST(FormatTable, ValuesStoredAsReadLandInTheRecordTheTableNames) {
  size_t checked = 0;
  changeEachValue(
      [](const ValueFormat& v) {
        return v.target.into == Into::Record && std::string_view(v.target.how) == "stored as read";
      },
      [&checked](const Changed& c) {
        EXPECT_EQ(recordField(c.after.records[c.value.target.record], c.value.target.field), c.to)
            << c.row.keyword << " " << c.value.name;
        ++checked;
      });
  EXPECT_GE(checked, 12u);
}

// Where the table says a value goes into a field of the cells, changing the value changes
// that field in some cell.
TEST(FormatTable, ValuesIntoCellsChangeTheFieldTheTableNames) {
  size_t checked = 0;
  changeEachValue([](const ValueFormat& v) { return v.target.into == Into::Cell; },
                  [&checked](const Changed& c) {
                    bool differs = false;
                    const auto& x = c.before.track.trackCells;
                    const auto& y = c.after.track.trackCells;
                    for (size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
                      forEachField(kCellFields, [&](const char* name, auto member) {
                        if (name == std::string_view(c.value.target.field)) {
                          differs = differs || x[i].*member != y[i].*member;
                        }
                      });
                    }
                    EXPECT_TRUE(differs)
                        << c.row.keyword << " " << c.value.name << " -> " << c.to << " leaves `"
                        << c.value.target.field << "` of every cell as it was";
                    ++checked;
                  });
  EXPECT_GE(checked, 25u);
}

}  // namespace
}  // namespace sc::format
