// The timetable card: the train's sheets (as many as its rows need, kSheetRows each), then the
// blank template sheets, in the form of the built-in card.
#include <algorithm>

#include "documents/cell_text.h"
#include "documents/documents.h"
#include "documents/service.h"
#include "sources/document_forms.h"

namespace sc::documents {
namespace {

namespace card = forms::card;

// The name the CellFitter gives this document in its messages.
constexpr std::string_view kDocument = "timetable card";

// The values of a sheet's header and classification boxes.
struct HeaderValues {
  std::string train, origin, destination, speedClass, percent, classification, mass;
  SourcePlace originPlace, destinationPlace;
};

// Every box gets its placeholder and no source place; the template sheets use this as it is, and
// trainValues starts from it.
HeaderValues templateValues() {
  return {std::string(card::kTrainPlaceholder),
          std::string(card::kStationPlaceholder),
          std::string(card::kStationPlaceholder),
          std::string(card::kSpeedClassPlaceholder),
          std::string(card::kPercentPlaceholder),
          std::string(card::kClassPlaceholder),
          std::string(card::kMassPlaceholder),
          {},
          {}};
}

// An empty option shows the placeholder instead, so the box is never left bare.
std::string orPlaceholder(const std::string& value, std::string_view placeholder) {
  return value.empty() ? std::string(placeholder) : value;
}

// Origin and destination keep the station placeholder when the service has no stations; the
// percentage is always the service's number, 0 included.
HeaderValues trainValues(const Service& s, const DocumentOptions& o) {
  HeaderValues v = templateValues();
  v.train = s.trainNumber;
  if (const Station* from = s.origin()) {
    v.origin = titleCase(from->name);
    v.originPlace = from->namePlace;
  }
  if (const Station* to = s.destination()) {
    v.destination = titleCase(to->name);
    v.destinationPlace = to->namePlace;
  }
  v.speedClass = orPlaceholder(o.speedClass, card::kSpeedClassPlaceholder);
  v.percent = std::to_string(s.brakedMassPercent);
  v.classification = orPlaceholder(o.classification, card::kClassPlaceholder);
  v.mass = orPlaceholder(o.brakedMassTonnes, card::kMassPlaceholder);
  return v;
}

// The lines of the header and classification boxes but the title, which each sheet numbers.
struct Boxes {
  std::string train, destination, classification;
};

// Each cell goes through fit with its width and a label, and the origin and destination also carry
// their name's source place. The destination line's first cell is a rule fill as wide as the train
// cell, under the train number.
Boxes boxes(const HeaderValues& v, CellFitter& fit) {
  const auto& w = card::kHeaderCells;
  Boxes b;
  b.train = tableRow<3>(
      card::kHeaderIndent,
      {fit.fit(std::string(card::kTrainLead) + centred(v.train, card::kTrainWidth), w[0],
               "the train number"),
       fit.fit(std::string(card::kOriginLead) + v.origin, w[1], "the origin", v.originPlace),
       fit.fit(
           std::string(card::kSpeedClassLead) + v.speedClass + std::string(card::kSpeedClassTail),
           w[2], "the speed class")});
  b.destination = tableRow<3>(
      card::kHeaderIndent,
      {std::string(w[0], card::kHeaderRuleFill),
       fit.fit(std::string(card::kDestinationLead) + v.destination, w[1], "the destination",
               v.destinationPlace),
       fit.fit(std::string(card::kPercentLead) + rightAligned(v.percent, card::kPercentWidth) +
                   std::string(card::kPercentTail),
               w[2], "the braked-mass percentage")});
  b.classification =
      tableRow<3>(card::kHeaderIndent,
                  {fit.fit(std::string(card::kClassLead) + v.classification, card::kClassWidth,
                           "the classification"),
                   std::string(card::kClassGap, ' '),
                   fit.fit(std::string(card::kMassLead) + v.mass + std::string(card::kMassTail),
                           card::kClassWidth, "the braked mass")});
  return b;
}

// Sheet 2 of 3 gives kTitleLead followed by "2/3", padded with spaces to the middle cell's width,
// or cut to it when longer.
std::string titleLine(size_t sheet, size_t sheets) {
  const auto& w = card::kHeaderCells;
  std::string title(card::kTitleLead);
  title += std::to_string(sheet) + "/" + std::to_string(sheets);
  title.resize(std::max(title.size(), w[1]), ' ');
  title.resize(w[1]);  // a title never reaches the bar; a sheet count that would is cut
  return tableRow<3>(card::kHeaderIndent, {std::string(w[0], ' '), title, std::string(w[2], ' ')});
}

// Writes the header and classification boxes, kEmptyBeforeTable empty lines and the table heading,
// then exactly tableRows rows taken from rows[from]. Past the end of rows, blank rows fill the
// sheet, so a template sheet given no rows is all blank rows.
void appendSheet(std::vector<std::string>& out, const std::string& title, const Boxes& b,
                 const std::vector<std::string>& rows, size_t from, size_t tableRows) {
  for (const std::string& line :
       {std::string(card::kHeaderTop), title, b.train, b.destination,
        std::string(card::kHeaderBottom), std::string(card::kClassTop),
        std::string(card::kClassCaption), b.classification, std::string(card::kClassBottom)}) {
    out.push_back(line);
  }
  out.insert(out.end(), card::kEmptyBeforeTable, "");
  for (const char* line :
       {card::kTableTop, card::kCaptionOne, card::kCaptionTwo, card::kClosingRule}) {
    out.emplace_back(line);
  }
  for (size_t i = 0; i < tableRows; ++i) {
    out.push_back(from + i < rows.size() ? rows[from + i] : std::string(card::kBlankRow));
  }
  out.emplace_back(card::kClosingRule);
}

// The time cell in its four shapes: the origin's departure, a stop's arrival and departure
// (the row's time is the departure, the stop ends at it), a single time (a stop within one
// minute, or a station passed at that time), the destination's arrival; blank without a time.
std::string timeCell(const Service& s, size_t i) {
  const Station& st = s.stations[i];
  if (st.time == 0) return {};
  const std::string time = clockTime(st.time, card::kTimeSeparator);
  // The first station always gets the departure shape and the last the arrival shape, whatever its
  // stop time; a single station counts as the origin.
  if (i == 0) return std::string(card::kDepartureLead, ' ') + time;
  if (i + 1 == s.stations.size()) return std::string(card::kArrivalLead, ' ') + time;
  // The arrival is the departure less the stop time, taken in 64 bits. A departure of 8:15:00 with
  // a 120-second stop gives 8:13 and 8:15. When the two formatted times come out equal, one time
  // shows.
  const std::string arrival = clockTime(int64_t{st.time} - st.stopTime, card::kTimeSeparator);
  if (st.stopTime > 0 && arrival != time) {
    return std::string(card::kStopLead, ' ') + arrival + std::string(card::kStopJoin) + time;
  }
  return std::string(card::kOneTimeLead, ' ') + time;
}

std::string speedCell(std::optional<int32_t> speed) {
  // A position before the first limit change has no limit, and its cell stays blank.
  if (!speed) return {};
  return rightAligned(std::to_string(*speed), card::kSpeedDigits) + " ";
}

std::string kmCell(int32_t position) {
  return rightAligned(kilometres(position), card::kKmDigits);
}

// One row per station, and one per change of the limit between the origin and the
// destination away from a station (a change at a station shows on the station's row), by
// position.
std::vector<std::string> timetableRows(const Service& s, CellFitter& fit) {
  const auto& w = card::kCells;
  struct Row {
    int32_t position;
    std::string line;
  };
  std::vector<Row> rows;
  for (size_t i = 0; i < s.stations.size(); ++i) {
    const Station& st = s.stations[i];
    rows.push_back({st.position,
                    tableRow<7>(card::kIndent,
                                {fit.fit(speedCell(s.limitAt(st.position)), w[card::Limit],
                                         "the limit", st.row),
                                 std::string(w[card::Marked], ' '),
                                 fit.fit(kmCell(st.position), w[card::Km], "the kilometre", st.row),
                                 std::string(w[card::Rs], ' '),
                                 fit.fit(std::string(card::kPlaceLead) + st.name, w[card::Place],
                                         "the station name", st.namePlace),
                                 fit.fit(timeCell(s, i), w[card::Time], "the time", st.row),
                                 std::string(w[card::Rec], ' ')})});
  }
  // from and to come from the same station list, so to is set whenever from is.
  if (const Station* from = s.origin(), *to = s.destination(); from != nullptr) {
    for (const LimitChange& c : s.limits) {
      // Only changes strictly between the origin and the destination get rows of their own.
      if (c.position <= from->position || c.position >= to->position) continue;
      // A change at a station's exact position already shows on that station's row through
      // limitAt.
      const bool atStation =
          std::any_of(s.stations.begin(), s.stations.end(),
                      [&](const Station& st) { return st.position == c.position; });
      if (atStation) continue;
      const std::string km = kilometres(c.position);
      rows.push_back(
          {c.position,
           tableRow<7>(card::kIndent,
                       {fit.fit(speedCell(c.speed), w[card::Limit], "the limit"),
                        std::string(w[card::Marked], ' '),
                        fit.fit(kmCell(c.position), w[card::Km], "the kilometre"),
                        std::string(w[card::Rs], ' '),
                        fit.fit(std::string(card::kPlaceLead) + std::string(card::kKmPoint) + km,
                                w[card::Place], "the kilometre point"),
                        std::string(w[card::Time], ' '), std::string(w[card::Rec], ' ')})});
    }
  }
  // Station rows were pushed first in record order, and the sort is stable, so stations at one
  // position keep that order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& x, const Row& y) { return x.position < y.position; });
  std::vector<std::string> lines;
  for (Row& r : rows) lines.push_back(std::move(r.line));
  return lines;
}

}  // namespace

std::vector<std::string> timetableCardLines(Build& b, const DocumentOptions& options) {
  const Service s = serviceOf(b);
  // One fitter serves the rows and both sets of boxes, so every overflow is reported under this
  // document's name.
  CellFitter fit(b.diags, kDocument);
  const std::vector<std::string> rows = timetableRows(s, fit);
  const Boxes train = boxes(trainValues(s, options), fit);
  const Boxes blank = boxes(templateValues(), fit);

  // The count rounds up, with at least one sheet. No rows still give one sheet of blank rows, and
  // kSheetRows + 1 rows give two sheets.
  const size_t sheets =
      std::max<size_t>(1, (rows.size() + card::kSheetRows - 1) / card::kSheetRows);
  std::vector<std::string> out(card::kEmptyBeforeFirstSheet, "");
  for (size_t k = 0; k < sheets; ++k) {
    // Sheet k takes the rows from k * kSheetRows on and is titled k+1 of the train's sheet count.
    appendSheet(out, titleLine(k + 1, sheets), train, rows, k * card::kSheetRows, card::kSheetRows);
    out.insert(out.end(), card::kEmptyBeforeCut, "");
    const bool last = k + 1 == sheets;
    // The last train sheet ends with the short cut and its spacing, and every sheet before it ends
    // with the long cut.
    out.emplace_back(last ? card::kShortCut : card::kLongCut);
    out.insert(out.end(), last ? card::kEmptyAfterShortCut : card::kEmptyAfterLongCut, "");
  }
  // The template sheets continue the numbering over the new total. With 2 train sheets and 2
  // template sheets, the templates are 3/4 and 4/4 while the train sheets read 1/2 and 2/2.
  const size_t all = sheets + card::kTemplateSheets;
  for (size_t t = sheets + 1; t <= all; ++t) {
    // The template sheets get the placeholder boxes and kTemplateRows blank rows.
    appendSheet(out, titleLine(t, all), blank, {}, 0, card::kTemplateRows);
    // Every template sheet but the last is followed by the spacing between templates, and the last
    // by the closing spacing.
    out.insert(out.end(), t < all ? card::kEmptyBetweenTemplates : card::kEmptyAfterLastSheet, "");
  }
  return out;
}

}  // namespace sc::documents
