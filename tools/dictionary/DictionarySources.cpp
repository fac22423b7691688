/*
 * Turns the sources a description names into one list of SourceWord. Each reader decodes its
 * files, derives the stored text, drops what the dictionary cannot hold and appends the rest to a
 * shared SourceWords, which also records the files read and the entries skipped. SCOWL spellings
 * first meet in a map keyed by lower-case text, so that case variants merge and contractions can
 * look up their base word before anything is output. Korean forms and described words compare
 * themselves with the words already in the list, so they belong after the source's reader. The
 * special-character rows are computed last, from the finished words.
 */
#include "dictionary/DictionarySources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "CharClass.h"
#include "Hangul.h"
#include "UnicodeCase.h"
#include "dictionary/ConjoiningJamo.h"

namespace dictionaryfile {
namespace {

// Each ligature with the letter whose row offers it. The first column also decides which words get
// the ligature attribute.
constexpr char16_t kLigatures[][2] = {
    {u'\u00e6', u'a'}, {u'\u0153', u'o'}, {u'\u00c6', u'A'}, {u'\u0152', u'O'}};

// hangulDecomposeSyllables writes at most five units per syllable.
constexpr size_t kDecomposedUnitsPerSyllable = 5;

bool isLigature(char16_t unit) {
  return std::any_of(std::begin(kLigatures), std::end(kLigatures),
                     [unit](const char16_t(&pair)[2]) { return pair[0] == unit; });
}

// The order in which spellings that fold together are preferred.
int caseRank(uint8_t attribute) {
  // The ligature bit is masked off so that only case decides: 0x42 ranks like 0x02.
  switch (attribute & ~kAttributeLigatureWord) {
    case kAttributeFirstUsedLower:
      return 0;
    case kAttributeForceFirstUpper:
      return 1;
    case kAttributeCapitalWord:
      return 2;
    default:
      return 3;
  }
}

// The size test has to come first: for a text shorter than the ending the subtraction would wrap
// and compare would throw.
bool endsWith(const std::u16string& text, const std::u16string& ending) {
  return text.size() >= ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// Appends to lines and drops the carriage return of a CR LF ending. Blank lines stay as empty
// strings, so indexes still match line numbers in error messages.
bool readLines(const std::string& path, std::vector<std::string>* lines) {
  std::ifstream in(path);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(std::move(line));
  }
  return true;
}

// The lines of a source that is one file, which counts as read.
bool readSourceFile(const std::string& path, SourceWords* out, std::vector<std::string>* lines,
                    std::string& error) {
  if (!readLines(path, lines)) {
    error = "cannot read " + path;
    return false;
  }
  out->filesRead.push_back(path);
  return true;
}

// Adds one SCOWL spelling to the words kept so far, by its lower-case text: a preferred spelling
// wins, then lower case over a capital first letter over capitals.
void addScowlWord(const std::u16string& spelling, uint32_t count,
                  const std::vector<std::u16string>& preferred,
                  std::unordered_map<std::u16string, SourceWord>* kept) {
  std::u16string stored = spelling;
  for (char16_t& unit : stored) unit = unicodeToLowerChar(unit);
  const SourceWord word{stored, spelling, englishCaseAttribute(spelling), count};
  const auto [it, added] = kept->try_emplace(stored, word);
  if (added) return;
  SourceWord& old = it->second;
  // Taken before old may be overwritten, because the count and the spelling are chosen separately:
  // "March" at 200 and "march" at 50 leave "march" with 200.
  const uint32_t best = std::max(old.count, count);
  const auto rank = [&preferred](const SourceWord& w) {
    const bool chosen =
        std::find(preferred.begin(), preferred.end(), w.spelling) != preferred.end();
    // The smallest tuple wins, and false sorts before true, so a preferred spelling beats any case
    // rank: with "I" preferred, (false, 1, "I") precedes (true, 0, "i"). The spelling as last
    // element settles ties, which keeps the result independent of the order files are read in.
    return std::make_tuple(!chosen, caseRank(w.attribute), w.spelling);
  };
  if (rank(word) < rank(old)) old = word;
  old.count = best;
}

bool readScowlFile(const std::string& path, const DictionaryDescription& description,
                   const ScowlLevel& level, std::unordered_map<std::u16string, SourceWord>* kept,
                   std::string& error) {
  // Words of this level up to this length are left out by a short-word limit; 0: none.
  uint32_t longestLeftOut = 0;
  // Limits combine by the longest length that applies. With limits 2 up to level 35 and 3 up to
  // level 50, a file of level 40 loses words of up to 2 units and one of level 55 words of up to
  // 3.
  for (const ShortWordLimit& limit : description.shortWordLimits) {
    if (level.level > limit.level) longestLeftOut = std::max(longestLeftOut, limit.length);
  }
  std::vector<std::string> lines;
  // Leaves error untouched; readScowlWords fills in the message when it finds it empty.
  if (!readLines(path, &lines)) return false;
  for (const std::string& line : lines) {
    std::u16string spelling;
    if (!decodeUtf8(line, &spelling)) {
      error = path + ": malformed UTF-8";
      return false;
    }
    // Also drops blank lines, since the length 0 passes this test even without a limit. It runs
    // before the kept words are looked up, so "keep" does not exempt a word from a short-word
    // limit.
    if (spelling.size() <= longestLeftOut) continue;
    const bool keep = std::find(description.keptWords.begin(), description.keptWords.end(),
                                spelling) != description.keptWords.end();
    if (!keep &&
        std::any_of(description.excludedEndings.begin(), description.excludedEndings.end(),
                    [&](const std::u16string& ending) { return endsWith(spelling, ending); })) {
      continue;
    }
    addScowlWord(spelling, level.count, description.preferredSpellings, kept);
  }
  return true;
}

// A contraction counts at least as much as the word it shortens (you'll as you), when the lists
// hold that word: as the lists count it, so that a contraction of a contraction (shouldn't've)
// does not depend on the order the map is walked in.
void raiseContractions(const std::vector<std::u16string>& endings,
                       std::unordered_map<std::u16string, SourceWord>* kept) {
  // Raises are gathered first and applied after the walk. With should 200, shouldn't 50 and
  // shouldn't've 10, the last becomes 50, whichever entry is visited first. The pointers stay
  // valid because nothing is inserted into the map meanwhile.
  std::vector<std::pair<SourceWord*, uint32_t>> raised;
  for (auto& [stored, word] : *kept) {
    for (const std::u16string& ending : endings) {
      if (stored.size() <= ending.size() || !endsWith(stored, ending)) continue;
      const auto base = kept->find(stored.substr(0, stored.size() - ending.size()));
      if (base != kept->end() && base->second.count > word.count)
        raised.emplace_back(&word, base->second.count);
      // Only the first listed ending that matches is tried, even when the lists lack the word
      // before it.
      break;
    }
  }
  for (const auto& [word, count] : raised) word->count = count;
}

}  // namespace

uint8_t englishCaseAttribute(const std::u16string& spelling) {
  size_t letters = 0;
  size_t capitals = 0;
  bool firstLetterCapital = false;
  bool ligature = false;
  for (char16_t unit : spelling) {
    ligature = ligature || isLigature(unit);
    if (!unicodeIsLetter(unit)) continue;
    const bool capital = unicodeIsUpperCase(unit) != 0;
    // Characters that are not letters are passed over, so the T of "'Tis" counts as its first
    // letter.
    if (letters++ == 0) firstLetterCapital = capital;
    capitals += capital ? 1 : 0;
  }
  uint8_t attribute = kAttributeFirstUsedLower | kAttributeFirstUsedUpper;
  if (capitals == 0) {
    // Tested before the all-capitals case, so a single capital letter such as "I" gets the
    // first-capital attribute. "iPod" has one capital but not in front, and "McDonald" has two of
    // eight, so both keep the mixed value set above.
    attribute = kAttributeFirstUsedLower;
  } else if (firstLetterCapital && capitals == 1) {
    attribute = kAttributeForceFirstUpper;
  } else if (capitals == letters) {
    attribute = kAttributeCapitalWord;
  }
  return ligature ? attribute | kAttributeLigatureWord : attribute;
}

bool readScowlWords(const DictionaryDescription& description, SourceWords* out,
                    std::string& error) {
  std::unordered_map<std::u16string, SourceWord> kept;
  std::set<std::string> listsFound;
  std::set<uint32_t> levelsFound;
  for (const std::string& list : description.lists) {
    for (const ScowlLevel& level : description.levels) {
      const std::string path =
          description.sourcePath + "/" + list + "." + std::to_string(level.level);
      // Not every list has a file at every level, so a missing combination is passed over here;
      // the loops below reject a list or level that matched nothing.
      if (!std::filesystem::exists(path)) continue;
      if (!readScowlFile(path, description, level, &kept, error)) {
        if (error.empty()) error = "cannot read " + path;
        return false;
      }
      out->filesRead.push_back(path);
      listsFound.insert(list);
      levelsFound.insert(level.level);
    }
  }
  for (const std::string& list : description.lists) {
    if (!listsFound.contains(list)) {
      error = "no file of the list " + list + " in " + description.sourcePath;
      return false;
    }
  }
  for (const ScowlLevel& level : description.levels) {
    if (!levelsFound.contains(level.level)) {
      error = "no list of level " + std::to_string(level.level) + " in " + description.sourcePath;
      return false;
    }
  }
  // Has to wait until every file is read, as the base word may come from a later list or level,
  // and has to precede the loop that moves the words out of the map.
  raiseContractions(description.contractionEndings, &kept);
  for (auto& [stored, word] : kept) {
    if (stored.size() > kMaxWordUnits) {
      ++out->skipped;
    } else {
      out->words.push_back(std::move(word));
    }
  }
  return true;
}

namespace {

// The stored (decomposed) text of a word of Hangul syllables, or "" when the word is not one or
// is too long once stored. Capital ASCII letters before the syllables stay as they are: a word
// that stands for a context in the pair caches (XXE서, an ending class), which no Korean keyboard
// types.
std::u16string storedHangul(const std::u16string& word) {
  const auto syllables = std::find_if(word.begin(), word.end(),
                                      [](char16_t unit) { return unit < u'A' || unit > u'Z'; });
  // A word that is empty or all capital letters has no syllable and is refused too.
  if (syllables == word.end() || !std::all_of(syllables, word.end(), hangulIsSyllable)) return {};
  // Sized for the longest possible result and a terminator. The zero fill lets the real length be
  // found at the first NUL.
  std::u16string stored(word.size() * kDecomposedUnitsPerSyllable + 1, u'\0');
  hangulDecomposeSyllables(word.c_str(), stored.data());
  stored.resize(std::char_traits<char16_t>::length(stored.c_str()));
  return stored.size() > kMaxWordUnits ? std::u16string() : stored;
}

}  // namespace

bool readHunspellKoreanWords(const DictionaryDescription& description, SourceWords* out,
                             std::string& error) {
  std::vector<std::string> lines;
  if (!readSourceFile(description.sourcePath, out, &lines, error)) return false;
  std::set<std::u16string> seen;
  // The first line holds the number of entries.
  for (size_t i = 1; i < lines.size(); ++i) {
    std::u16string entry;
    // Without a "/" find gives npos and substr takes the whole line.
    if (!decodeUtf8(lines[i].substr(0, lines[i].find('/')), &entry)) {
      error = description.sourcePath + ": malformed UTF-8 on line " + std::to_string(i + 1);
      return false;
    }
    // Composed first, because storedHangul accepts precomposed syllables only.
    const std::u16string word = composeConjoiningJamo(entry);
    const std::u16string stored = storedHangul(word);
    if (stored.empty()) {
      ++out->skipped;
      continue;
    }
    // A repeated entry is dropped without counting as skipped, and the first spelling stays.
    if (seen.insert(stored).second) out->words.push_back({stored, word, 0, description.count});
  }
  return true;
}

bool addKoreanForms(const std::string& path, SourceWords* out, std::string& error) {
  std::vector<std::string> lines;
  if (!readSourceFile(path, out, &lines, error)) return false;
  std::unordered_map<std::u16string, size_t> indexOf;
  // Indexes, not pointers, since appending forms below may reallocate the vector.
  for (size_t i = 0; i < out->words.size(); ++i) indexOf.emplace(out->words[i].stored, i);
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t tab = lines[i].find('\t');
    std::u16string form;
    uint32_t count = 0;
    // Every line needs a tab and a number, so a blank line is an error here, and the first line is
    // data, unlike in the ".dic" file.
    if (tab == std::string::npos || !decodeUtf8(lines[i].substr(0, tab), &form) ||
        !parseNumber(lines[i].substr(tab + 1), UINT32_MAX, &count)) {
      error = path + ": cannot read line " + std::to_string(i + 1);
      return false;
    }
    const std::u16string stored = storedHangul(form);
    if (stored.empty()) {
      ++out->skipped;
      continue;
    }
    // The size passed is the index the push_back below will fill. A form listed twice therefore
    // finds its first copy, and the larger count stays.
    const auto [found, added] = indexOf.try_emplace(stored, out->words.size());
    if (added) {
      out->words.push_back({stored, form, 0, count});
    } else {
      out->words[found->second].count = std::max(out->words[found->second].count, count);
    }
  }
  return true;
}

bool readPlainWords(const DictionaryDescription& description, SourceWords* out,
                    std::string& error) {
  std::vector<std::string> lines;
  if (!readSourceFile(description.sourcePath, out, &lines, error)) return false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t tab = lines[i].find('\t');
    uint32_t attribute = kAttributeFirstUsedLower;
    std::u16string word;
    // The limit 0xFF makes the later cast to a byte lossless. A line without a tab keeps the
    // default attribute.
    if (!decodeUtf8(lines[i].substr(0, tab), &word) ||
        (tab != std::string::npos && !parseNumber(lines[i].substr(tab + 1), 0xFF, &attribute))) {
      error = description.sourcePath + ": cannot read line " + std::to_string(i + 1);
      return false;
    }
    if (!word.empty()) {
      out->words.push_back({word, word, static_cast<uint8_t>(attribute), description.count});
    }
  }
  return true;
}

void addDescribedWords(const DictionaryDescription& description, SourceWords* out) {
  for (const std::u16string& text : description.addedWords) {
    // The scan includes words added by earlier rounds, so a text described twice is added once.
    // The comparison is case-sensitive: "XXY" is added even beside a stored "xxy", and gets the
    // all-capitals attribute.
    const bool known = std::any_of(out->words.begin(), out->words.end(),
                                   [&text](const SourceWord& w) { return w.stored == text; });
    if (!known) out->words.push_back({text, text, englishCaseAttribute(text), 1});
  }
}

std::map<char16_t, std::u16string> decompositionRows(const std::vector<SourceWord>& words,
                                                     const std::map<char16_t, char16_t>& bases) {
  // One flag for every possible UTF-16 unit, so any unit is a valid index.
  std::vector<bool> used(0x10000);
  for (const SourceWord& word : words) {
    for (char16_t unit : word.stored) used[unit] = true;
  }
  std::map<char16_t, std::u16string> rows;
  // Walking the codes upwards makes each row ascend: è (U+00E8) joins the row of e before é
  // (U+00E9). The counter is wider than char16_t, which would wrap before reaching 0x10000 and
  // never end the loop.
  for (uint32_t code = 0; code < used.size(); ++code) {
    if (!used[code]) continue;
    const char16_t unit = static_cast<char16_t>(code);
    const auto base = bases.find(unit);
    if (base != bases.end() && base->second != unit) rows[base->second].push_back(unit);
    // Ligatures have no canonical decomposition, so their rows come from the table.
    for (const auto& [ligature, letter] : kLigatures) {
      if (ligature == unit) rows[letter].push_back(unit);
    }
  }
  return rows;
}

}  // namespace dictionaryfile
