// The byte script that the text model fuzz target runs, shared with its corpus writer.
//
// Layout: a flags byte (TextModelFlag), a length byte n and n text bytes, then steps of one
// opcode byte (TextModelOp) and the argument bytes that the opcode reads. Every byte value is
// valid: text bytes map to units through textUnit, opcodes are taken modulo the number of
// operations, missing argument bytes read as 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace textmodelfuzz {

enum TextModelFlag : uint8_t {
  kFlagNoSpaceOwner = 0x01,  // the owner's no-space test answers true
  kFlagFoldCrLf = 0x02,      // CR LF is folded into U+2028
  kFlagLearning = 0x04,      // the context's option is learning
  kFlagJapanese = 0x08,      // characters are classified in Japanese mode
  kFlagJoin = 0x10,          // Japanese runs are joined
  kFlagOwner = 0x20,         // the list has an owner whose main context is the fuzzed one
  kFlagKoreanTag = 0x40,     // rebuilds use the language tag "korkr"
  kFlagScarceMemory = 0x80,  // every fifth allocation of the engine fails
};

enum TextModelOp : uint8_t {
  kOpMove,          // target
  kOpStepForward,   //
  kOpStepBackward,  //
  kOpType,          // text byte, mode (bit 0 split, bit 1 key flag 0x80, bit 2 kind 11)
  kOpDeleteBackward,
  kOpDeleteBefore,  // count
  kOpDeleteAfter,   // count
  kOpDeleteAround,  // before, after
  kOpSplit,
  kOpMerge,     // joins the current node and the next one
  kOpRebuild,   // spaces back, spaces after a boundary back, spaces forward
  kOpSequence,  // action, text byte, attribute
  kOpWriteBack,
  kOpMark,     // flags, then consumes the current node's mark
  kOpAddText,  // n, then n text bytes
  kOpTrace,    // signed move
  kOpCount
};

// Bytes 0x20 to 0x7E are themselves; the others stand for units that the text model treats
// apart: line breaks, tab, emoji parts, CJK, kana, Thai, typographic apostrophe and others.
inline char16_t textUnit(uint8_t byte) {
  static constexpr char16_t kSpecial[16] = {
      u'\r',     u'\n',     u'\u2028', u'\t',           char16_t{0xD83D}, char16_t{0xDE00},
      u'\u200D', u'\uFE0F', u'\u4E2D', u'\u3042',       u'\u0E01',        u'\u2019',
      u'\u00E9', u'\u2764', u'\u3002', char16_t{0xDC68}};
  if (byte >= 0x20 && byte < 0x7F) return byte;
  return kSpecial[byte % 16];
}

// Bytes of some of the special units, for the corpus writer.
inline constexpr uint8_t kByteCr = 0x00;
inline constexpr uint8_t kByteLf = 0x01;
inline constexpr uint8_t kByteLineSeparator = 0x02;
inline constexpr uint8_t kByteEmojiHigh = 0x04;  // with kByteEmojiLow: U+1F600
inline constexpr uint8_t kByteEmojiLow = 0x05;
inline constexpr uint8_t kByteJoiner = 0x06;
inline constexpr uint8_t kByteCjk = 0x08;
inline constexpr uint8_t kByteKana = 0x09;
inline constexpr uint8_t kByteThai = 0x0A;

}  // namespace textmodelfuzz
