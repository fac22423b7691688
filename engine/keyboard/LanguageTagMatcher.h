// LanguageTagMatcher: how two layout descriptors' language tags are compared.
//
// The command layer's language list owns the engine's language-tag comparison; until it provides
// its own matcher, the key map code uses subtagLanguageTagMatcher(), which applies the same rule.
#pragma once

class LanguageTagMatcher {
 public:
  virtual ~LanguageTagMatcher() = default;
  // True when candidate (tag, qualifier) matches pattern (tag, qualifier): the tags agree subtag
  // by subtag (split at '-') without regard to ASCII case, a "*" subtag of either matching any
  // one subtag, and, when the pattern has a qualifier, the qualifiers are equal without regard to
  // case. False when either tag is missing or empty.
  virtual bool matches(const char* candidateTag, const char* candidateQualifier,
                       const char* patternTag, const char* patternQualifier) const = 0;
};

// The rule above; one process-wide stateless instance.
const LanguageTagMatcher& subtagLanguageTagMatcher();
