// Associative regions built from untrusted linkage bytes: the region,
// seed-point, dependency and double-array linkages go onto a region, whose
// values are read and written back (the flag word's unknown bits must
// survive a setter), and the rest of the input makes boundary lines whose
// region is recalculated and loops that the clipped shell collector fills.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cells/DgClippedShell.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "cells/DgAssocRegionElements.h"
#include "geometry/DgLinearElements.h"

namespace
{
void module()
{
  static OdDgModuleScope scope;
}

struct Input
{
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t byte() { return at < size ? data[at++] : 0; }
  double number()
  {
    // Small whole-ish coordinates, so that end points meet often.
    return static_cast<double>(static_cast<int8_t>(byte())) / 4.0;
  }
  std::vector<uint8_t> chunk()
  {
    const size_t n = byte();
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n && at < size; ++i)
      out.push_back(data[at++]);
    return out;
  }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  module();
  Input in{data, size};
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<OdDgAssocRegion3d> region(OdDgAssocRegion3d::desc()->create().get());
  db->addElement(region.get(), 0);
  const OdUInt16 ids[4] = {0x56D8, 0x56DA, 0x56D0, 0x56D5};
  const int linkages = in.byte() % 6;
  for (int i = 0; i < linkages; ++i)
  {
    const OdUInt16 id = ids[in.byte() % 4];
    if (id == 0x56D8 && in.byte() % 2)
      region->removeLinkages(0x56D8);
    const std::vector<uint8_t> bytes = in.chunk();
    region->addRawLinkage(id, bytes.data(), bytes.size());
  }
  try
  {
    const OdDgAssocRegionValues v = odDgReadAssocRegionValues(*region);
    (void)region->getBoundaryIds();
    (void)region->getSeedPoints();
    OdUInt32 before = 0;
    const bool had = odDgReadAssocRegionFlagWord(*region, before);
    region->setRegionFlag(!v.regionFlag);
    OdUInt32 after = 0;
    if (had && (!odDgReadAssocRegionFlagWord(*region, after) ||
                (after & ~0x4703u) != (before & ~0x4703u)))
      std::abort();
    region->setSecondaryDistance(in.number());
    region->setRegionType(in.byte() % 6);
    region->setSeedPoints({OdGePoint3d(in.number(), in.number(), 0)});
  }
  catch (const OdError&)
  {
    // Linkages of the wrong form are refused with an error.
  }

  // Boundary lines from the input; the region is recalculated over them.
  std::vector<OdDgElementId> boundaries;
  const int lines = in.byte() % 9;
  for (int i = 0; i < lines; ++i)
  {
    OdSmartPtr<OdDgLine3d> l(OdDgLine3d::desc()->create().get());
    l->setStartPoint(OdGePoint3d(in.number(), in.number(), 0));
    l->setEndPoint(OdGePoint3d(in.number(), in.number(), 0));
    boundaries.push_back(db->addElement(l.get(), 0));
  }
  try
  {
    region->setRegionType(0);
    region->setBoundaryIds(boundaries);
    region->recalculate();
    if (!boundaries.empty() && in.byte() % 2)
    {
      OdDgElementPtr gone = boundaries[in.byte() % boundaries.size()].openObject();
      if (gone.get())
      {
        gone->erase(true);
        gone->notifyErasedState();
      }
    }
    region->recalculate();
  }
  catch (const OdError&)
  {
  }

  // Loops for the clipped shell.
  std::vector<std::vector<OdGePoint3d>> loops(in.byte() % 4);
  for (std::vector<OdGePoint3d>& loop : loops)
  {
    const int n = in.byte() % 8;
    for (int i = 0; i < n; ++i)
      loop.emplace_back(in.number(), in.number(), in.number() / 16.0);
  }
  OdStaticRxObject<OdGiCreateClippedShellContours> collector;
  const OdGeVector3d normal(in.number(), in.number(), 1.0);
  std::vector<OdGePoint3d> points;
  std::vector<OdInt32> f;
  if (odDgDrawWithComplexClipBoundary(collector, loops, &normal, (in.byte() & 1) != 0, points, f, 1e-6))
  {
    // Every loop's indices name vertices of the shell.
    for (size_t i = 0; i < f.size();)
    {
      const size_t n = static_cast<size_t>(std::abs(f[i]));
      if (n < 3 || i + 1 + n > f.size())
        std::abort();
      for (size_t k = 1; k <= n; ++k)
        if (f[i + k] < 0 || static_cast<size_t>(f[i + k]) >= points.size())
          std::abort();
      i += n + 1;
    }
  }
  return 0;
}
