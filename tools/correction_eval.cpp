// correction_eval: how well the corrected search finds the word a user meant.
//
// 1,000 English words of SCOWL's levels up to 35 (3 to 12 lower-case letters, drawn with a fixed
// seed) each get one typo on the QWERTY key map of the default data set: 250 substitutions by a
// neighbouring key, 250 insertions of a key neighbouring the letter typed there, 250 deletions and
// 250 transpositions of two neighbouring letters (keys are neighbours when KeyMap::keysAreNear says
// so). Each typo is searched in one go in engUS.vqd with the key-sequence file written for that
// key map and the dictionary's count table as usage counts. The report gives, per kind of typo and
// overall, how often the intended word is the first candidate and how often it is among the first
// three (the within-tolerance list first, then the others), and how often a correctly typed word
// is not its own first candidate.
//
// usage: correction_eval <data folder> <count table> <SCOWL folder>
//   data folder: Dictionaries/engUS.vqd, Dictionaries/engUS.itn and keymap_01.vqm
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/EnglishCorrection.h"
#include "support/ZOMTempDir.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

constexpr uint32_t kSeed = 26;
constexpr size_t kWordsPerKind = 250;
constexpr size_t kRanked = 32;
const char* const kKinds[] = {"substitution", "insertion", "deletion", "transposition"};

struct Tally {
  size_t words = 0;
  size_t first = 0;
  size_t firstThree = 0;
};

std::vector<std::u16string> scowlWords(const std::string& folder) {
  std::set<std::u16string> words;
  for (const char* list : {"english-words", "american-words"}) {
    for (const char* level : {"10", "20", "35"}) {
      std::ifstream in(folder + "/" + list + "." + level);
      std::string line;
      while (std::getline(in, line)) {
        if (line.size() < 3 || line.size() > 12 ||
            !std::all_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
          continue;
        }
        words.insert(std::u16string(line.begin(), line.end()));
      }
    }
  }
  return std::vector<std::u16string>(words.begin(), words.end());
}

class Typist {
 public:
  Typist(const KeyMap& keyMap, std::mt19937& random) : keyMap_(keyMap), random_(random) {}

  // One typo of the kind; empty when the word offers none (no neighbour, no pair to swap).
  std::u16string typo(const std::u16string& word, size_t kind) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      std::u16string typed = word;
      const size_t p = random_() % word.size();
      switch (kind) {
        case 0: {
          const std::u16string near = neighbours(word[p]);
          if (near.empty()) continue;
          typed[p] = near[random_() % near.size()];
          break;
        }
        case 1: {
          const std::u16string near = neighbours(word[p]);
          if (near.empty()) continue;
          typed.insert(p + random_() % 2, 1, near[random_() % near.size()]);
          break;
        }
        case 2:
          typed.erase(p, 1);
          break;
        default:
          if (p + 1 >= word.size() || word[p] == word[p + 1]) continue;
          std::swap(typed[p], typed[p + 1]);
          break;
      }
      if (typed != word) return typed;
    }
    return u"";
  }

 private:
  std::u16string neighbours(char16_t c) const {
    std::u16string near;
    for (char16_t other = u'a'; other <= u'z'; ++other) {
      if (other != c && keyMap_.keysAreNear(c, other) != 0) near += other;
    }
    return near;
  }

  const KeyMap& keyMap_;
  std::mt19937& random_;
};

class Evaluation {
 public:
  explicit Evaluation(englishcorrection::Setup& setup) : setup_(setup) {
    EditDistanceMatrix::create(&matrix_);
    matrix_->setKeyMap(&setup_.keyMap());
    within_.create(kRanked);
    others_.create(kRanked);
  }
  ~Evaluation() { EditDistanceMatrix::destroy(&matrix_); }

  // The rank of the word among the candidates of the typed text, 0 for the first; -1 when it is
  // not among them.
  int rankOf(const std::u16string& typed, WordId intended) {
    within_.clear();
    others_.clear();
    std::vector<PhraseKeyRecord> candidates;
    std::vector<PhraseKeyRecord> results;
    uint8_t state = 0;
    setup_.dictionary().findCorrections(typed.data(), typed.size(), 0, matrix_, 0, &candidates,
                                        &results, &within_, &others_, &setup_.counts(), &state);
    int rank = 0;
    for (const RankedList* list : {&within_, &others_}) {
      const RankedListNode* node = list->head;
      for (uint16_t i = 0; i < list->count; ++i, node = node->next, ++rank) {
        if (static_cast<WordId>(node->item) == intended) return rank;
      }
    }
    return -1;
  }

 private:
  englishcorrection::Setup& setup_;
  EditDistanceMatrix* matrix_ = nullptr;
  RankedList within_;
  RankedList others_;
};

void count(Tally* tally, int rank) {
  ++tally->words;
  if (rank == 0) ++tally->first;
  if (rank >= 0 && rank < 3) ++tally->firstThree;
}

double percent(size_t part, size_t whole) { return whole == 0 ? 0.0 : 100.0 * part / whole; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <data folder> <count table> <SCOWL folder>\n", argv[0]);
    return 2;
  }
  ZOMSystemContext context{};
  context.swapFlag = 1;
  if (ZOMSystem_Attach(&context) != ZOM_SUCCESS) return 1;
  const std::string data = argv[1];
  zomtest::TempDir scratch;
  englishcorrection::Setup setup;
  std::string error;
  if (!setup.open({data + "/Dictionaries/engUS.vqd", data + "/Dictionaries/engUS.itn",
                   data + "/keymap_01.vqm", argv[2], scratch / "engUS.vqn"},
                  &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::vector<std::u16string> pool = scowlWords(argv[3]);
  std::mt19937 random(kSeed);
  std::shuffle(pool.begin(), pool.end(), random);
  Typist typist(setup.keyMap(), random);
  Evaluation evaluation(setup);
  Tally kinds[4];
  Tally overall;
  size_t correctNotFirst = 0;
  size_t tested = 0;
  size_t next = 0;
  for (size_t kind = 0; kind < 4; ++kind) {
    while (kinds[kind].words < kWordsPerKind && next < pool.size()) {
      const std::u16string& word = pool[next++];
      WordId id = 0;
      if (setup.dictionary().lookupWord(word.data(), word.size(), &id) != kResultSuccess) continue;
      const std::u16string typed = typist.typo(word, kind);
      if (typed.empty()) continue;
      const int rank = evaluation.rankOf(typed, id);
      count(&kinds[kind], rank);
      count(&overall, rank);
      ++tested;
      if (evaluation.rankOf(word, id) != 0) ++correctNotFirst;
    }
  }
  std::printf("%-14s %6s %12s %14s\n", "typo", "words", "first", "first three");
  for (size_t kind = 0; kind < 4; ++kind) {
    std::printf("%-14s %6zu %11.1f%% %13.1f%%\n", kKinds[kind], kinds[kind].words,
                percent(kinds[kind].first, kinds[kind].words),
                percent(kinds[kind].firstThree, kinds[kind].words));
  }
  std::printf("%-14s %6zu %11.1f%% %13.1f%%\n", "overall", overall.words,
              percent(overall.first, overall.words), percent(overall.firstThree, overall.words));
  std::printf("correctly typed words not first: %zu of %zu (%.1f%%)\n", correctNotFirst, tested,
              percent(correctNotFirst, tested));
  ZOMSystem_Detach();
  return 0;
}
