// Three candidate helpers around the cursor: candidates for the word before a typed space,
// punctuation marks with the spacing their locale wants, and the text that replaces the word
// around the cursor by a chosen entry.
#include <algorithm>
#include <memory>

#include "EngineAllocation.h"
#include "UnicodeCase.h"
#include "engine/core/CandidateRequest.h"
#include "input/TextContext.h"
#include "input/session/EngineSession.h"

namespace {

constexpr uint32_t kRequestBeforeSpace = 0x40;
constexpr uint32_t kRequestNoRetype = 0x100;
constexpr uint32_t kLocaleSpaceBefore = 0x10;
constexpr uint32_t kLocaleSpaceAfter = 0x20;
constexpr EngineResult kResultReplacementTooLong = 67;

// A word bound's offset in the context's text (the walks move offset itself).
uint64_t positionOf(const TextPosition& position) { return position.offset; }

// The context's text from offset from up to offset to.
WideString contextText(const TextContext& context, uint64_t from, uint64_t to) {
  // Offsets count units from the context's first token, and to is exclusive: with the tokens "ab",
  // " " and "cd", from 1 to 4 yields "b c".
  WideString text;
  uint64_t offset = 0;
  for (const TokenNode* n = context.firstNode(); n != nullptr && offset < to; n = n->next()) {
    const size_t length = n->length();
    for (size_t i = 0; i < length && offset < to; ++i, ++offset) {
      if (offset >= from) text.append(n->token()->textData()[i]);
    }
  }
  return text;
}

}  // namespace

// Treats a single character after a space as the continuation of the word before that space. For
// "hel l" with the cursor at 5, pendingCursorOffset_ is 1 + 1 = 2, so the cursor goes to 3, the l
// is typed there, candidates are built for "hell", and then the typed l and the cursor move are
// undone.
EngineResult EngineSession::buildCandidatesBeforeSpace(CandidateRequest* request) {
  if (request == nullptr || request->candidates == nullptr) return kResultBadArgument;
  if ((request->flags & kRequestBeforeSpace) == 0) return kResultFalse;
  if (inputList_ == nullptr) return kResultNoManager;
  TokenNode* current = inputList_->current();
  if (current == nullptr) return kResultSuccess;
  const TokenNode* before = current->previous();
  pendingCursorOffset_ = inputList_->offsetInToken() + (before != nullptr ? before->length() : 0);
  const char16_t c = current->length() == 1 ? current->token()->unitAt(0) : 0;
  if (before == nullptr || before->kind() != kTokenSpace || c == 0) return kResultSuccess;

  // Copied before the cursor moves, because moving, typing and deleting can change composition_.
  InputSequence kept;
  if (!kept.copyFrom(composition_)) return kResultOutOfMemory;
  const uint64_t cursor = inputList_->cursor();
  const bool retype = (request->flags & kRequestNoRetype) == 0;
  EngineResult result = setCursorPosition(cursor - std::min(pendingCursorOffset_, cursor));
  if (result == kResultSuccess && retype) result = typeAmbiguousCharacter(c);
  if (result == kResultSuccess) {
    result = buildCandidates(request);
    // Runs whatever buildCandidates returned, since the character is in the text by then. If
    // typing it failed, this block is skipped and nothing is deleted.
    if (retype) deleteBefore(1);
  }
  // Whatever failed, the cursor and the typed sequence come back as they were.
  setCursorPosition(cursor);
  composition_.copyFrom(kept);
  // The context was built for the temporary cursor and must not be reused for the restored one.
  resetContextCursor();
  return result;
}

// Builds one entry per requested character: prefix, optional space, the character, optional space,
// and the number of units to delete before the cursor. The character's locale properties decide
// about both spaces. A language the registry does not know gives success and no entries.
EngineResult EngineSession::buildPunctuationCandidates(PunctuationRequest* request) {
  if (request == nullptr || request->candidates == nullptr) return kResultBadArgument;
  if (inputList_ == nullptr) return kResultNoManager;
  const uint32_t flags = request->flags;
  TokenNode* reference = inputList_->current();
  if ((flags & kPunctuationReplacesBefore) != 0) {
    if (inputList_->cursor() == 0) return kResultNotInitialised;
    // The character about to be replaced must not influence the spacing, so the token before it is
    // examined instead.
    reference = reference != nullptr ? reference->previous() : nullptr;
  }
  const Token* token = reference != nullptr ? reference->token() : nullptr;
  const bool isSpace = token != nullptr && reference->kind() == kTokenSpace;
  const bool singleSpace = isSpace && token->textLength() == 1 && token->unitAt(0) == u' ';
  const bool otherSpace = isSpace && !singleSpace;
  // In effect this says that the lone space may be removed: where it applies, that space is added
  // to deleteBefore. Longer runs and other space characters stay in the text.
  const bool spaceBeforeAllowed = (flags & kPunctuationNoSpaceBefore) == 0 && singleSpace;
  const char16_t* tag = localeLanguageTag();
  if (localeRegistry_ == nullptr || localeRegistry_->findByLanguageTag(tag) == nullptr) {
    return kResultSuccess;
  }

  WideString prefix;
  bool prefixEndsInPunctuation = false;
  if ((flags & kPunctuationWithPrefix) != 0 && reference != nullptr && !otherSpace) {
    const TokenNode* previous = reference->previous();
    if (spaceBeforeAllowed) {
      if (previous != nullptr && previous->token() != nullptr &&
          (previous->kind() == kTokenWord || previous->kind() == kTokenPunctuation)) {
        prefix.assign(previous->token()->text());
        prefixEndsInPunctuation = previous->kind() == kTokenPunctuation;
      }
    } else {
      const uint64_t start = composition_.start();
      uint64_t units = inputList_->cursor() > start ? inputList_->cursor() - start : 0;
      units = std::min<uint64_t>(units, composition_.length());
      // The unit being replaced must not come back as part of the prefix.
      if ((flags & kPunctuationReplacesBefore) != 0 && units != 0) --units;
      prefix.assign(composition_.text().data(), units);
    }
  }

  for (size_t i = 0; i < request->characters.length(); ++i) {
    const char16_t k = request->characters.data()[i];
    // Held by unique_ptr so that the early returns free it; release hands it over once it is
    // complete. Entries pushed before a failure stay in the list.
    std::unique_ptr<ExtendedSuggestionEntry> entry(createEngineObject<ExtendedSuggestionEntry>());
    if (entry == nullptr || !entry->text.assign(prefix)) return kResultOutOfMemory;
    entry->kind = kSuggestionExtended;
    entry->inputFlags = flags;
    entry->commonPrefix = prefix.length();
    entry->deleteBefore = (flags & kPunctuationReplacesBefore) != 0 ? 1 : 0;
    entry->deleteAfter = 0;
    const LocaleCharacterEntry* locale = localeRegistry_->findCharacterEntry(tag, k);
    bool ok = true;
    if (locale != nullptr && (locale->properties & kLocaleSpaceBefore) != 0) {
      if (!prefixEndsInPunctuation) {
        // A space already in the text counts as common prefix, a new one does not. For a ! that
        // wants a space before it, "mot " gives "mot !" with commonPrefix 4, and "mot" gives the
        // same text with commonPrefix 3.
        if (singleSpace && (flags & kPunctuationWithPrefix) != 0) {
          ok = entry->text.append(u' ');
          ++entry->commonPrefix;
        } else if (!isSpace) {
          ok = entry->text.append(u' ');
        }
      } else if (spaceBeforeAllowed) {
        ++entry->deleteBefore;
      }
    } else if (locale != nullptr && spaceBeforeAllowed) {
      // A mark that wants no space before it takes the existing one away: "word " and a comma give
      // "word," with one more unit in deleteBefore.
      ++entry->deleteBefore;
    }
    ok = ok && entry->text.append(k);
    if (ok && locale != nullptr && (locale->properties & kLocaleSpaceAfter) != 0) {
      ok = entry->text.append(u' ');
    }
    if (!ok) return kResultOutOfMemory;
    request->candidates->push_back(entry.release());
  }
  return kResultSuccess;
}

// Computes what to delete on each side of the cursor and what to insert there, leaving a matching
// start of the word in place. With "Helo" typed, the cursor after "Hel" and the entry "hello",
// deleteBefore falls from 3 to 0, deleteAfter is 1 and the buffer gets "lo ", so the text becomes
// "Hello ".
EngineResult EngineSession::buildReplacementText(ReplacementTextRequest* request) {
  if (request == nullptr || request->entry == nullptr || request->entry->text.data() == nullptr) {
    return kResultBadArgument;
  }
  const SuggestionEntry& entry = *request->entry;
  if (request->buffer != nullptr && request->capacity != 0) request->buffer[0] = 0;
  request->length = 0;
  request->deleteBefore = request->deleteAfter = 0;
  // Recorded ahead of the checks below, so currentWordId_ changes even when no replacement is
  // produced.
  if (entry.wordId != 0) currentWordId_ = static_cast<uint32_t>(entry.wordId);
  if (context_ == nullptr || !context_->hasCursorWord()) return kResultFalse;
  TextPosition start;
  TextPosition end;
  uint8_t atStart = 0;
  EngineResult result = context_->wordStart(&start, &atStart, false);
  if (result == kResultSuccess) result = context_->wordEnd(&end, false);
  if (result != kResultSuccess) return result;

  const size_t n = entry.text.length();
  // Adds room for the trailing space and the terminator. The capacity must exceed the sum: for an
  // entry of 5 units, 7 is refused and 8 accepted.
  const uint64_t needed = n + 2;
  if (request->buffer == nullptr || needed >= request->capacity) return kResultReplacementTooLong;
  char16_t* out = request->buffer;
  size_t written = 0;
  const uint64_t cursor = positionOf(context_->cursorWord());
  const uint64_t wordStart = positionOf(start);
  // Keeps wordEnd - cursor from wrapping around when the word ends before the cursor.
  const uint64_t wordEnd = std::max(positionOf(end), cursor);
  if (cursor <= wordStart) {
    std::copy(entry.text.data(), entry.text.data() + n, out);
    written = n;
  } else {
    request->deleteAfter = wordEnd - cursor;
    request->deleteBefore = cursor - wordStart;
    const WideString typed = contextText(*context_, wordStart, wordEnd);
    // Paired with resetCaseFolding below; a return added between the two would have to reset as
    // well.
    if (engineCore_ != nullptr) {
      engineCore_->selectCasingForWord(0, static_cast<WordId>(entry.wordId));
    }
    // The test works one way. A typed capital matches a lower-case entry unit and is kept, but a
    // typed p does not match P, so the entry's capital is written.
    auto matches = [](char16_t typedUnit, char16_t entryUnit) {
      return typedUnit == entryUnit || (unicodeToLowerChar(typedUnit) != typedUnit &&
                                        unicodeToLowerChar(typedUnit) == entryUnit);
    };
    size_t i = 0;
    const uint64_t beforeCursor = cursor - wordStart;
    // Units before the cursor can stay only as an unbroken run from the word's start. The first
    // mismatch ends the run, and the rest up to the cursor is deleted and written again.
    while (i < n && i < beforeCursor && i < typed.length() &&
           matches(typed.data()[i], entry.text.data()[i])) {
      --request->deleteBefore;
      ++i;
    }
    for (; i < n; ++i) {
      const bool same = i < typed.length() && matches(typed.data()[i], entry.text.data()[i]);
      out[written++] = same ? typed.data()[i] : entry.text.data()[i];
    }
    if (engineCore_ != nullptr) engineCore_->resetCaseFolding();
  }
  out[written++] = u' ';
  out[written] = 0;
  // The terminator is counted too: "lo " has 3 units and gives a length of 4.
  request->length = written + 1;
  return kResultSuccess;
}
