// V7 raster references as V8 raster attachments: the values a reference
// gives its attachment, the attachment's settings themselves, and the road
// of a V7 file that carries one. Also the key point of a raster header.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/V7FixtureBuilder.h"
#include "RasterReferenceFixture.h"
#include "geometry/DgColorTableElement.h"
#include "OdRxObjectImpl.h"
#include "references/DgRasterComponentElements.h"
#include "v7io/rasters/IsffRaster.h"
#include "v7tov8/associations/V7Associations.h"
#include "v7tov8/rasters/V7Rasters.h"

using dbtest::codeOf;

namespace
{
const double kPi = 3.14159265358979323846;

// Services that give the conversion two worker threads.
class Threads : public OdDgHostAppServices
{
public:
  // The argument is ignored, so a threaded read gets two workers however many cores the machine
  // has.
  int numThreads(int) const override { return 2; }
};

// Fixture of the attachment tests: it fills a V7 reference with known values, converts it, and
// reads attachments back out of a database. The expected numbers in the tests repeat those set in
// fill, so a change there must be carried into them.
class V7RasterAttachment : public dbtest::FreshDatabase
{
protected:
  // A reference header as a file gives it: texts, placement, values and
  // one component of `kind`.
  static void fill(CIsffRasterReference& r, OdUInt16 flags, OdUInt8 extra, OdUInt8 kind)
  {
    // Each value differs from its neighbours, so a converter that swapped the two texts, the two
    // sizes or the two values would fail. The short text is read back through getKey4Text, the
    // long one through getKey2Text, the 32-bit value through getRenderMode.
    r.setFileName(L"maps\\sheet.tif");
    r.setShortText(L"short");
    r.setLongText(L"a longer text");
    r.setOrigin(OdGePoint3d(10, 20, 30));
    r.setSizeX(640);
    r.setSizeY(480);
    r.setRasterFlags(flags);
    r.setByteC(extra);
    r.setValueA(0.25);
    r.setValueB(0.75);
    r.setValue32(1234);
    r.setComponentKind(kind);
  }
  // Converts against the fixture's database without adding the result to a model. A result of
  // another class is recorded as a failure and comes back null, so callers assert on the pointer
  // before they use it.
  OdSmartPtr<OdDgRasterAttachmentHeader> convert(CIsffRasterReference& r)
  {
    OdDgElementPtr e = OdDgDgnV7ToV8Converter::convertRasterReference(&r, db.get());
    OdSmartPtr<OdDgRasterAttachmentHeader> a(dynamic_cast<OdDgRasterAttachmentHeader*>(e.get()));
    EXPECT_FALSE(a.isNull());
    return a;
  }
  // Looks only through the control elements of the active model, in their stored order. An active
  // model that cannot be opened as a model gives an empty list, which callers catch by checking
  // the size.
  std::vector<OdSmartPtr<OdDgRasterAttachmentHeader>> attachmentsOf(OdDgDatabase* database)
  {
    std::vector<OdSmartPtr<OdDgRasterAttachmentHeader>> out;
    OdDgModelPtr model = OdDgModel::cast(database->getActiveModelId().openObject());
    if (model.isNull())
      return out;
    for (const OdDgElementId& id : model->controlElementIds())
      if (OdDgRasterAttachmentHeader* a = dynamic_cast<OdDgRasterAttachmentHeader*>(id.openObject().get()))
        out.push_back(OdSmartPtr<OdDgRasterAttachmentHeader>(a));
    return out;
  }
  // Counts the children that are attachment components of any derived class. Children of other
  // kinds, or that do not open, are left out, so the result can be lower than the number of child
  // ids.
  static int componentChildren(const OdDgElement& e)
  {
    int n = 0;
    for (const OdDgElementId& id : e.childIds())
    {
      OdDgElementPtr child = id.openObject();
      if (!child.isNull() && child->isKindOf(OdDgRasterAttachmentComponent::desc()))
        ++n;
    }
    return n;
  }
  // Writes the eight view switches as text, view 1 first, so one comparison covers them all and a
  // failure shows which view differs: "01000000" means view 2 alone.
  static std::string views(const OdDgRasterAttachmentHeader& a)
  {
    std::string s;
    for (OdUInt32 view = 1; view <= 8; ++view)
      s += a.getViewDisplay(view) ? '1' : '0';
    return s;
  }
};
} // namespace

// The high byte of the flags names the views from the top bit down: 0x8000 is view 1, 0x4000 view
// 2, 0x0100 view 8. In the low byte 0x0004 inverts, 0x0008 says the extra byte is given, and
// 0x0002 sets the second switch, as does 0x0001 when no view is named.
TEST_F(V7RasterAttachment, TheFlagsGiveTheSwitchesAndTheViews)
{
  struct Case
  {
    OdUInt16 flags;
    OdUInt8 extra;
    bool inverted, transparent, switch22;
    const char* views;
  };
  // Taking 0x010E with extra 0x02: 0x0100 shows view 8, 0x0002 sets the second switch, 0x0004
  // inverts, and 0x0008 lets the extra byte's 0x02 turn transparency on. In 0xFF1B the 0x0004 is
  // missing, so it is the same but for the inversion and the views.
  const Case cases[] = {
    // Shown without naming a view: every view, and the second switch.
    {0x0001, 0x00, false, false, true, "11111111"},
    {0x8001, 0x00, false, false, false, "10000000"},
    {0x010E, 0x02, true, true, true, "00000001"},
    // The extra byte counts only when bit 3 says it is given.
    {0x4002, 0x02, false, false, true, "01000000"},
    {0x4008, 0x00, false, false, false, "01000000"},
    {0xFF1B, 0x02, false, true, true, "11111111"},
    {0x0000, 0x02, false, false, false, "00000000"},
  };
  for (const Case& c : cases)
  {
    CIsffRasterReference v7;
    fill(v7, c.flags, c.extra, 2);
    OdSmartPtr<OdDgRasterAttachmentHeader> a = convert(v7);
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a->getInvertOn(), c.inverted) << std::hex << c.flags;
    EXPECT_EQ(a->getTransparencyOn(), c.transparent) << std::hex << c.flags;
    EXPECT_EQ(a->getRenderBit22(), c.switch22) << std::hex << c.flags;
    EXPECT_EQ(views(*a), c.views) << std::hex << c.flags;
  }
}

// Follows each value set in fill to the getter that answers it. Flags 0x8001 name view 1, and the
// extra byte stays 0, so the switches play no part here.
TEST_F(V7RasterAttachment, TextsPlacementAndValuesReachTheAttachment)
{
  CIsffRasterReference v7;
  fill(v7, 0x8001, 0, 2);
  OdSmartPtr<OdDgRasterAttachmentHeader> a = convert(v7);
  ASSERT_FALSE(a.isNull());
  EXPECT_EQ(a->getFileName(), OdString(L"maps\\sheet.tif"));
  EXPECT_EQ(a->getKey4Text(), OdString(L"short"));
  EXPECT_EQ(a->getKey2Text(), OdString(L"a longer text"));
  OdGePoint3d origin;
  OdGeVector3d u, v;
  a->getOrientation(origin, u, v);
  EXPECT_EQ(origin, OdGePoint3d(10, 20, 30));
  // The reference is given an origin and sizes but no directions, so the attachment lies along the
  // unit axes, and both angles and the transformed flag stay at rest.
  EXPECT_EQ(u, OdGeVector3d::kXAxis);
  EXPECT_EQ(v, OdGeVector3d::kYAxis);
  EXPECT_FALSE(a->isTransformed());
  EXPECT_DOUBLE_EQ(a->getRotationAngle(), 0.0);
  EXPECT_DOUBLE_EQ(a->getSkewAngle(), 0.0);
  EXPECT_EQ(a->getExtent(), OdGePoint2d(640, 480));
  EXPECT_DOUBLE_EQ(a->getRenderValue1(), 0.25);
  EXPECT_DOUBLE_EQ(a->getRenderValue2(), 0.75);
  EXPECT_EQ(a->getRenderMode(), 1234u);
  // Nothing in fill sets a display plane, so this is the value an attachment has by default.
  EXPECT_EQ(a->getDisplayPlane(), 1u);
  // Belongs with the database, not yet in it.
  EXPECT_EQ(a->database(), db.get());
  EXPECT_TRUE(a->elementId().isNull());
}

// For component kind 1 the two colours are stored differently: the foreground is a plain index,
// while the background is counted from 1, so 5 means index 4 and 0 wraps round to 255. For the
// other kinds tried, both stored indexes are passed over.
TEST_F(V7RasterAttachment, ColourKindOneTakesBothColoursFromTheColourTable)
{
  struct Case
  {
    OdUInt8 kind;
    OdUInt8 colorB;     // counted from 1, 0 for the last index
    OdUInt8 colorIndex; // as stored
    bool taken;
    OdUInt32 background, foreground;
  };
  const Case cases[] = {
    {1, 0, 7, true, 255, 7},
    {1, 5, 0, true, 4, 0},
    {1, 200, 33, true, 199, 33},
    // Other kinds keep the attachment's own colours.
    {2, 5, 7, false, 0, 0},
    {3, 5, 7, false, 0, 0},
  };
  // A new rendering: white background, black foreground.
  const OdUInt32 ownBackground = OdDgRasterAttachmentComponentRender::createObject()->getColor2();
  // The defaults are read from a fresh rendering component and then pinned, so the rows that take
  // no colour are compared with known values.
  const OdUInt32 ownForeground = OdDgRasterAttachmentComponentRender::createObject()->getColor3();
  EXPECT_EQ(ownBackground, 0xFFFFFFu);
  EXPECT_EQ(ownForeground, 0u);
  for (const Case& c : cases)
  {
    CIsffRasterReference v7;
    fill(v7, 0x0001, 0, c.kind);
    v7.setColorIndex(c.colorIndex);
    v7.setComponentColorBIndex(c.colorB);
    OdSmartPtr<OdDgRasterAttachmentHeader> a = convert(v7);
    ASSERT_FALSE(a.isNull());
    if (c.taken)
    {
      // The attachment holds RGB values rather than indexes, so the expected index goes through
      // the same database's colour table before the comparison.
      EXPECT_EQ(a->getBackgroundColor(), OdDgColorTable::lookupRGB(db.get(), c.background)) << int(c.colorB);
      EXPECT_EQ(a->getForegroundColor(), OdDgColorTable::lookupRGB(db.get(), c.foreground)) << int(c.colorIndex);
    }
    else
    {
      EXPECT_EQ(a->getBackgroundColor(), ownBackground);
      EXPECT_EQ(a->getForegroundColor(), ownForeground);
    }
  }
  // The indexes chosen above give colours apart from the defaults, so the
  // comparisons see the table at work.
  EXPECT_NE(OdDgColorTable::lookupRGB(db.get(), 255), OdDgColorTable::lookupRGB(db.get(), 4));
}

// A null record, a null database and a record of another kind all give the same error code. The
// last one compiles, because the converter takes a base class pointer, so the kind has to be
// checked at run time.
TEST_F(V7RasterAttachment, BadArgumentsAreRefused)
{
  CIsffRasterReference v7;
  CIsffRasterData data;
  EXPECT_EQ(codeOf([&] { OdDgDgnV7ToV8Converter::convertRasterReference(nullptr, db.get()); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { OdDgDgnV7ToV8Converter::convertRasterReference(&v7, nullptr); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { OdDgDgnV7ToV8Converter::convertRasterReference(&data, db.get()); }), eInvalidInput);
}

// Before the attachment joins a model it answers from itself and has no child ids. Joining turns
// placement and rendering into child elements, and the getters and setters must work the same way
// across that change.
TEST_F(V7RasterAttachment, TheComponentsJoinWithTheAttachment)
{
  CIsffRasterReference v7;
  fill(v7, 0x2001, 0x02, 2);
  OdSmartPtr<OdDgRasterAttachmentHeader> a = convert(v7);
  ASSERT_FALSE(a.isNull());
  EXPECT_TRUE(a->childIds().empty());
  // The model is opened for write because adding an element changes it.
  OdDgModelPtr model = OdDgModel::cast(db->openForWrite(db->getActiveModelId()));
  ASSERT_FALSE(model.isNull());
  model->addElement(a.get());
  ASSERT_FALSE(a->elementId().isNull());
  // Placement and rendering are children in the database now.
  EXPECT_EQ(componentChildren(*a), 2);
  // The children must be owned by the attachment's new id, which exists only once addElement has
  // run.
  for (const OdDgElementId& id : a->childIds())
    EXPECT_EQ(id.openObject()->ownerId(), a->elementId());
  EXPECT_EQ(views(*a), "00100000");
  EXPECT_EQ(a->getExtent(), OdGePoint2d(640, 480));
  EXPECT_EQ(a->getRenderMode(), 1234u);
  // Changes go to the children from now on.
  a->setViewDisplay(8, true);
  // Counting the children again after the two changes shows that a setter alters the existing
  // rendering component rather than adding another.
  a->setDisplayPlane(3);
  EXPECT_EQ(views(*a), "00100001");
  EXPECT_EQ(a->getDisplayPlane(), 3u);
  EXPECT_EQ(componentChildren(*a), 2);
}

// Any number other than 2 or 3 falls back to plane 1; it is not clamped to the nearest, so 7 gives
// 1 and not 3.
TEST_F(V7RasterAttachment, TheDisplayPlaneKeepsTwoAndThreeOnly)
{
  const std::pair<OdUInt32, OdUInt32> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {7, 1}, {0xFFFFFFFF, 1}};
  OdSmartPtr<OdDgRasterAttachmentHeader> a = OdDgRasterAttachmentHeader::createObject();
  for (const auto& c : cases)
  {
    a->setDisplayPlane(c.first);
    EXPECT_EQ(a->getDisplayPlane(), c.second) << c.first;
  }
}

// Views are counted from 1, so 0 and 9 lie just outside the range on either side. Setting them
// changes nothing and raises no error, and asking for them answers false.
TEST_F(V7RasterAttachment, ViewNumbersOutsideOneToEightAreIgnored)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = OdDgRasterAttachmentHeader::createObject();
  // All eight views are switched off first, so a write through number 0 or 9 that landed on a real
  // view would show up as a 1.
  for (OdUInt32 view = 1; view <= 8; ++view)
    a->setViewDisplay(view, false);
  a->setViewDisplay(9, true);
  a->setViewDisplay(0, true);
  EXPECT_EQ(views(*a), "00000000");
  EXPECT_FALSE(a->getViewDisplay(0));
  EXPECT_FALSE(a->getViewDisplay(9));
  a->setViewDisplay(8, true);
  EXPECT_EQ(views(*a), "00000001");
}

// The rotation is the angle of the first vector from the x axis. The skew is the angle from the
// first vector to the second, less a quarter turn. Length alone does not count as a
// transformation, so vectors 2 and 3 long on their own axes are not transformed.
TEST_F(V7RasterAttachment, OrientationAnglesAndTheTransformedFlag)
{
  struct Case
  {
    OdGeVector3d u, v;
    bool transformed;
    double rotation, skew;
  };
  // The second row has a z of 1e-12, which is enough to set the flag although both angles are
  // still 0 within the tolerance. In the third row the vectors are 45 degrees apart, 45 short of a
  // quarter turn, hence a skew of minus a quarter of pi.
  const Case cases[] = {
    {OdGeVector3d(2, 0, 0), OdGeVector3d(0, 3, 0), false, 0.0, 0.0},
    {OdGeVector3d(2, 0, 1e-12), OdGeVector3d(0, 3, 0), true, 0.0, 0.0},
    {OdGeVector3d(1, 0, 0), OdGeVector3d(1, 1, 0), true, 0.0, -kPi / 4},
    {OdGeVector3d(0, 1, 0), OdGeVector3d(-1, 0, 0), true, kPi / 2, 0.0},
    {OdGeVector3d(-1, 0, 0), OdGeVector3d(0, -1, 0), true, kPi, 0.0},
  };
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgRasterAttachmentHeader> a = OdDgRasterAttachmentHeader::createObject();
    a->setOrientation(OdGePoint3d(1, 2, 3), c.u, c.v);
    EXPECT_EQ(a->isTransformed(), c.transformed) << c.u.x << ' ' << c.u.y << ' ' << c.u.z;
    EXPECT_NEAR(a->getRotationAngle(), c.rotation, 1e-9) << c.u.x << ' ' << c.u.y;
    EXPECT_NEAR(a->getSkewAngle(), c.skew, 1e-9) << c.v.x << ' ' << c.v.y;
    OdGePoint3d origin;
    OdGeVector3d u, v;
    a->getOrientation(origin, u, v);
    EXPECT_EQ(origin, OdGePoint3d(1, 2, 3));
    EXPECT_EQ(u, c.u);
    EXPECT_EQ(v, c.v);
  }
}

// A missing vector takes its length as well as its direction from the other one. A second vector
// of (0, 2, 0) turned back by a quarter gives (2, 0, 0), and a first of (3, 0, 0) turned forward
// gives (0, 3, 0). When both are zero the unit axes are answered.
TEST_F(V7RasterAttachment, AZeroPixelVectorIsAnsweredAQuarterTurnFromTheOther)
{
  struct Case
  {
    OdGeVector3d u, v, wantU, wantV;
  };
  const Case cases[] = {
    {OdGeVector3d(0, 0, 0), OdGeVector3d(0, 2, 0), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0)},
    {OdGeVector3d(3, 0, 0), OdGeVector3d(0, 0, 0), OdGeVector3d(3, 0, 0), OdGeVector3d(0, 3, 0)},
    {OdGeVector3d(0, 0, 0), OdGeVector3d(0, 0, 0), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0)},
  };
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgRasterAttachmentHeader> a = OdDgRasterAttachmentHeader::createObject();
    a->setOrientation(OdGePoint3d(), c.u, c.v);
    OdGePoint3d origin;
    OdGeVector3d u, v;
    a->getOrientation(origin, u, v);
    EXPECT_TRUE(u.isEqualTo(c.wantU)) << u.x << ' ' << u.y << ' ' << u.z;
    EXPECT_TRUE(v.isEqualTo(c.wantV)) << v.x << ' ' << v.y << ' ' << v.z;
  }
}

// A pixel vector is the span of one pixel, so the pixel count is the extent divided by the
// vector's length. Setting a new extent keeps that count and changes the lengths, which makes the
// order of setOrientation and setExtent matter.
TEST_F(V7RasterAttachment, TheExtentScalesThePixelVectorsWithOrWithoutAModel)
{
  // With a database to belong with: the vectors keep their pixel count.
  OdSmartPtr<OdDgRasterAttachmentHeader> a = OdDgRasterAttachmentHeader::createObject();
  a->setDatabaseDefaults(db.get());
  a->setOrientation(OdGePoint3d(), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0));
  // Spanning no whole pixel of the old (empty) extent, the vectors stay.
  a->setExtent(OdGePoint2d(200, 100));
  OdGePoint3d origin;
  OdGeVector3d u, v;
  a->getOrientation(origin, u, v);
  EXPECT_EQ(u, OdGeVector3d(2, 0, 0));
  EXPECT_EQ(v, OdGeVector3d(0, 2, 0));
  // 100 by 50 pixels now.
  a->setExtent(OdGePoint2d(400, 50));
  a->getOrientation(origin, u, v);
  // The extent of 200 by 100 with vectors 2 long made 100 by 50 pixels. Now 400 over 100 gives 4,
  // and 50 over 50 gives 1.
  EXPECT_EQ(u, OdGeVector3d(4, 0, 0));
  EXPECT_EQ(v, OdGeVector3d(0, 1, 0));
  EXPECT_EQ(a->getExtent(), OdGePoint2d(400, 50));

  // Belonging with no database the vectors keep their pixel counts the same way.
  OdSmartPtr<OdDgRasterAttachmentHeader> loose = OdDgRasterAttachmentHeader::createObject();
  // The first setExtent again meets an empty extent and only fixes the pixel count; the second one
  // is what scales the vectors.
  loose->setOrientation(OdGePoint3d(), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0));
  loose->setExtent(OdGePoint2d(200, 100));
  loose->setExtent(OdGePoint2d(400, 50));
  loose->getOrientation(origin, u, v);
  EXPECT_EQ(u, OdGeVector3d(4, 0, 0));
  EXPECT_EQ(v, OdGeVector3d(0, 1, 0));
  EXPECT_EQ(loose->getExtent(), OdGePoint2d(400, 50));
}

// An attachment may be told its database before it joins one. Once it is in a model, naming its
// own database again is accepted and naming another is refused.
TEST_F(V7RasterAttachment, TheDatabaseItBelongsWithIsChecked)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = OdDgRasterAttachmentHeader::createObject();
  EXPECT_EQ(codeOf([&] { a->setDatabaseDefaults(nullptr); }), eNoDatabase);
  EXPECT_EQ(a->database(), nullptr);
  // After this addition the attachment is a member of the fixture's database, which the two checks
  // on it below depend on.
  OdDgModelPtr model = OdDgModel::cast(db->openForWrite(db->getActiveModelId()));
  model->addElement(a.get());
  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  EXPECT_EQ(codeOf([&] { a->setDatabaseDefaults(other.get()); }), eWrongDatabase);
  EXPECT_EQ(codeOf([&] { a->setDatabaseDefaults(db.get()); }), eOk);
  // An attachment told it belongs with another database does not join
  // this one.
  OdSmartPtr<OdDgRasterAttachmentHeader> stranger = OdDgRasterAttachmentHeader::createObject();
  stranger->setDatabaseDefaults(other.get());
  EXPECT_EQ(codeOf([&] { model->addElement(stranger.get()); }), eWrongDatabase);
  EXPECT_TRUE(stranger->elementId().isNull());
}

// Each setter has to ask for write access before it touches anything. A setter added to the class
// needs a row here, since the table is kept by hand.
TEST_F(V7RasterAttachment, EverySetterNeedsWriteAccess)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = OdDgRasterAttachmentHeader::createObject();
  // View 3 is switched on while the attachment can still be written, so that the refused attempt
  // to switch it off below would leave a trace.
  a->setViewDisplay(3, true);
  a->setOpenMode(kDgForRead);
  using Setter = std::function<void(OdDgRasterAttachmentHeader&)>;
  const Setter setters[] = {
    [&](OdDgRasterAttachmentHeader& r) { r.setDatabaseDefaults(db.get()); },
    [](OdDgRasterAttachmentHeader& r) { r.setFileName(L"x.tif"); },
    [](OdDgRasterAttachmentHeader& r) { r.setKey4Text(L"x"); },
    [](OdDgRasterAttachmentHeader& r) { r.setKey2Text(L"x"); },
    [](OdDgRasterAttachmentHeader& r) { r.setOrientation(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis); },
    [](OdDgRasterAttachmentHeader& r) { r.setExtent(OdGePoint2d(1, 1)); },
    [](OdDgRasterAttachmentHeader& r) { r.setTransparencyOn(true); },
    [](OdDgRasterAttachmentHeader& r) { r.setInvertOn(true); },
    [](OdDgRasterAttachmentHeader& r) { r.setRenderBit22(false); },
    [](OdDgRasterAttachmentHeader& r) { r.setViewDisplay(3, false); },
    [](OdDgRasterAttachmentHeader& r) { r.setBackgroundColor(1); },
    [](OdDgRasterAttachmentHeader& r) { r.setForegroundColor(1); },
    [](OdDgRasterAttachmentHeader& r) { r.setRenderValue1(2.0); },
    [](OdDgRasterAttachmentHeader& r) { r.setRenderValue2(2.0); },
    [](OdDgRasterAttachmentHeader& r) { r.setRenderMode(5); },
    [](OdDgRasterAttachmentHeader& r) { r.setDisplayPlane(3); },
  };
  // The row number is printed on failure, as the lambdas have no names to tell them apart.
  for (std::size_t i = 0; i < sizeof(setters) / sizeof(setters[0]); ++i)
    EXPECT_EQ(codeOf([&] { setters[i](*a); }), eNotOpenForWrite) << i;
  // Nothing changed.
  EXPECT_TRUE(a->getFileName().isEmpty());
  EXPECT_TRUE(a->getViewDisplay(3));
  EXPECT_EQ(a->getDisplayPlane(), 1u);
  EXPECT_EQ(a->database(), nullptr);
}

// Writes one V7 file, reads it once for each threading mode with the same expectations, then takes
// the result through a V8 file and back.
TEST_F(V7RasterAttachment, AV7FileWithARasterReferenceGivesAnAttachmentOnBothRoads)
{
  v7test::V7FileBuilder file(false);
  // The second value of the component carries the background, again counted from 1: the 6 in it is
  // checked below as colour index 5.
  std::vector<std::uint16_t> kind1 = v7test::offsetInt32Words(static_cast<std::int32_t>(0x80000001));
  for (std::uint16_t w : v7test::offsetInt32Words(static_cast<std::int32_t>(0x80000006)))
    kind1.push_back(w);
  kind1.push_back(0);
  // Flags 0x400E show view 2, set the second switch, invert, and let the extra 0x02 turn
  // transparency on; 12 is the foreground index. The two texts and the mode 99 expected below are
  // not passed here, so they have to agree with the fixture helper.
  v7test::addRasterReference(file, "image.tif", 0x400E, 12, v7test::kOne, {{1, kind1}}, false, 0x02);
  const std::string path = file.write(v7test::tempPath("raster_reference.dgn"));

  // Sequential, then on worker threads. The services outlive the
  // databases they serve.
  OdSmartPtr<Threads> threads(new OdRxObjectImpl<Threads>(), kOdRxAttach);
  for (int mode : {0, 1})
  {
    db = threads->createDatabase();
    // The mode is set before readFile, because it is the reading that it governs.
    db->setMultithreadingMode(mode);
    db->readFile(OdString(path.c_str()));

    // The list lives only for this pass, so its pointers are released before the next pass
    // replaces the database.
    std::vector<OdSmartPtr<OdDgRasterAttachmentHeader>> found = attachmentsOf(db.get());
    ASSERT_EQ(found.size(), 1u) << mode;
    const OdDgRasterAttachmentHeader& a = *found[0];
    EXPECT_EQ(a.getFileName(), OdString(L"image.tif")) << mode;
    EXPECT_EQ(a.getKey4Text(), OdString(L"short")) << mode;
    EXPECT_EQ(a.getKey2Text(), OdString(L"a longer text")) << mode;
    EXPECT_EQ(componentChildren(a), 2) << mode;
    EXPECT_EQ(views(a), "01000000") << mode;
    EXPECT_TRUE(a.getInvertOn()) << mode;
    EXPECT_TRUE(a.getTransparencyOn()) << mode;
    EXPECT_TRUE(a.getRenderBit22()) << mode;
    EXPECT_DOUBLE_EQ(a.getRenderValue1(), 1.0) << mode;
    EXPECT_EQ(a.getRenderMode(), 99u) << mode;
    EXPECT_EQ(a.getBackgroundColor(), OdDgColorTable::lookupRGB(db.get(), 5)) << mode;
    EXPECT_EQ(a.getForegroundColor(), OdDgColorTable::lookupRGB(db.get(), 12)) << mode;
  }
  std::remove(path.c_str());

  // Saved as a V8 file, the attachment comes back with its settings.
  const OdDgRasterAttachmentHeader& a = *attachmentsOf(db.get())[0];
  const std::string saved = v7test::tempPath("raster_reference_v8.dgn");
  // After the loop db holds the database of the last pass, so what is saved here is the attachment
  // that was read in mode 1.
  db->writeFile(OdString(saved.c_str()));
  OdDgDatabasePtr again = services->createDatabase();
  again->readFile(OdString(saved.c_str()));
  std::remove(saved.c_str());
  std::vector<OdSmartPtr<OdDgRasterAttachmentHeader>> back = attachmentsOf(again.get());
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0]->getFileName(), OdString(L"image.tif"));
  EXPECT_EQ(componentChildren(*back[0]), 2);
  EXPECT_EQ(views(*back[0]), "01000000");
  EXPECT_TRUE(back[0]->getInvertOn());
  EXPECT_EQ(back[0]->getRenderMode(), 99u);
  EXPECT_EQ(back[0]->getExtent(), a.getExtent());
  EXPECT_EQ(back[0]->getForegroundColor(), a.getForegroundColor());
  EXPECT_EQ(back[0]->getBackgroundColor(), a.getBackgroundColor());
  // Gone before the services it was made by.
  db = OdDgDatabasePtr();
}

// The key point of a header is its origin, taken from the record alone: the test uses no database
// and passes null as the first argument.
TEST(V7RasterKeyPoint, ARasterHeaderGivesItsOrigin)
{
  for (const OdGePoint3d& p : {OdGePoint3d(10, 20, 0), OdGePoint3d(-5, 7.5, 3), OdGePoint3d()})
  {
    CIsffRasterHeader header;
    header.setOrigin(p);
    header.setVertexCount(2);
    EXPECT_EQ(odDgV7ElementKeyPoint(nullptr, &header), p);
  }
  // Raster data and references have no key point of their own.
  CIsffRasterData data;
  CIsffRasterReference reference;
  // The origin is set away from zero so that the zero point answered below shows it is not used.
  reference.setOrigin(OdGePoint3d(1, 2, 3));
  EXPECT_EQ(odDgV7ElementKeyPoint(nullptr, &data), OdGePoint3d());
  EXPECT_EQ(odDgV7ElementKeyPoint(nullptr, &reference), OdGePoint3d());
}
