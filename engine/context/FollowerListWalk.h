// The walk over every follower list of a group in the order a file holds them, stored lists
// read from the mapped file as they come.
#pragma once

#include "engine/context/ContextStore.h"

template <typename F, typename Visit>
EngineResult ContextStore::forEachList(const ContextGroup<F>& group, Visit visit) const {
  size_t s = 0;
  for (size_t l = 0; l <= group.lists.size(); ++l) {
    const bool last = l == group.lists.size();
    for (; s < group.stored.size() && (last || group.stored[s].first < group.lists[l].first); ++s) {
      const StoredFollowerList& stored = group.stored[s];
      if (stored.offset == 0) continue;
      F scratch[kMaxFollowers];
      FollowerList<F> list;
      list.first = stored.first;
      list.capacity = stored.capacity;
      list.count = stored.count;
      if (viewFollowers(stored, scratch) == nullptr) return kResultBadData;
      list.followers = scratch;
      const EngineResult visited = visit(static_cast<const FollowerList<F>&>(list));
      if (visited != kResultSuccess) return visited;
    }
    if (last) break;
    const EngineResult visited = visit(group.lists[l]);
    if (visited != kResultSuccess) return visited;
  }
  return kResultSuccess;
}
