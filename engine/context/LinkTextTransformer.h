// LinkTextTransformer: the base of the link conversions, which rewrite a span of the text around
// the cursor word by word through the link files (LinkDataReader.h): mode 1 turns English SMS
// words into general words or phrases (WordMapTransformer.h). The base holds the dictionaries a
// conversion reads, the link-file readers and the letter-case services, and the steps both
// directions share: finding a word's WordId, reading a WordId's text and cutting the span.
//
// The span runs from an offset in its first token to an offset in its last token. Its partial
// tokens are copied unchanged: a span that starts inside a word keeps the word's included part at
// the front, one that ends inside a word keeps that part at the end, and a span inside one token
// gives that part of the token unchanged. Every U+2028 of copied text is written as CR LF.
//
// Results: 1; 3 no dictionary holds the WordId; 6 no dictionary holds the word, or a word of 0
// or more than 254 units; 13 lower-casing failed, or a last node that does not follow the first;
// 16 out of memory; 18 a null argument, a link-file entry without path; 36 a dictionary that is
// not a compressed dictionary; the dictionaries' and the readers' failures. Failures are reported
// with the transformer's module id.
#pragma once

#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "WideString.h"
#include "WordId.h"
#include "input/EngineObject.h"

class DictionaryBase;
class LinkDataReaderList;
class SentenceCaseServices;
class SuggestionEntry;
class TokenNode;
struct LinkFileEntry;

// The kind of the entry a conversion hands back.
inline constexpr int32_t kLinkedTextEntryKind = 4;
// Units of the output buffer at the start, and its least growth.
inline constexpr size_t kLinkOutputUnits = 2550;
// Units of the word buffer at the start, and its least growth.
inline constexpr size_t kLinkWordUnits = 257;
inline constexpr size_t kLinkWordGrowth = 255;
// Words of at most this many units are looked up.
inline constexpr size_t kLinkWordMaxUnits = 254;
inline constexpr EngineResult kResultWordNotLinked = 6;
inline constexpr EngineResult kResultNotCompressedDictionary = 36;

using LinkDictionaryList = std::vector<DictionaryBase*>;

// The span cut into its parts: the text before the middle (the start's partial token and a
// space), the middle nodes [first, end) that are converted, and the tail copied after them.
struct LinkSpan {
  TokenNode* first = nullptr;
  TokenNode* end = nullptr;
  WideString tail;
  uint8_t sentenceStart = 0;
};

class LinkTextTransformer : public EngineObject {
 public:
  LinkTextTransformer() = default;
  virtual ~LinkTextTransformer() = default;
  LinkTextTransformer(const LinkTextTransformer&) = delete;
  LinkTextTransformer& operator=(const LinkTextTransformer&) = delete;

  // Converts the span from startOffset in first's token to endOffset in last's token; value is
  // passed over. On success *entry is a new entry of kind 4 with the converted text, which the
  // caller deletes.
  virtual EngineResult transform(TokenNode* first, uint32_t startOffset, TokenNode* last,
                                 uint32_t endOffset, uint32_t mode, uint32_t value,
                                 SuggestionEntry** entry) = 0;

  EngineResult setSourceDictionaries(const LinkDictionaryList& dictionaries);
  EngineResult setTargetDictionaries(const LinkDictionaryList& dictionaries);
  EngineResult setPhraseSourceDictionaries(const LinkDictionaryList& dictionaries);
  EngineResult setPhraseTargetDictionaries(const LinkDictionaryList& dictionaries);
  // Loads the entries' files into the reader list, replacing what it held.
  EngineResult setLinkFiles(const std::vector<LinkFileEntry*>& entries);
  EngineResult setPredictionCore(SentenceCaseServices* services);
  EngineResult setReaderList(LinkDataReaderList* readers);

  // The word's WordId in the first dictionary of the list that holds it (lower-cased, Turkish
  // casing for a Turkic dictionary).
  EngineResult findWordId(const LinkDictionaryList& dictionaries, const char16_t* word,
                          size_t length, WordId* out);
  // The text of the WordId from the first dictionary of the list that holds it.
  EngineResult getWordText(const LinkDictionaryList& dictionaries, WordId word, WideString* text,
                           uint8_t* attribute);
  // Appends text to buffer; a buffer that is full grows by at least growth units.
  static EngineResult appendText(WideString* buffer, const char16_t* text, size_t length,
                                 size_t growth);
  // Cuts the span, appending the text before its middle to output.
  EngineResult prepareSpan(TokenNode* first, uint32_t startOffset, TokenNode* last,
                           uint32_t endOffset, WideString* output, LinkSpan* span);

  // What every transform starts with: *entry cleared, the arguments checked (18 for a missing
  // reader list, node, token or entry, reported with the module id) and the span cut.
  EngineResult beginTransform(uint32_t module, TokenNode* first, uint32_t startOffset,
                              TokenNode* last, uint32_t endOffset, SuggestionEntry** entry,
                              WideString* output, LinkSpan* span);
  // What every transform ends with: the span's tail appended (its case applied first when a
  // sentence starts there) and a new entry of kind 4 with the output handed back.
  EngineResult finishTransform(uint32_t module, LinkSpan* span, uint8_t sentenceStart,
                               WideString* output, SuggestionEntry** entry);

  const LinkDictionaryList& sourceDictionaries() const { return sources_; }
  const LinkDictionaryList& targetDictionaries() const { return targets_; }
  const LinkDictionaryList& phraseSourceDictionaries() const { return phraseSources_; }
  const LinkDictionaryList& phraseTargetDictionaries() const { return phraseTargets_; }

 protected:
  // Reports with the base's module id.
  static EngineResult reportFailure(EngineResult code, uint32_t line);

  SentenceCaseServices* predictionCore_ = nullptr;
  LinkDataReaderList* readers_ = nullptr;

 private:
  EngineResult copyDictionaries(const LinkDictionaryList& from, LinkDictionaryList* to);
  uint8_t sentenceStartBefore(TokenNode* first);

  LinkDictionaryList sources_;
  LinkDictionaryList targets_;
  LinkDictionaryList phraseSources_;
  LinkDictionaryList phraseTargets_;
  std::vector<const char*> linkFiles_;
};

// Appends the units [from, to) of the token's text to out, every U+2028 as CR LF.
EngineResult appendTokenPart(const TokenNode* node, size_t from, size_t to, WideString* out);
