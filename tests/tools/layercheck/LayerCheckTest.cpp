/*
 * Checks the tool that holds every include to the declared layers, and the two tables that
 * describe those layers. A manifest text is parsed into a LayerManifest, which IncludeCheck then
 * applies to source texts; whether a header exists is asked of a callback, here a set of paths, so
 * no disk is read. CheckSource takes the files of layers and CheckScanned those of other folders,
 * and both return finished messages, which the tests compare word for word and in order.
 * IncludeCheck also remembers what it has seen, so UnusedUses is meaningful only after the files
 * have been checked. ReadmeLayerTable compares the README's rows with the same manifest.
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

// The programs' and the tests' libraries outside the layers, as the build writes them.
constexpr const char* kLibraries =
    "library apps/mjserver mj_mjserver apps/mjserver\n"
    "library apps/client mj_client_options src apps\n"
    "library tests/support mj_test_support\n"
    "scan apps/client net wire core\n"
    "links apps/client mj_client_options\n"
    "scan apps/mjserver net wire core\n"
    "scan tests/mjserver net wire core\n"
    "links tests/mjserver mj_mjserver\n"
    "scan tests/scenes net wire core\n"
    "links tests/scenes mj_test_support\n"
    "scan bench/scenes net wire core\n"
    "scan fuzz/net net wire core\n";

// Without the server the manifest has just the six layers and one scanned folder of kManifest,
// which the README rows below rely on. With it come the server's layers and the libraries, scans
// and links of the programs and tests.
LayerManifest Manifest(bool withServer = false) {
  auto manifest = LayerManifest::Parse(std::string(kManifest) +
                                       (withServer ? std::string(kServerLayers) + kLibraries : ""));
  EXPECT_TRUE(manifest.ok()) << manifest.error();
  return *manifest;
}

// Each case is one include in one file, and the expected message is empty where the include is
// allowed. A quoted name is tried in several ways: "World.h" in src/engine/World.cpp is found
// beside its includer, "wire/WireCodec.h" under src/, and "client/ClientOptions.h" under apps/.
// The rule is then applied to the path that was found, so "headless/HeadlessRunner.h" is refused
// to engine just as the full name is. An include in angle brackets is left alone, even <net/if.h>,
// whose folder is named like a layer.
TEST(LayerCheck, FlagsIncludesOutsideTheLayerWithFileAndLine) {
  // The server's part is needed here: without it the server/ files would belong to no layer, and
  // the program and test folders would have no scan or links lines.
  const LayerManifest manifest = Manifest(true);
  // The files that exist: the headers the cases name, and some named relative to their includer.
  const std::set<std::string> files = {"src/engine/headless/HeadlessRunner.h",
                                       "src/engine/World.h",
                                       "tests/net/LoopbackLink.h",
                                       "src/wire/WireCodec.h",
                                       "src/protocol/A.h",
                                       "src/protocol/ServerCode.h",
                                       "src/net/NetService.h",
                                       "src/net/KeyPair.h",
                                       "src/net/LoopbackLink.h",
                                       "server/store/Store.h",
                                       "server/accounts/A.h",
                                       "tests/server/TestDir.h",
                                       "apps/mjserver/GameServer.h",
                                       "apps/mjserver/GameServer.cpp",
                                       "apps/client/ClientOptions.h",
                                       "tests/support/ScriptedServer.h",
                                       "tests/support/ScriptedServer.cpp",
                                       "tests/support/LogCapture.h",
                                       "tests/app/TempDir.h",
                                       "docs/Notes.h"};
  // The callback keeps a reference to files, which therefore has to outlive check. A header
  // missing from the set counts as no file of the tree, so a new case that expects an include to
  // resolve also needs its header listed above.
  IncludeCheck check(manifest, [&](const std::string& p) { return files.count(p) != 0; });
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
      {"src/protocol/A.cpp", "#include \"gtest/gtest.h\"",
       "protocol includes gtest/gtest.h, which is no file of the tree (a package's header goes in "
       "<...>)"},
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
      // The test tree is a test's own include directory, whatever it links.
      {"tests/net/A.cpp", "#include \"server/TestDir.h\"", ""},
      {"tests/net/A.cpp", "#include \"protocol/ServerCode.h\"",
       "tests/net may not include protocol/ServerCode.h"},
      // A program's own headers, also named from the include directory they share.
      {"apps/mjserver/main.cpp", "#include \"GameServer.h\"", ""},
      {"apps/client/main.cpp", "#include \"client/ClientOptions.h\"", ""},
      // One program including another's header, however it is named.
      {"apps/client/main.cpp", "#include \"mjserver/GameServer.h\"",
       "apps/client includes apps/mjserver/GameServer.h, a header of mj_mjserver, which it does "
       "not link"},
      {"apps/client/main.cpp", "#include \"apps/mjserver/GameServer.h\"",
       "apps/client includes apps/mjserver/GameServer.h, a header of mj_mjserver, which it does "
       "not link"},
      {"apps/client/main.cpp", "#include \"../mjserver/GameServer.h\"",
       "apps/client includes ../mjserver/GameServer.h through a parent folder: name the header "
       "by its folder"},
      {"tests/mjserver/T.cpp", "#include \"GameServer.h\"", ""},
      // The test support library: linked, or a header-only helper of the test tree.
      {"tests/scenes/T.cpp", "#include \"support/ScriptedServer.h\"", ""},
      {"tests/net/T.cpp", "#include \"support/ScriptedServer.h\"",
       "tests/net includes tests/support/ScriptedServer.h, a header of mj_test_support, which it "
       "does not link"},
      {"tests/net/T.cpp", "#include \"support/LogCapture.h\"", ""},
      {"tests/net/T.cpp", "#include \"app/TempDir.h\"", ""},
      {"bench/scenes/B.cpp", "#include \"app/TempDir.h\"", ""},
      // The test tree's helpers are for tests and benchmarks only.
      {"fuzz/net/F.cpp", "#include \"tests/app/TempDir.h\"",
       "fuzz/net includes tests/app/TempDir.h, which is in no layer it may use"},
      {"apps/client/main.cpp", "#include \"tests/support/LogCapture.h\"",
       "apps/client includes tests/support/LogCapture.h, a header of mj_test_support, which it "
       "does not link"},
      {"tests/net/T.cpp", "#include \"docs/Notes.h\"",
       "tests/net includes docs/Notes.h, which is in no layer it may use"},
      // A layer includes layers only.
      {"src/net/N.cpp", "#include \"tests/app/TempDir.h\"",
       "net includes tests/app/TempDir.h, which is in no layer"},
      {"server/store/S.cpp", "#include \"apps/mjserver/GameServer.h\"",
       "server/store includes apps/mjserver/GameServer.h, which is in no layer"},
      {"server/store/S.cpp", "#include \"mjserver/GameServer.h\"",
       "server/store includes apps/mjserver/GameServer.h, which is in no layer"},
      {"src/net/N.cpp", "#include \"net/Missing.h\"",
       "net includes net/Missing.h, which is no file of the tree (a package's header goes in "
       "<...>)"},
      {"apps/client/main.cpp", "#include \"net/NetService.h\"", ""},
  };
  for (const Case& c : cases) {
    const std::string file = c.file;
    const std::string text = std::string("#pragma once\n") + c.line + "\n";
    // A find from position 0 backwards matches only at the start, so this asks whether the path
    // begins with src/ or server/, the two roots that hold layers.
    const bool layer = file.rfind("src/", 0) == 0 || file.rfind("server/", 0) == 0;
    // A scanned file is checked under the folder its scan line names, which here is the path up to
    // the last slash: "tests/net/A.cpp" gives "tests/net". A layer's file needs no such name, as
    // CheckSource finds the layer from the path.
    const auto problems = layer ? check.CheckSource(file, text)
                                : check.CheckScanned(file, file.substr(0, file.rfind('/')), text);
    std::vector<std::string> expected;
    if (*c.problem != '\0') {
      const bool wholeFile = std::string(c.problem).find("not a layer") != std::string::npos;
      expected.push_back(file + (wholeFile ? ":1: " : ":2: ") + c.problem);
    }
    // Comparing the whole list also catches a second message for the same include, or any message
    // where none is expected.
    EXPECT_EQ(problems, expected) << c.file << ": " << c.line;
  }
}

TEST(LayerCheck, LineNumbersCountEveryLineOfABlockComment) {
  const LayerManifest manifest = Manifest();
  const std::set<std::string> files = {"src/wire/W.h", "src/net/N.h"};
  IncludeCheck check(manifest, [&](const std::string& p) { return files.count(p) != 0; });
  const auto problems = check.CheckSource(
      "src/wire/W.cpp", "/* one\n   two */\n#include \"wire/W.h\"\n\n#include \"net/N.h\"\n");
  EXPECT_EQ(problems, std::vector<std::string>{"src/wire/W.cpp:5: wire may not include net/N.h"});
}

// The reverse of the check above: a use that is declared but that no file of the layer needs is
// reported too, so that the table does not grant more than the code takes. A keep line exempts a
// use from this, and is itself reported once the layer's files do include that header.
TEST(LayerCheck, EveryDeclaredUseIsOneTheLayersFilesInclude) {
  // The table as cmake/MjLayerTable.cmake writes it, for the line of each declaration.
  const std::string table =
      "# the layers\n"
      "mj_layer(core mj_core)\n"
      "mj_layer(wire mj_wire USES core)\n"
      "mj_layer(engine mj_engine USES core)\n"
      "mj_layer(engine/headless mj_engine_headless USES engine core)\n"
      "mj_layer(net\n"
      "         mj_net USES wire core)\n"
      "mj_layer_keep(net core)\n";
  const std::string manifestText =
      "layer core mj_core\n"
      "layer wire mj_wire core\n"
      "layer engine mj_engine core\n"
      "layer engine/headless mj_engine_headless engine core\n"
      "layer net mj_net wire core\n"
      "keep net core\n"
      "scan tests/engine engine core\n";
  const auto manifest = LayerManifest::Parse(manifestText);
  ASSERT_TRUE(manifest.ok()) << manifest.error();
  const std::set<std::string> headers = {"src/core/Result.h", "src/wire/W.h", "src/engine/E.h",
                                         "src/engine/headless/H.h"};
  struct File {
    const char* path;
    const char* text;
  };
  // Messages are listed in the order they are gathered below: first those about includes, file by
  // file, then those about unused uses.
  struct Case {
    const char* name;
    std::vector<File> files;
    std::vector<std::string> problems;
  } cases[] = {
      {"each use included, the kept one not",
       {{"src/wire/W.cpp", "#include \"core/Result.h\"\n"},
        {"src/engine/E.h", "#include \"core/Result.h\"\n"},
        {"src/engine/headless/H.cpp", "#include \"engine/E.h\"\n#include \"core/Result.h\"\n"},
        {"src/net/N.cpp", "#include \"wire/W.h\"\n"}},
       {}},
      {"a use nobody includes; a layer without files is not asked",
       {{"src/engine/E.h", "#include \"core/Result.h\"\n"},
        {"src/engine/headless/H.cpp", "#include \"engine/E.h\"\n"}},
       {"cmake/MjLayerTable.cmake:5: engine/headless uses core, but none of its files includes a "
        "header of core: drop the use"}},
      {"an include in a comment, of a sublayer, or from a test does not count",
       {{"src/engine/E.cpp", "// #include \"core/Result.h\"\n#include \"headless/H.h\"\n"},
        {"tests/engine/T.cpp", "#include \"core/Result.h\"\n"}},
       {"src/engine/E.cpp:2: engine may not include engine/headless/H.h",
        "cmake/MjLayerTable.cmake:4: engine uses core, but none of its files includes a header of "
        "core: drop the use"}},
      {"a declaration over two lines; a kept use that is included after all",
       {{"src/net/N.cpp", "#include \"core/Result.h\"\n"}},
       {"cmake/MjLayerTable.cmake:6: net uses wire, but none of its files includes a header of "
        "wire: drop the use",
        "cmake/MjLayerTable.cmake:8: net keeps core, which its files include: take it out of "
        "mj_layer_keep"}},
  };
  // In the second case wire and net have uses too, but no files were checked for them, so they are
  // not reported; engine/headless has a file that includes engine and not core, so its use of core
  // is. In the third, the test may include core, but that does not count as engine's own use of
  // it.
  for (const Case& c : cases) {
    // A new check for each case, because it collects the includes it has seen. With a shared one,
    // the headless file of the first case, which includes core, would hide the unused core of the
    // second.
    IncludeCheck check(*manifest, [&](const std::string& p) { return headers.count(p) != 0; });
    std::vector<std::string> problems;
    for (const File& f : c.files) {
      const std::string path = f.path;
      // The folder has to be the one on the manifest's scan line, tests/engine; every other path
      // in these cases lies in a layer.
      const auto found = path.rfind("tests/", 0) == 0
                             ? check.CheckScanned(path, "tests/engine", f.text)
                             : check.CheckSource(path, f.text);
      problems.insert(problems.end(), found.begin(), found.end());
    }
    // Asked only when all files of the case have gone through the check: any earlier, a use that a
    // later file includes would be called unused.
    const auto unused = check.UnusedUses(table);
    problems.insert(problems.end(), unused.begin(), unused.end());
    EXPECT_EQ(problems, c.problems) << c.name;
  }
  // A keep line for a folder that was never declared as a layer makes the whole manifest fail to
  // parse.
  EXPECT_FALSE(LayerManifest::Parse("layer core mj_core\nkeep nowhere core\n").ok());
}

// Rows and layers are matched by folder, not by target. A row for src/protocol/ with another
// target is thus one message about the name, not a missing row and a surplus one.
TEST(LayerCheck, ReadmeTableMustSayWhatTheDeclarationSays) {
  const LayerManifest manifest = Manifest();
  const std::string header =
      "# Layers\n"
      "| target | folder | may use |\n"
      "|---|---|---|\n";
  // The order of the names in a row does not matter: net is written as core, wire here and as wire
  // core in the manifest. The dash stands for a layer that uses nothing.
  const std::string agreeing =
      "| `mj_core` | `src/core/` | — |\n"
      "| `mj_wire` | `src/wire/` | `core` |\n"
      "| `mj_engine` | `src/engine/` | `core` |\n"
      "| `mj_engine_headless` | `src/engine/headless/` | `engine`, `core` |\n"
      "| `mj_net` | `src/net/` | `core`, `wire` |\n";
  const std::string protocol = "| `mj_protocol` | `src/protocol/` | `wire`, `core` |\n";
  EXPECT_TRUE(ReadmeLayerTable::Parse(header + agreeing + protocol).Compare(manifest).empty());

  struct Case {
    const char* name;
    std::string readme;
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
  // In the messages both lists are sorted by name, so the row `wire`, `core`, `engine` is reported
  // as "core engine wire". A layer without a row has no line to point at, so its message names the
  // README alone.
  for (const Case& c : cases) {
    EXPECT_EQ(ReadmeLayerTable::Parse(c.readme).Compare(manifest), c.problems) << c.name;
  }
}

}  // namespace
}  // namespace mj
