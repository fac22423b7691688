/*
 * Writes the learned counts of context stores as tab-separated text, with one dump per store.
 * dumpContextStoreFiles picks a name by registered kind, then passes writeDumpFile a callback that
 * writes the column header and then the rows. Word stores give one row per word, the other kinds
 * one row per follower. The first result other than success ends the work and is handed back to
 * the caller.
 */
#include "engine/context/ContextStoreDump.h"

#include <type_traits>

#include "TextFileWriter.h"
#include "engine/context/ContextStore.h"
#include "engine/context/FollowerListWalk.h"
#include "engine/dictionary/DictionaryDumps.h"

namespace {

constexpr char kWordHeader[] = "Entry\tEntryDict\tFrequency\tLevel";
constexpr char kFollowerHeader[] =
    "AppCtxt\tEntry\tEntryDict\tAssocEntry\tAssocDict\tFrequency\tLevel";

// WordIds go out as "%d" writes a 32-bit number: one of slot 128 and above comes out negative.
void wordId(DumpRow* row, const char* format, WordId id) {
  // The cast makes the value signed before it is widened for "%lld": 0x80000001 is written as
  // -2147483647, not 2147483649.
  row->number(format, static_cast<int32_t>(id));
}

}  // namespace

// The number in the suffix is one below the kind, so kind 1 gives "_context_0.tab".
const char* contextDumpSuffix(uint16_t registeredKind) {
  switch (registeredKind) {
    case kContextKindWords:
      return "_context_0.tab";
    case kContextKindPairs:
      return "_context_1.tab";
    case kContextKindTriples:
      return "_context_2.tab";
    default:
      return "_context.tab";
  }
}

EngineResult writeContextHeader(const ContextStore& store, TextFileWriter* writer) {
  return TextFileWriter::writeNarrowLine(
      writer, store.kind() == kContextKindWords ? kWordHeader : kFollowerHeader);
}

EngineResult writeContextRows(const ContextStore& store, TextFileWriter* writer) {
  return store.writeDumpRows(writer);
}

EngineResult ContextStore::writeDumpRows(TextFileWriter* writer) const {
  if (kind_ == kContextKindWords) {
    for (uint32_t i = 0; i < wordCount_; ++i) {
      DumpRow row;
      wordId(&row, "%lld\t", storedWordId(i));
      row.number("%lld\t", dictionaryId_);
      // Ascending positions let countAt descramble stored counts a window at a time (0 to 127,
      // then 128 to 255) instead of singly. The literal 1 fills the Level column.
      row.number("%lld\t1", countAt(i));
      const EngineResult result = row.write(writer);
      if (result != kResultSuccess) return result;
    }
    return kResultSuccess;
  }
  // Only follower lists are walked here; the counts of a key trie do not appear in the rows.
  return kind_ == kContextKindTriples ? writeFollowerRows(tripleGroups_, writer)
                                      : writeFollowerRows(pairGroups_, writer);
}

template <typename F>
EngineResult ContextStore::writeFollowerRows(const std::vector<ContextGroup<F>>& groups,
                                             TextFileWriter* writer) const {
  for (const ContextGroup<F>& group : groups) {
    // A stored list's followers lie in scratch memory, so each row is written during the visit and
    // no pointer to them is kept.
    const EngineResult written = forEachList(group, [&](const FollowerList<F>& list) {
      for (uint16_t i = 0; i < list.count; ++i) {
        const F& follower = list.followers[i];
        DumpRow row;
        row.number("%lld\t", group.context);
        wordId(&row, "%lld\t", list.first);
        row.number("%lld\t", dictionaryId_);
        // The branch is settled at compile time, so each follower type needs only its own fields.
        if constexpr (std::is_same_v<F, TripleFollower>) {
          wordId(&row, "%lld\t", follower.second);
          row.number("%lld\t", wordIdSlotByte(follower.second));
          wordId(&row, "%lld\t", follower.third);
          row.number("%lld\t", wordIdSlotByte(follower.third));
        } else {
          wordId(&row, "%lld\t", follower.next);
          row.number("%lld\t", wordIdSlotByte(follower.next));
        }
        row.number("%lld\t", follower.count);
        row.number("%lld", kind_);
        const EngineResult result = row.write(writer);
        if (result != kResultSuccess) return result;
      }
      return kResultSuccess;
    });
    if (written != kResultSuccess) return written;
  }
  return kResultSuccess;
}

EngineResult dumpContextStoreFiles(const char* folder, const char* name,
                                   const std::vector<DumpedContextStore>& stores) {
  for (const DumpedContextStore& dumped : stores) {
    // A null entry stops the loop, but the stores before it have already been dumped.
    if (dumped.store == nullptr) return kResultMissingObject;
    const ContextStore& store = *dumped.store;
    const EngineResult result = writeDumpFile(
        folder, name, contextDumpSuffix(dumped.registeredKind), [&store](TextFileWriter* writer) {
          const EngineResult written = writeContextHeader(store, writer);
          return written == kResultSuccess ? writeContextRows(store, writer) : written;
        });
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}
