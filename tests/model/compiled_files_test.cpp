/*
 * Checks the byte layouts of the compiled scenario files: track cells, the record table and the
 * two-half plan file, each encoded and then decoded back, plus replaceFile on disk. Encoders
 * return a string of bytes. Decoders fill their output arguments and return an empty string on
 * success or a message naming the fault and its byte. TrackPlan rows must be set in order from row
 * 0, and rows never reached are written as empty entries.
 */
#include "model/compiled_files.h"

#include <gtest/gtest.h>

#include "io/file_io.h"
#include "test_support.h"

namespace sc {
namespace {

// Builds a byte string from values 0 to 255, so the expected layouts below read like a dump.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

TEST(CellLayout, FifteenPackedLittleEndianBytes) {
  TrackCell c;
  c.kind = 6;
  c.value1 = 2828;
  c.value2 = -2;
  c.value3 = 0x1234;
  c.value4 = 22;
  c.signalTime = 101;
  c.approachCode = 61;
  c.mountainType = 1;
  c.speedStep = 23;
  c.gradientCode = 94;
  c.adhesion = 100;
  // Fields are packed with no padding: kind is 1 byte, value1 to value4 are 2 bytes each, then six
  // single bytes, 15 in all. 2828 is 0x0B0C, written low byte first as 0x0C 0x0B, and -2 becomes
  // 0xFE 0xFF.
  EXPECT_EQ(encodeCells({c}),
            bytes({6, 0x0C, 0x0B, 0xFE, 0xFF, 0x34, 0x12, 22, 0, 101, 61, 1, 23, 94, 100}));
  std::vector<TrackCell> back;
  EXPECT_EQ(decodeCells(encodeCells({c, TrackCell{}}), back), "");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0], c);
  // Three bytes are not a whole number of 15-byte cells, so decoding fails with a message.
  EXPECT_NE(decodeCells(bytes({1, 2, 3}), back), "");
}

TEST(CellLayout, FileSizeOfTheScenario) {
  std::vector<TrackCell> cells(7301);
  // 7301 cells of 15 bytes give 109515 bytes.
  EXPECT_EQ(encodeCells(cells).size(), 109515u);
}

TEST(RecordLayout, RecordsWithAndWithoutText) {
  RecordTable t;
  std::string empty = encodeRecords(t);
  // An empty table still holds 87 records of 34 bytes each, all zero.
  EXPECT_EQ(empty.size(), 87u * 34u);
  EXPECT_EQ(empty.substr(0, 34), std::string(34, '\0'));

  t.setNameSlots("Torvel_Dolvera", "565");
  t.formatMagic() = 610;
  t.codeSt() = 0x01020304;
  t[1].stationKind = 2;
  t[1].start = 110800;
  t[1].flagA = 1;
  t[1].text = "TORVEL";
  t[1].groupB3 = -1;
  t[1].flagB = 7;
  std::string file = encodeRecords(t);
  // Each text adds its own length to its record: 14 for the name slot, 3 for the number slot and 6
  // for TORVEL.
  EXPECT_EQ(file.size(), 87u * 34u + 14 + 3 + 6);
  // Record 1 starts after record 0's 34 bytes.
  std::string r1 = file.substr(34, 40);
  // 110800 is 0x1B0D0, so start is written as D0 B0 01 00. The text length 6 sits in the 2 bytes
  // just before the text, and groupB3 -1 is FF FF.
  EXPECT_EQ(r1, bytes({2, 0xD0, 0xB0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 6, 0}) + "TORVEL" +
                    bytes({0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 7, 0, 0, 0, 0}));
  // Record 85: 48 bytes, groupA1 bytes 98, 2 (610) right after the text.
  size_t r85 = 34 + 40 + 83 * 34;
  // Records 2 to 84, 83 of them, keep 34 bytes each. Record 85 holds the name slot as a 2-byte
  // length 14 and then the text; 610 is 0x0262, hence 98, 2.
  EXPECT_EQ(file.substr(r85 + 14, 2), bytes({14, 0}));
  EXPECT_EQ(file.substr(r85 + 16, 14), "Torvel_Dolvera");
  EXPECT_EQ(file.substr(r85 + 30, 2), bytes({98, 2}));
  // codeSt is written low byte first.
  EXPECT_EQ(file.substr(r85 + 44, 4), bytes({4, 3, 2, 1}));
  // Record 86 follows the 48 bytes of record 85 and holds the number slot.
  EXPECT_EQ(file.substr(r85 + 48 + 14, 5), bytes({3, 0}) + "565");

  RecordTable back;
  EXPECT_EQ(decodeRecords(file, back), "");
  EXPECT_EQ(back.records, t.records);
  // A file one byte short or one byte long is refused.
  EXPECT_NE(decodeRecords(file.substr(0, file.size() - 1), back), "");
  EXPECT_NE(decodeRecords(file + "x", back), "");
}

TEST(PlanLayout, TaggedValuesInTwoHalves) {
  TrackPlan p(6);
  p.setInteger(0, 0, 0);
  p.setInteger(1, 0, 1);
  p.setReal(2, 0.5, 2.0);
  p.setReal(3, 0.0, 3.0);
  p.setReal(4, -1.0, 4.0);
  std::string file = encodePlan(p);
  // Each half holds one entry per row, rows 0 to 6. An integer entry is a 2-byte tag 2 and a
  // 2-byte value, a real entry is a 2-byte tag 5 and an 8-byte double, and an empty entry is a
  // 2-byte tag 0.
  EXPECT_EQ(file.size(), completePlanFileBytes(6));
  EXPECT_EQ(file.substr(0, 8), bytes({2, 0, 0, 0, 2, 0, 0, 0}));
  // 0.5 as a little-endian double is six zero bytes followed by 0xE0 0x3F.
  EXPECT_EQ(file.substr(8, 10), bytes({5, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F}));
  size_t half = file.size() / 2;
  EXPECT_EQ(file.substr(half - 4, 4), bytes({0, 0, 0, 0}));  // rows 5 and 6 empty
  // The y half starts with rows 0 and 1, whose integers are 0 and 1.
  EXPECT_EQ(file.substr(half, 8), bytes({2, 0, 0, 0, 2, 0, 1, 0}));

  std::vector<TaggedValue> x, y;
  EXPECT_EQ(decodePlan(file, x, y), "");
  // Six rows give seven entries per half.
  ASSERT_EQ(x.size(), 7u);
  EXPECT_EQ(y[1].integer, 1);
  EXPECT_EQ(x[2].real, 0.5);
  EXPECT_EQ(y[6].tag, PlanTag::Empty);
  // Three bytes short leaves a cut entry, so decoding fails.
  EXPECT_NE(decodePlan(file.substr(0, file.size() - 3), x, y), "");
  // Encoding the decoded halves gives back the same bytes.
  EXPECT_EQ(encodePlan(x, y), file);
}

// What is wrong with plan bytes, at the entry where it is found: a tag cut short reads as the
// byte that is there, and an unknown tag is told before a payload cut short.
TEST(PlanLayout, FaultsOfTheBytes) {
  struct Case {
    std::string bytes;
    std::string problem;
  } cases[] = {
      {bytes({2, 0, 0, 0, 7, 0}), "unknown tag 7 at byte 4"},
      {bytes({0, 1}), "unknown tag 256 at byte 0"},
      {bytes({0, 0, 9}), "unknown tag 9 at byte 2"},
      {bytes({0, 0, 0}), "plan file cut short at byte 2"},
      {bytes({5, 0, 1, 2, 3}), "plan file cut short at byte 0"},
      {bytes({2, 0, 1}), "plan file cut short at byte 0"},
      {bytes({0, 0}), "plan file holds an odd number of entries"},
  };
  // In {0, 1} the tag is read as a 2-byte little-endian value, 256. In {0, 0, 0} the single byte
  // at 2 reads as tag 0, which is known, so the entry is cut short and not unknown.
  for (const Case& c : cases) {
    std::vector<TaggedValue> x, y;
    EXPECT_EQ(decodePlan(c.bytes, x, y), c.problem);
  }
}

// A build that stopped early leaves rows unset: they are written as empty entries of 2 bytes,
// and the y half follows the shorter x half directly.
TEST(PlanLayout, RowsNotReachedAreEmptyEntries) {
  TrackPlan p(6);
  // An untouched plan is 2 halves of 7 empty entries of 2 zero bytes each, 28 zero bytes.
  EXPECT_EQ(encodePlan(p), std::string(2 * 7 * 2, '\0'));
  p.setInteger(0, 0, 0);
  p.setInteger(1, 0, 1);
  p.setReal(2, 0.5, 2.0);
  EXPECT_FALSE(p.complete());
  // Rows 3 to 6 are empty, 8 zero bytes, so the x half is 24 bytes and the y half starts right
  // after it.
  const std::string half = bytes({2, 0, 0, 0}) + bytes({2, 0, 0, 0}) +
                           bytes({5, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F}) + std::string(8, '\0');
  const std::string yHalf = bytes({2, 0, 0, 0}) + bytes({2, 0, 1, 0}) +
                            bytes({5, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}) + std::string(8, '\0');
  EXPECT_EQ(encodePlan(p), half + yHalf);
  EXPECT_EQ(p.entry(2, 0).real, 0.5);
  EXPECT_EQ(p.entry(3, 1).tag, PlanTag::Empty);
}

TEST(PlanLayout, RowsAreSetInOrderOnly) {
  TrackPlan p(6);
  // Setting row 1 before row 0, or row 2 before row 1, throws logic_error.
  EXPECT_THROW(p.setInteger(1, 0, 1), std::logic_error);
  p.setInteger(0, 0, 0);
  EXPECT_THROW(p.setReal(2, 0, 2), std::logic_error);
  p.setInteger(1, 0, 1);
  p.straightSteps(3);
  p.curvedSteps(3, 0.5);  // nothing: row 3 is set
  // Rows 0 to 3 are set, so rowsSet is 4 and row 4 is next.
  EXPECT_EQ(p.rowsSet(), 4);
  p.curvedSteps(4, 0.5);
  // complete() is true once row 4 is set, though rows 5 and 6 hold nothing.
  EXPECT_TRUE(p.complete());
  EXPECT_EQ(p.y(3), 3.0);
  EXPECT_EQ(p.x(4), 0.5);                              // (0 + 0) + 0.5 * 1
  EXPECT_THROW(p.straightSteps(5), std::logic_error);  // rows 5 and 6 stay empty
}

TEST(PlanLayout, ScenarioPlanFileSize) {
  // The size for 365000 rows, the size of a whole scenario's plan.
  EXPECT_EQ(completePlanFileBytes(365000), 7299964u);
}

TEST(ReplaceFile, ALongerFileIsReplacedWhole) {
  test::TempDir dir;
  auto f = dir / "x.dat";
  test::spit(f, std::string(1000, 'z'));
  // A 1000-byte file replaced with 3 bytes holds only those 3, with nothing of the longer file
  // left behind.
  replaceFile(f, "abc");
  EXPECT_EQ(test::slurp(f), "abc");
  // An empty content still creates the file; a folder that does not exist throws FileError.
  replaceFile(dir / "new.dat", "");
  EXPECT_TRUE(fileExists(dir / "new.dat"));
  EXPECT_THROW(replaceFile(dir / "missing" / "x", "a"), FileError);
}

}  // namespace
}  // namespace sc
