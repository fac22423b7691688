// kanji_eval: how often kana-kanji conversion finds the written form of a reading, a figure and
// not a test.
//
// The evaluation set is drawn when the project is built, from the Japanese dictionary sources
// (mecab-ipadic's CSV files, read in file name order) by a fixed rule, and is never used to tune
// anything: every 200th entry that is a noun (名詞) or a verb (動詞) and whose surface holds a
// kanji is an entry item {reading, surface}; entries 2k and 2k + 1 of those are joined into a pair
// item {reading 2k + reading 2k+1, surface 2k + surface 2k+1}, a reading of two phrases.
//
// Each reading is typed as romaji (the romaji table's spelling of its kana, longest kana first),
// split into the converter's segments and converted; an item counts as found in the top 1 (top 5)
// when its surface is the first (among the first five) conversion texts. Readings the romaji
// table cannot spell are counted apart.
//
// What is measured, over a copy of the default data set: the Japanese converter's conversion list
// in the converter's order; the first page (10 candidates) that the engine's own Japanese
// candidate builder (PredictionCore::buildKanaCandidates) gives the typed romaji as a new input;
// and the phrase-by-phrase conversions of the whole reading (at most three) alone.
//
// usage: kanji_eval draw <ipadic folder> <set file>
//        kanji_eval <data folder> <set file>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "DefaultDataSession.h"
#include "FileOutput.h"
#include "WordId.h"
#include "cjk/JapaneseDefaultData.h"
#include "cjk/PhraseTableWriter.h"
#include "cjk/RomajiTable.h"
#include "engine/cjk/JapaneseConverter.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/input/session/SessionRecords.h"
#include "input/SuggestionEntry.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

constexpr size_t kEvery = 200;
constexpr size_t kTopFew = 5;
constexpr uint64_t kMaxPredictions = 20;
constexpr uint32_t kPageSize = 10;
constexpr uint32_t kBuildConversion = 0x10000;

struct Item {
  char kind;  // 'E' an entry, 'P' a pair
  std::u16string reading;
  std::u16string surface;
};

std::string utf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool hasKanji(const std::u16string& text) {
  return std::any_of(text.begin(), text.end(),
                     [](char16_t c) { return c >= 0x4E00 && c <= 0x9FFF; });
}

int draw(const std::string& ipadic, const std::string& setFile) {
  std::vector<cjktable::IpadicEntry> entries;
  std::vector<std::string> files;
  std::string error;
  if (!cjktable::readIpadic(ipadic, &entries, &files, error)) {
    std::fprintf(stderr, "kanji_eval: %s\n", error.c_str());
    return 1;
  }
  std::vector<Item> drawn;
  size_t eligible = 0;
  for (const cjktable::IpadicEntry& entry : entries) {
    if (entry.partOfSpeech != u"名詞" && entry.partOfSpeech != u"動詞") continue;
    if (!hasKanji(entry.surface)) continue;
    if (++eligible % kEvery != 0) continue;
    drawn.push_back({'E', entry.reading, entry.surface});
  }
  const size_t singles = drawn.size();
  for (size_t i = 0; i + 1 < singles; i += 2) {
    drawn.push_back(
        {'P', drawn[i].reading + drawn[i + 1].reading, drawn[i].surface + drawn[i + 1].surface});
  }
  std::string text;
  for (const Item& item : drawn) {
    text +=
        std::string(1, item.kind) + '\t' + utf8(item.reading) + '\t' + utf8(item.surface) + '\n';
  }
  if (!writeFileAside(setFile, std::span<const uint8_t>(
                                   reinterpret_cast<const uint8_t*>(text.data()), text.size()))) {
    std::fprintf(stderr, "kanji_eval: cannot write %s\n", setFile.c_str());
    return 1;
  }
  std::printf("kanji_eval: %zu entries and %zu pairs drawn from %zu nouns and verbs\n", singles,
              drawn.size() - singles, eligible);
  return 0;
}

bool readSet(const std::string& setFile, std::vector<Item>* items) {
  std::ifstream in(setFile, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind, reading, surface;
    if (!std::getline(fields, kind, '\t') || !std::getline(fields, reading, '\t') ||
        !std::getline(fields, surface) || kind.size() != 1) {
      continue;
    }
    const auto r = cjktable::decodeUtf8(reading);
    const auto s = cjktable::decodeUtf8(surface);
    if (r && s) items->push_back({kind[0], *r, *s});
  }
  return true;
}

// The romaji of a hiragana reading, longest kana first; false when a kana has no spelling.
bool toRomaji(const std::u16string& reading, std::u16string* romaji) {
  const auto& table = cjktable::romajiTable();
  romaji->clear();
  size_t at = 0;
  while (at < reading.size()) {
    const cjktable::RomajiSegment* best = nullptr;
    for (const cjktable::RomajiSegment& segment : table) {
      const std::u16string& kana = segment.hiragana;
      if (kana.empty() || reading.compare(at, kana.size(), kana) != 0) continue;
      if (best == nullptr || kana.size() > best->hiragana.size() ||
          (kana.size() == best->hiragana.size() && segment.romaji.size() < best->romaji.size())) {
        best = &segment;
      }
    }
    if (best == nullptr) return false;
    romaji->append(best->romaji.begin(), best->romaji.end());
    at += best->hiragana.size();
  }
  return true;
}

class Converter {
 public:
  bool open(const std::string& folder) {
    if (dictionary_.open((folder + "/Dictionaries/jpnjp.vqd").c_str()) != kResultSuccess) {
      return false;
    }
    if (converter_.setUp(kInputTypeJapanese, NarrowString(folder.c_str()), kLanguageJapanese) !=
        kResultSuccess) {
      return false;
    }
    converter_.setDictionary(&dictionary_);
    return converter_.loadData() == kResultSuccess;
  }

  // The conversion texts of the typed romaji, in the converter's order.
  std::vector<std::u16string> convert(const std::u16string& romaji) {
    InputRecord record;
    std::vector<std::u16string> out;
    if (converter_.splitSyllables(romaji.c_str(), romaji.size(), &record.segments, kRomajiSet) !=
        kResultSuccess) {
      return out;
    }
    const size_t keys = std::min<size_t>(romaji.size(), kInputBufferUnits - 1);
    std::copy_n(romaji.c_str(), keys, record.keyBuffer);
    record.keyCount = record.keyCursor = keys;
    WordCandidateList predictions, conversions, user;
    uint8_t more = 0, longMatch = 0;
    const EngineResult result = converter_.buildCandidates(
        &record, &predictions, &conversions, &user, &more, 1, 0, kLanguageJapanese, 0, &longMatch,
        0, 0, 1, 0, 1, kMaxPredictions);
    if (result != kResultSuccess) return out;
    for (const WordCandidate& candidate : conversions) {
      std::u16string text;
      for (uint8_t i = 0; i < candidate.unitCount; ++i) text += wordText(candidate.unitIds[i]);
      if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
    }
    return out;
  }

 private:
  std::u16string wordText(uint32_t index) {
    char16_t text[kWordBufferUnits] = {};
    if (dictionary_.getWord(makeWordId(index, kLanguageJapanese), text, nullptr) !=
        kResultSuccess) {
      return u"?";
    }
    return text;
  }

  CompressedDictionary dictionary_;
  JapaneseConverter converter_;
};

// The engine's own prediction core on a copy of the data set, Japanese romaji input.
class EngineConversion {
 public:
  explicit EngineConversion(const std::string& folder) : session_(folder, dir_ / "data") {}
  bool open() {
    if (session_.open() != kResultSuccess ||
        session_.chooseLanguage(kLanguageJapanese) != kResultSuccess) {
      return false;
    }
    EngineCore* core = session_.session().engineCore();
    if (core->setInputMode(kInputTypeJapanese) != kResultSuccess) return false;
    core_ = core->predictionCore();
    return core_ != nullptr;
  }
  // The first page of the Japanese candidate builder and the phrase-by-phrase conversions of
  // the romaji typed as a new input.
  void convert(const std::u16string& romaji, std::vector<std::u16string>* page,
               std::vector<std::u16string>* phrases) {
    page->clear();
    phrases->clear();
    core_->resetConversionState();
    core_->sourceState().resetForNewInput();
    InputRecord record;
    const size_t keys = std::min<size_t>(romaji.size(), kInputBufferUnits - 1);
    std::copy_n(romaji.c_str(), keys, record.keyBuffer);
    record.keyCount = record.keyCursor = keys;
    if (!record.compositionText.assign(romaji.c_str(), keys)) return;
    record.compositionLength = keys;
    record.compositionType = 1;
    if (core_->buildKanaReading(&record) != kResultSuccess) return;
    SuggestionEntryList list;
    CandidateRequest request;
    request.flags = kBuildConversion;
    request.listLimit = kPageSize;
    request.wantedCount = kPageSize;
    request.candidates = &list;
    core_->buildKanaCandidates(nullptr, nullptr, nullptr, &record, kLanguageJapanese, &request, 0);
    takeTexts(&list, page);
    core_->addJapaneseSegmentationCandidates(&record, kLanguageJapanese, &list, kTopFew, 0);
    takeTexts(&list, phrases);
  }

 private:
  static void takeTexts(SuggestionEntryList* list, std::vector<std::u16string>* texts) {
    for (SuggestionEntry* entry : *list) {
      texts->emplace_back(entry->text.data(), entry->text.length());
      delete entry;
    }
    list->clear();
  }

  zomtest::TempDir dir_;
  sessiontest::DefaultDataSession session_;
  PredictionCore* core_ = nullptr;
};

struct Tally {
  size_t items = 0;
  size_t top1 = 0;
  size_t topFew = 0;
  size_t unspelled = 0;
};

void report(const char* name, const Tally& t) {
  const size_t measured = t.items - t.unspelled;
  const double denominator = measured != 0 ? static_cast<double>(measured) : 1.0;
  std::printf("%-8s %6zu measured (%zu not spelled in romaji)  top-1 %5.1f%%  top-%zu %5.1f%%\n",
              name, measured, t.unspelled, 100.0 * static_cast<double>(t.top1) / denominator,
              kTopFew, 100.0 * static_cast<double>(t.topFew) / denominator);
}

int measure(const std::string& folder, const std::string& setFile) {
  std::vector<Item> items;
  if (!readSet(setFile, &items) || items.empty()) {
    std::fprintf(stderr, "kanji_eval: no items in %s\n", setFile.c_str());
    return 1;
  }
  zomtest::ScopedSystemContext context;
  Converter converter;
  if (!converter.open(folder)) {
    std::fprintf(stderr, "kanji_eval: cannot open the Japanese data of %s\n", folder.c_str());
    return 1;
  }
  EngineConversion engine(folder);
  if (!engine.open()) {
    std::fprintf(stderr, "kanji_eval: cannot open an engine on %s\n", folder.c_str());
    return 1;
  }
  Tally entries[3], pairs[3];  // converter, builder page, phrase by phrase
  const auto count = [](Tally& t, const std::vector<std::u16string>& texts,
                        const std::u16string& surface) {
    const auto found = std::find(texts.begin(), texts.end(), surface);
    if (found == texts.end()) return;
    const size_t rank = static_cast<size_t>(found - texts.begin());
    if (rank == 0) ++t.top1;
    if (rank < kTopFew) ++t.topFew;
  };
  std::vector<std::u16string> page, phrases;
  for (const Item& item : items) {
    Tally* t = item.kind == 'P' ? pairs : entries;
    for (int k = 0; k < 3; ++k) ++t[k].items;
    std::u16string romaji;
    if (!toRomaji(item.reading, &romaji)) {
      for (int k = 0; k < 3; ++k) ++t[k].unspelled;
      continue;
    }
    count(t[0], converter.convert(romaji), item.surface);
    engine.convert(romaji, &page, &phrases);
    count(t[1], page, item.surface);
    count(t[2], phrases, item.surface);
  }
  const char* const titles[] = {
      "the Japanese converter's conversion list",
      "the first page of the Japanese candidate builder (buildKanaCandidates)",
      "the prediction core's phrase-by-phrase conversions (at most 3)"};
  for (int k = 0; k < 3; ++k) {
    std::printf("kanji_eval: %s\n", titles[k]);
    report("entries", entries[k]);
    report("pairs", pairs[k]);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "draw") return draw(argv[2], argv[3]);
  if (argc == 3) return measure(argv[1], argv[2]);
  std::fprintf(stderr,
               "usage: kanji_eval draw <ipadic folder> <set file>\n"
               "       kanji_eval <data folder> <set file>\n");
  return 2;
}
