// Opens arbitrary bytes as a compressed dictionary and, when the open succeeds, walks every entry
// and runs the lookups and prefix searches on the words it finds. A damaged file must be refused
// at the open or read safely: no read outside the image, no write past a slot or a caller's
// buffer. Input: one byte whose low three bits choose the cache size (1 to 8), then the file
// image as the reader sees it (the file is opened with a scheme that scrambles nothing).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DictionaryFuzzSetup.h"
#include "engine/dictionary/CompressedDictionary.h"

namespace {

// The adapter leaves the image of any scheme other than 0 and 1 as it is.
constexpr uint32_t kPlainScheme = 2;
constexpr uint32_t kMaxWalkedEntries = 4096;
constexpr size_t kMaxSearchedWords = 48;

bool terminated(const char16_t* text, size_t units) {
  for (size_t i = 0; i < units; ++i) {
    if (text[i] == 0) return true;
  }
  return false;
}

void walk(CompressedDictionary& dictionary, uint8_t id, std::vector<std::u16string>* words) {
  const uint32_t count = dictionary.entryCount();
  for (uint32_t index = 0; index <= count + 1 && index <= kMaxWalkedEntries; ++index) {
    const WordId wordId = makeWordId(index, id);
    char16_t text[kWordBufferUnits];
    uint8_t attribute = 0;
    if (dictionary.getWord(wordId, text, &attribute) == kResultSuccess) {
      CHECK(terminated(text, kWordBufferUnits));
      if (words->size() < kMaxSearchedWords) words->emplace_back(text);
    }
    char16_t composed[kWordBufferUnits];
    if (dictionary.getComposedWord(wordId, composed, &attribute) == kResultSuccess) {
      CHECK(terminated(composed, kWordBufferUnits));
    }
    char16_t cursorText[kWordBufferUnits];
    WordCursor cursor = {cursorText, 0, 0, 0, 0, 0};
    if (dictionary.seekWord(wordId, &cursor) == kResultSuccess &&
        dictionary.readCursorWord(&cursor) == kResultSuccess) {
      CHECK(terminated(cursorText, kWordBufferUnits));
    }
    dictionary.entryLength(wordId);
    dictionary.isMeaningfulWord(wordId);
  }
}

void search(CompressedDictionary& dictionary, const std::u16string& text) {
  WordId id = 0;
  dictionary.lookupWord(text.data(), text.size(), &id);
  dictionary.findWordText(text.c_str(), &id);
  for (size_t n = 1; n <= text.size() && n <= 4; ++n) {
    WordId first = 0;
    WordId last = 0;
    uint8_t exact = 0;
    dictionary.findPrefixRange(text.data(), n, &first, &last, 0, 0, &exact);
    dictionary.findPrefixRange(text.data(), n, &first, &last, 1, 1, &exact);
    dictionary.hasPrefix(text.data(), static_cast<uint16_t>(n), nullptr);
    std::vector<WordIdRange> ranges;
    dictionary.findCompletions(text.data(), n, &ranges, 0, 0, 1, &exact);
    dictionary.findCompletions(text.data(), n, &ranges, 1, 1, 0, &exact);
    std::vector<WordIdRange> runs;
    dictionary.splitWordIdRangesByLength(n + 1, ranges, &runs);
    std::vector<WordId> ids;
    dictionary.collectPrefixWordIds(text.data(), n, 1, 1, &ids, &exact);
    std::vector<PrefixRange> shortRanges;
    if (n <= 3) dictionary.findShortPrefixRanges(text.data(), n, &shortRanges);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static DictionaryFuzzSetup setup;
  if (size < 1 || !setup.folder.ok()) return 0;
  const std::string path = setup.folder.file("input.vqd");
  if (!FuzzTempFolder::write(path, data + 1, size - 1)) return 0;
  CompressedDictionary dictionary(static_cast<uint16_t>(1 + (data[0] & 7)));
  dictionary.setScramblingScheme(kPlainScheme);
  if (dictionary.open(path.c_str()) != kResultSuccess) {
    CHECK(!dictionary.isLoaded());
    return 0;
  }
  uint8_t id = 0;
  CHECK(dictionary.getDictionaryId(&id) == kResultSuccess);
  std::vector<std::u16string> words;
  walk(dictionary, id, &words);
  for (const std::u16string& word : words) search(dictionary, word);
  for (const char16_t* query : {u"\u3131\u3134", u"\u3131\u3134\u3137", u"\u3142\u318D",
                                u"\u3131\u2025", u"'", u"ae", u"\uAC00"}) {
    search(dictionary, query);
  }
  std::vector<WordIdRange> ranges;
  dictionary.elisionWords(&ranges);
  dictionary.elisionWords(&ranges);
  return 0;
}
