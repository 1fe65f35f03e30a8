// The state of one build: the scenario's identity, the folder its files lie in, the model
// (cells, plan table, record table) and the error record.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "compiler/errors.h"
#include "compiler/source_files.h"
#include "model/records.h"
#include "model/scenario_files.h"
#include "model/track.h"

namespace sc {

// Which row put an item into a cell: a source row, or an automatic point of the post-pass
// (rule 'A' to 'D') serving the item placed by forRow.
struct CellOrigin {
  SourcePlace place;
  char rule = 0;
  SourcePlace forRow;
};

// What a cell kind holds, in words ("signal", "slowdown start", ...).
const char* itemName(uint8_t kind);

struct Build {
  ScenarioFiles files;
  int32_t buildFlag = 1;

  Track track;
  RecordTable records;
  ErrorRecord error;

  Build(std::filesystem::path folder, std::string scenarioName, std::string trainNumber,
        int32_t flag = 1)
      : files{std::move(folder), std::move(scenarioName), std::move(trainNumber)},
        buildFlag(flag) {}

  // Where the readers read the two source texts and delete them: the folder's files, unless
  // the caller hands the build texts held in memory (not owned: the store must outlive every
  // compile of the build).
  SourceFiles* sources = &diskSourceFiles();

  // --- the diagnostics sink: every fault and warning of the build passes through here ---

  // The row being read; faults found while placing its items stand there.
  SourcePlace row;
  // Reading goes on after a fault, the faulty row skipped (a check's second reading). The
  // compiled bytes of such a build are never written.
  bool recovery = false;
  // For each cell, the row (or the post-pass rule) that last set its kind.
  std::vector<CellOrigin> origins;
  std::vector<Warning> warnings;
  // The stamp's fault (1250 or 1251), which is shown through errore, not recorded.
  std::optional<Fault> errore;

  // Records a fault: errorNumber always, errorPosition when the fault has one. The fault list
  // keeps every one in order for the diagnostics.
  // Numbers faults and warnings in the order they are found.
  uint32_t sequence = 0;
  // Every fault recorded, listed or not.
  size_t faultCount = 0;
  // At most this many faults and as many warnings are listed for the diagnostics (a text of
  // millions of faulty rows must not take the memory); the error record itself follows every
  // fault. The rest are only counted.
  static constexpr size_t kListedLimit = 1000;
  size_t unlistedFaults = 0;
  size_t unlistedWarnings = 0;
  // Receives what a fault beyond the limit would have been given.
  Fault unlisted;

  Fault& recordFault(int32_t number, std::optional<int32_t> position, SourcePlace place = {},
                     std::string detail = {}, std::optional<int64_t> cell = std::nullopt);
  // The position a placing method's caller adds to the fault just recorded.
  void addPosition(int32_t position);
  void warn(const char* name, std::string message, SourcePlace place, std::vector<Note> notes = {});

  // Remembers that the current row put an item into cell c.
  void markOrigin(int64_t c);
  // Remembers that post-pass rule `rule` put a reduction point into cell c for the item of
  // cell forCell.
  void markAutomatic(int64_t c, char rule, int64_t forCell);
  const CellOrigin* originOf(int64_t c) const;
  // "cell N holds the signal placed by line L", at that row; nothing for a free cell.
  std::optional<Note> occupantNote(int64_t c) const;
  void addOccupantNote(Fault& f, int64_t c) const;
  // The row that placed the item of cell c, or an empty place.
  SourcePlace rowOf(int64_t c) const;
};

}  // namespace sc
