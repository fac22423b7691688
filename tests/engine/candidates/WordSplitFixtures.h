// A prediction core over one small dictionary made by the project's writers, for the tests of
// split readings: English (id 2, QWERTY) or Korean (id 66, the two-set jamo rows, its words
// stored as jamo as the Korean dictionaries keep them). The dictionary comes with its elision
// characters and correction rules for the key map, its word counts and pair counts in context
// files saved through the engine's own caches, and a locale file whose string table holds the
// elided prefixes. Each word gives its count; each pair its count (pairs below 2 are not stored).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../core/CoreFakes.h"
#include "CandidateFixtures.h"
#include "Hangul.h"
#include "context/DefaultContextFile.h"
#include "context/DefaultNgramFiles.h"
#include "dictionary/DictionaryWriter.h"
#include "engine/context/ContextCacheRegistry.h"
#include "engine/corebuilders/SuggestionBuilders.h"
#include "input/LocaleRegistry.h"
#include "locale/LocaleFileWriter.h"
#include "support/EnglishCorrection.h"
#include "support/KeyMapFiles.h"
#include "support/MemoryDictionary.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace splittest {

inline constexpr uint8_t kEnglish = 2;
inline constexpr uint8_t kKorean = 66;

struct Language {
  uint8_t id;
  std::u16string code;  // language and region, as "engUS"
  std::vector<std::u16string> keyRows;
  bool storesJamo;
};

inline Language english() {
  return {kEnglish, u"engUS", {u"qwertyuiop", u"asdfghjkl", u"zxcvbnm"}, false};
}
inline Language korean() {
  return {
      kKorean, u"korKR", {u"ㅂㅈㄷㄱㅅㅛㅕㅑㅐㅔ", u"ㅁㄴㅇㄹㅎㅗㅓㅏㅣ", u"ㅋㅌㅊㅍㅠㅜㅡ"}, true};
}

struct Vocabulary {
  std::vector<std::pair<std::u16string, uint32_t>> words = {};  // text, count (0: none stored)
  std::vector<std::tuple<std::u16string, std::u16string, uint32_t>> pairs = {};
  std::u16string elisions = {};
  std::vector<std::u16string> prefixes = {};
  std::vector<std::u16string> joining = {};  // words whose attribute says they join the next one
  std::vector<std::pair<char16_t, uint32_t>> characters = {};  // locale character properties
};

// The fixtures' texts lie in the Basic Multilingual Plane.
inline std::string utf8(const std::u16string& text) {
  std::string out;
  for (const char16_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Each slot in use as "previous|current", a current word that is no word marked with '?'.
inline std::vector<std::u16string> slotTexts(const WordSplitState& state) {
  std::vector<std::u16string> out;
  for (const SplitSlot& slot : state.slots) {
    if (slot.current.typedLength == 0) continue;
    std::u16string text(slot.previous.typed, static_cast<size_t>(slot.previous.typedLength));
    text += u"|";
    text.append(slot.current.typed, static_cast<size_t>(slot.current.typedLength));
    if (slot.current.wordId == 0) text += u"?";
    out.push_back(text);
  }
  return out;
}

class SplitWorld {
 public:
  explicit SplitWorld(const Vocabulary& vocabulary, const Language& language = english())
      : language_(language), languageId_(language.id) {
    ContextCacheRegistry::instance().reset();
    writeDictionary(vocabulary);
    // Written before the dictionary is opened: an open dictionary is locked.
    writeContexts(vocabulary);
    const std::string keys = keymapfiles::writeKeyMapFile(
        dir_, "keys.vqm", 5, keymapfiles::letterRows(language_.keyRows));
    std::string error;
    EXPECT_TRUE(setup_.open({dictionaryPath(), "/nonexistent/prefix.itn", keys,
                             "/nonexistent/counts.tsv", dir_ / (name() + ".vqn")},
                            &error))
        << error;
    writeLocale(vocabulary.prefixes, vocabulary.characters);
    manager_.reset(DictionaryManager::create(nullptr));
    for (const char* suffix : {"_0.vqc", "_1.vqc", "_2.vqc"}) {
      const std::string path = dir_ / (name() + suffix);
      const uint8_t* first = nullptr;
      const uint8_t* third = nullptr;
      uint16_t second = 0;
      uint8_t status = 0;
      EXPECT_EQ(manager_->openContextFile(path.c_str(), &setup_.dictionary(), &first, &second,
                                          &third, &status),
                kResultSuccess)
          << path;
    }
    EXPECT_EQ(core_.attachDictionaryManager(manager_.get()), kResultSuccess);
    EXPECT_EQ(core_.attachUserDictionary(&user_), kResultSuccess);
    EXPECT_EQ(core_.attachLocaleRegistry(&registry_), kResultSuccess);
    DictionaryBase* dictionaries[] = {&setup_.dictionary()};
    EXPECT_EQ(core_.setLanguageModules(dictionaries, &languageId_, 1), kResultSuccess);
    EXPECT_EQ(core_.setLanguageList(&languageId_, 1, 1), kResultSuccess);
    EXPECT_EQ(core_.createCandidateTables(), kResultSuccess);
    EXPECT_EQ(core_.setKeyMap(&setup_.keyMap()), kResultSuccess);
    core_.candidateSettings().correctionParameters = 1;
    core_.passState().requestFlag29 = 1;
    core_.setCandidateBuilders(&builders_);
  }
  ~SplitWorld() {
    core_.setCandidateBuilders(nullptr);
    core_.setLanguageModules(nullptr, nullptr, 0);
    manager_.reset();
    ContextCacheRegistry::instance().reset();
  }
  SplitWorld(const SplitWorld&) = delete;
  SplitWorld& operator=(const SplitWorld&) = delete;

  PredictionCore& core() { return core_; }
  CompressedDictionary& dictionary() { return setup_.dictionary(); }
  DictionaryManager& manager() { return *manager_; }
  void setLanguage(uint8_t id) { languageId_ = id; }

  // The word as the dictionary stores it.
  std::u16string stored(const std::u16string& word) const {
    if (!language_.storesJamo) return word;
    std::vector<char16_t> jamo(word.size() * 5 + 1);
    EXPECT_EQ(hangulDecomposeSyllables(word.c_str(), jamo.data()), 1);
    return jamo.data();
  }

  WordId id(const std::u16string& word) const {
    const std::u16string text = stored(word);
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].text == text) return makeWordId(static_cast<uint32_t>(i + 1), language_.id);
    ADD_FAILURE() << "no word " << utf8(word);
    return 0;
  }

  // Error correction of the request: off as for request flag 0x1000, on otherwise.
  void allowCorrection(bool on) { core_.requestState().notFlag1000 = on ? 1 : 0; }

 private:
  std::string name() const { return utf8(language_.code); }
  std::string dictionaryPath() const { return dir_ / (name() + ".vqd"); }

  void writeDictionary(const Vocabulary& vocabulary) {
    dictionaryfile::DictionaryWriter writer({.formatVersion = 3,
                                             .dataVersion = 0x00070009,
                                             .dictionaryId = language_.id,
                                             .displayName = u"Split words",
                                             .languageCode = language_.code},
                                            {});
    for (const auto& [text, count] : vocabulary.words) {
      bool joins = false;
      for (const std::u16string& j : vocabulary.joining) joins = joins || j == text;
      EXPECT_TRUE(writer.addWord(stored(text), joins ? kAttributeWantsFollowingWord : 0))
          << utf8(text);
    }
    // A word cache holds a record per entry and needs a few hundred of them.
    for (int i = 0; i < 300; ++i) {
      char filler[8];
      std::snprintf(filler, sizeof filler, "zz%03d", i);
      std::u16string text(filler, filler + 5);
      EXPECT_TRUE(writer.addWord(text, 0));
    }
    for (char16_t c : vocabulary.elisions) writer.addElisionCharacter(c);
    std::vector<uint8_t> image;
    ASSERT_TRUE(writer.finish(&image)) << writer.error();
    entries_ = writer.entries();
    std::string error;
    ASSERT_TRUE(dictionaryfile::writeDictionaryFile(dictionaryPath(), image, 0, &error)) << error;
  }

  void writeContexts(const Vocabulary& vocabulary) {
    std::vector<contextfile::CountRow> rows;
    for (const auto& [text, count] : vocabulary.words)
      if (count != 0) rows.push_back({wordIdIndex(id(text)), utf8(text), count});
    std::string error;
    ASSERT_TRUE(contextfile::makeDefaultContextFile(dictionaryPath(), rows,
                                                    dir_ / (name() + "_0.vqc"), error))
        << error;
    contextfile::NgramCounts counts;
    for (const auto& [first, second, count] : vocabulary.pairs)
      counts.pairs[{id(first), id(second)}] = count;
    // The three-word file needs one entry; two fillers give it one no test reads.
    const WordId filler = makeWordId(static_cast<uint32_t>(entries_.size()), language_.id);
    counts.triples[{filler, filler, filler}] = 2;
    ASSERT_TRUE(contextfile::makeNgramFilesFromCounts(
        dictionaryPath(), std::move(counts), dir_ / (name() + "_1.vqc"), dir_ / (name() + "_2.vqc"),
        dir_ / "pairs.tsv", dir_ / "triples.tsv", error))
        << error;
  }

  void writeLocale(const std::vector<std::u16string>& prefixes,
                   const std::vector<std::pair<char16_t, uint32_t>>& characters) {
    localefile::LocaleFileModel model;
    for (const auto& [character, properties] : characters)
      model.characters.push_back({character, properties, 0});
    std::sort(model.characters.begin(), model.characters.end(),
              [](const auto& a, const auto& b) { return a.character < b.character; });
    model.language = language_.code.substr(0, 3);
    model.region = language_.code.substr(3);
    // The engine searches the string table by binary search: it must be sorted.
    model.strings = prefixes;
    std::sort(model.strings.begin(), model.strings.end());
    const std::vector<uint8_t> bytes = localefile::writeLocaleFile(model);
    const std::string path = dir_ / (name() + ".abn");
    zomtest::writeFile(path, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(registry_.loadFile(path.c_str()), kResultSuccess);
  }

  Language language_;
  uint8_t languageId_;
  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  englishcorrection::Setup setup_;
  std::vector<dictionaryfile::DictionaryWord> entries_;
  std::unique_ptr<DictionaryManager> manager_;
  LocaleRegistry registry_;
  test::MemoryUserDictionary user_{kDictionaryUser};
  SuggestionBuilders builders_;
  PredictionCore core_;
};

}  // namespace splittest
