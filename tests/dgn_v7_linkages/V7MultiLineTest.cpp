/*
 * Builds multiline elements field by field, writes them to a temporary V7 file and checks what the
 * library's reader makes of them. MultiLineFixture::add lays out the words, V7FileBuilder puts
 * them into a file, and ReadFile reads that file and owns the records, so a CIsffMultiLine taken
 * from it is valid only while the ReadFile lives. The tests cover the fixed part, the breaks, the
 * sub-linkages, counts that do not fit, the linkage area, the setters, and writing an element back
 * to the same words.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "V7LinkageTestKit.h"
#include "v7io/IsffLibrary.h"
#include "v7io/multilines/IsffMultiLine.h"

using namespace v7link;

namespace
{
// A point takes eight words in the file, in another order than here: x, y and z as native
// integers, then the flags, then the two break bytes in one word.
struct MlPoint
{
  std::int32_t x, y;
  // The low two bits are the kind of the point; kind 1 is an associated point, whose x, y and z do
  // not hold coordinates.
  std::uint16_t flags;
  std::uint8_t breaks;
  // The place of the point's first break in the break list of the element. The reader uses it to
  // order the points, not to look a break up.
  std::uint8_t firstBreak;
  // The third native value (for an associated point: the denominator and
  // the kind byte).
  std::int32_t z = 0;
};

// Six words in the file. The reader hands out mask as value1 and offset as value3.
struct MlBreak
{
  std::uint16_t mask, flags;
  std::int32_t offset, length;
};

// A 2D multiline element: its fixed fields, profiles, points, breaks, then
// the words of its sub-linkages and, when given, an attribute area.
struct MultiLineFixture
{
  double real1 = 90.0, real2 = 45.0;
  // The number of sub-linkages the element states. It is not derived from subWords, so a test has
  // to keep the two in step or set them apart on purpose.
  std::uint8_t subLinkages = 0;
  std::uint8_t fillColor = 0;
  std::uint16_t flags = 0;
  std::uint32_t caps[3] = {0, 0, 0};
  std::int32_t assocId = 0;
  // Offset first, then symbology, as in the file; getProfile and setProfile take them the other
  // way round.
  std::vector<std::pair<std::int32_t, std::uint32_t>> profiles;
  std::vector<MlPoint> points;
  std::vector<MlBreak> breaks;
  Words subWords;
  Words linkages;
  // More profiles than the element holds, to build one that lies.
  int extraProfiles = 0;
  // The linkage area's index and properties as the element states them
  // (-1: from whether it has linkages).
  int attrIndex = -1;
  int properties = -1;

  // Appends the element to the file. The fixed part takes 36 words from word 18 on; each profile
  // adds 4 words, each point 8 and each break 6, followed by the sub-linkages and the linkage
  // area.
  void add(v7test::V7FileBuilder& file) const
  {
    Words w;
    auto put = [&w](const Words& x) { w.insert(w.end(), x.begin(), x.end()); };
    put(v7test::dfloatWords(real1));
    put(v7test::dfloatWords(real2));
    // The count is one byte in the element, so profiles and extraProfiles together must stay
    // within 255.
    const std::uint8_t p = static_cast<std::uint8_t>(profiles.size() + extraProfiles);
    const std::uint8_t n = static_cast<std::uint8_t>(points.size());
    w.push_back(0x0201);                                              // bytes 52-53
    w.push_back(static_cast<std::uint16_t>(0x03 | (p << 8)));         // byte 54, p
    w.push_back(static_cast<std::uint16_t>(n | (subLinkages << 8)));  // n, s
    w.push_back(static_cast<std::uint16_t>(breaks.size() | (fillColor << 8)));
    w.push_back(flags);
    // Counting values, so that a read shifted by a word shows up: the five words are 10 to 14, the
    // eight further down 20 to 27.
    for (int i = 0; i < 5; ++i)
      w.push_back(static_cast<std::uint16_t>(10 + i));
    for (std::uint32_t c : caps)
      put(nativeWords(static_cast<std::int32_t>(c)));
    for (int i = 0; i < 8; ++i)
      w.push_back(static_cast<std::uint16_t>(20 + i));
    // This integer is in the high-word-first order of the file, while the association id after it
    // is native, low word first.
    put(v7test::int32Words(-5));
    put(nativeWords(assocId));
    for (const auto& pr : profiles)
    {
      put(nativeWords(pr.first));
      put(nativeWords(static_cast<std::int32_t>(pr.second)));
    }
    for (const MlPoint& pt : points)
    {
      put(nativeWords(pt.x));
      put(nativeWords(pt.y));
      put(nativeWords(pt.z));
      w.push_back(pt.flags);
      w.push_back(static_cast<std::uint16_t>(pt.breaks | (pt.firstBreak << 8)));
    }
    for (const MlBreak& b : breaks)
    {
      w.push_back(b.mask);
      w.push_back(b.flags);
      put(nativeWords(b.offset));
      put(nativeWords(b.length));
    }
    put(subWords);
    // Words 14-17, then w from word 18: the area starts after all of it.
    const std::uint16_t index =
      static_cast<std::uint16_t>(attrIndex >= 0 ? attrIndex : linkages.empty() ? 0 : 2 + w.size());
    // Bit 11 (0x0800) announces the linkage area. By default it is set together with the index,
    // and each can be overridden by itself.
    const std::uint16_t props = static_cast<std::uint16_t>(properties >= 0 ? properties : linkages.empty() ? 0 : 0x0800);
    auto e = file.element(36, 3);
    e.range(0, 0, 0, 1000, 1000, 0).display(0, index, props, 0x0102);
    e.words(w).words(linkages).done();
  }
};

// Reads a fixture file; the records are freed with the reader.
struct ReadFile
{
  CIsffRecordsList* list = nullptr;
  std::string path;
  explicit ReadFile(const v7test::V7FileBuilder& file, const std::string& name)
    : path(file.write(v7test::tempPath(name)))
  {
    // May give a null list; multiline() then returns null, and so do tests that ask for an
    // element.
    list = odIsffLibrary().readFile(OdString(path.c_str()));
  }
  ~ReadFile()
  {
    if (list)
      odIsffLibrary().freeRecords(list);
    std::remove(path.c_str());
  }
  // Finds the nth multiline among the top-level records. Records of other classes, and elements
  // the reader dropped, do not count towards nth.
  CIsffMultiLine* multiline(OdUInt32 nth = 0) const
  {
    for (OdUInt32 i = 0; list && i < list->getCount(); ++i)
      if (CIsffMultiLine* m = dynamic_cast<CIsffMultiLine*>(list->getAt(i)))
        if (nth-- == 0)
          return m;
    return nullptr;
  }
};
} // namespace

TEST(V7MultiLine, FixedPartProfilesAndPoints)
{
  v7test::V7FileBuilder file(false);
  MultiLineFixture f;
  // Bit 0 is flag 0 and bit 1 turns the fill on.
  f.flags = 0x0003;
  f.fillColor = 7;
  f.caps[0] = 0x00010203;
  f.caps[2] = 0x81000000;
  f.assocId = 42;
  f.profiles = {{-500, 0x0A010000}, {500, 0x0B020000}};
  f.points = {{100, 200, 0, 0, 0}, {300, 400, 0, 0, 0}};
  f.add(file);
  ReadFile read(file, "ml_fixed.dgn");
  CIsffMultiLine* ml = read.multiline();
  ASSERT_NE(nullptr, ml);
  EXPECT_DOUBLE_EQ(90.0, ml->getReal1());
  EXPECT_DOUBLE_EQ(45.0, ml->getReal2());
  EXPECT_TRUE(ml->getFlag0());
  EXPECT_TRUE(ml->isFilled());
  EXPECT_EQ(7u, ml->getFillColor());
  OdUInt32 cap = 0;
  ml->getCap1Symbology(cap);
  EXPECT_EQ(0x00010203u, cap);
  ml->getCap3Symbology(cap);
  EXPECT_EQ(0x81000000u, cap);
  OdUInt32 id = 0;
  EXPECT_TRUE(ml->getAssocId(id));
  EXPECT_EQ(42u, id);
  EXPECT_EQ(-5, ml->getInt32Value());
  EXPECT_EQ(12, ml->fiveWords()[2]);
  EXPECT_EQ(27, ml->eightWords()[7]);
  ASSERT_EQ(2u, ml->getNumProfiles());
  OdUInt32 symbology = 0;
  double offset = 0;
  ml->getProfile(1, symbology, offset);
  EXPECT_EQ(0x0B020000u, symbology);
  EXPECT_DOUBLE_EQ(500.0, offset);
  ASSERT_EQ(2u, ml->getNumPoints());
  // Starts as 9 so that the 0 below proves getPoint sets it.
  OdUInt32 kind = 9;
  const IsffMultiLinePoint& p = ml->getPoint(1, kind);
  EXPECT_EQ(0u, kind);
  EXPECT_DOUBLE_EQ(300.0, p.point.x);
  EXPECT_DOUBLE_EQ(400.0, p.point.y);
  EXPECT_EQ(0u, ml->getNumPatterns());
  EXPECT_EQ(nullptr, ml->getLineStyle(0));
}

TEST(V7MultiLine, BreaksAreReadInTheOrderOfTheFirstBreakIndexes)
{
  v7test::V7FileBuilder file(false);
  MultiLineFixture f;
  f.profiles = {{0, 0}};
  // First-break indexes 2, 0, 1: the file holds the second point's break
  // first, then the third's, then the first's.
  f.points = {{0, 0, 0, 1, 2}, {10, 0, 0, 2, 0}, {20, 0, 0, 1, 1}};
  f.breaks = {{1, 0x8000, 11, 12}, {2, 0, 21, 22}, {3, 0x4000, 31, 32}, {4, 0, 41, 42}};
  f.add(file);
  ReadFile read(file, "ml_breaks.dgn");
  CIsffMultiLine* ml = read.multiline();
  ASSERT_NE(nullptr, ml);
  struct Expect
  {
    OdUInt32 point, index;
    OdInt16 mask;
    double offset;
  };
  // Taken by first-break index, point 1 (index 0) gets list entries 0 and 1, point 2 (index 1)
  // gets entry 2 and point 0 (index 2) gets entry 3. Each point goes on where the one before it
  // stopped: point 2 states index 1, yet its break is the one with offset 31.
  const Expect expects[] = {{1, 0, 1, 11}, {1, 1, 2, 21}, {2, 0, 3, 31}, {0, 0, 4, 41}};
  for (const Expect& e : expects)
  {
    const IsffMultiLineBreak& b = ml->getBreak(e.point, e.index);
    EXPECT_EQ(e.mask, b.value1) << e.point << "/" << e.index;
    EXPECT_DOUBLE_EQ(e.offset, b.value3) << e.point << "/" << e.index;
  }
  EXPECT_EQ(2u, ml->getNumBreaks(1));
  // Asking a missing point for its count gives 0, whereas asking for a break that is not there
  // throws.
  EXPECT_EQ(0u, ml->getNumBreaks(7));
  EXPECT_THROW(ml->getBreak(0, 1), OdError);
  EXPECT_THROW(ml->getBreak(5, 0), OdError);
}

TEST(V7MultiLine, SubLinkagesGivePatternsAndLineStyles)
{
  v7test::V7FileBuilder file(false);
  MultiLineFixture f;
  f.profiles = {{0, 0}, {100, 0}};
  f.points = {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}};
  // Has to match the four sub-linkages below. The low byte of each header is its length in words,
  // the header included, unlike L of a user linkage, which is one less; the high byte is the kind.
  f.subLinkages = 4;
  f.subWords = join({// kind 1: a pattern of the lines 1 and 2 with its first spacing
                     {static_cast<std::uint16_t>(8 | (0x01 << 8)), 0x0201, 0x0001, 0}, v7test::dfloatWords(2.5),
                     // kind 2, mask 0x0005 on two profiles: profile 0 only
                     {static_cast<std::uint16_t>(4 | (0x02 << 8)), 0x0005}, v7test::offsetInt32Words(12),
                     // kind 3: the scale of profile 0's style
                     {static_cast<std::uint16_t>(8 | (0x03 << 8)), 0x0001}, v7test::offsetInt32Words(0x00010000),
                     v7test::dfloatWords(3.0),
                     // kind 4: the third cap's style
                     {static_cast<std::uint16_t>(4 | (0x04 << 8)), 0x0008}, v7test::offsetInt32Words(9)});
  f.add(file);
  ReadFile read(file, "ml_sub.dgn");
  CIsffMultiLine* ml = read.multiline();
  ASSERT_NE(nullptr, ml);
  ASSERT_EQ(1u, ml->getNumPatterns());
  I_dgPatternAttrib* pattern = ml->getPattern(0);
  EXPECT_EQ(0x0001, pattern->getModifiers());
  EXPECT_DOUBLE_EQ(2.5, pattern->getSpacing1());
  // The two line numbers swap bytes on the way in: 0x0201 in the file has the first line in its
  // low byte, here it is in the high byte.
  EXPECT_EQ(0x0102, pattern->getMultilineIndices());
  ASSERT_NE(nullptr, ml->getLineStyle(0));
  EXPECT_EQ(12u, ml->getLineStyle(0)->getStyleNumber());
  EXPECT_DOUBLE_EQ(3.0, ml->getLineStyle(0)->getScale());
  // File flag bit 16 has become style bit 0, the bit of the scale. Kind 3 completes the style that
  // kind 2 made for profile 0.
  EXPECT_EQ(0x1u, ml->getLineStyle(0)->getStyleFlags() & 0x1u);
  EXPECT_EQ(nullptr, ml->getLineStyle(1));
  // Bit 2 of the mask 0x0005 names a third profile, which the element does not have, so no style
  // is made for it.
  EXPECT_EQ(nullptr, ml->getLineStyle(2));
  // Cap styles share the slots of the profile styles but lie at their end: the third cap has slot
  // 18.
  ASSERT_NE(nullptr, ml->getLineStyle(18));
  EXPECT_EQ(9u, ml->getLineStyle(18)->getStyleNumber());
  EXPECT_THROW(ml->getPattern(1), OdError);
}

TEST(V7MultiLine, SubLinkagesAreReadOnlyWhenTheElementHoldsMore)
{
  // s says 1 but nothing follows the lists: none is read.
  v7test::V7FileBuilder file(false);
  MultiLineFixture f;
  f.profiles = {{0, 0}};
  f.points = {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}};
  f.subLinkages = 1;
  f.add(file);
  // A sub-linkage of length 0 ends them; one past the element too.
  MultiLineFixture g = f;
  g.subLinkages = 2;
  // The low byte of the header is 0, so reading stops here although s promises two.
  g.subWords = {static_cast<std::uint16_t>(0 | (0x02 << 8)), 0x0001, 0, 0};
  g.add(file);
  MultiLineFixture h = f;
  // The header states 40 words where four are left. s is still 1, copied from f.
  h.subWords = {static_cast<std::uint16_t>(40 | (0x02 << 8)), 0x0001, 0, 0};
  h.add(file);
  ReadFile read(file, "ml_nosub.dgn");
  for (OdUInt32 i = 0; i < 3; ++i)
  {
    CIsffMultiLine* ml = read.multiline(i);
    // Bad sub-linkages do not cost the element: it is read without them, while a profile count
    // that does not fit drops it, as the next test shows.
    ASSERT_NE(nullptr, ml) << i;
    EXPECT_EQ(nullptr, ml->getLineStyle(0)) << i;
    EXPECT_EQ(0u, ml->getNumPatterns()) << i;
  }
}

TEST(V7MultiLine, CountsBeyondTheElementDropIt)
{
  v7test::V7FileBuilder file(false);
  MultiLineFixture f;
  f.profiles = {{0, 0}};
  f.points = {{0, 0, 0, 0, 0}};
  // The element now claims 201 profiles, 804 words, and holds one.
  f.extraProfiles = 200;
  f.add(file);
  MultiLineFixture ok;
  ok.points = {{5, 6, 0, 0, 0}};
  ok.add(file);
  ReadFile read(file, "ml_counts.dgn");
  ASSERT_NE(nullptr, read.list);
  // Just the bad element is dropped. The reader finds the next one by the element's own length, so
  // the second multiline becomes number 0.
  EXPECT_EQ(1u, read.list->droppedElements());
  CIsffMultiLine* ml = read.multiline();
  ASSERT_NE(nullptr, ml);
  EXPECT_EQ(1u, ml->getNumPoints());
  EXPECT_EQ(nullptr, read.multiline(1));
}

TEST(V7MultiLine, VertexLinkageMovesThePoints)
{
  v7test::V7FileBuilder file(false);
  MultiLineFixture f;
  f.profiles = {{0, 0}};
  // Point 3 is of kind 2: it moves by delta 3 less delta 0.
  f.points = {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, {20, 0, 0, 0, 0}, {30, 0, 2, 0, 0}};
  // Eight values over four points are pairs: (100, 200), (0, 0), (0, 0), (32767, 500). A delta
  // counts in parts of 32767, so 32767 is one whole unit.
  f.linkages = userLinkage(0x51A9, {8, 0, 100, 200, 0, 0, 0, 0, 32767, 500}, 12);
  f.add(file);
  ReadFile read(file, "ml_vertex.dgn");
  CIsffMultiLine* ml = read.multiline();
  ASSERT_NE(nullptr, ml);
  OdUInt32 kind = 0;
  const IsffMultiLinePoint& p0 = ml->getPoint(0, kind);
  // A point of kind 0 moves by its own delta: 0 + 100 / 32767.
  EXPECT_DOUBLE_EQ(100.0 / 32767.0, p0.point.x);
  EXPECT_DOUBLE_EQ(200.0 / 32767.0, p0.point.y);
  const IsffMultiLinePoint& p3 = ml->getPoint(3, kind);
  EXPECT_EQ(2u, kind);
  // 30 + (32767 - 100) / 32767 is about 30.997. With its own delta alone the point would be at 31.
  EXPECT_DOUBLE_EQ(30.0 + (32767.0 - 100.0) / 32767.0, p3.point.x);
  EXPECT_DOUBLE_EQ((500.0 - 200.0) / 32767.0, p3.point.y);
}

TEST(V7MultiLine, InterfaceSettersAndTheirBounds)
{
  CIsffMultiLine ml;
  ml.setFillColorValue(5);
  EXPECT_TRUE(ml.isFilled());
  EXPECT_EQ(5u, ml.getFillColor());
  // A negative value turns the fill off. getFillColor then gives 0xFFFFFFFF for no fill, while the
  // stored byte, the one with a place in the file, is 0.
  ml.setFillColorValue(-1);
  EXPECT_FALSE(ml.isFilled());
  EXPECT_EQ(0xFFFFFFFFu, ml.getFillColor());
  EXPECT_EQ(0, ml.getStoredFillColor());

  ml.setNumProfiles(2);
  ml.setProfile(1, 0x77u, 2.5);
  OdUInt32 s = 0;
  double o = 0;
  ml.getProfile(1, s, o);
  EXPECT_EQ(0x77u, s);
  EXPECT_THROW(ml.setProfile(2, 0u, 0.0), OdError);
  ml.setNumPoints(1);
  IsffAssocPoint point;
  point.x = 4.0;
  IsffMultiLinePoint& set = ml.setPoint(0, point, 3);
  // The kind goes into the low two bits of the flags.
  EXPECT_EQ(3, set.flags & 3);
  EXPECT_THROW(ml.setPoint(1, point, 0), OdError);
  // The breaks belong to a point, so the point has to exist first; here there is just point 0.
  EXPECT_THROW(ml.setNumBreaks(1, 2), OdError);
  ml.setNumBreaks(0, 2);
  EXPECT_EQ(2u, ml.getNumBreaks(0));
  ml.setNumPatterns(0x102); // the low 8 bits
  EXPECT_EQ(2u, ml.getNumPatterns());
  // New patterns exist at once and carry the pattern linkage id, ready to be filled in.
  EXPECT_EQ(0x7D28, static_cast<CPatternAttrib*>(ml.getPattern(1))->getId());
  EXPECT_EQ(nullptr, ml.getLineStyle(4));
  // Slot 4 lies beyond the two profiles: the slots do not depend on the profile count. Reading an
  // empty slot gives null, and this call creates the style with scale 1.
  I_dgCustStyleAttrib* style = ml.getOrCreateLineStyle(4);
  ASSERT_NE(nullptr, style);
  EXPECT_DOUBLE_EQ(1.0, style->getScale());
  EXPECT_EQ(style, ml.getLineStyle(4));
  // Slot 18 is the last one. Past it reading still gives null, but creating throws.
  EXPECT_EQ(nullptr, ml.getLineStyle(19));
  EXPECT_THROW(ml.getOrCreateLineStyle(19), OdError);
}

TEST(V7MultiLine, TheLinkageAreaIsReadOnlyWhereTheHeaderPlacesIt)
{
  struct Case
  {
    const char* name;
    int attrIndex;
    int properties;
    std::size_t linkages;
  };
  // With one point and no profiles the body is 36 + 8 = 44 words, so the default index is 46. The
  // index 200 points far behind the element.
  const Case cases[] = {
    {"index and bit 11", -1, -1, 1},
    {"bit 11 without an index", 0, 0x0800, 0},
    {"an index without bit 11", -1, 0, 0},
    {"an index at the element's end", 200, 0x0800, 0},
  };
  v7test::V7FileBuilder file(false);
  for (const Case& c : cases)
  {
    MultiLineFixture f;
    f.points = {{0, 0, 0, 0, 0}};
    f.linkages = userLinkage(0x1234, {1, 2});
    f.attrIndex = c.attrIndex;
    f.properties = c.properties;
    f.add(file);
  }
  ReadFile read(file, "ml_area.dgn");
  for (OdUInt32 i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
  {
    // The elements were added in the order of the cases, and none is dropped for a bad index, so i
    // picks the matching one.
    CIsffMultiLine* ml = read.multiline(i);
    ASSERT_NE(nullptr, ml) << cases[i].name;
    EXPECT_EQ(cases[i].linkages, ml->getAttributes().size()) << cases[i].name;
    EXPECT_EQ(cases[i].linkages == 0, ml->rawLinkageBytes().isEmpty()) << cases[i].name;
  }
}

TEST(V7MultiLine, WrittenBackAsRead)
{
  v7test::V7FileBuilder file(false);
  MultiLineFixture f;
  f.flags = 0x0002;
  f.fillColor = 9;
  f.caps[2] = 0x00810000; // the third cap has a custom style
  f.assocId = 5;
  f.profiles = {{-250, 0x00810000}, {250, 0x0300}};
  // The last point follows vertex 2 of element 77 at 3/4 (a linear
  // association).
  f.points = {{0, 0, 0, 1, 0}, {100, 50, 0, 2, 1}, {200, 0, 0, 0, 3}, {77, (3 << 16) | 2, 1, 0, 3, 4 | 0x01000000}};
  // The first-break indexes of the points, 0, 1, 3 and 3, are the running sums of the break counts
  // 1, 2, 0 and 0. The comparison below needs this, as it includes those bytes.
  f.breaks = {{1, 0x8000, 10, 20}, {2, 0, 30, 40}, {3, 0x4000, 50, 60}};
  // The sub-linkages stand in the order the writer produces: pattern, cap style, profile style,
  // then the flags and scale of that style. Reading does not need this order, but the word
  // comparison does.
  f.subLinkages = 4;
  f.subWords = join({{static_cast<std::uint16_t>(8 | (0x01 << 8)), 0x0100, 0x0001, 0}, v7test::dfloatWords(2.5),
                     {static_cast<std::uint16_t>(4 | (0x04 << 8)), 0x0008}, v7test::offsetInt32Words(9),
                     {static_cast<std::uint16_t>(4 | (0x02 << 8)), 0x0001}, v7test::offsetInt32Words(12),
                     {static_cast<std::uint16_t>(8 | (0x03 << 8)), 0x0001}, v7test::offsetInt32Words(0x00010000),
                     v7test::dfloatWords(3.0)});
  f.linkages = userLinkage(0x1234, {1, 2});
  f.add(file);
  const std::vector<std::uint16_t>& all = file.allWords();
  ReadFile read(file, "ml_write.dgn");
  CIsffMultiLine* ml = read.multiline();
  ASSERT_NE(nullptr, ml);
  // Checked before writing, because writeMultiLine clears this bit in the object it is given.
  ASSERT_EQ(0x0800, ml->getProperties() & 0x0800);
  OdUInt32 kind = 0;
  const IsffMultiLinePoint& associated = ml->getPoint(3, kind);
  EXPECT_EQ(1u, kind);
  // For an associated point x is the element id 77, the low word of y the vertex 2 and its high
  // word the numerator 3; z holds the denominator 4 and, in its top byte, the kind of association.
  EXPECT_EQ(77u, associated.point.associationId);
  EXPECT_EQ(2, associated.point.linearVertex);
  EXPECT_EQ(4, associated.point.linearDenominator);
  IsffLinkageWriter out(false, 1.0);
  writeMultiLine(out, *ml);
  // The element's words from 18 up to its linkage area.
  const std::size_t start = v7test::V7FileBuilder::kHeaderWords + 2 + 18;
  // Joins the bytes to words, low byte first, to match the words of the builder.
  const Words written = [&] {
    Words w;
    for (std::size_t i = 0; i + 1 < out.bytes().size(); i += 2)
      w.push_back(static_cast<std::uint16_t>(out.bytes()[i] | (out.bytes()[i + 1] << 8)));
    return w;
  }();
  const std::size_t areaWords = f.linkages.size();
  // The element is the last one in the file and its linkage area ends it, so what is left between
  // start and that area is the body: 36 + 8 + 32 + 18 + 24 = 118 words.
  const std::size_t bodyWords = all.size() - start - areaWords;
  ASSERT_EQ(bodyWords, written.size());
  for (std::size_t i = 0; i < bodyWords; ++i)
    EXPECT_EQ(all[start + i], written[i]) << "word " << 18 + i;
  // Written without element linkages.
  EXPECT_EQ(0, ml->getProperties() & 0x0800);
}
