// AutoCorrectList: the statistics of fifteen kinds of typing error. It classifies the difference
// between a typed text and a candidate into one kind with the keyboard geometry of the
// candidate's dictionary, scores the candidate with the kind's probability, learns the kinds of
// accepted corrections and keeps its counts in "AutoCorrect.vqac".
//
// Probabilities: base[k] = count[k] / total * 0.7; after learning, probability[k] = base[k] +
// pending[k] / pendingTotal * 0.1. Learned kinds live in the pending counts until a save adds
// them to the counts. Every stored count fits in 24 bits: counts that pass 0xFFFFFF are rescaled
// logarithmically before they are written.
//
// Single-threaded: every call runs under the engine lock.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "EngineResult.h"
#include "ScramblingFileAdapter.h"

class DictionaryBase;
class KeyMap;

inline constexpr size_t kEditKindCount = 15;
inline constexpr uint32_t kFirstEditOption = 206;
inline constexpr uint32_t kLastEditOption = 213;

// One entry of a locale's substitution table: a typed text that stands for a candidate text.
struct SubstitutionPair {
  const char16_t* from = nullptr;
  uint64_t fromLength = 0;
  const char16_t* to = nullptr;
  uint64_t toLength = 0;
};

class AutoCorrectList {
 public:
  using Counts = std::array<uint64_t, kEditKindCount>;
  using Probabilities = std::array<double, kEditKindCount>;

  static const Counts& defaultCounts();

  // Clears the arrays and the pending total; 1.
  EngineResult init();
  EngineResult release();
  // Reads <folder>[/Context]/AutoCorrect.vqac: 18 null folder, 13 empty folder, 33 path too long,
  // 9 an existing file that cannot be opened; else 1. A missing, damaged or foreign file gives the
  // default counts (a damaged or foreign one is reported).
  EngineResult load(const char* folder, uint8_t useContextSubfolder);
  // Adds the pending counts to the counts and writes the file aside, renaming it into place: 12
  // the file cannot be created, 10 a write failure, else the result of the committing close. 13
  // before a load named the path.
  EngineResult save();
  EngineResult setDefaultCounts();
  void recomputeProbabilities();
  void rescaleCounts();
  // Kinds outside 0..14 are ignored.
  void learnKind(uint32_t kind);
  // Ids 206..213 set the counts of kinds 4, 5, 6, 7, 9, 10, 11 and 12; other ids change nothing.
  void setOptionValue(uint32_t id, uint64_t value);
  // The value of option 206..213; 0 for other ids.
  uint64_t optionValue(uint32_t id) const;

  // Classifies the edit from the typed text t (a units) to the candidate c (b units) and scores
  // it; reads neither text past its length. Always 1.
  EngineResult scoreEdit(const char16_t* typed, uint64_t typedLength, const char16_t* candidate,
                         uint64_t candidateLength, uint32_t* kind, uint64_t* cost,
                         DictionaryBase* dictionary, double* score) const;
  // Lowers the cost by the substitutions of the list that explain the difference; 1.
  static EngineResult adjustCostForSubstitutions(uint64_t* cost, const char16_t* typed,
                                                 uint64_t typedLength, const char16_t* candidate,
                                                 uint64_t candidateLength,
                                                 const SubstitutionPair* pairs, size_t pairCount);

  const Counts& counts() const { return counts_; }
  const Counts& pendingCounts() const { return pending_; }
  uint64_t pendingTotal() const { return pendingTotal_; }
  const Probabilities& probabilities() const { return probabilities_; }
  const Probabilities& baseProbabilities() const { return base_; }
  const std::string& path() const { return path_; }

 private:
  struct Rule;
  bool readCounts(const uint8_t* data, uint32_t size, EngineResult* failure);
  EngineResult writeCounts();
  void syncOptionValues();

  ScramblingFileAdapter fileAdapter_;
  std::string path_;
  Counts counts_{};
  Counts pending_{};
  uint64_t pendingTotal_ = 0;
  Probabilities base_{};
  Probabilities probabilities_{};
  std::array<uint64_t, kLastEditOption - kFirstEditOption + 1> optionValues_{};
};
