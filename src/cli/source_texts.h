// What `compile` and `check` share: reading the author's two texts (converted from UTF-8 on
// request), the warning options, and the diagnostics in the JSON outcome.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "cli/compile_command.h"
#include "cli/diagnostics.h"
#include "compiler/build.h"
#include "io/file_io.h"

namespace sc {

// Applies the values of -W options ("NAME", "no-NAME", "error", "all"); an empty result, or
// why a value is not understood.
std::string applyWarningFlags(const std::vector<std::string>& flags, WarningOptions& options);
// The warning options of a compile or check; empty, or why they are not understood.
std::string warningOptions(const CompileOptions& options, WarningOptions& warnings);

// What compile and check settle before reading: the inputs exist and are regular files of a
// readable size (named before anything is derived from their names), the scenario name and
// train number, and the warning options. Returns kExitClean, or reports why not and returns
// the exit status.
int settleOptions(const CompileOptions& options, std::ostream& out, std::ostream& err, Names& names,
                  WarningOptions& warnings);

// A file that cannot be read: said on standard error, or with --json as the JSON outcome with
// the file fault among its faults. Returns the exit status (3).
int reportFileError(const CompileOptions& options, std::ostream& out, std::ostream& err,
                    const FileError& e);

// Whether a text's path stands for standard input ("-").
bool isStandardInput(const std::filesystem::path& path);

// Reads the line and train texts, labelled with the names the compiler gives them. File
// failures are thrown as FileError.
std::vector<SourceText> readSourceTexts(const CompileOptions& options, const ScenarioFiles& files);

// With --input-encoding utf-8, converts both texts to Windows-1252. Returns kExitClean, or
// reports why a text cannot be converted (or the encoding is not known) and returns its status.
int convertSourceTexts(const CompileOptions& options, std::vector<SourceText>& texts,
                       std::ostream& err);

// "faults" and "warnings" of a JSON outcome (the stamp's message is not among them), and how
// many more were found beyond the listed ones.
void putDiagnostics(const DiagnosticsEngine& diags, const std::vector<SourceText>& texts,
                    nlohmann::json& j);

// The head of the JSON outcome of compile and check: the scenario, its train number, the
// error record exactly as it stands, and errore's number (or null).
nlohmann::json outcomeJson(const Names& names, const Build& b);

}  // namespace sc
