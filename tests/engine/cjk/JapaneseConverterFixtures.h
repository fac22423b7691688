// A small Japanese data set made by the project's own writers: the language dictionary jpnjp.vqd
// (id 67), the RJ set (romaji segment -> its hiragana word, then its katakana word) and the KN set
// (hiragana reading -> words and phrases), all in a temporary data folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cjk/JapaneseCostTableWriter.h"
#include "cjk/PhraseTableWriter.h"
#include "engine/cjk/JapaneseConverter.h"
#include "engine/dictionary/DictionaryFixtures.h"

namespace japanesetest {

namespace fs = std::filesystem;

struct KanaRow {
  const char* key;
  std::vector<std::u16string> words;
  uint32_t count;
};

// Romaji segments with their kana: hiragana first, katakana second.
inline const std::vector<std::pair<const char*, std::pair<std::u16string, std::u16string>>>
    kRomaji = {
        {"to", {u"と", u"ト"}}, {"u", {u"う", u"ウ"}},  {"kyo", {u"きょ", u"キョ"}},
        {"ka", {u"か", u"カ"}}, {"ki", {u"き", u"キ"}}, {"nn", {u"ん", u"ン"}},
        {"ni", {u"に", u"ニ"}}, {"se", {u"せ", u"セ"}}, {"ju", {u"じゅ", u"ジュ"}},
        {"xa", {u"ぁ", u"ァ"}}, {"-", {u"ー", u"ー"}},  {"?", {u"？", u"？"}},
};

// Readings with their conversions, most common first; one phrase of three words.
inline const std::vector<KanaRow> kKana = {
    {"とうきょう", {u"東京"}, 900},
    {"とうきょう", {u"当協"}, 10},
    {"きょう", {u"今日"}, 800},
    {"きょう", {u"京"}, 300},
    {"とう", {u"島"}, 50},
    {"とうきょうと", {u"東京", u"都"}, 70},
    {"とうきょうとち", {u"東京", u"都", u"地"}, 70},
};

// Every text the sets and the numeral forms look up.
inline std::vector<std::u16string> dictionaryWords() {
  std::vector<std::u16string> words = {u"東京", u"当協",       u"今日", u"京", u"島", u"都",
                                       u"地",   u"とうきょう", u"二",   u"千", u"十", u"〇",
                                       u"弐",   u"拾",         u"，",   u"‚"};
  for (const auto& [key, kana] : kRomaji) {
    words.push_back(kana.first);
    words.push_back(kana.second);
  }
  for (char16_t c = u'0'; c <= u'9'; ++c) words.emplace_back(1, c);
  for (char16_t c = u'０'; c <= u'９'; ++c) words.emplace_back(1, c);
  return words;
}

class DataSet {
 public:
  explicit DataSet(uint16_t version = 2) : version_(version) {
    fs::create_directories(folder() / "Dictionaries");
    dictionarytest::Source source;
    source.header = dictionarytest::header(kLanguageJapanese, u"jpnjp");
    source.header.dataVersion = uint32_t{version == 1 ? 1u : 2u} << 16;
    std::map<std::u16string, bool> seen;
    for (const std::u16string& word : dictionaryWords()) {
      if (seen.emplace(word, true).second) source.words.push_back({word, 0});
    }
    image_ = dictionarytest::buildImage(source);
    for (size_t e = 0; e < image_.entries.size(); ++e) {
      index_[image_.entries[e].text] = static_cast<uint32_t>(e + 1);
    }
    EngineResult result = 0;
    dictionary_ = files_.open(files_.write(image_.bytes, "Dictionaries/jpnjp.vqd"), &result);
    EXPECT_EQ(result, kResultSuccess);
    writeRomaji();
    writeKana(kKana);
  }

  fs::path folder() const { return fs::path(files_.dir().path()); }
  DictionaryBase* dictionary() { return dictionary_.get(); }
  uint32_t indexOf(const std::u16string& word) const { return index_.at(word); }
  std::u16string wordOf(uint32_t index) const { return image_.entries.at(index - 1).text; }
  fs::path knTable() const { return folder() / "Dictionaries" / "jpnjp_KN.iv"; }
  fs::path rjTable() const { return folder() / "Dictionaries" / "jpnjp_RJ.iv"; }
  const std::vector<uint32_t>& knSectionEnds() const { return knEnds_; }

  void writeKana(const std::vector<KanaRow>& rows) {
    cjktable::PhraseTableWriter writer(version_, cjktable::kJapaneseLayout);
    for (const KanaRow& row : rows) {
      const std::u16string key = *cjktable::decodeUtf8(row.key);
      std::vector<uint8_t> lengths;
      // Word lengths in the reading: the phrase rows split their readings as the words do.
      if (row.words.size() == 1) {
        lengths.push_back(static_cast<uint8_t>(key.size()));
      } else {
        lengths.assign(row.words.size(), 1);
        lengths[0] = static_cast<uint8_t>(key.size() - (row.words.size() - 1));
      }
      EXPECT_TRUE(writer.add({row.key, lengths, row.words, row.count})) << writer.error();
    }
    finish(writer, "jpnjp_KN");
    knEnds_ = writer.sectionEnds();
  }

  // The KN set's word classes and costs and the class joins (jpnjp_KN.cost).
  void writeCosts(const cjktable::ConnectionMatrix& matrix,
                  const std::vector<cjktable::JapaneseToken>& tokens) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(cjktable::writeJapaneseCostTable(matrix, tokens, index_,
                                                 static_cast<uint32_t>(image_.entries.size()),
                                                 dictionary_->entryFingerprint(), &bytes, error))
        << error;
    std::ofstream out(folder() / "Dictionaries" / "jpnjp_KN.cost", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  // Sets the converter up in the mode over this folder with the bound dictionary.
  EngineResult load(JapaneseConverter& converter, uint32_t mode) {
    converter.setUp(1, NarrowString(folder().c_str()), kLanguageJapanese);
    converter.setUp(mode, NarrowString(folder().c_str()), kLanguageJapanese);
    converter.setDictionary(dictionary());
    converter.buildDataPaths();
    return converter.loadData();
  }

 private:
  void writeRomaji() {
    cjktable::PhraseTableWriter writer(version_, cjktable::kJapaneseLayout);
    for (const auto& [key, kana] : kRomaji) {
      const auto units = static_cast<uint8_t>(std::string(key).size());
      EXPECT_TRUE(writer.add({key, {units}, {kana.first}, 2}));
      if (kana.second != kana.first) {
        EXPECT_TRUE(writer.add({key, {units}, {kana.second}, 1}));
      }
    }
    finish(writer, "jpnjp_RJ");
  }

  void finish(cjktable::PhraseTableWriter& writer, const std::string& stem) {
    EXPECT_TRUE(writer.finish([&](const std::u16string& word) -> std::optional<uint32_t> {
      const auto found = index_.find(word);
      if (found == index_.end()) return std::nullopt;
      return found->second;
    })) << writer.error();
    const std::string base = (folder() / "Dictionaries" / stem).string();
    EXPECT_TRUE(writer.write(base, base + ".iv"));
  }

  uint16_t version_;
  dictionarytest::DictionaryFiles files_;
  dictionarytest::Image image_;
  std::map<std::u16string, uint32_t> index_;
  std::unique_ptr<CompressedDictionary> dictionary_;
  std::vector<uint32_t> knEnds_;
};

// The texts of the candidates, their words joined.
inline std::vector<std::u16string> texts(const DataSet& data, const WordCandidateList& list) {
  std::vector<std::u16string> out;
  for (const WordCandidate& c : list) {
    std::u16string text;
    for (uint8_t i = 0; i < c.unitCount; ++i) text += data.wordOf(c.unitIds[i]);
    out.push_back(text);
  }
  return out;
}

}  // namespace japanesetest
