// The raster frames of the test drawings: read, written and read again
// they keep every byte and X-attribute, and each finds its attachment,
// which names it back.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "OdMemoryStream.h"
#include "elements/DgOwnRecordElements.h"
#include "references/DgRasterComponentElements.h"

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
