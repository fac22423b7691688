/*
 * Takes over the engine's creation settings by deep copy: the arguments are checked first, then
 * the old record is freed and zeroed, then values and texts are copied one after another. The copy
 * helpers build on the zeroed record, since they leave a pointer null when the source has no text.
 * If an allocation fails, the same reset frees whatever was copied so far, so the caller gets a
 * full record or an empty one.
 */
#include "engine/core/CoreSettings.h"

#include <cstring>

#include "EngineAllocation.h"

namespace {

// The longest custom key map name kept, its NUL not counted.
constexpr uint64_t kCustomKeyMapMaxLength = kCustomKeyMapCapacity - 1;

// *target becomes a copy of text, or null for no text; false when the copy cannot be made.
bool copyText(char** target, const char* text) {
  if (text == nullptr) return true;
  *target = duplicateCoreText(text, std::strlen(text));
  return *target != nullptr;
}

// An optional text of the last version: kept only with its value, and read no further than the
// value says.
bool copyValuedText(char** text, uint64_t* value, const char* sourceText, uint64_t sourceValue) {
  // Text and value are stored together or not at all, so a zero value drops a text that is
  // present. With the value 10 and the text "abc", strnlen stops at 3: three characters are copied
  // and the value stays 10.
  if (sourceText == nullptr || sourceValue == 0) return true;
  *text = duplicateCoreText(sourceText, strnlen(sourceText, sourceValue));
  *value = sourceValue;
  return *text != nullptr;
}

void copyCustomKeyMap(CoreSettings* target, const EngineCreateSettings& source) {
  if (source.version == 2) {
    // The five bytes are taken as they are, NULs included; the terminator comes from the zeroed
    // record.
    std::memcpy(target->customKeyMap, source.customKeyMap, kVersion2CustomKeyMapLength);
    target->customKeyMapLength = kVersion2CustomKeyMapLength;
    return;
  }
  // At most 4096 bytes are kept, so the last byte of the zeroed array still ends the name.
  const size_t kept = strnlen(source.customKeyMap, kCustomKeyMapMaxLength);
  std::memcpy(target->customKeyMap, source.customKeyMap, kept);
  // A length beyond the name would let later readers run past it.
  target->customKeyMapLength = source.customKeyMapLength < kept ? source.customKeyMapLength : kept;
}

bool copyExtraLanguages(CoreSettings* target, const EngineCreateSettings& source) {
  if (source.version < 2 || source.extraLanguageCount == 0) return true;
  // Widened before the multiplication; three languages give 15 units, 30 bytes.
  const size_t units = size_t{source.extraLanguageCount} * kLanguageCodeUnits;
  target->extraLanguages = new (kEngineAlloc) char16_t[units];
  if (target->extraLanguages == nullptr) return false;
  std::memcpy(target->extraLanguages, source.extraLanguages, units * sizeof(char16_t));
  target->extraLanguageCount = source.extraLanguageCount;
  return true;
}

}  // namespace

char* duplicateCoreText(const char* text, size_t length) {
  char* copy = new (kEngineAlloc) char[length + 1];
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

// The pointers are deleted before the memset wipes them, so on entry each must be null or owned; a
// fresh record has to be zeroed first.
void resetCoreSettings(CoreSettings* settings) {
  delete[] settings->keyMapFolder;
  for (char* path : settings->folderSet.paths) delete[] path;
  delete[] settings->extraLanguages;
  delete[] settings->vendorText;
  delete[] settings->deviceText;
  std::memset(settings, 0, sizeof *settings);
  settings->version = kEngineCreateSettingsVersion;
}

EngineResult copyCoreSettings(CoreSettings* target, const EngineCreateSettings& source) {
  if (source.keyMapFolder == nullptr) return kResultMissingObject;
  if (source.version > kEngineCreateSettingsVersion) return kResultBadArgument;
  if (source.version >= 2 && source.extraLanguageCount != 0 && source.extraLanguages == nullptr)
    return kResultBadArgument;

  // The source must not point into the target's own texts, which are freed here.
  resetCoreSettings(target);
  target->version = source.version;
  target->installKind = source.installKind;
  target->keyMapVariant = source.keyMapVariant;
  target->flatLayout = source.flatLayout;
  std::memcpy(target->primaryLanguage, source.primaryLanguage, sizeof target->primaryLanguage);
  copyCustomKeyMap(target, source);

  bool copied = copyText(&target->keyMapFolder, source.keyMapFolder);
  // The first failure ends the loop; the paths after it stay null, which the reset below can
  // delete.
  for (uint32_t i = 0; copied && i < kFolderSetPathCount; ++i)
    copied = copyText(&target->folderSet.paths[i], source.folderPaths[i]);
  copied = copied && copyExtraLanguages(target, source);
  if (copied && source.version == kEngineCreateSettingsVersion) {
    copied = copyValuedText(&target->vendorText, &target->vendorValue, source.vendorText,
                            source.vendorTextLength) &&
             copyValuedText(&target->deviceText, &target->deviceValue, source.deviceText,
                            source.deviceTextLength);
  }
  if (!copied) {
    resetCoreSettings(target);
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}
