#include "model/compiled_files.h"

#include <type_traits>

#include "model/coding.h"

namespace sc {
namespace {

// A cell and a record on disk are their fields in the order of their lists (kCellFields,
// kRecordFields), each by its type: 8, 16 or 32 bits, or a text.
template <class T>
void put(ByteWriter& w, const T& v) {
  if constexpr (std::is_same_v<T, uint8_t>) {
    w.u8(v);
  } else if constexpr (std::is_same_v<T, int16_t>) {
    w.i16(v);
  } else if constexpr (std::is_same_v<T, int32_t>) {
    w.i32(v);
  } else {
    static_assert(std::is_same_v<T, std::string>, "a field type without a layout");
    w.text(v);
  }
}
template <class T>
void get(ByteReader& r, T& v) {
  if constexpr (std::is_same_v<T, uint8_t>) {
    v = r.u8();
  } else if constexpr (std::is_same_v<T, int16_t>) {
    v = r.i16();
  } else if constexpr (std::is_same_v<T, int32_t>) {
    v = r.i32();
  } else {
    static_assert(std::is_same_v<T, std::string>, "a field type without a layout");
    v = r.text();
  }
}

template <class Fields, class Item>
void encodeItem(ByteWriter& w, const Fields& fields, const Item& item) {
  forEachField(fields, [&](const char*, auto member) { put(w, item.*member); });
}
template <class Fields, class Item>
void decodeItem(ByteReader& r, const Fields& fields, Item& item) {
  forEachField(fields, [&](const char*, auto member) { get(r, item.*member); });
}

}  // namespace

std::string encodeCells(const std::vector<TrackCell>& cells) {
  std::string out;
  out.reserve(cells.size() * kCellBytes);
  ByteWriter w(out);
  for (const TrackCell& c : cells) encodeItem(w, kCellFields, c);
  return out;
}

std::string encodeRecords(const RecordTable& table) {
  std::string out;
  ByteWriter w(out);
  for (const ScenarioRecord& r : table.records) encodeItem(w, kRecordFields, r);
  return out;
}

std::string_view planFileBytes(const TrackPlan& plan, std::string& storage) {
  // A complete table is held as its file already.
  if (plan.complete()) return std::string_view(plan.image(), plan.imageSize());
  // A table that a stopped build left short: its rows one by one, the missing ones empty.
  size_t half = 0;
  for (int32_t row = 0; row < plan.rows(); ++row) half += taggedBytes(plan.tag(row));
  storage.assign(2 * half, '\0');
  char* at = storage.data();
  for (int axis : {0, 1}) {
    for (int32_t row = 0; row < plan.rows(); ++row) at = putEntry(at, plan.entry(row, axis));
  }
  return storage;
}

std::string encodePlan(const TrackPlan& plan) {
  std::string storage;
  return std::string(planFileBytes(plan, storage));
}

std::string encodePlan(const std::vector<TaggedValue>& x, const std::vector<TaggedValue>& y) {
  size_t size = 0;
  for (const auto* half : {&x, &y}) {
    for (const TaggedValue& v : *half) size += taggedBytes(v.tag);
  }
  std::string out(size, '\0');
  char* at = out.data();
  for (const auto* half : {&x, &y}) {
    for (const TaggedValue& v : *half) at = putEntry(at, v);
  }
  return out;
}

std::string decodeCells(std::string_view bytes, std::vector<TrackCell>& cells) {
  cells.clear();
  if (bytes.size() % kCellBytes != 0) {
    return "cell file of " + std::to_string(bytes.size()) + " bytes is not a whole number of " +
           std::to_string(kCellBytes) + "-byte cells";
  }
  ByteReader r(bytes);
  cells.resize(bytes.size() / kCellBytes);
  for (TrackCell& c : cells) decodeItem(r, kCellFields, c);
  return {};
}

std::string decodeRecords(std::string_view bytes, RecordTable& table) {
  ByteReader r(bytes);
  for (int i = 0; i < kRecordCount; ++i) {
    table.records[i] = ScenarioRecord{};
    decodeItem(r, kRecordFields, table.records[i]);
    if (r.cutShort()) {
      return "record file cut short inside record " + std::to_string(i) + " (" +
             std::to_string(bytes.size()) + " bytes)";
    }
  }
  if (!r.atEnd()) {
    return std::to_string(r.remaining()) + " bytes after the last of the 87 records";
  }
  return {};
}

std::string decodePlan(std::string_view bytes, std::vector<TaggedValue>& x,
                       std::vector<TaggedValue>& y) {
  // A first pass checks the tags and counts the entries, so that the halves are made at the
  // size the file gives them (entries of two bytes would otherwise take eight times their
  // bytes while a growing list doubles).
  size_t entries = 0;
  for (size_t at = 0; at < bytes.size(); ++entries) {
    const EntryRead e = getEntry(bytes.substr(at));
    if (e.status == EntryRead::UnknownTag) {
      return "unknown tag " + std::to_string(e.tag) + " at byte " + std::to_string(at);
    }
    if (e.status == EntryRead::CutShort) return "plan file cut short at byte " + std::to_string(at);
    at += e.bytes;
  }
  if (entries % 2 != 0) return "plan file holds an odd number of entries";
  // Only bytes that decode whole replace the halves.
  x.resize(entries / 2);
  y.resize(entries / 2);
  const char* at = bytes.data();
  for (auto* half : {&x, &y}) {
    for (TaggedValue& v : *half) {
      v = entryAt(at);
      at += taggedBytes(v.tag);
    }
  }
  return {};
}

}  // namespace sc
