/*
 * Loads the sentiment tables and turns a list of word ids into a value between 0 and 1. load
 * optionally compiles the text files first, and always ends by reading the compiled file.
 * scoreTokens cuts the tokens to their last few ids and hands them to score, which sums weights
 * backwards from the last word. Words, pairs and conjunctions are all found by binary search, so
 * each table must be in ascending id order before anything is scored.
 */
#include "intents/SentimentClassifier.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "dictionary/DictionaryBase.h"
#include "input/Token.h"
#include "intents/IntentTypes.h"

namespace {

constexpr size_t kPathCapacity = 4096;
constexpr double kWeightScale = 1000.0;

// folder + "/" + name, refused with 33 when it does not fit the path buffer.
EngineResult joinPath(const char* folder, const char* name, std::string* path) {
  *path = std::string(folder != nullptr ? folder : "") + "/" + name;
  // Strictly less leaves room for the terminating zero: 4095 characters is the longest path
  // accepted.
  return path->size() < kPathCapacity ? kResultSuccess : kResultPathTooLong;
}

bool isReferenceDictionary(DictionaryBase* dictionary) {
  uint8_t id = 0;
  return dictionary != nullptr && dictionary->getDictionaryId(&id) == kResultSuccess &&
         id == kReferenceDictionaryId;
}

template <typename Record>
auto findById(std::vector<Record>& records, uint32_t wordId) -> Record* {
  // Needs records ascending by wordId. Among records with the same id it finds the first, so later
  // duplicates are never used.
  auto it = std::lower_bound(records.begin(), records.end(), wordId,
                             [](const Record& r, uint32_t id) { return r.wordId < id; });
  return it != records.end() && it->wordId == wordId ? &*it : nullptr;
}

}  // namespace

double SentimentClassifier::logSumExp(double a, double b) {
  // Taking out the larger value leaves one exponent at 0 and the other at or below it, so the
  // log's argument lies between 1 and 2. For a = b = 1000 the result is 1000 + log 2, about
  // 1000.693.
  const double m = a > b ? a : b;
  return m + std::log(std::exp(a - m) + std::exp(b - m));
}

void SentimentClassifier::clear() {
  conjunctions_.clear();
  unigrams_.clear();
  formatVersion_ = 0;
  dictionaryVersion_ = 0;
  loaded_ = 0;
}

const SentimentUnigram* SentimentClassifier::findUnigram(uint32_t wordId) const {
  return const_cast<SentimentClassifier*>(this)->findUnigram(wordId);
}

SentimentUnigram* SentimentClassifier::findUnigram(uint32_t wordId) {
  return findById(unigrams_, wordId);
}

const SentimentBigram* SentimentClassifier::findBigram(const SentimentUnigram& unigram,
                                                       uint32_t wordId) {
  // The cast only lets findById take the vector; nothing is changed through it.
  return findById(const_cast<std::vector<SentimentBigram>&>(unigram.bigrams), wordId);
}

bool SentimentClassifier::isConjunction(uint32_t wordId) const {
  return std::binary_search(conjunctions_.begin(), conjunctions_.end(), wordId);
}

void SentimentClassifier::sortBigrams() {
  for (SentimentUnigram& unigram : unigrams_) {
    std::stable_sort(
        unigram.bigrams.begin(), unigram.bigrams.end(),
        [](const SentimentBigram& x, const SentimentBigram& y) { return x.wordId < y.wordId; });
  }
}

EngineResult SentimentClassifier::load(const char* folder, uint32_t mode,
                                       const char16_t* dictionaryVersion,
                                       const char16_t* fileVersion) {
  // Stored before any step can fail; clear() keeps them, and the version texts found in the files
  // replace them.
  dictionaryVersionText_ = dictionaryVersion != nullptr ? dictionaryVersion : u"";
  fileVersionText_ = fileVersion != nullptr ? fileVersion : u"";
  std::string compiled;
  EngineResult result = joinPath(folder, kSentimentCompiledFile, &compiled);
  if (result != kResultSuccess) return result;
  // Each step runs only when the one before succeeded. The fresh file is then read back like any
  // other, so both modes score with what the file holds, such as its limit of 255 pairs per word.
  if (mode == 1) {
    std::string unigrams;
    std::string bigrams;
    result = joinPath(folder, kSentimentUnigramFile, &unigrams);
    if (result == kResultSuccess) result = joinPath(folder, kSentimentBigramFile, &bigrams);
    if (result == kResultSuccess) result = compileTexts(unigrams.c_str(), bigrams.c_str());
    if (result == kResultSuccess) result = writeCompiled(compiled.c_str());
    if (result != kResultSuccess) return result;
  }
  return readCompiled(compiled.c_str());
}

EngineResult SentimentClassifier::score(const std::vector<uint32_t>& wordIds, double* out,
                                        DictionaryBase* currentDictionary) const {
  *out = 0.5;
  if (!isReferenceDictionary(currentDictionary) || wordIds.empty() || !isLoaded())
    return kResultSuccess;
  double a = 0;
  double b = 0;
  for (size_t i = wordIds.size(); i-- > 0;) {
    // Ends the sum without the conjunction's own weights. The word after it has already been
    // paired with it by then, so such a pair still counts.
    if (isConjunction(wordIds[i])) break;
    // Word weights 700/300 and 600/400 with a pair of 200/100 give a = 1.5 and b = 0.8, so the
    // value is about 0.668. Unknown words add nothing; if no word is known, both sums stay 0 and
    // the value is 0.5.
    if (const SentimentUnigram* unigram = findUnigram(wordIds[i])) {
      a += unigram->firstWeight / kWeightScale;
      b += unigram->secondWeight / kWeightScale;
    }
    // The first word has no predecessor to form a pair with.
    if (i == 0) continue;
    if (const SentimentUnigram* previous = findUnigram(wordIds[i - 1])) {
      if (const SentimentBigram* pair = findBigram(*previous, wordIds[i])) {
        a += pair->firstWeight / kWeightScale;
        b += pair->secondWeight / kWeightScale;
      }
    }
  }
  // exp(a) / exp(l) overflows both for sums above about 709; exp(a - l) never does.
  *out = std::exp(a - logSumExp(a, b));
  return kResultSuccess;
}

EngineResult SentimentClassifier::scoreTokens(const std::vector<const Token*>& tokens, double* out,
                                              DictionaryBase* currentDictionary) const {
  *out = 0.5;
  if (!isReferenceDictionary(currentDictionary) || tokens.empty() || !isLoaded())
    return kResultSuccess;
  // With 9 tokens the window starts at index 3. The size test keeps the unsigned subtraction from
  // wrapping for shorter lists.
  const size_t first =
      tokens.size() > kSentimentTokenWindow ? tokens.size() - kSentimentTokenWindow : 0;
  std::vector<uint32_t> ids;
  for (size_t i = first; i < tokens.size(); ++i) {
    // A null token keeps its place as id 0, so the words on either side of it are not taken for a
    // pair.
    ids.push_back(tokens[i] != nullptr ? tokens[i]->wordId() : 0);
  }
  return score(ids, out, currentDictionary);
}
