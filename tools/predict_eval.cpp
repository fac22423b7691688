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
//        predict_eval [--shown N] --korean <sentences> <data folder> [<measured eojeol>]
// --list prints the suggestions after the words of TEXT (its last word, unless TEXT ends in a
// space, the prefix being typed) on the fresh data instead of measuring.
// --korean measures Korean on a file of sentences, one a line (see measureKorean), on fresh data.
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

#include "Hangul.h"
#include "cjk/Utf16Text.h"
#include "engine/candidates/SuggestionBuilders.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "input/TokenList.h"
#include "input/TokenNode.h"
#include "navi/NaviDataWriter.h"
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

bool sameIgnoringCase(const std::u16string& text, const std::u16string& word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    const char16_t a = text[i], b = word[i];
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

// The shown suggestions after the words typed so far, with typedText as the word being typed
// (none when empty).
std::vector<std::u16string> shownSuggestions(PredictionCore& core, Typed& typed,
                                             const std::u16string& typedText) {
  TokenNode* previous = Typed::wordAtOrBefore(typed.last());
  TokenNode* earlier = previous != nullptr ? Typed::wordAtOrBefore(previous->previous()) : nullptr;
  std::unique_ptr<TokenNode> current;
  if (!typedText.empty()) {
    auto* token = new Token();
    token->assign(kTokenWord, typedText.c_str(), typedText.size());
    current = std::make_unique<TokenNode>(token);
    current->linkAside(typed.last(), nullptr);
  }
  SuggestionEntryList output;
  CandidateRequest request;
  request.wantedCount = shownCandidates;
  request.flags = 0x10000;  // suggest also without a word being typed
  request.candidates = &output;
  core.generateSuggestions(earlier, previous, current.get(), 0, &request, 0, 0);
  std::vector<std::u16string> shown;
  for (size_t i = 0; i < output.size() && i < shownCandidates; ++i)
    shown.emplace_back(output[i]->text.data(), output[i]->text.length());
  for (SuggestionEntry* entry : output) delete entry;
  return shown;
}

// The word's position among the shown suggestions, or -1.
int offered(PredictionCore& core, Typed& typed, const std::u16string& word, size_t letters) {
  const std::vector<std::u16string> shown = shownSuggestions(core, typed, word.substr(0, letters));
  for (size_t i = 0; i < shown.size(); ++i) {
    if (sameIgnoringCase(shown[i], word)) return static_cast<int>(i);
  }
  return -1;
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
  std::printf("\"%s\":", text.c_str());
  for (const std::u16string& shown : shownSuggestions(core, typed, word)) {
    std::printf(" %s", std::string(shown.begin(), shown.end()).c_str());
  }
  std::printf("\n");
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

// Korean: the eojeol (space-separated units) of the held-out sentences, typed jamo by jamo as a
// 2-set keyboard types them (hangulDecomposeSyllables gives the keys: a compound vowel or final
// takes two, a double consonant one). Before each key the suggestions are asked for with the
// jamo typed so far composed (hangulComposeJamo) as the word being typed. The eojeol is taken with
// one key when it is offered; the longest dictionary word it begins with (its stem, before the
// particle or ending) is taken with one key when offered while taking it saves keys, and the rest
// of the eojeol and a space are typed after it. Top-1 and top-3 recall count either before the
// first key. A unit that is not all Hangul syllables (leading and trailing punctuation aside) is
// not measured and ends the context.
constexpr uint8_t kKoreanLanguageId = 66;
using KoreanSentence = std::vector<std::u16string>;  // empty: a unit that ends the context

// ASCII punctuation and that of the General Punctuation and CJK Symbols blocks.
bool isPunctuation(char16_t c) {
  return (c < 0x80 && std::ispunct(c) != 0) || (c >= 0x2000 && c <= 0x206F) ||
         (c >= 0x3000 && c <= 0x303F);
}

std::vector<KoreanSentence> readKoreanSentences(const std::string& path, size_t mostEojeol) {
  std::vector<KoreanSentence> sentences;
  std::ifstream in(path);
  size_t eojeol = 0;
  for (std::string line; eojeol < mostEojeol && std::getline(in, line);) {
    KoreanSentence sentence;
    const std::u16string text = cjktable::decodeUtf8(line).value_or(u"");
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find(u' ', start);
      if (end == std::u16string::npos) end = text.size();
      size_t first = start, last = end;
      while (first < last && isPunctuation(text[first])) ++first;
      while (last > first && isPunctuation(text[last - 1])) --last;
      const std::u16string unit = text.substr(first, last - first);
      const bool hangul = !unit.empty() && std::all_of(unit.begin(), unit.end(), hangulIsSyllable);
      if (end > start) {
        sentence.push_back(hangul ? unit : u"");
        eojeol += hangul ? 1 : 0;
      }
      start = end + 1;
    }
    if (!sentence.empty()) sentences.push_back(sentence);
  }
  return sentences;
}

std::u16string composed(const std::u16string& jamo) {
  std::u16string text(jamo.size() + 1, u'\0');
  hangulComposeJamo(jamo.c_str(), text.data());
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return text;
}

// The longest word of the dictionaries that the eojeol begins with in whole syllables, or "".
std::u16string stemOf(PredictionCore& core, const std::u16string& eojeol) {
  for (size_t length = eojeol.size(); length > 0; --length) {
    WordId id = 0;
    if (core.lookupWordId(eojeol.c_str(), length, &id) == kResultSuccess)
      return eojeol.substr(0, length);
  }
  return u"";
}

Figures measureKorean(PredictionCore& core, const std::vector<KoreanSentence>& sentences) {
  Figures f;
  for (const KoreanSentence& sentence : sentences) {
    auto typed = std::make_unique<Typed>();
    for (const std::u16string& eojeol : sentence) {
      if (eojeol.empty()) {
        typed = std::make_unique<Typed>();
        continue;
      }
      const std::u16string keys = navifile::jamoOf(eojeol);
      const std::u16string stem = stemOf(core, eojeol);
      const size_t stemKeys = navifile::jamoOf(stem).size();
      ++f.words;
      f.keysWithout += keys.size() + 1;
      bool taken = false;
      for (size_t typedKeys = 0; typedKeys < keys.size() && !taken; ++typedKeys) {
        const std::vector<std::u16string> shown =
            shownSuggestions(core, *typed, composed(keys.substr(0, typedKeys)));
        const auto at = [&shown](const std::u16string& word) {
          const auto found = std::find(shown.begin(), shown.end(), word);
          return word.empty() || found == shown.end() ? -1
                                                      : static_cast<int>(found - shown.begin());
        };
        const int whole = at(eojeol);
        const int part = stem != eojeol && stemKeys > typedKeys + 1 ? at(stem) : -1;
        if (typedKeys == 0) {
          const int first = whole >= 0 && (part < 0 || whole < part) ? whole : part;
          if (first == 0) ++f.top1;
          if (first >= 0 && first < int(kRecallCandidates)) ++f.top3;
        }
        f.keysWith += 1;
        if (whole >= 0) {
          taken = true;
        } else if (part >= 0) {
          taken = true;
          f.keysWith += keys.size() - stemKeys + 1;
        }
      }
      if (!taken) f.keysWith += 1;
      typed->add(eojeol, kTokenWord);
      identify(core, typed->last());
      typed->add(u" ", kTokenSpace);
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
  std::string korean;
  while (argc > 2 && (std::strcmp(argv[1], "--shown") == 0 || std::strcmp(argv[1], "--list") == 0 ||
                      std::strcmp(argv[1], "--korean") == 0)) {
    if (std::strcmp(argv[1], "--shown") == 0) {
      shownCandidates = std::max<size_t>(1, std::strtoul(argv[2], nullptr, 10));
    } else if (std::strcmp(argv[1], "--korean") == 0) {
      korean = argv[2];
    } else {
      listed.push_back(argv[2]);
    }
    argv[2] = argv[0];
    argv += 2;
    argc -= 2;
  }
  if (argc < 2) {
    std::fprintf(
        stderr,
        "usage: predict_eval [--shown N] [--list TEXT]... <data folder> [<fortunes folder> "
        "[<measured words> [<learned words>]]]\n"
        "       predict_eval [--shown N] --korean <sentences> <data folder> "
        "[<measured eojeol>]\n");
    return 2;
  }
  std::vector<Saying> sayings;
  std::vector<KoreanSentence> koreanSentences;
  if (!korean.empty()) {
    koreanSentences =
        readKoreanSentences(korean, argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 3000);
  } else {
    sayings = readSayings(argc > 2 ? argv[2] : "/usr/share/games/fortunes");
  }
  if (sayings.empty() && koreanSentences.empty()) {
    std::fprintf(stderr, "predict_eval: no text to measure on\n");
    return 1;
  }
  const size_t measured = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1000;
  const size_t learned = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 100000;
  zomtest::ScopedSystemContext context;
  zomtest::TempDir dir;
  const std::string data = dir / "data";
  const std::string lang = data + "/Lang";
  fs::copy(argv[1], data, fs::copy_options::recursive);
  EngineCreateSettings settings;
  std::memset(&settings, 0, sizeof settings);
  settings.version = 5;
  std::memcpy(settings.primaryLanguage, korean.empty() ? u"en-US" : u"ko-KR",
              sizeof settings.primaryLanguage);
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
  if (!koreanSentences.empty()) {
    uint8_t koreanId = kKoreanLanguageId;
    if (prediction.setLanguageList(&koreanId, 1, 0) != kResultSuccess) {
      std::fprintf(stderr, "predict_eval: the data set has no Korean\n");
      return 1;
    }
    report("fresh user data", measureKorean(prediction, koreanSentences));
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
