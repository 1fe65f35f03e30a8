/*
 * runInspect runs inspect through runWithJsonOutcome. inspect loads the files under the folder's
 * shared lock and rejects a bad cell range before writing anything. It then examines the files and
 * renders either the JSON report, the cell listing or the full text report. Warnings and problems
 * go to err after the report, and the exit status depends only on whether any problem was found.
 */
#include "cli/report/compiled_report.h"

#include "cli/json_outcome.h"
#include "cli/report/compiled_checks.h"
#include "cli/report/report_json.h"
#include "cli/report/report_model.h"
#include "cli/report/report_text.h"
#include "driver/driver.h"
#include "driver/exit_status.h"
#include "io/file_io.h"
#include "model/shown_text.h"

namespace sc {

namespace {

int inspect(const InspectOptions& options, std::ostream& out, std::ostream& err) {
  CompiledModel s;
  if (int status = loadLockedForCommand(options.path, s, err); status != kExitClean) {
    return status;
  }

  if (options.cells) {
    auto [from, to] = *options.cells;
    if (!s.hasCells) {
      err << "scenario-compactor: no cell file to list cells " << from << "-" << to << " from\n";
      return kExitUsage;
    }
    int64_t last = static_cast<int64_t>(s.cells.size()) - 1;
    // The range is inclusive and must lie within 0 to the last cell. With 100 cells the last is
    // 99, so 90-100 is refused. An empty cell file gives a last of -1, so every range is refused.
    if (from < 0 || to < from || to > last) {
      err << "scenario-compactor: cells " << from << "-" << to << " lie outside "
          << displayPath(s.cellFile) << ", which holds cells 0 to " << last << "\n";
      return kExitUsage;
    }
  }

  Findings f = examine(s);
  ReportModel m = reportModelOf(s);
  if (options.json) {
    // The replace handler writes invalid UTF-8 in strings as U+FFFD instead of throwing during
    // dump.
    out << reportJson(s, m, f, options.cells)
               .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
        << "\n";
  } else if (options.cells) {
    printCells(s, *options.cells, out);
  } else {
    printReport(s, m, f, out);
  }
  for (const FileProblem& w : f.warnings) {
    err << "scenario-compactor: " << displayPath(w.file) << ": warning: " << w.what << "\n";
  }
  for (const FileProblem& p : f.problems) {
    err << "scenario-compactor: " << displayPath(p.file) << ": " << p.what << "\n";
  }
  // Warnings alone still give 0.
  return f.problems.empty() ? 0 : kExitFaultRecorded;
}

}  // namespace

int runInspect(const InspectOptions& options, std::ostream& out, std::ostream& err) {
  return runWithJsonOutcome(options.json, out, err, [&](std::ostream& o, std::ostream& e) {
    return inspect(options, o, e);
  });
}

}  // namespace sc
