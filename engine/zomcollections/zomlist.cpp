/*
 * Keeps elements in a ring of nodes closed by an end node, so linking and unlinking need no
 * special case for an empty list or for either end. The public inserts meet in insertBefore, which
 * checks limit and uniqueness, obtains a node, fills it and links it; Remove hands its node to
 * releaseNode. Sorting and iterator swaps exchange element storage while nodes stay in place, so
 * an iterator keeps its node but may then see another element. Positional inserts clear the sorted
 * flag, and InsertSorted consults it to decide whether to sort first.
 */
#include "zomcollections/zomlist.h"

#include <string.h>

#include "zomsysmem/zomerror.h"

// A node: two links, then the element storage (one pointer in pointer mode, elementSize bytes in
// inline mode). The end node of the list and of the pool have pointer-sized storage, left zero.
struct ZOMListNode {
  ZOMListNode* previous;
  ZOMListNode* next;
};

struct ZOMList {
  ZOMAllocator* allocator;
  ZOMListNode* end;      // next: the first element, previous: the last
  // Its presence also decides where removed nodes go: with a pool they are kept for reuse, without
  // one they are freed.
  ZOMListNode* poolEnd;  // ring of spare nodes; null while there is no pool
  ZOMListCompareFn compare;
  ZOMListFreeFn free;
  ZOMListCopyFn copy;
  uint32_t pointerMode;
  // Counts linked elements only, neither the end node nor spare nodes. Sort derives its last
  // position from it, so it must match the ring.
  uint64_t count;
  uint64_t maxCount;     // 0: no limit
  uint64_t elementSize;  // 0 in pointer mode
  uint64_t poolGrowth;   // 0 means one
  // Set at creation and by Sort, cleared by Insert. InsertSorted trusts it only to skip a sort,
  // never to skip the search for the position.
  uint32_t sorted;
  uint32_t unique;
};

namespace {

const char* const kSourceFile = ZOM_SOURCE_FILE("zomcollections/zomlist");
constexpr ZOMStatus kMaxReached = ZOM_STATUS_ERROR(kZOMModuleList, kZOMReasonOutOfRange);
constexpr ZOMStatus kInvalid = ZOM_STATUS_ERROR(kZOMModuleList, kZOMReasonInvalidArgument);
constexpr ZOMStatus kNoMemory = ZOM_STATUS_ERROR(kZOMModuleList, kZOMReasonOutOfMemory);
constexpr ZOMStatus kNullArgument = ZOM_STATUS_ERROR(kZOMModuleList, kZOMReasonNullArgument);
constexpr ZOMStatus kDuplicate = ZOM_STATUS_ERROR(kZOMModuleList, kZOMReasonAlreadyExists);
constexpr ZOMStatus kNullList = ZOM_STATUS_ERROR(kZOMModuleList, kZOMReasonNullHandle);

ZOMStatus fail(ZOMStatus code, int line) { return ZOMError_SetAt(code, line, kSourceFile); }

// The element begins directly after the two links, at offset 16 with eight-byte pointers. The
// const is cast away so that one helper serves both reading and writing.
unsigned char* storageOf(const ZOMListNode* node) {
  return reinterpret_cast<unsigned char*>(const_cast<ZOMListNode*>(node)) + sizeof(ZOMListNode);
}

// Mode and element size are fixed at creation, so this is constant for a list's life and any spare
// node fits any of its elements.
uint64_t storageSize(const ZOMList* list) {
  return list->pointerMode ? sizeof(void*) : list->elementSize;
}

// Create limits elementSize to 32 bits, so this sum cannot overflow. The zeroed memory is what
// makes the end node's storage read as a null pointer.
ZOMListNode* newNode(ZOMAllocator* allocator, uint64_t storage) {
  return static_cast<ZOMListNode*>(ZOMMemory_Calloc(allocator, 1, sizeof(ZOMListNode) + storage));
}

// An empty ring: the node links to itself both ways.
ZOMListNode* newRing(ZOMAllocator* allocator) {
  ZOMListNode* end = newNode(allocator, sizeof(void*));
  if (end != nullptr) end->previous = end->next = end;
  return end;
}

// Position may be the end node, which appends; in an empty ring both neighbours are that same end
// node and the four assignments still hold.
void linkBefore(ZOMListNode* node, ZOMListNode* position) {
  node->previous = position->previous;
  node->next = position;
  position->previous->next = node;
  position->previous = node;
}

// The node's own links are left untouched, and Remove relies on this to find the following node
// afterwards.
void unlink(ZOMListNode* node) {
  node->previous->next = node->next;
  node->next->previous = node->previous;
}

void freeRing(ZOMAllocator* allocator, ZOMListNode* end) {
  for (ZOMListNode* node = end->next; node != end;) {
    // The successor is read before the node is freed, since its links are gone afterwards.
    ZOMListNode* following = node->next;
    ZOMMemory_Free(allocator, node);
    node = following;
  }
  ZOMMemory_Free(allocator, end);
}

// Installs the mutable table in every case; beginAt overwrites it afterwards for read-only
// iterators.
void setIterator(ZOMListIterator* iterator, ZOMList* list, ZOMListNode* node) {
  iterator->node = node;
  iterator->list = list;
  iterator->ops = &ZOMListIteratorOps;
}

// The caller passes its own line so that the error names the place that asked for nodes. If the
// third of eight allocations fails, the two nodes already linked stay in the pool and the call
// still fails.
ZOMStatus growPool(ZOMList* list, uint64_t n, int line) {
  for (uint64_t i = 0; i < n; ++i) {
    ZOMListNode* node = newNode(list->allocator, storageSize(list));
    if (node == nullptr) return fail(kNoMemory, line);
    linkBefore(node, list->poolEnd);
  }
  return ZOM_SUCCESS;
}

// Without a pool each insert allocates its own node. With one, the first spare is taken, and an
// empty pool is first refilled by poolGrowth nodes, or by one when that is 0.
ZOMStatus takeNode(ZOMList* list, ZOMListNode** node) {
  if (list->poolEnd == nullptr) {
    *node = newNode(list->allocator, storageSize(list));
    return *node != nullptr ? ZOM_SUCCESS : fail(kNoMemory, __LINE__);
  }
  if (list->poolEnd->next == list->poolEnd) {
    const ZOMStatus status = growPool(list, list->poolGrowth != 0 ? list->poolGrowth : 1, __LINE__);
    if (status != ZOM_SUCCESS) return status;
  }
  *node = list->poolEnd->next;
  unlink(*node);
  return ZOM_SUCCESS;
}

// A node that leaves the list goes back to the pool when there is one; its storage stays as it
// was.
void releaseNode(ZOMList* list, ZOMListNode* node) {
  if (list->poolEnd != nullptr) {
    linkBefore(node, list->poolEnd);
  } else {
    ZOMMemory_Free(list->allocator, node);
  }
}

// The address callbacks see for an element being inserted.
const void* keyOf(const ZOMList* list, const void* const& element) {
  return list->pointerMode ? static_cast<const void*>(&element) : element;
}

// Compares against every element until one matches, so each insert into a unique list costs a full
// walk. The missing-callback test is needed because SetUnique can turn the flag on for a list
// created without compare.
ZOMStatus checkUnique(const ZOMList* list, const void* key) {
  if (!list->unique) return ZOM_SUCCESS;
  if (list->compare == nullptr) return fail(kInvalid, __LINE__);
  for (ZOMListNode* node = list->end->next; node != list->end; node = node->next) {
    if (list->compare(storageOf(node), key) == 0) return kDuplicate;  // not recorded
  }
  return ZOM_SUCCESS;
}

// The insert step shared by every insert: a new node holding element, linked before position.
ZOMStatus insertBefore(ZOMList* list, ZOMListNode* position, const void* element,
                       ZOMListNode** inserted) {
  // The limit and the duplicate check come before takeNode, so a refused insert neither allocates
  // nor uses up a spare node.
  if (list->maxCount != 0 && list->count >= list->maxCount) return fail(kMaxReached, __LINE__);
  ZOMStatus status = checkUnique(list, keyOf(list, element));
  if (status != ZOM_SUCCESS) return status;
  ZOMListNode* node = nullptr;
  status = takeNode(list, &node);
  if (status != ZOM_SUCCESS) return status;
  unsigned char* storage = storageOf(node);
  if (list->pointerMode) {
    // Stores the pointer value itself, not what it points to, so a null element is stored like any
    // other.
    memcpy(storage, &element, sizeof element);
  } else {
    ZOMMemory_Copy(storage, list->elementSize, element, list->elementSize);
    if (list->copy != nullptr) {
      status = list->copy(list->allocator, storage, element);
      // The node is not linked or counted yet, so giving it back is enough to undo the insert. The
      // free callback is not called for it.
      if (ZOM_STATUS_FAILED(status)) {
        releaseNode(list, node);
        return status;
      }
    }
  }
  linkBefore(node, position);
  ++list->count;
  *inserted = node;
  return ZOM_SUCCESS;
}

// The iterator must stand on a node of this list.
bool belongsTo(const ZOMListIterator* iterator, const ZOMList* list) {
  return iterator->list == list && iterator->node != nullptr;
}

// An iterator without a list counts as being at the end, so iteratorSwap can go on to read the
// list of any iterator that gets past this test.
bool isEndPosition(const ZOMListIterator* iterator) {
  return iterator->list == nullptr || iterator->node == iterator->list->end;
}

// Both union members are pointers to different table types. Copying the bytes reads whichever was
// stored without choosing a type, and gives equals one address to compare.
const void* tableOf(const ZOMListIterator* iterator) {
  const void* table;
  memcpy(&table, &iterator->ops, sizeof table);
  return table;
}

void* iteratorValue(const ZOMListIterator* iterator) {
  return iterator != nullptr && iterator->node != nullptr ? storageOf(iterator->node) : nullptr;
}

const void* iteratorConstValue(const ZOMListIterator* iterator) { return iteratorValue(iterator); }

void iteratorNext(ZOMListIterator* iterator) {
  if (iterator != nullptr && iterator->node != nullptr) iterator->node = iterator->node->next;
}

void iteratorPrevious(ZOMListIterator* iterator) {
  if (iterator != nullptr && iterator->node != nullptr) {
    iterator->node = iterator->node->previous;
  }
}

int32_t iteratorEquals(const ZOMListIterator* iterator, const ZOMListIterator* other) {
  if (iterator == nullptr || other == nullptr) return 0;
  return iterator->node == other->node && tableOf(iterator) == tableOf(other) ? 1 : 0;
}

// Exchanges the element storage of two nodes of lists with the same storage; buffer holds one
// element in inline mode.
void exchange(const ZOMList* list, ZOMListNode* a, ZOMListNode* b, void* buffer) {
  // Sorting often asks for a swap of a node with itself, and memcpy must not be given overlapping
  // ranges.
  if (a == b) return;
  const uint64_t size = storageSize(list);
  if (list->pointerMode) {
    void* pointer;
    memcpy(&pointer, storageOf(a), sizeof pointer);
    memcpy(storageOf(a), storageOf(b), sizeof pointer);
    memcpy(storageOf(b), &pointer, sizeof pointer);
    return;
  }
  memcpy(buffer, storageOf(a), size);
  memcpy(storageOf(a), storageOf(b), size);
  memcpy(storageOf(b), buffer, size);
}

// The end position holds no element, and two lists of different element storage cannot
// exchange elements without overrunning one of them.
ZOMStatus iteratorSwap(ZOMListIterator* iterator, ZOMListIterator* other) {
  if (iterator == nullptr || other == nullptr) return fail(kNullArgument, __LINE__);
  if (iterator->node == nullptr || other->node == nullptr || isEndPosition(iterator) ||
      isEndPosition(other) || iterator->list->pointerMode != other->list->pointerMode ||
      storageSize(iterator->list) != storageSize(other->list)) {
    return fail(kInvalid, __LINE__);
  }
  const ZOMList* list = iterator->list;
  void* buffer = nullptr;
  if (!list->pointerMode) {
    buffer = ZOMMemory_Malloc(list->allocator, list->elementSize);
    if (buffer == nullptr) return fail(kNoMemory, __LINE__);
  }
  exchange(list, iterator->node, other->node, buffer);
  ZOMMemory_Free(list->allocator, buffer);
  return ZOM_SUCCESS;
}

// State shared by all recursion levels of one sort. The buffer holds a single element and is null
// in pointer mode; compare may differ from the list's own.
struct Sorter {
  const ZOMList* list;
  ZOMListCompareFn compare;
  void* buffer;

  int32_t order(const ZOMListNode* a, const ZOMListNode* b) const {
    return compare(storageOf(a), storageOf(b));
  }
  void swap(ZOMListNode* a, ZOMListNode* b) const { exchange(list, a, b, buffer); }

  // Quicksort of positions lo..hi, whose nodes are first and last. Nodes never move, so the
  // node of every position stays known; elements are exchanged between them. Recursing into
  // the shorter part and looping on the longer keeps the depth logarithmic, even for a list of
  // equal elements, where every partition splits off a single element.
  void sort(int64_t lo, int64_t hi, ZOMListNode* first, ZOMListNode* last) const {
    while (hi > lo) {
      ZOMListNode* middle = first;
      for (int64_t step = (hi - lo) / 2; step > 0; --step) middle = middle->next;
      // These three steps order first, middle and last, leaving the median in the middle. With 3,
      // 1, 2 they give 1, 3, 2 and then 1, 2, 3, so the pivot is 2.
      if (order(first, middle) > 0) swap(middle, first);
      if (order(first, last) > 0) swap(first, last);
      if (order(middle, last) > 0) swap(last, middle);
      ZOMListNode* pivot = last->previous;  // position hi - 1
      // The pivot is parked just before last, which is already known not to order before it, so
      // the scans need not visit last.
      swap(middle, pivot);

      int64_t i = lo;
      int64_t j = hi - 1;
      ZOMListNode* left = first;
      ZOMListNode* right = pivot;
      for (;;) {
        // Moves right past elements not greater than the pivot, and stops at the pivot's own
        // position at the latest.
        while (i < hi - 1) {
          ++i;
          left = left->next;
          if (order(pivot, left) < 0) break;
        }
        // Steps before comparing, so it leaves the pivot's position at once; the swap below
        // therefore never moves the pivot. It stops at an element less than the pivot or at lo.
        while (j > lo) {
          --j;
          right = right->previous;
          if (order(pivot, right) > 0) break;
        }
        if (i >= j) break;
        swap(left, right);
      }
      // Here left is either greater than the pivot or the pivot itself, so the exchange puts the
      // pivot at its final position i.
      swap(left, pivot);

      // Position i is excluded from both parts. With five equal elements i ends at 3: the right
      // part is a single element and needs no call, and the loop goes on with positions 0 to 2.
      if (i - lo < hi - i) {
        if (i - 1 > lo) sort(lo, i - 1, first, left->previous);
        lo = i + 1;
        first = left->next;
      } else {
        if (hi > i + 1) sort(i + 1, hi, left->next, last);
        hi = i - 1;
        last = left->previous;
      }
    }
  }
};

// Takes a function rather than a node because finding the node reads the list, which must wait
// until the null check is done. The line is that of the public function, so errors point there.
ZOMStatus beginAt(const ZOMList* list, ZOMListIterator* iterator, bool readOnly,
                  ZOMListNode* (*position)(const ZOMList*), int line) {
  if (list == nullptr) return fail(kNullList, line);
  if (iterator == nullptr) return fail(kNullArgument, line);
  setIterator(iterator, const_cast<ZOMList*>(list), position(list));
  if (readOnly) iterator->constOps = &ZOMListConstIteratorOps;
  return ZOM_SUCCESS;
}

ZOMListNode* firstNode(const ZOMList* list) { return list->end->next; }
ZOMListNode* endNode(const ZOMList* list) { return list->end; }
ZOMListNode* lastNode(const ZOMList* list) { return list->end->previous; }

// The value is evaluated before this call checks the list, which is why each getter substitutes 0
// for a null list before reading its field.
template <typename T>
ZOMStatus readField(const ZOMList* list, T* out, T value, int line) {
  if (list == nullptr) return fail(kNullList, line);
  if (out == nullptr) return fail(kNullArgument, line);
  *out = value;
  return ZOM_SUCCESS;
}

}  // namespace

extern "C" {

// The initialisers are positional, so they must follow the member order of the structure; the
// nulls fill the two reserved slots.
const struct ZOMListIteratorOps ZOMListIteratorOps = {
    iteratorValue, iteratorSwap, iteratorNext, nullptr, iteratorPrevious, nullptr, iteratorEquals};

const struct ZOMListConstIteratorOps ZOMListConstIteratorOps = {
    iteratorConstValue, iteratorNext, nullptr, iteratorPrevious, nullptr, iteratorEquals};

ZOMStatus ZOMList_Create(ZOMList** list, ZOMAllocator* allocator, ZOMListCompareFn compare,
                         ZOMListFreeFn free, ZOMListCopyFn copy, int32_t unique,
                         int32_t pointerMode, uint64_t elementSize) {
  if (list == nullptr) return fail(kNullList, __LINE__);
  const bool inlineElements = pointerMode == 0;
  if ((inlineElements && (elementSize == 0 || elementSize > UINT32_MAX)) ||
      (unique != 0 && compare == nullptr)) {
    return fail(kInvalid, __LINE__);
  }
  // Zeroed memory already means no elements, no maximum, no pool and default growth, so only the
  // other fields are set below.
  auto* created = static_cast<ZOMList*>(ZOMMemory_Calloc(allocator, 1, sizeof(ZOMList)));
  ZOMListNode* end = created != nullptr ? newRing(allocator) : nullptr;
  if (end == nullptr) {
    ZOMMemory_Free(allocator, created);
    return fail(kNoMemory, __LINE__);
  }
  created->allocator = allocator;
  created->end = end;
  created->compare = compare;
  created->free = free;
  created->copy = copy;
  // Stored strictly as 0 or 1, because iteratorSwap compares the modes of two lists for equality.
  created->pointerMode = inlineElements ? 0 : 1;
  created->elementSize = inlineElements ? elementSize : 0;
  // An empty list counts as sorted, so a list filled only through InsertSorted never triggers a
  // sort.
  created->sorted = 1;
  created->unique = static_cast<uint32_t>(unique);
  *list = created;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMList_Destroy(ZOMList** list) {
  if (list == nullptr || *list == nullptr) return fail(kNullList, __LINE__);
  ZOMList* doomed = *list;
  // Clear frees the element nodes and the pool, leaving just the end node and the list record. The
  // end node goes first because its address is read from the record.
  ZOMList_Clear(doomed);
  ZOMMemory_Free(doomed->allocator, doomed->end);
  ZOMMemory_Free(doomed->allocator, doomed);
  *list = nullptr;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMList_Clear(ZOMList* list) {
  if (list == nullptr) return fail(kNullList, __LINE__);
  for (ZOMListNode* node = list->end->next; node != list->end;) {
    ZOMListNode* following = node->next;
    if (list->free != nullptr) list->free(list->allocator, storageOf(node));
    // Nodes are freed directly instead of through releaseNode, since the pool is freed a few lines
    // further down anyway.
    ZOMMemory_Free(list->allocator, node);
    node = following;
  }
  // The end node survives and is linked to itself again, so the list can be filled anew and
  // iterators at the end position stay valid.
  list->end->previous = list->end->next = list->end;
  list->count = 0;
  if (list->poolEnd != nullptr) {
    freeRing(list->allocator, list->poolEnd);
    list->poolEnd = nullptr;
  }
  list->poolGrowth = 0;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMList_Copy(ZOMList** copy, ZOMAllocator* allocator, const ZOMList* source) {
  if (copy == nullptr || source == nullptr) return fail(kNullList, __LINE__);
  ZOMList* created = nullptr;
  ZOMStatus status = ZOMList_Create(&created, allocator, source->compare,
                                    source->pointerMode ? nullptr : source->free, source->copy,
                                    static_cast<int32_t>(source->unique),
                                    static_cast<int32_t>(source->pointerMode), source->elementSize);
  if (status != ZOM_SUCCESS) return status;
  for (ZOMListNode* node = source->end->next; node != source->end; node = node->next) {
    // A fresh end iterator is needed for each element, because Insert moves the iterator onto the
    // new one. Reusing it would turn 1, 2, 3 into 3, 2, 1.
    ZOMListIterator end;
    setIterator(&end, created, created->end);
    const void* element = storageOf(node);
    // Insert expects the caller's pointer in pointer mode, so the stored pointer is read out;
    // inline mode passes the storage address itself.
    if (source->pointerMode) memcpy(&element, storageOf(node), sizeof element);
    // Each insert clears the copy's sorted flag, so a copy with elements reports unsorted even
    // when its source is sorted.
    status = ZOMList_Insert(created, &end, element);
    if (status != ZOM_SUCCESS) {
      ZOMList_Destroy(&created);
      return status;
    }
  }
  *copy = created;
  return ZOM_SUCCESS;
}

// A null element is accepted in pointer mode only. On failure the iterator keeps its position.
ZOMStatus ZOMList_Insert(ZOMList* list, ZOMListIterator* iterator, const void* element) {
  if (list == nullptr) return fail(kNullList, __LINE__);
  if (iterator == nullptr || (element == nullptr && !list->pointerMode)) {
    return fail(kNullArgument, __LINE__);
  }
  if (!belongsTo(iterator, list)) return fail(kInvalid, __LINE__);
  ZOMListNode* inserted = nullptr;
  const ZOMStatus status = insertBefore(list, iterator->node, element, &inserted);
  if (status != ZOM_SUCCESS) return status;
  list->sorted = 0;
  setIterator(iterator, list, inserted);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMList_InsertHead(ZOMList* list, const void* element) {
  if (list == nullptr) return fail(kNullList, __LINE__);
  ZOMListIterator position;
  // In an empty list this is the end node, so the head insert becomes an append.
  setIterator(&position, list, list->end->next);
  return ZOMList_Insert(list, &position, element);
}

ZOMStatus ZOMList_InsertTail(ZOMList* list, const void* element) {
  if (list == nullptr) return fail(kNullList, __LINE__);
  ZOMListIterator position;
  setIterator(&position, list, list->end);
  return ZOMList_Insert(list, &position, element);
}

// Refuses a null element in both modes, unlike Insert. It calls insertBefore directly, which
// leaves the sorted flag alone.
ZOMStatus ZOMList_InsertSorted(ZOMList* list, const void* element) {
  if (list == nullptr) return fail(kNullList, __LINE__);
  if (element == nullptr) return fail(kNullArgument, __LINE__);
  if (list->compare == nullptr) return fail(kInvalid, __LINE__);
  // One element is in order whatever the flag says, so sorting is needed only from two on.
  if (list->count > 1 && !list->sorted) {
    const ZOMStatus status = ZOMList_Sort(list, nullptr);
    if (status != ZOM_SUCCESS) return status;  // an unsorted list has no place to insert into
  }
  const void* key = keyOf(list, element);
  ZOMListNode* position = list->end->next;
  // Stops at the first greater element, so inserting 4 into 2, 4, 4, 7 lands before 7. A unique
  // list returns at the first equal element instead.
  for (; position != list->end; position = position->next) {
    const int32_t order = list->compare(storageOf(position), key);
    if (order > 0) break;
    if (order == 0 && list->unique) return kDuplicate;  // not recorded
  }
  ZOMListNode* inserted = nullptr;
  return insertBefore(list, position, element, &inserted);
}

ZOMStatus ZOMList_Remove(ZOMList* list, ZOMListIterator* iterator) {
  if (list == nullptr) return fail(kNullList, __LINE__);
  if (iterator == nullptr) return fail(kNullArgument, __LINE__);
  if (!belongsTo(iterator, list)) return fail(kInvalid, __LINE__);
  ZOMListNode* node = iterator->node;
  if (node == list->end) return ZOM_SUCCESS;
  unlink(node);
  // The iterator has to move on before releaseNode, which either frees the node or relinks it into
  // the pool, overwriting its next link.
  setIterator(iterator, list, node->next);
  // The callback runs while the storage still exists and after the node has left the ring.
  if (list->free != nullptr) list->free(list->allocator, storageOf(node));
  --list->count;
  releaseNode(list, node);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMList_Sort(ZOMList* list, ZOMListCompareFn compare) {
  if (list == nullptr) return fail(kNullList, __LINE__);
  if (compare == nullptr) compare = list->compare;
  if (compare == nullptr) return fail(kInvalid, __LINE__);
  if (list->count > 1) {
    void* buffer = nullptr;
    if (!list->pointerMode) {
      buffer = ZOMMemory_Malloc(list->allocator, list->elementSize);
      if (buffer == nullptr) return fail(kNoMemory, __LINE__);
    }
    // One buffer serves the whole sort, so the only allocation happens before any element moves
    // and its failure leaves the order unchanged.
    const Sorter sorter{list, compare, buffer};
    sorter.sort(0, static_cast<int64_t>(list->count) - 1, list->end->next, list->end->previous);
    ZOMMemory_Free(list->allocator, buffer);
  }
  list->sorted = 1;
  return ZOM_SUCCESS;
}

// The nodes come on top of spares already there. Even n of 0 creates the pool, and from then on
// removed nodes are kept until Clear.
ZOMStatus ZOMList_Reserve(ZOMList* list, uint64_t n) {
  if (list == nullptr) return fail(kNullList, __LINE__);
  if (list->poolEnd == nullptr) {
    list->poolEnd = newRing(list->allocator);
    if (list->poolEnd == nullptr) return fail(kNoMemory, __LINE__);
  }
  return growPool(list, n, __LINE__);
}

// Takes effect only while a pool exists, since takeNode reads the growth nowhere else, and Clear
// resets it to 0.
ZOMStatus ZOMList_SetGrowth(ZOMList* list, uint64_t n) {
  if (list == nullptr) return fail(kNullList, __LINE__);
  if (n < 2) return fail(kInvalid, __LINE__);
  list->poolGrowth = n;
  return ZOM_SUCCESS;
}

// Affects later inserts only; elements already in the list are not compared with each other.
ZOMStatus ZOMList_SetUnique(ZOMList* list, int32_t flag) {
  if (list == nullptr) return fail(kNullList, __LINE__);
  list->unique = static_cast<uint32_t>(flag);
  return ZOM_SUCCESS;
}

// With five elements and a new limit of 3, inserts are refused until removals bring the count down
// to 2.
ZOMStatus ZOMList_SetMaxCount(ZOMList* list, uint64_t n) {
  if (list == nullptr) return fail(kNullList, __LINE__);
  list->maxCount = n;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMList_GetCount(const ZOMList* list, uint64_t* count) {
  return readField(list, count, list != nullptr ? list->count : 0, __LINE__);
}

ZOMStatus ZOMList_IsEmpty(const ZOMList* list, int32_t* empty) {
  return readField(list, empty, list != nullptr && list->count == 0 ? 1 : 0, __LINE__);
}

ZOMStatus ZOMList_GetPointerMode(const ZOMList* list, int32_t* pointerMode) {
  return readField(list, pointerMode, list != nullptr ? static_cast<int32_t>(list->pointerMode) : 0,
                   __LINE__);
}

ZOMStatus ZOMList_IsSorted(const ZOMList* list, int32_t* sorted) {
  return readField(list, sorted, list != nullptr ? static_cast<int32_t>(list->sorted) : 0,
                   __LINE__);
}

ZOMStatus ZOMList_GetUnique(const ZOMList* list, int32_t* unique) {
  return readField(list, unique, list != nullptr ? static_cast<int32_t>(list->unique) : 0,
                   __LINE__);
}

ZOMStatus ZOMList_Begin(ZOMList* list, ZOMListIterator* iterator) {
  return beginAt(list, iterator, false, firstNode, __LINE__);
}

ZOMStatus ZOMList_End(ZOMList* list, ZOMListIterator* iterator) {
  return beginAt(list, iterator, false, endNode, __LINE__);
}

ZOMStatus ZOMList_Last(ZOMList* list, ZOMListIterator* iterator) {
  return beginAt(list, iterator, false, lastNode, __LINE__);
}

// Differs from Begin only in the table installed, which offers no swap and returns values as
// pointers to const.
ZOMStatus ZOMList_BeginConst(const ZOMList* list, ZOMListIterator* iterator) {
  return beginAt(list, iterator, true, firstNode, __LINE__);
}

ZOMStatus ZOMList_EndConst(const ZOMList* list, ZOMListIterator* iterator) {
  return beginAt(list, iterator, true, endNode, __LINE__);
}

ZOMStatus ZOMList_LastConst(const ZOMList* list, ZOMListIterator* iterator) {
  return beginAt(list, iterator, true, lastNode, __LINE__);
}

}  // extern "C"
