// The Latin-1 letter table that the PDF layer labels and the SVG layer names
// both use.
#include <gtest/gtest.h>

#include <cstring>

#include "DeviceShared.h"

TEST(DeviceSharedTest, EveryLatin1LetterBecomesAscii)
{
  // Each code of 192-255 is either folded to one letter or spelled out with
  // two, never both, and nothing outside that range is touched.
  for (int c = 0; c < 0x400; ++c)
  {
    const OdChar folded = FoldLatin1Letter(static_cast<OdChar>(c));
    const wchar_t* spelled = Latin1SpelledLetter(static_cast<OdChar>(c));
    if (c >= 192 && c <= 255)
    {
      EXPECT_NE(folded != 0, spelled != nullptr) << c;
      if (folded != 0)
      {
        EXPECT_LT(folded, 128) << c;
      }
    }
    else
    {
      EXPECT_EQ(0, folded) << c;
      EXPECT_EQ(nullptr, spelled) << c;
    }
  }

  const struct
  {
    OdChar c;
    char folded;
  } letters[] = {{0xC0, 'A'}, {0xC7, 'C'}, {0xD0, 'D'}, {0xD7, 'x'}, {0xDE, 'P'}, {0xE9, 'e'},
                 {0xF0, 'o'}, {0xF7, '_'}, {0xFD, 'y'}, {0xFE, 'p'}, {0xFF, 'y'}};
  for (const auto& l : letters)
    EXPECT_EQ(static_cast<OdChar>(l.folded), FoldLatin1Letter(l.c)) << l.c;

  const struct
  {
    OdChar c;
    const wchar_t* spelled;
  } pairs[] = {{0xC6, L"AE"}, {0xD8, L"OE"}, {0xDF, L"SS"}, {0xE6, L"ae"}, {0xF8, L"oe"}};
  for (const auto& p : pairs)
  {
    ASSERT_NE(nullptr, Latin1SpelledLetter(p.c)) << p.c;
    EXPECT_EQ(0, std::wcscmp(p.spelled, Latin1SpelledLetter(p.c))) << p.c;
  }
}
