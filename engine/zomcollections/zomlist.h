/*
 * ZOMList (module 0x09): a circular doubly linked list closed by an end node, with compare, free
 * and copy callbacks for its elements, an optional pool of spare nodes, and iterators that are
 * small records passed by value and carry a table of operations.
 *
 * Elements are stored either as the caller's pointer itself (pointer mode) or as a copy of a
 * fixed number of bytes (inline mode). Callbacks receive addresses of element storage: in pointer
 * mode the address of the stored pointer (for an element being inserted, the address of the
 * caller's pointer argument).
 *
 * Reading a list:
 *     ZOMListIterator it, end;
 *     ZOMList_Begin(list, &it);
 *     ZOMList_End(list, &end);
 *     for (; !it.ops->equals(&it, &end); it.ops->next(&it)) {
 *       char* name = *(char**)it.ops->value(&it);   // pointer mode
 *     }
 *
 * Every failure the module raises is recorded on the error stack, except a duplicate refused by a
 * unique list (0xC0090010). A failed operation leaves the list as it was, except that spare nodes
 * added by a failing ZOMList_Reserve or pool growth stay in the pool. A list has no lock.
 */
#ifndef ZOMCOLLECTIONS_ZOMLIST_H
#define ZOMCOLLECTIONS_ZOMLIST_H

#include <stdint.h>

#include "zomsysmem/zommemory.h"
#include "zomsysmem/zomstatus.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZOMList ZOMList;
typedef struct ZOMListNode ZOMListNode;
typedef struct ZOMListIterator ZOMListIterator;

/* Negative when a orders before b, 0 when equal, positive when after. */
typedef int32_t (*ZOMListCompareFn)(const void* a, const void* b);
/* Called once whenever an element leaves the list (remove, clear, destroy). */
typedef void (*ZOMListFreeFn)(ZOMAllocator* allocator, void* element);
/* Inline mode only: called after an element's bytes were copied into a new node, to duplicate
   what the element refers to. A negative status undoes the insert and is returned. */
typedef ZOMStatus (*ZOMListCopyFn)(ZOMAllocator* allocator, void* newElement,
                                   const void* sourceElement);

/* Operations of mutable iterators. value: address of the element storage (at the end position,
   the end node's zeroed storage). swap: exchanges the elements of two positions (not the end
   position). next/previous: step, wrapping from the last element to the end position and on.
   equals: 1 when both stand on the same node with the same table. */
struct ZOMListIteratorOps {
  void* (*value)(const ZOMListIterator* iterator);
  ZOMStatus (*swap)(ZOMListIterator* iterator, ZOMListIterator* other);
  void (*next)(ZOMListIterator* iterator);
  void (*reserved1)(void);
  void (*previous)(ZOMListIterator* iterator);
  void (*reserved2)(void);
  int32_t (*equals)(const ZOMListIterator* iterator, const ZOMListIterator* other);
};

/* Operations of read-only iterators. A read-only and a mutable iterator are never equal. */
struct ZOMListConstIteratorOps {
  const void* (*value)(const ZOMListIterator* iterator);
  void (*next)(ZOMListIterator* iterator);
  void (*reserved1)(void);
  void (*previous)(ZOMListIterator* iterator);
  void (*reserved2)(void);
  int32_t (*equals)(const ZOMListIterator* iterator, const ZOMListIterator* other);
};

/* Valid while its node stays in the list. Mutable iterators use ops, read-only ones constOps. */
struct ZOMListIterator {
  ZOMListNode* node;
  ZOMList* list;
  union {
    const struct ZOMListIteratorOps* ops;
    const struct ZOMListConstIteratorOps* constOps;
  };
};

/* The two tables shared by all lists; each object has the name of its structure type, which is
   therefore spelled with its struct keyword. */
extern const struct ZOMListIteratorOps ZOMListIteratorOps;
extern const struct ZOMListConstIteratorOps ZOMListConstIteratorOps;

/* allocator: none means the system allocator. Null out 0xC009001F; inline mode with element size
   0 or above 4 GiB, or a unique flag without a compare callback: 0xC0090005; no memory 0xC009000A
   (nothing is left allocated). In pointer mode the element size is stored as 0. */
ZOMStatus ZOMList_Create(ZOMList** list, ZOMAllocator* allocator, ZOMListCompareFn compare,
                         ZOMListFreeFn free, ZOMListCopyFn copy, int32_t unique,
                         int32_t pointerMode, uint64_t elementSize);
/* Clears the list, frees it and sets *list to null. */
ZOMStatus ZOMList_Destroy(ZOMList** list);
/* Calls the free callback for every element, frees every node and the whole pool (no pool and
   growth 0 afterwards). The sorted flag stays as it was. */
ZOMStatus ZOMList_Clear(ZOMList* list);
/* A new list with the source's settings and elements, no maximum count and no pool. A copy of a
   pointer-mode list shares the pointed-to objects and has no free callback. On failure nothing
   is left allocated and *copy is untouched. */
ZOMStatus ZOMList_Copy(ZOMList** copy, ZOMAllocator* allocator, const ZOMList* source);

/* Inserts before the iterator's position, which then stands on the new element; clears the
   sorted flag. Null iterator, or null element in inline mode: 0xC009000F; an iterator of another
   list: 0xC0090005; maximum count reached 0xC0090003; duplicate in a unique list 0xC0090010. */
ZOMStatus ZOMList_Insert(ZOMList* list, ZOMListIterator* iterator, const void* element);
ZOMStatus ZOMList_InsertHead(ZOMList* list, const void* element);
ZOMStatus ZOMList_InsertTail(ZOMList* list, const void* element);
/* Inserts after every element that does not compare greater, sorting an unsorted list first;
   leaves the sorted flag as it is. Null element 0xC009000F; no compare callback 0xC0090005. */
ZOMStatus ZOMList_InsertSorted(ZOMList* list, const void* element);
/* Removes the element at the iterator, which moves to the following node. At the end position
   nothing happens. */
ZOMStatus ZOMList_Remove(ZOMList* list, ZOMListIterator* iterator);
/* Quicksort (not stable) with compare, or the list's own when null; sets the sorted flag. */
ZOMStatus ZOMList_Sort(ZOMList* list, ZOMListCompareFn compare);

/* Creates the spare-node pool when there is none and adds n nodes to it. */
ZOMStatus ZOMList_Reserve(ZOMList* list, uint64_t n);
/* Spare nodes an insert adds when it finds the pool empty (0 means one); n below 2: 0xC0090005. */
ZOMStatus ZOMList_SetGrowth(ZOMList* list, uint64_t n);
ZOMStatus ZOMList_SetUnique(ZOMList* list, int32_t flag);
/* 0: no limit. Elements already present stay. */
ZOMStatus ZOMList_SetMaxCount(ZOMList* list, uint64_t n);

ZOMStatus ZOMList_GetCount(const ZOMList* list, uint64_t* count);
ZOMStatus ZOMList_IsEmpty(const ZOMList* list, int32_t* empty);
ZOMStatus ZOMList_GetPointerMode(const ZOMList* list, int32_t* pointerMode);
ZOMStatus ZOMList_IsSorted(const ZOMList* list, int32_t* sorted);
ZOMStatus ZOMList_GetUnique(const ZOMList* list, int32_t* unique);

/* Iterators on the first element, the end position and the last element (the end position when
   the list is empty). */
ZOMStatus ZOMList_Begin(ZOMList* list, ZOMListIterator* iterator);
ZOMStatus ZOMList_End(ZOMList* list, ZOMListIterator* iterator);
ZOMStatus ZOMList_Last(ZOMList* list, ZOMListIterator* iterator);
ZOMStatus ZOMList_BeginConst(const ZOMList* list, ZOMListIterator* iterator);
ZOMStatus ZOMList_EndConst(const ZOMList* list, ZOMListIterator* iterator);
ZOMStatus ZOMList_LastConst(const ZOMList* list, ZOMListIterator* iterator);

#ifdef __cplusplus
}
#endif

#endif /* ZOMCOLLECTIONS_ZOMLIST_H */
