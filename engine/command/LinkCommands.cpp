/*
 * Lists the SMS/general tag pairs that can be linked, and has words of the session's input or of a
 * caller's text linked in one of the two directions. linkDirection turns two language keys into a
 * direction; linkInputWords then asks the session and linkText the engine core. Both pass the
 * resulting entry to handOver, which copies its text into a result block on the caller's handle
 * and deletes the entry. The pair list is drawn from the dictionary list command, run inside this
 * one through issue.
 */
#include "engine/command/LinkCommands.h"

#include <cstring>

#include "engine/command/EngineFramework.h"
#include "engine/command/KeyInputCommands.h"
#include "engine/command/LanguageList.h"
#include "engine/command/ResultBlock.h"
#include "engine/input/InputTokenList.h"
#include "engine/input/Tokenizer.h"

namespace {

constexpr CommandStatus kStatusLinkFailed = commandError(kCommandModuleLinks, kReasonFailed);
constexpr CommandStatus kStatusLinkMissing = commandError(kCommandModuleLinks, 0x02);
constexpr CommandStatus kStatusLinkBadArgument =
    commandError(kCommandModuleLinks, kReasonInvalidArgument);
constexpr CommandStatus kStatusLinkNoMemory = commandError(kCommandModuleLinks, kReasonOutOfMemory);

constexpr TagPair kGeneralPattern = {"en-*-x-dict-general", "Latn"};
constexpr TagPair kSmsPattern = {"en-*-x-dict-sms", "Latn"};
// The shorter tag asks for both kinds of dictionary in one query; fillLinkPairs tells them apart
// with the two patterns above.
constexpr ZOMDictionaryFilter kEnglishDictionaries = {0, 0, "en-*-x-dict", "Latn"};
constexpr uint64_t kHandleBytes = 16;

CommandStatus linkStatus(EngineResult result) {
  return statusFromResult(kCommandModuleLinks, result);
}

// Runs another command of the table inside this one: the engine lock and state are already held.
CommandStatus issue(EngineFramework* framework, uint32_t opcode, const void* first,
                    const void* second) {
  const CommandRow* row = findCommand(opcode);
  return row != nullptr ? row->handler(framework, opcode, reinterpret_cast<uintptr_t>(first),
                                       reinterpret_cast<uintptr_t>(second))
                        : commandError(kCommandModuleEntry, kReasonUnsupported);
}

bool languageMatches(const ZOMLanguageEntry& language, const TagPair& pattern) {
  return tagMatchesForward(TagPair{language.tag, language.script}, pattern);
}

// Bytes of a language's two texts with their terminators.
uint64_t textBytes(const ZOMLanguageEntry& language) {
  // The 2 covers both terminators: "en-US" with "Latn" needs 5 + 4 + 2 = 11 bytes. Neither text
  // may be null.
  return std::strlen(language.tag) + std::strlen(language.script) + 2;
}

// Copies the language's texts to place (which moves past them) and points entry at the copies.
void copyLanguage(const ZOMLanguageEntry& language, char** place, ZOMLanguageEntry* entry) {
  *entry = language;
  // The assignment above leaves both pointers on the source texts, so each can be copied from
  // there before being redirected to its copy.
  for (const char** text : {&entry->tag, &entry->script}) {
    const size_t bytes = std::strlen(*text) + 1;
    std::memcpy(*place, *text, bytes);
    *text = *place;
    *place += bytes;
  }
}

// The first match of each kind wins. sms and general point into the list's entries, so the list
// must not be freed until both copies are made.
CommandStatus fillLinkPairs(const ZOMDictionaryListHandle& list, ZOMLinkPairList* handle) {
  const ZOMLanguageEntry* sms = nullptr;
  const ZOMLanguageEntry* general = nullptr;
  for (uint64_t i = 0; i < list.count; ++i) {
    const ZOMLanguageEntry& language = list.entries[i].language;
    if (sms == nullptr && languageMatches(language, kSmsPattern)) sms = &language;
    if (general == nullptr && languageMatches(language, kGeneralPattern)) general = &language;
  }
  if (sms == nullptr || general == nullptr) {
    ZOMEngine_FreeResult(handle);
    return kStatusLinkMissing;
  }
  // One block holds four entries followed by the two languages' texts. The texts are stored once,
  // as the second pair reuses the pointers of the first.
  const uint64_t pairsBytes = 4 * sizeof(ZOMLanguageEntry);
  ResultBlock* block =
      ZOMEngine_AllocResult(handle, pairsBytes + textBytes(*sms) + textBytes(*general));
  if (block == nullptr) return kStatusLinkNoMemory;
  block->kind = kResultKindPlain;
  block->count = 2;
  block->handleSize = kHandleBytes;
  auto* pairs = reinterpret_cast<ZOMLanguageEntry*>(block->payload());
  char* texts = reinterpret_cast<char*>(block->payload() + pairsBytes);
  copyLanguage(*sms, &texts, &pairs[0]);
  copyLanguage(*general, &texts, &pairs[1]);
  // The mirrored pair: the entries read sms, general, general, sms, and count is 2 because it
  // counts pairs.
  pairs[2] = pairs[1];
  pairs[3] = pairs[0];
  handle->count = 2;
  return kCommandSuccess;
}

CommandStatus getLinkPairs(EngineFramework* framework, ZOMLinkPairList* handle) {
  if (handle == nullptr) return kStatusLinkBadArgument;
  ZOMDictionaryListHandle list{};
  CommandStatus status =
      issue(framework, ZOM_CMD_GET_DICTIONARY_LIST, &list, &kEnglishDictionaries);
  if (status == kCommandSuccess) status = fillLinkPairs(list, handle);
  // Reached on failure as well; the list starts zeroed, and fillLinkPairs has copied the texts it
  // needs by now.
  ZOMEngine_FreeResult(&list);
  return status;
}

// Hands the linked text to the handle and deletes the entry.
CommandStatus handOver(SuggestionEntry* linked, ZOMLinkResult* handle) {
  if (linked == nullptr) return kStatusLinkFailed;
  const uint64_t length = linked->text.length();
  ResultBlock* block = ZOMEngine_AllocResult(handle, (length + 1) * sizeof(char16_t));
  CommandStatus status = kStatusLinkNoMemory;
  if (block != nullptr) {
    block->kind = kResultKindPlain;
    block->count = 1;
    block->handleSize = kHandleBytes;
    auto* text = reinterpret_cast<char16_t*>(block->payload());
    if (length != 0) std::memcpy(text, linked->text.data(), length * sizeof(char16_t));
    text[length] = 0;
    // Units include the terminator: a text of 3 units reports 4 and takes 8 bytes.
    handle->units = length + 1;
    status = kCommandSuccess;
  }
  // The entry belongs to this function, so it is deleted even when no block could be allocated.
  delete linked;
  return status;
}

CommandStatus linkInputWords(EngineFramework* framework, const ZOMLinkInputRequest* request,
                             ZOMLinkResult* handle) {
  if (request == nullptr || handle == nullptr) return kStatusNullArgument;
  if (request->start < 0) return kStatusLinkBadArgument;
  uint64_t cursor[2] = {};  // the cursor and the input's length
  const CommandStatus read = issue(framework, kOpGetCursorPosition, cursor, nullptr);
  if (read != kCommandSuccess) return read;
  const uint64_t textLength = cursor[1];
  // The end names the last unit linked; -1 the end of the input.
  const int64_t end =
      request->end == -1 ? static_cast<int64_t>(textLength) : int64_t{request->end} + 1;
  const uint32_t direction =
      linkDirection(framework->languages(), request->sourceKey, request->targetKey);
  // For an input of 5 units, start 0 with end -1 gives the range 0 to 5, and end 1 gives 0 to 2.
  // As start is at least 0 here, start >= end also catches a negative end before the unsigned
  // cast; an empty input is refused too.
  if (request->start >= end || static_cast<uint64_t>(end) > textLength ||
      request->sourceKey == request->targetKey || direction == kLinkNone) {
    return kStatusLinkBadArgument;
  }
  SessionOperations* session = framework->session();
  if (session == nullptr) return linkStatus(kResultMissingObject);
  SuggestionEntry* linked = nullptr;
  const EngineResult result =
      session->linkWords(static_cast<uint64_t>(request->start), static_cast<uint64_t>(end),
                         direction, kLinkPassOverValue, &linked);
  if (result != kResultSuccess) {
    delete linked;
    return linkStatus(result);
  }
  return handOver(linked, handle);
}

CommandStatus linkText(EngineFramework* framework, const ZOMLinkTextRequest* request,
                       ZOMLinkResult* handle) {
  if (request == nullptr || handle == nullptr) return kStatusNullArgument;
  const uint32_t direction =
      linkDirection(framework->languages(), request->sourceKey, request->targetKey);
  if (request->sourceKey == request->targetKey || request->text == nullptr ||
      request->length == 0 || direction == kLinkNone) {
    return kStatusLinkBadArgument;
  }
  EngineInterface* core = framework->engineCore();
  if (core == nullptr) return linkStatus(kResultMissingObject);
  Tokenizer tokenizer;
  // Built on the tokenizer, so declared after it and destroyed before it. The nodes below come
  // from this list, which has to stay alive until the link is built.
  InputTokenList tokens(&tokenizer, nullptr);
  EngineResult result = tokens.addText(request->text, request->length, 0, 0);
  if (result != kResultSuccess) return linkStatus(result);
  TokenNode* first = tokens.firstNode();
  TokenNode* last = tokens.lastNode();
  if (first == nullptr || last == nullptr || last->token() == nullptr) {
    return kStatusLinkBadArgument;
  }
  SuggestionEntry* linked = nullptr;
  // Runs from offset 0 of the first token to the end of the last one, so the whole text is linked.
  result = core->buildLinkFiles(first, 0, last, static_cast<uint32_t>(last->token()->textLength()),
                                direction, kLinkPassOverValue, &linked);
  if (result != kResultSuccess) {
    delete linked;
    return linkStatus(result);
  }
  return handOver(linked, handle);
}

}  // namespace

// Each side is matched separately, and the two are not compared with each other. General to SMS
// and the reverse give the two directions; general to general, or a key the list does not know,
// gives kLinkNone.
uint32_t linkDirection(const LanguageList& languages, uint32_t sourceKey, uint32_t targetKey) {
  TagPair source{};
  TagPair target{};
  if (!languages.pairForKey(sourceKey, &source) || !languages.pairForKey(targetKey, &target)) {
    return kLinkNone;
  }
  if (tagMatchesForward(source, kGeneralPattern) && tagMatchesForward(target, kSmsPattern)) {
    return kLinkGeneralToSms;
  }
  if (tagMatchesForward(source, kSmsPattern) && tagMatchesForward(target, kGeneralPattern)) {
    return kLinkSmsToGeneral;
  }
  return kLinkNone;
}

CommandStatus linkCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                          uintptr_t second) {
  switch (opcode) {
    case ZOM_CMD_GET_LINK_PAIRS:
      return getLinkPairs(framework, reinterpret_cast<ZOMLinkPairList*>(first));
    case ZOM_CMD_LINK_INPUT_WORDS:
      return linkInputWords(framework, reinterpret_cast<const ZOMLinkInputRequest*>(first),
                            reinterpret_cast<ZOMLinkResult*>(second));
    // Any opcode other than the two above ends up here.
    default:
      return linkText(framework, reinterpret_cast<const ZOMLinkTextRequest*>(first),
                      reinterpret_cast<ZOMLinkResult*>(second));
  }
}
