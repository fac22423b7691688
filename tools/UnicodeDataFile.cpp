/*
 * Both functions run one begin, write, finish sequence on their own local writer and differ only
 * in where the finished bytes go.
 */
#include "UnicodeDataFile.h"

#include "zomsystem/zombinarystorewriter.h"

namespace unicodedata {
namespace {

ZOMStatus build(BinaryStoreWriter* writer, const std::vector<uint8_t>& payload,
                uint32_t byteOrder) {
  ZOMStatus status = writer->begin(byteOrder);
  // An empty payload skips the write, since data() of an empty vector may be null; finish still
  // runs.
  if (status == ZOM_SUCCESS && !payload.empty())
    status = writer->write(payload.data(), payload.size());
  if (status == ZOM_SUCCESS) status = writer->finish(kZOMChecksumCrc32, kZOMChecksumCrc32);
  return status;
}

}  // namespace

ZOMStatus makeDataFileImage(const std::vector<uint8_t>& payload, std::vector<uint8_t>* image,
                            uint32_t byteOrder) {
  BinaryStoreWriter writer;
  const ZOMStatus status = build(&writer, payload, byteOrder);
  // Copied because the writer's buffer ends with this function; on failure *image keeps its old
  // contents.
  if (status == ZOM_SUCCESS) image->assign(writer.data(), writer.data() + writer.size());
  return status;
}

ZOMStatus writeDataFile(const std::string& path, const std::vector<uint8_t>& payload) {
  BinaryStoreWriter writer;
  const ZOMStatus status = build(&writer, payload, kZOMByteOrderLittleEndian);
  // A failed build returns before save, so path is not touched.
  return status == ZOM_SUCCESS ? writer.save(path.c_str()) : status;
}

}  // namespace unicodedata
