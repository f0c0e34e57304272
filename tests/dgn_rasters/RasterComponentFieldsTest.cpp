// The raster attachment components field by field: the component header,
// the values reached by name, the kinds kept as bytes, placement scaling
// and transforming, and tables and clip loops whose stored counts promise
// more than their bytes hold.
#include <gtest/gtest.h>

#include <cmath>

#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "references/DgRasterComponentElements.h"
#include "tables/DgTableRecord.h"
#include "tables/DgTables.h"

namespace
{
// Checks raster attachment components (element type 91) through their byte form. A test sets
// values by name or builds an element's own data byte by byte, wraps it in a record with
// `withData` or `odDgRecordWithOwnData`, reads it into an element and compares the getters with
// what the bytes hold. The free helpers below write the low byte first and build the eight-byte
// header in front of each component's fields, which the offsets and sizes in the tests count on.
// Several cases cut or overstate the data, to fix what a reader answers when a stored count and
// the bytes disagree.
class RasterComponentFields : public ::testing::Test
{
protected:
  // gtest makes a new fixture for each test, so the module is held before the test body starts and
  // let go only after the body's own elements are released.
  OdDgModuleScope module;

  // The element read again from the record `element` holds with its own
  // fields replaced by `data`.
  static OdDgElementPtr withData(const OdDgElement& element, const OdDgByteArray& data)
  {
    // `element` only lends the record around the data and is not changed. The callers cast the
    // result to the class they expect and check that for null.
    return odDgCreateElementFromRecord(odDgRecordWithOwnData(element, data));
  }
};

void putU32(OdDgByteArray& out, OdUInt32 v)
{
  // Low byte first: 0x01020304 goes out as 04 03 02 01, the cast dropping the higher bits at each
  // step.
  for (int i = 0; i < 4; ++i)
    out.push_back(OdUInt8(v >> (8 * i)));
}

void putU16(OdDgByteArray& out, OdUInt16 v)
{
  out.push_back(OdUInt8(v));
  out.push_back(OdUInt8(v >> 8));
}

// A component header of the given kind and version.
OdDgByteArray header(OdUInt16 kind, OdUInt16 version, OdUInt32 reserved = 0)
{
  // The result is 2 + 2 + 4 = 8 bytes, so a component's own fields begin at offset 8.
  OdDgByteArray out;
  putU16(out, kind);
  putU16(out, version);
  putU32(out, reserved);
  return out;
}
} // namespace

TEST_F(RasterComponentFields, NewComponentsCarryTheirHeader)
{
  struct Case
  {
    OdRxClass* cls;
    // `subtype` is the element's subtype, `kind` the number in the component's own header. They
    // agree for the classes with fields and differ for a new component of a kind kept as bytes,
    // whose header is still zero.
    OdInt32 subtype;
    OdInt16 kind;
    OdInt16 version;
  };
  const Case cases[] = {
      {OdDgRasterAttachmentComponentGeo::desc(), 7, 7, 2},
      {OdDgRasterAttachmentComponentRender::desc(), 8, 8, 2},
      {OdDgRasterAttachmentComponentTransparency::desc(), 9, 9, 2},
      {OdDgRasterAttachmentComponentRGBTransparency::desc(), 10, 10, 2},
      {OdDgRasterAttachmentComponentClip::desc(), 4, 4, 1},
      // The kinds kept as bytes hold nothing until they are read.
      {OdDgRasterAttachmentComponentBinary::desc(), 1, 0, 0},
      {OdDgRasterAttachmentComponentContinuous::desc(), 2, 0, 0},
      {OdDgRasterAttachmentComponentRGB::desc(), 3, 0, 0},
      {OdDgRasterAttachmentComponentColorTable::desc(), 5, 0, 0},
      {OdDgRasterAttachmentComponentMask::desc(), 11, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.subtype);
    // `e` holds the object once the temporary from `create()` is gone, and `component` is a plain
    // pointer into it, so `e` has to outlive its use.
    OdDgElementPtr e = OdDgElement::cast(c.cls->create().get());
    OdDgRasterAttachmentComponent* component = dynamic_cast<OdDgRasterAttachmentComponent*>(e.get());
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->getElementType(), 91);
    EXPECT_EQ(component->getElementSubType(), c.subtype);
    EXPECT_EQ(component->getComponentType(), c.kind);
    EXPECT_EQ(component->getComponentVersion(), c.version);
    EXPECT_EQ(component->getComponentReserved(), 0u);
    // 1 in the three bits 6 to 8 of the header's flag word.
    const OdDgByteArray record = component->recordBytes();
    ASSERT_GE(record.size(), 4u);
    // The two bytes are joined low byte first, and the shift and mask leave bits 6 to 8 alone: a
    // word of 0x0040 gives 1, whatever the other bits are.
    EXPECT_EQ(((record[6] | record[7] << 8) >> 6) & 7, 1);
  }
}

TEST_F(RasterComponentFields, KindsWithoutFieldsKeepTheirBytes)
{
  struct Case
  {
    OdInt32 subtype;
    OdRxClass* cls;
  };
  const Case cases[] = {{1, OdDgRasterAttachmentComponentBinary::desc()},
                        {2, OdDgRasterAttachmentComponentContinuous::desc()},
                        {3, OdDgRasterAttachmentComponentRGB::desc()},
                        {5, OdDgRasterAttachmentComponentColorTable::desc()},
                        {11, OdDgRasterAttachmentComponentMask::desc()}};
  for (const Case& c : cases)
  {
    const OdInt32 subtype = c.subtype;
    SCOPED_TRACE(subtype);
    OdDgElementPtr made = OdDgElement::cast(c.cls->create().get());
    // The reserved word has four different bytes, so a swapped or lost byte shows in the
    // comparison.
    OdDgByteArray data = header(OdUInt16(subtype), 1, 0x01020304);
    // Steps of 7 give 36 different bytes, which makes a shift by even one place visible. The last
    // one for subtype 11 is 35 * 7 + 11 = 256, which wraps to 0.
    for (int i = 0; i < 36; ++i)
      data.push_back(OdUInt8(i * 7 + subtype));
    const OdDgByteArray record = odDgRecordWithOwnData(*made, data);
    OdDgElementPtr read = odDgCreateElementFromRecord(record);
    ASSERT_FALSE(read.isNull());
    OdDgRasterAttachmentComponent* component = dynamic_cast<OdDgRasterAttachmentComponent*>(read.get());
    ASSERT_NE(component, nullptr);
    EXPECT_TRUE(component->isKindOf(c.cls));
    EXPECT_EQ(component->getComponentType(), subtype);
    EXPECT_EQ(component->getComponentReserved(), 0x01020304u);
    // The kept bytes are the 36 after the header. The own data compared next is all 44, header
    // included, and has to come back unchanged.
    EXPECT_EQ(component->getComponentBytes(), OdDgByteArray(data.begin() + 8, data.end()));
    EXPECT_EQ(odDgElementOwnData(*component), data);
  }
}

TEST_F(RasterComponentFields, GeoValuesByName)
{
  OdSmartPtr<OdDgRasterAttachmentComponentGeo> geo = OdDgRasterAttachmentComponentGeo::createObject();
  EXPECT_EQ(geo->getScanResolution(), OdGePoint2d(96, 96));
  EXPECT_EQ(geo->getRotation(), 0.0);
  geo->setRotation(0.75);
  geo->setSkew(-0.125);
  geo->setScanResolution(OdGePoint2d(300, 72));
  // Each number gets a value of its own, 1001 to 6001, so two exchanged slots would be noticed.
  for (int n = 1; n <= 6; ++n)
    geo->setGeoValue(n, OdUInt32(n * 1000 + 1));
  // Numbers outside 1 to 6 are ignored without an error: the six values read back below are
  // untouched, and 0 and 7 answer 0.
  geo->setGeoValue(0, 5);
  geo->setGeoValue(7, 5);
  OdSmartPtr<OdDgRasterAttachmentComponentGeo> back =
      OdDgRasterAttachmentComponentGeo::cast(withData(*geo, odDgElementOwnData(*geo)).get());
  ASSERT_FALSE(back.isNull());
  EXPECT_DOUBLE_EQ(back->getRotation(), 0.75);
  // The first value and the rotation are one stored number under two names.
  EXPECT_DOUBLE_EQ(back->getFirstValue(), 0.75);
  EXPECT_DOUBLE_EQ(back->getSkew(), -0.125);
  EXPECT_EQ(back->getScanResolution(), OdGePoint2d(300, 72));
  for (int n = 1; n <= 6; ++n)
    EXPECT_EQ(back->getGeoValue(n), OdUInt32(n * 1000 + 1));
  EXPECT_EQ(back->getGeoValue(0), 0u);
  EXPECT_EQ(back->getGeoValue(7), 0u);
  // The six words sit after the scan resolution: header 8, then 9 doubles.
  const OdDgByteArray data = odDgElementOwnData(*back);
  // Nine doubles take 72 bytes, so value 1 begins at offset 80 with its low byte.
  EXPECT_EQ(data[8 + 72], 0xE9);    // 1001 = 0x3E9
  EXPECT_EQ(data[8 + 73], 0x03);
}

TEST_F(RasterComponentFields, GeoScalesAndTransforms)
{
  // Each call makes a new component, so every case starts from the same placement and no result
  // carries over into the next.
  auto placed = []() {
    OdSmartPtr<OdDgRasterAttachmentComponentGeo> geo = OdDgRasterAttachmentComponentGeo::createObject();
    geo->setOrigin(OdGePoint3d(10, 20, 0));
    geo->setExtent(OdGePoint2d(640, 430));
    geo->setUVector(OdGeVector3d(1, 0, 0));
    geo->setVVector(OdGeVector3d(0, 1, 0));
    geo->setRotation(0.5);
    return geo;
  };
  OdSmartPtr<OdDgRasterAttachmentComponentGeo> geo = placed();
  // With `true` the call must change nothing. Had it scaled, the second call would take the origin
  // to (90, 180) instead of (30, 60).
  geo->scaleBy(true, 3.0);
  EXPECT_EQ(geo->getOrigin(), OdGePoint3d(10, 20, 0));
  geo->scaleBy(false, 3.0);
  EXPECT_EQ(geo->getOrigin(), OdGePoint3d(30, 60, 0));
  EXPECT_EQ(geo->getExtent(), OdGePoint2d(1920, 1290));
  EXPECT_EQ(geo->getUVector(), OdGeVector3d(3, 0, 0));
  EXPECT_EQ(geo->getVVector(), OdGeVector3d(0, 3, 0));
  EXPECT_DOUBLE_EQ(geo->getRotation(), 0.5);    // angles stay

  struct Case
  {
    const char* what;
    OdGeMatrix3d m;
    OdGePoint3d origin;
    OdGePoint2d extent;
    OdGeVector3d u, v;
  };
  OdGeMatrix3d stretch;
  // The matrix starts as the identity, so only x and y are stretched, by 2 and by 5, and z keeps
  // its 1.
  stretch(0, 0) = 2.0;
  stretch(1, 1) = 5.0;
  const Case cases[] = {
      {"move", OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3)), OdGePoint3d(11, 22, 3), OdGePoint2d(640, 430),
       OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0)},
      // The extent follows the shorter axis; the vectors each their own.
      {"stretch", stretch, OdGePoint3d(20, 100, 0), OdGePoint2d(1280, 860), OdGeVector3d(2, 0, 0),
       OdGeVector3d(0, 5, 0)},
      {"quarter turn", OdGeMatrix3d::rotation(std::acos(-1.0) / 2, OdGeVector3d::kZAxis), OdGePoint3d(-20, 10, 0),
       OdGePoint2d(640, 430), OdGeVector3d(0, 1, 0), OdGeVector3d(-1, 0, 0)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgRasterAttachmentComponentGeo> g = placed();
    ASSERT_EQ(g->transformBy(c.m), eOk);
    // Compared within a tolerance, because the cosine of a computed quarter turn is a tiny number
    // and not exactly 0.
    EXPECT_TRUE(g->getOrigin().isEqualTo(c.origin));
    EXPECT_NEAR(g->getExtent().x, c.extent.x, 1e-9);
    EXPECT_NEAR(g->getExtent().y, c.extent.y, 1e-9);
    EXPECT_TRUE(g->getUVector().isEqualTo(c.u));
    EXPECT_TRUE(g->getVVector().isEqualTo(c.v));
  }
}

TEST_F(RasterComponentFields, RenderFlagWordAndItsOtherBits)
{
  OdSmartPtr<OdDgRasterAttachmentComponentRender> render = OdDgRasterAttachmentComponentRender::createObject();
  // Set here are bits 24 to 31, bit 22 and bit 14. Bits 13 and 20 are clear, so the loop below can
  // set each and see it arrive.
  EXPECT_EQ(render->getDisplayFlags(), 0xFF404000u);
  EXPECT_FALSE(render->getRotatedFlag());
  EXPECT_FALSE(render->getRenderBit20());
  EXPECT_EQ(render->getReservedByte(), 0);
  struct Case
  {
    // Pointers to the setter and getter let one loop check both switches against their bit
    // numbers.
    void (OdDgRasterAttachmentComponentRender::*set)(bool);
    bool (OdDgRasterAttachmentComponentRender::*get)() const;
    int bit;
  };
  const Case cases[] = {
      {&OdDgRasterAttachmentComponentRender::setRotatedFlag, &OdDgRasterAttachmentComponentRender::getRotatedFlag, 13},
      {&OdDgRasterAttachmentComponentRender::setRenderBit20, &OdDgRasterAttachmentComponentRender::getRenderBit20, 20},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.bit);
    ((*render).*c.set)(true);
    EXPECT_TRUE(((*render).*c.get)());
    // Bit 13 makes the word 0xFF406000 and bit 20 makes it 0xFF504000. Clearing has to give the
    // first word back exactly, so a switch may touch no bit but its own.
    EXPECT_EQ(render->getDisplayFlags(), 0xFF404000u | (1u << c.bit));
    ((*render).*c.set)(false);
    EXPECT_EQ(render->getDisplayFlags(), 0xFF404000u);
  }
  // The whole word: view 1 only, plane 3, transparency on.
  render->setDisplayFlags(0x8000C000u | (1u << 18));
  // The word is now 0x8004C000. Its top bit answers for view 0, and bits 14 and 15 together give
  // plane 3. The call replaces the old word, so the views set by default are off.
  EXPECT_TRUE(render->getViewFlag(0));
  for (OdUInt32 view = 1; view < 8; ++view)
    EXPECT_FALSE(render->getViewFlag(view));
  EXPECT_EQ(render->getDisplayPlane(), 3u);
  EXPECT_TRUE(render->getFlagBit18());
  EXPECT_FALSE(render->getFlagBit22());
}

TEST_F(RasterComponentFields, ClipWordsAndValue)
{
  OdSmartPtr<OdDgRasterAttachmentComponentClip> clip = OdDgRasterAttachmentComponentClip::createObject();
  EXPECT_EQ(clip->getClipFlags(), 0);
  EXPECT_EQ(clip->getClipPointCount(), 0);
  EXPECT_EQ(clip->getClipValue(), 0u);
  // Set before the flag and the points, to show that neither of those calls disturbs it.
  clip->setClipValue(0xCAFEF00Du);
  clip->setClipFlag(true);
  // One call with `true` sets both low bits of the flag word, hence 3 and not 1.
  EXPECT_EQ(clip->getClipFlags(), 3);
  OdGePoint2dArray ten;
  for (int i = 0; i < 10; ++i)
    ten.push_back(OdGePoint2d(i, -i));
  clip->setClipPoints(ten);
  EXPECT_EQ(clip->getClipPointCount(), 10);
  // Header, two words, the value, ten points.
  EXPECT_EQ(odDgElementOwnData(*clip).size(), 8u + 4 + 4 + 10 * 16);
  EXPECT_EQ(clip->getClipValue(), 0xCAFEF00Du);
  OdGePoint2dArray tooMany;
  // One more than the 16-bit count word can hold. The call has to refuse before it changes
  // anything, since the ten points must still be there afterwards.
  tooMany.resize(65536);
  EXPECT_THROW(clip->setClipPoints(tooMany), OdError);
  EXPECT_EQ(clip->getClipPointCount(), 10);
}

// Stored counts that promise more than the bytes hold answer what the bytes
// hold and make nothing for the rest.
TEST_F(RasterComponentFields, CountsAreBoundedByTheBytesPresent)
{
  {
    OdSmartPtr<OdDgRasterAttachmentComponentClip> clip = OdDgRasterAttachmentComponentClip::createObject();
    OdDgByteArray data = header(4, 1);
    putU16(data, 3);
    putU16(data, 0xFFFF);    // 65,535 points promised
    putU32(data, 0);
    for (int i = 0; i < 3 * 16; ++i)    // three held
      data.push_back(0);
    OdSmartPtr<OdDgRasterAttachmentComponentClip> read =
        OdDgRasterAttachmentComponentClip::cast(withData(*clip, data).get());
    ASSERT_FALSE(read.isNull());
    // The 48 bytes after the value make 48 / 16 = 3 points, and that number wins over the stored
    // count.
    EXPECT_EQ(read->getClipPointCount(), 3);
    OdGePoint2dArray points;
    read->getClipPoints(points);
    EXPECT_EQ(points.size(), 3u);
    EXPECT_TRUE(read->getClipFlag());
  }
  struct Case
  {
    const char* what;
    OdUInt16 kind;
    OdUInt32 storedCount;
    int entryBytes;
    // -1 ends the data right after the header, so that even the count word is absent.
    int entriesHeld;
    bool trailer;
    OdUInt32 expected;
  };
  // Kind 9 has 256 entries of 2 bytes, kind 10 has 32 entries of 7. The expected count is the
  // smaller of the stored count and the whole entries held: 200 stored with 5 held gives 5, 17
  // stored with 256 held gives 17.
  const Case cases[] = {
      {"index, count past the table", 9, 0xFFFFFFFFu, 2, 256, true, 256},
      {"index, cut after 5 entries", 9, 200, 2, 5, false, 5},
      {"index, whole", 9, 17, 2, 256, true, 17},
      {"index, no count", 9, 0, 2, -1, false, 0},
      {"rgb, count past the table", 10, 33, 7, 32, true, 32},
      {"rgb, cut after 2 entries", 10, 30, 7, 2, false, 2},
      {"rgb, whole", 10, 4, 7, 32, true, 4},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgByteArray data = header(c.kind, 2);
    if (c.entriesHeld >= 0)
    {
      putU32(data, c.storedCount);
      // The first byte of an entry is its number counted from 1, the others are 255. Entry 255
      // would be 256 and wraps to 0, which the cast in the index check below repeats.
      for (int i = 0; i < c.entriesHeld * c.entryBytes; ++i)
        data.push_back(OdUInt8(i % c.entryBytes == 0 ? 1 + i / c.entryBytes : 255));
      if (c.trailer)
        putU32(data, 0x55AA);
    }
    // Both arms are wrapped in the base pointer because the conditional operator needs one common
    // type.
    OdDgElementPtr e = c.kind == 9 ? OdDgElementPtr(OdDgRasterAttachmentComponentTransparency::createObject())
                                   : OdDgElementPtr(OdDgRasterAttachmentComponentRGBTransparency::createObject());
    OdDgElementPtr read = withData(*e, data);
    if (c.kind == 9)
    {
      OdSmartPtr<OdDgRasterAttachmentComponentTransparency> t =
          OdDgRasterAttachmentComponentTransparency::cast(read.get());
      ASSERT_FALSE(t.isNull());
      EXPECT_EQ(t->getEntriesCount(), c.expected);
      EXPECT_EQ(t->getTrailerValue(), c.trailer ? 0x55AAu : 0u);
      if (c.expected > 0)
      {
        EXPECT_EQ(t->getEntry(c.expected - 1).index, OdUInt8(c.expected));
        // The stored byte 255 stands for full transparency, 255 / 255 = 1.
        EXPECT_DOUBLE_EQ(t->getEntry(0).transparency, 1.0);
      }
      // The first entry past the count is refused even where the table holds bytes for it, as with
      // 17 of 256. With a count of 0 that is entry 0.
      EXPECT_THROW(t->getEntry(c.expected), OdError);
      // A change writes the whole table again.
      t->addEntry({7, 0.0});
      // 528 bytes, also for the table that was cut after 5 entries and came in with 22.
      EXPECT_EQ(odDgElementOwnData(*t).size(), 8u + 4 + 512 + 4);
      // A full table does not grow: 5 entries become 6, but 256 stay 256.
      EXPECT_EQ(t->getEntriesCount(), std::min<OdUInt32>(c.expected + 1, 256));
    }
    else
    {
      OdSmartPtr<OdDgRasterAttachmentComponentRGBTransparency> t =
          OdDgRasterAttachmentComponentRGBTransparency::cast(read.get());
      ASSERT_FALSE(t.isNull());
      EXPECT_EQ(t->getEntriesCount(), c.expected);
      EXPECT_EQ(t->getTrailerValue(), c.trailer ? 0x55AAu : 0u);
      // The mask leaves the entry's first byte, which holds its number. The bytes beside it are
      // 255.
      if (c.expected > 0)
        EXPECT_EQ(t->getEntry(c.expected - 1).color1 & 0xFF, c.expected);
      EXPECT_THROW(t->getEntry(c.expected), OdError);
      t->addEntry({1, 2, 0.5});
      EXPECT_EQ(odDgElementOwnData(*t).size(), 8u + 4 + 32 * 7 + 4);
      EXPECT_EQ(t->getEntriesCount(), std::min<OdUInt32>(c.expected + 1, 32));
    }
  }
}

TEST_F(RasterComponentFields, NewTablesAreWrittenAsZeros)
{
  OdSmartPtr<OdDgRasterAttachmentComponentTransparency> t = OdDgRasterAttachmentComponentTransparency::createObject();
  const OdDgByteArray data = odDgElementOwnData(*t);
  ASSERT_EQ(data.size(), 8u + 4 + 512 + 4);
  // The header is skipped, as its kind and version are not zero. The assertion stops at the first
  // wrong byte and prints its offset.
  for (std::size_t i = 8; i < data.size(); ++i)
    ASSERT_EQ(data[i], 0) << i;
  OdSmartPtr<OdDgRasterAttachmentComponentRGBTransparency> rgb =
      OdDgRasterAttachmentComponentRGBTransparency::createObject();
  const OdDgByteArray rgbData = odDgElementOwnData(*rgb);
  ASSERT_EQ(rgbData.size(), 8u + 4 + 224 + 4);
  for (std::size_t i = 8; i < rgbData.size(); ++i)
    ASSERT_EQ(rgbData[i], 0) << i;
  // 0.5 is written as 128 and read back as 128 / 255.
  t->addEntry({4, 0.5});
  // Byte 12 is the entry's index and byte 13 its transparency. 0.5 * 255 is 127.5 and goes up to
  // 128, so a value set by name need not come back exactly.
  EXPECT_EQ(odDgElementOwnData(*t)[8 + 4 + 1], 128);
  EXPECT_DOUBLE_EQ(t->getEntry(0).transparency, 128.0 / 255.0);
}
