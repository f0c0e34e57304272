/*
 * Walks texts with %% codes through OdTextIterator and compares the characters and the underline
 * state that come out. A helper collects both as strings of equal length, so that one table covers
 * special characters, switches, raw mode, length limits and codes that are cut short. A second
 * test steps by hand to check the position, the last-character flag and reading beyond the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OdTextIterator.h"

namespace
{
struct Walked
{
  std::u16string chars;
  std::string underlined; // 'u' for each underlined character, '.' otherwise
};

Walked walk(const wchar_t* text, int length, bool raw)
{
  std::vector<OdChar> s;
  // Copies unit by unit because wchar_t can be wider than OdChar, which rules out passing the
  // literal directly.
  for (const wchar_t* p = text; *p; ++p)
    s.push_back(static_cast<OdChar>(*p));
  s.push_back(0);
  OdTextIterator it(s.data(), length, raw);
  Walked w;
  while (!it.done())
  {
    const OdUInt16 c = it.getNextCharacter();
    // In "%%uend%%u" the iterator is not done after the d, as the closing switch is still unread.
    // The next call consumes it and returns 0, which must not be recorded as a character.
    if (!c && it.done())
      break;
    w.chars.push_back(static_cast<char16_t>(c));
    // Read after the fetch, because the properties describe the character just returned.
    w.underlined.push_back(it.currProperties().bUnderlined ? 'u' : '.');
  }
  return w;
}
} // namespace

TEST(OdTextIterator, ControlCodesBecomeCharactersAndSwitchesChangeTheFollowingOnes)
{
  struct Case
  {
    const wchar_t* text;
    int length;
    bool raw;
    std::u16string chars;
    std::string underlined;
  } cases[] = {
      {L"10%%d", -1, false, u"10\u00B0", "..."},
      {L"%%p5%%C", -1, false, u"\u00B15\u00D8", "..."},
      {L"a%%ub%%Uc", -1, false, u"abc", ".u."},
      {L"100%%%", -1, false, u"100%", "...."},
      {L"%%065x", -1, false, u"Ax", ".."},
      {L"%%06", -1, false, u"%%06", "...."},    // too short for a number: as it stands
      {L"x%%", -1, false, u"x%%", "..."},       // a code cut by the end
      {L"%%uend%%u", -1, false, u"end", "uuu"}, // a closing switch draws nothing
      {L"%%d%%u", -1, true, u"%%d%%u", "......"},
      {L"abcdef", 3, false, u"abc", "..."},
      {L"", -1, false, u"", ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << std::string(c.underlined));
    const Walked w = walk(c.text, c.length, c.raw);
    EXPECT_EQ(w.chars, c.chars);
    EXPECT_EQ(w.underlined, c.underlined);
  }
}

TEST(OdTextIterator, PositionAndLastCharacterFollowTheWalk)
{
  const OdChar text[] = {'a', '%', '%', 'd', 'b', 0};
  OdTextIterator it(text, -1, false);
  EXPECT_EQ(it.currPos(), text);
  EXPECT_EQ(it.getNextCharacter(), 'a');
  EXPECT_FALSE(it.currProperties().bLastChar);
  EXPECT_EQ(it.getNextCharacter(), 176);
  // The degree code takes three characters, so the position moves from 1 to 4.
  EXPECT_EQ(it.currPos(), text + 4);
  EXPECT_EQ(it.getNextCharacter(), 'b');
  EXPECT_TRUE(it.currProperties().bLastChar);
  EXPECT_TRUE(it.done());
  EXPECT_EQ(it.getNextCharacter(), 0);
  // A null text is an empty one.
  OdTextIterator none(nullptr, 5, false);
  EXPECT_TRUE(none.done());
  EXPECT_EQ(none.getNextCharacter(), 0);
}
