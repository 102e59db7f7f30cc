// Every bundled description read both ways: tolerantly, each is read with
// all its media sections; strictly, one that is rejected names the line at
// fault, of that line's type, and a reason that begins with the type. (That a
// strict reading otherwise gives what it gave before is held by the other
// corpus tests.)
#include "api/decoder_test_util.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The .sdp files of every fixture folder, as paths below tests/fixtures.
std::vector<std::string> AllFixtures() {
  std::vector<std::string> files;
  const std::filesystem::path root(PX_FIXTURE_DIR);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().extension() == ".sdp") {
      files.push_back(std::filesystem::relative(entry.path(), root).string());
    }
  }
  return files;
}

// The lines of the text without their line ends.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::string Lower(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

uint32_t MediaLines(const std::vector<std::string>& lines) {
  uint32_t count = 0;
  for (const std::string& line : lines)
    count += line.size() >= 2 && (line[0] == 'm' || line[0] == 'M') && line[1] == '=';
  return count;
}

TEST(TolerantCorpus, EveryDescriptionIsReadWithAllItsSections) {
  const std::vector<std::string> files = AllFixtures();
  ASSERT_FALSE(files.empty());
  size_t rejectedStrictly = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string text = pxtest::ReadFixture(file);
    const std::vector<std::string> lines = LinesOf(text);

    pxtest::DecoderPtr tolerant = pxtest::MakeDecoder();
    ASSERT_TRUE(tolerant);
    tolerant->SetTolerant(true);
    uint32_t line = 0;
    char type = 0;
    EXPECT_TRUE(pxtest::ParseText(*tolerant, text))
        << tolerant->GetRejection(&line, &type) << " at line " << line;

    pxtest::DecoderPtr strict = pxtest::MakeDecoder();
    ASSERT_TRUE(strict);
    const bool accepted = pxtest::ParseText(*strict, text);
    // A section per m= line; a text with a NUL (a test input of its own) as
    // many as a strict reading finds.
    if (text.find('\0') == std::string::npos) {
      EXPECT_EQ(MediaLines(lines), tolerant->GetMediaCount());
    } else if (accepted) {
      EXPECT_EQ(strict->GetMediaCount(), tolerant->GetMediaCount());
    }
    if (accepted) {
      EXPECT_EQ(nullptr, strict->GetRejection(nullptr, nullptr));
      continue;
    }
    ++rejectedStrictly;
    const char* reason = strict->GetRejection(&line, &type);
    ASSERT_NE(nullptr, reason);
    ASSERT_GE(line, 1u) << reason;
    ASSERT_LE(line, lines.size()) << reason;
    // The type is the line's first byte after blanks, in lower case.
    const std::string& at = lines[line - 1];
    const size_t first = at.find_first_not_of(" \t");
    ASSERT_NE(std::string::npos, first);
    EXPECT_EQ(std::tolower(static_cast<unsigned char>(at[first])), type) << reason;
    // The reason begins with the line's type, or for an a= line with the
    // attribute it names ("fmtp config=: not hexadecimal").
    const std::string said(reason);
    const std::string word = said.substr(0, said.find_first_of(" :"));
    const bool namesType = said.compare(0, 2, std::string(1, type) + "=") == 0;
    const bool namesAttribute =
        type == 'a' && !word.empty() && Lower(at).compare(first + 2, word.size(), Lower(word)) == 0;
    EXPECT_TRUE(namesType || namesAttribute) << reason;
  }
  // The bundled corpus holds a dozen descriptions that cameras and servers
  // really sent and that a strict reading refuses.
  EXPECT_GE(rejectedStrictly, 11u);
}

} // namespace
