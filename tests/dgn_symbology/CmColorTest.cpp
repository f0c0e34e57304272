/*
 * Checks how a DGN colour packs a method byte and its payload into one 32-bit value, and how the
 * index, RGB, palette and name operations change or read it. Most tests drive an OdDgCmColor
 * through a setter and compare color() with the packed result, then check that a refused value
 * throws OdError. PlainColor is a second implementation of the colour interface that stores values
 * unconverted. The assignment and comparison tests use it to hand over values that OdDgCmColor
 * itself would convert or refuse.
 */
#include <gtest/gtest.h>

#include "elements/DgCmColor.h"
#include "OdAnsiString.h"
#include "OdError.h"

namespace
{
std::string text(const OdString& s)
{
  // The std::string copies the characters while the temporary OdAnsiString still exists, so the
  // result does not depend on its buffer.
  return std::string(OdAnsiString(s).c_str());
}

// A colour object of another kind: it keeps whatever it is given.
class PlainColor : public OdCmColorBase
{
public:
  PlainColor(OdUInt32 value, const char* name, const char* book) : m_value(value), m_name(name), m_book(book) {}
  OdUInt8 colorMethod() const override { return static_cast<OdUInt8>(m_value >> 24); }
  // Only the method survives here: the shift leaves the lower 24 bits zero, so an earlier index or
  // RGB payload is dropped.
  void setColorMethod(OdUInt8 method) override { m_value = OdUInt32(method) << 24; }
  bool isByColor() const override { return colorMethod() == 0xC2; }
  bool isByLayer() const override { return colorMethod() == 0xC0; }
  bool isByBlock() const override { return colorMethod() == 0xC1; }
  bool isByACI() const override { return colorMethod() == 0xC3; }
  bool isForeground() const override { return colorMethod() == 0xC5; }
  bool isByDgnIndex() const override { return colorMethod() == 0xC7; }
  OdUInt32 color() const override { return m_value; }
  void setColor(OdUInt32 value) override { m_value = value; }
  // Red lands in the highest payload byte and blue in the lowest, so (1, 2, 3) gives 0xC2010203.
  void setRGB(OdUInt8 r, OdUInt8 g, OdUInt8 b) override { m_value = 0xC2000000u | (r << 16) | (g << 8) | b; }
  void setRed(OdUInt8) override {}
  void setGreen(OdUInt8) override {}
  void setBlue(OdUInt8) override {}
  OdUInt8 red() const override { return 0; }
  OdUInt8 green() const override { return 0; }
  OdUInt8 blue() const override { return 0; }
  OdUInt16 colorIndex() const override { return static_cast<OdUInt16>(m_value); }
  void setColorIndex(OdInt32 index) override { m_value = 0xC3000000u | static_cast<OdUInt16>(index); }
  bool setNames(const OdString& name, const OdString& book) override
  {
    m_name = name;
    m_book = book;
    return true;
  }
  OdString colorName() const override { return m_name; }
  OdString bookName() const override { return m_book; }

private:
  OdUInt32 m_value;
  OdString m_name;
  OdString m_book;
};
} // namespace

TEST(DgCmColor, DescriptionsByMethod)
{
  OdDgCmColor c;
  EXPECT_EQ(text(c.getDescription()), "BYLEVEL");
  // Index -2 stands for by cell and -1 for by level; neither is stored as a plain index.
  c.setColorIndex(-2);
  EXPECT_EQ(text(c.getDescription()), "BYCELL");
  c.setRGB(255, 128, 0);
  EXPECT_EQ(c.color(), 0xC2FF8000u);
  EXPECT_EQ(text(c.getDescription()), "255,128,0");
  c.setColorIndex(5);
  EXPECT_EQ(c.color(), 0xC7000005u);
  EXPECT_TRUE(c.isByDgnIndex());
  EXPECT_EQ(text(c.getDescription()), "5");
  // The stored payload is only the index 5, so the components have to come from a palette, where
  // entry 5 is pure blue.
  EXPECT_EQ(c.red(), 0);
  EXPECT_EQ(c.green(), 0);
  EXPECT_EQ(c.blue(), 255);
  c.setColorMethod(OdDgCmColor::kNone);
  EXPECT_EQ(text(c.getDescription()), "None");
  EXPECT_TRUE(c.isNone());
  c.setColorMethod(OdDgCmColor::kForeground);
  // Foreground is kept as the colour index method with index 7, not under a method byte of its
  // own. isByACI() has to exclude that value, or the same colour would answer to both.
  EXPECT_EQ(c.color(), 0xC3000007u);
  EXPECT_TRUE(c.isForeground());
  EXPECT_FALSE(c.isByACI());
  // This value has no description of its own until names are set; after that the colour name is
  // given instead.
  EXPECT_EQ(text(c.getDescription()), "INVALID");
  ASSERT_TRUE(c.setNames(OdString("Signal Red"), OdString("Book")));
  EXPECT_EQ(text(c.getDescription()), "Signal Red");
}

TEST(DgCmColor, IndexRuleUsesTheLow16BitsAsASignedValue)
{
  // The cut to 16 bits comes before the range check: 65535 is read as -1 and gives by level,
  // 0x10005 is cut to 5, and 32768 is read as -32768 and refused like -3.
  struct Case
  {
    OdInt32 index;
    OdUInt32 value;
    bool throws;
  } cases[] = {
      {-1, 0xC0000000u, false},
      {static_cast<OdInt32>(0xFFFFFFFFu), 0xC0000000u, false},
      {65535, 0xC0000000u, false},
      {-2, 0xC1000000u, false},
      {0, 0xC7000000u, false},
      {32767, 0xC7007FFFu, false},
      {0x10005, 0xC7000005u, false},
      {-3, 0u, true},
      {32768, 0u, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.index);
    OdDgCmColor color;
    // Starts from a true colour, 0xC2010203, so that the 0 expected after a refusal proves the old
    // value was cleared and not merely left alone.
    color.setRGB(1, 2, 3);
    if (c.throws)
      EXPECT_THROW(color.setColorIndex(c.index), OdError);
    else
      color.setColorIndex(c.index);
    EXPECT_EQ(color.color(), c.value);
    if (c.throws)
      EXPECT_EQ(text(color.getDescription()), "INVALID");
  }
  OdCmEntityColor entity;
  odDgEntityColorFromIndex(entity, 9);
  EXPECT_EQ(entity.color(), 0xC7000009u);
  odDgEntityColorFromIndex(entity, -2);
  EXPECT_EQ(entity.colorMethod(), OdCmEntityColor::kByBlock);
  EXPECT_THROW(odDgEntityColorFromIndex(entity, -5), OdError);
  // Cleared before the refusal: no method is left, not even by level.
  EXPECT_EQ(entity.color(), 0u);
}

TEST(DgCmColor, SetColorByMethod)
{
  // The method decides how much payload stays. By level drops it all (0xC0123456 becomes
  // 0xC0000000), a DGN index goes through the signed 16-bit rule (0xFFFE is -2, by cell), and
  // 0x0107 stays as index 263.
  struct Case
  {
    OdUInt32 in;
    OdUInt32 out;
  } cases[] = {
      {0xC3000100u, 0xC0000000u},      // colour number 256: by level
      {0xC3000000u, 0xC1000000u},      // colour number 0: by cell
      {0xC3000101u, 0xC8000000u},      // colour number 257: none
      {0xC300000Cu, 0xC300000Cu},
      {0xC2123456u, 0xC2123456u},
      {0xC4FF0009u, 0xC4000009u},      // a pen keeps its 16-bit index
      {0xC700FFFEu, 0xC1000000u},
      {0xC700FFFFu, 0xC0000000u},
      {0xC7000107u, 0xC7000107u},
      {0xC0123456u, 0xC0000000u},
      {0xC5000000u, 0xC3000007u},
  };
  for (const Case& c : cases)
  {
    OdDgCmColor color;
    color.setColor(c.in);
    EXPECT_EQ(color.color(), c.out) << std::hex << c.in;
  }
  OdDgCmColor color;
  // A refused setColor() keeps the previous value, unlike a refused setColorIndex(), which leaves
  // 0. Callers that catch the error see different states.
  color.setRGB(9, 9, 9);
  for (OdUInt32 bad : {0xC6000000u, 0x00000001u, 0xFF000000u})
  {
    EXPECT_THROW(color.setColor(bad), OdError);
    EXPECT_EQ(color.color(), 0xC2090909u);
  }
  EXPECT_THROW(color.setColor(0xC3000102u), OdError);   // colour number 258
  OdDgCmColor level;
  // A by-level colour has no RGB payload to change one component of, so the setter throws and the
  // colour stays by level.
  EXPECT_THROW(level.setRed(1), OdError);
  EXPECT_EQ(level.color(), 0xC0000000u);
}

TEST(DgCmColor, ColorIndexAndPalette)
{
  OdDgCmColor c;
  c.setRGB(255, 0, 0);
  // A true colour still answers with a palette index: pure red gives 1, and the near-white (250,
  // 250, 250) gives 7.
  EXPECT_EQ(c.colorIndex(), 1);
  c.setRGB(250, 250, 250);
  EXPECT_EQ(c.colorIndex(), 7);
  c.setColorIndex(300);
  // Past the palette: no colour to give, and no read past its end.
  EXPECT_EQ(c.red(), 0);
  EXPECT_EQ(c.colorIndex(), 300);
  c.setColorIndex(-1);
  // By level is reported as colour number 256, the same number setColor() turns into by level.
  EXPECT_EQ(c.colorIndex(), 256);
}

TEST(DgCmColor, NamesAndEquality)
{
  OdDgCmColor a, b;
  // A book name without a colour name is refused as a whole, so the book name is not kept either.
  EXPECT_FALSE(a.setNames(OdString(), OdString("Book")));
  EXPECT_TRUE(a.colorName().isEmpty());
  EXPECT_TRUE(a.bookName().isEmpty());
  a.setNames(OdString("Red"), OdString("Book"));
  b.setNames(OdString("red"), OdString("Book"));
  EXPECT_NE(a, b);
  b.setNames(OdString("Red"), OdString("Book"));
  EXPECT_EQ(a, b);
  OdDgCmColor c;
  c = a;
  EXPECT_EQ(c, a);
  EXPECT_EQ(text(c.bookName()), "Book");
}

TEST(DgCmColor, AnyColourObjectAssignsAndComparesAsTheDgnColourItBecomes)
{
  // Colour number 256 of another kind of colour reads as by level here.
  const PlainColor level(0xC3000100u, "Red", "Book");
  OdDgCmColor c;
  c.setRGB(1, 2, 3);
  // The assignment takes both names along and converts the value by the setColor() rules.
  c = level;
  EXPECT_EQ(c.color(), 0xC0000000u);
  EXPECT_EQ(text(c.colorName()), "Red");
  EXPECT_EQ(text(c.bookName()), "Book");
  EXPECT_TRUE(c == level);
  EXPECT_FALSE(c != level);
  // Names compare exactly, values after conversion.
  EXPECT_TRUE(c != PlainColor(0xC3000100u, "red", "Book"));
  EXPECT_TRUE(c == PlainColor(0xC0000000u, "Red", "Book"));
  EXPECT_TRUE(c != PlainColor(0xC3000005u, "Red", "Book"));
  // A value whose method is none is refused and changes nothing.
  const OdDgCmColor before = c;
  // The conversion has to fail before the names are copied; otherwise "Other" would replace "Red"
  // and the comparison with the earlier copy would fail.
  EXPECT_THROW(c = PlainColor(0xC6000000u, "Other", ""), OdError);
  EXPECT_EQ(c, before);
  // Comparing converts the other colour first, so a value without a valid method throws instead of
  // simply comparing unequal.
  EXPECT_THROW((void)(c == PlainColor(0x00000001u, "", "")), OdError);
  // Through the interface too: a DGN colour seen as any colour object.
  OdDgCmColor index;
  index.setColorIndex(12);
  // The static type is the interface, so assignment and comparison below go through the
  // OdCmColorBase forms and not the class's own copy.
  const OdCmColorBase& asBase = index;
  OdDgCmColor d;
  d = asBase;
  EXPECT_EQ(d.color(), 0xC700000Cu);
  EXPECT_TRUE(d == asBase);
}
