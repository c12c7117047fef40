// Writes the entry points of a package library and its export map from the
// build's function table, the one list of the build's functions, and the
// names the build's prefix applies to:
//   entry_points ENTRIES.cpp EXPORTS.map FUNCTIONS
// Each entry point carries its row's entry-point name and passes its call to
// the row; the row with flag 0 (the load function) loads the library. The map
// exports these names and nothing else. FUNCTIONS holds the name of every row
// whose REXX name is the prefix and that name, one a line: what a test script
// written for another build of the back-end has rewritten.
#include "build.h"
#include "package.h"

#include <cstdio>
#include <string>

namespace {

bool Write(const char* path, const std::string& text) {
  FILE* file = std::fopen(path, "w");
  if (!file) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s ENTRIES.cpp EXPORTS.map FUNCTIONS\n", argv[0]);
    return 2;
  }
  std::string entries = std::string("// The entry points of lib") + kBuild.programName +
                        ".so, written by entry_points from the build's function table.\n"
                        "#include \"general/library.h\"\n";
  std::string exports = "{\n  global:\n";
  std::size_t index = 0;
  for (const PackageFunction* row = BuildFunctionTable(); row->entryPoint; ++row, ++index) {
    const std::string name = row->entryPoint;
    entries += "\nextern \"C\" [[gnu::visibility(\"default\")]] APIRET APIENTRY " + name;
    if (row->flag == 0)
      entries += "(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING result) {\n  return LoadPackageLibrary(result);\n}\n";
    else
      entries +=
          "(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result) {\n"
          "  return CallPackageFunction(" +
          std::to_string(index) + ", name, argc, argv, queue, result);\n}\n";
    exports += "    " + name + ";\n";
  }
  exports += "  local:\n    *;\n};\n";
  std::string functions;
  for (const FunctionRow& row : kBuild.backend.functions)
    if (row.form != NameForm::kOneName) functions += std::string(row.name) + "\n";
  if (!Write(argv[1], entries) || !Write(argv[2], exports) || !Write(argv[3], functions)) {
    std::perror("entry_points");
    return 1;
  }
  return 0;
}
