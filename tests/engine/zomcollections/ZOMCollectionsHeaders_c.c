/* Compiled as C, so that the public headers stay usable from C. */
#include "zomcollections/zomlist.h"

int zomcollectionsHeadersWorkFromC(void) {
  ZOMList* list = NULL;
  ZOMListIterator it;
  ZOMListIterator end;
  int ok;
  if (ZOMList_Create(&list, NULL, NULL, NULL, NULL, 0, 1, 0) != ZOM_SUCCESS) return 0;
  ZOMList_InsertTail(list, "name");
  ZOMList_Begin(list, &it);
  ZOMList_End(list, &end);
  ok = !it.ops->equals(&it, &end) && (*(char**)it.ops->value(&it))[0] == 'n' &&
       it.ops == &ZOMListIteratorOps;
  ZOMList_Destroy(&list);
  return ok;
}
