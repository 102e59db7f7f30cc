#include "fields/key_field.h"

#include "unit/fields/field_test_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using fieldtest::Str;
using fieldtest::Text;

std::string Summary(const CSdpKeyField& f) {
  return std::to_string(f.GetMethod()) + " " + Str(f.GetKeyData());
}

TEST(KeyField, ParsesLine) {
  const struct {
    const char* line;
    int32_t rc;
    int32_t method;
    const char* data;
    uint32_t consumed;
    const char* asRead; // the line after "k=" to its CR or LF, for the writer
  } cases[] = {
      {"k=clear:secret\r\nX", 1, 0, "secret", 15, "clear:secret"}, // past the CR, onto the LF
      {"k=Base64:AbC=\r\n", 1, 1, "AbC=", 14, "Base64:AbC="},      // kept as text
      {"k=uri:http://a:b/c\r\n", 1, 2, "http://a:b/c", 19, "uri:http://a:b/c"},
      {"k=foo:bar", 1, 0, "bar", 9, "foo:bar"},
      {"k=uriX:y\n", 1, 2, "y", 9, "uriX:y"}, // methods match by prefix
      {"k=clear:", 1, 0, "", 8, "clear:"},
      {"k=clear:ab\rcd\n", 1, 0, "ab", 11, "clear:ab"},
      // Without a colon the data is empty and the cursor stays on the line.
      {"k=prompt", 1, 3, "", 8, "prompt"},
      {"k=prompt\nm=audio 0 RTP/AVP 0", 1, 3, "", 9, "prompt"},
      {"k=prompt\r\nm=audio", 1, 3, "", 9, "prompt"},
      {"k=clear\r\n", 1, 0, "", 8, "clear"},
      // Shorter than every method word: nothing matches.
      {"k=ur", 1, 0, "", 4, "ur"},
      {"k=\nk=uri:x", 0, 0, nullptr, 0, nullptr},
      {"k=", 0, 0, nullptr, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Text t(c.line);
    CSdpKeyField f(nullptr);
    ASSERT_EQ(c.rc, f.Parse(&t.pos, &t.left));
    EXPECT_EQ(c.consumed, t.Consumed());
    EXPECT_TRUE(t.EndKept(static_cast<uint32_t>(std::string(c.line).size())));
    EXPECT_EQ(c.method, f.GetMethod());
    EXPECT_EQ(Str(c.data), Str(f.GetKeyData()));
    EXPECT_EQ(Str(c.asRead), Str(f.LineAsRead()));
  }
}

TEST(KeyField, SettersDropTheLineAsRead) {
  for (const bool method : {true, false}) {
    SCOPED_TRACE(method ? "SetMethod" : "SetKeyData");
    CSdpKeyField f(nullptr);
    Text t("k=prompt\r\n");
    ASSERT_EQ(1, f.Parse(&t.pos, &t.left));
    ASSERT_STREQ("prompt", f.LineAsRead());
    if (method) {
      f.SetMethod(1);
    } else {
      f.SetKeyData("x", 1);
    }
    EXPECT_EQ(nullptr, f.LineAsRead());
  }
}

TEST(KeyField, UnknownMethodKeepsTheMethodHeld) {
  CSdpKeyField f(nullptr);
  f.SetMethod(3);
  Text t("k=foo:x");
  ASSERT_EQ(1, f.Parse(&t.pos, &t.left));
  EXPECT_EQ("3 \"x\"", Summary(f));
}

TEST(KeyField, EveryPrefixIsDefined) {
  fieldtest::SweepPrefixes<CSdpKeyField>("k=base64:QUJD\r\n", Summary);
  fieldtest::SweepPrefixes<CSdpKeyField>("k=prompt\r\n", Summary);
}

TEST(KeyField, FactoryAllocationFailures) {
  fieldtest::SweepFactory<CSdpKeyField>("k=clear:secret\r\n");
}

TEST(KeyField, Setters) {
  CSdpKeyField f(pxtest::CountingGetRc);
  EXPECT_TRUE(f.SetKeyData("abcdef", 3));
  EXPECT_STREQ("abc", f.GetKeyData());
  // A NUL or a line end within the length, or a negative length, is refused.
  EXPECT_FALSE(f.SetKeyData("xy", 9));
  EXPECT_FALSE(f.SetKeyData("x\ny", 3));
  EXPECT_FALSE(f.SetKeyData("xy", -2));
  EXPECT_STREQ("abc", f.GetKeyData());
  EXPECT_TRUE(f.SetKeyData("xy", 2));
  pxtest::ResetAllocHost(1);
  EXPECT_FALSE(f.SetKeyData("new", 3));
  EXPECT_STREQ("xy", f.GetKeyData()); // a refused allocation keeps the old data
  EXPECT_EQ(0u, pxtest::Frees());
  pxtest::ResetAllocHost();
}

} // namespace
