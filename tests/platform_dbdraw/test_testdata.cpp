// Every drawing of the test data draws, every layout, into the
// recording device and the bitmap device without a fault.
#include <algorithm>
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
