// Carrying learned counts from the old data (the live dictionary manager) into the new data (the
// staging manager) while a dictionary is upgraded: word counts, pair and three-word counts per
// application context, each old WordId translated through the run's upgrade tables. A count is
// never lowered: the new count is raised to the old one. When ids changed, the followers that
// other dictionaries' words hold in the new data are renumbered too.
//
// Every failure ends the transfer and is returned, so that the run restores the old data rather
// than keeping new data that silently lost what the user taught.
#include <algorithm>

#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/install/DataPackageInstaller.h"
#include "engine/install/InstallReports.h"

using installer::report;

namespace {

// The followers of one word and context, as the dictionary manager hands them out.
struct Followers {
  // Only the first count records mean anything. The array is not cleared when count goes back to
  // 0, so records of an earlier context can still lie beyond count, and a loop over the array has
  // to stop at count.
  FollowerRecord records[kTransferFollowers];
  uint16_t count = 0;
  // The count of the follower (w1, w2), or -1 when none.
  int32_t countOf(WordId w1, WordId w2) const {
    // A linear search that compares both ids. Pair lookups pass 0 as w2, so a pair record matches
    // only when its word2 is 0. The -1 keeps a missing follower apart from one held with count 0,
    // and callers depend on that: a missing one gets the whole old count, a held one gets the
    // difference.
    for (uint16_t i = 0; i < count; ++i) {
      if (records[i].word1 == w1 && records[i].word2 == w2) return records[i].count;
    }
    return -1;
  }
};

// Results after which the transfer may go on: success, 2 and kResultNotFound. Any other value has
// to be passed up to end the run.
bool accepted(EngineResult result) {
  return result == kResultSuccess || result == 2 || result == kResultNotFound;
}

// Collects (1, 2 and 3 accepted; nothing collected leaves the count 0).
EngineResult collect(DictionaryManager* manager, WordId word, uint32_t context, uint16_t kind,
                     Followers* out) {
  out->count = 0;
  const EngineResult result =
      manager->collectFollowingWords(word, context, out->records, &out->count, kind, 0);
  if (!accepted(result)) return report(result, __LINE__);
  // With 2 or kResultNotFound, whatever the call left in count is discarded and the list is
  // treated as empty. Success is then returned, so callers test only for failure and for a count
  // of 0.
  if (result != kResultSuccess) out->count = 0;
  return kResultSuccess;
}

// Callers compare first and come here only when larger exceeds smaller, so the subtraction cannot
// go below zero: 12 and 5 give 7. Only the low 16 bits of the difference are returned.
uint16_t difference16(uint32_t larger, uint32_t smaller) {
  return static_cast<uint16_t>(larger - smaller);
}

// The record belongs to a, with b and c as its word1 and word2; lookups through countOf must use
// the same order. The count is an amount to add, not a new total. Unlike collect, this takes
// success alone: 2 and kResultNotFound are reported and returned as failures.
EngineResult addTriple(DictionaryManager* manager, WordId a, WordId b, WordId c, uint32_t context,
                       uint32_t count) {
  const EngineResult result = manager->updateTripleCount(a, b, c, context, kContextSlotTriples,
                                                         static_cast<int32_t>(count), 1);
  return result == kResultSuccess ? result : report(result, __LINE__);
}

}  // namespace

// One call handles one slot: word counts, pairs or triples. User words go first, then the entries
// of the old dictionary, then the followers held by words of the other dictionaries. The first
// failure returns at once and skips the later steps; counts already written are not undone here.
EngineResult DataPackageInstaller::transferLearnedCounts(CompressedDictionary* newDictionary,
                                                         CompressedDictionary* oldDictionary,
                                                         DictionaryManager* newManager,
                                                         DictionaryManager* oldManager,
                                                         const std::vector<DictionaryBase*>& others,
                                                         uint8_t carryLearnedCounts, uint16_t slot,
                                                         uint8_t idsChanged) {
  if (newDictionary == nullptr || newManager == nullptr || oldManager == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  EngineResult result = transferUserWordCounts(newManager, oldManager, slot);
  if (result != kResultSuccess) return result;
  // A null old dictionary is no error, unlike the other null arguments: there are then no entries
  // to carry over, and the user words and the renumbering are still handled.
  if (oldDictionary != nullptr && carryLearnedCounts != 0) {
    result = transferDictionaryCounts(oldDictionary, newManager, oldManager, slot, idsChanged);
    if (result != kResultSuccess) return result;
  }
  // The word slot holds counts without followers, so changed ids leave nothing to renumber there.
  if (idsChanged != 0 && slot != kContextSlotWords) {
    for (DictionaryBase* other : others) {
      result = renumberDictionaryContexts(other, newManager, slot);
      if (result != kResultSuccess) return result;
    }
  }
  return kResultSuccess;
}

EngineResult DataPackageInstaller::transferUserWordCounts(DictionaryManager* newManager,
                                                          DictionaryManager* oldManager,
                                                          uint16_t slot) {
  if (newManager == nullptr || oldManager == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  // The word slot moves a single count from oldId to newId; the other slots move the lists of
  // followers held by oldId.
  const auto transfer = [&](WordId oldId, WordId newId) {
    return slot == kContextSlotWords
               ? transferWordCount(newManager, oldManager, oldId, newId)
               : transferContexts(newManager, oldManager, oldId, newId, slot, false);
  };
  for (const MovedUserWord& word : movedUserWords_) {
    const EngineResult result = transfer(word.oldId, word.newId);
    // A result of 2 or kResultNotFound passes over this word and the loop goes on with the next.
    // The loop over kept words further down is stricter and stops on these results too.
    if (!accepted(result)) return result;
  }
  // Each of these old user words is represented in the new data by a prefix and a rest, and a
  // restId of 0 means there is no second part. What has to be written differs by slot, because a
  // count that belonged to one word now belongs to a sequence of two.
  for (const SplitUserWord& word : splitUserWords_) {
    EngineResult result = kResultSuccess;
    if (slot == kContextSlotWords) {
      // Both parts are raised to the count of the old word. With an old count of 5, a prefix held
      // at 3 learns 2 more, and a rest that is not yet counted learns 5.
      result = transferWordCount(newManager, oldManager, word.oldId, word.prefixId);
      if (accepted(result) && word.restId != 0) {
        result = transferWordCount(newManager, oldManager, word.oldId, word.restId);
      }
    } else if (slot == kContextSlotPairs) {
      // The old pair (word, follower) turns into the triple (prefix, rest, follower). The rest is
      // also the word directly before the follower now, so it receives the plain pairs as well.
      result = transferSplitPairs(newManager, oldManager, word.oldId, word.prefixId, word.restId);
      if (accepted(result) && word.restId != 0) result = transfer(word.oldId, word.restId);
    } else if (word.restId != 0) {
      // In the triple slot only the rest takes over the followers, because it is the part that
      // stands directly before them. Without a rest nothing is moved.
      result = transfer(word.oldId, word.restId);
    }
    if (!accepted(result)) return result;
  }
  for (WordId id : keptUserWords_) {
    // A kept word has the same id in both managers, so the same id is used to read the old count
    // and to write the new one.
    const EngineResult result = transfer(id, id);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

EngineResult DataPackageInstaller::transferDictionaryCounts(CompressedDictionary* oldDictionary,
                                                            DictionaryManager* newManager,
                                                            DictionaryManager* oldManager,
                                                            uint16_t slot, uint8_t idsChanged) {
  if (oldDictionary == nullptr || newManager == nullptr || oldManager == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  uint32_t first = 0;
  uint32_t count = 0;
  // The range comes from the old dictionary, so the loops below walk old ids, from first to first
  // + count - 1, and translate each one for writing. A range of 100 and 3 covers ids 100, 101 and
  // 102.
  const EngineResult result = oldDictionary->getEntryRange(&first, &count);
  if (result != kResultSuccess) return report(result, __LINE__);
  return slot == kContextSlotWords
             ? transferEntryWordCounts(newManager, oldManager, first, count, idsChanged)
             : transferEntryContexts(newManager, oldManager, first, count, slot, idsChanged);
}

EngineResult DataPackageInstaller::newIdOfEntry(WordId oldId, uint8_t idsChanged,
                                                WordId* newId) const {
  *newId = oldId;
  // When no ids changed, the tables are not consulted and the entry keeps its id. Otherwise the
  // result of the translation is returned as it is, so kResultNotFound for an entry ends the
  // caller's loop. The second id is dropped: an entry's own count and followers go to the first id
  // alone.
  if (idsChanged == 0) return kResultSuccess;
  WordId second = 0;
  return translateWordId(oldId, newId, &second);
}

EngineResult DataPackageInstaller::transferEntryWordCounts(DictionaryManager* newManager,
                                                           DictionaryManager* oldManager,
                                                           uint32_t first, uint32_t count,
                                                           uint8_t idsChanged) {
  for (uint32_t i = 0; i < count; ++i) {
    const WordId oldId = first + i;
    WordId newId = 0;
    EngineResult result = newIdOfEntry(oldId, idsChanged, &newId);
    // An entry that translates to 0 is no failure: transferWordCount returns success for it
    // without writing, and the loop goes on.
    if (result == kResultSuccess) result = transferWordCount(newManager, oldManager, oldId, newId);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

EngineResult DataPackageInstaller::transferEntryContexts(DictionaryManager* newManager,
                                                         DictionaryManager* oldManager,
                                                         uint32_t first, uint32_t count,
                                                         uint16_t slot, uint8_t idsChanged) {
  for (uint32_t i = 0; i < count; ++i) {
    const WordId oldId = first + i;
    WordId newId = 0;
    EngineResult result = newIdOfEntry(oldId, idsChanged, &newId);
    if (result == kResultSuccess) {
      // Followers need translating before they are looked up in the new data exactly when ids
      // changed, so the flag is handed on as a bool.
      result = transferContexts(newManager, oldManager, oldId, newId, slot, idsChanged != 0);
    }
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

// Raises the new count to the old one by learning the difference. Old 12 and new 5 learns 7; old 5
// and new 12 changes nothing, so a higher count in the new data survives. A newId of 0 means the
// word has no place in the new data, and its count is let go without an error.
EngineResult DataPackageInstaller::transferWordCount(DictionaryManager* newManager,
                                                     DictionaryManager* oldManager, WordId oldId,
                                                     WordId newId) {
  if (newId == 0) return kResultSuccess;
  uint32_t oldCount = 0;
  EngineResult result = oldManager->getWordCount(oldId, &oldCount);
  // A word the old data does not count has nothing to carry over, so this is success. The same
  // results from the new manager further down mean a count of 0 instead, and the whole old count
  // is then learned.
  if (result == 2 || result == kResultNotFound) return kResultSuccess;
  if (result != kResultSuccess) return report(result, __LINE__);
  if (oldCount == 0) return kResultSuccess;
  uint32_t newCount = 0;
  result = newManager->getWordCount(newId, &newCount);
  if (result == 2 || result == kResultNotFound) {
    newCount = 0;
  } else if (result != kResultSuccess) {
    return report(result, __LINE__);
  }
  if (oldCount <= newCount) return kResultSuccess;
  result = newManager->learnWord(newId, oldCount - newCount, 1);
  return result == kResultSuccess ? result : report(result, __LINE__);
}

EngineResult DataPackageInstaller::transferContexts(DictionaryManager* newManager,
                                                    DictionaryManager* oldManager, WordId oldId,
                                                    WordId newId, uint16_t slot, bool translate) {
  if (slot == kContextSlotTriples) {
    return transferTripleContexts(newManager, oldManager, oldId, newId, translate);
  }
  if (newId == 0) return kResultSuccess;
  Followers older;
  Followers newer;
  // Contexts are numbered from 1, and kTransferContexts itself is included. Each context has its
  // own list of followers, so the old and new lists must be read again for each one.
  for (uint32_t context = 1; context <= kTransferContexts; ++context) {
    EngineResult result = collect(oldManager, oldId, context, kContextSlotPairs, &older);
    if (result != kResultSuccess) return result;
    // An empty old list leaves nothing to raise, so the new data is not even read for this
    // context.
    if (older.count == 0) continue;
    result = collect(newManager, newId, context, kContextSlotPairs, &newer);
    if (result != kResultSuccess) return result;
    for (uint16_t i = 0; i < older.count; ++i) {
      const WordId follower = older.records[i].word1;
      const uint32_t count = older.records[i].count;
      // The id under which the new data would hold this follower. It serves the lookup and the
      // test for 0 only; the write below starts again from the old id.
      WordId wanted = follower;
      if (translate) {
        WordId second = 0;
        result = translateWordId(follower, &wanted, &second);
        if (result == kResultNotFound) {
          wanted = follower;
        } else if (result != kResultSuccess) {
          return result;
        }
      }
      // With an old count of 9, a follower held at 4 gets 5 more and one held at 9 or above gets
      // nothing. A follower that is missing gets all 9, unless wanted is 0, which means it has no
      // place in the new data.
      const int32_t held = newer.countOf(wanted, 0);
      if (held >= 0 && count > static_cast<uint32_t>(held)) {
        // The old follower id is passed on, not wanted, because addPairCount translates it itself.
        // Handing over a translated id would send it through the tables twice and could turn it
        // into another word.
        result = addPairCount(newManager, newId, follower, context,
                              difference16(count, static_cast<uint32_t>(held)), slot);
      } else if (held < 0 && wanted != 0) {
        result = addPairCount(newManager, newId, follower, context, count, slot);
      }
      if (result != kResultSuccess) return result;
    }
  }
  return kResultSuccess;
}

// Expects the follower's old id. When the tables do not know it, the id is used unchanged and
// there is no second word. A follower that translates to 0 writes nothing.
EngineResult DataPackageInstaller::addPairCount(DictionaryManager* newManager, WordId newId,
                                                WordId follower, uint32_t context, uint32_t count,
                                                uint16_t slot) {
  WordId x = 0;
  WordId x2 = 0;
  if (translateWordId(follower, &x, &x2) == kResultNotFound) {
    x = follower;
    x2 = 0;
  }
  EngineResult result = kResultSuccess;
  if (x != 0) {
    result = newManager->updatePairCount(newId, x, context, kContextSlotPairs,
                                         static_cast<int32_t>(count), 1);
    if (result != kResultSuccess) return report(result, __LINE__);
    // A pair record has room for one following word, so a follower that became two words also
    // needs a triple. With follower 40 now 71 and 72 and a count of 5, the pair (newId, 71) and
    // the triple (newId, 71, 72) each get 5.
    if (x2 != 0 && slot == kContextSlotPairs) {
      result = addTriple(newManager, newId, x, x2, context, count);
    }
  }
  return result;
}

EngineResult DataPackageInstaller::transferTripleContexts(DictionaryManager* newManager,
                                                          DictionaryManager* oldManager,
                                                          WordId oldId, WordId newId,
                                                          bool translate) {
  if (newId == 0) return kResultSuccess;
  Followers older;
  Followers newer;
  for (uint32_t context = 1; context <= kTransferContexts; ++context) {
    EngineResult result = collect(oldManager, oldId, context, kContextSlotTriples, &older);
    if (result != kResultSuccess) return result;
    if (older.count == 0) continue;
    result = collect(newManager, newId, context, kContextSlotTriples, &newer);
    if (result != kResultSuccess) return result;
    for (uint16_t i = 0; i < older.count; ++i) {
      const FollowerRecord& entry = older.records[i];
      WordId a = entry.word1;
      WordId b = entry.word2;
      if (translate) {
        WordId a2 = 0;
        WordId b2 = 0;
        // Both followers are translated together. The second halves a2 and b2 are not needed for
        // the lookup, which compares the first ids only; addTripleCount works them out again when
        // it writes.
        result = translateWordIdPair(entry.word1, entry.word2, &a, &b, &a2, &b2);
        if (result == kResultNotFound) {
          a = entry.word1;
          b = entry.word2;
        } else if (result != kResultSuccess) {
          return result;
        }
      }
      const int32_t held = newer.countOf(a, b);
      // The translation may have left kResultNotFound in result. It is cleared here so that a
      // follower which needs no write does not end the transfer at the check below.
      result = kResultSuccess;
      if (held >= 0 && entry.count > static_cast<uint32_t>(held)) {
        // The old ids are passed for the same reason as with pairs: addTripleCount does the
        // translation itself.
        result = addTripleCount(newManager, newId, entry.word1, entry.word2, context,
                                difference16(entry.count, static_cast<uint32_t>(held)));
      } else if (held < 0 && a != 0 && b != 0) {
        result = addTripleCount(newManager, newId, entry.word1, entry.word2, context, entry.count);
      }
      if (result != kResultSuccess) return result;
    }
  }
  return kResultSuccess;
}

// The follower pair may have grown to as many as four words, so the sequence newId, x, x2, y, y2
// is written as overlapping triples, each with the same count. For newId 10, first now 21 and 22,
// and second now 31 and 32, these are (10, 21, 22), (21, 22, 31) and (22, 31, 32).
EngineResult DataPackageInstaller::addTripleCount(DictionaryManager* newManager, WordId newId,
                                                  WordId first, WordId second, uint32_t context,
                                                  uint32_t count) {
  WordId x = 0, y = 0, x2 = 0, y2 = 0;
  if (translateWordIdPair(first, second, &x, &y, &x2, &y2) == kResultNotFound) {
    x = first;
    y = second;
    x2 = 0;
    y2 = 0;
  }
  // If either word has no place in the new data the sequence is broken, so no part of it is
  // written.
  if (x == 0 || y == 0) return kResultSuccess;
  EngineResult result = kResultSuccess;
  // The first word stayed whole, so newId, x and y are still adjacent. A split second word adds
  // one more triple that starts at x.
  if (x2 == 0) {
    result = addTriple(newManager, newId, x, y, context, count);
    if (result == kResultSuccess && y2 != 0)
      result = addTriple(newManager, x, y, y2, context, count);
    return result;
  }
  result = addTriple(newManager, newId, x, x2, context, count);
  if (result == kResultSuccess) result = addTriple(newManager, x, x2, y, context, count);
  if (result == kResultSuccess && y2 != 0)
    result = addTriple(newManager, x2, y, y2, context, count);
  return result;
}

EngineResult DataPackageInstaller::transferSplitPairs(DictionaryManager* newManager,
                                                      DictionaryManager* oldManager, WordId userId,
                                                      WordId prefixId, WordId restId) {
  // Both parts are needed to form the triple, so without either one there is nothing to write.
  if (prefixId == 0 || restId == 0) return kResultSuccess;
  Followers older;
  Followers newer;
  for (uint32_t context = 1; context <= kTransferContexts; ++context) {
    EngineResult result = collect(oldManager, userId, context, kContextSlotPairs, &older);
    if (result != kResultSuccess) return result;
    if (older.count == 0) continue;
    // The two reads use different slots on purpose: what was a pair of the user word is now a
    // triple of the prefix.
    result = collect(newManager, prefixId, context, kContextSlotTriples, &newer);
    if (result != kResultSuccess) return result;
    for (uint16_t i = 0; i < older.count; ++i) {
      const WordId follower = older.records[i].word1;
      const uint32_t count = older.records[i].count;
      // In the prefix's triples the rest is word1 and the old follower is word2. An old pair count
      // of 6 against a triple held at 2 adds 4.
      const int32_t held = newer.countOf(restId, follower);
      if (held >= 0 && count > static_cast<uint32_t>(held)) {
        result = addTriple(newManager, prefixId, restId, follower, context,
                           difference16(count, static_cast<uint32_t>(held)));
      } else if (held < 0 && follower != 0) {
        result = addTriple(newManager, prefixId, restId, follower, context, count);
      }
      if (result != kResultSuccess) return result;
    }
  }
  return kResultSuccess;
}

EngineResult DataPackageInstaller::renumberDictionaryContexts(DictionaryBase* dictionary,
                                                              DictionaryManager* newManager,
                                                              uint16_t slot) {
  if (dictionary == nullptr || newManager == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  uint32_t first = 0;
  uint32_t count = 0;
  EngineResult result = dictionary->getEntryRange(&first, &count);
  if (result != kResultSuccess) return report(result, __LINE__);
  // The words of this dictionary are addressed by their own ids, untranslated; only the followers
  // stored under them are renumbered.
  for (uint32_t i = 0; i < count; ++i) {
    result = renumberFollowers(newManager, first + i, slot);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

// Works on what the new manager already holds. The list of each context is translated in place in
// the local copy, records without a place are squeezed out, and the list is written back whole,
// but only if something changed.
EngineResult DataPackageInstaller::renumberFollowers(DictionaryManager* newManager, WordId word,
                                                     uint16_t slot) {
  Followers followers;
  for (uint32_t context = 1; context <= kTransferContexts; ++context) {
    EngineResult result = collect(newManager, word, context, slot, &followers);
    if (result != kResultSuccess) return result;
    bool changed = false;
    for (uint16_t i = 0; i < followers.count; ++i) {
      FollowerRecord& entry = followers.records[i];
      const uint32_t count = entry.count;
      WordId x = 0, y = 0, x2 = 0, y2 = 0;
      if (slot == kContextSlotPairs) {
        result = translateWordId(entry.word1, &x, &x2);
        // An id the tables do not know was not renumbered, so its record stays as it is.
        if (result == kResultNotFound) continue;
        if (result != kResultSuccess) return result;
        // A follower whose word has no place in the new data is dropped: its old id may name
        // another word of the new dictionary.
        if (x != entry.word1) {
          entry.word1 = x;
          changed = true;
        }
        // The renumbered record can name only the first of two words, so the second goes into a
        // triple with the count of the pair.
        if (x != 0 && x2 != 0) result = addTriple(newManager, word, x, x2, context, count);
      } else {
        result = translateWordIdPair(entry.word1, entry.word2, &x, &y, &x2, &y2);
        if (result == kResultNotFound) continue;
        if (result != kResultSuccess) return result;
        // Both ids are set to 0 when either word has no place, so half a pair is not kept: x 71
        // with y 0 becomes (0, 0), which the compaction below removes.
        const WordId a = x != 0 && y != 0 ? x : 0;
        const WordId b = x != 0 && y != 0 ? y : 0;
        if (a != entry.word1 || b != entry.word2) {
          entry.word1 = a;
          entry.word2 = b;
          changed = true;
        }
        if (x != 0 && y != 0) {
          // Triples are added for words that became two. Those that start at word take the count
          // of the record; those that start at a later word are added with 1. With word 10, x 21,
          // x2 22 and y 31 and a count of 5, (10, 21, 22) is added with 5 and (21, 22, 31) with 1.
          if (x2 != 0 && y2 == 0) {
            result = addTriple(newManager, word, x, x2, context, count);
            if (result == kResultSuccess) result = addTriple(newManager, x, x2, y, context, 1);
          } else if (x2 == 0 && y2 != 0) {
            result = addTriple(newManager, x, y, y2, context, 1);
          } else if (x2 != 0 && y2 != 0) {
            result = addTriple(newManager, word, x, x2, context, count);
            if (result == kResultSuccess) result = addTriple(newManager, x, x2, y, context, 1);
            if (result == kResultSuccess) result = addTriple(newManager, x2, y, y2, context, 1);
          }
        }
      }
      if (result != kResultSuccess) return result;
    }
    if (!changed) continue;
    uint16_t kept = 0;
    for (uint16_t i = 0; i < followers.count; ++i) {
      const FollowerRecord& entry = followers.records[i];
      const bool whole = entry.word1 != 0 && (slot == kContextSlotPairs || entry.word2 != 0);
      // Compacts in place: kept is at most i, so a record is not overwritten before it has been
      // read. If the second of three records was dropped, the third moves to index 1 and kept ends
      // at 2. Order among the remaining records is preserved.
      if (whole) followers.records[kept++] = entry;
    }
    // Hands over the complete list for this word and context, including records that did not
    // change. When all followers were dropped, kept is 0.
    result = newManager->replaceFollowingWords(word, context, followers.records, slot, kept, 1);
    if (result != kResultSuccess) return report(result, __LINE__);
  }
  return kResultSuccess;
}
