/*
 * Holds one worked example per error number: a few rows to put into a clean line or train
 * description beside an anchor line, with why they raise the number and how to mend it. The
 * examples live in one constexpr array whose 28 entries follow the error table's numbers in the
 * same order. errorExamples hands out the whole array and errorExample finds one entry by its
 * number. Rows are separated by newlines inside one string, and an entry with empty rows carries
 * only its cause and mend.
 */
#include "compiler/error_examples.h"

#include <algorithm>

namespace sc {
namespace {

using format::Text;
using E = ErrorExample::Edit;

// After puts the rows after the anchor line, Replace puts them in its place: RepetitionStart swaps
// the repetition row starting at 0 for one starting at 30, off the 50 m grid. The causes' cell
// arithmetic follows the error table's cell rules; for ApproachOccupied the slowdown at 3000 m has
// its warning board at (3000 - 1200) / 50 + 1 = 37, and the signal at 1750 m lands at 1750 / 50 +
// 1 = 36, the first of the four cells before it.
constexpr ErrorExample kExamples[] = {
    {err::RouteTooLong, Text::Line, "[generale]", E::After, "lunghezza percorso,  1000001",
     "the length lies above 1000000 m; the reading stops and no cell is made",
     "give a length of at most 1000000 m"},
    {err::KmReferenceNotMultiple, Text::Line, "ripetizione segnali 4 codici,    0,    11000",
     E::After, "progressiva chilometrica uno,  1234,  2000,  0",
     "the reference starts at 1234 m; the test runs once the train description is read",
     "write the start and the end of each reference as multiples of 50 m"},
    {err::RepetitionStart, Text::Line, "ripetizione segnali 4 codici,    0,    11000", E::Replace,
     "ripetizione segnali 4 codici,  30,  11000",
     "the stretch with signal repetition starts at 30 m, off the 50 m grid",
     "start the stretch at a multiple of 50 m"},
    {err::RepetitionEnd, Text::Line, "ripetizione segnali 4 codici,    0,    11000", E::Replace,
     "ripetizione segnali 4 codici,  0,  11020",
     "the stretch with signal repetition ends at 11020 m, off the 50 m grid",
     "end the stretch at a multiple of 50 m"},
    {err::RepetitionCodes, Text::Line, "ripetizione segnali 4 codici,    0,    11000", E::Replace,
     "ripetizione segnali codici,  0,  11000",
     "the keyword says neither \"4\" nor \"9\", so the count of codes is unknown",
     "write \"ripetizione segnali 4 codici\" or \"ripetizione segnali 9 codici\""},
    {err::IndicationBoardOccupied, Text::Line, "[indicazioni]", E::After,
     "cartello_indicatore,  1050,   (Km 1+050)",
     "the board's cell, 1050 / 50 + 1 = 22, already holds the speed board at 1050 m",
     "move the board to a cell of its own, or the item that holds the cell"},
    {err::ReductionOccupied, Text::Train, "[segnali]", E::After,
     "segnale,  2000,  2, 4, 0, 0, 0, 0, 0, 0, 0, 0\nabbattimento,  2050,  150",
     "the point's cell, 2050 / 50 = 41, already holds the signal at 2000 m (2000 / 50 + 1 = 41)",
     "move the reduction point to a free cell; a reduction point takes p / 50, not p / 50 + 1"},
    {err::StationPosition, Text::Train, "[stazioni]", E::After,
     "stazione,  2020,  12,  400,  0, 0, 0,  1,1,0,  4,1,1,  1,  8,20, 0, SECONDA",
     "the station stands at 2020 m, off the 50 m grid", "place the station at a multiple of 50 m"},
    {err::StationLength, Text::Train, "[stazioni]", E::After,
     "stazione,  2000,  12,  450,  0, 0, 0,  1,1,0,  4,1,1,  1,  8,20, 0, SECONDA",
     "the station is 450 m long, not a multiple of 100 m",
     "give the length as a multiple of 100 m"},
    {err::StationsReachBoards, Text::Train, "[stazioni]", E::After, "",
     "the station records grow from record 1 up and the indication-board texts from record 80 "
     "down; a text with b indication boards holds at most 78 - b stations, and the next "
     "station row is stored and then ends the reading",
     "leave out stations (or indication boards) until both fit"},
    {err::SignalNoPoint, Text::Train, "[rallentamenti]", E::After,
     "segnale,  4350,  2, 4, 0, 0, 0, 0, 0, 0, 0, 0\nsegnale,  4400,  2, 4, 0, 0, 0, 0, 0, 0, 0, "
     "0\nsegnale,  4450,  2, 4, 0, 0, 0, 0, 0, 0, 0, 0\nrallentamento,  6000,  120,  200, 0,  0,  "
     "0",
     "a signal within 20 cells before a slowdown's warning board needs a reduction point in one "
     "of the two cells before it; the signal at 4450 m (cell 90) has the other two signals there",
     "move the signal, or the signals before it, so that one of its two cells before it is free"},
    {err::BandNotFree, Text::Train, "[rallentamenti]", E::After,
     "segnale,  5650,  2, 4, 0, 0, 0, 0, 0, 0, 0, 0\nsegnale,  5700,  2, 4, 0, 0, 0, 0, 0, 0, 0, "
     "0\nsegnale,  5750,  2, 4, 0, 0, 0, 0, 0, 0, 0, 0\nrallentamento,  6000,  120,  200, 0,  0,  "
     "0",
     "the slowdown starts in cell 121 and needs a reduction point in cells 114 to 116 (and in "
     "two more bands further back); the three signals fill that band",
     "free one cell of each band before the slowdown's start"},
    {err::SlowdownNoPoint, Text::Train, "[rallentamenti]", E::After,
     "segnale,  6350,  2, 4, 0, 0, 0, 0, 0, 0, 0, 0\nsegnale,  6400,  2, 4, 0, 0, 0, 0, 0, 0, 0, "
     "0\nsegnale,  6450,  2, 4, 0, 0, 0, 0, 0, 0, 0, 0\nrallentamento,  6000,  40,  600, 0,  0,  "
     "0",
     "a slowdown below 110 km/h gets a reduction point every 8 cells from its start (cell 121): "
     "cells 128 to 130 all hold a signal",
     "leave one of the cells free where the points fall, or raise the slowdown's speed"},
    {err::OutOfRange, Text::Train, "[segnali]", E::After,
     "segnale,  20000,  2, 4, 0, 0, 0, 0, 0, 0, 0, 0",
     "the line is 12000 m long, so its model ends at cell (12000 + 7000) / 50 = 380; a row is "
     "read only when (p + 100) / 50 (a station's p + 800) is not beyond it",
     "place the row on the line, or lengthen the line"},
    {err::SignalOccupied, Text::Train, "[segnali]", E::After,
     "segnale,  2000,  2, 4, 0, 0, 0, 0, 0, 0, 0, 0\nsegnale,  2010,  2, 4, 0, 0, 0, 0, 0, 0, 0, "
     "0",
     "both signals fall in cell 41 (2010 / 50 + 1 = 41.2, rounded)",
     "move one of the signals into a cell of its own (50 m apart)"},
    {err::WarningOccupied, Text::Train, "[rallentamenti]", E::After,
     "segnale,  3800,  2, 4, 0, 0, 0, 0, 0, 0, 0, 0\nrallentamento,  5000,  40,  200, 0,  0,  0",
     "the slowdown's warning board stands 1200 m before its start, in cell (5000 - 1200) / 50 + "
     "1 = 77, which holds the signal",
     "move the slowdown or the item in its warning board's cell"},
    {err::SlowdownStartOccupied, Text::Train, "[rallentamenti]", E::After,
     "segnale,  2000,  2, 4, 0, 0, 0, 0, 0, 0, 0, 0\nrallentamento,  2000,  40,  200, 0,  0,  0",
     "the slowdown's start cell, 2000 / 50 + 1 = 41, holds the signal",
     "move the slowdown or the item in its start cell"},
    {err::SlowdownEndOccupied, Text::Train, "[rallentamenti]", E::After,
     "segnale,  2200,  2, 4, 0, 0, 0, 0, 0, 0, 0, 0\nrallentamento,  2000,  40,  200, 0,  0,  0",
     "the slowdown's end cell, (2000 + 200) / 50 + 1 = 45, holds the signal",
     "change the slowdown's length, or move the item in its end cell"},
    {err::ApproachOccupied, Text::Train, "[rallentamenti]", E::After,
     "segnale,  1750,  2, 4, 0, 0, 0, 0, 0, 0, 0, 0\nrallentamento,  3000,  40,  200, 0,  1,  0",
     "with f_ta set the four cells before the warning board (cell 37) take approach items; cell "
     "36 holds the signal",
     "free the four cells before the warning board, or set f_ta to 0"},
    {err::SpeedBoardOccupied, Text::Line, "[cartelli]", E::After,
     "indicatori_vmax,  2000,  100, 120, 120, 0,  100, 120, 120, 0\nindicatori_vmax,  2020,  80, "
     "85, 90, 0,  80, 85, 90, 0",
     "both boards fall in cell 41 (2020 / 50 + 1 = 41.4, rounded)",
     "move one of the boards into a cell of its own"},
    {err::StationsTooClose, Text::Train, "[stazioni]", E::After,
     "stazione,  4000,  12,  400,  0, 0, 0,  1,1,0,  4,1,1,  1,  8,20, 0, PRIMA\nstazione,  4600,  "
     "12,  400,  0, 0, 0,  1,1,0,  4,1,1,  30,  8,22, 0, SECONDA",
     "the first station's area ends at 4200 m and the second's starts at 4400 m, less than "
     "350 m after it",
     "move the stations apart, or shorten them"},
    {err::StopCellTooEarly, Text::Train, "[stazioni]", E::After,
     "stazione,  0,  12,  100,  0, 0, 0,  1,1,0,  4,1,1,  1,  8,0, 0, ORIGINE",
     "the station's area ends at 50 m, so its stop cell, 50 / 50 - 1 = 0, would lie at cell 1 "
     "or before",
     "move the station further along the line"},
    {err::PlatformFailure, Text::Train, "numero vetture,    6", E::Replace, "numero vetture,  sei",
     "a number field holds no number; the same happens when a row's values run past the end of "
     "the text, or a value does not fit the field it is read into",
     "write the value as a whole number within its field's width"},
    {err::NoLineDescription, Text::Line, "", E::After, "",
     "the built-in build found no line description in the program folder",
     "write the line description (NAME_linea.txt) beside the train description"},
    {err::NoGeneralSection, Text::Line, "[generale]", E::Replace, "[generali]",
     "the line description has no field holding \"[generale]\", so none of its rows is read",
     "write \"[generale]\" on the first line, before the general rows"},
    {err::BadCurve, Text::Line, "[curve]", E::After, "curvad7,  1500,  100",
     "a curve keyword holds none of the digits 1 to 6, so its rate is unknown",
     "write \"curvad\" or \"curvas\" followed by a digit from 1 to 6"},
    {err::MarkerSlotTaken, Text::Train, "[segnali]", E::After,
     "segnale,  0,  2, 4, 0, 0, 0, 0, 0, 0, 0, 0",
     "the stamp keeps cell 1 for its marker; a signal at 0 m lands in cell 1 (0 / 50 + 1) and "
     "fills its `value1`",
     "keep items out of cell 1: a point item lands there from 0 to 24 m"},
    {err::CodeSlotTaken, Text::Train, "[segnali]", E::After,
     "segnale,  0,  2, 0, 1, 0, 0, 0, 0, 0, 0, 0",
     "the stamp keeps cell 1's `value2` for its code; a signal at 0 m whose s2 is not 0 fills it",
     "keep items out of cell 1: a point item lands there from 0 to 24 m"},
};

}  // namespace

// The span covers the static array itself, so its entries and their strings stay valid for the
// whole program, and its length follows the array's count.
std::span<const ErrorExample> errorExamples() {
  return kExamples;
}

// Searches linearly and returns the first entry with this number; 0, 14, 23 and any number off the
// error table give nullptr. errorExample(16) finds the entry with two signals at 2000 m and 2010
// m, where 2010 / 50 + 1 = 41.2 rounds to 41, the first signal's cell.
const ErrorExample* errorExample(int32_t number) {
  auto it = std::find_if(std::begin(kExamples), std::end(kExamples),
                         [number](const ErrorExample& e) { return e.number == number; });
  // The pointer addresses the static array. For 1250 it is the entry whose signal at 0 m lands in
  // cell 1, as 0 / 50 + 1 = 1; any point item from 0 to 24 m does the same, while 25 / 50 + 1 =
  // 1.5 rounds half to even at 2.
  return it == std::end(kExamples) ? nullptr : &*it;
}

}  // namespace sc
