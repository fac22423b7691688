// The install-data file "<root>/InstallData/<name>.vqb", its writer and its reader.
//
// Layout: UTF-16LE text without byte-order mark; every line is followed by one line feed (no
// carriage return, no terminating zero). The file is a sequence of line pairs, a tag line then a
// value line. Values are 8-bit texts widened one byte to one unit; they are plain file names or
// folders, so printable ASCII. Sections in this order, each present only when its kind is
// installed (and, for single files, its file name is set):
//   [QVRLANGDLLFILE] file [QVRLANGDLLFILEDIR] folder
//   [QVRLANGLOCALESFILE] file [QVRLANGLOCALESFILEDIR] folder
//   [QVRVQRFILE] file [QVRVQRFILEDIR] folder
//   [QVRMCPFILE] file [QVRMCPFILEDIR] folder
//   [QVRIMVFILE] file [QVRIMVFILEDIR] folder
//   [QVRENGCHSUBDICTFILE] file [QVRENGCHSUBDICTFILEDIR] folder
//   [QVRENGCHCTXTFILE] file [QVRENGCHCTXTFILEDIR] folder
//   ([QVRHELPFILE] name)* [QVRHELPFILEDIR] folder              (folder pair only after a name)
//   ([QVRBMPFILE] name)* [QVRBMPFILEDIR] folder
//   ([QVRKEYMAPFILE] name)* [QVRKEYMAPFILEDIR] folder
//   [QVRSTRINGMAPFILE] file [QVRSTRINGMAPFILEDIR] folder
//   [QVRKEYBOARDFILE] file [QVRKEYBOARDFILEDIR] folder
//   ([QVRKEYBOARDSYMBOLFILE] name)* [QVRKEYBOARDSYMBOLFILEDIR] folder
// The name, the root folder and the document are never written. The reader matches tags in any
// letter case, takes only the file names and skips folder lines and unknown tags.
#include <cstdlib>
#include <cstring>

#include "EngineUtilities.h"
#include "TextFileReader.h"
#include "UnicodeText.h"
#include "ZOMPal.h"
#include "engine/install/InstallDataRecord.h"
#include "engine/install/InstallReports.h"

using installdata::report;
using installdata::reportWithText;

namespace {

constexpr size_t kLineUnits = 4096;

// One section of the file: its tags, and where the record keeps its name(s), folder and flag.
struct SectionSpec {
  const char16_t* fileTag;
  const char16_t* folderTag;
  char* InstallDataRecord::*file;                        // single-file sections
  InstallDataRecord::FileList InstallDataRecord::*list;  // list sections
  char* InstallDataRecord::*folder;
  uint8_t InstallDataRecord::*installed;
  EngineResult (InstallDataRecord::*apply)(const char*);
};

}  // namespace

// The section table, in file order; a friend of the record so that it can name the fields.
class InstallDataFileWriter {
 public:
  using R = InstallDataRecord;
  static constexpr size_t kSectionCount = 13;
  static const SectionSpec* sections() {
    static const SectionSpec table[kSectionCount] = {
        {u"[QVRLANGDLLFILE]", u"[QVRLANGDLLFILEDIR]", &R::langDllFile_, nullptr, &R::langDllFolder_,
         &R::langDllInstalled_, &R::setLangDllFile},
        {u"[QVRLANGLOCALESFILE]", u"[QVRLANGLOCALESFILEDIR]", &R::localesFile_, nullptr,
         &R::localesFolder_, &R::localesInstalled_, &R::setLocalesFile},
        {u"[QVRVQRFILE]", u"[QVRVQRFILEDIR]", &R::autoTextFile_, nullptr, &R::autoTextFolder_,
         &R::autoTextInstalled_, &R::setAutoTextFile},
        {u"[QVRMCPFILE]", u"[QVRMCPFILEDIR]", &R::mcpFile_, nullptr, &R::mcpFolder_,
         &R::mcpInstalled_, &R::setMcpFile},
        {u"[QVRIMVFILE]", u"[QVRIMVFILEDIR]", &R::imvFile_, nullptr, &R::imvFolder_,
         &R::imvInstalled_, &R::setImvFile},
        {u"[QVRENGCHSUBDICTFILE]", u"[QVRENGCHSUBDICTFILEDIR]", &R::engChSubDictFile_, nullptr,
         &R::engChSubDictFolder_, &R::engChSubDictInstalled_, &R::setEngChSubDictFile},
        {u"[QVRENGCHCTXTFILE]", u"[QVRENGCHCTXTFILEDIR]", &R::engChContextFile_, nullptr,
         &R::engChContextFolder_, &R::engChContextInstalled_, &R::setEngChContextFile},
        {u"[QVRHELPFILE]", u"[QVRHELPFILEDIR]", nullptr, &R::helpFiles_, &R::helpFolder_,
         &R::helpInstalled_, &R::addHelpFile},
        {u"[QVRBMPFILE]", u"[QVRBMPFILEDIR]", nullptr, &R::bmpFiles_, &R::bmpFolder_,
         &R::bmpInstalled_, &R::addBmpFile},
        {u"[QVRKEYMAPFILE]", u"[QVRKEYMAPFILEDIR]", nullptr, &R::keymapFiles_, &R::keymapFolder_,
         &R::keymapInstalled_, &R::addKeymapFile},
        {u"[QVRSTRINGMAPFILE]", u"[QVRSTRINGMAPFILEDIR]", &R::stringMapFile_, nullptr,
         &R::stringMapFolder_, &R::stringMapInstalled_, &R::setStringMapFile},
        {u"[QVRKEYBOARDFILE]", u"[QVRKEYBOARDFILEDIR]", &R::keyboardFile_, nullptr,
         &R::keyboardFolder_, &R::keyboardInstalled_, &R::setKeyboardFile},
        {u"[QVRKEYBOARDSYMBOLFILE]", u"[QVRKEYBOARDSYMBOLFILEDIR]", nullptr,
         &R::keyboardSymbolFiles_, &R::keyboardSymbolFolder_, &R::keyboardSymbolInstalled_,
         &R::addKeyboardSymbolFile},
    };
    return table;
  }

  // One section; 1 or the first failing write (reported with the path).
  static EngineResult writeSection(const R& record, const SectionSpec& spec, ZOMPalContext* context,
                                   ZOMPalFile* file, const char* path) {
    if (record.*spec.installed == 0) return kResultSuccess;
    if (spec.file != nullptr) {
      const char* name = record.*spec.file;
      if (name == nullptr) return kResultSuccess;
      const EngineResult result = writePair(context, file, spec.fileTag, name, path);
      if (result != kResultSuccess) return result;
      return writePair(context, file, spec.folderTag, record.*spec.folder, path);
    }
    const R::FileList& names = record.*spec.list;
    bool wrote = false;
    for (const char* name : names) {
      if (name == nullptr) continue;
      const EngineResult result = writePair(context, file, spec.fileTag, name, path);
      if (result != kResultSuccess) return result;
      wrote = true;
    }
    return wrote ? writePair(context, file, spec.folderTag, record.*spec.folder, path)
                 : kResultSuccess;
  }

 private:
  // The adapter refuses a null or empty value with 13.
  static EngineResult writePair(ZOMPalContext* context, ZOMPalFile* file, const char16_t* tag,
                                const char* value, const char* path) {
    EngineResult result = ZOMPal_WriteString16(context, file, tag);
    if (result == kResultSuccess) {
      result = value != nullptr ? ZOMPal_WriteString8(context, file, value) : kResultBadArgument;
    }
    return result == kResultSuccess ? result : reportWithText(result, __LINE__, path);
  }
};

EngineResult InstallDataRecord::installDataPath(bool withFile, char* path) const {
  if (rootFolder_ == nullptr || name_ == nullptr) return report(kResultMissingObject, __LINE__);
  const size_t root = std::strlen(rootFolder_);
  const size_t name = std::strlen(name_);
  if (root + name + std::strlen("/InstallData/.vqb") >= kZOMPalPathCapacity) {
    return report(kResultPathTooLong, __LINE__);
  }
  std::memcpy(path, rootFolder_, root);
  std::memcpy(path + root, "/InstallData", 13);
  if (withFile) {
    char* end = path + root + 12;
    *end++ = '/';
    std::memcpy(end, name_, name);
    std::memcpy(end + name, ".vqb", 5);
  }
  return kResultSuccess;
}

EngineResult InstallDataRecord::save() {
  char path[kZOMPalPathCapacity];
  EngineResult result = installDataPath(false, path);
  if (result != kResultSuccess) return result;
  ZOMPalContext context;
  result = ZOMPal_CreateFolder(&context, path);
  if (result != kResultSuccess) return reportWithText(result, __LINE__, path);
  installDataPath(true, path);
  return writeFile(path);
}

EngineResult InstallDataRecord::load() {
  char path[kZOMPalPathCapacity];
  const EngineResult result = installDataPath(true, path);
  return result == kResultSuccess ? readFile(path) : result;
}

EngineResult InstallDataRecord::deleteFile() {
  char path[kZOMPalPathCapacity];
  const EngineResult result = installDataPath(true, path);
  if (result != kResultSuccess) return result;
  ZOMPalContext context;
  if (!ZOMPal_FileExists(&context, path)) return kResultSuccess;
  const EngineResult deleted = ZOMPal_DeleteFile(&context, path, 1);
  return deleted == kResultSuccess ? deleted : reportWithText(deleted, __LINE__, path);
}

EngineResult InstallDataRecord::writeFile(const char* path) {
  if (path == nullptr) return report(kResultMissingObject, __LINE__);
  ZOMPalContext context;
  ZOMPalFile* file = ZOMPal_CreateTextFile(&context, path);
  if (file == nullptr) return reportWithText(kResultWriteFailed, __LINE__, path);
  const SectionSpec* sections = InstallDataFileWriter::sections();
  for (size_t i = 0; i < InstallDataFileWriter::kSectionCount; ++i) {
    const EngineResult result =
        InstallDataFileWriter::writeSection(*this, sections[i], &context, file, path);
    if (result != kResultSuccess) {
      // Nothing is committed: the file on disk stays as it was before the save.
      ZOMPal_CloseFileNoCommit(&context, file);
      return reportWithText(result, __LINE__, path);
    }
  }
  const EngineResult closed = ZOMPal_CloseFile(&context, file);
  return closed == kResultSuccess ? closed : reportWithText(closed, __LINE__, path);
}

namespace {

// The section whose file tag the line is, ignoring letter case; null for folder tags and any
// other text.
const SectionSpec* sectionOfTag(const char16_t* tag) {
  const SectionSpec* sections = InstallDataFileWriter::sections();
  for (size_t i = 0; i < InstallDataFileWriter::kSectionCount; ++i) {
    if (unicodeCompareIgnoreCase(tag, sections[i].fileTag) == 0) return &sections[i];
  }
  return nullptr;
}

}  // namespace

EngineResult InstallDataRecord::readFile(const char* path) {
  if (path == nullptr) return report(kResultMissingObject, __LINE__);
  ZOMPalContext context;
  if (!ZOMPal_FileExists(&context, path)) {
    return reportWithText(kResultNothingFound, __LINE__, path);
  }
  char16_t* text = nullptr;
  if (TextFileReader::readFile(path, &text) != kResultSuccess || text == nullptr) {
    std::free(text);
    return reportWithText(kResultBadData, __LINE__, path);
  }
  auto* tag = static_cast<char16_t*>(std::malloc(2 * kLineUnits * sizeof(char16_t)));
  auto* value8 = static_cast<char*>(std::malloc(kLineUnits));
  if (tag == nullptr || value8 == nullptr) {
    std::free(text);
    std::free(tag);
    std::free(value8);
    return report(kResultOutOfMemory, __LINE__);
  }
  char16_t* value = tag + kLineUnits;
  EngineResult result = kResultSuccess;
  const char16_t* cursor = text;
  while (result == kResultSuccess &&
         TextFileReader::nextLine(&cursor, kLineUnits, tag, 1, nullptr) == kResultSuccess &&
         TextFileReader::nextLine(&cursor, kLineUnits, value, 1, nullptr) == kResultSuccess) {
    // A value that does not convert ends the read: applying a stale value would put a name
    // into the record that the file does not hold.
    if (convertText16ToUtf8(value8, kLineUnits, value, 0) != kResultSuccess) {
      result = reportWithText(kResultBadData, __LINE__, path);
      break;
    }
    const SectionSpec* section = sectionOfTag(tag);
    if (section != nullptr) result = (this->*section->apply)(value8);
  }
  std::free(text);
  std::free(tag);
  std::free(value8);
  return result;
}
