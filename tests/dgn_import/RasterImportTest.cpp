// DGN raster attachments into the drawing: the image definition's key and
// source path, the pixel size from the extent, brightness and contrast from
// the frame, the frame's view switch deciding visibility, and the clip
// boundary cut to the image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <unistd.h>

#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdGiRasterImageDesc.h"
#include "SharedCellsFixtures.h"
#include "elements/DgOwnRecordElements.h"
#include "models/DgViewClasses.h"
#include "rasters/DgnRasterImport.h"
#include "references/DgRasterComponentElements.h"

using namespace TD_DGN_IMPORT;

namespace
{
TEST(RasterNames, SourcePathDropsOnlyAnExactFileUrlPrefix)
{
  struct Case
  {
    const wchar_t* path;
    const wchar_t* name;
    const wchar_t* source;
  } cases[] = {
      {L"FILE://C:\\maps\\site.tif", L"other.tif", L"C:\\maps\\site.tif"},
      {L"FILE://", L"", L"FILE://"},
      {L"file://C:\\maps\\site.tif", L"", L"file://C:\\maps\\site.tif"},
      {L"", L"FILE://plan.png", L"plan.png"},
      {L"", L"plan.png", L"plan.png"},
      {L"D:/a/b.jpg", L"plan.png", L"D:/a/b.jpg"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rasterSourcePath(c.path, c.name), OdString(c.source)) << OdAnsiString(OdString(c.path)).c_str();
}

// Everything up to the last slash or backslash goes first, even where both kinds are mixed. Then a
// dot with exactly three characters after it is cut, if something stands before it: "ortho.jpeg"
// and ".tif" stay whole, and "tile.v1.png" loses its last part only.
TEST(RasterNames, BaseNameLosesAThreeLetterExtensionOnly)
{
  struct Case
  {
    const wchar_t* path;
    const wchar_t* base;
  } cases[] = {
      {L"C:\\maps\\site.tif", L"site"}, {L"ortho.jpeg", L"ortho.jpeg"}, {L"a.tif", L"a"},
      {L".tif", L".tif"},              {L"/x/y/plan", L"plan"},         {L"C:\\m/n\\tile.v1.png", L"tile.v1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rasterBaseName(c.path), OdString(c.base)) << OdAnsiString(OdString(c.path)).c_str();
}

TEST(RasterNames, KeysCountOnFromZeroPastTakenOnes)
{
  std::set<OdString> taken;
  // rasterImageKey learns of the keys in use through this callback alone. The loop below therefore
  // has to record each key it gets, or every round would answer "site" again.
  auto isTaken = [&](const OdString& key) { return taken.count(key) != 0; };
  for (const wchar_t* expected : {L"site", L"site_0", L"site_1", L"site_2"})
  {
    const OdString key = rasterImageKey(L"site", isTaken);
    EXPECT_EQ(key, OdString(expected));
    taken.insert(key);
  }
}

// Each count is the extent divided by the length of its pixel vector. In the last row u = (3, 4,
// 0) has length 5, so 10 / 5 gives 2, and v has length 4, so 10 / 4 = 2.5 goes up to 3.
TEST(RasterSizes, PixelSizeComesFromTheExtentRoundedHalfAway)
{
  struct Case
  {
    OdGePoint2d extent;
    OdGeVector3d u, v;
    OdUInt32 width, height;
  } cases[] = {
      {OdGePoint2d(200, 100), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0), 100, 50},
      {OdGePoint2d(5, 7), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0), 3, 4},  // 2.5 and 3.5 go up
      {OdGePoint2d(12, 30), OdGeVector3d(0, 0, 0), OdGeVector3d(0, 1e-11, 0), 12, 30},  // zero counts as 1
      {OdGePoint2d(10, 10), OdGeVector3d(3, 4, 0), OdGeVector3d(0, 0, 4), 2, 3},
  };
  for (const Case& c : cases)
  {
    OdUInt32 w = 0, h = 0;
    rasterPixelSize(c.extent, c.u, c.v, w, h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
  }
}

// With pixel vectors of length 1 the extent is itself the count. The cases are far too large, not
// a number, infinite, negative, and 4294967296, which is one more than the largest OdUInt32. Each
// has to fail with an error before the value is turned into an integer.
TEST(RasterSizes, SizesNoPixelCountHoldsFailWithOverflow)
{
  const double nan = std::nan("");
  for (const OdGePoint2d& extent : {OdGePoint2d(1e300, 1), OdGePoint2d(1, 1e19), OdGePoint2d(nan, 1),
                                    OdGePoint2d(1, HUGE_VAL), OdGePoint2d(4294967296.0, 1), OdGePoint2d(-10, 1)})
  {
    OdUInt32 w = 0, h = 0;
    EXPECT_EQ(curvestest::errorOf([&] { rasterPixelSize(extent, OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0), w, h); }),
              eArithmeticOverflow)
        << extent.x << " " << extent.y;
  }
}

// The level is (value + 1) * 50 with the fraction dropped, so -1 gives 0, 0 gives 50 and 1 gives
// 100; -64 / 128 = -0.5 gives 25.
TEST(RasterLevels, FrameBytesMapOntoZeroToHundred)
{
  // Brightness bytes as the frame answers them (/127 up, /128 down).
  EXPECT_EQ(rasterImageLevel(127 / 127.0), 100);
  EXPECT_EQ(rasterImageLevel(-128 / 128.0), 0);
  EXPECT_EQ(rasterImageLevel(0.0), 50);
  EXPECT_EQ(rasterImageLevel(-64 / 128.0), 25);
  EXPECT_EQ(rasterImageLevel(63 / 127.0), 74);  // 74.8 truncated
}

// Gives the four corners without repeating the first, so a fifth point in a clip result is one
// that rasterClipPolygon added to close the contour.
std::vector<OdGePoint2d> square(double x0, double y0, double x1, double y1)
{
  return {OdGePoint2d(x0, y0), OdGePoint2d(x1, y0), OdGePoint2d(x1, y1), OdGePoint2d(x0, y1)};
}

// The points as a set of rounded pairs, whatever the contour's start.
std::set<std::pair<long, long>> corners(const std::vector<OdGePoint2d>& points)
{
  // Working in tenths takes up rounding noise while keeping the half pixels apart: 9.5 becomes 95.
  // The set also swallows the repeated closing point and the order, which is why the tests check
  // the number of points separately.
  std::set<std::pair<long, long>> out;
  for (const OdGePoint2d& p : points)
    out.emplace(std::lround(p.x * 10), std::lround(p.y * 10));
  return out;
}

TEST(RasterClip, BoundaryInsideTheImageIsFlippedShiftedAndClosed)
{
  // Image 100 x 50; boundary from the lower left in pixels.
  const std::vector<OdGePoint2d> clip = rasterClipPolygon(100, 50, {square(10, 5, 30, 20)});
  ASSERT_EQ(clip.size(), 5u);
  EXPECT_TRUE(clip.front().isEqualTo(clip.back()));
  // y from the top: 50 - 5 = 45 and 50 - 20 = 30, then half a pixel back.
  EXPECT_EQ(corners(clip), corners({OdGePoint2d(9.5, 44.5), OdGePoint2d(29.5, 44.5), OdGePoint2d(29.5, 29.5),
                                    OdGePoint2d(9.5, 29.5)}));
}

// The boundary is first cut to x 0..40 and y 0..50. Flipping turns y = 0 into 50 and y = 50 into
// 0, and the half pixel taken off gives -0.5..39.5 across and -0.5..49.5 down.
TEST(RasterClip, BoundaryIsCutToTheImage)
{
  const std::vector<OdGePoint2d> clip = rasterClipPolygon(100, 50, {square(-20, -20, 40, 80)});
  ASSERT_EQ(clip.size(), 5u);
  EXPECT_EQ(corners(clip), corners({OdGePoint2d(-0.5, -0.5), OdGePoint2d(39.5, -0.5), OdGePoint2d(39.5, 49.5),
                                    OdGePoint2d(-0.5, 49.5)}));
}

// An empty result stands for no clipping at all, not for an image with nothing left to show. It
// comes from a boundary outside the image, from one with only two points, and from two boundaries
// that do not meet.
TEST(RasterClip, NothingSharedOrTooFewPointsLeavesTheImageUnclipped)
{
  EXPECT_TRUE(rasterClipPolygon(100, 50, {square(200, 200, 300, 300)}).empty());
  EXPECT_TRUE(rasterClipPolygon(100, 50, {{OdGePoint2d(1, 1), OdGePoint2d(5, 5)}}).empty());
  EXPECT_TRUE(rasterClipPolygon(100, 50, {square(10, 10, 20, 20), square(60, 10, 70, 20)}).empty());
}

// The boundaries are intersected, not joined: x 0..60 and x 40..100 share 40..60, which the half
// pixel shift makes 39.5..59.5.
TEST(RasterClip, SeveralBoundariesKeepWhatAllShare)
{
  const std::vector<OdGePoint2d> clip = rasterClipPolygon(100, 50, {square(0, 0, 60, 50), square(40, 0, 100, 50)});
  ASSERT_EQ(clip.size(), 5u);
  EXPECT_EQ(corners(clip), corners({OdGePoint2d(39.5, -0.5), OdGePoint2d(59.5, -0.5), OdGePoint2d(59.5, 49.5),
                                    OdGePoint2d(39.5, 49.5)}));
}

TEST(RasterImageEntity, OrientationNeedsADefinitionWithPixels)
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
  OdDbRasterImagePtr image = OdDbRasterImage::createObject();
  space->appendOdDbEntity(image.get());
  // Without a definition there is no pixel count to divide the edges by, so the call reports
  // false.
  EXPECT_FALSE(image->setOrientation(OdGePoint3d(1, 2, 0), OdGeVector3d(10, 0, 0), OdGeVector3d(0, 5, 0)));

  OdDbDictionaryPtr named = db->getNamedObjectsDictionaryId().safeOpenObject(OdDb::kForWrite);
  OdDbRasterImageDefPtr def = OdDbRasterImageDef::createObject();
  // The definition needs an object id before the image can refer to it, and storing it in a
  // dictionary provides one.
  const OdDbObjectId defId = named->setAt(L"pic", def.get());
  // The descriptor gives the definition a size in pixels but no picture read from a file, so it
  // has a size and still counts as not loaded.
  def->setImage(std::make_shared<OdGiRasterImageDesc>(20, 10, OdGiRasterImageDesc::kInch));
  EXPECT_EQ(def->size(), OdGePoint2d(20, 10));
  EXPECT_FALSE(def->isLoaded());
  EXPECT_EQ(def->resolutionUnits(), 5);
  image->setImageDefId(defId);
  EXPECT_EQ(image->imageDefId(), defId);
  // The vectors passed in are the whole edges of the image, while those read back are for one
  // pixel: 10 / 20 and 5 / 10 both give 0.5. The far corner is the origin plus both edges, (1 +
  // 10, 2 + 5) = (11, 7).
  ASSERT_TRUE(image->setOrientation(OdGePoint3d(1, 2, 0), OdGeVector3d(10, 0, 0), OdGeVector3d(0, 5, 0)));
  EXPECT_EQ(image->uVector(), OdGeVector3d(0.5, 0, 0));
  EXPECT_EQ(image->vVector(), OdGeVector3d(0, 0.5, 0));
  EXPECT_EQ(image->imageSize(), OdGePoint2d(20, 10));
  OdGeExtents3d extents;
  ASSERT_EQ(image->getGeomExtents(extents), eOk);
  EXPECT_TRUE(extents.maxPoint().isEqualTo(OdGePoint3d(11, 7, 0)));

  // Without the image the definition keeps its size, unloaded.
  def->setImage(nullptr);
  EXPECT_EQ(def->size(), OdGePoint2d(20, 10));
  EXPECT_FALSE(def->isLoaded());
}

// The model import moves what it appended by the model's global origin:
// images and OLE frames must go along, or they stay where the file's raw
// coordinates put them, far from the rest of the drawing.
TEST(RasterImageEntity, ImagesAndOleFramesMoveTurnAndScaleWithTheDrawing)
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
  OdDbDictionaryPtr named = db->getNamedObjectsDictionaryId().safeOpenObject(OdDb::kForWrite);
  OdDbRasterImageDefPtr def = OdDbRasterImageDef::createObject();
  const OdDbObjectId defId = named->setAt(L"pic", def.get());
  def->setImage(std::make_shared<OdGiRasterImageDesc>(20, 10, OdGiRasterImageDesc::kInch));
  OdDbRasterImagePtr image = OdDbRasterImage::createObject();
  space->appendOdDbEntity(image.get());
  image->setImageDefId(defId);
  ASSERT_TRUE(image->setOrientation(OdGePoint3d(1, 2, 0), OdGeVector3d(10, 0, 0), OdGeVector3d(0, 5, 0)));
  OdDbOle2FramePtr ole = OdDbOle2Frame::createObject();
  space->appendOdDbEntity(ole.get());
  OdDbOle2Frame::Rectangle r;
  r.upperLeft = OdGePoint3d(0, 2, 0);
  r.upperRight = OdGePoint3d(4, 2, 0);
  r.lowerLeft = OdGePoint3d(0, 0, 0);
  r.lowerRight = OdGePoint3d(4, 0, 0);
  ole->setPosition(r);

  // Twice as large, a quarter turn, then far off.
  const OdGeMatrix3d xform = OdGeMatrix3d::translation(OdGeVector3d(-1e6, 5e5, 0)) *
                             OdGeMatrix3d::rotation(OdPI / 2, OdGeVector3d::kZAxis) * OdGeMatrix3d::scaling(2.0);
  ASSERT_EQ(image->transformBy(xform), eOk);
  EXPECT_TRUE(image->origin().isEqualTo(OdGePoint3d(-1e6 - 4, 5e5 + 2, 0)));
  // A pixel vector is a direction, so it is scaled and turned but not moved: (0.5, 0) becomes (1,
  // 0) and then (0, 1). The number of pixels stays, and the image grows through these vectors
  // alone.
  EXPECT_TRUE(image->uVector().isEqualTo(OdGeVector3d(0, 1, 0)));
  EXPECT_TRUE(image->vVector().isEqualTo(OdGeVector3d(-1, 0, 0)));
  EXPECT_EQ(image->imageSize(), OdGePoint2d(20, 10));
  OdGeExtents3d extents;
  ASSERT_EQ(image->getGeomExtents(extents), eOk);
  // From the new origin the 20 pixels along u now run up by 20 and the 10 along v run left by 10,
  // so x spans -14..-4 and y spans 2..22 before the shift.
  EXPECT_TRUE(extents.minPoint().isEqualTo(OdGePoint3d(-1e6 - 14, 5e5 + 2, 0)));
  EXPECT_TRUE(extents.maxPoint().isEqualTo(OdGePoint3d(-1e6 - 4, 5e5 + 22, 0)));

  ASSERT_EQ(ole->transformBy(xform), eOk);
  const OdDbOle2Frame::Rectangle moved = ole->position();
  // The corners keep their roles through the turn and are not sorted anew: the old upper left (0,
  // 2) goes to (0, 4) and then (-4, 0), although it is no longer the upper left one on the plane.
  EXPECT_TRUE(moved.upperLeft.isEqualTo(OdGePoint3d(-1e6 - 4, 5e5, 0)));
  EXPECT_TRUE(moved.lowerRight.isEqualTo(OdGePoint3d(-1e6, 5e5 + 8, 0)));
  EXPECT_TRUE(ole->upperLeft().isEqualTo(moved.upperLeft));

  // A move that leaves no finite place changes nothing.
  OdGeMatrix3d broken = OdGeMatrix3d::translation(OdGeVector3d(std::nan(""), 0, 0));
  // The transform has to be refused before anything is stored. The origin and the corner are
  // compared with their earlier values to show that no half of the move was kept.
  EXPECT_NE(image->transformBy(broken), eOk);
  EXPECT_TRUE(image->origin().isEqualTo(OdGePoint3d(-1e6 - 4, 5e5 + 2, 0)));
  EXPECT_NE(ole->transformBy(broken), eOk);
  EXPECT_TRUE(ole->upperLeft().isEqualTo(moved.upperLeft));
}

TEST(RasterImageEntity, ClipBoundaryAndOptionsReadBack)
{
  OdDbRasterImagePtr image = OdDbRasterImage::createObject();
  EXPECT_TRUE(image->isSetDisplayOpt(OdDbRasterImage::kShow));
  image->setDisplayOpt(OdDbRasterImage::kClip, true);
  EXPECT_TRUE(image->isSetDisplayOpt(OdDbRasterImage::kClip));
  image->setDisplayOpt(OdDbRasterImage::kShow, false);
  EXPECT_FALSE(image->isSetDisplayOpt(OdDbRasterImage::kShow));
  // A level above 100 is refused with an error instead of being cut down to 100.
  EXPECT_EQ(image->setBrightness(101), eOutOfRange);
  EXPECT_EQ(image->setBrightness(70), eOk);
  EXPECT_EQ(image->brightness(), 70);
  EXPECT_EQ(image->setContrast(20), eOk);
  EXPECT_EQ(image->contrast(), 20);

  OdGePoint2dArray one;
  one.append(OdGePoint2d(1, 1));
  // One point encloses nothing, so the boundary is refused and the image stays unclipped.
  EXPECT_EQ(image->setClipBoundary(OdDbRasterImage::kPoly, one), eInvalidInput);
  EXPECT_FALSE(image->isClipped());
  OdGePoint2dArray points;
  for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(4, 0), OdGePoint2d(2, 3), OdGePoint2d(0, 0)})
    points.append(p);
  ASSERT_EQ(image->setClipBoundary(OdDbRasterImage::kPoly, points), eOk);
  // A second boundary replaces the first.
  points.removeLast();
  points.append(OdGePoint2d(-1, 2));
  points.append(OdGePoint2d(0, 0));
  ASSERT_EQ(image->setClipBoundary(OdDbRasterImage::kPoly, points), eOk);
  EXPECT_TRUE(image->isClipped());
  const OdGePoint2dArray back = image->clipBoundary();
  ASSERT_EQ(back.length(), points.length());
  for (unsigned i = 0; i < back.length(); ++i)
    EXPECT_TRUE(back[i].isEqualTo(points[i])) << i;
}

// A 2 x 1 picture of 24-bit pixels as a bitmap file.
void writeBitmap(const std::string& path)
{
  const unsigned char bytes[] = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                                 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0,
                                 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // info header
                                 0, 0, 255, 0, 255, 0, 0, 0};  // red, green, row padding
  FILE* f = std::fopen(path.c_str(), "wb");
  // A fatal assertion returns only from the function it stands in, and that function has to be
  // void; the calling test runs on from here.
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes, 1, sizeof bytes, f);
  std::fclose(f);
}

TEST(RasterImageDefinition, LoadLooksForTheFileNameOnlyWhereTheHostSearches)
{
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  const fs::path folder = fs::temp_directory_path() / ("vt_raster_def_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  writeBitmap((folder / "pic.bmp").string());
  // The working folder belongs to the whole process, so it is noted here and put back as soon as
  // the one load that needs the change is done.
  const fs::path before = fs::current_path();

  OdDbHostAppServices services;
  OdDbDatabasePtr db = services.createDatabase();
  OdDbDictionaryPtr named = db->getNamedObjectsDictionaryId().safeOpenObject(OdDb::kForWrite);
  OdDbRasterImageDefPtr def = OdDbRasterImageDef::createObject();
  named->setAt(L"pic", def.get());
  // The file exists where the drawing's path says, but that folder is not
  // one the host searches: it is not read.
  def->setSourceFileName(OdString((folder / "pic.bmp").string().c_str()));
  EXPECT_EQ(def->load(), eFileNotFound);
  EXPECT_EQ(def->image(), nullptr);
  // The path ends in a separator, so no file name is left to look for, and the answer is the same
  // as for a file that is not there.
  def->setSourceFileName(L"C:\\elsewhere\\..\\");
  EXPECT_EQ(def->load(), eFileNotFound);

  // Searched (the working folder): found by its name whatever folders the
  // drawing gives.
  fs::current_path(folder);
  def->setSourceFileName(L"D:\\maps\\pic.bmp");
  // The result is kept and checked only after the working folder is restored; a failed assertion
  // would otherwise return with the process still in the temporary folder.
  const OdResult loaded = def->load();
  fs::current_path(before);
  ASSERT_EQ(loaded, eOk);
  ASSERT_NE(def->image(), nullptr);
  EXPECT_EQ(def->size(), OdGePoint2d(2, 1));
  EXPECT_TRUE(def->isLoaded());
  EXPECT_EQ(def->image()->pixelAt(0, 0), 0xFF0000u);
  fs::remove_all(folder);
}

// Builds attachments, with or without a frame, converts them into the fixture's owner block and
// looks up the definitions this leaves in the drawing.
class RasterImport : public sharedcellstest::SharedCellFixture
{
protected:
  // An attachment of the file, 200 x 100 units with pixels of 2 x 2.
  OdSmartPtr<OdDgRasterAttachmentHeader> attachment(const OdString& path)
  {
    OdSmartPtr<OdDgRasterAttachmentHeader> a = add(OdSmartPtr<OdDgRasterAttachmentHeader>(
        OdDgRasterAttachmentHeader::createObject()));
    a->setAlternateFileName(path);
    a->setExtent(OdGePoint2d(200, 100));
    // With u and v of length 2 the extent of 200 x 100 comes to 100 x 50 pixels, the size that the
    // tests below count on.
    a->setOrientation(OdGePoint3d(10, 20, 0), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0));
    return a;
  }
  OdSmartPtr<OdDgRasterFrame> frameOf(OdDgRasterAttachmentHeader* a)
  {
    OdSmartPtr<OdDgRasterFrame> f = add(OdSmartPtr<OdDgRasterFrame>(OdDgRasterFrame::createObject()));
    // The attachment knows its frame by this id alone. Without the call it has no frame, and the
    // image is placed with the default brightness, contrast and visibility.
    a->setRasterFrameId(f->elementId());
    return f;
  }
  // Goes straight to convertElement without asking canImportElement first, so an attachment that a
  // view switches off can still be converted and its image examined.
  void convert(OdDgRasterAttachmentHeader* a) { rasterAttachmentImporter()->convertElement(a, owner.get()); }
  OdDbDictionaryPtr imageDictionary()
  {
    OdDbDictionaryPtr named = drawing->getNamedObjectsDictionaryId().safeOpenObject();
    // The result is null as long as no image definition has been stored, which lets a test tell
    // that nothing was added.
    return named->getAt(L"ACAD_IMAGE_DICT", OdDb::kForRead);
  }
};

// Attachments of the same file do not share a definition: each gets its own under the next free
// key, while all three keep the same source path.
TEST_F(RasterImport, AttachmentsOfOneFileGetCountedKeysAndKeepTheirPath)
{
  for (int i = 0; i < 3; ++i)
    convert(attachment(L"FILE://C:\\maps\\site.tif").get());
  OdDbDictionaryPtr images = imageDictionary();
  ASSERT_FALSE(images.isNull());
  for (const wchar_t* key : {L"site", L"site_0", L"site_1"})
  {
    OdDbRasterImageDefPtr def = OdDbRasterImageDef::cast(images->getAt(key, OdDb::kForRead).get());
    ASSERT_FALSE(def.isNull()) << OdAnsiString(OdString(key)).c_str();
    EXPECT_EQ(def->sourceFileName(), OdString(L"C:\\maps\\site.tif"));
  }
  const auto placed = entitiesOf<OdDbRasterImage>();
  ASSERT_EQ(placed.size(), 3u);
  std::set<OdDbObjectId> defs;
  for (const OdDbRasterImagePtr& image : placed)
    defs.insert(image->imageDefId());
  // The ids went into a set, so two images pointing at one definition would make it smaller than
  // three.
  EXPECT_EQ(defs.size(), 3u);
}

TEST_F(RasterImport, MissingImageIsPlacedByItsExtentWithoutFrameSettings)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = attachment(L"FILE://C:\\maps\\nowhere.tif");
  // Origin, vectors and extent are read back from the element, so the comparisons follow the
  // values it really holds; the fixed 100 x 50 then makes sure that these are the expected ones.
  OdGePoint3d origin;
  OdGeVector3d u, v;
  a->getOrientation(origin, u, v);
  const OdGePoint2d extent = a->getExtent();
  EXPECT_TRUE(rasterAttachmentImporter()->canImportElement(a.get()));
  convert(a.get());
  const auto placed = entitiesOf<OdDbRasterImage>();
  ASSERT_EQ(placed.size(), 1u);
  const OdDbRasterImage* image = placed[0].get();
  const OdGePoint2d size = image->imageSize();
  EXPECT_EQ(size, OdGePoint2d(std::round(extent.x / u.length()), std::round(extent.y / v.length())));
  EXPECT_EQ(size, OdGePoint2d(100, 50));
  EXPECT_TRUE(image->origin().isEqualTo(origin));
  EXPECT_TRUE(image->uVector().isEqualTo(u));
  EXPECT_TRUE(image->vVector().isEqualTo(v));
  EXPECT_TRUE(image->isSetDisplayOpt(OdDbRasterImage::kShow));
  EXPECT_TRUE(image->isSetDisplayOpt(OdDbRasterImage::kShowUnAligned));
  EXPECT_FALSE(image->isSetDisplayOpt(OdDbRasterImage::kClip));
  EXPECT_FALSE(image->isSetDisplayOpt(OdDbRasterImage::kTransparent));
  // With no frame to ask, both levels are in the middle, the same 50 that rasterImageLevel gives
  // for 0.
  EXPECT_EQ(image->brightness(), 50);
  EXPECT_EQ(image->contrast(), 50);
  EXPECT_EQ(image->visibility(), OdDb::kVisible);
  // The placeholder is gone again: the definition keeps the path only.
  OdDbRasterImageDefPtr def = image->imageDefId().safeOpenObject();
  EXPECT_EQ(def->image(), nullptr);
  EXPECT_FALSE(def->isLoaded());
  EXPECT_EQ(def->sourceFileName(), OdString(L"C:\\maps\\nowhere.tif"));
}

TEST_F(RasterImport, FrameGivesBrightnessContrastAndViewVisibility)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = attachment(L"plan.png");
  OdSmartPtr<OdDgRasterFrame> f = frameOf(a.get());
  ASSERT_EQ(a->getRasterFrameId(), f->elementId());
  // Level B ends up as the brightness and level A as the contrast. The two get opposite extremes,
  // so mixing them up would show at once.
  ASSERT_EQ(f->setLevelB(127), eOk);
  ASSERT_EQ(f->setLevelA(-128), eOk);
  // Only view 3 is switched off in the frame, and the view made current below has the same index,
  // so it is this switch that hides the image. The image is still created, just not visible.
  ASSERT_EQ(f->setViewDisplay(3, false), eOk);
  OdDgViewPtr view = OdDgView::createObject();
  view->setIndex(3);
  setCurrentView(view.get());
  convert(a.get());
  const auto placed = entitiesOf<OdDbRasterImage>();
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0]->brightness(), 100);
  // Contrast is the byte / 127 throughout: -128 falls just below -1.
  EXPECT_EQ(placed[0]->contrast(), OdInt8(std::trunc((-128 / 127.0 + 1) * 50)));
  EXPECT_EQ(placed[0]->visibility(), OdDb::kInvisible);
  // The current view is import state that outlasts this local pointer, so it is cleared again
  // before the test ends.
  setCurrentView(nullptr);
}

// The frame's own flag and its view switch are set against each other both ways, to show that the
// flag counts only while no import view is set.
TEST_F(RasterImport, ImportViewSwitchOfTheFrameDecidesAlone)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = attachment(L"plan.png");
  OdSmartPtr<OdDgRasterFrame> f = frameOf(a.get());
  OdDgnImportPE* importer = rasterAttachmentImporter();
  // Without an import view the frame's own filter holds.
  f->setInvisibleFlag(true, false);
  EXPECT_FALSE(importer->canImportElement(a.get()));
  OdDgViewPtr view = OdDgView::createObject();
  view->setIndex(2);
  setCurrentView(view.get());
  // The frame is still flagged invisible here, yet its switch for view 2 is on, and that is enough
  // for the attachment to be imported.
  ASSERT_EQ(f->setViewDisplay(2, true), eOk);
  EXPECT_TRUE(importer->canImportElement(a.get()));
  // Now the other way round: the frame itself is visible, but its switch for the import view is
  // off, so the attachment is refused.
  f->setInvisibleFlag(false, false);
  ASSERT_EQ(f->setViewDisplay(2, false), eOk);
  EXPECT_FALSE(importer->canImportElement(a.get()));
  // Invisible elements imported: everything passes.
  setImportInvisibleElements(true);
  // The switch for view 2 is still off at this point, so it can only be the setting for invisible
  // elements that lets the attachment through.
  EXPECT_TRUE(importer->canImportElement(a.get()));
  // Both settings are put back, since they belong to the import state and not to this test's own
  // objects.
  setImportInvisibleElements(false);
  setCurrentView(nullptr);
}

TEST_F(RasterImport, ClipBoundaryAppliesOnlyWithTheSwitchOn)
{
  OdGePoint2dArray boundary;
  for (const OdGePoint2d& p : square(10, 5, 30, 20))
    boundary.append(p);
  struct Case
  {
    bool clipOn;
    bool withBoundary;
  } cases[] = {{true, true}, {false, true}, {true, false}};
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgRasterAttachmentHeader> a = attachment(L"plan.png");
    a->setClipOn(c.clipOn);
    if (c.withBoundary)
      a->addClipBoundary(boundary);
    ASSERT_EQ(a->getClippingFlag(), c.clipOn);
    // Images from earlier rounds stay in the block, so the test looks for one more than before and
    // takes the last as the new one.
    const std::size_t before = entitiesOf<OdDbRasterImage>().size();
    convert(a.get());
    const auto placed = entitiesOf<OdDbRasterImage>();
    ASSERT_EQ(placed.size(), before + 1);
    const OdDbRasterImage* image = placed.back().get();
    // The switch and a boundary are both needed. With either one missing the image must have no
    // clip and the clip option must stay off, so that it does not announce a boundary it lacks.
    const bool clipped = c.clipOn && c.withBoundary;
    EXPECT_EQ(image->isClipped(), clipped);
    EXPECT_EQ(image->isSetDisplayOpt(OdDbRasterImage::kClip), clipped);
    if (clipped)
    {
      std::vector<OdGePoint2d> points;
      const OdGePoint2dArray stored = image->clipBoundary();
      for (unsigned i = 0; i < stored.length(); ++i)
        points.push_back(stored[i]);
      // The boundary is given in pixels from the lower left, so the stored contour has to match
      // what rasterClipPolygon makes of it for the 100 x 50 image, flipped and shifted by half a
      // pixel.
      const std::vector<OdGePoint2d> expected = rasterClipPolygon(100, 50, {square(10, 5, 30, 20)});
      EXPECT_EQ(corners(points), corners(expected));
      EXPECT_EQ(points.size(), 5u);
    }
  }
}

// The frame serves only as settings for its attachment. Converting it by itself must leave no
// entity, and not even an empty image dictionary.
TEST_F(RasterImport, FrameAddsNothing)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = attachment(L"plan.png");
  OdSmartPtr<OdDgRasterFrame> f = frameOf(a.get());
  rasterFrameImporter()->convertElement(f.get(), owner.get());
  EXPECT_TRUE(entities().empty());
  EXPECT_TRUE(imageDictionary().isNull());
}
} // namespace
