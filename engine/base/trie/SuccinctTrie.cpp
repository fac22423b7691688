/*
 * Owns one TrieLayer and forwards builds, image transfers and searches to it. Each public source
 * or target is opened as a reader, writer or mapper and handed to readFrom(), writeTo() or
 * mapFrom(), which deal with the optional header before the layer does the rest. Whatever produces
 * a new layer does so in a local trie called fresh and swaps it in only on success. Searches first
 * pass through searchState(), which turns down a trie without a layer.
 */
#include "trie/SuccinctTrie.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <utility>

#include "trie/TrieFileMapper.h"
#include "trie/TrieFileReader.h"
#include "trie/TrieFileWriter.h"
#include "trie/TrieLayer.h"
#include "zomsystem/zomfilereplace.h"

namespace {

// The terminating null of the text counts as the last of the 16 bytes.
constexpr uint64_t kHeaderSize = sizeof kTrieHeaderText;

}  // namespace

SuccinctTrie::~SuccinctTrie() { delete layer_; }

// The old layer moves into the local trie and is deleted with it on return.
void SuccinctTrie::clear() {
  SuccinctTrie empty;
  swap(empty);
}

void SuccinctTrie::swap(SuccinctTrie& other) { std::swap(layer_, other.layer_); }

// Both a failed allocation and a failed layer build come back as kTrieFalse; the destructor of
// fresh frees a half-built layer.
TrieStatus SuccinctTrie::build(TrieKeyBatch& keys, int32_t configWord) {
  SuccinctTrie fresh;
  fresh.layer_ = new (std::nothrow) TrieLayer;
  if (fresh.layer_ == nullptr || !fresh.layer_->build(keys, configWord)) return kTrieFalse;
  swap(fresh);
  return kTrieSuccess;
}

TrieStatus SuccinctTrie::readFrom(TrieFileReader& reader, int32_t headerless) {
  if (headerless == 0) {
    const TrieStatus status = reader.skip(kHeaderSize);
    if (status != kTrieSuccess) return status;
  }
  SuccinctTrie fresh;
  fresh.layer_ = new (std::nothrow) TrieLayer;
  if (fresh.layer_ == nullptr) return kTrieOutOfMemory;
  const TrieStatus status = fresh.layer_->read(reader);
  // After the swap fresh holds the previous layer and deletes it on return; without the swap it
  // deletes the partly read one.
  if (status == kTrieSuccess) swap(fresh);
  return status;
}

TrieStatus SuccinctTrie::load(const char* path, int32_t headerless) {
  TrieFileReader reader;
  const TrieStatus status = reader.open(path);
  return status == kTrieSuccess ? readFrom(reader, headerless) : status;
}

TrieStatus SuccinctTrie::read(FILE* stream, int32_t headerless) {
  TrieFileReader reader;
  const TrieStatus status = reader.open(stream);
  return status == kTrieSuccess ? readFrom(reader, headerless) : status;
}

TrieStatus SuccinctTrie::read(ZOMPalFile* file, int32_t headerless) {
  TrieFileReader reader;
  const TrieStatus status = reader.open(file);
  return status == kTrieSuccess ? readFrom(reader, headerless) : status;
}

TrieStatus SuccinctTrie::writeTo(TrieFileWriter& writer, int32_t headerless) const {
  // Tested before the header goes out, so a trie without a layer writes nothing at all.
  if (layer_ == nullptr) return kTrieFalse;
  if (headerless == 0) {
    const TrieStatus status = writer.write(kTrieHeaderText, kHeaderSize);
    if (status != kTrieSuccess) return status;
  }
  return layer_->write(writer);
}

TrieStatus SuccinctTrie::write(FILE* stream) const {
  TrieFileWriter writer;
  const TrieStatus status = writer.open(stream);
  return status == kTrieSuccess ? writeTo(writer, 0) : status;
}

TrieStatus SuccinctTrie::write(ZOMPalFile* file) const {
  TrieFileWriter writer;
  const TrieStatus status = writer.open(file);
  return status == kTrieSuccess ? writeTo(writer, 0) : status;
}

TrieStatus SuccinctTrie::save(const char* path, int32_t headerless) const {
  // Tested before the replacement file is begun, so that this case keeps its own result; every
  // later failure is reported as kTrieWriteFailed.
  if (layer_ == nullptr) return kTrieFalse;
  ZOMAsideFile aside;
  if (!aside.begin(path).ok()) return kTrieWriteFailed;
  TrieFileWriter writer;
  TrieStatus status = writer.open(aside.path());
  if (status == kTrieSuccess) status = writeTo(writer, headerless);
  // The writer is closed before the commit, and its result counts: an error that shows up only on
  // closing must keep the replacement from taking the place of the old file.
  const TrieStatus closed = writer.close();
  if (status == kTrieSuccess) status = closed;
  // The new file goes with the replacement unless the commit puts it in place.
  if (status != kTrieSuccess || !aside.commit().ok()) return kTrieWriteFailed;
  return kTrieSuccess;
}

TrieStatus SuccinctTrie::mapFrom(TrieFileMapper& mapper, int32_t headerless) {
  // The mapper has to stand just behind the header before the layer maps its arrays, as these are
  // taken in the order in which they lie in the image.
  if (headerless == 0 && !mapper.skip(kHeaderSize)) return kTrieReadFailed;
  SuccinctTrie fresh;
  fresh.layer_ = new (std::nothrow) TrieLayer;
  if (fresh.layer_ == nullptr) return kTrieOutOfMemory;
  const TrieStatus status = fresh.layer_->map(mapper);
  if (status == kTrieSuccess) swap(fresh);
  return status;
}

TrieStatus SuccinctTrie::mapFile(const char* path, int32_t headerless) {
  TrieFileMapper mapper;
  const TrieStatus status = mapper.open(path);
  return status == kTrieSuccess ? mapFrom(mapper, headerless) : status;
}

TrieStatus SuccinctTrie::mapMemory(const void* address, uint64_t size) {
  // The layer uses its 64-bit units in place, so the block has to be aligned for them. The header
  // is 16 bytes long, a multiple of 8, so the image behind it starts aligned as well.
  if (address == nullptr || reinterpret_cast<uintptr_t>(address) % 8 != 0) {
    return kTrieBadArgument;
  }
  TrieFileMapper mapper;
  const TrieStatus status = mapper.open(address, size);
  return status == kTrieSuccess ? mapFrom(mapper, 0) : status;
}

TrieCursorState* SuccinctTrie::searchState(TrieCursor& cursor) const {
  // Query positions are 32-bit: no key is longer, so a longer query only matters to
  // common-prefix search, and there only its first 4 GiB could ever match.
  if (layer_ == nullptr || cursor.query().length > UINT32_MAX) return nullptr;
  return cursor.ensureState();
}

// The order of the two operands matters here and in the other searches: a non-null state also
// proves that layer_ is set, so it can be dereferenced on the right.
bool SuccinctTrie::lookup(TrieCursor& cursor) const {
  return searchState(cursor) != nullptr && layer_->lookup(cursor);
}

bool SuccinctTrie::reverseLookup(TrieCursor& cursor) const {
  return searchState(cursor) != nullptr && layer_->reverseLookup(cursor);
}

bool SuccinctTrie::commonPrefixSearch(TrieCursor& cursor) const {
  return searchState(cursor) != nullptr && layer_->commonPrefixSearch(cursor);
}

bool SuccinctTrie::predictiveSearch(TrieCursor& cursor) const {
  return searchState(cursor) != nullptr && layer_->predictiveSearch(cursor);
}

uint64_t SuccinctTrie::numKeys() const { return layer_ != nullptr ? layer_->numKeys() : 0; }

uint64_t SuccinctTrie::numTries() const {
  return layer_ != nullptr ? layer_->config().numTries : 0;
}

uint64_t SuccinctTrie::numNodes() const { return layer_ != nullptr ? layer_->numNodes() : 0; }

uint32_t SuccinctTrie::tailMode() const {
  return layer_ != nullptr ? layer_->config().tailMode : kTrieTextTail;
}

uint32_t SuccinctTrie::nodeOrder() const {
  return layer_ != nullptr ? layer_->config().nodeOrder : kTrieWeightOrder;
}

uint64_t SuccinctTrie::totalSize() const { return layer_ != nullptr ? layer_->totalSize() : 0; }

// The header is counted in every case; an image saved headerless is 16 bytes shorter than this.
uint64_t SuccinctTrie::ioSize() const {
  return layer_ != nullptr ? kHeaderSize + layer_->ioSize() : 0;
}
