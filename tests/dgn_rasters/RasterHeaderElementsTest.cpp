// Raster header elements: their fields, raster data, vertices,
// transformation, extents and drawing.
#include <gtest/gtest.h>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include <functional>
#include <vector>

#include "OdError.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"
#include "OdGiBaseVectorizer.h"
#include "OdGiDrawable.h"
#include "OdGiRasterImagePixels.h"
#include "OdRxObjectImpl.h"
#include "OdGiGeometry.h"
#include "OdGiWorldDrawDummy.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgOwnRecordElements.h"
#include "module/DgModule.h"
#include "references/DgRasterHeaderElements.h"
#include "references/DgRasterHeaderImage.h"

#include "../dgn_references/ReferenceTestKit.h"

namespace
{
using dbtest::codeOf;

// The tolerance is an absolute 1e-9 and the comparison is strict. It absorbs rounding such as the
// cosine of about 6e-17 left by a quarter turn. A coordinate that is not a number fails, since no
// comparison with it holds.
bool near(const OdGePoint3d& a, const OdGePoint3d& b) { return a.distanceTo(b) < 1e-9; }
bool near(const OdGeVector3d& a, const OdGeVector3d& b) { return (a - b).length() < 1e-9; }

// A world draw of a chosen regeneration type that keeps its polylines.
class ExtentsDraw : public OdGiWorldDraw_Dummy
{
public:
  // Starting as an extents pass lets the test use the draw as it is. Setting another type before
  // worldDraw makes the same header answer as it would for display.
  OdGiRegenType type = kOdGiForExtents;
  std::vector<std::vector<OdGePoint3d>> polylines;
  OdGiRegenType regenType() const override { return type; }
  void polyline(OdInt32 n, const OdGePoint3d* points, const OdGeVector3d*, const OdGeVector3d*,
                OdGiSelectionMarker) override
  {
    // Copies the points out of the caller's array, so the polylines can be read after worldDraw
    // has returned.
    polylines.emplace_back(points, points + n);
  }
};

// A viewport draw that keeps the images it is given; its eye axes are
// chosen by the test (with a scale, as a device transformation has).
class ImageDraw : public reftest::EyeView
{
public:
  // One call of image, stored as given. The image pointer is bare and owns nothing: a test that
  // reads it after viewportDraw counts on the header still holding its image, so the header has to
  // outlive these records.
  struct Image
  {
    OdGePoint3d origin;
    OdGeVector3d u, v;
    const OdGiRasterImage* image;
  };
  std::vector<Image> images;

  void image(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v, const OdGiRasterImage* image,
             const OdGePoint2d*, OdUInt32) override
  {
    images.push_back(Image{origin, u, v, image});
  }
};

// Shared setup for the header tests: FreshModel supplies the database and model, added places a
// header there, and component builds a piece of raster data for a header to take with add.
class RasterHeaderElements : public dbtest::FreshModel
{
protected:

  // A template because the 2D and 3D headers are separate classes under OdDgRasterHeader and the
  // tests need the exact one. The header joins the model before its fields are set, so the later
  // setters act on an element that is already in the database.
  template <class Header>
  OdSmartPtr<Header> added()
  {
    OdSmartPtr<Header> e = Header::createObject();
    model->addElement(e.get());
    return e;
  }
  // Builds a component that belongs to no header yet. The offsets place its data within the image,
  // and they decide the order of the data rather than the order of the add calls.
  OdSmartPtr<OdDgRasterComponent> component(OdUInt16 x, OdUInt16 y, std::vector<OdUInt8> data)
  {
    OdSmartPtr<OdDgRasterComponent> part = OdDgRasterComponent::createObject();
    part->setXOffset(x);
    part->setYOffset(y);
    // Counts eight pixels to a byte whatever the header's format: two bytes give 16. The count is
    // held in 16 bits, so data of 8192 bytes or more would wrap it.
    part->setPixelCount(static_cast<OdUInt16>(data.size() * 8));
    part->setData(data.data(), static_cast<OdUInt32>(data.size()));
    return part;
  }
};
} // namespace

// These headers never join a model, so their getters have to answer from a newly created record
// alone. Stale from the start means that the first request for an image has to build one.
TEST_F(RasterHeaderElements, NewHeaderIsEmptyAndStale)
{
  OdSmartPtr<OdDgRasterHeader2d> flat = OdDgRasterHeader2d::createObject();
  OdSmartPtr<OdDgRasterHeader3d> solid = OdDgRasterHeader3d::createObject();
  for (const OdDgRasterHeader* e : {static_cast<const OdDgRasterHeader*>(flat.get()),
                                    static_cast<const OdDgRasterHeader*>(solid.get())})
  {
    EXPECT_EQ(e->getElementType(), 87);
    EXPECT_EQ(e->getFormat(), 0u);
    EXPECT_EQ(e->getXExtent(), 0);
    EXPECT_EQ(e->getYExtent(), 0);
    EXPECT_EQ(e->getScale(), 0.0);
    EXPECT_EQ(e->getResolution(), 0.0);
    EXPECT_TRUE(e->vertices().empty());
    EXPECT_TRUE(e->isImageStale());
    EXPECT_EQ(e->getRasterDataSize(1), 0u);
  }
  EXPECT_EQ(OdDgRasterHeader2d::createObject()->getElementSubType(), 0);
  EXPECT_EQ(OdDgRasterHeader3d::createObject()->getElementSubType(), 1);
  EXPECT_TRUE(OdDgRasterHeader3d::createObject()->is3d());
}

// The cases run in order on one header and their changes add up. The flag is cleared before each
// change, so a stale result can come only from that case and not from an earlier one.
TEST_F(RasterHeaderElements, ChangesOfWhatTheImageIsMadeOfMarkItStale)
{
  OdSmartPtr<OdDgRasterHeader2d> e = added<OdDgRasterHeader2d>();
  struct Case
  {
    const char* what;
    std::function<void()> change;
    bool stale;
  } cases[] = {
      {"format", [&] { e->setFormat(2); }, true},
      {"transparent", [&] { e->setTransparent(true); }, true},
      {"background", [&] { e->setBackgroundColor(3); }, true},
      {"foreground", [&] { e->setForegroundColor(3); }, true},
      {"width", [&] { e->setXExtent(4); }, true},
      {"height", [&] { e->setYExtent(4); }, true},
      {"resolution", [&] { e->setResolution(2.5); }, true},
      {"component", [&] { e->add(component(0, 0, {1, 2}).get()); }, true},
      {"justification", [&] { e->setJustificationBits(3); }, false},
      {"horizontal", [&] { e->setHorizontalData(true); }, false},
      {"colour flag", [&] { e->setColorFlag(true); }, false},
      {"positive", [&] { e->setPositive(true); }, false},
      {"scale", [&] { e->setScale(2.0); }, false},
      {"origin", [&] { e->setOrigin(OdGePoint3d(1, 2, 3)); }, false},
      {"vertices", [&] { e->setVertices({OdGePoint2d(1, 1)}); }, false},
      {"level from the model", [&] { e->setLevelFromModel(true, false, nullptr); }, true},
      {"model kept", [&] { e->setLevelFromModel(false, false, nullptr); }, false},
  };
  // A setter wrongly marking the image costs a needless rebuild, while one that fails to mark it
  // would leave an outdated image on screen. The table therefore holds cases of both kinds.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    e->clearImageStale();
    c.change();
    EXPECT_EQ(e->isImageStale(), c.stale);
  }
  // Both values were set in the middle of the table, so reading them here also shows that the
  // later changes left them alone.
  EXPECT_EQ(e->getResolution(), 2.5);
  EXPECT_EQ(e->getJustificationBits(), 3u);
}

// Justification is two bits: 1 for right and 2 for lower. Clearing lower in 3 gives 1, and setting
// right in 2 gives 3. Setting a bit that is already on, as in the last case, changes nothing.
TEST_F(RasterHeaderElements, JustificationSettersChangeOneBit)
{
  OdSmartPtr<OdDgRasterHeader2d> e = added<OdDgRasterHeader2d>();
  struct Case
  {
    OdUInt32 from;
    bool right;
    bool on;
    OdUInt32 to;
  } cases[] = {{2, true, true, 3}, {2, true, false, 2}, {3, false, false, 1}, {0, false, true, 2},
               {1, true, false, 0}, {3, true, true, 3}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.from << (c.right ? " right " : " lower ") << c.on);
    e->setJustificationBits(c.from);
    if (c.right)
      e->setRightJustified(c.on);
    else
      e->setLowerJustified(c.on);
    EXPECT_EQ(e->getJustificationBits(), c.to);
    EXPECT_EQ(e->getRightJustified(), (c.to & 1) != 0);
    EXPECT_EQ(e->getLowerJustified(), c.to > 1);
  }
  // Writing needs the element open for write. The setter throws rather than ignoring the call, and
  // codeOf turns the exception into its error code.
  e->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { e->setRightJustified(true); }), eNotOpenForWrite);
}

TEST_F(RasterHeaderElements, RasterDataLieInImageOrderPadded)
{
  OdSmartPtr<OdDgRasterHeader2d> e = added<OdDgRasterHeader2d>();
  e->setXExtent(4);
  // Records hold whole words: data of 2 and 6 bytes, keys 2 x 4 + 2 = 10
  // and 0 x 4 + 2 = 2.
  e->add(component(2, 2, {0xA1, 0xA2}).get());
  // This component is added second but has the smaller key, so its six bytes have to come out
  // first.
  e->add(component(2, 0, {1, 2, 3, 4, 5, 6}).get());
  // The argument is the padding unit for each component, not for the total. With 0 the sizes are
  // simply added, 2 + 6 = 8. With 4 they are rounded up first, 4 + 8 = 12.
  EXPECT_EQ(e->getRasterDataSize(0), 8u);
  EXPECT_EQ(e->getRasterDataSize(4), 12u);

  OdUInt32 size = 0;
  // The filler 0xEE shows whether the padding is really written: bytes that were merely skipped
  // would keep it instead of reading as zero.
  std::vector<OdUInt8> buffer(12, 0xEE);
  EXPECT_EQ(e->getRasterData(buffer.data(), 12, &size, 4), eOk);
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(buffer, (std::vector<OdUInt8>{1, 2, 3, 4, 5, 6, 0, 0, 0xA1, 0xA2, 0, 0}));

  // Reset so that the 12 below must come from the failing call. A null buffer of capacity 0 thus
  // serves as a size query: it reports eOutOfMemory and still gives the size needed. A null buffer
  // that claims room, or a null size pointer, is eInvalidInput instead.
  size = 0;
  EXPECT_EQ(e->getRasterData(nullptr, 0, &size, 4), eOutOfMemory);
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(e->getRasterData(nullptr, 12, &size, 4), eInvalidInput);
  EXPECT_EQ(e->getRasterData(buffer.data(), 12, nullptr, 4), eInvalidInput);
  EXPECT_EQ(e->getRasterData(buffer.data(), 11, &size, 4), eOutOfMemory);

  // Equal keys keep their child order.
  e->add(component(2, 0, {7, 8}).get());
  std::vector<OdUInt8> all(10);
  EXPECT_EQ(e->getRasterData(all.data(), 10, &size, 0), eOk);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(all, (std::vector<OdUInt8>{1, 2, 3, 4, 5, 6, 7, 8, 0xA1, 0xA2}));
}

// Both headers take 2D points, but vertices() hands out 3D ones, with z at zero. A 2D header and a
// 3D header must give back the same points through getVertices.
TEST_F(RasterHeaderElements, VerticesKeepTheirDimension)
{
  OdSmartPtr<OdDgRasterHeader2d> flat = added<OdDgRasterHeader2d>();
  OdSmartPtr<OdDgRasterHeader3d> solid = added<OdDgRasterHeader3d>();
  const std::vector<OdGePoint2d> points = {OdGePoint2d(1, 2), OdGePoint2d(3, 4), OdGePoint2d(-5, 6)};
  flat->setVertices(points);
  solid->setVertices(points);
  EXPECT_EQ(flat->getVertices(), points);
  EXPECT_EQ(solid->getVertices(), points);
  for (const OdGePoint3d& p : solid->vertices())
    EXPECT_EQ(p.z, 0.0);
  // Fewer points replace more; the fixed fields stay.
  flat->setXExtent(9);
  // Going from three points to one shortens the vertex list. Leftover points would show up in the
  // comparison, and a wrongly moved field would show up in the width set just before.
  flat->setVertices({OdGePoint2d(7, 7)});
  EXPECT_EQ(flat->getVertices(), (std::vector<OdGePoint2d>{OdGePoint2d(7, 7)}));
  EXPECT_EQ(flat->getXExtent(), 9);
  flat->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { flat->setVertices(points); }), eNotOpenForWrite);
}

// The matrix maps (x, y) to (3x + 10, 2y + 20). The origin (1, 1) becomes (13, 22) and the vertex
// (1, 2) becomes (13, 24). Scale and resolution are single numbers, so they follow the x axis
// factor 3 alone: 2 becomes 6 and 0.5 becomes 1.5.
TEST_F(RasterHeaderElements, TransformMovesOriginVerticesAndScalesByTheXAxis)
{
  OdSmartPtr<OdDgRasterHeader3d> solid = added<OdDgRasterHeader3d>();
  OdSmartPtr<OdDgRasterHeader2d> flat = added<OdDgRasterHeader2d>();
  for (OdDgRasterHeader* e : {static_cast<OdDgRasterHeader*>(solid.get()), static_cast<OdDgRasterHeader*>(flat.get())})
  {
    e->setOrigin(OdGePoint3d(1, 1, 0));
    e->setScale(2.0);
    e->setResolution(0.5);
  }
  // The second vertex is so large that the header leaves it untransformed; mapped like the first,
  // its x would be about 3e101.
  solid->setVertices({OdGePoint2d(1, 2), OdGePoint2d(1e101, 1e101)});
  flat->setVertices({OdGePoint2d(1, 2), OdGePoint2d(1e101, 1e101)});
  OdGeMatrix3d xform;
  xform(0, 0) = 3.0;
  xform(1, 1) = 2.0;
  xform(0, 3) = 10.0;
  xform(1, 3) = 20.0;
  for (OdDgRasterHeader* e : {static_cast<OdDgRasterHeader*>(solid.get()), static_cast<OdDgRasterHeader*>(flat.get())})
  {
    SCOPED_TRACE(e->is3d() ? "3D" : "2D");
    // Cleared because the setters above marked the image. Although transformBy changes the
    // resolution, it must not mark the image again: the pixels stay the same and just their
    // placement moves.
    e->clearImageStale();
    ASSERT_EQ(e->transformBy(xform), eOk);
    EXPECT_TRUE(near(e->getOrigin(), OdGePoint3d(13, 22, 0)));
    EXPECT_DOUBLE_EQ(e->getScale(), 6.0);
    EXPECT_DOUBLE_EQ(e->getResolution(), 1.5);
    const std::vector<OdGePoint3d> v = e->vertices();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_TRUE(near(v[0], OdGePoint3d(13, 24, 0)));
    EXPECT_EQ(v[1].x, 1e101);
    EXPECT_FALSE(e->isImageStale());
  }
}

// The image measures 100 x 2 = 200 by 50 x 2 = 100 units. The right bit makes it run left from the
// origin instead of right, and the lower bit makes it run up instead of down. With 0 it covers x
// from 10 to 210 and y from -80 to 20.
TEST_F(RasterHeaderElements, ExtentsRunFromTheOriginByTheJustification)
{
  struct Case
  {
    OdUInt32 justification;
    OdGePoint3d min, max;
  } cases[] = {{0, {10, -80, 0}, {210, 20, 0}},
               {3, {-190, 20, 0}, {10, 120, 0}},
               {1, {-190, -80, 0}, {10, 20, 0}},
               {2, {10, 20, 0}, {210, 120, 0}}};
  OdSmartPtr<OdDgRasterHeader2d> e = added<OdDgRasterHeader2d>();
  e->setXExtent(100);
  e->setYExtent(50);
  e->setScale(2.0);
  e->setOrigin(OdGePoint3d(10, 20, 0));
  // A vertex far outside the image: if vertices counted towards the extents, the maximum corner
  // would be wrong in all four cases.
  e->setVertices({OdGePoint2d(1000, 1000)});
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.justification);
    e->setJustificationBits(c.justification);
    OdGeExtents3d box;
    ASSERT_EQ(e->getGeomExtents(box), eOk);
    EXPECT_TRUE(near(box.minPoint(), c.min));
    EXPECT_TRUE(near(box.maxPoint(), c.max));

    ExtentsDraw extents;
    // In an extents pass one line across the diagonal is enough to give the box, and true says
    // that the drawing is done. For display worldDraw returns false and draws nothing, which
    // leaves the image to viewportDraw.
    EXPECT_TRUE(e->worldDraw(&extents));
    ASSERT_EQ(extents.polylines.size(), 1u);
    ASSERT_EQ(extents.polylines[0].size(), 2u);
    EXPECT_TRUE(near(extents.polylines[0][0], c.max));
    EXPECT_TRUE(near(extents.polylines[0][1], c.min));
    ExtentsDraw display;
    display.type = kOdGiStandardDisplay;
    EXPECT_FALSE(e->worldDraw(&display));
    EXPECT_TRUE(display.polylines.empty());
  }
}

// The image is 16 x 0.5 = 8 units wide and 2 x 0.5 = 1 high, and the drawn origin is its lower
// left corner. With justification 0 the element's origin is the upper left, so drawing starts at y
// = 20 - 1 = 19. With 3 it is the lower right, so drawing starts at x = 10 - 8 = 2.
TEST_F(RasterHeaderElements, ViewportDrawingPlacesTheImageParallelToTheView)
{
  OdSmartPtr<OdDgRasterHeader2d> e = added<OdDgRasterHeader2d>();
  e->setFormat(1);
  e->setXExtent(16);
  e->setYExtent(2);
  e->setHorizontalData(true);
  e->setScale(0.5);
  e->setOrigin(OdGePoint3d(10, 20, 0));
  e->add(component(0, 0, {0xFF, 0x00}).get());
  e->add(component(0, 1, {0x0F, 0xF0}).get());

  struct Case
  {
    const char* what;
    OdGeMatrix3d eyeToWorld;
    OdUInt32 justification;
    OdGeVector3d u, v;
    OdGePoint3d origin;
  } cases[] = {
      // A device transformation of 40 units a pixel: only its directions count.
      {"plan", OdGeMatrix3d::scaling(40.0), 0, {0.5, 0, 0}, {0, 0.5, 0}, {10, 19, 0}},
      {"plan, lower and right", OdGeMatrix3d::scaling(40.0), 3, {0.5, 0, 0}, {0, 0.5, 0}, {2, 20, 0}},
      {"turned a quarter", OdGeMatrix3d::rotation(1.5707963267948966, OdGeVector3d::kZAxis), 2,
       {0, 0.5, 0}, {-0.5, 0, 0}, {10, 20, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    e->setJustificationBits(c.justification);
    ImageDraw vd;
    vd.eyeToWorld = c.eyeToWorld;
    e->viewportDraw(&vd);
    ASSERT_EQ(vd.images.size(), 1u);
    EXPECT_TRUE(near(vd.images[0].u, c.u));
    EXPECT_TRUE(near(vd.images[0].v, c.v));
    EXPECT_TRUE(near(vd.images[0].origin, c.origin));
    ASSERT_NE(vd.images[0].image, nullptr);
    EXPECT_EQ(vd.images[0].image->pixelWidth(), 16u);
    EXPECT_EQ(vd.images[0].image->pixelHeight(), 2u);
  }
}

// A header of format 0 yields no image despite its size and data. Scale 0 collapses the image's
// axes: the 3D header then draws nothing, while the 2D header still passes its image on.
TEST_F(RasterHeaderElements, NothingDrawsWithoutAnImageOrWithADegenerate3dImage)
{
  OdSmartPtr<OdDgRasterHeader2d> noFormat = added<OdDgRasterHeader2d>();
  noFormat->setXExtent(8);
  noFormat->setYExtent(1);
  noFormat->setScale(1.0);
  noFormat->add(component(0, 0, {0xFF, 0}).get());
  OdSmartPtr<OdDgRasterHeader3d> flat3d = added<OdDgRasterHeader3d>();
  OdSmartPtr<OdDgRasterHeader2d> flat2d = added<OdDgRasterHeader2d>();
  // Both headers get identical fields and data, so the different outcome below comes from their
  // dimension alone.
  for (OdDgRasterHeader* e : {static_cast<OdDgRasterHeader*>(flat3d.get()), static_cast<OdDgRasterHeader*>(flat2d.get())})
  {
    e->setFormat(9);
    e->setXExtent(8);
    e->setYExtent(1);
    e->setScale(0.0);
    e->add(component(0, 0, {4, 0, 4, 0}).get());
  }
  struct Case
  {
    const char* what;
    const OdDgRasterHeader* header;
    std::size_t images;
  } cases[] = {{"format 0", noFormat.get(), 0}, {"3D, scale 0", flat3d.get(), 0}, {"2D, scale 0", flat2d.get(), 1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    ImageDraw vd;
    c.header->viewportDraw(&vd);
    EXPECT_EQ(vd.images.size(), c.images);
  }
}

// Raster fields and display fields share one record. Writing the first must leave colour, group,
// level and the 3D flag as they were, so those are read before and compared after. The unusual
// values 0x1234 and 0x5678 would reveal swapped or shifted bytes.
TEST_F(RasterHeaderElements, RasterFieldsLieBehindTheDisplayBlock)
{
  OdSmartPtr<OdDgRasterHeader3d> e = added<OdDgRasterHeader3d>();
  e->setColorIndex(5);
  const OdUInt32 group = e->getGroupValue();
  const OdDgElementId level = e->getLevelId();
  e->setFormat(9);
  e->setBackgroundColor(0xAB);
  e->setXExtent(0x1234);
  e->setYExtent(0x5678);
  e->setResolution(-1.0);
  e->setScale(0.25);
  e->setOrigin(OdGePoint3d(7, 8, 9));
  e->setVertices({OdGePoint2d(1, 2)});
  EXPECT_EQ(e->getColorIndex(), 5u);
  EXPECT_EQ(e->getGroupValue(), group);
  EXPECT_EQ(e->getLevelId(), level);
  EXPECT_TRUE(e->is3d());
  // Components do not move the fields.
  e->add(component(0, 0, {1, 2}).get());
  e->add(component(0, 1, {3, 4}).get());
  EXPECT_EQ(e->getFormat(), 9u);
  EXPECT_EQ(e->getBackgroundColor(), 0xAB);
  EXPECT_EQ(e->getXExtent(), 0x1234);
  EXPECT_EQ(e->getYExtent(), 0x5678);
  EXPECT_EQ(e->getResolution(), -1.0);
  EXPECT_EQ(e->getScale(), 0.25);
  EXPECT_EQ(e->getOrigin(), OdGePoint3d(7, 8, 9));
  EXPECT_EQ(e->getVertices(), (std::vector<OdGePoint2d>{OdGePoint2d(1, 2)}));
  EXPECT_EQ(e->getColorIndex(), 5u);
  EXPECT_EQ(e->getRasterDataSize(1), 4u);
}

namespace
{
// An empty class of the context's own kind, there for OdRxObjectImpl to wrap: the wrapper supplies
// the reference counting that a smart pointer needs.
class DgnContext : public OdGiContextForDgDatabase
{
};

// A vectorizer with a DGN context that keeps the images it is given.
class ColourDraw : public OdGiBaseVectorizer
{
public:
  // A new object already carries one reference. kOdRxAttach takes that one over without adding
  // another, so the context is freed together with the draw.
  OdSmartPtr<DgnContext> dgn{new OdRxObjectImpl<DgnContext>(), kOdRxAttach};
  std::vector<const OdGiRasterImage*> images;
  // The traits the image was drawn with.
  OdCmEntityColor colour, secondary;
  // Colours and flags are copied while the image is being drawn, because the header puts the
  // traits back before viewportDraw returns.
  OdUInt32 flags = 0;

  explicit ColourDraw(OdDgDatabase* db)
  {
    dgn->setDatabase(db);
    setDrawContext(dgn.get());
  }
  // How the image was asked to be shown; plain images count none.
  int shownCalls = 0;
  bool transparency = false;
  // No drawing call here passes -1, so a value still at -1 means that rasterImage was never
  // reached.
  double brightness = -1.0, contrast = -1.0, fade = -1.0;

  void image(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdGiRasterImage* image,
             const OdGePoint2d*, OdUInt32) override
  {
    images.push_back(image);
    colour = subEntityTraits().trueColor();
    secondary = subEntityTraits().secondaryTrueColor();
    flags = subEntityTraits().drawFlags();
  }
  void rasterImage(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                   const OdGiRasterImage* image, const OdGePoint2d* boundary, OdUInt32 boundaryCount, bool t,
                   double b, double c, double f) override
  {
    ++shownCalls;
    transparency = t;
    brightness = b;
    contrast = c;
    fade = f;
    // Forwarding puts both kinds of call in the same list, and shownCalls tells them apart. The
    // qualifier this-> is needed because the parameter named image hides the method.
    this->image(origin, u, v, image, boundary, boundaryCount);
  }
};
} // namespace

// Each row gives the stored fields and three results: whether pixel values are flipped, whether
// the two colours trade places, and whether the background is painted. For transparent, 1 on 5,
// not positive, the pixels stay as they are, 5 becomes the drawing colour and the background is
// left open.
TEST_F(RasterHeaderElements, BitonalColoursFollowTransparencyAndPositive)
{
  struct Case
  {
    bool transparent;
    OdUInt8 foreground, background;
    bool positive;
    bool invert, swap, paint;
  } cases[] = {
      {false, 3, 5, true, false, false, true},  {false, 3, 5, false, true, false, true},
      {true, 1, 0, false, true, false, true},   {true, 1, 0, true, false, false, true},
      {true, 1, 5, false, false, true, false},  {true, 1, 5, true, false, false, true},
      {true, 3, 1, false, true, false, true},   {true, 3, 1, true, false, false, false},
      {true, 3, 5, true, true, true, false},    {true, 3, 5, false, true, false, false},
      // Equal colours draw the foreground in colour index 0; 0 stands for 255.
      {false, 5, 5, true, false, false, true},  {false, 0, 7, true, false, false, true},
  };
  // Expected colours come through the draw's own context, so the test needs no palette values of
  // its own and compares what the header resolved with the same lookup.
  const auto resolved = [&](ColourDraw& draw, OdUInt32 index) {
    OdCmEntityColor c(OdCmEntityColor::kByColor);
    EXPECT_TRUE(draw.dgn->resolveColor(index, c, nullptr, nullptr, true, db.get()));
    return c;
  };
  // A stored colour is one more than its index: 3 means index 2, and 0 wraps round to 255.
  const auto indexOf = [](OdUInt32 stored) { return stored == 0 ? 255u : stored - 1; };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "transparent " << c.transparent << ", F " << int(c.foreground) << ", B "
                                    << int(c.background) << ", positive " << c.positive);
    OdSmartPtr<OdDgRasterHeader2d> e = added<OdDgRasterHeader2d>();
    e->setFormat(1);
    e->setXExtent(8);
    e->setYExtent(1);
    e->setHorizontalData(true);
    e->setScale(1.0);
    e->setTransparent(c.transparent);
    e->setPositive(c.positive);
    e->setForegroundColor(c.foreground);
    e->setBackgroundColor(c.background);
    // One bit is set in all the data, the lowest of the first byte, and it is the one read back as
    // pixel 0.
    e->add(component(0, 0, {0x01, 0x00}).get());

    ColourDraw draw(db.get());
    // Taken before drawing, to be compared with the traits once viewportDraw has returned.
    const OdCmEntityColor colourBefore = draw.subEntityTraits().trueColor();
    const OdCmEntityColor secondaryBefore = draw.subEntityTraits().secondaryTrueColor();
    const OdUInt32 flagsBefore = draw.subEntityTraits().drawFlags();
    e->viewportDraw(&draw);
    ASSERT_EQ(draw.images.size(), 1u);
    // What is drawn after the image finds the traits as they were.
    EXPECT_EQ(draw.subEntityTraits().trueColor().color(), colourBefore.color());
    EXPECT_EQ(draw.subEntityTraits().secondaryTrueColor().color(), secondaryBefore.color());
    EXPECT_EQ(draw.subEntityTraits().drawFlags(), flagsBefore);
    // Pixel 0 holds value 1: painted unless the image is inverted.
    EXPECT_EQ(static_cast<const OdGiRasterImagePixels*>(draw.images[0])->pixelValue(0, 0), c.invert ? 0u : 1u);
    // For 5 on 5 the foreground is replaced by a stored 1, which is index 0; otherwise image and
    // background would be one colour.
    const OdUInt32 f = c.foreground == c.background ? 1 : c.foreground;
    const OdUInt32 fore = c.swap ? c.background : f, back = c.swap ? f : c.background;
    EXPECT_EQ(draw.colour.color(), resolved(draw, indexOf(fore)).color());
    EXPECT_EQ((draw.flags & 0x8000) != 0, c.paint);
    // Without its background colour the image's background shows through.
    EXPECT_EQ(draw.shownCalls, 1);
    EXPECT_EQ(draw.transparency, !c.paint);
    EXPECT_EQ(draw.brightness, 50.0);
    EXPECT_EQ(draw.contrast, 50.0);
    EXPECT_EQ(draw.fade, 0.0);
    // The secondary colour has a meaning just when the background is painted, so rows without
    // painting leave it unchecked.
    if (c.paint)
    {
      EXPECT_EQ(draw.secondary.color(), resolved(draw, indexOf(back)).color());
    }
  }
}
