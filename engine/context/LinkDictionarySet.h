// LinkDictionarySet: what the link-file manager and its text conversions need of the data
// folder's dictionary set. The dictionary set lives above this library and implements it; the
// link-file manager only holds it and hands it to the conversion.
//
// The conversion finds a dictionary's name by its id, its record by the name, opens it, and reads
// the dictionary object of the record; the general and SMS dictionaries come from the language
// list, the phrase dictionaries from the translation list, which it closes again when it is done.
// Results are the dictionary set's: 1; 18 a null argument or a record without name; 37 no
// dictionary of that id or name; the failures of opening a dictionary.
#pragma once

#include <cstdint>
#include <vector>

#include "EngineResult.h"

class DictionaryBase;
class DictionaryInfo;

class LinkDictionarySet {
 public:
  virtual ~LinkDictionarySet() = default;

  // The name of the first language dictionary of the id; keepOpen leaves a dictionary that the
  // lookup opened open, loadRules loads its correction rules with it.
  virtual EngineResult findDictionaryInfo(uint8_t id, const char** name, uint8_t keepOpen,
                                          uint8_t loadRules) = 0;
  virtual EngineResult findDictionaryByName(const char* name, DictionaryInfo** record) = 0;
  virtual EngineResult openDictionaryByName(const char* name) = 0;
  virtual EngineResult findTranslationDictionaryInfo(uint8_t id, const char** name,
                                                     uint8_t keepOpen) = 0;
  virtual EngineResult findTranslationDictionaryByName(const char* name,
                                                       DictionaryInfo** record) = 0;
  virtual EngineResult openTranslationDictionaryByName(const char* name) = 0;
  virtual EngineResult closeAllTranslationDictionaries() = 0;
  // The open dictionary of a record; null when it holds none.
  virtual DictionaryBase* dictionaryOf(DictionaryInfo* record) = 0;
  // The ids of the set's dictionary list in profile order (the order the engine core's dictionary
  // list gives). A set that cannot list them answers 19.
  virtual EngineResult listDictionaryIds(std::vector<uint8_t>* ids) {
    (void)ids;
    return kResultNoHandler;
  }
};
