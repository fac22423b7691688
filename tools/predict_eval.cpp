// predict_eval: how much English word prediction saves a typist, a figure and not a test.
//
// The fortune files of Debian's "fortunes" package are split into sayings at their "%" lines;
// saying i goes to the learning half when i is even, else to the measuring half. Words are the
// runs of ASCII letters and apostrophes; everything else ends a word. A full stop, question or
// exclamation mark before a space or a line's end ends a sentence; a comma, semicolon or colon
// between two words stands between them. An engine core is opened on a fresh copy of the data set
// with the engine's candidate builders, and each word of the measuring half is typed letter by
// letter after the words before it in its saying: before each letter the suggestions are asked for
// (the text typed so far as the context, as the engine's text context holds it: words, sentence
// ends and punctuation tokens, so that a word after a sentence end is predicted as a sentence's
// first word and one after a comma without the words before it; the prefix as the current word;
// each word typed carries its WordId, as the engine's committed tokens do), and a word among the
// shown candidates (the first six, or --shown N) is taken with one key (the selection types the
// space after it). A word never offered costs its letters and a space. Each word is learned as it
// is committed (PredictionCore::learnCommittedWord, as the engine session does), so that what a
// text said before helps predict the rest of it.
//
// Reported: keystroke savings = 1 - keys with prediction / keys without (letters and one space a
// word), and top-1 and top-3 next-word recall = how often the word is the first (one of the first
// three) candidate before its first letter is typed. Then, on a second fresh copy of the data set,
// the sayings of the learning half are committed with their sentence ends and punctuation marks
// (PredictionCore::learnCommittedTokens) and the measuring half is measured again.
//
// usage: predict_eval [--shown N] [--test] [--trace FILE] [--list TEXT]... <data folder>
//                     [<fortunes folder> [<measured words> [<learned sayings>]]]
//        predict_eval [--shown N] [--trace FILE] [--review-pairs FILE] --korean <sentences>
//                     <data folder> [<measured eojeol>]
//        predict_eval [--trace FILE] --japanese-next <sentences.mecab> <data folder>
//        predict_eval [--shown N] [--picked] [--trace FILE] --japanese <data folder>
// --list prints the suggestions after the words of TEXT (its last word, unless TEXT ends in a
// space, the prefix being typed) on the fresh data instead of measuring.
// The development set is the measuring half's first sayings, up to the measured words; --test
// measures the test set instead, the sayings of the measuring half that follow those, up to as many
// words: report it, never tune on it. --trace FILE writes a line for each measured word of the
// fresh data: the two context tokens before it ("-" for none), the word, the keys it took with
// prediction and without ("4/9") and the suggestions shown before its first letter, tab-separated.
// --korean measures Korean (see measureKorean), each set on its own fresh copy of the data set,
// learning each eojeol as it is committed: the everyday sentences written for it,
// data/prediction/eval/korean_everyday_dev.tsv and then korean_everyday_test.tsv (report the
// test set, never tune on it), each on the whole and by topic, and then <sentences>, the help
// pages' held-out sentences, one a line, up to the measured eojeol. There --trace FILE writes a
// line for each eojeol of the development set (see traceEojeol). Each Korean set also reports how
// often a list was shown before the first key, the top-3 among the lists shown, what they are
// worth (reportLists), and with --review-pairs FILE (the `.reviews` table ko_corpus_tool counts
// writes beside the pair table) how many shown lists held a pair only the movie reviews attest.
// --japanese-next measures the next words of Japanese kana input after each word of the sentences
// (prediction/JapaneseNextWords.h).
// --japanese <data folder> types the everyday Japanese words of data/eval kana by kana through the
// service (prediction/JapanesePredictionEval.h), five candidates shown unless --shown says; with
// --picked, after each word of a set was picked once, whole.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Hangul.h"
#include "cjk/Utf16Text.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/CoreSuggestionGeneration.h"
#include "engine/corebuilders/CoreSuggestionServices.h"
#include "engine/corebuilders/SuggestionBuilders.h"
#include "input/TokenList.h"
#include "input/TokenNode.h"
#include "navi/NaviDataWriter.h"
#include "prediction/JapaneseNextWords.h"
#include "prediction/JapanesePredictionEval.h"
#include "prediction/KoreanEvalText.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

namespace fs = std::filesystem;

size_t shownCandidates = 6;
bool shownGiven = false;
FILE* traceFile = nullptr;
bool testSet = false;
constexpr size_t kRecallCandidates = 3;
// Files of the package, in this order; the ones missing on the machine are passed over.
const char* const kFortuneFiles[] = {"fortunes",  "literature", "wisdom",    "people", "science",
                                     "humorists", "work",       "education", "love",   "politics"};

// A saying's words, with kSentenceEnd between two of its sentences and kPunctuation where a comma,
// semicolon or colon stands between two words: the engine's text context holds them, and what it
// predicts after them differs (a sentence end starts a new sentence, see measure).
using Saying = std::vector<std::u16string>;
using predicteval::kPunctuation;
using predicteval::kSentenceEnd;

bool isWord(const std::u16string& entry) { return entry != kSentenceEnd && entry != kPunctuation; }

std::vector<Saying> readSayings(const std::string& folder) {
  std::vector<Saying> sayings;
  for (const char* name : kFortuneFiles) {
    std::ifstream in(folder + "/" + name);
    std::string line;
    Saying saying;
    std::u16string word;
    // The mark that separates the next word from the one before it, if any.
    const std::u16string* mark = nullptr;
    const auto endWord = [&] {
      if (word.empty()) return;
      if (mark != nullptr && !saying.empty()) saying.push_back(*mark);
      saying.push_back(word);
      word.clear();
      mark = nullptr;
    };
    const auto endSaying = [&] {
      endWord();
      if (!saying.empty()) sayings.push_back(saying);
      saying.clear();
      mark = nullptr;
    };
    while (std::getline(in, line)) {
      if (line == "%") {
        endSaying();
        continue;
      }
      for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (std::isalpha(static_cast<unsigned char>(c)) != 0 || (c == '\'' && !word.empty())) {
          word.push_back(static_cast<char16_t>(c));
          continue;
        }
        endWord();
        // A full stop, question or exclamation mark before a space or the line's end ends the
        // sentence; a comma, semicolon or colon stands between the words (quotes, dashes and the
        // like are passed over).
        const bool ending =
            (c == '.' || c == '!' || c == '?') && (i + 1 == line.size() || line[i + 1] == ' ');
        if (ending) {
          mark = &kSentenceEnd;
        } else if ((c == ',' || c == ';' || c == ':') && mark == nullptr) {
          mark = &kPunctuation;
        }
      }
      endWord();
    }
    endSaying();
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
  coreContextWords(core).findPreviousWord(node, &id, &dictionary, &found);
}

// A saying typed so far: its words and the spaces after them.
class Typed {
 public:
  void add(const std::u16string& text, uint8_t kind) {
    auto* token = new Token();
    token->assign(kind, text.c_str(), text.size());
    list_.appendToken(token);
  }
  // The nearest word, punctuation or sentence end at or before node (spaces passed over), as the
  // engine finds the words before the cursor.
  static TokenNode* contextAtOrBefore(TokenNode* node) {
    while (node != nullptr && node->kind() == kTokenSpace) node = node->previous();
    return node;
  }
  TokenNode* last() const { return list_.lastNode(); }
  TokenNode* first() const { return list_.firstNode(); }

 private:
  TokenList list_;
};

// Adds a sentence end or punctuation mark and the space after it.
void addMark(Typed& typed, const std::u16string& mark) {
  typed.add(mark, mark == kSentenceEnd ? kTokenSentenceEnd : kTokenPunctuation);
  typed.add(u" ", kTokenSpace);
}

// Adds a word as committed, with its WordId, and the space after it.
void addWord(PredictionCore& core, Typed& typed, const std::u16string& word) {
  typed.add(word, kTokenWord);
  identify(core, typed.last());
  typed.add(u" ", kTokenSpace);
}

// The shown suggestions after the words typed so far, with typedText as the word being typed
// (none when empty).
std::vector<std::u16string> shownSuggestions(PredictionCore& core, Typed& typed,
                                             const std::u16string& typedText) {
  TokenNode* previous = Typed::contextAtOrBefore(typed.last());
  TokenNode* earlier =
      previous != nullptr ? Typed::contextAtOrBefore(previous->previous()) : nullptr;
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
  CoreSuggestionGeneration(core).generateSuggestions(earlier, previous, current.get(), 0, &request,
                                                     0, 0);
  std::vector<std::u16string> shown;
  for (size_t i = 0; i < output.size() && i < shownCandidates; ++i)
    shown.emplace_back(output[i]->text.data(), output[i]->text.length());
  for (SuggestionEntry* entry : output) delete entry;
  return shown;
}

// The word's position among the shown suggestions, or -1.
int positionOf(const std::vector<std::u16string>& shown, const std::u16string& word) {
  for (size_t i = 0; i < shown.size(); ++i) {
    if (sameIgnoringCase(shown[i], word)) return static_cast<int>(i);
  }
  return -1;
}

std::string utf8(const std::u16string& text) {
  std::string out;
  return navifile::toUtf8(text, &out) ? out : std::string("?");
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
    std::printf(" %s", utf8(shown).c_str());
  }
  std::printf("\n");
}

// Writes the two context tokens before the word ("-" for none) and the word, tab-separated.
void traceContext(Typed& typed, const std::u16string& word) {
  TokenNode* previous = Typed::contextAtOrBefore(typed.last());
  TokenNode* earlier =
      previous != nullptr ? Typed::contextAtOrBefore(previous->previous()) : nullptr;
  const auto text = [](TokenNode* node) {
    return node == nullptr
               ? std::string("-")
               : utf8(std::u16string(node->token()->textData(), node->token()->textLength()));
  };
  std::fprintf(traceFile, "%s\t%s\t%s", text(earlier).c_str(), text(previous).c_str(),
               utf8(word).c_str());
}

void traceCandidates(const std::vector<std::u16string>& shown) {
  for (const std::u16string& candidate : shown)
    std::fprintf(traceFile, "\t%s", utf8(candidate).c_str());
}

// The start of a word's trace line: the two context tokens before it, the word, the keys it took
// with prediction and without ("4/9") and what was shown before its first key.
void traceWord(Typed& typed, const std::u16string& word, size_t keysWith, size_t keysWithout,
               const std::vector<std::u16string>& first) {
  traceContext(typed, word);
  std::fprintf(traceFile, "\t%zu/%zu", keysWith, keysWithout);
  traceCandidates(first);
}

struct Figures {
  size_t words = 0, keysWithout = 0, keysWith = 0, top1 = 0, top3 = 0;
  // Korean: the eojeol before whose first key a list was shown, and of those the lists that held
  // a pair only the movie reviews attest (the eojeol before, a shown word).
  size_t listed = 0, reviewLists = 0;
};

Figures measure(PredictionCore& core, const std::vector<Saying>& sayings) {
  Figures f;
  for (const Saying& saying : sayings) {
    Typed typed;
    for (const std::u16string& word : saying) {
      if (!isWord(word)) {
        addMark(typed, word);
        continue;
      }
      ++f.words;
      f.keysWithout += word.size() + 1;
      bool taken = false;
      const size_t keysBefore = f.keysWith;
      std::vector<std::u16string> first;
      for (size_t letters = 0; letters < word.size() && !taken; ++letters) {
        const std::vector<std::u16string> shown =
            shownSuggestions(core, typed, word.substr(0, letters));
        if (letters == 0) first = shown;
        const int position = positionOf(shown, word);
        if (letters == 0 && position == 0) ++f.top1;
        if (letters == 0 && position >= 0 && position < int(kRecallCandidates)) ++f.top3;
        taken = position >= 0;
        f.keysWith += 1;
      }
      if (!taken) f.keysWith += 1;
      if (traceFile != nullptr) {
        traceWord(typed, word, f.keysWith - keysBefore, word.size() + 1, first);
        std::fprintf(traceFile, "\n");
      }
      addWord(core, typed, word);
      // The session learns each word as it is committed, so that a text teaches what follows in it.
      core.learnCommittedWord(Typed::contextAtOrBefore(typed.last()));
    }
  }
  return f;
}

// Commits a saying as the session's text context holds it, sentence ends and punctuation marks
// included, so that no pair is learned across them.
void learnSaying(PredictionCore& core, const Saying& saying) {
  Typed typed;
  for (const std::u16string& entry : saying) {
    if (isWord(entry)) {
      typed.add(entry, kTokenWord);
      typed.add(u" ", kTokenSpace);
    } else {
      addMark(typed, entry);
    }
  }
  core.learnCommittedTokens(typed.first(), nullptr, 0, 0, 0);
}

// Korean: the eojeol of the sentences (read as KoreanEvalText.h says), typed jamo by jamo as a
// 2-set keyboard user types them (TwoSetTyping). Before each key the suggestions are asked for with
// the keys typed so far composed as the word being typed, and the sentence ends and punctuation
// marks between eojeol stand in the context as the English ones do. The eojeol is taken with one
// key when it is offered; the longest dictionary word it begins with (its stem, before the
// particle or ending) is taken with one key when offered while taking it saves keys, and the rest
// of the eojeol and a space are typed after it. Top-1 and top-3 recall count either before the
// first key. An empty unit (not all Hangul) is not measured and ends the context.
constexpr uint8_t kKoreanLanguageId = 66;

// The pairs only the movie reviews attest, as the pair cache would offer them ("first TAB offered
// word" a line, written by ko_corpus_tool counts beside its pair table): a list shown after the
// first that holds the offered word brings the reviews' register after an everyday word.
std::set<std::pair<std::u16string, std::u16string>> reviewOnlyPairs;

bool readReviewOnlyPairs(const char* path) {
  std::ifstream in(path);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    std::u16string first, next;
    if (tab == std::string::npos || !navifile::toUtf16(line.substr(0, tab), &first) ||
        !navifile::toUtf16(line.substr(tab + 1), &next))
      continue;
    reviewOnlyPairs.emplace(first, next);
  }
  return true;
}

// The pairs the set itself wrote so far (the eojeol before, the eojeol or its stem): the engine
// learns them, and what the user wrote is the user's, not the reviews'.
std::set<std::pair<std::u16string, std::u16string>> writtenPairs;

// Whether a shown list after `previous` holds a review-only pair the set did not write before.
bool holdsReviewOnlyPair(const std::u16string& previous, const std::vector<std::u16string>& shown) {
  return std::any_of(shown.begin(), shown.end(), [&](const std::u16string& word) {
    return reviewOnlyPairs.count({previous, word}) != 0 &&
           writtenPairs.count({previous, word}) == 0;
  });
}

// The longest word of the dictionaries that the eojeol begins with in whole syllables, or "".
std::u16string stemOf(PredictionCore& core, const std::u16string& eojeol) {
  for (size_t length = eojeol.size(); length > 0; --length) {
    WordId id = 0;
    if (core.words().lookupWordId(eojeol.c_str(), length, &id) == kResultSuccess)
      return eojeol.substr(0, length);
  }
  return u"";
}

// The Korean trace line of an eojeol: the start of a word's (see traceWord), "|", and what was
// shown once its first syllable was typed.
void traceEojeol(Typed& typed, const std::u16string& eojeol, size_t keysWith, size_t keysWithout,
                 const std::vector<std::u16string>& first,
                 const std::vector<std::u16string>& afterSyllable) {
  traceWord(typed, eojeol, keysWith, keysWithout, first);
  std::fprintf(traceFile, "\t|");
  traceCandidates(afterSyllable);
  std::fprintf(traceFile, "\n");
}

// Types one eojeol after the text typed so far (previous: the eojeol right before it, or empty),
// adding its keys, recall and shown lists to f.
void typeEojeol(PredictionCore& core, Typed& typed, const std::u16string& previous,
                const std::u16string& eojeol, Figures* f) {
  const predicteval::TwoSetTyping typing(eojeol);
  const size_t keys = typing.keys().size();
  const std::u16string stem = stemOf(core, eojeol);
  const size_t stemKeys = predicteval::TwoSetTyping(stem).keys().size();
  const size_t syllableKeys = predicteval::TwoSetTyping(eojeol.substr(0, 1)).keys().size();
  const size_t keysBefore = f->keysWith;
  std::vector<std::u16string> first, afterSyllable;
  ++f->words;
  f->keysWithout += keys + 1;
  bool taken = false;
  for (size_t typedKeys = 0; typedKeys < keys && !taken; ++typedKeys) {
    const std::vector<std::u16string> shown =
        shownSuggestions(core, typed, typing.shownAfter(typedKeys));
    if (typedKeys == 0) first = shown;
    if (typedKeys == syllableKeys) afterSyllable = shown;
    const auto at = [&shown](const std::u16string& word) {
      const auto found = std::find(shown.begin(), shown.end(), word);
      return word.empty() || found == shown.end() ? -1 : static_cast<int>(found - shown.begin());
    };
    const int whole = at(eojeol);
    const int part = stem != eojeol && stemKeys > typedKeys + 1 ? at(stem) : -1;
    if (typedKeys == 0) {
      if (!shown.empty()) ++f->listed;
      if (!previous.empty() && holdsReviewOnlyPair(previous, shown)) ++f->reviewLists;
      const int best = whole >= 0 && (part < 0 || whole < part) ? whole : part;
      if (best == 0) ++f->top1;
      if (best >= 0 && best < int(kRecallCandidates)) ++f->top3;
    }
    f->keysWith += 1;
    if (whole >= 0) {
      taken = true;
    } else if (part >= 0) {
      taken = true;
      f->keysWith += keys - stemKeys + 1;
    }
  }
  if (!taken) f->keysWith += 1;
  if (traceFile != nullptr)
    traceEojeol(typed, eojeol, f->keysWith - keysBefore, keys + 1, first, afterSyllable);
}

void measureKorean(PredictionCore& core, const predicteval::KoreanSentence& sentence, Figures* f) {
  auto typed = std::make_unique<Typed>();
  std::u16string previous;
  for (const std::u16string& unit : sentence) {
    if (unit.empty()) {
      typed = std::make_unique<Typed>();
      previous.clear();
      continue;
    }
    if (!isWord(unit)) {
      addMark(*typed, unit);
      previous.clear();
      continue;
    }
    typeEojeol(core, *typed, previous, unit, f);
    if (!previous.empty()) {
      writtenPairs.emplace(previous, unit);
      writtenPairs.emplace(previous, stemOf(core, unit));
    }
    previous = unit;
    addWord(core, *typed, unit);
    core.learnCommittedWord(Typed::contextAtOrBefore(typed->last()));
  }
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

// How often a list was shown before the first key, how often its first three held the next eojeol
// then, and what a shown list is worth: a list that holds the eojeol in its first three counts one,
// a shown list that does not counts one against (a wrong list costs the driver a glance for
// nothing, as a right one saves one), per 100 eojeol.
void reportLists(const char* when, const Figures& f) {
  const double words = double(std::max<size_t>(f.words, 1));
  std::printf(
      "%s: lists shown before the first key %.1f%%, top-3 among them %.1f%%, net (right - wrong "
      "lists) %+.1f per 100 eojeol, shown lists holding a review-only pair %zu\n",
      when, 100.0 * double(f.listed) / words,
      100.0 * double(f.top3) / double(std::max<size_t>(f.listed, 1)),
      100.0 * (2.0 * double(f.top3) - double(f.listed)) / words, f.reviewLists);
}

// Every second saying from the first'th on, until mostWords words are taken.
std::vector<Saying> halfOf(const std::vector<Saying>& sayings, size_t first, size_t mostWords) {
  std::vector<Saying> out;
  size_t words = 0;
  for (size_t i = first; i < sayings.size() && words < mostWords; i += 2) {
    out.push_back(sayings[i]);
    words += static_cast<size_t>(std::count_if(sayings[i].begin(), sayings[i].end(), isWord));
  }
  return out;
}

Figures& operator+=(Figures& sum, const Figures& f) {
  sum.words += f.words;
  sum.keysWithout += f.keysWithout;
  sum.keysWith += f.keysWith;
  sum.top1 += f.top1;
  sum.top3 += f.top3;
  sum.listed += f.listed;
  sum.reviewLists += f.reviewLists;
  return sum;
}

// Reads a set of IME_PREDICTION_EVAL_DIR; false, said on stderr, when it cannot.
bool readEverydaySet(const char* name, std::vector<predicteval::TopicSentence>* out) {
  const std::string path = std::string(IME_PREDICTION_EVAL_DIR) + "/" + name;
  std::ifstream in(path);
  std::string error = "cannot read it";
  if (!in || !predicteval::readTopicSentences(in, out, &error) || out->empty()) {
    std::fprintf(stderr, "predict_eval: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

// The figures of a set of sentences on the whole and by topic.
void reportKorean(PredictionCore& core, const std::string& set,
                  const std::vector<predicteval::TopicSentence>& sentences) {
  Figures all;
  std::map<std::string, Figures> byTopic;
  for (const predicteval::TopicSentence& sentence : sentences) {
    Figures f;
    measureKorean(core, sentence.units, &f);
    all += f;
    byTopic[sentence.topic] += f;
  }
  report(set.c_str(), all);
  reportLists(set.c_str(), all);
  for (const auto& [topic, f] : byTopic) report(("  " + set + ", " + topic).c_str(), f);
}

// An engine core on a fresh copy of a data set, with the engine's candidate builders.
class EvalEngine {
 public:
  ~EvalEngine() {
    if (!opened_) return;
    core_.unloadLanguageData();
    core_.close();
  }
  // False, said on stderr, when the data set does not open.
  bool open(const char* source, const char16_t (&language)[6]) {
    std::error_code error;
    bool copied = fs::is_directory(source, error);
    if (copied) {
      fs::copy(source, data_, fs::copy_options::recursive, error);
      copied = !error;
    }
    if (!copied) {
      std::fprintf(stderr, "predict_eval: cannot copy the data set %s\n", source);
      return false;
    }
    std::memset(&settings_, 0, sizeof settings_);
    settings_.version = 5;
    std::memcpy(settings_.primaryLanguage, language, sizeof settings_.primaryLanguage);
    settings_.keyMapFolder = lang_.c_str();
    uint8_t flag = 0;
    opened_ = core_.initialize(nullptr, data_.c_str(), &settings_) == kResultSuccess &&
              core_.changeDataFolder(data_.c_str()) == kResultSuccess &&
              core_.openLanguageData(&flag, 0) == kResultSuccess;
    if (!opened_) {
      std::fprintf(stderr, "predict_eval: the data set in %s does not open\n", source);
      return false;
    }
    core_.predictionCore()->setCandidateBuilders(&builders_);
    return true;
  }
  PredictionCore& prediction() { return *core_.predictionCore(); }

 private:
  zomtest::TempDir dir_;
  const std::string data_ = dir_ / "data";
  const std::string lang_ = data_ + "/Lang";
  EngineCreateSettings settings_;
  SuggestionBuilders builders_;
  EngineCore core_;
  bool opened_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> listed;
  std::string korean;
  std::string japaneseNext;
  std::string japanese;
  bool japanesePicked = false;
  while (argc > 2 &&
         (std::strcmp(argv[1], "--shown") == 0 || std::strcmp(argv[1], "--list") == 0 ||
          std::strcmp(argv[1], "--korean") == 0 || std::strcmp(argv[1], "--trace") == 0 ||
          std::strcmp(argv[1], "--review-pairs") == 0 || std::strcmp(argv[1], "--test") == 0 ||
          std::strcmp(argv[1], "--picked") == 0 ||
          std::strcmp(argv[1], "--japanese-next") == 0 ||
          std::strcmp(argv[1], "--japanese") == 0)) {
    if (std::strcmp(argv[1], "--test") == 0 || std::strcmp(argv[1], "--picked") == 0) {
      (std::strcmp(argv[1], "--test") == 0 ? testSet : japanesePicked) = true;
      argv[1] = argv[0];
      ++argv;
      --argc;
      continue;
    }
    if (std::strcmp(argv[1], "--trace") == 0) {
      traceFile = std::fopen(argv[2], "w");
      if (traceFile == nullptr) {
        std::fprintf(stderr, "predict_eval: cannot write %s\n", argv[2]);
        return 1;
      }
    } else if (std::strcmp(argv[1], "--shown") == 0) {
      shownCandidates = std::max<size_t>(1, std::strtoul(argv[2], nullptr, 10));
      shownGiven = true;
    } else if (std::strcmp(argv[1], "--korean") == 0) {
      korean = argv[2];
    } else if (std::strcmp(argv[1], "--japanese-next") == 0) {
      japaneseNext = argv[2];
    } else if (std::strcmp(argv[1], "--japanese") == 0) {
      japanese = argv[2];
    } else if (std::strcmp(argv[1], "--review-pairs") == 0) {
      if (!readReviewOnlyPairs(argv[2])) {
        std::fprintf(stderr, "predict_eval: cannot read %s\n", argv[2]);
        return 1;
      }
    } else {
      listed.push_back(argv[2]);
    }
    argv[2] = argv[0];
    argv += 2;
    argc -= 2;
  }
  if (!japanese.empty()) {
    return predicteval::measureJapanesePrediction(japanese, IME_EVALUATION_SET_DIR,
                                                  shownGiven ? shownCandidates : 5, japanesePicked,
                                                  traceFile);
  }
  if (argc < 2) {
    std::fprintf(
        stderr,
        "usage: predict_eval [--shown N] [--test] [--trace FILE] [--list TEXT]... <data folder> "
        "[<fortunes folder> [<measured words> [<learned words>]]]\n"
        "       predict_eval [--shown N] [--trace FILE] [--review-pairs FILE] --korean "
        "<sentences> <data folder> [<measured eojeol>]\n"
        "       predict_eval [--trace FILE] --japanese-next <sentences.mecab> <data folder>\n"
        "       predict_eval [--shown N] [--picked] [--trace FILE] --japanese <data folder>\n");
    return 2;
  }
  if (!japaneseNext.empty())
    return predicteval::measureJapaneseNextWords(japaneseNext, argv[1], traceFile);
  std::vector<Saying> sayings;
  std::vector<predicteval::KoreanSentence> helpSentences;
  std::vector<predicteval::TopicSentence> everydayDev, everydayTest;
  if (!korean.empty()) {
    std::ifstream in(korean);
    helpSentences =
        predicteval::readKoreanSentences(in, argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 3000);
    if (!readEverydaySet("korean_everyday_dev.tsv", &everydayDev) ||
        !readEverydaySet("korean_everyday_test.tsv", &everydayTest)) {
      return 1;
    }
  } else {
    sayings = readSayings(argc > 2 ? argv[2] : "/usr/share/games/fortunes");
  }
  if (sayings.empty() && helpSentences.empty()) {
    std::fprintf(stderr, "predict_eval: no text to measure on\n");
    return 1;
  }
  const size_t measured = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1000;
  const size_t learned = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 100000;
  zomtest::ScopedSystemContext context;
  if (!helpSentences.empty()) {
    // Fresh data for each set: the engine learns what it types.
    const auto onFreshData = [&](const auto& measureSet) {
      EvalEngine engine;
      if (!engine.open(argv[1], u"ko-KR")) return false;
      uint8_t koreanId = kKoreanLanguageId;
      if (engine.prediction().setLanguageList(&koreanId, 1, 0) != kResultSuccess) {
        std::fprintf(stderr, "predict_eval: the data set has no Korean\n");
        return false;
      }
      writtenPairs.clear();
      measureSet(engine.prediction());
      return true;
    };
    const bool allMeasured = onFreshData([&](PredictionCore& core) {
                               reportKorean(core, "everyday dev", everydayDev);
                             }) &&
                             onFreshData([&](PredictionCore& core) {
                               if (traceFile != nullptr) std::fclose(traceFile);
                               traceFile = nullptr;
                               reportKorean(core, "everyday test", everydayTest);
                             }) &&
                             onFreshData([&](PredictionCore& core) {
                               Figures help;
                               for (const predicteval::KoreanSentence& sentence : helpSentences)
                                 measureKorean(core, sentence, &help);
                               report("help pages", help);
                               reportLists("help pages", help);
                             });
    return allMeasured ? 0 : 1;
  }
  EvalEngine engine;
  if (!engine.open(argv[1], u"en-US")) return 1;
  PredictionCore& prediction = engine.prediction();
  if (!listed.empty()) {
    for (const std::string& text : listed) printSuggestions(prediction, text);
    return 0;
  }
  std::vector<Saying> measuring = halfOf(sayings, 1, measured);
  // The test set: the measuring half's sayings after the development set's.
  if (testSet) measuring = halfOf(sayings, 1 + 2 * measuring.size(), measured);
  report("fresh user data", measure(prediction, measuring));
  if (traceFile != nullptr) std::fclose(traceFile);
  traceFile = nullptr;
  // Measured on a second fresh copy: the first has learned the measured sayings as it typed them.
  EvalEngine learning;
  if (!learning.open(argv[1], u"en-US")) return 1;
  for (const Saying& saying : halfOf(sayings, 0, learned))
    learnSaying(learning.prediction(), saying);
  report("after learning", measure(learning.prediction(), measuring));
  return 0;
}
