// Writes the seed corpus of the locale_file fuzz target: one file of each version with something
// in every section, one with many rules and conditions, and the short form that ends after its
// codes.
#include <cstdio>
#include <fstream>
#include <string>

#include "locale/LocaleDescription.h"
#include "locale/LocaleFileWriter.h"

namespace {

// The body shared by the versioned seeds. It has no version line of its own, since main puts one
// in front. Key a has two rules, and some rules carry two "when" parts. The doubled backslash
// reaches the parser as a single one.
constexpr char kRules[] =
    "language eng\nregion US\n"
    "char ' word-internal\nchar . sentence-end number-separator\n"
    "string Dr\nstring un\nstring under\n"
    "pair colour color\n"
    "rule a position=-2 first=A second=a advance=1 when kind=1 value=1 texts=b,c flags=all\n"
    "rule a position=-1 first=\\sx second=y when kind=2 value=-1 texts=a flags=negate\n"
    "rule b position=0 first=B when kind=3 value=1001 texts=zz when kind=4 value=0\n"
    "rule c first=C when kind=3 value=2 texts=q,r flags=negate+all when kind=5 value=9\n"
    "rule z first=Z when kind=7\n"
    "codes 3 10\ncodes 70000 1\n";

// Parses the description before the output is opened, so a description that is refused leaves an
// existing file of that name untouched.
bool write(const std::string& folder, const std::string& name, const std::string& description) {
  localefile::LocaleFileModel model;
  std::string error;
  if (!localefile::parseLocaleDescription(description, nullptr, model, error)) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    return false;
  }
  const std::vector<uint8_t> bytes = localefile::writeLocaleFile(model);
  // Binary mode keeps a byte 0x0A from being widened to CR LF on platforms that translate line
  // ends.
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = true;
  // For version 3 the file is "version3" and its text starts with "version 3". Using &= lets the
  // loop go on after a failure, so one refused version does not hide the messages of the others.
  for (int version = 0; version <= 6; ++version) {
    ok &= write(folder, "version" + std::to_string(version),
                "version " + std::to_string(version) + "\n" + kRules);
  }
  ok &= write(folder, "end-after-codes", "version 4\nlanguage kor\nregion KR\nend-after-codes\n");
  return ok ? 0 : 1;
}
