// TextContext: the text around the cursor as candidate building, learning and commit read it.
// It is rebuilt from a stretch of the paired typed input list after every change that matters:
// the owner resets it, chooses the stretch (selectRange) and rebuilds. The rebuild re-splits the
// stretch into words, punctuation, abbreviations, sentence ends and the composition by the
// language's locale rules, keeps word ids and word states, and locates the word at the cursor.
//
// Context kinds: 1 word (with the punctuation that the joining rules put inside it), 2 space, 3
// punctuation alone, 4 abbreviation, 5 sentence-boundary punctuation, 6 sentence end, 7 the
// composition (a KeyedToken with its key entries), 8 CJK, 9 emoji, 10 Japanese.
//
// The context keeps 100 pooled token nodes and one pooled keyed node whose texts already hold 32
// units; they are taken in order by a rebuild and given back by every clear, so a rebuild of up
// to 100 tokens of up to 32 units allocates nothing. Further nodes come from the heap.
//
// Positions are input offsets: the context's own text starts at range start's offset, the start
// of the first input node of the stretch, and is the text of the input nodes of the stretch. The
// range positions point at input nodes: they hold until the input list changes, so rebuild and
// carryWordIds run right after selectRange (or setRange), as one step of the owner.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"
#include "input/InputSequence.h"
#include "input/InputTokenList.h"
#include "input/LocaleRegistry.h"
#include "input/TokenList.h"

// Character properties of the locale records that the joining rules read.
inline constexpr uint32_t kLocaleSentenceBoundary = 0x01;
inline constexpr uint32_t kLocaleWordInternal = 0x02;
inline constexpr uint32_t kLocaleAbbreviationPeriod = 0x04;
inline constexpr uint32_t kLocaleRepeatedMark = 0x40;
inline constexpr uint32_t kLocaleSentenceEnd = 0x80;
inline constexpr uint32_t kLocaleNumberSeparator = 0x100;
inline constexpr uint32_t kLocaleWordPrefix = 0x200;
inline constexpr uint32_t kLocaleWordSuffix = 0x400;

inline constexpr size_t kContextPoolNodes = 100;
inline constexpr size_t kPooledTextUnits = 32;

// Options of the rebuild and the joining rules.
inline constexpr uint32_t kContextOptionTyping = 0;
inline constexpr uint32_t kContextOptionLearning = 1;

struct TextPosition {
  TokenNode* node = nullptr;
  uint64_t index = 0;          // of the node in its list
  uint64_t offset = 0;         // text offset that belongs to the position
  uint64_t offsetInToken = 0;  // inside node's token
  uint64_t boundary = 0;       // offset of a boundary found by a walk
};

// How far a range walk goes: spaces in all, and spaces once a sentence boundary was passed.
struct RangeLimits {
  uint64_t maxSpaces = 0;
  uint64_t maxSpacesAfterBoundary = 0;
};

// How far a line walk goes: spaces in all, spaces once maxLineBreaks line breaks were passed.
struct LineLimits {
  uint64_t maxSpaces = 0;
  uint64_t maxSpacesAfterLines = 0;
  uint64_t maxLineBreaks = 0;
};

// The word around the cursor as describeRange finds it, in offsets from the context's start.
struct MarkedRange {
  uint64_t start = 0;
  uint64_t end = 0;             // the word's end
  uint64_t alternativeEnd = 0;  // the cursor, kept within [start, end]: the part typed so far
  uint64_t span = 0;            // end - start
  uint8_t flag = 0;             // 1 when the cursor is at the word's start: insert, delete nothing
  const TokenNode* node = nullptr;  // the cursor word's node
};

// Mode bit of describeRange: the word takes the punctuation joined to it on either side.
inline constexpr uint32_t kMarkedRangeJoin = 0x1;

// Kinds 1 and 3 to 10.
bool isWordLikeKind(uint8_t kind);
// Looks at most count nodes back from node (node included) for the first with a kind 1, 4, 8, 9
// or 10: its dictionary slot when its word id is not 0 and not of excludedSlot (id written to
// out), else 0 with out 0.
uint32_t findWordIdBefore(const TokenNode* node, uint32_t* wordId, uint8_t excludedSlot,
                          uint64_t count);
// text length minus the index of ch's last occurrence; negative when ch does not occur.
int64_t distanceFromLastOccurrence(const WideString& text, char16_t ch);

class TextContext : public TokenList {
 public:
  // Construction failure (no room for the pools' texts) raises the construction-failure flag.
  TextContext(const LocaleRegistry* locales, InputTokenList* input, InputSequence* sequence);
  ~TextContext() override;

  void setLocaleRegistry(const LocaleRegistry* locales) { locales_ = locales; }
  const LocaleRegistry* locales() const { return locales_; }
  InputTokenList* input() const { return input_; }
  InputSequence* sequence() const { return sequence_; }

  // Empties the list (pooled nodes go back to the pool) and the cursor word.
  void clearTokens();
  // clearTokens, and the range and current positions.
  void reset();

  // Node, index and offset in token of the input cursor; offset and boundary the start of its
  // token. 1.
  EngineResult describeCurrentToken(TextPosition* position) const;
  uint64_t cursorOffset() const { return current_.offset + current_.offsetInToken; }
  // The context node whose span (start, end] holds offset (relative to the context's start): 1;
  // 0 beyond the text (position's node is then the first node).
  EngineResult locateOffset(uint64_t offset, TextPosition* position) const;
  EngineResult locateCursorWord();
  // 15 when cursor lies outside the range, else locateCursorWord.
  EngineResult relocateCursor(uint64_t cursor);
  // Moves the input cursor and the cursor word; out receives the cursor word.
  EngineResult moveCursorTo(uint64_t offset, TextPosition* out);

  // Chooses the stretch of input around the input cursor: 1; 15 without a current node; 18
  // without a locale registry.
  EngineResult selectRange(const RangeLimits& backward, const RangeLimits& forward);
  EngineResult findRange(const TextPosition& current, const RangeLimits* backward,
                         const RangeLimits* forward, TextPosition* start, TextPosition* end) const;
  EngineResult findRangeStart(const TextPosition& current, const RangeLimits& limits,
                              TextPosition* start) const;
  EngineResult findRangeEnd(const TextPosition& current, const RangeLimits& limits,
                            TextPosition* end) const;
  EngineResult findLinesForward(const TextPosition& start, const LineLimits& limits,
                                TextPosition* end) const;
  EngineResult findLinesBackward(const TextPosition& start, const LineLimits& limits,
                                 TextPosition* end) const;
  // Moves the input cursor to current's offset, takes start and end as the range and rebuilds.
  EngineResult setRange(const TextPosition& start, const TextPosition& end,
                        const TextPosition& current, const char16_t* languageTag);
  void setRangeStart(const TextPosition& start) { rangeStart_ = start; }
  void setRangeEnd(const TextPosition& end) { rangeEnd_ = end; }
  // Clears and builds the list from the range with the locale entries of the tag (the
  // registry's current record when null); with locate, then locates the cursor word.
  EngineResult rebuild(const char16_t* languageTag, bool locate);
  EngineResult rangeInTokenOffsets(uint64_t* start, uint64_t* end) const;
  EngineResult isCursorAtTextEnd(uint8_t* out) const;
  uint32_t option() const { return option_; }
  uint32_t exchangeOption(uint32_t option) {
    const uint32_t previous = option_;
    option_ = option;
    return previous;
  }

  // The rebuild and the joining rules (TextContextRebuild.cpp). Results: 1; 0 an input token of
  // an unknown kind; 16 out of memory (the partly built list stays until the next clear); 18
  // missing nodes or a node without a token.
  EngineResult buildFromInput(TokenNode* first, TokenNode* last, uint64_t startOffset,
                              const char16_t* languageTag);
  // The composition range of the sequence in input offsets, widened back to its word's start.
  EngineResult compositionBounds(bool* flag, uint64_t* start, uint64_t* end,
                                 const char16_t* languageTag) const;
  // Whether punctuation ch between previous and next joins the word (strictness 1: the next
  // node counts only when the option asks for it).
  bool joinsWord(const TokenNode* previous, const TokenNode* next, const char16_t* languageTag,
                 char16_t ch, uint8_t strictness) const;
  // out 0 when ch continues the word at the input cursor, 1 when it breaks it: 1; 18 null out.
  EngineResult breaksWord(char16_t ch, uint32_t* out, const char16_t* languageTag) const;
  bool numberJoins(char16_t ch, const Token* last, const TokenNode* next) const;

  // Node builders: each links the new node at the end; 16 when memory runs out.
  EngineResult appendContextToken(uint8_t kind, const Token& source, uint32_t wordId, uint32_t flag,
                                  uint32_t state);
  EngineResult appendCharacterToken(uint8_t kind, char16_t ch, uint32_t flag, uint32_t refresh);
  EngineResult appendCompositionToken(const Token& source, uint64_t offset, uint32_t flag,
                                      uint32_t state);
  EngineResult addToken(uint8_t kind, const Token& source, uint32_t wordId, uint32_t state,
                        uint32_t flag);
  EngineResult addCharacter(uint8_t kind, char16_t ch, uint32_t flag, uint32_t refresh);
  EngineResult addComposition(const Token& source, uint64_t offset, uint32_t flag, uint32_t state);
  // A pooled node while the pool lasts, else a heap one; null when memory runs out.
  TokenNode* newContextNode(uint8_t kind, const Token& source, uint32_t wordId);
  TokenNode* newCharacterNode(uint8_t kind, char16_t ch);
  TokenNode* newCompositionNode(const Token& source, uint64_t offset);

  // Word bounds and the cursor word (TextContextWords.cpp).
  EngineResult wordBounds(TextPosition* start, TextPosition* end, uint8_t* atStart,
                          bool include) const;
  EngineResult wordStart(TextPosition* out, uint8_t* atStart, bool include) const;
  EngineResult wordEnd(TextPosition* out, bool include) const;
  bool hasCursorWord() const;
  // The word around the cursor (wordBounds, with the punctuation runs for kMarkedRangeJoin): 1;
  // 18 for a null range; a failure of the bounds.
  EngineResult describeRange(MarkedRange* range, uint32_t mode) const;
  // The input tokens of the stretch take the word ids of the context words they match.
  EngineResult carryWordIds();
  // Writes composition characters that differ back into the cursor word and the input list.
  EngineResult writeBackComposition();
  TokenNode* findEditableWordStart(TokenNode* node) const;
  TokenNode* findEditableWordEnd(TokenNode* node) const;
  static TokenNode* previousWordLikeNode(TokenNode* node);
  static TokenNode* nextWordLikeNode(TokenNode* node);

  const TextPosition& cursorWord() const { return cursorWord_; }
  const TextPosition& rangeStart() const { return rangeStart_; }
  const TextPosition& rangeEnd() const { return rangeEnd_; }
  const TextPosition& currentPosition() const { return current_; }
  uint64_t poolUsed() const { return poolUsed_; }
  uint64_t keyedPoolUsed() const { return keyedPoolUsed_; }
  char16_t apostrophe() const { return apostrophe_; }

 private:
  // The entry of ch by the tag, or in the current record without one.
  const LocaleCharacterEntry* characterEntry(const char16_t* languageTag, char16_t ch) const;
  uint32_t properties(const char16_t* languageTag, char16_t ch) const;
  bool isAbbreviation(const Token& word) const;
  // One step of a range walk over node; true when the walk stops there.
  bool rangeStep(const TokenNode& node, const RangeLimits& limits, uint64_t offset, bool* found,
                 uint64_t* boundary, uint64_t* spaces, uint64_t* spacesAfterBoundary) const;
  EngineResult addWord(const TokenNode& node);
  EngineResult addPunctuation(const TokenNode& node, const char16_t* languageTag);
  TokenNode* newTextNode(uint8_t kind, const char16_t* text, size_t length);
  EngineResult linkNode(TokenNode* node, uint32_t flag, uint32_t state);
  void giveBack(TokenNode* node, bool pooled);
  Token* lastToken() const { return lastNode() != nullptr ? lastNode()->token() : nullptr; }

  const LocaleRegistry* locales_;
  InputTokenList* input_;
  InputSequence* sequence_;
  PooledTokenNode tokenPool_[kContextPoolNodes];
  PooledKeyedTokenNode keyedPool_;
  uint64_t poolUsed_ = 0;
  uint64_t keyedPoolUsed_ = 0;
  TextPosition cursorWord_;
  TextPosition rangeStart_;
  TextPosition rangeEnd_;
  TextPosition current_;
  char16_t apostrophe_ = u'\'';
  uint32_t option_ = kContextOptionTyping;
};

// A TextContext through the construction-failure protocol; null when it cannot be had.
TextContext* createTextContext(const LocaleRegistry* locales, InputTokenList* input,
                               InputSequence* sequence);
