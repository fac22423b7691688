// SuccinctTrie: the engine's read-mostly set of byte strings.
//
// Maps each distinct key to a dense id from 0 to numKeys() - 1, finds the id of a key
// (lookup), restores the key of an id (reverseLookup), lists the keys that are prefixes of a
// text, shortest first (commonPrefixSearch), and the keys that begin with a text
// (predictiveSearch; the text itself first when it is a key, then depth-first, heavier subtrees
// first by default).
//
// Typical use:
//   TrieKeyBatch batch;
//   batch.push("word", 4, weight);                 // ... for every key
//   SuccinctTrie trie;
//   if (trie.build(batch, 0) != kTrieSuccess) ...  // batch[i].id() is now key i's id
//   TrieCursor cursor;
//   cursor.setQuery("wo", 2);
//   while (trie.predictiveSearch(cursor)) use(cursor.key().bytes(), cursor.key().length(),
//                                             cursor.key().id());
//
// A trie is stored as one image (see TrieLayerImage.cpp): written to a stdio file or stream or
// into an engine data file, read back, or laid over a mapped file or a memory block without
// copying. Build, read, load
// and map all work on a new trie and replace the current one only when they succeed, so a trie
// is never half replaced; a short, damaged or inconsistent image is refused with an error and
// the trie stays as it was.
//
// Not copyable; searches only read, so any number of cursors may search one trie at once, each
// cursor used by one thread at a time. Building, reading, loading and clearing need exclusive
// use.
#pragma once

#include <cstdint>
#include <cstdio>

#include "trie/TrieConfig.h"
#include "trie/TrieCursor.h"
#include "trie/TrieKey.h"
#include "trie/TrieKeyBatch.h"
#include "trie/TrieStatus.h"

class TrieLayer;
struct ZOMPalFile;

// The 16 bytes that open a trie image with a header.
inline constexpr char kTrieHeaderText[16] = "QUORVEL CHINESE";

class SuccinctTrie {
 public:
  SuccinctTrie() = default;
  ~SuccinctTrie();
  SuccinctTrie(const SuccinctTrie&) = delete;
  SuccinctTrie& operator=(const SuccinctTrie&) = delete;

  // Builds from the batch with a configuration word (TrieConfig.h; the engine passes 0). On
  // success the id/weight word of every batch entry holds its key's id (equal keys share one)
  // and 1 is returned. 0 when the build cannot be completed (memory runs out, or the batch lost
  // a key); the trie and the batch are then unchanged.
  TrieStatus build(TrieKeyBatch& keys, int32_t configWord);

  // Maps the whole file read-only, without copying; the file stays mapped while the trie lives.
  // headerless nonzero when it has no header. kTrieReadFailed when it cannot be opened or mapped
  // or is too short, kTrieBadImage when its content is not a trie; the trie is then unchanged.
  TrieStatus mapFile(const char* path, int32_t headerless = 0);
  // Lays the trie over the caller's block (with header), which must stay unchanged while the
  // trie lives. The block must be 8-byte aligned (kTrieBadArgument otherwise).
  TrieStatus mapMemory(const void* address, uint64_t size);

  // Reads one trie from the start of the file; headerless nonzero when it has no header.
  // kTrieReadFailed when the file cannot be opened or is short, kTrieBadImage when damaged,
  // kTrieOutOfMemory; the trie is then unchanged.
  TrieStatus load(const char* path, int32_t headerless);
  // Reads one trie from the stream's current position, which ends just behind the trie.
  TrieStatus read(FILE* stream, int32_t headerless = 0);
  // Writes the header and the trie at the stream's current position.
  TrieStatus write(FILE* stream) const;
  // The same with an engine data file (ZOMPal.h) at its position: the image goes into the file's
  // memory image and reaches the disk when the file's owner commits it. Read failures are those
  // of ZOMPal_Read, write failures those of ZOMPal_Write, passed on as they are.
  TrieStatus read(ZOMPalFile* file, int32_t headerless = 0);
  TrieStatus write(ZOMPalFile* file) const;
  // Replaces path safely (zomsystem/zomfilereplace.h): a failure leaves an existing file whole.
  // kTrieWriteFailed when any step fails, kTrieFalse when there is no trie.
  TrieStatus save(const char* path, int32_t headerless) const;

  // The searches return false on a trie without layer, or when the cursor's state cannot be
  // allocated.
  bool lookup(TrieCursor& cursor) const;
  bool reverseLookup(TrieCursor& cursor) const;
  bool commonPrefixSearch(TrieCursor& cursor) const;
  bool predictiveSearch(TrieCursor& cursor) const;

  // On a trie without layer the counts and sizes are 0 and the modes those of the default
  // configuration.
  uint64_t numKeys() const;
  uint64_t size() const { return numKeys(); }
  bool empty() const { return numKeys() == 0; }
  uint64_t numTries() const;
  uint64_t numNodes() const;
  uint32_t tailMode() const;
  uint32_t nodeOrder() const;
  // Bytes of the trie's arrays in memory, nested layers included.
  uint64_t totalSize() const;
  // Bytes that write() produces, header included.
  uint64_t ioSize() const;

  void clear();
  void swap(SuccinctTrie& other);

  // The first layer, for inspection; null when there is no trie.
  const TrieLayer* firstLayer() const { return layer_; }

 private:
  TrieStatus readFrom(class TrieFileReader& reader, int32_t headerless);
  TrieStatus writeTo(class TrieFileWriter& writer, int32_t headerless) const;
  TrieStatus mapFrom(class TrieFileMapper& mapper, int32_t headerless);
  TrieCursorState* searchState(TrieCursor& cursor) const;

  TrieLayer* layer_ = nullptr;  // owned
};
