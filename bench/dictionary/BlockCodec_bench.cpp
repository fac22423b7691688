// Block codecs on the sub-blocks of whole word lists: decode speed (bytes_per_second of decoded
// text) and, from the encoders, the compression ratio. Arguments: codec type, word list (0 English
// from wamerican, 1 Chinese from friso-dict).
//
// Counters of BM_EncodeWordList: ratio = text bytes in the codec's layout / coded bytes;
// ratio_vs_uncoded = bytes an uncoded dictionary stores (two per unit) / coded bytes.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/dictionary/BlockCodec.h"
#include "engine/dictionary/BlockEncoder.h"
#include "support/DictionaryWordLists.h"

namespace {

// The suffix layout follows bit 1 of the codec type: types 2, 6 and 10 get two bytes per unit,
// types 1, 4 and 8 the compact layout. Blocks are built once per list and layout and kept in
// statics, so the returned reference stays valid and types of one layout share their input.
const std::vector<SubBlockText>& wordListBlocks(int list, uint32_t type) {
  static const std::vector<std::u16string> words[2] = {readWordList(kEnglishWordListPath),
                                                       readWordList(kChineseWordListPath)};
  static std::vector<SubBlockText> blocks[2][2];
  const int layout = (type & 2) ? 1 : 0;
  std::vector<SubBlockText>& cached = blocks[list][layout];
  // Empty stands for not built yet, so a list that yields no blocks is tried again on the next
  // call.
  if (cached.empty()) {
    cached =
        subBlockTexts(words[list], layout ? SuffixLayout::kTwoBytePerUnit : SuffixLayout::kCompact);
  }
  return cached;
}

struct CodedBlock {
  std::vector<uint8_t> block;
  uint32_t unitBytes;
  size_t textBytes;
};

void BM_DecodeWordList(benchmark::State& state) {
  const uint32_t type = static_cast<uint32_t>(state.range(0));
  std::vector<CodedBlock> coded;
  for (const SubBlockText& text : wordListBlocks(static_cast<int>(state.range(1)), type)) {
    CodedBlock entry{{}, text.unitBytes, text.bytes.size()};
    // Blocks the encoder refuses are left out, so the decode speed and the blocks counter cover
    // only the accepted ones.
    if (encodeBlock(type, text.bytes, &entry.block)) coded.push_back(std::move(entry));
  }
  if (coded.empty()) {
    state.SkipWithError("word list missing: run scripts/install-deps.sh");
    return;
  }
  BlockCodec codec;
  std::vector<uint8_t> buffer;
  int64_t decoded = 0;
  for (auto _ : state) {
    for (const CodedBlock& entry : coded) {
      uint64_t bound = 0;
      codec.outputBound(entry.block.data(), entry.block.size(), entry.unitBytes, &bound, type);
      // Rounded up to whole 4096-byte steps: a bound of 5000 gives 8192. The buffer never shrinks,
      // so resizing stops once the largest bound has been met.
      if (buffer.size() < bound) buffer.resize((bound + 4095) / 4096 * 4096);
      // Goes in as the room in the buffer and comes back as the decoded length, so it is set again
      // for each block.
      uint64_t length = buffer.size();
      if (!codec.decodeBlock(entry.block.data(), entry.block.size(), buffer.data(), &length,
                             type)) {
        state.SkipWithError("decode failed");
        return;
      }
      decoded += static_cast<int64_t>(length);
    }
    // Makes the compiler treat the decoded bytes as used, since nothing here reads them.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(decoded);
  state.counters["blocks"] = static_cast<double>(coded.size());
}

void BM_EncodeWordList(benchmark::State& state) {
  const uint32_t type = static_cast<uint32_t>(state.range(0));
  const std::vector<SubBlockText>& texts = wordListBlocks(static_cast<int>(state.range(1)), type);
  size_t textBytes = 0, unitBytes = 0, codedBytes = 0, refused = 0;
  std::vector<uint8_t> block;
  for (auto _ : state) {
    // Reset on each pass, so that the sums describe one pass over the list however many iterations
    // run.
    textBytes = unitBytes = codedBytes = refused = 0;
    for (const SubBlockText& text : texts) {
      if (!encodeBlock(type, text.bytes, &block)) {
        ++refused;
        continue;
      }
      textBytes += text.bytes.size();
      unitBytes += text.unitBytes;
      codedBytes += block.size();
    }
  }
  // Also keeps the ratios below from dividing by zero when every block was refused.
  if (codedBytes == 0) {
    state.SkipWithError("word list missing: run scripts/install-deps.sh");
    return;
  }
  // textBytes holds one pass only, hence the factor; BM_DecodeWordList sums over all iterations
  // and needs none.
  state.SetBytesProcessed(static_cast<int64_t>(textBytes * state.iterations()));
  state.counters["ratio"] = static_cast<double>(textBytes) / static_cast<double>(codedBytes);
  state.counters["ratio_vs_uncoded"] =
      static_cast<double>(unitBytes) / static_cast<double>(codedBytes);
  state.counters["refused_blocks"] = static_cast<double>(refused);
}

void everyCodecAndList(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"type", "list"});
  for (int list : {0, 1}) {
    for (int type : {1, 2, 4, 6, 8, 10}) bench->Args({type, list});
  }
}

BENCHMARK(BM_DecodeWordList)->Apply(everyCodecAndList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeWordList)->Apply(everyCodecAndList)->Unit(benchmark::kMillisecond);

}  // namespace
