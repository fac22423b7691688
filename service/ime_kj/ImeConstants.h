// The numbers the IME call layer, the IMELib layer and the engine adapter share: service
// results, languages, input modes and search modes.
#pragma once

#include <cstdint>

namespace ime {

// Service results. IME_Init alone answers 1 for any failure.
inline constexpr int kOk = 0;
inline constexpr int kFailed = -1;  // generic failure, null or bad argument
inline constexpr int kInvalidLanguage = -8;
inline constexpr int kNoEngineToDestroy = -9;
inline constexpr int kEngineMissing = -14;  // engine not created or its language data not loaded
inline constexpr int kUnsupportedSearchMode = -16;
inline constexpr int kUnsupportedInputMode = -17;
inline constexpr int kInputModeNotForLanguage = -18;
// Engine status 0xFFFFFFFF (a key that ended the word), or an index outside the last list.
inline constexpr int kEndOfWordOrBadIndex = -19;
inline constexpr int kNoNaviList = -28;
inline constexpr int kNaviFolderMissing = -29;
inline constexpr int kUnmappedStatus = -99;  // also a failed text conversion

// Service languages.
inline constexpr int32_t kZhTw = 0;
inline constexpr int32_t kJaJp = 1;
inline constexpr int32_t kKoKr = 2;
inline constexpr int32_t kEnUs = 3;
inline constexpr int32_t kLanguageUnknown = 250;

inline constexpr bool isLanguage(int32_t language) {
  return language >= kZhTw && language <= kEnUs;
}

// Service input modes.
inline constexpr int32_t kInputModeZhuyin = 0;     // zh-TW
inline constexpr int32_t kInputModeJapanese8 = 8;  // ja-JP
inline constexpr int32_t kInputModeJapanese9 = 9;  // ja-JP, set by initialisation
inline constexpr int32_t kInputModeKorean = 10;    // ko-KR

// Search modes.
inline constexpr int32_t kSearchNormal = 1;
inline constexpr int32_t kSearchContact = 2;

}  // namespace ime
