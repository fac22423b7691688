/*
 * Answers four commands through intentCommand, which hands each the pointer argument it uses.
 * Intent results travel as one block: the session core fills a list, intentBlockBytes measures it,
 * ZOMEngine_AllocResult allocates for the caller's handle, and packIntentItems lays out the items
 * and their texts. Measuring and packing must cover the same texts, since one missed in the
 * measure makes packing run out of room. Trending categories are instead copied into separate heap
 * arrays handed to the caller's list, and the sentiment goes straight into the caller's double.
 */
#include "engine/command/IntentCommands.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "TraceOutput.h"
#include "engine/api/ZOMEngine.h"
#include "engine/command/EngineFramework.h"
#include "engine/command/EngineOperations.h"
#include "engine/command/ResultBlock.h"

namespace {

constexpr uint8_t kIntentsModule = 0x12;
constexpr CommandStatus kStatusIntentsOff = commandError(kIntentsModule, kReasonWrongState);
constexpr CommandStatus kStatusIntentsNoMemory = commandError(kIntentsModule, kReasonOutOfMemory);
// Shared by every failure of queryIntents: a null list, a failed query and an allocation that
// fails.
constexpr CommandStatus kStatusQueryFailed = commandError(kIntentsModule, kReasonFailed);
// Callers read these records by layout, so a field that changes a size stops the build here.
static_assert(sizeof(ZOMIntentItem) == 104, "the intent item is 104 bytes");
static_assert(sizeof(ZOMIntentQueryItem) == 24, "the query item is 24 bytes");
static_assert(sizeof(ZOMIntentsHandle) == 24, "the intents handle is 24 bytes");

// The entities as one text: "name:value" pairs separated by ";".
std::u16string entityText(const IntentResult& result) {
  std::u16string text;
  for (size_t i = 0; i < result.entities.size(); ++i) {
    // The separator stands only between pairs: city with Rome and day with Monday give
    // "city:Rome;day:Monday"; no entities give an empty text.
    if (i != 0) text += u';';
    text += result.entities[i].name;
    text += u':';
    text += result.entities[i].value;
  }
  return text;
}

// Counts the terminator: "abc" takes (3 + 1) * 2 = 8 bytes, and an empty text still takes 2.
uint64_t textBytes(const std::u16string& text) { return (text.size() + 1) * sizeof(char16_t); }

// Copies text with its terminator at *at; false when it would pass end.
bool putText(const std::u16string& text, uint8_t** at, const uint8_t* end, const char16_t** out,
             uint32_t* length) {
  const uint64_t bytes = textBytes(text);
  // Compares with the room left instead of advancing first, so no pointer past the block is ever
  // formed.
  if (*at > end || static_cast<uint64_t>(end - *at) < bytes) return false;
  std::memcpy(*at, text.c_str(), bytes);
  *out = reinterpret_cast<const char16_t*>(*at);
  *length = static_cast<uint32_t>(text.size());
  *at += bytes;
  return true;
}

CommandStatus getIntents(EngineFramework* framework, uintptr_t first) {
  auto* handle = reinterpret_cast<ZOMIntentsHandle*>(first);
  if (handle == nullptr) return kStatusNullArgument;
  // Cleared before the other exits, so that a refusal, an empty list or a failed allocation leaves
  // the caller with no items to read.
  handle->count = 0;
  if (framework->configuration().suggestion.SuggConfig_intentsEnabled == 0)
    return kStatusIntentsOff;
  SessionOperations* session = framework->session();
  const uint32_t options = handle->options;
  // Has to precede the fetch below for the current word to count in the results.
  if ((options & ZOM_INTENTS_ANALYSE_CURRENT_WORD) != 0) session->analyzeCurrentWord();
  IntentResultList list;
  session->core()->getIntents(&list, kMaxPackedIntents, (options & ZOM_INTENTS_WITH_TEXTS) != 0,
                              (options & ZOM_INTENTS_NEED_INTENT) != 0,
                              (options & ZOM_INTENTS_NEED_CATEGORY) != 0,
                              (options & ZOM_INTENTS_ADD_TRENDING) != 0);
  if (list.results.empty()) return kCommandSuccess;
  // The cap is applied again here because count drives both the block size and the packing.
  const size_t count = std::min<size_t>(list.results.size(), kMaxPackedIntents);
  const uint64_t bytes = intentBlockBytes(list.results, count);
  ResultBlock* block = ZOMEngine_AllocResult(handle, bytes);
  if (block == nullptr) return kStatusIntentsNoMemory;
  block->kind = kResultKindPlain;
  block->count = count;
  block->handleSize = sizeof(ZOMIntentsHandle);
  // The size above always leaves room; a block that would still overflow is not handed out.
  if (!packIntentItems(list.results, count, block->payload(), bytes)) {
    ZOMEngine_FreeResult(handle);
    handle->count = 0;
    return kStatusIntentsNoMemory;
  }
  // Set only once every item is packed; until then the handle reports 0.
  handle->count = count;
  return kCommandSuccess;
}

CommandStatus getSentiment(EngineFramework* framework, uintptr_t first) {
  auto* value = reinterpret_cast<double*>(first);
  if (value == nullptr) return kStatusNullArgument;
  *value = 0.0;
  // The zero stored above is what the caller gets if the session writes no value; the status is
  // success either way.
  framework->session()->getSentiment(value);
  debugPrintFormat(" \n Sentiment Value: %lf ", *value);
  return kCommandSuccess;
}

CommandStatus queryIntents(EngineFramework* framework, uintptr_t second) {
  auto* out = reinterpret_cast<ZOMIntentQueryList*>(second);
  if (out == nullptr) return kStatusQueryFailed;
  TrendingCategoryHolder holder;
  if (framework->session()->core()->queryIntents(&holder) != kResultSuccess) {
    releaseTrendingCategories(&holder);
    return kStatusQueryFailed;
  }
  if (holder.count <= 0 || holder.items == nullptr) return kCommandSuccess;
  // Allocations use nothrow so that a shortage becomes a status rather than an exception crossing
  // the command interface.
  auto* items = new (std::nothrow) ZOMIntentQueryItem[static_cast<size_t>(holder.count)]();
  if (items == nullptr) {
    releaseTrendingCategories(&holder);
    return kStatusQueryFailed;
  }
  for (int32_t i = 0; i < holder.count; ++i) {
    const TrendingCategoryItem& from = holder.items[i];
    ZOMIntentQueryItem& to = items[i];
    to.id = from.categoryId;
    to.value = from.categoryCode;
    to.textLength = from.nameLength;
    to.text = new (std::nothrow) char16_t[from.nameLength + 1];
    if (to.text == nullptr) {
      // Only the texts before i exist: a failure at i = 2 frees texts 0 and 1, then the array.
      for (int32_t j = 0; j < i; ++j) delete[] items[j].text;
      delete[] items;
      releaseTrendingCategories(&holder);
      return kStatusQueryFailed;
    }
    std::memcpy(to.text, from.name, from.nameLength * sizeof(char16_t));
    to.text[from.nameLength] = 0;
  }
  // The caller's list is written only after the whole copy succeeded, so a failure leaves it
  // untouched. From here the array and its texts belong to the caller.
  out->items = items;
  out->count = holder.count;
  releaseTrendingCategories(&holder);
  return kCommandSuccess;
}

}  // namespace

uint64_t intentBlockBytes(const std::vector<IntentResult>& results, size_t count) {
  // Two results whose texts are all empty need 2 * 104 for the items and 2 * 5 * 2 for the
  // terminators, 228 bytes in all.
  uint64_t bytes = count * sizeof(ZOMIntentItem);
  for (size_t i = 0; i < count && i < results.size(); ++i) {
    const IntentResult& r = results[i];
    bytes += textBytes(r.categoryName) + textBytes(r.phraseText) + textBytes(r.timePhraseText) +
             textBytes(r.intentName) + textBytes(entityText(r));
  }
  return bytes;
}

bool packIntentItems(const std::vector<IntentResult>& results, size_t count, uint8_t* payload,
                     uint64_t bytes) {
  // The item array must fit as a whole before the text area behind it is located; otherwise the
  // write position would start beyond the end.
  if (count > results.size() || count * sizeof(ZOMIntentItem) > bytes) return false;
  auto* items = reinterpret_cast<ZOMIntentItem*>(payload);
  uint8_t* at = payload + count * sizeof(ZOMIntentItem);
  const uint8_t* end = payload + bytes;
  for (size_t i = 0; i < count; ++i) {
    const IntentResult& r = results[i];
    ZOMIntentItem& item = items[i];
    // Clears padding and unset fields too, so the caller sees no leftover memory.
    std::memset(&item, 0, sizeof item);
    item.id1 = r.intent;
    item.id2 = r.category;
    item.value1 = r.categoryCode;
    item.value2 = r.recentPercentage;
    item.value3 = r.accumulatedPercentage;
    item.value4 = r.timeValue;
    item.flagValue = r.typeCode;
    item.score = r.sentiment;
    item.hasFlag = r.isNew != 0 ? 1 : 0;
    // The numbered fields don't follow the order in the block: the category name comes first but
    // is text3, the phrase is text1, the time phrase text4 and the intent name text2.
    if (!putText(r.categoryName, &at, end, &item.text3, &item.text3Length) ||
        !putText(r.phraseText, &at, end, &item.text1, &item.text1Length) ||
        !putText(r.timePhraseText, &at, end, &item.text4, &item.text4Length) ||
        !putText(r.intentName, &at, end, &item.text2, &item.text2Length) ||
        !putText(entityText(r), &at, end, &item.entities, &item.entitiesLength))
      return false;
  }
  return true;
}

// The framework must have a session, which the handlers use without testing it. Only the trending
// query takes its record from second; the others that need an argument use first.
CommandStatus intentCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                            uintptr_t second) {
  switch (opcode) {
    case ZOM_CMD_GET_INTENTS:
      return getIntents(framework, first);
    case ZOM_CMD_CLEAR_INTENTS:
      framework->session()->core()->resetIntents();
      debugPrintFormat(" Clear Intents: ");
      return kCommandSuccess;
    case ZOM_CMD_GET_SENTIMENT:
      return getSentiment(framework, first);
    case ZOM_CMD_QUERY_INTENTS:
      return queryIntents(framework, second);
    default:
      // An unknown opcode is reported under the command entry module, not the intents module.
      return commandError(kCommandModuleEntry, kReasonUnsupported);
  }
}
