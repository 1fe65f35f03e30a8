// The route compiler's entry: clear, read both source texts, complete the model, stamp it and
// write the compiled files.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "compiler/build.h"
#include "model/compiled_model.h"

namespace sc {

class FileSet;

struct CompileOutcome {
  enum class End {
    Written,  // the compiled files were written (a fault may stand in the error record)
    NoCells,  // the readers left no cell array: nothing was written
    Errore,   // the stamp found a slot in use: nothing was written
  };
  End end = End::Written;
  int32_t erroreNumber = 0;  // 1250 or 1251 with End::Errore
  std::vector<std::filesystem::path> written;
};

// Both readers, with the recovery handler that turns every platform failure into error 25.
void memorizza_dati(Build& b);

// The whole compile but the writing of the compiled files: clear, read, post-pass, stamp.
// With End::Written the model is ready to be written.
CompileOutcome compileModel(Build& b);

// The whole compile. File-system failures outside the readers are thrown as FileError.
CompileOutcome memorizza_percorso(Build& b);

// The same two on source texts held in memory (they must outlive the call): the readers read
// them from there, and no file of the folder is read or deleted. The build's own sources are
// in place again afterwards.
CompileOutcome compileModel(Build& b, std::string_view lineText, std::string_view trainText);
CompileOutcome memorizza_percorso(Build& b, std::string_view lineText, std::string_view trainText);

// The compile of `check` and the editor: compileModel on texts held in memory and, after a
// fault, a second reading of the same texts that passes over each faulty row and goes on;
// what it finds beyond the first reading is added, marked as found after the first fault
// (DiagnosticsEngine::addFoundAfter). The model and the error record are the first reading's.
// afterFirstReading, when given, runs on the first reading's build and outcome before the
// second reading (the documents' warnings are made there).
CompileOutcome checkModel(
    Build& b, std::string_view lineText, std::string_view trainText,
    const std::function<void(Build&, const CompileOutcome&)>& afterFirstReading = {});

// Writes the plan file (with buildFlag), the record file and the cell file, in that order.
void writeCompiledFiles(const Build& b, std::vector<std::filesystem::path>& written);
// Stages the same files, in the same order, into a delivery that may hold more.
void stageCompiledFiles(const Build& b, FileSet& set);

// The model the compiled files of the build hold once written: its records, its cells, and
// its plan with buildFlag.
CompiledModel compiledModelOf(const Build& b);

}  // namespace sc
