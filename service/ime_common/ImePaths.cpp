/*
 * Puts the directory named by an environment variable, read afresh on each call, in front of a
 * fixed path.
 */
#include "ime_common/ImePaths.h"

#include <cstdlib>

namespace ime {

std::string rootedPath(const char* fixedPath) {
  const char* root = std::getenv(kRootEnv);
  if (root == nullptr || root[0] == '\0') return fixedPath;
  std::string path = root;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // A root of "/" becomes empty, so the result does not start with two slashes.
  if (path == "/") path.clear();
  return path + fixedPath;
}

}  // namespace ime
