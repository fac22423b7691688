/*
 * Splits tags into subtags on the fly, without copying, and compares a candidate tag against a
 * pattern in a single pass. The tagMatches overloads reject null or empty tags, then need both the
 * subtag walk and the second texts to agree. The direction only changes which end SubtagCursor
 * cuts from; the walk itself is the same.
 */
#include "LanguageTags.h"

#include "AsciiText.h"

namespace {

// The subtags of a tag one by one, first to last or last to first; every "-" cuts, so empty
// subtags come out where two "-" meet or at either end.
class SubtagCursor {
 public:
  SubtagCursor(std::string_view tag, bool forward) : rest_(tag), forward_(forward) {}

  bool next(std::string_view* subtag) {
    if (done_) return false;
    const size_t cut = forward_ ? rest_.find('-') : rest_.rfind('-');
    if (cut == std::string_view::npos) {
      *subtag = rest_;
      // The piece after the last cut is handed out even when it is empty, so "zh-" gives "zh" and
      // then "", and an empty tag gives one empty subtag.
      done_ = true;
    } else if (forward_) {
      *subtag = rest_.substr(0, cut);
      rest_.remove_prefix(cut + 1);
    } else {
      *subtag = rest_.substr(cut + 1);
      rest_ = rest_.substr(0, cut);
    }
    return true;
  }

 private:
  std::string_view rest_;
  bool forward_;
  bool done_ = false;
};

// Greedy: each pattern subtag takes the first equal candidate subtag, and the candidate cursor
// never goes back. Forward, "zh-general" fails on "zh-TW-x-dict-general": "zh" matches, "TW" is
// skipped, "x" stops the search. Reversed, "dict-general" matches at once.
bool subtagsMatch(std::string_view candidateTag, std::string_view patternTag, bool forward) {
  SubtagCursor candidate(candidateTag, forward);
  SubtagCursor pattern(patternTag, forward);
  std::string_view candidateSubtag;
  bool candidateLeft = candidate.next(&candidateSubtag);
  std::string_view patternSubtag;
  while (pattern.next(&patternSubtag)) {
    // Takes no candidate subtag, so "zh-*" also matches plain "zh".
    if (patternSubtag == "*") continue;
    for (;;) {
      if (!candidateLeft) return false;
      if (equalIgnoringAsciiCase(candidateSubtag, patternSubtag)) {
        candidateLeft = candidate.next(&candidateSubtag);
        break;
      }
      // Tested after the comparison, so a pattern that names the "x" itself still gets past it.
      if (candidateSubtag.size() == 1) return false;
      candidateLeft = candidate.next(&candidateSubtag);
    }
  }
  return true;
}

bool secondTextsMatch(const char* candidate, const char* pattern) {
  if (pattern == nullptr) return true;
  if (candidate == nullptr) return false;
  return equalIgnoringAsciiCase(candidate, pattern);
}

}  // namespace

bool tagMatches(const TagPair& candidate, std::string_view patternTag,
                const char* patternSecondText, bool forward) {
  if (candidate.tag == nullptr || candidate.tag[0] == '\0' || patternTag.empty()) return false;
  return subtagsMatch(candidate.tag, patternTag, forward) &&
         secondTextsMatch(candidate.secondText, patternSecondText);
}

bool tagMatches(const TagPair& candidate, const TagPair& pattern, bool forward) {
  // Must come before the conversion: a string_view cannot be built from a null pointer.
  if (pattern.tag == nullptr) return false;
  return tagMatches(candidate, std::string_view(pattern.tag), pattern.secondText, forward);
}

std::string_view dropLastSubtag(std::string_view tag) {
  const size_t cut = tag.rfind('-');
  return cut == std::string_view::npos ? std::string_view() : tag.substr(0, cut);
}

std::string_view firstSubtag(std::string_view tag) { return tag.substr(0, tag.find('-')); }
