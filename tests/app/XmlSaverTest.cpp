/*
 * Checks the path a record takes to disk and back: SerializeObject makes XML, CreateXML encrypts
 * it and writes it behind a ten-character prefix, LoadXML drops the prefix and decrypts, and
 * DeserializeObject rebuilds the record. Refused input has to give an empty result and one log
 * line, which LogCapture collects. The last two tests exchange files with the openssl program in
 * both directions, so the format is held to an independent implementation and not only to the
 * saver's own reading of it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/FileText.h"
#include "app/Subprocess.h"
#include "app/TempDir.h"
#include "app/XmlSaver.h"

namespace mj {
namespace {

using test::FileText;
using test::Subprocess;
using test::TempDir;

// 32 characters, used directly as the 32 key bytes of AES-256; one character fewer is refused in
// the decryption cases below.
constexpr char kKey[] = "41963158027469318520746913852074";
const std::string kBom = "\xEF\xBB\xBF";
const std::string kDecl = R"(<?xml version="1.0" encoding="utf-8"?>)";
const std::string kNs =
    R"( xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema")";

// The sink keeps a pointer to this object, so a capture has to stay in place and outlive the saver
// that logs to it. The tests declare it before the saver for that reason.
struct LogCapture {
  std::vector<std::string> lines;
  LogSink Sink() {
    return [this](std::string_view l) { lines.emplace_back(l); };
  }
};

TEST(XmlSaverTest, WritesRecordsInTheFixedLayout) {
  XmlSaver xs(kKey);
  GameData g;
  g.key = "pk2";
  // An empty string still gets an element, in the self-closing form with a space, and zero numbers
  // are written out. The comparison is on exact text, so field order and spacing count too.
  EXPECT_EQ(xs.SerializeObject(g), kBom + kDecl + "<GameData" + kNs +
                                       "><key>pk2</key><Password /><CloudCnt>0</CloudCnt>"
                                       "<acckind>0</acckind></GameData>");

  DeviceAccount d;
  d.key = "dev";
  d.account = "0f8fad5b-d9cb-469f-a165-70867728950e";
  d.Password = "a<b&c>";
  EXPECT_EQ(xs.SerializeObject(d), kBom + kDecl + "<DeviceAccount" + kNs +
                                       "><key>dev</key><account>0f8fad5b-d9cb-469f-a165-"
                                       "70867728950e</account><Password>a&lt;b&amp;c&gt;</"
                                       "Password></DeviceAccount>");
}

TEST(XmlSaverTest, ReadsRecordsBackAndLeavesAbsentFieldsAtDefaults) {
  XmlSaver xs(kKey);
  GameData g;
  g.key = "pk2";
  g.Password = "密碼 ä";
  // The largest unsigned 64-bit value, which would not survive a detour through a signed integer.
  g.CloudCnt = 18446744073709551615u;
  g.acckind = -3;
  // The result is an optional, and an empty one never equals a record, so a failed parse fails
  // here as well.
  EXPECT_EQ(xs.DeserializeObject<GameData>(xs.SerializeObject(g)), g);

  // Line ends come back from the file as they were; a carriage return is written as a
  // character reference because a reader makes a raw one a line feed.
  TempDir dir;
  for (const std::string text : {"a\rb", "a\r\nb", "\n\r", "\r"}) {
    DeviceAccount d;
    d.Password = text;
    const std::string xml = xs.SerializeObject(d);
    EXPECT_EQ(xml.find('\r'), std::string::npos);
    ASSERT_TRUE(xs.CreateXML(dir / "account.dat", xml, 1));
    const std::optional<std::string> loaded = xs.LoadXML(dir / "account.dat", 1);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(xs.DeserializeObject<DeviceAccount>(*loaded), d);
  }
  DeviceAccount crlf;
  crlf.Password = "a\r\nb";
  // Only the carriage return is escaped; the line feed after it stays as it is.
  EXPECT_NE(xs.SerializeObject(crlf).find("<Password>a&#13;\nb</Password>"), std::string::npos);

  // Without byte-order mark or declaration, only some fields, surrounding white space.
  const auto partial = xs.DeserializeObject<GameData>(
      "<GameData><acckind> 7 </acckind><Password></Password></GameData>");
  ASSERT_TRUE(partial.has_value());
  EXPECT_EQ(partial->acckind, 7);
  EXPECT_EQ(partial->key, "");
  EXPECT_EQ(partial->CloudCnt, 0u);

  // A device account without its account element gets a fresh identity.
  const auto a = xs.DeserializeObject<DeviceAccount>(kBom + kDecl + "<DeviceAccount" + kNs +
                                                     "><key>dev</key></DeviceAccount>");
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->key, "dev");
  // 36 is the length of the hyphenated form: 32 hex digits and four hyphens. The value is new, so
  // only its length can be checked.
  EXPECT_EQ(a->account.size(), 36u);
}

TEST(XmlSaverTest, RefusesTextThatIsNotTheRecordWithOneLogLine) {
  // In order: no markup, a missing end tag, another record's root element, a negative number for
  // an unsigned field, a digit string with a trailing letter, and a number too large for 32 bits.
  const std::vector<std::string> bad = {
      "this is not xml",
      "<GameData><key>pk2</key>",
      kBom + kDecl + "<DeviceAccount><key>pk2</key></DeviceAccount>",
      "<GameData><CloudCnt>-1</CloudCnt></GameData>",
      "<GameData><acckind>12x</acckind></GameData>",
      "<GameData><acckind>99999999999</acckind></GameData>",
  };
  for (const std::string& xml : bad) {
    LogCapture log;
    XmlSaver xs(kKey, log.Sink());
    EXPECT_FALSE(xs.DeserializeObject<GameData>(xml).has_value()) << xml;
    EXPECT_EQ(log.lines.size(), 1u) << xml;
  }
}

TEST(XmlSaverTest, DecryptRefusesAnythingButOurCiphertext) {
  XmlSaver xs(kKey);
  const std::string good = xs.Encrypt("hello, 世界").value();
  EXPECT_EQ(xs.Decrypt(good), "hello, 世界");
  // A line break inside the base64 text is skipped, so wrapped text decrypts like unwrapped text.
  EXPECT_EQ(xs.Decrypt(good.substr(0, 8) + "\r\n" + good.substr(8)), "hello, 世界");

  std::string badChar = good;
  badChar[5] = '*';
  std::string badPadding = good;
  // The text is 13 bytes, padded to one 16-byte block, which is 24 base64 characters ending in
  // "==". Index 19 is therefore the last character before the final group of four, and swapping it
  // for a different letter keeps the base64 valid while changing the ciphertext.
  badPadding[good.size() - 5] = badPadding[good.size() - 5] == 'A' ? 'B' : 'A';
  struct Case {
    const char* name;
    std::string text;
    std::string key;
  };
  // Each case breaks a different step. Dropping four characters leaves valid base64 for 15 bytes,
  // which is not a whole block. The last case decrypts correctly, since Encrypt takes any bytes,
  // and is refused only for what comes out.
  const std::vector<Case> cases = {
      {"empty", "", kKey},
      {"length not a multiple of four", good.substr(1), kKey},
      {"character outside the alphabet", badChar, kKey},
      {"truncated block", good.substr(0, good.size() - 4), kKey},
      {"altered last block", badPadding, kKey},
      {"other key", good, "00000000000000000000000000000000"},
      {"key of the wrong length", good, "4196315802746931852074691385207"},
      {"not UTF-8", xs.Encrypt("\xFF\xFEok").value(), kKey},
  };
  for (const Case& c : cases) {
    LogCapture log;
    // A key of the wrong length is accepted here; the refusal and its log line come from Decrypt.
    XmlSaver other(c.key, log.Sink());
    EXPECT_FALSE(other.Decrypt(c.text).has_value()) << c.name;
    EXPECT_EQ(log.lines.size(), 1u) << c.name;
  }
}

TEST(XmlSaverTest, CreateXMLReplacesTheFileWhole) {
  TempDir dir;
  XmlSaver xs(kKey);
  const auto file = dir / "pelkor2.dat";
  ASSERT_TRUE(xs.CreateXML(file, "first", 1));
  // The number is written as ten digits padded with zeros, so 12 becomes 0000000012. Comparing
  // with a second Encrypt call works because equal text and key give equal ciphertext.
  EXPECT_EQ(FileText::Read(file), "0000000001" + xs.Encrypt("first").value());
  ASSERT_TRUE(xs.CreateXML(file, "second", 12));
  EXPECT_EQ(FileText::Read(file), "0000000012" + xs.Encrypt("second").value());
  // Asking for 1 still loads the file written with 12: the stored number is not compared.
  EXPECT_EQ(xs.LoadXML(file, 1), "second");
  // Nothing but the file itself is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(XmlSaverTest, FailedWriteKeepsTheOldFile) {
  TempDir dir;
  LogCapture log;
  XmlSaver xs(kKey, log.Sink());
  const auto file = dir / "account.dat";
  ASSERT_TRUE(xs.CreateXML(file, "issued password", 1));
  const std::string before = FileText::Read(file);

  // The temporary file cannot be made: a directory is in its place.
  std::filesystem::create_directory(dir / "account.dat.tmp");
  EXPECT_FALSE(xs.CreateXML(file, "lost?", 1));
  EXPECT_EQ(FileText::Read(file), before);
  EXPECT_EQ(log.lines.size(), 1u);

  // A key that cannot encrypt writes nothing at all.
  XmlSaver keyless("short", log.Sink());
  EXPECT_FALSE(keyless.CreateXML(dir / "other.dat", "x", 1));
  EXPECT_FALSE(XmlSaver::hasFile(dir / "other.dat"));
  // A missing parent directory is not created; the write fails.
  EXPECT_FALSE(xs.CreateXML(dir / "missing" / "x.dat", "x", 1));
}

TEST(XmlSaverTest, LoadXMLSkipsTenCharactersWhateverTheyHold) {
  TempDir dir;
  LogCapture log;
  XmlSaver xs(kKey, log.Sink());
  const std::string body = xs.Encrypt("record").value();
  for (const std::string prefix : {"0000000001", "0000000007", "9999999999", "abcdefghij"}) {
    FileText::Write(dir / "f.dat", prefix + body);
    EXPECT_EQ(xs.LoadXML(dir / "f.dat", 1), "record") << prefix;
  }
  // Five characters are fewer than the prefix alone, so there is nothing to decrypt.
  FileText::Write(dir / "f.dat", "00001");
  EXPECT_FALSE(xs.LoadXML(dir / "f.dat", 1).has_value());
  EXPECT_FALSE(xs.LoadXML(dir / "none.dat", 1).has_value());
  // One line for the short file and one for the absent file; the four loads above logged nothing.
  EXPECT_EQ(log.lines.size(), 2u);
}

// The key as the hex argument of openssl enc -K.
std::string KeyHex() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Each byte becomes two digits, high half first: the character '1' is 0x31 and gives "31", so 32
  // characters make the 64 digits of a 256-bit key. The unsigned type keeps the shift from
  // yielding a negative index.
  for (unsigned char c : std::string(kKey)) {
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 0x0F]);
  }
  return out;
}

TEST(XmlSaverOpensslTest, FileMadeByOpensslLoads) {
  TempDir dir;
  const std::string xml = kBom + kDecl + "<DeviceAccount" + kNs +
                          "><key>dev</key><account>7c9e6679-7425-40de-944b-e07fc1f90ae7</"
                          "account><Password>s3cret</Password></DeviceAccount>";
  FileText::Write(dir / "plain.xml", xml);
  // -a with -A gives base64 on a single line, and ECB mode takes no initialization vector, so the
  // key is all that both sides have to share.
  ASSERT_EQ(
      Subprocess::Run({"openssl", "enc", "-aes-256-ecb", "-K", KeyHex(), "-nosalt", "-a", "-A",
                       "-in", (dir / "plain.xml").string(), "-out", (dir / "body.b64").string()}),
      0);
  std::string body = FileText::Read(dir / "body.b64");
  while (!body.empty() && body.back() == '\n') body.pop_back();
  FileText::Write(dir / "account.dat", "0000000001" + body);

  XmlSaver xs(kKey);
  const auto text = xs.LoadXML(dir / "account.dat", 1);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, xml);
  const auto record = xs.DeserializeObject<DeviceAccount>(*text);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->account, "7c9e6679-7425-40de-944b-e07fc1f90ae7");
  EXPECT_EQ(record->Password, "s3cret");
}

TEST(XmlSaverOpensslTest, FileWeWriteDecryptsWithOpensslToTheExactText) {
  TempDir dir;
  XmlSaver xs(kKey);
  GameData g;
  g.key = "pk2";
  g.CloudCnt = 42;
  const std::string xml = xs.SerializeObject(g);
  ASSERT_TRUE(xs.CreateXML(dir / "pelkor2.dat", xml, 1));

  const std::string file = FileText::Read(dir / "pelkor2.dat");
  // substr(10) below throws on a file shorter than the prefix, so the test stops here first.
  ASSERT_GT(file.size(), 10u);
  EXPECT_EQ(file.substr(0, 10), "0000000001");
  // openssl reads the body with -A, which expects the base64 on one line.
  EXPECT_EQ(file.find_first_of("\r\n"), std::string::npos);
  FileText::Write(dir / "body.b64", file.substr(10));
  ASSERT_EQ(Subprocess::Run({"openssl", "enc", "-d", "-aes-256-ecb", "-K", KeyHex(), "-nosalt",
                             "-a", "-A", "-in", (dir / "body.b64").string(), "-out",
                             (dir / "plain.xml").string()}),
            0);
  EXPECT_EQ(FileText::Read(dir / "plain.xml"), xml);
}

}  // namespace
}  // namespace mj
