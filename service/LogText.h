// Text the user typed (symbols, spellings, prediction contexts, candidates, database names) can
// hold passwords, so log lines show only its length unless the environment setting
// IME_LOG_TEXT=1 turns full text on for debugging. The setting is read once, at start-up.
//
//   IME_LOG_DEBUG("[IME-ASIA]send_getSpelling :%s", logText(spelling).c_str());
//
// logs "[IME-ASIA]send_getSpelling :<len 5>" by default and the spelling itself when enabled.
#pragma once

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace imelog {

inline bool readFullTextSetting() {
  const char* setting = std::getenv("IME_LOG_TEXT");
  return setting != nullptr && std::strcmp(setting, "1") == 0;
}

// Initialised before main from the environment; tests switch it directly.
inline std::atomic<bool> gFullText{readFullTextSetting()};

inline bool fullTextEnabled() { return gFullText.load(std::memory_order_relaxed); }
inline void setFullTextEnabled(bool on) { gFullText.store(on, std::memory_order_relaxed); }

inline std::string lengthOnly(std::size_t length) { return "<len " + std::to_string(length) + ">"; }

// Number of UTF-8 bytes that encode `codePoint`; 1 for anything outside the Unicode range.
inline std::size_t utf8Length(int codePoint) {
  if (codePoint >= 0x80 && codePoint < 0x800) return 2;
  if (codePoint >= 0x800 && codePoint < 0x10000) return 3;
  if (codePoint >= 0x10000 && codePoint <= 0x10FFFF) return 4;
  return 1;
}

}  // namespace imelog

// The `%s` argument that stands for personal text: the text itself when full text is on, else
// "<len N>" with its length in bytes.
inline std::string logText(std::string_view text) {
  return imelog::fullTextEnabled() ? std::string(text) : imelog::lengthOnly(text.size());
}

// The `%s` argument for one typed symbol (a Unicode code point): its number when full text is
// on, else the length of its UTF-8 form.
inline std::string logSymbol(int codePoint) {
  return imelog::fullTextEnabled() ? std::to_string(codePoint)
                                   : imelog::lengthOnly(imelog::utf8Length(codePoint));
}
