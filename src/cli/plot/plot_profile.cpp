/*
 * Draws the profile panel: a horizontal scale in metres along the cells, with bands stacked for
 * stop names, speed, signals, gradient and mountains, above a kilometre axis. drawProfile builds a
 * Profile holding the model, its cells and their total length. layOutBands then fixes each band's
 * top and bottom and collects the stops, and chooseScales sizes the speed and gradient scales and
 * the kilometre grid from the cells. The draw functions only read the Profile. They run in an
 * order that puts the grid and shading under the lines and marks, since later SVG elements paint
 * over earlier ones.
 */
#include "cli/plot/plot_profile.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "cli/display_text.h"
#include "cli/plot/plot_style.h"
#include "model/packing.h"
#include "model/rules.h"

namespace sc::plot {
namespace {

using svg::f1;
using svg::Picture;

// Where a cell stands along the line, in metres.
double metresOf(size_t cell) {
  // Converts a cell index through cellToMetres. metresOf(i + 1) is where cell i ends, so metresOf
  // of the cell count is the length of the whole line.
  return static_cast<double>(cellToMetres(static_cast<int64_t>(cell)));
}

// First speed of a speed board (the left speed of its first pair), km/h.
double boardSpeed(const TrackCell& c) {
  return static_cast<double>(packing::speedPairLeft(c.value1));
}

// Equal speeds give a single number such as 80; different speeds give left/right, such as 80/60.
std::string boardLabel(const TrackCell& c) {
  int left = packing::speedPairLeft(c.value1), right = packing::speedPairRight(c.value1);
  return left == right ? std::to_string(left) : std::to_string(left) + "/" + std::to_string(right);
}

// Horizontal steps of a per-cell value; cells without a value leave a gap.
std::string stepPath(const std::vector<TrackCell>& cells,
                     const std::function<std::optional<double>(const TrackCell&)>& value,
                     const std::function<double(double)>& X,
                     const std::function<double(double)>& Y) {
  // Walks runs of equal values, where two cells without a value also count as equal. A run with a
  // value becomes a horizontal segment from its first cell's start to the next run's start. After
  // a run with a value, the path steps vertically to the new level; after a gap, it starts a new
  // subpath. Example: 60, 60, 80, none, 40 give "M x0,y60 H x2 V y80 H x3 M x4,y40 H x5".
  std::ostringstream d;
  std::optional<double> previous;
  size_t i = 0;
  while (i < cells.size()) {
    std::optional<double> v = value(cells[i]);
    size_t j = i + 1;
    while (j < cells.size() && value(cells[j]) == v) ++j;
    if (v) {
      double x0 = X(metresOf(i));
      double x1 = X(metresOf(j));
      if (previous) {
        d << " V" << f1(Y(*v));
      } else {
        // tellp is above 0 once anything is written, so a later subpath gets a separating space.
        d << (d.tellp() > 0 ? " M" : "M") << f1(x0) << "," << f1(Y(*v));
      }
      d << " H" << f1(x1);
    }
    // previous also records gaps, so the run after a gap starts with M, not V.
    previous = v;
    i = j;
  }
  return d.str();
}

// Names of the stations where the train stops (stop cells), where they stand on the page.
struct StopMark {
  double x;
  std::string name;
};

// The panel's bands from top to bottom, its horizontal scale and its two vertical scales.
struct Profile {
  // References to the model and its cells, so a Profile must not outlive them. The defaults of
  // maxSpeed 40 and maxGrade 5 act as floors for the scales.
  const CompiledModel& s;
  const std::vector<TrackCell>& cells;
  double totalMetres = 0;
  double right = kLeft + kPlotWidth;
  std::vector<StopMark> stops{};
  double namesBottom = 0;
  double speedTop = 0, speedBottom = 0, speedHeight = 190;
  double signalTop = 0, signalBottom = 0;
  double gradTop = 0, gradBottom = 0, gradHeight = 170, gradMid = 0;
  double mountTop = 0, mountBottom = 0;
  double axisY = 0;
  double maxSpeed = 40, speedStep = 0;
  double maxGrade = 5, gradeStep = 0;
  double majorKm = 0, minorKm = 0;

  // Maps 0..totalMetres linearly onto kLeft..kLeft + kPlotWidth.
  double X(double metres) const { return kLeft + metres / totalMetres * kPlotWidth; }
  double speedY(double v) const {
    return speedBottom - std::clamp(v, 0.0, maxSpeed) / maxSpeed * speedHeight;
  }
  double gradeY(double g) const {
    // 0 sits at gradMid; +maxGrade is at the top and -maxGrade at the bottom, with values beyond
    // them clamped.
    return gradMid - std::clamp(g, -maxGrade, maxGrade) / maxGrade * gradHeight / 2;
  }
};

// Stops are collected in cell order, so their x ascend, which drawStops relies on. A stop's value1
// names a record. When there are no records, the index is outside 0..kRecordCount or the text is
// empty, the name is "record k".
void layOutBands(Profile& f, double top) {
  size_t longest = 0;
  for (size_t i = 0; i < f.cells.size(); ++i) {
    if (f.cells[i].kind != CellStationStop) continue;
    int k = f.cells[i].value1;
    std::string name = f.s.hasRecords && k >= 0 && k < kRecordCount && !f.s.records[k].text.empty()
                           ? recordText(f.s, k)
                           : "record " + std::to_string(k);
    longest = std::max(longest, displayWidth(name));
    f.stops.push_back({f.X(metresOf(i)), name});
  }
  double namesTop = top + 28;
  // Fits the longest name turned upright, up to 190 px. With no stops, the band is 12 px tall.
  double namesHeight = std::min(190.0, static_cast<double>(longest) * svg::kCharWidth + 12);
  f.namesBottom = namesTop + namesHeight;
  // chooseScales reads gradTop and gradBottom, so this layout must run before it.
  f.speedTop = f.namesBottom + 8;
  f.speedBottom = f.speedTop + f.speedHeight;
  f.signalTop = f.speedBottom + 10;
  f.signalBottom = f.signalTop + 22;
  f.gradTop = f.signalBottom + 14;
  f.gradBottom = f.gradTop + f.gradHeight;
  f.mountTop = f.gradBottom + 10;
  f.mountBottom = f.mountTop + 22;
  f.axisY = f.mountBottom + 8;
}

// The speed scale takes the highest line speed and board speed, at least 40, and rounds it up to a
// whole number of niceStep steps. The gradient scale does the same with the largest absolute
// gradient, at least 5.
void chooseScales(Profile& f) {
  for (const TrackCell& c : f.cells) {
    f.maxSpeed = std::max(f.maxSpeed, static_cast<double>(packing::speedOfStep(c.speedStep)));
    if (c.kind == CellSpeedBoard) f.maxSpeed = std::max(f.maxSpeed, boardSpeed(c));
  }
  f.speedStep = svg::niceStep(f.maxSpeed, 5);
  f.maxSpeed = std::ceil(f.maxSpeed / f.speedStep) * f.speedStep;
  for (const TrackCell& c : f.cells) {
    // Code 0 means no gradient and is left out, as in the gradient band.
    if (c.gradientCode != 0) {
      f.maxGrade =
          std::max(f.maxGrade, std::abs(static_cast<double>(packing::gradientOf(c.gradientCode))));
    }
  }
  f.gradeStep = svg::niceStep(f.maxGrade, 3);
  f.maxGrade = std::ceil(f.maxGrade / f.gradeStep) * f.gradeStep;
  f.gradMid = (f.gradTop + f.gradBottom) / 2;
  // Kilometre grid: every 50 km on long lines, every 10 km on shorter ones.
  f.majorKm = f.totalMetres > 150000 ? 50 : f.totalMetres > 15000 ? 10 : 1;
  // Minor ticks are 10 km under 50 km majors, 1 km under 10 km majors, and none under 1 km majors.
  // Example: a 120 km line gets 10 km majors with 1 km minors, while a 12 km line gets 1 km majors
  // only.
  f.minorKm = f.majorKm == 50 ? 10 : f.majorKm == 10 ? 1 : 0;
}

void drawGrid(const Profile& f, Picture& p) {
  for (double km = 0; km * 1000 <= f.totalMetres; km += f.majorKm) {
    p.line(f.X(km * 1000), f.speedTop, f.X(km * 1000), f.mountBottom,
           std::string("stroke=\"") + kGridColour + "\" stroke-width=\"1\"");
  }
}

// Mountain stretches behind the gradient, and in their own strip with the tunnel markers.
void drawMountains(const Profile& f, Picture& p) {
  const auto& cells = f.cells;
  // Scans for runs of cells with mountainType above 0 and draws each run as one rectangle, from
  // its first cell's start to its last cell's end.
  for (size_t i = 0; i < cells.size();) {
    size_t j = i;
    while (j < cells.size() && cells[j].mountainType > 0) ++j;
    if (j > i) {
      double x0 = f.X(metresOf(i)), x1 = f.X(metresOf(j));
      p.rect(x0, f.gradTop, x1 - x0, f.gradHeight,
             std::string("fill=\"") + kMountainColour + "\" fill-opacity=\"0.12\"");
      // At least 1.5 px wide, so that a one-cell run stays visible on a long line.
      p.rect(
          x0, f.mountTop, std::max(x1 - x0, 1.5), f.mountBottom - f.mountTop,
          std::string("fill=\"") + kMountainColour + "\" fill-opacity=\"0.45\" class=\"mountain\"");
      i = j;
    } else {
      ++i;
    }
  }
  for (size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].kind != CellTunnelMarker) continue;
    double x = f.X(metresOf(i));
    p.line(x, f.mountTop + 4, x, f.mountBottom - 4,
           std::string("stroke=\"") + kTunnelColour + "\" stroke-width=\"1.2\" class=\"tunnel\"");
  }
}

// Slowdowns: shaded from the start board to the end board, with their speed.
void drawSlowdowns(const Profile& f, Picture& p) {
  // At least 2 px wide, so that a short slowdown shows. Its speed line is drawn at the slowdown's
  // speed, and its label sits at the middle.
  for (const Slowdown& sd : slowdownsOf(f.cells)) {
    double x0 = f.X(metresOf(sd.from)), x1 = f.X(metresOf(sd.to));
    p.rect(
        x0, f.speedTop, std::max(x1 - x0, 2.0), f.speedHeight,
        std::string("fill=\"") + kSlowdownColour + "\" fill-opacity=\"0.22\" class=\"slowdown\"");
    p.line(x0, f.speedY(sd.speed), std::max(x1, x0 + 2), f.speedY(sd.speed),
           std::string("stroke=\"") + kSlowdownColour + "\" stroke-width=\"2.5\"");
    p.text((x0 + x1) / 2, f.speedTop + 12, std::to_string(sd.speed) + " km/h",
           std::string("font-size=\"10\" font-weight=\"bold\" text-anchor=\"middle\" fill=\"") +
               kSlowdownColour + "\"");
  }
}

// Stations: a line through the bands and the name above.
void drawStops(const Profile& f, Picture& p) {
  // Each label is pushed right to stand at least 11 px after the previous one, so upright names do
  // not overlap; a leader joins a pushed label to its station. Example: stops at x 100 and 104 put
  // the second label at 111.
  double lastLabelX = -1e9;
  for (const StopMark& m : f.stops) {
    p.line(m.x, f.namesBottom + 2, m.x, f.mountBottom,
           std::string("stroke=\"") + kStationColour +
               "\" stroke-width=\"0.8\" stroke-dasharray=\"2,3\" stroke-opacity=\"0.7\"");
    double lx = std::max(m.x, lastLabelX + 11);
    lastLabelX = lx;
    if (lx - m.x > 1) {
      p.line(m.x, f.namesBottom + 2, lx, f.namesBottom - 4,
             "stroke=\"#90a4ae\" stroke-width=\"0.8\"");
    }
    // Rotated -90° about its start, so the name reads upward from just above the speed band.
    p.text(lx + 4, f.namesBottom - 4, m.name,
           "font-size=\"11\" transform=\"rotate(-90 " + f1(lx + 4) + " " + f1(f.namesBottom - 4) +
               ")\" class=\"stop-name\"");
    p.circle(m.x, f.speedBottom, 3, std::string("fill=\"") + kStationColour + "\"");
  }
}

// A band's vertical title, turned to read upwards.
void bandTitle(double y, const std::string& title, Picture& p) {
  p.text(kLeft - 44, y, title,
         "font-size=\"11\" text-anchor=\"middle\" transform=\"rotate(-90 " + f1(kLeft - 44) + " " +
             f1(y) + ")\"");
}

void drawSpeedBand(const Profile& f, Picture& p) {
  p.rect(kLeft, f.speedTop, kPlotWidth, f.speedHeight, "fill=\"none\" stroke=\"#9e9e9e\"");
  // Each step from 0 to maxSpeed gets a label, but grid lines skip 0, where the band's frame
  // already runs.
  for (double v = 0; v <= f.maxSpeed; v += f.speedStep) {
    if (v > 0) {
      p.line(kLeft, f.speedY(v), f.right, f.speedY(v),
             std::string("stroke=\"") + kGridColour + "\" stroke-dasharray=\"3,3\"");
    }
    p.text(kLeft - 6, f.speedY(v) + 4, f1(v), "font-size=\"10\" text-anchor=\"end\"");
  }
  bandTitle((f.speedTop + f.speedBottom) / 2, "speed (km/h)", p);
  auto lineSpeed = [](const TrackCell& c) -> std::optional<double> {
    // speedStep 0 means no line speed, which leaves a gap in the path.
    if (c.speedStep == 0) return std::nullopt;
    return static_cast<double>(packing::speedOfStep(c.speedStep));
  };
  p.path(stepPath(
             f.cells, lineSpeed, [&](double m) { return f.X(m); },
             [&](double v) { return f.speedY(v); }),
         std::string("fill=\"none\" stroke=\"") + kSpeedColour +
             "\" stroke-width=\"2\" class=\"line-speed\"");
  for (size_t i = 0; i < f.cells.size(); ++i) {
    if (f.cells[i].kind != CellSpeedBoard) continue;
    double x = f.X(metresOf(i)), y = f.speedY(boardSpeed(f.cells[i]));
    // Written straight to the picture's stream so that the triangle can hold a title element,
    // which shows the escaped board label as a tooltip. The triangle points down, with its tip at
    // the board's first speed.
    p.s << "<path d=\"M" << f1(x - 4) << "," << f1(y - 7) << " L" << f1(x + 4) << "," << f1(y - 7)
        << " L" << f1(x) << "," << f1(y) << " Z\" fill=\"" << kBoardColour
        << "\" class=\"speed-board\"><title>" << svg::xml(boardLabel(f.cells[i]))
        << " km/h</title></path>\n";
  }
}

void drawSignals(const Profile& f, Picture& p) {
  p.text(kLeft - 6, f.signalBottom - 6, "signals", "font-size=\"10\" text-anchor=\"end\"");
  p.line(kLeft, f.signalBottom, f.right, f.signalBottom, "stroke=\"#bdbdbd\"");
  for (size_t i = 0; i < f.cells.size(); ++i) {
    if (f.cells[i].kind != CellSignal) continue;
    double x = f.X(metresOf(i));
    p.line(x, f.signalTop, x, f.signalBottom,
           std::string("stroke=\"") + kSignalColour + "\" stroke-width=\"1.2\" class=\"signal\"");
  }
}

void drawGradientBand(const Profile& f, Picture& p) {
  p.rect(kLeft, f.gradTop, kPlotWidth, f.gradHeight, "fill=\"none\" stroke=\"#9e9e9e\"");
  // The 1e-9 slack keeps the top line when repeated additions of gradeStep land just above
  // maxGrade. The zero line is drawn darker, and positive labels get a "+".
  for (double g = -f.maxGrade; g <= f.maxGrade + 1e-9; g += f.gradeStep) {
    p.line(kLeft, f.gradeY(g), f.right, f.gradeY(g),
           g == 0 ? "stroke=\"#757575\""
                  : std::string("stroke=\"") + kGridColour + "\" stroke-dasharray=\"3,3\"");
    p.text(kLeft - 6, f.gradeY(g) + 4, std::string(g > 0 ? "+" : "") + f1(g),
           "font-size=\"10\" text-anchor=\"end\"");
  }
  bandTitle(f.gradMid, "gradient (\u2030)", p);
  auto gradient = [](const TrackCell& c) -> std::optional<double> {
    if (c.gradientCode == 0) return std::nullopt;
    return static_cast<double>(packing::gradientOf(c.gradientCode));
  };
  p.path(stepPath(
             f.cells, gradient, [&](double m) { return f.X(m); },
             [&](double g) { return f.gradeY(g); }),
         std::string("fill=\"none\" stroke=\"") + kGradientColour +
             "\" stroke-width=\"1.8\" class=\"gradient\"");
  // The mountain strip's label and baseline are drawn here, after the gradient band.
  p.text(kLeft - 6, f.mountBottom - 6, "mountains", "font-size=\"10\" text-anchor=\"end\"");
  p.line(kLeft, f.mountBottom, f.right, f.mountBottom, "stroke=\"#bdbdbd\"");
}

// The end of the line (the model reaches 7 km beyond it) and the kilometre axis.
void drawEndAndAxis(const Profile& f, Picture& p) {
  // Drawn only when validRouteLength gives a length shorter than the cells reach; the length is
  // used as metres.
  if (std::optional<int32_t> length = validRouteLength(f.s); length && *length < f.totalMetres) {
    double x = f.X(*length);
    p.line(x, f.speedTop, x, f.mountBottom, "stroke=\"#b71c1c\" stroke-width=\"1.5\"");
    p.text(x - 4, f.speedBottom - 6, "end of line",
           "font-size=\"10\" text-anchor=\"end\" fill=\"#b71c1c\"");
  }
  p.line(kLeft, f.axisY, f.right, f.axisY, "stroke=\"#424242\"");
  if (f.minorKm > 0) {
    // Minor ticks are 4 px long and major ticks 8 px, with the majors labelled in km.
    for (double km = 0; km * 1000 <= f.totalMetres; km += f.minorKm) {
      p.line(f.X(km * 1000), f.axisY, f.X(km * 1000), f.axisY + 4, "stroke=\"#424242\"");
    }
  }
  for (double km = 0; km * 1000 <= f.totalMetres; km += f.majorKm) {
    p.line(f.X(km * 1000), f.axisY, f.X(km * 1000), f.axisY + 8,
           "stroke=\"#424242\" stroke-width=\"1.5\"");
    p.text(f.X(km * 1000), f.axisY + 21, f1(km), "font-size=\"11\" text-anchor=\"middle\"");
  }
  p.text(f.right, f.axisY + 36, "km from the start of the line",
         "font-size=\"11\" text-anchor=\"end\"");
}

}  // namespace

// Pairs slowdown start and end boards, in cell order, into stretches that take the start's value1
// as their speed. An end with no open start is ignored. A new start while one is open closes the
// earlier one with to set to its cell + 1, and a start still open at the end is kept the same way.
// Example: a start at cell 10 with 40 and an end at 25 give {10, 25, 40}; a later start at 30 with
// no end gives {30, 31, …}.
std::vector<Slowdown> slowdownsOf(const std::vector<TrackCell>& cells) {
  std::vector<Slowdown> found;
  std::optional<Slowdown> open;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].kind == CellSlowdownStart) {
      if (open) found.push_back(*open);
      open = Slowdown{static_cast<int32_t>(i), static_cast<int32_t>(i) + 1, cells[i].value1};
    } else if (cells[i].kind == CellSlowdownEnd && open) {
      open->to = static_cast<int32_t>(i);
      found.push_back(*open);
      open.reset();
    }
  }
  if (open) found.push_back(*open);
  return found;
}

double drawProfile(const CompiledModel& s, Picture& p, double top) {
  // totalMetres is where the last cell ends. The calls below run in paint order, grid and shading
  // before lines and marks.
  Profile f{s, s.cells, metresOf(s.cells.size())};
  p.text(kLeft - 60, top + 16, "Profile along the line", "font-size=\"15\" font-weight=\"bold\"");
  layOutBands(f, top);
  chooseScales(f);
  drawGrid(f, p);
  drawMountains(f, p);
  drawSlowdowns(f, p);
  drawStops(f, p);
  drawSpeedBand(f, p);
  drawSignals(f, p);
  drawGradientBand(f, p);
  drawEndAndAxis(f, p);
  // The 44 px below the axis hold its tick labels and its title.
  return f.axisY + 44;
}

}  // namespace sc::plot
