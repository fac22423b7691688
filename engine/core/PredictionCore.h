// PredictionCore: the engine's working object between typed input and candidates. It holds the
// application context and learning options that scoring and learning read, and owns the concerns
// that stand on their own, each in its own header for the files that need only that one:
//   builderState()    BuilderState.h    the working state the candidate builders share (candidate
//                                       tables, conversion pages and slots, sentence lattice,
//                                       suggestion sources and paging marks);
//   conversionWorkingState()  ConversionWorkingState.h
//                                       the operations on its conversion part (phrase slots,
//                                       conversion and sentence candidates, lattice);
//   candidateSettings()  CandidateSettings.h
//                                       the plain settings the candidate builders read;
//   words()           WordLookup.h      the session's view of the dictionaries (language
//                                       dictionaries and list, user dictionary, auto-text store)
//                                       and every lookup between a word and its WordId;
//   languages()       LanguageTables.h  the code, LocaleRecord and sentence start of each language
//                                       of the list;
//   committedWords()  CommittedWords.h  the committed-word tree that learning resolves through;
//   emoji()           EmojiFinder.h     the emoji for the words before the cursor;
//   navigation()      NaviWords.h       the navigation words and their frequency files;
//   userWords()       UserWords.h       the user's own words and auto-texts;
//   corrections()     CorrectionLists.h the correction and context lists merged into the
//                                       suggestions, and the rule forms of a text;
//   associations()    WordAssociations.h the words associated with a word, learned from word
//                                       pairs and attached to candidate records.
// Every other part of the engine asks the word lookup, not the dictionaries, to turn a word into
// its WordId and back.
//
// Builders above the core work as views over the state it owns and the services it hands them:
// the sentence converter (engine/cjk/SentenceConverter.h) over the lattice, the phrase matches
// and the conversion state; the candidate builders of engine/candidates, each a class over the
// builders' working state that a Core* adapter there makes from the core.
//
// Single-threaded: every call arrives under the engine's command lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BestNList.h"
#include "EngineResult.h"
#include "RankedList.h"
#include "WideString.h"
#include "WordId.h"
#include "ZOMPal.h"
#include "engine/base/RecordArray.h"
#include "engine/context/NgramWeightTree.h"
#include "engine/core/BuilderState.h"
#include "engine/core/CandidateBuilders.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/CandidateSettings.h"
#include "engine/core/CommittedWords.h"
#include "engine/core/ContextCharacterLimits.h"
#include "engine/core/ContextWordList.h"
#include "engine/core/ConversionWorkingState.h"
#include "engine/core/CoreCorrectionSources.h"
#include "engine/core/CoreServices.h"
#include "engine/core/CorrectionLists.h"
#include "engine/core/EmojiFinder.h"
#include "engine/core/LanguageTables.h"
#include "engine/core/NaviWords.h"
#include "engine/core/PredictionRecords.h"
#include "engine/core/RankedSuggestion.h"
#include "engine/core/ScoringParameters.h"
#include "engine/core/StoredCase.h"
#include "engine/core/SuggestionOutputList.h"
#include "engine/core/UserWords.h"
#include "engine/core/WordAssociations.h"
#include "engine/core/WordLookup.h"
#include "engine/core/WordLookupLimits.h"
#include "engine/core/WordQueryRecords.h"
#include "engine/dictionary/AutoCorrectList.h"
#include "engine/dictionary/DictionaryBase.h"
#include "engine/dictionary/ReplacementPairTable.h"
#include "input/EngineObject.h"
#include "input/TokenNode.h"

class CjkBridge;
class CjkBridgeInterface;
class CountedWordList;
class DictionaryManager;
class DictionarySetManager;
class EditDistanceMatrix;
class KeyMap;
struct LocaleRecord;
class IntentEngine;
class LocaleRegistry;
struct PageRequest;
struct UserWordPageTexts;
class MixedCasePatternTable;
class TokenNode;
class Token;
struct InputRecord;
class TraceDecoder;
struct BuildContext;
struct TraceMatch;
struct TracePrediction;
struct TrnCandidate;
struct NameEntry;

class PredictionCore : public EngineObject {
 public:
  // Constructs with the allocation-failure protocol: null when any allocation of the construction
  // fails.
  static PredictionCore* create();

  PredictionCore();
  ~PredictionCore();
  PredictionCore(const PredictionCore&) = delete;
  PredictionCore& operator=(const PredictionCore&) = delete;

  // The working state the candidate builders share.
  BuilderState& builderState() { return state_; }

  // The dictionaries and every word lookup.
  WordLookup& words() { return words_; }
  const WordLookup& words() const { return words_; }

  // Set-up. Objects attached here are not owned.
  // The word lookup's dictionary manager and user dictionary (WordLookup::attach...).
  EngineResult attachDictionaryManager(DictionaryManager* manager) {
    return words_.attachDictionaryManager(manager);
  }
  EngineResult attachUserDictionary(DictionaryBase* dictionary) {
    return words_.attachUserDictionary(dictionary);
  }
  void detachUserDictionary() { words_.detachUserDictionary(); }
  // 18 (reported) for null.
  EngineResult attachDictionarySetManager(DictionarySetManager* manager);
  EngineResult attachLocaleRegistry(LocaleRegistry* registry);
  void setTraceDecoder(TraceDecoder* decoder) { traceDecoder_ = decoder; }
  // Trace decoding (PredictionCoreTrace.cpp). Decodes the request's trace into its output list
  // for the dictionary of the context's language; 18 without a decoder or a trace.
  EngineResult decodeTrace(const BuildContext& context);
  // The context value, frequency and group of a trace match: 1 predicted by the context (the
  // predictions are sorted by WordId), else by its count against thresholds {high, low}: 2
  // frequent, 3 medium, 4 rare. A match written after an elided prefix is scored as a pair.
  EngineResult scoreTraceMatch(const TracePrediction* predictions, uint16_t count, WordId previous,
                               WordId beforePrevious, TraceMatch* match, const char16_t* text,
                               uint8_t dictionaryId, const uint32_t thresholds[2]);
  void setIntentEngine(IntentEngine* engine) { intentEngine_ = engine; }
  // Another bridge, or the same one set up anew, converts afresh.
  void setCjkBridge(CjkBridge* bridge) {
    cjkBridge_ = bridge;
    state_.convertedWindows.clear();
    state_.windowPhrases.clear();
  }
  CjkBridge* cjkBridge() const { return cjkBridge_; }
  // WordLookup::setLanguageModules, then the language tables rebuilt.
  EngineResult setLanguageModules(DictionaryBase* const* dictionaries, const uint8_t* ids,
                                  uint16_t count);
  // WordLookup::setLanguageList, rebuilding the language tables when asked.
  EngineResult setLanguageList(const uint8_t* ids, uint16_t count, uint8_t rebuild);

  // The pattern table the core owns (the auto-text store is the word lookup's).
  MixedCasePatternTable* mixedCasePatterns() { return mixedCasePatterns_; }

  // Settings the engine core passes on; 1.
  EngineResult setBuilderOption(uint8_t value);
  EngineResult setAppCategory(int32_t category);
  // Weighting is on only for 1.
  EngineResult setAppCategoryWeighting(int32_t value);
  EngineResult setContextOption(uint8_t value);
  EngineResult setProtectedWord(WordId word);
  // The next forgetting of a word in context does nothing.
  EngineResult setLearningSuspended(uint8_t flag);
  EngineResult setSearchMode(uint8_t mode);
  // 19.
  EngineResult unsupportedOperation() { return kResultNoHandler; }
  // True for 161, and for 0 while the current language is 161: the suggestion builders then stop
  // at once with success.
  bool suppressesSuggestions(uint8_t id);

  // WordLookup::findConversionDictionary for the current input type.
  EngineResult findConversionDictionary(CjkBridgeInterface** handle);
  void topJapaneseCandidate(uint64_t* count, WordId* word) const;

  // The per-language codes, LocaleRecords and sentence starts of the word lookup's language list.
  LanguageTables& languages() { return languages_; }
  // The user's own words and auto-texts.
  UserWords& userWords() { return userWords_; }
  // The navigation words and their frequency files.
  NaviWords& navigation() { return navigation_; }
  // The committed-word tree that learning resolves committed words through.
  CommittedWords& committedWords() { return committedWords_; }

  // Candidate tables and settings (PredictionCoreSetUp.cpp).
  // The three arrays, the shared tables and the edit-distance matrix; 1 or the first failure.
  EngineResult createCandidateTables();
  // 1; 13 (reported) for 0 or above kMaxCandidateCapacity; 16 when the new tables cannot be made,
  // the old ones then staying in use.
  EngineResult resizeCandidateTables(uint16_t capacity);
  uint16_t candidateCapacity() const { return state_.tables.capacity; }
  RankedSuggestion** workingCandidates() const { return state_.tables.working; }
  BestNList& bestWords() { return state_.tables.bestWords; }
  NextWordPrediction* nextWordTable() const { return state_.tables.nextWords; }
  RankedList& correctionList() { return state_.tables.correctionList; }
  RankedList& contextList() { return state_.tables.contextList; }
  EditDistanceMatrix* editDistanceMatrix() const { return editDistanceMatrix_; }
  EngineResult resetCandidates();
  EngineResult resetSecondPassCandidates();
  EngineResult resetWordPredictionCandidates();
  EngineResult resetPhraseCompletionCandidates();
  // The layout for the edit-distance matrix and the longest locale text; 18 for null.
  EngineResult setKeyMap(const KeyMap* keyMap);
  uint64_t longestLocaleText() const { return longestLocaleText_; }
  EngineResult clearLanguages(uint8_t rebuild);
  DictionaryBase* koreanLanguageModule();
  // The case requests of the current candidate request.
  void setCaseRequests(uint8_t upper, uint8_t sentence, uint8_t capitalise);
  // Capitalises text (length units, room for capacity) by the case requests and the attribute
  // byte: 1; 13; 16; 18 null or empty; 67 no room (both reported).
  EngineResult applyCandidateCase(char16_t* text, uint64_t* length, uint64_t capacity,
                                  uint8_t attribute, uint8_t sentenceStart);
  // Each character of the NUL-terminated text to the user dictionary's base character, the case
  // kept; 1; 110 null.
  EngineResult mapTextCharacters(char16_t* text);
  static bool isAllDigits(const char16_t* text);
  static bool isDigitsOrPoints(const char16_t* text);

  // The plain settings the candidate builders read.
  CandidateSettings& candidateSettings() { return settings_; }
  EngineResult clearReplacementPairs();
  // 16 (reported) when the table cannot be filled; null or empty lists leave it empty.
  EngineResult setReplacementPairs(const ReplacementGroupList* groups);
  EngineResult setReplacementPairList(const ReplacementPair* pairs, uint64_t count);
  // Drops the caller's word lists (the replacement pairs that option 171 or 170 set); 1.
  EngineResult clearWordLists();
  const ReplacementPairTable& replacementPairs() const { return replacementPairs_; }
  EngineResult setAutoCorrectOption(uint32_t id, uint64_t value);
  AutoCorrectList& autoCorrectList() { return autoCorrectList_; }
  EngineResult loadAutoCorrectList(const char* folder, uint8_t useContextSubfolder);
  EngineResult saveAutoCorrectList();
  void setContextWeight(double weight) { appCategoryWeight_ = weight; }
  double contextWeight() const { return appCategoryWeight_; }
  // Numeric tokens are learned like words while set.
  void setNumericLearning(uint8_t value) { learnNumbers_ = value; }
  uint8_t numericLearning() const { return learnNumbers_; }
  EngineResult setAutoTextEnabled(uint8_t enabled);
  EngineResult setInputTypeOption(uint32_t value);
  // The transliterations of the typed text (its first 254 units) and of the first count working
  // candidates into out; count becomes their number. 18 without a table, 13 when the text cannot
  // be lower-cased.
  EngineResult addTransliterations(const char16_t* text, uint64_t length, uint64_t* count,
                                   std::vector<TrnCandidate>* out);
  // 1 when the table knows the target-script word, else 3.
  EngineResult transliterationLookup(const char16_t* text, uint16_t length);
  // The table's expansions of the request's first four candidates, appended to its list.
  EngineResult appendTransliterations(CandidateRequest* request);

  // A page of the user words' texts as the user dictionary pages them
  // (PredictionCoreUserWordPages.cpp). While Japanese is the current language, a word whose
  // conversions span several dictionary words lists one text per conversion instead of its reading;
  // *page.count stays the number of words and *extra grows by the texts beyond one per word. Every
  // text lies in the page's one buffer (UserDictionary::releaseWordPage frees the page); a failure
  // leaves no page. 18 (reported) without a user dictionary; else the listing's result or the
  // failure of a conversion's word text.
  EngineResult listUserWordTextsByText(const PageRequest& page, uint64_t* extra);
  EngineResult listUserWordTextsById(const PageRequest& page, uint64_t* extra);
  // The characters proposed after the words (the last word first, at most three are read): the
  // first character of each word the context model predicts next, best first, each once and at
  // most kContextCharacterLimit of them, replace *units. Words the dictionaries do not know, or a
  // context without predictions, give 1 with no units. Nothing is learned or added
  // (PredictionCoreContextCharacters.cpp). 18 (reported) for null entries or units; 16.
  EngineResult addNameEntries(const NameEntry* entries, uint64_t count, WideString* units);
  // Auto-text files merged into the word lookup's store: with a prefix that language's files;
  // with null every language dictionary's prefix of the dictionary set, stopping at the first
  // failure. 18 (reported) without the store, or without the dictionary set for null.
  EngineResult importAutoTextFiles(const char* folder, const char* prefix);

  // The correction and context lists and the rule forms of a text.
  CorrectionLists& corrections() { return corrections_; }

  // The candidate build request (PredictionCoreBuild.cpp). The session's request for the word at
  // the cursor: node names the caller's current token (the build may set it to null), offset the
  // cursor inside it. 18 (reported) without request, dictionary manager or user dictionary; 1 for
  // an offset above 254 or an emoji run outside conversion; 119 more than 15 segments or a traced
  // word of 30 units or more; else the result of the builder that ran.
  EngineResult buildCandidates(InputRecord* input, TokenNode** node, int32_t offset,
                               CandidateRequest* request);
  // The marker WordId ("XXY" of the current language) when there is at most one context word.
  EngineResult updateSentenceStartContext(TokenNode* previous, TokenNode* earlier);
  WordId sentenceStartWordId() const { return sentenceStartWordId_; }
  uint8_t atSentenceStart() const { return atSentenceStart_; }
  uint8_t oneContextWord() const { return oneContextWord_; }
  CandidateRequestState& requestState() { return requestState_; }
  // The builders the requests, the set-up and the ranking hand their work to; null restores the
  // core's own set (made by the installed maker, else the built-in one).
  void setCandidateBuilders(CandidateBuilders* builders) {
    candidateBuilders_ = builders != nullptr ? builders : ownBuilders();
  }
  CandidateBuilders& candidateBuilders() { return *candidateBuilders_; }

  // Learning from committed text (PredictionCoreLearning.cpp). Counts rise by 2 per committed
  // word (4 in mode 2) in the word caches, and for the pair and the triple it ends under the
  // category option; modes 1 and 4 gather half counts in a learning batch committed at the end.
  // 18 (reported) without the dictionary manager or the user dictionary; a full user dictionary
  // (34), a skipped word (120) and a refused change (109) never fail a commit.
  EngineResult learnCommittedTokens(TokenNode* first, const CountedWordList* exclusions,
                                    uint32_t mode, uint32_t ignored, uint32_t source);
  EngineResult learnCommittedWord(TokenNode* node);
  EngineResult learnWordInContext(Token* token, const Token* previous, const Token* earlier,
                                  uint32_t option, uint32_t increment);
  EngineResult batchWordInContext(Token* token, const Token* previous, const Token* earlier,
                                  double weight);
  // The reverse of learning. Every step runs and the first failure is returned; 110 for a
  // missing node or token. A word whose count reaches 0 leaves the caches (and a user word the
  // user dictionary).
  EngineResult forgetWordInContext(TokenNode* earlier, TokenNode* previous, TokenNode* node,
                                   uint32_t mode);
  EngineResult forgetFollowingContext(TokenNode* secondNext, TokenNode* next, TokenNode* node,
                                      uint32_t mode);
  EngineResult learnWordTriple(WordId word, WordId previous, WordId earlier);
  // The intents learning paths (PredictionCoreIntents.cpp). The words before node (at most six,
  // in reading order) go to the intents engine while its model is loaded: collected from a
  // separator, or from any token when forced; a sentence end is flagged for kinds 5 and 6 and for
  // a space after them. 18 (reported) for a node without a token; 1 and nothing collected without
  // a loaded model.
  EngineResult collectIntentTokens(TokenNode* node, uint8_t force, uint8_t* sentenceEnd);
  const std::vector<Token*>& intentTokens() const { return intentTokens_; }
  // The whole committed text (attribute phrases from node back first), the typed text, and the
  // sentiment alone into *sentiment (110 for null). The intents engine's answer.
  EngineResult learnForIntentsA(TokenNode* node);
  EngineResult learnForIntentsB(TokenNode* node, uint8_t option);
  EngineResult learnForIntentsC(TokenNode* node, double* sentiment);
  // CJK entries (PredictionCoreCjkWords.cpp). The entry indexes of the current language's words
  // that make up the characters (at most 20; Japanese characters extend to longer words): 110
  // missing arguments or more than 20 characters, 18 without that dictionary, 2 a word of another
  // language, 3 a character no word covers.
  EngineResult splitIntoDictionaryEntries(const char16_t* characters, uint64_t count,
                                          uint32_t* entries, uint8_t* id, uint64_t* found);
  // The entry indexes of the longest words of the current language's dictionary, from the start
  // of the characters on: 110 as above, 3 a character no word begins.
  EngineResult splitIntoLongestWords(const char16_t* characters, uint64_t count, uint32_t* entries,
                                     uint64_t* found);
  // One more use of a user reading; 117 for an entry beyond the readings.
  EngineResult countReadingUse(uint16_t entry);
  // The word (a spelling of length units) with the reading of codeCount codes of the dictionary
  // id into the user dictionary, typed in the current input type: as a new word, or as one more
  // reading of the record when addToExisting is set. 110 a null text or array; 1 without adding
  // for a word with an emoji or while a navigation entry is selected; 18 without a user
  // dictionary; else the user dictionary's answer.
  EngineResult addCjkUserWord(const char16_t* text, uint64_t length, const int32_t* codes,
                              const uint8_t* codeLengths, uint8_t id, uint8_t codeCount,
                              uint8_t addToExisting, int32_t record);
  static bool containsEmoji(const char16_t* text, size_t length);
  // The kana reading of the typed keys through the CJK bridge; 18 without input or bridge.
  EngineResult buildKanaReading(InputRecord* input);

  // Context words and word lists (PredictionCoreContextWords.cpp). 18 (reported) for a missing
  // request, dictionary manager or user dictionary.
  // Suggestions for the word at node that is already in the text.
  EngineResult buildSuggestions(TokenNode* node, CandidateRequest* request);
  // Suggestions for the word at node typed up to offset; bit 0x40000 lets a separator under the
  // cursor give way to the word before it. 1 for an offset above 254; 81 a composition token
  // that is not keyed.
  EngineResult buildWordSuggestions(TokenNode* node, int32_t offset, KeySuggestionRequest* request);
  // The token's text, then the previous word's and the one before it: at most three.
  EngineResult collectContextWords(TokenNode* node, ContextWordList* words, uint8_t force);
  // The association dictionary's best words of score above 1, best first, at most 60; 0 when no
  // cache holds any.
  EngineResult fillWordList(WordListRequest* request);
  // The words of the best-word list of score above 1 into the request's list, best first, until
  // it holds 60 or all of them; result when nothing fails.
  EngineResult appendBestWords(WordListRequest* request, EngineResult result);
  EngineResult findActiveReplacementText(const char16_t* text, char16_t replacement[kWordTextUnits],
                                         uint32_t* count);
  // An emoji run whose replacement text is a word becomes that word; 1.
  EngineResult replaceEmojiToken(TokenNode* node, uint8_t id);
  // The words associated with a word.
  WordAssociations& associations() { return associations_; }

  // Following-word queries (PredictionCoreFollowingWords.cpp).
  // The context's predictions of the next word into entries (query.capacity of them); sorted by
  // WordId when sort is set, for findNextWordPrediction. The collection's result.
  EngineResult predictFollowingWords(const NextWordQuery& query, uint16_t* count, BestNList* best,
                                     NextWordPrediction* entries, uint8_t sort);
  // The class of the record's word: 1 predicted (entries sorted by WordId), else 2 when its count
  // is at least frequent, 4 when at most rare, 3 between; CJK languages count the typed text's
  // phrase score. The class is written into the record and returned in *wordClass.
  EngineResult classifyWordFrequency(const NextWordPrediction* entries, uint64_t count,
                                     WordFrequencyRecord* record, const char16_t* typed,
                                     uint8_t languageId, uint32_t frequent, uint32_t rare,
                                     uint32_t* wordClass);

  // Completions of Japanese typed text from the first enabled secondary dictionary (ids 2 and 96)
  // of the language list into the free places of the output list, each text once ignoring case
  // (PredictionCoreSecondaryCompletion.cpp). 1 also when nothing is to be done; 18 without the
  // manager or the user dictionary; 37 the dictionary or the locale registry missing; 16.
  EngineResult completeInSecondaryDictionary(const char16_t* text, uint16_t length,
                                             TokenNode* context, SuggestionOutputList* output);
  // 1 when one of the first count entries has a text of length units equal to the NUL-terminated
  // text ignoring case, else 0.
  static uint8_t listHasText(uint64_t count, const SuggestionOutputList& list, const char16_t* text,
                             uint64_t length);

  // Emoji for the words before the cursor, from "default.emj".
  EmojiFinder& emoji() { return emoji_; }
  // EmojiFinder::findWordEmoji over the core's word lookup.
  EngineResult findWordInActiveDictionaries(const char16_t* word, char16_t* shortText,
                                            uint8_t* found) {
    return emoji_.findWordEmoji(words_, word, shortText, found);
  }

  // Candidate arrays (PredictionCoreCandidates.cpp).
  EngineResult prepareCandidate(const SuggestionPassRequest& request, RankedSuggestion* candidate);
  EngineResult fillKoreanCandidateText(RankedSuggestion* candidate);
  EngineResult dropPhraseCandidates(const SuggestionPassRequest& request, RankedSuggestion** array,
                                    uint16_t* count, uint16_t limit);
  EngineResult compactCandidates(const SuggestionPassRequest& request, RankedSuggestion** array,
                                 uint16_t* count, uint16_t limit);
  EngineResult placeTypedWordFirst(TokenNode* typed, RankedSuggestion** array, uint16_t* count,
                                   uint8_t addUnknown, uint8_t fullList, uint16_t limit);
  static void keepTypedSyllablesFirst(const Token& typed, RankedSuggestion** array, uint16_t count);
  EngineResult promoteBestCorrection(uint16_t count, RankedSuggestion** array);
  EngineResult promoteBestCorrectionKorean(uint16_t count, RankedSuggestion** array);
  EngineResult placeSecondaryDictionaryWord(const CacheCollectionArgs& context,
                                            RankedSuggestion** array, uint16_t* count);
  EngineResult rankCandidates(TokenNode* previous, RankedSuggestion** array, uint16_t limit,
                              uint16_t* count);
  EngineResult rescoreByContext(WordId previous, RankedSuggestion** array, uint16_t count);
  EngineResult rescoreByPairs(RankedSuggestion** array, uint16_t count);
  EngineResult growPhrasePairs(uint64_t count);
  void releasePhrasePairs();
  PhraseCompletionPair* phrasePairs() const { return state_.phrasePairs; }
  uint64_t phrasePairCount() const { return state_.phrasePairCount; }
  uint64_t phrasePairsKept() const { return state_.phrasePairsKept; }

  // The operations on the conversion part of the builders' working state.
  ConversionWorkingState& conversionWorkingState() { return conversion_; }

  // Suggestion sources (engine/candidates).
  // Every "*.mcp" of the folder into the pattern table: 110 for a null folder, else the first
  // failure of listing or loading (an empty folder is success).
  EngineResult loadMixedCasePatterns(const char* folder, const void* unused);
  // out := source with the stored capitals of the word (user bitmap or pattern table); out is
  // written only when 1 is returned.
  EngineResult applyStoredCase(WordId word, char16_t out[kWordTextUnits], const char16_t* source);
  StoredCase storedCase() { return {words_, mixedCasePatterns_}; }
  EngineResult clearRecentWords();
  // The input type the CJK bridge reports; alphabetic without a bridge.
  uint32_t currentInputType() const;
  void setKeyMapIndex(const KeyMapIndex* index) { state_.sources.keyMapIndex = index; }

  SuggestionPassState& passState() { return state_.pass; }

  // No state: typed length 0, both texts empty, slots and history cleared
  // (PredictionCoreWordSplit.cpp).
  void resetWordPredictionState();
  void clearSplitSlots();
  void clearSplitHistory();
  WordSplitState& wordSplitState() { return state_.split; }

  uint8_t autoTextEnabled() const { return autoTextEnabled_; }

  ConversionCandidateState& conversionState() { return state_.conversion; }
  double secondContextWeight() const { return otherCategoryWeight_; }

  uint16_t contextPassCount() const { return state_.contextPassCount; }

  // Typed keys (count of them) converted as the sentence converter's convertReadingToSentence
  // (engine/cjk/SentenceConverter.h) without apply over a record of those keys, into sentence of
  // capacity units: 13 when the sentence does not fit; 18 without the candidate builders' sentence
  // conversion.
  EngineResult convertKeysToSentence(const char16_t* keys, uint64_t count, char16_t* sentence,
                                     uint64_t capacity);
  // What the sentence converter works on: the whole sentences of the sentence input types (best
  // first), the lattice and the phrase matches.
  SentenceCandidateList& sentenceList() { return state_.conversion.sentenceList; }
  SentenceMatchState& sentenceMatchState() { return state_.sentenceMatches; }

  // The kept phrases of the first-phrase search and the kana lattice's last build carry the
  // context scores of their time: learning and forgetting, which change the counts, forget them.
  void forgetScoredConversions() {
    state_.windowPhrases.clear();
    ++state_.kanaWordsRevision;
  }

  SuggestionSourceState& sourceState() { return state_.sources; }

  // State read by tests and by the engine core.
  DictionaryManager* dictionaryManager() const { return words_.dictionaryManager(); }
  DictionarySetManager* dictionarySetManager() const { return dictionarySetManager_; }
  DictionaryBase* userDictionary() const { return words_.userDictionary(); }
  LocaleRegistry* localeRegistry() const { return localeRegistry_; }
  TraceDecoder* traceDecoder() const { return traceDecoder_; }
  int32_t appCategory() const { return appCategory_; }
  uint8_t appCategoryWeighting() const { return appCategoryWeighting_; }
  uint8_t builderOption() const { return builderOption_; }
  uint8_t contextOption() const { return contextOption_; }
  uint8_t skipNextForget() const { return skipNextForget_; }
  WordId protectedWordId() const { return protectedWordId_; }
  uint8_t searchMode() const { return searchMode_; }

 private:
  struct BuildWords;

  // Build request steps (PredictionCoreBuild.cpp).
  EngineResult findContextWordsFrom(TokenNode* from, BuildWords* words);
  EngineResult closedByLanguage(Token* token, bool* closed);
  EngineResult placeContextWords(TokenNode** node, int32_t offset, uint32_t type,
                                 BuildWords* words);
  EngineResult findFollowingWord(TokenNode* current, WordId* following);
  EngineResult fillLocalWord(TokenNode* current, int32_t offset, PooledKeyedTokenNode* local);
  EngineResult runSuggestionBuilders(BuildContext& context, TokenNode* naviNode);
  EngineResult convertCandidates(BuildContext& context, TokenNode* typed, int32_t offset,
                                 bool traced, uint32_t type, PooledKeyedTokenNode* local);
  EngineResult writeSentenceBack(InputRecord* input, uint32_t type);
  EngineResult writeTraceBack(InputRecord* input, CandidateRequest* request);
  EngineResult writeReadingBack(InputRecord* input, const SuggestionEntry& entry);
  void updatePaging(EngineResult built, const BuildContext& context);
  EngineResult appendSentenceEntries(InputRecord* input, CandidateRequest* request);
  CandidateBuilders* ownBuilders() {
    return builders_ != nullptr ? builders_.get() : &builtInCandidateBuilders();
  }
  std::unique_ptr<CandidateBuilders> builders_;  // made by the installed maker
  CandidateBuilders* candidateBuilders_ = &builtInCandidateBuilders();
  CandidateRequestState requestState_;

  // Learning steps (PredictionCoreLearning.cpp).
  void deleteLearningBatch();
  EngineResult commitLearningBatch(uint32_t option);
  uint32_t substitutionIncrement(const std::vector<WordId>& learned, uint32_t increment,
                                 uint32_t option);
  EngineResult raiseSequence(const std::vector<WordId>& words, uint32_t option, uint32_t increment,
                             bool substitution);
  EngineResult resolveCommittedToken(Token* token, const CountedWordList* exclusions, uint32_t mode,
                                     bool* treeUsable, uint8_t* mayAdd, uint8_t language);
  EngineResult addCommittedWord(TokenNode* node, uint8_t* language, bool* emojiWord);
  EngineResult findWordAndEarlier(TokenNode* node, BuildContext* context);
  // The first length units of token into the local node (a keyed copy of a composition token);
  // with apostrophe, a whole abbreviation ends in an apostrophe instead of its period.
  EngineResult fillKeyedCopy(const Token& token, size_t length, bool apostrophe,
                             PooledKeyedTokenNode* local);
  std::unique_ptr<NgramWeightTree> learningBatch_;
  std::vector<WordId> pendingTyped_;
  std::vector<WordId> pendingIntended_;

  EngineResult listUserWordTexts(const PageRequest& page, uint64_t* extra, bool byText);
  EngineResult appendConversionTexts(const char16_t* text, UserWordPageTexts* page,
                                     uint64_t* added);
  EngineResult expandConversions(const PageRequest& page, uint64_t* extra);

  EngineResult upperCaseWhole(char16_t* text, uint64_t* length, uint64_t capacity);
  EngineResult promote(uint16_t count, RankedSuggestion** array, bool korean);

  ZOMPalContext palContext_;

  // The builders' working state.
  BuilderState state_;
  ConversionWorkingState conversion_{state_, words_, cjkBridge_};

  // Candidate settings.
  AutoCorrectList autoCorrectList_;
  ReplacementPairTable replacementPairs_;
  EditDistanceMatrix* editDistanceMatrix_ = nullptr;  // owned
  const KeyMap* keyMap_ = nullptr;
  CandidateSettings settings_;
  uint8_t autoTextEnabled_ = 0;
  TextSlot textSlots_[6];
  ContextWordSlot contextWordSlots_[4];

  // The correction lists and what they ask of the core.
  CoreCorrectionSources correctionSources_{*this};
  CorrectionLists corrections_{words_,    languages_,       state_.tables,     requestState_,
                               settings_, autoCorrectList_, correctionSources_};

  uint64_t longestLocaleText_ = kWordTextUnits;

  // Dictionaries and services (not owned unless marked).
  WordLookup words_;
  CommittedWords committedWords_{words_};
  LanguageTables languages_{words_};
  NaviWords navigation_{words_};
  UserWords userWords_{words_, navigation_};
  DictionarySetManager* dictionarySetManager_ = nullptr;
  CjkBridge* cjkBridge_ = nullptr;
  MixedCasePatternTable* mixedCasePatterns_ = createMixedCasePatternTable();  // owned
  TraceDecoder* traceDecoder_ = nullptr;
  IntentEngine* intentEngine_ = nullptr;
  LocaleRegistry* localeRegistry_ = nullptr;

  // Application context and learning options.
  int32_t appCategory_ = 1;
  uint8_t appCategoryWeighting_ = 1;
  double appCategoryWeight_ = 2.0;
  double otherCategoryWeight_ = 0.5;
  uint8_t builderOption_ = 1;
  uint8_t contextOption_ = 1;
  uint8_t skipNextForget_ = 0;
  WordId protectedWordId_ = 0;
  uint8_t learnNumbers_ = 0;
  uint8_t searchMode_ = 0;
  uint8_t suggestionOption_ = 0;

  // Sentence-start context.
  uint8_t atSentenceStart_ = 0;
  uint8_t oneContextWord_ = 0;
  WordId sentenceStartWordId_ = 0;

  std::vector<Token*> intentTokens_;  // of the last intents collection
  EmojiFinder emoji_;
  WordAssociations associations_{words_, requestState_, storedCase()};
};
