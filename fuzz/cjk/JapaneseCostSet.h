// The tiny Japanese dictionary the japanese_cost_table fuzz target maps its inputs against, and
// the cost table of its words that the corpus writer writes as the seed; both come from the
// project's own writers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cjk/JapaneseCostTableWriter.h"
#include "dictionary/DictionaryWriter.h"

struct FuzzKanaWord {
  const char16_t* reading;
  const char16_t* surface;
  uint16_t left;
  uint16_t right;
  int32_t cost;
};

// Classes: 0 the edges, 1 nouns, 2 particles, 3 verbs. Homophones of one class and of several,
// a spelling of two readings and a word of two classes.
inline const FuzzKanaWord kFuzzKanaWords[] = {
    {u"はし", u"橋", 1, 1, 4516},       {u"はし", u"箸", 1, 1, 4714},
    {u"はし", u"端", 1, 1, 5347},       {u"きょう", u"橋", 1, 1, 9000},
    {u"きょう", u"今日", 1, 1, 3000},   {u"を", u"を", 2, 2, 100},
    {u"に", u"に", 2, 2, 120},          {u"ついた", u"着いた", 3, 3, 5200},
    {u"ついた", u"付いた", 3, 3, 5000}, {u"ついた", u"付いた", 1, 3, 7000},
    {u"わたる", u"渡る", 3, 3, 4000},
};

inline cjktable::ConnectionMatrix fuzzKanaMatrix() {
  cjktable::ConnectionMatrix matrix;
  matrix.rights = matrix.lefts = 4;
  matrix.costs = {0,   100, 900, 300,  //
                  50,  700, 200, 600,  //
                  10,  300, 800, 150,  //
                  -40, 400, 250, 700};
  return matrix;
}

// The dictionary's image, unscrambled, and the entry index of each spelling.
inline bool writeFuzzKanaDictionary(std::vector<uint8_t>* image,
                                    std::map<std::u16string, uint32_t>* index,
                                    uint32_t* fingerprint) {
  dictionaryfile::DictionaryWriter writer(cjktable::japaneseDictionaryHeader());
  std::map<std::u16string, bool> added;
  for (const FuzzKanaWord& word : kFuzzKanaWords) {
    if (added.emplace(word.surface, true).second && !writer.addWord(word.surface, 0)) return false;
  }
  if (!writer.finish(image)) return false;
  for (size_t e = 0; e < writer.entries().size(); ++e) {
    (*index)[writer.entries()[e].text] = static_cast<uint32_t>(e + 1);
  }
  *fingerprint = writer.entryFingerprint();
  return true;
}

// The cost table of the dictionary's words.
inline bool writeFuzzKanaCosts(std::vector<uint8_t>* table) {
  std::vector<uint8_t> image;
  std::map<std::u16string, uint32_t> index;
  uint32_t fingerprint = 0;
  if (!writeFuzzKanaDictionary(&image, &index, &fingerprint)) return false;
  std::vector<cjktable::JapaneseToken> tokens;
  for (const FuzzKanaWord& word : kFuzzKanaWords) {
    tokens.push_back({word.reading, word.surface, word.left, word.right, word.cost});
  }
  std::string error;
  return cjktable::writeJapaneseCostTable(fuzzKanaMatrix(), tokens, index,
                                          static_cast<uint32_t>(index.size()), fingerprint, table,
                                          error);
}
