// The engine adapter's key input: symbols, deletion, clearing, the prediction context (the text
// before the cursor), and the spelling, inline text and input buffer of the current input.
#include <string>

#include "ime_kj/ImeConstants.h"
#include "ime_kj/ZOMWrap.h"
#include "ime_kj/ZOMWrapEngine.h"
#include "ime_kj/ZOMWrapText.h"
#include "zomsystem/zomstrings.h"

using zomwrap::call;
using zomwrap::failed;

namespace {

// Commit the composed word and drop the sentence conversion of the sentence input types.
constexpr uint32_t kCommitAndDropSentence = 8;

// Inline-text request: text before the cursor, after it and the composition, with all of the
// composition's parts (characters, key codes, flags, cleared selection).
constexpr uint32_t kInlineEverything = 7;
constexpr uint32_t kCompositionEverything = 15;

// The remembered contact context.
std::string gContactContext;

bool composes(int32_t language) { return language == ime::kZhTw || language == ime::kJaJp; }

bool inContactSearch(int* result) {
  int32_t searchMode = 0;
  *result = ZOMWrap_GetSearchMode(&searchMode);
  return searchMode == ime::kSearchContact;
}

// Clears the input and the text context.
int clearInputAndContext() { return ZOMWrap_MapStatus(call(ZOM_CMD_SET_CONTEXT_TEXT)); }

// The units of `text` before its first zero, at most `units`.
uint64_t unitsBeforeZero(const char16_t* text, uint64_t units) {
  uint64_t length = 0;
  while (length < units && text[length] != 0) ++length;
  return length;
}

}  // namespace

namespace zomwrap {

std::string& contactContext() { return gContactContext; }

}  // namespace zomwrap

int ZOMWrap_AddSymbol(uint16_t symbol) {
  const ZOMKeyRecord key{symbol, 0, 0};
  return ZOMWrap_MapStatus(call(ZOM_CMD_PROCESS_KEY, &key));
}

int ZOMWrap_RemoveSymbol() {
  ZOMDeleteRecord deletion{1, 0};
  return ZOMWrap_MapStatus(call(ZOM_CMD_DELETE_AROUND_CURSOR, &deletion));
}

int ZOMWrap_RemoveAllSymbols() {
  if (composes(ZOMWrap_GetLanguage())) {
    const uint32_t action = kCommitAndDropSentence;
    const ZOMCommandStatus status = call(ZOM_CMD_COMMIT_COMPOSITION, &action);
    if (failed(status)) return ZOMWrap_MapStatus(status);
  }
  return clearInputAndContext();
}

int ZOMWrap_SaveState() { return ZOMWrap_MapStatus(call(ZOM_CMD_SAVE_STATE)); }

int ZOMWrap_Clear(int* saved) {
  const int save = ZOMWrap_SaveState();
  if (saved != nullptr) *saved = save;
  return ZOMWrap_RemoveAllSymbols();
}

// For ko-KR and en-US the context ends with a completed word, so a space follows it. A length
// beyond the string is taken as the string's own length.
int ZOMWrap_SetPredictionContext(std::string& text, size_t length) {
  int result = 0;
  const bool contactSearch = inContactSearch(&result);
  if (result < 0) return result;
  if (length > text.size()) length = text.size();
  if (contactSearch) gContactContext.assign(text, 0, length);
  if (!composes(ZOMWrap_GetLanguage())) {
    text.insert(length, 1, ' ');
    ++length;
  }
  char16_t context[zomwrap::kEngineTextUnits];
  if (!zomwrap::toEngineText(text.data(), length, context)) return ime::kUnmappedStatus;
  const ZOMContextRecord record{0, context};
  return ZOMWrap_MapStatus(
      ZOMEngine_Call(ZOM_CMD_SET_CONTEXT_TEXT, reinterpret_cast<uintptr_t>(&record), 1));
}

int ZOMWrap_ClearPredictionContext() {
  int result = 0;
  const bool contactSearch = inContactSearch(&result);
  if (result < 0) return result;
  if (contactSearch) gContactContext.clear();
  return clearInputAndContext();
}

// A null key sequence leaves `*spelling` as it was.
int ZOMWrap_GetSpelling(std::string* spelling) {
  if (spelling == nullptr) return ime::kFailed;
  ZOMSpellingResult result{};
  zomwrap::ScopedResult release(&result);
  const ZOMCommandStatus status = call(ZOM_CMD_GET_SPELLING, &result);
  if (failed(status)) return ZOMWrap_MapStatus(status);
  if (result.keySequence != nullptr) {
    uint64_t units = 0;
    if (failed(ZOMStrings_Length16(result.keySequence, &units)) ||
        !zomwrap::toServiceText(result.keySequence, units, spelling)) {
      return ime::kUnmappedStatus;
    }
  }
  return ZOMWrap_MapStatus(status);
}

// For Korean the engine hands back the text before the cursor with its jamo composed into
// syllables but keeps the uncomposed length, so the text ends at its terminator when that comes
// first.
int ZOMWrap_GetInlineText(std::string* text) {
  if (text == nullptr) return ime::kFailed;
  ZOMInlineTextRequest request{};
  request.mask = kInlineEverything;
  request.compositionMask = kCompositionEverything;
  const ZOMCommandStatus status = call(ZOM_CMD_GET_INLINE_TEXT, &request);
  if (failed(status)) return ZOMWrap_MapStatus(status);
  const uint64_t units =
      request.before == nullptr ? 0 : unitsBeforeZero(request.before, request.beforeLength);
  if (!zomwrap::toServiceText(request.before, units, text)) return ime::kUnmappedStatus;
  return ZOMWrap_MapStatus(status);
}

int ZOMWrap_GetBufferText(std::string* text) {
  if (text == nullptr) return ime::kFailed;
  ZOMTextRecord record{};
  const ZOMCommandStatus status = call(ZOM_CMD_GET_BUFFER_TEXT, &record);
  if (failed(status)) return ZOMWrap_MapStatus(status);
  if (!zomwrap::toServiceText(record.text, record.length, text)) return ime::kUnmappedStatus;
  return ZOMWrap_MapStatus(status);
}
