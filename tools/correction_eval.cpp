// correction_eval: how well the corrected search finds the word a user meant.
//
// English words of SCOWL's levels up to 35 (3 to 12 lower-case letters that engUS.vqd holds,
// drawn in a seeded shuffle) are typed on the English layout description by the finger-slip model
// of correction/TouchTyping.h: taps scattered around each key and landing on the nearest key,
// dropped letters, extra taps and swapped letters at that model's default rates. The model knows
// nothing of the corrector's key-nearness rule. A word typed with exactly one slip counts for the
// slip's kind and one typed with more for "several", each until 250 words; a word typed without
// a slip only counts towards how often a correctly typed word is not its own first candidate.
// Each typo is searched in one go in engUS.vqd with the key-sequence file written for the data
// set's key map and the dictionary's count table as usage counts. The report gives, per kind and
// overall, how often the intended word is the first candidate and how often it is among the
// first three (the within-tolerance list first, then the others), and the slips per letter that
// the model made over all the words it typed.
//
// usage: correction_eval <data folder> <count table> <SCOWL folder> <layout description>
//   data folder: Dictionaries/engUS.vqd, Dictionaries/engUS.itn and keymap_01.vqm
//   layout description: data/keyboard/en-US_QWERTY.txt
#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "correction/TouchTyping.h"
#include "support/EnglishCorrection.h"
#include "support/ZOMTempDir.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

constexpr uint32_t kSeed = 26;
constexpr size_t kWordsPerKind = 250;
constexpr size_t kRanked = 32;
constexpr size_t kSeveral = touchtyping::kSlipKinds;
const char* const kKinds[] = {"substitution", "insertion", "deletion", "transposition", "several"};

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

// The kind a typing counts for: its one slip's, or "several".
size_t kindOf(const touchtyping::Typing& typing) {
  if (typing.total() > 1) return kSeveral;
  return static_cast<size_t>(std::find(typing.slips.begin(), typing.slips.end(), 1u) -
                             typing.slips.begin());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr,
                 "usage: %s <data folder> <count table> <SCOWL folder> <layout description>\n",
                 argv[0]);
    return 2;
  }
  std::vector<touchtyping::KeyCentre> keys;
  try {
    keys = touchtyping::Keyboard::fromDescription(readKeymapDescription(argv[4])).keys();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  const touchtyping::Keyboard keyboard(std::move(keys));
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
    ZOMSystem_Detach();
    return 1;
  }
  std::vector<std::u16string> pool = scowlWords(argv[3]);
  std::mt19937 shuffle(kSeed);
  std::shuffle(pool.begin(), pool.end(), shuffle);
  touchtyping::Typist typist(keyboard, touchtyping::Rates{}, kSeed);
  Evaluation evaluation(setup);
  Tally kinds[kSeveral + 1];
  Tally overall;
  std::array<size_t, touchtyping::kSlipKinds> slips{};
  size_t letters = 0;
  size_t correctNotFirst = 0;
  size_t correct = 0;
  const auto full = [&] {
    return std::all_of(std::begin(kinds), std::end(kinds),
                       [](const Tally& t) { return t.words >= kWordsPerKind; });
  };
  for (size_t next = 0; next < pool.size() && !full(); ++next) {
    const std::u16string& word = pool[next];
    WordId id = 0;
    if (setup.dictionary().lookupWord(word.data(), word.size(), &id) != kResultSuccess) continue;
    const touchtyping::Typing typing = typist.type(word);
    letters += word.size();
    for (size_t k = 0; k < slips.size(); ++k) slips[k] += typing.slips[k];
    if (typing.text == word) {
      ++correct;
      if (evaluation.rankOf(word, id) != 0) ++correctNotFirst;
      continue;
    }
    Tally& kind = kinds[kindOf(typing)];
    if (kind.words >= kWordsPerKind) continue;
    const int rank = evaluation.rankOf(typing.text, id);
    count(&kind, rank);
    count(&overall, rank);
  }
  std::printf("%-14s %6s %12s %14s\n", "typo", "words", "first", "first three");
  for (size_t kind = 0; kind <= kSeveral; ++kind) {
    std::printf("%-14s %6zu %11.1f%% %13.1f%%\n", kKinds[kind], kinds[kind].words,
                percent(kinds[kind].first, kinds[kind].words),
                percent(kinds[kind].firstThree, kinds[kind].words));
  }
  std::printf("%-14s %6zu %11.1f%% %13.1f%%\n", "overall", overall.words,
              percent(overall.first, overall.words), percent(overall.firstThree, overall.words));
  std::printf("slips per 100 letters typed (%zu letters):", letters);
  for (size_t k = 0; k < slips.size(); ++k) {
    std::printf(" %s %.2f", kKinds[k], percent(slips[k], letters));
  }
  std::printf("\ncorrectly typed words not first: %zu of %zu (%.1f%%)\n", correctNotFirst, correct,
              percent(correctNotFirst, correct));
  ZOMSystem_Detach();
  return 0;
}
