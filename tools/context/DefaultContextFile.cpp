/*
 * Builds the word-count cache of one dictionary from parsed table rows. The dictionary supplies
 * the id and data version the cache is made with, and its entry count sizes the store. Every row
 * is checked against its entry before its count is stored, and the save comes last, so a row that
 * does not match ends the work before anything is saved.
 */
#include "context/DefaultContextFile.h"

#include <memory>

#include "UnicodeText.h"
#include "ZOMPal.h"
#include "engine/context/ContextCache.h"
#include "engine/dictionary/CompressedDictionary.h"

namespace contextfile {

namespace {

std::u16string widen(const std::string& utf8) {
  // UTF-16 needs no more units than UTF-8 has bytes, so the byte count is a sufficient buffer
  // size; the text is cut to the units written afterwards.
  std::u16string text(utf8.size(), u'\0');
  uint32_t units = 0;
  if (ZOMPal_Utf8ToUtf16(utf8.data(), static_cast<uint32_t>(utf8.size()), text.data(),
                         static_cast<uint32_t>(text.size()), &units) != 1) {
    return {};
  }
  text.resize(units);
  return text;
}

struct CacheDeleter {
  void operator()(ContextCache* cache) const { delete cache; }
};

}  // namespace

bool makeDefaultContextFile(const std::string& dictionaryPath, const std::vector<CountRow>& rows,
                            const std::string& outputPath, std::string& error) {
  CompressedDictionary dictionary;
  uint8_t id = 0;
  uint32_t dataVersion = 0;
  if (dictionary.open(dictionaryPath.c_str()) != kResultSuccess ||
      dictionary.getDictionaryId(&id) != kResultSuccess ||
      dictionary.getDataVersion(&dataVersion) != kResultSuccess) {
    error = "cannot open the dictionary " + dictionaryPath;
    return false;
  }
  // Declared after the dictionary, the cache is destroyed before it, so the dictionary pointer
  // passed to initDictionaryStore outlives the cache.
  std::unique_ptr<ContextCache, CacheDeleter> cache(
      ContextCache::create(nullptr, id, 0, kContextKindWords));
  EngineResult result = cache == nullptr ? kResultOutOfMemory
                                         : cache->initDictionaryStore(
                                               &dictionary, dictionary.entryCount(), dataVersion);
  if (result != kResultSuccess) {
    error = "cannot make the word cache (" + std::to_string(result) + ")";
    return false;
  }
  for (const CountRow& row : rows) {
    const WordId wordId = makeWordId(row.index, id);
    // The dictionary keeps a word's letter case in its attribute and Korean words as jamo: the
    // entry's composed text is the spelling in any case.
    char16_t text[kWordBufferUnits] = {};
    uint8_t attribute = 0;
    // The order matters: the index is held against the entry count before the dictionary is asked
    // for the word, and text is filled before it is compared.
    if (row.index > dictionary.entryCount() ||
        dictionary.getComposedWord(wordId, text, &attribute) != kResultSuccess ||
        unicodeCompareIgnoreCase(widen(row.spelling).c_str(), text) != 0) {
      error = "entry " + std::to_string(row.index) + " of the dictionary is not \"" + row.spelling +
              "\"";
      return false;
    }
    result = cache->setWordCount(wordId, row.count);
    if (result != kResultSuccess) {
      error = "cannot count entry " + std::to_string(row.index);
      return false;
    }
  }
  result = cache->saveAs(outputPath.c_str(), 0);
  if (result != kResultSuccess) {
    error = "cannot write " + outputPath + " (" + std::to_string(result) + ")";
    return false;
  }
  return true;
}

}  // namespace contextfile
