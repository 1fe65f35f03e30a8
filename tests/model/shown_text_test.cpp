#include "model/shown_text.h"

#include <gtest/gtest.h>

namespace sc {
namespace {

// Control bytes of every kind are shown escaped; printable ASCII, UTF-8 letters and the
// Windows-1252 letters at 0xA0 and above stay as they are.
TEST(ShownText, ControlBytesAreEscaped) {
  struct Case {
    std::string text;
    std::string shown;
  } cases[] = {
      {"pendenza", "pendenza"},
      {"a\x1b[2Jb", "a\\x1b[2Jb"},                             // ESC (CSI)
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},              // OSC to BEL
      {"\x1b]8;;http://x\x1b\\", "\\x1b]8;;http://x\\x1b\\"},  // OSC to ST
      {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
      {"\x7f", "\\x7f"},
      {"\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},  // U+009B, the C1 CSI, in UTF-8
      {"\x9b"
       "2J\x9d",
       "\\x9b2J\\x9d"},                                              // the same as 8-bit bytes
      {"TORV\xC3\x88L \xE2\x82\xAC", "TORV\xC3\x88L \xE2\x82\xAC"},  // È and € in UTF-8
      {"TORV\xC8L", "TORV\xC8L"},                                    // È in Windows-1252
      {"\xE2\x82", "\xE2\\x82"},  // a cut UTF-8 character: its 0x82 is a C1 byte
  };
  for (const Case& c : cases) EXPECT_EQ(displayText(c.text), c.shown) << c.shown;
  EXPECT_EQ(displayPath("out/\x1b[31mred"), "out/\\x1b[31mred");
  EXPECT_EQ(displayLines("one \x1b[1m\ntwo\r\n\n"), "one \\x1b[1m\ntwo\\x0d\n\n");
}

TEST(ShownText, LongTextsAreCutOnACharacter) {
  EXPECT_EQ(displayText(std::string(200, 'k')), std::string(200, 'k'));
  EXPECT_EQ(displayText(std::string(65000, 'k')), std::string(200, 'k') + "...");
  // 199 bytes, then a two-byte letter that passes 200: the letter is shown whole.
  EXPECT_EQ(displayText(std::string(199, 'k') + "\xC3\x88zz"),
            std::string(199, 'k') + "\xC3\x88...");
  EXPECT_EQ(displayText(std::string(300, '\x1b')).size(), 200u + 3u);
  EXPECT_EQ(displayPath(std::string(5000, 'p')).size(), 5000u);  // a path is never cut
}

}  // namespace
}  // namespace sc
