// Maps arbitrary bytes as the Japanese cost table ("jpnjp_KN.cost") of a tiny dictionary and, when
// the table is taken, looks up every class join and every entry's words it claims, ranks a few
// readings' words by their costs and converts readings of one and two words through the kana
// lattice over it. A damaged table must be refused at the map or read safely: no read
// outside the image, a join cost within 16 bits or the invalid join, never more classes than asked.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../dictionary/DictionaryFuzzSetup.h"
#include "JapaneseCostSet.h"
#include "engine/candidates/JapaneseWordCosts.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/cjk/JapaneseCostTable.h"
#include "engine/cjk/KanaLattice.h"
#include "engine/dictionary/CompressedDictionary.h"

namespace {

// The classes and entries looked up beyond the first ones a large claim makes.
constexpr uint32_t kMostLookedUp = 300;
// The adapter leaves the image of any scheme other than 0 and 1 as it is.
constexpr uint32_t kPlainScheme = 2;

struct Setup {
  DictionaryFuzzSetup base;
  CompressedDictionary dictionary;
  std::map<std::u16string, uint32_t> index;
  std::set<std::u16string> readings;

  Setup() {
    CHECK(base.folder.ok());
    std::vector<uint8_t> image;
    uint32_t fingerprint = 0;
    CHECK(writeFuzzKanaDictionary(&image, &index, &fingerprint));
    const std::string path = base.folder.file("jpnjp.vqd");
    CHECK(FuzzTempFolder::write(path, image.data(), image.size()));
    dictionary.setScramblingScheme(kPlainScheme);
    CHECK(dictionary.open(path.c_str()) == kResultSuccess);
    // The seeds are tables of this dictionary only if both sides take its fingerprint alike.
    CHECK(dictionary.entryFingerprint() == fingerprint);
    for (const FuzzKanaWord& word : kFuzzKanaWords) readings.insert(word.reading);
  }
};

// The first kMostLookedUp values below count and the last few up to count + 1.
template <typename Visit>
void eachClaimed(uint64_t count, Visit visit) {
  for (uint64_t v = 0; v <= count + 1; ++v) {
    if (v == kMostLookedUp && count > kMostLookedUp + 4) v = count - 3;
    visit(static_cast<uint32_t>(v));
  }
}

void lookUpEverything(const JapaneseCostTable& costs, const Setup& setup) {
  eachClaimed(costs.rightClassCount(), [&](uint32_t right) {
    eachClaimed(costs.leftClassCount(), [&](uint32_t left) {
      const int32_t cost =
          costs.joinCost(static_cast<uint16_t>(right), static_cast<uint16_t>(left));
      CHECK((cost >= INT16_MIN && cost <= INT16_MAX) || cost == kJapaneseInvalidJoin);
    });
  });
  eachClaimed(costs.entryCount(), [&](uint32_t entry) {
    for (const std::u16string& reading : setup.readings) {
      JapaneseWordClass classes[4];
      const size_t found = costs.wordClasses(entry, reading.data(), reading.size(), classes, 4);
      CHECK(found <= 4);
      for (size_t k = 0; k < found; ++k) costs.joinCost(classes[k].right, kJapaneseEdgeClass);
    }
  });
}

// The tiny dictionary's words in the classes the table gives them, as the lattice asks for them.
class FuzzLatticeWords final : public KanaLatticeWords {
 public:
  FuzzLatticeWords(const JapaneseCostTable& costs, const Setup& setup)
      : costs_(costs), setup_(setup) {}

  size_t wordsOf(const char16_t* reading, size_t length, KanaLatticeWord* out,
                 size_t capacity) override {
    const std::u16string span(reading, length);
    size_t count = 0;
    for (const FuzzKanaWord& word : kFuzzKanaWords) {
      if (word.reading != span) continue;
      const uint32_t entry = setup_.index.at(word.surface);
      JapaneseWordClass classes[4];
      const size_t found = costs_.wordClasses(entry, reading, length, classes, 4);
      for (size_t k = 0; k < found && count < capacity; ++k) {
        KanaLatticeWord& kept = out[count++];
        kept = KanaLatticeWord{};
        kept.id = entry;
        kept.left = classes[k].left;
        kept.right = classes[k].right;
        kept.cost = classes[k].cost;
        std::u16string(word.surface).copy(kept.text, kKanaLatticeWordUnits - 1);
      }
    }
    return count;
  }
  double stepCost(uint32_t, uint32_t) override { return 0.0; }
  double contextCost(uint32_t, uint32_t, uint32_t) override { return 0.0; }

 private:
  const JapaneseCostTable& costs_;
  const Setup& setup_;
};

// Every path the lattice gives covers the reading exactly, cheapest first, and spells within the
// text's capacity.
void checkPaths(const KanaLattice& lattice, const KanaLatticePath* paths, size_t count,
                size_t length, bool ordered) {
  for (size_t p = 0; p < count; ++p) {
    CHECK(paths[p].nodeCount >= 1 && paths[p].nodeCount <= length);
    CHECK(lattice.wordEnd(paths[p].nodes[paths[p].nodeCount - 1]) == length);
    CHECK(!ordered || p == 0 || paths[p - 1].cost <= paths[p].cost);
    char16_t text[kKanaLatticeLongestReading * kKanaLatticeWordUnits] = {};
    CHECK(lattice.pathText(paths[p], text, std::size(text)));
  }
}

// The Japanese conversion over the table: each reading's words ranked by what the lattice costs
// their one-word paths.
void convertOverCosts(const JapaneseCostTable& costs, const Setup& setup, KanaLattice& lattice,
                      FuzzLatticeWords& words) {
  for (const std::u16string& reading : setup.readings) {
    const bool built =
        lattice.build(reading.data(), reading.size(), 0, 0, costs, words) == kResultSuccess;
    WordCandidateList list;
    std::multiset<uint32_t> before;
    for (const FuzzKanaWord& word : kFuzzKanaWords) {
      if (word.reading != reading) continue;
      WordCandidate candidate;
      candidate.init();
      candidate.unitIds[0] = setup.index.at(word.surface);
      candidate.unitCount = 1;
      CHECK(list.append(candidate));
      before.insert(candidate.unitIds[0]);
    }
    WordCandidateList none;
    CHECK(placeJapaneseEntriesByCost(&list, &none, [&](const WordCandidate& c, double* cost) {
      return built && lattice.wholeReadingCost(c.unitIds[0], cost);
    }));
    std::multiset<uint32_t> after;
    for (const WordCandidate& candidate : list) after.insert(candidate.unitIds[0]);
    CHECK(after == before);
  }
}

void convertThroughLattice(const JapaneseCostTable& costs, const Setup& setup, KanaLattice& lattice,
                           FuzzLatticeWords& words) {
  for (const std::u16string& first : setup.readings) {
    for (const std::u16string& second : setup.readings) {
      const std::u16string reading = first + second;
      if (lattice.build(reading.data(), reading.size(), 0, 0, costs, words) != kResultSuccess) {
        continue;
      }
      KanaLatticePath paths[kKanaLatticeKeptPaths];
      checkPaths(lattice, paths, lattice.bestPaths(paths, std::size(paths)), reading.size(), true);
      checkPaths(lattice, paths, lattice.firstWordPaths(words, paths, std::size(paths)),
                 reading.size(), true);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  const std::string path = setup.base.folder.file("jpnjp_KN.cost");
  CHECK(FuzzTempFolder::write(path, data, size));
  JapaneseCostTable costs;
  if (costs.map(path.c_str(), setup.dictionary.entryFingerprint()) != kResultSuccess) return 0;
  lookUpEverything(costs, setup);
  // One lattice for every input, as the builder keeps one from keystroke to keystroke.
  static auto lattice = std::make_unique<KanaLattice>();
  FuzzLatticeWords words(costs, setup);
  convertOverCosts(costs, setup, *lattice, words);
  convertThroughLattice(costs, setup, *lattice, words);
  return 0;
}
