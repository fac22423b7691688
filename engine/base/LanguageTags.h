// Language tags: 8-bit texts of subtags joined by "-" ("zh-TW-x-dict-general"), optionally
// paired with a second text (a script such as "Latn").
//
// Matching walks the pattern's subtags and looks for each, ignoring ASCII case, in the
// candidate's subtags in the same order. A pattern subtag "*" is passed over. Candidate subtags of
// two or more characters may be skipped between matches; a single-character subtag (the "x" of a
// private-use part) may not, so "zh-*-general" does not match "zh-TW-x-dict-general". When the
// pattern's subtags are used up, the second texts decide: a pattern without one matches any; a
// pattern with one needs a candidate with an equal one (ignoring case).
//
// Forward order walks both tags from the first subtag; reversed order from the last, so that a
// pattern can name a tag's ending ("dict-general").
#pragma once

#include <string_view>

struct TagPair {
  const char* tag;
  const char* secondText;  // in a pattern, null means any second text
};

// False when either tag is null or empty.
bool tagMatches(const TagPair& candidate, const TagPair& pattern, bool forward);
inline bool tagMatchesForward(const TagPair& candidate, const TagPair& pattern) {
  return tagMatches(candidate, pattern, true);
}

// The same over a pattern tag that need not be NUL-terminated.
bool tagMatches(const TagPair& candidate, std::string_view patternTag,
                const char* patternSecondText, bool forward);

// The tag without its last subtag ("zh-TW-x" gives "zh-TW"); a tag without "-" gives "".
std::string_view dropLastSubtag(std::string_view tag);

// The first subtag ("zh" of "zh-TW").
std::string_view firstSubtag(std::string_view tag);
