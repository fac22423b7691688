/*
 * Collects words with their readings and turns them into one image: a trie of the words, then the
 * reading lists in the order of the trie's key ids. addWord checks and stores one entry at a time.
 * The ids are known only once the trie is built, so finish does all the layout at the end, and
 * writeReadingFile puts the result on disk.
 */
#include "dictionary/ReadingFileWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "FileOutput.h"
#include "UnicodeCase.h"
#include "ZOMPal.h"
#include "dictionary/DictionaryWriter.h"
#include "trie/SuccinctTrie.h"

namespace dictionaryfile {

namespace {

// Moves the count into the top byte of a list header: 3 readings give 0x03000000, and 255, the
// most addWord accepts, gives 0xFF000000.
constexpr uint32_t kCountShift = 24;

void appendHost32(std::vector<uint8_t>* image, uint32_t value) {
  uint8_t bytes[4];
  std::memcpy(bytes, &value, sizeof bytes);
  image->insert(image->end(), bytes, bytes + sizeof bytes);
}

// The trie image as SuccinctTrie::write produces it, header included.
bool trieImage(const SuccinctTrie& trie, std::vector<uint8_t>* image) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&buffer, &size);
  if (stream == nullptr) return false;
  const bool written = trie.write(stream) == kTrieSuccess;
  // Closed before the buffer is read, since the close flushes the stream and makes buffer and size
  // final. The buffer is the caller's to free, also after a failed write.
  const bool closed = std::fclose(stream) == 0;
  if (written && closed) image->assign(buffer, buffer + size);
  std::free(buffer);
  return written && closed;
}

}  // namespace

bool ReadingFileWriter::fail(std::string message) {
  error_ = std::move(message);
  return false;
}

bool ReadingFileWriter::addWord(std::u16string_view word, std::vector<char32_t> readings) {
  if (finished_) return fail("a word after finish");
  if (word.empty() || word.size() > kMaxWordUnits) return fail("a word of 1 to 254 units");
  if (readings.size() > kMaxReadingsPerWord) return fail("more readings than a list holds");
  std::u16string lower(word);
  for (char16_t& unit : lower) unit = unicodeToLowerChar(unit);
  // Three bytes per unit always suffice: a single unit takes at most 3 in UTF-8, and a surrogate
  // pair takes 4 of the 6 reserved for its two units.
  std::string key(3 * lower.size(), '\0');
  uint32_t bytes = 0;
  if (ZOMPal_Utf16ToUtf8(lower.data(), static_cast<uint32_t>(lower.size()), key.data(),
                         static_cast<uint32_t>(key.size()), &bytes) != 1) {
    return fail("a word that is not valid UTF-16");
  }
  key.resize(bytes);
  // Compared after lower-casing, so "Cat" is refused once "cat" is in.
  if (!keys_.insert(key).second) return fail("a word given twice");
  entries_.push_back({std::move(key), std::move(readings)});
  return true;
}

bool ReadingFileWriter::finish(std::vector<uint8_t>* image) {
  if (finished_) return fail("finish called twice");
  if (entries_.empty()) return fail("no words");
  TrieKeyBatch batch;
  for (const Entry& entry : entries_) {
    if (!batch.push(entry.key.data(), entry.key.size(), 1.0f)) return fail("no memory");
  }
  SuccinctTrie trie;
  std::vector<uint8_t> bytes;
  if (trie.build(batch, 0) != kTrieSuccess || !trieImage(trie, &bytes)) {
    return fail("the trie cannot be built");
  }
  const uint64_t lists = trie.numKeys();
  // Lists carry no key, so their position must equal the key id. An id that no entry claims stays
  // null and is written as an empty list, which keeps the later ones in place.
  std::vector<const Entry*> byId(lists, nullptr);
  keyIds_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) {
    // Keys were pushed in the order of entries_, so batch item i is entry i.
    const uint32_t id = batch[i].id();
    if (id >= lists) return fail("the trie lost a key");
    byId[id] = &entries_[i];
    keyIds_.push_back(id);
  }
  listsOffset_ = bytes.size();
  appendHost32(&bytes, static_cast<uint32_t>(lists));
  for (const Entry* entry : byId) {
    const size_t count = entry != nullptr ? entry->readings.size() : 0;
    appendHost32(&bytes, static_cast<uint32_t>(count) << kCountShift);
    for (size_t v = 0; v < count; ++v) appendHost32(&bytes, entry->readings[v]);
  }
  // Set only on success: after a failed finish the writer still takes words and another finish,
  // which is why keyIds_ is cleared above.
  finished_ = true;
  *image = std::move(bytes);
  return true;
}

bool writeReadingFile(const std::string& path, std::span<const uint8_t> image, std::string* error) {
  if (writeFileAside(path, image)) return true;
  *error = "cannot write " + path;
  return false;
}

}  // namespace dictionaryfile
