// The raster attachment's operations on its image, its two-colour
// transparencies, its angles, its frame link and its database.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "OdError.h"
#include "OdGiRasterImagePixels.h"
#include "elements/DgOwnRecordElements.h"
#include "references/DgRasterComponentElements.h"
#include "references/DgRasterImageDraw.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

class RasterAttachmentInterface : public dbtest::FreshModel
{
protected:
  // The attachment returned has the test database's defaults but belongs to no model yet, so a
  // test that needs a raster frame must add it first. The file it names does not exist, so any
  // image a test needs has to be put into the image cache by hand.
  OdSmartPtr<OdDgRasterAttachmentHeader> made(const OdGeVector3d& u, const OdGeVector3d& v)
  {
    OdSmartPtr<OdDgRasterAttachmentHeader> a = OdDgRasterAttachmentHeader::createObject();
    a->setDatabaseDefaults(db.get());
    a->setFileName(OdString("missing.jpg"));
    a->setOrientation(OdGePoint3d(0, 0, 0), u, v);
    return a;
  }
};
} // namespace

TEST_F(RasterAttachmentInterface, AnglesTurnThePixelVectorsAndKeepTheirLengths)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = made(OdGeVector3d(2, 0, 0), OdGeVector3d(0, 3, 0));
  // A quarter turn carries U from (2, 0, 0) to (0, 2, 0) and V from (0, 3, 0) to (-3, 0, 0). The
  // unequal lengths 2 and 3 would show a rotation that swaps or normalises the vectors.
  a->setRotationAngle(kPi / 2);
  OdGePoint3d o;
  OdGeVector3d u, v;
  a->getOrientation(o, u, v);
  EXPECT_TRUE(u.isEqualTo(OdGeVector3d(0, 2, 0)));
  EXPECT_TRUE(v.isEqualTo(OdGeVector3d(-3, 0, 0)));
  EXPECT_NEAR(a->getRotationAngle(), kPi / 2, 1e-9);
  EXPECT_NEAR(a->getRotation(), kPi / 2, 1e-12);
  EXPECT_TRUE(a->isTransformed());

  OdSmartPtr<OdDgRasterAttachmentHeader> b = made(OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0));
  EXPECT_FALSE(b->isTransformed());
  // Skew moves V alone. Turning (0, 1, 0) by -45 degrees gives (0.7071, 0.7071, 0), which still
  // has length 1.
  b->setSkewAngle(-kPi / 4);
  b->getOrientation(o, u, v);
  EXPECT_TRUE(v.isEqualTo(OdGeVector3d(std::sqrt(0.5), std::sqrt(0.5), 0)));
  EXPECT_NEAR(b->getSkewAngle(), -kPi / 4, 1e-9);
  EXPECT_NEAR(b->getSkew(), -kPi / 4, 1e-12);
}

TEST_F(RasterAttachmentInterface, TwoColourTransparenciesGoByTheInvertedSwitch)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = made(OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0));
  OdDgRasterTransparencyEntry e;
  e.index = 1;
  e.transparency = 0.5;
  a->addIndexTransparency(e);
  // The fraction is kept as a byte, so 0.5 cannot come back exactly (0.5 * 255 is 127.5). The
  // tolerance is one byte step.
  EXPECT_NEAR(a->getForegroundTransparency(), 0.5, 1.0 / 255);
  // A colour with no entry in the table counts as fully opaque.
  EXPECT_EQ(a->getBackgroundTransparency(), 0.0);
  a->setBackgroundTransparency(0.25);
  // The background had no entry, so setting it appends one with index 0 behind the existing entry
  // for index 1.
  ASSERT_EQ(a->getIndexTransparencyCount(), 2u);
  EXPECT_EQ(a->getIndexTransparency(1).index, 0);
  a->setForegroundTransparency(0.75);
  // The foreground already has an entry, so it is changed in place at position 0. A second entry
  // for the same index would make the count 3.
  ASSERT_EQ(a->getIndexTransparencyCount(), 2u);
  EXPECT_NEAR(a->getIndexTransparency(0).transparency, 0.75, 1.0 / 255);
  // Inverting leaves the table as it is and swaps which index each name reads: the background now
  // answers from index 1 (0.75) and the foreground from index 0 (0.25).
  a->setInverted(true);
  EXPECT_NEAR(a->getBackgroundTransparency(), 0.75, 1.0 / 255);
  EXPECT_NEAR(a->getForegroundTransparency(), 0.25, 1.0 / 255);
}

TEST_F(RasterAttachmentInterface, ImageSizeFormatAndPalette)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = made(OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0));
  // The odd starting values show that getImageSize leaves its arguments alone when there is no
  // image, so a caller has to initialise them.
  OdUInt32 w = 7, h = 9;
  a->getImageSize(w, h);
  EXPECT_EQ(w, 7u);
  EXPECT_EQ(h, 9u);
  EXPECT_EQ(a->getRasterFormat(), 0u);
  EXPECT_EQ(a->getPaletteSize(), 0u);
  EXPECT_EQ(a->loadImage(), eFileNotFound);

  const struct
  {
    OdUInt32 depth;
    OdUInt32 format;
  } cases[] = {{1, 9}, {4, 2}, {8, 3}, {24, 1}, {32, 6}};
  for (const auto& c : cases)
  {
    // Placing the image straight into the cache stands in for loading a file. Each pass replaces
    // the image of the pass before, and the format has to follow the new one.
    a->imageCache().setImage(OdGiRasterImagePixels::create(3, 2, c.depth, {0xFFFFFF, 0x102030}));
    EXPECT_EQ(a->getRasterFormat(), c.format) << c.depth;
  }
  a->imageCache().setImage(OdGiRasterImagePixels::create(3, 2, 1, {0xFFFFFF, 0x102030}));
  a->getImageSize(w, h);
  EXPECT_EQ(w, 3u);
  EXPECT_EQ(h, 2u);
  // A 1-bit image carries exactly the two colours it was created with, in the order given.
  EXPECT_EQ(a->getPaletteSize(), 2u);
  EXPECT_EQ(a->getPaletteColor(0), 0xFFFFFFu);
  EXPECT_EQ(a->getPaletteColor(1), 0x102030u);
  // Past the palette: 0; the index counts modulo 256.
  EXPECT_EQ(a->getPaletteColor(2), 0u);
  // 257 modulo 256 is 1, so this reads the second palette colour again.
  EXPECT_EQ(a->getPaletteColor(257), 0x102030u);
  // The named file is still missing. Loading succeeds because the cache already holds an image.
  EXPECT_EQ(a->loadImage(), eOk);

  // Unloaded, nothing loads until the next load.
  a->unloadImage();
  EXPECT_EQ(a->getImage(), nullptr);
  EXPECT_EQ(a->getRasterFormat(), 0u);
}

TEST_F(RasterAttachmentInterface, RenderColoursAndViewSwitches)
{
  // A new attachment answers the rendering defaults: no tint (white).
  OdSmartPtr<OdDgRasterAttachmentHeader> bare = OdDgRasterAttachmentHeader::createObject();
  // A start value other than white proves that the getter writes its result even when no tint was
  // ever set.
  OdUInt32 rgb = 0x123456;
  ASSERT_TRUE(bare->getTintColor(rgb));
  EXPECT_EQ(rgb, 0xFFFFFFu);
  EXPECT_EQ(bare->getDisplayPlane(), 1u);
  OdSmartPtr<OdDgRasterAttachmentHeader> a = made(OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0));
  a->setTintColor(0x00FF00);
  // The two colours are set to different values so that a shared storage slot would show up in the
  // reads below.
  a->setRenderColor4(0x0000FF);
  ASSERT_TRUE(a->getTintColor(rgb));
  EXPECT_EQ(rgb, 0x00FF00u);
  ASSERT_TRUE(a->getRenderColor4(rgb));
  EXPECT_EQ(rgb, 0x0000FFu);
  // Views 1 to 8 only.
  EXPECT_FALSE(a->isViewOn(0));
  EXPECT_FALSE(a->isViewOn(9));
  // Switching a view outside the range is ignored without an error, and the view still reads as
  // off.
  a->setViewOn(9, true);
  EXPECT_FALSE(a->isViewOn(9));
}

TEST_F(RasterAttachmentInterface, DatabaseAndFrame)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = OdDgRasterAttachmentHeader::createObject();
  // Runs a call and turns a thrown OdError into its code, or gives eOk when nothing is thrown.
  // Exceptions of other types pass through and fail the test.
  const auto code = [](const std::function<void()>& f) {
    try
    {
      f();
    }
    catch (const OdError& e)
    {
      return e.code();
    }
    return eOk;
  };
  EXPECT_EQ(code([&] { a->setDatabase(nullptr); }), eNoDatabase);
  EXPECT_EQ(code([&] { a->setDatabase(db.get()); }), eOk);
  EXPECT_EQ(a->database(), db.get());
  OdDgDatabasePtr other = services->createDatabase();
  // Once a database is set, a different one is refused even though the attachment has not been
  // added to a model.
  EXPECT_EQ(code([&] { a->setDatabase(other.get()); }), eWrongDatabase);
  // Outside a model there is no frame to be had.
  EXPECT_TRUE(a->getOrCreateRasterFrameId().isNull());
  model->addElement(a.get());
  // After the attachment has joined the model even its own database is refused, so setDatabase has
  // to come before addElement.
  EXPECT_EQ(code([&] { a->setDatabase(db.get()); }), eAlreadyInDb);
  const OdDgElementId frame = a->getOrCreateRasterFrameId();
  ASSERT_FALSE(frame.isNull());
  // Asking again returns the same frame, so repeated calls do not pile up frames in the model.
  EXPECT_EQ(a->getOrCreateRasterFrameId(), frame);
  // Mode 0 drops the link alone; mode 2 links both ways again.
  a->setRasterFrameId(OdDgElementId(), 0);
  EXPECT_TRUE(a->getRasterFrameId().isNull());
  a->setRasterFrameId(frame, 2);
  EXPECT_EQ(a->getRasterFrameId(), frame);
  OdDgElementPtr f = frame.openObject();
  // The frame's own reference back to the attachment proves that mode 2 restored both directions
  // and not just the attachment's side.
  EXPECT_EQ(dynamic_cast<OdDgRasterFrame*>(f.get())->getRasterReferenceId(), a->elementId());
}

TEST_F(RasterAttachmentInterface, FrameSwitchesTonesAndImage)
{
  OdSmartPtr<OdDgRasterFrame> f = OdDgRasterFrame::createObject();
  model->addElement(f.get());
  // Switch 1 is stored inverted.
  EXPECT_TRUE(f->getFrameSwitch1());
  ASSERT_EQ(f->setFrameSwitch1(false), eOk);
  // Switching it off sets bit 1 of the flag word, the reverse of the usual sense. Code that reads
  // the raw flags has to allow for that.
  EXPECT_EQ(f->getFrameFlags() & 2u, 2u);
  ASSERT_EQ(f->setFrameField2(7), eOk);
  // The value does not survive whole: 7 reads back as 3.
  EXPECT_EQ(f->getFrameField2(), 3);
  ASSERT_EQ(f->setFrameSwitch8(true), eOk);
  // Switch 8 is stored as it is, in bit 8, and its neighbour, switch 7, must stay clear.
  EXPECT_EQ(f->getFrameFlags() & 0x100u, 0x100u);
  EXPECT_FALSE(f->getFrameSwitch7());
  // Tones as stored bytes: brightness -1 is -128, contrast -1 is -127;
  // values beyond -1 to 1 are brought within, never wrapped.
  const struct
  {
    double value;
    int contrastByte, brightnessByte;
  } cases[] = {{-1.0, -127, -128}, {1.0, 127, 127}, {0.5, 64, 64}, {2.0, 127, 127}, {-3.0, -127, -128}};
  for (const auto& c : cases)
  {
    ASSERT_EQ(f->setContrast(c.value), eOk);
    ASSERT_EQ(f->setBrightness(c.value), eOk);
    EXPECT_EQ(f->getLevelA(), c.contrastByte) << c.value;
    EXPECT_EQ(f->getLevelB(), c.brightnessByte) << c.value;
  }
  ASSERT_EQ(f->setBrightness(-1.0), eOk);
  // The byte -128 has to read back as exactly -1.0, so negative brightness is divided by 128 and
  // not by 127.
  EXPECT_EQ(f->getBrightness(), -1.0);
  // Views 0 to 7; a higher index answers true and is not stored.
  EXPECT_TRUE(f->isViewOn(8));
  ASSERT_EQ(f->setViewOn(8, false), eOk);
  EXPECT_TRUE(f->isViewOn(8));
  // Placement by origin and pixel vectors.
  ASSERT_EQ(f->setOrientation(OdGePoint3d(1, 2, 3), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 3, 0)), eOk);
  OdGePoint3d o;
  OdGeVector3d u, v;
  f->getOrientation(o, u, v);
  EXPECT_TRUE(o.isEqualTo(OdGePoint3d(1, 2, 3)));
  EXPECT_TRUE(v.isEqualTo(OdGeVector3d(0, 3, 0)));
  // No image: sizes untouched, loading reports the missing file.
  f->setFileName(OdString("missing.jpg"));
  OdUInt32 w = 5, h = 6;
  f->getImageSize(w, h);
  EXPECT_EQ(w, 5u);
  EXPECT_EQ(f->loadImage(), eFileNotFound);
  f->unloadImage();
  EXPECT_EQ(f->getImage(), nullptr);
}

TEST_F(RasterAttachmentInterface, FrameFractionsAreBroughtWithinAndPassedOn)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = made(OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0));
  // Joining the model gives the attachment its frame, which is why the frame id can be read below
  // without asking for one to be created.
  model->addElement(a.get());
  OdDgElementPtr e = a->getRasterFrameId().openObject();
  OdDgRasterFrame* f = dynamic_cast<OdDgRasterFrame*>(e.get());
  ASSERT_NE(f, nullptr);
  // The frame passes its values on over this link, so the comparisons with the attachment further
  // down depend on it.
  ASSERT_TRUE(f->isLinkMutual());
  EXPECT_NEAR(f->getBackgroundTransparency(), 127.0 / 255.0, 1e-12);
  const struct
  {
    double value;
    OdUInt8 stored;
  } cases[] = {{1.7, 255}, {-0.5, 0}, {0.5, 128}, {0.0, 0}};
  for (const auto& c : cases)
  {
    ASSERT_EQ(f->setOpacityFraction(c.value), eOk);
    ASSERT_EQ(f->setEntryTransparency(c.value), eOk);
    ASSERT_EQ(f->setBackgroundTransparency(c.value), eOk);
    EXPECT_EQ(f->getOpacityLevel(), c.stored) << c.value;
    EXPECT_EQ(f->getTransparentRgbLevel(), c.stored) << c.value;
    EXPECT_EQ(f->getTwoColorLevel(), c.stored) << c.value;
    // The attachment takes the values the frame keeps.
    EXPECT_NEAR(a->getTransparencyLevel(), c.stored / 255.0, 1.0 / 255) << c.value;
    EXPECT_NEAR(a->getBackgroundTransparency(), c.stored / 255.0, 1.0 / 255) << c.value;
  }
  ASSERT_EQ(f->setRenderSwitch22(true), eOk);
  EXPECT_TRUE(f->getRenderSwitch22());
  const double kept = f->getParameterSet1Value();
  // Zero is accepted with eOk but not stored. The return code alone does not tell a caller that
  // the value was kept.
  ASSERT_EQ(f->setParameterSet1Value(0.0), eOk);
  EXPECT_EQ(f->getParameterSet1Value(), kept);
}

TEST_F(RasterAttachmentInterface, AFrameAnswersByTheAttachmentsNamesAndItsOwnPlane)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = made(OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0));
  // The plane is set before the attachment joins the model, so the new frame has to pick up 3 when
  // it is made.
  a->setDisplayPlane(3);
  model->addElement(a.get());
  OdDgElementPtr e = a->getRasterFrameId().openObject();
  OdDgRasterFrame* f = dynamic_cast<OdDgRasterFrame*>(e.get());
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->isLinkMutual());
  // The transparency level is the fraction the attachment shares.
  ASSERT_EQ(f->setTransparencyLevel(1.7), eOk);
  // 1.7 is cut to 1.0 before it is stored, and the attachment receives the cut value too.
  EXPECT_EQ(f->getOpacityLevel(), 255);
  EXPECT_DOUBLE_EQ(f->getTransparencyLevel(), 1.0);
  EXPECT_DOUBLE_EQ(a->getTransparencyLevel(), 1.0);
  // Texts by the attachment's names.
  ASSERT_EQ(f->setFullFileName(OdString(L"full.tif")), eOk);
  ASSERT_EQ(f->setName4(OdString(L"four")), eOk);
  ASSERT_EQ(f->setName2(OdString(L"two")), eOk);
  // On the frame the full file name and the alternate file name are one text, so setting the first
  // changes the second.
  EXPECT_EQ(f->getAlternateFileName(), OdString(L"full.tif"));
  EXPECT_EQ(f->getFullFileName(), OdString(L"full.tif"));
  EXPECT_EQ(f->getName4(), OdString(L"four"));
  EXPECT_EQ(f->getName2(), OdString(L"two"));
  EXPECT_EQ(a->getFullFileName(), OdString(L"full.tif"));
  EXPECT_EQ(a->getName4(), OdString(L"four"));
  // The plane is the frame's own bits: they follow the attachment while linked, and are the
  // frame's to answer when changed on it alone.
  EXPECT_EQ(f->getDisplayPlane(), 3u);
  // With the sync off, the planes written in the loop stay on the frame. The attachment's plane,
  // still 3 after the loop, confirms it.
  f->setAttachmentSyncEnabled(false);
  const struct
  {
    OdUInt32 set, read;
  } planes[] = {{1, 1}, {2, 2}, {7, 3}, {4, 0}};
  for (const auto& p : planes)
  {
    ASSERT_EQ(f->setDisplayPlane(p.set), eOk);
    EXPECT_EQ(f->getDisplayPlane(), p.read) << p.set;
    // The plane sits in bits 15 and 16 of the display flags. Shifting by 15 and masking with 3
    // isolates it.
    EXPECT_EQ((f->getFrameDisplayFlags() >> 15) & 3u, p.read) << p.set;
  }
  EXPECT_EQ(a->getDisplayPlane(), 3u);
  f->setAttachmentSyncEnabled(true);
}

TEST_F(RasterAttachmentInterface, AZeroPixelVectorIsRebuiltFromTheOtherAndThePixelSizes)
{
  // U of length 0, V (0, 2, 0), a 100 x 50 image over (100, 100): pixel
  // sizes 1 and 2, so U is V halved and turned a quarter back.
  OdSmartPtr<OdDgRasterAttachmentHeader> a = made(OdGeVector3d(1, 0, 0), OdGeVector3d(0, 2, 0));
  a->setExtent(OdGePoint2d(100, 100));
  // The zero U is set after the extent, since setExtent may itself rewrite the pixel vectors.
  a->setOrientation(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 0), OdGeVector3d(0, 2, 0));
  // The image supplies the pixel counts: 100 / 100 gives a pixel width of 1 and 100 / 50 a height
  // of 2. V times 1/2 is (0, 1, 0), and a quarter turn back makes it (1, 0, 0).
  a->imageCache().setImage(OdGiRasterImagePixels::create(100, 50, 24));
  OdGePoint3d o;
  OdGeVector3d u, v;
  a->getOrientation(o, u, v);
  EXPECT_TRUE(u.isEqualTo(OdGeVector3d(1, 0, 0))) << u.x << " " << u.y;
  EXPECT_TRUE(v.isEqualTo(OdGeVector3d(0, 2, 0)));
  // Both zero and no image: the plain pair.
  OdSmartPtr<OdDgRasterAttachmentHeader> b = made(OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0));
  b->setOrientation(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 0), OdGeVector3d(0, 0, 0));
  // With neither vector nor an image to measure by, reading must still give usable axes of length
  // 1.
  b->getOrientation(o, u, v);
  EXPECT_TRUE(u.isEqualTo(OdGeVector3d(1, 0, 0)));
  EXPECT_TRUE(v.isEqualTo(OdGeVector3d(0, 1, 0)));
}
