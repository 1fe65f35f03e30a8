// The state of one build: the scenario's identity, the folder its files lie in, the model
// (cells, plan table, record table) and its diagnostics with the error record.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "compiler/diagnostics.h"
#include "compiler/errors.h"
#include "compiler/source_files.h"
#include "compiler/train_rows.h"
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

struct Build {
  ScenarioFiles files;
  int32_t buildFlag = 1;

  Track track;
  RecordTable records;
  // Every fault, warning and stamp message of the build is made through here; the error
  // record follows from the faults.
  DiagnosticsEngine diags;
  const ErrorRecord& error() const { return diags.record(); }

  Build(std::filesystem::path folder, std::string scenarioName, std::string trainNumber,
        int32_t flag = 1)
      : files{std::move(folder), std::move(scenarioName), std::move(trainNumber)},
        buildFlag(flag) {}

  // Where the readers read the two source texts and delete them: the folder's files, or, for
  // the length of one compile, texts held in memory (compileModel and memorizza_percorso with
  // the texts, compiler.h). Not owned.
  SourceFiles* sources = &diskSourceFiles();

  // The speed, slowdown and station rows as the train reader took them, for the documents.
  TrainRowsRead trainRows;
  // The value of the length row that made the cells: where error 15's model end comes from.
  SourcePlace lengthRow;

  // Reading goes on after a fault, the faulty row skipped (a check's second reading). The
  // compiled bytes of such a build are never written.
  bool recovery = false;
  // For each cell, the row (or the post-pass rule) that last set its kind.
  std::vector<CellOrigin> origins;
  // Remembers that the row at place put an item into cell c.
  void markOrigin(int64_t c, const SourcePlace& place);
  // Remembers that post-pass rule `rule` put a reduction point into cell c for the item of
  // cell forCell.
  void markAutomatic(int64_t c, char rule, int64_t forCell);
  const CellOrigin* originOf(int64_t c) const;
  // "cell N holds the signal placed by line L", at that row; nothing for a free cell.
  std::optional<Note> occupantNote(int64_t c) const;
  // The notes on what holds each of the cells, for the occupied ones.
  std::vector<Note> occupantNotes(std::initializer_list<int64_t> cells) const;
  // The row that placed the item of cell c, or an empty place.
  SourcePlace rowOf(int64_t c) const;
};

}  // namespace sc
