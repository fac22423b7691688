// SentimentClassifier: the probability that a text leans to the first of two classes (positive),
// from weights of single words and of word pairs of the reference dictionary (id byte 96).
//
// A weight w adds w / 1000 to its class's sum; the value is exp(a) / (exp(a) + exp(b)) for the
// sums a and b of the words after the text's last conjunction, computed as exp(a - logSumExp) so
// that no sum, however large, overflows.
//
// The weights come from two UTF-16 text files or from their compiled form "english_in.asd"
// (layout in SentimentFile.cpp). Every load starts from a cleared state; a failed load leaves
// the classifier cleared and not loaded, and an unloaded classifier scores every text 0.5.
//
// Not thread-safe: used only on the engine's command thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "EngineResult.h"
#include "WordId.h"

class DictionaryBase;
class Token;

inline constexpr char kSentimentUnigramFile[] = "english_in_senti_data_uni.txt";
inline constexpr char kSentimentBigramFile[] = "english_in_senti_data_bi.txt";
inline constexpr char kSentimentCompiledFile[] = "english_in.asd";
// The only format of the sentiment data.
inline constexpr uint32_t kSentimentFormatVersion = 1;
// The compiled file holds at most this many pairs per word (a u8 count).
inline constexpr size_t kMaxSentimentBigrams = 255;
// Only the last words of committed text are scored.
inline constexpr size_t kSentimentTokenWindow = 6;

struct SentimentBigram {
  uint32_t wordId = 0;
  uint16_t secondWeight = 0;
  uint16_t firstWeight = 0;
};

struct SentimentUnigram {
  uint32_t wordId = 0;
  uint16_t secondWeight = 0;
  uint16_t firstWeight = 0;
  std::vector<SentimentBigram> bigrams;
};

class SentimentClassifier {
 public:
  explicit SentimentClassifier(DictionaryBase* dictionary = nullptr) : dictionary_(dictionary) {}

  void setDictionary(DictionaryBase* dictionary) { dictionary_ = dictionary; }
  bool isLoaded() const { return loaded_ != 0; }

  // Mode 1 compiles the two text files of folder into the compiled file and reads that back; any
  // other mode reads the compiled file. The version texts (null empties them) are stored first.
  EngineResult load(const char* folder, uint32_t mode, const char16_t* dictionaryVersion,
                    const char16_t* fileVersion);
  // The value of the WordIds of the last kSentimentTokenWindow tokens, oldest first; 1.
  EngineResult scoreTokens(const std::vector<const Token*>& tokens, double* out,
                           DictionaryBase* currentDictionary) const;
  // The value of the WordIds; 0.5 without a loaded classifier or a current dictionary of id 96;
  // 1.
  EngineResult score(const std::vector<uint32_t>& wordIds, double* out,
                     DictionaryBase* currentDictionary) const;
  // Empties the tables, sets the versions and the loaded flag to 0; the texts stay.
  void clear();

  // Steps of a load, public for the tools and tests.
  EngineResult compileTexts(const char* unigramPath, const char* bigramPath);
  EngineResult writeCompiled(const char* path) const;
  EngineResult readCompiled(const char* path);

  uint32_t formatVersion() const { return formatVersion_; }
  uint32_t dictionaryVersion() const { return dictionaryVersion_; }
  const std::u16string& dictionaryVersionText() const { return dictionaryVersionText_; }
  const std::u16string& fileVersionText() const { return fileVersionText_; }
  const std::vector<uint32_t>& conjunctions() const { return conjunctions_; }
  const std::vector<SentimentUnigram>& unigrams() const { return unigrams_; }

  // m + log(exp(a - m) + exp(b - m)) with m the larger of a and b.
  static double logSumExp(double a, double b);

 private:
  friend class SentimentTextReader;
  friend class SentimentFile;

  const SentimentUnigram* findUnigram(uint32_t wordId) const;
  SentimentUnigram* findUnigram(uint32_t wordId);
  static const SentimentBigram* findBigram(const SentimentUnigram& unigram, uint32_t wordId);
  bool isConjunction(uint32_t wordId) const;
  void sortBigrams();

  uint8_t loaded_ = 0;
  uint32_t formatVersion_ = kSentimentFormatVersion;
  uint32_t dictionaryVersion_ = 0;
  std::u16string dictionaryVersionText_;
  std::u16string fileVersionText_;
  std::vector<uint32_t> conjunctions_;
  DictionaryBase* dictionary_ = nullptr;
  std::vector<SentimentUnigram> unigrams_;
};
