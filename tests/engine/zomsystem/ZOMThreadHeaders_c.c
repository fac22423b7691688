/* Compiled as C, so that the thread and error stack headers stay usable from C. */
#include <stddef.h>

#include "zomsystem/zomerrorstack.h"
#include "zomsystem/zomthread.h"

/* Hands back the number behind its argument, so the joined result shows that the argument reached
   the thread. */
static int32_t answer(void* argument) { return *(const int32_t*)argument; }

/* Returns 1 only if every step succeeds. The chain stops at the first failure, so no later step
   uses an object that was not created. */
int zomThreadHeadersWorkFromC(void) {
  int32_t value = 7;
  int32_t result = 0;
  ZOMThread* thread = NULL;
  ZOMErrorStack* stack = NULL;
  uint64_t count = 0;
  int ok = ZOMThread_Create(&thread, NULL, NULL, answer, &value) == ZOM_SUCCESS &&
           ZOMThread_Join(thread, &result) == ZOM_SUCCESS && result == 7 &&
           ZOMThread_Destroy(&thread) == ZOM_SUCCESS;
  return ok && ZOMErrorStack_Create(&stack, NULL, NULL, 4, kZOMErrorStackLocked) == ZOM_SUCCESS &&
         ZOMErrorStack_Set(stack, 0xC0090005u, 1) == 0xC0090005u &&
         ZOMErrorStack_GetCount(stack, &count) == ZOM_SUCCESS && count == 1 &&
         ZOMErrorStack_Destroy(&stack) == ZOM_SUCCESS;
}
