#include "compiler/diagnostics.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sc {
namespace {

constexpr size_t kLimit = DiagnosticsEngine::kListedLimit;

size_t countListed(const DiagnosticsEngine& d, bool warnings) {
  return static_cast<size_t>(std::count_if(
      d.listed().begin(), d.listed().end(),
      [warnings](const Diagnostic& x) { return (x.warning != nullptr) == warnings; }));
}

void misspelled(DiagnosticsEngine& d, int32_t line) {
  d.warn({.warning = warn::UnknownKeyword, .place = {"T-.txt", line, 1}, .message = "stazone"});
}

// The record takes the last fault's number, and the position of the last fault whose table
// row records one; warnings and the stamp's message never touch it.
TEST(DiagnosticsEngine, TheErrorRecordFollowsTheFaults) {
  DiagnosticsEngine d;
  d.fault({.number = err::SignalOccupied, .place = {"T-.txt", 3, 1}, .position = 1000});
  d.fault({.number = err::StationsReachBoards, .position = 5});  // 10 records no position
  d.warn({.warning = warn::NonAscending, .message = "m"});
  EXPECT_EQ(d.record().errorNumber, err::StationsReachBoards);
  EXPECT_EQ(d.record().errorPosition, 1000);
  EXPECT_FALSE(d.lastFault()->position);
  EXPECT_EQ(d.lastFault()->message, errorMeaning(err::StationsReachBoards));

  EXPECT_EQ(d.lastFault()->code, "E10");
  EXPECT_EQ(d.listed()[2].code, "W-non-ascending");

  d.fault({.number = err::PlatformFailure, .detail = "x"});  // 25: the number, no position
  d.errore({.number = err::MarkerSlotTaken, .cell = 1});
  EXPECT_EQ(d.record().errorNumber, err::PlatformFailure);
  EXPECT_EQ(d.record().errorPosition, 1000);
  ASSERT_NE(d.stampMessage(), nullptr);
  EXPECT_EQ(d.stampMessage()->number, err::MarkerSlotTaken);
  EXPECT_EQ(d.listed().back().level, Level::Errore);

  // A new build clears the number and every diagnostic; the position is never cleared.
  d.beginBuild();
  EXPECT_EQ(d.record().errorNumber, 0);
  EXPECT_EQ(d.record().errorPosition, 1000);
  EXPECT_TRUE(d.listed().empty());
  EXPECT_EQ(d.lastFault(), nullptr);
}

// Beyond the cap only counts are kept, for faults and warnings apart; the record still
// follows every fault.
TEST(DiagnosticsEngine, TheCapCountsWhatIsNotListed) {
  DiagnosticsEngine d;
  for (size_t i = 0; i < kLimit; ++i) d.fault({.number = err::ReductionOccupied, .position = 50});
  misspelled(d, 1);
  d.fault({.number = err::OutOfRange, .position = 777, .detail = "last"});
  for (size_t i = 0; i < kLimit + 4; ++i) misspelled(d, 2);
  EXPECT_EQ(countListed(d, false), kLimit);
  EXPECT_EQ(countListed(d, true), kLimit);
  EXPECT_EQ(d.unlistedFaults(), 1u);
  EXPECT_EQ(d.unlistedWarnings(), 5u);
  EXPECT_EQ(d.faultCount(), kLimit + 1);
  EXPECT_EQ(d.record().errorNumber, err::OutOfRange);
  EXPECT_EQ(d.record().errorPosition, 777);
  EXPECT_EQ(d.lastFault()->detail, "last");
}

// A silenced warning is dropped where it is made: it counts neither as listed nor as left out,
// so a later warning is still listed.
TEST(DiagnosticsEngine, SilencedWarningsAreNeverCounted) {
  DiagnosticsEngine d;
  d.setWarningOptions({{warn::UnknownKeyword}, false});
  for (size_t i = 0; i < kLimit + 100; ++i) misspelled(d, 1);
  d.warn({.warning = warn::NonAscending, .place = {"T-.txt", 2, 1}, .message = "signal"});
  ASSERT_EQ(d.listed().size(), 1u);
  EXPECT_STREQ(d.listed()[0].warning, warn::NonAscending);
  EXPECT_EQ(d.listed()[0].level, Level::Warning);
  EXPECT_EQ(d.unlistedWarnings(), 0u);
}

TEST(DiagnosticsEngine, WerrorMakesWarningsErrorsOutsideTheRecord) {
  DiagnosticsEngine d;
  d.setWarningOptions({{}, true});
  misspelled(d, 1);
  ASSERT_EQ(d.listed().size(), 1u);
  EXPECT_EQ(d.listed()[0].level, Level::Error);
  EXPECT_STREQ(d.listed()[0].warning, warn::UnknownKeyword);
  EXPECT_FALSE(isFault(d.listed()[0]));
  EXPECT_EQ(d.warningErrors(), 1u);
  EXPECT_EQ(d.record().errorNumber, 0);
  EXPECT_EQ(d.lastFault(), nullptr);
}

// After the line reading's 15 the train reader's stop gives the record its position; the 15
// keeps its own, with a note on where the reading stopped.
TEST(DiagnosticsEngine, TheStopAfterALineReaderFifteen) {
  DiagnosticsEngine d;
  d.fault({.number = err::OutOfRange, .place = {"L.txt", 9, 1}, .position = 400000});
  d.stopAfterOutOfRange(113050, Note{"read up to line 4", {"T-.txt", 4, 1}});
  EXPECT_EQ(d.record().errorNumber, err::OutOfRange);
  EXPECT_EQ(d.record().errorPosition, 113050);
  EXPECT_EQ(d.stopPosition(), 113050);
  EXPECT_EQ(d.lastFault()->position, 400000);
  ASSERT_EQ(d.lastFault()->notes.size(), 1u);
  EXPECT_EQ(d.lastFault()->notes[0].place.line, 4);
}

// A later reading adds only what the first did not find, marked, before the stamp's message;
// the record stays the first reading's and the counts become the later one's.
TEST(DiagnosticsEngine, WhatALaterReadingFoundFollowsTheFirst) {
  DiagnosticsEngine first;
  first.fault({.number = err::SignalOccupied, .place = {"T-.txt", 5, 1}, .position = 100});
  first.errore({.number = err::CodeSlotTaken});
  DiagnosticsEngine later;
  later.fault({.number = err::SignalOccupied, .place = {"T-.txt", 5, 1}, .position = 100});
  misspelled(later, 6);
  later.fault({.number = err::ReductionOccupied, .place = {"T-.txt", 7, 1}, .position = 200});
  later.errore({.number = err::MarkerSlotTaken});
  for (size_t i = 0; i < kLimit; ++i) misspelled(later, 8);

  first.addFoundAfter(later);
  std::vector<std::pair<int32_t, bool>> got;
  for (const Diagnostic& x : first.listed()) got.emplace_back(x.number, x.afterFirst);
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[0], std::make_pair(err::SignalOccupied, false));
  EXPECT_EQ(got[1], std::make_pair(0, true));
  EXPECT_EQ(got[2], std::make_pair(err::ReductionOccupied, true));
  EXPECT_EQ(got.back(), std::make_pair(err::CodeSlotTaken, false));
  EXPECT_EQ(first.record().errorNumber, err::SignalOccupied);
  EXPECT_EQ(first.record().errorPosition, 100);
  EXPECT_EQ(first.unlistedWarnings(), 1u);
}

}  // namespace
}  // namespace sc
