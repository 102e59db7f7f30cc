// The comparison rewrite's read-back makes of two a= line lists without
// holding them: the same verdict and the same shown texts as joining each
// list by blanks ("none" when empty) and comparing the two texts.
#include "joined_texts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using pxtool::JoinedTexts;
using List = std::vector<std::string>;

std::string Joined(const List& items) {
  std::string out;
  for (const std::string& item : items)
    out += (out.empty() ? "" : " ") + item;
  return out.empty() ? "none" : out;
}

std::string Short(const std::string& text) {
  return text.size() <= 100 ? text : text.substr(0, 97) + "...";
}

// The two lists handed over as rewrite walks them: one item of each in turn.
JoinedTexts Walked(const List& a, const List& b) {
  JoinedTexts texts;
  for (size_t i = 0; i <= a.size() || i <= b.size(); ++i) {
    if (i < a.size()) texts.Add(0, a[i]);
    if (i == a.size()) texts.End(0);
    if (i < b.size()) texts.Add(1, b[i]);
    if (i == b.size()) texts.End(1);
  }
  return texts;
}

void ExpectAsJoined(const List& a, const List& b) {
  const JoinedTexts texts = Walked(a, b);
  EXPECT_EQ(texts.Same(), Joined(a) == Joined(b));
  EXPECT_EQ(texts.Shown(0), Short(Joined(a)));
  EXPECT_EQ(texts.Shown(1), Short(Joined(b)));
}

TEST(JoinedTexts, ComparesAsTheJoinedTexts) {
  const std::string longItem(150, 'x');
  struct Case {
    List a, b;
  };
  const Case cases[] = {
      {{}, {}},
      {{"none"}, {}}, // an empty list reads "none"
      {{"a:1", "b"}, {"a:1", "b"}},
      {{"a:1", "b"}, {"a:1"}}, // one list ends first
      {{"a:1"}, {"a:1", "b"}},
      {{"a b"}, {"a", "b"}}, // the same text, split otherwise
      {{"a", "b c", "d"}, {"a b", "c d"}},
      {{"a:1", "b"}, {"a:2", "b"}},
      {{"ab"}, {"a", "b"}},
      {{"a", ""}, {"a "}},
      {{"", "a"}, {"a"}}, // no blank before the text begins
      {{""}, {}},
      {{longItem, "y"}, {longItem, "z"}}, // shown cut at 97 bytes
      {{longItem.substr(0, 99)}, {longItem.substr(0, 100)}},
      {{longItem.substr(0, 101)}, {longItem.substr(0, 100)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.a) + " | " + Joined(c.b));
    ExpectAsJoined(c.a, c.b);
    ExpectAsJoined(c.b, c.a);
  }
}

// Lists of short items over a small alphabet, each the other changed a
// little (an item split, joined, changed, added or left out), so that the
// texts are often the same and differ late.
TEST(JoinedTexts, AgreesWithTheJoinedTextsOnManyLists) {
  std::mt19937 random(20261226);
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  for (int round = 0; round < 3000; ++round) {
    List a;
    const uint32_t items = pick(round < 1500 ? 6 : 60);
    for (uint32_t i = 0; i < items; ++i) {
      std::string item;
      for (uint32_t k = pick(5); k > 0; --k)
        item += "ab :"[pick(4)];
      a.push_back(item);
    }
    List b = a;
    for (uint32_t changes = pick(3); changes > 0 && !b.empty(); --changes) {
      const size_t at = pick(static_cast<uint32_t>(b.size()));
      switch (pick(5)) {
      case 0: { // split at a blank's place
        const size_t cut = pick(static_cast<uint32_t>(b[at].size() + 1));
        b.insert(b.begin() + at + 1, b[at].substr(cut));
        b[at].resize(cut);
        break;
      }
      case 1: // join with the next, a blank between
        if (at + 1 < b.size()) {
          b[at] += " " + b[at + 1];
          b.erase(b.begin() + at + 1);
        }
        break;
      case 2:
        b[at] += "a";
        break;
      case 3:
        b.erase(b.begin() + at);
        break;
      default:
        b.push_back("b");
      }
    }
    SCOPED_TRACE(Joined(a) + " | " + Joined(b));
    ExpectAsJoined(a, b);
  }
}

} // namespace
