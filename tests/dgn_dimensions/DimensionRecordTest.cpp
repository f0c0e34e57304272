// The dimension record read from and written to its stored bytes: fixed
// part, points, option blocks, texts; the element keeping it through load
// and save; the proxy cell check sum; the records of the drawings.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "dimensions/DgDimensionRecord.h"
#include "elements/DgElement.h"
#include "record/DgElementRecord.h"
#include "storage/DgFiler.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "elements/DgRecordFields.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionFamily.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
// Turns an option into the bytes its own writeData produces, so two options can be compared
// through their stored form. The stream position after the write is taken as the length, and the
// stream is rewound before reading because the write leaves it at the end. An option that writes
// nothing gives an empty vector, and getBytes is then skipped.
std::vector<OdUInt8> optionBytes(const OdDgDimOption* option)
{
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  OdDgFileFilerPtr filer = OdDgFileFiler::createObject(stream.get(), nullptr);
  option->writeData(filer.get());
  std::vector<OdUInt8> out(static_cast<std::size_t>(stream->tell()));
  stream->rewind();
  if (!out.empty())
    stream->getBytes(out.data(), out.size());
  return out;
}

// An option of a code with its values away from the new ones, so that it
// is written and a misread field shows.
OdDgDimOptionPtr filledOption(int code)
{
  // Codes that reach the default branch keep the values of a new option. The write-order test sets
  // each known code through this helper and expects all 16 to be written, so a code that is left
  // out of a new file when untouched needs a branch here that gives it content.
  OdDgDimOptionPtr option = OdDgDimOption::createObject(code);
  switch (code)
  {
  case OdDgDimOption::kTolerance:
    OdDgDimOptionTolerance::cast(option.get())->setValue(2, 0.125);
    break;
  case OdDgDimOption::kTerminators:
    OdDgDimOptionTerminators::cast(option.get())->setCellHandle(1, 0x1234);
    break;
  case OdDgDimOption::kPrefixSymbol:
  case OdDgDimOption::kSuffixSymbol:
    // The character depends on the code, 0x44 for code 3 and 0x45 for code 4, so a prefix read
    // back as a suffix would show in the byte comparison.
    OdDgDimOptionPrefixSuffixSymbol::cast(option.get())->setSymbolChar(0x41 + code);
    break;
  case OdDgDimOption::kProxyCell:
    // The origin has to be away from zero, since a proxy cell at the origin with nothing else set
    // is not written at all.
    OdDgDimOptionProxyCell::cast(option.get())->setOrigin(OdGePoint3d(1.0, 2.0, 3.0));
    break;
  case OdDgDimOption::kPrimaryAltFormat:
  case OdDgDimOption::kSecondaryAltFormat:
    OdDgDimOptionAltFormat::cast(option.get())->setThreshold(7.5);
    break;
  case OdDgDimOption::kPrimaryUnits:
  case OdDgDimOption::kSecondaryUnits:
    OdDgDimOptionUnits::cast(option.get())->setValue(0.25);
    break;
  default:
    break;
  }
  return option;
}

// The 16 codes that have an option class of their own, in ascending order, which is not the order
// the writer uses. Codes 5 and 6 are absent, and the tests rely on that gap to make raw blocks. A
// code added here also changes the expected counts of 16 and 20 and the expected order below.
constexpr int kKnownCodes[] = {1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};

// Where the option blocks start in a record's own part.
std::size_t optionsAt(const EDimension& r) { return EDimension::kFixedPartSize + 48u * r.getPointCount(); }

// Walks the option blocks of a written record and collects their type codes in stored order. Byte
// 0 of a block is its size in 2-byte words, header included, and byte 1 is its type. The walk
// trusts the record's option count, so call it after toBytes has brought that count up to date;
// the check against the buffer's end stops it early when count and bytes disagree.
std::vector<OdUInt8> blockTypes(const std::vector<OdUInt8>& bytes, const EDimension& r)
{
  std::vector<OdUInt8> types;
  std::size_t at = optionsAt(r);
  for (unsigned i = 0; i < r.getOptionCount() && at + 2 <= bytes.size(); ++i)
  {
    types.push_back(bytes[at + 1]);
    // A size byte of 2 moves on 4 bytes. Size 0 stands for 256 words, so it moves on 512 bytes;
    // taken literally it would leave the walk on the same block.
    at += bytes[at] ? bytes[at] * 2u : 512u;
  }
  return types;
}

// Reads a fresh record from bytes and hands it back by value. The check is an EXPECT because
// GoogleTest's ASSERT macros cannot be used in a function that returns a value, so after a failed
// read the caller goes on with whatever the record then holds. The flag must match the one the
// bytes were written with, because the rotation is stored differently in 2D and 3D.
EDimension readBack(const std::vector<OdUInt8>& bytes, bool threeD)
{
  EDimension r;
  EXPECT_EQ(r.readFromBytes(bytes.data(), bytes.size(), threeD), eOk);
  return r;
}

// Makes a point whose offsets, flags and height are all different from zero, so a field that is
// dropped or swapped breaks the equality check. Flags 0x0021 set bit 0 and the alternate symbology
// bit 0x0020, and leave the has-text bits 0x3F00 clear. The tests compare such points whole only
// after a 3D round trip.
CDGDimensionPoint pointAt(double x, double y)
{
  CDGDimensionPoint p;
  p.setPoint(OdGePoint3d(x, y, 0.5));
  p.setDimLineOffset(2.5);
  p.setSecondOffset(-1.0);
  p.setFlags(0x0021);
  return p;
}
} // namespace

// Every field but the flag word, whose working bit is not stored.
bool sameFixedPart(const EDimensionFixedPart& a, const EDimensionFixedPart& b)
{
  // Doubles are compared exactly, not within a tolerance, because a value that is written and read
  // again must come back bit for bit. A field added to the fixed part has to be added here too, or
  // its loss goes unnoticed. The caller compares the flag word separately through getDimFlags.
  bool same = a.dimStyleHandle == b.dimStyleHandle && a.textStyleEntryId == b.textStyleEntryId &&
              a.preservedWord == b.preservedWord && a.scaleFactor == b.scaleFactor && a.suppressed == b.suppressed &&
              a.version == b.version && a.dimensionType == b.dimensionType && a.auxByte == b.auxByte &&
              a.pointCount == b.pointCount && a.optionCount == b.optionCount && a.preservedByte == b.preservedByte &&
              a.auxShort == b.auxShort && a.lineStyle == b.lineStyle && a.lineWeight == b.lineWeight &&
              a.color == b.color && a.textWidth == b.textWidth && a.textHeight == b.textHeight &&
              a.textFontEntryId == b.textFontEntryId && a.textColor == b.textColor && a.textWeight == b.textWeight &&
              a.textFlags == b.textFlags && a.accuracy == b.accuracy && a.textFormatFlags == b.textFormatFlags &&
              a.preservedShort == b.preservedShort && a.templateFlags == b.templateFlags;
  // Each step keeps the earlier result in the condition, so one difference anywhere makes the
  // final answer false.
  for (int i = 0; i < 9; ++i)
    same = same && a.geometryDistances[i] == b.geometryDistances[i];
  for (int i = 0; i < 4; ++i)
    same = same && a.storedRotation[i] == b.storedRotation[i];
  return same;
}

// GoogleTest builds a new fixture for each test, so the module scope held here opens before the
// test body and closes after it, and the objects a test makes inside its body are gone by then.
class DimensionRecordFields : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// Sets the known options in ascending code order, adds raw blocks and one point, then checks
// count, block order and content after a round trip. The known options come out in the writer's
// fixed order and the raw blocks follow in the order they were added, whatever their codes.
TEST_F(DimensionRecordFields, EveryKnownOptionAndRawBlocksSurviveAndWriteInTheirOrder)
{
  EDimension r;
  ASSERT_EQ(r.setDimensionType(1), eOk);
  for (int code : kKnownCodes)
    ASSERT_EQ(r.setOption(filledOption(code).get()), eOk) << code;
  // Codes without a class, with payloads of 0, 2 and 4 bytes.
  r.addProxyOption(OdDgDimOptionProxyImpl(5, {1, 2, 3, 4}));
  // An empty payload still makes a block, one that consists of its two header bytes. It must be
  // counted and keep its place between its neighbours.
  r.addProxyOption(OdDgDimOptionProxyImpl(0, {}));
  r.addProxyOption(OdDgDimOptionProxyImpl(200, {9, 8}));
  r.addProxyOption(OdDgDimOptionProxyImpl(6, {7, 7}));
  ASSERT_EQ(r.appendPoint(pointAt(1.0, 2.0)), eOk);

  // The write comes first because it settles the option count, 16 known and 4 raw, which both the
  // next check and blockTypes read.
  const std::vector<OdUInt8> bytes = r.toBytes(true);
  EXPECT_EQ(r.getOptionCount(), 20u);
  // Block sizes are counted in 2-byte words, so an odd total would mean that some block was
  // written without its padding.
  EXPECT_EQ(bytes.size() % 2, 0u);
  const std::vector<OdUInt8> expectedOrder = {1, 12, 13, 15, 8, 18, 14, 3, 4, 7, 16, 17, 2, 11, 9, 10, 5, 0, 200, 6};
  EXPECT_EQ(blockTypes(bytes, r), expectedOrder);

  EDimension back = readBack(bytes, true);
  EXPECT_EQ(back.getOptionCount(), 20u);
  EXPECT_EQ(back.knownOptionsHeld(), 16u);
  for (int code : kKnownCodes)
  {
    ASSERT_FALSE(back.getOption(code).isNull()) << code;
    // Comparing the written bytes covers every field an option stores without naming the fields of
    // each class here.
    EXPECT_EQ(optionBytes(back.getOption(code).get()), optionBytes(r.getOption(code).get())) << code;
  }
  ASSERT_EQ(back.proxyOptions().size(), 4u);
  EXPECT_EQ(back.proxyOptions()[0]->typeCode(), 5);
  EXPECT_EQ(back.proxyOptions()[0]->rawData(), (std::vector<OdUInt8>{1, 2, 3, 4}));
  EXPECT_TRUE(back.proxyOptions()[1]->rawData().empty());
  EXPECT_EQ(back.proxyOptions()[2]->typeCode(), 200);
  EXPECT_EQ(back.proxyOptions()[3]->typeCode(), 6);
  ASSERT_EQ(back.points().size(), 1u);
  EXPECT_EQ(*back.points()[0], pointAt(1.0, 2.0));
  // Read and written again: the same bytes.
  EXPECT_EQ(back.toBytes(true), bytes);
}

TEST_F(DimensionRecordFields, OptionsThatSayNothingAreNotWrittenAndNotCounted)
{
  struct Case
  {
    const char* what;
    OdDgDimOptionPtr option;
    bool written;
  };
  // A prefix symbol needs a character to be written; a cell handle alone does not count as
  // content.
  OdDgDimOptionPtr cellSymbol = OdDgDimOption::createObject(3);
  OdDgDimOptionPrefixSuffixSymbol::cast(cellSymbol.get())->setCellHandle(77);
  OdDgDimOptionPtr quietTerminators = OdDgDimOption::createObject(2);
  OdDgDimOptionTerminators::cast(quietTerminators.get())->setScale(3.0);
  // Neither the scale nor these flags, 0xF028 together, make the terminators worth writing. Only a
  // type or a cell does, as the case with cell handle 0x1234 shows.
  OdDgDimOptionTerminators::cast(quietTerminators.get())->setFlags(0xF000 | (5u << 3));
  OdDgDimOptionPtr nearEmptyCell = OdDgDimOption::createObject(18);
  // An offset of 1e-12 counts as zero, so the test for an empty proxy cell works with a tolerance.
  // An exact comparison would write this block.
  OdDgDimOptionProxyCell::cast(nearEmptyCell.get())->setOrigin(OdGePoint3d(0.0, 0.0, 1e-12));
  OdDgDimOptionPtr markedCell = OdDgDimOption::createObject(18);
  // The extra word alone is enough to have the cell written, even with its origin left at zero.
  OdDgDimOptionProxyCell::cast(markedCell.get())->setExtraWord(3);
  const Case cases[] = {
      {"new prefix symbol", OdDgDimOption::createObject(3), false},
      {"cell prefix symbol", cellSymbol, false},
      {"character suffix symbol", filledOption(4), true},
      {"terminators without types or cells", quietTerminators, false},
      {"terminators with a cell", filledOption(2), true},
      {"proxy cell at the origin", nearEmptyCell, false},
      {"proxy cell with its word", markedCell, true},
      {"new tolerance", OdDgDimOption::createObject(1), true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    EDimension r;
    ASSERT_EQ(r.setOption(c.option.get()), eOk);
    // An option that is left out still sits in the record when it is set, so the count is only
    // meaningful once the writer has decided what to store.
    const std::vector<OdUInt8> bytes = r.toBytes(false);
    EXPECT_EQ(r.getOptionCount(), c.written ? 1u : 0u);
    // blockLength counts words, hence the factor 2. For an option that is not written the record
    // must be exactly the fixed part, with no empty block header behind it.
    EXPECT_EQ(bytes.size(), EDimension::kFixedPartSize + (c.written ? c.option->blockLength() * 2u : 0u));
    EDimension back = readBack(bytes, false);
    EXPECT_EQ(back.getOption(c.option->getType()).isNull(), !c.written);
  }
}

TEST_F(DimensionRecordFields, VersionCountsRotationAndTopFlagBit)
{
  struct Case
  {
    OdUInt8 version;
    OdUInt8 written;
  };
  // Versions below 6 come back as 11 and versions from 6 up stay as they are, so 5 gives 11 while
  // 6 gives 6. The value 12 shows that newer versions are not brought down to 11.
  for (const Case c : {Case{0, 11}, Case{3, 11}, Case{5, 11}, Case{6, 6}, Case{7, 7}, Case{11, 11}, Case{12, 12}})
  {
    EDimension r;
    r.setVersion(c.version);
    EXPECT_EQ(readBack(r.toBytes(true), true).getVersion(), c.written) << int(c.version);
  }

  EDimension r;
  r.setDimFlags(0x80000005u);
  ASSERT_EQ(r.setPointCount(3), eOk);
  // A count in the fixed part that lies is recounted from what is held.
  r.fixedPartForChange().pointCount = 9;
  // The fixed part now claims 9 points and 4 options while the record holds 3 and none. The size
  // check below expects 3 * 48 = 144 bytes behind the fixed part, and the counts read back are 3
  // and 0.
  r.fixedPartForChange().optionCount = 4;
  const std::vector<OdUInt8> bytes = r.toBytes(true);
  EXPECT_EQ(bytes.size(), EDimension::kFixedPartSize + 3 * 48u);
  EDimension back = readBack(bytes, true);
  EXPECT_EQ(back.getPointCount(), 3u);
  EXPECT_EQ(back.getOptionCount(), 0u);
  // The top bit survives toBytes and stays set in the source record as well. Only the copy, undo
  // and conversion filers tested further down strip it.
  EXPECT_EQ(back.getDimFlags(), 0x80000005u);
  EXPECT_EQ(r.getDimFlags(), 0x80000005u);

  // All-zero rotations read as no rotation.
  std::vector<OdUInt8> zero = bytes;
  // Bytes 168 to 199 hold the four doubles of the rotation. A 3D record reads them as a quaternion
  // and a 2D record as the four terms of a plane matrix. All zeros are no rotation in either form,
  // so the reader has to put the identity in their place.
  std::fill(zero.begin() + 168, zero.begin() + 200, 0);
  EDimension q = readBack(zero, true);
  EXPECT_EQ(q.rotationQuaternion(), (std::array<double, 4>{{1.0, 0.0, 0.0, 0.0}}));
  EDimension m = readBack(zero, false);
  EXPECT_TRUE(m.rotationMatrix() == OdGeMatrix3d());

  // A 2D rotation comes back as the matrix it was.
  EDimension turned;
  // A quarter turn that takes the X axis to the Y axis. Only the four terms of the plane are set,
  // which are the ones a 2D record has room for; the rest keep the identity the matrix starts
  // with. Terms of 0, 1 and -1 come back exactly, so a swapped sign or a transposed matrix shows.
  OdGeMatrix3d rot;
  rot[0][0] = 0.0;
  rot[0][1] = -1.0;
  rot[1][0] = 1.0;
  rot[1][1] = 0.0;
  turned.setRotationMatrix(rot);
  EDimension t = readBack(turned.toBytes(false), false);
  EXPECT_EQ(t.rotationMatrix()[0][1], -1.0);
  EXPECT_EQ(t.rotationMatrix()[1][0], 1.0);
  EXPECT_EQ(t.rotationMatrix()[0][0], 0.0);

  // The count is stored in one byte, so 255 is the largest that fits. A refused count leaves the 3
  // points in place, and a full record refuses a further append. The valid indexes then run from 0
  // to 254, and asking for 255 throws instead of returning a status.
  EXPECT_EQ(r.setPointCount(256), eInvalidInput);
  EXPECT_EQ(r.points().size(), 3u);
  ASSERT_EQ(r.setPointCount(255), eOk);
  EXPECT_EQ(r.appendPoint(), eInvalidInput);
  EXPECT_THROW(r.point(255), OdError);
}

TEST_F(DimensionRecordFields, AuxWordAndTextFlagTenAreStoredAsSet)
{
  EDimension r;
  r.setTextFlags(0x3u);
  r.setAuxShort(-2);
  // Bit 10 is 0x400, so setting it on top of 0x3 gives 0x403. The named flag and the whole word
  // are two views of one stored field.
  r.setTextFlag10(true);
  EXPECT_EQ(r.getTextFlags(), 0x403u);
  EDimension back = readBack(r.toBytes(false), false);
  EXPECT_EQ(back.getAuxShort(), -2);
  EXPECT_TRUE(back.getTextFlag10());
  EXPECT_EQ(back.getTextFlags(), 0x403u);
  // Clearing the bit leaves the other text flags.
  back.setTextFlag10(false);
  EXPECT_EQ(readBack(back.toBytes(false), false).getTextFlags(), 0x3u);
}

TEST_F(DimensionRecordFields, TextsOfThePointsInEveryStoredForm)
{
  EDimension r;
  CDGDimensionPoint a = pointAt(0.0, 0.0);
  a.setText(CDGDimensionPoint::kPrimary, OdString(L"12.5"));
  a.setText(CDGDimensionPoint::kSecondaryLower, OdString(L"-0.1"));
  CDGDimensionPoint none = pointAt(1.0, 0.0);
  CDGDimensionPoint b = pointAt(2.0, 0.0);
  // Beyond 8 bits: it must not come back as something else.
  b.setText(CDGDimensionPoint::kPrimaryUpper, OdString(L"\x2300 5"));
  ASSERT_EQ(r.appendPoint(a), eOk);
  ASSERT_EQ(r.appendPoint(none), eOk);
  ASSERT_EQ(r.appendPoint(b), eOk);
  const std::vector<OdUInt8> bytes = r.toBytes(true);
  // Texts are packed one after another, each with a closing zero byte. The first point stores
  // "12.5" and "-0.1", 5 bytes each, so the third point's texts begin at 10. The point without
  // texts takes no room and gets the marker value instead of an offset.
  EXPECT_EQ(r.points()[0]->getTextAreaOffset(), 0u);
  EXPECT_EQ(r.points()[1]->getTextAreaOffset(), CDGDimensionPoint::kNoText);
  EXPECT_EQ(r.points()[2]->getTextAreaOffset(), 10u);
  // The record holds no options, so the text area begins right behind the three points. With
  // options held, their blocks would stand at this position.
  const std::size_t area = EDimension::kFixedPartSize + 3 * 48u;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + area)), "12.5");

  EDimension back = readBack(bytes, true);
  EXPECT_EQ(*back.points()[0], a);
  EXPECT_EQ(*back.points()[1], none);
  EXPECT_EQ(*back.points()[2], b);
  EXPECT_TRUE(back.points()[2]->text(CDGDimensionPoint::kPrimaryUpper) == OdString(L"\x2300 5"));

  // The wide and the marked 8-bit forms read as the same texts.
  EDimension one;
  CDGDimensionPoint p;
  p.setText(CDGDimensionPoint::kPrimary, OdString(L"ab"));
  p.setText(CDGDimensionPoint::kSecondary, OdString(L"cd"));
  ASSERT_EQ(one.appendPoint(p), eOk);
  std::vector<OdUInt8> forms = one.toBytes(false);
  // Cutting the record behind its single point drops the plain texts but keeps the point's
  // has-text bits and its offset 0. The same point then reads whatever area is put in their place.
  forms.resize(EDimension::kFixedPartSize + 48);
  // The first text is FF FE followed by 16-bit characters and a 16-bit zero, 8 bytes in all. The
  // second has the same mark, then 01 00, then 8-bit characters and one zero byte. The reader must
  // find the true length of the first form to reach the second. Written again, the two texts take
  // 3 bytes each, which gives the 6 in the last check.
  const OdUInt8 area2[] = {0xFF, 0xFE, 'a', 0, 'b', 0, 0, 0, 0xFF, 0xFE, 0x01, 0x00, 'c', 'd', 0};
  forms.insert(forms.end(), std::begin(area2), std::end(area2));
  EDimension f = readBack(forms, false);
  EXPECT_TRUE(f.points()[0]->text(CDGDimensionPoint::kPrimary) == OdString(L"ab"));
  EXPECT_TRUE(f.points()[0]->text(CDGDimensionPoint::kSecondary) == OdString(L"cd"));
  // Written again in the plain form.
  EXPECT_EQ(f.toBytes(false).size(), EDimension::kFixedPartSize + 48 + 6);
}

TEST_F(DimensionRecordFields, UnreadableTextsCostOnlyTheirPoint)
{
  EDimension r;
  CDGDimensionPoint a;
  a.setText(CDGDimensionPoint::kPrimary, OdString(L"x"));
  CDGDimensionPoint b;
  b.setText(CDGDimensionPoint::kPrimary, OdString(L"yz"));
  ASSERT_EQ(r.appendPoint(a), eOk);
  ASSERT_EQ(r.appendPoint(b), eOk);
  std::vector<OdUInt8> bytes = r.toBytes(true);
  // The first point's text offset now points past the area.
  const std::size_t offsetAt = EDimension::kFixedPartSize + 40;
  // The offset is stored low byte first, so these two bytes give 0x4000, while the area holds only
  // 5 bytes: "x" and "yz" with their zeros.
  bytes[offsetAt] = 0x00;
  bytes[offsetAt + 1] = 0x40;
  EDimension back = readBack(bytes, true);
  EXPECT_FALSE(back.points()[0]->hasText(CDGDimensionPoint::kPrimary));
  // The mask covers the has-text bits 8 to 13. They are cleared together with the lost text, so
  // the point does not announce a text it cannot give, while the second point and the read as a
  // whole still succeed.
  EXPECT_EQ(back.points()[0]->flags() & 0x3F00u, 0u);
  EXPECT_TRUE(back.points()[1]->text(CDGDimensionPoint::kPrimary) == OdString(L"yz"));
}

TEST_F(DimensionRecordFields, CutOrLyingRecordsGiveAnErrorAndLeaveTheRecord)
{
  EDimension full;
  ASSERT_EQ(full.appendPoint(pointAt(4.0, 5.0)), eOk);
  ASSERT_EQ(full.setOption(filledOption(1).get()), eOk);
  full.addProxyOption(OdDgDimOptionProxyImpl(40, {1, 2}));
  const std::vector<OdUInt8> bytes = full.toBytes(true);
  // The point carries no text, so each byte belongs to the fixed part, the point or an option
  // block, and losing any of them is an error. In a text area it would be different: a text that
  // cannot be read costs only its point.
  const std::size_t textless = bytes.size();
  for (std::size_t cut = 0; cut < textless; ++cut)
  {
    EDimension r;
    // The scale is set to a value the bytes do not hold. If a failed read had already taken over
    // part of the record, the scale or the point list would show it.
    ASSERT_EQ(r.setScaleFactor(3.0), eOk);
    EXPECT_EQ(r.readFromBytes(bytes.data(), cut, true), eEndOfFile) << cut;
    EXPECT_EQ(r.getScaleFactor(), 3.0) << cut;
    EXPECT_TRUE(r.points().empty()) << cut;
  }
  EDimension r;
  // A null buffer is refused as bad input whatever size comes with it, while a valid pointer with
  // size 0 counts as a record that is cut short.
  EXPECT_EQ(r.readFromBytes(nullptr, 10, true), eInvalidInput);

  struct Lie
  {
    const char* what;
    std::size_t at;
    OdUInt8 value;
  };
  // Offsets 31 and 32 are the one-byte point and option counts of the fixed part. A count of 255
  // points asks for 12240 bytes, far more than the record has, so the reader must measure before
  // it takes anything.
  for (const Lie& lie : {Lie{"255 points", 31, 255}, Lie{"255 options", 32, 255}})
  {
    std::vector<OdUInt8> b = bytes;
    b[lie.at] = lie.value;
    EDimension x;
    EXPECT_EQ(x.readFromBytes(b.data(), b.size(), true), eEndOfFile) << lie.what;
  }
  // A raw block whose size byte 0 stands for 256 words.
  std::vector<OdUInt8> b = bytes;
  // The tolerance block is 64 bytes long, so this is the size byte of the raw block behind it.
  // Read as 256 words it asks for 512 bytes where only 4 are left.
  b[optionsAt(full) + 64] = 0;
  EDimension x;
  EXPECT_EQ(x.readFromBytes(b.data(), b.size(), true), eEndOfFile);
  // A known block with a size that is not its kind's stays as its bytes,
  // and the block after it is still found where its size says.
  b = bytes;
  // The size goes from 32 words to 33, and two bytes are inserted at the block's end to match. The
  // block is now well formed but no longer fits the tolerance class, so it is kept raw: 66 bytes
  // less the 2 of the header make a payload of 64, with the inserted bytes at indexes 62 and 63.
  b[optionsAt(full)] = 33;
  b.insert(b.begin() + static_cast<std::ptrdiff_t>(optionsAt(full) + 64), {0xAB, 0xCD});
  EDimension y;
  ASSERT_EQ(y.readFromBytes(b.data(), b.size(), true), eOk);
  EXPECT_TRUE(y.getOption(1).isNull());
  ASSERT_EQ(y.proxyOptions().size(), 2u);
  EXPECT_EQ(y.proxyOptions()[0]->typeCode(), 1);
  ASSERT_EQ(y.proxyOptions()[0]->rawData().size(), 64u);
  EXPECT_EQ(y.proxyOptions()[0]->rawData()[62], 0xAB);
  EXPECT_EQ(y.proxyOptions()[1]->typeCode(), 40);
  EXPECT_EQ(y.proxyOptions()[1]->rawData(), (std::vector<OdUInt8>{1, 2}));
  // Keeping the odd block raw is what makes this hold; a tolerance object would write its own size
  // and drop the two extra bytes.
  EXPECT_EQ(y.toBytes(true), b);
}

TEST_F(DimensionRecordFields, ElementKeepsTheRecordThroughSaveAndReload)
{
  OdDgElementPtr e = OdDgElement::cast(OdDgDimSizeArrow::desc()->create().get());
  // This is a borrowed pointer. The smart pointer above owns the element and has to stay in scope
  // for as long as dim is used.
  OdDgDimension* dim = OdDgDimension::cast(e.get()).get();
  ASSERT_NE(dim, nullptr);
  // The record is taken by value, so the edits below reach the element only through
  // setDimensionRecord.
  EDimension r = dim->dimensionRecord();
  EXPECT_EQ(r.getDimensionType(), 1u);
  ASSERT_EQ(r.setScaleFactor(2.0), eOk);
  ASSERT_EQ(r.appendPoint(pointAt(1.0, 1.0)), eOk);
  ASSERT_EQ(r.appendPoint(pointAt(5.0, 1.0)), eOk);
  r.point(1).setText(CDGDimensionPoint::kPrimary, OdString(L"4.00"));
  ASSERT_EQ(r.setOption(filledOption(1).get()), eOk);
  ASSERT_EQ(dim->setDimensionRecord(r), eOk);
  EXPECT_EQ(dim->recordReadStatus(), eOk);
  EXPECT_FALSE(dim->getOption(1).isNull());

  // An option set on the element reaches the bytes at save.
  dim->setOption(filledOption(13).get());
  // prepareForSave moves what the element holds as objects, such as the option set just above,
  // into the stored bytes. It has to run before writeRecord, which hands those bytes out.
  dim->prepareForSave();
  OdDgByteArray saved;
  dim->writeRecord(saved);

  OdDgRecordKey key;
  key.read(saved.data(), saved.size(), 0);
  OdDgElementPtr again = OdDgElement::cast(OdDgDimSizeArrow::desc()->create().get());
  again->readRecord(key, saved.data(), static_cast<OdUInt32>(saved.size()));
  OdDgDimension* dim2 = OdDgDimension::cast(again.get()).get();
  ASSERT_EQ(dim2->recordReadStatus(), eOk);
  EDimension back = dim2->dimensionRecord();
  EXPECT_EQ(back.getScaleFactor(), 2.0);
  ASSERT_EQ(back.points().size(), 2u);
  EXPECT_TRUE(back.points()[1]->text(CDGDimensionPoint::kPrimary) == OdString(L"4.00"));
  EXPECT_EQ(back.getTemplateFlags(), dim->dimensionRecord().getTemplateFlags());
  ASSERT_FALSE(dim2->getOption(13).isNull());
  EXPECT_EQ(optionBytes(dim2->getOption(13).get()), optionBytes(filledOption(13).get()));
  EXPECT_EQ(optionBytes(dim2->getOption(1).get()), optionBytes(filledOption(1).get()));
  // A change made through an option held by the element is saved too.
  OdDgDimOptionAltFormat::cast(dim2->getOption(13).get())->setThreshold(9.0);
  dim2->prepareForSave();
  OdDgByteArray saved2;
  dim2->writeRecord(saved2);
  EDimension third;
  // The saved bytes start with the display header. The record's own part runs from there to
  // fieldsEnd, and readFromBytes expects exactly that stretch, so both ends are measured from the
  // element.
  const std::size_t own = dim2->displayHeader().size();
  ASSERT_EQ(third.readFromBytes(saved2.data() + own, OdDgRecordFields::fieldsEnd(*dim2) - own, dim2->is3d()), eOk);
  EXPECT_EQ(OdDgDimOptionAltFormat::cast(third.getOption(13).get())->getThreshold(), 9.0);
}

TEST_F(DimensionRecordFields, NewDimensionSavesItsFixedPart)
{
  OdDgElementPtr e = OdDgElement::cast(OdDgDimOrdinate::desc()->create().get());
  OdDgDimension* dim = OdDgDimension::cast(e.get()).get();
  ASSERT_FALSE(dim->holdsFixedPart());
  // A new element holds no stored fixed part until this call builds one from its defaults. Without
  // it there would be no kind code, scale or template word to save.
  dim->prepareForSave();
  EXPECT_TRUE(dim->holdsFixedPart());
  EDimension r = dim->dimensionRecord();
  EXPECT_EQ(r.getDimensionType(), 16u);
  EXPECT_EQ(r.getScaleFactor(), 1.0);
  EXPECT_EQ(r.getVersion(), 11u);
  EXPECT_EQ(r.getTemplateFlags(), dim->dimTemplate().word());
}

namespace
{
// Stores a 16-bit value low byte first over bytes that already exist; the buffer must reach at
// least to at + 1, since nothing grows it.
void put16(std::vector<OdUInt8>& b, std::size_t at, OdUInt16 v)
{
  b[at] = static_cast<OdUInt8>(v);
  b[at + 1] = static_cast<OdUInt8>(v >> 8);
}
} // namespace

TEST_F(DimensionRecordFields, CheckSumLeavesOutTheProxyCellAndItsDependency)
{
  EDimension r;
  ASSERT_EQ(r.appendPoint(pointAt(1.0, 2.0)), eOk);
  ASSERT_EQ(r.setOption(filledOption(1).get()), eOk);
  ASSERT_EQ(r.setOption(filledOption(18).get()), eOk);
  // Stands in for a display header of 108 bytes. The filling is not zero, so a sum that wrongly
  // took the header in would differ from the one worked out by hand below.
  std::vector<OdUInt8> element(108, 0x11);
  const std::vector<OdUInt8> own = r.toBytes(true);
  element.insert(element.end(), own.begin(), own.end());
  // A proxy cell dependency (application value 7, root type 0, setting 1)
  // and another linkage of 8 bytes.
  std::vector<OdUInt8> dep(12, 0);
  // The low byte of a linkage's first word counts the words that follow it: 5 here gives (5 + 1) *
  // 2 = 12 bytes, and 3 in the other linkage gives 8. The buffer sizes have to agree with these
  // words or the walk over the linkages goes astray.
  put16(dep, 0, 0x1005);
  put16(dep, 2, 0x56D0);
  put16(dep, 6, 7);
  put16(dep, 8, 0x0100);
  std::vector<OdUInt8> other(8, 0);
  put16(other, 0, 0x1003);
  put16(other, 2, 0x1234);
  put16(other, 4, 0x0042);
  element.insert(element.end(), dep.begin(), dep.end());
  element.insert(element.end(), other.begin(), other.end());
  const std::size_t linkages = dep.size() + other.size();

  OdUInt16 sum = 0;
  ASSERT_TRUE(EDimension::computeProxyCellChecksum(element.data(), element.size(), linkages, sum));
  // Changing the proxy cell block or the skipped dependency leaves the sum.
  const std::size_t cellAt = 108 + optionsAt(r) + 64;
  ASSERT_EQ(element[cellAt + 1], 18);
  std::vector<OdUInt8> changed = element;
  changed[cellAt + 20] ^= 0x5A;
  changed[108 + own.size() + 10] ^= 0x77;
  OdUInt16 sum2 = 1;
  ASSERT_TRUE(EDimension::computeProxyCellChecksum(changed.data(), changed.size(), linkages, sum2));
  EXPECT_EQ(sum2, sum);
  // Changing the fixed part, another block or another linkage moves it.
  for (std::size_t at : {std::size_t{108 + 16}, 108 + optionsAt(r) + 10, element.size() - 2})
  {
    changed = element;
    changed[at] ^= 0x01;
    ASSERT_TRUE(EDimension::computeProxyCellChecksum(changed.data(), changed.size(), linkages, sum2)) << at;
    EXPECT_NE(sum2, sum) << at;
  }
  // The sum is the plain word sum of what is not left out.
  OdUInt32 acc = 0;
  // Recomputes the sum independently: 16-bit words, low byte first, from offset 108 on, without
  // the 112 bytes of the proxy cell block and the 12 bytes of the dependency. Only the low 16 bits
  // of the total are kept.
  for (std::size_t at = 0; at + 1 < element.size(); at += 2)
    if (at >= 108 && !(at >= cellAt && at < cellAt + 112) && !(at >= 108 + own.size() && at < 108 + own.size() + 12))
      acc += static_cast<OdUInt32>(element[at] | (element[at + 1] << 8));
  EXPECT_EQ(sum, static_cast<OdUInt16>(acc));

  // Layouts that reach past the element end the walk there: a block past
  // the own part hides the proxy cell block behind it; a linkage past the
  // area is not summed, the dependency before it still counts.
  changed = element;
  // The tolerance block now claims 250 words, which is 500 bytes. The walk cannot step over it to
  // the proxy cell, and without a proxy cell block there is no sum, so the call reports false.
  changed[108 + optionsAt(r)] = 250;
  EXPECT_FALSE(EDimension::computeProxyCellChecksum(changed.data(), changed.size(), linkages, sum2));
  changed = element;
  // A low byte of 0x30 claims 98 bytes for a linkage with 8 left. The call still succeeds, and its
  // result must equal the sum of an element that ends before this linkage, which is worked out
  // next.
  put16(changed, changed.size() - 8, 0x1030);
  EXPECT_TRUE(EDimension::computeProxyCellChecksum(changed.data(), changed.size(), linkages, sum2));
  OdUInt16 before = 0;
  EXPECT_TRUE(EDimension::computeProxyCellChecksum(element.data(), element.size() - 8, linkages - 8, before));
  EXPECT_EQ(sum2, before);
  sum2 = 0x4444;
  // Of 200 bytes only 92 lie behind the header, too few for a fixed part. The output is set to 0
  // on this failure, so the 0x4444 put there beforehand does not stay. A linkage size larger than
  // the element is refused too.
  EXPECT_FALSE(EDimension::computeProxyCellChecksum(element.data(), 200, 0, sum2));
  EXPECT_EQ(sum2, 0u);
  EXPECT_FALSE(EDimension::computeProxyCellChecksum(element.data(), element.size(), element.size() + 2, sum2));
}

TEST(DimensionRecordFiles, DrawingsDimensionsReadAndWriteBack)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int dims = 0, exact = 0, failed = 0, edited = 0, unchanged = 0, options = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      // A drawing that cannot be opened is passed over and its dimensions do not enter the totals.
      // The lower bounds at the end catch the case where too few drawings were read.
      db->readFile(OdString(path));
    }
    catch (const OdError&)
    {
      continue;
    }
    // The body is a lambda, so a return or a failed ASSERT in it ends the work on one element only
    // and the walk goes on. An element that stops early is missing from the edited count, which
    // the final comparison with dims shows.
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = db->openForWrite(OdDgElementId(&stub));
      OdDgDimension* dim = e.isNull() ? nullptr : OdDgDimension::cast(e.get()).get();
      if (!dim || !dim->holdsFixedPart())
        return;
      ++dims;
      EXPECT_EQ(dim->recordReadStatus(), eOk);
      if (dim->recordReadStatus() != eOk)
      {
        ++failed;
        return;
      }
      // Unmodified, the element saves the record it read.
      const OdDgByteArray loaded = dim->recordBytes();
      dim->prepareForSave();
      OdDgByteArray saved;
      dim->writeRecord(saved);
      EXPECT_TRUE(saved == loaded);
      unchanged += saved == loaded;

      const std::size_t begin = dim->displayHeader().size();
      const std::size_t end = OdDgRecordFields::fieldsEnd(*dim);
      const std::vector<OdUInt8> stored(loaded.begin() + begin, loaded.begin() + end);
      EDimension r = dim->dimensionRecord();
      const std::vector<OdUInt8> written = r.toBytes(dim->is3d());
      // The writer puts the options in its own order and texts in the
      // plain form; what it writes holds the same record.
      exact += written == stored;
      // Equality is only counted here, not required, and the end of the test asks for it in more
      // than half of the dimensions. What must hold for each one is the check that reading and
      // writing once more gives the same bytes.
      EDimension back;
      ASSERT_EQ(back.readFromBytes(written.data(), written.size(), dim->is3d()), eOk);
      EXPECT_EQ(back.toBytes(dim->is3d()), written);
      EXPECT_TRUE(sameFixedPart(back.fixedPart(), r.fixedPart()));
      EXPECT_EQ(back.getDimFlags(), r.getDimFlags());
      ASSERT_EQ(back.points().size(), r.points().size());
      for (std::size_t i = 0; i < r.points().size(); ++i)
        EXPECT_EQ(*back.points()[i], *r.points()[i]) << i;
      for (int code : kKnownCodes)
      {
        // An option that has nothing to say is not written, so it may be held by r and missing
        // from back. Such codes are skipped here, and the option counts are compared on their own
        // below.
        if (r.getOption(code).isNull() || back.getOption(code).isNull())
          continue;
        EXPECT_EQ(optionBytes(back.getOption(code).get()), optionBytes(r.getOption(code).get())) << code;
        ++options;
      }
      EXPECT_EQ(back.getOptionCount(), r.getOptionCount());
      ASSERT_EQ(back.proxyOptions().size(), r.proxyOptions().size());
      for (std::size_t i = 0; i < r.proxyOptions().size(); ++i)
        EXPECT_TRUE(*back.proxyOptions()[i] == *r.proxyOptions()[i]) << i;
      // A changed scale reaches the stored fields and reads back.
      ASSERT_EQ(r.setScaleFactor(r.getScaleFactor() * 2.0), eOk);
      const double scale = r.getScaleFactor();
      ASSERT_EQ(dim->setDimensionRecord(r), eOk);
      EDimension again;
      // Measured again after the change: the writer may reorder options and store texts in the
      // plain form, so the own part can have a new length. The header in front of it keeps its
      // size, and begin is used again.
      const std::size_t end2 = OdDgRecordFields::fieldsEnd(*dim);
      ASSERT_EQ(again.readFromBytes(dim->recordBytes().data() + begin, end2 - begin, dim->is3d()), eOk);
      EXPECT_EQ(again.getScaleFactor(), scale);
      EXPECT_EQ(again.points().size(), r.points().size());
      edited += again.getScaleFactor() == scale;
    });
  }
  std::printf("  dimensions %d (options %d), saved unchanged %d, writer alike byte for byte %d, unreadable %d, "
              "edited %d\n",
              dims, options, unchanged, exact, failed, edited);
  // These bounds keep the test from passing on an empty or nearly empty run, where the per-element
  // checks would hold without having compared anything.
  EXPECT_GT(dims, 400);
  EXPECT_GT(options, dims);
  EXPECT_EQ(unchanged, dims);
  EXPECT_GT(exact, dims / 2);
  EXPECT_EQ(edited, dims);
}

TEST_F(DimensionRecordFields, KindRecordsStampTheirCodeAndTheKindsTemplate)
{
  struct Kind
  {
    OdRxClass* elementClass;
    OdUInt32 code;
    OdUInt32 word;
  };
  // Template words as a kind's tool sets them, bit by bit: the common one
  // (bits 22, 23, terminators 2 and 3 at 1) and the kind's changes.
  const OdUInt32 common = 0xC00048u;
  const Kind kinds[] = {
      {OdDgDimSizeArrow::desc(), 1, common},
      {OdDgDimSizeStroke::desc(), 2, 0xC00090u},
      {OdDgDimSingleLocation::desc(), 3, 0xC00043u},
      {OdDgDimStackedLocation::desc(), 4, common | 0x8000u},
      {OdDgDimAngleSize::desc(), 5, common},
      {OdDgDimArcSize::desc(), 6, common},
      {OdDgDimAngleLocation::desc(), 7, common | 0x8000u},
      {OdDgDimArcLocation::desc(), 8, common | 0x8000u},
      {OdDgDimAngleLines::desc(), 9, common | 0x8000u},
      {OdDgDimRadius::desc(), 11, 0xC02049u},
      {OdDgDimDiameter::desc(), 12, 0xC0124Bu},
      {OdDgDimDiameterParallel::desc(), 13, 0xC01249u},
      {OdDgDimDiameterPerpendicular::desc(), 14, 0xC01249u},
      {OdDgDimCustomLinear::desc(), 15, common},
      {OdDgDimOrdinate::desc(), 16, common},
      {OdDgDimRadiusExtended::desc(), 17, 0xC0204Au},
      {OdDgDimDiameterExtended::desc(), 18, 0xC0124Bu},
      {OdDgDimCenter::desc(), 19, 0xC00000u | 0x04000000u},
      {OdDgDimAngleAxisX::desc(), 50, common | 0x8000u},
      {OdDgDimAngleAxisY::desc(), 51, common | 0x8000u},
      {OdDgDimLabelLine::desc(), 52, 0xC00000u},
      {OdDgDimNote::desc(), 53, 0xC00000u},
  };
  for (const Kind& k : kinds)
  {
    SCOPED_TRACE(k.code);
    // The factory's record and the record of a new element are made along separate paths, so both
    // are compared with the same table row; a template changed in one place only fails here.
    std::unique_ptr<EDimension> r = odDgCreateDimensionRecord(k.code);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->getDimensionType(), k.code);
    EXPECT_EQ(r->getTemplateFlags(), k.word);
    EXPECT_EQ(r->getScaleFactor(), 1.0);
    EXPECT_EQ(r->getVersion(), 11u);
    // The element of the kind starts with the same record.
    OdRxObjectPtr made = k.elementClass->create();
    OdDgDimension* dim = OdDgDimension::cast(made.get()).get();
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->dimensionRecord().getTemplateFlags(), k.word);
    EXPECT_EQ(dim->dimensionRecord().getDimensionType(), k.code);
  }
  // Codes without a kind class get the plain record with the common
  // template only.
  for (const OdUInt32 code : {0u, 10u})
  {
    SCOPED_TRACE(code);
    std::unique_ptr<EDimension> plain = odDgCreateDimensionRecord(code);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->getDimensionType(), code);
    EXPECT_EQ(plain->getTemplateFlags(), common);
  }
  // Codes that setDimensionType would refuse give no record at all, so a caller has to test the
  // returned pointer before using it.
  EXPECT_FALSE(odDgCreateDimensionRecord(20));
  EXPECT_FALSE(odDgCreateDimensionRecord(54));
}

// The whole-word accessors of the flag words store what they are given and,
// as plain accessors, leave the proxy cell's validity alone.
TEST_F(DimensionRecordFields, WholeFlagWordsKeepTheProxyCellValid)
{
  EDimension r;
  r.setProxyCellValid(true);
  r.setDimFlags(0x00400201u);
  r.setTextFlags(0x12345678u);
  EXPECT_EQ(r.getDimFlags(), 0x00400201u);
  EXPECT_EQ(r.getTextFlags(), 0x12345678u);
  EXPECT_TRUE(r.isProxyCellValid());
  EDimension back = readBack(r.toBytes(false), false);
  EXPECT_EQ(back.getTextFlags(), 0x12345678u);
  EXPECT_EQ(back.getDimFlags(), 0x00400201u);
}

// The named fields of a point's flag word: each setter takes what fits its
// field and refuses anything else with nothing changed; the has-text bits
// hide a text without losing it.
TEST_F(DimensionRecordFields, PointFlagFieldsAreCheckedAndTextsOnlyHidden)
{
  using Get = OdUInt32 (CDGDimensionPoint::*)() const;
  using Set = OdResult (CDGDimensionPoint::*)(OdUInt32);
  // mask is the field's place in the word and top its largest value, which fills the whole field:
  // for alignment 3 << 6 is 0xC0. That is why setting top must give exactly mask beside the
  // foreign bit 0x8000.
  struct Case
  {
    const char* name;
    Get get;
    Set set;
    OdUInt16 mask;
    OdUInt32 top;
  } cases[] = {
    {"flag 0", &CDGDimensionPoint::getFlag0, &CDGDimensionPoint::setFlag0, 0x0001, 1},
    {"relative mode", &CDGDimensionPoint::getRelativeMode, &CDGDimensionPoint::setRelativeMode, 0x0006, 3},
    {"flag 3", &CDGDimensionPoint::getFlag3, &CDGDimensionPoint::setFlag3, 0x0008, 1},
    {"no extension line", &CDGDimensionPoint::getNoExtensionLine, &CDGDimensionPoint::setNoExtensionLine, 0x0010, 1},
    {"alternate symbology", &CDGDimensionPoint::getExtensionLineAltSymbology,
     &CDGDimensionPoint::setExtensionLineAltSymbology, 0x0020, 1},
    {"alignment", &CDGDimensionPoint::getTextAlignment, &CDGDimensionPoint::setTextAlignment, 0x00C0, 3},
    {"primary", &CDGDimensionPoint::hasPrimaryText, &CDGDimensionPoint::setHasPrimaryText, 0x0100, 1},
    {"secondary lower", &CDGDimensionPoint::hasSecondaryLowerText, &CDGDimensionPoint::setHasSecondaryLowerText,
     0x2000, 1},
    {"alternate alignment", &CDGDimensionPoint::getTextAlignmentAlt, &CDGDimensionPoint::setTextAlignmentAlt, 0x4000,
     1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    CDGDimensionPoint p;
    p.setFlags(0x8000u); // a bit no field owns stays
    EXPECT_EQ((p.*c.set)(c.top), eOk);
    EXPECT_EQ((p.*c.get)(), c.top);
    EXPECT_EQ(p.flags(), static_cast<OdUInt16>(0x8000u | c.mask));
    // One above the top, 4 for a two-bit field and 2 for a single bit, would spill into the
    // neighbouring field, so it is refused.
    EXPECT_EQ((p.*c.set)(c.top + 1), eInvalidInput);
    // Wide fields read their argument as 16 bits; one-bit fields take 0 or 1 only.
    EXPECT_EQ((p.*c.set)(0x10000u | c.top), c.top > 1 ? eOk : eInvalidInput);
    (p.*c.set)(c.top);
    EXPECT_EQ((p.*c.set)(0), eOk);
    EXPECT_EQ(p.flags(), 0x8000u);
  }

  CDGDimensionPoint p;
  p.setText(CDGDimensionPoint::kPrimary, OdString(L"12.5"));
  OdString out(L"before");
  ASSERT_EQ(p.getText(CDGDimensionPoint::kPrimary, out), eOk);
  EXPECT_EQ(out, OdString(L"12.5"));
  // Clearing the bit makes getText refuse and leave the output string untouched, but the text
  // stays stored in the point. Setting the bit again brings back the same "12.5".
  EXPECT_EQ(p.setHasPrimaryText(0), eOk);
  out = OdString(L"before");
  EXPECT_EQ(p.getText(CDGDimensionPoint::kPrimary, out), eInvalidInput);
  EXPECT_EQ(out, OdString(L"before"));
  EXPECT_EQ(p.setHasPrimaryText(1), eOk);
  ASSERT_EQ(p.getText(CDGDimensionPoint::kPrimary, out), eOk);
  EXPECT_EQ(out, OdString(L"12.5"));
}

// The template word's fields on the record: terminator codes take 0 to 4,
// the middle codes 0 to 5, larger values are ignored and larger stored
// values read 0; the short view of bits 0-2 reads 0 while bit 2 is set;
// bits 24-25 keep the low two bits of anything. Each store clears the
// proxy cell's validity; an ignored value does not.
TEST_F(DimensionRecordFields, TemplateFieldsByName)
{
  using Get = OdUInt32 (EDimension::*)() const;
  using Set = void (EDimension::*)(OdUInt32);
  struct Case
  {
    const char* name;
    Get get;
    Set set;
    int bit;
    OdUInt32 top;
  } cases[] = {
    {"0", &EDimension::getTemplateCode0, &EDimension::setTemplateCode0, 0, 4},
    {"3", &EDimension::getTemplateCode3, &EDimension::setTemplateCode3, 3, 4},
    {"6", &EDimension::getTemplateCode6, &EDimension::setTemplateCode6, 6, 4},
    {"9", &EDimension::getTemplateCode9, &EDimension::setTemplateCode9, 9, 4},
    {"12", &EDimension::getTemplateCode12, &EDimension::setTemplateCode12, 12, 5},
    {"16", &EDimension::getTemplateCode16, &EDimension::setTemplateCode16, 16, 5},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EDimension r;
    r.setTemplateFlags(0);
    r.setProxyCellValid(true);
    (r.*c.set)(c.top + 1);
    EXPECT_EQ(r.getTemplateFlags(), 0u);
    EXPECT_TRUE(r.isProxyCellValid());
    (r.*c.set)(c.top);
    // The value lands shifted to its field and nothing else changes: 5 at bit 12 gives 0x5000.
    EXPECT_EQ(r.getTemplateFlags(), c.top << c.bit);
    EXPECT_EQ((r.*c.get)(), c.top);
    EXPECT_FALSE(r.isProxyCellValid());
    // Writing the whole word bypasses the range check of the named setter. All three bits set is
    // 7, above every field's top, so the getter must answer 0 and not 7.
    r.setTemplateFlags(7u << c.bit);
    EXPECT_EQ((r.*c.get)(), 0u);
  }
  EDimension r;
  r.setTemplateFlags(0);
  // Code 4 is bit 2 alone, so the short view reads 0. Storing 3 through the short view replaces
  // the whole code with 3, and a 4 offered there is ignored.
  r.setTemplateCode0(4);
  EXPECT_EQ(r.getTemplateCode0Low(), 0u);
  r.setTemplateCode0Low(3);
  EXPECT_EQ(r.getTemplateCode0(), 3u);
  r.setTemplateCode0Low(4);
  EXPECT_EQ(r.getTemplateCode0(), 3u);
  // 6 is 110 in binary and its low two bits are 10, so 2 is stored. Unlike the terminator codes,
  // this field cuts a large value down and does not ignore it.
  r.setTemplateCode24(6);
  EXPECT_EQ(r.getTemplateCode24(), 2u);
  EXPECT_EQ(r.getTemplateFlags(), 3u | 2u << 24);
  r.setTemplateFlag31(0x100); // only the low byte counts
  EXPECT_FALSE(r.getTemplateFlag31());
  // Any low byte other than zero turns the flag on, so 2 counts as set although its lowest bit is
  // 0.
  r.setTemplateFlag31(2);
  EXPECT_TRUE(r.getTemplateFlag31());
  r.setTemplateFlag15(1);
  EXPECT_EQ(r.getTemplateFlags(), 3u | 2u << 24 | 1u << 31 | 1u << 15);
  r.setTemplateFlag15(0);
  EXPECT_FALSE(r.getTemplateFlag15());
  // A new record of a kind carries its default word.
  EXPECT_EQ(EDimSingleLocation().getTemplateFlags(), 0x00C00043u);
  EXPECT_EQ(EDimCenter().getTemplateFlags(), 0x04C00000u);
}

// The least number of points by the element's kind.
TEST_F(DimensionRecordFields, MinimumPointsByKind)
{
  struct Case
  {
    OdRxClass* kind;
    OdUInt32 points;
  } cases[] = {
    {OdDgDimSizeArrow::desc(), 2},  {OdDgDimCustomLinear::desc(), 2}, {OdDgDimLabelLine::desc(), 2},
    {OdDgDimAngleSize::desc(), 3},  {OdDgDimAngleAxisX::desc(), 3},   {OdDgDimDiameterExtended::desc(), 3},
    {OdDgDimOrdinate::desc(), 1},   {OdDgDimCenter::desc(), 1},       {OdDgDimNote::desc(), 1},
  };
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgDimension> dim = OdDgDimension::cast(c.kind->create().get());
    ASSERT_FALSE(dim.isNull());
    EXPECT_EQ(getMinPointsCount(dim.get()), c.points) << dim->getKindCode();
  }
  // Without a dimension the answer is 1, the same as for the kinds that need the fewest points
  // here.
  EXPECT_EQ(getMinPointsCount(nullptr), 1u);
}

namespace
{
// The record's own part as `filer` writes it (a 3D record for the 3D to 2D
// filer, a 2D one otherwise).
template <class Filer> std::vector<OdUInt8> writtenBy(EDimension& r, bool threeD)
{
  // The filer type is the only thing that varies: writeFields asks the filer what sort of transfer
  // it is and writes accordingly. The record comes in as a non-const reference because the write
  // may change it, which the working bit test relies on.
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  OdSmartPtr<Filer> filer = Filer::createObject(stream.get(), nullptr);
  r.writeFields(filer.get(), threeD);
  std::vector<OdUInt8> out(static_cast<std::size_t>(stream->tell()));
  stream->rewind();
  if (!out.empty())
    stream->getBytes(out.data(), out.size());
  return out;
}

// Puts the flag word together from bytes 160 to 163, low byte first. The size is tested twice
// because EXPECT only reports; the return is what keeps a short buffer from being read past its
// end.
OdUInt32 flagWordOf(const std::vector<OdUInt8>& bytes)
{
  EXPECT_GE(bytes.size(), 164u);
  if (bytes.size() < 164u)
    return 0;
  return OdUInt32(bytes[160]) | OdUInt32(bytes[161]) << 8 | OdUInt32(bytes[162]) << 16 | OdUInt32(bytes[163]) << 24;
}
} // namespace

TEST_F(DimensionRecordFields, TheWorkingFlagBitNeverTravelsWithAnUndoCopyOrConversion)
{
  struct Case
  {
    const char* what;
    // Each filer type makes its own instance of writtenBy, and a plain function pointer lets the
    // table run them all through one loop body. The 2D or 3D choice has to match the source side
    // of the conversion named in the row.
    std::vector<OdUInt8> (*write)(EDimension&, bool);
    bool threeD;
  };
  const Case cases[] = {
      {"copy", &writtenBy<OdDgCopyFiler>, true},
      {"undo", &writtenBy<OdDgUndoStateFiler>, false},
      {"2D to 3D", &writtenBy<OdDg2dTo3dFiler>, false},
      {"3D to 2D", &writtenBy<OdDg3dTo2dFiler>, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    EDimension r;
    r.setDimFlags(0x80000005u);
    const std::vector<OdUInt8> bytes = c.write(r, c.threeD);
    EXPECT_EQ(flagWordOf(bytes), 0x00000005u);
    // The writer clears the bit it did not write: the record is what it
    // wrote.
    EXPECT_EQ(r.getDimFlags(), 0x00000005u);
  }
  // A file save leaves the bit to the save's own pass over changed records
  // (an unedited record keeps its bytes).
  EDimension kept;
  kept.setDimFlags(0x80000005u);
  EXPECT_EQ(flagWordOf(writtenBy<OdDgFileFiler>(kept, true)), 0x80000005u);
}
