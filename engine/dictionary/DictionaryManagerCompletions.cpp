// The dictionary manager's completion queries: which dictionaries are asked for the words a typed
// text could become, with which text, in which order, and how the answers are combined. Each
// compressed dictionary answers into its own list of word ranges (list d - 1 for id d); the user
// dictionary's WordIds are gathered in a vector and handed out through the manager's result
// buffer, which is reused from query to query and grows only for a larger result.
//
// Dictionaries are visited in list order. A search that answers 1 marks the query successful, 3
// goes on to the next dictionary, anything else ends the query with that result. A listed
// dictionary is searched as a user or a compressed dictionary only when its type tag says so.
#include <cstdlib>
#include <cstring>
#include <string>

#include "UnicodeCase.h"
#include "engine/dictionary/CjkBridgeInterface.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"
#include "input/KeyedToken.h"
#include "zomsystem/zomstrings.h"

namespace {

// Searched by collectCompletionsForLanguage for whatever language is requested, next to that
// language's own dictionary.
constexpr uint8_t kSharedDictionary = 2;
// collectCompletions passes over this id just as it does kDictionaryNoSuggestions, even when it is
// the requested language.
constexpr uint8_t kNoCompletionsDictionary = 3;
// Room reserved up front for user WordIds, so that results of up to 3000 ids fill the vector
// without a reallocation. It is no limit: a larger result still grows the vector.
constexpr size_t kUserVectorReserve = 3000;
// User words reach the record of the error-tolerant search only from this length on; shorter
// input gets them through the ranked lists alone.
constexpr uint64_t kUserRecordMinLength = 4;
// Stems of this many units or more are left out. The longest accepted stem has 254 units and
// becomes 255 with its apostrophe.
constexpr size_t kMaxStemUnits = 255;
// Bit tested in the attribute byte that getWord fills in; a word looked up for a stem is kept only
// when it is set.
constexpr uint8_t kElisionAttribute = 0x10;

// The tag is compared first because static_cast checks nothing at run time. Null for any other
// type lets callers test and convert in one condition.
UserDictionary* asUser(DictionaryBase* dictionary) {
  return dictionary->typeTag() == UserDictionary::classTag()
             ? static_cast<UserDictionary*>(dictionary)
             : nullptr;
}

// Counterpart of asUser for compressed dictionaries; null tells the caller to leave the entry
// alone.
CompressedDictionary* asCompressed(DictionaryBase* dictionary) {
  return dictionary->typeTag() == CompressedDictionary::classTag()
             ? static_cast<CompressedDictionary*>(dictionary)
             : nullptr;
}

// The typed text lower-cased once per query, and its Turkish form made on first need.
class SearchText {
 public:
  // Keeps the pointer without copying the text. The text must stay alive and unchanged for the
  // whole query, because the Turkish form is made from it later, during the walk.
  SearchText(const char16_t* text, size_t length) : text_(text), length_(length) {}

  // Has to succeed before forDictionary or lowered is used, since both hand out lower_. Length 0
  // assigns an empty string without touching text_, which may be null then.
  bool lower() { return length_ == 0 ? lower_.assign(u"") : lower_.assignLower(text_, length_); }
  // The form for a dictionary: the Turkish copy for Turkic casing; null when that copy fails.
  const WideString* forDictionary(const DictionaryBase* dictionary) {
    // Null stands for "no particular casing" and gets the plain form;
    // collectCompletionsForLanguage passes it when no language decides the casing of a user
    // search.
    if (dictionary == nullptr || !dictionary->usesTurkicCasing()) return &lower_;
    if (!turkishMade_) {
      unicodeEnableTurkishCasing();
      turkishGood_ = length_ == 0 ? turkish_.assign(u"") : turkish_.assignLower(text_, length_);
      unicodeDisableTurkishCasing();
      // Set after a failed conversion as well: the failure is remembered in turkishGood_, and
      // later dictionaries of the same query get null without another attempt.
      turkishMade_ = true;
    }
    return turkishGood_ ? &turkish_ : nullptr;
  }
  const WideString& lowered() const { return lower_; }

 private:
  const char16_t* text_;
  size_t length_;
  WideString lower_;
  WideString turkish_;
  bool turkishMade_ = false;
  bool turkishGood_ = false;
};

// Puts an empty string in place of a null data(), so the searches get a readable, NUL-terminated
// text even for an empty one.
const char16_t* unitsOf(const WideString& text) {
  return text.data() != nullptr ? text.data() : u"";
}

// Counts UTF-16 units up to the NUL, so a character outside the basic plane counts as 2. The text
// must not be null; callers check that first.
size_t textLength(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// A search's answer: 1 marks success, 3 goes on, anything else ends the query.
bool ends(EngineResult result) { return result != kResultSuccess && result != kResultNotFound; }

// Visits the dictionaries in list order with their id bytes. An id that cannot be read ends the
// walk with its result, and so does a visit's answer that ends a query; otherwise 1.
template <typename Visit>
EngineResult visitDictionaries(const std::vector<DictionaryBase*>& dictionaries, Visit visit) {
  for (size_t i = 0; i < dictionaries.size(); ++i) {
    DictionaryBase* dictionary = dictionaries[i];
    uint8_t id = 0;
    // Entries are used without a null test, so the list must hold no null pointer.
    const EngineResult idResult = dictionary->getDictionaryId(&id);
    if (idResult != kResultSuccess) return idResult;
    // The visitor gets the id already read, because the id decides both whether a dictionary takes
    // part and which list it fills.
    const EngineResult answer = visit(dictionary, id);
    if (ends(answer)) return answer;
  }
  // Reached as well when the list is empty or each visit answered "not found". Success therefore
  // says that the walk was completed, not that words were found; callers work that out from a flag
  // of their own or from their lists.
  return kResultSuccess;
}

}  // namespace

// Wraps the manager's count lookup for the ranking searches: a word without a count is reported as
// success with count 0, so that an unused word does not look like an error. Other failures pass
// through unchanged.
EngineResult DictionaryManager::UsageCounts::getWordCount(WordId id, uint32_t* count) {
  if (count == nullptr) return kResultBadArgument;
  const EngineResult result = manager_->getWordCount(id, count);
  if (result == kResultSuccess) return result;
  if (result != kResultNotFound && result != kResultFalse) return result;
  *count = 0;
  return kResultSuccess;
}

// --- Result buffer ---

EngineResult DictionaryManager::storeResultIds(const std::vector<uint32_t>& ids,
                                               ResultIdRecord* out) {
  // Checked before the buffer is touched, so a call without a record leaves the previous result
  // intact.
  if (out == nullptr) return kResultBadArgument;
  const uint64_t n = ids.size();
  // Capacity is counted in ids, not bytes, and grows to exactly the size needed. With room for 100
  // ids, a result of 40 reuses the buffer, while one of 250 reallocates it to 250.
  if (n > resultCapacity_) {
    // The new pointer is held apart until it is known to be good. Assigning realloc's answer
    // straight to resultBuffer_ would lose the old block when it returns null.
    void* grown = resultBuffer_ == nullptr ? std::malloc(n * sizeof(int32_t))
                                           : std::realloc(resultBuffer_, n * sizeof(int32_t));
    // A failed growth leaves the old buffer in place.
    if (grown == nullptr) return kResultOutOfMemory;
    resultBuffer_ = static_cast<int32_t*>(grown);
    resultCapacity_ = n;
  }
  // An empty first result has no buffer yet, and memcpy must not be given a null pointer even for
  // 0 bytes.
  if (n != 0) std::memcpy(resultBuffer_, ids.data(), n * sizeof(int32_t));
  resultCount_ = n;
  // The record points into the manager's buffer and owns nothing. The next stored result
  // overwrites or moves that memory, so a caller has to use or copy the ids before then, and must
  // not free them.
  out->ids = resultBuffer_;
  out->count = n;
  return kResultSuccess;
}

// Empties the vector whether or not the store succeeded, so after an out-of-memory answer the ids
// are gone and the query has to be run again.
EngineResult DictionaryManager::storeResultIdVector(std::vector<uint32_t>* ids,
                                                    ResultIdRecord* out) {
  if (ids == nullptr) return kResultBadArgument;
  const EngineResult result = storeResultIds(*ids, out);
  ids->clear();
  return result;
}

EngineResult DictionaryManager::storeResultIdList(std::vector<uint32_t>* ids, ResultIdRecord* out) {
  return storeResultIdVector(ids, out);
}

// Leaves the caller's vector as it was, unlike storeResultIdVector.
EngineResult DictionaryManager::copyResultIds(const std::vector<uint32_t>& ids,
                                              ResultIdRecord* out) {
  return storeResultIds(ids, out);
}

// --- Matching words ---

EngineResult DictionaryManager::findMatchingWords(const char16_t* text, uint8_t exactWord,
                                                  uint8_t secondFlag,
                                                  std::vector<WordIdRange>* ranges,
                                                  std::vector<uint32_t>* user, uint8_t* status) {
  if (text == nullptr || ranges == nullptr || user == nullptr) return kResultBadArgument;
  // Both outputs are emptied once, before the walk. All compressed dictionaries are given the same
  // list here, so clearing it per dictionary would drop what an earlier one had put in.
  ranges->clear();
  user->clear();
  SearchText search(text, textLength(text));
  if (!search.lower()) return kResultFalse;
  const size_t length = search.lowered().length();
  const EngineResult walked =
      visitDictionaries(dictionaries_, [&](DictionaryBase* dictionary, uint8_t id) -> EngineResult {
        EngineResult result = kResultNotFound;
        // Id and type tag must both fit. An entry with the user id but another type falls through
        // to the compressed test, and one that fits neither counts as "not found".
        if (UserDictionary* words = id == kDictionaryUser ? asUser(dictionary) : nullptr) {
          if (length != 0) {
            // The user dictionary is searched with the plain lower-cased form, even when other
            // dictionaries in the same walk use the Turkish one.
            result = words->findWordsByPrefix(unitsOf(search.lowered()), length, user, 0, exactWord,
                                              secondFlag, status, 0);
          }
        } else if (CompressedDictionary* compressed = asCompressed(dictionary)) {
          const WideString* form = search.forDictionary(dictionary);
          // kResultFalse is neither success nor "not found", so a Turkish form that cannot be made
          // ends the whole query, not just this dictionary's part.
          if (form == nullptr) return kResultFalse;
          if (length != 0) {
            result = compressed->findCompletions(unitsOf(*form), form->length(), ranges, 0,
                                                 exactWord, secondFlag, status);
          }
        }
        return result;
      });
  if (walked != kResultSuccess) return walked;
  // Judged by what the lists hold rather than by the searches' answers: a search that answers
  // success without delivering anything still ends as "not found".
  return ranges->empty() && user->empty() ? kResultNotFound : kResultSuccess;
}

// Gives each compressed dictionary its own list and reports success only when some list got longer
// during this call. Sizes are compared because, with append at 1, the lists may already hold words
// from earlier calls.
EngineResult DictionaryManager::collectWordsForText(const char16_t* text, uint8_t exactWord,
                                                    uint8_t secondFlag, RangeLists* lists,
                                                    std::vector<uint32_t>* user, uint8_t append,
                                                    uint8_t* status) {
  if (text == nullptr || lists == nullptr || user == nullptr) return kResultBadArgument;
  SearchText search(text, textLength(text));
  if (!search.lower()) return kResultOutOfMemory;
  const size_t length = search.lowered().length();
  bool grew = false;
  const EngineResult walked =
      visitDictionaries(dictionaries_, [&](DictionaryBase* dictionary, uint8_t id) -> EngineResult {
        EngineResult result = kResultNotFound;
        if (UserDictionary* words = id == kDictionaryUser ? asUser(dictionary) : nullptr) {
          // Without append, a list is emptied only when its dictionary's turn comes; lists of
          // dictionaries that are not visited keep their old contents.
          if (append != 1) user->clear();
          // Taken after the clearing on purpose. If a list of 5 ids is emptied and gets 5 new
          // ones, the size goes from 0 to 5 and counts as growth; measured before the clearing, it
          // would look unchanged.
          const size_t before = user->size();
          if (length != 0) {
            result = words->findWordsByPrefix(unitsOf(search.lowered()), length, user, 0, exactWord,
                                              secondFlag, status, 0);
          }
          grew = grew || user->size() != before;
        } else if (CompressedDictionary* compressed =
                       id != 0 ? asCompressed(dictionary) : nullptr) {
          // Id 0 was turned away in the condition above, since id - 1 would wrap round to a huge
          // index. Dictionary 1 uses list 0.
          std::vector<WordIdRange>& list = (*lists)[id - 1];
          if (append != 1) list.clear();
          const size_t before = list.size();
          const WideString* form = search.forDictionary(dictionary);
          if (form == nullptr) return kResultFalse;
          if (length != 0) {
            result = compressed->findCompletions(unitsOf(*form), form->length(), &list, 0,
                                                 exactWord, secondFlag, status);
          }
          grew = grew || list.size() != before;
        }
        return result;
      });
  if (walked != kResultSuccess) return walked;
  return grew ? kResultSuccess : kResultNotFound;
}

// Searches the text once for each possible next character and gathers all the answers: text "ab"
// with characters "cd" searches "abc" and then "abd". The text itself is not searched without an
// added character.
EngineResult DictionaryManager::collectWordsForCharacters(const char16_t* text,
                                                          const char16_t* characters,
                                                          uint8_t exactWord, uint8_t secondFlag,
                                                          RangeLists* lists, ResultIdRecord* out,
                                                          uint8_t* status) {
  if (text == nullptr || characters == nullptr || lists == nullptr || out == nullptr) {
    return kResultBadArgument;
  }
  *out = ResultIdRecord{};
  // Emptied here for all dictionaries, because the searches below run in append mode and do not
  // clear anything themselves.
  for (std::vector<WordIdRange>& list : *lists) list.clear();
  std::vector<uint32_t> user;
  // Works in a member string that is reused between calls, so two of these queries must not run on
  // one manager at the same time.
  if (!scratchText_.assign(text)) return kResultOutOfMemory;
  const size_t base = scratchText_.length();
  if (base == 0) return kResultNotFound;
  EngineResult result = kResultNotFound;
  for (const char16_t* c = characters; *c != 0; ++c) {
    if (!scratchText_.append(*c)) return kResultOutOfMemory;
    // The 1 turns append on; without it each character's search would wipe out the words found for
    // the character before.
    const EngineResult found =
        collectWordsForText(unitsOf(scratchText_), exactWord, secondFlag, lists, &user, 1, status);
    // Done before the answer is looked at, so the next character is added to the bare text again.
    // Otherwise the second search for "ab" with "cd" would be for "abcd".
    scratchText_.truncate(base);
    // Only ever raises the result: a later character without words does not take back an earlier
    // success.
    if (found == kResultSuccess) result = kResultSuccess;
    if (ends(found)) return found;
  }
  // Without user words, out stays the empty record set at the start, even when the range lists are
  // filled and the answer is success.
  if (!user.empty()) {
    const EngineResult stored = storeResultIdVector(&user, out);
    if (stored != kResultSuccess) return stored;
  }
  return result;
}

// Turns the zero-terminated key codes into a string of possible next characters and leaves the
// search to collectWordsForCharacters, with both search flags at 0. The text is checked for null
// there.
EngineResult DictionaryManager::collectReadingCompletions(const char16_t* text, const int16_t* keys,
                                                          RangeLists* lists, ResultIdRecord* out,
                                                          uint8_t* status) {
  if (keys == nullptr) return kResultBadArgument;
  std::u16string characters;
  // Only 0 ends the list. A negative key keeps its bit pattern, so -1 becomes 0xFFFF, and no NUL
  // gets into the string that could cut c_str() short.
  for (const int16_t* key = keys; *key != 0; ++key)
    characters.push_back(static_cast<char16_t>(*key));
  return collectWordsForCharacters(text, characters.c_str(), 0, 0, lists, out, status);
}

// --- Completions for a language ---

EngineResult DictionaryManager::collectCompletionsForLanguage(
    const char16_t* text, uint64_t length, uint8_t emptyText, uint8_t exactWord, uint8_t secondFlag,
    RangeLists* lists, ResultIdRecord* out, uint8_t languageId, uint8_t* exactMatch,
    uint8_t* relatedLanguage) {
  // A null text is accepted with length 0, since SearchText does not read it then.
  if (out == nullptr || lists == nullptr || (text == nullptr && length != 0)) {
    return kResultBadArgument;
  }
  *out = ResultIdRecord{};
  if (length == 0 && emptyText != 1) return kResultNotFound;
  const char16_t* languageCode = nullptr;
  DictionaryBase* language = findDictionary(languageId);
  // The code is fetched only when the caller asks for exactMatch. Without it languageCode stays
  // null, and relatedLanguage is not set either.
  if (exactMatch != nullptr && language != nullptr) languageCode = language->getLanguageCode();
  SearchText search(text, length);
  if (!search.lower()) return kResultOutOfMemory;
  std::vector<uint32_t> user;
  user.reserve(kUserVectorReserve);
  bool found = false;
  const EngineResult walked =
      visitDictionaries(dictionaries_, [&](DictionaryBase* dictionary, uint8_t id) -> EngineResult {
        // Three kinds of dictionary take part: the requested language's, the shared one and the
        // user's. The lists of all others are left as they were, not emptied.
        if (id != languageId && id != kSharedDictionary && id != kDictionaryUser) {
          return kResultNotFound;
        }
        EngineResult result = kResultNotFound;
        if (UserDictionary* words = id == kDictionaryUser ? asUser(dictionary) : nullptr) {
          // Set to 0 as well as to 1 before each search, so that the setting of an earlier Korean
          // query does not carry over into this one.
          words->setKoreanSearch(isKoreanDictionaryId(languageId) ? 1 : 0);
          // User words follow the casing of the requested language. An id of 0, the user id itself
          // or a language that is not loaded gives no casing to follow, and the plain form is
          // used.
          const bool turkic =
              languageId != 0 && languageId != kDictionaryUser && language != nullptr;
          const WideString* form = search.forDictionary(turkic ? language : nullptr);
          if (form == nullptr) return kResultFalse;
          uint8_t exact = 0;
          // Runs for an empty text too, with emptyText passed on, whereas a compressed dictionary
          // switches to elisionWords in that case.
          result = words->findWordsByPrefix(unitsOf(*form), form->length(), &user, emptyText,
                                            exactWord, secondFlag, &exact, 0);
          // The user's search only ever reports a found word: a user dictionary listed after
          // the language's must not take back what the language's search found.
          if (exactMatch != nullptr && exact != 0) *exactMatch = exact;
        } else if (CompressedDictionary* compressed = asCompressed(dictionary)) {
          const WideString* form = search.forDictionary(dictionary);
          if (form == nullptr) return kResultFalse;
          std::vector<WordIdRange>& list = (*lists)[id - 1];
          // Fresh for each dictionary, so that a match reported by one is not credited to the
          // next.
          uint8_t status = 0;
          if (length != 0) {
            list.clear();
            result = compressed->findCompletions(unitsOf(*form), form->length(), &list, emptyText,
                                                 exactWord, secondFlag, &status);
          } else if (emptyText == 1) {
            list.clear();
            result = compressed->elisionWords(&list);
          }
          if (status != 0) {
            // A match in the requested language's own dictionary is passed on as exactMatch. One
            // from another dictionary only raises relatedLanguage, and only if both languages have
            // matching codes.
            if (id == languageId) {
              if (exactMatch != nullptr) *exactMatch = status;
            } else if (relatedLanguage != nullptr && languageCode != nullptr) {
              // Just the first three units are compared, so codes such as "abc-x" and "abc-y"
              // count as the same language. A missing code or a failed comparison leaves the flag
              // untouched.
              const char16_t* code = dictionary->getLanguageCode();
              int32_t difference = 1;
              if (code != nullptr &&
                  !ZOM_STATUS_FAILED(ZOMStrings_CompareN16(code, languageCode, 3, &difference)) &&
                  difference == 0) {
                *relatedLanguage = 1;
              }
            }
          }
        }
        if (result == kResultSuccess) found = true;
        return result;
      });
  if (walked != kResultSuccess) return walked;
  // Either sign is enough: user words gathered, or a search that answered success.
  if (user.empty() && !found) return kResultNotFound;
  // Stores even an empty vector, which gives a record with count 0 when only compressed
  // dictionaries found something.
  const EngineResult stored = storeResultIdVector(&user, out);
  return stored != kResultSuccess ? stored : kResultSuccess;
}

// --- Error-tolerant completions ---

EngineResult DictionaryManager::collectCompletions(
    const char16_t* text, uint64_t length, int32_t mode, EditDistanceMatrix* matrix,
    uint8_t emptyText, uint8_t languageId, PhraseKeyLists* lists, PhraseKeyLists* secondLists,
    ResultIdRecord* out, RankedList* whole, RankedList* completions, uint8_t* extra,
    uint8_t includeUser, uint8_t readings) {
  if (out == nullptr || lists == nullptr || secondLists == nullptr || whole == nullptr ||
      completions == nullptr) {
    return kResultBadArgument;
  }
  *out = ResultIdRecord{};
  // The edit-distance matrix belongs to the caller and is handed on to the correction searches, so
  // nothing can be searched without it.
  if (matrix == nullptr) return kResultMissingObject;
  if (length == 0 && emptyText != 1) return kResultNotFound;
  if (text == nullptr) return kResultBadArgument;
  // Length 0 with the empty-text flag takes the text up to its NUL.
  const size_t units = length != 0 ? static_cast<size_t>(length) : textLength(text);
  SearchText search(text, units);
  if (!search.lower()) return kResultOutOfMemory;
  // The ranked lists are emptied only after the arguments and the lower-casing have passed, so a
  // rejected query leaves the previous ranking in them.
  EngineResult result = whole->clear();
  if (result == kResultSuccess) result = completions->clear();
  if (result != kResultSuccess) return result;
  const bool empty = units == 0;
  // An empty text searches nothing: without any search it reports nothing found.
  bool found = false;
  std::vector<uint32_t> user;
  DictionaryBase* language = findDictionary(languageId);
  const EngineResult walked =
      visitDictionaries(dictionaries_, [&](DictionaryBase* dictionary, uint8_t id) -> EngineResult {
        if (id == kNoCompletionsDictionary || id == kDictionaryNoSuggestions)
          return kResultNotFound;
        // Counted in UTF-16 units: a text of one unit gets no user words, while an empty or a
        // longer one may.
        if (units == 1 && id == kDictionaryUser) return kResultNotFound;
        if (id != kDictionaryUser && id != languageId) return kResultNotFound;
        if (stateTable_.isDisabled(id)) return kResultNotFound;
        if (id == kDictionaryUser) {
          UserDictionary* words = asUser(dictionary);
          // User words also need includeUser to be exactly 1, and Japanese queries do without
          // them.
          if (languageId == kDictionaryJapanese || includeUser != 1 || words == nullptr)
            return kResultNotFound;
          // The requested language decides the casing for the user's words; a language that is not
          // loaded gives the plain form.
          const WideString* form = search.forDictionary(language);
          if (form == nullptr) return kResultFalse;
          const EngineResult answer =
              empty ? words->findWordsByPrefix(u"", 0, &user, emptyText, 0, 0, nullptr, 0)
                    : words->findCorrections(unitsOf(*form), form->length(),
                                             static_cast<uint32_t>(mode), matrix, emptyText, &user,
                                             whole, completions, &usageCounts_, readings);
          if (answer == kResultSuccess) found = true;
          return answer;
        }
        CompressedDictionary* compressed = asCompressed(dictionary);
        if (compressed == nullptr || empty) return kResultNotFound;
        const WideString* form = search.forDictionary(dictionary);
        if (form == nullptr) return kResultFalse;
        EngineResult answer;
        // Chinese and Japanese dictionaries are searched through their bridge, the others
        // directly. Both ways fill the same two per-dictionary lists and share the ranked lists
        // and usage counts with the user dictionary's search.
        if (compressed->isChinese() != 0 || compressed->isJapanese() != 0) {
          CjkBridgeInterface* bridge = compressed->cjkBridge();
          // A Chinese or Japanese dictionary without its bridge ends the query with an error
          // instead of being passed over.
          if (bridge == nullptr) return kResultMissingObject;
          answer = bridge->collectCorrectedCompletions(
              unitsOf(*form), form->length(), mode, matrix, emptyText, &(*lists)[id - 1],
              &(*secondLists)[id - 1], whole, completions, &usageCounts_, extra);
        } else {
          answer = compressed->findCorrections(
              unitsOf(*form), form->length(), static_cast<uint32_t>(mode), matrix, emptyText,
              &(*lists)[id - 1], &(*secondLists)[id - 1], whole, completions, &usageCounts_, extra);
        }
        if (answer == kResultSuccess) found = true;
        return answer;
      });
  if (walked != kResultSuccess) return walked;
  // Records how many entries this query's searches left in each ranked list. It has to come after
  // the walk, since every dictionary may still add to them; a walk that ended early does not reach
  // it.
  whole->frozenCount = whole->count;
  completions->frozenCount = completions->count;
  // With 3 units, user words still make the query a success, but out stays empty; from 4 units on
  // their ids are handed out as well.
  if (units >= kUserRecordMinLength && !user.empty()) {
    const EngineResult stored = storeResultIdVector(&user, out);
    if (stored != kResultSuccess) return stored;
    return kResultSuccess;
  }
  return user.empty() && !found ? kResultNotFound : kResultSuccess;
}

// --- Key-sequence words ---

EngineResult DictionaryManager::collectKeySequenceWords(KeyedToken* token,
                                                        uint8_t completionsAllowed,
                                                        uint8_t emptyText,
                                                        const std::vector<std::u16string>& stems,
                                                        RangeLists* lists, ResultIdRecord* out,
                                                        uint8_t readings) {
  if (token == nullptr || lists == nullptr || out == nullptr) return kResultBadArgument;
  *out = ResultIdRecord{};
  KeyedToken lowered;
  // The caller's token stays as it was. The Turkish form below needs it in its original case.
  if (!lowered.assignLowercased(*token)) return kResultOutOfMemory;
  // Stems alone keep the query going, because they are looked up after the walk without any typed
  // text.
  if (!lowered.hasText() && emptyText != 1 && stems.empty()) return kResultNotFound;
  std::vector<uint32_t> user;
  bool found = false;
  // Made when the first dictionary with Turkic casing comes up and then shared by the later ones,
  // so it lives outside the visitor.
  KeyedToken turkish;
  bool turkishMade = false;
  const EngineResult walked =
      visitDictionaries(dictionaries_, [&](DictionaryBase* dictionary, uint8_t id) -> EngineResult {
        if (isCjkDictionaryId(id) || id == kDictionaryNoSuggestions) return kResultNotFound;
        EngineResult answer = kResultNotFound;
        if (UserDictionary* words = id == kDictionaryUser ? asUser(dictionary) : nullptr) {
          // Returned without setting found: user words are recognised after the walk by the vector
          // not being empty.
          answer =
              words->findByKeySequence(&lowered, &user, completionsAllowed, emptyText, readings);
          return answer;
        }
        CompressedDictionary* compressed = id != 0 ? asCompressed(dictionary) : nullptr;
        if (compressed == nullptr) return kResultNotFound;
        std::vector<WordIdRange>& list = (*lists)[id - 1];
        // Emptied before the test for text, so a query that brings only stems does not leave an
        // older query's ranges in the list.
        list.clear();
        if (!lowered.hasText()) {
          if (emptyText != 1) return kResultNotFound;
          answer = compressed->elisionWords(&list);
        } else {
          KeyedToken* form = &lowered;
          if (dictionary->usesTurkicCasing()) {
            if (!turkishMade) {
              unicodeEnableTurkishCasing();
              const bool made = turkish.assignLowercased(*token);
              unicodeDisableTurkishCasing();
              if (!made) return kResultOutOfMemory;
              turkishMade = true;
            }
            form = &turkish;
          }
          answer = compressed->findByKeySequence(form, &list, completionsAllowed, emptyText);
        }
        if (answer == kResultSuccess) found = true;
        return answer;
      });
  if (walked != kResultSuccess) return walked;
  EngineResult result = kResultNotFound;
  // The record is also stored when only compressed dictionaries found words; it then has count 0.
  if (found || !user.empty()) {
    const EngineResult stored = storeResultIdList(&user, out);
    if (stored != kResultSuccess) return stored;
    result = kResultSuccess;
  }
  if (stems.empty()) return result;
  for (const std::u16string& stem : stems) {
    if (stem.size() >= kMaxStemUnits) continue;
    // The elided form as the dictionary spells it: the stem "qu" is looked up as "qu'", which is 3
    // units long.
    const std::u16string form = stem + u"'";
    // Unless completions are allowed, the form must be as long as the typed text: "qu'" is
    // considered for 3 typed units, but not for 2.
    if (completionsAllowed != 1 && lowered.textLength() != form.size()) continue;
    // Goes through the list itself instead of using visitDictionaries, so an id that cannot be
    // read drops one dictionary rather than ending the query. The ids passed over in the walk
    // above are asked here too.
    for (DictionaryBase* dictionary : dictionaries_) {
      uint8_t id = 0;
      if (dictionary->getDictionaryId(&id) != kResultSuccess || id == 0) continue;
      CompressedDictionary* compressed = asCompressed(dictionary);
      if (compressed == nullptr) continue;
      WordId word = 0;
      const EngineResult looked = compressed->lookupWord(form.data(), form.size(), &word);
      // These answers mean trying the next dictionary. Any other failure ends the query, although
      // out and the lists may already be filled by then.
      if (looked == kResultNotFound || looked == kResultBadArgument || looked == 2) continue;
      if (looked != kResultSuccess) return looked;
      char16_t text[255];
      uint8_t attribute = 0;
      // Called for the attribute alone; the word's text is not used afterwards.
      if (dictionary->getWord(word, text, &attribute) != kResultSuccess) continue;
      // Ranges include both ends, so a single word is written as {word, word}. It is added behind
      // the walk's ranges without checking whether one of them already covers it.
      if ((attribute & kElisionAttribute) != 0) (*lists)[id - 1].push_back({word, word});
    }
  }
  // With stems given, the answer is success whether or not a word was added, so a caller has to
  // look at the lists to see what was found.
  return kResultSuccess;
}

// The sentence readings of one language: its Chinese dictionary's corrected phrase keys into the
// language's list, its other dictionaries' words for the keys as WordIds.
EngineResult DictionaryManager::collectKeySequenceWords(KeyedToken* token,
                                                        uint8_t completionsAllowed,
                                                        std::vector<TraceKeyRecord>* matchLists,
                                                        std::vector<uint32_t>* words,
                                                        uint8_t languageId, uint64_t length,
                                                        uint8_t firstFlag, uint8_t exactFlag) {
  if (token == nullptr || matchLists == nullptr || words == nullptr) return kResultBadArgument;
  words->clear();
  // Selects the language's entry in matchLists, which must point to an array with room for every
  // index cjkLanguageIndex can give. A negative index means that the language has no entry, and
  // the query stops.
  const int index = cjkLanguageIndex(languageId);
  if (index < 0) return kResultMissingObject;
  std::vector<TraceKeyRecord>& list = matchLists[index];
  bool found = false;
  const EngineResult walked =
      visitDictionaries(dictionaries_, [&](DictionaryBase* dictionary, uint8_t id) -> EngineResult {
        if (id != languageId) return kResultNotFound;
        CompressedDictionary* compressed = asCompressed(dictionary);
        if (compressed == nullptr) return kResultNotFound;
        EngineResult answer = kResultNotFound;
        if (compressed->isChinese() != 0) {
          CjkBridgeInterface* bridge = compressed->cjkBridge();
          if (bridge == nullptr) return kResultDictionaryMissing;
          // Emptied only on the Chinese path; for other languages the entry keeps its contents and
          // the results go to words.
          list.clear();
          answer =
              bridge->collectCorrectedPhrases(token, &list, exactFlag, 0, length, firstFlag, 1);
          // Success without a single phrase is turned into "not found", so that found is set only
          // when the list holds something.
          if (answer == kResultSuccess && list.empty()) answer = kResultNotFound;
        } else {
          std::vector<WordIdRange> ranges;
          answer = compressed->findByKeySequence(token, &ranges, completionsAllowed, 0);
          for (const WordIdRange& range : ranges) {
            // Writes out each range id by id, so 5 to 7 gives 5, 6 and 7. The 64-bit counter lets
            // the loop end even if last is the largest 32-bit value, where a 32-bit one would wrap
            // to 0 and run on.
            for (uint64_t word = range.first; word <= range.last; ++word) {
              words->push_back(static_cast<uint32_t>(word));
            }
          }
        }
        if (answer == kResultSuccess) found = true;
        return answer;
      });
  if (walked != kResultSuccess) return walked;
  return found ? kResultSuccess : kResultNotFound;
}

// --- Chinese completions ---

EngineResult DictionaryManager::collectChineseCompletions(KeyedToken* token, uint8_t searchFlag,
                                                          std::vector<PhraseKeyRecord>* candidates,
                                                          ResultIdRecord* out, uint8_t languageId,
                                                          void* extra, uint8_t firstFlag,
                                                          uint8_t secondFlag) {
  if (token == nullptr || candidates == nullptr || out == nullptr) return kResultBadArgument;
  *out = ResultIdRecord{};
  KeyedToken lowered;
  if (!lowered.assignLowercased(*token)) return kResultOutOfMemory;
  // Returns before any candidate list is touched, so a token without text leaves the earlier
  // candidates in place.
  if (!lowered.hasText()) return kResultNotFound;
  bool found = false;
  const EngineResult walked =
      visitDictionaries(dictionaries_, [&](DictionaryBase* dictionary, uint8_t id) -> EngineResult {
        if (id != languageId) return kResultNotFound;
        CompressedDictionary* compressed = asCompressed(dictionary);
        // A listed dictionary with the right id but no Chinese content counts as "not found" and
        // does not end the query.
        if (compressed == nullptr || compressed->isChinese() == 0) return kResultNotFound;
        const int index = cjkLanguageIndex(id);
        if (index < 0) return kResultMissingObject;
        CjkBridgeInterface* bridge = compressed->cjkBridge();
        if (bridge == nullptr) return kResultMissingObject;
        // candidates is an array with one vector per CJK language; only the searched language's
        // vector is emptied, right before its search fills it.
        candidates[index].clear();
        const EngineResult answer = bridge->findPrefixCompletions(
            &lowered, &candidates[index], searchFlag, 0, extra, firstFlag, secondFlag);
        if (answer == kResultSuccess) found = true;
        return answer;
      });
  if (walked != kResultSuccess) return walked;
  return found ? kResultSuccess : kResultNotFound;
}
