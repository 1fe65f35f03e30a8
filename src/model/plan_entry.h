// The entry of the plan table, a tagged value, and its bytes in the plan file: the one place
// that knows them. On disk an entry is a 16-bit tag, then the payload the tag gives: none
// (empty), a 16-bit integer or a binary64 real, little-endian.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/coding.h"

namespace sc {

// Tag of a tagged value as it stands in the plan file.
enum class PlanTag : uint8_t { Empty = 0, Integer = 2, Real = 5 };

constexpr size_t kPlanTagBytes = 2;

// Bytes of a tagged value in the plan file: the tag and its payload.
constexpr size_t taggedBytes(PlanTag tag) {
  return kPlanTagBytes + (tag == PlanTag::Real ? 8 : tag == PlanTag::Integer ? 2 : 0);
}

// One tagged value of the plan table: empty, a 16-bit integer or a 64-bit real.
struct TaggedValue {
  PlanTag tag = PlanTag::Empty;
  int16_t integer = 0;
  double real = 0.0;

  bool operator==(const TaggedValue&) const = default;
};

// The same entry to the bit, as the plan file stores it (== takes 0.0 and -0.0 as equal, and
// no NaN as equal to itself).
inline bool sameBits(const TaggedValue& a, const TaggedValue& b) {
  return a.tag == b.tag && a.integer == b.integer &&
         std::bit_cast<uint64_t>(a.real) == std::bit_cast<uint64_t>(b.real);
}

// --- encoding: each writes one entry at out and returns the end of what it wrote ----------

inline char* putTag(char* out, PlanTag tag) {
  storeLittleEndian<kPlanTagBytes>(out, static_cast<uint16_t>(tag));
  return out + kPlanTagBytes;
}
inline char* putEmptyEntry(char* out) {
  return putTag(out, PlanTag::Empty);
}
inline char* putIntegerEntry(char* out, int16_t value) {
  storeLittleEndian<2>(putTag(out, PlanTag::Integer), static_cast<uint16_t>(value));
  return out + taggedBytes(PlanTag::Integer);
}
inline char* putRealEntry(char* out, double value) {
  storeLittleEndian<8>(putTag(out, PlanTag::Real), bitsOf(value));
  return out + taggedBytes(PlanTag::Real);
}
inline char* putEntry(char* out, const TaggedValue& v) {
  switch (v.tag) {
    case PlanTag::Integer:
      return putIntegerEntry(out, v.integer);
    case PlanTag::Real:
      return putRealEntry(out, v.real);
    case PlanTag::Empty:
      break;
  }
  return putEmptyEntry(out);
}

// --- decoding -----------------------------------------------------------------------------

// The entry at in, written by this program: a whole entry of a known tag.
inline TaggedValue entryAt(const char* in) {
  TaggedValue v;
  v.tag = static_cast<PlanTag>(loadLittleEndian<kPlanTagBytes>(in));
  if (v.tag == PlanTag::Integer) {
    v.integer = static_cast<int16_t>(loadLittleEndian<2>(in + kPlanTagBytes));
  } else if (v.tag == PlanTag::Real) {
    v.real = std::bit_cast<double>(loadLittleEndian<8>(in + kPlanTagBytes));
  }
  return v;
}

// One entry read from the front of bytes that may hold anything. A tag cut short reads as its
// bytes that are there; an unknown tag is told before a payload cut short.
struct EntryRead {
  enum Status { Whole, UnknownTag, CutShort } status = Whole;
  uint16_t tag = 0;
  size_t bytes = 0;  // of a whole entry
  TaggedValue value;
};
inline EntryRead getEntry(std::string_view in) {
  EntryRead r;
  r.tag = in.size() >= kPlanTagBytes ? static_cast<uint16_t>(loadLittleEndian<2>(in.data()))
          : in.empty()               ? uint16_t{0}
                                     : static_cast<uint8_t>(in[0]);
  auto is = [&r](PlanTag t) { return r.tag == static_cast<uint16_t>(t); };
  if (!is(PlanTag::Empty) && !is(PlanTag::Integer) && !is(PlanTag::Real)) {
    r.status = EntryRead::UnknownTag;
    return r;
  }
  const PlanTag tag = static_cast<PlanTag>(r.tag);
  if (in.size() < taggedBytes(tag)) {
    r.status = EntryRead::CutShort;
    return r;
  }
  r.bytes = taggedBytes(tag);
  r.value = entryAt(in.data());
  return r;
}

}  // namespace sc
