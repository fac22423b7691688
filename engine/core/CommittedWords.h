// CommittedWords: the committed-word tree of the prediction core, which resolves the words of a
// committed text once per distinct word (through the word lookup's dictionaries) before learning
// looks each token up, and adds a word found nowhere to the user dictionary at most once.
//
// The tree is made on the first build and made afresh once it holds kCommittedWordTreeCap words
// (CommittedWordTreeLimits.h); any failure to add or resolve deletes it, so that a half-built tree
// never answers.
//
// Single-threaded: every call arrives under the engine's command lock.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "WideString.h"
#include "WordId.h"

class CommittedWordTree;
class CountedWordList;
class TokenNode;
class WordLookup;
struct CommittedWordNode;

class CommittedWords {
 public:
  // words is the lookup of the core that owns this object and outlives it.
  explicit CommittedWords(WordLookup& words) : words_(words) {}
  ~CommittedWords() { deleteWordTree(); }
  CommittedWords(const CommittedWords&) = delete;
  CommittedWords& operator=(const CommittedWords&) = delete;

  // Adds the words of the token list (kinds 1, 4, 8 and 10 of 1 to 254 units) to the tree, made
  // first when there is none or afresh when it holds kCommittedWordTreeCap words, and resolves
  // them in the language dictionaries and the user dictionary. *added counts the words added. 1;
  // 16 (the tree deleted) when the tree cannot be made, a word cannot be added or the
  // resolution fails.
  EngineResult buildWordTree(TokenNode* first, uint64_t* added);
  // The WordId of a committed word through the tree. *id 0 becomes the current language. 1 with
  // the node's WordId (0 when it has none and nothing more is to be done); 3 the word is not in
  // the tree; an ambiguous word answers as WordLookup::lookupWordIdInDictionary. A word found
  // nowhere is added to the user dictionary when *mayAdd is set, it is not in doNotLearn and
  // doNotAdd is clear; a full user dictionary clears *mayAdd and one that may not change marks
  // the word not to be added, both answering 1; other failures of the user dictionary are
  // returned.
  EngineResult lookupCommittedWord(const WideString& text, WordId* out, uint8_t* id,
                                   uint8_t* mayAdd, const CountedWordList* doNotLearn,
                                   uint32_t mode, uint8_t doNotAdd);
  void deleteWordTree();
  CommittedWordTree* tree() const { return tree_; }

 private:
  EngineResult addToUserDictionary(const WideString& text, WordId* out, uint8_t id, uint8_t* mayAdd,
                                   const CountedWordList* doNotLearn, uint32_t mode,
                                   uint8_t doNotAdd, CommittedWordNode* node);

  WordLookup& words_;
  CommittedWordTree* tree_ = nullptr;  // owned
};
