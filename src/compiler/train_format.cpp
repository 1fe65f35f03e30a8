#include "compiler/train_format.h"

namespace sc::format {
namespace {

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

constexpr ValueFormat kCoachCountValues[] = {{"coachCount"}};
constexpr ValueFormat kBrakedMassValues[] = {{"brakedMassPercent"}};
constexpr ValueFormat kSandValues[] = {{"sand"}};
// The clock's three numbers may stand apart by blanks instead of commas.
constexpr ValueFormat kClockValues[] = {{"hours"}, {"minutes"}, {"seconds"}};
constexpr ValueFormat kAdhesionValues[] = {{"position"}, {"adhesion"}};
constexpr ValueFormat kSpeedValues[] = {{"position"}, {"speed"}};
constexpr ValueFormat kStationValues[] = {{"position"},
                                          {"stationKind"},
                                          {"length"},
                                          {"flagA"},
                                          {"flagB"},
                                          {"extendEnd"},
                                          {"groupA1"},
                                          {"groupA2"},
                                          {"groupA3"},
                                          {"groupB1"},
                                          {"groupB2"},
                                          {"groupB3"},
                                          {"stopTime"},
                                          {"hours"},
                                          {"minutes"},
                                          {"seconds"},
                                          {"name", ValueKind::Text}};
constexpr ValueFormat kSlowdownValues[] = {{"x"}, {"v"}, {"l"}, {"f_tt"}, {"f_ta"}, {"d_v"}};
constexpr ValueFormat kSignalValues[] = {{"posizione"}, {"sx"}, {"s1"}, {"s2"}, {"s3"},   {"rapp"},
                                         {"dx"},        {"d1"}, {"d2"}, {"d3"}, {"tempo"}};
constexpr ValueFormat kReductionValues[] = {{"position"}, {"value"}};

using S = TrainSection;
using R = TrainRow;
constexpr Compare kText = Compare::Text;

constexpr std::array<TrainFormat::Row, 10> kRows{{
    {R::CoachCount, kCoachCount, {"vetture", {}, kText}, S::General, kCoachCountValues},
    {R::BrakedMass, kBrakedMass, {"frenata", "massa", kText}, S::General, kBrakedMassValues},
    {R::Sand, kSand, {"sabbia", {}, kText}, S::General, kSandValues},
    {R::Clock, kClock, {"orologio", {}, kText}, S::General, kClockValues},
    {R::Adhesion, kAdhesion, {"aderenza", {}, kText}, S::Adhesion, kAdhesionValues},
    {R::Speed, kSpeed, {"velocit", {}, kText}, S::Speeds, kSpeedValues},
    {R::Station, kStation, {"stazione", {}, kText}, S::Stations, kStationValues},
    {R::Slowdown, kSlowdown, {"rallentamento", {}, kText}, S::Slowdowns, kSlowdownValues},
    {R::Signal, kSignal, {"segnale", {}, kText}, S::Signals, kSignalValues},
    {R::Reduction, kReduction, {"abbattimento", {}, kText}, S::Signals, kReductionValues},
}};

constexpr std::array<TrainRow, 10> kTried{R::BrakedMass, R::CoachCount, R::Speed,  R::Adhesion,
                                          R::Clock,      R::Sand,       R::Signal, R::Slowdown,
                                          R::Reduction,  R::Station};

static_assert(inKindOrder(kRows) && inSectionOrder(kSections));
static_assert(kTried.size() == kRows.size() && triesEachOnce(kTried));

constexpr auto kKeywords = allSpellings<spellingCount(kRows)>(kRows);
constexpr auto kHeaders = allHeaders(kSections);

constexpr TrainFormat kFormat{"train description", kSections, kRows, kTried, kKeywords, kHeaders};

}  // namespace

const TrainFormat& trainFormat() {
  return kFormat;
}

}  // namespace sc::format
