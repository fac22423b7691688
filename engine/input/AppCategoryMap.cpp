/*
 * Keeps a growable array of application names with their categories, filled from a text file and
 * written back as a whole. Loading runs each line through parseLine, whose application lines enter
 * the array by the same mapApplication that setMapping uses, while selectApplication appends
 * unseen names itself. The stored path doubles as the sign that a file is loaded: load refuses to
 * run while it is set, and save refuses to run while it is empty. Changes are made in memory first
 * and saved afterwards, so a failed save is reported but the change stays in the map.
 */
#include "input/AppCategoryMap.h"

#include <cstdlib>
#include <cstring>

#include "TextFileReader.h"
#include "UnicodeText.h"
#include "UtfConversion.h"
#include "zomsystem/zomstrings.h"

namespace {

// One row ties a category id to its name, as written after "default:", and to the prefix that
// starts its application lines.
struct CategoryName {
  uint32_t id;
  const char16_t* name;
  const char16_t* prefix;
};

// In the order lines are tested against the prefixes.
constexpr CategoryName kCategories[] = {
    {kAppCategoryGeneric, u"generic", u"generic:"},
    {kAppCategoryGmail, u"gmail", u"gmail:"},
    {kAppCategoryEmail, u"email", u"email:"},
    {kAppCategorySocial, u"social", u"social:"},
    {kAppCategorySms, u"sms", u"sms:"},
};
constexpr char16_t kDefaultPrefix[] = u"default:";
// Must stay the length of kDefaultPrefix without its NUL, since parseLine skips this many units to
// reach the category name.
constexpr size_t kDefaultPrefixLength = 8;

// Lines are read with room for a prefix and the longest name; they are written within the data
// file layer's 4096-unit lines.
constexpr size_t kReadLineCapacity = 4128;
constexpr size_t kWriteLineCapacity = 4096;
constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr EngineResult kFileNotRead = 9;

bool validCategory(uint32_t category) {
  return category >= kAppCategoryGeneric && category <= kAppCategorySms;
}

// Indexes the table by id - 1, so the rows of kCategories must stay in id order without gaps: id 3
// gives row 2, "email". An id outside 1 to 5 gives null.
const CategoryName* categoryById(uint32_t category) {
  return validCategory(category) ? &kCategories[category - 1] : nullptr;
}

bool sameName(const char* a, const char* b) {
  // Starts as unequal, so names that could not be compared count as different.
  int32_t difference = 1;
  return !ZOM_STATUS_FAILED(ZOMStrings_Compare8(a, b, &difference)) && difference == 0;
}

// A name from outside: not empty, short enough for a line, well-formed UTF-8 and free of the
// control characters that could split it into further lines of the file.
bool acceptableName(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  // Looks at no more than 4088 bytes, one past the limit of 4087, which is enough to tell that a
  // name is too long without walking all of it.
  const size_t length = strnlen(name, kAppNameMaxBytes + 1);
  if (length > kAppNameMaxBytes) return false;
  for (size_t i = 0; i < length; ++i) {
    // As a signed char, a byte of 0x80 or above would be negative and fall below 0x20, which would
    // refuse every non-ASCII name.
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(name);
  const EngineResult scanned = scanUtf8Text(bytes, bytes + length);
  return scanned == kResultSuccess || scanned == kUtfSingleBytes;
}

bool startsWith(const char16_t* line, size_t length, const char16_t* prefix, size_t* prefixLength) {
  *prefixLength = unicodeStringLength(prefix);
  return unicodeStartsWithIgnoreCase(line, length, prefix, *prefixLength) == 1;
}

// line = prefix followed by the UTF-16 form of the UTF-8 name, NUL-terminated within capacity.
EngineResult buildLine(char16_t* line, size_t capacity, const char16_t* prefix, const char* name) {
  if (ZOM_STATUS_FAILED(ZOMStrings_Copy16(line, capacity, prefix))) return kResultFalse;
  const size_t used = unicodeStringLength(line);
  uint32_t written = 0;
  const size_t nameBytes = std::strlen(name);
  // One unit is held back for the NUL: after "sms:" in a 4096-unit line, the name may take 4096 -
  // 4 - 1 = 4091 units. An empty name skips the conversion and leaves the prefix alone.
  if (nameBytes != 0 &&
      ZOMPal_Utf8ToUtf16(name, static_cast<uint32_t>(nameBytes), line + used,
                         static_cast<uint32_t>(capacity - used - 1), &written) != kResultSuccess) {
    return kResultFalse;
  }
  line[used + written] = 0;
  return kResultSuccess;
}

}  // namespace

AppCategoryMap::AppCategoryMap() { ZOMPal_InitContext(&fileContext_); }

AppCategoryMap::~AppCategoryMap() {
  freeEntries();
  ZOMPal_ReleaseContext(&fileContext_);
  path_.release();
}

// Names come from strdup and the array from realloc, so both go back through free. Pointer and
// counts are zeroed, which lets the destructor run this again after a reset.
void AppCategoryMap::freeEntries() {
  for (uint64_t i = 0; i < entryCount_; ++i) std::free(entries_[i].name);
  std::free(entries_);
  entries_ = nullptr;
  entryCount_ = 0;
  entryCapacity_ = 0;
}

void AppCategoryMap::reset() {
  freeEntries();
  path_.release();
  defaultCategory_ = kAppCategoryGeneric;
  currentCategory_ = kAppCategoryGeneric;
  mode_ = kAppCategoryModeNormal;
  currentApplication_[0] = '\0';
}

EngineResult AppCategoryMap::load(const char* folder) {
  if (folder == nullptr || path_.isNonEmpty()) return kResultBadArgument;
  const size_t folderLength = std::strlen(folder);
  // An empty folder gets no separator, which would turn the relative file name into one at the
  // root. "data" gives "data/appmapping.txt".
  const bool separator =
      folderLength != 0 && folder[folderLength - 1] != '/' && folder[folderLength - 1] != '\\';
  if (!path_.assign(folder) || (separator && !path_.append('/')) ||
      !path_.append(kAppMappingFileName) || path_.length() >= kZOMPalPathCapacity) {
    path_.clear();
    return kResultFalse;
  }
  char16_t* text = nullptr;
  if (TextFileReader::readFile(path_.cStr(), &text) != kResultSuccess) {
    path_.clear();
    return kFileNotRead;
  }
  const EngineResult result = parse(text);
  std::free(text);
  if (result != kResultSuccess) path_.clear();
  return result;
}

// Any result of nextLine other than success ends the loop and counts as the end of the text; only
// a failure of parseLine is passed on.
EngineResult AppCategoryMap::parse(const char16_t* text) {
  auto* line = static_cast<char16_t*>(std::malloc(kReadLineCapacity * sizeof(char16_t)));
  if (line == nullptr) return kResultOutOfMemory;
  const char16_t* cursor = text;
  EngineResult result = kResultSuccess;
  while (result == kResultSuccess &&
         TextFileReader::nextLine(&cursor, kReadLineCapacity, line, 1, nullptr) == kResultSuccess) {
    result = parseLine(line);
  }
  std::free(line);
  return result;
}

EngineResult AppCategoryMap::parseLine(const char16_t* line) {
  const size_t length = unicodeStringLength(line);
  size_t prefixLength = 0;
  if (startsWith(line, length, kDefaultPrefix, &prefixLength)) {
    // An unknown category name matches no row and leaves both values as they were, still with
    // success. "default:email" sets both the default and the current category to 3.
    for (const CategoryName& category : kCategories) {
      if (unicodeCompareIgnoreCase(line + kDefaultPrefixLength, category.name) == 0) {
        defaultCategory_ = category.id;
        currentCategory_ = category.id;
      }
    }
    return kResultSuccess;
  }
  for (const CategoryName& category : kCategories) {
    if (!startsWith(line, length, category.prefix, &prefixLength)) continue;
    // A bare prefix such as "gmail:" stops the whole load, unlike an unrecognised line, which is
    // skipped.
    if (length == prefixLength) return kResultBadArgument;
    char name[kAppNameCapacity];
    uint32_t written = 0;
    if (ZOMPal_Utf16ToUtf8(line + prefixLength, static_cast<uint32_t>(length - prefixLength), name,
                           sizeof name - 1, &written) != kResultSuccess) {
      return kResultFalse;
    }
    name[written] = '\0';
    bool changed = false;
    // A repeated name takes the category of its later line but keeps the position of its first.
    const EngineResult mapped = mapApplication(name, category.id, &changed);
    // A file that holds more applications than the map keeps loads with its first ones.
    return mapped == kResultRefused ? kResultSuccess : mapped;
  }
  return kResultSuccess;
}

// Linear search. The returned pointer is good only until the next appendEntry, whose realloc may
// move the array.
AppCategoryEntry* AppCategoryMap::find(const char* name) const {
  for (uint64_t i = 0; i < entryCount_; ++i) {
    if (sameName(entries_[i].name, name)) return &entries_[i];
  }
  return nullptr;
}

EngineResult AppCategoryMap::appendEntry(const char* name, uint32_t category) {
  if (entryCount_ == entryCapacity_) {
    // Capacity runs 8, 16, 32 and so on; the callers' limit of 512 entries is itself one of these
    // steps.
    const uint64_t grown = entryCapacity_ == 0 ? 8 : entryCapacity_ * 2;
    void* more = std::realloc(entries_, grown * sizeof(AppCategoryEntry));
    // entries_ is replaced only after success, because a failed realloc leaves the old array
    // allocated and still in use.
    if (more == nullptr) return kResultOutOfMemory;
    entries_ = static_cast<AppCategoryEntry*>(more);
    entryCapacity_ = grown;
  }
  char* copy = strdup(name);
  if (copy == nullptr) return kResultOutOfMemory;
  entries_[entryCount_++] = {copy, category};
  return kResultSuccess;
}

EngineResult AppCategoryMap::mapApplication(const char* name, uint32_t category, bool* changed) {
  *changed = false;
  const bool current = sameName(name, currentApplication_);
  AppCategoryEntry* entry = find(name);
  if (entry == nullptr) {
    if (entryCount_ >= kAppCategoryMaxEntries) return kResultRefused;
    const EngineResult appended = appendEntry(name, category);
    if (appended != kResultSuccess) return appended;
  } else if (entry->category == category) {
    // Nothing needs saving here, but the current category may still differ from the entry, for
    // instance after a "default:" line set it.
    if (current) currentCategory_ = category;
    return kResultSuccess;
  } else {
    entry->category = category;
  }
  if (current) currentCategory_ = category;
  *changed = true;
  return kResultSuccess;
}

EngineResult AppCategoryMap::save() {
  if (path_.isEmpty()) return kResultNotInitialised;
  ZOMPalFile* file = ZOMPal_CreateTextFile(&fileContext_, path_.cStr());
  if (file == nullptr) return kResultWriteFailed;
  const EngineResult result = writeLines(file);
  if (result != kResultSuccess) {
    ZOMPal_CloseFileNoCommit(&fileContext_, file);
    return result;
  }
  return ZOMPal_CloseFile(&fileContext_, file);
}

EngineResult AppCategoryMap::writeLines(ZOMPalFile* file) {
  const CategoryName* fallback = categoryById(defaultCategory_);
  // Checked before the first write, since without a valid default category there is no "default:"
  // line to produce.
  if (fallback == nullptr) return kResultBadFileHeader;
  auto* line = static_cast<char16_t*>(std::malloc(kWriteLineCapacity * sizeof(char16_t)));
  if (line == nullptr) return kResultOutOfMemory;
  EngineResult result = ZOMPal_Write(&fileContext_, file, sizeof kByteOrderMark, &kByteOrderMark);
  if (result == kResultSuccess) {
    // The ZOMStrings calls report success as 0 while an EngineResult of success is 1, so their
    // results are translated rather than passed on.
    result = ZOMStrings_Copy16(line, kWriteLineCapacity, kDefaultPrefix) == 0 &&
                     ZOMStrings_Concat16(line, kWriteLineCapacity, fallback->name) == 0
                 ? ZOMPal_WriteString16(&fileContext_, file, line)
                 : kResultFalse;
  }
  for (uint64_t i = 0; i < entryCount_ && result == kResultSuccess; ++i) {
    const CategoryName* category = categoryById(entries_[i].category);
    if (category == nullptr) {
      result = kResultBadFileHeader;
      break;
    }
    result = buildLine(line, kWriteLineCapacity, category->prefix, entries_[i].name);
    if (result == kResultSuccess) result = ZOMPal_WriteString16(&fileContext_, file, line);
  }
  std::free(line);
  return result;
}

EngineResult AppCategoryMap::selectApplication(const char* name, uint32_t* category) {
  if (mode_ == kAppCategoryModeFixed) return kResultNotInitialised;
  if (category == nullptr || !acceptableName(name)) return kResultBadArgument;
  const AppCategoryEntry* entry = find(name);
  if (entry != nullptr) {
    currentCategory_ = entry->category;
  } else {
    currentCategory_ = defaultCategory_;
    // A full map still answers with the default category; the application is not learned.
    if (entryCount_ < kAppCategoryMaxEntries) {
      // When the append or the save fails, the function returns before the out value and the
      // current application are set, though currentCategory_ already holds the default.
      EngineResult result = appendEntry(name, defaultCategory_);
      if (result == kResultSuccess) result = save();
      if (result != kResultSuccess) return result;
    }
  }
  *category = currentCategory_;
  // Skipping an equal name also avoids copying the buffer onto itself when the caller passes the
  // pointer from currentApplication().
  if (!sameName(name, currentApplication_) &&
      ZOM_STATUS_FAILED(ZOMStrings_Copy8(currentApplication_, sizeof currentApplication_, name))) {
    return kResultFalse;
  }
  return kResultSuccess;
}

EngineResult AppCategoryMap::setMapping(const char* name, uint32_t category, uint32_t saveFlag) {
  if (mode_ == kAppCategoryModeFixed) return kResultNotInitialised;
  if (!acceptableName(name) || !validCategory(category)) return kResultBadArgument;
  bool changed = false;
  const EngineResult result = mapApplication(name, category, &changed);
  // An unchanged mapping returns here without touching the file. A change made with another
  // saveFlag waits in memory for the next save, which writes the whole map.
  if (result != kResultSuccess || !changed) return result;
  return saveFlag == 1 ? save() : kResultSuccess;
}

EngineResult AppCategoryMap::categoryOf(const char* name, uint32_t* category) const {
  if (category == nullptr) return kResultBadArgument;
  // A null name gets the default category. The lookup neither learns the name nor alters the
  // current application, and it works in the fixed mode too.
  const AppCategoryEntry* entry = name != nullptr ? find(name) : nullptr;
  *category = entry != nullptr ? entry->category : defaultCategory_;
  return kResultSuccess;
}

EngineResult AppCategoryMap::setDefaultCategory(uint32_t category) {
  if (mode_ == kAppCategoryModeFixed) return kResultNotInitialised;
  if (!validCategory(category)) return kResultBadArgument;
  if (category == defaultCategory_) return kResultSuccess;
  // Entries keep the category they were stored with, even those learned under the old default: an
  // application entered under 1 stays 1 when the default becomes 4. The current category is not
  // changed either.
  defaultCategory_ = category;
  return save();
}

// Any value is stored unchecked; the code compares only with kAppCategoryModeFixed, so every other
// value acts as the normal mode.
EngineResult AppCategoryMap::setMode(uint32_t mode) {
  mode_ = mode;
  return kResultSuccess;
}
