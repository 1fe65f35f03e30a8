// A compiled scenario as plain data: the 87 records, the cells and, when there is one, the
// plan, as a build writes them and the simulator loads them. The one type for a model that a
// compile made in memory and for one loaded back from its files; the files are read only
// through the decoders of compiled_files.h, and a model's bytes are made by its encoders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/records.h"
#include "model/track.h"

namespace sc {

// Something wrong with the content of one file.
struct FileProblem {
  std::filesystem::path file;
  std::string what;
};

struct CompiledModel {
  // Paths of the files that were read; empty when that part is absent or the model was made
  // in memory.
  std::filesystem::path recordFile;
  std::filesystem::path cellFile;
  std::filesystem::path planFile;
  size_t recordBytes = 0;
  size_t cellBytes = 0;
  size_t planBytes = 0;

  // Records: all 87 decoded (recordsWhole), or those before the point where the file is cut.
  bool hasRecords = false;
  bool recordsWhole = false;
  RecordTable records;

  // Cells: every whole 15-byte cell of the file (a cut last cell is dropped).
  bool hasCells = false;
  std::vector<TrackCell> cells;

  // Plan: the x and y halves, only when the file decoded (a model without a plan has none).
  bool hasPlan = false;
  std::vector<TaggedValue> planX;
  std::vector<TaggedValue> planY;

  // Decoder messages and missing companions, in the order found.
  std::vector<FileProblem> problems;
  // What is likely wrong but may be meant (a plan file left by an earlier build).
  std::vector<FileProblem> warnings;
  // What was not looked at and why (for example: no plan file beside the records).
  std::vector<std::string> notes;
};

// How a load ended: the files were read (problems with their content may stand), a file could
// not be read, or the path names no one scenario.
enum class LoadStatus { Loaded, Unreadable, Ambiguous };

struct LoadOutcome {
  LoadStatus status = LoadStatus::Loaded;
  std::string message;  // why nothing could be loaded
  CompiledModel model;
};

// PATH is a folder holding one S_T.sim (with S_T.dat and S_linea.dat beside it), or one file:
// a ".sim" (read with its companions, as a folder holding only it), a "_linea.dat" (the plan
// alone) or another ".dat" (the cells alone).
LoadOutcome loadCompiledModel(const std::filesystem::path& path);

// The bytes of the compiled files a build of the model writes, in the order plan, records,
// cells; the plan file only when the model has a plan.
struct CompiledBytes {
  std::optional<std::string> plan;
  std::string records;
  std::string cells;
  bool operator==(const CompiledBytes&) const = default;
};
CompiledBytes compiledBytesOf(const CompiledModel& m);

// A station record (records 1 upward while filled, below the board texts).
struct StationView {
  int record = 0;
  std::optional<int32_t> stopCell;  // the CellStationStop whose value1 is the record index
};

// An indication-board text (records 80 downward while filled).
struct BoardTextView {
  int record = 0;
  std::optional<int32_t> cell;  // the CellIndicationBoard whose value1 is the record index
};

bool recordIsFilled(const ScenarioRecord& r);
std::vector<BoardTextView> boardTextsOf(const CompiledModel& m);
std::vector<StationView> stationsOf(const CompiledModel& m);

// Route length of record 84 when the record file is whole and the length is one the compiler
// accepts (0 to 1000000 m).
std::optional<int32_t> validRouteLength(const CompiledModel& m);

}  // namespace sc
