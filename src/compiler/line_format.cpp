#include "compiler/line_format.h"

#include "model/rules.h"

namespace sc::format {
namespace {

constexpr std::array<SectionFormat<LineSection>, 7> kSections{{
    {LineSection::General, "[generale]"},
    {LineSection::Curves, "[curve]"},
    {LineSection::Gradients, "[pendenze]"},
    {LineSection::Mountains, "[montagne]"},
    {LineSection::SpeedBoards, "[cartelli]"},
    {LineSection::IndicationBoards, "[indicazioni]"},
    {LineSection::End, "[fine]"},
}};

constexpr const char* kLength[] = {"lunghezza percorso"};
constexpr const char* kKmOne[] = {"progressiva chilometrica uno"};
constexpr const char* kKmTwo[] = {"progressiva chilometrica due"};
constexpr const char* kKmThree[] = {"progressiva chilometrica tre"};
constexpr const char* kBackgroundOne[] = {"sfondo uno"};
constexpr const char* kBackgroundTwo[] = {"sfondo due"};
constexpr const char* kBackgroundThree[] = {"sfondo tre"};
constexpr const char* kRepetition[] = {"ripetizione segnali 4 codici",
                                       "ripetizione segnali 9 codici"};
constexpr const char* kGradient[] = {"pendenza"};
constexpr const char* kCurve[] = {"curvad1", "curvad2", "curvad3", "curvad4", "curvad5", "curvad6",
                                  "curvas1", "curvas2", "curvas3", "curvas4", "curvas5", "curvas6"};
constexpr const char* kMountain[] = {"montagna"};
constexpr const char* kSpeedBoard[] = {"indicatori_vmax"};
constexpr const char* kIndicationBoard[] = {"cartello_indicatore"};

constexpr ValueFormat kLengthValues[] = {{"routeLength"}};
constexpr ValueFormat kKmValues[] = {{"start"}, {"end"}, {"position"}};
constexpr ValueFormat kBackgroundValues[] = {{"background"}};
constexpr ValueFormat kRepetitionValues[] = {{"start"}, {"end"}};
constexpr ValueFormat kGradientValues[] = {{"position"}, {"gradient"}};
constexpr ValueFormat kCurveValues[] = {{"start"}, {"length"}};
constexpr ValueFormat kMountainValues[] = {{"inizio"}, {"fine"}, {"tipo"}};
constexpr ValueFormat kSpeedBoardValues[] = {{"posizione"}, {"vas"},      {"vbs"},
                                             {"vcs"},       {"strisces"}, {"vad"},
                                             {"vbd"},       {"vcd"},      {"strisced"}};
constexpr ValueFormat kIndicationBoardValues[] = {{"position"}, {"text", ValueKind::Text}};

using S = LineSection;
using R = LineRow;
constexpr Compare kText = Compare::Text;
constexpr Compare kExact = Compare::Exact;

constexpr std::array<LineFormat::Row, 13> kRows{{
    {R::Length, kLength, {"percorso", "lunghezza", kText}, S::General, kLengthValues},
    {R::KmOne, kKmOne, {"uno", "progressiva", kExact}, S::General, kKmValues},
    {R::KmTwo, kKmTwo, {"due", "progressiva", kExact}, S::General, kKmValues},
    {R::KmThree, kKmThree, {"tre", "progressiva", kExact}, S::General, kKmValues},
    {R::BackgroundOne, kBackgroundOne, {"sfondo", "uno", kExact}, S::General, kBackgroundValues},
    {R::BackgroundTwo, kBackgroundTwo, {"sfondo", "due", kExact}, S::General, kBackgroundValues},
    {R::BackgroundThree,
     kBackgroundThree,
     {"sfondo", "tre", kExact},
     S::General,
     kBackgroundValues},
    {R::Repetition, kRepetition, {"segnali", "ripetizione", kExact}, S::General, kRepetitionValues},
    {R::Gradient, kGradient, {"pendenza", {}, kText}, S::Gradients, kGradientValues},
    {R::Curve, kCurve, {"curva", {}, kText}, S::Curves, kCurveValues, true},
    {R::Mountain, kMountain, {"montagna", {}, kText}, S::Mountains, kMountainValues},
    {R::SpeedBoard, kSpeedBoard, {"indicatori_v", {}, kText}, S::SpeedBoards, kSpeedBoardValues},
    {R::IndicationBoard,
     kIndicationBoard,
     {"cartello", "indicat", kText},
     S::IndicationBoards,
     kIndicationBoardValues},
}};

// The general rows: the length first, then the kilometre references from "tre" to "uno", the
// backgrounds and the signal repetition. The item rows: gradient, curve, mountain, speed
// board, indication board.
constexpr std::array<LineRow, 13> kTried{
    R::Length,        R::KmThree,         R::KmTwo,          R::KmOne,    R::BackgroundOne,
    R::BackgroundTwo, R::BackgroundThree, R::Repetition,     R::Gradient, R::Curve,
    R::Mountain,      R::SpeedBoard,      R::IndicationBoard};

static_assert(inKindOrder(kRows) && inSectionOrder(kSections));
static_assert(kTried.size() == kRows.size() && triesEachOnce(kTried));

constexpr auto kKeywords = allSpellings<spellingCount(kRows)>(kRows);
constexpr auto kHeaders = allHeaders(kSections);

constexpr LineFormat kFormat{"line description", kSections, kRows, kTried, kKeywords, kHeaders};

}  // namespace

const LineFormat& lineFormat() {
  return kFormat;
}

std::optional<double> curveRate(std::string_view keyword) {
  for (const CurveRate& r : kCurveRates) {
    if (containsText(keyword, r.digit)) return containsText(keyword, "s") ? -r.rate : r.rate;
  }
  return std::nullopt;
}

std::optional<int32_t> repetitionCodes(std::string_view keyword) {
  if (containsText(keyword, "4")) return 4;
  if (containsText(keyword, "9")) return 9;
  return std::nullopt;
}

}  // namespace sc::format
