// The raster attachment record: its own fields in both layouts, the
// placement and rendering an older record gives through them, the settings
// reached through its components (values, conversions, tables, clip
// loops) and scaling and moving with its components.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "elements/DgElement.h"
#include "elements/DgUnitDefinition.h"
#include "references/DgRasterComponentElements.h"
#include "tables/DgTableRecord.h"
#include "tables/DgTables.h"

namespace
{
typedef OdSmartPtr<OdDgRasterAttachmentHeader> AttachmentPtr;

// The record's own fields, as a file holds them after the child count.
struct Fields
{
  // Layout 3 is the default here. Layout 0 is the one that carries the two legacy words at the
  // end.
  OdInt16 layout = 3;
  OdUInt32 rotation = 0, skew = 0;
  // 96 dots per inch makes one pixel 0.0254 / 96 metres, the figure the placement tests expect.
  OdInt32 scanX = 96, scanY = 96;
  double origin[3] = {0, 0, 0};
  double extentX = 100, extentY = 100, value1 = 1, value2 = 1;
  OdUInt32 legacyFlags = 0, legacyReserved = 0;

  // Offsets after the child count, used by the tests below: layout 0, rotation 12, skew 16, scan
  // resolution 20 and 24, origin 28, extents 52 and 60, the two values 68 and 76. That makes 84
  // bytes, or 92 with the legacy words.
  OdDgByteArray bytes() const
  {
    OdDgByteArray out(4, 0);    // child count
    // Fields are appended one by one because copying the struct whole would also copy its padding
    // and shift the offsets.
    auto put = [&](const void* p, std::size_t n) {
      const OdUInt8* b = static_cast<const OdUInt8*>(p);
      out.insert(out.end(), b, b + n);
    };
    const OdInt16 reservedWord = 7;
    const OdUInt32 reserved1 = 0x11111111, reserved2 = 0x22222222;
    put(&layout, 2);
    put(&reservedWord, 2);
    put(&reserved1, 4);
    put(&reserved2, 4);
    put(&rotation, 4);
    put(&skew, 4);
    put(&scanX, 4);
    put(&scanY, 4);
    put(origin, 24);
    for (double d : {extentX, extentY, value1, value2})
      put(&d, 8);
    // The legacy words are written for layout 0 alone. In the other layouts values set in them
    // have no effect.
    if (layout == 0)
    {
      put(&legacyFlags, 4);
      put(&legacyReserved, 4);
    }
    return out;
  }
};

class RasterAttachmentRecord : public dbtest::FreshModel
{
protected:
  // An attachment as a file gives it: the record alone, no component.
  AttachmentPtr read(const Fields& f)
  {
    // A fresh attachment serves as the pattern for the record, and its own data is replaced by the
    // given bytes. The element built from that is in no model until place is called, and the
    // pointer is null if it is not an attachment, so callers check it.
    AttachmentPtr made = OdDgRasterAttachmentHeader::createObject();
    OdDgElementPtr e = odDgCreateElementFromRecord(odDgRecordWithOwnData(*made, f.bytes()));
    return AttachmentPtr(dynamic_cast<OdDgRasterAttachmentHeader*>(e.get()));
  }
  // The attachment joins the model as a control element.
  void place(OdDgRasterAttachmentHeader* a) { model->addElement(a); }
  AttachmentPtr placedNew()
  {
    AttachmentPtr a = OdDgRasterAttachmentHeader::createObject();
    place(a.get());
    return a;
  }
  // Counts the children that are not erased, since an erased id stays in the list and would make
  // the count too high.
  static int components(const OdDgElement& e)
  {
    int n = 0;
    for (const OdDgElementId& id : e.childIds())
      if (!id.isErased())
        ++n;
    return n;
  }
  // The record's own fields after the child count.
  static OdDgByteArray ownFields(const OdDgElement& e)
  {
    const OdDgByteArray all = odDgElementOwnData(e);
    // Dropping the four bytes of the child count lets the offsets start at the layout word,
    // whatever the number of components. Data of four bytes or less gives an empty array.
    return all.size() > 4 ? OdDgByteArray(all.begin() + 4, all.end()) : OdDgByteArray();
  }
  // Copies the bytes out because the offset need not be aligned for an OdInt32. The caller must
  // make sure that four bytes exist at the offset.
  static OdInt32 int32At(const OdDgByteArray& b, std::size_t at)
  {
    OdInt32 v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  }
};
} // namespace

TEST_F(RasterAttachmentRecord, BothLayoutsReadAndKeepTheirBytes)
{
  struct Case
  {
    OdInt16 layout;
    std::size_t size;
  };
  // Layout 2 has the size of layout 3. The 8 extra bytes of layout 0 are its two legacy words.
  for (const Case& c : {Case{3, 84}, Case{0, 92}, Case{2, 84}})
  {
    SCOPED_TRACE(c.layout);
    Fields f;
    f.layout = c.layout;
    // The highest bit stands for view 1, so in layout 0 the other seven views are off.
    f.legacyFlags = 0x80000000u;
    f.legacyReserved = 0xABCD;
    AttachmentPtr a = read(f);
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a->getFormatVersion(), c.layout);
    EXPECT_EQ(ownFields(*a).size(), c.size);
    place(a.get());
    // Taken after the attachment has joined the model, so that the comparison at the end shows the
    // effect of the getters alone.
    const OdDgByteArray before = a->recordBytes();
    // Asking answers from the record's own fields and changes nothing.
    EXPECT_DOUBLE_EQ(a->getRenderValue1(), 1.0);
    EXPECT_EQ(a->getScanResolution(), OdGePoint2d(96, 96));
    if (c.layout == 0)
    {
      // The older layout's flag word: view 1 only.
      EXPECT_TRUE(a->getViewDisplay(1));
      for (OdUInt32 view = 2; view <= 8; ++view)
        EXPECT_FALSE(a->getViewDisplay(view));
    }
    else
    {
      for (OdUInt32 view = 1; view <= 8; ++view)
        EXPECT_TRUE(a->getViewDisplay(view));
    }
    // Reading must not create components: a getter that did would alter an older record merely by
    // being asked.
    EXPECT_EQ(components(*a), 0);
    EXPECT_EQ(a->recordBytes(), before);
  }
}

// Without an image, one pixel is the scan resolution's dot in master
// units (in design resolution units when the model works in those), and the
// extents are those of 100 pixels.
TEST_F(RasterAttachmentRecord, AnOlderRecordsPlacementComesFromItsFields)
{
  UnitDefinition metre;
  metre.numerator = 1.0;
  metre.denominator = 1.0;
  metre.label = OdString("m");
  model->setMasterUnit(metre);
  // The factor from master units (kind 3) to design resolution units (kind 0). It depends on the
  // master unit, which therefore has to be set first.
  const double perUor = model->getUnitConversionFactor(3, 0);
  struct Case
  {
    int workingKind;
    double factor;
  };
  // In the second case a pixel is larger by perUor, and the tolerances below are scaled by the
  // same factor to stay meaningful.
  for (const Case& c : {Case{3, 1.0}, Case{0, perUor}})
  {
    SCOPED_TRACE(c.workingKind);
    ASSERT_EQ(model->setWorkingUnitKind(c.workingKind), eOk);
    Fields f;
    f.origin[0] = 5;
    f.rotation = 2;
    f.skew = 3;
    f.value1 = 0.25;
    AttachmentPtr a = read(f);
    ASSERT_FALSE(a.isNull());
    place(a.get());
    // An inch is 0.0254 metres, so at 96 dots per inch a pixel is about 0.000264583 metres and 100
    // pixels about 0.0264583.
    const double pixel = 0.0254 / 96 * c.factor;
    EXPECT_NEAR(a->getUVector().x, pixel, 1e-15 * c.factor);
    EXPECT_EQ(a->getUVector().y, 0.0);
    EXPECT_NEAR(a->getVVector().y, pixel, 1e-15 * c.factor);
    EXPECT_NEAR(a->getExtentX(), pixel * 100, 1e-13 * c.factor);
    EXPECT_NEAR(a->getExtentY(), pixel * 100, 1e-13 * c.factor);
    EXPECT_EQ(a->getOrigin(), OdGePoint3d(5, 0, 0));
    // The angles are stored as whole numbers in the record and come back as the same numbers, 2
    // and 3.
    EXPECT_DOUBLE_EQ(a->getRotation(), 2.0);
    EXPECT_DOUBLE_EQ(a->getSkew(), 3.0);
    EXPECT_DOUBLE_EQ(a->getRenderValue1(), 0.25);
    EXPECT_EQ(components(*a), 0);
    // A setter makes the placement a component, with the record's extents.
    a->setSkew(0.5);
    EXPECT_EQ(components(*a), 1);
    EXPECT_DOUBLE_EQ(a->getSkew(), 0.5);
    // The new component takes over the record's other values, so changing the skew must not lose
    // the rotation of 2.
    EXPECT_DOUBLE_EQ(a->getRotation(), 2.0);
    EXPECT_NEAR(a->getUVector().x, pixel, 1e-15 * c.factor);
    double stored = 0;
    // Offset 52 is the X extent in the record's own fields. It held 100 when read and now has to
    // match the component.
    std::memcpy(&stored, ownFields(*a).data() + 52, 8);
    EXPECT_NEAR(stored, pixel * 100, 1e-13 * c.factor);
    a->setInvertOn(true);
    // Inverting belongs to the rendering, which becomes a second component. It has to start from
    // the record's 0.25 and not from a default.
    EXPECT_EQ(components(*a), 2);
    EXPECT_DOUBLE_EQ(a->getRenderValue1(), 0.25);
  }
}

TEST_F(RasterAttachmentRecord, AnOlderRecordKeepsItsSizeThroughASwitchToMasterUnits)
{
  UnitDefinition metre;
  metre.numerator = 1.0;
  metre.denominator = 1.0;
  metre.label = OdString("m");
  model->setMasterUnit(metre);
  ASSERT_EQ(model->setWorkingUnitKind(0), eOk);
  AttachmentPtr a = read(Fields());
  ASSERT_FALSE(a.isNull());
  place(a.get());
  // The record must still be without components here, or the switch below would scale a placement
  // that already exists and the test would miss its case.
  EXPECT_EQ(components(*a), 0);
  // The switch rescales the attachment, which makes its placement from its
  // own fields while the model is still in design resolution units.
  ASSERT_EQ(model->setWorkingUnitKind(3), eOk);
  // Only a lower bound is checked, because how many components the switch creates does not matter
  // here, as long as the placement is among them.
  EXPECT_GE(components(*a), 1);
  // The expected size is plain metres, the same as for a record read while the model works in
  // master units.
  const double pixel = 0.0254 / 96;
  EXPECT_NEAR(a->getUVector().x, pixel, 1e-15);
  EXPECT_NEAR(a->getVVector().y, pixel, 1e-15);
  EXPECT_NEAR(a->getExtentX(), pixel * 100, 1e-13);
  EXPECT_NEAR(a->getExtentY(), pixel * 100, 1e-13);
}

TEST_F(RasterAttachmentRecord, ASwitchOfWorkingUnitsScalesAnAttachmentOnce)
{
  UnitDefinition metre;
  metre.numerator = 1.0;
  metre.denominator = 1.0;
  metre.label = OdString("m");
  model->setMasterUnit(metre);
  ASSERT_EQ(model->setWorkingUnitKind(0), eOk);
  // The factor from design resolution units to master units, by which every length of the
  // attachment should change.
  const double perUor = model->getUnitConversionFactor(0, 3);
  AttachmentPtr a = placedNew();
  a->setOrientation(OdGePoint3d(10, 20, 0), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 3, 0));
  a->setExtent(OdGePoint2d(200, 300));
  ASSERT_EQ(model->setWorkingUnitKind(3), eOk);
  // If both the attachment and its component were scaled by the switch, the factor would come in
  // twice and U would be 2 * perUor * perUor.
  EXPECT_NEAR(a->getUVector().x, 2 * perUor, 1e-12 * perUor);
  EXPECT_NEAR(a->getVVector().y, 3 * perUor, 1e-12 * perUor);
  EXPECT_NEAR(a->getExtentX(), 200 * perUor, 1e-12 * perUor);
  EXPECT_NEAR(a->getOrigin().x, 10 * perUor, 1e-12 * perUor);
}

TEST_F(RasterAttachmentRecord, ALaterComponentOfAKindStandsForAnEarlierOne)
{
  AttachmentPtr a = read(Fields());
  place(a.get());
  for (double x : {1.0, 2.0})
  {
    OdSmartPtr<OdDgRasterAttachmentComponentGeo> g = OdDgRasterAttachmentComponentGeo::createObject();
    g->setOrigin(OdGePoint3d(x, 0, 0));
    db->addElement(g.get(), 0, a->elementId());
    // The component's owner alone is not enough: the id also has to be in the attachment's child
    // list, whose order decides which component counts.
    a->appendChildId(g->elementId());
  }
  // The second component was appended last, so its origin with x = 2 is the one that answers.
  EXPECT_EQ(a->getOrigin(), OdGePoint3d(2, 0, 0));
}

TEST_F(RasterAttachmentRecord, ScanResolutionIsStoredWholeAndScalesThePixels)
{
  AttachmentPtr a = placedNew();
  a->setOrientation(OdGePoint3d(), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0));
  // The single extent setters leave the pixel vectors alone. With U and V of length 2 the image
  // now counts 100 by 50 pixels.
  a->setExtentX(200);
  a->setExtentY(100);
  a->setScanResolution(OdGePoint2d(300.7, 192));
  // The component keeps the fraction, while the record's own integer field holds 300 with the .7
  // dropped.
  EXPECT_EQ(a->getScanResolution(), OdGePoint2d(300.7, 192));
  const OdDgByteArray own = ownFields(*a);
  EXPECT_EQ(int32At(own, 20), 300);
  EXPECT_EQ(int32At(own, 24), 192);
  // Pixel vectors by the change, extents keeping their pixel counts.
  EXPECT_NEAR(a->getUVector().x, 2 * 300.7 / 96, 1e-12);
  EXPECT_NEAR(a->getVVector().y, 4.0, 1e-12);
  EXPECT_NEAR(a->getExtentX(), 100 * 2 * 300.7 / 96, 1e-9);
  EXPECT_NEAR(a->getExtentY(), 200.0, 1e-9);
  // A zero value changes nothing; the single setters the placement alone.
  EXPECT_EQ(a->setScanResolution(OdGePoint2d(0, 50)), eOk);
  EXPECT_EQ(a->getScanResolution(), OdGePoint2d(300.7, 192));
  a->setScanResolutionX(10);
  EXPECT_EQ(a->getScanResolutionX(), 10.0);
  // The single setter does not reach the record, so its field still holds the 300 from the earlier
  // call.
  EXPECT_EQ(int32At(ownFields(*a), 20), 300);
  // An old resolution too small to measure by scales nothing.
  const OdGeVector3d u = a->getUVector(), v = a->getVVector();
  // Scaling from here to 96 would multiply U by 9.6e13. The new resolution is stored all the same,
  // but the vectors must stay.
  a->setScanResolutionX(1e-12);
  EXPECT_EQ(a->setScanResolution(OdGePoint2d(96, 192)), eOk);
  EXPECT_EQ(a->getScanResolution(), OdGePoint2d(96, 192));
  EXPECT_TRUE(a->getUVector().isEqualTo(u));
  EXPECT_TRUE(a->getVVector().isEqualTo(v));
}

TEST_F(RasterAttachmentRecord, PixelVectorsKeepThePixelCount)
{
  AttachmentPtr a = placedNew();
  a->setOrientation(OdGePoint3d(), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0));
  a->setExtentX(640);
  a->setExtentY(430);
  // At length 1 the extent of 640 meant 640 pixels, and at length 3 the same count covers 1920.
  // Only the length matters, not the new direction.
  a->setUVector(OdGeVector3d(0, 3, 0));
  EXPECT_EQ(a->getUVector(), OdGeVector3d(0, 3, 0));
  EXPECT_DOUBLE_EQ(a->getExtentX(), 1920.0);
  a->setVVector(OdGeVector3d(-0.5, 0, 0));
  // 430 pixels of length 0.5 cover 215.
  EXPECT_DOUBLE_EQ(a->getExtentY(), 215.0);
  // The same length: the extent stays; a zero vector changes nothing.
  a->setUVector(OdGeVector3d(3, 0, 0));
  EXPECT_DOUBLE_EQ(a->getExtentX(), 1920.0);
  a->setUVector(OdGeVector3d());
  EXPECT_EQ(a->getUVector(), OdGeVector3d(3, 0, 0));
  // The record's own extent follows.
  double stored = 0;
  std::memcpy(&stored, ownFields(*a).data() + 52, 8);
  EXPECT_DOUBLE_EQ(stored, 1920.0);
}

TEST_F(RasterAttachmentRecord, LevelsAndOpacityConvert)
{
  AttachmentPtr a = placedNew();
  struct Case
  {
    double in;
    OdInt8 stored;
    double out;
  };
  // Positive values are multiplied by 127 and negative ones by 128, then rounded: 0.5 gives 63.5
  // and 64, 0.1 gives 12.7 and 13, -0.5 gives exactly -64. Hence 0.5 does not come back exactly
  // while -0.5 does. NaN is stored as 0.
  const Case levels[] = {{1.0, 127, 1.0},        {-1.0, -128, -1.0},        {2.0, 127, 1.0},
                         {-3.0, -128, -1.0},     {0.5, 64, 64.0 / 127},     {-0.5, -64, -0.5},
                         {0.0, 0, 0.0},          {0.1, 13, 13.0 / 127},     {NAN, 0, 0.0}};
  for (const Case& c : levels)
  {
    SCOPED_TRACE(c.in);
    a->setLevelA(c.in);
    EXPECT_EQ(a->getLevelAByte(), c.stored);
    EXPECT_DOUBLE_EQ(a->getLevelA(), c.out);
  }
  // The second level alone: -0.1 is -12.8, rounded to -13.
  a->setLevelB(-0.1);
  EXPECT_EQ(a->getLevelBByte(), -13);
  // The first level still holds 0 from the last case of the loop, so the two levels do not share
  // storage.
  EXPECT_EQ(a->getLevelAByte(), 0);
  a->setLevelBByte(-7);
  EXPECT_EQ(a->getLevelBByte(), -7);
  // A byte set directly is taken unchanged, and reading it as a fraction divides negative values
  // by 128.
  EXPECT_DOUBLE_EQ(a->getLevelB(), -7.0 / 128);

  struct Opacity
  {
    double in;
    OdUInt8 stored;
  };
  // Brought within 0 to 1, then 255 times it with the fraction dropped.
  const Opacity opacities[] = {{0.5, 127}, {1.0, 255}, {0.0, 0}, {2.0, 255}, {-1.0, 0}, {0.999, 254}};
  for (const Opacity& c : opacities)
  {
    SCOPED_TRACE(c.in);
    a->setOpacity(c.in);
    EXPECT_DOUBLE_EQ(a->getOpacity(), c.stored / 255.0);
  }
}

TEST_F(RasterAttachmentRecord, RenderingValuesReachTheirComponent)
{
  AttachmentPtr a = placedNew();
  a->setTransparentColor(0x102030);
  a->setFourthColor(0x405060);
  a->setClipOn(true);
  a->setRotatedFlag(true);
  a->setAlternateFileName(OdString("file://D:\\images\\b.tif"));
  EXPECT_EQ(a->getTransparentColor(), 0x102030u);
  EXPECT_EQ(a->getFourthColor(), 0x405060u);
  EXPECT_TRUE(a->getClipOn());
  EXPECT_TRUE(a->getRotatedFlag());
  EXPECT_TRUE(a->isTransformed());
  // The text is kept exactly as given, with its prefix, and does not spill into the main file
  // name.
  EXPECT_EQ(a->getAlternateFileName(), OdString("file://D:\\images\\b.tif"));
  EXPECT_TRUE(a->getFileName().isEmpty());
  OdDgElementPtr render;
  // The attachment may have several kinds of component, so the rendering one is found by its class
  // and not by its position. The check also makes the static_cast below valid.
  for (const OdDgElementId& id : a->childIds())
  {
    OdDgElementPtr child = id.openObject();
    if (child->isKindOf(OdDgRasterAttachmentComponentRender::desc()))
      render = child;
  }
  ASSERT_FALSE(render.isNull());
  OdDgRasterAttachmentComponentRender* r = static_cast<OdDgRasterAttachmentComponentRender*>(render.get());
  EXPECT_EQ(r->getColor1(), 0x102030u);
  EXPECT_EQ(r->getColor4(), 0x405060u);
  // The two switches set above live in bits 21 and 13 of the component's display flags.
  EXPECT_EQ(r->getDisplayFlags() & ((1u << 21) | (1u << 13)), (1u << 21) | (1u << 13));
  // Plain axes clear the flag again; turned ones set it.
  a->setOrientation(OdGePoint3d(), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0));
  EXPECT_FALSE(a->getRotatedFlag());
  a->setOrientation(OdGePoint3d(), OdGeVector3d(0, 1, 0), OdGeVector3d(-1, 0, 0));
  EXPECT_TRUE(a->getRotatedFlag());
}

TEST_F(RasterAttachmentRecord, TransparencyTablesThroughTheRecord)
{
  // The first pass works on an attachment in the model, the second on one that joins it at the
  // end. Both must give the same answers at every step.
  for (bool resident : {true, false})
  {
    SCOPED_TRACE(resident);
    AttachmentPtr a = OdDgRasterAttachmentHeader::createObject();
    if (resident)
      place(a.get());
    EXPECT_EQ(a->getTransparencyCount(), 0u);
    // Reading past the count gives an empty entry and does not throw, unlike setting past the
    // count.
    EXPECT_EQ(a->getTransparencyEntry(3).index, 0);
    // Removing from no table makes one and changes nothing in it.
    a->removeTransparencyEntry(0);
    EXPECT_EQ(a->getTransparencyCount(), 0u);
    // Fills the table with the indices 1, 2 and 3 at 0.25, 0.5 and 0.75.
    for (OdUInt8 i = 1; i <= 3; ++i)
      a->addTransparencyEntry({i, i / 4.0});
    a->setTransparencyEntry(1, {9, 1.0});
    // Past the count: the table refuses.
    EXPECT_EQ(dbtest::codeOf([&] { a->setTransparencyEntry(7, {9, 1.0}); }), eInvalidIndex);
    a->removeTransparencyEntry(0);
    a->removeTransparencyEntry(5);
    // Index 2 was replaced by 9 and the first entry removed, so 9 and 3 remain. Removing position
    // 5, which does not exist, changed nothing.
    ASSERT_EQ(a->getTransparencyCount(), 2u);
    EXPECT_EQ(a->getTransparencyEntry(0).index, 9);
    EXPECT_EQ(a->getTransparencyEntry(1).index, 3);
    EXPECT_DOUBLE_EQ(a->getTransparencyEntry(1).transparency, 191.0 / 255);    // 0.75 -> 191.25
    EXPECT_EQ(a->getTransparencyEntry(2).index, 0);
    // Each entry's colour encodes its number. The table holds 32 entries, so the first 32 stay and
    // the last eight are dropped without an error.
    for (int i = 0; i < 40; ++i)
      a->addRGBTransparencyEntry({0x010101u * OdUInt32(i), 0xFFFFFFu, 0.5});
    EXPECT_EQ(a->getRGBTransparencyCount(), 32u);
    EXPECT_EQ(a->getRGBTransparencyEntry(31).color1, 0x1F1F1Fu);
    EXPECT_EQ(a->getRGBTransparencyEntry(32).color1, 0u);
    a->removeRGBTransparencyEntry(0);
    // Removing the first entry moves the others down by one, so position 0 now holds the second
    // colour.
    EXPECT_EQ(a->getRGBTransparencyEntry(0).color1, 0x010101u);
    // A colour pair past the count is passed over: nothing thrown, nothing
    // added or changed.
    a->setRGBTransparencyEntry(31, {0xABCDEFu, 0xABCDEFu, 1.0});
    a->setRGBTransparencyEntry(30, {0x123456u, 0x654321u, 1.0});
    EXPECT_EQ(a->getRGBTransparencyCount(), 31u);
    EXPECT_EQ(a->getRGBTransparencyEntry(30).color1, 0x123456u);
    EXPECT_EQ(a->getRGBTransparencyEntry(31).color1, 0u);
    if (!resident)
    {
      // Kept beside the attachment until it joins the model.
      EXPECT_EQ(components(*a), 0);
      place(a.get());
      EXPECT_EQ(a->getTransparencyCount(), 2u);
      EXPECT_EQ(a->getRGBTransparencyCount(), 31u);
    }
    // Each table becomes one component however many entries it has, here one for indices and one
    // for colour pairs.
    EXPECT_EQ(components(*a), 2);
  }
}

TEST_F(RasterAttachmentRecord, ClipLoopsThroughTheRecord)
{
  // Builds a loop of n points that start at (at, at) and drift apart from the diagonal. Different
  // arguments give different loops, so a mix-up shows in a comparison.
  auto loop = [](int n, double at) {
    OdGePoint2dArray points;
    for (int i = 0; i < n; ++i)
      points.push_back(OdGePoint2d(at + i, at - i));
    return points;
  };
  for (bool resident : {true, false})
  {
    SCOPED_TRACE(resident);
    AttachmentPtr a = OdDgRasterAttachmentHeader::createObject();
    if (resident)
      place(a.get());
    a->addClipBoundary(loop(4, 0));
    a->addClipMask(loop(5, 10));
    // Boundaries and masks are added alternately to show that each kind is counted by itself:
    // boundary 1 is the third loop added.
    a->addClipBoundary(loop(6, 20));
    a->addClipMask(loop(3, 30));
    EXPECT_EQ(a->getClipBoundaryCount(), 2u);
    EXPECT_EQ(a->getClipMaskCount(), 2u);
    EXPECT_EQ(a->getClipBoundary(1), loop(6, 20));
    EXPECT_EQ(a->getClipMask(0), loop(5, 10));
    EXPECT_TRUE(a->getClipBoundary(2).isEmpty());
    // The replacement has 10 points where the old loop had 3, so a mask must be able to grow.
    a->setClipMask(1, loop(10, 40));
    EXPECT_EQ(a->getClipMask(1).size(), 10u);
    a->setClipMask(2, loop(10, 40));    // no such mask
    a->removeClipBoundary(0);
    a->removeClipBoundary(4);
    EXPECT_EQ(a->getClipBoundaryCount(), 1u);
    // The first boundary is gone and the second has moved to position 0. Removing position 4 had
    // no effect.
    EXPECT_EQ(a->getClipBoundary(0), loop(6, 20));
    OdGePoint2dArray tooMany;
    // 65536 is one more than a 16-bit count can express. The loop is refused with an error and the
    // existing masks stay as they were.
    tooMany.resize(65536);
    EXPECT_EQ(dbtest::codeOf([&] { a->addClipMask(tooMany); }), eInvalidInput);
    EXPECT_EQ(a->getClipMaskCount(), 2u);
    if (!resident)
      place(a.get());
    // One boundary and two masks are left. Each loop is a component of its own, unlike the
    // transparency tables, which need one each.
    EXPECT_EQ(components(*a), 3);
    EXPECT_EQ(a->getClipMask(1), loop(10, 40));
  }
}

TEST_F(RasterAttachmentRecord, ScalingAndMovingTakeTheComponentsAlong)
{
  auto placed = [&]() {
    AttachmentPtr a = placedNew();
    a->setOrientation(OdGePoint3d(10, 20, 0), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0));
    a->setExtentX(640);
    a->setExtentY(430);
    return a;
  };
  AttachmentPtr a = placed();
  // With the components included, origin, extents and pixel vectors double together, so the pixel
  // count stays 640.
  a->scaleBy(true, 2.0);
  EXPECT_EQ(a->getOrigin(), OdGePoint3d(20, 40, 0));
  EXPECT_DOUBLE_EQ(a->getExtentX(), 1280.0);
  EXPECT_EQ(a->getUVector(), OdGeVector3d(2, 0, 0));
  // Without the components only the record's own fields.
  a->scaleBy(false, 0.5);
  // The getter answers from the component, which was left out. The record's own origin went from
  // (20, 40) to (10, 20) and its X extent from 1280 to 640.
  EXPECT_EQ(a->getOrigin(), OdGePoint3d(20, 40, 0));
  double own[4];
  // Offset 28 starts the origin, so own[0] to own[2] are its coordinates and own[3] is the X
  // extent.
  std::memcpy(own, ownFields(*a).data() + 28, sizeof own);
  EXPECT_EQ(own[0], 10.0);
  EXPECT_EQ(own[1], 20.0);
  EXPECT_EQ(own[3], 640.0);

  // X is stretched by 3 and shifted by 1, Y is stretched by 2. The origin (10, 20, 0) becomes (3 *
  // 10 + 1, 2 * 20, 0) = (31, 40, 0).
  OdGeMatrix3d stretch;
  stretch(0, 0) = 3.0;
  stretch(1, 1) = 2.0;
  stretch(0, 3) = 1.0;
  AttachmentPtr b = placed();
  ASSERT_EQ(b->transformBy(stretch), eOk);
  EXPECT_EQ(b->getOrigin(), OdGePoint3d(31, 40, 0));
  // The vectors are directions, so they take the stretch but not the shift.
  EXPECT_EQ(b->getUVector(), OdGeVector3d(3, 0, 0));
  EXPECT_EQ(b->getVVector(), OdGeVector3d(0, 2, 0));
  // Both extents grow by 2, from 640 to 1280 and from 430 to 860, although U itself grows by 3.
  EXPECT_DOUBLE_EQ(b->getExtentX(), 1280.0);
  EXPECT_DOUBLE_EQ(b->getExtentY(), 860.0);
  std::memcpy(own, ownFields(*b).data() + 28, sizeof own);
  // The record's own fields have to follow the component through a transform.
  EXPECT_EQ(own[0], 31.0);
  EXPECT_EQ(own[3], 1280.0);

  // An older record's placement and rendering become components as it
  // moves, the rendering with the values of its own fields.
  Fields withValues;
  // A value other than the default 1 shows whether the new rendering component was filled from the
  // record.
  withValues.value1 = 2.5;
  AttachmentPtr old = read(withValues);
  place(old.get());
  ASSERT_EQ(old->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 5, 0))), eOk);
  EXPECT_EQ(components(*old), 2);
  EXPECT_EQ(old->getOrigin(), OdGePoint3d(0, 5, 0));
  EXPECT_DOUBLE_EQ(old->getRenderValue1(), 2.5);
}

TEST_F(RasterAttachmentRecord, ExtentRescalesThePixelVectors)
{
  struct Case
  {
    const char* what;
    OdGeVector3d u;
    double oldExtent, newExtent;
    OdGeVector3d expected;
  };
  // The pixel count is the old extent divided by the vector's length, and the new length is the
  // new extent divided by that count. In the first case 200 / 2 is 100 pixels and 50 / 100 is 0.5.
  // In the second the direction is kept as well: 400 / 4 is 100 and 1000 / 100 is 10.
  const Case cases[] = {
      {"100 pixels", OdGeVector3d(2, 0, 0), 200, 50, OdGeVector3d(0.5, 0, 0)},
      {"turned", OdGeVector3d(0, -4, 0), 400, 1000, OdGeVector3d(0, -10, 0)},
      // No length: 100 pixels along X.
      {"zero vector", OdGeVector3d(), 200, 300, OdGeVector3d(3, 0, 0)},
      // Longer than the old extent: no whole pixel tells the count, it stays.
      {"no whole pixel", OdGeVector3d(500, 0, 0), 200, 300, OdGeVector3d(500, 0, 0)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    AttachmentPtr a = placedNew();
    a->setOrientation(OdGePoint3d(), c.u, OdGeVector3d(0, 1, 0));
    // The old extent is set through the single setters because they do not touch the vectors.
    // setExtent below then has a defined pixel count to preserve.
    a->setExtentX(c.oldExtent);
    a->setExtentY(10);
    a->setExtent(OdGePoint2d(c.newExtent, 20));
    EXPECT_TRUE(a->getUVector().isEqualTo(c.expected));
    // V is the same in every case: 10 pixels of length 1 are spread over 20, which gives length 2
    // whatever happens to U.
    EXPECT_TRUE(a->getVVector().isEqualTo(OdGeVector3d(0, 2, 0)));
    // The new extent is stored even in the case where U could not be rescaled.
    EXPECT_EQ(a->getExtent(), OdGePoint2d(c.newExtent, 20));
  }
  // Outside any model and database: a first extent finds no pixel count and the vectors stay ...
  AttachmentPtr loose = OdDgRasterAttachmentHeader::createObject();
  loose->setOrientation(OdGePoint3d(), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0));
  loose->setExtent(OdGePoint2d(7, 7));
  EXPECT_EQ(loose->getUVector(), OdGeVector3d(2, 0, 0));
  EXPECT_EQ(loose->getExtent(), OdGePoint2d(7, 7));
  // ... and a later one keeps the pixel counts of the extent before it, as inside a model.
  AttachmentPtr alone = OdDgRasterAttachmentHeader::createObject();
  // Makes sure that the attachment really has no database, so that the rescaling below cannot
  // depend on one.
  ASSERT_EQ(alone->database(), nullptr);
  alone->setOrientation(OdGePoint3d(), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 1, 0));
  // This first extent leaves the vectors alone and fixes the counts at 200 / 2 = 100 and 10 / 1 =
  // 10 pixels. The next call then gives 50 / 100 = 0.5 for U and 20 / 10 = 2 for V.
  alone->setExtent(OdGePoint2d(200, 10));
  alone->setExtent(OdGePoint2d(50, 20));
  EXPECT_TRUE(alone->getUVector().isEqualTo(OdGeVector3d(0.5, 0, 0)));
  EXPECT_TRUE(alone->getVVector().isEqualTo(OdGeVector3d(0, 2, 0)));
}
