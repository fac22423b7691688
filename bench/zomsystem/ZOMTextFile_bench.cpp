// Text files line by line: reading a 10 MB UTF-8 and a 10 MB UTF-16 file (direct from disk and
// buffered in memory) and writing one in buffered mode, in MB/s of file bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "zomsystem/zomtextfile.h"

namespace {

constexpr uint64_t kFileBytes = 10 * 1024 * 1024;

// ASCII words between Chinese, Japanese and Korean ones, about 80 units a line.
const std::u16string& sampleLine() {
  static const std::u16string line =
      u"The IME \u8F38\u5165\u6CD5 turns \u6CE8\u97F3 and \u3072\u3089\u304C\u306A into "
      u"\u6F22\u5B57 candidates; \uD55C\uAE00 syllables too, line after line.";
  return line;
}

// A directory for the run's files, removed at exit. The removal is registered once the name is
// built, so that it runs before the name is destroyed.
const std::string& benchDirectory() {
  static const std::string directory = [] {
    const char* base = getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zomtextbench.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  static const bool removal = [] {
    atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(benchDirectory(), ignored);
    });
    return true;
  }();
  (void)removal;
  return directory;
}

// Writes lines into a new file at path until it holds kFileBytes; returns the file's size, or 0
// when a step fails (a full disk, say), so that the caller stops instead of waiting for a size
// that never comes.
uint64_t writeFile(const std::string& path, uint32_t mode) {
  ZOMTextFile* file = nullptr;
  if (ZOMTextFile_CreateAndOpen(&file, nullptr, path.c_str(), kZOMTextAccessWrite | mode) !=
      ZOM_SUCCESS) {
    if (file != nullptr) ZOMTextFile_Destroy(&file);
    return 0;
  }
  uint64_t size = 0;
  ZOMStatus status = ZOM_SUCCESS;
  while (status == ZOM_SUCCESS && size < kFileBytes) {
    uint64_t written = 0;
    status = ZOMTextFile_WriteLine16(file, sampleLine().data(), sampleLine().size(), &written);
    if (status == ZOM_SUCCESS) status = ZOMTextFile_GetSize(file, &size);
  }
  // A close that fails leaves the file open: it is then discarded.
  const bool kept =
      status == ZOM_SUCCESS && ZOMTextFile_Close(file, kZOMTextCloseKeep) == ZOM_SUCCESS;
  if (!kept) ZOMTextFile_Close(file, kZOMTextCloseDiscard);
  ZOMTextFile_Destroy(&file);
  return kept ? size : 0;
}

constexpr char kWriteFailed[] = "cannot write the sample file (is the disk full?)";

// The sample file of an encoding, written once (tried once); size 0 when it could not be written.
const std::string& sampleFile(ZOMTextEncoding encoding, uint64_t* size) {
  static std::string paths[2];
  static uint64_t sizes[2];
  const int index = encoding == kZOMTextEncodingUtf8 ? 0 : 1;
  if (paths[index].empty()) {
    paths[index] = benchDirectory() + (index == 0 ? "/utf8.txt" : "/utf16.txt");
    sizes[index] = writeFile(paths[index], kZOMTextBuffered | kZOMTextLineEndCrLf | encoding);
  }
  *size = sizes[index];
  return paths[index];
}

// Reads the whole file at path with mode, line after line through readLine (file, out count) ->
// status, once per iteration.
template <typename ReadLine>
void readEveryLine(benchmark::State& state, const std::string& path, uint64_t size, uint32_t mode,
                   ReadLine readLine) {
  if (size == 0) {
    state.SkipWithError(kWriteFailed);
    return;
  }
  for (auto _ : state) {
    ZOMTextFile* file = nullptr;
    if (ZOMTextFile_CreateAndOpen(&file, nullptr, path.c_str(), mode) != ZOM_SUCCESS) {
      state.SkipWithError("cannot open the sample file");
      break;
    }
    uint64_t count = 0;
    uint64_t lines = 0;
    while (readLine(file, &count) == ZOM_SUCCESS) ++lines;
    benchmark::DoNotOptimize(lines);
    ZOMTextFile_Close(file, kZOMTextCloseDiscard);
    ZOMTextFile_Destroy(&file);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// state.range(0): the encoding; state.range(1): 0 direct, kZOMTextBuffered buffered.
void BM_ReadLines16(benchmark::State& state) {
  uint64_t size = 0;
  const std::string& path = sampleFile(static_cast<ZOMTextEncoding>(state.range(0)), &size);
  std::vector<char16_t> line(512);
  readEveryLine(state, path, size,
                kZOMTextAccessRead | static_cast<uint32_t>(state.range(1)) | kZOMTextEncodingDetect,
                [&line](ZOMTextFile* file, uint64_t* count) {
                  return ZOMTextFile_ReadLine16(file, line.data(), line.size(), count);
                });
}
BENCHMARK(BM_ReadLines16)
    ->ArgNames({"encoding", "buffered"})
    ->Args({kZOMTextEncodingUtf8, 0})
    ->Args({kZOMTextEncodingUtf16LE, 0})
    ->Args({kZOMTextEncodingUtf8, kZOMTextBuffered})
    ->Args({kZOMTextEncodingUtf16LE, kZOMTextBuffered})
    ->Unit(benchmark::kMillisecond);

// The bytes of each line of the UTF-8 file, without decoding.
void BM_ReadLines8(benchmark::State& state) {
  uint64_t size = 0;
  const std::string& path = sampleFile(kZOMTextEncodingUtf8, &size);
  std::vector<char> line(1024);
  readEveryLine(state, path, size, kZOMTextAccessRead | kZOMTextEncodingDetect,
                [&line](ZOMTextFile* file, uint64_t* count) {
                  return ZOMTextFile_ReadLine8(file, line.data(), line.size(), count);
                });
}
BENCHMARK(BM_ReadLines8)->Unit(benchmark::kMillisecond);

// Writing 10 MB in buffered mode, the write-back at close included.
void BM_WriteBuffered(benchmark::State& state) {
  const std::string path = benchDirectory() + "/written.txt";
  const uint32_t mode =
      kZOMTextBuffered | kZOMTextLineEndCrLf | static_cast<uint32_t>(state.range(0));
  uint64_t size = 0;
  for (auto _ : state) {
    size = writeFile(path, mode);
    if (size == 0) {
      state.SkipWithError(kWriteFailed);
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_WriteBuffered)
    ->ArgName("encoding")
    ->Arg(kZOMTextEncodingUtf8)
    ->Arg(kZOMTextEncodingUtf16LE)
    ->Unit(benchmark::kMillisecond);

}  // namespace
