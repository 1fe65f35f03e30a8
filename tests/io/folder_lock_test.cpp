/*
 * Checks lockFolder's waiting and sharing rules, each lock taken through its own descriptor. While
 * an exclusive lock is held, both exclusive and shared takers print one waiting line through their
 * callback, then throw FileError once the bound passes. Shared locks coexist but keep an exclusive
 * taker out. A missing folder gives an unheld lock with no message; a path that is a file gives an
 * unheld lock with a single message, and the run goes on.
 */
#include "io/folder_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "io/file_io.h"
#include "test_support.h"

namespace sc {
namespace {

using namespace std::chrono_literals;

// Collects the lines handed to the say callback; the lambda captures this, so the Said must
// outlive every lock call that uses it.
struct Said {
  std::vector<std::string> lines;
  std::function<void(const std::string&)> say() {
    return [this](const std::string& s) { lines.push_back(s); };
  }
};

// Each lock is taken through a descriptor of its own, so two locks of one process meet as two
// runs' would.
TEST(FolderLock, AWriterWaitsForTheWriterBeforeItAndGivesUpAfterTheBound) {
  test::TempDir dir;
  Said first, second;
  FolderLock held = lockFolder(dir.path(), LockMode::Exclusive, first.say());
  ASSERT_TRUE(held.held());
  // While the exclusive lock is held, both modes must be refused.
  for (LockMode mode : {LockMode::Exclusive, LockMode::Shared}) {
    second.lines.clear();
    try {
      lockFolder(dir.path(), mode, second.say(), 150ms);
      ADD_FAILURE() << "a second lock was taken while the first is held";
    } catch (const FileError& e) {
      EXPECT_NE(e.reason().find("another build in the folder held its lock for more than"),
                std::string::npos)
          << e.reason();
    }
    // One waiting line per attempt, not one per retry.
    EXPECT_EQ(second.lines, std::vector<std::string>{"waiting for another build in the folder"});
  }
  held.release();
  // Once released, the same folder locks at once.
  EXPECT_TRUE(lockFolder(dir.path(), LockMode::Exclusive, second.say(), 150ms).held());
  // The holder of the lock is never told about the waiters.
  EXPECT_TRUE(first.lines.empty());
}

TEST(FolderLock, ReadersShareTheLockAndKeepAWriterOut) {
  test::TempDir dir;
  Said said;
  FolderLock a = lockFolder(dir.path(), LockMode::Shared, said.say(), 150ms);
  FolderLock b = lockFolder(dir.path(), LockMode::Shared, said.say(), 150ms);
  EXPECT_TRUE(a.held() && b.held());
  EXPECT_TRUE(said.lines.empty());
  // Two shared holders are enough to make an exclusive taker give up after 100 ms.
  EXPECT_THROW(lockFolder(dir.path(), LockMode::Exclusive, said.say(), 100ms), FileError);
}

TEST(FolderLock, AFolderThatCannotBeLockedIsSaidAndTheRunGoesOn) {
  test::TempDir dir;
  Said said;
  // A missing folder: nothing to guard, nothing to say.
  EXPECT_FALSE(lockFolder(dir / "missing", LockMode::Exclusive, said.say(), 100ms).held());
  EXPECT_TRUE(said.lines.empty());
  // A name that is no folder cannot be locked as one.
  test::spit(dir / "file", "x");
  FolderLock none = lockFolder(dir / "file", LockMode::Exclusive, said.say(), 100ms);
  EXPECT_FALSE(none.held());
  ASSERT_EQ(said.lines.size(), 1u);
  EXPECT_NE(said.lines[0].find("cannot lock the folder"), std::string::npos) << said.lines[0];
  EXPECT_NE(said.lines[0].find("going on without the lock"), std::string::npos);
}

}  // namespace
}  // namespace sc
