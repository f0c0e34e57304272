#include "DwgDbModuleParts.h"

#include "OdDbBlockTableRecord.h"
#include "OdDbHostAppServices.h"
#include "DbDrawExtents.h"
#include "database/DgDatabase.h"

OdDbHostAppServices* odDwgDbDrawingServices(OdDgDatabase* dgn)
{
  OdDgHostAppServices* services = dgn ? dgn->appServices() : nullptr;
  return services ? services->drawingHostServices() : nullptr;
}

OdDbDatabasePtr odDwgDbLoadDrawing(OdDgDatabase* dgn, const OdString& path, int shareMode, bool multiThreaded)
{
  OdDbHostAppServices* services = odDwgDbDrawingServices(dgn);
  if (!services)
    return OdDbDatabasePtr();
  services->setMultiThreadedLoading(multiThreaded);
  return services->readFile(path, false, false, OdUInt32(shareMode), OdString());
}

double odDwgDbInsunitsToMeters(int insunits)
{
  // INSUNITS 1 to 24: inch, foot, mile, millimetre, centimetre, metre,
  // kilometre, microinch, mil, yard, angstrom, nanometre, micron,
  // decimetre, decametre, hectometre, gigametre, astronomical unit, light
  // year, parsec, and the US survey foot, inch, yard and mile.
  static const double kMetres[24] = {0.0254,
                                     0.3048,
                                     1609.344,
                                     0.001,
                                     0.01,
                                     1.0,
                                     1000.0,
                                     2.54e-8,
                                     2.54e-5,
                                     0.9144,
                                     1e-10,
                                     1e-9,
                                     1e-6,
                                     0.1,
                                     10.0,
                                     100.0,
                                     1e9,
                                     1.495978707e11,
                                     9.4607304725808e15,
                                     3.0856775814913673e16,
                                     1200.0 / 3937.0,
                                     100.0 / 3937.0,
                                     3600.0 / 3937.0,
                                     6336000.0 / 3937.0};
  return insunits >= 1 && insunits <= 24 ? kMetres[insunits - 1] : 1.0;
}

double odDwgDbDrawingUnitsFactor(OdDgDatabase* dgn, OdDbDatabase* drawing)
{
  if (!odDwgDbDrawingServices(dgn) || !drawing)
    return 1.0;
  return odDwgDbInsunitsToMeters(drawing->getINSUNITS());
}

namespace
{
bool valid(const OdGeExtents3d& e)
{
  const OdGePoint3d& lo = e.minPoint();
  const OdGePoint3d& hi = e.maxPoint();
  return lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z;
}
} // namespace

void odDwgDbExtendByDrawingExtents(OdDbDatabase* drawing, OdGeExtents3d& extents)
{
  if (!drawing)
    return;
  const OdDbObjectId spaceId = drawing->getTILEMODE() ? drawing->getModelSpaceId() : drawing->getPaperSpaceId();
  OdGeExtents3d box;
  OdDbObjectPtr object = spaceId.isNull() ? OdDbObjectPtr() : spaceId.openObject();
  if (const OdDbBlockTableRecord* block = dynamic_cast<const OdDbBlockTableRecord*>(object.get()))
    for (const OdDbObjectId& id : block->entityIds())
    {
      OdDbObjectPtr e = id.openObject();
      const OdDbEntity* entity = dynamic_cast<const OdDbEntity*>(e.get());
      OdGeExtents3d one;
      if (entity && odDbEntityExtents(entity, one) == eOk && valid(one))
        box.addExt(one);
    }
  if (!valid(box))
    box.set(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1));
  if (!valid(extents))
    extents.set(box.minPoint(), box.minPoint());
  extents.addPoint(box.minPoint());
  extents.addPoint(box.maxPoint());
}
