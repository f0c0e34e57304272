// Draws the largest test drawings (or the DXF files named) through their
// layouts: every layout into a counting device and into the bitmap device,
// printing primitives per second and peak memory.
//
//   bench_draw_dxf [file.dxf ...]        default: the 5 largest test DXF files
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "DbGiContext.h"
#include "OdDbDictionary.h"
#include "OdDbHostAppServices.h"
#include "OdError.h"
#include "OdGsBitmapDevice.h"
#include "OdGsLayoutHelper.h"
#include "OdRxObjectImpl.h"
#include "database/DgHostAppServices.h"

// Reads each drawing once, then draws its layouts one after another, first into a device that
// feeds a counter and then into a bitmap device. One database context serves both devices and is
// switched to the next layout before either is set up. Counts and drawing times add up over the
// layouts, so a drawing gives one table row. A file that fails to read with an OdError gets a
// message instead, and the run goes on.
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
  OdDbHostAppServices services;
  std::printf("%-40s %8s %7s %10s %12s %8s %10s %8s\n", "drawing", "read s", "layouts", "prims", "prims/s",
              "count s", "bitmap s", "peak MB");
  for (const std::string& file : files)
  {
    auto t0 = std::chrono::steady_clock::now();
    OdDbDatabasePtr db;
    try
    {
      db = services.readFile(OdString(file));
    }
    catch (const OdError& e)
    {
      std::printf("%-40s cannot be read: %s\n", file.c_str(), e.description().toUtf8().c_str());
      continue;
    }
    const double tr = seconds(t0);
    OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
    ctx->setDatabase(db);
    std::vector<OdDbObjectId> layouts;
    OdDbDictionaryPtr dict = OdDbDictionary::cast(db->getLayoutDictionaryId().openObject().get());
    if (!dict.isNull())
      for (OdDbDictionaryIteratorPtr it = dict->newIterator(); !it->done(); it->next())
        layouts.push_back(it->objectId());
    // A single null id keeps the loop below running once when no layout was found; the layouts
    // column then shows 1.
    if (layouts.empty())
      layouts.push_back(OdDbObjectId());

    Counter counter;
    double tc = 0.0, tb = 0.0;
    for (const OdDbObjectId& layout : layouts)
    {
      ctx->setActiveLayout(layout);
      // kOdRxAttach hands the new object's first reference to the smart pointer without adding
      // another, so the device is freed at the end of each pass.
      OdSmartPtr<OdGsBaseVectorizeDevice> counting(new OdRxObjectImpl<OdGsBaseVectorizeDevice>(), kOdRxAttach);
      counting->setDestGeometry(&counter);
      // The corners are inclusive: 0 to 3999 by 2999 to 0 is 4000 x 3000 pixels, with y growing
      // downwards.
      counting->onSize(OdGsDCRect(OdGsDCPoint(0, 2999), OdGsDCPoint(3999, 0)));
      OdGsLayoutHelperPtr helper = OdGsLayoutHelper::setupActiveLayoutViews(counting.get(), ctx.get());
      // The clock starts after the views are set up, so only the update is timed.
      t0 = std::chrono::steady_clock::now();
      helper->update();
      tc += seconds(t0);

      OdGsDevicePtr bitmap = OdGsBitmapDevice::createObject();
      bitmap->onSize(OdGsDCRect(OdGsDCPoint(0, 1499), OdGsDCPoint(1999, 0)));
      OdGsLayoutHelperPtr bitmapHelper = OdGsLayoutHelper::setupActiveLayoutViews(bitmap.get(), ctx.get());
      t0 = std::chrono::steady_clock::now();
      bitmapHelper->update();
      tb += seconds(t0);
    }
    std::string name = std::filesystem::path(file).filename().string();
    // Keeps the column at 40 characters: a 45-character name becomes its first 37 plus three dots.
    if (name.size() > 40)
      name = name.substr(0, 37) + "...";
    std::printf("%-40s %8.3f %7zu %10zu %12.0f %8.3f %10.3f %8.1f\n", name.c_str(), tr, layouts.size(),
                counter.primitives, tc > 0 ? double(counter.primitives) / tc : 0.0, tc, tb, peakKb() / 1024.0);
  }
  return 0;
}
