// Emoji data file "default.emj" (numbers in host byte order, little-endian on the target):
//
//   keyword trie   a serialised SuccinctTrie (SuccinctTrie::write): the words that ask for
//                  emoji, used as a set
//   word trie      the same: lower-cased single words
//   phrase trie    the same: lower-cased words and word sequences joined by single spaces
//   u16 n          the number of word-table lists
//   n records      u16 key (the record's index, not read back), u16 m, m u16 values
//   u16 p          the number of phrase-table lists
//   p records      u16 key, u16 m, m u16 values
//
// Record i of a table holds the values of key id i of its trie, in the order the pairs of the
// set give them, each value once.
#include "EmojiDataWriter.h"

#include <cstdio>
#include <cstdlib>

#include "FileOutput.h"
#include "UtfConversion.h"
#include "WideString.h"
#include "trie/SuccinctTrie.h"

namespace {

using Table = std::vector<std::vector<uint16_t>>;

void appendU16(std::vector<uint8_t>* out, uint16_t value) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
  out->insert(out->end(), bytes, bytes + sizeof value);
}

// The trie of the keys and, per key id, the values of the pairs in their order.
bool buildTrie(const std::vector<EmojiKeyValue>& pairs, SuccinctTrie* trie, Table* table) {
  TrieKeyBatch batch;
  for (const EmojiKeyValue& pair : pairs) {
    if (!batch.push(pair.first.data(), pair.first.size(), 1.0f)) return false;
  }
  if (trie->build(batch, 0) != kTrieSuccess || trie->numKeys() > UINT16_MAX) return false;
  table->assign(trie->numKeys(), {});
  for (uint64_t i = 0; i < pairs.size(); ++i) {
    std::vector<uint16_t>& list = (*table)[batch[i].id()];
    const uint16_t value = pairs[i].second;
    bool present = false;
    for (uint16_t each : list) present = present || each == value;
    if (!present) list.push_back(value);
    if (list.size() > UINT16_MAX) return false;
  }
  return true;
}

bool appendTable(const Table& table, std::vector<uint8_t>* out) {
  appendU16(out, static_cast<uint16_t>(table.size()));
  for (size_t i = 0; i < table.size(); ++i) {
    appendU16(out, static_cast<uint16_t>(i));
    appendU16(out, static_cast<uint16_t>(table[i].size()));
    for (uint16_t value : table[i]) appendU16(out, value);
  }
  return true;
}

// The three tries, one after another, as SuccinctTrie::write puts them into a stream.
bool appendTries(const SuccinctTrie* const (&tries)[3], std::vector<uint8_t>* out) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&buffer, &size);
  if (stream == nullptr) return false;
  bool written = true;
  for (const SuccinctTrie* trie : tries) written = written && trie->write(stream) == kTrieSuccess;
  written = std::fclose(stream) == 0 && written;
  if (written) out->insert(out->end(), buffer, buffer + size);
  std::free(buffer);
  return written;
}

}  // namespace

bool emojiValueOf(uint32_t codePoint, uint16_t* value) {
  if (codePoint >= 0x1F000 && codePoint <= 0x1FAFF) {
    *value = static_cast<uint16_t>(codePoint - 0x10000);
    return true;
  }
  if (codePoint < 0x10000 && (codePoint < 0xF000 || codePoint > 0xFAFF) &&
      (codePoint < 0xD800 || codePoint > 0xDFFF)) {
    *value = static_cast<uint16_t>(codePoint);
    return true;
  }
  return false;
}

bool buildEmojiData(const EmojiDataSet& set, std::vector<uint8_t>* image) {
  std::vector<EmojiKeyValue> keywords;
  for (const std::string& keyword : set.keywords) keywords.emplace_back(keyword, 0);
  SuccinctTrie keywordTrie;
  SuccinctTrie wordTrie;
  SuccinctTrie phraseTrie;
  Table unused;
  Table words;
  Table phrases;
  if (!buildTrie(keywords, &keywordTrie, &unused) || !buildTrie(set.words, &wordTrie, &words) ||
      !buildTrie(set.phrases, &phraseTrie, &phrases)) {
    return false;
  }
  image->clear();
  const SuccinctTrie* const tries[3] = {&keywordTrie, &wordTrie, &phraseTrie};
  return appendTries(tries, image) && appendTable(words, image) && appendTable(phrases, image);
}

bool writeEmojiData(const std::string& path, const EmojiDataSet& set) {
  std::vector<uint8_t> image;
  return buildEmojiData(set, &image) && writeFileAside(path, image);
}

std::string lowerUtf8(const std::string& text) {
  std::u16string wide(text.size() + 1, u'\0');
  const auto* source = reinterpret_cast<const uint8_t*>(text.data());
  char16_t* target = wide.data();
  if (utf8ToUtf16(&source, source + text.size(), &target, wide.data() + wide.size() - 1, true) !=
      kResultSuccess) {
    return {};
  }
  WideString lowered;
  if (!lowered.assignLower(wide.data(), static_cast<size_t>(target - wide.data()))) return {};
  std::string out(lowered.length() * 3 + 1, '\0');
  const char16_t* from = lowered.data();
  auto* to = reinterpret_cast<uint8_t*>(out.data());
  if (utf16ToUtf8(&from, from + lowered.length(), &to,
                  reinterpret_cast<uint8_t*>(out.data()) + out.size(), true) != kResultSuccess) {
    return {};
  }
  out.resize(static_cast<size_t>(to - reinterpret_cast<uint8_t*>(out.data())));
  return out;
}
