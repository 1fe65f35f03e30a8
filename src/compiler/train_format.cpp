/*
 * Describes the train description's text format as constant tables: the section headers, each row
 * kind's keyword and recognition test, and, for each of a row's values, its range, width, codes
 * and where it lands in the records or track cells. Each row refers to the value table, code
 * tables and error list defined above it. kRows, kTried, the keyword list and the header list are
 * then built into one TrainFormat that trainFormat() returns. The train reader uses the keywords
 * and headers for its row watch and tries the rows' tests in kTried's order. It passes each row's
 * value count, and whether its last value is text, to its row rule, and warns about
 * General-section rows it never met.
 */
#include "compiler/train_format.h"

#include <limits>

#include "model/packing.h"
#include "model/rules.h"

namespace sc::format {
namespace {

// The sections must stand in TrainSection order, which the static_assert below checks. Of these
// headers the reader itself only searches for the General one, and nothing is read as a row before
// it is found.
constexpr std::array<SectionFormat<TrainSection>, 8> kSections{{
    {TrainSection::General, "[generale]"},
    {TrainSection::Adhesion, "[aderenze]"},
    {TrainSection::Speeds, "[vel_limite]"},
    {TrainSection::Stations, "[stazioni]"},
    {TrainSection::Slowdowns, "[rallentamenti]"},
    {TrainSection::Signals, "[segnali]"},
    {TrainSection::Codes, "[codici]"},
    {TrainSection::End, "[fine]"},
}};

// Each row kind has a single spelling. All of them are gathered into kKeywords, the list the
// reader's row watch compares fields against. Recognition itself goes by each row's test, not by
// these spellings.
constexpr const char* kCoachCount[] = {"numero vetture"};
constexpr const char* kBrakedMass[] = {"percentuale massa frenata"};
constexpr const char* kSand[] = {"sabbia"};
constexpr const char* kClock[] = {"orologio"};
constexpr const char* kAdhesion[] = {"aderenza"};
constexpr const char* kSpeed[] = {"velocita"};
constexpr const char* kStation[] = {"stazione"};
constexpr const char* kSlowdown[] = {"rallentamento"};
constexpr const char* kSignal[] = {"segnale"};
constexpr const char* kReduction[] = {"abbattimento"};

// The step kMetresPerCell matches the reader's StationPosition check: a station at 1225 m stops
// the reading, because 1225 % 50 is not 0.
constexpr Range kGridMetresForStations{0, std::numeric_limits<int32_t>::max(), kMetresPerCell};

using C = CellRule;
using W = Width;
using Rec = ScenarioRecord;
using Cell = TrackCell;

// The int32 bound only limits the type. The reader's rangeTest compares positions against the
// line, with kRowRangeMargin for stretches and point items.
constexpr Range kMetres{0, std::numeric_limits<int32_t>::max()};
constexpr Range kCount{0, std::numeric_limits<int32_t>::max()};
// Shared by every row position except the station's, whose range test uses kStationRangeMargin
// instead.
constexpr const char* kOnTheLine =
    "up to the line's length (the range test allows the model's tail)";
constexpr const char* kAsRead = "stored as read";
// The seconds reuse kMinutes, since both run from 0 to 59. The reader passes the numbers to
// watchClock and stores them whatever they are.
constexpr Range kHours{0, 23};
constexpr Range kMinutes{0, 59};

// The reader writes this through b.records.coachCount(), which this target names as the train
// record's position field.
constexpr ValueFormat kCoachCountValues[] = {
    {.name = "coachCount",
     .range = kCount,
     .target = intoRecord(kRecordTrain, &Rec::position, kAsRead),
     .meaning = "the number of coaches of the train"}};
// The reader writes this through b.records.brakedMassPercent(), which this target names as the
// train record's start field.
constexpr ValueFormat kBrakedMassValues[] = {
    {.name = "brakedMassPercent",
     .unit = "%",
     .range = kCount,
     .target = intoRecord(kRecordTrain, &Rec::start, kAsRead),
     .meaning = "the braked-mass percentage of the train"}};
// The reader reads this with readInt16, the same width it stores.
constexpr ValueFormat kSandValues[] = {
    {.name = "sand",
     .read = W::Int16,
     .stored = W::Int16,
     .range = {0, std::numeric_limits<int16_t>::max()},
     .target = intoRecord(kRecordService, &Rec::groupA1, kAsRead),
     .meaning = "the sand quantity"}};
// The clock's three numbers may stand apart by blanks instead of commas.
constexpr ValueFormat kClockValues[] = {
    {.name = "clockHours",
     .unit = "h",
     .read = W::Int16,
     .stored = W::Int16,
     .range = kHours,
     .target = intoRecord(kRecordService, &Rec::groupB1, kAsRead),
     .meaning = "the hour of the start clock"},
    {.name = "clockMinutes",
     .unit = "min",
     .read = W::Int16,
     .stored = W::Int16,
     .range = kMinutes,
     .target = intoRecord(kRecordService, &Rec::groupB2, kAsRead),
     .meaning = "its minutes"},
    {.name = "clockSeconds",
     .unit = "s",
     .read = W::Int16,
     .stored = W::Int16,
     .range = kMinutes,
     .target = intoRecord(kRecordService, &Rec::groupB3, kAsRead),
     .meaning = "its seconds"}};

// The reader writes the previous row's value into each cell from its cursor up to p / 50, then
// takes this row's value as the running one. With rows at 0 m (80) and 1000 m (60), the first row
// writes nothing, and the second writes 80 into cells 0 to 19. The reading's end then fills 60
// from cell 20 onward.
constexpr const char* kStretchStart = "the value holds from cell p / 50 up to the next row's";
// Position comes first and is read before the adhesion. If the first row stands at 500 m, cells 0
// to 9 get the running value 0.
constexpr ValueFormat kAdhesionValues[] = {
    {.name = "position",
     .unit = "m",
     .range = kMetres,
     .rangeNote = kOnTheLine,
     .target = {Into::Reading, 0, "", kStretchStart},
     .meaning = "where the adhesion begins"},
    {.name = "adhesion",
     .stored = W::UInt8,
     .range = {0, 255},
     .target = intoCell(&Cell::adhesion, "low 8 bits"),
     .meaning = "the adhesion value; the cells before the first row hold 0"}};
// The upper bound of 255 × kSpeedUnit keeps the stored step within 8 bits. For example, 120 km/h
// is stored as 24.
constexpr ValueFormat kSpeedValues[] = {
    {.name = "position",
     .unit = "m",
     .range = kMetres,
     .rangeNote = kOnTheLine,
     .target = {Into::Reading, 0, "", kStretchStart},
     .meaning = "where the speed limit begins"},
    {.name = "speed",
     .unit = "km/h",
     .stored = W::UInt8,
     .range = {0, 255 * packing::kSpeedUnit, packing::kSpeedUnit},
     .target = intoCell(&Cell::speedStep, "speed / 5, rounded half to even, low 8 bits"),
     .meaning = "the train's line speed limit; the cells before the first row hold 0"}};

// These texts describe what stationArea, stationHasExtendEnd, stationHasStop and
// stationHasApproachCodes do with the kind when the reader calls them. For a centred kind,
// position 10000 and length 400, the area is 9800 to 10200, or 9800 to 10250 with extendEnd. For a
// kind in the back range it is 9600 to 10150.
constexpr CodeMeaning kStationKindCodes[] = {
    {0, kStationKindBackFirst - 1,
     "the area is centred on the position (half the length each side, 50 m more at the end with "
     "`extendEnd`); a stop cell and approach codes"},
    {kStationKindBackFirst, kStationKindBackLast,
     "the area runs from position - length to position + 150; `extendEnd` is cleared; a stop "
     "cell, no approach codes"},
    {kStationKindBothFirst, kStationKindBothLast,
     "the area runs from position - length to position + length; `extendEnd` is cleared; a stop "
     "cell and approach codes"},
    {kStationKindBothLast + 1, kStationKindWithoutStop - 1, "as 0 to 4"},
    {kStationKindWithoutStop, 255,
     "the area is centred as for 0 to 4; no stop cell and no approach codes"},
};
// setStationArea clears extendEnd before computing the area when the kind has none. At the first
// station it clears extendEnd only after the area is computed, so the area still has its 50 m.
constexpr CodeMeaning kExtendEndCodes[] = {
    {0, 0, "the area ends where its kind puts it"},
    {1, 255,
     "the area ends 50 m further (centred kinds only); cleared for kinds 5 to 8 and, once its "
     "area is made, at the first station"},
};
constexpr CodeMeaning kStopTimeCodes[] = {
    {0, 0, "the service does not stop here"},
    {1, 255, "the service stops here"},
};
// For example, 8, 30 and 15 give (8 × 60 + 30) × 60 + 15 = 30615. The reader computes this in 64
// bits and then fits it into int32.
constexpr const char* kStationTime = "scheduledTime = (hours × 60 + minutes) × 60 + seconds";
constexpr const char* kStoredNoMeaning =
    "the compiler stores it and gives it no meaning of its own";
// The order here is the reader's order of reads: position, kind, length, then readStationValues.
// The reader places clock warnings at values 13 to 15, which are hours, minutes and seconds in
// this list. The name must stay last, because rowRule is told that the row ends in text.
constexpr ValueFormat kStationValues[] = {
    {.name = "position",
     .unit = "m",
     .range = kGridMetresForStations,
     .rangeNote = "up to the line's length (the range test allows the model's tail less 800 m)",
     .target = intoStation(&Rec::position, kAsRead),
     .meaning = "where the station stands"},
    {.name = "stationKind",
     .read = W::UInt8,
     .stored = W::UInt8,
     .range = {0, 255},
     .codes = kStationKindCodes,
     .target = intoStation(&Rec::stationKind, kAsRead),
     .meaning = "the station kind"},
    {.name = "length",
     .unit = "m",
     .range = {0, std::numeric_limits<int32_t>::max(), kStationLengthUnit},
     .target = {Into::Reading, 0, "", "makes the area's `start` and `end`; not stored"},
     .meaning = "the station's length"},
    {.name = "flagA",
     .read = W::UInt8,
     .stored = W::UInt8,
     .range = {0, 255},
     .target = intoStation(&Rec::flagA, kAsRead),
     .meaning = kStoredNoMeaning},
    {.name = "flagB",
     .read = W::UInt8,
     .stored = W::UInt8,
     .range = {0, 255},
     .target = intoStation(&Rec::flagB,
                           "stored as read; cleared for a station shorter than 600 m and at the "
                           "first station"),
     .meaning = kStoredNoMeaning},
    {.name = "extendEnd",
     .read = W::UInt8,
     .stored = W::UInt8,
     .range = {0, 255},
     .codes = kExtendEndCodes,
     .target = intoStation(&Rec::extendEnd, kAsRead),
     .meaning = "whether the area runs on 50 m beyond its end"},
    {.name = "groupA1",
     .read = W::Int16,
     .stored = W::Int16,
     .range = {std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()},
     .target = intoStation(&Rec::groupA1, kAsRead),
     .meaning = kStoredNoMeaning},
    {.name = "groupA2",
     .read = W::Int16,
     .stored = W::Int16,
     .range = {std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()},
     .target = intoStation(&Rec::groupA2, kAsRead),
     .meaning = kStoredNoMeaning},
    {.name = "groupA3",
     .read = W::UInt8,
     .stored = W::UInt8,
     .range = {0, 255},
     .target = intoStation(&Rec::groupA3, kAsRead),
     .meaning = kStoredNoMeaning},
    {.name = "groupB1",
     .read = W::Int16,
     .stored = W::Int16,
     .range = {std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()},
     .target = intoStation(&Rec::groupB1, kAsRead),
     .meaning = kStoredNoMeaning},
    {.name = "groupB2",
     .read = W::Int16,
     .stored = W::Int16,
     .range = {std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()},
     .target = intoStation(&Rec::groupB2, kAsRead),
     .meaning = kStoredNoMeaning},
    {.name = "groupB3",
     .read = W::Int16,
     .stored = W::Int16,
     .range = {std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()},
     .target = intoStation(&Rec::groupB3, kAsRead),
     .meaning = kStoredNoMeaning},
    {.name = "stopTime",
     .read = W::UInt8,
     .stored = W::UInt8,
     .range = {0, 255},
     .codes = kStopTimeCodes,
     .target = intoStation(&Rec::stopTime, kAsRead),
     .meaning = "the stop; the built-in texts give 30 to 60 at intermediate stops and 1 at the "
                "first station"},
    {.name = "hours",
     .unit = "h",
     .range = kHours,
     .target = intoStation(&Rec::scheduledTime, kStationTime),
     .meaning = "the station's time of day; 0, 0, 0 where the service neither stops nor ends"},
    {.name = "minutes",
     .unit = "min",
     .range = kMinutes,
     .target = intoStation(&Rec::scheduledTime, kStationTime),
     .meaning = "its minutes"},
    {.name = "seconds",
     .unit = "s",
     .range = kMinutes,
     .target = intoStation(&Rec::scheduledTime, kStationTime),
     .meaning = "its seconds"},
    {.name = "name",
     .kind = ValueKind::Text,
     .read = W::Text,
     .stored = W::Text,
     .rangeNote = "runs to the line end; no comma; blanks around it are dropped",
     .target = intoStation(&Rec::text, kAsRead),
     .meaning = "the station's name"},
};

// Any value other than 0, negative ones included, asks for the approach cells.
constexpr CodeMeaning kApproachFlagCodes[] = {
    {0, 0, "no approach cells"},
    {1, std::numeric_limits<int32_t>::max(),
     "four `CellSlowdownApproach` cells just before the warning board (`value1` 1 to 4 from the "
     "board back); none when x is 1500 or less"},
    {std::numeric_limits<int32_t>::min(), -1, "as for 1 or more"},
};
// As with f_ta, only 0 leaves value2 alone.
constexpr CodeMeaning kSpeedValueCodes[] = {
    {0, 0, "`value2` of the slowdown's cells is left as it is"},
    {1, std::numeric_limits<int32_t>::max(),
     "`value2` of the end, start and warning cells := d_v, and of the approach cells 1 to 4"},
    {std::numeric_limits<int32_t>::min(), -1, "as for 1 or more"},
};
// The reader reads these six numbers in this order and passes them to memo_rallentamento. It keeps
// x, v and l for the row list only when placing succeeds. With x = 3000 and l = 600, the warning
// board is at cell 37, the start at 61 and the end at 73. With x = 1500 there is no warning board.
constexpr ValueFormat kSlowdownValues[] = {
    {.name = "x",
     .unit = "m",
     .range = kMetres,
     .rangeNote = kOnTheLine,
     .target = {Into::Reading, 0, "",
                "start cell x / 50 + 1; warning board at (x - 1200) / 50 + 1 when x is beyond "
                "1500"},
     .meaning = "where the slowdown begins"},
    {.name = "v",
     .unit = "km/h",
     .stored = W::Int16,
     .range = {0, std::numeric_limits<int16_t>::max()},
     .target = intoCell(&Cell::value1, "low 16 bits, in the warning, start and end cells"),
     .meaning = "the slowdown's speed"},
    {.name = "l",
     .unit = "m",
     .range = kMetres,
     .target = {Into::Reading, 0, "", "end cell (x + l) / 50 + 1"},
     .meaning = "the slowdown's length"},
    {.name = "f_tt",
     .stored = W::Int16,
     .range = {std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()},
     .target = intoCell(&Cell::value3, "low 16 bits, in the start and end cells"),
     .meaning = kStoredNoMeaning},
    {.name = "f_ta",
     .codes = kApproachFlagCodes,
     .target = {Into::Reading, 0, "", "whether the approach cells are written"},
     .meaning = "approach cells before the warning board"},
    {.name = "d_v",
     .stored = W::Int16,
     .range = {std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()},
     .codes = kSpeedValueCodes,
     .target = intoCell(&Cell::value2, "low 16 bits, when not 0"),
     .meaning = "a second value of the slowdown's cells"},
};

// Only sx equal to kSignalKindWithTime keeps tempo. Every other kind leaves signalTime at 0.
constexpr CodeMeaning kSignalKindCodes[] = {
    {0, packing::kSignalKindWithTime - 1, "`signalTime` is 0"},
    {packing::kSignalKindWithTime, packing::kSignalKindWithTime,
     "the cell keeps `tempo` in `signalTime`"},
    {packing::kSignalKindWithTime + 1, std::numeric_limits<int32_t>::max(), "`signalTime` is 0"},
};
constexpr CodeMeaning kSignalTimeCodes[] = {
    {0, 0, "no time"},
    {1, packing::kSignalTimeRaised - 1, "raised to 101"},
};
// For sx = 2 and dx = 1, the approach codes are 60 + 10 + 1 to 4, which gives 71 to 74.
constexpr const char* kHeadHow =
    "rapp × 10 + sx × 3 + dx, low 16 bits; the approach codes sx × 30 + dx × 10 + 1 to 4, low 8 "
    "bits, 2, 4, 6 and 8 cells before the signal";
// The ranges in which the packed fields still give each value back (inspect and the
// decompiler read them so): a digit below each of s1 to s3, d1 to d3; dx below 3, so that
// sx × 3 + dx names both; and sx × 30 + dx × 10 + 4 within the approach code's 8 bits.
constexpr Range kDigit{0, 9};
constexpr const char* kSignalCode =
    "a signal code; the compiler packs it and gives it no meaning of its own";
// The reader reads these eleven numbers into an array and passes all but the position to
// memo_segnale in this order. A signal at 2500 m lands in cell 51. rapp is kept below int16 max /
// 10, so rapp × 10 still fits in 16 bits.
constexpr ValueFormat kSignalValues[] = {
    {.name = "posizione",
     .unit = "m",
     .range = kMetres,
     .rangeNote = kOnTheLine,
     .target = {Into::Reading, 0, "", "the signal's cell, p / 50 + 1"},
     .meaning = "where the signal stands"},
    {.name = "sx",
     .stored = W::Int16,
     .range = {0, 7},
     .codes = kSignalKindCodes,
     .target = intoCell(&Cell::value4, kHeadHow),
     .meaning = "the left-hand group's first code"},
    {.name = "s1",
     .stored = W::Int16,
     .range = kDigit,
     .target = intoCell(&Cell::value1, "s1 × 10 + d1"),
     .meaning = kSignalCode},
    {.name = "s2",
     .stored = W::Int16,
     .range = kDigit,
     .target = intoCell(&Cell::value2, "s2 × 10 + d2"),
     .meaning = kSignalCode},
    {.name = "s3",
     .stored = W::Int16,
     .range = kDigit,
     .target = intoCell(&Cell::value3, "s3 × 10 + d3"),
     .meaning = kSignalCode},
    {.name = "rapp",
     .stored = W::Int16,
     .range = {0, std::numeric_limits<int16_t>::max() / 10},
     .target = intoCell(&Cell::value4, kHeadHow),
     .meaning = kSignalCode},
    {.name = "dx",
     .stored = W::Int16,
     .range = {0, 2},
     .target = intoCell(&Cell::value4, kHeadHow),
     .meaning = "the right-hand group's first code"},
    {.name = "d1",
     .stored = W::Int16,
     .range = kDigit,
     .target = intoCell(&Cell::value1, "s1 × 10 + d1"),
     .meaning = kSignalCode},
    {.name = "d2",
     .stored = W::Int16,
     .range = kDigit,
     .target = intoCell(&Cell::value2, "s2 × 10 + d2"),
     .meaning = kSignalCode},
    {.name = "d3",
     .stored = W::Int16,
     .range = kDigit,
     .target = intoCell(&Cell::value3, "s3 × 10 + d3"),
     .meaning = kSignalCode},
    {.name = "tempo",
     .stored = W::UInt8,
     .range = {0, 255},
     .codes = kSignalTimeCodes,
     .target = intoCell(&Cell::signalTime, "low 8 bits, only when sx is 2 (else 0)"),
     .meaning = "a time value of the signal"},
};

// The reader takes this branch on r <= 0, so 0 and every negative value give the kind without a
// value.
constexpr CodeMeaning kReductionCodes[] = {
    {std::numeric_limits<int32_t>::min(), 0, "`CellReductionPointNoValue`, `value1` untouched"},
    {1, std::numeric_limits<int32_t>::max(), "`CellReductionPoint`, `value1` := low 16 bits"},
};
// The cell is p / 50 with no + 1, unlike the signal and slowdown rows, so 2500 m lands in cell 50.
// An occupied cell stops the reading with ReductionOccupied.
constexpr ValueFormat kReductionValues[] = {
    {.name = "position",
     .unit = "m",
     .range = kMetres,
     .rangeNote = kOnTheLine,
     .target = {Into::Reading, 0, "", "the point's cell, p / 50"},
     .meaning = "where the reduction point stands"},
    {.name = "value",
     .stored = W::Int16,
     .range = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int16_t>::max()},
     .codes = kReductionCodes,
     .target = intoCell(&Cell::value1, "low 16 bits, when above 0"),
     .meaning = "the reduction point's value"},
};

constexpr int32_t kStretchErrors[] = {err::OutOfRange};
// These are the faults raised by stationRow and placeStationCells, besides OutOfRange.
// StationsTooClose is raised when this station's start, less kStationGap, lies before the previous
// station's end. StationsReachBoards is raised once the next record index reaches the board texts.
constexpr int32_t kStationErrors[] = {err::OutOfRange,       err::StationPosition,
                                      err::StationLength,    err::StationsTooClose,
                                      err::StopCellTooEarly, err::StationsReachBoards};
// Apart from OutOfRange, these slowdown faults come from memo_rallentamento, whose failure makes
// the reader stop.
constexpr int32_t kSlowdownErrors[] = {
    err::OutOfRange,          err::WarningOccupied,  err::SlowdownStartOccupied,
    err::SlowdownEndOccupied, err::ApproachOccupied, err::BandNotFree,
    err::SlowdownNoPoint};
// Apart from OutOfRange, these signal faults come from memo_segnale, whose failure makes the
// reader stop.
constexpr int32_t kSignalErrors[] = {err::OutOfRange, err::SignalOccupied, err::SignalNoPoint};
// The reduction row's only other fault is raised by reductionRow itself, when the target cell is
// already occupied.
constexpr int32_t kReductionErrors[] = {err::OutOfRange, err::ReductionOccupied};

using S = TrainSection;
using R = TrainRow;
constexpr Compare kText = Compare::Text;

// The rows stand in TrainRow order. The braked-mass test needs both "frenata" and "massa". The
// other rows test one text, the speed test a stem shorter than its keyword. The last stretch row
// fills up to cell lastCell - 3, because the reading's end writes up to lastCell - 2 exclusive.
// The reduction row belongs to the Signals section. Only General rows are reported when missing.
constexpr std::array<TrainFormat::Row, 10> kRows{{
    {.kind = R::CoachCount,
     .spellings = kCoachCount,
     .test = {"vetture", {}, kText},
     .section = S::General,
     .values = kCoachCountValues,
     .what = "the number of coaches",
     .lands = "record 84 `position`",
     .anchor = "train-numero-vetture"},
    {.kind = R::BrakedMass,
     .spellings = kBrakedMass,
     .test = {"frenata", "massa", kText},
     .section = S::General,
     .values = kBrakedMassValues,
     .what = "the braked-mass percentage",
     .lands = "record 84 `start`",
     .anchor = "train-percentuale-massa-frenata"},
    {.kind = R::Sand,
     .spellings = kSand,
     .test = {"sabbia", {}, kText},
     .section = S::General,
     .values = kSandValues,
     .what = "the sand quantity",
     .lands = "record 86 `groupA1`",
     .anchor = "train-sabbia"},
    {.kind = R::Clock,
     .spellings = kClock,
     .test = {"orologio", {}, kText},
     .section = S::General,
     .values = kClockValues,
     .what = "the start clock; its three numbers may stand apart by blanks instead of commas",
     .lands = "record 86 `groupB1`, `groupB2`, `groupB3`",
     .anchor = "train-orologio"},
    {.kind = R::Adhesion,
     .spellings = kAdhesion,
     .test = {"aderenza", {}, kText},
     .section = S::Adhesion,
     .values = kAdhesionValues,
     .what = "the adhesion from a position on, up to the next adhesion row",
     .lands = "`adhesion` of the cells from p / 50 up to the next row's cell; the last row's up "
              "to cell lastCell - 3",
     .cell = C::Stretch,
     .errors = kStretchErrors,
     .anchor = "train-aderenza"},
    {.kind = R::Speed,
     .spellings = kSpeed,
     .test = {"velocit", {}, kText},
     .section = S::Speeds,
     .values = kSpeedValues,
     .what = "the train's line speed limit from a position on, up to the next speed row",
     .lands = "`speedStep` of the cells from p / 50 up to the next row's cell; the last row's up "
              "to cell lastCell - 3",
     .cell = C::Stretch,
     .errors = kStretchErrors,
     .anchor = "train-velocita"},
    {.kind = R::Station,
     .spellings = kStation,
     .test = {"stazione", {}, kText},
     .section = S::Stations,
     .values = kStationValues,
     .what = "a station: its area, its stop and its time",
     .lands = "the next station record (1 upward); a `CellStationStop` at end / 50 - 1 with the "
              "record in `value1`, and approach codes 81 to 84 in the four cells before it",
     .cell = C::StationStop,
     .errors = kStationErrors,
     .anchor = "train-stazione"},
    {.kind = R::Slowdown,
     .spellings = kSlowdown,
     .test = {"rallentamento", {}, kText},
     .section = S::Slowdowns,
     .values = kSlowdownValues,
     .what = "a slowdown: its warning board, start and end, and on request approach cells",
     .lands = "`CellSlowdownWarning` at (x - 1200) / 50 + 1 (x beyond 1500), "
              "`CellSlowdownStart` at x / 50 + 1, `CellSlowdownEnd` at (x + l) / 50 + 1, "
              "`CellSlowdownApproach` in the four cells before the warning board",
     .cell = C::PointItem,
     .errors = kSlowdownErrors,
     .anchor = "train-rallentamento"},
    {.kind = R::Signal,
     .spellings = kSignal,
     .test = {"segnale", {}, kText},
     .section = S::Signals,
     .values = kSignalValues,
     .what = "a signal: a left-hand and a right-hand group of codes and a time",
     .lands = "a `CellSignal` at p / 50 + 1, and approach codes in the cells 2, 4, 6 and 8 "
              "before it",
     .cell = C::PointItem,
     .errors = kSignalErrors,
     .anchor = "train-segnale"},
    {.kind = R::Reduction,
     .spellings = kReduction,
     .test = {"abbattimento", {}, kText},
     .section = S::Signals,
     .values = kReductionValues,
     .what = "a reduction point",
     .lands = "a `CellReductionPoint` or `CellReductionPointNoValue` at p / 50",
     .cell = C::ReductionPoint,
     .errors = kReductionErrors,
     .anchor = "train-abbattimento"},
}};

// The reader applies every test that holds, in this order, and each applied row reads its own
// values. A field that passes two tests therefore consumes both rows' values, and this order
// decides which reads first.
constexpr std::array<TrainRow, 10> kTried{R::BrakedMass, R::CoachCount, R::Speed,  R::Adhesion,
                                          R::Clock,      R::Sand,       R::Signal, R::Slowdown,
                                          R::Reduction,  R::Station};

// The reader and row() depend on these orders, so a reordered table fails to compile rather than
// misreading rows.
static_assert(inKindOrder(kRows) && inSectionOrder(kSections));
// Each row must be tried exactly once, otherwise a row would be applied twice or never.
static_assert(kTried.size() == kRows.size() && triesEachOnce(kTried));

// The array's size is computed from kRows at compile time, so adding a spelling needs no other
// change.
constexpr auto kKeywords = allSpellings<spellingCount(kRows)>(kRows);
constexpr auto kHeaders = allHeaders(kSections);

// The name is the one the reader gives to its row watch and uses in missing-row warnings.
constexpr TrainFormat kFormat{"train description", kSections, kRows, kTried, kKeywords, kHeaders};

}  // namespace

// Returns the same constant object on every call, so references to it stay valid for the whole
// program.
const TrainFormat& trainFormat() {
  return kFormat;
}

}  // namespace sc::format
