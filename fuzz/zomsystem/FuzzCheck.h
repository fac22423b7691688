// CHECK for fuzz targets: a failed condition is reported with its place and aborts, so that
// libFuzzer (and the corpus replay) stops on it with the input that caused it.
#ifndef FUZZ_ZOMSYSTEM_FUZZCHECK_H
#define FUZZ_ZOMSYSTEM_FUZZCHECK_H

#include <cstdio>
#include <cstdlib>

#define CHECK(condition)                                                                 \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

#endif  // FUZZ_ZOMSYSTEM_FUZZCHECK_H
