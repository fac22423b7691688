/*
 * Compares and cuts up names for the contact search, mostly on raw UTF-8 bytes, so no text has to
 * be valid UTF-8. The lowered tests share one comparison that lowers only the text and takes the
 * query as already lowered. The last two functions work on UTF-16 units instead, where one unit is
 * one Hangul or kana character, so that a distance counts characters and not bytes.
 */
#include "ime_kj/ContactMatch.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "ime_kj/ContactText.h"

namespace zomwrap {

namespace {

// The vowel jamo U+314F to U+3163 in UTF-8: E3 85 8F to E3 85 A3.
constexpr unsigned char kJamoLead = 0xE3;
constexpr unsigned char kVowelRow = 0x85;
constexpr unsigned char kFirstVowel = 0x8F;
constexpr unsigned char kLastVowel = 0xA3;

bool sameLowered(std::string_view query, std::string_view text) {
  // Reads as many bytes of the text as the query has, so callers must first make sure that the
  // text is long enough.
  for (size_t i = 0; i < query.size(); ++i) {
    if (lowerAsciiByte(text[i]) != static_cast<unsigned char>(query[i])) return false;
  }
  return true;
}

bool isContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

size_t continuationBytes(unsigned char lead) {
  // countUtf8Chars turns continuation bytes away before it calls this, so only ASCII bytes reach
  // this branch from there.
  if (lead < 0xC0) return 0;
  if (lead <= 0xDF) return 1;
  if (lead <= 0xEF) return 2;
  return 3;
}

}  // namespace

bool textEquals(std::string_view a, std::string_view b) { return a == b; }

bool textStartsWith(std::string_view prefix, std::string_view text) {
  return prefix.size() <= text.size() && text.substr(0, prefix.size()) == prefix;
}

bool startsWithLowered(std::string_view query, std::string_view text) {
  return query.size() <= text.size() && sameLowered(query, text);
}

bool containsLowered(std::string_view query, std::string_view text) {
  if (query.size() > text.size()) return false;
  // Adding to the left side, not subtracting from the size, avoids unsigned wrap-around. An empty
  // query matches at position 0, even in an empty text.
  for (size_t at = 0; at + query.size() <= text.size(); ++at) {
    if (sameLowered(query, text.substr(at))) return true;
  }
  return false;
}

std::string stripAscii(std::string_view text) {
  std::string rest;
  for (const char byte : text) {
    if (!isPrintableAscii(byte)) rest += byte;
  }
  return rest;
}

std::string firstAlnumWord(std::string_view text) {
  const auto begin = std::find_if(text.begin(), text.end(), [](char b) { return isAsciiAlnum(b); });
  const auto end = std::find_if(begin, text.end(), [](char b) { return !isAsciiAlnum(b); });
  return std::string(begin, end);
}

size_t countScriptChanges(std::string_view text) {
  size_t changes = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    // "Kim김" counts 1: the step from m to the first byte of 김. The steps inside 김 do not count, as
    // none of its bytes is a letter or digit.
    if (isAsciiAlnum(text[i - 1]) != isAsciiAlnum(text[i])) ++changes;
  }
  return changes;
}

std::string trailingRun(std::string_view text) {
  if (text.empty()) return {};
  bool (*inRun)(unsigned char) = nullptr;
  if (isAsciiAlnum(text.back())) {
    inRun = isAsciiAlnum;
  } else if (!isPrintableAscii(text.back())) {
    inRun = [](unsigned char byte) { return !isPrintableAscii(byte); };
  } else {
    return {};
  }
  // "Lee김" yields the three bytes of 김, and "김Lee" yields "Lee".
  size_t start = text.size();
  while (start > 0 && inRun(text[start - 1])) --start;
  return std::string(text.substr(start));
}

size_t countUtf8Chars(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    const unsigned char lead = text[i];
    if (isContinuation(lead)) return 0;
    // "a김" moves by 1 and then by 3, giving 2. A lead byte near the end may carry the index past
    // the size, which ends the loop with that character counted.
    i += 1 + continuationBytes(lead);
  }
  return count;
}

bool containsHangulVowel(std::string_view text) {
  for (size_t i = 0; i + 2 < text.size(); ++i) {
    const unsigned char last = text[i + 2];
    if (static_cast<unsigned char>(text[i]) == kJamoLead &&
        static_cast<unsigned char>(text[i + 1]) == kVowelRow && last >= kFirstVowel &&
        last <= kLastVowel) {
      return true;
    }
  }
  return false;
}

bool sharesLeadingCharacter(const char16_t* a, const char16_t* b, size_t la, size_t lb) {
  // Both of the first two units are read on each side below, so shorter input must leave here.
  if (la < 2 || lb < 2) return false;
  return a[0] == b[0] || a[0] == b[1] || a[1] == b[0] || a[1] == b[1];
}

// One row of the distance table at a time.
size_t editDistance(const char16_t* a, size_t la, const char16_t* b, size_t lb) {
  // Before pass i, row[j] is the distance between the first i - 1 units of a and the first j units
  // of b. The starting row is 0, 1, 2 and so on, the cost of inserting j units.
  std::vector<size_t> row(lb + 1);
  std::iota(row.begin(), row.end(), size_t{0});
  for (size_t i = 1; i <= la; ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= lb; ++j) {
      // The old value is needed twice: as the cell above now, and as the diagonal of the next
      // column once row[j] has been overwritten.
      const size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[lb];
}

}  // namespace zomwrap
