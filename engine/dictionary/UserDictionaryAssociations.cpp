// UserDictionary: word associations. For a word X the prediction core records following words Y
// (their text and entry index) with a use count, asks for them later and raises their counts.
// They are kept in memory only: never written to the word file, gone when the engine stops.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "engine/dictionary/UserDictionary.h"

EngineResult UserDictionary::addWordAssociation(const char16_t* followingText, const char16_t* text,
                                                WordId* id, uint16_t followingIndex, uint8_t known,
                                                int16_t startCount, uint8_t force) {
  if (active_ == 0 && force == 0) return kResultRefused;
  if (id == nullptr) return kResultBadArgument;
  if (known == 0) {
    const EngineResult added = addWordText(text, id, force);
    if (added != kResultSuccess) return added;
  }
  UserWordAssociation association = {};
  const size_t length =
      followingText != nullptr ? std::char_traits<char16_t>::length(followingText) : 0;
  // A text that does not fit the field with its terminator is kept empty.
  if (length < kUserAssociationTextUnits) {
    std::memcpy(association.text, followingText, length * sizeof(char16_t));
    association.textLength = static_cast<uint8_t>(length);
  }
  association.followingIndex = followingIndex;
  association.useCount = startCount;
  association.flag = 1;
  try {
    wordAssociations_[*id].push_back(association);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

bool UserDictionary::associationListContains(uint16_t followingIndex,
                                             const std::vector<WordAssociation>& list) {
  return std::any_of(list.begin(), list.end(), [followingIndex](const WordAssociation& element) {
    return element.followingIndex == followingIndex;
  });
}

EngineResult UserDictionary::collectAssociations(WordId id, std::vector<WordAssociation>* list) {
  if (loaded_ == 0) return kResultNotInitialised;
  if (list == nullptr) return kResultBadArgument;
  const auto found = wordAssociations_.find(id);
  if (found == wordAssociations_.end()) return kResultNotFound;
  for (const UserWordAssociation& association : found->second) {
    if (associationListContains(association.followingIndex, *list)) continue;
    WordAssociation element = {};
    element.followingIndex = association.followingIndex;
    element.useCount = association.useCount;
    element.inlineFlag = 1;
    std::memcpy(element.text, association.text, sizeof association.text);
    try {
      list->push_back(element);
    } catch (const std::bad_alloc&) {
      return kResultOutOfMemory;
    }
  }
  return kResultSuccess;
}

EngineResult UserDictionary::countAssociationUse(WordId id, uint16_t followingIndex, uint32_t) {
  const auto found = wordAssociations_.find(id);
  if (found == wordAssociations_.end()) return kResultSuccess;
  for (UserWordAssociation& association : found->second) {
    if (association.followingIndex == followingIndex) {
      association.useCount = static_cast<int16_t>(association.useCount + 1);
      break;
    }
  }
  return kResultSuccess;
}
