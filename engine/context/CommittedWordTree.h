// CommittedWordTree: the distinct words of committed texts with the WordIds the language
// dictionaries give them, so that learning a text asks each dictionary once per distinct word
// instead of once per token. The prediction core owns one and keeps it between commits as a cache
// of resolved words.
//
// Words are keyed by their lower-cased text, lower-cased with Turkish casing off whatever the
// language: adding and finding use the same casing, so a word always finds its own node. The
// words sit in a first-character tree (an unbalanced binary search tree on the key's first unit,
// smaller to the left) whose nodes each hold a word tree (an unbalanced binary search tree on the
// key in code-unit order). Each key occurs once; committing it again ORs its case flag in.
//
// A node's dictionary count: 0 not resolved yet; 1 found in one dictionary or in the user
// dictionary (or added to it); 2 or more ambiguous, WordId 0; -1 found nowhere and not to be
// added again in this text. Resolving leaves nodes with a WordId alone and counts the others
// again, so a word marked -1 is retried by the next resolution.
//
// Results: 1; 0 an empty key (or, for resolveWordIds, an empty tree); 3 not found; 13 an empty
// word or a null text; 16 out of memory (the tree as it was); the dictionaries' failures.
#pragma once

#include <cstdint>
#include <span>

#include "EngineResult.h"
#include "WideString.h"
#include "WordId.h"
#include "input/EngineObject.h"

class DictionaryBase;

// Case flags of a word node.
inline constexpr uint8_t kCommittedLowerFirst =
    2;  // committed with a first unit lower-casing keeps
inline constexpr uint8_t kCommittedUpperFirst =
    4;  // committed with a first unit lower-casing changes

// Dictionary counts with a meaning of their own.
inline constexpr int16_t kCommittedUnresolved = 0;
inline constexpr int16_t kCommittedNotAdded = -1;

// Words of at most this many units enter the tree.
inline constexpr uint64_t kCommittedWordMaxUnits = 254;

struct CommittedWordNode {
  char16_t* text;  // the lower-cased key, NUL-terminated, owned
  CommittedWordNode* left;
  CommittedWordNode* right;
  WordId wordId;  // 0 unresolved or ambiguous
  int16_t dictionaryCount;
  uint8_t caseFlags;
};

struct CommittedFirstCharacterNode;

class CommittedWordTree : public EngineObject {
 public:
  // Null when memory runs out.
  static CommittedWordTree* create();

  CommittedWordTree();
  ~CommittedWordTree();
  CommittedWordTree(const CommittedWordTree&) = delete;
  CommittedWordTree& operator=(const CommittedWordTree&) = delete;

  EngineResult addWord(const WideString& word);
  // As addWord; the node (found or new) then holds the WordId.
  EngineResult addWordWithId(const WideString& word, WordId id);
  // Asks every dictionary, in order, for each unresolved word (first characters in order, then
  // keys in order); a word none holds is asked of the user dictionary (which may be null). The
  // first dictionary answer other than 1 and 3 ends the walk and is returned; the words resolved
  // before it keep their WordIds.
  EngineResult resolveWordIds(std::span<DictionaryBase* const> dictionaries, DictionaryBase* user);
  // The node of a lower-cased, NUL-terminated key; null when absent.
  CommittedWordNode* findWord(const char16_t* lowered);
  // Lower-cases text first (as addWord does); null also when that fails.
  CommittedWordNode* findWordLowered(const char16_t* text);
  // 13 null text; 3 absent or unresolved; 1 with the node's WordId.
  EngineResult findWordId(const char16_t* text, WordId* out);
  // Distinct words held.
  uint64_t wordCount() const { return wordCount_; }

  // The key as addWord makes it: text lower-cased with Turkish casing off. False when memory runs
  // out.
  static bool lowerKey(const char16_t* text, uint64_t length, WideString* key);

 private:
  EngineResult add(const WideString& word, const WordId* id);
  // The node of the key in the subtree of its first character, created when absent.
  EngineResult findOrAddNode(CommittedWordNode** root, CommittedWordNode** node);

  CommittedFirstCharacterNode* root_ = nullptr;
  WideString scratch_;
  uint64_t wordCount_ = 0;
};
