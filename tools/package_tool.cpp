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
// Data files are read relative to the description's folder.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "package/PackageWriter.h"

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
      !packagefile::writePackageFile(argv[2], package, &error)) {
    std::fprintf(stderr, "package_tool: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
