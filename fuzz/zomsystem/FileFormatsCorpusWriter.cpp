// Writes the seed corpora of the zomtextfile and zombinarystore fuzz targets (run by hand when the
// formats change):
//   file_formats_corpus_writer fuzz/corpus
// Text seeds are files written by ZOMTextFile in each encoding and line-end style, and a few
// hand-made byte sequences a writer never makes; store seeds are stores written by
// BinaryStoreWriter, one with a changed byte, and a few writer scripts.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zomsystem/zombinarystorewriter.h"
#include "zomsystem/zomtextfile.h"

namespace {

// An open that fails puts the stream in a failed state, so the write does nothing and the result
// is false. Truncation lets a rerun replace seeds of the same name.
bool save(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// A file that cannot be opened reads as an empty string; writeTextSeeds takes empty bytes as
// failure.
std::string load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Index of an encoding in the fuzz target's table (byte 0 of a text seed).
char encodingChoice(ZOMTextEncoding encoding) {
  // The order must match kEncodings in the text file target, which picks an entry with byte 0 % 7.
  // UTF-16LE is at index 4 in both; reordering only one table would make the explicit seeds be
  // read in another encoding.
  const ZOMTextEncoding table[] = {kZOMTextEncodingDetect,  kZOMTextEncoding8Bit,
                                   kZOMTextEncodingUtf8,    kZOMTextEncodingUtf16BE,
                                   kZOMTextEncodingUtf16LE, kZOMTextEncodingUtf32BE,
                                   kZOMTextEncodingUtf32LE};
  for (char i = 0; i < 7; ++i) {
    if (table[static_cast<int>(i)] == encoding) return i;
  }
  // An encoding outside the table falls back to 0, which means detection.
  return 0;
}

// A text written through ZOMTextFile into scratch, returned as its bytes.
std::string writtenText(const std::string& scratch, uint32_t mode,
                        const std::vector<std::u16string>& lines) {
  ZOMTextFile* file = nullptr;
  if (ZOMTextFile_CreateAndOpen(&file, nullptr, scratch.c_str(), kZOMTextAccessWrite | mode) !=
      ZOM_SUCCESS) {
    // A failed open may still leave an object behind, which has to be destroyed here.
    if (file != nullptr) ZOMTextFile_Destroy(&file);
    return {};
  }
  for (const std::u16string& line : lines) {
    uint64_t written = 0;
    if (line.empty()) {
      ZOMTextFile_WriteLineEnd(file);
    } else {
      ZOMTextFile_WriteLine16(file, line.data(), line.size(), &written);
    }
  }
  // The file is closed before load reads it back, and kept on disk because load opens it by path.
  ZOMTextFile_Close(file, kZOMTextCloseKeep);
  ZOMTextFile_Destroy(&file);
  return load(scratch);
}

bool writeTextSeeds(const std::string& folder) {
  // The scratch file lies in the corpus folder itself, so it is removed below once the last text
  // is written; otherwise it would stay there as a seed.
  const std::string scratch = folder + "/.scratch";
  // The lines cover ASCII, three-byte UTF-8 characters, an empty line, a character that needs a
  // surrogate pair, and accented Latin letters.
  const std::vector<std::u16string> lines = {u"plain line", u"\u4E2D\u6587\u8F93\u5165", u"",
                                             u"\U0001F600 pair", u"\u00E9t\u00E9"};
  const struct {
    const char* name;
    ZOMTextEncoding encoding;
    uint32_t lineEnd;
  } written[] = {
      {"utf8-crlf", kZOMTextEncodingUtf8, kZOMTextLineEndCrLf},
      {"utf16be-lf", kZOMTextEncodingUtf16BE, kZOMTextLineEndLf},
      {"utf16le-separator", kZOMTextEncodingUtf16LE, kZOMTextLineEndLineSeparator},
      {"utf32be-crlf", kZOMTextEncodingUtf32BE, kZOMTextLineEndCrLf},
      {"utf32le-lf", kZOMTextEncodingUtf32LE, kZOMTextLineEndLf},
      {"latin1-crlf", kZOMTextEncoding8Bit, kZOMTextLineEndCrLf},
  };
  bool ok = true;
  for (const auto& seed : written) {
    const std::string bytes = writtenText(scratch, seed.encoding | seed.lineEnd, lines);
    ok = ok && !bytes.empty();
    // Read back both detecting and as written, with a small and a roomy line buffer.
    ok = ok && save(folder + "/" + seed.name + "-detect", std::string{0, 60} + bytes);
    // Braces build a string of exactly two characters, the choice bytes; parentheses would mean a
    // count and a fill character. The target computes the capacity as 3 + byte 1 % 62, so 60 gives
    // 63 units and 1 gives 4, which splits most lines over several reads.
    ok = ok && save(folder + "/" + seed.name + "-explicit",
                    std::string{encodingChoice(seed.encoding), 1} + bytes);
  }
  std::remove(scratch.c_str());
  const struct {
    const char* name;
    // Seeds holding zero bytes need the explicit length, since a plain literal would end at the
    // first one. Literals are split where a following letter such as 'a' would be taken as another
    // hex digit of the escape. Example: 06 05 selects UTF-32LE with capacity 8, and 00 00 11 00 is
    // then 0x110000, one past the last code point.
    std::string bytes;  // choice bytes, then the file
  } handMade[] = {
      {"utf8-without-mark", std::string("\0\x10", 2) + "caf\xC3\xA9\nna\xC3\xAFve\r\n"},
      {"utf16le-without-mark", std::string("\0\x10"
                                           "a\0b\0\r\0\n\0c\0",
                                           12)},
      {"ill-formed-utf8", std::string("\x02\x08", 2) + "a\x80"
                                                       "b\xE4"
                                                       "c\xED\xA0\x80\xF4\x90"},
      {"cut-utf8", std::string("\x02\x08", 2) + "ab\xE4\xB8"},
      {"utf32-out-of-range", std::string("\x06\x05"
                                         "A\0\0\0\0\0\x11\0\x0D\0\0\0",
                                         14)},
      {"mark-only", std::string("\0\x02\xFF\xFE", 4)},
      {"lone-cr", std::string("\x01\x03\r\r\r", 5)},
  };
  for (const auto& seed : handMade) ok = ok && save(folder + "/" + seed.name, seed.bytes);
  return ok;
}

std::string storeBytes(const BinaryStoreWriter& writer) {
  // The explicit size keeps zero bytes inside the store.
  return std::string(reinterpret_cast<const char*>(writer.data()), writer.size());
}

bool writeStoreSeeds(const std::string& folder) {
  bool ok = true;
  for (uint32_t order : {kZOMByteOrderLittleEndian, kZOMByteOrderBigEndian}) {
    const std::string suffix = order == kZOMByteOrderBigEndian ? "-be" : "-le";
    BinaryStoreWriter writer;
    // After the first failing step, ok short-circuits the later writer calls and saves.
    ok = ok && writer.begin(order) == ZOM_SUCCESS;
    ok = ok && writer.beginRecord(1, kZOMChecksumCrc32, 7, 9) == ZOM_SUCCESS;
    ok = ok && writer.write("hello", 5) == ZOM_SUCCESS;
    ok = ok && writer.endRecord() == ZOM_SUCCESS;
    // Record 2 stays open while record 3 is written, so its data is the whole nested record
    // followed by one 32-bit value. The first endRecord closes 3, the second closes 2.
    ok = ok && writer.beginRecord(2, kZOMChecksumFletcher16) == ZOM_SUCCESS;
    ok = ok && writer.beginRecord(3, kZOMChecksumNone) == ZOM_SUCCESS;
    const uint16_t units[] = {0x4E2D, 0x6587};
    ok = ok && writer.writeU16(units, 2) == ZOM_SUCCESS;
    ok = ok && writer.endRecord() == ZOM_SUCCESS;
    const uint32_t value = 0x12345678;
    ok = ok && writer.writeU32(&value, 1) == ZOM_SUCCESS;
    ok = ok && writer.endRecord() == ZOM_SUCCESS;
    ok = ok && writer.finish(kZOMChecksumCrc32, kZOMChecksumFletcher16) == ZOM_SUCCESS;
    const std::string store = storeBytes(writer);
    // The leading zero byte is even, which makes the target read the rest as a store instead of
    // running it as a script.
    ok = ok && save(folder + "/records" + suffix, std::string(1, '\0') + store);
    std::string changed = store;
    // Flips a single bit of the middle byte, so the length stays the same and only the content
    // differs.
    changed[changed.size() / 2] ^= 0x10;
    ok = ok && save(folder + "/changed-byte" + suffix, std::string(1, '\0') + changed);
  }
  // A store that is begun and finished without any record.
  BinaryStoreWriter empty;
  ok = ok && empty.begin(kZOMByteOrderLittleEndian) == ZOM_SUCCESS &&
       empty.finish(kZOMChecksumNone, kZOMChecksumCrc32) == ZOM_SUCCESS;
  ok = ok && save(folder + "/empty-payload", std::string(1, '\0') + storeBytes(empty));
  // Writer scripts: byte 0 odd, then the byte order and the operations of the fuzz target.
  ok = ok && save(folder + "/script-nested",
                  std::string("\x01\x00\x00\x05\x01\x02\x03\x00\x06\x02\x00\x00\x02\x03xyz"
                              "\x03\x41\x04\x42\x01\x01\x04",
                              24));
  // After the odd byte, 01 selects big-endian. Operation 00 opens record 9 of kind 2 with both
  // info bytes 0, 04 07 writes the value 0x04000007, and 01 ends the record. The last 05 is
  // operation 0 again (5 % 5); its arguments lie past the end and read as 0, and the target closes
  // that record itself.
  ok = ok && save(folder + "/script-big-endian",
                  std::string("\x01\x01\x00\x09\x02\x00\x00\x04\x07\x01\x05", 11));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  // With an error code the calls do not throw, and existing folders are no error. A folder that
  // could not be made shows up as a failed save below.
  std::error_code error;
  std::filesystem::create_directories(root + "/zomtextfile", error);
  std::filesystem::create_directories(root + "/zombinarystore", error);
  if (!writeTextSeeds(root + "/zomtextfile") || !writeStoreSeeds(root + "/zombinarystore")) {
    std::fprintf(stderr, "could not write the seeds under %s\n", root.c_str());
    return 1;
  }
  return 0;
}
