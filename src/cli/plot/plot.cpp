/*
 * Draws a compiled scenario as one SVG picture, for standard output or a file. renderScenarioSvg
 * stacks a title, the plan, the profile and a legend from the top down. Each step returns the y
 * where the next one begins, so the height is known only at the end, and the svg header is written
 * last around the collected body. runPlot loads the files under the folder lock and refuses an
 * output that is, or is named as, a compiled file of the scenario. It then reports the checks and
 * writes the picture even when there are problems.
 */
#include "cli/plot/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "cli/plot/plot_plan.h"
#include "cli/plot/plot_profile.h"
#include "cli/plot/plot_style.h"
#include "cli/plot/svg.h"
#include "cli/report/compiled_checks.h"
#include "driver/driver.h"
#include "io/file_io.h"
#include "io/folder_lock.h"
#include "model/shown_text.h"

namespace sc {
namespace {

using namespace plot;
using svg::f1;
using svg::Picture;

// Plan entries appear only with the plan, profile entries only with the profile, and the station
// always. Entries run left to right from kLeft, and the function returns the y 20 px below the
// last row.
double drawLegend(Picture& p, double top, bool withPlan, bool withProfile) {
  struct Entry {
    std::string label;
    std::string symbol;  // drawn at (0, 0), 24 px wide
  };
  auto c = [](const char* colour) { return std::string(colour); };
  std::vector<Entry> entries;
  if (withPlan) {
    entries.push_back({"line (plan)", "<line x1=\"0\" y1=\"0\" x2=\"24\" y2=\"0\" stroke=\"" +
                                          c(kLineColour) + "\" stroke-width=\"2.5\"/>"});
    entries.push_back({"beyond the end", "<line x1=\"0\" y1=\"0\" x2=\"24\" y2=\"0\" stroke=\"" +
                                             c(kTailColour) +
                                             "\" stroke-width=\"2\" stroke-dasharray=\"6,4\"/>"});
  }
  entries.push_back({"station", "<circle cx=\"12\" cy=\"0\" r=\"4\" fill=\"#fff\" stroke=\"" +
                                    c(kStationColour) + "\" stroke-width=\"2\"/>"});
  if (withProfile) {
    entries.push_back({"line speed", "<line x1=\"0\" y1=\"0\" x2=\"24\" y2=\"0\" stroke=\"" +
                                         c(kSpeedColour) + "\" stroke-width=\"2\"/>"});
    entries.push_back(
        {"speed board", "<path d=\"M8,-5 L16,-5 L12,2 Z\" fill=\"" + c(kBoardColour) + "\"/>"});
    entries.push_back({"slowdown", "<rect x=\"0\" y=\"-7\" width=\"24\" height=\"14\" fill=\"" +
                                       c(kSlowdownColour) + "\" fill-opacity=\"0.35\"/>"});
    entries.push_back({"signal", "<line x1=\"12\" y1=\"-7\" x2=\"12\" y2=\"7\" stroke=\"" +
                                     c(kSignalColour) + "\" stroke-width=\"1.5\"/>"});
    entries.push_back({"gradient", "<line x1=\"0\" y1=\"0\" x2=\"24\" y2=\"0\" stroke=\"" +
                                       c(kGradientColour) + "\" stroke-width=\"2\"/>"});
    entries.push_back(
        {"mountain stretch", "<rect x=\"0\" y=\"-7\" width=\"24\" height=\"14\" fill=\"" +
                                 c(kMountainColour) + "\" fill-opacity=\"0.45\"/>"});
    entries.push_back({"tunnel marker", "<line x1=\"12\" y1=\"-6\" x2=\"12\" y2=\"6\" stroke=\"" +
                                            c(kTunnelColour) + "\" stroke-width=\"1.5\"/>"});
  }
  p.s << "<g class=\"legend\">\n";
  p.text(kLeft - 60, top + 16, "Legend", "font-size=\"13\" font-weight=\"bold\"");
  double x = kLeft, y = top + 12;
  for (const Entry& e : entries) {
    double w = 24 + 6 + svg::textWidth(e.label) + 26;
    // An entry is 24 px of symbol, a 6 px gap, its label and 26 px of spacing. A 60 px label makes
    // it 116 px, so with x at kLeft + kPlotWidth − 100 it moves to a new row 22 px lower.
    if (x + w > kLeft + kPlotWidth) {
      x = kLeft;
      y += 22;
    }
    p.s << "<g transform=\"translate(" << f1(x) << "," << f1(y) << ")\">" << e.symbol << "</g>\n";
    p.text(x + 30, y + 4, e.label, "font-size=\"11\"");
    x += w;
  }
  p.s << "</g>\n";
  return y + 20;
}

// Whether the file name is one of the compiled names of the scenario drawn, in the folder of
// its files: S_linea.dat, S_T.sim and S_T.dat, with S and T from the names of the files read
// (any T when only the plan file was read).
bool isCompiledNameOf(const CompiledModel& s, const std::filesystem::path& output) {
  // The scenario and train names come from the stem of the first file read: the record file, else
  // the cell file, else the plan file.
  const std::filesystem::path read = !s.recordFile.empty() ? s.recordFile
                                     : !s.cellFile.empty() ? s.cellFile
                                                           : s.planFile;
  if (read.empty()) return false;
  std::filesystem::path outFolder = output.parent_path().empty() ? "." : output.parent_path();
  std::filesystem::path inFolder = read.parent_path().empty() ? "." : read.parent_path();
  // An output in another folder cannot be one of these files.
  if (!sameFile(outFolder, inFolder)) return false;
  std::string scenario, train;
  const std::string stem = read.stem().string();
  // For the plan file, six characters are cut from the end of the stem as "_linea". Other stems
  // split at their last underscore, so A_B_7 gives scenario A_B and train 7.
  if (read == s.planFile) {
    scenario = stem.substr(0, stem.size() - std::string("_linea").size());
  } else if (size_t cut = stem.rfind('_'); cut != std::string::npos) {
    scenario = stem.substr(0, cut);
    train = stem.substr(cut + 1);
  } else {
    return false;
  }
  const std::string name = output.filename().string();
  if (name == scenario + "_linea.dat") return true;
  if (!name.ends_with(".sim") && !name.ends_with(".dat")) return false;
  // With only the plan file read the train is unknown, so any S_….sim or S_….dat counts.
  if (train.empty()) return name.rfind(scenario + "_", 0) == 0;
  return name == scenario + "_" + train + ".sim" || name == scenario + "_" + train + ".dat";
}

}  // namespace

std::string renderScenarioSvg(const CompiledModel& s) {
  Picture p;
  double y = 0;

  std::string title = "Compiled scenario";
  std::string subtitle;
  if (s.hasRecords) {
    // A record file cut short gives no name to trust, so the title shows the file's name instead.
    title = s.recordsWhole
                ? recordText(s, kRecordScenario) + " \u2014 train " + recordText(s, kRecordService)
                : s.recordFile.filename().string() + " (record file cut short)";
    std::optional<int32_t> length = validRouteLength(s);
    subtitle = (length ? "line of " + f1(*length / 1000.0) + " km, " : std::string()) +
               std::to_string(stationsOf(s).size()) + " stations";
  }
  if (s.hasCells) {
    std::map<int, int> counts;
    // counts is a map, so a kind with no cells reads as 0 below.
    for (const TrackCell& c : s.cells) ++counts[c.kind];
    subtitle += (subtitle.empty() ? "" : ", ") + std::to_string(counts[CellSignal]) + " signals, " +
                std::to_string(slowdownsOf(s.cells).size()) + " slowdowns, " +
                std::to_string(counts[CellSpeedBoard]) + " speed boards";
  }
  p.text(kLeft - 60, 32, title, "font-size=\"22\" font-weight=\"bold\"");
  p.text(kLeft - 60, 52, subtitle, "font-size=\"12\" fill=\"#555\"");
  y = 66;

  if (s.hasPlan) {
    y = drawPlan(s, p, y) + 16;
  } else {
    std::string why =
        s.planFile.empty()
            ? "No plan file: the plan of the line is not drawn (it is written only with the build "
              "flag)."
            : "The plan file could not be read: the plan of the line is not drawn.";
    p.text(kLeft - 60, y + 18, why, "font-size=\"13\" fill=\"#b71c1c\" class=\"no-plan\"");
    y += 34;
  }
  // A cell file that holds no cells is drawn like a missing one: no profile and no profile entries
  // in the legend.
  if (s.hasCells && !s.cells.empty()) {
    y = drawProfile(s, p, y) + 10;
  } else {
    p.text(kLeft - 60, y + 18, "No cell file: the profile along the line is not drawn.",
           "font-size=\"13\" fill=\"#b71c1c\"");
    y += 34;
  }
  y = drawLegend(p, y, s.hasPlan, s.hasCells && !s.cells.empty()) + 10;

  std::ostringstream doc;
  doc << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << f1(kWidth)
      << "\" height=\"" << f1(y) << "\" viewBox=\"0 0 " << f1(kWidth) << " " << f1(y)
      << "\" font-family=\"" << kFont << "\">\n"
      << "<title>" << svg::xml(title) << "</title>\n"
      << "<rect x=\"0\" y=\"0\" width=\"" << f1(kWidth) << "\" height=\"" << f1(y)
      << "\" fill=\"#ffffff\"/>\n"
      << p.s.str() << "</svg>\n";
  return doc.str();
}

int runPlot(const PlotOptions& options, std::ostream& out, std::ostream& err) {
  CompiledModel s;
  if (int status = loadLockedForCommand(options.path, s, err); status != kExitClean) {
    return status;
  }
  // Writing over a file the plot is read from would destroy its input, so each file read is
  // compared with the output by sameFile.
  for (const auto& read : {s.recordFile, s.cellFile, s.planFile}) {
    if (!options.output.empty() && !read.empty() && sameFile(options.output, read)) {
      err << "scenario-compactor: " << displayPath(options.output) << ": is the compiled file "
          << displayPath(read) << " that the plot is drawn from; choose another -o\n";
      return kExitUsage;
    }
  }
  // This catches compiled files of the same scenario that were not read, such as a .sim beside the
  // .dat that was read.
  if (!options.output.empty() && isCompiledNameOf(s, options.output)) {
    err << "scenario-compactor: " << displayPath(options.output)
        << ": is a compiled file of the scenario the plot is drawn from; choose another -o\n";
    return kExitUsage;
  }
  Findings findings = examine(s);
  for (const FileProblem& w : findings.warnings) {
    err << "scenario-compactor: " << displayPath(w.file) << ": warning: " << w.what << "\n";
  }
  for (const FileProblem& problem : findings.problems) {
    err << "scenario-compactor: " << displayPath(problem.file) << ": " << problem.what << "\n";
  }
  const std::vector<FileProblem>& problems = findings.problems;
  std::string svg = renderScenarioSvg(s);
  // Problems set kExitFaultRecorded, but the picture is still written or printed.
  int status = problems.empty() ? 0 : kExitFaultRecorded;
  if (options.output.empty()) {
    out << svg;
    return status;
  }
  try {
    const std::filesystem::path folder = options.output.parent_path();
    // The output's folder is locked exclusively while the file is replaced. A FileError from
    // either step is turned into the exit status by fileFailureStatus.
    FolderLock lock = lockFolder(folder, LockMode::Exclusive, folderNotice(err, folder));
    replaceFile(options.output, svg);
  } catch (const FileError& e) {
    return fileFailureStatus(err, e);
  }
  return status;
}

}  // namespace sc
