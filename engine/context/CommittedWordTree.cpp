/*
 * Keeps distinct committed words in two levels of binary search trees and attaches WordIds to
 * them. Both adding and findWordLowered first build a key in scratch_, pick the tree of the key's
 * first unit, then search that tree by whole key. Because scratch_ is shared, each such call
 * overwrites the key of the one before. Nodes start without a WordId; resolveWordIds fills them in
 * from the dictionaries, or addWordWithId sets one directly, and findWordId reads the result.
 * Nodes stay in place until the destructor frees both levels.
 */
#include "engine/context/CommittedWordTree.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "EngineAllocation.h"
#include "UnicodeCase.h"
#include "engine/context/BinaryTreeWalk.h"
#include "engine/dictionary/DictionaryBase.h"

// Owns the word tree under words; every key in that tree starts with character.
struct CommittedFirstCharacterNode {
  char16_t character;
  CommittedWordNode* words;
  CommittedFirstCharacterNode* left;
  CommittedFirstCharacterNode* right;
};

namespace {

// Room of the key scratch, its NUL included.
constexpr size_t kScratchUnits = kCommittedWordMaxUnits + 1;

void freeWordNode(CommittedWordNode* node) {
  delete[] node->text;
  delete node;
}

void freeWords(CommittedWordNode*& root) { freeBinaryTree(root, freeWordNode); }

// Compares unit by unit up to the NUL, with a prefix sorting first: "ab" comes before "abc".
// Insertion and lookup must share this order, or a search would turn into the wrong subtree.
int compareKeys(const char16_t* a, const char16_t* b) {
  return std::u16string_view(a).compare(std::u16string_view(b));
}

// Counts how many dictionaries hold the key, remembering the last WordId found. Not found simply
// moves on to the next dictionary, while other failures end the resolution.
EngineResult resolveNode(CommittedWordNode* node, std::span<DictionaryBase* const> dictionaries,
                         DictionaryBase* user) {
  if (node->wordId != 0) return kResultSuccess;
  node->dictionaryCount = 0;
  const uint64_t length = std::char_traits<char16_t>::length(node->text);
  for (DictionaryBase* dictionary : dictionaries) {
    if (dictionary == nullptr) continue;
    WordId found = 0;
    const EngineResult result = dictionary->lookupWordOfLength(node->text, length, &found);
    if (result == kResultSuccess) {
      ++node->dictionaryCount;
      node->wordId = found;
    } else if (result != kResultNotFound) {
      return result;
    }
  }
  // Two hits, for example, leave the count at 2 and clear the WordId, because nothing here can
  // choose between the dictionaries.
  if (node->dictionaryCount > 1) node->wordId = 0;
  // The user dictionary is asked only after every language dictionary has missed, so it cannot
  // make a word ambiguous.
  if (node->dictionaryCount == 0 && user != nullptr) {
    WordId found = 0;
    const EngineResult result = user->findWord(node->text, &found);
    if (result == kResultSuccess) {
      node->dictionaryCount = 1;
      node->wordId = found;
    } else if (result != kResultNotFound) {
      return result;
    }
  }
  return kResultSuccess;
}

}  // namespace

CommittedWordTree* CommittedWordTree::create() { return createEngineObject<CommittedWordTree>(); }

CommittedWordTree::CommittedWordTree() {
  // A constructor has no result to return, so a failed reservation is signalled through
  // gConstructionFailed.
  if (scratch_.reserve(kScratchUnits) == nullptr) gConstructionFailed = 1;
}

CommittedWordTree::~CommittedWordTree() {
  freeBinaryTree(root_, [](CommittedFirstCharacterNode* node) {
    freeWords(node->words);
    delete node;
  });
}

bool CommittedWordTree::lowerKey(const char16_t* text, uint64_t length, WideString* key) {
  // Set before each conversion so that "I" becomes "i" and not the dotless Turkish letter,
  // whatever casing was in force before.
  unicodeDisableTurkishCasing();
  return key->assignLower(text, length);
}

EngineResult CommittedWordTree::addWord(const WideString& word) { return add(word, nullptr); }

EngineResult CommittedWordTree::addWordWithId(const WideString& word, WordId id) {
  return add(word, &id);
}

EngineResult CommittedWordTree::add(const WideString& word, const WordId* id) {
  if (word.length() == 0 || word.data() == nullptr) return kResultBadArgument;
  if (!lowerKey(word.data(), word.length(), &scratch_)) return kResultOutOfMemory;
  if (scratch_.length() == 0) return kResultFalse;
  // Only the first units are compared: "Hello" gives the upper flag, while "hello" and "123" give
  // the lower one.
  const uint8_t flag =
      word.data()[0] == scratch_.data()[0] ? kCommittedLowerFirst : kCommittedUpperFirst;

  const char16_t first = scratch_.data()[0];
  CommittedFirstCharacterNode** link = &root_;
  while (*link != nullptr && (*link)->character != first) {
    link = first < (*link)->character ? &(*link)->left : &(*link)->right;
  }
  // A new first-character node stays out of the tree until its word has been stored. If that
  // fails, deleting it is enough and no empty node is left behind.
  CommittedFirstCharacterNode* created = nullptr;
  if (*link == nullptr) {
    created = new (std::nothrow) CommittedFirstCharacterNode{first, nullptr, nullptr, nullptr};
    if (created == nullptr) return kResultOutOfMemory;
  }
  CommittedWordNode** words = created != nullptr ? &created->words : &(*link)->words;
  CommittedWordNode* node = nullptr;
  const EngineResult result = findOrAddNode(words, &node);
  if (result != kResultSuccess) {
    delete created;
    return result;
  }
  if (created != nullptr) *link = created;
  node->caseFlags |= flag;
  // dictionaryCount is left as it was; a nonzero WordId alone makes resolveNode skip the node.
  if (id != nullptr) node->wordId = *id;
  return kResultSuccess;
}

// Walks by link address, so the empty link where the search ends is also where the new node is
// attached. The key is read from scratch_, which the caller must have filled.
EngineResult CommittedWordTree::findOrAddNode(CommittedWordNode** root, CommittedWordNode** node) {
  CommittedWordNode** link = root;
  while (*link != nullptr) {
    const int order = compareKeys(scratch_.data(), (*link)->text);
    if (order == 0) {
      *node = *link;
      return kResultSuccess;
    }
    link = order < 0 ? &(*link)->left : &(*link)->right;
  }
  const size_t length = scratch_.length();
  auto* text = new (std::nothrow) char16_t[length + 1];
  if (text == nullptr) return kResultOutOfMemory;
  std::copy(scratch_.data(), scratch_.data() + length, text);
  text[length] = 0;
  *link = new (std::nothrow) CommittedWordNode{text, nullptr, nullptr, 0, kCommittedUnresolved, 0};
  if (*link == nullptr) {
    delete[] text;
    return kResultOutOfMemory;
  }
  // Counted only once both allocations have succeeded, so repeated keys and failed additions leave
  // the number unchanged.
  ++wordCount_;
  *node = *link;
  return kResultSuccess;
}

EngineResult CommittedWordTree::resolveWordIds(std::span<DictionaryBase* const> dictionaries,
                                               DictionaryBase* user) {
  if (root_ == nullptr) return kResultFalse;
  // The inner walk's result becomes the outer visitor's result, so a dictionary failure also stops
  // the walk over first characters.
  return walkBinaryTreeInOrder(root_, [&](CommittedFirstCharacterNode* first) {
    return walkBinaryTreeInOrder(first->words, [&](CommittedWordNode* node) {
      return resolveNode(node, dictionaries, user);
    });
  });
}

CommittedWordNode* CommittedWordTree::findWord(const char16_t* lowered) {
  if (lowered == nullptr || lowered[0] == 0) return nullptr;
  const CommittedFirstCharacterNode* first = root_;
  while (first != nullptr && first->character != lowered[0]) {
    first = lowered[0] < first->character ? first->left : first->right;
  }
  CommittedWordNode* node = first != nullptr ? first->words : nullptr;
  while (node != nullptr) {
    const int order = compareKeys(lowered, node->text);
    if (order == 0) return node;
    node = order < 0 ? node->left : node->right;
  }
  return nullptr;
}

// The node returned belongs to the tree and does not point into scratch_, so later lookups leave
// it intact. An empty text yields null through findWord.
CommittedWordNode* CommittedWordTree::findWordLowered(const char16_t* text) {
  if (text == nullptr) return nullptr;
  const uint64_t length = std::char_traits<char16_t>::length(text);
  if (!lowerKey(text, length, &scratch_)) return nullptr;
  return findWord(scratch_.data());
}

EngineResult CommittedWordTree::findWordId(const char16_t* text, WordId* out) {
  if (text == nullptr || out == nullptr) return kResultBadArgument;
  const CommittedWordNode* node = findWordLowered(text);
  // A WordId of 0 covers unresolved and ambiguous words alike; out is then left unwritten.
  if (node == nullptr || node->wordId == 0) return kResultNotFound;
  *out = node->wordId;
  return kResultSuccess;
}
