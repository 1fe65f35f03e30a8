/*
 * Loads a compiled scenario from a folder or from one of its files into a CompiledModel, and
 * derives views from it. loadCompiledModel resolves the path to a record file, a plan file or a
 * cell file. loadFromRecordFile reads the records first because the scenario record names the plan
 * file, then reads the cells and the plan. Each read is bounded by the largest size its layout
 * allows. A file that cannot be read ends the load as Unreadable, while content a decoder rejects
 * is kept as far as it decodes and is listed in problems. boardTextsOf, stationsOf and
 * validRouteLength read the decoded records and cells.
 */
#include "model/compiled_model.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

#include "io/file_io.h"
#include "model/compiled_files.h"
#include "model/rules.h"
#include "model/shown_text.h"

namespace sc {
namespace {

namespace fs = std::filesystem;

// A file time as UTC, to the millisecond.
std::string timeText(fs::file_time_type t) {
  using namespace std::chrono;
  // file_clock::to_sys moves the time onto the system clock so the text is UTC. Flooring to
  // milliseconds and then to days splits the time into a date and a time of day.
  auto ms = floor<milliseconds>(file_clock::to_sys(t));
  auto day = floor<days>(ms);
  year_month_day date{day};
  hh_mm_ss<milliseconds> time{ms - day};
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d.%03d UTC",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()),
                static_cast<int>(time.subseconds().count()));
  return text;
}

// The largest file of each kind that the layouts allow: the longest route's cells and plan,
// and 87 records each with the longest text.
const size_t kMaxCellFileBytes =
    (static_cast<size_t>(lastCellOf(kMaxRouteLength)) + 1) * kCellBytes;
// Each half of the plan holds at most model length + 1 entries, and each entry is counted at the
// 10-byte size of the largest entry.
const size_t kMaxPlanFileBytes =
    2 * (static_cast<size_t>(modelLengthOf(kMaxRouteLength)) + 1) * kPlanRealBytes;
// A record's text cannot exceed 65535 bytes because its length is stored in 16 bits.
const size_t kMaxRecordFileBytes = kRecordCount * (kRecordFixedBytes + size_t{UINT16_MAX});

// Reads a whole file, or says why it cannot be read. A file longer than its layout allows is
// refused before any of it is read.
bool readWhole(const fs::path& file, std::string& bytes, LoadOutcome& outcome, size_t maxBytes) {
  std::error_code ec;
  // A folder is checked first so it gets its own message instead of a read error.
  if (fs::is_directory(file, ec)) {
    outcome.status = LoadStatus::Unreadable;
    outcome.message = displayPath(file) + ": is a folder, not a compiled file";
    return false;
  }
  try {
    bytes = readFile(file, maxBytes);
    return true;
  } catch (const FileError& e) {
    outcome.status = LoadStatus::Unreadable;
    outcome.message = displayPath(e.file()) + ": " + displayLines(e.reason());
    return false;
  }
}

void loadRecords(const fs::path& file, const std::string& bytes, CompiledModel& s) {
  s.recordFile = file;
  // hasRecords is set even when decoding fails, so the views still see the records decoded before
  // the cut.
  s.recordBytes = bytes.size();
  s.hasRecords = true;
  std::string problem = decodeRecords(bytes, s.records);
  if (problem.empty()) {
    s.recordsWhole = true;
    return;
  }
  s.problems.push_back({file, problem});
  // All 87 records are there when they decode from the bytes they take up: the file then
  // only has bytes after its end. Decoding reads a prefix the same way whatever follows it.
  size_t used = encodeRecords(s.records).size();
  RecordTable again;
  s.recordsWhole = used < bytes.size() &&
                   decodeRecords(std::string_view(bytes).substr(0, used), again).empty() &&
                   again.records == s.records.records;
}

void loadCells(const fs::path& file, const std::string& bytes, CompiledModel& s) {
  s.cellFile = file;
  s.cellBytes = bytes.size();
  s.hasCells = true;
  std::string problem = decodeCells(bytes, s.cells);
  if (problem.empty()) return;
  s.problems.push_back({file, problem});
  // Example: a 47-byte file keeps 45 bytes, which is three cells. This second decode cannot fail
  // because the prefix is a multiple of 15.
  size_t whole = bytes.size() - bytes.size() % kCellBytes;
  decodeCells(std::string_view(bytes).substr(0, whole), s.cells);
}

void loadPlan(const fs::path& file, const std::string& bytes, CompiledModel& s) {
  s.planFile = file;
  s.planBytes = bytes.size();
  std::string problem = decodePlan(bytes, s.planX, s.planY);
  if (problem.empty()) {
    s.hasPlan = true;
    return;
  }
  // A plan is all or nothing: on failure both halves are emptied and hasPlan stays false.
  s.planX.clear();
  s.planY.clear();
  s.problems.push_back({file, problem});
}

// A text that can stand as the start of a file name in the folder.
bool usableAsName(const std::string& name) {
  // The name is joined to the folder path, so a separator, NUL or control character could name a
  // file elsewhere or an invalid one.
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20;
  });
}

// A plan file older than the cell file of the same scenario was left by an earlier build (a
// build without the plan writes only the records and the cells). The files of one build share
// one modification time.
void warnIfOlder(const fs::path& planFile, const fs::path& cellFile, CompiledModel& s) {
  std::error_code ec1, ec2;
  auto plan = fs::last_write_time(planFile, ec1);
  auto cells = fs::last_write_time(cellFile, ec2);
  // A time that cannot be read, such as for a missing cell file, gives no warning. Equal times
  // also give none.
  if (ec1 || ec2 || !(plan < cells)) return;
  s.warnings.push_back(
      {planFile, "the plan file (written " + timeText(plan) + ") is older than the cell file " +
                     displayPath(cellFile.filename()) + " (written " + timeText(cells) +
                     "): it comes from an earlier build of the scenario"});
}

// The record file and its companions: S_T.dat beside it and S_linea.dat, S from record 85.
LoadOutcome loadFromRecordFile(const fs::path& simFile) {
  LoadOutcome outcome;
  CompiledModel& s = outcome.model;
  std::string bytes;
  if (!readWhole(simFile, bytes, outcome, kMaxRecordFileBytes)) return outcome;
  loadRecords(simFile, bytes, s);

  fs::path folder = simFile.parent_path();
  std::string stem = simFile.filename().string();
  // Drops the ".sim" that every caller has already checked the name ends with.
  stem.resize(stem.size() - 4);

  std::error_code ec;
  fs::path cellFile = folder / (stem + ".dat");
  if (fs::exists(cellFile, ec)) {
    // bytes is reused for each file. A failure here returns Unreadable, but the records loaded
    // above stay in the model.
    if (!readWhole(cellFile, bytes, outcome, kMaxCellFileBytes)) return outcome;
    loadCells(cellFile, bytes, s);
  } else {
    s.problems.push_back({cellFile, "the cell file is missing"});
  }

  std::string scenarioName = s.records[kRecordScenario].text;
  if (!s.recordsWhole || !usableAsName(scenarioName)) {
    // Without a usable name in record 85 the scenario name is what stands before the train
    // number in the file name.
    size_t cut = stem.rfind('_');
    // Example: the stem "A_7" gives "A". A stem without '_' is used whole.
    scenarioName = cut == std::string::npos ? stem : stem.substr(0, cut);
  }
  fs::path planFile = folder / (scenarioName + "_linea.dat");
  if (fs::exists(planFile, ec)) {
    if (!readWhole(planFile, bytes, outcome, kMaxPlanFileBytes)) return outcome;
    loadPlan(planFile, bytes, s);
    // cellFile may be missing here. Its time lookup then fails and no warning is added.
    warnIfOlder(planFile, cellFile, s);
  } else {
    s.notes.push_back("no plan file " + displayPath(planFile.filename()) +
                      " (it is written only with the build flag)");
  }
  return outcome;
}

}  // namespace

LoadOutcome loadCompiledModel(const fs::path& path) {
  LoadOutcome outcome;
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    outcome.status = LoadStatus::Unreadable;
    outcome.message = displayPath(path) + ": no such file or folder";
    return outcome;
  }
  if (fs::is_directory(path, ec)) {
    std::vector<fs::path> sims;
    // ec reports a failure to open or walk the folder. A per-entry type error only skips that
    // entry.
    for (const auto& entry : fs::directory_iterator(path, ec)) {
      std::error_code typeError;
      if (entry.is_regular_file(typeError) && entry.path().extension() == ".sim") {
        sims.push_back(entry.path());
      }
    }
    if (ec) {
      outcome.status = LoadStatus::Unreadable;
      outcome.message = displayPath(path) + ": " + ec.message();
      return outcome;
    }
    if (sims.empty()) {
      outcome.status = LoadStatus::Unreadable;
      outcome.message = displayPath(path) + ": no compiled record file (S_T.sim) in this folder";
      return outcome;
    }
    if (sims.size() > 1) {
      // The names are sorted so the message lists them in a stable order.
      std::sort(sims.begin(), sims.end());
      outcome.status = LoadStatus::Ambiguous;
      outcome.message = displayPath(path) + ": the folder holds " + std::to_string(sims.size()) +
                        " record files (";
      for (size_t i = 0; i < sims.size(); ++i) {
        outcome.message += (i > 0 ? ", " : "") + displayPath(sims[i].filename());
      }
      outcome.message += "); name one of them";
      return outcome;
    }
    return loadFromRecordFile(sims.front());
  }

  std::string name = path.filename().string();
  if (name.ends_with(".sim")) return loadFromRecordFile(path);
  std::string bytes;
  // "_linea.dat" is tested before ".dat" because every plan file name also ends with ".dat".
  if (name.ends_with("_linea.dat")) {
    if (readWhole(path, bytes, outcome, kMaxPlanFileBytes)) loadPlan(path, bytes, outcome.model);
    return outcome;
  }
  if (name.ends_with(".dat")) {
    if (readWhole(path, bytes, outcome, kMaxCellFileBytes)) loadCells(path, bytes, outcome.model);
    return outcome;
  }
  outcome.status = LoadStatus::Ambiguous;
  outcome.message = displayPath(path) +
                    ": cannot tell which compiled file this is (expected a folder, S_T.sim, "
                    "S_T.dat or S_linea.dat)";
  return outcome;
}

CompiledBytes compiledBytesOf(const CompiledModel& m) {
  // Records and cells are always encoded, even when the model loaded none; the default values are
  // then written.
  CompiledBytes bytes{std::nullopt, encodeRecords(m.records), encodeCells(m.cells)};
  if (m.hasPlan) bytes.plan = encodePlan(m.planX, m.planY);
  return bytes;
}

bool recordIsFilled(const ScenarioRecord& r) {
  // A record counts as filled when it differs in any field from a default-constructed record.
  return !(r == ScenarioRecord{});
}

std::vector<BoardTextView> boardTextsOf(const CompiledModel& s) {
  std::vector<BoardTextView> boards;
  if (!s.hasRecords) return boards;
  std::map<int32_t, int32_t> cellOf;
  for (size_t i = 0; i < s.cells.size(); ++i) {
    if (s.cells[i].kind == CellIndicationBoard) {
      // emplace keeps the first cell for each value1, so a later cell naming the same record is
      // not linked.
      cellOf.emplace(s.cells[i].value1, static_cast<int32_t>(i));
    }
  }
  // The scan goes downward from kFirstBoardTextSlot and stops at the first empty record, so the
  // boards form one run and boards.back() is the lowest record.
  for (int k = kFirstBoardTextSlot; k >= 1 && recordIsFilled(s.records[k]); --k) {
    BoardTextView b{k, std::nullopt};
    if (auto it = cellOf.find(k); it != cellOf.end()) b.cell = it->second;
    boards.push_back(b);
  }
  return boards;
}

std::vector<StationView> stationsOf(const CompiledModel& s) {
  std::vector<StationView> stations;
  if (!s.hasRecords) return stations;
  std::vector<BoardTextView> boards = boardTextsOf(s);
  // Example: if the lowest board is record 78, stations are read at most up to record 77. With no
  // boards, they may run up to kFirstBoardTextSlot itself.
  int limit = boards.empty() ? kFirstBoardTextSlot + 1 : boards.back().record;
  std::map<int32_t, int32_t> stopOf;
  for (size_t i = 0; i < s.cells.size(); ++i) {
    if (s.cells[i].kind == CellStationStop) {
      stopOf.emplace(s.cells[i].value1, static_cast<int32_t>(i));
    }
  }
  for (int k = kFirstStationIndex; k < limit && recordIsFilled(s.records[k]); ++k) {
    StationView v{k, std::nullopt};
    if (auto it = stopOf.find(k); it != stopOf.end()) v.stopCell = it->second;
    stations.push_back(v);
  }
  return stations;
}

std::optional<int32_t> validRouteLength(const CompiledModel& s) {
  // The route length is only trusted when all the records decoded.
  if (!s.hasRecords || !s.recordsWhole) return std::nullopt;
  int32_t length = s.records[kRecordTrain].end;
  if (length < 0 || length > kMaxRouteLength) return std::nullopt;
  return length;
}

}  // namespace sc
