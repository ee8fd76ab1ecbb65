/*
 * Parses JSON text and reads members back by name, checking that a read gives a value only when
 * the member has the requested type, and an empty optional otherwise. Parse itself comes back
 * empty on broken text. The second test checks that elements taken from an array stay readable
 * after their parent document is destroyed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/WebDocument.h"

namespace mj {
namespace {

TEST(WebDocumentTest, MembersReadOnlyAsTheirOwnType) {
  const auto doc =
      WebDocument::Parse(R"({"n":"7","big":3000000000,"low":-2147483649,"neg":-2,"max":2147483647,)"
                         R"("f":1.5,"s":"公告","list":[1],"obj":{"x":1}})");
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(doc->ReadInt32("neg"), -2);
  EXPECT_EQ(doc->ReadInt32("max"), 2147483647);
  EXPECT_EQ(doc->ReadString("s"), "公告");
  EXPECT_EQ(doc->ReadArray("list")->size(), 1u);
  // big is above the 32-bit maximum and low is one below the minimum of -2147483648; neither is
  // cut down to fit, and the string "7" and the fraction 1.5 are not converted.
  for (const char* name : {"n", "big", "low", "f", "s", "list", "obj", "none"}) {
    EXPECT_FALSE(doc->ReadInt32(name).has_value()) << name;
  }
  for (const char* name : {"neg", "list", "obj", "none"}) {
    EXPECT_FALSE(doc->ReadString(name).has_value()) << name;
  }
  for (const char* name : {"s", "obj", "none"}) {
    EXPECT_FALSE(doc->ReadArray(name).has_value()) << name;
  }

  // A document that is not an object has no members.
  const auto array = WebDocument::Parse("[1, 2]");
  ASSERT_TRUE(array.has_value());
  EXPECT_FALSE(array->ReadInt32("0").has_value());
  EXPECT_FALSE(WebDocument::Parse("{\"a\":").has_value());
}

TEST(WebDocumentTest, ArrayElementsComeInOrderAndOutliveTheDocument) {
  std::optional<std::vector<WebDocument>> endpoints;
  {
    const auto doc = WebDocument::Parse(
        R"({"ip_port":[{"ip":"10.0.0.1","port":5055},{"ip":"10.0.0.2","port":5056},7]})");
    ASSERT_TRUE(doc.has_value());
    endpoints = doc->ReadArray("ip_port");
  }
  ASSERT_TRUE(endpoints.has_value());
  // The bare 7 is kept as a third element; only reading a member from it comes back empty.
  ASSERT_EQ(endpoints->size(), 3u);
  EXPECT_EQ((*endpoints)[0].ReadString("ip"), "10.0.0.1");
  EXPECT_EQ((*endpoints)[1].ReadString("ip"), "10.0.0.2");
  EXPECT_EQ((*endpoints)[1].ReadInt32("port"), 5056);
  EXPECT_FALSE((*endpoints)[2].ReadInt32("port").has_value());
}

}  // namespace
}  // namespace mj
