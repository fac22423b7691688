// Opens arbitrary bytes as the user's word file. Whatever the load keeps must be readable
// through every word operation without a read outside a buffer, must save, and must read back
// from the saved file field for field. Input: one byte whose bit 0 puts a reading file beside the
// word file, then the plain image (scrambled here as the engine reads it).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FileScrambler.h"
#include "UserDictionaryFuzzSetup.h"

namespace {

// Looks at no more than the given number of units, so a text without a terminator gives false
// instead of a read past its array.
bool terminated(const char16_t* text, size_t units) {
  for (size_t i = 0; i < units; ++i) {
    if (text[i] == 0) return true;
  }
  return false;
}

// Both ends of a range are positions in the word list and last is included, so it must be below
// the word count. With no words, any range at all fails the check.
void checkKeyIndex(const UserKeyIndex& index, size_t words) {
  for (const UserKeyIndexItem& item : index) {
    CHECK(item.ranges.size() == item.codeCount);
    for (const auto& ranges : item.ranges) {
      for (const UserKeyRange& range : ranges)
        CHECK(range.first <= range.last && range.last < words);
    }
  }
}

void exercise(UserDictionary& dictionary, UserFuzzSetup& setup) {
  // The vector borrows pointers to entries that the dictionary owns, so nothing in the loop below
  // may delete a word.
  std::vector<const UserWordEntry*> entries(dictionary.wordsById().begin(),
                                            dictionary.wordsById().end());
  entries.insert(entries.end(), dictionary.secondWordsById().begin(),
                 dictionary.secondWordsById().end());
  for (const UserWordEntry* entry : entries) {
    const WordId id = makeWordId(static_cast<uint32_t>(entry->id), kDictionaryUser);
    char16_t text[kUserWordTextUnits];
    uint8_t flags = 0;
    if (dictionary.getWord(id, text, &flags) == kResultSuccess) {
      CHECK(terminated(text, kUserWordTextUnits));
      WordId found = 0;
      dictionary.findWord(text, &found);
    }
    // The prefix lengths are tried without a look at entry->length, so a word of one unit is also
    // asked about three.
    for (uint16_t n = 1; n <= 3; ++n) dictionary.hasPrefix(entry->text, n, nullptr);
    dictionary.wordLength(id);
    dictionary.isRankableWord(id);
    char16_t restored[kUserWordTextUnits];
    // One unit more than the length is copied to bring the terminator along. This relies on the
    // load having kept only lengths from 0 to kUserWordTextUnits - 1; a negative one would turn
    // into a huge count here.
    std::char_traits<char16_t>::copy(restored, entry->text, static_cast<size_t>(entry->length) + 1);
    // Passed by address: it goes in as the length of the word and is checked afterwards as the
    // length of the result, which must leave room for the terminator.
    uint64_t length = static_cast<uint64_t>(entry->length);
    dictionary.restoreCase(entry, restored, &length, kUserWordTextUnits, entry->flags);
    CHECK(length < kUserWordTextUnits && terminated(restored, kUserWordTextUnits));
  }
  if (setup.keyMapLoaded && dictionary.attachKeyMap(&setup.keyMap) == kResultSuccess) {
    checkKeyIndex(dictionary.keyIndex(), dictionary.wordsByText().size());
    checkKeyIndex(dictionary.secondKeyIndex(), dictionary.secondWordsByText().size());
  }
  checkRows(dictionary);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static UserFuzzSetup setup;
  // The first byte is the option byte, so at least one is needed before data + 1 can be formed. An
  // input of exactly one byte gives an empty word file.
  if (size < 1 || !setup.folder.ok()) return 0;
  setup.clear();
  std::vector<uint8_t> image(data + 1, data + size);
  FileScrambler scrambler;
  scrambler.rollingXor(image.data(), image.size());
  if (!FuzzTempFolder::write(setup.word(), image.data(), image.size())) return 0;
  if ((data[0] & 1) != 0) {
    const uint8_t header[5] = {2, 0, 0, 0, 0};
    if (!FuzzTempFolder::write(setup.reading(), header, sizeof header)) return 0;
  }
  UserDictionary dictionary;
  // The status is not looked at, because isLoaded() decides whether there is anything to exercise.
  dictionary.openUserFiles(setup.word().c_str(), setup.reading().c_str(), setup.imv().c_str());
  if (!dictionary.isLoaded()) return 0;
  exercise(dictionary, setup);
  // Taken before save(), so a field that the writing loses or alters shows up as a difference from
  // the dictionary read back below.
  const UserFileFields before = userFileFields(dictionary);
  if (dictionary.save() == kResultSuccess) {
    UserDictionary again;
    CHECK(again.openUserFiles(setup.word().c_str(), setup.reading().c_str(), setup.imv().c_str()) ==
          kResultSuccess);
    CHECK(userFileFields(again) == before);
  }
  // The edits come last because they change the words, and the comparison above needs the
  // dictionary as it was loaded. Their results are ignored; the calls only have to run to their
  // end.
  WordId id = 0;
  dictionary.addWordText(u"Fuzz", &id, 1);
  // The list can still be empty if nothing was loaded and the add was refused, and front() must
  // not be called on an empty vector.
  if (!dictionary.wordsById().empty()) {
    dictionary.deleteWord(
        makeWordId(static_cast<uint32_t>(dictionary.wordsById().front()->id), kDictionaryUser), 1);
  }
  dictionary.setWordLimit(2, 1);
  dictionary.buildKeyIndexes();
  return 0;
}
