/*
 * Carries out the user dictionary commands: paged listings, adding, deleting and finding words,
 * reading a word's text, export and import, and the dictionary's capacity and state.
 * userWordCommand checks that session and core exist, then casts the two raw arguments to what the
 * opcode expects. Words are added and deleted through the session, while listings, lookups and
 * settings go to the core. A listing is opened, read page by page and closed; its cursor belongs
 * to the framework's UserWordCursors, which must still know it when a page is read or the listing
 * closed.
 */
#include "engine/command/UserWordCommands.h"

#include <algorithm>
#include <string>

#include "engine/base/WideString.h"
#include "engine/base/WordId.h"
#include "engine/command/CommandTable.h"
#include "engine/command/EngineFramework.h"
#include "engine/core/CoreResults.h"

namespace {

// A user-dictionary id whose entry index has either of these bits set names no word of the
// user's own list.
constexpr WordId kNonListIndexBits = 0x800000 | 0x400000;

CommandStatus reasonOf(EngineResult result) {
  return statusFromResult(kCommandModuleUserWords, result);
}

// The size is asked for before a cursor is opened, so a failing core leaves no cursor behind. The
// kind is stored unchecked; an unknown one is refused when a page is read.
CommandStatus openListing(EngineInterface* core, UserWordCursors* cursors, const uint32_t* kind,
                          ZOMUserWordListOpen* out) {
  if (kind == nullptr || out == nullptr) return kStatusNullArgument;
  uint32_t count = 0;
  uint32_t limit = 0;
  if (const EngineResult result = core->getUserDictionarySize(&count, &limit);
      result != kResultSuccess)
    return reasonOf(result);
  UserWordListing* cursor = cursors->open();
  if (cursor == nullptr) return kStatusUserWordNoMemory;
  cursor->kind = *kind;
  // The total is fixed here, and later pages are measured against it rather than against the
  // dictionary's current size.
  cursor->total = count;
  out->cursor = cursor;
  out->total = count;
  return kCommandSuccess;
}

// The first and last index of a page, walking backward for kinds 2 and 5.
CommandStatus pageBounds(const UserWordListing& cursor, uint64_t start, uint64_t size,
                         uint64_t* first, uint64_t* last) {
  const uint64_t total = cursor.total;
  // Must come first: total is unsigned, so total - 1 would wrap for an empty list and let any
  // start through.
  if (total == 0) return kStatusNoUserWords;
  if (start > total - 1) return kStatusUserWordBadArgument;
  // An empty page would end before it starts.
  if (size == 0) return kStatusUserWordBadArgument;
  // Sizes are compared with what remains instead of adding start and size, which could overflow.
  // Forward, with total 10, start 8 and size 5, remaining is 2 and the page runs from 8 to 9.
  const uint64_t remaining = total - start;
  switch (cursor.kind) {
    case kUserWordsByTextForward:
    case kUserWordsByIdForward:
      *first = start;
      *last = start + std::min(size, remaining) - 1;
      return kCommandSuccess;
    // Here start counts from the end. With total 10, start 0 and size 3 the page runs from 9 down
    // to 7; with start 8 and size 5 it runs from 1 down to 0, the test keeping the subtraction
    // from wrapping.
    case kUserWordsByTextBackward:
    case kUserWordsByIdBackward:
      *first = remaining - 1;
      *last = remaining < size ? 0 : remaining - size;
      return kCommandSuccess;
    default:
      return kStatusUnknownListingKind;
  }
}

CommandStatus readPage(EngineInterface* core, const UserWordCursors& cursors,
                       const ZOMUserWordPageRequest* request, ZOMUserWordPage* page) {
  if (request == nullptr || page == nullptr || request->cursor == nullptr)
    return kStatusNullArgument;
  // The pointer comes from the caller, so it is looked up among the open cursors before its fields
  // are read.
  if (!cursors.isLive(request->cursor)) return kStatusUserWordBadArgument;
  UserWordListing* cursor = request->cursor;
  // The old page goes before the new request is judged, so it is given up even if this call then
  // fails. The cleared page keeps the caller from seeing old entries.
  UserWordCursors::releasePage(cursor);
  *page = {};
  // A cursor whose handle is 0 has nothing to compare, so the stale test is skipped.
  if (cursor->handle != 0) {
    uint8_t stale = 0;
    if (const EngineResult result = core->hasUserWords(cursor, &stale); result != kResultSuccess)
      return reasonOf(result);
    if (stale != 0) return kStatusListingStale;
  }
  uint64_t first = 0;
  uint64_t last = 0;
  if (const CommandStatus status =
          pageBounds(*cursor, request->start, request->pageSize, &first, &last);
      status != kCommandSuccess)
    return status;
  uint64_t count = 0;
  uint64_t extra = 0;
  // The core gets addresses inside the cursor for the pointers and the buffer, so the page's
  // memory stays with the cursor and not with the caller.
  UserWordPageRequest pageRequest{cursor,          first,  last,  &cursor->pointers,
                                  &cursor->buffer, &count, &extra};
  const bool byText =
      cursor->kind == kUserWordsByTextForward || cursor->kind == kUserWordsByTextBackward;
  const EngineResult result =
      byText ? core->findUserWordsByText(&pageRequest) : core->findUserWordsById(&pageRequest);
  if (result != kResultSuccess) return reasonOf(result);
  // Hands out the cursor's own pointer. The caller must be done with these entries before reading
  // another page or closing the listing.
  page->entries = cursor->pointers;
  page->count = count + extra;
  return kCommandSuccess;
}

CommandStatus closeListing(EngineInterface* core, UserWordCursors* cursors,
                           UserWordListing* cursor) {
  if (cursor == nullptr) return kStatusNullArgument;
  if (!cursors->isLive(cursor)) return kStatusUserWordBadArgument;
  EngineResult result = kResultSuccess;
  // The result is held back so that the cursor is closed even when this call fails; the caller
  // still gets the failure, but must not use the cursor again.
  if (cursor->handle != 0) result = core->selectUserWordRange(cursor);
  cursors->close(cursor);
  return reasonOf(result);
}

CommandStatus addWords(SessionOperations* session, const ZOMUserWordTexts* texts) {
  if (texts == nullptr) return kStatusNullArgument;
  if (texts->count == 0 || texts->words == nullptr) return kStatusUserWordBadArgument;
  bool someKnown = false;
  // Words are added one by one and nothing is undone: if the third is null or refused, the first
  // two stay in the dictionary.
  for (uint64_t i = 0; i < texts->count; ++i) {
    if (texts->words[i] == nullptr) return kStatusUserWordBadArgument;
    WordId id = 0;
    const EngineResult result = session->addUserWord(texts->words[i], &id);
    // A known word does not stop the loop. The rest are still added, and the caller learns of it
    // from the final status.
    if (result == kResultWordKnown) {
      someKnown = true;
    } else if (result != kResultSuccess) {
      return reasonOf(result);
    }
  }
  return someKnown ? kStatusSomeWordsKnown : kCommandSuccess;
}

CommandStatus deleteWords(SessionOperations* session, const ZOMUserWordDeletion* request) {
  if (request == nullptr) return kStatusNullArgument;
  // Mode 1 deletes by text, 2 by id and 3 everything, the last only if allWords is exactly 1.
  // Another mode, or a count of 0 with a list present, succeeds without deleting.
  switch (request->mode) {
    case 1:
      if (request->words == nullptr) return kStatusUserWordBadArgument;
      for (uint64_t i = 0; i < request->count; ++i) {
        if (request->words[i] == nullptr) return kStatusUserWordBadArgument;
        WordId id = 0;
        // The first failure ends the loop, so words before it are already gone, and a word that
        // cannot be deleted shields those after it.
        if (const EngineResult result = session->deleteUserWord(request->words[i], &id);
            result != kResultSuccess)
          return reasonOf(result);
      }
      return kCommandSuccess;
    case 2:
      if (request->ids == nullptr) return kStatusUserWordBadArgument;
      for (uint64_t i = 0; i < request->count; ++i) {
        if (const EngineResult result = session->deleteUserWordById(request->ids[i]);
            result != kResultSuccess)
          return reasonOf(result);
      }
      return kCommandSuccess;
    case 3:
      return request->allWords == 1 ? reasonOf(session->removeUserWords(1)) : kCommandSuccess;
    default:
      return kCommandSuccess;
  }
}

// Both tests are needed: wordIdIsNone looks at the id as a whole, the mask at its index. An id
// with 0x400000 set is refused even if the first test passes.
bool isPlainUserWordId(WordId id) { return wordIdIsNone(id) && (id & kNonListIndexBits) == 0; }

CommandStatus findWord(EngineInterface* core, ZOMUserWordLookup* lookup) {
  if (lookup == nullptr) return kStatusNullArgument;
  if (lookup->text == nullptr) return kStatusUserWordBadArgument;
  WideString text;
  if (!text.assign(lookup->text, std::char_traits<char16_t>::length(lookup->text)))
    return kStatusUserWordNoMemory;
  WordId id = 0;
  if (const EngineResult result = core->lookupWordIdFromText(&id, &text, 0);
      result != kResultSuccess)
    return reasonOf(result);
  // The core may find an id that is not in the user's list. It is refused before lookup->wordId is
  // written, so the caller's field changes only on success.
  if (!isPlainUserWordId(id)) return kStatusNotAUserWord;
  lookup->wordId = id;
  return kCommandSuccess;
}

CommandStatus wordText(EngineInterface* core, WordId id, ZOMUserWordText* out) {
  if (out == nullptr) return kStatusNullArgument;
  if (out->buffer == nullptr || out->capacity == 0 || !wordIdIsNone(id))
    return kStatusUserWordBadArgument;
  WideString text;
  if (const EngineResult result = core->getWordText(&text, id); result != kResultSuccess)
    return reasonOf(result);
  // One more for the NUL: a word of 5 units needs 6. With a capacity of 5 the buffer is left alone
  // and capacity becomes 6, so the caller can allocate and ask again.
  const uint64_t needed = static_cast<uint64_t>(text.length()) + 1;
  if (out->capacity < needed) {
    out->capacity = needed;
    return kStatusUserWordBufferTooSmall;
  }
  std::copy_n(text.data(), text.length(), out->buffer);
  out->buffer[text.length()] = 0;
  return kCommandSuccess;
}

CommandStatus getState(EngineInterface* core, ZOMUserDictionaryState* state) {
  if (state == nullptr) return kStatusNullArgument;
  uint32_t count = 0;
  uint32_t limit = 0;
  uint32_t enabled = 0;
  EngineResult result = core->getUserDictionarySize(&count, &limit);
  // Asked only if the size was read, and the state is written only when both calls succeed, so a
  // failure leaves the caller's structure as it was.
  if (result == kResultSuccess) result = core->getUserDictionaryEnabled(&enabled);
  if (result != kResultSuccess) return reasonOf(result);
  *state = {limit, enabled};
  return kCommandSuccess;
}

// The capacity first, so that the state applies to the trimmed dictionary; a refused capacity
// leaves the state as it was.
CommandStatus setState(EngineInterface* core, const ZOMUserDictionaryState* state) {
  if (state == nullptr) return kStatusNullArgument;
  // Clamped rather than cut off: 0x100000005 becomes UINT32_MAX, where a plain cast would give a
  // capacity of 5 and could trim the dictionary.
  const auto capacity = static_cast<uint32_t>(std::min<uint64_t>(state->capacity, UINT32_MAX));
  if (const EngineResult result = core->setUserDictionaryCapacity(capacity, 1);
      result != kResultSuccess)
    return reasonOf(result);
  return reasonOf(core->setUserDictionaryEnabled(static_cast<uint32_t>(state->state)));
}

CommandStatus transferWords(EngineInterface* core, uint32_t opcode, const char* path,
                            uintptr_t value) {
  if (path == nullptr) return kStatusNullArgument;
  // Export and import both insist on the value 1 and refuse others before the core touches the
  // path.
  if (value != 1) return kStatusUserWordBadArgument;
  return reasonOf(opcode == kOpExportUserWords ? core->exportUserWords(path)
                                               : core->importUserWords(path));
}

}  // namespace

CommandStatus userWordCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                              uintptr_t second) {
  SessionOperations* session = framework->session();
  EngineInterface* core = framework->engineCore();
  // Checked for all opcodes, including those that use only one of the two objects.
  if (session == nullptr || core == nullptr) return reasonOf(kResultMissingObject);
  switch (opcode) {
    case kOpOpenUserWordList:
      return openListing(core, &framework->userWordCursors(),
                         commandArgument<const uint32_t>(first),
                         commandArgument<ZOMUserWordListOpen>(second));
    case kOpReadUserWordList:
      return readPage(core, framework->userWordCursors(),
                      commandArgument<const ZOMUserWordPageRequest>(first),
                      commandArgument<ZOMUserWordPage>(second));
    case kOpCloseUserWordList:
      return closeListing(core, &framework->userWordCursors(),
                          commandArgument<UserWordListing>(first));
    case kOpGetUserWordCount: {
      auto* out = commandArgument<ZOMUserWordCount>(first);
      if (out == nullptr) return kStatusNullArgument;
      uint32_t count = 0;
      uint32_t limit = 0;
      if (const EngineResult result = core->getUserDictionarySize(&count, &limit);
          result != kResultSuccess)
        return reasonOf(result);
      *out = {0, count};
      return kCommandSuccess;
    }
    case kOpAddUserWords:
      return addWords(session, commandArgument<const ZOMUserWordTexts>(first));
    case kOpDeleteUserWords:
      return deleteWords(session, commandArgument<const ZOMUserWordDeletion>(first));
    case kOpClearUserWords:
      // Passes 0, where deletion mode 3 passes 1 to the same session call.
      return reasonOf(session->removeUserWords(0));
    case kOpFindUserWord:
      return findWord(core, commandArgument<ZOMUserWordLookup>(first));
    case kOpGetUserWordText:
      // Here first is the word id itself and not an address, so it is narrowed instead of being
      // cast to a pointer.
      return wordText(core, static_cast<WordId>(first), commandArgument<ZOMUserWordText>(second));
    case kOpExportUserWords:
    case kOpImportUserWords:
      return transferWords(core, opcode, commandArgument<const char>(first), second);
    case kOpGetUserDictionaryState:
      return getState(core, commandArgument<ZOMUserDictionaryState>(first));
    case kOpSetUserDictionaryState:
      return setState(core, commandArgument<const ZOMUserDictionaryState>(first));
    case kOpLearnWordPair: {
      const auto* previous = commandArgument<const char16_t>(first);
      const auto* next = commandArgument<const char16_t>(second);
      if (previous == nullptr || next == nullptr) return kStatusNullArgument;
      // Failures of this command carry the word pair module's group, unlike the others, which go
      // through reasonOf.
      return statusFromResult(kCommandModuleWordPairs, session->learnWordPair(previous, next));
    }
    default:
      return reasonOf(kResultNoHandler);
  }
}
