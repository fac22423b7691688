// The engine adapter's candidates: the list of the current input (normal or built for search) as
// UTF-8 texts, and the selection of one of them by its index in the last list.
#include <string>
#include <vector>

#include "ime_kj/ImeConstants.h"
#include "ime_kj/ZOMWrap.h"
#include "ime_kj/ZOMWrapEngine.h"
#include "ime_kj/ZOMWrapText.h"

namespace {

constexpr ZOMCommandStatus kWordEnded = 0xFFFFFFFF;

// The last candidate list the engine filled. Its entries belong to the engine and stay valid until
// the next candidate request; a selection always refers to it.
CandidateListResult gLastList{};

std::vector<std::string> fetchCandidates(uint32_t opcode) {
  gLastList = CandidateListResult{};
  const CandidateListRequest plainCandidates{};
  // A failed build may have published part of a list: nothing of it can be selected.
  if (zomwrap::failed(zomwrap::call(opcode, &plainCandidates, &gLastList)) ||
      gLastList.first == nullptr) {
    gLastList = CandidateListResult{};
    return {};
  }
  std::vector<std::string> texts;
  texts.reserve(gLastList.count);
  for (uint64_t i = 0; i < gLastList.count; ++i) {
    const CandidateListEntry& entry = gLastList.first[i];
    std::string text;
    // The list is all or nothing: one candidate that cannot be shown empties it.
    if (!zomwrap::toServiceText(entry.text, entry.length, &text)) return {};
    texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace

std::vector<std::string> ZOMWrap_GetCandidates() { return fetchCandidates(ZOM_CMD_GET_CANDIDATES); }

std::vector<std::string> ZOMWrap_GetSearchCandidates() {
  return fetchCandidates(ZOM_CMD_GET_SEARCH_CANDIDATES);
}

// For zh-TW and ja-JP the committed word stands alone; for the other languages the engine types a
// space after it. The language is the cached one, not asked of the engine.
int ZOMWrap_SelectCandidate(int32_t index) {
  if (index < 0 || static_cast<uint64_t>(index) >= gLastList.count) {
    return ZOMWrap_MapStatus(kWordEnded);
  }
  const int32_t language = zomwrap::cachedLanguage();
  const ZOMSelectionRequest selection{gLastList.listId, gLastList.first[index].candidateId,
                                      language == ime::kZhTw || language == ime::kJaJp ? 0u : 1u,
                                      0};
  KeyResultHandle result{};
  zomwrap::ScopedResult release(&result);
  return ZOMWrap_MapStatus(zomwrap::call(ZOM_CMD_SELECT_CANDIDATE, &selection, &result));
}
