// What the two readers of the source texts share: the text's field stream, the candidate
// keyword with the place of its row, the watch on keywords and sections, the ways a reading
// ends, and the platform failures a row raises.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/build.h"
#include "compiler/field_stream.h"
#include "compiler/keywords.h"
#include "compiler/platform_failure.h"
#include "model/rules.h"

namespace sc {

// What follows a row (or a section) of a source text: the next row, the end of the rows (the
// reader's final step runs), or nothing more: the reading stopped on a fault.
enum class Next { Continue, EndRows, Stopped };

class SourceReader : FieldListener {
 public:
  SourceReader(Build& build, std::filesystem::path file, std::string content, RowWatch watch);
  SourceReader(const SourceReader&) = delete;
  SourceReader& operator=(const SourceReader&) = delete;

  // Reads the next candidate keyword; its place is where a fault of its row is reported.
  const std::string& readKeyword();

  // A rule of the row's kind (its keyword, the number of its values) reads its values now;
  // several rules may read one after the other. After the last, rowEnd tells of values left
  // on the row's line.
  void rowRule(const char* keyword, size_t values, bool textLast = false);
  void rowEnd();
  // The place of the i-th value of the current rule (from 0); the row's place when it was not
  // read.
  SourcePlace value(size_t i) const;

  // The reading stops: the text is deleted and, with a number, the fault recorded at the row.
  Next stopReading();
  Next stopReading(int32_t number, std::optional<int32_t> position = std::nullopt);

  // A fault of the current row. The reading stops, unless it recovers: then the fault is
  // recorded and the caller goes on with what follows.
  Next rowFault(int32_t number, std::optional<int32_t> position = std::nullopt);
  // The same for a fault of one value of the row, placed at that value.
  Next valueFault(int32_t number, const SourcePlace& value);

  // A reading that recovers records a platform failure of a row, passes over the rest of its
  // line and goes on with the next row.
  template <class Row>
  Next recovering(Row&& row) {
    try {
      return row();
    } catch (const PlatformFailure& f) {
      recordPlatformFailure(f);
      s.skipLine();
      return Next::Continue;
    }
  }

  // The range test of the current row, whose position p is its first value (margin: a
  // station's). A row that passes beyond the line's length, in the model's tail, is warned of.
  bool rangeTest(int64_t p, int32_t margin = kRowRangeMargin);
  // Error 15 of the current row at p, with notes on where the model ends and why.
  void outOfRangeFault(int32_t p, int32_t margin = kRowRangeMargin);

  // Platform failures of the current row.
  [[noreturn]] void failRow(const std::string& what) const;
  // A cell an item of the row needs must lie inside the cells.
  void requireCell(int64_t cell, const char* what) const;
  // A value of the row narrowed into the field that keeps it.
  template <class T>
  T fit(int64_t value, const char* what) const {
    return narrow<T>(value, what, rowPlace);
  }

  Build& b;
  std::filesystem::path file;
  FieldStream s;
  RowWatch watch;
  std::string field;     // the current field: the last keyword (or text value) read
  SourcePlace rowPlace;  // where the current row's keyword stands

 private:
  void recordPlatformFailure(const PlatformFailure& f);

  void valueRead(const SourcePlace& place) override;
  std::optional<Note> rowRunsOn(const SourcePlace& lastOnRow, int32_t valuesOnRow) override;
  void textAfterNumber(const SourcePlace& number, const SourcePlace& text,
                       std::string_view bytes) override;

  std::vector<SourcePlace> values_;  // the places of the current row's values
  size_t ruleBase_ = 0;              // where the current rule's values begin among them
  const char* rowKeyword_ = nullptr;
  size_t rowValues_ = 0;                        // the values the row's rules read
  bool textLast_ = false;                       // the last of them is a text
  std::optional<SourcePlace> textAfterNumber_;  // text told after a number of the row
};

}  // namespace sc
