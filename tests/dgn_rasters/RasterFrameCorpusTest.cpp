// The raster frames of the test drawings: read, written and read again
// they keep every byte and X-attribute, and each finds its attachment,
// which names it back.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "OdMemoryStream.h"
#include "elements/DgOwnRecordElements.h"
#include "references/DgRasterComponentElements.h"
#include "storage/Dgn8FileController.h"

namespace
{
const char* const kFrameFiles[] = {"RasterOverrides.dgn", "rasteroverrides_empty.dgn", "FindMultiLinesByScanCriteria.dgn"};

struct StoredFrame
{
  OdDgByteArray record;
  OdDgByteArray xattributes;
};

std::map<OdUInt64, StoredFrame> framesOf(OdDgDatabase& db)
{
  std::map<OdUInt64, StoredFrame> out;
  for (const OdDgModelPtr& m : db.models())
    for (const OdDgElementId& id : m->graphicElementIds())
    {
      OdDgElementPtr e = id.openObject();
      if (!e.isNull() && e->getElementType() == 94)
        out[id.getHandle()] = StoredFrame{e->recordBytes(), e->xAttributeSet()};
    }
  return out;
}

std::string folder() { return std::string(VT_TESTDATA) + "/dgn/v8/mspython/"; }

bool present(const std::string& path)
{
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f)
    return false;
  std::fclose(f);
  return true;
}
} // namespace

class RasterFrameCorpus : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();

  OdDgDatabasePtr open(const char* name)
  {
    const std::string path = folder() + name;
    if (!present(path))
      return OdDgDatabasePtr();
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path.c_str()));
    return db;
  }
};

TEST_F(RasterFrameCorpus, SevenFramesComeBackByteForByte)
{
  std::size_t frames = 0, files = 0;
  for (const char* name : kFrameFiles)
  {
    SCOPED_TRACE(name);
    OdDgDatabasePtr db = open(name);
    if (db.isNull())
      continue;
    ++files;
    const std::map<OdUInt64, StoredFrame> before = framesOf(*db);
    // Asking the frames for everything they hold changes none of it.
    for (const auto& kv : before)
    {
      OdDgElementPtr e = db->getElementId(kv.first).openObject();
      OdDgRasterFrame* f = dynamic_cast<OdDgRasterFrame*>(e.get());
      ASSERT_NE(f, nullptr);
      f->getFileName();
      f->getPdfLayerOverrides();
      f->newClipBoundaryIterator();
      f->collectClipLoops(true, OdGePoint2d(), 1.0, 1.0, 1.0);
      f->getRasterReferenceId();
    }
    OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
    db->writeFile(stream.get());
    stream->seek(0, OdDb::kSeekFromStart);
    OdDgDatabasePtr again = services->createDatabase();
    again->readFile(stream.get());
    const std::map<OdUInt64, StoredFrame> after = framesOf(*again);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& kv : before)
    {
      SCOPED_TRACE(kv.first);
      ASSERT_EQ(after.count(kv.first), 1u);
      EXPECT_EQ(after.at(kv.first).record, kv.second.record);
      EXPECT_EQ(after.at(kv.first).xattributes, kv.second.xattributes);
      EXPECT_EQ(kv.second.record.size(), 108u + 920u);
    }
    frames += before.size();
  }
  if (files == 0)
    GTEST_SKIP() << "no raster test drawings below " << VT_TESTDATA;
  if (files == 3)
    EXPECT_EQ(frames, 7u);
}

TEST_F(RasterFrameCorpus, SettingEachValueItHoldsKeepsEveryByte)
{
  OdDgDatabasePtr db = open("RasterOverrides.dgn");
  if (db.isNull())
    GTEST_SKIP() << "RasterOverrides.dgn is not there";
  for (const auto& kv : framesOf(*db))
  {
    OdDgElementPtr e = db->getElementId(kv.first).openObject();
    OdDgRasterFrame* f = dynamic_cast<OdDgRasterFrame*>(e.get());
    ASSERT_NE(f, nullptr);
    // Setting a value back must not reach the attachment: the frame's own
    // bytes are what is compared.
    f->setAttachmentSyncEnabled(false);
    f->setTransformation(f->getTransformation());
    f->setExtent(f->getExtent());
    f->setScanResolution(f->getScanResolution());
    f->setImageKind(f->getImageKind());
    f->setTransparentRgb(f->getTransparentRgb());
    f->setTransparentRgbLevel(f->getTransparentRgbLevel());
    for (int n = 1; n <= 4; ++n)
      f->setColorValue(n, f->getColorValue(n));
    f->setOptions(0, f->getOptions(0));
    f->setOptions(1, f->getOptions(1));
    f->setFileName(f->getFileName());
    f->setAlternateFileName(f->getAlternateFileName());
    f->setKey4Text(f->getKey4Text());
    f->setKey2Text(f->getKey2Text());
    f->setAttachmentSyncEnabled(true);
    EXPECT_EQ(e->recordBytes(), kv.second.record);
    EXPECT_EQ(e->xAttributeSet(), kv.second.xattributes);
  }
}

TEST_F(RasterFrameCorpus, EachFrameAndItsAttachmentFindEachOther)
{
  std::size_t files = 0;
  for (const char* name : kFrameFiles)
  {
    SCOPED_TRACE(name);
    OdDgDatabasePtr db = open(name);
    if (db.isNull())
      continue;
    ++files;
    for (const auto& kv : framesOf(*db))
    {
      const OdDgElementId frameId = db->getElementId(kv.first);
      OdDgElementPtr e = frameId.openObject();
      const OdDgRasterFrame* f = dynamic_cast<const OdDgRasterFrame*>(e.get());
      ASSERT_NE(f, nullptr);
      const OdDgElementId attachmentId = f->getRasterReferenceId();
      ASSERT_FALSE(attachmentId.isNull());
      OdDgElementPtr a = attachmentId.openObject();
      const OdDgRasterAttachmentHeader* raster = dynamic_cast<const OdDgRasterAttachmentHeader*>(a.get());
      ASSERT_NE(raster, nullptr);
      EXPECT_EQ(raster->getRasterFrameId(), frameId);
      EXPECT_TRUE(f->isLinkMutual());
      // The frame's texts mirror the attachment's.
      EXPECT_EQ(f->getFileName(), raster->getFileName());
      // Frames read from a file hold their colours.
      for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(f->hasColor(n));
    }
  }
  if (files == 0)
    GTEST_SKIP() << "no raster test drawings below " << VT_TESTDATA;
}

TEST_F(RasterFrameCorpus, RasterOverridesFramesHoldTheirImageNameAndTrueColourLayout)
{
  OdDgDatabasePtr db = open("RasterOverrides.dgn");
  if (db.isNull())
    GTEST_SKIP() << "RasterOverrides.dgn is not there";
  const std::map<OdUInt64, StoredFrame> frames = framesOf(*db);
  EXPECT_EQ(frames.size(), 3u);
  for (const auto& kv : frames)
  {
    OdDgElementPtr e = db->getElementId(kv.first).openObject();
    const OdDgRasterFrame* f = dynamic_cast<const OdDgRasterFrame*>(e.get());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getFileName(), OdString(L"raster.jpg"));
    EXPECT_EQ(f->getImageKind(), 1);
    // Kind 1 keeps its RGB level in the fifth byte of the kind data.
    EXPECT_EQ(f->getTransparentRgbLevel(), f->getKindData()[4]);
    const OdGePoint2d extent = f->getExtent();
    EXPECT_GT(extent.x, 0.0);
    EXPECT_GT(extent.y, 0.0);
  }
}

// Without its image (the picture files are not in the test data) a frame
// measures its attachment's placement: the origin and the extent along the
// directions of the two pixel vectors. In two drawings that box is the
// stored range rounded outward to whole units. The frame of the third holds
// an origin near (4.5e9, 5.0e10) and an extent of 4.19e9 by 4.19e9 in its
// own record and in its attachment's, while its stored range (57213 by
// 38706 units near (83043, 451031), among the drawing's other elements)
// has another shape: no scale of the placement gives it, so there the
// frame can only be held to its placement.
TEST_F(RasterFrameCorpus, FramesMeasureTheirAttachmentsPlacement)
{
  struct Case
  {
    const char* file;
    bool placementGivesRange;
  };
  static const Case kCases[] = {
      {"RasterOverrides.dgn", true}, {"rasteroverrides_empty.dgn", true}, {"FindMultiLinesByScanCriteria.dgn", false}};
  std::size_t frames = 0, ranged = 0;
  for (const Case& c : kCases)
  {
    SCOPED_TRACE(c.file);
    const std::string path = folder() + c.file;
    if (!present(path))
      continue;
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path.c_str()), true);
    // The stored ranges are read before any element loads.
    std::vector<std::pair<OdDgElementId, OdGeExtents3d>> stored;
    db->forEachStub([&](OdDgElementStub& stub) {
      if (!stub.hasFlag(OdDgStubFlags::kRestorePending))
        return;
      const OdDgElementId id(&stub);
      OdGeExtents3d range;
      if (odDgGetUnloadedElementExtents(id, range) == eOk)
        stored.emplace_back(id, range);
    });
    for (const auto& kv : stored)
    {
      OdDgElementPtr e = kv.first.openObject();
      if (e.isNull() || e->getElementType() != 94)
        continue;
      ++frames;
      SCOPED_TRACE(kv.first.getHandle());
      const OdDgRasterFrame* f = dynamic_cast<const OdDgRasterFrame*>(e.get());
      ASSERT_NE(f, nullptr);
      OdDgElementPtr a = f->getRasterReferenceId().openObject();
      const OdDgRasterAttachmentHeader* raster = dynamic_cast<const OdDgRasterAttachmentHeader*>(a.get());
      ASSERT_NE(raster, nullptr);
      ASSERT_EQ(raster->getImage(), nullptr) << "the test expects the picture file to be absent";
      OdGePoint3d o;
      OdGeVector3d u, v;
      raster->getOrientation(o, u, v);
      const OdGePoint2d extent = raster->getExtent();
      const OdGeVector3d du = u.normal() * extent.x, dv = v.normal() * extent.y;
      OdGeExtents3d placement;
      for (const OdGePoint3d& p : {o, o + du, o + dv, o + du + dv})
        placement.addPoint(p);
      OdGeExtents3d measured;
      ASSERT_EQ(e->getGeomExtents(measured), eOk);
      const double tol = 1e-9 * (1.0 + (placement.maxPoint() - placement.minPoint()).length());
      for (int k = 0; k < 3; ++k)
      {
        EXPECT_NEAR(measured.minPoint()[k], placement.minPoint()[k], tol) << k;
        EXPECT_NEAR(measured.maxPoint()[k], placement.maxPoint()[k], tol) << k;
      }
      if (!c.placementGivesRange)
        continue;
      ++ranged;
      // The stored range is the measured box rounded outward to whole units.
      for (int k = 0; k < 3; ++k)
      {
        EXPECT_LE(kv.second.minPoint()[k], measured.minPoint()[k]) << k;
        EXPECT_GT(kv.second.minPoint()[k], measured.minPoint()[k] - 1.0) << k;
        EXPECT_GE(kv.second.maxPoint()[k], measured.maxPoint()[k]) << k;
        EXPECT_LT(kv.second.maxPoint()[k], measured.maxPoint()[k] + 1.0) << k;
      }
    }
  }
  if (frames == 0)
    GTEST_SKIP() << "no raster test drawings below " << VT_TESTDATA;
  if (frames == 7)
    EXPECT_EQ(ranged, 6u);
}
