/*
 * Keeps two tables: the languages read from the data folder, sorted by id, and the tags interned
 * under numeric keys in order of first use. An id leads through its language entry to an interned
 * key; a key leads back to its tag, and from there to the code text of a loaded language. Both
 * tables own their strings and depend on ascending order for their binary searches. Loading
 * replaces the first table only, so keys handed out earlier still resolve.
 */
#include "engine/command/LanguageList.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/base/AsciiText.h"
#include "engine/command/LanguageFileWriter.h"
#include "engine/command/SharedResource.h"

namespace {

using namespace language_file;

constexpr char kLanguageFileName[] = "language.bin";
// The data folder, its separator and the file name must fit this path buffer with the NUL.
constexpr size_t kPathCapacity = 260;
// A real list holds a few dozen languages; anything far larger is not a language list.
constexpr long kMaxFileBytes = 16L << 20;

uint32_t readLe32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

char* duplicateText(std::string_view text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

// Copies a NUL-terminated text, or leaves null as null. False when memory runs out.
bool duplicateOptional(const char* text, char** copy) {
  *copy = nullptr;
  return text == nullptr || (*copy = duplicateText(text)) != nullptr;
}

void freeLanguageEntry(LanguageEntry* entry) {
  if (entry == nullptr) return;
  std::free(entry->tag);
  std::free(entry->secondText);
  std::free(entry);
}

// The languages being read; freed unless handed over whole.
class EntryArray {
 public:
  ~EntryArray() {
    entries.clear([](LanguageEntry* entry) { freeLanguageEntry(entry); });
  }
  RecordArray<LanguageEntry*> entries;
};

// The text at offset of a record: it must start after the fixed fields and end with a NUL
// inside the record.
bool copyRecordText(const uint8_t* record, uint32_t size, uint32_t offset, char** text) {
  // The smallest record to pass has 25 bytes, with both offsets at 24 on one shared NUL; with 24
  // bytes no offset is accepted.
  if (offset < kFixedBytes || offset >= size) return false;
  const auto* start = reinterpret_cast<const char*>(record + offset);
  const void* end = std::memchr(start, '\0', size - offset);
  if (end == nullptr) return false;
  *text = duplicateText(std::string_view(start, static_cast<const char*>(end) - start));
  return *text != nullptr;
}

// The caller has checked that size is at least kFixedBytes, so the fixed fields are read without
// further tests.
bool readEntry(const uint8_t* record, uint32_t size, RecordArray<LanguageEntry*>* entries) {
  auto* entry = static_cast<LanguageEntry*>(std::calloc(1, sizeof(LanguageEntry)));
  // Once appended, the entry belongs to the array, and later failures leave it there for the
  // array's owner to free. calloc has set both text pointers to null, so a half-filled entry can
  // be freed as well.
  if (entry == nullptr || !entries->append(entry)) {
    std::free(entry);
    return false;
  }
  entry->id = record[0];
  // At most 5 units are taken, so the code is always terminated.
  for (size_t i = 0; i + 1 < kCodeUnits; ++i) {
    const uint8_t* unit = record + kCodeOffset + 2 * i;
    entry->code[i] = static_cast<char16_t>(unit[0] | unit[1] << 8);
    if (entry->code[i] == 0) break;
  }
  return copyRecordText(record, size, readLe32(record + kTagOffsetField), &entry->tag) &&
         copyRecordText(record, size, readLe32(record + kSecondOffsetField), &entry->secondText);
}

// Stable, so that languages sharing an id keep their file order.
void sortById(RecordArray<LanguageEntry*>* entries) {
  for (uint64_t i = 1; i < entries->count(); ++i) {
    LanguageEntry* moving = (*entries)[i];
    uint64_t j = i;
    // The strict comparison stops an entry behind an equal id: ids 3, 7, 3 become 3, 3, 7 with the
    // last 3 placed second. keyForLanguageId needs this order for its binary search.
    for (; j > 0 && (*entries)[j - 1]->id > moving->id; --j) (*entries)[j] = (*entries)[j - 1];
    (*entries)[j] = moving;
  }
}

// On failure the entries read so far stay in the array, so the caller must own and free them.
bool parseLanguageImage(const uint8_t* data, size_t size, RecordArray<LanguageEntry*>* entries) {
  if (data == nullptr || size < kCountBytes) return false;
  const uint32_t count = readLe32(data);
  // A record takes at least 4 + 24 = 28 bytes, so an image of 60 bytes can hold at most 56 / 28 =
  // 2. A larger count is refused before any entry is allocated.
  if (count > (size - kCountBytes) / (kSizeBytes + kFixedBytes)) return false;
  size_t at = kCountBytes;
  for (uint32_t i = 0; i < count; ++i) {
    // The checks in this loop keep at from passing size, so the unsigned subtraction cannot wrap.
    if (size - at < kSizeBytes) return false;
    const uint32_t recordSize = readLe32(data + at);
    at += kSizeBytes;
    if (recordSize < kFixedBytes || recordSize > size - at) return false;
    if (!readEntry(data + at, recordSize, entries)) return false;
    at += recordSize;
  }
  sortById(entries);
  return true;
}

bool languageFilePath(const char* dataFolder, char (&path)[kPathCapacity]) {
  if (dataFolder == nullptr || dataFolder[0] == '\0') return false;
  const std::string_view folder(dataFolder);
  // Both "data" and "data/" lead to "data/language.bin". back() needs the non-empty folder checked
  // above.
  const std::string_view separator = folder.back() == '/' ? "" : "/";
  const std::string_view name(kLanguageFileName);
  // Without a trailing slash the folder may have at most 246 bytes: 246 + 1 + 12 = 259 leaves one
  // for the NUL.
  if (folder.size() + separator.size() + name.size() >= kPathCapacity) return false;
  char* at = path;
  for (std::string_view part : {folder, separator, name}) {
    std::memcpy(at, part.data(), part.size());
    at += part.size();
  }
  *at = '\0';
  return true;
}

}  // namespace

// Also frees the copy that findBest hands out. The reset drops the freed pointers, so a second
// call does not free them again.
void releaseInternedTag(InternedTag* tag) {
  if (tag == nullptr) return;
  std::free(tag->tag);
  std::free(tag->secondText);
  *tag = InternedTag{};
}

// nextKey_ is left as it is, so tags interned afterwards do not get the keys of the ones freed
// here.
void LanguageList::release() {
  entries_.clear([](LanguageEntry* entry) { freeLanguageEntry(entry); });
  interned_.clear([](InternedTag& tag) { releaseInternedTag(&tag); });
}

bool LanguageList::load(const char* dataFolder) {
  char path[kPathCapacity];
  if (!languageFilePath(dataFolder, path)) return false;
  SharedFile file(std::fopen(path, "rb"));
  if (file.get() == nullptr || std::fseek(file.get(), 0, SEEK_END) != 0) return false;
  const long size = std::ftell(file.get());
  if (size < 0 || size > kMaxFileBytes || std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
  // malloc(0) may return null, which would look like exhausted memory. An empty file gets one byte
  // instead and is then refused by the parser for lacking a count.
  SharedBuffer buffer(static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1)));
  if (buffer.get() == nullptr) return false;
  if (std::fread(buffer.get(), 1, size, file.get()) != static_cast<size_t>(size)) return false;
  return loadImage(buffer.get(), static_cast<size_t>(size));
}

bool LanguageList::loadImage(const uint8_t* data, size_t size) {
  // Parsing into a separate array leaves the current languages untouched when the image is bad.
  EntryArray read;
  if (!parseLanguageImage(data, size, &read.entries)) return false;
  // The old languages go out with `read`.
  entries_.swap(read.entries);
  return true;
}

// Returns the key of a matching known tag or adds the pair under a new one; 0 means that there is
// no key, be it for an empty tag, exhausted keys or failed memory.
uint32_t LanguageList::intern(const TagPair& pair) {
  if (pair.tag == nullptr || pair.tag[0] == '\0') return 0;
  for (const InternedTag& known : interned_) {
    if (tagMatchesForward({known.tag, known.secondText}, pair)) return known.key;
  }
  // Stopping here keeps the counter from wrapping round to 0, the failure value.
  if (nextKey_ == UINT32_MAX) return 0;
  InternedTag added{nextKey_, duplicateText(pair.tag), nullptr};
  if (added.tag == nullptr || !duplicateOptional(pair.secondText, &added.secondText) ||
      !interned_.append(added)) {
    releaseInternedTag(&added);
    return 0;
  }
  // The counter moves only after the append has succeeded, so a failed attempt uses up no key.
  // Appending rising keys is also what keeps interned_ sorted for internedForKey.
  return nextKey_++;
}

// Interns on demand, so asking for a language can add a tag; 0 covers both an unknown id and a
// failed intern.
uint32_t LanguageList::keyForLanguageId(uint8_t id) {
  const uint64_t at = entries_.binarySearch(id, [](const LanguageEntry* e) { return e->id; });
  if (at == entries_.count()) return 0;
  return intern({entries_[at]->tag, entries_[at]->secondText});
}

// The result points into interned_, so do not keep it across a call that changes that array, such
// as intern or release.
const InternedTag* LanguageList::internedForKey(uint32_t key) const {
  const uint64_t at = interned_.binarySearch(key, [](const InternedTag& t) { return t.key; });
  return at == interned_.count() ? nullptr : &interned_[at];
}

// The pair borrows the list's strings instead of copying them; release() frees them.
bool LanguageList::pairForKey(uint32_t key, TagPair* pair) const {
  const InternedTag* interned = internedForKey(key);
  if (interned == nullptr || pair == nullptr) return false;
  *pair = {interned->tag, interned->secondText};
  return true;
}

// On success best receives its own copies of the texts, to be freed with releaseInternedTag. Its
// former content is overwritten without being freed, and on failure it stays unchanged.
bool LanguageList::findBest(const TagPair& request, InternedTag* best) const {
  if (request.tag == nullptr || request.tag[0] == '\0' || best == nullptr) return false;
  const std::string_view language = firstSubtag(request.tag);
  // Each round drops the last subtag of the request, so all interned tags are tried against the
  // longer form before a shorter one gets its turn. Within a round the tag interned first wins.
  for (std::string_view working(request.tag); !working.empty(); working = dropLastSubtag(working)) {
    for (const InternedTag& known : interned_) {
      const TagPair candidate{known.tag, known.secondText};
      if (!tagMatches(candidate, language, request.secondText, true)) continue;
      if (!tagMatches(candidate, working, request.secondText, false)) continue;
      InternedTag copy{known.key, duplicateText(known.tag), nullptr};
      if (copy.tag == nullptr || !duplicateOptional(known.secondText, &copy.secondText)) {
        releaseInternedTag(&copy);
        return false;
      }
      *best = copy;
      return true;
    }
  }
  return false;
}

// The key is resolved to its tag and the loaded languages are searched for that tag, ignoring
// ASCII case. A key whose tag no loaded language carries gives false; among several the one
// earliest in id order wins.
bool LanguageList::findCodeText(uint32_t key, char16_t* buffer, size_t capacity) const {
  const InternedTag* interned = internedForKey(key);
  if (interned == nullptr || buffer == nullptr) return false;
  for (const LanguageEntry* entry : entries_) {
    if (!equalIgnoringAsciiCase(entry->tag, interned->tag)) continue;
    size_t length = 0;
    while (entry->code[length] != 0) ++length;
    // The NUL needs room too: the code "en" is refused at capacity 2 and fits at 3.
    if (length >= capacity) return false;
    std::memcpy(buffer, entry->code, (length + 1) * sizeof(char16_t));
    return true;
  }
  return false;
}
