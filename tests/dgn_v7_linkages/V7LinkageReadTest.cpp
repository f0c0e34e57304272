/*
 * Feeds linkage areas built word by word to the reader through Split, checks the objects that come
 * out, and in many cases writes the list back with written() to compare words. A header word holds
 * the length byte L in its low half; bit 12 marks a user linkage of L + 1 words, and without that
 * bit the linkage is a database linkage of four words. The tests go from the split itself to the
 * content of single kinds, then to the list operations and the D-float writer. Pointers taken from
 * a Split belong to its list and end with it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "V7LinkageTestKit.h"
#include "v7io/IsffRadix50.h"
#include "v7io/linkages/IsffTextAttrib.h"

using namespace v7link;

namespace
{
// As the drawings hold it: the words 0x0802 and 0x0001, then the colour.
const Words kFill = userLinkage(0x0041, {0x0802, 0x0001, 0x005A}, 8);
// The id goes in low word first, 0x0304 and then 0x0102. With the header and the linkage id that
// makes four words, so L is 3.
const Words kAssoc = userLinkage(0x7D2F, nativeWords(0x01020304));
// Bit 12 of 0x8000 is clear, which makes this a database linkage. Its length byte is 0 and plays
// no part in finding its end.
const Words kDatabase = {0x8000, 7, 0x1234, 0x0A05};
} // namespace

TEST(V7LinkageSplit, FillOfEightWordsKeepsTheLowByteOfItsFifthWord)
{
  Words area = kFill;
  // The high byte 0x12 is noise beside the colour: 0x125A must still read as 0x5A, colour 90.
  area[4] = 0x125A;
  Split s(area);
  ASSERT_EQ(1u, s.size());
  CFillAttrib* fill = s.at<CFillAttrib>(0);
  ASSERT_NE(nullptr, fill);
  EXPECT_EQ(0x5A, fill->getFillColor());
  // The length byte covers the padding too: eight words less one.
  EXPECT_EQ(7, fill->getLengthByte());
  EXPECT_EQ(1, fill->getUserFlag());
  // After this set the colour word is written as 0x005A, so the 0x12 put in above does not come
  // back.
  fill->setFillColor(0x5A);
  // Written back as eight words again.
  EXPECT_EQ(kFill, written(s.list));
}

TEST(V7LinkageSplit, EachKindGetsItsClassAndLength)
{
  struct Case
  {
    const char* name;
    Words area;
    bool unknown;
    bool database;
    OdUInt32 length;
  };
  const Case cases[] = {
    {"unknown id, L = 3", userLinkage(0x1234, {0xAABB, 0xCCDD}), true, false, 4},
    {"association", kAssoc, false, false, 4},
    {"database", kDatabase, false, true, 4},
    {"fill", kFill, false, false, 5},
  };
  for (const Case& c : cases)
  {
    Split s(c.area);
    ASSERT_EQ(1u, s.size()) << c.name;
    // Room for the one linkage only: a large file's records are all held
    // at once.
    EXPECT_EQ(1u, s.list.physicalLength()) << c.name;
    EXPECT_EQ(c.unknown, s.list[0]->isUnknown()) << c.name;
    EXPECT_EQ(c.database, s.list[0]->isDatabaseLinkage()) << c.name;
    // getLength counts the header and the content but no padding: the fill takes eight words in
    // the area, yet gives 2 + 3 = 5.
    EXPECT_EQ(c.length, s.list[0]->getLength()) << c.name;
    // Every kind is written back as it was read.
    EXPECT_EQ(c.area, written(s.list)) << c.name;
  }
  // An unknown linkage keeps its content as raw bytes, the low byte of each word first: 0xAABB,
  // 0xCCDD become BB AA DD CC.
  Split unknown(userLinkage(0x1234, {0xAABB, 0xCCDD}));
  const OdBinaryData& bytes = unknown.at<CUnknownAttrib>(0)->getBytes();
  ASSERT_EQ(4u, bytes.size());
  EXPECT_EQ(0xBB, bytes[0]);
  EXPECT_EQ(0xCC, bytes[3]);
  Split assoc(kAssoc);
  EXPECT_EQ(0x01020304u, assoc.at<CAssocAttrib>(0)->getAssocId());
  Split db(kDatabase);
  EXPECT_EQ(7, db.at<CDMRSAttrib>(0)->getWord1());
  EXPECT_EQ(0x1234, db.at<CDMRSAttrib>(0)->getWord2());
  EXPECT_EQ(0x0A05, db.at<CDMRSAttrib>(0)->getWord3());
}

TEST(V7LinkageSplit, WhereTheSplitStopsAndGoesOn)
{
  struct Case
  {
    const char* name;
    Words area;
    std::size_t count;
  };
  // In the second case 0x1020 states L = 32, which is 33 words where four are left. In the last
  // case the style number takes two words and leaves one, too few for the two words of the flags.
  const Case cases[] = {
    // Zero padding (or garbage) after a linkage: nothing after it counts.
    {"user linkage of length 0 ends the area", join({kFill, {0x1000, 0x0041}, kAssoc}), 1},
    {"a linkage past the end ends the split", join({kFill, {0x1020, 0x1234, 1, 2}}), 1},
    {"fewer than four bytes left", join({kFill, {0x1003}}), 1},
    {"a database linkage is four words whatever L says", join({{0x0007, 5, 6, 7}, kAssoc}), 2},
    {"a database linkage with length byte 0", join({{0x0000, 5, 6, 7}, kAssoc}), 2},
    // A linkage whose content outgrows its own length is left out, the
    // next one is read where that length says.
    {"fill content longer than its length", join({userLinkage(0x0041, {0x0001}), kAssoc}), 1},
    {"vertex values beyond the length", join({userLinkage(0x51A9, {100, 0, 1, 2}), kAssoc}), 1},
    {"custom style values beyond the length", join({userLinkage(0x79F9, v7test::offsetInt32Words(5), 5), kAssoc}),
     1},
  };
  for (const Case& c : cases)
  {
    Split s(c.area);
    EXPECT_EQ(c.count, s.size()) << c.name;
  }
  // The count of 1 does not tell which linkage survived. The class does: it is the one behind the
  // fill that was left out.
  Split dropped(join({userLinkage(0x0041, {0x0001}), kAssoc}));
  ASSERT_EQ(1u, dropped.size());
  EXPECT_NE(nullptr, dropped.at<CAssocAttrib>(0));
}

// The values are a flat run with no mark for pairs or triplets. makePoints settles it from the
// number of points the element has: six values over two points are triplets, over three points
// pairs.
TEST(V7LinkageSplit, VertexLinkageFormsPairsOrTriplets)
{
  // Twelve words: the length a writer rounds a vertex linkage of six values to.
  const Words six = userLinkage(0x51A9, {6, 0x4444, 1, 2, 3, 4, 5, 6}, 12);
  {
    Split s(six);
    CVertexAttrib* v = s.at<CVertexAttrib>(0);
    ASSERT_NE(nullptr, v);
    EXPECT_EQ(0x4444, v->getKeptWord());
    ASSERT_EQ(6u, v->values().size());
    // Forms (1, 2, 3) and (4, 5, 6).
    v->makePoints(2);
    ASSERT_EQ(2, v->getNumPoints());
    EXPECT_EQ(1, v->getTripletFlag());
    EXPECT_EQ(4, v->points()[1].x);
    EXPECT_EQ(6, v->points()[1].z);
    // A second call forms the points anew from the same values: (1, 2), (3, 4), (5, 6), with z =
    // 0.
    v->makePoints(3);
    ASSERT_EQ(3, v->getNumPoints());
    EXPECT_EQ(0, v->getTripletFlag());
    EXPECT_EQ(5, v->points()[2].x);
    EXPECT_EQ(6, v->points()[2].y);
    EXPECT_EQ(0, v->points()[2].z);
    // Neither count fits: the file's dimension decides (2D: pairs).
    v->makePoints(7);
    EXPECT_EQ(3, v->getNumPoints());
    // Written as the formed points of a 2D file.
    const Words w = written(s.list);
    EXPECT_EQ(six, w);
  }
  // The count is a signed word: 0xFFFD is read as -3. The linkage stays in the list, but without
  // values.
  Split negative(userLinkage(0x51A9, {static_cast<std::uint16_t>(-3), 0}));
  ASSERT_NE(nullptr, negative.at<CVertexAttrib>(0));
  EXPECT_EQ(0u, negative.at<CVertexAttrib>(0)->values().size());
  // No makePoints call here: the split has already formed points by the dimension of the area,
  // which in 3D means triplets.
  Split threeD(six, true);
  EXPECT_EQ(1, threeD.at<CVertexAttrib>(0)->getTripletFlag());
}

TEST(V7LinkageSplit, CustomStyleFlagsAndValues)
{
  // File bits 16 (scale, a D-float) and 0 (first integer value).
  const Words area = userLinkage(0x79F9, join({v7test::offsetInt32Words(0x0F000005), v7test::offsetInt32Words(0x00010001),
                                               v7test::dfloatWords(2.5), v7test::int32Words(300)}));
  // The divisor applies to the integer value, 300 / 100 = 3.0, but not to the scale, which stays
  // 2.5.
  Split s(area, false, 100.0);
  CCustStyleAttrib* style = s.at<CCustStyleAttrib>(0);
  ASSERT_NE(nullptr, style);
  EXPECT_EQ(0x0F000005u, style->getStyleNumber());
  // This value looks the same in both forms, because file bit 16 becomes style bit 0 and file bit
  // 0 becomes style bit 16. The table test below is what tells the two layouts apart.
  EXPECT_EQ(0x00010001u, style->getStyleFlags());
  EXPECT_DOUBLE_EQ(2.5, style->getScale());
  EXPECT_DOUBLE_EQ(3.0, style->getIntegerValue(0));
  EXPECT_DOUBLE_EQ(0.0, style->getStartWidth());
  // Two words each for header and id, style number, flags and integer value, and four for the
  // D-float.
  EXPECT_EQ(12u, style->getLength());
  // The writer's scale has to equal the reader's divisor, or 3.0 would not become 300 again.
  EXPECT_EQ(area, written(s.list, false, 100.0));

  // The area may end after the style number. The flags are then 0 and the scale falls back to 1,
  // not 0.
  Split plain(userLinkage(0x79F9, v7test::offsetInt32Words(7)));
  style = plain.at<CCustStyleAttrib>(0);
  ASSERT_NE(nullptr, style);
  EXPECT_EQ(0u, style->getStyleFlags());
  EXPECT_DOUBLE_EQ(1.0, style->getScale());
  EXPECT_EQ(7u, style->getStyleNumber());
  EXPECT_EQ(4u, style->getLength());
}

// The two halves are not simply swapped: file bits 16 and 19 move down by 16, but file bit 3 goes
// to style bit 17 and file bit 4 to bit 18. File bits 1 and 24 have no style bit and vanish.
TEST(V7LinkageSplit, StyleFlagTableMapsEachFileBit)
{
  struct Case
  {
    OdUInt32 file;
    OdUInt32 style;
  };
  const Case cases[] = {
    {0x00010000u, 0x00000001u}, {0x00080000u, 0x00000008u}, {0x00100000u, 0x00000010u},
    {0x00200000u, 0x00000020u}, {0x00400000u, 0x00000040u}, {0x00800000u, 0x00000080u},
    {0x00000001u, 0x00010000u}, {0x00000008u, 0x00020000u}, {0x00000010u, 0x00040000u},
    {0x00000020u, 0x00080000u}, {0x00000040u, 0x00100000u}, {0x00004000u, 0x40000000u},
    {0x00008000u, 0x80000000u}, {0x00000002u, 0u}, {0x01000000u, 0u},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.style, isffStyleFlagsFromFile(c.file)) << std::hex << c.file;
    // A file bit that maps to nothing cannot be recovered, so the way back is checked just for the
    // others.
    if (c.style)
      EXPECT_EQ(c.file, isffFileFlagsFromStyle(c.style)) << std::hex << c.style;
  }
}

TEST(V7LinkageSplit, PatternValuesFollowTheirModifierBits)
{
  {
    // The modifier word says which values follow, so a value has no fixed place. Bit 0 brings the
    // first spacing and bit 2 the second; the angles have no bit set here and stay 0.
    Split s(userLinkage(0x7D28, join({{0x0005, 0}, v7test::dfloatWords(10.0), v7test::dfloatWords(20.0)})));
    CPatternAttrib* p = s.at<CPatternAttrib>(0);
    ASSERT_NE(nullptr, p);
    EXPECT_DOUBLE_EQ(10.0, p->getSpacing1());
    EXPECT_DOUBLE_EQ(20.0, p->getSpacing2());
    EXPECT_DOUBLE_EQ(0.0, p->getAngle1());
    EXPECT_DOUBLE_EQ(0.0, p->getAngle2());
    EXPECT_EQ(12u, p->getLength());
  }
  {
    // Three modifier bits are set, but the content is one value word, so the length is 2 + 2 + 1 =
    // 5. The three padding words are still written back.
    const Words area = userLinkage(0x7D28, {0x0380, 0, 0x0A1B}, 8);
    Split s(area);
    CPatternAttrib* p = s.at<CPatternAttrib>(0);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0x0A1B, p->getPatternSymbology());
    EXPECT_EQ(5u, p->getLength());
    EXPECT_EQ(area, written(s.list));
  }
  {
    // 2D: the four raw values in the 2x2 block, [2][2] = 0.
    const Words area = userLinkage(
      0x7D28, join({{0x0800, 0}, nativeWords(1073741824), nativeWords(0), nativeWords(0), nativeWords(-1073741824)}));
    // The raw integers are fractions of 2^31: 1073741824 is 2^30, hence 0.5.
    Split s(area);
    CPatternAttrib* p = s.at<CPatternAttrib>(0);
    ASSERT_NE(nullptr, p);
    EXPECT_NEAR(0.5, p->getRotation()[0][0], 1e-9);
    EXPECT_NEAR(-0.5, p->getRotation()[1][1], 1e-9);
    EXPECT_EQ(0.0, p->getRotation()[2][2]);
  }
  {
    // 3D: a quaternion of a quarter turn about z, and back again.
    const double h = std::sqrt(0.5) * 2147483647.0;
    const Words area = userLinkage(0x7D28, join({{0x0800, 0}, nativeWords(static_cast<std::int32_t>(h)), nativeWords(0),
                                                 nativeWords(0), nativeWords(static_cast<std::int32_t>(h))}));
    // In 3D the same modifier bit and the same four integers are taken as a quaternion instead of
    // a 2x2 block.
    Split s(area, true);
    CPatternAttrib* p = s.at<CPatternAttrib>(0);
    ASSERT_NE(nullptr, p);
    EXPECT_NEAR(0.0, p->getRotation()[0][0], 1e-9);
    EXPECT_NEAR(1.0, std::fabs(p->getRotation()[0][1]), 1e-9);
    EXPECT_NEAR(1.0, p->getRotation()[2][2], 1e-9);
    // The matrices are compared, not the words: rounding to integers can shift a last digit, and a
    // quaternion and its negative stand for the same turn.
    const Words back = written(s.list, true);
    Split again(back, true);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(p->getRotation()[i][j], again.at<CPatternAttrib>(0)->getRotation()[i][j], 1e-8);
  }
  {
    OdUInt32 name = 0;
    // encodeRadix50 returns 0 on success. One 32-bit value holds six characters, so DOT comes back
    // padded with three blanks.
    ASSERT_EQ(0u, encodeRadix50(OdString(L"DOT"), name));
    const Words area = userLinkage(
      0x7D28, join({{0x1060, 0}, v7test::int32Words(static_cast<std::int32_t>(name)), nativeWords(500), nativeWords(100),
                    nativeWords(-200), nativeWords(300)}),
      16);
    // The divisor 100 applies to the tolerance, 500 to 5.0, and to the offset, which has three
    // coordinates even in a 2D area.
    Split s(area, false, 100.0);
    CPatternAttrib* p = s.at<CPatternAttrib>(0);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(std::wstring(L"DOT   "), std::wstring(p->getCellName().c_str()));
    EXPECT_DOUBLE_EQ(5.0, p->getTolerance());
    EXPECT_EQ(OdGePoint3d(1.0, -2.0, 3.0), p->getOffset());
    EXPECT_EQ(area, written(s.list, false, 100.0));
    // Seven characters fit no Radix-50 value: the name stays.
    p->setCellName(OdString(L"TOOLONG"));
    EXPECT_EQ(std::wstring(L"DOT   "), std::wstring(p->getCellName().c_str()));
  }
}

TEST(V7LinkageSplit, TextOptionsGoToTheTextReader)
{
  Split s(userLinkage(0x80D4, join({{0x0001}, nativeWords(1000)}), 8), false, 10.0);
  CTextAttrib* text = s.at<CTextAttrib>(0);
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(1, text->flags);
  // 1000 / 10 * 0.006 = 0.6: the divisor is applied before the fixed factor.
  EXPECT_DOUBLE_EQ(1000 / 10.0 * 0.006, text->distance1);
}

// The set functions change the linkage that has the id or append one when there is none, so
// setting twice never gives two.
TEST(V7LinkageList, OperationsFindAndSetByIdOnUserLinkagesOnly)
{
  CBaseAttribArray list;
  CDMRSAttrib* db = addEmptyDatabaseLinkage(list);
  EXPECT_EQ(0, db->getFlags());
  EXPECT_EQ(0, db->getLengthByte());
  EXPECT_EQ(0, db->getUserFlag());
  // A database linkage whose entity number is 0x41 is no fill.
  db->setId(0x0041);
  EXPECT_EQ(nullptr, findLinkage(list, 0x0041));
  setFillLinkage(list, 9);
  ASSERT_EQ(2u, list.size());
  CFillAttrib* fill = dynamic_cast<CFillAttrib*>(findLinkage(list, 0x0041));
  ASSERT_NE(nullptr, fill);
  EXPECT_EQ(9, fill->getFillColor());
  EXPECT_EQ(7, fill->getLengthByte());
  setFillLinkage(list, 11);
  EXPECT_EQ(2u, list.size());
  // The pointer found before the second set sees the new colour: the object was changed in place,
  // not replaced.
  EXPECT_EQ(11, fill->getFillColor());
  setAssociationLinkage(list, 77);
  setAssociationLinkage(list, 78);
  ASSERT_EQ(3u, list.size());
  CAssocAttrib* assoc = dynamic_cast<CAssocAttrib*>(findLinkage(list, 0x7D2F));
  ASSERT_NE(nullptr, assoc);
  EXPECT_EQ(78u, assoc->getAssocId());
  EXPECT_EQ(3, assoc->getLengthByte());
  // Written: the empty database linkage, the fill of eight words, the
  // association with length byte 3 and no padding.
  const Words w = written(list);
  // The fill starts at word 4, behind the database linkage, and the association at word 4 + 8 =
  // 12.
  ASSERT_EQ(4u + 8u + 4u, w.size());
  EXPECT_EQ(0x1007, w[4]);
  EXPECT_EQ(0x1003, w[12]);
  // No Split owns this list, so it is freed by hand; db, fill and assoc must not be used after
  // this.
  freeLinkages(list);
  EXPECT_TRUE(list.isEmpty());
}

TEST(V7LinkageWrite, DFloatsAreWrittenInTheirFileForm)
{
  struct Case
  {
    double value;
    std::vector<OdUInt8> bytes;
  };
  // 1.0 is 0.5 * 2^1 in a D-float: the exponent 1 + 128 = 129 gives the first word 0x4080, stored
  // low byte first, and the sign is its top bit. A value as small as 1e-8 is written as a plain
  // zero.
  const Case cases[] = {
    {1e-8, {0, 0, 0, 0, 0, 0, 0, 0}},
    {1.0, {0x80, 0x40, 0, 0, 0, 0, 0, 0}},
    {-1.0, {0x80, 0xC0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases)
  {
    IsffLinkageWriter out(false);
    out.writeDFloat(c.value);
    EXPECT_EQ(c.bytes, out.bytes()) << c.value;
  }
  for (double v : {-2.5, 3.14159, 1e10, 12345.678})
  {
    IsffLinkageWriter out(false);
    out.writeDFloat(v);
    // The tolerance is relative to the value, since the values run from about 3 to 1e10.
    EXPECT_NEAR(v, CIsffInStream::decodeDFloat(out.bytes().data()), std::fabs(v) * 1e-15) << v;
  }
}
