/*
 * Computes the scenario's two checksums and stamps them, with the format markers, into the record
 * table and cell 1. Both sums run over the first 25 characters of the lowered train number and
 * scenario name followed by the filler. stampScenario fills the marker slots first and the code
 * slots second; each pair must be zero beforehand. A pair in use raises the matching fault and
 * returns its number.
 */
#include "compiler/codes.h"

#include "compiler/field_stream.h"
#include "model/rules.h"

namespace sc {
namespace {

constexpr int kCodedCharacters = 25;

int32_t characterCode(char c) {
  // Read unsigned, so bytes above 127 count 128 to 255 rather than negative.
  return static_cast<unsigned char>(c);
}

}  // namespace

std::string codeText(const std::string& trainNumber, const std::string& scenarioName) {
  return lowerCodePage(trainNumber + scenarioName) + kCodeFiller;
}

int32_t codice_gara_og(const RecordTable& records) {
  std::string text = codeText(records[kRecordService].text, records[kRecordScenario].text);
  int16_t sum = 0;
  for (int i = 0; i < kCodedCharacters; ++i)
    sum = static_cast<int16_t>(sum + characterCode(text[i]));
  return sum;
}

int32_t codice_gara_st(const RecordTable& records) {
  std::string text = codeText(records[kRecordService].text, records[kRecordScenario].text);
  int32_t sum = 0;
  // Weighted by position 1 to 25: "ab" and "ba" sum alike above but differ here.
  for (int i = 0; i < kCodedCharacters; ++i) sum += characterCode(text[i]) * (i + 1);
  return sum;
}

namespace {

// The stamp's fault, shown through errore: placed at the row of cell 1's item where there is
// one, with a note on what holds the slot.
int32_t slotTaken(Build& b, int32_t number, bool cellSlot) {
  // When the cell slot is the one in use, the fault points at cell 1's item; otherwise it blames
  // record 85.
  if (cellSlot) {
    b.diags.errore(
        {.number = number, .place = b.rowOf(1), .cell = 1, .notes = b.occupantNotes({1})});
  } else {
    b.diags.errore({.number = number, .cell = 1, .detail = "a value was left in record 85"});
  }
  return number;
}

}  // namespace

int32_t stampScenario(Build& b) {
  TrackCell& cell1 = b.track.trackCells.at(1);
  if (b.records.formatMagic() != 0 || cell1.value1 != 0) {
    return slotTaken(b, err::MarkerSlotTaken, cell1.value1 != 0);
  }
  b.records.formatMagic() = kFormatMagic;
  cell1.value1 = kCellMagic;
  // Reached only after the markers were written, so a taken code slot leaves them set.
  if (b.records.codeSt() != 0 || cell1.value2 != 0) {
    return slotTaken(b, err::CodeSlotTaken, cell1.value2 != 0);
  }
  b.records.codeSt() = static_cast<int32_t>(roundHalfEven(codice_gara_st(b.records)));
  // The plain sum goes into cell 1 as 16 bits; the weighted sum goes into the record.
  cell1.value2 = static_cast<int16_t>(roundHalfEven(codice_gara_og(b.records)));
  return 0;
}

}  // namespace sc
