// Every drawing of the test data draws, every layout, into the
// recording device and the bitmap device without a fault.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "DbDrawTestKit.h"
#include "OdDbDictionary.h"
#include "OdError.h"
#include "OdGsBitmapDevice.h"
#include "OdGsLayoutHelper.h"
#include "OdRxObjectImpl.h"

using namespace dbdrawtest;

namespace
{
std::vector<std::string> dxfFiles()
{
  std::vector<std::string> files;
  const std::filesystem::path root(testdata("dxf"));
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec))
    return files;
  for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
  {
    std::string ext = it->path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) { return char(std::tolower(c)); });
    if (ext == ".dxf" && it->is_regular_file(ec))
      files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Counts what reaches the device.
struct Counter : gitest::Recorder
{
  size_t points = 0;
  void polylineProc(OdInt32 n, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*,
                    OdGiSelectionMarker) override
  {
    points += size_t(n);
  }
};
} // namespace

TEST(DbDrawTestdata, EveryDrawingDrawsIntoTheRecordingAndBitmapDevices)
{
  const std::vector<std::string> files = dxfFiles();
  if (files.empty())
    GTEST_SKIP() << "no test data at " << testdata("dxf");
  int read = 0, drawnSomething = 0;
  for (const std::string& file : files)
  {
    SCOPED_TRACE(file);
    OdDbDatabasePtr db;
    try
    {
      db = readDrawing(file);
    }
    catch (const OdError&)
    {
      continue;   // the reader's tests cover files it refuses
    }
    ++read;
    OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
    ctx->setDatabase(db);
    size_t primitives = 0;
    // Every layout (a few at most), or the current one when there is no
    // layout dictionary.
    std::vector<OdDbObjectId> layouts;
    OdDbDictionaryPtr dict = OdDbDictionary::cast(db->getLayoutDictionaryId().openObject().get());
    if (!dict.isNull())
      for (OdDbDictionaryIteratorPtr it = dict->newIterator(); !it->done() && layouts.size() < 8; it->next())
        layouts.push_back(it->objectId());
    if (layouts.empty())
      layouts.push_back(OdDbObjectId());
    for (const OdDbObjectId& layout : layouts)
    {
      ctx->setActiveLayout(layout);
      OdSmartPtr<OdGsBaseVectorizeDevice> recording(new OdRxObjectImpl<OdGsBaseVectorizeDevice>(), kOdRxAttach);
      Counter counter;
      recording->setDestGeometry(&counter);
      recording->onSize(OdGsDCRect(OdGsDCPoint(0, 600), OdGsDCPoint(800, 0)));
      OdGsLayoutHelperPtr helper = OdGsLayoutHelper::setupActiveLayoutViews(recording.get(), ctx.get());
      ASSERT_GE(helper->numViews(), 1);
      helper->update();
      primitives += counter.prims.size() + counter.points;

      OdGsDevicePtr bitmap = OdGsBitmapDevice::createObject();
      bitmap->onSize(OdGsDCRect(OdGsDCPoint(0, 240), OdGsDCPoint(320, 0)));
      OdGsLayoutHelperPtr bitmapHelper = OdGsLayoutHelper::setupActiveLayoutViews(bitmap.get(), ctx.get());
      bitmapHelper->update();
      auto* pBitmap = dynamic_cast<OdGsBitmapDevice*>(bitmap.get());
      ASSERT_NE(pBitmap, nullptr);
      EXPECT_FALSE(pBitmap->rasterImage().isNull());
    }
    drawnSomething += primitives > 0;
  }
  std::printf("%d of %zu drawings read, %d drew something\n", read, files.size(), drawnSomething);
  EXPECT_GT(read, 0);
  // Nearly every drawing has something to show.
  EXPECT_GE(drawnSomething * 10, read * 8) << drawnSomething << " of " << read;
}

TEST(DbDrawTestdata, MultileadersLeadersAndImagesOfATestDrawingDraw)
{
  const std::string file = testdata("dxf/libredwg/2000/Leader.dxf");
  if (!std::ifstream(file).good())
    GTEST_SKIP() << "no test data at " << file;
  OdDbDatabasePtr db = readDrawing(file);
  ASSERT_FALSE(db.isNull());
  std::map<std::string, size_t> prims;
  for (const auto& e : modelEntities(db))
  {
    Scene scene(db);
    scene.draw(e.get());
    prims[e->dxfName().toUtf8()] += scene.rec.prims.size();
  }
  for (const char* name : {"MULTILEADER", "LEADER", "IMAGE", "MTEXT", "LWPOLYLINE", "LINE"})
    EXPECT_GT(prims[name], 0u) << name;
}

namespace
{
// Sums what a clipped view hands over: the length of its lines and the
// texts that came whole.
struct Lengths : gitest::Recorder
{
  double length = 0;
  size_t lines = 0, texts = 0;
  void polylineProc(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d*, const OdGeVector3d*,
                    OdGiSelectionMarker) override
  {
    ++lines;
    // In the drawing plane: Clipper's pieces keep one depth.
    for (OdInt32 i = 1; i < n; ++i)
      length += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
  }
  void textProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdChar*, OdInt32, bool,
                const OdGiTextStyle*, const OdGeVector3d*) override
  {
    ++texts;
  }
};
} // namespace

// The model view of real drawings seen through a window that is a plain
// rectangle (cut by the segment clipper) and through the same window with
// one more corner on a side (cut by Clipper, the general road): both keep
// the same lines and the same whole texts.
TEST(DbDrawTestdata, RectangularClipsAgreeWithTheGeneralPolygonClipper)
{
  const std::vector<std::string> files = dxfFiles();
  if (files.empty())
    GTEST_SKIP() << "no test data at " << testdata("dxf");
  int compared = 0;
  for (size_t f = 0; f < files.size() && compared < 12; f += std::max<size_t>(1, files.size() / 24))
  {
    SCOPED_TRACE(files[f]);
    OdDbDatabasePtr db;
    try
    {
      db = readDrawing(files[f]);
    }
    catch (const OdError&)
    {
      continue;
    }
    OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
    ctx->setDatabase(db);
    Lengths result[2];
    for (int form = 0; form < 2; ++form)
    {
      OdSmartPtr<OdGsBaseVectorizeDevice> device(new OdRxObjectImpl<OdGsBaseVectorizeDevice>(), kOdRxAttach);
      device->setDestGeometry(&result[form]);
      device->onSize(OdGsDCRect(OdGsDCPoint(0, 600), OdGsDCPoint(800, 0)));
      OdGsLayoutHelperPtr helper = OdGsLayoutHelper::setupActiveLayoutViews(device.get(), ctx.get());
      ASSERT_GE(helper->numViews(), 1);
      OdAbstractViewPE* pe = odgsViewAbstractViewPE(helper->viewAt(0));
      if (pe)
        pe->zoomExtents(helper->viewAt(0), 1.0);
      std::vector<OdGePoint2d> window{OdGePoint2d(211.3, 147.9), OdGePoint2d(598.7, 147.9),
                                      OdGePoint2d(598.7, 451.1), OdGePoint2d(211.3, 451.1)};
      if (form == 1)
        window.insert(window.begin() + 1, OdGePoint2d(400.1, 147.9));
      const int n = int(window.size());
      for (int v = 0; v < helper->numViews(); ++v)
        helper->viewAt(v)->setViewportClipRegion(1, &n, window.data());
      helper->update();
    }
    EXPECT_EQ(result[0].texts, result[1].texts);
    EXPECT_NEAR(result[0].length, result[1].length, 1e-6 * std::max(1.0, result[1].length));
    compared += result[0].lines > 0;
  }
  std::printf("%d drawings compared\n", compared);
  EXPECT_GT(compared, 0);
}
