// Result values of the succinct trie: the engine's own result values, so that a trie status can
// be handed on by any engine caller without conversion.
#pragma once

#include <cstdint>

#include "EngineResult.h"

using TrieStatus = EngineResult;

inline constexpr TrieStatus kTrieFalse = 0;  // not found, no more results, no trie
inline constexpr TrieStatus kTrieSuccess = kResultSuccess;
// Nothing open, a request of zero bytes, or fewer bytes than asked for: a short image.
inline constexpr TrieStatus kTrieReadFailed = kResultBadData;
// A file that cannot be created, a request of zero bytes, a short write or a failed flush.
inline constexpr TrieStatus kTrieWriteFailed = kResultFileOpenFailed;
inline constexpr TrieStatus kTrieBadArgument = kResultBadArgument;
inline constexpr TrieStatus kTrieOutOfMemory = kResultOutOfMemory;
// An image whose sections are all there but do not describe a valid trie.
inline constexpr TrieStatus kTrieBadImage = kResultBadFileHeader;

// The longest key a trie takes. Every key a search restores fits in the cursor's buffer, and an
// image whose keys would restore to more than this is refused when it is read or mapped, so a
// damaged image cannot make a search allocate without bound.
inline constexpr uint64_t kTrieMaxKeyLength = uint64_t{1} << 24;
