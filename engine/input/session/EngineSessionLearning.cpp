// Learning from text: the word at or before the cursor, the whole typed text chunk by chunk, an
// outside text through a text scanner, and the words of a plain text added to the user
// dictionary.
#include <algorithm>

#include "CharClass.h"
#include "dictionary/DictionaryManager.h"
#include "input/TextContext.h"
#include "input/session/EngineSession.h"

namespace {

// learnTextWithScanner picks exactly one of these three modes for each run and hands it to the
// core. Session learning in learnTokens passes 0 in the same argument.
constexpr uint32_t kLearnModeDefault = 1;
constexpr uint32_t kLearnModeSecond = 2;
constexpr uint32_t kLearnModeFourth = 4;
constexpr uint32_t kUserWordOption = 4;
// The buffer in addUserWordsFromText has one unit more than this for the closing zero. Since the
// walk stops on reaching 255 units, the longest word that is added has 254.
constexpr size_t kUserWordUnits = 255;

// Answers false for a null node and for a node without a token, so callers can hand in whatever
// previous() gave them. In learnWordAtCursor a sentence end without a token is therefore treated
// like a line break.
bool isSentenceEndOtherThanLineBreak(const TokenNode* node) {
  return node != nullptr && node->kind() == kTokenSentenceEnd && node->token() != nullptr &&
         !node->token()->isLineBreak();
}

}  // namespace

EngineResult EngineSession::learnText(uint32_t flags, LearningCallback callback,
                                      void* callbackData) {
  // The flags and the count are recorded before the core is checked, so a call that fails for want
  // of a core still counts.
  lastLearnFlags_ = flags;
  ++learnTextCount_;
  if (engineCore_ == nullptr) return kResultMissingObject;
  // Either word flag takes precedence over learning the whole text. The callback is not called on
  // this route, because learnWordAtCursor reports no progress.
  if ((flags & (kLearnWordAtCursor | kLearnWordBeforeCursor)) != 0) {
    return learnWordAtCursor(flags);
  }
  if (composition_.hasAmbiguousFlag() != 0) changeAmbiguity(0x4);
  return learnTokens(inputList_, context_, nullptr, flags, callback, callbackData);
}

// Finds a first and a last node in the context and lets learnTokensUpTo learn everything between
// them. If both flags are set, kLearnWordBeforeCursor wins. Finding nothing to learn counts as
// success; errors come from a missing object, the context refresh or the core.
EngineResult EngineSession::learnWordAtCursor(uint32_t flags) {
  if (context_ == nullptr || engineCore_ == nullptr) return kResultNoManager;
  TokenNode* start = nullptr;
  TokenNode* end = nullptr;
  if ((flags & kLearnWordBeforeCursor) != 0) {
    const EngineResult refreshed = refreshContext();
    if (refreshed != kResultSuccess) return refreshed;
    const TextPosition& cursor = context_->cursorWord();
    TokenNode* node = cursor.node;
    if (node == nullptr) return kResultSuccess;
    const uint8_t kind = node->kind();
    // Of the nodes that carry a state, only those marked kWordStateLeft go on. A word or emoji is
    // then itself the last node, while a separator makes the node before it the last one.
    if (node->state() != kWordStateNone) {
      if (node->state() != kWordStateLeft) return kResultSuccess;
      if (kind == kTokenWord || kind == kTokenEmoji) {
        end = node;
      } else if (kind == kTokenSpace || kind == kTokenSentenceEnd || kind == kTokenPunctuation ||
                 kind == kTokenBoundary) {
        end = node->previous();
      } else {
        return kResultSuccess;
      }
    } else {
      // With the cursor exactly one unit into a node, the node before it has just been finished:
      // in "cat " with the cursor at the end, the space is the node and "cat" is the last node to
      // learn. Japanese runs are exempt from this test and from needing a node before them.
      if (cursor.offsetInToken != 1 && kind != kTokenJapaneseRun) return kResultSuccess;
      end = node->previous();
      if (end == nullptr && kind != kTokenJapaneseRun) return kResultSuccess;
      // This comes before the test of the kind below, so the intents also get nodes for which no
      // word is learned afterwards.
      if (intentsEnabled_ == 1) engineCore_->learnForIntentsB(node, 0);
      if (kind == kTokenCjkRun || kind == kTokenJapaneseRun) {
        return learnTokensUpTo(node, end != nullptr ? end : node);
      }
      if (kind != kTokenSpace && kind != kTokenSentenceEnd) return kResultSuccess;
    }
    // Steps over a closing mark to reach the word: with "cat." before the space, the last node
    // moves from the mark to "cat". A line break is not stepped over. If the mark is the first
    // node, nothing is left and the next check returns.
    if (isSentenceEndOtherThanLineBreak(end)) end = end->previous();
    if (end == nullptr) return kResultSuccess;
    start = context_->findEditableWordStart(end);
  } else if ((flags & kLearnWordAtCursor) != 0) {
    // Option 1 holds only while the context is refreshed. The old value goes back before the
    // result is checked, so a failed refresh leaves the option as it was.
    const uint32_t option = context_->exchangeOption(1);
    context_->reset();
    const EngineResult refreshed = refreshContext();
    context_->exchangeOption(option);
    if (refreshed != kResultSuccess) return refreshed;
    const TextPosition& cursor = context_->cursorWord();
    TokenNode* node = cursor.node;
    if (node == nullptr) return kResultSuccess;
    const bool atEnd = cursor.offsetInToken >= node->length();
    // Behind a space or on a line break, the word meant is the one that follows. If no node
    // follows, start stays null and the call ends with success.
    if ((node->kind() == kTokenSpace && atEnd) ||
        (node->kind() == kTokenSentenceEnd && !isSentenceEndOtherThanLineBreak(node))) {
      start = node->next();
      end = start != nullptr ? context_->findEditableWordEnd(start) : nullptr;
    } else if (node->kind() == kTokenSentenceEnd) {
      // The closing mark is itself the last node, so it is learned together with the word in front
      // of it.
      end = node;
      start = context_->findEditableWordStart(node);
    } else {
      start = context_->findEditableWordStart(node);
      end = context_->findEditableWordEnd(node);
    }
  } else {
    return kResultSuccess;
  }
  if (start == nullptr) return kResultSuccess;
  return learnTokensUpTo(start, end);
}

// Rebuilds the context over one stretch of text after another and hands each to the core. The
// list's cursor is moved to the start on the way, and a run that gets past the first checks leaves
// the context reset, so callers must not rely on either position afterwards.
EngineResult EngineSession::learnTokens(InputTokenList* list, TextContext* context,
                                        const char16_t* language, uint32_t flags,
                                        LearningCallback callback, void* callbackData) {
  // This test precedes the flags, so with an empty list even kLearnEndOnly sends nothing to the
  // core.
  if (list == nullptr || context == nullptr || list->isEmpty()) return kResultSuccess;
  if (engineCore_ == nullptr) return kResultMissingObject;
  // A call without a node brings no tokens and only tells the core that learning ends here. The
  // flags decide whether it is sent alone, before the text or after it.
  auto endLearning = [&]() {
    return engineCore_->learnCommittedTokens(nullptr, nullptr, 0, 0, kLearnSourceSession);
  };
  if ((flags & kLearnEndOnly) != 0) {
    endLearning();
    return kResultSuccess;
  }
  if ((flags & kLearnEndBefore) != 0) endLearning();
  if (language == nullptr) language = activeLanguageCode();

  LearningProgress progress{list->textLength(), 0, {0, 0}};
  EngineResult result = kResultSuccess;
  // The position is stored even without a callback. Any answer but success becomes the result,
  // which stops the loop below; a success leaves the result alone.
  auto report = [&](uint64_t position) {
    progress.position = position;
    if (callback == nullptr) return;
    const EngineResult answer = callback(&progress, callbackData);
    if (answer != kResultSuccess) result = answer;
  };
  // The range must be set before rebuild, which fills the context from it. The option is restored
  // before the result is looked at, so both ways out leave it unchanged.
  auto learnRange = [&](const TextPosition& from, const TextPosition& to) {
    const uint32_t option = context->exchangeOption(1);
    context->setRangeStart(from);
    context->setRangeEnd(to);
    EngineResult built = context->rebuild(language, false);
    context->exchangeOption(option);
    if (built != kResultSuccess) return built;
    return engineCore_->learnCommittedTokens(context->firstNode(), nullptr, 0, 0,
                                             kLearnSourceSession);
  };

  EngineResult moved = list->moveCursorToStart();
  TextPosition start;
  if (moved == kResultSuccess) moved = context->describeCurrentToken(&start);
  if (moved != kResultSuccess) return moved;
  // A list of one token needs no search for lines. Only a word is learned; any other kind is just
  // reported as done, with the full length as position.
  if (list->count() == 1) {
    if (list->firstNode()->kind() == kTokenWord) {
      TextPosition end;
      list->moveCursorTo(list->textLength());
      context->describeCurrentToken(&end);
      result = learnRange(start, end);
    }
    if (result == kResultSuccess) report(progress.total);
  } else {
    const LineLimits window{UINT64_MAX, 0, learnWindow_};
    // No real position has this value, so the first report, position 1 for a start at 0, goes
    // through.
    uint64_t reported = UINT64_MAX;
    while (result == kResultSuccess) {
      TextPosition end;
      // Failing to find more lines ends the walk but is not an error: result stays a success, and
      // the closing steps after the loop still run.
      if (context->findLinesForward(start, window, &end) != kResultSuccess) break;
      // An end that does not pass the start means the text is used up; without this test the loop
      // would never finish. With 120 units in one stretch, the first round learns 0 to 120 and
      // reports 1, the second finds no progress, reports 121 and stops.
      const bool last = end.offset + end.offsetInToken <= start.offset + start.offsetInToken;
      if (!last) {
        result = learnRange(start, end);
        // Leaves the loop instead of returning, so that kLearnEndAfter and the context reset are
        // still carried out.
        if (result != kResultSuccess) break;
      }
      const uint64_t position = start.offset + start.offsetInToken + 1;
      if (position != reported) {
        reported = position;
        report(position);
      }
      if (last) break;
      start = end;
    }
  }
  if ((flags & kLearnEndAfter) != 0) endLearning();
  context->reset();
  return result;
}

// Null stands for a missing core as well as for a failed query; learnTokens passes it on to
// rebuild as it is.
const char16_t* EngineSession::activeLanguageCode() {
  const char16_t* code = nullptr;
  if (engineCore_ == nullptr || engineCore_->getActiveLanguageCode(&code) != kResultSuccess)
    return nullptr;
  return code;
}

// Lends the session's own tokenizer and locale registry to the scanner, so that outside text is
// split with the same objects as typed text.
EngineResult EngineSession::prepareTextScanner(TextScanner* scanner) {
  if (scanner == nullptr) return kResultMissingObject;
  scanner->inputTokenList().setTokenizer(tokenizer_);
  scanner->textContext().setLocaleRegistry(localeRegistry_);
  scanner->reset();
  return kResultSuccess;
}

// Expects a scanner that already holds its text. The result is that of the learning call itself;
// the answers to the end calls around it are dropped.
EngineResult EngineSession::learnTextWithScanner(TextScanner* scanner, const char16_t* language,
                                                 uint32_t flags, CountedWordList* words,
                                                 uint32_t source) {
  const EngineResult ready = checkReady();
  if (ready != kResultSuccess) return ready;
  if (scanner == nullptr) return kResultMissingObject;
  // If both mode flags are set, kLearnModeTwo wins.
  const uint32_t mode = (flags & kLearnModeTwo) != 0    ? kLearnModeSecond
                        : (flags & kLearnModeFour) != 0 ? kLearnModeFourth
                                                        : kLearnModeDefault;
  if ((flags & kLearnEndOnly) != 0) {
    engineCore_->learnCommittedTokens(nullptr, nullptr, mode, 0, source);
    return kResultSuccess;
  }
  TextContext& context = scanner->textContext();
  EngineResult result = scanner->markWholeText();
  if (result == kResultSuccess) result = context.rebuild(language, false);
  if (result != kResultSuccess) return result;
  // Sent only once the rebuild has succeeded, so a text that cannot be prepared causes no call to
  // the core.
  if ((flags & kLearnEndBefore) != 0) {
    engineCore_->learnCommittedTokens(nullptr, nullptr, mode, 0, source);
  }
  result = engineCore_->learnCommittedTokens(context.firstNode(), words, mode, 0, source);
  if ((flags & kLearnEndAfter) != 0) {
    engineCore_->learnCommittedTokens(nullptr, nullptr, mode, 0, source);
  }
  return result;
}

// Prepares the text just as learnTextWithScanner does, but only looks up WordIds for its words and
// learns nothing.
EngineResult EngineSession::applyToScannedTokens(TextScanner* scanner, const char16_t* language,
                                                 uint32_t value) {
  const EngineResult ready = checkReady();
  if (ready != kResultSuccess) return ready;
  if (scanner == nullptr) return kResultMissingObject;
  TextContext& context = scanner->textContext();
  EngineResult result = scanner->markWholeText();
  if (result == kResultSuccess) result = context.rebuild(language, false);
  if (result != kResultSuccess) return result;
  return handleScannedTokens(context.firstNode(), context.lastNode(), value);
}

// Walks backwards and includes both ends. A word the core does not know is passed over, while any
// other failure stops the walk with the earlier nodes unvisited. lookupNodeWordId asks about a
// word token only when value is 2.
EngineResult EngineSession::handleScannedTokens(TokenNode* first, TokenNode* last, uint32_t value) {
  for (TokenNode* n = last; n != nullptr; n = n->previous()) {
    if (n->kind() == kTokenWord && n->token() != nullptr && n->token()->wordId() == 0) {
      const EngineResult looked = lookupNodeWordId(n, value);
      if (looked != kResultSuccess && looked != kResultNotFound) return looked;
    }
    if (n == first) break;
  }
  return kResultSuccess;
}

EngineResult EngineSession::addUserWordsFromText(const char16_t* text, uint64_t length) {
  if (text == nullptr || length == 0) return kResultEmptyText;
  if (engineCore_ == nullptr) return kResultMissingObject;
  EngineResult result = kResultSuccess;
  char16_t word[kUserWordUnits + 1] = {};
  size_t units = 0;
  // Closes the collected units with a zero, adds them, and sets units back to 0 so that the next
  // word starts at the front of the buffer. Each call overwrites result, so the method returns the
  // answer to the latest word.
  auto addWord = [&]() {
    word[units] = 0;
    WordId id = 0;
    result = engineCore_->addUserWordChecked(word, &id, kUserWordOption);
    units = 0;
  };
  for (uint64_t i = 0; i < length; ++i) {
    const char16_t c = text[i];
    const CharClassMask cls = unicodeCharClass(c);
    // Any run of spaces and line breaks separates words: "ab  cd" adds two, because the second
    // space finds units at 0. Punctuation is not a separator and stays in the word.
    if ((cls & (kCharClassSpace | kCharClassLineBreak)) != 0) {
      if (units != 0) addWord();
      continue;
    }
    word[units++] = c;
    // A word this long is no word: the walk ends with the words before it.
    if (units == kUserWordUnits) return result;
  }
  if (units != 0) addWord();
  return result;
}

// Learns every node touched by the composition, both ends included. It refuses while the ambiguous
// flag is set. At the first failure it stops, and the words before that have already been handed
// to the core.
EngineResult EngineSession::learnInputSequenceWords() {
  if (composition_.hasAmbiguousFlag() != 0) return kResultNotInitialised;
  if (engineCore_ == nullptr || context_ == nullptr) return kResultMissingObject;
  const EngineResult refreshed = refreshContext();
  if (refreshed != kResultSuccess) return refreshed;
  TextPosition first;
  TextPosition last;
  const uint64_t start = composition_.start();
  context_->locateOffset(start, &first);
  context_->locateOffset(start + composition_.length(), &last);
  for (TokenNode* n = first.node; n != nullptr; n = n->next()) {
    if (n->token() == nullptr) return kResultMissingObject;
    const EngineResult learned = engineCore_->learnCommittedWord(n);
    if (learned != kResultSuccess) return learned;
    if (n == last.node) break;
  }
  return kResultSuccess;
}
