// CjkBridgeInterface: what a Chinese or Japanese dictionary asks of the engine core's bridge to
// the CJK converters. The words of such a dictionary are the reading keys of the active
// converter's phrase dictionary, so the word prefix index of the dictionary is built from the
// list the bridge hands out. The bridge implements this; the dictionary only stores the pointer
// and never owns or frees the bridge.
#pragma once

#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "KeyPrefixTable.h"
#include "engine/keyboard/TraceKeyRecord.h"

class DictionaryBase;
class EditDistanceMatrix;
class KeyedToken;
struct RankedList;
class WordCountSource;

// A word list filled by collectAllWords: count NUL-terminated UTF-16 words, owned by the bridge
// until releaseWordList.
struct CjkWordList {
  char16_t** words = nullptr;
  uint64_t count = 0;
};

// The phrase lookups of the key-sequence prefix tables come with it (CjkPhraseLookup).
class CjkBridgeInterface : public CjkPhraseLookup {
 public:
  virtual ~CjkBridgeInterface() = default;

  // Fills the list with every reading key of the active converter for the input type: 1 when the
  // list is not empty; 0 when it is empty (the list is then already released); 15 when the
  // converter has no dictionary loaded.
  virtual EngineResult collectAllWords(CjkWordList* list, uint32_t inputType) = 0;
  // Frees the words of a list that collectAllWords filled and empties it.
  virtual void releaseWordList(CjkWordList* list) = 0;
  // The current input type code.
  virtual uint32_t inputType() const = 0;
  // Writes the active converter's user data (its usage counts) to its files, leaving the data
  // loaded; called before the dictionary's file is replaced. 1 when there is nothing to write.
  virtual EngineResult saveUserData() { return kResultSuccess; }

  // Lending the converter to a dictionary whose word prefix index is built from its readings.
  // Whether the converter's tables are those of this dictionary under the current input type.
  virtual bool isReadyForInputType(const DictionaryBase* dictionary) const {
    (void)dictionary;
    return true;
  }
  // Binds the converter to the dictionary; the binding in place is kept to be restored.
  virtual EngineResult attachDictionary(DictionaryBase* dictionary) {
    (void)dictionary;
    return kResultNoHandler;
  }
  // Loads the bound dictionary's tables for the current input type from the data folder.
  virtual EngineResult loadForInputType(const char* dataFolder) {
    (void)dataFolder;
    return kResultNoHandler;
  }
  // Drops the tables loaded for a lent dictionary and gives the converter back to the dictionary
  // it was bound to, with its tables when they were loaded.
  virtual void unloadTables() {}

  // The dictionary's candidates for typed text, as a compressed dictionary's corrections take
  // their arguments: 1 found, 3 none. A bridge without a converter answers 19.
  virtual EngineResult collectCorrectedCompletions(const char16_t* text, uint64_t length,
                                                   int32_t mode, EditDistanceMatrix* matrix,
                                                   uint8_t emptyText,
                                                   std::vector<PhraseKeyRecord>* candidates,
                                                   std::vector<PhraseKeyRecord>* results,
                                                   RankedList* whole, RankedList* completions,
                                                   WordCountSource* counts, uint8_t* state) {
    (void)text, (void)length, (void)mode, (void)matrix, (void)emptyText, (void)candidates;
    (void)results, (void)whole, (void)completions, (void)counts, (void)state;
    return kResultNoHandler;
  }
  // The phrase keys a typed key sequence may have meant, of the wanted length: 1, 3 none, 13 the
  // dictionary has no key map or key-prefix tables; 19 as above.
  virtual EngineResult collectCorrectedPhrases(KeyedToken* token, std::vector<TraceKeyRecord>* list,
                                               uint8_t exactFlag, uint32_t ignored, uint64_t wanted,
                                               uint8_t ignoredA, uint8_t ignoredB) {
    (void)token, (void)list, (void)exactFlag, (void)ignored, (void)wanted, (void)ignoredA;
    (void)ignoredB;
    return kResultNoHandler;
  }
  // The phrases whose readings begin with the typed token: 1 found, 3 none; 19 as above.
  virtual EngineResult findPrefixCompletions(KeyedToken* token, std::vector<PhraseKeyRecord>* list,
                                             uint8_t searchFlag, uint32_t reserved, void* extra,
                                             uint8_t firstFlag, uint8_t secondFlag) {
    (void)token, (void)list, (void)searchFlag, (void)reserved, (void)extra, (void)firstFlag;
    (void)secondFlag;
    return kResultNoHandler;
  }
};
