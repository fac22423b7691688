// Loads arbitrary bytes as a ".trn" transliteration table and, when they load, asks it for every
// key's text and word id, expands every word it has expansions of and converts a few typed texts
// (short, long and at the length limit) with and without suggestions. A damaged file must be
// refused or read safely: no read outside the file, no rule field read past its 16 bytes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../keyboard/FuzzTempFile.h"
#include "../zomsystem/FuzzCheck.h"
#include "engine/cjk/TransliterationTable.h"

namespace {

struct Setup {
  FuzzTempFolder folder;
  Setup() {
    CHECK(folder.ok());
    std::filesystem::create_directories(folder.file("Dictionaries"));
  }
};

void useEverything(TransliterationTable& table) {
  for (const auto& [keyId, word] : table.wordIds()) {
    char16_t text[64];
    size_t length = 0;
    if (table.keyText(keyId, text, 64, &length) == kResultSuccess) {
      CHECK(length < 64);
      WordId found = 0;
      table.wordIdOf(text, &found);
    }
    CHECK((word >> 24) == table.languageId());
  }
  for (WordId word : table.expandedWords()) table.expandWord(word, kTrnOtherWord);
  std::vector<TrnCandidate> out;
  const std::u16string texts[] = {u"a", u"kamal", u"namaste", std::u16string(58, u'k'),
                                  std::u16string(59, u'a')};
  for (const std::u16string& text : texts) {
    table.convert(text, &out);
    for (const TrnCandidate& c : out) CHECK(c.consumed.size() <= kTrnConsumedUnits);
    const TrnSuggestion suggestions[] = {{text.data(), text.size(), 0x34000001, 0},
                                         {u"kaam", 4, 0x34000003, 0x10}};
    CHECK(table.transliterateTyped(text.data(), text.size(), suggestions, 2, &out) ==
          kResultSuccess);
    CHECK(out.size() <= 20);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  CHECK(FuzzTempFolder::write(setup.folder.file("Dictionaries/fuzz.trn"), data, size));
  TransliterationTable table;
  const std::string folder = setup.folder.file("");
  if (table.load(folder.c_str(), "fuzz") == kResultSuccess) {
    CHECK(table.isLoaded());
    useEverything(table);
  } else {
    CHECK(!table.isLoaded());
    CHECK(table.consonantRules().empty() && table.wordIds().empty());
  }
  return 0;
}
