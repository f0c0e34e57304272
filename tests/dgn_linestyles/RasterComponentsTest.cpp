// The raster attachment components with fields of their own: which
// operation reaches which stored field, the flag encodings, the table
// limits, the write check of the geometry kind, and the record bytes that a
// change leaves behind (read back through the element reader).
#include <gtest/gtest.h>

#include <cmath>

#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "references/DgRasterComponentElements.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
class RasterComponents : public ::testing::Test
{
protected:
  OdDgModuleScope module;

  // The element made again from the bytes a change left.
  template <class T> static OdSmartPtr<T> reread(const T& element)
  {
    OdDgElementPtr e = odDgCreateElementFromRecord(element.recordBytes());
    OdSmartPtr<T> typed = T::cast(e.get());
    EXPECT_FALSE(typed.isNull());
    return typed;
  }
};
} // namespace

TEST_F(RasterComponents, GeometryFieldsAreStoredAndChecked)
{
  OdSmartPtr<OdDgRasterAttachmentComponentGeo> geo = OdDgRasterAttachmentComponentGeo::createObject();
  EXPECT_EQ(geo->getElementType(), 91);
  EXPECT_EQ(geo->getElementSubType(), 7);
  // A new component: one pixel per unit along the model axes, 96 dpi.
  EXPECT_EQ(geo->getUVector(), OdGeVector3d(1, 0, 0));
  EXPECT_EQ(geo->getVVector(), OdGeVector3d(0, 1, 0));
  EXPECT_EQ(geo->getSecondPair(), OdGePoint2d(96, 96));

  geo->setOrigin(OdGePoint3d(1, 2, 3));
  geo->setExtent(OdGePoint2d(640, 480));
  geo->setFirstValue(0.25);
  geo->setSecondValue(-0.5);
  geo->setSecondPair(OdGePoint2d(300, 150));
  geo->setUVector(OdGeVector3d(0, 2, 0));
  geo->setVVector(OdGeVector3d(-2, 0, 0));
  OdSmartPtr<OdDgRasterAttachmentComponentGeo> back = reread(*geo);
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->getOrigin(), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(back->getExtent(), OdGePoint2d(640, 480));
  EXPECT_DOUBLE_EQ(back->getFirstValue(), 0.25);
  EXPECT_DOUBLE_EQ(back->getSecondValue(), -0.5);
  EXPECT_EQ(back->getSecondPair(), OdGePoint2d(300, 150));
  EXPECT_EQ(back->getUVector(), OdGeVector3d(0, 2, 0));
  EXPECT_EQ(back->getVVector(), OdGeVector3d(-2, 0, 0));
  // Header, origin, extent, two doubles, a pair, six words, two vectors.
  EXPECT_EQ(odDgElementOwnData(*geo).size(), 8u + 24 + 16 + 16 + 16 + 24 + 48);

  geo->setOpenMode(kDgForRead);
  EXPECT_THROW(geo->setOrigin(OdGePoint3d(9, 9, 9)), OdError);
  EXPECT_EQ(geo->getOrigin(), OdGePoint3d(1, 2, 3));
}

TEST_F(RasterComponents, RenderFlagsAndFields)
{
  OdSmartPtr<OdDgRasterAttachmentComponentRender> render = OdDgRasterAttachmentComponentRender::createObject();
  // Defaults: shown in all eight views, transparency off, plane 1, bit 22.
  for (OdUInt32 view = 0; view < 8; ++view)
    EXPECT_TRUE(render->getViewFlag(view));
  EXPECT_FALSE(render->getFlagBit18());
  EXPECT_EQ(render->getDisplayPlane(), 1u);
  EXPECT_TRUE(render->getFlagBit22());

  struct Case
  {
    const char* what;
    void (OdDgRasterAttachmentComponentRender::*set)(bool);
    bool (OdDgRasterAttachmentComponentRender::*get)() const;
    OdUInt32 bit;
    bool inverse;
  };
  const Case cases[] = {
      {"18", &OdDgRasterAttachmentComponentRender::setFlagBit18, &OdDgRasterAttachmentComponentRender::getFlagBit18,
       18, false},
      {"13 clear", &OdDgRasterAttachmentComponentRender::setFlagBit13Clear,
       &OdDgRasterAttachmentComponentRender::getFlagBit13Clear, 13, true},
      {"21", &OdDgRasterAttachmentComponentRender::setFlagBit21, &OdDgRasterAttachmentComponentRender::getFlagBit21,
       21, false},
      {"22", &OdDgRasterAttachmentComponentRender::setFlagBit22, &OdDgRasterAttachmentComponentRender::getFlagBit22,
       22, false},
      {"23", &OdDgRasterAttachmentComponentRender::setFlagBit23, &OdDgRasterAttachmentComponentRender::getFlagBit23,
       23, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    for (bool on : {true, false})
    {
      const OdUInt32 before = render->getDisplayFlags();
      ((*render).*c.set)(on);
      EXPECT_EQ(((*render).*c.get)(), on);
      const bool stored = (render->getDisplayFlags() >> c.bit) & 1u;
      EXPECT_EQ(stored, c.inverse ? !on : on);
      EXPECT_EQ(render->getDisplayFlags() & ~(1u << c.bit), before & ~(1u << c.bit));    // others stay
    }
  }
  render->setViewFlag(7, false);
  EXPECT_EQ(render->getDisplayFlags() & (1u << 24), 0u);
  render->setViewFlag(7, true);
  EXPECT_NE(render->getDisplayFlags() & (1u << 24), 0u);
  const OdUInt32 before = render->getDisplayFlags();
  render->setViewFlag(8, false);
  EXPECT_EQ(render->getDisplayFlags(), before);
  EXPECT_FALSE(render->getViewFlag(8));
  render->setDisplayPlane(6);
  EXPECT_EQ(render->getDisplayPlane(), 2u);
  EXPECT_EQ(render->getDisplayFlags() & ~(3u << 14), before & ~(3u << 14));

  render->setFirstByte(0x81);
  render->setSecondByte(7);
  render->setColor1(0x112233);
  render->setColor2(0x445566);
  render->setColor3(0x778899);
  render->setColor4(0xAABBCC);
  render->setThirdByte(200);
  render->setWordValue(0xDEADBEEF);
  render->setFirstDouble(0.5);
  render->setSecondDouble(2.5);
  // Opened for read, the component refuses a change and keeps its value.
  render->setOpenMode(kDgForRead);
  EXPECT_THROW(render->setSecondDouble(3.5), OdError);
  EXPECT_DOUBLE_EQ(render->getSecondDouble(), 2.5);
  OdSmartPtr<OdDgRasterAttachmentComponentRender> back = reread(*render);
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->getFirstByte(), 0x81);
  EXPECT_EQ(back->getSecondByte(), 7);
  EXPECT_EQ(back->getColor1(), 0x112233u);
  EXPECT_EQ(back->getColor2(), 0x445566u);
  EXPECT_EQ(back->getColor3(), 0x778899u);
  EXPECT_EQ(back->getColor4(), 0xAABBCCu);
  EXPECT_EQ(back->getThirdByte(), 200);
  EXPECT_EQ(back->getWordValue(), 0xDEADBEEFu);
  EXPECT_DOUBLE_EQ(back->getFirstDouble(), 0.5);
  EXPECT_DOUBLE_EQ(back->getSecondDouble(), 2.5);
  // The first colour's stored bytes: lowest first.
  const OdDgByteArray data = odDgElementOwnData(*render);
  ASSERT_GE(data.size(), 17u);
  EXPECT_EQ(data[14], 0x33);
  EXPECT_EQ(data[15], 0x22);
  EXPECT_EQ(data[16], 0x11);
}

TEST_F(RasterComponents, ClipWordCountAndPoints)
{
  OdSmartPtr<OdDgRasterAttachmentComponentClip> clip = OdDgRasterAttachmentComponentClip::createObject();
  clip->setClipFlag(true);
  EXPECT_TRUE(clip->getClipFlag());
  EXPECT_EQ(odDgElementOwnData(*clip)[8], 3);
  clip->setClipFlag(false);
  EXPECT_FALSE(clip->getClipFlag());
  EXPECT_EQ(odDgElementOwnData(*clip)[8], 2);

  OdGePoint2dArray points;
  for (int i = 0; i < 5; ++i)
    points.push_back(OdGePoint2d(i, i * i));
  clip->setClipPoints(points);
  EXPECT_EQ(clip->getClipPointCount(), 5);
  OdSmartPtr<OdDgRasterAttachmentComponentClip> back = reread(*clip);
  ASSERT_FALSE(back.isNull());
  OdGePoint2dArray read;
  back->getClipPoints(read);
  ASSERT_EQ(read.size(), 5u);
  EXPECT_EQ(read[4], OdGePoint2d(4, 16));
  // The count alone: the points stay.
  clip->setClipPointCount(2);
  EXPECT_EQ(clip->getClipPointCount(), 2);
  clip->getClipPoints(read);
  EXPECT_EQ(read.size(), 2u);    // as many as the count names
}

TEST_F(RasterComponents, IndexTransparencyTable)
{
  OdSmartPtr<OdDgRasterAttachmentComponentTransparency> t =
      OdDgRasterAttachmentComponentTransparency::createObject();
  EXPECT_EQ(t->getEntriesCount(), 0u);
  // Always 256 entries of two bytes on file.
  EXPECT_EQ(odDgElementOwnData(*t).size(), 8u + 4 + 512 + 4);
  EXPECT_THROW(t->getEntry(0), OdError);
  for (OdUInt32 i = 0; i < 257; ++i)
    t->addEntry({OdUInt8(i), 0.5});
  EXPECT_EQ(t->getEntriesCount(), 256u);
  // 0.5 is stored as 128 (127.5 rounded up).
  OdSmartPtr<OdDgRasterAttachmentComponentTransparency> back = reread(*t);
  ASSERT_FALSE(back.isNull());
  EXPECT_DOUBLE_EQ(back->getEntry(3).transparency, 128.0 / 255.0);
  EXPECT_EQ(back->getEntry(255).index, 255);

  OdSmartPtr<OdDgRasterAttachmentComponentTransparency> three =
      OdDgRasterAttachmentComponentTransparency::createObject();
  for (OdUInt8 i = 1; i <= 3; ++i)
    three->addEntry({i, 0.0});
  three->removeEntry(0);
  ASSERT_EQ(three->getEntriesCount(), 2u);
  EXPECT_EQ(three->getEntry(0).index, 2);
  EXPECT_EQ(three->getEntry(1).index, 3);
  three->removeEntry(5);
  EXPECT_EQ(three->getEntriesCount(), 2u);
  three->removeEntry(1);
  ASSERT_EQ(three->getEntriesCount(), 1u);
  EXPECT_EQ(three->getEntry(0).index, 2);
  three->setEntry({9, 1.0}, 0);
  EXPECT_EQ(three->getEntry(0).index, 9);
  EXPECT_DOUBLE_EQ(three->getEntry(0).transparency, 1.0);
  try
  {
    three->setEntry({1, 0.0}, 1);
    ADD_FAILURE() << "no error past the count";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eInvalidIndex);
  }
}

TEST_F(RasterComponents, ColourRangeTransparencyTable)
{
  OdSmartPtr<OdDgRasterAttachmentComponentRGBTransparency> t =
      OdDgRasterAttachmentComponentRGBTransparency::createObject();
  EXPECT_EQ(odDgElementOwnData(*t).size(), 8u + 4 + 32 * 7 + 4);
  for (OdUInt32 i = 0; i < 33; ++i)
    t->addEntry({0x010203u * (i + 1), 0x0A0B0Cu, 0.25});
  EXPECT_EQ(t->getEntriesCount(), 32u);
  OdSmartPtr<OdDgRasterAttachmentComponentRGBTransparency> back = reread(*t);
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->getEntry(0).color1, 0x010203u);
  EXPECT_EQ(back->getEntry(0).color2, 0x0A0B0Cu);
  EXPECT_DOUBLE_EQ(back->getEntry(0).transparency, 64.0 / 255.0);    // 63.75 rounds up
  t->removeEntry(31);
  EXPECT_EQ(t->getEntriesCount(), 31u);
  EXPECT_THROW(t->getEntry(31), OdError);
}

TEST_F(RasterComponents, ShortRecordsAnswerDefaultsAndKeepTheirTail)
{
  // A render record cut after its flag word: the defaults answer, and the
  // first change writes the whole record.
  OdSmartPtr<OdDgRasterAttachmentComponentRender> render = OdDgRasterAttachmentComponentRender::createObject();
  OdDgByteArray data = odDgElementOwnData(*render);
  data.resize(12);
  OdDgByteArray record = odDgRecordWithOwnData(*render, data);
  OdSmartPtr<OdDgRasterAttachmentComponentRender> cut =
      OdDgRasterAttachmentComponentRender::cast(odDgCreateElementFromRecord(record).get());
  ASSERT_FALSE(cut.isNull());
  EXPECT_EQ(cut->getColor1(), 0xFFFFFFu);
  cut->setColor1(0x123456);
  EXPECT_EQ(cut->getColor1(), 0x123456u);
  EXPECT_EQ(odDgElementOwnData(*cut).size(), odDgElementOwnData(*render).size());

  // Bytes after the fields stay through a change.
  OdSmartPtr<OdDgRasterAttachmentComponentClip> clip = OdDgRasterAttachmentComponentClip::createObject();
  OdDgByteArray longer = odDgElementOwnData(*clip);
  for (OdUInt8 b : {0xAB, 0xCD})
    longer.push_back(b);
  OdSmartPtr<OdDgRasterAttachmentComponentClip> tailed = OdDgRasterAttachmentComponentClip::cast(
      odDgCreateElementFromRecord(odDgRecordWithOwnData(*clip, longer)).get());
  ASSERT_FALSE(tailed.isNull());
  tailed->setClipFlag(true);
  const OdDgByteArray after = odDgElementOwnData(*tailed);
  ASSERT_EQ(after.size(), longer.size());
  EXPECT_EQ(after[after.size() - 2], 0xAB);
  EXPECT_EQ(after.back(), 0xCD);
}
