#include "compiler/keywords.h"

#include <algorithm>
#include <vector>

#include "model/code_page.h"

namespace sc {
namespace {

// Optimal string alignment distance (adjacent transpositions count as one edit).
size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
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
  if (words.size() < 2) return std::nullopt;
  std::optional<WordMatch> best;
  size_t bestScore = 0;
  for (const char* c : candidates) {
    const std::vector<std::string_view> cand = wordsOf(c);
    if (cand.size() != words.size()) continue;
    size_t differing = 0;
    size_t at = 0;
    for (size_t i = 0; i < cand.size(); ++i) {
      if (cand[i] != words[i]) ++differing, at = i;
    }
    if (differing != 1) continue;
    const size_t score =
        namesDigit(cand[at], words[at]) ? 0 : 1 + editDistance(words[at], cand[at]);
    if (!best || score < bestScore) {
      best = WordMatch{c, score == 0};
      bestScore = score;
    }
  }
  return best;
}

bool isHeader(std::string_view f) {
  return f.size() >= 2 && f.front() == '[' && f.back() == ']';
}

}  // namespace

std::optional<std::string> closestKeyword(std::string_view field,
                                          std::span<const char* const> candidates) {
  if (field.size() > 64) return std::nullopt;
  const std::string lowered = lowerCodePage(field);
  // A digit for a number word decides among keywords that differ in that word alone.
  const std::optional<WordMatch> byWords = closestByWords(lowered, candidates);
  if (byWords && byWords->digit) return byWords->keyword;
  std::optional<std::string> best;
  size_t bestDistance = 0;
  for (const char* c : candidates) {
    std::string_view cand(c);
    size_t limit = std::max<size_t>(1, cand.size() / 4);
    size_t d = editDistance(lowered, cand);
    if (d <= limit && (!best || d < bestDistance)) {
      best = std::string(cand);
      bestDistance = d;
    }
  }
  if (!best && byWords) best = byWords->keyword;
  return best;
}

void RowWatch::field(Build& b, const FieldStream& s, const std::string& field, bool matched) {
  if (!s.startsLine() || field.empty()) return;
  const std::string lowered = lowerCodePage(field);
  if (afterEnd_ && !afterEndTold_) {
    afterEndTold_ = true;
    b.diags.warn({.warning = warn::AfterEnd,
                  .place = s.place(),
                  .message = "text after \"[fine]\"; its rows are still read as any other"});
  }
  if (isHeader(lowered)) {
    if (lowered == sections_.back()) afterEnd_ = true;
    if (std::find(sections_.begin(), sections_.end(), lowered) == sections_.end() && !matched) {
      std::string msg = "unknown section header '" + field + "' in the " + textName_;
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
  if (matched || containsExact(field, "-")) return;
  std::string msg = "unknown keyword '" + field + "' in the " + textName_;
  auto near = closestKeyword(field, keywords_);
  std::vector<FixIt> fix;
  if (near && *near == lowered) {
    msg = "'" + field + "' is not read in this part of the " + textName_ + ".";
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

void AscendingWatch::row(Build& b, int32_t p, const SourcePlace& place) {
  if (previous_ && p <= previousAt_) {
    b.diags.warn({.warning = warn::NonAscending,
                  .place = place,
                  .message = std::string(what_) + " at " + std::to_string(p) +
                             " m does not lie beyond the previous one at " +
                             std::to_string(previousAt_) + " m; the rows are taken as they come",
                  .notes = {Note{std::string("the previous ") + what_ + " row", *previous_}}});
  }
  previous_ = place;
  previousAt_ = p;
}

void watchEncoding(Build& b, const std::string& what, const std::string& text,
                   const SourcePlace& place) {
  if (!looksUtf8(text)) return;
  b.diags.warn(
      {.warning = warn::Utf8,
       .place = place,
       .message = what + " '" + text +
                  "' holds bytes that form UTF-8; the texts are Windows-1252, so each byte is "
                  "stored as a character of its own",
       .notes = {Note{"give --input-encoding utf-8 to convert the texts to Windows-1252", {}}}});
}

}  // namespace sc
