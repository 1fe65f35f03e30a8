#include "compiler/compiler.h"

#include <new>

#include "compiler/codes.h"
#include "compiler/field_stream.h"
#include "compiler/line_reader.h"
#include "compiler/post_pass.h"
#include "compiler/train_reader.h"
#include "io/file_io.h"
#include "model/compiled_files.h"

namespace sc {
namespace {

// The recovery handler: the source texts still present are removed and error 25 recorded.
// A failure inside the handler itself is not caught here.
void recover(Build& b, const std::string& detail, SourcePlace place, std::vector<Note> notes = {}) {
  for (const auto& text : {b.files.lineDescription(), b.files.trainDescription()}) {
    if (b.sources->exists(text)) b.sources->remove(text);
  }
  b.diags.fault({.number = err::PlatformFailure,
                 .place = std::move(place),
                 .detail = detail,
                 .notes = std::move(notes)});
}

}  // namespace

void memorizza_dati(Build& b) {
  b.records.setNameSlots(b.files.scenarioName, b.files.trainNumber);
  try {
    if (const LineReading line = readLineDescription(b); line.trainFollows) {
      readTrainDescription(b, line);
    }
  } catch (const PlatformFailure& f) {
    recover(b, f.what(), f.place(), f.notes());
  } catch (const FileError& f) {
    recover(b, f.what(), SourcePlace{f.file().filename().string(), 0, 0});
  } catch (const std::bad_alloc&) {
    recover(b, "out of memory", {});
  }
  // The line reader creates the plan table once, after the last length row; when it stopped
  // before that, the table still belongs to the cells, empty where no row was computed.
  if (b.buildFlag != 0 && b.track.hasCells() && !b.track.trackPlan) b.track.createPlan();
}

CompileOutcome compileModel(Build& b) {
  CompileOutcome outcome;
  b.diags.beginBuild();
  b.origins.clear();
  b.records.clear();
  b.trainRows = {};
  memorizza_dati(b);
  if (!b.track.hasCells()) {
    outcome.end = CompileOutcome::End::NoCells;
    return outcome;
  }
  postPass(b);
  if (int32_t number = stampScenario(b); number != 0) {
    outcome.end = CompileOutcome::End::Errore;
    outcome.erroreNumber = number;
  }
  return outcome;
}

CompileOutcome memorizza_percorso(Build& b) {
  CompileOutcome outcome = compileModel(b);
  if (outcome.end != CompileOutcome::End::Written) return outcome;
  writeCompiledFiles(b, outcome.written);
  return outcome;
}

namespace {

// Runs compile on texts held in memory, with the build's own sources put back however it ends.
template <class Compile>
CompileOutcome fromHeldTexts(Build& b, std::string_view lineText, std::string_view trainText,
                             Compile compile) {
  HeldSourceFiles held(b.files, lineText, trainText);
  struct Restore {
    Build& b;
    SourceFiles* own;
    ~Restore() { b.sources = own; }
  } restore{b, b.sources};
  b.sources = &held;
  return compile(b);
}

}  // namespace

CompileOutcome compileModel(Build& b, std::string_view lineText, std::string_view trainText) {
  return fromHeldTexts(b, lineText, trainText, [](Build& build) { return compileModel(build); });
}

CompileOutcome memorizza_percorso(Build& b, std::string_view lineText, std::string_view trainText) {
  return fromHeldTexts(b, lineText, trainText,
                       [](Build& build) { return memorizza_percorso(build); });
}

CompileOutcome checkModel(
    Build& b, std::string_view lineText, std::string_view trainText,
    const std::function<void(Build&, const CompileOutcome&)>& afterFirstReading) {
  CompileOutcome outcome = compileModel(b, lineText, trainText);
  if (afterFirstReading) afterFirstReading(b, outcome);
  if (b.diags.faultCount() > 0) {
    Build later({}, b.files.scenarioName, b.files.trainNumber, b.buildFlag);
    later.diags.setWarningOptions(b.diags.warningOptions());
    later.recovery = true;
    compileModel(later, lineText, trainText);
    b.diags.addFoundAfter(later.diags);
  }
  return outcome;
}

void stageCompiledFiles(const Build& b, FileSet& set) {
  if (b.buildFlag != 0 && b.track.trackPlan) {
    std::string storage;
    set.stage(b.files.planFile(), planFileBytes(*b.track.trackPlan, storage));
  }
  set.stage(b.files.recordFile(), encodeRecords(b.records));
  set.stage(b.files.cellFile(), encodeCells(b.track.trackCells));
}

void writeCompiledFiles(const Build& b, std::vector<std::filesystem::path>& written) {
  // All or nothing: the three files are staged beside their names and then renamed over them
  // in this order. A failure before the renames leaves every earlier file as it was.
  FileSet set;
  stageCompiledFiles(b, set);
  set.commit();
  written = set.destinations();
}

CompiledModel compiledModelOf(const Build& b) {
  CompiledModel m;
  m.hasRecords = true;
  m.recordsWhole = true;
  m.records = b.records;
  m.hasCells = b.track.hasCells();
  m.cells = b.track.trackCells;
  if (b.buildFlag != 0 && b.track.trackPlan) {
    const TrackPlan& plan = *b.track.trackPlan;
    m.hasPlan = true;
    m.planX.reserve(static_cast<size_t>(plan.rows()));
    m.planY.reserve(static_cast<size_t>(plan.rows()));
    for (int32_t row = 0; row < plan.rows(); ++row) {
      m.planX.push_back(plan.entry(row, 0));
      m.planY.push_back(plan.entry(row, 1));
    }
  }
  return m;
}

}  // namespace sc
