// The layer check: every #include of src/, server/ and of the registered test, benchmark and
// program folders stays within the layers the build declares, every use a layer declares is one
// its files include, and the README's layer table says the same as the declaration. usage:
// mj_layer_check <source root> <manifest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "IncludeCheck.h"
#include "LayerManifest.h"
#include "ReadmeLayerTable.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  // Gives an empty string when the file cannot be opened; an empty README then makes Compare
  // report each declared layer as having no row.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool IsSource(const fs::path& path) {
  static const std::vector<std::string> kExtensions = {".h", ".hpp", ".cpp", ".cc", ".inl"};
  // The extension includes its dot, and the comparison is case-sensitive.
  return std::find(kExtensions.begin(), kExtensions.end(), path.extension().string()) !=
         kExtensions.end();
}

// The source files of a folder (and below it, when recursive), by path from the root, sorted.
std::vector<std::string> SourcesOf(const fs::path& root, const std::string& folder,
                                   bool recursive) {
  std::vector<std::string> files;
  const fs::path dir = root / folder;
  auto add = [&](const fs::directory_entry& entry) {
    if (entry.is_regular_file() && IsSource(entry.path())) {
      // The path must start at the root and use forward slashes, as in src/net/A.cpp: CheckSource
      // tests for the src/ prefix and splits folders at the slash.
      files.push_back(entry.path().lexically_relative(root).generic_string());
    }
  };
  // With ec, a folder that cannot be opened gives no entries instead of throwing.
  std::error_code ec;
  if (recursive) {
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) add(entry);
  } else {
    for (const auto& entry : fs::directory_iterator(dir, ec)) add(entry);
  }
  // Directory order is unspecified, so sorting keeps the report the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mj_layer_check <source root> <manifest>\n";
    return 2;
  }
  const fs::path root = argv[1];
  const auto manifest = mj::LayerManifest::Parse(ReadFile(argv[2]));
  if (!manifest) {
    std::cerr << argv[2] << ": " << manifest.error() << "\n";
    return 2;
  }

  std::vector<std::string> problems =
      mj::ReadmeLayerTable::Parse(ReadFile(root / "README.md")).Compare(*manifest);
  mj::IncludeCheck check(*manifest,
                         [&root](const std::string& path) { return fs::exists(root / path); });
  std::size_t files = 0;
  auto report = [&problems](std::vector<std::string> found) {
    problems.insert(problems.end(), found.begin(), found.end());
  };
  for (const char* tree : {"src", "server"}) {
    for (const auto& path : SourcesOf(root, tree, true)) {
      ++files;
      report(check.CheckSource(path, ReadFile(root / path)));
    }
  }
  report(check.UnusedUses(ReadFile(root / "cmake/MjLayerTable.cmake")));
  for (const auto& scan : manifest->scans()) {
    for (const auto& path : SourcesOf(root, scan.first, false)) {
      ++files;
      report(check.CheckScanned(path, scan.first, ReadFile(root / path)));
    }
  }

  for (const auto& problem : problems) std::cout << problem << "\n";
  if (!problems.empty()) {
    std::cout << problems.size()
              << " layer problem(s): a folder includes exactly the folders its layer uses "
                 "(cmake/MjLayerTable.cmake, the README's layer table)\n";
    return 1;
  }
  std::cout << "layer check: " << files << " files include only what their layers use\n";
  return 0;
}
