/*
 * Parses the program's command line and runs one subcommand; with no arguments it builds the
 * built-in scenario in the program's folder instead. Each add* function registers a subcommand
 * whose options write into a struct held by a shared_ptr. It returns a Command pairing the CLI11
 * subcommand with a run lambda that holds that struct. runApp parses once, then runs the one
 * subcommand CLI11 marks as given. A parse error becomes the usage status, with a JSON object as
 * well when --json appears among the arguments.
 */
#include "cli/app.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <functional>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/check_command.h"
#include "cli/compile_command.h"
#include "cli/decompile_command.h"
#include "cli/export_command.h"
#include "cli/format_reference.h"
#include "cli/lsp_command.h"
#include "cli/plot/plot.h"
#include "cli/report/compiled_report.h"
#include "cli/view_command.h"
#include "compiler/errors.h"
#include "driver/driver.h"
#include "driver/platform.h"
#include "model/shown_text.h"

namespace sc {
namespace {

// "FROM-TO" as two cell indices.
bool parseCellRange(const std::string& text, std::pair<int32_t, int32_t>& range) {
  // The dash is searched from index 1 so that a minus at the start belongs to FROM: "-3-5" gives
  // (-3, 5) and "10-20" gives (10, 20). Each part must be read whole by from_chars, so "1-2x"
  // fails, and "20-10" fails the order test.
  size_t dash = text.find('-', 1);
  if (dash == std::string::npos) return false;
  auto parse = [](std::string_view s, int32_t& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
  };
  return parse(std::string_view(text).substr(0, dash), range.first) &&
         parse(std::string_view(text).substr(dash + 1), range.second) &&
         range.first <= range.second;
}

// The options that `compile` and `check` share: the texts, the names and the diagnostics.
void addSourceOptions(CLI::App* cmd, CompileOptions& o) {
  cmd->add_option("LINE", o.line, "Line description (NAME_linea.txt)")->required();
  cmd->add_option("TRAIN", o.train, "Train description (NAME_T-.txt)")->required();
  cmd->add_option("--scenario", o.scenario, "Scenario name (default: from LINE)");
  cmd->add_option("--train-number", o.trainNumber, "Train number (default: from TRAIN)");
  cmd->add_flag("--no-plan", o.noPlan, "Build without the plan table");
  cmd->add_flag("--json", o.json, "Print the outcome as one JSON object");
  // The help of -W names every warning in warningTable, joined with ", ", so it stays in step with
  // the table.
  std::string names;
  for (const WarningInfo& w : warningTable())
    names += std::string(names.empty() ? "" : ", ") + w.name;
  // Each -W takes only the one value written with it, so the positional texts that follow it stay
  // positional.
  cmd->add_option(
         "-W", o.warningFlags,
         "-WNAME / -Wno-NAME turns a warning on or off (" + names + "); -Werror makes them errors")
      ->allow_extra_args(false);
  cmd->add_flag("--werror", o.werror, "Warnings count as errors (exit status 1)");
  cmd->add_option("--input-encoding", o.inputEncoding,
                  "utf-8: convert the texts to Windows-1252 first (default: read as they are)");
}

// What the timetable card shows where the texts say nothing; without them, its placeholders.
void addDocumentOptions(CLI::App* cmd, CompileOptions& o) {
  documents::DocumentOptions& d = o.documentOptions;
  cmd->add_option("--classification", d.classification,
                  "The train's category on the timetable card (default: xxx)");
  cmd->add_option("--braked-mass", d.brakedMassTonnes,
                  "The braked mass in tonnes on the timetable card (default: xxx)");
  cmd->add_option("--speed-class", d.speedClass,
                  "The speed class on the timetable card, V...C (default: xxx)");
}

// One command of the command line: its options, and how it runs once they are parsed.
struct Command {
  // The subcommand, owned by app; after parsing it converts to true only when it was given on the
  // command line.
  CLI::App* app;
  std::function<int()> run;
};

Command addExport(CLI::App& app) {
  struct Options {
    std::filesystem::path dir;
    bool force = false;
  };
  // The options live in a shared_ptr because CLI11 keeps pointers to these fields and writes them
  // during app.parse, after this function has returned. The run lambda holds a copy of the
  // pointer, so the values outlive both.
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("export", "Write the five texts of the built-in scenario");
  cmd->add_option("DIR", o->dir, "Folder to write into")->required();
  cmd->add_flag("--force", o->force, "Replace texts already in the folder");
  return {cmd, [o] { return runExport(o->dir, o->force, std::cerr); }};
}

Command addCompile(CLI::App& app) {
  auto o = std::make_shared<CompileOptions>();
  auto* cmd = app.add_subcommand("compile", "Compile a line text and a train text");
  addSourceOptions(cmd, *o);
  cmd->add_option("-o,--output", o->output, "Folder of the compiled files (default: .)");
  addDocumentOptions(cmd, *o);
  // The documents setting is an enum, so the flag sets Documents::None through a callback rather
  // than binding a bool.
  cmd->add_flag_callback(
      "--no-documents", [o] { o->documents = CompileOptions::Documents::None; },
      "Leave out the timetable card, the slowdown order and the notes");
  return {cmd, [o] { return runCompile(*o, std::cout, std::cerr); }};
}

Command addDocuments(CLI::App& app) {
  auto o = std::make_shared<CompileOptions>();
  // documents is compile with Documents::Only set before parsing; the same runCompile then stages
  // no compiled files.
  o->documents = CompileOptions::Documents::Only;
  auto* cmd = app.add_subcommand(
      "documents", "Write the timetable card, the slowdown order and the notes of a scenario");
  addSourceOptions(cmd, *o);
  cmd->add_option("-o,--output", o->output, "Folder of the documents (default: .)");
  addDocumentOptions(cmd, *o);
  return {cmd, [o] { return runCompile(*o, std::cout, std::cerr); }};
}

Command addCheck(CLI::App& app) {
  auto o = std::make_shared<CompileOptions>();
  auto* cmd = app.add_subcommand(
      "check", "Report every fault and warning of a line text and a train text; writes no file");
  addSourceOptions(cmd, *o);
  addDocumentOptions(cmd, *o);
  cmd->add_option("--stdin-name", o->stdinName,
                  "The name of the text read from standard input (a path of '-'), for messages "
                  "and the scenario's names");
  return {cmd, [o] { return runCheck(*o, std::cout, std::cerr); }};
}

Command addInspect(CLI::App& app) {
  struct Options {
    InspectOptions inspect;
    std::string cellRange;
  };
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("inspect", "Show what the simulator will load");
  cmd->add_option("PATH", o->inspect.path, "Folder of compiled files, or one file")->required();
  cmd->add_flag("--json", o->inspect.json, "Print one JSON object");
  cmd->add_option("--cells", o->cellRange, "List cells FROM-TO with all their fields");
  // The cell range is checked only when inspect runs, after parsing: a text that parseCellRange
  // rejects gives kExitUsage before anything is inspected.
  return {cmd, [o] {
            if (!o->cellRange.empty()) {
              std::pair<int32_t, int32_t> range;
              if (!parseCellRange(o->cellRange, range)) {
                std::cerr << "scenario-compactor: --cells takes FROM-TO, two cell numbers\n";
                return kExitUsage;
              }
              o->inspect.cells = range;
            }
            return runInspect(o->inspect, std::cout, std::cerr);
          }};
}

Command addPlot(CLI::App& app) {
  auto o = std::make_shared<PlotOptions>();
  auto* cmd = app.add_subcommand("plot", "Draw the line and its profile as SVG");
  cmd->add_option("PATH", o->path, "Folder of compiled files, or one file")->required();
  cmd->add_option("-o,--output", o->output, "SVG file to write (default: standard output)");
  return {cmd, [o] { return runPlot(*o, std::cout, std::cerr); }};
}

Command addDecompile(CLI::App& app) {
  auto o = std::make_shared<DecompileOptions>();
  auto* cmd = app.add_subcommand(
      "decompile", "Write the line and train texts that compile to a folder's compiled files");
  cmd->add_option("DIR", o->path, "Folder of compiled files, or its S_T.sim")->required();
  cmd->add_option("-o,--output", o->output,
                  "Folder of the texts (default: the compiled files' folder)");
  cmd->add_option("--scenario", o->scenario, "Scenario name (default: from S_T.sim)");
  cmd->add_option("--train-number", o->trainNumber, "Train number (default: from S_T.sim)");
  cmd->add_flag("--force", o->force, "Replace texts already in the output folder");
  return {cmd, [o] { return runDecompile(*o, std::cout, std::cerr); }};
}

Command addExplain(CLI::App& app) {
  struct Options {
    std::vector<std::string> topic;
    bool all = false;
  };
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand(
      "explain",
      "Explain an error number, a row's keyword or a warning, from the format reference");
  cmd->add_option("TOPIC", o->topic,
                  "An error number (16), a keyword (segnale, numero vetture) "
                  "or a warning (unknown-keyword)");
  cmd->add_flag("--all", o->all, "Print the whole reference (docs/FORMAT.md)");
  return {cmd, [o] { return runExplain(o->topic, o->all, std::cout, std::cerr); }};
}

Command addView(CLI::App& app) {
  auto o = std::make_shared<ViewOptions>();
  auto* cmd = app.add_subcommand("view", "Write an interactive page of the line (HTML)");
  cmd->add_option("DIR", o->path, "Folder of compiled files, or its S_T.sim")->required();
  cmd->add_option("-o,--output", o->output, "HTML file to write")->required();
  cmd->add_option("--texts", o->texts,
                  "LINE TRAIN: the source texts, to lead each item to its row and show check's "
                  "faults and warnings")
      ->expected(2);
  return {cmd, [o] { return runView(*o, std::cout, std::cerr); }};
}

Command addLsp(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "lsp", "Serve editors: a language server of the two texts on standard input and output");
  return {cmd, [] { return runLsp(); }};
}

}  // namespace

int runApp(int argc, char** argv) {
  // No argument at all, not even a subcommand, selects the built-in build, and the CLI11 parser is
  // never built.
  if (argc <= 1) {
    // The built-in build: the one scenario the program carries, in the program's folder.
    auto platform = makePlatform();
    return runDefaultBuild(*platform, programFolder(), std::cerr);
  }

  CLI::App app{
      "scenario-compactor: compiles a train-driving scenario (line and train service texts) into "
      "the files the simulator loads.\nWithout arguments it builds the built-in scenario "
      "Torvel_Dolvera / 565 in the program's folder."};
  // Exactly one subcommand must be given; none, or two, make parse throw.
  app.require_subcommand(1);
  // Every subcommand is registered before parsing, in this order; the array keeps each Command's
  // run lambda for the dispatch below.
  const Command commands[] = {addExport(app), addCompile(app),   addCheck(app),   addInspect(app),
                              addPlot(app),   addDecompile(app), addExplain(app), addDocuments(app),
                              addView(app),   addLsp(app)};
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // The parser's message may quote an argument: it is shown escaped, as every input is.
    std::ostringstream out, err;
    // app.exit writes the help or the error into the string streams and returns the status, which
    // is 0 for a help request. Standard output is copied as is, while the error text passes
    // through displayLines.
    int code = app.exit(e, out, err);
    std::cout << out.str();
    std::cerr << displayLines(err.str());
    if (code == 0) return 0;
    // --json promises its object for this outcome too.
    if (std::any_of(argv + 1, argv + argc,
                    [](const char* a) { return a == std::string("--json"); })) {
      // The replace handler makes dump substitute invalid UTF-8 in the parser's message instead of
      // throwing.
      std::cout << nlohmann::json{{"exitStatus", kExitUsage},
                                  {"failure", "usage error"},
                                  {"messages", {e.what()}}}
                       .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                << "\n";
    }
    return kExitUsage;
  }
  // Only the subcommand that was given is true after parsing, so one run is called, and its result
  // is the program's exit status.
  for (const Command& c : commands) {
    if (*c.app) return c.run();
  }
  return kExitUsage;
}

}  // namespace sc
