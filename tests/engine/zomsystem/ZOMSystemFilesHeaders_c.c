/* Compiled as C, so that the public headers of files, paths and directories stay usable from C. */
#include "zomsystem/zombinaryfile.h"
#include "zomsystem/zombinarystream.h"
#include "zomsystem/zomdirmanager.h"
#include "zomsystem/zomdirscan.h"
#include "zomsystem/zomfilemanager.h"
#include "zomsystem/zomfilepath.h"
#include "zomsystem/zomstorage.h"

int zomsystemFilesHeadersWorkFromC(void) {
  ZOMFilePath* path = 0;
  uint32_t exists = 1;
  ZOMList* list = 0;
  /* The steps run left to right and stop at the first failure. A path that does not exist gives
     success with exists 0, and success with a null list, not an error status. */
  int ok = ZOMFilePath_Create(&path, 0, kZOMFilePathCapacity) == ZOM_SUCCESS &&
           ZOMFilePath_Join3(path, "/", "missing-zom-entry", ".bin") == ZOM_SUCCESS &&
           ZOMFileManager_FileExists(ZOMFilePath_GetText(path), &exists) == ZOM_SUCCESS &&
           exists == 0 &&
           ZOMDirScan_FindFiles(0, kZOMDirScanFullPath, ZOMFilePath_GetText(path), "*", &list) ==
               ZOM_SUCCESS &&
           list == 0 && ZOMBinaryStream_GetState(ZOMBinaryFile_AsStream(0)) == 0;
  /* Runs whatever ok is, so the path is released after a failed step too. */
  ZOMFilePath_Destroy(&path);
  return ok;
}
