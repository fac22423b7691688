// EditDistanceMatrix: the engine's tolerance for typing errors. The caller hands it the typed keys
// (setInput); the dictionaries then offer it their words one after another, in dictionary order,
// and ask whether a word may be what the user meant (scoreCandidate, isKeyboardNeighbourMatch),
// whether every prefix of the typed keys is matched by some prefix of the word within the allowed
// cost (matchPrefix), and what the match cost (rowCost).
//
// Costs are integers in units of 1000 per edit: one inserted, deleted or substituted key, or one
// swap of two neighbouring keys. A third of the typed keys, rounded up, may be wrong (the
// tolerance), each allowed 1100 (the cost limit).
//
// Cell (r, c) of the matrix holds the edit distance between the first r keys of the candidate
// and the first c typed keys, and the smallest of those distances in column c over rows 1..r.
// Between candidates the matrix keeps the keys of the previous one and how far its rows were
// computed, so that a candidate sharing a prefix with the previous one recomputes only the rows
// after that prefix; in dictionary order most rows carry over. A column whose best cost passes the
// limit stops the match at once, and rows beyond inputLength + tolerance are never computed.
// Storage only grows: 40 typed and 40 candidate keys are reserved at creation.
//
// Candidate keys are compared through the dictionary's character mapping (an accented letter
// matching its plain letter) only when every typed key is a base character and one of them has
// alternatives. Without a key map every typed key counts as off the layout, so no neighbour test
// passes.
//
// Not thread-safe: one matrix per prediction core, used on the engine's command thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CorrectionDictionary.h"
#include "EngineResult.h"
#include "KeyMap.h"

// setInput without a dictionary.
inline constexpr EngineResult kResultNoDictionary = 14;

class EditDistanceMatrix {
 public:
  static constexpr int32_t kCostPerEdit = 1000;
  static constexpr int32_t kCostPerToleratedKey = 1100;
  static constexpr uint32_t kReservedKeys = 40;

  struct Cell {
    int32_t cost;
    int32_t columnMinimum;
  };

  // 18 for a null out; 16 when memory runs out (nothing is left allocated); 1 with a matrix
  // that has room for 40 typed and 40 candidate keys.
  static EngineResult create(EditDistanceMatrix** out);
  // Frees the matrix and nulls the pointer; 1, also for a null pointer.
  static EngineResult destroy(EditDistanceMatrix** matrix);

  EditDistanceMatrix(const EditDistanceMatrix&) = delete;
  EditDistanceMatrix& operator=(const EditDistanceMatrix&) = delete;

  // The layout of the neighbour tests (not owned); set before the first setInput.
  EngineResult setKeyMap(const KeyMap* keyMap);
  // Starts a search over the typed keys: 14 without a dictionary, 16 without memory. Forgets the
  // previous candidate.
  EngineResult setInput(const char16_t* keys, uint32_t count, CorrectionDictionary* dictionary);
  // Another search over the token's text (a Token or anything with textData() and
  // textLength()), lower-cased, examining at most one key more of a candidate; the tolerance,
  // cost limit, variant flags and key entries stay as the last setInput left them. Forgets the
  // previous candidate. 16 without memory, 13 for a text longer than a u32 can count.
  template <typename TextToken>
  EngineResult setInputFromToken(const TextToken& token) {
    return setLoweredInput(token.textData(), token.textLength());
  }
  // Refuse candidates of 1 to 3 keys in scoreCandidate.
  EngineResult setShortCandidateFilter(uint8_t refuse);

  // Whether each prefix of the typed keys (up to tolerance + length of them) is matched by some
  // prefix of the candidate within min(costLimit, length x 1100): *within 1 or 0, result 1; 16
  // without memory. Without a dictionary *within is 0.
  EngineResult matchPrefix(const char16_t* keys, uint32_t length, int32_t* within,
                           CorrectionDictionary* dictionary);
  // The cost of the candidate as a whole against the typed keys, added to *cost (the caller's
  // starting cost): every typed position must be the candidate's key, its base character, one of
  // two swapped keys or a neighbour on the layout, else *valid is 0. A candidate no more than
  // tolerance keys longer than the input also sets *withinLength and costs at most its edit
  // distance (a completion of correctly typed keys at most 1000). Result 1, or matchPrefix's
  // failure.
  EngineResult scoreCandidate(const char16_t* keys, uint32_t length, int32_t* cost,
                              int32_t* withinLength, int32_t* valid,
                              CorrectionDictionary* dictionary);
  // The position test of scoreCandidate without costs and without the short-candidate filter:
  // *match 1 or 0, result 1.
  EngineResult isKeyboardNeighbourMatch(const char16_t* keys, uint32_t length, uint32_t unused,
                                        int32_t* match, CorrectionDictionary* dictionary);

  uint32_t inputLength() const { return inputLength_; }
  const char16_t* inputKeys() const { return inputKeys_.get(); }
  uint32_t tolerance() const { return tolerance_; }
  int32_t costLimit() const { return costLimit_; }
  uint32_t matchedColumns() const { return matchedColumns_; }
  // The cost of the first row candidate keys against the matchedColumns typed keys; a cost above
  // any limit for a row the matrix does not have.
  int32_t rowCost(uint32_t row) const;
  // Whether the first row candidate keys are within the limit against the first row - 1 typed
  // keys.
  bool withinLimitOneKeyShort(uint32_t row) const;
  bool withinLengthTolerance(uint32_t length) const {
    return length <= static_cast<uint64_t>(inputLength_) + tolerance_;
  }
  uint32_t rowCount() const { return rowCount_; }
  uint32_t rowWidth() const { return rowWidth_; }

 private:
  EditDistanceMatrix() = default;
  ~EditDistanceMatrix() = default;

  EngineResult reserveInput(uint32_t count);
  EngineResult setLoweredInput(const char16_t* text, size_t length);
  void forgetCandidate();
  EngineResult reserveCandidate(uint32_t length);
  EngineResult ensureCells(uint32_t typed, uint32_t candidate);
  EngineResult widenRows(uint32_t width);
  EngineResult addRows(uint32_t width, uint32_t height);
  void initialiseRow(uint32_t row, uint32_t firstColumn);
  char16_t candidateKey(char16_t key, CorrectionDictionary* dictionary) const;
  // The cached keys after the part the candidate shares with the previous one; the number of
  // shared keys, or -1 when the previous answer stands.
  int64_t cacheCandidate(const char16_t* keys, uint32_t length, CorrectionDictionary* dictionary);
  // Computes the columns; the within flag.
  int32_t fillColumns(uint32_t start, uint32_t lastRow, uint32_t limitColumn, int32_t limit,
                      uint32_t length);
  // The positional cost of scoreCandidate's step 2; false when a position fails.
  bool positionsMatch(const char16_t* keys, uint32_t length, CorrectionDictionary* dictionary,
                      int32_t* cost) const;
  Cell& cell(uint32_t row, uint32_t column) { return rows_[row][column]; }
  const Cell& cell(uint32_t row, uint32_t column) const { return rows_[row][column]; }

  uint32_t inputLength_ = 0;
  std::unique_ptr<char16_t[]> inputKeys_;
  uint32_t inputCapacity_ = 0;
  uint32_t matchedColumns_ = 0;
  uint32_t cachedLength_ = 0;
  std::unique_ptr<char16_t[]> cachedKeys_;
  uint32_t candidateCapacity_ = 0;
  uint32_t maxLength_ = 0;
  uint32_t lastRow_ = 0;
  int32_t lastResult_ = 0;
  uint32_t lastLength_ = 0;  // keys of the candidate lastResult_ answers
  uint32_t rowWidth_ = 0;
  uint32_t rowCount_ = 0;
  std::unique_ptr<std::unique_ptr<Cell[]>[]> rows_;
  std::unique_ptr<uint8_t[]> keyIsVariant_;
  int32_t mapCandidates_ = 0;
  uint32_t tolerance_ = 0;
  int32_t costLimit_ = 0;
  const KeyMap* keyMap_ = nullptr;
  uint8_t refuseShortCandidates_ = 0;
  std::vector<const KeyCodeIndexEntry*> inputKeyEntries_;
};
