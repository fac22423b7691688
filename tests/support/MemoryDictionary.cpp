/*
 * Answers dictionary queries from plain vectors by linear search. A word's id carries its position
 * in the word list plus one, so ids stay valid because words are appended and not removed.
 * Associations and replacements sit in lists of their own, the first tied to words by id and the
 * second by text. The code is a template over the dictionary base, so one store can stand in for
 * several kinds of dictionary.
 */
#include "support/MemoryDictionary.h"

#include <algorithm>
#include <type_traits>

namespace test {

template <class Base>
BasicMemoryDictionary<Base>::BasicMemoryDictionary(uint8_t id, bool turkic) {
  // Base's members need this-> because Base is a template parameter, and a bare name would not be
  // looked up in it.
  this->dictionaryId_ = id;
  // A compressed dictionary's own operations read its file image, which this one has not: they
  // must see it unloaded.
  if constexpr (!std::is_same_v<Base, CompressedDictionary>) this->loaded_ = 1;
  if (turkic) this->languageFlags_ |= kLanguageFlagTurkic;
}

template <class Base>
WordId BasicMemoryDictionary<Base>::add(const std::u16string& word, uint32_t wordClass) {
  // The size after the append is the new word's number: the first word gets index 1. Duplicates
  // are kept under separate ids, but findWord returns the first.
  words_.push_back({word, wordClass});
  return makeWordId(static_cast<uint32_t>(words_.size()), this->dictionaryId_);
}

template <class Base>
void BasicMemoryDictionary<Base>::addAssociation(WordId word, uint16_t followingIndex,
                                                 int16_t useCount, const std::u16string& text) {
  // The empty braces zero the association's text, which is why the copy below writes no
  // terminator. Text beyond 254 units is cut.
  WordAssociation association{followingIndex, useCount, static_cast<uint8_t>(!text.empty()), {}};
  std::copy_n(text.begin(), std::min<size_t>(text.size(), 254), association.text);
  associations_.push_back({word, association});
}

template <class Base>
void BasicMemoryDictionary<Base>::addReplacement(const std::u16string& text,
                                                 const std::u16string& replacement) {
  replacements_.push_back({text, replacement});
}

template <class Base>
int16_t BasicMemoryDictionary<Base>::useCount(WordId word, uint16_t followingIndex) const {
  for (const Association& entry : associations_) {
    if (entry.word == word && entry.association.followingIndex == followingIndex)
      return entry.association.useCount;
  }
  // Tells a missing pair apart from a pair whose count is 0.
  return -1;
}

template <class Base>
const void* BasicMemoryDictionary<Base>::typeTag() const {
  // Each instantiation has its own static, so its address serves as the identity. Over the other
  // bases the base's tag is returned, so code that compares tags takes this object for that kind
  // of dictionary.
  static const char tag = 0;
  if constexpr (std::is_same_v<Base, DictionaryBase>) {
    return &tag;
  } else {
    return Base::typeTag();
  }
}

template <class Base>
EngineResult BasicMemoryDictionary<Base>::getDictionaryId(uint8_t* out) {
  if (out == nullptr) return kResultBadArgument;
  *out = this->dictionaryId_;
  return kResultSuccess;
}

template <class Base>
EngineResult BasicMemoryDictionary<Base>::getDataVersion(uint32_t* out) {
  if (out == nullptr) return kResultBadArgument;
  *out = 1;
  return kResultSuccess;
}

template <class Base>
const typename BasicMemoryDictionary<Base>::Entry* BasicMemoryDictionary<Base>::entry(
    WordId id) const {
  const uint32_t index = wordIdIndex(id);
  // Index 0 has to be refused before the subtraction below, which would wrap around.
  if (!wordIdInSlot(id, this->dictionaryId_) || index == 0 || index > words_.size()) return nullptr;
  return &words_[index - 1];
}

template <class Base>
EngineResult BasicMemoryDictionary<Base>::getWord(WordId id, char16_t text[255],
                                                  uint8_t* attribute) {
  if (text == nullptr || attribute == nullptr) return kResultBadArgument;
  // An id of another dictionary gives 2, while an id of this one without a word gives
  // kResultNotFound.
  if (!wordIdInSlot(id, this->dictionaryId_)) return 2;
  const Entry* found = entry(id);
  if (found == nullptr) return kResultNotFound;
  // The buffer holds 255 units, so at most 254 are copied and the terminator still fits.
  const size_t length = std::min<size_t>(found->text.size(), 254);
  std::copy_n(found->text.begin(), length, text);
  text[length] = 0;
  *attribute = 0;
  return kResultSuccess;
}

template <class Base>
EngineResult BasicMemoryDictionary<Base>::findWord(const char16_t* text, WordId* out) {
  if (text == nullptr || out == nullptr || text[0] == 0) return kResultBadArgument;
  // Recorded before the chosen failure is returned, so failed lookups appear in the list too;
  // calls with bad arguments do not.
  asked.emplace_back(text);
  if (failure_ != kResultSuccess && failure_ != kResultNotFound) return failure_;
  for (size_t i = 0; i < words_.size(); ++i) {
    if (words_[i].text == text) {
      *out = makeWordId(static_cast<uint32_t>(i + 1), this->dictionaryId_);
      return kResultSuccess;
    }
  }
  return kResultNotFound;
}

template <class Base>
EngineResult BasicMemoryDictionary<Base>::mapCharacter(char16_t character, char16_t* out) {
  const auto mapped = baseCharacters_.find(character);
  // A character without a mapping stands for itself, and the call succeeds either way.
  if (out != nullptr) *out = mapped != baseCharacters_.end() ? mapped->second : character;
  return kResultSuccess;
}

template <class Base>
EngineResult BasicMemoryDictionary<Base>::hasPrefix(const char16_t* text, uint16_t length,
                                                    uint32_t* matchFlags) {
  if (matchFlags != nullptr) *matchFlags = 0;
  const std::u16string prefix(text, length);
  for (const Entry& word : words_) {
    // A word shorter than the prefix does not match: "ca" finds "cat" but not "c". A length of 0
    // matches as soon as there is one word.
    if (word.text.compare(0, prefix.size(), prefix) == 0) return kResultSuccess;
  }
  return kResultNotFound;
}

template <class Base>
uint32_t BasicMemoryDictionary<Base>::wordClass(WordId id) {
  const Entry* found = entry(id);
  return found != nullptr ? found->wordClass : 0;
}

template <class Base>
EngineResult BasicMemoryDictionary<Base>::collectAssociations(WordId id,
                                                              std::vector<WordAssociation>* list) {
  bool any = false;
  for (const Association& entry : associations_) {
    if (entry.word != id) continue;
    // Appends in the order of adding and leaves what the list already held.
    list->push_back(entry.association);
    any = true;
  }
  return any ? kResultSuccess : kResultNotFound;
}

template <class Base>
EngineResult BasicMemoryDictionary<Base>::countAssociationUse(WordId id, uint16_t followingIndex,
                                                              uint32_t) {
  if (!wordIdInSlot(id, this->dictionaryId_)) return 2;
  for (Association& entry : associations_) {
    if (entry.word == id && entry.association.followingIndex == followingIndex) {
      // The value passed in is ignored: each call adds exactly one, which useCount then shows.
      ++entry.association.useCount;
      return kResultSuccess;
    }
  }
  return kResultNotFound;
}

template <class Base>
EngineResult BasicMemoryDictionary<Base>::findReplacement(const char16_t* text,
                                                          char16_t replacement[255],
                                                          uint32_t* count) {
  if (text == nullptr || replacement == nullptr || count == nullptr) return kResultBadArgument;
  ++replacementQueries;
  *count = 0;
  replacement[0] = 0;
  for (const Replacement& entry : replacements_) {
    if (entry.text != text) continue;
    // All matches are counted but only the first is copied out, so two replacements for one text
    // give a count of 2 and the earlier text. No match is still a success, with count 0 and an
    // empty string.
    ++*count;
    if (*count == 1) {
      const size_t length = std::min<size_t>(entry.replacement.size(), 254);
      std::copy_n(entry.replacement.begin(), length, replacement);
      replacement[length] = 0;
    }
  }
  return kResultSuccess;
}

// The member definitions are in this source file, so a further base needs its own line here, or
// its users will not link.
template class BasicMemoryDictionary<DictionaryBase>;
template class BasicMemoryDictionary<CompressedDictionary>;
template class BasicMemoryDictionary<UserDictionary>;

}  // namespace test
