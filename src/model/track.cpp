/*
 * Builds the route's cells from its length and, on request, the track plan that keeps the plan
 * file's bytes in one buffer from allocatePages. The buffer holds an x half and then a y half, and
 * each holds two integer rows, the real rows and two empty entries. Rows must be written strictly
 * in order: next_ counts the rows written, and x0_/y0_ and x1_/y1_ keep the last two points, which
 * the stepping methods use to continue the line. Reading a row that has not been written yet gives
 * an empty entry. Cell kind names come from a linear search of kCellKinds.
 */
#include "model/track.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "io/page_memory.h"
#include "model/coding.h"
#include "model/rules.h"

namespace sc {

namespace {

// Gives nullptr for a kind that is not listed, and the two name functions then fall back to
// "unknown" and "item".
const CellKindNames* namesOf(uint8_t kind) {
  for (const CellKindNames& k : kCellKinds) {
    if (k.kind == kind) return &k;
  }
  return nullptr;
}

}  // namespace

const char* cellKindName(uint8_t kind) {
  const CellKindNames* k = namesOf(kind);
  return k != nullptr ? k->name : "unknown";
}

const char* cellItemName(uint8_t kind) {
  const CellKindNames* k = namesOf(kind);
  return k != nullptr ? k->item : "item";
}

void TrackPlan::Release::operator()(char* p) const {
  releasePages(p);
}

TrackPlan::TrackPlan(const TrackPlan& other) {
  *this = other;
}

// The new buffer is filled before any member is replaced, so the target keeps its old bytes until
// the copy exists.
TrackPlan& TrackPlan::operator=(const TrackPlan& other) {
  if (this == &other) return *this;
  std::unique_ptr<char[], Release> bytes(allocatePages(other.imageSize_));
  if (other.imageSize_ != 0) std::memcpy(bytes.get(), other.bytes_.get(), other.imageSize_);
  bytes_ = std::move(bytes);
  modelLength_ = other.modelLength_;
  next_ = other.next_;
  imageSize_ = other.imageSize_;
  x0_ = other.x0_, y0_ = other.y0_, x1_ = other.x1_, y1_ = other.y1_;
  return *this;
}

// Each half holds rows 0 to modelLength: 2 integers, modelLength - 3 reals and 2 empties. For
// example, modelLength 10 gives 2*4 + 7*10 + 2*2 = 82 bytes per half, so 164 in all.
size_t completePlanFileBytes(int32_t modelLength) {
  const size_t reals = static_cast<size_t>(std::max(modelLength - 3, 0));
  const size_t half = 2 * taggedBytes(PlanTag::Integer) + reals * taggedBytes(PlanTag::Real) +
                      2 * taggedBytes(PlanTag::Empty);
  return 2 * half;
}

void TrackPlan::create(int32_t modelLength) {
  modelLength_ = std::max(modelLength, 0);
  next_ = 0;
  // Room for the complete table; a table that is never completed is encoded afresh from its
  // rows.
  imageSize_ = completePlanFileBytes(modelLength_);
  const size_t half = imageSize_ / 2;
  bytes_.reset(allocatePages(imageSize_));
  // The two empty rows at the end of each half are the only bytes known before the rows.
  for (size_t h : {half, imageSize_}) {
    // The two empty entries fill the last 4 bytes of each half: for example, bytes 78 and 80 of a
    // half of 82 bytes.
    putEmptyEntry(putEmptyEntry(bytes_.get() + h - 2 * taggedBytes(PlanTag::Empty)));
  }
  x0_ = y0_ = x1_ = y1_ = 0;
}

// The offset is within one half: row 1 is at 4, and row 5 is at 8 + 3*10 = 38.
size_t TrackPlan::offsetOf(int32_t row) const {
  const size_t r = static_cast<size_t>(row);
  if (row < 2) return r * taggedBytes(PlanTag::Integer);
  return 2 * taggedBytes(PlanTag::Integer) + (r - 2) * taggedBytes(PlanTag::Real);
}

void TrackPlan::setInteger(int32_t row, int16_t xValue, int16_t yValue) {
  // Only rows 0 and 1 take integers, and only as the next row.
  if (row != next_ || row >= 2 || row > modelLength_) {
    throw std::logic_error("plan row " + std::to_string(row) + " set out of order");
  }
  char* at = bytes_.get() + offsetOf(row);
  putIntegerEntry(at, xValue);
  putIntegerEntry(at + imageSize_ / 2, yValue);
  // The last point becomes the previous one, so a later stepping call can take its direction from
  // the difference between the two.
  x0_ = x1_, y0_ = y1_;
  x1_ = xValue, y1_ = yValue;
  ++next_;
}

void TrackPlan::storeReal(int32_t row, double xValue, double yValue) {
  char* at = bytes_.get() + offsetOf(row);
  putRealEntry(at, xValue);
  putRealEntry(at + imageSize_ / 2, yValue);
  x0_ = x1_, y0_ = y1_;
  x1_ = xValue, y1_ = yValue;
  ++next_;
}

void TrackPlan::setReal(int32_t row, double xValue, double yValue) {
  // A real row must be the next row, from row 2 up to lastRealRow.
  if (row != next_ || row < 2 || row > lastRealRow()) {
    throw std::logic_error("plan row " + std::to_string(row) + " set out of order");
  }
  storeReal(row, xValue, yValue);
}

template <class Step>
void TrackPlan::steps(int32_t lastRow, Step step) {
  // When every requested row is already written, there is nothing to do.
  if (lastRow < next_) return;
  if (next_ < 2 || lastRow > lastRealRow()) {
    throw std::logic_error("plan rows " + std::to_string(next_) + " to " + std::to_string(lastRow) +
                           " out of order");
  }
  // Both halves at once: the x entry and the y entry of a row lie half the image apart.
  char* at = bytes_.get() + offsetOf(next_);
  const size_t yHalf = imageSize_ / 2;
  double x0 = x0_, y0 = y0_, x1 = x1_, y1 = y1_;
  for (int32_t row = next_; row <= lastRow; ++row) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    double x, y;
    // step gets the last point and its difference from the one before, and writes the new point
    // into x and y.
    step(x1, y1, dx, dy, x, y);
    // y is written first, because the x write returns the position of the next row's x entry,
    // which becomes the new at.
    putRealEntry(at + yHalf, y);
    at = putRealEntry(at, x);
    x0 = x1, y0 = y1, x1 = x, y1 = y;
  }
  x0_ = x0, y0_ = y0, x1_ = x1, y1_ = y1;
  next_ = lastRow + 1;
}

void TrackPlan::straightSteps(int32_t lastRow) {
  steps(lastRow, [](double x1, double y1, double dx, double dy, double& x, double& y) {
    straightStep(x1, y1, dx, dy, x, y);
  });
}

void TrackPlan::curvedSteps(int32_t lastRow, double k) {
  steps(lastRow, [k](double x1, double y1, double dx, double dy, double& x, double& y) {
    curvedStep(x1, y1, dx, dy, k, x, y);
  });
}

PlanTag TrackPlan::tag(int32_t row) const {
  // A row not yet written, or a negative row, reads as empty, so coordinate gives 0.0 for it.
  if (row < 0 || row >= next_) return PlanTag::Empty;
  return row < 2 ? PlanTag::Integer : PlanTag::Real;
}

double TrackPlan::coordinate(int32_t row, int axis) const {
  const PlanTag t = tag(row);
  if (t == PlanTag::Empty) return 0.0;
  const TaggedValue v = entryAt(bytes_.get() + offsetOf(row) + (axis == 0 ? 0 : imageSize_ / 2));
  return t == PlanTag::Integer ? v.integer : v.real;
}

TaggedValue TrackPlan::entry(int32_t row, int axis) const {
  TaggedValue v;
  v.tag = tag(row);
  const double value = coordinate(row, axis);
  // The value goes through double, which holds every int16 exactly.
  if (v.tag == PlanTag::Integer) v.integer = static_cast<int16_t>(value);
  if (v.tag == PlanTag::Real) v.real = value;
  return v;
}

int32_t modelLengthOf(int32_t routeLength) {
  return routeLength + kModelBeyondRoute;
}

// For example, routeLength 10025 gives 17025 / 50 = 340.5, which rounds to cell 340.
int32_t lastCellOf(int32_t routeLength) {
  return static_cast<int32_t>(
      roundHalfEven(modelLengthOf(routeLength) / static_cast<double>(kMetresPerCell)));
}

void Track::create(int32_t length, int32_t buildFlag) {
  createCells(length);
  // A buildFlag of zero leaves the track without a plan.
  if (buildFlag != 0) createPlan();
}

void Track::createCells(int32_t length) {
  routeLength = length;
  modelLength = modelLengthOf(length);
  lastCell = lastCellOf(length);
  // Cells run from 0 to lastCell. Resetting the plan drops any earlier one, so a plan exists only
  // after createPlan.
  trackCells.assign(static_cast<size_t>(lastCell) + 1, TrackCell{});
  trackPlan.reset();
}

void Track::createPlan() {
  trackPlan.emplace();
  trackPlan->create(modelLength);
}

}  // namespace sc
