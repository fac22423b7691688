/* Compiled as C, so that the headers of memory files, text files and the binary store stay usable
   from C. */
#include "zomsystem/zombinarystore.h"
#include "zomsystem/zomfilehdr.h"
#include "zomsystem/zommemoryfile.h"
#include "zomsystem/zomtextfile.h"

int zomFileFormatHeadersWorkFromC(void) {
  ZOMBinaryStoreHeader header;
  ZOMBinaryStoreRecord record = {0};
  ZOMTextFile* text = 0;
  ZOMMemoryFile* memory = 0;
  int ok = ZOMFileHeader_Init(&header) == ZOM_SUCCESS && ZOMFileHeader_Verify(&header) == 0;
  ok = ok && ZOMBinaryStore_AlignEnd(16, 5) == 24 && ZOMBinaryStore_RecordCheckByte(&record) != 0;
  ok = ok && ZOMTextFile_Create(&text, 0) == ZOM_SUCCESS && ZOMTextFile_Destroy(&text) == 0;
  ok = ok && ZOMMemoryFile_Create(&memory, 0) == ZOM_SUCCESS && ZOMMemoryFile_Destroy(&memory) == 0;
  return ok;
}
