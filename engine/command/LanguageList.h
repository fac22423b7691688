// The engine's language list: the languages of "language.bin" and the interning table that gives
// every distinct {tag, second text} pair a small numeric key.
//
// Keys are handed out from 1 upwards in the order pairs are first interned and never reused while
// the list lives; 0 means no key. Lookups by language id and by key are binary searches; interning
// is a linear scan, fine for the few dozen tags an installation has.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/LanguageTags.h"
#include "engine/base/RecordArray.h"

// One language of "language.bin".
struct LanguageEntry {
  uint8_t id;
  char16_t code[6];  // at most 5 units, NUL-terminated
  char* tag;         // owned
  char* secondText;  // owned
};

struct InternedTag {
  uint32_t key;
  char* tag;         // owned
  char* secondText;  // owned, may be null
};

// Frees both texts and clears the record.
void releaseInternedTag(InternedTag* tag);

class LanguageList {
 public:
  LanguageList() = default;
  ~LanguageList() { release(); }
  LanguageList(const LanguageList&) = delete;
  LanguageList& operator=(const LanguageList&) = delete;

  // Frees every language and empties the interning table.
  void release();

  // Reads "language.bin" from the data folder (with or without a final "/"). False when the file
  // is missing, unreadable or malformed; the languages held before then stay.
  bool load(const char* dataFolder);
  // The same over the bytes of a "language.bin" image (layout in LanguageFileWriter.h).
  bool loadImage(const uint8_t* data, size_t size);

  // The key of the first interned pair that matches pair as a pattern (subtag-wise, see
  // LanguageTags.h); otherwise pair is added with the next key. 0 for a null or empty tag or when
  // memory runs out.
  uint32_t intern(const TagPair& pair);

  // The key of the language with that id (interned on first use); 0 when no language has it.
  uint32_t keyForLanguageId(uint8_t id);

  // The texts of an interned key; they stay valid while the list lives.
  bool pairForKey(uint32_t key, TagPair* pair) const;

  // The best interned tag for a request: among the interned tags of the request's language (its
  // first subtag, with the request's second text), the first that ends like the request tag;
  // failing that, like the request tag with its last subtag dropped, and so on. On success *best
  // receives copies, which the caller frees with releaseInternedTag.
  bool findBest(const TagPair& request, InternedTag* best) const;

  // The language code of the first language whose tag equals the key's tag (ignoring case),
  // NUL-terminated in buffer. False when the key or such a language is missing, or the code
  // does not fit.
  bool findCodeText(uint32_t key, char16_t* buffer, size_t capacity) const;

  uint64_t languageCount() const { return entries_.count(); }
  // Languages in ascending id order.
  const LanguageEntry& language(uint64_t i) const { return *entries_[i]; }

 private:
  const InternedTag* internedForKey(uint32_t key) const;

  uint32_t nextKey_ = 1;
  RecordArray<InternedTag> interned_;
  RecordArray<LanguageEntry*> entries_;
};
