// predict_eval: how much English word prediction saves a typist, a figure and not a test.
//
// The fortune files of Debian's "fortunes" package are split into sayings at their "%" lines;
// saying i goes to the learning half when i is even, else to the measuring half. Words are the
// runs of ASCII letters and apostrophes; everything else ends a word. An engine core is opened on
// a fresh copy of the data set with the engine's candidate builders, and each word of the measuring
// half is typed letter by letter after the words before it in its saying: before each letter the
// suggestions are asked for (the words typed so far as the context, the prefix as the current
// word; each word typed carries its WordId, as the engine's committed tokens do), and a word
// among the shown candidates (the first six, or --shown N) is taken with one key
// (the selection types the space after it). A word never offered costs its letters and a space.
//
// Reported: keystroke savings = 1 - keys with prediction / keys without (letters and one space a
// word), and top-1 and top-3 next-word recall = how often the word is the first (one of the first
// three) candidate before its first letter is typed. Then the sayings of the learning half are
// committed (PredictionCore::learnCommittedTokens) and the measuring half is measured again.
//
// usage: predict_eval [--shown N] [--list TEXT]... <data folder> [<fortunes folder>
//                     [<measured words> [<learned sayings>]]]
// --list prints the suggestions after the words of TEXT (its last word, unless TEXT ends in a
// space, the prefix being typed) on the fresh data instead of measuring.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/candidates/SuggestionBuilders.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "input/TokenList.h"
#include "input/TokenNode.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

namespace fs = std::filesystem;

size_t shownCandidates = 6;
constexpr size_t kRecallCandidates = 3;
// Files of the package, in this order; the ones missing on the machine are passed over.
const char* const kFortuneFiles[] = {"fortunes",  "literature", "wisdom",    "people", "science",
                                     "humorists", "work",       "education", "love",   "politics"};

using Saying = std::vector<std::u16string>;

std::vector<Saying> readSayings(const std::string& folder) {
  std::vector<Saying> sayings;
  for (const char* name : kFortuneFiles) {
    std::ifstream in(folder + "/" + name);
    std::string line;
    Saying saying;
    std::u16string word;
    const auto endWord = [&] {
      if (!word.empty()) saying.push_back(word);
      word.clear();
    };
    while (std::getline(in, line)) {
      if (line == "%") {
        endWord();
        if (!saying.empty()) sayings.push_back(saying);
        saying.clear();
        continue;
      }
      for (const char c : line) {
        if (std::isalpha(static_cast<unsigned char>(c)) != 0 || (c == '\'' && !word.empty())) {
          word.push_back(static_cast<char16_t>(c));
        } else {
          endWord();
        }
      }
      endWord();
    }
    endWord();
    if (!saying.empty()) sayings.push_back(saying);
  }
  return sayings;
}

bool sameIgnoringCase(const WideString& text, const std::u16string& word) {
  if (text.length() != word.size()) return false;
  for (uint64_t i = 0; i < word.size(); ++i) {
    const char16_t a = text.data()[i], b = word[i];
    if ((a < 128 ? std::tolower(a) : a) != (b < 128 ? std::tolower(b) : b)) return false;
  }
  return true;
}

// Gives the word token at node its WordId, as the engine's own tokens carry the id of the word
// committed; the suggestions read the context words by their ids.
void identify(PredictionCore& core, TokenNode* node) {
  WordId id = 0;
  uint8_t dictionary = 0;
  TokenNode* found = nullptr;
  core.findPreviousWord(node, &id, &dictionary, &found);
}

// A saying typed so far: its words and the spaces after them.
class Typed {
 public:
  void add(const std::u16string& text, uint8_t kind) {
    auto* token = new Token();
    token->assign(kind, text.c_str(), text.size());
    list_.appendToken(token);
  }
  // The nearest word node at or before node (spaces passed over).
  static TokenNode* wordAtOrBefore(TokenNode* node) {
    while (node != nullptr && node->kind() != kTokenWord) node = node->previous();
    return node;
  }
  TokenNode* last() const { return list_.lastNode(); }
  TokenNode* first() const { return list_.firstNode(); }

 private:
  TokenList list_;
};

// The word's position among the shown suggestions, or -1.
int offered(PredictionCore& core, Typed& typed, const std::u16string& word, size_t letters) {
  TokenNode* previous = Typed::wordAtOrBefore(typed.last());
  TokenNode* earlier = previous != nullptr ? Typed::wordAtOrBefore(previous->previous()) : nullptr;
  std::unique_ptr<TokenNode> current;
  if (letters != 0) {
    auto* token = new Token();
    token->assign(kTokenWord, word.c_str(), letters);
    current = std::make_unique<TokenNode>(token);
    current->linkAside(typed.last(), nullptr);
  }
  SuggestionEntryList output;
  CandidateRequest request;
  request.wantedCount = shownCandidates;
  request.flags = 0x10000;  // suggest also without a word being typed
  request.candidates = &output;
  core.generateSuggestions(earlier, previous, current.get(), 0, &request, 0, 0);
  int found = -1;
  for (size_t i = 0; i < output.size() && i < shownCandidates && found < 0; ++i)
    if (sameIgnoringCase(output[i]->text, word)) found = static_cast<int>(i);
  for (SuggestionEntry* entry : output) delete entry;
  return found;
}

// Prints the suggestions after the words of text; its last word, unless text ends in a space, is
// the prefix being typed.
void printSuggestions(PredictionCore& core, const std::string& text) {
  Typed typed;
  std::u16string word;
  for (const char c : text) {
    if (c != ' ') {
      word.push_back(static_cast<char16_t>(c));
      continue;
    }
    if (!word.empty()) {
      typed.add(word, kTokenWord);
      identify(core, typed.last());
    }
    typed.add(u" ", kTokenSpace);
    word.clear();
  }
  TokenNode* previous = Typed::wordAtOrBefore(typed.last());
  TokenNode* earlier = previous != nullptr ? Typed::wordAtOrBefore(previous->previous()) : nullptr;
  std::unique_ptr<TokenNode> current;
  if (!word.empty()) {
    auto* token = new Token();
    token->assign(kTokenWord, word.c_str(), word.size());
    current = std::make_unique<TokenNode>(token);
    current->linkAside(typed.last(), nullptr);
  }
  SuggestionEntryList output;
  CandidateRequest request;
  request.wantedCount = shownCandidates;
  request.flags = 0x10000;
  request.candidates = &output;
  core.generateSuggestions(earlier, previous, current.get(), 0, &request, 0, 0);
  std::printf("\"%s\":", text.c_str());
  for (size_t i = 0; i < output.size() && i < shownCandidates; ++i) {
    std::string shown;
    for (uint64_t k = 0; k < output[i]->text.length(); ++k)
      shown.push_back(static_cast<char>(output[i]->text.data()[k]));
    std::printf(" %s", shown.c_str());
  }
  std::printf("\n");
  for (SuggestionEntry* entry : output) delete entry;
}

struct Figures {
  size_t words = 0, keysWithout = 0, keysWith = 0, top1 = 0, top3 = 0;
};

Figures measure(PredictionCore& core, const std::vector<Saying>& sayings) {
  Figures f;
  for (const Saying& saying : sayings) {
    Typed typed;
    for (const std::u16string& word : saying) {
      ++f.words;
      f.keysWithout += word.size() + 1;
      bool taken = false;
      for (size_t letters = 0; letters < word.size() && !taken; ++letters) {
        const int position = offered(core, typed, word, letters);
        if (letters == 0 && position == 0) ++f.top1;
        if (letters == 0 && position >= 0 && position < int(kRecallCandidates)) ++f.top3;
        taken = position >= 0;
        f.keysWith += 1;
      }
      if (!taken) f.keysWith += 1;
      typed.add(word, kTokenWord);
      identify(core, typed.last());
      typed.add(u" ", kTokenSpace);
    }
  }
  return f;
}

void report(const char* when, const Figures& f) {
  const double savings =
      f.keysWithout == 0 ? 0.0 : 1.0 - double(f.keysWith) / double(f.keysWithout);
  std::printf(
      "%s: %zu words, keys %zu with prediction / %zu without, keystroke savings %.1f%%, "
      "next-word recall top-1 %.1f%% top-3 %.1f%%\n",
      when, f.words, f.keysWith, f.keysWithout, 100.0 * savings,
      100.0 * double(f.top1) / double(std::max<size_t>(f.words, 1)),
      100.0 * double(f.top3) / double(std::max<size_t>(f.words, 1)));
}

std::vector<Saying> halfOf(const std::vector<Saying>& sayings, size_t parity, size_t mostWords) {
  std::vector<Saying> out;
  size_t words = 0;
  for (size_t i = parity; i < sayings.size() && words < mostWords; i += 2) {
    out.push_back(sayings[i]);
    words += sayings[i].size();
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> listed;
  while (argc > 2 && (std::strcmp(argv[1], "--shown") == 0 || std::strcmp(argv[1], "--list") == 0)) {
    if (std::strcmp(argv[1], "--shown") == 0) {
      shownCandidates = std::max<size_t>(1, std::strtoul(argv[2], nullptr, 10));
    } else {
      listed.push_back(argv[2]);
    }
    argv[2] = argv[0];
    argv += 2;
    argc -= 2;
  }
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: predict_eval [--shown N] [--list TEXT]... <data folder> [<fortunes folder> "
                 "[<measured words> [<learned words>]]]\n");
    return 2;
  }
  const std::string fortunes = argc > 2 ? argv[2] : "/usr/share/games/fortunes";
  const size_t measured = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1000;
  const size_t learned = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 100000;
  const std::vector<Saying> sayings = readSayings(fortunes);
  if (sayings.empty()) {
    std::fprintf(stderr, "predict_eval: no sayings in %s\n", fortunes.c_str());
    return 1;
  }
  zomtest::ScopedSystemContext context;
  zomtest::TempDir dir;
  const std::string data = dir / "data";
  const std::string lang = data + "/Lang";
  fs::copy(argv[1], data, fs::copy_options::recursive);
  EngineCreateSettings settings;
  std::memset(&settings, 0, sizeof settings);
  settings.version = 5;
  std::memcpy(settings.primaryLanguage, u"en-US", sizeof settings.primaryLanguage);
  settings.keyMapFolder = lang.c_str();
  EngineCore core;
  uint8_t opened = 0;
  if (core.initialize(nullptr, data.c_str(), &settings) != kResultSuccess ||
      core.changeDataFolder(data.c_str()) != kResultSuccess ||
      core.openLanguageData(&opened, 0) != kResultSuccess) {
    std::fprintf(stderr, "predict_eval: the data set in %s does not open\n", argv[1]);
    return 1;
  }
  PredictionCore& prediction = *core.predictionCore();
  prediction.setCandidateBuilders(&engineCandidateBuilders());
  if (!listed.empty()) {
    for (const std::string& text : listed) printSuggestions(prediction, text);
    core.unloadLanguageData();
    core.close();
    return 0;
  }
  const std::vector<Saying> measuring = halfOf(sayings, 1, measured);
  report("fresh user data", measure(prediction, measuring));
  for (const Saying& saying : halfOf(sayings, 0, learned)) {
    Typed typed;
    for (const std::u16string& word : saying) {
      typed.add(word, kTokenWord);
      typed.add(u" ", kTokenSpace);
    }
    prediction.learnCommittedTokens(typed.first(), nullptr, 0, 0, 0);
  }
  report("after learning", measure(prediction, measuring));
  core.unloadLanguageData();
  core.close();
  return 0;
}
