// The raster attachments of the test drawings and their frames: the names
// they hold, copies without frame, erasing the pair, and the drawing of a
// copy of the drawing with and without the image beside it.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/DgViewportDraw.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "elements/DgOwnRecordElements.h"
#include "references/DgRasterComponentElements.h"

namespace fs = std::filesystem;

namespace
{
// Reads copies of real drawings in a scratch folder and checks the link between each raster
// attachment and its frame. `pairsOf` walks the models for frames and takes each attachment's id
// from its frame; the tests then open both sides by id to compare names, clone, erase or draw
// them. `Counter` stands in for the viewport and keeps the images it is handed. An image is found
// only if it lies in the folder beside the copy, so the drawing test controls that by when it
// writes the file. Drawings that are absent are passed over.
const char* const kFiles[] = {"RasterOverrides.dgn", "rasteroverrides_empty.dgn", "FindMultiLinesByScanCriteria.dgn"};

// Counts what a viewport drawing is given.
class Counter : public dgntest::ViewportDraw
{
public:
  // Only the placement is kept, the corner and the two edge vectors. The picture itself is not
  // looked at.
  struct Image
  {
    OdGePoint3d origin;
    OdGeVector3d u, v;
  };
  std::vector<Image> images;
  void image(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v, const OdGiRasterImage*,
             const OdGePoint2d*, OdUInt32) override
  {
    images.push_back(Image{origin, u, v});
  }
};

// A failed assertion in here ends only this helper. The calling test goes on with the failure
// recorded.
void writeJpeg(const fs::path& path, int w, int h)
{
  FIBITMAP* b = FreeImage_Allocate(w, h, 24, 0, 0, 0);
  ASSERT_NE(b, nullptr);
  const bool saved = FreeImage_Save(FIF_JPEG, b, path.string().c_str(), 0);
  // Freed before the result is checked, because the assertion may return.
  FreeImage_Unload(b);
  ASSERT_TRUE(saved);
}

// Ids and not open elements, so a test decides when each side is opened and for what.
struct Pair
{
  OdDgElementId attachment, frame;
};
} // namespace

class RasterCorpusDraw : public ::testing::Test
{
protected:
  // Declared before the services and therefore destroyed after them.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  fs::path folder;

  void SetUp() override
  {
    // The process id keeps test programs that run at the same time out of each other's folder.
    folder = fs::temp_directory_path() / ("vt_raster_corpus_draw_" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override
  {
    std::error_code ec;
    // With an error code the removal does not throw, so a file that cannot be deleted does not
    // fail the test.
    fs::remove_all(folder, ec);
  }
  static fs::path source(const char* name) { return fs::path(VT_TESTDATA) / "dgn/v8/mspython" / name; }
  // A copy of the drawing in the test's folder, read.
  OdDgDatabasePtr openCopy(const char* name)
  {
    // A null database tells the caller that the drawing is not there, and it moves on or skips.
    if (!fs::exists(source(name)))
      return OdDgDatabasePtr();
    // Overwriting is needed because one test opens the same drawing twice in the same folder.
    fs::copy_file(source(name), folder / name, fs::copy_options::overwrite_existing);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString((folder / name).string().c_str()));
    return db;
  }
  static std::vector<Pair> pairsOf(OdDgDatabase& db)
  {
    std::vector<Pair> out;
    for (const OdDgModelPtr& m : db.models())
      for (const OdDgElementId& id : m->graphicElementIds())
      {
        OdDgElementPtr e = id.openObject();
        // Gives null for every element that is not a frame. The pairs come in the order of the
        // models and of the elements in them.
        const OdDgRasterFrame* f = dynamic_cast<const OdDgRasterFrame*>(e.get());
        if (f)
          out.push_back(Pair{f->getRasterReferenceId(), id});
      }
    return out;
  }
};

TEST_F(RasterCorpusDraw, NamesAndBothLinkDirections)
{
  // The handles of the attachments each drawing holds. Sets are compared, so the order in which
  // the frames are met does not matter.
  const std::map<std::string, std::set<OdUInt64>> expected = {
      {"RasterOverrides.dgn", {0x264, 0x24F, 0x245}},
      {"rasteroverrides_empty.dgn", {0x264, 0x24F, 0x245}},
      {"FindMultiLinesByScanCriteria.dgn", {0x26E}}};
  std::size_t files = 0;
  for (const char* name : kFiles)
  {
    SCOPED_TRACE(name);
    OdDgDatabasePtr db = openCopy(name);
    if (db.isNull())
      continue;
    ++files;
    std::set<OdUInt64> attachments;
    std::set<OdString> key2;
    for (const Pair& p : pairsOf(*db))
    {
      ASSERT_FALSE(p.attachment.isNull());
      attachments.insert(p.attachment.getHandle());
      OdDgElementPtr e = p.attachment.openObject();
      const OdDgRasterAttachmentHeader* a = dynamic_cast<const OdDgRasterAttachmentHeader*>(e.get());
      ASSERT_NE(a, nullptr);
      // The way back: the attachment has to name the very frame that led to it.
      EXPECT_EQ(a->getRasterFrameId(), p.frame);
      EXPECT_TRUE(a->getKey4Text().isEmpty());
      key2.insert(a->getKey2Text());
      // Made a string so that the contents are compared and not the addresses of two literals.
      if (std::string(name) != "FindMultiLinesByScanCriteria.dgn")
      {
        EXPECT_EQ(a->getFileName(), OdString("raster.jpg"));
        EXPECT_EQ(a->getAlternateFileName(), OdString("file://D:\\dataset\\override\\raster.jpg"));
      }
      else
      {
        EXPECT_EQ(a->getFileName(), OdString("wmts2025421.xwmts"));
      }
    }
    EXPECT_EQ(attachments, expected.at(name));
    if (std::string(name) != "FindMultiLinesByScanCriteria.dgn")
    {
      EXPECT_EQ(key2, (std::set<OdString>{OdString("self_ref"), OdString("raster_ref1"), OdString("raster_ref_2")}));
    }
  }
  // Skipped only if no drawing was found. One that is present is enough for the test to count.
  if (files == 0)
    GTEST_SKIP() << "no raster test drawings below " << VT_TESTDATA;
}

TEST_F(RasterCorpusDraw, WithoutTheImageNothingIsDrawnAndWithItOneImagePerFrame)
{
  std::size_t files = 0;
  // The first round runs while the folder holds no image. The second loop writes one, so the two
  // must not be exchanged.
  for (const char* name : {"RasterOverrides.dgn", "rasteroverrides_empty.dgn"})
  {
    SCOPED_TRACE(name);
    OdDgDatabasePtr db = openCopy(name);
    if (db.isNull())
      continue;
    ++files;
    const std::vector<Pair> pairs = pairsOf(*db);
    ASSERT_EQ(pairs.size(), 3u);
    for (const Pair& p : pairs)
    {
      Counter draw;
      // A missing image is no error: both sides draw without throwing and hand over nothing.
      EXPECT_NO_THROW(p.frame.openObject()->viewportDraw(&draw));
      EXPECT_NO_THROW(p.attachment.openObject()->viewportDraw(&draw));
      EXPECT_TRUE(draw.images.empty());
    }
  }
  for (const char* name : {"RasterOverrides.dgn", "rasteroverrides_empty.dgn"})
  {
    SCOPED_TRACE(name);
    if (!fs::exists(source(name)))
      continue;
    // Written before the drawing is opened and drawn, under the file name its attachments hold.
    writeJpeg(folder / "raster.jpg", 16, 8);
    OdDgDatabasePtr db = openCopy(name);
    std::size_t frameImages = 0;
    for (const Pair& p : pairsOf(*db))
    {
      Counter attachmentDraw;
      p.attachment.openObject()->viewportDraw(&attachmentDraw);
      EXPECT_TRUE(attachmentDraw.images.empty()) << "the frame draws the image";
      OdDgElementPtr e = p.frame.openObject();
      const OdDgRasterFrame* f = dynamic_cast<const OdDgRasterFrame*>(e.get());
      Counter frameDraw;
      f->viewportDraw(&frameDraw);
      // Stops the test unless there is exactly one image, since the lines below read the first.
      ASSERT_EQ(frameDraw.images.size(), 1u);
      ++frameImages;
      OdGePoint3d origin;
      OdGeVector3d u, v, n;
      // The frame's own transformation supplies the expected corner and edges.
      f->getTransformation().getCoordSystem(origin, u, v, n);
      EXPECT_TRUE(frameDraw.images[0].origin.isEqualTo(origin));
      // For a frame that ignores its rotation only the corner is compared.
      if (!f->getIgnoreRotation())
      {
        EXPECT_TRUE(frameDraw.images[0].u.isEqualTo(u));
        EXPECT_TRUE(frameDraw.images[0].v.isEqualTo(v));
      }
    }
    EXPECT_EQ(frameImages, 3u);
    fs::remove(folder / "raster.jpg");
  }
  if (files == 0)
    GTEST_SKIP() << "no raster test drawings below " << VT_TESTDATA;
}

TEST_F(RasterCorpusDraw, ACloneHasNoFrameAndErasingOneOfThePairErasesBoth)
{
  OdDgDatabasePtr db = openCopy("RasterOverrides.dgn");
  if (db.isNull())
    GTEST_SKIP() << "RasterOverrides.dgn is not there";
  // Each step below uses a pair of its own, because erasing leaves the first one changed.
  const std::vector<Pair> pairs = pairsOf(*db);
  ASSERT_EQ(pairs.size(), 3u);
  // Copies: the attachment's keeps its components and has no frame; the
  // frame's knows the same attachment.
  {
    OdDgElementPtr e = pairs[0].attachment.openObject();
    const OdDgRasterAttachmentHeader* a = dynamic_cast<const OdDgRasterAttachmentHeader*>(e.get());
    ASSERT_NE(a, nullptr);
    OdDgElementPtr copy = a->clone();
    const OdDgRasterAttachmentHeader* c = dynamic_cast<const OdDgRasterAttachmentHeader*>(copy.get());
    ASSERT_NE(c, nullptr);
    // The frame still belongs to the original, so the copy must not name it.
    EXPECT_TRUE(c->getRasterFrameId().isNull());
    EXPECT_EQ(c->getFileName(), a->getFileName());
    EXPECT_TRUE(c->getExtent().isEqualTo(a->getExtent()));
    EXPECT_EQ(c->getDisplayPlane(), a->getDisplayPlane());
    EXPECT_FALSE(c->isFrameWanted());
    OdDgElementPtr fe = pairs[0].frame.openObject();
    OdDgElementPtr frameCopy = dynamic_cast<const OdDgRasterFrame*>(fe.get())->clone();
    EXPECT_EQ(dynamic_cast<const OdDgRasterFrame*>(frameCopy.get())->getCachedRasterReferenceId(),
              pairs[0].attachment);
  }
  // Erasing the attachment erases its frame; unerasing it leaves the frame.
  {
    // The pointer is kept across both calls, so the erased element can be brought back through the
    // same object.
    OdDgElementPtr a = db->openForWrite(pairs[0].attachment);
    ASSERT_EQ(a->erase(true), eOk);
    EXPECT_TRUE(pairs[0].attachment.isErased());
    EXPECT_TRUE(pairs[0].frame.isErased());
    ASSERT_EQ(a->erase(false), eOk);
    EXPECT_FALSE(pairs[0].attachment.isErased());
    // The two directions differ. Unerasing from the attachment's side leaves the frame erased,
    // while from the frame's side both return.
    EXPECT_TRUE(pairs[0].frame.isErased());
  }
  // Erasing a frame erases its attachment, unerasing it unerases it.
  {
    OdDgElementPtr f = db->openForWrite(pairs[1].frame);
    ASSERT_EQ(f->erase(true), eOk);
    EXPECT_TRUE(pairs[1].frame.isErased());
    EXPECT_TRUE(pairs[1].attachment.isErased());
    ASSERT_EQ(f->erase(false), eOk);
    EXPECT_FALSE(pairs[1].frame.isErased());
    EXPECT_FALSE(pairs[1].attachment.isErased());
  }
  // The third pair is untouched.
  EXPECT_FALSE(pairs[2].frame.isErased());
  EXPECT_FALSE(pairs[2].attachment.isErased());
}
