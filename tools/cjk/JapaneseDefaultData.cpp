/*
 * Builds the in-memory tables behind the Japanese dictionary from its raw sources. The IPADIC
 * reader and the two EDICT readers go through forEachEucLine, which filters raw lines, converts
 * them and calls back with UTF-8; the connection matrix is read directly. addCommonCompounds then
 * joins two results, the entries of readIpadic and the pairs of readEdictCommonWords, and it can
 * match them only because both hold their readings in hiragana. The readers add to what the caller
 * passes in, except for the matrix, which is replaced as a whole.
 */
#include "JapaneseDefaultData.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "PhraseTableWriter.h"
#include "RomajiTable.h"
#include "TextFields.h"

namespace cjktable {

namespace {

// One EUC-JP line as UTF-8; false when it does not convert.
bool eucToUtf8(iconv_t converter, const std::string& line, std::string* out) {
  // An EUC-JP character of two or three bytes becomes at most three bytes of UTF-8, so three per
  // input byte is always enough room. The extra 4 keep the buffer from being empty for an empty
  // line.
  out->assign(line.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(line.data());
  size_t inLeft = line.size();
  char* to = out->data();
  size_t toLeft = out->size();
  // Puts the converter back in its initial state, since one converter serves all lines of a file
  // and an earlier line may have stopped halfway.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in, &inLeft, &to, &toLeft) == static_cast<size_t>(-1)) return false;
  // toLeft is the room iconv did not use: two kanji of 2 bytes each get a buffer of 16, 6 bytes
  // are written, 10 are left over, and the string is cut to 6.
  out->resize(out->size() - toLeft);
  return true;
}

// Hands `use` each line of the EUC-JP file at `path` that `wanted` keeps as it was read (the
// markers it looks for are ASCII, the same in both encodings), converted to UTF-8 and without a
// trailing CR; a line that does not convert is passed over. False with the error said when the
// file or the converter cannot be opened.
template <typename Wanted, typename Use>
bool forEachEucLine(const std::string& path, std::string& error, Wanted wanted, Use use) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  iconv_t converter = iconv_open("UTF-8", "EUC-JP");
  // iconv_open reports failure as -1 cast to its handle type, not as null.
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    error = "no EUC-JP converter";
    return false;
  }
  std::string line;
  std::string utf8;
  // Lines can be split before converting because every byte of a multibyte EUC-JP character has
  // its high bit set, so none can be taken for a newline. utf8 is overwritten for each line, so
  // `use` has to copy what it wants to keep.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (wanted(line) && eucToUtf8(converter, line, &utf8)) use(utf8);
  }
  iconv_close(converter);
  return true;
}

// Whether "(uk)" marks each sense of an EDICT line: its senses are numbered "(1)", "(2)" ...
// when there are several.
bool everySenseUsuallyKana(const std::string& line) {
  size_t senses = 0;
  size_t marks = 0;
  // The search resumes just past the opening bracket, not past the closing one, so a group nested
  // in another is examined too.
  for (size_t at = line.find('('); at != std::string::npos; at = line.find('(', at + 1)) {
    const size_t close = line.find(')', at);
    if (close == std::string::npos) break;
    const std::string inside = line.substr(at + 1, close - at - 1);
    if (inside == "uk") ++marks;
    if (!inside.empty() &&
        std::all_of(inside.begin(), inside.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      ++senses;
    }
  }
  // A line with "(1) (uk)" and "(2)" has 2 senses and 1 mark, so the answer is false. A line
  // without numbers counts as one sense, so a single "(uk)" is enough.
  return marks != 0 && marks >= std::max<size_t>(senses, 1);
}

// Whether a clause can close after the word of these CSV fields: a conjunctive particle, or a
// verb, adjective or auxiliary in its final form.
bool closesClause(const std::vector<std::string>& fields) {
  // Fields up to index 9 are read unchecked here and in contracted, so the caller must have tested
  // the field count first, as addEntry does.
  if (fields[4] == "助詞") return fields[5] == "接続助詞";
  return (fields[4] == "動詞" || fields[4] == "形容詞" || fields[4] == "助動詞") &&
         fields[9] == "基本形";
}

// Whether the row is a verb's form cut short before ん in speech (看取ん, 来(きた)ん): its
// reading is the stem without its ending, which read alone would claim a kana run (来 for きた).
bool contracted(const std::vector<std::string>& fields) { return fields[9] == "体言接続特殊２"; }

}  // namespace

bool readIpadic(const std::string& folder, std::vector<IpadicEntry>* out,
                std::vector<std::string>* filesRead, std::string& error) {
  std::vector<std::filesystem::path> files;
  std::error_code code;
  for (const auto& entry : std::filesystem::directory_iterator(folder, code)) {
    if (entry.path().extension() == ".csv") files.push_back(entry.path());
  }
  if (code || files.empty()) {
    error = "no CSV files in " + folder;
    return false;
  }
  // Directory iteration has no set order. Sorting makes the order of the entries repeatable, and
  // addCommonCompounds depends on it for its fallback noun and for ties in cost.
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    // Noted before the file is opened, so on failure the list ends with the file that failed, and
    // the entries of earlier files stay in out.
    filesRead->push_back(path.string());
    const auto addEntry = [&](const std::string& utf8) {
      const std::vector<std::string> fields = splitFields(utf8, ',');
      // The size test must stay first: the tests after it index up to field 11.
      if (fields.size() < 12 || fields[11] == "*" || fields[0].empty() || contracted(fields))
        return;
      const auto surface = decodeUtf8(fields[0]);
      const auto reading = decodeUtf8(fields[11]);
      if (!surface || !reading || reading->empty()) return;
      const auto base = decodeUtf8(fields[10]);
      long leftId = 0;
      long rightId = 0;
      long cost = 0;
      // The limits are those of the types the values are stored in, so the casts below lose
      // nothing.
      if (!parseNumber(fields[1], 0, UINT16_MAX, &leftId) ||
          !parseNumber(fields[2], 0, UINT16_MAX, &rightId) ||
          !parseNumber(fields[3], INT32_MIN, INT32_MAX, &cost)) {
        return;
      }
      const bool function = (fields[4] == "助詞" || fields[4] == "助動詞") && fields[6] != "連語";
      // The values are given by position, so this list must follow the declaration order of
      // IpadicEntry, where rightId is fourth and leftId tenth. Many neighbours share a type, so
      // reordering the struct could swap values without a compile error.
      out->push_back({*surface, toHiragana(*reading), static_cast<int32_t>(cost),
                      static_cast<uint16_t>(rightId), function,
                      base && !base->empty() && fields[10] != "*" ? *base : *surface,
                      fields[4] == "名詞" && fields[5] == "一般",
                      fields[5] == "非自立" || fields[5] == "接尾",
                      fields[4] == "動詞" || fields[4] == "形容詞", static_cast<uint16_t>(leftId),
                      fields[4] == "助詞" && fields[5] == "終助詞", closesClause(fields),
                      decodeUtf8(fields[4] + "," + fields[5] + "," + fields[6] + "," + fields[7] +
                                 "," + fields[8] + "," + fields[9])
                          .value_or(u"")});
    };
    if (!forEachEucLine(
            path.string(), error, [](const std::string&) { return true; }, addEntry)) {
      return false;
    }
  }
  return true;
}

bool readConnectionMatrix(const std::string& path, ConnectionMatrix* out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  const auto bad = [&](uint64_t number) {
    error = path + ":" + std::to_string(number) + ": bad line";
    return false;
  };
  std::string line;
  long rights = 0;
  long lefts = 0;
  if (!std::getline(in, line)) return bad(1);
  std::vector<std::string> fields = splitFields(line, ' ');
  if (fields.size() != 2 || !parseNumber(fields[0], 1, UINT16_MAX, &rights) ||
      !parseNumber(fields[1], 1, UINT16_MAX, &lefts)) {
    return bad(1);
  }
  // Filled aside and moved to the caller only when every cell has been given, so a failed read
  // leaves *out as it was.
  ConnectionMatrix matrix;
  matrix.rights = static_cast<uint16_t>(rights);
  matrix.lefts = static_cast<uint16_t>(lefts);
  // The factors are widened first because 65535 * 65535 does not fit a 32-bit long. A separate
  // record of the cells seen is needed because 0 is a valid cost and cannot mark an absent cell.
  std::vector<bool> seen(size_t(rights) * size_t(lefts), false);
  matrix.costs.assign(seen.size(), 0);
  uint64_t number = 1;
  while (std::getline(in, line)) {
    // Blank lines are counted too, so that the number in a message matches the line in the file.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    fields = splitFields(line, ' ');
    long right = 0;
    long left = 0;
    long cost = 0;
    if (fields.size() != 3 || !parseNumber(fields[0], 0, rights - 1, &right) ||
        !parseNumber(fields[1], 0, lefts - 1, &left) ||
        !parseNumber(fields[2], INT16_MIN, INT16_MAX, &cost)) {
      return bad(number);
    }
    // Costs are grouped by right id: with 4 left ids, right 2 and left 1 give cell 2 * 4 + 1 = 9.
    // A pair listed twice keeps its last cost.
    const size_t cell = size_t(right) * size_t(lefts) + size_t(left);
    seen[cell] = true;
    matrix.costs[cell] = static_cast<int16_t>(cost);
  }
  if (std::find(seen.begin(), seen.end(), false) != seen.end()) {
    error = path + ": cells missing";
    return false;
  }
  *out = std::move(matrix);
  return true;
}

bool readEdictCommonWords(const std::string& path,
                          std::set<std::pair<std::u16string, std::u16string>>* out,
                          std::string& error,
                          std::set<std::pair<std::u16string, std::u16string>>* kanaWords) {
  const auto isCommon = [](const std::string& line) {
    return line.find("/(P)/") != std::string::npos;
  };
  // Without kanaWords only the common lines are worth converting. With it every line must come
  // through, which is why the callback tests for the mark again.
  return forEachEucLine(
      path, error, [&](const std::string& line) { return isCommon(line) || kanaWords != nullptr; },
      [&](const std::string& utf8) {
        const bool common = isCommon(utf8);
        // "headword [reading] /glosses/" or "kana /glosses/".
        const size_t space = utf8.find(' ');
        if (space == std::string::npos || space == 0) return;
        const auto headword = decodeUtf8(utf8.substr(0, space));
        // Holds for a kana headword, which has no bracketed reading; otherwise the branch below
        // replaces it.
        std::optional<std::u16string> reading = headword;
        if (utf8.compare(space, 2, " [") == 0) {
          const size_t close = utf8.find(']', space);
          if (close == std::string::npos) return;
          // The 2 skips the space and the bracket: in "学校 [がっこう]" the space is at byte 6 and the
          // closing bracket at 20, so 12 bytes are taken from byte 8.
          reading = decodeUtf8(utf8.substr(space + 2, close - space - 2));
          if (utf8.find("(uk)") != std::string::npos) {
            if (kanaWords != nullptr && headword && reading && everySenseUsuallyKana(utf8)) {
              kanaWords->insert({*headword, toHiragana(*reading)});
            }
            // Leaves whether or not the pair was kept: a line with "(uk)" on only some of its
            // senses goes into neither set.
            return;
          }
        }
        if (!common || !headword || !reading || headword->empty() || reading->empty()) return;
        out->insert({*headword, toHiragana(*reading)});
      });
}

bool readEdictPhrases(const std::string& path, std::vector<std::string>* out, std::string& error) {
  std::set<std::string> seen;
  return forEachEucLine(
      path, error,
      [](const std::string& line) {
        // The bracket is left open so that "(exp" also matches a longer list such as "(exp,v1)".
        return line.find("(exp") != std::string::npos || line.find("/(P)/") != std::string::npos;
      },
      [&](const std::string& utf8) {
        const size_t space = utf8.find(' ');
        if (space == std::string::npos || space == 0) return;
        std::string text = utf8.substr(0, space);
        if (utf8.compare(space, 2, " [") == 0 && utf8.find("(uk)") != std::string::npos) {
          const size_t close = utf8.find(']', space);
          if (close == std::string::npos) return;
          text = utf8.substr(space + 2, close - space - 2);
        }
        // The set detects repeats while the vector keeps the order. The set starts empty, so texts
        // already in out before the call are not compared.
        if (!text.empty() && seen.insert(text).second) out->push_back(text);
      });
}

void addCommonCompounds(const std::set<std::pair<std::u16string, std::u16string>>& common,
                        std::vector<IpadicEntry>* entries) {
  // Only the common words' surfaces are looked up: each one's cheapest entry (none where IPADIC
  // lacks it), and the readings its entries have.
  std::unordered_map<std::u16string, const IpadicEntry*> cheapest;
  for (const auto& [surface, reading] : common) cheapest.emplace(surface, nullptr);
  std::unordered_set<std::pair<std::u16string, std::u16string>, TextPairHash> known;
  const IpadicEntry* noun = nullptr;
  for (const IpadicEntry& entry : *entries) {
    // Must come before the lookup, since the fallback noun may be an entry whose surface is not
    // among the common words.
    if (noun == nullptr && entry.generalNoun) noun = &entry;
    const auto found = cheapest.find(entry.surface);
    if (found == cheapest.end()) continue;
    known.insert({entry.surface, entry.reading});
    const IpadicEntry*& slot = found->second;
    // The comparison is strict, so the earlier entry wins a tie: of costs 5000, 4200 and 4200 the
    // second is kept.
    if (slot == nullptr || entry.cost < slot->cost) slot = &entry;
  }
  // New entries are gathered apart because cheapest and noun point into *entries, and growing that
  // vector during the loop could leave them dangling.
  std::vector<IpadicEntry> added;
  for (const auto& [surface, reading] : common) {
    if (surface.size() < 2 || !holdsKanji(surface) || known.count({surface, reading}) != 0)
      continue;
    const IpadicEntry* cheapestEntry = cheapest.at(surface);
    const IpadicEntry* like = cheapestEntry != nullptr ? cheapestEntry : noun;
    // The word is its own base form. With neither a known surface nor any general noun to copy
    // from, both ids stay 0; the other flags and partOfSpeech keep their defaults in every case.
    IpadicEntry entry{surface, reading, kCommonCompoundCost, 0, false, surface};
    if (like != nullptr) {
      entry.rightId = like->rightId;
      entry.leftId = like->leftId;
      entry.generalNoun = like->generalNoun;
    }
    added.push_back(entry);
  }
  entries->insert(entries->end(), added.begin(), added.end());
}

bool holdsKanji(const std::u16string& text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) {
    // Looks at single UTF-16 units in two ideograph blocks; the repeat mark 々 (U+3005) lies
    // outside both and does not count by itself.
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF);
  });
}

std::vector<std::u16string> fixedJapaneseWords() {
  std::vector<std::u16string> words;
  for (const RomajiSegment& segment : romajiTable()) {
    words.push_back(segment.hiragana);
    words.push_back(segment.katakana);
  }
  for (char16_t c = u'0'; c <= u'9'; ++c) words.emplace_back(1, c);
  for (char16_t c = u'０'; c <= u'９'; ++c) words.emplace_back(1, c);
  // The literal is wrapped in a string because a loop over the bare array would also visit its
  // terminating null and add that as a word.
  for (char16_t c : std::u16string(u"〇一二三四五六七八九十百千万億壱弐参拾，‚")) {
    words.emplace_back(1, c);
  }
  return words;
}

dictionaryfile::DictionaryHeader japaneseDictionaryHeader() {
  dictionaryfile::DictionaryHeader header;
  // Sets the upper 16 bits to 2 and the lower to 0, which is 0x20000.
  header.dataVersion = 2u << 16;
  header.dictionaryId = 67;
  header.displayName = u"Japanese";
  header.languageCode = u"jpnjp";
  return header;
}

}  // namespace cjktable
