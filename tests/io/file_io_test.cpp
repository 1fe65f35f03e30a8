#include "io/file_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "cli/compile_command.h"
#include "cli/export_command.h"
#include "driver/driver.h"
#include "old_or_new.h"
#include "test_support.h"

namespace sc {
namespace {

namespace fs = std::filesystem;

using test::contents;
using test::kCompiled;
using test::kDocuments;
using test::kSources;
using test::plantOldSet;

// After a failure at any step, the compiled files are all of the earlier set or all of the new
// one, every other file is its earlier self, its new self or (for a file that had no earlier
// self) absent, and nothing else stands in the folder.
void expectOldOrNew(const test::Contents& found, const test::Contents& fresh,
                    const std::vector<std::string>& planted, int64_t step,
                    const std::string& message,
                    const std::vector<std::string>& together = kCompiled) {
  EXPECT_EQ(test::checkOldOrNew(found, fresh, planted, message, together), "")
      << "failing step " << step << ": " << message;
}

// Status 3 leaves the earlier compiled set (or, when the message says so, a mixed one with
// the earlier files kept); status 4, a failure after the renames, leaves the new set in place
// and says so.
void expectStatusOfTheSet(int status, const test::Contents& found, const test::Contents& fresh,
                          int64_t step, const std::string& message,
                          const std::vector<std::string>& set = kCompiled) {
  const bool inPlace = message.find("the files written are in place") != std::string::npos;
  EXPECT_EQ(status, inPlace ? kExitInPlace : kExitFileSystem) << "step " << step << ": " << message;
  for (const auto& n : set) {
    bool isNew = found.count(n) != 0 && found.at(n) == fresh.at(n);
    if (inPlace) {
      EXPECT_TRUE(isNew) << n << " is not new, step " << step << ": " << message;
    } else if (message.find("the set is mixed") == std::string::npos) {
      EXPECT_FALSE(isNew) << n << " is new under status 3, step " << step << ": " << message;
    }
  }
}

// A passing fault fails one step; a persistent one fails that step and every one after it, so
// that whatever the failure's handling does to put things right fails too.
enum class Fault { Passing, Persistent };

class FaultInjection : public ::testing::TestWithParam<Fault> {
 protected:
  static void failAt(int64_t n) {
    if (GetParam() == Fault::Persistent) {
      io_fault::failFrom(n);
    } else {
      io_fault::failStep(n);
    }
  }
};

INSTANTIATE_TEST_SUITE_P(Modes, FaultInjection,
                         ::testing::Values(Fault::Passing, Fault::Persistent),
                         [](const auto& info) {
                           return info.param == Fault::Passing ? "Passing" : "Persistent";
                         });

TEST_P(FaultInjection, DefaultBuildIsOldOrNewAfterAFailureAtEveryStep) {
  auto headless = makeHeadlessPlatform();
  Platform& platform = *headless;
  test::TempDir clean;
  std::ostringstream err;
  io_fault::failStep(0);
  ASSERT_EQ(runDefaultBuild(platform, clean.path(), err), kExitClean) << err.str();
  const int64_t steps = io_fault::stepsTaken();
  // A build stopped at any step leaves neither source text: the readers or the build take
  // them away.
  auto fresh = contents(clean.path());
  ASSERT_GT(steps, 20);

  std::vector<std::string> planted = kCompiled;
  planted.insert(planted.end(), kDocuments.begin(), kDocuments.end());
  for (int64_t n = 1; n <= steps; ++n) {
    test::TempDir dir;
    plantOldSet(dir.path(), planted);
    std::ostringstream e;
    failAt(n);
    int status = runDefaultBuild(platform, dir.path(), e);
    io_fault::failStep(0);
    expectStatusOfTheSet(status, contents(dir.path()), fresh, n, e.str());
    EXPECT_NE(e.str().find("Input/output error"), std::string::npos) << e.str();
    expectOldOrNew(contents(dir.path()), fresh, planted, n, e.str());
  }
}

TEST_P(FaultInjection, CompileIsOldOrNewAfterAFailureAtEveryStep) {
  test::TempDir src;
  std::ostringstream err;
  ASSERT_EQ(runExport(src.path(), false, err), kExitClean) << err.str();
  const auto sources = contents(src.path());
  CompileOptions o;
  o.line = src / kSources[0];
  o.train = src / kSources[1];

  test::TempDir clean;
  o.output = clean.path();
  std::ostringstream out;
  io_fault::failStep(0);
  ASSERT_EQ(runCompile(o, out, err), kExitClean) << err.str();
  const int64_t steps = io_fault::stepsTaken();
  const auto fresh = contents(clean.path());

  // The documents are delivered with the compiled files: all of them old, or all new.
  std::vector<std::string> planted = kCompiled;
  planted.insert(planted.end(), kDocuments.begin(), kDocuments.end());
  for (int64_t n = 1; n <= steps; ++n) {
    test::TempDir dir;
    plantOldSet(dir.path(), planted);
    o.output = dir.path();
    std::ostringstream e;
    failAt(n);
    int status = runCompile(o, out, e);
    io_fault::failStep(0);
    expectStatusOfTheSet(status, contents(dir.path()), fresh, n, e.str(), planted);
    expectOldOrNew(contents(dir.path()), fresh, planted, n, e.str(), planted);
    EXPECT_EQ(contents(src.path()), sources) << "an input changed at step " << n;
  }
}

// compile reads the author's texts and writes nothing but its compiled set: it takes exactly
// the file steps of delivering those files, leaves only them in the output folder, and the
// inputs' folder as it was.
TEST(FileSteps, CompileWritesOnlyItsCompiledSet) {
  test::TempDir src;
  std::ostringstream out, err;
  ASSERT_EQ(runExport(src.path(), false, err), kExitClean) << err.str();
  const auto sources = contents(src.path());
  CompileOptions o;
  o.line = src / kSources[0];
  o.train = src / kSources[1];
  test::TempDir compiled;
  o.output = compiled.path();
  io_fault::failStep(0);
  ASSERT_EQ(runCompile(o, out, err), kExitClean) << err.str();
  const int64_t compileSteps = io_fault::stepsTaken();
  const auto written = contents(compiled.path());

  // The compiled files and the three documents, delivered as one set.
  ASSERT_EQ(written.size(), std::size(kCompiled) + 3);
  for (const auto& n : kCompiled) EXPECT_TRUE(written.count(n)) << n;
  test::TempDir delivered;
  io_fault::failStep(0);
  FileSet set;
  for (const auto& [name, bytes] : written) set.stage(delivered / name, bytes);
  set.commit();
  EXPECT_EQ(compileSteps, io_fault::stepsTaken());
  EXPECT_EQ(written, contents(delivered.path()));
  EXPECT_EQ(contents(src.path()), sources);
}

TEST(FileSet, ReplacesALinkAtTheNameInsteadOfWritingThroughIt) {
  test::TempDir dir;
  fs::path outside = dir / "outside";
  fs::create_directories(outside);
  fs::create_directories(dir / "out");
  fs::create_symlink(outside / "target", dir / "out" / "name");
  replaceFile(dir / "out" / "name", "bytes");
  EXPECT_FALSE(fs::exists(outside / "target"));
  EXPECT_FALSE(fs::is_symlink(dir / "out" / "name"));
  EXPECT_EQ(test::slurp(dir / "out" / "name"), "bytes");
}

TEST(FileSet, AFailedRenamePutsBackTheFilesAlreadyReplaced) {
  test::TempDir dir;
  test::spit(dir / "a", "old a");
  fs::create_symlink("somewhere", dir / "b");
  fs::create_directories(dir / "c");  // no rename replaces a folder
  FileSet set;
  set.stage(dir / "a", "new a");
  set.stage(dir / "b", "new b");
  set.stage(dir / "c", "new c");
  EXPECT_THROW(set.commit(), FileError);
  EXPECT_EQ(test::slurp(dir / "a"), "old a");
  ASSERT_TRUE(fs::is_symlink(dir / "b"));
  EXPECT_EQ(fs::read_symlink(dir / "b"), "somewhere");
  EXPECT_EQ(contents(dir.path()).size(), 3u) << "temporary files left";
}

// The disk dies at the last rename: neither earlier file can be put back. Each stays whole
// under the backup name the message gives, with the renames that put the set back.
TEST(FileSet, AFailedPutBackKeepsEveryBackupNamed) {
  test::TempDir dir;
  for (const char* n : {"a", "b", "c"}) test::spit(dir / n, std::string("old ") + n);
  FileSet set;
  for (const char* n : {"a", "b", "c"}) set.stage(dir / n, std::string("new ") + n);
  // The steps are counted from here: the third rename is the third step.
  io_fault::failFrom(3);
  std::string message;
  try {
    set.commit();
    ADD_FAILURE() << "the commit went through";
  } catch (const FileError& e) {
    message = e.reason();
  }
  io_fault::failStep(0);
  const std::vector<std::string> kept = test::keptBackups(message);
  ASSERT_EQ(kept.size(), 2u) << message;
  const auto found = contents(dir.path());
  EXPECT_EQ(found.at(kept[0]), "old b") << message;
  EXPECT_EQ(found.at(kept[1]), "old a") << message;
  EXPECT_EQ(found.at("a"), "new a");
  EXPECT_EQ(found.at("c"), "old c");
  EXPECT_EQ(found.size(), 5u) << "temporary files left: " << message;
  for (const auto& [backup, name] : {std::pair{kept[0], "b"}, std::pair{kept[1], "a"}}) {
    EXPECT_NE(message.find("rename " + (dir / backup).string() + " to " + (dir / name).string()),
              std::string::npos)
        << message;
  }
}

TEST(FileSet, AReplacedFileKeepsItsMode) {
  test::TempDir dir;
  test::spit(dir / "private", "old");
  fs::permissions(dir / "private", fs::perms::owner_read | fs::perms::owner_write);
  replaceFile(dir / "private", "new");
  EXPECT_EQ(test::slurp(dir / "private"), "new");
  EXPECT_EQ(fs::status(dir / "private").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// What a set could not remove is named, not left without a word.
TEST(Cleanup, AFileThatCannotBeRemovedIsNamed) {
  test::TempDir dir;
  fs::create_directories(dir / "full");
  cleanup::leftBehind();
  cleanup::removeOwnFile(dir / "missing");  // already gone: no failure
  cleanup::removeOwnFile(dir / "full");     // a folder: unlink refuses it
  const std::vector<std::string> left = cleanup::leftBehind();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_NE(left[0].find((dir / "full").string() + ": could not be removed"), std::string::npos)
      << left[0];
  EXPECT_TRUE(cleanup::leftBehind().empty());
}

TEST(FileSet, ASetDroppedBeforeItsCommitChangesNothing) {
  test::TempDir dir;
  test::spit(dir / "a", "old a");
  {
    FileSet set;
    set.stage(dir / "a", "new a");
    set.stage(dir / "b", "new b");
  }
  EXPECT_EQ(contents(dir.path()), (std::map<std::string, std::string>{{"a", "old a"}}));
}

TEST(ReadFile, RefusesWhatIsNotARegularFileOrTooLong) {
  test::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  test::spit(dir / "long", std::string(100, 'x'));
  struct Case {
    fs::path file;
    size_t max;
    std::string reason;
  } cases[] = {
      {dir / "fifo", 1000, "a FIFO, not a regular file"},
      {dir.path(), 1000, "a folder, not a regular file"},
      {"/dev/zero", 1000, "a device, not a regular file"},
      {dir / "long", 99, "100 bytes long, more than the 99 bytes"},
      {dir / "missing", 1000, "no such file"},
  };
  for (const Case& c : cases) {
    try {
      readFile(c.file, c.max);
      ADD_FAILURE() << c.file << " was read";
    } catch (const FileError& e) {
      EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
    }
  }
  EXPECT_EQ(readFile(dir / "long", 100).size(), 100u);
}

TEST(SameFile, ComparesIdentityNotSpelling) {
  test::TempDir dir;
  test::spit(dir / "a", "x");
  fs::create_hard_link(dir / "a", dir / "hard");
  fs::create_symlink(dir / "a", dir / "soft");
  EXPECT_TRUE(sameFile(dir / "a", dir / "hard"));
  EXPECT_TRUE(sameFile(dir / "a", dir / "soft"));
  EXPECT_TRUE(sameFile(dir / "a", dir.path() / "." / "a"));
  EXPECT_FALSE(sameFile(dir / "a", dir / "missing"));
}

}  // namespace
}  // namespace sc
