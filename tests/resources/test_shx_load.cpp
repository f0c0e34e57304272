// Loading SHX files: header forms, the index of each kind, the information
// record, big-font escape ranges and the refusal of damaged files.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "OdAnsiString.h"
#include "OdError.h"
#include "OdFileStream.h"
#include "OdRxClass.h"
#include "ShxFixtures.h"

using namespace shx;

namespace
{
// Builds small SHX files in memory, passes them through a stream to the loaders and checks the
// font that comes out. The damaged cases start from a good file and change a few bytes at known
// offsets, so those offsets depend on the layout the fixtures write. odShxLoadFont picks the font
// class from the header, while the load of a font object accepts only its own kind. Refusal shows
// as a null font or kLoadFailed, not as an exception. The shape here moves the pen one unit right
// and ends, so drawing it advances by (1, 0).
const Shape kA{65, "A", Bytes{0x10, 0}};

// Runs only the header detection, so a header can be tested with no valid index behind it. The
// answer is a set of kind bits, or 0 when the header is not recognised.
OdUInt32 kindOf(const Bytes& b)
{
  OdStreamBufPtr s = stream(b);
  return odShxDetectKind(s.get());
}

// A shape font whose header text is `head` taken byte for byte (no 0x1A
// added), with one shape "A".
Bytes withRawHeader(const std::string& head)
{
  Bytes font = shapeFont({kA});
  // The default header is 23 characters plus the end byte, 24 bytes in all. What follows it, index
  // and definitions, is put behind the new header unchanged. If the fixture's default text
  // changes, this length must change with it, or the index would be shifted.
  const std::size_t oldHeader = std::string("StrokeFont shapes 1.0\r\n").size() + 1;
  Bytes b(head.begin(), head.end());
  b.insert(b.end(), font.begin() + oldHeader, font.end());
  return b;
}

Bytes readFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty result rather than an error; RealFonts relies on
  // this to pass over absent files.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(ShxLoad, HeaderTextDecidesTheKind)
{
  // Word and version count together. "shapes 1.1" sets the word flag that a bare "1.1" does not,
  // "bigfont" wins over "unifont" and "shapes" in the same text, and version 2.0 without a known
  // word gives 0.
  const struct
  {
    const char* head;
    OdUInt32 kind;
  } cases[] = {{"StrokeFont shapes 1.0\r\n", kShxShapes10},
               {"StrokeFont shapes 1.1\r\n", kShxShapes11 | kShxShapesWord},
               {"StrokeFont 1.1\r\n", kShxShapes11},
               {"StrokeFont unifont 1.0\r\n", kShxUnifont},
               {"StrokeFont bigfont 1.0\r\n", kShxBigFont},
               {"bigfont unifont 1.0 shapes 1.1", kShxBigFont},
               {"StrokeFont drawing 2.0\r\n", 0}};
  for (const auto& c : cases)
  {
    Bytes b = header(c.head);
    // A stream too short for a header also gives 0, so the padding makes sure that the text alone
    // decides the result.
    b.resize(64, 0);
    EXPECT_EQ(kindOf(b), c.kind) << c.head;
  }
  // Only the text before a zero byte counts.
  Bytes zero = header(std::string("Stroke\0shapes 1.0", 17));
  // The explicit length of 17 above keeps the part after the zero byte in the string; without it
  // the literal would end at "Stroke" and nothing would be tested.
  zero.resize(64, 0);
  EXPECT_EQ(kindOf(zero), 0u);
  // Too short for a header at all.
  EXPECT_EQ(kindOf(Bytes{'1', '.', '0'}), 0u);
}

TEST(ShxLoad, IndexStartsRightAfterTheHeader)
{
  // 22 characters and the end byte: the index follows the 23rd byte.
  const std::string head22 = std::string("ABCDEFGHIJKLMNOPQR 1.0") + '\x1a';
  // This text has no "shapes" in it: "1.0" alone is enough to make it a version 1.0 shape font.
  ASSERT_EQ(head22.size(), 23u);
  // A longer text read up to its end byte.
  const std::string head30 = std::string("StrokeFont shapes 1.0 longer\r\n") + '\x1a';
  // No end byte within 41 bytes: the kind comes from the first 40, the index
  // follows the 41st.
  std::string head41 = "StrokeFont shapes 1.0";
  // Spaces fill the text to 40 bytes and an ordinary 'X' takes the place of the end byte, so the
  // loader has to find the index by counting.
  head41.resize(40, ' ');
  head41 += 'X';
  for (const std::string& head : {head22, head30, head41})
  {
    // An index start that is off by even one byte would misread the code or the length of "A", so
    // finding code 65 and drawing it with the right advance checks the position.
    OdShxFontPtr font = load(withRawHeader(head));
    ASSERT_FALSE(font.isNull()) << head;
    EXPECT_TRUE(font->hasCharacter(65));
    EXPECT_EQ(font->getFlags(), OdUInt32(kShxShapes10));
    OdGePoint2d advance;
    EXPECT_EQ(font->drawCharacter(65, advance, nullptr, OdShxTextParams()), 0);
    EXPECT_EQ(advance, OdGePoint2d(1, 0));
  }
}

TEST(ShxLoad, SymbolPairFlagOnlyForVersion10Fonts)
{
  const std::vector<Shape> shapes = {kA, Shape{127, "DEG", Bytes{0x10, 0}}, Shape{248, "DIA", Bytes{0x10, 0}}};
  EXPECT_EQ(load(shapeFont(shapes))->getFlags(), OdUInt32(kShxShapes10 | kShxSymbolPair));
  // Codes 127 and 248 must both be present for the flag. The same shapes under a 1.1 header do not
  // set it, nor does 127 without 248.
  EXPECT_EQ(load(shapeFont(shapes, "StrokeFont shapes 1.1\r\n"))->getFlags(), OdUInt32(kShxShapes11 | kShxShapesWord));
  EXPECT_EQ(load(shapeFont({kA, shapes[1]}))->getFlags(), OdUInt32(kShxShapes10));
}

TEST(ShxLoad, InformationRecordAndCapitalHeight)
{
  OdShxFontPtr f = load(shapeFont({info("test", 9, 3, 2), kA}));
  EXPECT_DOUBLE_EQ(f->getAbove(), 9);
  EXPECT_DOUBLE_EQ(f->getBelow(), 3);
  // The height is above plus below, 9 + 3 = 12, and the modes value 2 in the record is what allows
  // vertical text.
  EXPECT_DOUBLE_EQ(f->getHeight(), 12);
  EXPECT_TRUE(f->supportsVertical());

  // No height in the record: the top of "A" (7.5 units) rounded up, below 0.
  const Shape tallA{65, "A", Bytes{0x74, 3, 2, 0x14, 0}};
  // The program goes up 7 (0x74), halves the scale (3, 2) and goes up 1 more (0x14): 7 + 0.5 =
  // 7.5, rounded up to 8. The 3 given for below is dropped because the record has no height.
  f = load(shapeFont({info("test", 0, 3, 0), tallA}));
  EXPECT_DOUBLE_EQ(f->getAbove(), 8);
  EXPECT_DOUBLE_EQ(f->getBelow(), 0);
  EXPECT_FALSE(f->supportsVertical());

  // An "A" whose subshape is missing still measures what it drew (4 up).
  f = load(shapeFont({info("test", 0, 3, 0), Shape{65, "A", Bytes{0x44, 7, 90, 0}}}));
  EXPECT_DOUBLE_EQ(f->getAbove(), 4);

  // No record at all, no "A" to measure, or an "A" that stays on the
  // baseline: above 1.
  EXPECT_DOUBLE_EQ(load(shapeFont({info("x", 0, 3, 0), Shape{65, "A", Bytes{0x30, 0}}}))->getAbove(), 1);
  // The tall "A" could be measured, but without an information record no measuring takes place.
  EXPECT_DOUBLE_EQ(load(shapeFont({tallA}))->getAbove(), 1);
  EXPECT_DOUBLE_EQ(load(shapeFont({info("x", 0, 3, 0), Shape{66, "B", Bytes{0x10, 0}}}))->getAbove(), 1);
}

TEST(ShxLoad, FirstOfDuplicateCodesStays)
{
  // The programs differ in length, so the advance of 1 rather than 2 shows that the first
  // definition was kept along with the first name.
  OdShxFontPtr f = load(shapeFont({Shape{65, "ONE", Bytes{0x10, 0}}, Shape{65, "TWO", Bytes{0x20, 0}}}));
  ASSERT_FALSE(f.isNull());
  EXPECT_EQ(f->getShapeName(65), OdString(L"ONE"));
  OdGePoint2d advance;
  f->drawCharacter(65, advance, nullptr, OdShxTextParams());
  EXPECT_EQ(advance, OdGePoint2d(1, 0));
}

TEST(ShxLoad, DamagedShapeAndUnicodeFontsAreRefused)
{
  const Bytes good = shapeFont({kA, Shape{66, "B", Bytes{0x20, 0}}});
  // An index entry is a 2-byte code and a 2-byte length, low byte first, so bytes 32 and 33 hold
  // the length of entry 0.
  const std::size_t firstLength = 24 + 6 + 2;   // header, first/last/count, code of entry 0
  struct Case
  {
    const char* what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  Bytes b = good;
  b[firstLength] = 0xFF;   // length 0x7FFF (with the high byte below)
  b[firstLength + 1] = 0x7F;
  cases.push_back({"lengths beyond the file", b});
  b = good;
  // Setting only the high byte turns on the sign bit of the 16-bit length. Such a value would pass
  // a check that compares it only with the file size.
  b[firstLength + 1] = 0xFF;   // a negative length
  cases.push_back({"negative length", b});
  b = good;
  b[24 + 4] = 0xFF;   // 255 entries announced, two there
  cases.push_back({"count beyond the index", b});
  b = unifont({info("u", 8, 2, 0), kA});
  // The file ends with the length of "A" and then its 4 definition bytes, so the low byte of that
  // length is 6 from the end. 0x40 asks for 64 bytes where 4 remain.
  b[b.size() - 6] = 0x40;   // length of "A" (its last 4 bytes) made to run past the end
  cases.push_back({"unifont definition past the end", b});
  b = good;
  b.resize(good.size() - 1);
  cases.push_back({"last definition cut short", b});

  for (const Case& c : cases)
  {
    OdStreamBufPtr s = stream(c.bytes);
    OdString reason;
    OdFontPtr f;
    // Damage has to be reported three ways at once: no exception reaches the caller, the font is
    // null, and the reason text is filled in.
    EXPECT_NO_THROW(f = odShxLoadFont(s.get(), &reason)) << c.what;
    EXPECT_TRUE(f.isNull()) << c.what;
    EXPECT_FALSE(reason.isEmpty()) << c.what;
  }
}

TEST(ShxLoad, EveryTruncationLoadsCleanlyOrNotAtAll)
{
  // The second shape of the first two fonts, and the first of the big font, call a subshape, so a
  // cut can also leave a caller whose target is gone or incomplete.
  const std::vector<Bytes> fonts = {
    shapeFont({info("s", 6, 2, 0), kA, Shape{66, "B", Bytes{7, 65, 0x14, 0}}}),
    unifont({info("u", 6, 2, 0), kA, Shape{66, "B", Bytes{7, 0, 65, 0}}}),
    bigFont({Shape{0x8140, "K", Bytes{7, 0, 0, 0x41, 1, 1, 8, 8, 0}}, Shape{0x41, "A", Bytes{0x10, 0}}},
            {{0x81, 0x9F}}, Bytes{8, 0, 0, 8, 0})};
  // Lengths run from 0 to one byte less than the whole file; the undamaged file itself is left
  // out.
  for (const Bytes& full : fonts)
    for (std::size_t n = 0; n < full.size(); ++n)
    {
      const Bytes cut(full.begin(), full.begin() + long(n));
      OdStreamBufPtr s = stream(cut);
      OdFontPtr f;
      ASSERT_NO_THROW(f = odShxLoadFont(s.get())) << "length " << n;
      if (f.isNull())
        continue;
      OdCharArray codes;
      f->getAvailableCharacters(codes);
      for (unsigned i = 0; i < codes.size(); ++i)
      {
        OdGePoint2d advance;
        try
        {
          // A shortened font may still load with a definition that lacks its end. Drawing may then
          // throw, but only the index error is accepted.
          f->drawCharacter(codes[i], advance, nullptr, OdShxTextParams());
        }
        catch (const OdError& e)
        {
          EXPECT_EQ(e.code(), eInvalidIndex);
        }
      }
    }
}

TEST(ShxLoad, BigFontMetricsAndEscapeRanges)
{
  const Shape k{0x8140, "K", Bytes{0x10, 0}};
  OdShxFontPtr f = load(bigFont({k}, {{0x81, 0x9F}, {0xE0, 0xEF}}, Bytes{0, 2, 0, 5, 0}));
  ASSERT_FALSE(f.isNull());
  // The header made the loader create a big font, so the cast holds. The raw pointer owns nothing
  // and must be taken again whenever f is given another font.
  OdShxBigFont* big = static_cast<OdShxBigFont*>(f.get());
  EXPECT_EQ(big->getFlags(), OdUInt32(kShxBigFont));
  EXPECT_EQ(big->heightByte(), 8);   // a height byte of 0 means 8
  EXPECT_EQ(big->widthByte(), 8);    // b1 is not 0: the width is the height
  EXPECT_DOUBLE_EQ(big->getAbove(), 8);
  EXPECT_DOUBLE_EQ(big->getBelow(), 2);
  EXPECT_EQ(big->getFixedValue(), 3);
  // Both ends of a range belong to it, and 0x80 and 0xA0 lie just outside the first one.
  EXPECT_TRUE(big->isEscapeByte(0x81));
  EXPECT_TRUE(big->isEscapeByte(0x9F));
  EXPECT_TRUE(big->isEscapeByte(0xE5));
  EXPECT_FALSE(big->isEscapeByte(0x80));
  EXPECT_FALSE(big->isEscapeByte(0xA0));
  EXPECT_TRUE(big->hasCharacter(0x8140));

  // Extended layout: height, 0, modes, width.
  f = load(bigFont({k}, {}, Bytes{10, 0, 2, 6, 0}));
  big = static_cast<OdShxBigFont*>(f.get());
  // The zero second byte selects this layout. Width is then read on its own instead of following
  // the height, below becomes 0, and the modes value 2 allows vertical text.
  EXPECT_EQ(big->heightByte(), 10);
  EXPECT_EQ(big->widthByte(), 6);
  EXPECT_DOUBLE_EQ(big->getBelow(), 0);
  EXPECT_TRUE(big->supportsVertical());
}

TEST(ShxLoad, DamagedBigFontsAreRefused)
{
  const Shape k{0x8140, "K", Bytes{0x10, 0}};
  const Bytes good = bigFont({k}, {{0x81, 0x9F}}, Bytes{8, 0, 0, 8, 0});
  const std::size_t counts = 25;   // after "StrokeFont bigfont 1.0\r\n" and 0x1A
  // Three 2-byte words come first, with the entry count at +2 and the range count at +4, then 4
  // bytes for the one range: 25 + 6 + 4 = 35. An index entry is 8 bytes and holds its offset in
  // the last four.
  const std::size_t entry = counts + 6 + 4;
  std::vector<std::pair<const char*, Bytes>> cases;
  Bytes b = good;
  b[entry + 4] = 0xF0;   // absolute offset far beyond the file
  // With 0x7F as its top byte the offset stays positive even when read as signed, so it has to be
  // refused for its size and not for its sign.
  b[entry + 7] = 0x7F;
  cases.push_back({"offset beyond the file", b});
  b = good;
  // Offset 3 lies within the file, so a check against the file's end alone would accept it and
  // read header text as a definition.
  b[entry + 4] = 3;   // offset inside the header
  b[entry + 5] = 0;
  cases.push_back({"offset before the data area", b});
  b = good;
  b[counts + 4] = 0xFF;   // negative number of ranges
  b[counts + 5] = 0xFF;
  cases.push_back({"negative range count", b});
  b = good;
  // 0x7FFF entries of 8 bytes would need an index of 262,136 bytes.
  b[counts + 2] = 0xFF;   // 0x7FFF entries
  b[counts + 3] = 0x7F;
  cases.push_back({"entry count beyond the file", b});
  b = good;
  // The definition of "K" is its name, a zero byte and two program bytes, that is name size + 3 =
  // 4. Taking off 3 more bytes reaches into the information record before it.
  b.resize(b.size() - k.name.size() - 3 - 3);   // cut inside the information record
  cases.push_back({"information record cut", b});
  for (const auto& c : cases)
  {
    OdStreamBufPtr s = stream(c.second);
    OdString reason;
    OdFontPtr f;
    EXPECT_NO_THROW(f = odShxLoadFont(s.get(), &reason)) << c.first;
    EXPECT_TRUE(f.isNull()) << c.first;
    EXPECT_FALSE(reason.isEmpty()) << c.first;
  }

  // An all-zero slot of the index is an unused entry, not damage.
  b = good;
  for (int i = 0; i < 8; ++i)
    b[entry + i] = 0;
  OdShxFontPtr f = load(b);
  ASSERT_FALSE(f.isNull());
  // The header still announces one entry, but the count reports only the entries the font kept.
  EXPECT_EQ(f->entryCount(), 0u);
}

TEST(ShxLoad, PreparedFonts)
{
  // A prepared font has no header text: 6-byte entries of code and offset come first, then the
  // definitions. Offsets count from the start of the definitions, so "A" is at 0 and "B" at 4.
  Bytes b;
  u16(b, 65);
  u32(b, 0);
  u16(b, 66);
  u32(b, 4);
  text(b, std::string("A\0\x10\0B\0\x20\0", 8));
  OdShxFontPtr f = OdShxFont::createObject();
  OdStreamBufPtr s = stream(b);
  // The numbers are entry count, data size, above, below, modes and flags. With no header to read,
  // the caller has to supply them.
  ASSERT_EQ(f->loadPrepared(s.get(), 2, 8, 21, 6, 2, 0x100), 0);
  EXPECT_DOUBLE_EQ(f->getAbove(), 21);
  EXPECT_DOUBLE_EQ(f->getBelow(), 6);
  EXPECT_EQ(f->getFlags(), 0x100u);
  EXPECT_TRUE(f->supportsVertical());
  OdGePoint2d advance;
  EXPECT_EQ(f->drawCharacter(66, advance, nullptr, OdShxTextParams()), 0);
  EXPECT_EQ(advance, OdGePoint2d(2, 0));

  // The previous load has read the stream, so a new one is needed for every attempt.
  s = stream(b);
  EXPECT_EQ(f->loadPrepared(s.get(), 2, 4, 21, 6, 2, 0x100), OdFont::kLoadFailed) << "offset 4 outside 4 bytes";
  s = stream(b);
  EXPECT_EQ(f->loadPrepared(s.get(), 2, 800, 21, 6, 2, 0x100), OdFont::kLoadFailed) << "stream shorter than the data";
  s = stream(b);
  // At 6 bytes an entry this count needs 0x180000000 bytes, more than 32 bits can hold; the
  // expected answer is a plain failure.
  EXPECT_EQ(f->loadPrepared(s.get(), 0x40000000u, 8, 21, 6, 2, 0x100), OdFont::kLoadFailed);
}

TEST(ShxLoad, WrongLoaderForTheKind)
{
  // Calling load on an object skips the choice of class, so the object itself must notice a file
  // of the other kind.
  OdShxFontPtr f = OdShxFont::createObject();
  OdStreamBufPtr s = stream(bigFont({}, {}, Bytes{8, 0, 0, 8, 0}));
  EXPECT_EQ(f->load(s.get()), OdFont::kLoadFailed);
  OdShxBigFontPtr big = OdShxBigFont::createObject();
  s = stream(shapeFont({kA}));
  EXPECT_EQ(big->load(s.get()), OdFont::kLoadFailed);
  s = stream(Bytes{});
  EXPECT_EQ(f->load(s.get()), OdFont::kLoadFailed);
  EXPECT_TRUE(odShxLoadFont(nullptr).isNull());
}

// Fonts others made.
TEST(ShxLoad, RealFonts)
{
  const std::string dir = std::string(VT_TESTDATA) + "/shx/";
  const struct
  {
    const char* file;
    OdUInt32 kind;
    const char* shapeName;
  } cases[] = {{"ezdxf/iso3098.shx", kShxUnifont, nullptr},
               {"ezdxf/ltypeshp.shx", kShxShapes11 | kShxShapesWord, "TRACK1"},
               {"acadsharp/test_shape.shx", kShxShapes10, "MY-SHAPE"},
               {"ezdxf/kst32b.shx", kShxUnifont, nullptr}};
  int found = 0;
  for (const auto& c : cases)
  {
    const Bytes bytes = readFile(dir + c.file);
    // Absent files are passed over one by one; the test counts as skipped only when none was
    // found.
    if (bytes.empty())
      continue;
    ++found;
    OdString reason;
    OdStreamBufPtr s = stream(bytes);
    OdFontPtr f = odShxLoadFont(s.get(), &reason);
    ASSERT_FALSE(f.isNull()) << c.file << ": " << OdAnsiString(reason).c_str();
    EXPECT_EQ(f->getFlags(), c.kind) << c.file;
    OdShxFont* shx = static_cast<OdShxFont*>(f.get());
    if (c.shapeName)
    {
      EXPECT_NE(shx->findShapeByName(OdString(c.shapeName)), 0) << c.file;
    }
    // Only the Unicode fonts are asked for a letter, since a file of named shapes need not contain
    // "A".
    if (c.kind == kShxUnifont)
    {
      shx::Recorder r;
      OdGePoint2d advance;
      EXPECT_EQ(f->drawCharacter(L'A', advance, &r, OdShxTextParams()), 0) << c.file;
      EXPECT_FALSE(r.polylines.empty()) << c.file;
      EXPECT_GT(advance.x, 0) << c.file;
      EXPECT_GT(f->getAbove(), 0) << c.file;
    }
    // Every character of a font others made draws without an error.
    OdCharArray codes;
    f->getAvailableCharacters(codes);
    for (unsigned i = 0; i < codes.size() && i < 3000; ++i)
    {
      OdGePoint2d advance;
      EXPECT_NO_THROW(f->drawCharacter(codes[i], advance, nullptr, OdShxTextParams())) << c.file << " " << codes[i];
    }
  }
  if (!found)
    GTEST_SKIP() << "no SHX test files under " << dir;
}

TEST(ShxLoad, RunTimeClasses)
{
  odShxInitFontClasses();
  odShxInitFontClasses();   // counted: a second start registers nothing twice
  ASSERT_NE(OdShxFont::desc(), nullptr);
  ASSERT_NE(OdShxBigFont::desc(), nullptr);
  EXPECT_EQ(OdShxFont::desc()->name(), OdString(L"OdShxFont"));
  EXPECT_EQ(OdShxFont::desc()->myParent(), OdFont::desc());
  EXPECT_EQ(OdShxBigFont::desc()->myParent(), OdShxFont::desc());
  OdFontPtr big = load(bigFont({}, {}, Bytes{8, 0, 0, 8, 0}));
  ASSERT_FALSE(big.isNull());
  EXPECT_TRUE(big->isKindOf(OdShxFont::desc()));
  EXPECT_FALSE(OdShxBigFont::cast(big.get()).isNull());
  EXPECT_TRUE(OdShxBigFont::cast(load(shapeFont({kA})).get()).isNull());
  odShxUninitFontClasses();
  // Two starts need two stops: the first stop leaves the classes registered and the second removes
  // them. The last check holds only if nothing else has a start outstanding when this test runs.
  EXPECT_NE(OdShxFont::desc(), nullptr);
  odShxUninitFontClasses();
  EXPECT_EQ(OdShxFont::desc(), nullptr);
}

TEST(ShxLoad, ReloadingStartsFromAnEmptyFont)
{
  // One object goes through all three loads, so anything left from an earlier file would show up
  // in the later checks.
  OdShxFontPtr f = OdShxFont::createObject();
  OdStreamBufPtr s = stream(shapeFont({info("first", 9, 3, 2), kA}));
  ASSERT_EQ(f->load(s.get()), 0);
  EXPECT_DOUBLE_EQ(f->getAbove(), 9);
  s = stream(shapeFont({Shape{66, "B", {0x10, 0}}}));
  ASSERT_EQ(f->load(s.get()), 0);
  // The second file has no information record. Above falls to 1 and vertical text is off, where
  // leftovers of the first file would give 9 and on.
  EXPECT_DOUBLE_EQ(f->getAbove(), 1);
  EXPECT_FALSE(f->supportsVertical());
  EXPECT_FALSE(f->hasCharacter(65));
  s = stream(Bytes{1, 2, 3});
  EXPECT_EQ(f->load(s.get()), OdFont::kLoadFailed);
  // A failed load does not bring back the previous font: the object ends up empty, with the error
  // text set.
  EXPECT_EQ(f->entryCount(), 0u);
  EXPECT_FALSE(f->loadError().isEmpty());
}
