#include "parse/sdp_document.h"
#include "support/no_case.h"

#include "encode/media_encoder.h"
#include "fields/attribute_field.h"
#include "fields/bandwidth_field.h"
#include "fields/connection_field.h"
#include "fields/key_field.h"
#include "fields/origin_field.h"
#include "fields/time_field.h"
#include "media/media_attribute_field.h"
#include "media/media_descriptor.h"
#include "support/alloc_host.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

struct DocDeleter {
  void operator()(CSdpDocument* d) const { px::DestroyObject(d); }
};
using DocPtr = std::unique_ptr<CSdpDocument, DocDeleter>;

// Runs the parse loop on a writable, NUL-terminated copy of text (as the
// decoder hands it over) and keeps the copy alive beside the document.
struct Parsed {
  std::vector<char> buffer;
  int32_t result = 0;
  DocPtr doc;
};

Parsed ParseDoc(const std::string& text, px::SdpResourceCallback getRc = nullptr) {
  Parsed p;
  p.buffer.assign(text.begin(), text.end());
  p.buffer.push_back('\0');
  p.doc.reset(px::CreateObject<CSdpDocument>(getRc));
  uint32_t left = static_cast<uint32_t>(text.size());
  p.result = p.doc->ParseText(p.buffer.data(), &left);
  return p;
}

std::string Str(const char* s) { return s ? std::string(s) : std::string("<null>"); }

TEST(SdpDocumentParse, ResultsOfTheLoop) {
  const struct {
    std::string text;
    int32_t result;
  } cases[] = {
      {"v=0\r\ns=Talk\r\nt=0 0\r\n", 1},
      {"", -3},
      {" \n\t\n  \n", -3},     // blank lines only
      {"x=1\ny=2\n", -3},      // unknown lines only
      {"x=1\nv=0\n", 1},       // the unknown line is skipped
      {"\r\nv=0\n", 1},        // a line that begins with CR is skipped
      {"v", -3},               // one byte: no type can match
      {"v=0\ns=\nt=0 0\n", 1}, // an empty value is an empty text
      {"v=0\no=\ns=x\n", -1},  // a failing field line fails the text
      {"v=0\nt=0\ns=x\n", -1}, // t= without its space fails
      {"v=0\nc=ATM NSAP x\n", -1},
      {"r=7d 1h 0\nz=0 0\n", -3}, // r= and z= that follow no t= line are unknown
      {"k=clear:x\n", 1},         // a session k= line is read
      {"v=0\nk=\ns=x\n", -1},     // an empty one fails, as in a section
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.result, ParseDoc(c.text).result);
  }
}

TEST(SdpDocumentParse, FactoryYieldsWholeDocumentOrNone) {
  const std::string ok = "v=0\ns=x\n";
  DocPtr doc(CSdpDocument::Create(nullptr, ok.data(), static_cast<uint32_t>(ok.size())));
  ASSERT_NE(nullptr, doc);
  EXPECT_STREQ("x", doc->GetSessionName());

  pxtest::ResetAllocHost();
  const std::string bad = "v=0\ns=x\ne=a@b\no=\n";
  EXPECT_EQ(nullptr, CSdpDocument::Create(&pxtest::CountingGetRc, bad.data(),
                                          static_cast<uint32_t>(bad.size())));
  EXPECT_EQ(0, pxtest::LiveBlocks()); // what was parsed before is freed
}

TEST(SdpDocumentParse, TextLineValues) {
  const struct {
    std::string text;
    const char* name;
    const char* info;
    const char* uri;
    const char* email;
    int32_t version;
  } cases[] = {
      {"v=0\r\ns=Talk\r\n", "Talk", nullptr, nullptr, nullptr, 0},
      {"V=1\nS=x\n", "x", nullptr, nullptr, nullptr, 1}, // type letters ignore case
      {"v= -12x\n", nullptr, nullptr, nullptr, nullptr, -12},
      {"v=99999999999\n", nullptr, nullptr, nullptr, nullptr, 2147483647},
      // A CR inside a text line is text (the CR of a CR LF end goes).
      {"s=a\rb\ni=a\rb\nu=http://h/\r\n", "a\rb", "a\rb", "http://h/", nullptr, 0},
      {"u=u1\ru2\r\ne=e1\re2\r\n", nullptr, nullptr, "u1\ru2", "e1\re2", 0},
      {"i=a\r\r\n", nullptr, "a\r", nullptr, nullptr, 0},
      {"i=Info\r\ne=mailbox\r\n", nullptr, "Info", nullptr, "mailbox", 0},
      {"s=a\ns=b\n", "b", nullptr, nullptr, nullptr, 0}, // a second s= replaces
      {"s= \r\n", "", nullptr, nullptr, nullptr, 0},     // one space: no name (RFC 8866)
      {"s=  \n", "  ", nullptr, nullptr, nullptr, 0},    // two are a name
      {"s= x\n", " x", nullptr, nullptr, nullptr, 0},
      {"v=0\ns=Talk", "Talk", nullptr, nullptr, nullptr, 0}, // no final line end
      {"i=\rx\n", nullptr, "\rx", nullptr, nullptr, 0},
      {std::string("s=\0\r\n", 5), "", nullptr, nullptr, nullptr, 0}, // NUL, then CR
      {std::string("e=\0\r\n", 5), nullptr, nullptr, nullptr, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Parsed p = ParseDoc(c.text);
    ASSERT_EQ(1, p.result);
    EXPECT_EQ(Str(c.name), Str(p.doc->GetSessionName()));
    EXPECT_EQ(Str(c.info), Str(p.doc->GetInformation()));
    EXPECT_EQ(Str(c.uri), Str(p.doc->GetUri()));
    EXPECT_EQ(Str(c.email), Str(p.doc->GetEmails().empty() ? nullptr : p.doc->GetEmails()[0]));
    EXPECT_EQ(c.version, p.doc->GetVersion());
  }
}

TEST(SdpDocumentParse, EmptyTextValuesAreEmptyTexts) {
  // An empty s=, i=, u=, e= or p= value (the gortsplib and AES67 examples
  // write "s=") is an empty text, and every later line is read, with LF and
  // with CR LF line ends, and as the last line of the text.
  for (const std::string end : {"\n", "\r\n"}) {
    SCOPED_TRACE(end == "\n" ? "LF" : "CR LF");
    const std::string text = "v=" + end + "o=- 1 1 IN IP4 1.1.1.1" + end + "s=" + end + "i=" + end +
                             "u=" + end + "e=" + end + "p=" + end + "t=0 0" + end + "a=tool:x" +
                             end + "m=audio 0 RTP/AVP 0" + end + "i=" + end +
                             "m=video 0 RTP/AVP 96" + end + "s=";
    Parsed p = ParseDoc(text);
    ASSERT_EQ(1, p.result);
    CSdpDocument& d = *p.doc;
    EXPECT_EQ(0, d.GetVersion());
    EXPECT_EQ("", Str(d.GetSessionName()));
    EXPECT_EQ("", Str(d.GetInformation()));
    EXPECT_EQ("", Str(d.GetUri()));
    ASSERT_EQ(1u, d.GetEmails().size());
    EXPECT_EQ("", Str(d.GetEmails()[0]));
    ASSERT_EQ(1u, d.GetPhones().size());
    EXPECT_EQ("", Str(d.GetPhones()[0]));
    EXPECT_EQ(1u, d.GetTimes().size());
    EXPECT_EQ(1u, d.GetAttributes().size());
    ASSERT_EQ(2u, d.GetMedia().size());
    EXPECT_EQ("", Str(d.GetMedia()[0]->GetInformation())); // a section's i= too
  }
  // The last line of the text, empty: nothing is read beyond it.
  Parsed last = ParseDoc("v=0\ns=");
  ASSERT_EQ(1, last.result);
  EXPECT_EQ("", Str(last.doc->GetSessionName()));
}

TEST(SdpDocumentParse, SessionKeyLine) {
  Parsed p = ParseDoc("v=0\r\nk=prompt\r\ns=x\r\nk=Base64:a2V5\r\nt=0 0\r\n");
  ASSERT_EQ(1, p.result);
  ASSERT_NE(nullptr, p.doc->GetKey());
  // A later k= line wins, as in a section; the lines around it are read.
  EXPECT_EQ(1, p.doc->GetKey()->GetMethod());
  EXPECT_STREQ("a2V5", p.doc->GetKey()->GetKeyData());
  EXPECT_STREQ("Base64:a2V5", p.doc->GetKey()->LineAsRead());
  EXPECT_STREQ("x", p.doc->GetSessionName());
  EXPECT_EQ(1u, p.doc->GetTimes().size());
}

TEST(SdpDocumentParse, LinesAndSections) {
  Parsed p = ParseDoc("v=0\no=a 1 1 IN IP4 1.1.1.1\no=b 2 2 IN IP4 2.2.2.2\n"
                      "e=x@y\ne=z@y\np=+1 555\nb=AS:64\nb=CT:128\nt=0 0\nr=7d 1h 0 25h\n"
                      "a=tool:t\nm=audio 0 RTP/AVP 0\nc=IN IP4 9.9.9.9\ne=no@no\n"
                      "m=video 0 RTP/AVP 96\nk=clear:x\n");
  ASSERT_EQ(1, p.result);
  CSdpDocument& d = *p.doc;
  ASSERT_NE(nullptr, d.GetOrigin());
  EXPECT_STREQ("b", d.GetOrigin()->GetUserName()); // the second o= line replaces the first
  ASSERT_EQ(2u, d.GetEmails().size());
  EXPECT_STREQ("z@y", d.GetEmails()[1]);
  ASSERT_EQ(1u, d.GetPhones().size());
  EXPECT_STREQ("+1 555", d.GetPhones()[0]);
  ASSERT_EQ(2u, d.GetBandwidthCount());
  EXPECT_EQ(128, d.GetBandwidth(1)->GetValue());
  EXPECT_EQ(nullptr, d.GetBandwidth(2));
  ASSERT_EQ(1u, d.GetTimes().size());
  EXPECT_EQ(1u, d.GetTimes()[0]->GetRepeats().size());
  ASSERT_EQ(1u, d.GetAttributes().size());
  // Lines after an m= line belong to its section: no session c=, no third e=.
  EXPECT_EQ(nullptr, d.GetConnection());
  EXPECT_EQ(nullptr, d.GetKey());
  ASSERT_EQ(2u, d.GetMedia().size());
  EXPECT_EQ(0, d.GetMedia()[0]->GetTrackId());
  EXPECT_EQ(1, d.GetMedia()[1]->GetTrackId());
  EXPECT_STREQ("9.9.9.9", d.GetMedia()[0]->GetConnectionAddress());
}

TEST(SdpDocumentParse, OddInput) {
  // CR-only line ends: the whole text is one v= line.
  Parsed cr = ParseDoc("v=0\rs=x\rt=0 0\r");
  ASSERT_EQ(1, cr.result);
  EXPECT_EQ(nullptr, cr.doc->GetSessionName());
  EXPECT_TRUE(cr.doc->GetTimes().empty());

  // A NUL at the start of a line makes it a line of no known type.
  Parsed nul = ParseDoc(std::string("v=0\n\0s=x\ns=y\n", 13));
  ASSERT_EQ(1, nul.result);
  EXPECT_STREQ("y", nul.doc->GetSessionName());

  // A NUL inside a value is kept in the copy; the next line is still read.
  Parsed inside = ParseDoc(std::string("s=a\0b\ne=c\n", 10));
  ASSERT_EQ(1, inside.result);
  EXPECT_STREQ("a", inside.doc->GetSessionName());
  EXPECT_STREQ("c", inside.doc->GetEmails()[0]);
}

TEST(SdpDocumentParse, VeryLongLinesAndManyLines) {
  const std::string big(4 << 20, 'a');
  Parsed longName = ParseDoc("v=0\nx=" + big + "\ns=" + big + "\r\n");
  ASSERT_EQ(1, longName.result);
  EXPECT_EQ(big.size(), std::strlen(longName.doc->GetSessionName()));

  std::string many = "v=0\n";
  for (int i = 0; i < 5000; ++i)
    many += "a=x:1\r\ne=m@h\r\nb=AS:1\r\n";
  for (int i = 0; i < 2000; ++i)
    many += "m=audio 0 RTP/AVP 0\r\n";
  Parsed p = ParseDoc(many);
  ASSERT_EQ(1, p.result);
  EXPECT_EQ(5000u, p.doc->GetAttributes().size());
  EXPECT_EQ(5000u, p.doc->GetEmails().size());
  EXPECT_EQ(5000u, p.doc->GetBandwidthCount());
  ASSERT_EQ(2000u, p.doc->GetMedia().size());
  EXPECT_EQ(1999, p.doc->GetMedia()[1999]->GetTrackId());
}

TEST(SdpDocumentText, StoreAndGet) {
  DocPtr doc(px::CreateObject<CSdpDocument>(nullptr));
  uint32_t len = 77;
  EXPECT_EQ(nullptr, doc->GetSdpText(&len));
  EXPECT_EQ(77u, len); // untouched without a text
  EXPECT_EQ(-1, doc->StoreSdpText(nullptr, 10));
  EXPECT_EQ(-1, doc->StoreSdpText("v=0\r\n", 5));
  EXPECT_EQ(1, doc->StoreSdpText("v=0\r\nX", 6));
  ASSERT_NE(nullptr, doc->GetSdpText(&len));
  EXPECT_EQ(6u, len);
  EXPECT_EQ(0, std::memcmp("v=0\r\nX", doc->GetSdpText(&len), 7)); // with its NUL
}

TEST(SdpDocumentText, FailedCopyKeepsThePreviousText) {
  pxtest::ResetAllocHost();
  {
    DocPtr doc(px::CreateObject<CSdpDocument>(&pxtest::CountingGetRc));
    ASSERT_EQ(1, doc->StoreSdpText("first text", 10));
    pxtest::ResetAllocHost(1); // the next allocation fails
    EXPECT_EQ(-2, doc->StoreSdpText("second, longer text", 19));
    uint32_t len = 0;
    EXPECT_STREQ("first text", doc->GetSdpText(&len));
    EXPECT_EQ(10u, len);
    pxtest::ResetAllocHost();
  }
}

TEST(SdpDocumentSetters, TextsOriginsAndLists) {
  DocPtr doc(px::CreateObject<CSdpDocument>(nullptr));
  CSdpDocument& d = *doc;
  d.SetSessionName("abc", 2);
  EXPECT_STREQ("ab", d.GetSessionName());
  d.SetSessionName(nullptr, 3); // refused copies change nothing
  d.SetSessionName("x", -1);
  EXPECT_STREQ("ab", d.GetSessionName());
  d.SetUri("a\0b", 3); // a NUL or a line end within the length refuses the text
  d.SetUri("a\r\nb", 4);
  EXPECT_EQ(nullptr, d.GetUri());
  d.SetUri("a b", 3);
  EXPECT_STREQ("a b", d.GetUri());
  d.ClearUri();
  EXPECT_EQ(nullptr, d.GetUri());

  d.SetOriginSessionId(42);
  ASSERT_NE(nullptr, d.GetOrigin());
  EXPECT_EQ(42, d.GetOrigin()->GetSessionId());
  d.SetConnectionTtl(9);
  ASSERT_NE(nullptr, d.GetConnection());
  EXPECT_EQ(9, d.GetConnection()->GetTtl());
  d.SetKeyData("k", 1);
  ASSERT_NE(nullptr, d.GetKey());
  d.DeleteKey();
  EXPECT_EQ(nullptr, d.GetKey());

  d.AddEmail("A@x", 3);
  d.AddEmail("b@x", 3);
  d.AddEmail("a@X", 3); // replaces the entry equal without regard to case, goes last
  ASSERT_EQ(2u, d.GetEmails().size());
  EXPECT_STREQ("b@x", d.GetEmails()[0]);
  EXPECT_STREQ("a@X", d.GetEmails()[1]);
  d.RemoveEmail("B@X");
  ASSERT_EQ(1u, d.GetEmails().size());
  d.RemovePhone("none");
  EXPECT_TRUE(d.GetPhones().empty());

  d.SetBandwidthValue(64); // creates a field without a type
  ASSERT_EQ(1u, d.GetBandwidthCount());
  EXPECT_EQ(0, d.GetBandwidth(0)->GetType());
  d.SetBandwidthType("AS", 2);
  EXPECT_EQ(2, d.GetBandwidth(0)->GetType());
  EXPECT_EQ(64, d.GetBandwidth(0)->GetValue());
  d.RemoveFirstBandwidth();
  EXPECT_EQ(0u, d.GetBandwidthCount());

  d.SetStopTime("20", 2);
  ASSERT_EQ(1u, d.GetTimes().size());
  EXPECT_EQ(-1, d.GetTimes()[0]->GetStartTime());
  EXPECT_EQ(20, d.GetTimes()[0]->GetStopTime());
}

TEST(SdpDocumentSetters, ParsedListTextsGiveWayToSetters) {
  // Parsed e= and p= texts live in the arena; the setters that replace or
  // remove them must leave them to it, and free only their own copies.
  pxtest::ResetAllocHost();
  {
    std::string text = "v=0\r\ne=A@x\r\ne=b@x\r\np=1\r\ns=x\r\n";
    DocPtr doc(CSdpDocument::Create(&pxtest::CountingGetRc, text.data(),
                                    static_cast<uint32_t>(text.size())));
    ASSERT_NE(nullptr, doc);
    ASSERT_EQ(2u, doc->GetEmails().size());
    doc->AddEmail("a@X", 3); // replaces the parsed "A@x"
    doc->RemoveEmail("B@X");
    doc->RemovePhone("1");
    ASSERT_EQ(1u, doc->GetEmails().size());
    EXPECT_STREQ("a@X", doc->GetEmails()[0]);
    EXPECT_TRUE(doc->GetPhones().empty());
    doc->AddPhone("2", 1);
  }
  EXPECT_EQ(0, pxtest::LiveBlocks());
}

TEST(SdpDocumentSetters, ChangesToAParsedDocumentAreFreedWithIt) {
  // A parsed document leaves its texts and session fields to its arena, until
  // a setter changes it: then every block a setter made must still be freed.
  const std::function<void(CSdpDocument&)> changes[] = {
      [](CSdpDocument& d) { d.SetSessionName("n", 1); },
      [](CSdpDocument& d) { d.SetInformation("i", 1); },
      [](CSdpDocument& d) { d.SetUri("u", 1); },
      [](CSdpDocument& d) { d.SetOriginUserName("u", 1); },
      [](CSdpDocument& d) { d.SetOriginAddress("h", 1); },
      [](CSdpDocument& d) { d.SetConnectionAddress("h", 1); },
      [](CSdpDocument& d) { d.SetKeyData("k", 1); },
      [](CSdpDocument& d) { d.AddEmail("e", 1); },
      [](CSdpDocument& d) { d.AddPhone("p", 1); },
      [](CSdpDocument& d) { d.SetAttribute("n", "v", 1, 1); },
      [](CSdpDocument& d) { d.SetBandwidthType("X-Y", 3); },
      [](CSdpDocument& d) { d.StoreSdpText("stored text", 11); },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    pxtest::ResetAllocHost();
    {
      std::string text = "v=0\r\no=- 1 1 IN IP4 h\r\ns=x\r\ni=y\r\nu=z\r\ne=m\r\n"
                         "c=IN IP4 h\r\nt=0 0\r\na=x:y\r\n";
      DocPtr doc(CSdpDocument::Create(&pxtest::CountingGetRc, text.data(),
                                      static_cast<uint32_t>(text.size())));
      ASSERT_NE(nullptr, doc);
      const uint64_t parsed = pxtest::Allocations();
      changes[i](*doc);
      EXPECT_LT(parsed, pxtest::Allocations()); // the setter made a block
    }
    EXPECT_EQ(0, pxtest::LiveBlocks());
  }
}

TEST(SdpDocumentSetters, AttributesLiveInOneField) {
  DocPtr doc(px::CreateObject<CSdpDocument>(nullptr));
  doc->SetAttribute("tool", "x", 4, 1);
  doc->SetAttribute("recvonly", nullptr, 8, 0);
  ASSERT_EQ(1u, doc->GetAttributes().size());
  EXPECT_EQ(2, doc->GetAttributes()[0]->GetPairCount());
  doc->RemoveAttribute("absent");
  EXPECT_EQ(2, doc->GetAttributes()[0]->GetPairCount());
  doc->RemoveAttribute("tool");
  doc->RemoveAttribute("recvonly"); // the field left without pairs goes too
  EXPECT_TRUE(doc->GetAttributes().empty());
  doc->SetAttribute("", "v", 0, 1); // refused pair: no empty field is kept
  EXPECT_TRUE(doc->GetAttributes().empty());
}

TEST(SdpDocumentSetters, MediaAndBandwidthOwnership) {
  pxtest::ResetAllocHost();
  {
    DocPtr doc(px::CreateObject<CSdpDocument>(&pxtest::CountingGetRc));
    CSdpMediaDescriptor* a = px::CreateObject<CSdpMediaDescriptor>(&pxtest::CountingGetRc);
    CSdpMediaDescriptor* b = px::CreateObject<CSdpMediaDescriptor>(&pxtest::CountingGetRc);
    EXPECT_FALSE(doc->AddMedia(nullptr));
    EXPECT_TRUE(doc->AddMedia(a));
    EXPECT_TRUE(doc->AddMedia(b));
    ASSERT_EQ(2u, doc->GetMedia().size());
    doc->RemoveMedia(static_cast<Plexwood::NetworkStreaming::ISdpMediaInfo*>(a));
    ASSERT_EQ(1u, doc->GetMedia().size());
    EXPECT_EQ(b, doc->GetMedia()[0]);
    doc->RemoveMedia(nullptr);

    EXPECT_FALSE(doc->AddBandwidth(nullptr));
    CSdpBandwidthField* bw = px::CreateObject<CSdpBandwidthField>(&pxtest::CountingGetRc);
    EXPECT_TRUE(doc->AddBandwidth(bw));
    doc->RemoveBandwidth(bw);
    EXPECT_EQ(0u, doc->GetBandwidthCount());
  }
  EXPECT_EQ(0, pxtest::LiveBlocks());
}

TEST(SdpDocumentSetters, AllocationFailuresLeakNothing) {
  pxtest::SweepAllocationFailures([] {
    DocPtr doc(px::CreateObject<CSdpDocument>(&pxtest::CountingGetRc));
    if (!doc) return;
    doc->SetSessionName("name", 4);
    doc->SetSessionName("other", 5);
    doc->SetOriginUserName("u s", 3);
    doc->SetConnectionAddress("1.2.3.4", 7);
    doc->SetKeyData("key", 3);
    doc->AddEmail("a@b", 3);
    doc->AddEmail("A@B", 3);
    doc->AddPhone("1", 1);
    doc->SetAttribute("a", "b", 1, 1);
    doc->SetAttribute("c", "d", 1, 1);
    doc->SetBandwidthType("X-Y", 3);
    doc->SetStartTime("1", 1);
    doc->StoreSdpText("stored text", 11);
    if (CSdpBandwidthField* bw = px::CreateObject<CSdpBandwidthField>(&pxtest::CountingGetRc)) {
      doc->AddBandwidth(bw); // deleted by the document when it cannot be stored
    }
    if (CSdpMediaDescriptor* m = px::CreateObject<CSdpMediaDescriptor>(&pxtest::CountingGetRc)) {
      if (!doc->AddMedia(m)) px::DestroyObject(m); // still ours when refused
    }
  });
}

TEST(SdpDocumentParse, AllocationFailuresLeakNothing) {
  const std::string text = "v=0\r\no=- 1 1 IN IP4 1.1.1.1\r\ns=S\r\ni=I\r\nu=U\r\ne=E\r\np=P\r\n"
                           "c=IN IP4 2.2.2.2\r\nb=AS:1\r\nt=0 0\r\nr=1 1 0\r\nz=0 0\r\n"
                           "a=x:y\r\nm=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n";
  pxtest::SweepAllocationFailures([&] {
    std::string copy = text;
    DocPtr doc(CSdpDocument::Create(&pxtest::CountingGetRc, copy.data(),
                                    static_cast<uint32_t>(copy.size())));
    // A document that comes out despite a refusal lacks none of its lines.
    if (!doc || pxtest::FailedAllocations() == 0) return;
    EXPECT_STREQ("S", doc->GetSessionName());
    EXPECT_STREQ("I", doc->GetInformation());
    EXPECT_STREQ("U", doc->GetUri());
    EXPECT_EQ(1u, doc->GetEmails().size());
    EXPECT_EQ(1u, doc->GetPhones().size());
    EXPECT_EQ(1u, doc->GetMedia().size());
  });
}

} // namespace

namespace {
using pxtest::SameNoCase;

// The e= list as AddEmail and RemoveEmail keep it: an entry equal to the text
// without regard to case gives way, and a new one comes last.
void AddModel(std::vector<std::string>& list, const std::string& t) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (SameNoCase(*it, t)) {
      list.erase(it);
      break;
    }
  }
  list.push_back(t);
}

void RemoveModel(std::vector<std::string>& list, const std::string& t) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (SameNoCase(*it, t)) {
      list.erase(it);
      return;
    }
  }
}

std::vector<std::string> Emails(CSdpDocument& d) {
  std::vector<std::string> out;
  for (const char* e : d.GetEmails())
    out.push_back(e);
  return out;
}
} // namespace

// Long lists are looked up through their key counts, short ones by a walk:
// both must give way exactly as the walk does, also when a parse filled the
// list and when an allocation is refused along the way.
TEST(SdpDocumentSetters, LongListsGiveWayAsShortOnes) {
  std::vector<std::string> pool;
  for (int i = 0; i < 40; ++i)
    pool.push_back("user" + std::to_string(i) + (i % 2 ? "@Example.com" : "@example.COM"));
  const auto variant = [](std::string t, unsigned seed) {
    for (char& c : t) {
      if ((seed = seed * 1103515245u + 12345u) & 0x10000u) c = static_cast<char>(std::toupper(c));
    }
    return t;
  };
  for (int parsed : {0, 3, 20}) {
    SCOPED_TRACE("parsed entries: " + std::to_string(parsed));
    std::string text = "v=0\r\n";
    std::vector<std::string> model;
    for (int i = 0; i < parsed; ++i) {
      text += "e=" + pool[static_cast<size_t>(i)] + "\r\n";
      model.push_back(pool[static_cast<size_t>(i)]);
    }
    text += "s=x\r\n";
    DocPtr doc(CSdpDocument::Create(nullptr, text.data(), static_cast<uint32_t>(text.size())));
    ASSERT_NE(nullptr, doc);
    unsigned seed = 7;
    for (int step = 0; step < 400; ++step) {
      seed = seed * 1103515245u + 12345u;
      const std::string t = variant(pool[(seed >> 8) % pool.size()], seed);
      if ((seed >> 20) % 4 == 0) {
        doc->RemoveEmail(t.c_str());
        RemoveModel(model, t);
      } else {
        doc->AddEmail(t.c_str(), static_cast<int32_t>(t.size()));
        AddModel(model, t);
      }
      ASSERT_EQ(model, Emails(*doc)) << "step " << step << ": " << t;
    }
  }

  // Under refused allocations each call either changes nothing or does its
  // whole work, and every block is freed with the document.
  pxtest::SweepAllocationFailures([&] {
    DocPtr doc(px::CreateObject<CSdpDocument>(&pxtest::CountingGetRc));
    if (!doc) return;
    std::vector<std::string> model;
    for (int step = 0; step < 60; ++step) {
      const std::string& t = pool[static_cast<size_t>(step * 7) % 23];
      std::vector<std::string> after = model;
      const uint64_t failedBefore = pxtest::FailedAllocations();
      if (step % 5 == 4) {
        doc->RemoveEmail(t.c_str());
        RemoveModel(after, t);
      } else {
        doc->AddEmail(t.c_str(), static_cast<int32_t>(t.size()));
        AddModel(after, t);
      }
      const std::vector<std::string> now = Emails(*doc);
      if (pxtest::FailedAllocations() == failedBefore) {
        ASSERT_EQ(after, now) << "step " << step;
      } else {
        ASSERT_TRUE(now == after || now == model) << "step " << step;
      }
      model = now;
    }
  });
}

namespace {
// A decoder's document makes plain sections, which may leave everything to
// the arena; an encoder's (the media encoder's factory) makes sections that
// can be edited, which never do, and which the document therefore always
// destroys.
TEST(SdpDocumentSections, AnEncodersSectionsAreMediaEncoders) {
  const std::string text = "v=0\r\no=- 1 1 IN IP4 192.0.2.1\r\ns=-\r\nt=0 0\r\n"
                           "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n";
  const px::SdpAllocHooks hooks = px::ResolveAllocHooks(nullptr);
  for (const bool forEncoder : {false, true}) {
    SCOPED_TRACE(forEncoder ? "encoder" : "decoder");
    DocPtr doc(CSdpDocument::CreateParsed(hooks, nullptr, text.data(),
                                          static_cast<uint32_t>(text.size()),
                                          forEncoder ? &CSdpMediaEncoder::CreateParsed : nullptr));
    ASSERT_NE(nullptr, doc);
    ASSERT_EQ(1u, doc->GetMedia().size());
    CSdpMediaDescriptor* section = doc->GetMedia()[0];
    EXPECT_EQ(forEncoder, dynamic_cast<CSdpMediaEncoder*>(section) != nullptr);
    EXPECT_EQ(!forEncoder && px::kSdpLockHoldsNothingWhenFree, section->LeavesAllToArena());
    EXPECT_TRUE(section->m_sharedStorage); // in the document's arena either way
  }
}
} // namespace

namespace {
// The pairs of a section's a= lines, one "name=value" (or "name" without
// value) per pair, and the track index of what follows.
std::vector<std::string> SectionPairs(const CSdpMediaDescriptor& section) {
  std::vector<std::string> out;
  for (const CSdpMediaAttributeLine* f : section.AttributesUnlocked()) {
    for (int32_t i = 0; i < f->GetPairCount(); ++i) {
      const char* name = nullptr;
      const char* value = nullptr;
      f->GetPair(static_cast<uint32_t>(i), &name, &value);
      out.push_back(std::string(name) + (value ? "=" + std::string(value) : ""));
    }
  }
  return out;
}

// A document's sections read their one-pair and fmtp a= lines in its own
// parse copy, whose bytes the pairs then are; a section made on its own
// copies them. Both give the same pairs for every way a line can end (LF,
// CR LF, a lone CR, the end of the text, a NUL) and every shape of pair, and
// lose no line.
TEST(SdpDocumentSections, PairsReadInTheParseCopyAreThoseOfACopy) {
  const std::string head = "v=0\r\ns=-\r\nt=0 0\r\n";
  const char* const sections[] = {
      "m=audio 0 RTP/AVP 0\na=x:1\na=y\na=z:\na=w=2\na=q: v \n",
      "m=audio 0 RTP/AVP 0\r\na=x:1\r\na=y\r\na=z:\r\na=w=2\r\n\r\na=after\r\n",
      "m=audio 0 RTP/AVP 0\r\na=x:1\ra=y:2\r\na=z\r\r\na=w\r",
      "m=audio 0 RTP/AVP 0\na=x:1\na=last:value",
      "m=audio 0 RTP/AVP 0\na=x:1\na=end",
      "m=audio 0 RTP/AVP 0\na=x:1\n\ta=tab:1\n a=blank\n",
      "m=video 0 RTP/AVP 96\r\na=fmtp:96 packetization-mode=1;profile-level-id=42e01f\r\n"
      "a=fmtp:97 a=1; b=2;\r\na=fmtp:98 x;y=;z=3 \r\na=fmtp:99 k=v\na=after\r\n",
      "m=video 0 RTP/AVP 96\na=fmtp:96 sprop-parameter-sets=Z0IAKeKQFAe2AtwEBAaQeJEV,aM48gA==\n"
      "a=fmtp:97 a=1;b=2\ra=lost\r\na=fmtp:98 last=1",
      // Lines that only the general scanner reads: quoted values, blanks
      // before the name, fmtp lines of more pairs than its first scan keeps.
      "m=video 0 RTP/AVP 96\r\na=label:\"my show\"\r\na=title: \"x; y\"\na= lead:1\r\n"
      "a=fmtp:96 a=1;b=2;c=3;d=4;e=5;f=6;g=7;h=8;i=9;j=10;k=11;l=12;m=13;n=14;o=15;p;q=;r=18\r\n"
      "a=fmtp:97 a=1;b=2;c=3;d=4;e=5;f=6;g=7;h=8;i=9;j=10;k=11;l=12;m=13;n=14;o=15;p=16\n"
      "a=fmtp:98 a=1;b=2;c=3;d=4;e=5;f=6;g=7;h=8;i=9;j=10;k=11;l=12;m=13;n=14;o=15;p=16;q\r"
      "a=after\r\na=fmtp:99 a=1;b=2;c=3;d=4;e=5;f=6;g=7;h=8;i=9;j=10;k=11;l=12;m=13;n=14;o;p; ",
  };
  const px::SdpAllocHooks hooks = px::ResolveAllocHooks(nullptr);
  for (const char* section : sections) {
    SCOPED_TRACE(section);
    const std::string text = head + section;
    DocPtr doc(CSdpDocument::Create(hooks, text.data(), static_cast<uint32_t>(text.size())));
    ASSERT_NE(nullptr, doc);
    ASSERT_EQ(1u, doc->GetMedia().size());

    std::string copy = section;
    char* pos = &copy[0];
    uint32_t left = static_cast<uint32_t>(copy.size());
    px::SdpArena arena(hooks); // keeps no text: the pairs are copies
    CSdpMediaDescriptor* alone = CSdpMediaDescriptor::Create(hooks, &pos, &left, nullptr, &arena);
    ASSERT_NE(nullptr, alone);
    EXPECT_EQ(SectionPairs(*alone), SectionPairs(*doc->GetMedia()[0]));
    EXPECT_FALSE(SectionPairs(*alone).empty());
    px::DestroyObject(alone);
  }
  // A NUL ends the text there, in a section read in place as in a copy.
  const std::string withNul = head + std::string("m=audio 0 RTP/AVP 0\na=x:1\na=y\0a=z\n", 34);
  DocPtr doc(CSdpDocument::Create(hooks, withNul.data(), static_cast<uint32_t>(withNul.size())));
  ASSERT_NE(nullptr, doc);
  EXPECT_EQ((std::vector<std::string>{"x=1", "y"}), SectionPairs(*doc->GetMedia()[0]));
}
} // namespace

namespace {
// The text lines and one-pair a= lines of a document made from its own parse
// copy keep their values in it; the parse loop on another text copies them.
// Both read the same values for every line end and every value shape.
TEST(SdpDocumentParse, TextLinesReadInTheParseCopyAreThoseOfACopy) {
  const std::string texts[] = {
      "v=0\r\ns=name\r\ni=info\r\nu=http://x/\r\ne=a@b\r\ne=c@d\r\np=+1 2\r\n",
      "v=0\ns=name\ni=info\nu=u\ne=a@b\np=1\n",
      "v=0\r\ns= \r\ni=with\rCR\r\ne=\r\np=\r\n",
      "v=0\ns=\ni=\nu=x",
      "v=0\ns= \ne=end@x",
      std::string("v=0\r\ns=a\0b\r\ni=c\r\n", 17),
      "v=0\r\na=x:1\r\na=y\r\na=z:\r\na=w=2\r\n\r\na=q:\"v\r\na=r: \"x\"\r\n",
      "v=0\na=x:1\na=y\ra=z:1\r\r\na=tool:end",
  };
  const auto values = [](CSdpDocument& d) {
    std::vector<std::string> out{Str(d.GetSessionName()), Str(d.GetInformation()), Str(d.GetUri())};
    for (const char* e : d.GetEmails())
      out.push_back("e:" + Str(e));
    for (const char* p : d.GetPhones())
      out.push_back("p:" + Str(p));
    for (const CSdpAttributeLine* f : d.GetAttributes()) {
      for (int32_t i = 0; i < f->GetPairCount(); ++i) {
        const char* name = nullptr;
        const char* value = nullptr;
        f->GetPair(static_cast<uint32_t>(i), &name, &value);
        out.push_back("a:" + Str(name) + (value ? "=" + std::string(value) : ""));
      }
    }
    return out;
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    Parsed copied = ParseDoc(text);
    ASSERT_EQ(px::kSdpOk, copied.result);
    DocPtr inPlace(CSdpDocument::Create(nullptr, text.data(), static_cast<uint32_t>(text.size())));
    ASSERT_NE(nullptr, inPlace);
    EXPECT_EQ(values(*copied.doc), values(*inPlace));
  }
}
} // namespace
