// package_tool: writes a data package from a text description.
//   package_tool <description> <output .vqp or .vqi>
// The description, one directive a line ('#' starts a comment):
//   version <major> <minor> <revision>   engine version and format revision (4 to 7)
//   vendor <text> / device <text> / product <number>   revision 7 fields
//   type <1 or 2>                        1 plain ".vqp", 2 scrambled ".vqi"
//   title <text> / language <text> / short <text>       UTF-8, stored as UTF-16
//   id <dictionary id> / mask <input-method mask>
//   entry <kind> <name> <data file> [<data version or reserved word> [<description>]]
//   entry 4 <data file>                  the licence document
// Data files are read relative to the description's folder. Every dictionary's three context
// files ("<name>_0.vqc" to "_2.vqc", entries of kind 2) that the description does not give are
// added with zero counts: an upgrade loads all three.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "package/PackageContextFiles.h"
#include "package/PackageWriter.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

// The context files are made in a folder of their own beside the output, removed afterwards.
bool addContextFiles(packagefile::Package* package, const std::string& output, std::string* error) {
  const std::filesystem::path parent = std::filesystem::path(output).parent_path();
  const std::filesystem::path work = (parent.empty() ? std::filesystem::path(".") : parent) /
                                     (".package_tool." + std::to_string(getpid()));
  std::error_code ignored;
  if (!std::filesystem::create_directory(work, ignored)) {
    *error = "cannot make the folder " + work.string();
    return false;
  }
  // The engine's data files hold their numbers big-endian: the context's byte-order flag.
  ZOMSystemContext context{};
  context.swapFlag = 1;
  bool made = ZOMSystem_Attach(&context) == ZOM_SUCCESS;
  if (!made) {
    *error = "cannot set up the system layer";
  } else {
    made = packagefile::addEmptyContextFiles(package, work.string(), error);
    ZOMSystem_Detach();
  }
  std::filesystem::remove_all(work, ignored);
  return made;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: package_tool <description> <output>\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "package_tool: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  packagefile::Package package;
  std::string error;
  const std::string base = std::filesystem::path(argv[1]).parent_path().string();
  if (!packagefile::parsePackageDescription(text.str(), base.empty() ? "." : base, &package,
                                            &error) ||
      !addContextFiles(&package, argv[2], &error) ||
      !packagefile::writePackageFile(argv[2], package, &error)) {
    std::fprintf(stderr, "package_tool: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
