/*
 * Rewrites a word into two outputs by matching each of its characters against groups of context
 * rules. applyLocaleRulesTo measures the text, looks up a group for each position by binary search
 * and hands it to applyGroup, which takes the first rule that fits. The outcome tells the loop to
 * move on, to skip consumed characters, or to end with both outputs cleared. Both outputs are also
 * cleared at the start, so nothing from an earlier call survives. The WideString entry point only
 * wraps its strings and forwards.
 */
#include "input/LocaleRules.h"

#include <cstdint>

#include "UnicodeText.h"

namespace {

constexpr int16_t kPositionLast = -1;
constexpr int16_t kSearchWholeInput = 1001;
constexpr char16_t kBlank = u' ';

enum ConditionKind : uint32_t {
  kAtRelativeOffset = 1,
  kAtOffsetFromEnd = 2,
  kAtFixedOffset = 3,
  kAfterIndex = 4,
  kBeforeIndex = 5,
};

// The input as the conditions see it: its units up to the terminator, never beyond.
struct Input {
  const char16_t* text;
  size_t extent;

  // The room left is found by subtraction, so a large text length cannot overflow a sum. With
  // extent 5 and offset 4, a text of 2 units is refused because only 1 is left. Offset 5 is still
  // allowed, but only an empty text matches there.
  bool beginsWithAt(int64_t offset, const LocaleText& t) const {
    if (offset < 0 || static_cast<uint64_t>(offset) > extent ||
        t.length > extent - static_cast<uint64_t>(offset)) {
      return false;
    }
    for (size_t k = 0; k < t.length; ++k) {
      if (text[offset + k] != t.text[k]) return false;
    }
    return true;
  }

  // An empty text is found at start 0, even in an empty input.
  bool contains(const LocaleText& t) const {
    if (t.length > extent) return false;
    for (size_t start = 0; start + t.length <= extent; ++start) {
      if (beginsWithAt(static_cast<int64_t>(start), t)) return true;
    }
    return false;
  }
};

// Walks the condition's texts as its flags say; see LocaleRules.h.
bool textsHold(const LocaleRuleCondition& condition, const Input& input, int64_t offset,
               bool search) {
  const bool negate = (condition.flags & kLocaleConditionNegate) != 0;
  const bool all = (condition.flags & kLocaleConditionAllTexts) != 0;
  bool result = false;
  // Each text either settles the answer or lets the loop go on. With no texts the answer stays
  // false, even for a negated condition.
  for (uint8_t t = 0; t < condition.textCount && condition.texts != nullptr; ++t) {
    const LocaleText& text = condition.texts[t];
    const bool match = search ? input.contains(text) : input.beginsWithAt(offset, text);
    if (negate) {
      if (match) return false;
      if (!all) return true;
      result = true;
    } else if (all) {
      if (!match) return false;
      result = true;
    } else if (match) {
      return true;
    }
  }
  return result;
}

bool conditionHolds(const LocaleRuleCondition& condition, const Input& input, size_t i,
                    size_t length) {
  // Widened to a signed 64-bit value so that i = 1 with value -3 gives offset -2 instead of a huge
  // unsigned number.
  const int64_t value = condition.value;
  int64_t offset = 0;
  bool search = false;
  switch (condition.kind) {
    case kAtRelativeOffset:
      offset = static_cast<int64_t>(i) + value;
      break;
    case kAtOffsetFromEnd:
      // Counts from the word's length, not from the terminator: for a three-unit word followed by
      // a blank, value 0 looks at the blank and -1 at the last unit of the word.
      offset = static_cast<int64_t>(length) + value;
      break;
    case kAtFixedOffset:
      search = value == kSearchWholeInput;
      offset = value;
      break;
    case kAfterIndex:
      return static_cast<int64_t>(i) > value;
    case kBeforeIndex:
      return static_cast<int64_t>(i) < value;
    default:
      return false;
  }
  // Answered before textsHold, so that a negated condition holds here even when it has no texts.
  if (!search && offset < 0) return (condition.flags & kLocaleConditionNegate) != 0;
  return textsHold(condition, input, offset, search);
}

// An output that starts with a blank is treated as absent, whatever follows the blank.
bool counts(const LocaleText& output) {
  return output.text != nullptr && output.length != 0 && output.text[0] != kBlank;
}

// The second result falls back on the first output: a rule with only "a" as first output adds "a"
// to both results. A rule with only a second output adds to the second result alone, and one with
// neither succeeds without adding anything.
bool appendOutputs(const LocaleRule& rule, LocaleRuleOutput& first, LocaleRuleOutput& second) {
  const LocaleText& one = rule.firstOutput;
  const LocaleText& two = rule.secondOutput;
  if (counts(one)) {
    const LocaleText& forSecond = counts(two) ? two : one;
    return first.append(one.text, one.length) && second.append(forSecond.text, forSecond.length);
  }
  return !counts(two) || second.append(two.text, two.length);
}

enum class RuleOutcome { kNone, kApplied, kStopCall, kAppendFailed };

RuleOutcome applyGroup(const LocaleRuleGroup& group, const Input& input, size_t i, size_t length,
                       LocaleRuleOutput& first, LocaleRuleOutput& second, size_t* advance) {
  for (uint16_t r = 0; r < group.ruleCount && group.rules != nullptr; ++r) {
    const LocaleRule& rule = group.rules[r];
    // The caller's loop guarantees i < length, so length - 1 cannot wrap. A negative position
    // other than -1 passes both filters and leaves the rule open to every position.
    if (rule.position == kPositionLast && i != length - 1) continue;
    if (rule.position >= 0 && static_cast<size_t>(rule.position) != i) continue;
    bool holds = true;
    for (uint8_t c = 0; c < rule.conditionCount && rule.conditions != nullptr && holds; ++c) {
      const LocaleRuleCondition& condition = rule.conditions[c];
      // Checked only when the condition is reached: an unknown kind behind a failed condition, or
      // in a rule after the applied one, does not stop the call.
      if (condition.kind < kAtRelativeOffset || condition.kind > kBeforeIndex) {
        return RuleOutcome::kStopCall;
      }
      holds = conditionHolds(condition, input, i, length);
    }
    if (!holds) continue;
    if (!appendOutputs(rule, first, second)) return RuleOutcome::kAppendFailed;
    *advance = rule.advance;
    return RuleOutcome::kApplied;
  }
  return RuleOutcome::kNone;
}

// Borrows the string, which must outlive the adapter.
class WideStringOutput final : public LocaleRuleOutput {
 public:
  explicit WideStringOutput(WideString* string) : string_(string) {}
  void clear() override { string_->clear(); }
  bool append(const char16_t* text, size_t count) override { return string_->append(text, count); }

 private:
  WideString* string_;
};

}  // namespace

// Needs the keys in ascending unsigned order. The bounds are signed so that high can drop to -1,
// as it does for a count of 0 or a character below the first key.
const LocaleRuleGroup* findRuleGroup(const LocaleRuleGroups* groups, char16_t character) {
  if (groups == nullptr || groups->groups == nullptr) return nullptr;
  int32_t low = 0;
  int32_t high = static_cast<int32_t>(groups->count) - 1;
  while (low <= high) {
    const int32_t middle = low + (high - low) / 2;
    const uint16_t key = groups->groups[middle].key;
    if (key == character) return &groups->groups[middle];
    if (key < character) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return nullptr;
}

EngineResult applyLocaleRulesTo(const LocaleRuleGroups* groups, const char16_t* text, size_t length,
                                LocaleRuleOutput& first, LocaleRuleOutput& second,
                                const LocaleCharacterMapping* mapping) {
  first.clear();
  second.clear();
  if (groups == nullptr || groups->groups == nullptr || groups->count == 0 || text == nullptr) {
    return kResultSuccess;
  }
  const Input input{text, unicodeStringLength(text)};
  // A caller whose text ends before its length gets the rules of the text it really has.
  if (length > input.extent) length = input.extent;
  for (size_t i = 0; i < length; ++i) {
    const LocaleRuleGroup* group = findRuleGroup(groups, text[i]);
    char16_t substitute = 0;
    // The substitute only selects the group; the conditions still compare against the original
    // text.
    if (group == nullptr && mapping != nullptr && mapping->mapCharacter(text[i], &substitute)) {
      group = findRuleGroup(groups, substitute);
    }
    if (group == nullptr) continue;
    size_t advance = 0;
    switch (applyGroup(*group, input, i, length, first, second, &advance)) {
      case RuleOutcome::kNone:
        break;
      case RuleOutcome::kApplied:
        // The loop's own ++i comes on top: an advance of 1 at i = 2 makes i 3, then 4, so
        // character 3 is skipped.
        i += advance;
        break;
      case RuleOutcome::kStopCall:
        // Drops what earlier positions have already appended too.
        first.clear();
        second.clear();
        return kResultSuccess;
      case RuleOutcome::kAppendFailed:
        first.clear();
        second.clear();
        return kResultOutOfMemory;
    }
  }
  return kResultSuccess;
}

EngineResult applyLocaleRules(const LocaleRuleGroups* groups, const char16_t* text, size_t length,
                              WideString* first, WideString* second,
                              const LocaleCharacterMapping* mapping) {
  // Tested before either string is cleared, so a null argument leaves the other string as it was.
  if (first == nullptr || second == nullptr) return kResultBadArgument;
  WideStringOutput firstOutput(first);
  WideStringOutput secondOutput(second);
  return applyLocaleRulesTo(groups, text, length, firstOutput, secondOutput, mapping);
}
