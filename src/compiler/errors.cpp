/*
 * Keeps the error and warning tables as constexpr arrays and answers every lookup from them.
 * errorInfo and warningInfo search the arrays linearly, errorMeaning and isRecordable build on
 * errorInfo, and the two Markdown renderers walk the arrays in order, naming each row's raiser and
 * cell rule through raiserName and cellRuleName. cellOfRule turns a position into a cell only for
 * the rules that follow from the position alone.
 */
#include "compiler/errors.h"

#include <algorithm>

#include "model/rules.h"

namespace sc {
namespace {

using R = Raiser;
using C = CellRule;

// Rows ascend by number, as errorTable promises, and 14 and 23 have none. DiagnosticsEngine::fault
// reads recordsPosition to keep or drop a fault's position, and the Stamp raiser marks 1250 and
// 1251, which isRecordable refuses.
constexpr ErrorInfo kErrors[] = {
    {err::RouteTooLong, R::LineReader, false, C::None, "route length above 1000000 m"},
    {err::KmReferenceNotMultiple, R::TrainReader, false, C::None,
     "a kilometre reference's start or end is not a multiple of 50"},
    {err::RepetitionStart, R::LineReader, false, C::None,
     "signal repetition start is not a multiple of 50"},
    {err::RepetitionEnd, R::LineReader, false, C::None,
     "signal repetition end is not a multiple of 50"},
    {err::RepetitionCodes, R::LineReader, false, C::None,
     "signal repetition keyword holds neither \"4\" nor \"9\""},
    {err::IndicationBoardOccupied, R::LineReader, true, C::PointItem,
     "indication board on an occupied cell"},
    {err::ReductionOccupied, R::TrainReader, true, C::ReductionPoint,
     "reduction point on an occupied cell"},
    {err::StationPosition, R::TrainReader, true, C::None,
     "station position is not a multiple of 50"},
    {err::StationLength, R::TrainReader, true, C::None, "station length is not a multiple of 100"},
    {err::StationsReachBoards, R::TrainReader, false, C::None,
     "the stations have reached the indication-board texts"},
    {err::SignalNoPoint, R::PostPass, true, C::RecordedCell,
     "no free cell and no reduction point in the two cells before a signal ahead of a warning "
     "board"},
    {err::BandNotFree, R::PostPass, true, C::RecordedCell,
     "no free cell in a band before a slowdown start"},
    {err::SlowdownNoPoint, R::PostPass, true, C::RecordedCell,
     "no free cell for a point inside or just after a slow slowdown"},
    {err::OutOfRange, R::BothReaders, true, C::None, "position beyond the end of the model"},
    {err::SignalOccupied, R::TrainReader, true, C::PointItem, "signal on an occupied cell"},
    {err::WarningOccupied, R::TrainReader, true, C::WarningBoard,
     "slowdown warning board on an occupied cell"},
    {err::SlowdownStartOccupied, R::TrainReader, true, C::PointItem,
     "slowdown start on an occupied cell"},
    {err::SlowdownEndOccupied, R::TrainReader, true, C::SlowdownEnd,
     "slowdown end on an occupied cell"},
    {err::ApproachOccupied, R::TrainReader, true, C::ApproachCells,
     "one of the four cells before a warning board is occupied"},
    {err::SpeedBoardOccupied, R::LineReader, true, C::PointItem, "speed board on an occupied cell"},
    {err::StationsTooClose, R::TrainReader, true, C::None,
     "station starts less than 350 m after the previous one ends"},
    {err::StopCellTooEarly, R::TrainReader, false, C::None,
     "station stop cell would lie at cell 1 or before"},
    {err::PlatformFailure, R::Recovery, false, C::None, "failure while reading the source texts"},
    {err::NoLineDescription, R::LineReader, false, C::None, "no line description file"},
    {err::NoGeneralSection, R::LineReader, false, C::None,
     "no \"[generale]\" in the line description"},
    {err::BadCurve, R::LineReader, false, C::None,
     "curve keyword without a digit 1 to 6, or curve beyond metre 1000000"},
    {err::MarkerSlotTaken, R::Stamp, false, C::CellOne, "marker slot already in use"},
    {err::CodeSlotTaken, R::Stamp, false, C::CellOne, "verification code slot already in use"},
};

// Only off-grid sets offByDefault; every other row takes the default false, so offByDefault() puts
// just that name into the default disabled set.
constexpr WarningInfo kWarnings[] = {
    {warn::UnknownKeyword, "a row whose keyword matches no rule of its reader is passed over"},
    {warn::UnknownSection, "a section header that the text does not have"},
    {warn::AfterEnd, "rows after \"[fine]\", which are still read"},
    {warn::NonAscending,
     "positions that do not ascend (curves, gradients, speed rows, stations, signals)"},
    {warn::RepeatedLength, "a second length row, which makes the cells anew"},
    {warn::Utf8, "a text field whose bytes form UTF-8, while the texts are Windows-1252"},
    {warn::CutName,
     "a name or value longer than its cell on the timetable card or the slowdown order, which "
     "is cut at the cell"},
    {warn::ValueCount,
     "a row with more values than its kind takes, or fewer: its reading runs on into the next "
     "line"},
    {warn::TextAfterNumber, "text after a number in its field (`42 km`): the number is read alone"},
    {warn::HiddenKeyword,
     "a keyword found inside a longer word, in a line that starts like a comment (`;`, `#`, "
     "`//`) or in a section header that does not exist: the line is read as that row"},
    {warn::StoredValue,
     "a value its field cannot hold as written (a speed beyond a step, negative or not a "
     "multiple of 5; hours, minutes or seconds out of range): what is stored instead"},
    {warn::BeyondLength, "a position beyond the line's length, inside the model's 7000 m tail"},
    {warn::MissingRow, "a general row that is missing: its record keeps 0"},
    {warn::StationTimes,
     "station times that go backwards along the line, or an arrival before the departure from "
     "the previous stop"},
    {warn::OffGrid,
     "a speed row or a signal whose position is not a multiple of 50 m: it takes effect at its "
     "cell (off by default: the built-in scenario has such rows)",
     true},
};

}  // namespace

// Returns the formula as the Markdown table prints it; None, and any value outside the
// enumerators, fall through to "-".
const char* cellRuleName(CellRule c) {
  switch (c) {
    case C::PointItem:
      return "p / 50 + 1";
    case C::WarningBoard:
      return "(p - 1200) / 50 + 1";
    case C::SlowdownEnd:
      return "(p + length) / 50 + 1";
    case C::ApproachCells:
      return "(p - 1200) / 50 and the three before";
    case C::ReductionPoint:
      return "p / 50";
    case C::RecordedCell:
      return "position / 50";
    case C::CellOne:
      return "cell 1";
    case C::Stretch:
      return "from p / 50 on, up to the next row";
    case C::MountainCells:
      return "inizio / 50 to fine / 50 - 1";
    case C::StationStop:
      return "end / 50 - 1";
    case C::None:
      break;
  }
  return "-";
}

// Only rules whose cell follows from p alone get one: PointItem through pointCell, and the three
// whose first cell is p / 50 through boundaryCell. Every other rule, WarningBoard and SlowdownEnd
// included, gives none.
std::optional<int64_t> cellOfRule(CellRule c, int64_t p) {
  switch (c) {
    case C::PointItem:
      return pointCell(static_cast<double>(p));
    case C::ReductionPoint:
    case C::Stretch:
    case C::MountainCells:
      return boundaryCell(static_cast<double>(p));
    default:
      return std::nullopt;
  }
}

std::span<const ErrorInfo> errorTable() {
  return kErrors;
}

// Linear search; the first row with the number, or nullptr for 14, 23 and any number off the
// table.
const ErrorInfo* errorInfo(int32_t number) {
  auto it = std::find_if(std::begin(kErrors), std::end(kErrors),
                         [number](const ErrorInfo& e) { return e.number == number; });
  return it == std::end(kErrors) ? nullptr : &*it;
}

const char* errorMeaning(int32_t number) {
  // 0 has no table row, so without this test it would read "unknown error".
  if (number == err::None) return "no error";
  const ErrorInfo* e = errorInfo(number);
  return e ? e->meaning : "unknown error";
}

// False off the table and for the stamp's 1250 and 1251; true for every other row, 101 to 103
// included.
bool isRecordable(int32_t number) {
  const ErrorInfo* e = errorInfo(number);
  return e != nullptr && e->raiser != Raiser::Stamp;
}

const char* raiserName(Raiser r) {
  switch (r) {
    case R::LineReader:
      return "line reader";
    case R::TrainReader:
      return "train reader";
    case R::BothReaders:
      return "line or train reader";
    case R::PostPass:
      return "post-pass";
    case R::Recovery:
      return "recovery handler";
    case R::Stamp:
      return "stamp (shown as \" Errore n. \")";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

// The decimal number after "E": 16 gives "E16", 1250 gives "E1250".
std::string errorCode(int32_t number) {
  return "E" + std::to_string(number);
}

// The -W name after "W-": "utf8" gives "W-utf8".
std::string warningCode(std::string_view name) {
  return "W-" + std::string(name);
}

// Header and separator rows first, then one row per entry in table order; the row for 16 lists
// E16, train reader, its meaning, yes and p / 50 + 1.
std::string errorTableMarkdown() {
  std::string out =
      "| Number | Code | Raised by | Meaning | Position | Cell |\n|---|---|---|---|---|---|\n";
  for (const ErrorInfo& e : kErrors) {
    out += "| " + std::to_string(e.number) + " | `" + errorCode(e.number) + "` | " +
           raiserName(e.raiser) + " | " + e.meaning + " | " + (e.recordsPosition ? "yes" : "no") +
           " | " + cellRuleName(e.cell) + " |\n";
  }
  return out;
}

// One row per warning, its option written as -W and the name; offByDefault is not shown.
std::string warningTableMarkdown() {
  std::string out = "| Option | Code | Warns about |\n|---|---|---|\n";
  for (const WarningInfo& w : kWarnings) {
    out +=
        std::string("| `-W") + w.name + "` | `" + warningCode(w.name) + "` | " + w.meaning + " |\n";
  }
  return out;
}

std::span<const WarningInfo> warningTable() {
  return kWarnings;
}

// Whole, case-sensitive match; the first matching row or nullptr, so a name given with its -W or
// -Wno- prefix matches nothing.
const WarningInfo* warningInfo(std::string_view name) {
  for (const WarningInfo& w : kWarnings) {
    if (name == w.name) return &w;
  }
  return nullptr;
}

}  // namespace sc
