/*
 * Runs the check subcommand. It settles the options, reads and converts both texts, then runs
 * checkModel with a callback that adds the documents' warnings and records the exit status. It
 * reports either as JSON or as listed diagnostics followed by a count. compileAndReadOn runs the
 * same checkModel and callback without the status or the report.
 */
#include "cli/check_command.h"

#include "cli/json_outcome.h"
#include "cli/source_texts.h"
#include "compiler/compiler.h"
#include "documents/documents.h"
#include "driver/driver.h"
#include "io/file_io.h"

namespace sc {
namespace {

// count(1, "error") gives "1 error"; count(0, "warning") gives "0 warnings".
std::string count(size_t n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

}  // namespace

void compileAndReadOn(Build& build, const std::vector<SourceText>& texts,
                      const documents::DocumentOptions& options) {
  checkModel(build, texts[0].content, texts[1].content, [&](Build& b, const CompileOutcome& o) {
    documents::warnAsCompileWould(b, o, options);
  });
}

namespace {

int check(const CompileOptions& options, std::ostream& out, std::ostream& err) {
  Names names;
  WarningOptions warnings;
  if (int status = settleOptions(options, out, err, names, warnings); status != kExitClean) {
    return status;
  }

  // 1 builds with the plan table and 0 without, as --no-plan says.
  const int32_t flag = options.noPlan ? 0 : 1;
  Build build({}, names.scenario, names.train, flag);
  std::vector<SourceText> texts;
  try {
    texts = readSourceTexts(options, build.files);
  } catch (const FileError& e) {
    return reportFileError(options, out, err, e);
  }
  if (int status = convertSourceTexts(options, texts, err); status != kExitClean) return status;

  build.diags.setWarningOptions(std::move(warnings));
  // The status is the first reading's; the second reading only adds what it finds beyond.
  int status = kExitClean;
  checkModel(build, texts[0].content, texts[1].content, [&](Build& b, const CompileOutcome& o) {
    documents::warnAsCompileWould(b, o, options.documentOptions);
    status = exitStatusOf(b);
  });

  if (options.json) {
    nlohmann::json j = outcomeJson(names, build);
    putDiagnostics(build.diags, texts, j);
    j["exitStatus"] = status;
    out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return status;
  }

  if (const Diagnostic* stamp = build.diags.stampMessage()) {
    err << " Errore n. " << stamp->number << "\n";
  }
  size_t errors = 0;
  size_t warned = 0;
  printDiagnostics(build.diags, texts, err);
  // Listed diagnostics are counted by level: any level other than Warning counts as an error.
  for (const Diagnostic& d : build.diags.listed())
    (d.level == Level::Warning ? warned : errors) += 1;
  printUnlisted(build.diags, err);
  // Warnings come first when both occur, so 2 warnings and 1 error give "2 warnings and 1 error
  // found"; with none, no summary line is printed.
  if (errors + warned > 0) {
    std::string summary = errors > 0 && warned > 0
                              ? count(warned, "warning") + " and " + count(errors, "error")
                          : errors > 0 ? count(errors, "error")
                                       : count(warned, "warning");
    err << summary << " found\n";
  }
  return status;
}

}  // namespace

int runCheck(const CompileOptions& options, std::ostream& out, std::ostream& err) {
  return runWithJsonOutcome(options.json, out, err,
                            [&](std::ostream& o, std::ostream& e) { return check(options, o, e); });
}

}  // namespace sc
