// A PDF page imported into a drawing and drawn by the bitmap device lands
// where the PDF's own rasterizer (poppler's pdftoppm) puts it: the inked
// pixels of the two renders agree within a small distance.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "DbGiContext.h"
#include "ImportTestKit.h"
#include "OdGsBitmapDevice.h"
#include "OdGsLayoutHelper.h"
#include "OdImportModules.h"
#include "OdPdfImport.h"
#include "OdRxDictionary.h"
#include "OdVariant.h"

namespace
{
// A grey image, rows from the top.
struct Grey
{
  int width = 0, height = 0;
  std::vector<OdUInt8> pixels;
  bool ink(int x, int y) const { return pixels[std::size_t(y) * width + x] < 160; }
};

// Reads a binary PGM ("P5") as pdftoppm writes it.
bool readPgm(const std::string& path, Grey& out)
{
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> out.width >> out.height >> maxValue;
  in.get();
  if (!in || magic != "P5" || maxValue != 255 || out.width <= 0 || out.height <= 0 ||
      out.width > 10000 || out.height > 10000)
    return false;
  out.pixels.resize(std::size_t(out.width) * out.height);
  in.read(reinterpret_cast<char*>(out.pixels.data()), std::streamsize(out.pixels.size()));
  return bool(in);
}

// The share of inked pixels of a that have an inked pixel of b within r.
double covered(const Grey& a, const Grey& b, int r)
{
  std::size_t inked = 0, near = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
    {
      if (!a.ink(x, y))
        continue;
      ++inked;
      bool found = false;
      for (int dy = -r; dy <= r && !found; ++dy)
        for (int dx = -r; dx <= r && !found; ++dx)
        {
          const int xx = x + dx, yy = y + dy;
          found = xx >= 0 && yy >= 0 && xx < b.width && yy < b.height && b.ink(xx, yy);
        }
      near += found ? 1 : 0;
    }
  return inked == 0 ? 0.0 : double(near) / double(inked);
}

class PdfRender : public ::testing::TestWithParam<const char*>
{
};

TEST_P(PdfRender, BitmapOfTheImportedPageMatchesPdftoppm)
{
  const std::string path = std::string(VT_TESTDATA) + "/" + GetParam();
  if (!std::filesystem::exists(path))
    GTEST_SKIP() << "test data not present: " << path;
  // setup installs poppler-utils: a check that cannot run is a failure.
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/pdftoppm")) << "pdftoppm is missing; scripts/setup.sh installs it";
  constexpr int kDpi = 50;
  const std::string stem = kitTempPath(std::filesystem::path(path).stem().string());
  const std::string command = "/usr/bin/pdftoppm -r " + std::to_string(kDpi) + " -gray -f 1 -l 1 -singlefile '" +
                              path + "' '" + stem + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  Grey theirs;
  ASSERT_TRUE(readPgm(stem + ".pgm", theirs));

  odImportRegisterStaticModules();
  OdPdfImportModulePtr module = OdPdfImportModule::cast(odrxDynamicLinker()->loadModule(L"TD_PdfImport").get());
  ASSERT_FALSE(module.isNull());
  OdPdfImportPtr importer = module->create();
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdRxDictionaryPtr props = importer->properties();
  props->putAt(OdString("Database"), pDb.get());
  props->putAt(OdString("PdfPath"), OdRxVariant::createObject(OdVariant(OdString(path.c_str()))).get());
  ASSERT_EQ(importer->import(), kImportSuccess);

  // Drawing units are points; the paper is in millimetres.
  const OdGePoint3d paperMm = pDb->headerPoint("$LIMMAX");
  const double pageW = paperMm.x * 72.0 / 25.4, pageH = paperMm.y * 72.0 / 25.4;
  ASSERT_GT(pageW, 0.0);
  OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
  ctx->setDatabase(pDb.get());
  ctx->setActiveLayout(pDb->findLayoutNamed(OdString("Model")));
  OdGsDevicePtr device = OdGsBitmapDevice::createObject();
  auto* bitmap = dynamic_cast<OdGsBitmapDevice*>(device.get());
  ASSERT_NE(bitmap, nullptr);
  bitmap->setLineWeightDpi(kDpi);
  device->setBackgroundColor(ODRGB(255, 255, 255));
  device->onSize(OdGsDCRect(OdGsDCPoint(0, theirs.height), OdGsDCPoint(theirs.width, 0)));
  OdGsLayoutHelperPtr helper = OdGsLayoutHelper::setupActiveLayoutViews(device.get(), ctx.get());
  ASSERT_GE(helper->numViews(), 1);
  helper->viewAt(0)->zoomExtents(OdGePoint3d(0, 0, 0), OdGePoint3d(pageW, pageH, 0));
  helper->update();
  OdGsRasterImagePtr image = bitmap->rasterImage();
  ASSERT_FALSE(image.isNull());
  // The device's rectangle counts both its edges: one pixel more a side.
  ASSERT_GE(int(image->pixelWidth()), theirs.width);
  ASSERT_GE(int(image->pixelHeight()), theirs.height);
  Grey ours;
  ours.width = theirs.width;
  ours.height = theirs.height;
  for (int y = 0; y < ours.height; ++y)
    for (int x = 0; x < ours.width; ++x)
    {
      const OdUInt32 rgb = image->pixelAt(OdUInt32(x), OdUInt32(y));
      ours.pixels.push_back(OdUInt8(((rgb >> 16 & 0xFF) * 299 + (rgb >> 8 & 0xFF) * 587 + (rgb & 0xFF) * 114) / 1000));
    }
  const double recall = covered(theirs, ours, 2), precision = covered(ours, theirs, 2);
  RecordProperty("recall", std::to_string(recall));
  RecordProperty("precision", std::to_string(precision));
  std::printf("%s: %.3f of pdftoppm's ink is near ours, %.3f of ours near theirs\n", GetParam(), recall, precision);
  EXPECT_GT(recall, 0.8);
  EXPECT_GT(precision, 0.8);
}

INSTANTIATE_TEST_SUITE_P(Files, PdfRender, ::testing::Values("pdf/ezdxf/underlay.pdf", "pdf/qcad/flange.pdf"));
} // namespace
