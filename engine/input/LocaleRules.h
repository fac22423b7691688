// The locale rule interpreter: rewrites a word character by character into two output texts
// through the rule groups of a locale record (LocaleRecord.h).
//
// For each position i below length the group keyed by the character at i is tried (or, when
// there is none, the group of the substitute that the language's character mapping gives). Its
// rules are tried in order; the first whose position filter and conditions hold appends its
// outputs and consumes its advance further characters. Characters for which no rule holds
// produce nothing.
//
// Conditions (value = the condition's i16 value):
//   kind 1  the texts are compared with the input at i + value
//   kind 2  the texts are compared with the input at length + value
//   kind 3  value 1001: each text is searched anywhere in the input; else compared at value
//   kind 4  holds when i > value;  kind 5  holds when i < value
// For kinds 1 to 3 a negative offset makes the condition hold exactly when it is negated. The
// flags combine the texts: none, any text matches; all-texts, every text matches; negate with
// all-texts, no text matches; negate alone, the first text does not match. A condition of
// another kind ends the whole call with both results empty.
//
// The input is read only up to its terminator: a text that would reach past it does not match,
// whatever the offset.
#pragma once

#include <cstddef>

#include "EngineResult.h"
#include "WideString.h"
#include "input/LocaleRecord.h"

// The character mapping of the language the rules are applied for: true and a substitute when
// the language maps the character. The prediction core's language object implements it.
class LocaleCharacterMapping {
 public:
  virtual bool mapCharacter(char16_t character, char16_t* substitute) const = 0;

 protected:
  ~LocaleCharacterMapping() = default;
};

// Where the interpreter's results go; applyLocaleRules writes into two WideStrings.
class LocaleRuleOutput {
 public:
  virtual void clear() = 0;
  // False when the text could not be appended.
  virtual bool append(const char16_t* text, size_t count) = 0;

 protected:
  ~LocaleRuleOutput() = default;
};

// text is NUL-terminated and holds at least length units (the caller appends one blank to the
// word, so that conditions may look one unit past it). mapping may be null. 1; 16, with both
// results empty, when an output could not be appended.
EngineResult applyLocaleRules(const LocaleRuleGroups* groups, const char16_t* text, size_t length,
                              WideString* first, WideString* second,
                              const LocaleCharacterMapping* mapping);
EngineResult applyLocaleRulesTo(const LocaleRuleGroups* groups, const char16_t* text, size_t length,
                                LocaleRuleOutput& first, LocaleRuleOutput& second,
                                const LocaleCharacterMapping* mapping);

// Binary search of the groups by key; null when none.
const LocaleRuleGroup* findRuleGroup(const LocaleRuleGroups* groups, char16_t character);
