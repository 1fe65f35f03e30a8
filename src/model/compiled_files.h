// The compiled scenario files: the plan table, the 87 scenario records and the cells, each a
// raw little-endian image with no header. Encoders and decoders share one definition of each
// layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "model/track.h"

namespace sc {

constexpr size_t kCellBytes = 15;
// A record is 34 bytes besides its text; a real tagged value (tag and binary64) is 10 bytes,
// the largest entry of the plan file.
constexpr size_t kRecordFixedBytes = 34;
constexpr size_t kPlanRealBytes = taggedBytes(PlanTag::Real);

std::string encodeCells(const std::vector<TrackCell>& cells);
std::string encodeRecords(const RecordTable& table);
std::string encodePlan(const TrackPlan& plan);
// The plan file of its x and y entries (the two halves decodePlan gives).
std::string encodePlan(const std::vector<TaggedValue>& x, const std::vector<TaggedValue>& y);
// The plan file's bytes without a copy when the table is complete (a view of the table);
// otherwise encoded into storage, which the view then shows.
std::string_view planFileBytes(const TrackPlan& plan, std::string& storage);

// Decoders: each returns an empty string on success, or what is wrong with the bytes.
std::string decodeCells(std::string_view bytes, std::vector<TrackCell>& cells);
std::string decodeRecords(std::string_view bytes, RecordTable& table);
// x and y entries of the plan file (its two halves).
std::string decodePlan(std::string_view bytes, std::vector<TaggedValue>& x,
                       std::vector<TaggedValue>& y);

}  // namespace sc
