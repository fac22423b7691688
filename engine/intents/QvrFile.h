// Field access to the compiled intents model file "english_in.qvr".
//
// Every number is little-endian and is encoded byte by byte, whatever the host's order. A text
// field is a u32 count of UTF-16 units followed by the units, without terminator.
//
// Both sides are sticky: after the first failure every later call does nothing and answers that
// failure again, so a sequence of fields can be written or read and checked once at its end.
//
// The reader trusts nothing it reads: a count or a text length is checked against the bytes left
// in the file before anything is allocated for it (11 when the file cannot hold it, as for any
// read past the end), and a text longer than its field's limit gives 23.
#pragma once

#include <cstdint>
#include <string>

#include "EngineResult.h"
#include "ZOMPal.h"

class SuccinctTrie;

// The longest version text and intent name, and the longest category, type and range name.
inline constexpr uint32_t kQvrShortTextLimit = 254;
inline constexpr uint32_t kQvrLongTextLimit = 1023;

class QvrWriter {
 public:
  QvrWriter(ZOMPalContext* context, ZOMPalFile* file) : context_(context), file_(file) {}

  EngineResult put8(uint8_t value);
  EngineResult put16(uint16_t value);
  EngineResult put32(uint32_t value);
  // The length, then the units; 13 for an empty text, as the adapter refuses to write no units.
  EngineResult putText(const std::u16string& text);
  // The trie's image; a trie that was never built is written as the image of an empty trie.
  EngineResult putTrie(const SuccinctTrie& trie);
  // Ends the writing with result (a record the file cannot hold), unless it failed before.
  EngineResult fail(EngineResult result);
  EngineResult status() const { return status_; }

 private:
  EngineResult putBytes(const uint8_t* bytes, uint32_t count);
  EngineResult keep(EngineResult result);

  ZOMPalContext* context_;
  ZOMPalFile* file_;
  EngineResult status_ = kResultSuccess;
};

class QvrReader {
 public:
  QvrReader(ZOMPalContext* context, ZOMPalFile* file) : context_(context), file_(file) {}

  EngineResult get8(uint8_t* value);
  EngineResult get16(uint16_t* value);
  EngineResult get32(uint32_t* value);
  EngineResult getText(std::u16string* text, uint32_t limit);
  EngineResult getTrie(SuccinctTrie* trie);
  // 1 when the file still holds count records of at least recordBytes bytes each, else 11.
  EngineResult expect(uint64_t count, uint64_t recordBytes);
  bool ok() const { return status_ == kResultSuccess; }
  EngineResult status() const { return status_; }

 private:
  EngineResult getBytes(uint8_t* bytes, uint32_t count);
  EngineResult keep(EngineResult result);
  uint64_t bytesLeft() const;

  ZOMPalContext* context_;
  ZOMPalFile* file_;
  EngineResult status_ = kResultSuccess;
};
