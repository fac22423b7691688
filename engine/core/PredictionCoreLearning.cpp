// Learning from committed text: which committed tokens are learned, new words into the user
// dictionary, and the counts of each word, of the pair it forms with the previous word and of the
// triple with the two previous words, per application category. Forgetting lowers the same
// counts by the same amounts; a sentence start loses the increment and the constant lift, not what
// it gained to pass the other starts, which learning does not record.
#include <algorithm>
#include <new>
#include <vector>

#include "CharClass.h"
#include "CountedWordList.h"
#include "EngineStatus.h"
#include "engine/context/NgramWeightTree.h"
#include "engine/core/CoreResults.h"
#include "engine/core/CoreServices.h"
#include "engine/core/PredictionCore.h"
#include "engine/core/TurkishCasing.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/dictionary/UserWordServices.h"

namespace {

constexpr auto reported = reportedBy<kStatusModulePredictionLearning>;

constexpr EngineResult kResultUserDictionaryFull = 34;
constexpr EngineResult kResultUserWordSkipped = 120;
constexpr EngineResult kResultMissingNode = 110;
// Added to the counts by default; mode 2 uses the stronger step. Forgetting picks between the same
// two by its own mode, so both sides must change together.
constexpr uint32_t kDefaultIncrement = 2;
constexpr uint32_t kStrongIncrement = 4;
// The least a sentence start the user writes gains beyond the increment: the count the default
// English data gives its likeliest sentence start (a language model's guesses at a spoken
// sentence's first word), so that the starts the user writes come before the data's own from their
// first use.
constexpr uint32_t kSentenceStartLift = 2000;
// Weight given to a word, pair or triple each time it is put into a learning batch.
constexpr double kBatchWeight = 0.5;

// Kinds that learnCommittedTokens learns. A kind outside this set is skipped, and isLearnable's
// counterpart below decides whether the previous words survive it.
bool isLearnable(uint8_t kind) { return kind == 1 || kind == 4 || kind == 8 || kind == 10; }
// Kinds passed over without breaking the chain of previous words. Kind 0 is here because
// committedKind gives it to a node without a token.
bool keepsContext(uint8_t kind) { return kind == 2 || kind == 3 || kind == 7 || kind == 0; }
// Two of these in a row before a word keep a triple from being formed.
bool isSeparatorKind(uint8_t kind) { return kind == 3 || kind == 5 || kind == 6; }
bool isCjkLanguage(uint8_t id) { return id == 67 || id == 68 || id == 69 || id == 195; }
// In these modes counts gather in learningBatch_ and reach the dictionary in one commit at the
// end; in other modes they are written word by word.
bool batchesLearning(uint32_t mode) { return mode == 1 || mode == 4; }

// The kind a committed node counts as: a node moved over, not typed, is punctuation.
uint8_t committedKind(const TokenNode* node) {
  if (node->token() == nullptr) return 0;
  return node->flag() == 0 ? kTokenPunctuation : node->kind();
}

// True for "3.14", false for "3rd" and for a token without text.
bool isDigitsOrPunctuation(const Token& token) {
  if (!token.hasText()) return false;
  for (size_t i = 0; i < token.textLength(); ++i) {
    const char16_t unit = token.textData()[i];
    if (!unicodeIsDigit(unit) && !unicodeIsPunctuation(unit)) return false;
  }
  return true;
}

// A missing token gives 0, the same value as a token without a WordId, so the code below tests for
// "no such word" in one way.
WordId idOf(const Token* token) { return token != nullptr ? token->wordId() : 0; }
uint8_t kindOf(const Token* token) { return token != nullptr ? token->kind() : 0; }
const Token* tokenOf(const TokenNode* node) { return node != nullptr ? node->token() : nullptr; }

// A refused update does not fail learning; the word or sequence is simply left as it was reported.
bool acceptable(EngineResult result) {
  return result == kResultSuccess || result == kResultRefused;
}

// What a sentence start the user writes gains beyond the increment: kSentenceStartLift when the
// caches know no such start yet; when they do (the user wrote it before, or the data counts it), at
// least that and enough to pass every other start, so that a start the user comes back to is
// offered first, and one written once does not bury those written again.
uint32_t sentenceStartLift(DictionaryManager& manager, WordId marker, WordId word,
                           uint32_t option) {
  std::vector<FollowerRecord> starts(kMaxFollowers);
  uint16_t count = 0;
  // When the starts can't be listed the word is treated like an unknown start and gets the plain
  // lift.
  if (manager.collectFollowingEntries(marker, option, starts.data(), &count, kContextKindPairs) !=
      kResultSuccess)
    return kSentenceStartLift;
  uint32_t own = 0;
  uint32_t others = 0;
  // Splits the list into the count of this word and the highest count among its rivals.
  for (uint16_t i = 0; i < count; ++i) {
    if (starts[i].word1 == word) {
      own = starts[i].count;
    } else {
      others = std::max<uint32_t>(others, starts[i].count);
    }
  }
  if (own == 0) return kSentenceStartLift;
  // With own 100 and the best rival 5000 the lift is 4900, and the caller's increment of 2 brings
  // the start to 5002, just ahead. With own 4000 the gap is 1000, so the lift stays 2000. The
  // comparison keeps the unsigned subtraction from wrapping when this word already leads.
  return std::max(kSentenceStartLift, others > own ? others - own : 0);
}

}  // namespace

bool PredictionCore::containsEmoji(const char16_t* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (unicodeIsEmoji(text[i])) return true;
  }
  return false;
}

void PredictionCore::deleteLearningBatch() { learningBatch_.reset(); }

// Writes the gathered counts to the dictionary manager's target. The batch is deleted whether or
// not the commit succeeds, so a failed one is not tried again. Without a batch the call succeeds,
// and a refusal counts as success.
EngineResult PredictionCore::commitLearningBatch(uint32_t option) {
  forgetScoredConversions();
  EngineResult result = kResultSuccess;
  if (learningBatch_ != nullptr) {
    result = learningBatch_->commit(dictionaryManager()->commitTarget(), option);
    if (result == kResultRefused) result = kResultSuccess;
  }
  deleteLearningBatch();
  return result != kResultSuccess ? reported(result, __LINE__) : result;
}

// The increment raised to the floor the intended words of the last key substitution set: when
// the typed list holds exactly the words being learned and the intended list as many, a count
// of the intended sequence more than 3 above the learned one makes the increment the difference
// less 3.
uint32_t PredictionCore::substitutionIncrement(const std::vector<WordId>& learned,
                                               uint32_t increment, uint32_t option) {
  // The pending lists describe one particular sequence, so another sequence, or lists of unequal
  // length, keeps the plain increment.
  if (learned.empty() || pendingTyped_ != learned || pendingIntended_.size() != learned.size())
    return increment;
  uint32_t own = 0;
  uint32_t intended = 0;
  // One word compares word counts, two compare pair counts, and a longer list is read as a triple,
  // so it must hold three ids.
  if (learned.size() == 1) {
    dictionaryManager()->getWordCount(learned[0], &own);
    dictionaryManager()->getWordCount(pendingIntended_[0], &intended);
  } else {
    uint16_t a = 0;
    uint16_t b = 0;
    const std::vector<WordId>& i = pendingIntended_;
    if (learned.size() == 2) {
      dictionaryManager()->getPairCount(learned[0], learned[1], option, kContextKindPairs, 0, &a);
      dictionaryManager()->getPairCount(i[0], i[1], option, kContextKindPairs, 0, &b);
    } else {
      dictionaryManager()->getTripleCount(learned[0], learned[1], learned[2], option,
                                          kContextKindTriples, 0, &a);
      dictionaryManager()->getTripleCount(i[0], i[1], i[2], option, kContextKindTriples, 0, &b);
    }
    // Pair and triple counts are 16-bit; they are widened before the sum and difference below.
    own = a;
    intended = b;
  }
  // With a learned count of 5 and an intended count of 20 the increment becomes 12, which brings
  // the learned count to 17. At 8 against 5 the gap is not above 3 and the increment is unchanged.
  return intended > own + 3 ? intended - own - 3 : increment;
}

// Adds to the count of a pair or a triple, given in reading order. A list that does not have two
// ids is taken as a triple, so callers must pass two or three.
EngineResult PredictionCore::raiseSequence(const std::vector<WordId>& words, uint32_t option,
                                           uint32_t increment, bool substitution) {
  forgetScoredConversions();
  // The amount is worked out for this very sequence, so a word, its pair and its triple can each
  // rise by a different amount.
  const uint32_t amount =
      substitution ? substitutionIncrement(words, increment, option) : increment;
  const EngineResult result =
      words.size() == 2
          ? dictionaryManager()->updatePairCount(words[0], words[1], option, kContextKindPairs,
                                                 static_cast<int32_t>(amount), 0)
          : dictionaryManager()->updateTripleCount(words[0], words[1], words[2], option,
                                                   kContextKindTriples,
                                                   static_cast<int32_t>(amount), 0);
  return acceptable(result) ? kResultSuccess : reported(result, __LINE__);
}

// Learns one word at once: its own count first, then its typed casing, then the sequences it ends.
// The order matters, because a word the dictionary refuses must return before a pair or triple is
// raised for it. previous and earlier may be null, which stands for no such word.
EngineResult PredictionCore::learnWordInContext(Token* token, const Token* previous,
                                                const Token* earlier, uint32_t option,
                                                uint32_t increment) {
  forgetScoredConversions();
  if (token == nullptr || dictionaryManager() == nullptr)
    return reported(kResultMissingObject, __LINE__);
  const WordId word = token->wordId();
  // Emoji, and with navigation on words from outside the user dictionary, are not learned. The
  // pending substitution lists are still dropped, so that they can't be applied to the next word.
  if (token->kind() == kTokenEmoji ||
      (navigation_.naviEnabled() != 0 && wordIdSlotByte(word) != kNoneSlot)) {
    dictionaryManager()->clearPendingWordLists();
    return kResultSuccess;
  }
  // The lists are taken into members, where substitutionIncrement reads them for the word and its
  // sequences, and are cleared at the source so they serve one word.
  dictionaryManager()->getPendingWordLists(&pendingTyped_, &pendingIntended_);
  dictionaryManager()->clearPendingWordLists();
  const bool substitution = token->kind() == kTokenCjkRun;
  const uint32_t wordIncrement =
      substitution ? substitutionIncrement({word}, increment, option) : increment;
  EngineResult result = dictionaryManager()->learnWord(word, wordIncrement, 0);
  if (result == kResultRefused) return kResultSuccess;
  if (result != kResultSuccess) return reported(result, __LINE__);
  // The protection keeps forgetWordInContext from lowering this word; learning it again ends that.
  if (word == protectedWordId_) protectedWordId_ = 0;
  result = userWords_.recordTypedCase(word, token->textData(), token->textLength(), 0);
  // These results mean no casing was recorded for the word, which is no reason to stop counting
  // it.
  if (result != kResultSuccess && result != kResultRefused && result != kResultNotFound &&
      result != 6)
    return reported(result, __LINE__);

  const uint8_t kind = token->kind();
  // Other kinds stop after their own count and casing. Kind 10 takes part in sequences under input
  // types 256 and 512 alone.
  const bool counted = kind == 1 || kind == 8 || kind == 9 ||
                       (kind == 10 && (candidateBuilders().inputType(*this) == 256 ||
                                       candidateBuilders().inputType(*this) == 512));
  if (!counted) return kResultSuccess;
  const WordId previousId = idOf(previous);
  const WordId earlierId = idOf(earlier);
  const bool bothAbbreviations = kindOf(previous) == kTokenAbbreviation && kind == 4;
  const bool marker = wordIdIndex(sentenceStartWordId_) != 0;
  if (previousId == 0 && earlierId == 0 && marker) {
    // The lift is read before the pair is raised, so it compares the counts as they stood before
    // this use. It goes to the marker pair and not to the word's own count.
    const uint32_t lift =
        sentenceStartLift(*dictionaryManager(), sentenceStartWordId_, word, option);
    result = raiseSequence({sentenceStartWordId_, word}, option, increment + lift, substitution);
    if (result != kResultSuccess) return result;
  } else if (previousId != 0 && earlierId == 0 && marker && !bothAbbreviations) {
    result =
        raiseSequence({sentenceStartWordId_, previousId, word}, option, increment, substitution);
    if (result != kResultSuccess) return result;
  }
  if (previousId != 0 && !bothAbbreviations) {
    result = raiseSequence({previousId, word}, option, increment, substitution);
    if (result != kResultSuccess) return result;
  }
  // Either the current language or the word's own slot is enough to make it CJK, and such words
  // get no triple of three real words.
  const bool cjk = isCjkLanguage(words_.currentLanguageId()) || isCjkLanguage(wordIdSlotByte(word));
  // The triple also needs both earlier words, a previous token that can serve as context, and no
  // two separators in a row. A kind 10 token stops at the pair.
  if (cjk || earlierId == 0 || previousId == 0 ||
      !candidateBuilders().isContextToken(previous, false) ||
      (isSeparatorKind(kindOf(previous)) && isSeparatorKind(kindOf(earlier))) || kind == 10) {
    return kResultSuccess;
  }
  return raiseSequence({earlierId, previousId, word}, option, increment, substitution);
}

// The batch counterpart of learnWordInContext. Words, pairs and triples are added with a weight to
// learningBatch_, so the dictionary counts do not move until commitLearningBatch. The sentence
// start marker takes no part here.
EngineResult PredictionCore::batchWordInContext(Token* token, const Token* previous,
                                                const Token* earlier, double weight) {
  forgetScoredConversions();
  if (token == nullptr) return reported(kResultMissingObject, __LINE__);
  const WordId word = token->wordId();
  const bool wordToken = token->kind() == kTokenWord;
  // Without a batch every add answers 0.
  const auto add = [](EngineResult result) {
    return result == kResultSuccess ? result : reported(result, __LINE__);
  };
  EngineResult result = kResultSuccess;
  if (wordToken) {
    result = add(learningBatch_ != nullptr ? learningBatch_->addWord(word, weight) : 0);
    if (result != kResultSuccess) return result;
  }
  // Casing does not wait for the commit: it is recorded now, for non-word tokens too. A failure is
  // reported but does not stop the counting.
  result = userWords_.recordTypedCase(word, token->textData(), token->textLength(), 0);
  if (result != kResultSuccess && result != kResultRefused && result != kResultNotFound &&
      result != 6)
    reported(result, __LINE__);
  if (!wordToken) return kResultSuccess;
  const WordId previousId = idOf(previous);
  // A separator as previous token forms no pair in a batch, while learnWordInContext would count
  // one.
  if (previousId != 0 && !isSeparatorKind(kindOf(previous))) {
    result = add(learningBatch_ != nullptr ? learningBatch_->addPair(previousId, word, weight) : 0);
    if (result != kResultSuccess) return result;
  }
  const WordId earlierId = idOf(earlier);
  // Same context and separator conditions as for the triple in learnWordInContext, without its CJK
  // and kind 10 limits.
  if (earlierId != 0 && previousId != 0 && candidateBuilders().isContextToken(previous, false) &&
      !(isSeparatorKind(kindOf(previous)) && isSeparatorKind(kindOf(earlier)))) {
    result = add(learningBatch_ != nullptr
                     ? learningBatch_->addTriple(earlierId, previousId, word, weight)
                     : 0);
  }
  return result;
}

// One committed word without a WordId: through the committed-word tree, else looked up, else
// added to the user dictionary. A full user dictionary turns *mayAdd off; 120 and 109 count as
// success.
EngineResult PredictionCore::resolveCommittedToken(Token* token, const CountedWordList* exclusions,
                                                   uint32_t mode, bool* treeUsable, uint8_t* mayAdd,
                                                   uint8_t language) {
  // Unless learnNumbers_ is 1, a word of digits and punctuation may be found through the tree but
  // is not looked up or added below.
  const bool numberWord = learnNumbers_ != 1 && isDigitsOrPunctuation(*token);
  WordId word = 0;
  uint8_t id = language;
  bool settled = false;
  if (*treeUsable) {
    // Neither a number word nor a word with an emoji goes into the user dictionary.
    const bool keepOut = numberWord || containsEmoji(token->textData(), token->textLength());
    const EngineResult result = committedWords_.lookupCommittedWord(
        token->text(), &word, &id, mayAdd, exclusions, mode, keepOut ? 1 : 0);
    if (result == kResultSuccess) {
      // The tree's answer is final even when it leaves word at 0, so the separate lookup and the
      // adding are skipped.
      settled = true;
    } else if (result != kResultNotFound) {
      *treeUsable = false;
      // The flag belongs to the caller's run, so the words that follow are resolved by lookup as
      // well.
      committedWords_.deleteWordTree();
    }
  }
  if (word == 0 && !numberWord && !settled) {
    id = language;
    EngineResult result = words_.lookupWordForLearning(token->text().data(), &word, &id);
    if (result == kResultNotFound && *mayAdd != 0) {
      // Casing is chosen for this word's language just for the adding and is put back by
      // resetTurkishCasing below, before the result is examined.
      words_.selectCasingForWord(id, 0);
      const bool excluded = exclusions != nullptr && exclusions->contains(token->text());
      // An excluded word or one with an emoji stays without an id, and that counts as success.
      result = kResultSuccess;
      if (!excluded && !containsEmoji(token->textData(), token->textLength())) {
        result = static_cast<UserDictionary*>(userDictionary())
                     ->addWordString(token->text(), &word, 0, mode);
      }
      resetTurkishCasing();
      // mayAdd is shared by the whole run, so once the dictionary is full later unknown words are
      // looked up but not added.
      if (result == kResultUserDictionaryFull) *mayAdd = 0;
      if (result == kResultUserDictionaryFull || result == kResultUserWordSkipped ||
          result == kResultRefused)
        result = kResultSuccess;
    } else if (result == kResultNotFound) {
      result = kResultSuccess;
    }
    if (result != kResultSuccess) return reported(result, __LINE__);
  }
  // A token left without an id is passed over by learnCommittedTokens.
  if (word != 0) token->setWordId(word);
  return kResultSuccess;
}

// Walks the committed nodes in order, gives ids to tokens that lack them, and learns each one that
// has an id with the two tokens before it. Modes 1 and 4 fill a fresh batch and commit it at the
// end; other modes write at once.
EngineResult PredictionCore::learnCommittedTokens(TokenNode* first,
                                                  const CountedWordList* exclusions, uint32_t mode,
                                                  uint32_t, uint32_t source) {
  if (dictionaryManager() == nullptr || userDictionary() == nullptr)
    return reported(kResultMissingObject, __LINE__);
  // Source 6 with a non-zero mode counts under category 1; otherwise the current application's
  // category is used.
  const uint32_t option = source == 6 ? (mode == 0 ? static_cast<uint32_t>(appCategory_) : 1)
                                      : static_cast<uint32_t>(appCategory_);
  // A null list is a request to finish: the word tree goes, and a waiting batch is committed in
  // the batch modes or thrown away in the others.
  if (first == nullptr) {
    committedWords_.deleteWordTree();
    if (batchesLearning(mode)) return commitLearningBatch(option);
    deleteLearningBatch();
    return kResultSuccess;
  }
  if (first->token() == nullptr) return reported(kResultMissingObject, __LINE__);
  uint64_t added = 0;
  EngineResult result = committedWords_.buildWordTree(first, &added);
  // No word was added and no tree exists, so there is nothing to learn and the build result is the
  // answer.
  if (added == 0 && committedWords_.tree() == nullptr) return result;
  // Running out of memory for the tree does not stop learning; words are then resolved one by one
  // through lookups.
  bool treeUsable = result != kResultOutOfMemory && committedWords_.tree() != nullptr;
  if (batchesLearning(mode)) {
    // A batch left from before is dropped uncommitted, so the commit at the end covers this call's
    // words alone.
    deleteLearningBatch();
    learningBatch_.reset(new (std::nothrow) NgramWeightTree());
    if (learningBatch_ == nullptr) return reported(kResultOutOfMemory, __LINE__);
  }

  Token* previous = nullptr;
  Token* earlier = nullptr;
  uint8_t language = 0;
  uint8_t mayAdd = 1;
  for (TokenNode* node = first; node != nullptr; node = node->next()) {
    const uint8_t kind = committedKind(node);
    Token* token = node->token();
    if (!isLearnable(kind)) {
      // Other unlearned kinds break the chain. With both tokens gone, learnWordInContext treats
      // the next word as a sentence start.
      if (!keepsContext(kind)) previous = earlier = nullptr;
      continue;
    }
    // Empty text and text longer than kLookupMaxUnits is not resolved and keeps no id.
    if (token->wordId() == 0 && token->textLength() >= 1 &&
        token->textLength() <= kLookupMaxUnits) {
      result = resolveCommittedToken(token, exclusions, mode, &treeUsable, &mayAdd, language);
      // Dropping the batch means that a run which fails halfway commits none of its gathered
      // counts.
      if (result != kResultSuccess) {
        deleteLearningBatch();
        return result;
      }
    }
    if (token->wordId() != 0) {
      result = batchesLearning(mode)
                   ? batchWordInContext(token, previous, earlier, kBatchWeight)
                   : learnWordInContext(token, previous, earlier, option,
                                        mode == 2 ? kStrongIncrement : kDefaultIncrement);
      if (result != kResultSuccess) {
        committedWords_.deleteWordTree();
        deleteLearningBatch();
        return reported(result, __LINE__);
      }
      // The last recognised word's slot becomes the language tried for the next unknown one. Slot
      // 0 and kNoneSlot name no language, so the earlier value stays.
      const uint8_t slot = wordIdSlotByte(token->wordId());
      if (slot != 0 && slot != kNoneSlot) language = slot;
    }
    // A token without an id moves into the context too, so the words on either side of it are not
    // counted as neighbours. earlier must be set first, or it would receive the new token.
    earlier = previous;
    previous = token;
  }
  // A usable tree outlives the call; the call with a null first node deletes it.
  if (!treeUsable) committedWords_.deleteWordTree();
  if (batchesLearning(mode)) return commitLearningBatch(option);
  return kResultSuccess;
}

// Learns a single word from its node: finds its id, finds the two words before it, adds it to the
// user dictionary if it is unknown, then passes the tokens to learnWordInContext.
EngineResult PredictionCore::learnCommittedWord(TokenNode* node) {
  Token* token = node != nullptr ? node->token() : nullptr;
  if (dictionaryManager() == nullptr || userDictionary() == nullptr || token == nullptr)
    return reported(kResultMissingObject, __LINE__);
  CandidateBuilders& builders = candidateBuilders();
  if (!builders.isWordTokenKind(token->kind(), false)) return kResultSuccess;
  uint8_t language = 0;
  if (token->wordId() == 0) {
    WordId word = 0;
    EngineResult result = words_.lookupWordId(token->textData(), token->textLength(), &word);
    // An ambiguous word is settled by the dictionary lookup when the token before it has its
    // refresh flag set. Otherwise it is treated as not found and goes to addCommittedWord further
    // down.
    if (result == kResultAmbiguousWord) {
      const Token* before = tokenOf(node->previous());
      word = 0;
      result = before != nullptr && before->refreshFlag() != 0
                   ? words_.lookupWordIdInDictionary(token->text().data(), &word, &language)
                   : kResultNotFound;
    }
    if (result == kResultNotFound && token->kind() == kTokenEmoji) return kResultSuccess;
    if (result != kResultSuccess && result != kResultNotFound) return result;
    if (result == kResultSuccess) token->setWordId(word);
  }
  WordId previousId = 0;
  WordId earlierId = 0;
  uint8_t id = 0;
  TokenNode* previous = nullptr;
  TokenNode* earlier = nullptr;
  EngineResult result =
      builders.findPreviousWord(*this, node->previous(), &previousId, &id, &previous);
  // Finding no previous word is normal at the start of text and leaves the node null.
  if (result != kResultSuccess && result != kResultNotFound) return result;
  // The second search starts in front of the first word found, so without a previous word there is
  // no earlier one either.
  if (previous != nullptr) {
    result = builders.findPreviousWord(*this, previous->previous(), &earlierId, &id, &earlier);
    if (result != kResultSuccess && result != kResultNotFound) return result;
  }
  bool emojiWord = false;
  if (token->wordId() == 0 && token->kind() != kTokenEmoji) {
    result = addCommittedWord(node, &language, &emojiWord);
    // Success without an id means the word was deliberately not added, so there is nothing to
    // count.
    if (result != kResultSuccess || token->wordId() == 0) return result;
  }
  // A node whose flag is not 1 may have received its id above, but its counts are not raised.
  if (node->flag() != 1 || emojiWord) return kResultSuccess;
  // language is filled by the dictionary lookups alone and is still 0 when the first lookup found
  // the word. CJK languages other than 67 count under category 1.
  uint32_t option = isCjkLanguage(language) && language != 67 ? 1 : appCategory_;
  uint32_t increment = kDefaultIncrement;
  if (words_.currentLanguageId() == 67) {
    option = static_cast<uint32_t>(appCategory_);
    // If the top word has count 7 and another was chosen, the increment is 8, so even a word
    // starting from 0 passes the top one at once.
    if (state_.topJapaneseCount != 0 && token->wordId() != state_.topJapaneseWordId)
      increment = state_.topJapaneseCount + 1;
  }
  return learnWordInContext(token, tokenOf(previous), tokenOf(earlier), option, increment);
}

// Step 4 of learning one committed word: a word still without a WordId is looked up with the
// dictionary id and, when unknown and typed, added to the user dictionary.
EngineResult PredictionCore::addCommittedWord(TokenNode* node, uint8_t* language, bool* emojiWord) {
  Token* token = node->token();
  WordId word = 0;
  EngineResult result = words_.lookupWordIdInDictionary(token->text().data(), &word, language);
  if (result == kResultSuccess) {
    token->setWordId(word);
    return kResultSuccess;
  }
  if (result != kResultNotFound) return reported(result, __LINE__);
  // Other kinds, and number words while numbers are not learned, end without an id.
  if (token->kind() != kTokenWord || (learnNumbers_ != 1 && isDigitsOrPunctuation(*token)))
    return kResultSuccess;
  if (node->flag() != 1) return kResultSuccess;
  if (containsEmoji(token->textData(), token->textLength())) {
    *emojiWord = true;
    return kResultSuccess;
  }
  // While an entry is selected in the navigation database, an unknown word is not added.
  if (navigation_.database() != nullptr && navigation_.database()->selectedIndex() >= 0)
    return kResultSuccess;
  // Falls back to the current language when the lookup named none.
  words_.selectCasingForWord(*language != 0 ? *language : words_.currentLanguageId(), 0);
  auto* user = static_cast<UserDictionary*>(userDictionary());
  // The WideString text is NUL-terminated.
  result = user->addWordText(token->text().data(), &word, 0);
  // A full dictionary gets one second try after the cached user words are forgotten. If it is
  // still full, the result becomes a refusal, and the call succeeds with the token left without an
  // id.
  if (result == kResultUserDictionaryFull) {
    dictionaryManager()->forgetCachedUserWords();
    result = user->addWordText(token->text().data(), &word, 0);
    if (result == kResultUserDictionaryFull) result = kResultRefused;
  }
  // Placed ahead of the result checks so that the casing is put back on refusal and failure too.
  resetTurkishCasing();
  if (result == kResultRefused) return kResultSuccess;
  if (result != kResultSuccess) return reported(result, __LINE__);
  token->setWordId(word);
  return kResultSuccess;
}

// Forgetting: every step runs; the first failure is the call's result.
EngineResult PredictionCore::forgetWordInContext(TokenNode* earlier, TokenNode* previous,
                                                 TokenNode* node, uint32_t mode) {
  forgetScoredConversions();
  // Skips one call and clears itself, so the next forget works as usual.
  if (skipNextForget_ != 0) {
    skipNextForget_ = 0;
    return kResultSuccess;
  }
  const Token* token = tokenOf(node);
  if (token == nullptr) return kResultMissingNode;
  const WordId word = token->wordId();
  if (word == 0) return kResultSuccess;
  // A protected word keeps its counts, including those of its pairs and triples, until
  // learnWordInContext learns it again.
  if ((token->kind() == kTokenWord || token->kind() == kTokenEmoji) && word == protectedWordId_)
    return kResultSuccess;
  if (dictionaryManager() == nullptr) return reported(kResultMissingObject, __LINE__);
  // Signed, because the sequence updates below take it negated.
  const int32_t amount = mode == 2 ? kStrongIncrement : kDefaultIncrement;
  const uint32_t option = mode == 2 ? 1 : static_cast<uint32_t>(appCategory_);
  EngineResult first = kResultSuccess;
  // Reports each failure with the line of its step but keeps the first one as the result, so a
  // failing step does not leave the later counts unlowered.
  const auto step = [&](EngineResult result, uint32_t line) {
    if (result == kResultSuccess) return;
    reported(result, line);
    if (first == kResultSuccess) first = result;
  };
  uint8_t removed = 0;
  // removed tells whether the word itself has to go; the sequence counts below are lowered either
  // way.
  step(dictionaryManager()->decreaseWordCount(word, static_cast<uint32_t>(amount), &removed),
       __LINE__);
  // Only a user word leaves the user dictionary; a dictionary word leaves the caches.
  if (removed != 0) {
    step(wordIdSlotByte(word) == kNoneSlot ? userWords_.deleteUserWordById(word)
                                           : dictionaryManager()->removeWordFromCaches(word),
         __LINE__);
  }
  const WordId previousId = idOf(tokenOf(previous));
  const WordId earlierId = idOf(tokenOf(earlier));
  const bool marker = wordIdIndex(sentenceStartWordId_) != 0;
  // Follows the sentence start cases of learnWordInContext: the first word lowers its pair with
  // the marker, the second its triple with the marker.
  if (previousId == 0 && earlierId == 0 && marker) {
    // By default the pair falls by 2002, in mode 2 by 2004.
    step(dictionaryManager()->updatePairCount(sentenceStartWordId_, word, option, kContextKindPairs,
                                              -(amount + int32_t{kSentenceStartLift}), 0),
         __LINE__);
  } else if (previousId != 0 && earlierId == 0 && marker) {
    step(dictionaryManager()->updateTripleCount(sentenceStartWordId_, previousId, word, option,
                                                kContextKindTriples, -amount, 0),
         __LINE__);
  }
  if (previousId != 0) {
    step(dictionaryManager()->updatePairCount(previousId, word, option, kContextKindPairs, -amount,
                                              0),
         __LINE__);
    // The triple needs both words; an earlier word without a previous one lowers nothing.
    if (earlierId != 0) {
      step(dictionaryManager()->updateTripleCount(earlierId, previousId, word, option,
                                                  kContextKindTriples, -amount, 0),
           __LINE__);
    }
  }
  return first;
}

EngineResult PredictionCore::forgetFollowingContext(TokenNode* secondNext, TokenNode* next,
                                                    TokenNode* node, uint32_t mode) {
  forgetScoredConversions();
  const Token* token = tokenOf(node);
  if (token == nullptr) return kResultMissingNode;
  const WordId word = token->wordId();
  if (word == 0) return kResultSuccess;
  if (dictionaryManager() == nullptr) return reported(kResultMissingObject, __LINE__);
  const int32_t amount = mode == 2 ? kStrongIncrement : kDefaultIncrement;
  const uint32_t option = mode == 2 ? 1 : static_cast<uint32_t>(appCategory_);
  const WordId nextId = idOf(tokenOf(next));
  const WordId secondId = idOf(tokenOf(secondNext));
  EngineResult result = kResultSuccess;
  // Without a following word there is no pair, and the second next word is then not considered.
  if (nextId != 0) {
    result =
        dictionaryManager()->updatePairCount(word, nextId, option, kContextKindPairs, -amount, 0);
    if (secondId != 0) {
      result = dictionaryManager()->updateTripleCount(word, nextId, secondId, option,
                                                      kContextKindTriples, -amount, 0);
    }
  }
  return result;
}

// Strengthens the links between three known ids by 1, half the default increment, without touching
// the word counts. The ids come newest first and are put into reading order for the updates. A
// word of 0 changes nothing and succeeds.
EngineResult PredictionCore::learnWordTriple(WordId word, WordId previous, WordId earlier) {
  forgetScoredConversions();
  if (dictionaryManager() == nullptr) return reported(kResultMissingObject, __LINE__);
  const uint32_t option = static_cast<uint32_t>(appCategory_);
  EngineResult result = kResultSuccess;
  if (word != 0 && previous != 0) {
    result = dictionaryManager()->updatePairCount(previous, word, option, kContextKindPairs, 1, 0);
    // A refused pair does not stop the triple below; another failure does.
    if (!acceptable(result)) return reported(result, __LINE__);
  }
  if (word != 0 && earlier != 0) {
    result = dictionaryManager()->updateTripleCount(earlier, previous, word, option,
                                                    kContextKindTriples, 1, 0);
    if (!acceptable(result)) return reported(result, __LINE__);
  }
  return kResultSuccess;
}
