/*
 * Parses line-based lists of names and counts and turns them into binary images, writing its own
 * multi-byte numbers low byte first. Both name writers work in two passes: the first collects the
 * distinct words in a TextSet, the second writes each name as trie ids, which exist only once
 * putTrie has run. putPostings then writes the reverse index from key id to names. Output is
 * appended to out as it is made, so after a false return out may hold a partial image.
 */
#include "navi/NaviDataWriter.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

#include "Hangul.h"
#include "ZOMPal.h"
#include "trie/SuccinctTrie.h"

namespace navifile {
namespace {

// A name's word count is written in one byte, so this may not pass 255. The message in checkWords
// repeats the number.
constexpr size_t kMaxNameWords = 20;
constexpr size_t kMaxHeadText = 259;

void put8(std::vector<uint8_t>* out, uint32_t v) { out->push_back(static_cast<uint8_t>(v)); }
// Keeps the low 16 bits, low byte first: 0x1234 becomes 34 12. The wider writers build on this
// order.
void put16(std::vector<uint8_t>* out, uint32_t v) {
  put8(out, v);
  put8(out, v >> 8);
}
// Holds trie ids and name numbers; a value above 0xFFFFFF loses its top byte.
void put24(std::vector<uint8_t>* out, uint32_t v) {
  put16(out, v);
  put8(out, v >> 16);
}
void put32(std::vector<uint8_t>* out, uint32_t v) {
  put16(out, v);
  put16(out, v >> 16);
}
void putText(std::vector<uint8_t>* out, const std::string& text) {
  put16(out, static_cast<uint32_t>(text.size()));
  out->insert(out->end(), text.begin(), text.end());
}

bool putHead(const Head& head, const char* language, std::vector<uint8_t>* out,
             std::string* error) {
  if (head.version.size() > kMaxHeadText) {
    *error = "version text longer than 259 bytes";
    return false;
  }
  put16(out, head.headerWord);
  putText(out, head.version);
  putText(out, language);
  return true;
}

// Builds a trie of the texts (UTF-8) and appends its image with header; ids[i] is texts[i]'s id.
bool putTrie(const std::vector<std::u16string>& texts, std::vector<uint8_t>* out,
             std::vector<uint32_t>* ids, std::string* error) {
  // Sized once up front, so the key strings do not move and the pointers passed to the batch stay
  // valid until the function returns.
  std::vector<std::string> keys(texts.size());
  TrieKeyBatch batch;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (!toUtf8(texts[i], &keys[i]) || !batch.push(keys[i].data(), keys[i].size(), 1.0f)) {
      *error = "a word cannot be stored";
      return false;
    }
  }
  SuccinctTrie trie;
  if (trie.build(batch, 0) != kTrieSuccess) {
    *error = "the word trie cannot be built";
    return false;
  }
  ids->resize(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) (*ids)[i] = batch[i].id();
  // The trie writes to a FILE, so its image goes through a temporary file, which is removed when
  // the pointer closes it.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::tmpfile(), std::fclose);
  if (file == nullptr || trie.write(file.get()) != kTrieSuccess) {
    *error = "the word trie cannot be written";
    return false;
  }
  const long size = std::ftell(file.get());
  std::rewind(file.get());
  const size_t start = out->size();
  out->resize(start + static_cast<size_t>(size));
  if (std::fread(out->data() + start, 1, static_cast<size_t>(size), file.get()) !=
      static_cast<size_t>(size)) {
    *error = "the word trie cannot be read back";
    return false;
  }
  return true;
}

// The distinct texts in order of first appearance and the index of each.
struct TextSet {
  std::vector<std::u16string> texts;
  std::map<std::u16string, size_t> index;
  size_t add(const std::u16string& text) {
    // emplace leaves an existing entry alone, so adding a, b, a returns 0, 1, 0 and texts stays a,
    // b.
    const auto [it, added] = index.emplace(text, texts.size());
    if (added) texts.push_back(text);
    return it->second;
  }
};

// Postings by key id: the 1-based numbers of the names holding each key, each name once.
void putPostings(const std::vector<std::vector<uint32_t>>& nameKeys, uint32_t keyCount,
                 std::vector<uint8_t>* out) {
  std::vector<std::vector<uint32_t>> postings(keyCount);
  for (size_t n = 0; n < nameKeys.size(); ++n) {
    for (uint32_t key : nameKeys[n]) {
      std::vector<uint32_t>& list = postings[key];
      // Names are visited in rising order, so a repeat within one name can only be the last number
      // in the list. Comparing with that one is enough, and the lists stay ascending.
      if (list.empty() || list.back() != n + 1) list.push_back(static_cast<uint32_t>(n + 1));
    }
  }
  put32(out, keyCount);
  for (const std::vector<uint32_t>& list : postings) {
    // The count field has 16 bits; a key held by more than 65535 names keeps the lowest numbered
    // ones.
    const size_t k = std::min<size_t>(list.size(), UINT16_MAX);
    put16(out, static_cast<uint32_t>(k));
    for (size_t i = 0; i < k; ++i) put24(out, list[i]);
  }
}

bool checkWords(size_t count, std::string* error) {
  if (count == 0 || count > kMaxNameWords) {
    *error = "a name needs 1 to 20 words";
    return false;
  }
  return true;
}

template <typename Name, typename ParseWord>
bool parseLines(const std::string& text, std::vector<Name>* names, std::string* error,
                ParseWord parseWord) {
  std::istringstream in(text);
  std::string line;
  for (size_t number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A # starts a comment only in the first column. A line of blanks alone is not skipped: it
    // yields no words and fails checkWords.
    if (line.empty() || line[0] == '#') continue;
    Name name;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      if (!parseWord(word, &name)) {
        *error = "line " + std::to_string(number) + ": bad word " + word;
        return false;
      }
    }
    if (!checkWords(name.size(), error)) {
      *error = "line " + std::to_string(number) + ": " + *error;
      return false;
    }
    names->push_back(std::move(name));
  }
  return true;
}

}  // namespace

bool toUtf16(const std::string& utf8, std::u16string* out) {
  // UTF-16 never needs more units than UTF-8 has bytes (three bytes give one unit, four give two),
  // so this is room enough; the string is cut to the real length afterwards.
  out->assign(utf8.size(), u'\0');
  uint32_t units = 0;
  if (!utf8.empty() &&
      ZOMPal_Utf8ToUtf16(utf8.data(), static_cast<uint32_t>(utf8.size()), out->data(),
                         static_cast<uint32_t>(out->size()), &units) != 1) {
    return false;
  }
  out->resize(units);
  return true;
}

bool toUtf8(const std::u16string& text, std::string* out) {
  // One unit needs at most three bytes; a surrogate pair needs four for its two units, under the
  // six reserved.
  out->assign(text.size() * 3, '\0');
  uint32_t bytes = 0;
  if (!text.empty() &&
      ZOMPal_Utf16ToUtf8(text.data(), static_cast<uint32_t>(text.size()), out->data(),
                         static_cast<uint32_t>(out->size()), &bytes) != 1) {
    return false;
  }
  out->resize(bytes);
  return true;
}

std::u16string jamoOf(const std::u16string& word) {
  // Five units for each unit of the word and one for the terminator, so 11 for a word of two. The
  // real length is then found from the first zero.
  std::u16string jamo(word.size() * 5 + 1, u'\0');
  hangulDecomposeSyllables(word.c_str(), jamo.data());
  jamo.resize(std::char_traits<char16_t>::length(jamo.c_str()));
  return jamo;
}

bool parseKoreanText(const std::string& text, std::vector<KoreanName>* names, std::string* error) {
  return parseLines(text, names, error, [](const std::string& word, KoreanName* name) {
    std::u16string utf16;
    if (!toUtf16(word, &utf16)) return false;
    name->push_back(utf16);
    return true;
  });
}

bool parseJapaneseText(const std::string& text, std::vector<JapaneseName>* names,
                       std::string* error) {
  return parseLines(text, names, error, [](const std::string& word, JapaneseName* name) {
    // The first slash divides the word: "a/b/c" has the reading "a" and the written form "b/c".
    const size_t slash = word.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == word.size()) return false;
    JapaneseWord parsed;
    if (!toUtf16(word.substr(0, slash), &parsed.reading) ||
        !toUtf16(word.substr(slash + 1), &parsed.written)) {
      return false;
    }
    name->push_back(std::move(parsed));
    return true;
  });
}

bool parseFrequencyText(const std::string& text,
                        std::vector<std::pair<uint32_t, uint16_t>>* records, std::string* error) {
  std::istringstream in(text);
  std::string line;
  for (size_t number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    // Wide types let the range check see values that are too large: 65536 as a count, or -1, which
    // wraps to a huge number.
    uint64_t id = 0;
    uint64_t count = 0;
    if (!(fields >> id >> count) || id > UINT32_MAX || count > UINT16_MAX) {
      *error = "line " + std::to_string(number) + ": expected \"id count\"";
      return false;
    }
    records->emplace_back(static_cast<uint32_t>(id), static_cast<uint16_t>(count));
  }
  return true;
}

bool writeKorean(const Head& head, const std::vector<KoreanName>& names, std::vector<uint8_t>* out,
                 std::string* error, const std::vector<std::u16string>& otherWords) {
  if (!putHead(head, "Korean", out, error)) return false;
  TextSet words;
  std::vector<std::vector<size_t>> nameWords;
  for (const KoreanName& name : names) {
    if (!checkWords(name.size(), error)) return false;
    std::vector<size_t> indexes;
    for (const std::u16string& word : name) {
      const std::u16string jamo = jamoOf(word);
      if (jamo.empty()) {
        *error = "an empty word";
        return false;
      }
      // This is an index into words.texts; the trie id it stands for is looked up after the build.
      indexes.push_back(words.add(jamo));
    }
    nameWords.push_back(std::move(indexes));
  }
  // These words get trie ids without being part of a name here; one that no name uses has an empty
  // posting list.
  for (const std::u16string& word : otherWords) {
    const std::u16string jamo = jamoOf(word);
    if (jamo.empty()) {
      *error = "an empty word";
      return false;
    }
    words.add(jamo);
  }
  std::vector<uint32_t> ids;
  if (!putTrie(words.texts, out, &ids, error)) return false;
  put32(out, static_cast<uint32_t>(names.size()));
  std::vector<std::vector<uint32_t>> nameKeys;
  for (const std::vector<size_t>& indexes : nameWords) {
    put8(out, static_cast<uint32_t>(indexes.size()));
    std::vector<uint32_t> keys;
    for (size_t index : indexes) {
      put24(out, ids[index]);
      keys.push_back(ids[index]);
    }
    nameKeys.push_back(std::move(keys));
  }
  putPostings(nameKeys, static_cast<uint32_t>(words.texts.size()), out);
  return true;
}

bool writeJapanese(const Head& head, const std::vector<JapaneseName>& names,
                   std::vector<uint8_t>* out, std::string* error) {
  if (!putHead(head, "Japanese", out, error)) return false;
  TextSet readings;
  TextSet writtens;
  for (const JapaneseName& name : names) {
    if (!checkWords(name.size(), error)) return false;
    for (const JapaneseWord& word : name) {
      if (word.reading.empty() || word.written.empty()) {
        *error = "an empty word";
        return false;
      }
      readings.add(word.reading);
      writtens.add(word.written);
    }
  }
  std::vector<uint32_t> readingIds;
  std::vector<uint32_t> writtenIds;
  // Readings and written forms have separate id spaces, and the readings' trie comes first in the
  // output.
  if (!putTrie(readings.texts, out, &readingIds, error) ||
      !putTrie(writtens.texts, out, &writtenIds, error)) {
    return false;
  }
  put32(out, static_cast<uint32_t>(names.size()));
  std::vector<std::vector<uint32_t>> nameReadings;
  std::vector<uint32_t> weights(writtens.texts.size(), 0);
  for (const JapaneseName& name : names) {
    put8(out, static_cast<uint32_t>(name.size()));
    std::vector<uint32_t> keys;
    std::vector<uint32_t> held;
    for (const JapaneseWord& word : name) {
      const uint32_t reading = readingIds[readings.index.at(word.reading)];
      const uint32_t written = writtenIds[writtens.index.at(word.written)];
      put24(out, reading);
      put24(out, written);
      keys.push_back(reading);
      // held keeps each written id once, so a name that repeats a written form adds 1 to its
      // weight, not 2.
      if (std::find(held.begin(), held.end(), written) == held.end()) held.push_back(written);
    }
    for (uint32_t written : held) ++weights[written];
    nameReadings.push_back(std::move(keys));
  }
  putPostings(nameReadings, static_cast<uint32_t>(readings.texts.size()), out);
  // One capped count for each written form, in id order. No length precedes them; it equals the
  // number of keys in the written forms' trie.
  for (uint32_t weight : weights) put16(out, std::min<uint32_t>(weight, UINT16_MAX));
  return true;
}

// Records keep their order and their doubles; each takes 6 bytes, so two make 16 with the leading
// count.
void writeFrequencies(const std::vector<std::pair<uint32_t, uint16_t>>& records,
                      std::vector<uint8_t>* out) {
  put32(out, static_cast<uint32_t>(records.size()));
  for (const auto& [id, count] : records) {
    put32(out, id);
    put16(out, count);
  }
}

}  // namespace navifile
