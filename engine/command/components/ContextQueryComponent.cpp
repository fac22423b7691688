/*
 * Answers queries about words and the text context by borrowing the session's core and TextContext
 * for one call. Token texts are copied into malloc'ed memory, so a later rebuild of the context
 * does not affect what the caller holds. listTokens also changes state: it moves the cursor, sets
 * the context's range and rebuilds its tokens. When the session, core or context is absent, the
 * answer is the mapped kResultMissingObject.
 */
#include "engine/command/components/ContextQueryComponent.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/api/ZOMEngine.h"
#include "engine/base/WideString.h"
#include "engine/command/KeyInputCommands.h"
#include "engine/core/WordQueryRecords.h"
#include "engine/input/TextContext.h"

namespace {

constexpr uint32_t kOriginStart = 0;
constexpr uint32_t kOriginEnd = 1;
constexpr uint32_t kOriginCursor = 2;

CommandStatus reasonOf(EngineResult result) {
  return statusFromResult(kCommandModuleContextQuery, result);
}

// A malloc'ed copy of length units and a terminator; null when memory runs out.
char16_t* copyText(const char16_t* text, size_t length) {
  auto* copy = static_cast<char16_t*>(std::malloc((length + 1) * sizeof(char16_t)));
  if (copy == nullptr) return nullptr;
  // text may be null when length is 0, as for a node without a token; the terminator is still
  // written, so the result is an empty string and not null.
  if (length != 0) std::copy_n(text, length, copy);
  copy[length] = 0;
  return copy;
}

// Moves the input cursor through the dispatcher and records where it landed; a move the
// dispatcher refuses records nothing.
EngineResult recordCursorAt(uint32_t origin, const TextContext& context, TextPosition* position) {
  // A refused move still counts as success: the listing goes on with the position as it was
  // constructed.
  if (ZOMEngine_Call(kOpSetCursorPosition, origin, 0) != 0) return kResultSuccess;
  return context.describeCurrentToken(position);
}

// Gives the context its previous option back however the listing ends.
class OptionScope {
 public:
  // exchangeOption returns the option it replaces, which the destructor puts back on every return
  // path. Copying is deleted because a second scope would restore the option twice.
  OptionScope(TextContext* context, uint32_t option)
      : context_(context), previous_(context->exchangeOption(option)) {}
  ~OptionScope() { context_->exchangeOption(previous_); }
  OptionScope(const OptionScope&) = delete;
  OptionScope& operator=(const OptionScope&) = delete;

 private:
  TextContext* context_;
  uint32_t previous_;
};

ZOMContextTokenList* copyTokens(const TextContext& context) {
  auto* list = static_cast<ZOMContextTokenList*>(std::calloc(1, sizeof(ZOMContextTokenList)));
  if (list == nullptr) return nullptr;
  const uint64_t count = context.count();
  // calloc has left the count 0 and the entries null, so an empty context gives a valid empty
  // list.
  if (count == 0) return list;
  list->entries = static_cast<ZOMContextToken*>(std::calloc(count, sizeof(ZOMContextToken)));
  if (list->entries == nullptr) {
    std::free(list);
    return nullptr;
  }
  // The count grows only once an entry is complete: if the third copy fails it is 2, and the
  // cleanup frees just those two texts. Testing it against count also keeps a longer node chain
  // inside the array.
  for (const TokenNode* node = context.firstNode(); node != nullptr && list->count < count;
       node = node->next()) {
    const Token* token = node->token();
    const size_t length = token != nullptr ? token->textLength() : 0;
    ZOMContextToken& entry = list->entries[list->count];
    entry.text = copyText(token != nullptr ? token->textData() : nullptr, length);
    if (entry.text == nullptr) {
      freeContextTokenList(list);
      return nullptr;
    }
    entry.length = length;
    entry.kind = token != nullptr ? token->kind() : 0;
    ++list->count;
  }
  return list;
}

}  // namespace

// Accepts null and partly built lists: only the first count texts are freed, then the array and
// the list itself.
void freeContextTokenList(ZOMContextTokenList* list) {
  if (list == nullptr) return;
  for (uint64_t i = 0; i < list->count; ++i) std::free(list->entries[i].text);
  std::free(list->entries);
  std::free(list);
}

CommandStatus ContextQueryComponent::lookupWordId(const char16_t* text, uint32_t* id) {
  if (text == nullptr || id == nullptr) return kStatusContextQueryBadArgument;
  EngineInterface* core = session_ != nullptr ? session_->core() : nullptr;
  if (core == nullptr) return reasonOf(kResultMissingObject);
  // text must end in a zero unit, since its length is found by scanning for one.
  WideString word;
  if (!word.assign(text, std::char_traits<char16_t>::length(text)))
    return kStatusContextQueryNoMemory;
  WordId found = 0;
  if (const EngineResult result = core->lookupWordIdFromText(&found, &word, 1);
      result != kResultSuccess)
    return reasonOf(result);
  *id = found;
  return kCommandSuccess;
}

// Turns the session's cursor offset into a context position and copies that node's token. out is
// written only after the copy succeeds; the caller then owns out->text.
CommandStatus ContextQueryComponent::currentTokenText(ZOMCurrentToken* out) {
  if (out == nullptr) return kStatusContextQueryBadArgument;
  SessionOperations* input = session_;
  TextContext* context = input != nullptr ? input->textContext() : nullptr;
  if (context == nullptr) return reasonOf(kResultMissingObject);
  uint64_t cursor = 0;
  input->getCursorPosition(&cursor);
  TextPosition position;
  if (const EngineResult result = context->locateOffset(cursor, &position);
      result != kResultSuccess)
    return reasonOf(result);
  const Token* token = position.node != nullptr ? position.node->token() : nullptr;
  const size_t length = token != nullptr ? token->textLength() : 0;
  char16_t* text = copyText(token != nullptr ? token->textData() : nullptr, length);
  if (text == nullptr) return kStatusContextQueryNoMemory;
  out->text = text;
  out->kind = token != nullptr ? token->kind() : 0;
  return kCommandSuccess;
}

// Records the positions of the end, the start and the cursor, rebuilds the context between the
// first two, then copies the tokens. *out is written only when all of this succeeds, and the
// caller releases the list with freeContextTokenList.
CommandStatus ContextQueryComponent::listTokens(ZOMContextTokenList** out) {
  if (out == nullptr) return kStatusContextQueryBadArgument;
  SessionOperations* input = session_;
  TextContext* context = input != nullptr ? input->textContext() : nullptr;
  if (context == nullptr) return reasonOf(kResultMissingObject);
  // The end and the start bound the rebuild; the last move, by 0 from the cursor, leaves the
  // cursor at the start of the text.
  TextPosition end;
  TextPosition start;
  TextPosition cursor;
  for (const auto& [origin, position] :
       {std::pair{kOriginEnd, &end}, std::pair{kOriginStart, &start},
        std::pair{kOriginCursor, &cursor}}) {
    // A failure here returns before the option and the range are touched, though the cursor may
    // already have moved.
    if (const EngineResult result = recordCursorAt(origin, *context, position);
        result != kResultSuccess)
      return reasonOf(result);
  }
  // Stays in force until the function returns, so it covers both the rebuild and the copy.
  OptionScope learning(context, kContextOptionLearning);
  context->setRangeStart(start);
  context->setRangeEnd(end);
  // The text is read with the rules of the active language; an empty text has no token to
  // build from: the listing is then empty.
  if (start.node != nullptr) {
    ActiveLanguageList languages;
    EngineInterface* core = input->core();
    // Without a core or its language list the rebuild still runs, with a null language code.
    if (core == nullptr || core->getActiveLanguageIds(&languages) != kResultSuccess)
      languages.languageCode = nullptr;
    if (const EngineResult result = context->rebuild(languages.languageCode, false);
        result != kResultSuccess)
      return reasonOf(result);
  } else {
    // Otherwise copyTokens would list tokens left from an earlier build.
    context->clearTokens();
  }
  ZOMContextTokenList* list = copyTokens(*context);
  if (list == nullptr) return kStatusContextQueryNoMemory;
  *out = list;
  return kCommandSuccess;
}

CommandStatus ContextQueryComponent::autoCorrectionText(const ZOMAutoCorrectionTextRequest* request,
                                                        ZOMAutoCorrectionTexts* out) {
  if (request == nullptr || out == nullptr) return kStatusContextQueryBadArgument;
  EngineInterface* core = session_ != nullptr ? session_->core() : nullptr;
  if (core == nullptr) return reasonOf(kResultMissingObject);
  return reasonOf(
      core->getAutoCorrectionText(request->text, request->length, &out->first, &out->second));
}
