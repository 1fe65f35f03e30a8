/*
 * Suggests keywords and issues the build's warnings about rows and values. closestKeyword finds
 * the candidate nearest a field, either by whole-field edit distance or, for keywords of several
 * words, by one changed word. RowWatch uses it when a line starts with an unknown header or
 * keyword, and hiddenKeyword words the warning for a keyword read out of a longer field.
 * AscendingWatch keeps the last position seen, to flag rows that do not move forward; the watch
 * functions check a value against what is stored or where it lands. countedOnly lets a warning
 * that is not listed be counted without composing its message.
 */
#include "compiler/keywords.h"

#include <algorithm>
#include <vector>

#include "model/code_page.h"
#include "model/packing.h"
#include "model/rules.h"
#include "model/shown_text.h"

namespace sc {
namespace {

// Optimal string alignment distance (adjacent transpositions count as one edit).
size_t editDistance(std::string_view a, std::string_view b) {
  // The table has (a+1) by (b+1) cells; row 0 and column 0 hold the cost of building a prefix from
  // nothing.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // An adjacent swap costs one edit: "ab" against "ba" gives 1 here, not the 2 of two
      // substitutions.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// The words of a field, split at blanks.
std::vector<std::string_view> wordsOf(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  // Runs of blanks are skipped, so "a  b " gives two words, and an empty or all-blank field gives
  // none.
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// The number words the keywords spell ("sfondo uno"), for a digit written in their place.
constexpr std::string_view kNumberWords[] = {"uno", "due", "tre"};
bool namesDigit(std::string_view word, std::string_view digit) {
  for (size_t n = 0; n < std::size(kNumberWords); ++n) {
    // kNumberWords[n] names n+1: "due" with "2" holds, "due" with "1" does not.
    if (word == kNumberWords[n] && digit == std::to_string(n + 1)) return true;
  }
  return false;
}

// A keyword of several words written with one word changed ("numero carrozze" for "numero
// vetture", "sfondo 1" for "sfondo uno"): the candidate with as many words that differs from
// the field in exactly one of them, a digit naming the candidate's number word first, then
// the nearest changed word.
struct WordMatch {
  std::string keyword;
  bool digit;  // the changed word is a digit naming the keyword's number word
};
std::optional<WordMatch> closestByWords(std::string_view lowered,
                                        std::span<const char* const> candidates) {
  const std::vector<std::string_view> words = wordsOf(lowered);
  // A single word cannot differ in exactly one of several words, so such fields are left to the
  // whole-field distance.
  if (words.size() < 2) return std::nullopt;
  std::optional<WordMatch> best;
  size_t bestScore = 0;
  for (const char* c : candidates) {
    const std::vector<std::string_view> cand = wordsOf(c);
    if (cand.size() != words.size()) continue;
    size_t differing = 0;
    size_t at = 0;
    for (size_t i = 0; i < cand.size(); ++i) {
      // at keeps the last differing word; it is used only when exactly one word differs.
      if (cand[i] != words[i]) ++differing, at = i;
    }
    if (differing != 1) continue;
    const size_t score =
        namesDigit(cand[at], words[at]) ? 0 : 1 + editDistance(words[at], cand[at]);
    // The test is strictly less, so among equal scores the first candidate stays.
    if (!best || score < bestScore) {
      best = WordMatch{c, score == 0};
      bestScore = score;
    }
  }
  return best;
}

bool isHeader(std::string_view f) {
  // Any field bracketed at both ends counts as a header, "[]" included.
  return f.size() >= 2 && f.front() == '[' && f.back() == ']';
}

// A warning beyond the listed ones is only counted: it is made without its text, so that the
// suggestion and the message are composed for the listed warnings alone.
bool countedOnly(Build& b, const char* warning, const SourcePlace& place) {
  // A listed warning returns false, so the caller composes the full message. Otherwise the warning
  // is recorded with its place alone, and the caller stops.
  if (b.diags.listsWarning(warning)) return false;
  b.diags.warn({.warning = warning, .place = place});
  return true;
}

}  // namespace

std::optional<std::string> closestKeyword(std::string_view field,
                                          std::span<const char* const> candidates) {
  // Fields over 64 bytes get no suggestion, which bounds the distance table to 65 rows.
  if (field.size() > 64) return std::nullopt;
  const std::string lowered = lowerCodePage(field);
  // A digit for a number word decides among keywords that differ in that word alone.
  const std::optional<WordMatch> byWords = closestByWords(lowered, candidates);
  // A digit match is taken at once, ahead of any whole-field candidate.
  if (byWords && byWords->digit) return byWords->keyword;
  std::optional<std::string> best;
  size_t bestDistance = 0;
  for (const char* c : candidates) {
    std::string_view cand(c);
    // The allowed distance grows with the candidate: one edit up to 7 bytes, two from 8 bytes,
    // three from 12. "segnale", at 7 bytes, allows one.
    size_t limit = std::max<size_t>(1, cand.size() / 4);
    size_t d = editDistance(lowered, cand);
    // The test is strictly less, so the first candidate at the smallest distance is kept.
    if (d <= limit && (!best || d < bestDistance)) {
      best = std::string(cand);
      bestDistance = d;
    }
  }
  // A changed-word match is used only when no whole-field candidate came within its limit, as with
  // "numero carrozze" for "numero vetture".
  if (!best && byWords) best = byWords->keyword;
  return best;
}

void RowWatch::field(Build& b, const FieldStream& s, const std::string& field, bool matched) {
  // Only the first field of a line can be a keyword or header, and an empty first field is passed
  // over.
  if (!s.startsLine() || field.empty()) return;
  const std::string lowered = lowerCodePage(field);
  // afterEnd_ is set when the last section header is read, so that header is not warned of itself.
  // The first line-start field after it is warned of, once per watch.
  if (afterEnd_ && !afterEndTold_) {
    afterEndTold_ = true;
    b.diags.warn({.warning = warn::AfterEnd,
                  .place = s.place(),
                  .message = "text after \"[fine]\"; its rows are still read as any other"});
  }
  if (isHeader(lowered)) {
    if (lowered == sections_.back()) afterEnd_ = true;
    // A header that a keyword test also matched is not called unknown.
    if (std::find(sections_.begin(), sections_.end(), lowered) == sections_.end() && !matched) {
      if (countedOnly(b, warn::UnknownSection, s.place())) return;
      std::string msg = "unknown section header '" + displayText(field) + "' in the " + textName_;
      std::vector<FixIt> fix;
      if (auto near = closestKeyword(field, sections_)) {
        msg += "; did you mean '" + *near + "'?";
        fix.push_back({s.place(), *near});
      } else {
        msg += ".";
      }
      msg += " The header is passed over.";
      b.diags.warn({.warning = warn::UnknownSection,
                    .place = s.place(),
                    .message = msg,
                    .fixIts = std::move(fix)});
    }
    return;
  }
  // Fields holding a "-" are not warned of as unknown keywords.
  if (matched || containsExact(field, "-")) return;
  if (countedOnly(b, warn::UnknownKeyword, s.place())) return;
  std::string msg = "unknown keyword '" + displayText(field) + "' in the " + textName_;
  auto near = closestKeyword(field, keywords_);
  std::vector<FixIt> fix;
  // A nearest keyword spelled exactly like the lowered field means the keyword exists but is not
  // read where it stands. The message says so and offers no fix.
  if (near && *near == lowered) {
    msg = "'" + displayText(field) + "' is not read in this part of the " + textName_ + ".";
  } else if (near) {
    msg += "; did you mean '" + *near + "'?";
    fix.push_back({s.place(), *near});
  } else {
    msg += ".";
  }
  msg += " The row is passed over.";
  b.diags.warn({.warning = warn::UnknownKeyword,
                .place = s.place(),
                .message = msg,
                .fixIts = std::move(fix)});
}

void RowWatch::hiddenKeyword(Build& b, const FieldStream& s, const std::string& field,
                             const std::vector<const char*>& readAs, const char* header,
                             const std::optional<std::string>& spelling) {
  std::string rows;
  // Entries are joined with " and a ", so {"x","y"} gives "'x' and a 'y'", and the message reads
  // "a 'x' and a 'y' row".
  for (const char* k : readAs) rows += std::string(rows.empty() ? "" : " and a ") + "'" + k + "'";
  // A row of several keywords (a curve's side and digit) is named as the field reads.
  if (readAs.size() == 1 && spelling) rows = "'" + *spelling + "'";
  const std::string readAsRows = "is read as a " + rows + " row";
  const std::string runsOn = ", its values taken from the fields that follow";
  std::string msg;
  std::vector<FixIt> fix;
  const std::string_view f(field);
  // Each branch says what the field looks like instead of a keyword. A field of none of these
  // shapes and without a spelling gets no warning.
  if (f.starts_with(";") || f.starts_with("#") || f.starts_with("//")) {
    msg = "the line starts like a comment, but the " + std::string(textName_) +
          " has no comments: it holds a keyword and " + readAsRows + runsOn;
  } else if (isHeader(f)) {
    msg = "'" + field + "' is not a section header of the " + textName_ +
          ": it holds a keyword and " + readAsRows + runsOn;
    if (header != nullptr) {
      msg += "; did you mean '" + std::string(header) + "'?";
      fix.push_back({s.place(), header});
    }
  } else if (spelling) {
    msg = "'" + field + "' " + readAsRows +
          ": a keyword is found inside a longer word; write it '" + *spelling + "'";
    fix.push_back({s.place(), *spelling});
  } else {
    return;  // no keyword reads the same (a curve without its digit): its own fault tells
  }
  b.diags.warn({.warning = warn::HiddenKeyword,
                .place = s.place(),
                .message = msg,
                .fixIts = std::move(fix)});
}

void AscendingWatch::row(Build& b, int32_t p, const SourcePlace& place) {
  // Equal positions warn too: each row must lie strictly beyond the last one.
  if (previous_ && p <= previousAt_) {
    b.diags.warn({.warning = warn::NonAscending,
                  .place = place,
                  .message = std::string(what_) + " at " + std::to_string(p) +
                             " m does not lie beyond the previous one at " +
                             std::to_string(previousAt_) + " m; the rows are taken as they come",
                  .notes = {Note{std::string("the previous ") + what_ + " row", *previous_}}});
  }
  // Updated even after a warning, so each row is compared with the one just before it.
  previous_ = place;
  previousAt_ = p;
}

void watchLineSpeed(Build& b, int32_t kmh, const SourcePlace& place) {
  const int64_t step = packing::speedStep(kmh);
  // Only the low 8 bits of the step are kept, so a step of 256 stores 0.
  const auto stored = static_cast<uint8_t>(step);  // the low 8 bits
  std::string why;
  // The checks run from negative to out of range to off-step, and only the first that holds is
  // told.
  if (kmh < 0) {
    why = "a negative speed";
  } else if (step > 255) {
    why = "beyond the " + std::to_string(packing::speedOfStep(255)) + " km/h a speed step holds";
  } else if (kmh % packing::kSpeedUnit != 0) {
    why = "not a multiple of " + std::to_string(packing::kSpeedUnit) + " km/h";
  } else {
    return;
  }
  b.diags.warn({.warning = warn::StoredValue,
                .place = place,
                .message = "speed " + std::to_string(kmh) + " km/h is " + why +
                           ": the cells store speed step " + std::to_string(stored) + ", " +
                           std::to_string(packing::speedOfStep(stored)) + " km/h"});
}

void watchBoardSpeed(Build& b, int32_t kmh, bool right, const SourcePlace& place) {
  // The right-hand limit is the highest step below kPairBase, in km/h; only right-hand speeds are
  // held to it.
  constexpr int32_t kRightLimit = (packing::kPairBase - 1) * packing::kSpeedUnit;
  std::string why;
  if (kmh < 0) {
    why = "a negative speed";
  } else if (right && kmh > kRightLimit) {
    why = "beyond the " + std::to_string(kRightLimit) +
          " km/h a right-hand speed holds: its steps run into the left-hand speed's";
  } else if (kmh % packing::kSpeedUnit != 0) {
    why = "not a multiple of " + std::to_string(packing::kSpeedUnit) +
          " km/h: it is rounded to the nearest step, halves to the even one";
  } else {
    return;
  }
  b.diags.warn({.warning = warn::StoredValue,
                .place = place,
                .message = "speed " + std::to_string(kmh) + " km/h of a speed board is " + why});
}

void watchClock(Build& b, const char* what, const int32_t (&hms)[3], const SourcePlace (&at)[3],
                const std::string& stored) {
  static constexpr const char* kNames[] = {"hours", "minutes", "seconds"};
  static constexpr int32_t kLimits[] = {23, 59, 59};
  for (int i = 0; i < 3; ++i) {
    // Each part is checked against its own range, hours 0 to 23 and minutes and seconds 0 to 59.
    // 24:60:00 gives two warnings, each at its own field.
    if (hms[i] >= 0 && hms[i] <= kLimits[i]) continue;
    b.diags.warn({.warning = warn::StoredValue,
                  .place = at[i],
                  .message = std::string(what) + "'s " + kNames[i] + ", " + std::to_string(hms[i]) +
                             ", lie outside 0 to " + std::to_string(kLimits[i]) + ": " + stored});
  }
}

void warnMissingRow(Build& b, const char* keyword, const std::string& values, const char* textName,
                    const SourcePlace& section) {
  // The place is the section's, since a missing row has no field of its own.
  b.diags.warn({.warning = warn::MissingRow,
                .place = section,
                .message = "the " + std::string(textName) + " has no '" + keyword +
                           "' row: " + values + " stays 0"});
}

void watchGrid(Build& b, int32_t p, const std::string& at, const SourcePlace& place) {
  // Positions on the cell grid pass silently. Others warn, with `at` telling where the row takes
  // effect.
  if (p % kMetresPerCell == 0) return;
  b.diags.warn({.warning = warn::OffGrid,
                .place = place,
                .message = "position " + std::to_string(p) + " m is not a multiple of " +
                           std::to_string(kMetresPerCell) + " m: the row takes effect at " + at});
}

void watchEncoding(Build& b, const std::string& what, const std::string& text,
                   const SourcePlace& place) {
  // The UTF-8 test comes first, so an unlisted warning is counted only when the bytes look like
  // UTF-8.
  if (!looksUtf8(text) || countedOnly(b, warn::Utf8, place)) return;
  b.diags.warn(
      {.warning = warn::Utf8,
       .place = place,
       .message = what + " '" + displayText(text) +
                  "' holds bytes that form UTF-8; the texts are Windows-1252, so each byte is "
                  "stored as a character of its own",
       .notes = {Note{"give --input-encoding utf-8 to convert the texts to Windows-1252", {}}}});
}

}  // namespace sc
