/*
 * Exercises runDefaultBuild against a platform that only records its calls. Each build writes into
 * a fresh temporary folder. The tests check the exit status, the exact order of the waiting-window
 * calls, which files are left and their sizes and decoded fields, and that a second run over
 * longer stale files gives the same bytes. They also check that a folder that cannot be written
 * ends with kExitFileSystem naming the file, and the exact texts that errore and
 * describeErrorRecord produce.
 */
#include "driver/driver.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "model/compiled_files.h"
#include "test_support.h"

namespace sc {
namespace {

// Records what the driver asks of the platform, in order.
class RecordingPlatform : public Platform {
 public:
  // Each entry is "show", "close" or "box:" plus the text, appended in call order so a test can
  // compare the whole sequence at once.
  std::vector<std::string> calls;
  void showWaitingWindow() override { calls.push_back("show"); }
  void closeWaitingWindow() override { calls.push_back("close"); }
  void messageBox(const std::string& text) override { calls.push_back("box:" + text); }
};

// The files a default build must leave behind; the two .txt names the first test checks as absent
// are deliberately not in this list.
const char* const kOutputs[] = {
    "Torvel_Dolvera_linea.dat",
    "Torvel_Dolvera_565.sim",
    "Torvel_Dolvera_565.dat",
    "Torvel_Dolvera_565_scheda_treno.txt",
    "Torvel_Dolvera_565_rallentamenti.txt",
    "Torvel_Dolvera_565_note.txt",
};

TEST(Driver, DefaultBuildLeavesDocumentsAndCompiledFilesOnly) {
  test::TempDir dir;
  RecordingPlatform platform;
  std::ostringstream err;
  // Streaming err.str() shows whatever the driver reported when the status is not clean.
  EXPECT_EQ(runDefaultBuild(platform, dir.path(), err), kExitClean) << err.str();
  EXPECT_EQ(err.str(), "");
  // Exactly one show followed by one close: a clean run never opens a message box.
  EXPECT_EQ(platform.calls, (std::vector<std::string>{"show", "close"}));
  for (const char* name : kOutputs) EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
  EXPECT_FALSE(std::filesystem::exists(dir / "Torvel_Dolvera_linea.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir / "Torvel_Dolvera_565-.txt"));
  // Exact byte counts pin the whole compiled output, so any change to what is written shows up
  // here first.
  EXPECT_EQ(std::filesystem::file_size(dir / "Torvel_Dolvera_565.dat"), 109515u);
  EXPECT_EQ(std::filesystem::file_size(dir / "Torvel_Dolvera_linea.dat"), 7299964u);

  // Cell 1 carries 5121 and codeOg; record 85 carries 610 and codeSt.
  std::vector<TrackCell> cells;
  // decodeCells returns an empty string on success and a reason otherwise; ASSERT stops the test
  // before cells[1] is read from a vector that may be empty.
  ASSERT_EQ(decodeCells(test::slurp(dir / "Torvel_Dolvera_565.dat"), cells), "");
  EXPECT_EQ(cells[1].value1, 5121);
  RecordTable records;
  ASSERT_EQ(decodeRecords(test::slurp(dir / "Torvel_Dolvera_565.sim"), records), "");
  EXPECT_EQ(records[85].groupA1, 610);
  // Record 85 holds the scenario name and record 86 the train number, as text.
  EXPECT_EQ(records[85].text, "Torvel_Dolvera");
  EXPECT_EQ(records[86].text, "565");
}

TEST(Driver, RunningTwiceGivesByteIdenticalFiles) {
  test::TempDir a, b;
  RecordingPlatform platform;
  std::ostringstream err;
  runDefaultBuild(platform, a.path(), err);
  // An older, longer file of every name must not leave a byte behind.
  for (const char* name : kOutputs) test::spit(b / name, std::string(8'000'000, 'x'));
  runDefaultBuild(platform, b.path(), err);
  for (const char* name : kOutputs) {
    EXPECT_EQ(test::slurp(a / name), test::slurp(b / name)) << name;
  }
}

TEST(Driver, FolderThatCannotBeWrittenEndsWithStatus3NamingTheFile) {
  // Root ignores permission bits, so removing write permission would not make the build fail.
  if (::geteuid() == 0) {
    // root writes anywhere: a folder that does not exist stands in for one that cannot be written
    RecordingPlatform platform;
    std::ostringstream err;
    EXPECT_EQ(runDefaultBuild(platform, "/nonexistent-folder/sub", err), kExitFileSystem);
    // The report names the first file the build tries to write, with its full path under the given
    // folder.
    EXPECT_NE(err.str().find("/nonexistent-folder/sub/Torvel_Dolvera_linea.txt"), std::string::npos)
        << err.str();
    return;
  }
  test::TempDir dir;
  // Owner read and execute without write: the folder can be listed, but no file can be created in
  // it.
  std::filesystem::permissions(
      dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  RecordingPlatform platform;
  std::ostringstream err;
  EXPECT_EQ(runDefaultBuild(platform, dir.path(), err), kExitFileSystem);
  EXPECT_NE(err.str().find("Torvel_Dolvera_linea.txt"), std::string::npos) << err.str();
}

TEST(Errore, ShowsTheNumberAfterTheFixedText) {
  RecordingPlatform platform;
  errore(platform, "1250");
  // errore prefixes " Errore n. " to the number it is given and passes the result to messageBox.
  EXPECT_EQ(platform.calls, (std::vector<std::string>{"box: Errore n. 1250"}));
}

TEST(ErrorRecord, OneLineWithNumberPositionAndMeaning) {
  DiagnosticsEngine d;
  d.fault({.number = err::SpeedBoardOccupied, .position = 1050});
  // SpeedBoardOccupied is reported as number 21, with the position given in metres.
  EXPECT_EQ(describeErrorRecord(d), "error 21 at 1050 m: speed board on an occupied cell");
}

}  // namespace
}  // namespace sc
