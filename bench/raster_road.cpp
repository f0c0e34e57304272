// Times the raster road on the largest test drawings (or the DXF files
// named): reading, rendering and writing a 2500 x 2500 PNG, against a plain
// copy of the input file as the floor, with peak memory.
//
//   bench_raster_road [file.dxf ...]     default: the 5 largest test DXF files
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "OdDbHostAppServices.h"
#include "OdError.h"
#include "RasterRender.h"

// Runs each drawing through copy, read and raster in turn, restarting t0 before every stage so no
// stage counts another's time. An unreadable file gets a row of its own, a failed render is still
// timed and marked, and neither changes the exit status.
int main(int argc, char** argv)
{
  std::vector<std::string> files(argv + 1, argv + argc);
  if (files.empty())
    files = largestTestDrawings(5);
  if (files.empty())
  {
    std::fprintf(stderr, "no drawings given and no test data found\n");
    return 1;
  }
  const std::filesystem::path out = std::filesystem::temp_directory_path() / "bench_raster_road.png";
  const std::filesystem::path copy = std::filesystem::temp_directory_path() / "bench_raster_road.copy";
  OdDbHostAppServices services;
  std::printf("%-36s %9s %8s %8s %8s %8s\n", "drawing", "size KB", "copy s", "read s", "raster s", "peak MB");
  for (const std::string& file : files)
  {
    auto t0 = std::chrono::steady_clock::now();
    std::error_code ec;
    // Without overwrite_existing the copy would fail from the second drawing on, because every
    // drawing is copied to the same name.
    std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing, ec);
    const double copySeconds = seconds(t0);

    t0 = std::chrono::steady_clock::now();
    // Declared outside the try block because the render below still needs it, and inside the loop
    // so each drawing starts with an empty pointer.
    OdDbDatabasePtr db;
    try
    {
      db = services.readFile(OdString(file.c_str()));
    }
    catch (const OdError&)
    {
      std::printf("%-36s unreadable\n", std::filesystem::path(file).filename().string().c_str());
      continue;
    }
    const double readSeconds = seconds(t0);

    // Built afresh for each drawing, so nothing the render might change in it carries over to the
    // next.
    RasterRenderSettings settings;
    settings.output.formatCode = 2001;
    settings.output.outputPath = out.string();
    settings.output.margin = 18;
    settings.viewMode = 1;
    t0 = std::chrono::steady_clock::now();
    const int result = ConvertToRaster(db, settings);
    const double rasterSeconds = seconds(t0);
    std::printf("%-36s %9.0f %8.3f %8.3f %8.3f %8.1f%s\n", std::filesystem::path(file).filename().string().c_str(),
                double(std::filesystem::file_size(file, ec)) / 1024.0, copySeconds, readSeconds, rasterSeconds,
                double(peakKb()) / 1024.0, result == 0 ? "" : "  (failed)");
  }
  // The error-code overloads do not throw, which matters when a file was never made, as when every
  // drawing was unreadable.
  std::error_code ignored;
  std::filesystem::remove(out, ignored);
  std::filesystem::remove(copy, ignored);
  return 0;
}
