/*
 * Checks the layer rules on made-up input: a small manifest, source texts and README tables are
 * all passed in as strings, and a lambda answers which files exist. Each test parses the manifest
 * first, then hands it to IncludeCheck, which judges a source's includes, or to the README table's
 * Compare, which looks for disagreements. Both return their problems as a list of messages, and
 * the tests compare whole lists, so the exact wording, the line numbers and the absence of extra
 * messages all count.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "IncludeCheck.h"
#include "LayerManifest.h"
#include "ReadmeLayerTable.h"

namespace mj {
namespace {

// A few layers shaped like the real ones: subfolders that are layers of their own, a layer
// nobody may use, and a test folder outside src/.
constexpr const char* kManifest =
    "layer core mj_core\n"
    "layer wire mj_wire core\n"
    "layer engine mj_engine core\n"
    "layer engine/headless mj_engine_headless engine core\n"
    "layer net mj_net wire core\n"
    "layer protocol mj_protocol wire core\n"
    "scan tests/net net wire core\n";

// The server's layers keep their server/ prefix.
constexpr const char* kServerLayers =
    "layer server/store mj_server_store core\n"
    "layer server/accounts mj_server_accounts server/store net wire core\n";

// The server layers are appended to the basic ones and not parsed alone, because they name net,
// wire and core, which only the basic part declares.
LayerManifest Manifest(bool withServer = false) {
  auto manifest = LayerManifest::Parse(std::string(kManifest) + (withServer ? kServerLayers : ""));
  EXPECT_TRUE(manifest.ok()) << manifest.error();
  return *manifest;
}

TEST(LayerCheck, FlagsIncludesOutsideTheLayerWithFileAndLine) {
  const LayerManifest manifest = Manifest(true);
  // The files that exist, for headers named relative to their includer.
  const std::set<std::string> files = {"src/engine/headless/HeadlessRunner.h", "src/engine/World.h",
                                       "tests/net/LoopbackLink.h"};
  // The lambda refers to files, so files must outlive check. It decides how a short name is read:
  // from src/engine/World.cpp, "headless/HeadlessRunner.h" is found at
  // src/engine/headless/HeadlessRunner.h and is reported under its full name.
  const IncludeCheck check(manifest, [&](const std::string& p) { return files.count(p) != 0; });
  // The rows fix these rules: the deepest declared folder decides the layer, so
  // engine/headless/testing belongs to engine/headless; that layer may use engine, but engine may
  // not use it back. Includes in comments or angle brackets are ignored, and so is a quoted name
  // that matches no layer, such as gtest/gtest.h.
  struct Case {
    const char* file;
    const char* line;
    const char* problem;  // after "file:2: "; empty when the include is fine
  } cases[] = {
      {"src/protocol/A.cpp", "#include \"wire/WireCodec.h\"", ""},
      {"src/protocol/A.cpp", "#include \"protocol/A.h\"", ""},
      {"src/protocol/A.cpp", "#include \"engine/World.h\"",
       "protocol may not include engine/World.h"},
      {"src/protocol/A.cpp", "  #  include \"net/NetService.h\"  // why",
       "protocol may not include net/NetService.h"},
      {"src/protocol/A.cpp", "// #include \"engine/World.h\"", ""},
      {"src/protocol/A.cpp", "/* #include \"engine/World.h\" */", ""},
      {"src/protocol/A.cpp", "#include <net/if.h>", ""},
      {"src/protocol/A.cpp", "#include \"gtest/gtest.h\"", ""},
      {"src/protocol/A.cpp", "#include \"../engine/World.h\"",
       "protocol includes ../engine/World.h through a parent folder: name the header by its "
       "folder"},
      {"src/engine/World.cpp", "#include \"World.h\"", ""},
      {"src/engine/World.cpp", "#include \"engine/headless/HeadlessRunner.h\"",
       "engine may not include engine/headless/HeadlessRunner.h"},
      {"src/engine/World.cpp", "#include \"headless/HeadlessRunner.h\"",
       "engine may not include engine/headless/HeadlessRunner.h"},
      {"src/engine/headless/testing/Probe.cpp", "#include \"engine/headless/HeadlessRunner.h\"",
       ""},
      {"src/engine/headless/HeadlessRunner.cpp", "#include \"engine/World.h\"", ""},
      {"src/util/Rand.cpp", "#include \"util/Rand.h\"",
       "src/util/ is not a layer (declare it in cmake/MjLayerTable.cmake)"},
      {"server/accounts/A.cpp", "#include \"server/store/Store.h\"", ""},
      {"server/accounts/A.cpp", "#include \"net/KeyPair.h\"", ""},
      {"server/store/S.cpp", "#include \"server/accounts/A.h\"",
       "server/store may not include server/accounts/A.h"},
      {"server/store/S.cpp", "#include \"net/KeyPair.h\"",
       "server/store may not include net/KeyPair.h"},
      {"server/other/O.cpp", "#include \"core/Result.h\"",
       "server/other/ is not a layer (declare it in cmake/MjLayerTable.cmake)"},
      {"tests/net/A.cpp", "#include \"LoopbackLink.h\"", ""},
      {"tests/net/A.cpp", "#include \"net/LoopbackLink.h\"", ""},
      {"tests/net/A.cpp", "#include \"protocol/ServerCode.h\"",
       "tests/net may not include protocol/ServerCode.h"},
  };
  for (const Case& c : cases) {
    const std::string file = c.file;
    const std::string text = std::string("#pragma once\n") + c.line + "\n";
    // A scanned test folder is not a layer, so its name and its allowed list from the manifest are
    // passed explicitly, whereas CheckSource works out the layer from the path. The rfind call
    // with position 0 is a prefix test.
    const auto problems =
        file.rfind("tests/net/", 0) == 0
            ? check.CheckScanned(file, "tests/net", manifest.scans().at("tests/net"), text)
            : check.CheckSource(file, text);
    std::vector<std::string> expected;
    if (*c.problem != '\0') {
      const bool wholeFile = std::string(c.problem).find("not a layer") != std::string::npos;
      expected.push_back(file + (wholeFile ? ":1: " : ":2: ") + c.problem);
    }
    EXPECT_EQ(problems, expected) << c.file << ": " << c.line;
  }
}

TEST(LayerCheck, LineNumbersCountEveryLineOfABlockComment) {
  const LayerManifest manifest = Manifest();
  const IncludeCheck check(manifest, [](const std::string&) { return false; });
  const auto problems = check.CheckSource(
      "src/wire/W.cpp", "/* one\n   two */\n#include \"wire/W.h\"\n\n#include \"net/N.h\"\n");
  EXPECT_EQ(problems, std::vector<std::string>{"src/wire/W.cpp:5: wire may not include net/N.h"});
}

TEST(LayerCheck, ReadmeTableMustSayWhatTheDeclarationSays) {
  const LayerManifest manifest = Manifest();
  const std::string header =
      "# Layers\n"
      "| target | folder | may use |\n"
      "|---|---|---|\n";
  // The mj_net row lists core before wire, the reverse of the manifest, to show that the order of
  // the folders does not matter.
  const std::string agreeing =
      "| `mj_core` | `src/core/` | — |\n"
      "| `mj_wire` | `src/wire/` | `core` |\n"
      "| `mj_engine` | `src/engine/` | `core` |\n"
      "| `mj_engine_headless` | `src/engine/headless/` | `engine`, `core` |\n"
      "| `mj_net` | `src/net/` | `core`, `wire` |\n";
  const std::string protocol = "| `mj_protocol` | `src/protocol/` | `wire`, `core` |\n";
  // The complete table must give no problems first; each case below then departs from it in one
  // way.
  EXPECT_TRUE(ReadmeLayerTable::Parse(header + agreeing + protocol).Compare(manifest).empty());

  struct Case {
    const char* name;
    std::string readme;
    // Each case expects exactly one message. Rows are matched by folder, so a wrong target name is
    // not also reported as a missing row. Folder lists are printed in alphabetical order, and a
    // missing row has no line number to give.
    std::vector<std::string> problems;
  } cases[] = {
      {"a row lists one folder too many",
       header + agreeing + "| `mj_protocol` | `src/protocol/` | `wire`, `core`, `engine` |\n",
       {"README.md:9: mj_protocol uses core engine wire here but core wire in "
        "cmake/MjLayerTable.cmake"}},
      {"a layer has no row",
       header + agreeing,
       {"README.md: the layer table has no row for mj_protocol (src/protocol/)"}},
      {"a row has no layer",
       header + agreeing + protocol + "| `mj_gm` | `src/gm/` | `core` |\n",
       {"README.md:10: src/gm/ is in the layer table but not in cmake/MjLayerTable.cmake"}},
      {"a row names another target",
       header + agreeing + "| `mj_records` | `src/protocol/` | `wire`, `core` |\n",
       {"README.md:9: src/protocol/ is mj_records here but mj_protocol in "
        "cmake/MjLayerTable.cmake"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadmeLayerTable::Parse(c.readme).Compare(manifest), c.problems) << c.name;
  }
}

}  // namespace
}  // namespace mj
