// The raster attachments of the V8 test drawings and their components:
// what they read as, and their records written back byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "OdError.h"
#include "elements/DgElement.h"
#include "references/DgRasterComponentElements.h"

namespace
{
// Opens drawings through the library's own reader and takes their elements back out by handle, so
// that a written copy can be matched with its source record by record.
class RasterAttachmentFiles : public DgnV8FilesFixture
{
protected:
  // Every record of element type 90 or 91 of the drawing, by handle.
  static std::map<OdUInt64, OdDgByteArray> rasterRecords(OdDgDatabase* db)
  {
    // Keyed by handle, so two readings of a drawing can be compared without relying on the order
    // in which their stubs are visited.
    std::map<OdUInt64, OdDgByteArray> out;
    db->forEachStub([&](OdDgElementStub& stub) {
      // Opening may give null; such a stub is passed over and so is missing from the counts made
      // from the map.
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (!e.isNull() && (e->getElementType() == 90 || e->getElementType() == 91))
        out[stub.handle] = e->recordBytes();
    });
    return out;
  }

  // Errors of the reader are not caught here: a caller that walks over many drawings has to catch
  // OdError itself, as the first test does.
  OdDgDatabasePtr read(const std::string& path)
  {
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path.c_str()));
    return db;
  }

  static std::string corpus(const char* name) { return std::string(VT_TESTDATA) + "/dgn/v8/mspython/" + name; }
};

// The type stands in bytes 4 and 5 of the record, low byte first: 0x5A, 0x00 gives 90 and 0x5B,
// 0x00 gives 91. A record shorter than six bytes has no such field and gives -1, which is no
// element type.
int elementType(const OdDgByteArray& record)
{
  return record.size() >= 6 ? (record[4] | record[5] << 8) : -1;
}
} // namespace

TEST_F(RasterAttachmentFiles, RecordsOfBothTypesWriteBackByteIdentical)
{
  std::size_t attachments = 0, components = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db;
    try
    {
      db = read(path);
    }
    catch (const OdError&)
    {
      continue;    // the reader's own tests cover what it refuses
    }
    // Taken before the drawing is written, so that a change made to a record while writing shows
    // up as a difference too.
    const std::map<OdUInt64, OdDgByteArray> before = rasterRecords(db.get());
    if (before.empty())
      continue;
    // The process id keeps test processes running at the same time from writing over each other's
    // file. Within one run the name is used again for each drawing, which is why it is removed
    // after reading.
    const std::string saved = "/tmp/vt_dgn_rasterrec_" + std::to_string(::getpid()) + ".dgn";
    db->writeFile(OdString(saved.c_str()));
    OdDgDatabasePtr back = read(saved);
    std::remove(saved.c_str());
    const std::map<OdUInt64, OdDgByteArray> after = rasterRecords(back.get());
    // Equal sizes together with the search below prove the two sets of handles equal: no record is
    // lost and none is added by the round trip.
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [handle, bytes] : before)
    {
      SCOPED_TRACE(handle);
      const auto it = after.find(handle);
      ASSERT_NE(it, after.end());
      EXPECT_EQ(it->second, bytes);
      (elementType(bytes) == 90 ? attachments : components) += 1;
    }
  }
  // Without the drawings the test is skipped. As soon as one raster record is found the totals
  // below must match in full, so adding a drawing with rasters to the test data means changing
  // them.
  if (attachments + components == 0)
    GTEST_SKIP() << "no raster attachment in the test data";
  EXPECT_EQ(attachments, 7u);
  // 38 is 7 x 5 + 3, in step with the five children of each attachment and the three components
  // owned by type 92 elements that the tests below check.
  EXPECT_EQ(components, 38u);
}

TEST_F(RasterAttachmentFiles, ComponentsReadAsTheirKinds)
{
  const std::string path = corpus("RasterOverrides.dgn");
  if (::access(path.c_str(), R_OK) != 0)
    GTEST_SKIP() << path;
  OdDgDatabasePtr db = read(path);
  std::map<OdInt32, int> bySubtype, byOwner;
  int placements = 0;
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    // A cast of null gives null, so stubs that did not open leave at the same check as elements of
    // other kinds.
    OdDgRasterAttachmentComponent* c = dynamic_cast<OdDgRasterAttachmentComponent*>(e.get());
    if (!c)
      return;
    ++bySubtype[c->getElementSubType()];
    const OdDgElementId owner = c->ownerId();
    OdDgElementPtr o = owner.isNull() ? OdDgElementPtr() : owner.openObject();
    // A failed assertion leaves only this lambda, not the test: the walk goes on with the next
    // stub, and the totals after it still run.
    ASSERT_FALSE(o.isNull());
    ++byOwner[o->getElementType()];
    // Every component here names its own kind in its header.
    EXPECT_EQ(c->getComponentType(), c->getElementSubType());
    EXPECT_EQ(c->getComponentReserved(), 0u);
    if (OdDgRasterAttachmentComponentGeo* geo = dynamic_cast<OdDgRasterAttachmentComponentGeo*>(c))
    {
      // 640 x 430 pixels over 2257.782 x 1516.947, at 72 dots per inch.
      ++placements;
      EXPECT_EQ(geo->getComponentVersion(), 2);
      EXPECT_NEAR(geo->getExtent().x, 2257.782, 1e-3);
      EXPECT_NEAR(geo->getExtent().y, 1516.947, 1e-3);
      // The vector is the step of one pixel, so the extent divided by its length gives the number
      // of pixels: 2257.782 / 640 is about 3.528 units per pixel, and 1516.947 / 430 gives the
      // same.
      EXPECT_NEAR(geo->getExtent().x / geo->getUVector().length(), 640.0, 1e-6);
      EXPECT_NEAR(geo->getExtent().y / geo->getVVector().length(), 430.0, 1e-6);
      EXPECT_EQ(geo->getScanResolution(), OdGePoint2d(72, 72));
    }
    if (OdDgRasterAttachmentComponentRGBTransparency* t =
            dynamic_cast<OdDgRasterAttachmentComponentRGBTransparency*>(c))
    {
      EXPECT_EQ(t->getComponentVersion(), 1);
      EXPECT_EQ(t->getEntriesCount(), 1u);
    }
    if (dynamic_cast<OdDgRasterAttachmentComponentMask*>(c))
      EXPECT_EQ(c->getComponentBytes().size(), 528u);
  });
  EXPECT_EQ(placements, 3);
  // Three attachments of five components each, and three render
  // components held by elements of type 92.
  EXPECT_EQ(bySubtype[7], 3);
  // The subtypes add up to 3 + 6 + 3 + 6 = 18, the same as the owners below with 15 + 3, so no
  // component is of a further subtype or has an owner of a further type.
  EXPECT_EQ(bySubtype[8], 6);
  EXPECT_EQ(bySubtype[10], 3);
  EXPECT_EQ(bySubtype[11], 6);
  EXPECT_EQ(byOwner[90], 15);
  EXPECT_EQ(byOwner[92], 3);
}

// Every attachment of the test data through the record's getters; asking
// changes no byte and adds no component.
TEST_F(RasterAttachmentFiles, AttachmentsReadAsStoredAndAskingChangesNothing)
{
  std::map<std::string, int> names;
  std::size_t seen = 0, images = 0;
  forEachOfType(90, [&](OdDgElement& e) {
    OdDgRasterAttachmentHeader* a = dynamic_cast<OdDgRasterAttachmentHeader*>(&e);
    ASSERT_NE(a, nullptr);
    ++seen;
    // The bytes and the number of children are noted before the first getter is called and
    // compared again after the last.
    const OdDgByteArray before = a->recordBytes();
    const std::size_t children = a->childIds().size();
    EXPECT_EQ(children, 5u);
    EXPECT_EQ(a->getFormatVersion(), 3);
    EXPECT_FALSE(a->isTransformed());
    EXPECT_FALSE(a->getRotatedFlag());
    EXPECT_EQ(a->getClipBoundaryCount(), 0u);
    EXPECT_EQ(a->getClipMaskCount(), 0u);
    EXPECT_EQ(a->getRGBTransparencyCount(), 1u);
    EXPECT_EQ(a->getTransparencyCount(), 0u);
    // The list is empty, yet its entry 0 is asked for: the getter has to answer with an entry of
    // index 0, and must not add one to the record to do so.
    EXPECT_EQ(a->getTransparencyEntry(0).index, 0);
    const double pixelsX = a->getExtentX() / a->getUVector().length();
    const double pixelsY = a->getExtentY() / a->getVVector().length();
    ++names[a->getFileName().toUtf8()];
    if (a->getFileName() == OdString("raster.jpg"))
    {
      ++images;
      EXPECT_EQ(a->getAlternateFileName(), OdString("file://D:\\dataset\\override\\raster.jpg"));
      EXPECT_NEAR(pixelsX, 640.0, 1e-6);
      EXPECT_NEAR(pixelsY, 430.0, 1e-6);
      EXPECT_NEAR(a->getExtentX(), 2257.782, 1e-3);
      EXPECT_NEAR(a->getExtentY(), 1516.947, 1e-3);
      EXPECT_EQ(a->getScanResolution(), OdGePoint2d(72, 72));
      EXPECT_EQ(a->getExtent(), OdGePoint2d(a->getExtentX(), a->getExtentY()));
    }
    else
    {
      // The oversized one: its placement alone says 33,554,176 pixels a
      // side, and nothing is made from that.
      EXPECT_EQ(a->getFileName(), OdString("wmts2025421.xwmts"));
      EXPECT_NEAR(pixelsX, 33554176.0, 1e-3);
      EXPECT_NEAR(pixelsY, 33554176.0, 1e-3);
    }
    EXPECT_EQ(a->recordBytes(), before);
    EXPECT_EQ(a->childIds().size(), children);
  });
  if (seen == 0)
    GTEST_SKIP() << "no raster attachment in the test data";
  // The same seven attachments that the write test counts: six show raster.jpg and one is the
  // oversized map.
  EXPECT_EQ(seen, 7u);
  EXPECT_EQ(images, 6u);
  EXPECT_EQ(names["raster.jpg"], 6);
  EXPECT_EQ(names["wmts2025421.xwmts"], 1);
}
