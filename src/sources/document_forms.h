// The forms of the driver's documents: every fixed line, width, bar position, placeholder and
// gap of the timetable card, the slowdown order and the notes. The built-in texts and the
// documents made for any scenario (documents/) both take them from here.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace sc::forms {

// --- ruled tables ---------------------------------------------------------------------------

// A table line is `indent` spaces, a bar, then each cell followed by its bar.
template <size_t N>
constexpr size_t tableLineLength(size_t indent, const std::array<size_t, N>& cells) {
  size_t n = indent + 1;
  for (size_t w : cells) n += w + 1;
  return n;
}

// Where the bars of such a line stand, counting from 0.
template <size_t N>
constexpr std::array<size_t, N + 1> barPositions(size_t indent,
                                                 const std::array<size_t, N>& cells) {
  std::array<size_t, N + 1> bars{};
  bars[0] = indent;
  for (size_t i = 0; i < N; ++i) bars[i + 1] = bars[i] + cells[i] + 1;
  return bars;
}

// The table line whose cells are all `fill` (a blank row, a rule), with its closing NUL.
template <size_t Length, size_t N>
constexpr std::array<char, Length + 1> tableLine(size_t indent, const std::array<size_t, N>& cells,
                                                 char fill) {
  std::array<char, Length + 1> line{};
  size_t at = 0;
  for (; at < indent; ++at) line[at] = ' ';
  line[at++] = '|';
  for (size_t w : cells) {
    for (size_t i = 0; i < w; ++i) line[at++] = fill;
    line[at++] = '|';
  }
  line[at] = '\0';
  return line;
}

// A line of one character repeated, with its closing NUL.
template <size_t Length>
constexpr std::array<char, Length + 1> repeated(char c) {
  std::array<char, Length + 1> line{};
  for (size_t i = 0; i < Length; ++i) line[i] = c;
  line[Length] = '\0';
  return line;
}

// Whether a line is a line of the table: its length, and its bars at those places alone.
template <size_t N>
constexpr bool isTableLine(std::string_view line, size_t indent,
                           const std::array<size_t, N>& cells) {
  if (line.size() != tableLineLength(indent, cells)) return false;
  const auto bars = barPositions(indent, cells);
  size_t next = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const bool bar = next <= N && bars[next] == i;
    if ((line[i] == '|') != bar) return false;
    if (bar) ++next;
  }
  return next == N + 1;
}

// --- the timetable card ---------------------------------------------------------------------

namespace card {

// The timetable: seven cells, Vel. Lim., Vel. Marc., Progr Km, No Rs, the place, Orario, Rec.
inline constexpr size_t kIndent = 1;
inline constexpr std::array<size_t, 7> kCells{5, 5, 10, 5, 28, 16, 5};
enum Cell : size_t { Limit, Marked, Km, Rs, Place, Time, Rec };
inline constexpr size_t kLineLength = tableLineLength(kIndent, kCells);  // 83

inline constexpr auto kBlankRowText = tableLine<kLineLength>(kIndent, kCells, ' ');
inline constexpr const char* kBlankRow = kBlankRowText.data();
// Under the captions, and closing every table.
inline constexpr auto kClosingRuleText = tableLine<kLineLength>(kIndent, kCells, '_');
inline constexpr const char* kClosingRule = kClosingRuleText.data();
inline constexpr const char* kTableTop =
    "  ________________________________________________________________________________";
inline constexpr const char* kCaptionOne =
    " | Vel.| Vel.| Progr Km |  No |   Localita' di  Servizio   |     Orario     | Rec |";
inline constexpr const char* kCaptionTwo =
    " | Lim.|Marc.|          |  Rs |                            |                |     |";
static_assert(isTableLine(kCaptionOne, kIndent, kCells));
static_assert(isTableLine(kCaptionTwo, kIndent, kCells));
static_assert(std::string_view(kTableTop).size() == kLineLength - 1);

// Rows a table holds: on a sheet of the train's rows, and on a blank template sheet.
inline constexpr size_t kSheetRows = 39;
inline constexpr size_t kTemplateRows = 31;
inline constexpr size_t kTemplateSheets = 2;

// The cells of a row. A speed: right-aligned in 4, one space after. The kilometre with three
// decimals: right-aligned in 8, two spaces after. The place: one space before. Rec: one space
// each side.
inline constexpr size_t kSpeedDigits = 4;
inline constexpr size_t kKmDigits = 8;
inline constexpr std::string_view kPlaceLead = " ";
inline constexpr std::string_view kKmPoint = "Km ";  // a point named by its kilometre
// The four shapes of the time: departure from the origin, a stop with one time, a stop with
// arrival and departure, arrival at the destination. Each is lead, time(s), padded to the cell.
inline constexpr size_t kDepartureLead = 9;
inline constexpr size_t kOneTimeLead = 6;
inline constexpr size_t kStopLead = 1;
inline constexpr std::string_view kStopJoin = " - ";
inline constexpr size_t kArrivalLead = 1;
inline constexpr char kTimeSeparator = '.';  // 12.41

// Between the sheets: the cut lines after the train's sheets (a long one between two of them,
// a short one after the last) and the empty lines around them.
inline constexpr auto kLongCutText = repeated<81>('.');
inline constexpr const char* kLongCut = kLongCutText.data();
inline constexpr auto kShortCutText = repeated<72>('.');
inline constexpr const char* kShortCut = kShortCutText.data();
inline constexpr size_t kEmptyBeforeFirstSheet = 2;
inline constexpr size_t kEmptyBeforeCut = 2;
inline constexpr size_t kEmptyAfterLongCut = 2;
inline constexpr size_t kEmptyAfterShortCut = 1;
inline constexpr size_t kEmptyBetweenTemplates = 4;
inline constexpr size_t kEmptyAfterLastSheet = 2;
inline constexpr size_t kEmptyBeforeTable = 1;  // between the classification box and the table

// The header box: title, train number, origin and destination, speed class and braked-mass
// percentage, in three cells.
inline constexpr size_t kHeaderIndent = 1;
inline constexpr std::array<size_t, 3> kHeaderCells{19, 45, 14};
inline constexpr const char* kHeaderTop =
    "  ___________________                                               ______________";
inline constexpr const char* kHeaderBottom =
    "                                                                   |______________|";
inline constexpr std::string_view kTitleLead = "                    SCHEDA ";  // then k/n
inline constexpr std::string_view kTrainLead = "   TRENO n.";
inline constexpr size_t kTrainWidth = 5;  // the number, centred
// Origin and destination stand left-aligned after their leads, up to the cell's bar.
inline constexpr std::string_view kOriginLead = "                   da: ";
inline constexpr std::string_view kDestinationLead = "                    a: ";
inline constexpr std::string_view kSpeedClassLead = "    V";
inline constexpr std::string_view kSpeedClassTail = " C";
inline constexpr std::string_view kPercentLead = "     ";
inline constexpr size_t kPercentWidth = 3;  // right-aligned
inline constexpr std::string_view kPercentTail = "%";
inline constexpr char kHeaderRuleFill = '_';  // the first cell of the destination line

// The classification box: the train's category and its braked mass in tonnes.
inline constexpr const char* kClassTop = "  ___________________                ___________________";
inline constexpr const char* kClassCaption =
    " |  CLASSIFICAZIONE  |              |  MASSA BLOCCATA   |       ";
inline constexpr const char* kClassBottom =
    " |___________________|              |___________________|";
inline constexpr size_t kClassWidth = 19;  // each of the two cells
inline constexpr size_t kClassGap = 14;    // between them
inline constexpr std::string_view kClassLead = "        ";
inline constexpr std::string_view kMassLead = "      ";
inline constexpr std::string_view kMassTail = "T";

// What a template sheet, or a sheet whose value the texts do not give, shows instead.
inline constexpr std::string_view kTrainPlaceholder = "xxxxx";
inline constexpr std::string_view kStationPlaceholder = "xxxxxx";
inline constexpr std::string_view kSpeedClassPlaceholder = "xxx";
inline constexpr std::string_view kPercentPlaceholder = "xxx";
inline constexpr std::string_view kClassPlaceholder = "xxx";
inline constexpr std::string_view kMassPlaceholder = "xxx";

}  // namespace card

// --- the slowdown order ---------------------------------------------------------------------

namespace order {

inline constexpr const char* kFormNumber = "                               Modulo M. 3";
inline constexpr const char* kTitle = "                           ORDINE DI RALLENTAMENTO";
inline constexpr const char* kTopRule =
    " ________________________________________________________________________________";
inline constexpr std::string_view kLineLead = "  Linea  ";  // then "FIRST - LAST"
inline constexpr std::string_view kNamesJoin = " - ";
inline constexpr std::string_view kOrderLead = "  Si ordina al macchinista del treno  ";
inline constexpr std::string_view kOrderTail = "  di effettuare i seguenti rallentamenti";

// The table: N., the stations, the kilometre post, the speed, the length, the prescriptions.
inline constexpr size_t kIndent = 1;
inline constexpr std::array<size_t, 6> kCells{3, 28, 12, 10, 9, 12};
enum Cell : size_t { Number, Stations, Km, Speed, Length, Prescriptions };
inline constexpr size_t kLineLength = tableLineLength(kIndent, kCells);  // 82

inline constexpr const char* kTableTop =
    "  _______________________________________________________________________________";
inline constexpr const char* kCaptions[] = {
    " |   |                            |Inizio dopo |          |         |            |",
    " | N.|      FRA LE STAZIONI       | il cippo   | Velocita'|Lunghezza|Prescrizioni|",
    " |   |   (o nelle Stazioni di)    |chilometrico|          |   metri | specifiche |",
};
static_assert(isTableLine(kCaptions[0], kIndent, kCells));
static_assert(isTableLine(kCaptions[1], kIndent, kCells));
static_assert(isTableLine(kCaptions[2], kIndent, kCells));
inline constexpr auto kRuleText = tableLine<kLineLength>(kIndent, kCells, '_');
inline constexpr const char* kRule = kRuleText.data();  // under the captions, and closing
inline constexpr auto kBlankRowText = tableLine<kLineLength>(kIndent, kCells, ' ');
inline constexpr const char* kBlankRow = kBlankRowText.data();
inline constexpr size_t kRows = 24;  // rows the table holds at least

// The cells of a row: each value right-aligned in its digits, then padded to the cell.
inline constexpr size_t kNumberDigits = 2;  // " 1 "
inline constexpr std::string_view kStationsLead = " ";
inline constexpr size_t kKmDigits = 7;      // "    180     "
inline constexpr size_t kSpeedDigits = 6;   // "    40    "
inline constexpr size_t kLengthDigits = 6;  // "   200   "
inline constexpr std::string_view kNoPrescription = "   -----    ";

inline constexpr const char* kNotesHeading = "              Prescrizioni specifiche";
inline constexpr const char* kNotes[] = {
    " A - Da rispettare con tutto il treno (per i treni viaggiatori)",
    " B - Interessa anche la stazione di ......",
    " D - Rallentamneto N. ... e N. ...  sono contigui",
    " C - Da rispettare dalle ore ....  alle ore ..... di tutti",
    "     i giorni esclusi i seguenti:.........",
};

}  // namespace order

// --- the notes ------------------------------------------------------------------------------

namespace notes {

// The title names the train and its end points, ending with one space; the route line gives
// the stretch in parentheses; the clock line says when the simulation starts, and how late the
// train leaves the origin when it does; the greeting closes.
inline constexpr std::string_view kTitleLead = "Treno ";
inline constexpr std::string_view kTitleFrom = " da ";
inline constexpr std::string_view kTitleTo = " a ";
inline constexpr std::string_view kTitleTail = " ";
inline constexpr std::string_view kRouteLead = "(Simulazione della tratta ";
inline constexpr std::string_view kRouteJoin = " - ";
inline constexpr std::string_view kRouteTail = ").";
inline constexpr std::string_view kClockLead = "La simulazione inizia alle ore ";
inline constexpr std::string_view kClockTail = ".";
inline constexpr char kClockSeparator = '.';
inline constexpr std::string_view kLateLead = "Il treno parte da ";  // as the built-in notes
inline constexpr std::string_view kLateMiddle = " con un ritardo di ";
inline constexpr std::string_view kLateTail = " minuti.";
inline constexpr const char* kGreeting = "Buon divertimento";

}  // namespace notes

}  // namespace sc::forms
