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
// What is measured: the Japanese converter's conversion list of the default data set, in the
// converter's order (the candidate builder's page of the same input ranks these by context).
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

#include "FileOutput.h"
#include "WordId.h"
#include "cjk/JapaneseDefaultData.h"
#include "cjk/PhraseTableWriter.h"
#include "cjk/RomajiTable.h"
#include "engine/cjk/JapaneseConverter.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/input/session/SessionRecords.h"
#include "support/ZOMTestContext.h"

namespace {

constexpr size_t kEvery = 200;
constexpr size_t kTopFew = 5;
constexpr uint64_t kMaxPredictions = 20;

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
  Tally entries, pairs;
  for (const Item& item : items) {
    Tally& t = item.kind == 'P' ? pairs : entries;
    ++t.items;
    std::u16string romaji;
    if (!toRomaji(item.reading, &romaji)) {
      ++t.unspelled;
      continue;
    }
    const std::vector<std::u16string> texts = converter.convert(romaji);
    const auto found = std::find(texts.begin(), texts.end(), item.surface);
    if (found == texts.end()) continue;
    const size_t rank = static_cast<size_t>(found - texts.begin());
    if (rank == 0) ++t.top1;
    if (rank < kTopFew) ++t.topFew;
  }
  std::printf("kanji_eval: the Japanese converter's conversions of romaji input\n");
  report("entries", entries);
  report("pairs", pairs);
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
