/*
 * Defines the line description's format table: its section headers, the spellings of each row
 * kind, the values each row reads with their ranges, codes and where they land, and the errors
 * each row can raise. The value arrays feed kRows, which is kept in kind order. kTried gives the
 * order in which a reader tries the rows, and static_asserts check both orders at compile time.
 * kKeywords and kHeaders are derived from the tables, and everything is bundled into kFormat, the
 * one LineFormat that lineFormat() returns. curveRate and repetitionCodes read the value a keyword
 * itself carries.
 */
#include "compiler/line_format.h"

#include <limits>

#include "model/packing.h"
#include "model/rules.h"

namespace sc::format {
namespace {

// Headers in section order, which inSectionOrder checks at compile time; "[fine]" stays last, as
// the end marker that rows may not follow.
constexpr std::array<SectionFormat<LineSection>, 7> kSections{{
    {LineSection::General, "[generale]"},
    {LineSection::Curves, "[curve]"},
    {LineSection::Gradients, "[pendenze]"},
    {LineSection::Mountains, "[montagne]"},
    {LineSection::SpeedBoards, "[cartelli]"},
    {LineSection::IndicationBoards, "[indicazioni]"},
    {LineSection::End, "[fine]"},
}};

// Each row's accepted spellings. allSpellings copies every one into kKeywords, the list that an
// unknown keyword is compared against.
constexpr const char* kLength[] = {"lunghezza percorso"};
constexpr const char* kKmOne[] = {"progressiva chilometrica uno"};
constexpr const char* kKmTwo[] = {"progressiva chilometrica due"};
constexpr const char* kKmThree[] = {"progressiva chilometrica tre"};
constexpr const char* kBackgroundOne[] = {"sfondo uno"};
constexpr const char* kBackgroundTwo[] = {"sfondo due"};
constexpr const char* kBackgroundThree[] = {"sfondo tre"};
// Both spellings are one row kind; repetitionCodes reads 4 or 9 back from whichever was written.
constexpr const char* kRepetition[] = {"ripetizione segnali 4 codici",
                                       "ripetizione segnali 9 codici"};
constexpr const char* kGradient[] = {"pendenza"};
// Twelve spellings, "d" or "s" for the side and digits 1 to 6 for the rate; curveRate decodes both
// from the spelling.
constexpr const char* kCurve[] = {"curvad1", "curvad2", "curvad3", "curvad4", "curvad5", "curvad6",
                                  "curvas1", "curvas2", "curvas3", "curvas4", "curvas5", "curvas6"};
constexpr const char* kMountain[] = {"montagna"};
constexpr const char* kSpeedBoard[] = {"indicatori_vmax"};
constexpr const char* kIndicationBoard[] = {"cartello_indicatore"};

// The flag's codes: 0 leaves `end` alone, and 1 adds 100 m to it only after the three references
// are ordered, so the extra metres travel with their reference.
constexpr CodeMeaning kKmFlagCodes[] = {
    {0, 0, "`end` as written"},
    {1, 1, "100 m is added to `end`, after the ordering"},
};

using C = CellRule;
using W = Width;
using Rec = ScenarioRecord;
using Cell = TrackCell;

// kMetres accepts any non-negative int32. kGridMetres also carries kMetresPerCell as the step, so
// a value off the 50 m grid can be told apart.
constexpr Range kMetres{0, std::numeric_limits<int32_t>::max()};
constexpr Range kGridMetres{0, std::numeric_limits<int32_t>::max(), kMetresPerCell};
constexpr const char* kOnTheLine =
    "up to the line's length (the range test allows the model's tail)";

// The length is bounded by kMaxRouteLength. The cells go on past it by the model's tail, so items
// may lie somewhat beyond the length.
constexpr ValueFormat kLengthValues[] = {
    {.name = "routeLength",
     .unit = "m",
     .range = {0, kMaxRouteLength},
     .target = intoRecord(kRecordTrain, &Rec::end, "stored as read"),
     .meaning = "the length of the line; the model runs on beyond it by the model's tail"}};

// The three kilometre references differ only in the record they are read into.
template <int Record>
constexpr std::array<ValueFormat, 3> kmValues() {
  // A template on the record number, so each reference's three values are a compile-time array
  // that differs only in the record it is read into.
  return {{
      {.name = "start",
       .unit = "m",
       .range = kGridMetres,
       .target = intoRecord(Record, &Rec::start,
                            "stored as read; the three references are then ordered by their "
                            "start, the greatest in record 81"),
       .meaning = "a position along the line; 0 in all three rows: no reference in use"},
      {.name = "end",
       .unit = "m",
       .range = kGridMetres,
       .target = intoRecord(Record, &Rec::end,
                            "stored as read, 100 more when the flag is 1; moves with its "
                            "reference when they are ordered"),
       .meaning = "a second distance"},
      {.name = "position",
       .range = {0, 1},
       .codes = kKmFlagCodes,
       .target = intoRecord(Record, &Rec::position,
                            "stored as read; moves with its reference when they are ordered"),
       .meaning = "a flag"},
  }};
}
// One value array per kilometre reference. Once read, the three are ordered by start, so where
// "uno" first lands is not where it ends up.
constexpr auto kKmThreeValues = kmValues<kRecordKmThree>();
constexpr auto kKmTwoValues = kmValues<kRecordKmTwo>();
constexpr auto kKmOneValues = kmValues<kRecordKmOne>();

// The three background selectors share this meaning and fill the scenario record's start, position
// and end fields in turn.
constexpr const char* kBackgroundMeaning =
    "a background selector; the compiler stores it and gives it no meaning of its own";
constexpr ValueFormat kBackgroundOneValues[] = {
    {.name = "backgroundOne",
     .target = intoRecord(kRecordScenario, &Rec::start, "stored as read"),
     .meaning = kBackgroundMeaning}};
constexpr ValueFormat kBackgroundTwoValues[] = {
    {.name = "backgroundTwo",
     .target = intoRecord(kRecordScenario, &Rec::position, "stored as read"),
     .meaning = kBackgroundMeaning}};
constexpr ValueFormat kBackgroundThreeValues[] = {
    {.name = "backgroundThree",
     .target = intoRecord(kRecordScenario, &Rec::end, "stored as read"),
     .meaning = kBackgroundMeaning}};

// An end of 0 switches the repetition off: the count of codes taken from the keyword is then
// replaced by 0.
constexpr CodeMeaning kRepetitionEndCodes[] = {
    {0, 0, "no repetition: the count of codes in record 86 `position` is set to 0"}};
constexpr ValueFormat kRepetitionValues[] = {
    {.name = "repetitionStart",
     .unit = "m",
     .range = kGridMetres,
     .rangeNote = kOnTheLine,
     .target = intoRecord(kRecordService, &Rec::start, "stored as read"),
     .meaning = "where the stretch with in-cab signal repetition begins"},
    {.name = "repetitionEnd",
     .unit = "m",
     .range = kGridMetres,
     .rangeNote = kOnTheLine,
     .codes = kRepetitionEndCodes,
     .target = intoRecord(kRecordService, &Rec::end, "stored as read"),
     .meaning = "where that stretch ends"}};

// The position is only read, never stored, and marks the first cell, p / 50. The gradient's range
// keeps gradient plus kGradientOffset within the 0 to 255 of its UInt8 code. With the note's
// offset of 100, a gradient of -12 is stored as 88.
constexpr ValueFormat kGradientValues[] = {
    {.name = "position",
     .unit = "m",
     .range = kMetres,
     .rangeNote = kOnTheLine,
     .target = {Into::Reading, 0, "", "the gradient holds from cell p / 50 up to the next row's"},
     .meaning = "where the gradient begins"},
    {.name = "gradient",
     .unit = "per mille",
     .stored = W::UInt8,
     .range = {-packing::kGradientOffset, 255 - packing::kGradientOffset},
     .target = intoCell(&Cell::gradientCode, "gradient + 100, low 8 bits"),
     .meaning = "the gradient; the line is level (0) before the first row"}};

// Curves reach only the plan, not the cells, and are read only when there is a plan (onlyWithPlan
// in kRows).
constexpr ValueFormat kCurveValues[] = {
    {.name = "start",
     .unit = "m",
     .range = kMetres,
     .rangeNote = kOnTheLine,
     .target = {Into::Plan, 0, "", "the plan runs straight up to this metre"},
     .meaning = "where the curve begins"},
    {.name = "length",
     .unit = "m",
     .range = kMetres,
     .target = {Into::Plan, 0, "", "the plan turns at the keyword's rate for this many metres"},
     .meaning = "the curve's length"}};

// Types up to kMarkerTypeOffset are stored as written. Above it, the stored type is the type less
// the offset, and tunnel markers are added. With the note's 10, type 7 is stored as 7, and type 14
// is stored as 4 with markers.
constexpr CodeMeaning kMountainTypeCodes[] = {
    {0, kMarkerTypeOffset,
     "stored in `mountainType` of each cell of the stretch; the compiler gives it no meaning of "
     "its own"},
    {kMarkerTypeOffset + 1, 255 + kMarkerTypeOffset,
     "the type less 10, and a tunnel marker (`CellTunnelMarker`) on every fourth cell of the "
     "stretch that holds no item, from its fourth cell on"},
};
// inizio and fine only pick the cells. For example, inizio 1000 and fine 1500 give the cells 20 to
// 29, since 1500 / 50 - 1 = 29.
constexpr ValueFormat kMountainValues[] = {
    {.name = "inizio",
     .unit = "m",
     .range = kMetres,
     .rangeNote = kOnTheLine,
     .target = {Into::Reading, 0, "", "the stretch's first cell, inizio / 50"},
     .meaning = "where the mountain stretch begins"},
    {.name = "fine",
     .unit = "m",
     .range = kMetres,
     .target = {Into::Reading, 0, "", "the stretch's last cell, fine / 50 - 1"},
     .meaning = "where it ends"},
    {.name = "tipo",
     .stored = W::UInt8,
     .range = {0, 255 + kMarkerTypeOffset},
     .codes = kMountainTypeCodes,
     .target = intoCell(&Cell::mountainType, "low 8 bits, in every cell of the stretch"),
     .meaning = "the mountain type; a mountain that starts 150 m or less after the previous "
                "one's end is of type 3, whatever its row says"}};

// A speed pair keeps the left speed's step in the hundreds, the right one's below: the right
// speed's step stays below 100, and the pair fits 16 bits.
constexpr Range kLeftSpeeds{
    0, std::numeric_limits<int16_t>::max() / packing::kPairBase* packing::kSpeedUnit,
    packing::kSpeedUnit};
// The right speed's range ends one step short of the pair base, so its part stays below the left
// speed's part in the packed value.
constexpr Range kRightSpeeds{0, (packing::kPairBase - 1) * packing::kSpeedUnit,
                             packing::kSpeedUnit};
// Packing both sides of one speed. For example, left 120 and right 80 give 120 × 20 + 80 / 5 =
// 2416. A right speed that is not a multiple of 5 is rounded half to even.
constexpr const char* kPairHow = "left × 20 + right / 5, rounded half to even";
// strisced is held to 0..9 so it stays a single decimal digit, and strisces to int16 max / 10 so
// the sum fits 16 bits. For example, 2 and 1 give 21.
constexpr const char* kStripesHow = "strisces × 10 + strisced";

constexpr const char* kStripeMeaning =
    "the side's stripe count; the compiler stores it and gives it no meaning of its own (the "
    "built-in boards before a lower speed show 2, 1 and 0 at rising positions)";
// The left and right value of each pair target the same cell field (vas and vad both `value1`),
// and are combined by kPairHow rather than overwriting one another.
constexpr ValueFormat kSpeedBoardValues[] = {
    {.name = "posizione",
     .unit = "m",
     .range = kMetres,
     .rangeNote = kOnTheLine,
     .target = {Into::Reading, 0, "", "the board's cell, p / 50 + 1"},
     .meaning = "where the board stands"},
    {.name = "vas",
     .unit = "km/h",
     .stored = W::Int16,
     .range = kLeftSpeeds,
     .target = intoCell(&Cell::value1, kPairHow),
     .meaning = "the left side's first speed"},
    {.name = "vbs",
     .unit = "km/h",
     .stored = W::Int16,
     .range = kLeftSpeeds,
     .target = intoCell(&Cell::value2, kPairHow),
     .meaning = "the left side's second speed"},
    {.name = "vcs",
     .unit = "km/h",
     .stored = W::Int16,
     .range = kLeftSpeeds,
     .target = intoCell(&Cell::value3, kPairHow),
     .meaning = "the left side's third speed"},
    {.name = "strisces",
     .read = W::Int16,
     .stored = W::Int16,
     .range = {0, std::numeric_limits<int16_t>::max() / 10},
     .target = intoCell(&Cell::value4, kStripesHow),
     .meaning = kStripeMeaning},
    {.name = "vad",
     .unit = "km/h",
     .stored = W::Int16,
     .range = kRightSpeeds,
     .target = intoCell(&Cell::value1, kPairHow),
     .meaning = "the right side's first speed"},
    {.name = "vbd",
     .unit = "km/h",
     .stored = W::Int16,
     .range = kRightSpeeds,
     .target = intoCell(&Cell::value2, kPairHow),
     .meaning = "the right side's second speed"},
    {.name = "vcd",
     .unit = "km/h",
     .stored = W::Int16,
     .range = kRightSpeeds,
     .target = intoCell(&Cell::value3, kPairHow),
     .meaning = "the right side's third speed"},
    {.name = "strisced",
     .read = W::Int16,
     .stored = W::Int16,
     .range = {0, 9},
     .target = intoCell(&Cell::value4, kStripesHow),
     .meaning = kStripeMeaning},
};

// The text is not kept in the cell. Each board's text takes the next record down from 80, and
// `value1` records which one.
constexpr ValueFormat kIndicationBoardValues[] = {
    {.name = "position",
     .unit = "m",
     .range = kMetres,
     .rangeNote = kOnTheLine,
     .target = {Into::Reading, 0, "", "the board's cell, p / 50 + 1"},
     .meaning = "where the board stands"},
    {.name = "text",
     .kind = ValueKind::Text,
     .read = W::Text,
     .stored = W::Text,
     .rangeNote = "no comma; blanks around it are dropped",
     .target = {Into::BoardText, 0, "text",
                "the first board's text in record 80, the next in 79, and so on; the cell's "
                "`value1` holds the record"},
     .meaning = "the board's text"},
};

// The errors each row kind can raise, listed with its row.
constexpr int32_t kLengthErrors[] = {err::RouteTooLong};
constexpr int32_t kKmErrors[] = {err::KmReferenceNotMultiple};
constexpr int32_t kRepetitionErrors[] = {err::RepetitionStart, err::RepetitionEnd,
                                         err::RepetitionCodes};
constexpr int32_t kGradientErrors[] = {err::OutOfRange};
constexpr int32_t kCurveErrors[] = {err::OutOfRange, err::BadCurve};
constexpr int32_t kMountainErrors[] = {err::OutOfRange};
constexpr int32_t kSpeedBoardErrors[] = {err::OutOfRange, err::SpeedBoardOccupied};
constexpr int32_t kIndicationBoardErrors[] = {err::OutOfRange, err::IndicationBoardOccupied};

using S = LineSection;
using R = LineRow;
constexpr Compare kText = Compare::Text;
constexpr Compare kExact = Compare::Exact;

// Descriptions shared by the three kilometre rows and by the three background rows.
constexpr const char* kKmWhat = "a kilometre reference";
constexpr const char* kBackgroundWhat = "a background selector";

// One row per kind, in kind order. The test, not the spellings, decides which fields a row reads.
// A field that passes the test but matches none of the spellings is read all the same and draws
// the hidden-keyword warning.
constexpr std::array<LineFormat::Row, 13> kRows{{
    {.kind = R::Length,
     .spellings = kLength,
     .test = {"percorso", "lunghezza", kText},
     .section = S::General,
     .values = kLengthValues,
     .what = "the length of the line; it makes the cells (and the plan table)",
     .lands = "record 84 `end`; the cells 0 to (length + the model's tail) / 50",
     .errors = kLengthErrors,
     .anchor = "line-lunghezza-percorso"},
    {.kind = R::KmOne,
     .spellings = kKmOne,
     .test = {"uno", "progressiva", kExact},
     .section = S::General,
     .values = kKmOneValues,
     .what = kKmWhat,
     .lands = "record 83 as read, then ordered with the other two by their start",
     .errors = kKmErrors,
     .anchor = "line-progressiva-chilometrica-uno"},
    {.kind = R::KmTwo,
     .spellings = kKmTwo,
     .test = {"due", "progressiva", kExact},
     .section = S::General,
     .values = kKmTwoValues,
     .what = kKmWhat,
     .lands = "record 82 as read, then ordered with the other two by their start",
     .errors = kKmErrors,
     .anchor = "line-progressiva-chilometrica-due"},
    {.kind = R::KmThree,
     .spellings = kKmThree,
     .test = {"tre", "progressiva", kExact},
     .section = S::General,
     .values = kKmThreeValues,
     .what = kKmWhat,
     .lands = "record 81 as read, then ordered with the other two by their start",
     .errors = kKmErrors,
     .anchor = "line-progressiva-chilometrica-tre"},
    {.kind = R::BackgroundOne,
     .spellings = kBackgroundOne,
     .test = {"sfondo", "uno", kExact},
     .section = S::General,
     .values = kBackgroundOneValues,
     .what = kBackgroundWhat,
     .lands = "record 85 `start`",
     .anchor = "line-sfondo-uno"},
    {.kind = R::BackgroundTwo,
     .spellings = kBackgroundTwo,
     .test = {"sfondo", "due", kExact},
     .section = S::General,
     .values = kBackgroundTwoValues,
     .what = kBackgroundWhat,
     .lands = "record 85 `position`",
     .anchor = "line-sfondo-due"},
    {.kind = R::BackgroundThree,
     .spellings = kBackgroundThree,
     .test = {"sfondo", "tre", kExact},
     .section = S::General,
     .values = kBackgroundThreeValues,
     .what = kBackgroundWhat,
     .lands = "record 85 `end`",
     .anchor = "line-sfondo-tre"},
    {.kind = R::Repetition,
     .spellings = kRepetition,
     .test = {"segnali", "ripetizione", kExact},
     .section = S::General,
     .values = kRepetitionValues,
     .what = "the stretch of line with in-cab signal repetition, and its count of codes",
     .lands = "record 86 `start`, `end`, and the count of codes in `position`",
     .errors = kRepetitionErrors,
     .anchor = "line-ripetizione-segnali",
     .keywordValue = KeywordValue::RepetitionCodes},
    {.kind = R::Gradient,
     .spellings = kGradient,
     .test = {"pendenza", {}, kText},
     .section = S::Gradients,
     .values = kGradientValues,
     .what = "the gradient from a position on, up to the next gradient row",
     .lands = "`gradientCode` of the cells from p / 50 up to the next row's cell; the last "
              "row's up to cell lastCell - 3",
     .cell = C::Stretch,
     .errors = kGradientErrors,
     .anchor = "line-pendenza"},
    {.kind = R::Curve,
     .spellings = kCurve,
     .test = {"curva", {}, kText},
     .section = S::Curves,
     .values = kCurveValues,
     .onlyWithPlan = true,
     .what = "a curve of the plan: \"d\" turns right, \"s\" left, the digit gives the rate",
     .lands = "the plan rows from its start to start + length; no cell",
     .errors = kCurveErrors,
     .anchor = "line-curva",
     .keywordValue = KeywordValue::CurveRate},
    {.kind = R::Mountain,
     .spellings = kMountain,
     .test = {"montagna", {}, kText},
     .section = S::Mountains,
     .values = kMountainValues,
     .what = "a mountain stretch, with tunnel markers for a type above 10",
     .lands = "`mountainType` of the cells inizio / 50 to fine / 50 - 1",
     .cell = C::MountainCells,
     .errors = kMountainErrors,
     .anchor = "line-montagna"},
    {.kind = R::SpeedBoard,
     .spellings = kSpeedBoard,
     .test = {"indicatori_v", {}, kText},
     .section = S::SpeedBoards,
     .values = kSpeedBoardValues,
     .what = "a maximum-speed board: three speeds and a stripe count for each side; the compiler "
             "packs them and gives them no meaning of its own",
     .lands = "a `CellSpeedBoard` at p / 50 + 1: `value1` to `value3` the speed pairs, `value4` "
              "the stripes",
     .cell = C::PointItem,
     .errors = kSpeedBoardErrors,
     .anchor = "line-indicatori-vmax"},
    {.kind = R::IndicationBoard,
     .spellings = kIndicationBoard,
     .test = {"cartello", "indicat", kText},
     .section = S::IndicationBoards,
     .values = kIndicationBoardValues,
     .what = "an indication board and its text",
     .lands = "a `CellIndicationBoard` at p / 50 + 1, its `value1` the record of the text (80 "
              "downward)",
     .cell = C::PointItem,
     .errors = kIndicationBoardErrors,
     .anchor = "line-cartello-indicatore"},
}};

// The general rows: the length first, then the kilometre references from "tre" to "uno", the
// backgrounds and the signal repetition. The item rows: gradient, curve, mountain, speed
// board, indication board.
constexpr std::array<LineRow, 13> kTried{
    R::Length,        R::KmThree,         R::KmTwo,          R::KmOne,    R::BackgroundOne,
    R::BackgroundTwo, R::BackgroundThree, R::Repetition,     R::Gradient, R::Curve,
    R::Mountain,      R::SpeedBoard,      R::IndicationBoard};

// Lookups depend on these orders, so reordering kRows or kSections without the enum stops the
// build.
static_assert(inKindOrder(kRows) && inSectionOrder(kSections));
// kTried must name every row exactly once, or some row would never be tried, or be tried twice.
static_assert(kTried.size() == kRows.size() && triesEachOnce(kTried));

// The array is sized at compile time by the count of all spellings, 25 here, of which 12 are the
// curve spellings.
constexpr auto kKeywords = allSpellings<spellingCount(kRows)>(kRows);
constexpr auto kHeaders = allHeaders(kSections);

// "line description" is the text's name; the format bundles the sections, rows, try order,
// keywords and headers.
constexpr LineFormat kFormat{"line description", kSections, kRows, kTried, kKeywords, kHeaders};

}  // namespace

// Returns the single constant table, so the reference stays valid for the life of the program.
const LineFormat& lineFormat() {
  return kFormat;
}

// Takes the first entry of kCurveRates whose digit is in the keyword, and negates its rate when
// the keyword holds an "s". For example, "curvas3" gives minus the rate for 3, and "curvad3" gives
// the rate itself. A keyword with no listed digit gives nullopt.
std::optional<double> curveRate(std::string_view keyword) {
  for (const CurveRate& r : kCurveRates) {
    if (containsText(keyword, r.digit)) return containsText(keyword, "s") ? -r.rate : r.rate;
  }
  return std::nullopt;
}

// "4" is checked before "9", so a keyword holding both gives 4. For example, "ripetizione segnali
// 9 codici" gives 9, and one holding neither digit gives nullopt.
std::optional<int32_t> repetitionCodes(std::string_view keyword) {
  if (containsText(keyword, "4")) return 4;
  if (containsText(keyword, "9")) return 9;
  return std::nullopt;
}

}  // namespace sc::format
