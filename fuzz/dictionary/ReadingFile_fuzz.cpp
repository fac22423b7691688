// Loads arbitrary bytes as a compressed dictionary's reading file (".imv") and looks words up in
// it. A damaged file must be refused whole, keeping the readings of the file loaded before: no
// read outside the file, nothing sized from a count the file cannot hold, and every reading
// written into the caller's four units with its NUL. Input: the file's bytes.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "DictionaryFuzzSetup.h"
#include "engine/dictionary/CompressedDictionary.h"

namespace {

// Looks the word up and checks what was written; the count of readings, or none when the lookup
// did not succeed.
uint64_t lookUp(CompressedDictionary& dictionary, const char16_t* word) {
  char16_t text[kReadingTextUnits + 1] = {u'-', u'-', u'-', u'-', u'#'};
  uint64_t count = 0;
  const EngineResult result = dictionary.lookupReading(word, text, &count);
  CHECK(text[kReadingTextUnits] == u'#');
  if (result != kResultSuccess) return 0;
  if (count > 0) {
    CHECK(text[0] != 0);
    CHECK(text[1] == 0 || text[2] == 0);
  } else {
    CHECK(text[0] == u'-');
  }
  return count;
}

// The words of the seed files, and a few more.
const char16_t* const kWords[] = {u"a",    u"apple",  u"zoo",  u"bar", u"\u00E9clair",
                                  u"word", u"cat",    u"dog",  u"emu", u"cow",
                                  u"ox",   u"\u4E2D", u"ABCD", u"",    u"\u00E0"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static DictionaryFuzzSetup setup;
  if (!setup.folder.ok()) return 0;
  const std::string path = setup.folder.file("input.imv");
  if (!FuzzTempFolder::write(path, data, size)) return 0;
  CompressedDictionary dictionary;
  if (dictionary.loadImvFile(path.c_str()) != kResultSuccess) {
    for (const char16_t* word : kWords) CHECK(lookUp(dictionary, word) == 0);
    return 0;
  }
  uint64_t counts[std::size(kWords)] = {};
  for (size_t i = 0; i < std::size(kWords); ++i) counts[i] = lookUp(dictionary, kWords[i]);
  // The same file again replaces the readings: the counts stay as they were.
  CHECK(dictionary.loadImvFile(path.c_str()) == kResultSuccess);
  for (size_t i = 0; i < std::size(kWords); ++i) CHECK(lookUp(dictionary, kWords[i]) == counts[i]);
  // The first units of the input as a word.
  std::u16string word;
  for (size_t i = 0; i < size && i < 12; ++i) word += static_cast<char16_t>(data[i]);
  lookUp(dictionary, word.c_str());
  return 0;
}
