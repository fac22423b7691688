/*
 * Keeps one tree node for each committed word, so that repeated lookups reuse what was found or
 * decided before. A build adds the words of a token list and resolves them against the
 * dictionaries. A lookup then reads the node and turns to the user dictionary only for a word
 * still unresolved, writing the outcome back into the node. Builds must come before lookups,
 * because without a tree each lookup answers not found.
 */
#include "engine/core/CommittedWords.h"

#include <span>

#include "CountedWordList.h"
#include "EngineStatus.h"
#include "engine/context/CommittedWordTree.h"
#include "engine/core/CommittedWordTreeLimits.h"
#include "engine/core/TurkishCasing.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/UserDictionary.h"
#include "input/TokenNode.h"

namespace {

constexpr auto reported = reportedBy<kStatusModuleWordTree>;

// Words, abbreviations and runs of CJK or Japanese script are learned as words.
bool isCommittedWordKind(uint8_t kind) {
  return kind == kTokenWord || kind == kTokenAbbreviation || kind == kTokenCjkRun ||
         kind == kTokenJapaneseRun;
}

}  // namespace

void CommittedWords::deleteWordTree() {
  delete tree_;
  tree_ = nullptr;
}

EngineResult CommittedWords::buildWordTree(TokenNode* first, uint64_t* added) {
  if (added != nullptr) *added = 0;
  // The size is tested only before adding, so a tree of 4095 words still takes a whole token list
  // and may end above the cap. Starting afresh also forgets the marks on words not to be added.
  if (tree_ != nullptr && tree_->wordCount() >= kCommittedWordTreeCap) deleteWordTree();
  if (tree_ == nullptr) {
    tree_ = CommittedWordTree::create();
    if (tree_ == nullptr) return reported(kResultOutOfMemory, __LINE__);
  }
  uint64_t count = 0;
  for (TokenNode* node = first; node != nullptr; node = node->next()) {
    const Token* token = node->token();
    if (token == nullptr || !isCommittedWordKind(token->kind())) continue;
    if (token->textLength() == 0 || token->textLength() > kCommittedWordMaxUnits) continue;
    if (tree_->addWord(token->text()) != kResultSuccess) {
      deleteWordTree();
      return kResultOutOfMemory;
    }
    // Counts tokens, not distinct words: a word that occurs twice in the list counts twice.
    ++count;
  }
  if (added != nullptr) *added = count;
  if (count == 0) return kResultSuccess;
  const EngineResult result = tree_->resolveWordIds(
      std::span(words_.languageDictionaries().begin(), words_.languageDictionaries().count()),
      words_.userDictionary());
  // Not found is no failure here: such words stay in the tree for a lookup to add later.
  if (result != kResultSuccess && result != kResultNotFound) {
    deleteWordTree();
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

EngineResult CommittedWords::lookupCommittedWord(const WideString& text, WordId* out, uint8_t* id,
                                                 uint8_t* mayAdd, const CountedWordList* doNotLearn,
                                                 uint32_t mode, uint8_t doNotAdd) {
  const TurkishCasingOff casingOff;
  if (out == nullptr || id == nullptr || mayAdd == nullptr)
    return reported(kResultMissingObject, __LINE__);
  *out = 0;
  // Set before the tests below, so the caller receives the language even when the answer is not
  // found.
  if (*id == 0) *id = words_.currentLanguageId();
  if (tree_ == nullptr || text.length() == 0 || text.length() > kCommittedWordMaxUnits)
    return kResultNotFound;
  // The key is made exactly as the tree made it when the word was added, whatever the casing of
  // the language: a casing of its own would miss words whose lower case depends on it.
  if (!CommittedWordTree::lowerKey(text.data(), text.length(), &words_.scratchText()))
    return reported(kResultOutOfMemory, __LINE__);
  CommittedWordNode* node = tree_->findWord(words_.scratchText().data());
  if (node == nullptr) return kResultNotFound;
  *out = node->wordId;
  // The order matters: a known id answers at once, a word of several dictionaries is looked up
  // again for the language in *id, and only an unresolved node goes on to be added.
  if (node->wordId != 0) return kResultSuccess;
  if (node->dictionaryCount > 1) return words_.lookupWordIdInDictionary(text.data(), out, id);
  if (node->dictionaryCount != kCommittedUnresolved) return kResultSuccess;
  if (*mayAdd == 0) {
    // The mark outlasts this call: a later lookup with *mayAdd set does not add the word either,
    // until the tree is made afresh.
    node->dictionaryCount = kCommittedNotAdded;
    return kResultSuccess;
  }
  return addToUserDictionary(text, out, *id, mayAdd, doNotLearn, mode, doNotAdd, node);
}

EngineResult CommittedWords::addToUserDictionary(const WideString& text, WordId* out, uint8_t id,
                                                 uint8_t* mayAdd, const CountedWordList* doNotLearn,
                                                 uint32_t mode, uint8_t doNotAdd,
                                                 CommittedWordNode* node) {
  words_.selectCasingForWord(id, 0);
  // The node is left unresolved here, unlike in the refusals below, so a later call with other
  // arguments can still add the word.
  if (doNotAdd != 0 || (doNotLearn != nullptr && doNotLearn->contains(text))) return kResultSuccess;
  // The type tag must match before the cast below, which checks nothing itself.
  if (words_.userDictionary() == nullptr ||
      words_.userDictionary()->typeTag() != UserDictionary::classTag())
    return reported(kResultMissingObject, __LINE__);
  WordId added = 0;
  const EngineResult result =
      static_cast<UserDictionary*>(words_.userDictionary())->addWordString(text, &added, 0, mode);
  if (result == kResultSuccess) {
    *out = added;
    // With the id stored, the next lookup of this word answers from the node and adds nothing.
    node->wordId = added;
    node->dictionaryCount = 1;
    return kResultSuccess;
  }
  if (result == kUserResultFirstSetFull) {
    *mayAdd = 0;
    node->dictionaryCount = kCommittedNotAdded;
    return kResultSuccess;
  }
  if (result == kResultRefused) {
    node->dictionaryCount = kCommittedNotAdded;
    return kResultSuccess;
  }
  // The node stays unresolved after other failures, so the next lookup tries to add the word
  // again.
  return result;
}
