// Our raster renders of real drawings against renders of the same drawings
// by ezdxf's drawing add-on (matplotlib) and against rsvg-convert's render of
// our own SVG of them: after both are cropped to their ink, the coarse ink
// maps must agree. Skips when the tools or the test data are missing.
#include "ExtrasSupport.h"
#include "RasterBitmap.h"
#include "RasterRender.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
constexpr int kGrid = 24;

// Cells of a kGrid x kGrid map over the ink's box: ink is every pixel that
// differs clearly from the background (the corner pixel).
bool inkMap(const std::string& path, std::vector<bool>& cells)
{
  FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
  Bitmap loaded(FreeImage_Load(format, path.c_str(), 0));
  if (!loaded)
    return false;
  Bitmap image(FreeImage_ConvertTo24Bits(loaded.get()));
  const int w = int(FreeImage_GetWidth(image.get())), h = int(FreeImage_GetHeight(image.get()));
  RGBQUAD bg;
  FreeImage_GetPixelColor(image.get(), 0, 0, &bg);
  std::vector<bool> ink(size_t(w) * h);
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      RGBQUAD q;
      FreeImage_GetPixelColor(image.get(), x, y, &q);
      const int d = std::abs(q.rgbRed - bg.rgbRed) + std::abs(q.rgbGreen - bg.rgbGreen) +
                    std::abs(q.rgbBlue - bg.rgbBlue);
      if (d > 150)
      {
        ink[size_t(y) * w + x] = true;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    }
  if (x1 < 0)
    return false;
  cells.assign(kGrid * kGrid, false);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (ink[size_t(y) * w + x])
      {
        int cx = std::min(kGrid - 1, (x - x0) * kGrid / std::max(1, x1 - x0 + 1));
        int cy = std::min(kGrid - 1, (y - y0) * kGrid / std::max(1, y1 - y0 + 1));
        cells[cy * kGrid + cx] = true;
      }
  return true;
}

// The share of a's ink cells with ink in b at most one cell away.
double covered(const std::vector<bool>& a, const std::vector<bool>& b)
{
  int total = 0, hit = 0;
  for (int y = 0; y < kGrid; ++y)
    for (int x = 0; x < kGrid; ++x)
    {
      if (!a[y * kGrid + x])
        continue;
      ++total;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx)
        {
          int nx = x + dx, ny = y + dy;
          near = nx >= 0 && ny >= 0 && nx < kGrid && ny < kGrid && b[ny * kGrid + nx];
        }
      hit += near;
    }
  return total ? double(hit) / total : 0.0;
}

TEST(RasterAgreement, RealDrawingsLookLikeTheirEzdxfRenders)
{
  const char* python = "/usr/bin/python3";
  int status = 0;
  if (!toolThere(python))
    GTEST_SKIP() << "no " << python;
  runTool(std::string(python) + " -c 'import ezdxf, matplotlib'", status);
  if (status != 0)
    GTEST_SKIP() << "ezdxf's drawing add-on needs matplotlib";
  const char* files[] = {"dxf/libredwg/2007/Polygon.dxf", "dxf/libredwg/2007/Arc.dxf",
                         "dxf/libredwg/2007/Ellipse.dxf", "dxf/libredwg/2007/Donut.dxf",
                         "dxf/ezdxf/clockwise_arcs_hatch.dxf", "dxf/libredwg/r11/entities-2d.dxf"};
  int compared = 0;
  std::vector<std::vector<bool>> ourMaps, theirMaps;
  for (const char* relative : files)
  {
    const std::string file = testdata(relative);
    if (!fileThere(file))
      continue;
    ScratchFolder dir;
    OdDbDatabasePtr db = readDxfFile(file);
    ASSERT_FALSE(db.isNull()) << relative;
    RasterRenderSettings s;
    s.output.formatCode = 2001;
    s.output.outputPath = dir.file("ours.png");
    s.output.margin = 0;
    s.viewMode = 1;
    s.rasterWidth = s.rasterHeight = 600;
    ASSERT_EQ(ConvertToRaster(db, s), 0) << relative;
    const std::string out =
        runTool(std::string(python) + " -m ezdxf draw --dpi 100 -o " + dir.file("ezdxf.png") + " " + file, status);
    ASSERT_EQ(status, 0) << out;
    std::vector<bool> ours, theirs;
    ASSERT_TRUE(inkMap(dir.file("ours.png"), ours)) << relative;
    ASSERT_TRUE(inkMap(dir.file("ezdxf.png"), theirs)) << relative;
    EXPECT_GE(covered(ours, theirs), 0.8) << relative;
    EXPECT_GE(covered(theirs, ours), 0.8) << relative;
    ourMaps.push_back(ours);
    theirMaps.push_back(theirs);
    ++compared;
  }
  if (compared == 0)
    GTEST_SKIP() << "no test data";
  // The measure tells drawings apart: each of ours disagrees with the
  // ezdxf render of some other drawing.
  for (size_t i = 0; i < ourMaps.size() && ourMaps.size() > 1; ++i)
  {
    double lowest = 1.0;
    for (size_t j = 0; j < theirMaps.size(); ++j)
      if (j != i)
        lowest = std::min(lowest, std::min(covered(ourMaps[i], theirMaps[j]), covered(theirMaps[j], ourMaps[i])));
    EXPECT_LT(lowest, 0.8) << files[i];
  }
}

TEST(RasterAgreement, RasterAndSvgOutputsOfADrawingAgree)
{
  const std::string rsvg = "/usr/bin/rsvg-convert";
  const std::string program = VT_BINARY_DIR "/vt2020";
  if (!toolThere(rsvg) || !toolThere(program))
    GTEST_SKIP() << "no rsvg-convert or program";
  const char* files[] = {"dxf/libredwg/2007/Polygon.dxf", "dxf/ezdxf/clockwise_arcs_hatch.dxf",
                         "dxf/libredwg/r11/entities-2d.dxf"};
  int compared = 0;
  for (const char* relative : files)
  {
    const std::string file = testdata(relative);
    if (!fileThere(file))
      continue;
    ScratchFolder dir;
    int status = 0;
    // Model space in both: the last saved view is framed differently by the
    // two roads (the raster road fits the drawing, the vector road keeps the
    // saved window).
    std::string out =
        runTool("'" + program + "' '" + file + "' '" + dir.file("plan.png") + "' -F=PNG -MODEL", status);
    ASSERT_EQ(status, 0) << relative << "\n" << out;
    out = runTool("'" + program + "' '" + file + "' '" + dir.file("plan.svg") + "' -MODEL", status);
    ASSERT_EQ(status, 0) << relative << "\n" << out;
    out = runTool(rsvg + " -w 1000 -b white -o '" + dir.file("svg.png") + "' '" + dir.file("plan.svg") + "'", status);
    ASSERT_EQ(status, 0) << relative << "\n" << out;
    std::vector<bool> raster, svg;
    ASSERT_TRUE(inkMap(dir.file("plan.png"), raster)) << relative;
    ASSERT_TRUE(inkMap(dir.file("svg.png"), svg)) << relative;
    EXPECT_GE(covered(raster, svg), 0.8) << relative;
    EXPECT_GE(covered(svg, raster), 0.8) << relative;
    ++compared;
  }
  if (compared == 0)
    GTEST_SKIP() << "no test data";
}
} // namespace
