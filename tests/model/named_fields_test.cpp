#include "model/named_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "model/compiled_files.h"

namespace sc {
namespace {

// The members of an aggregate: the most initialisers its braces take.
struct AnyValue {
  template <class T>
  operator T() const;
};
template <class T, class... Given>
constexpr size_t memberCount() {
  if constexpr (requires { T{Given{}..., AnyValue{}}; }) {
    return memberCount<T, Given..., AnyValue>();
  } else {
    return sizeof...(Given);
  }
}

template <class T>
T valueNumber(int n) {
  if constexpr (std::is_same_v<T, std::string>) {
    return "v" + std::to_string(n);
  } else {
    return static_cast<T>(n);
  }
}

// An item whose every field holds a value of its own, set through the list; each entry of the
// list must then read back its own value, so no member is listed twice, and the list is as long
// as the struct, so none is left out.
template <class Item, class Fields>
Item everyFieldSet(const Fields& fields) {
  EXPECT_EQ(std::tuple_size_v<Fields>, memberCount<Item>());
  Item item{};
  int n = 0;
  forEachField(fields, [&](const char*, auto member) {
    item.*member = valueNumber<std::remove_reference_t<decltype(item.*member)>>(++n);
  });
  n = 0;
  forEachField(fields, [&](const char* name, auto member) {
    EXPECT_EQ(item.*member, valueNumber<std::remove_reference_t<decltype(item.*member)>>(++n))
        << name;
  });
  return item;
}

TEST(NamedFields, CellListCoversTheCellAndItsFileLayout) {
  const TrackCell cell = everyFieldSet<TrackCell>(kCellFields);
  const std::string bytes = encodeCells({cell});
  EXPECT_EQ(bytes.size(), kCellBytes);
  std::vector<TrackCell> back;
  ASSERT_EQ(decodeCells(bytes, back), "");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0], cell);
}

TEST(NamedFields, RecordListCoversTheRecordAndItsFileLayout) {
  RecordTable table;
  table[kFirstStationIndex] = everyFieldSet<ScenarioRecord>(kRecordFields);
  const std::string bytes = encodeRecords(table);
  EXPECT_EQ(bytes.size(), kRecordCount * kRecordFixedBytes + table[kFirstStationIndex].text.size());
  RecordTable back;
  ASSERT_EQ(decodeRecords(bytes, back), "");
  EXPECT_EQ(back.records, table.records);
}

}  // namespace
}  // namespace sc
