// The lights that follow the design file header: the sun (the database's
// default distant light) and the distant lights of the views.
#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "database/DgSunLight.h"
#include "lights/DgImageBackground.h"
#include "lights/DgLightElements.h"
#include "models/DgViewClasses.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"

namespace
{
void updateSunLight(OdDgDatabase& db, OdDgElement& sunLight, bool recompute)
{
  OdDgLightDistant* light = dynamic_cast<OdDgLightDistant*>(&sunLight);
  if (!light)
    return;
  OdDgHeaderSettings header = odDgLoadedHeaderSettings(&db);
  const OdDgHeaderColor color = header.getSolarLightColor();
  // The database names its sun: as a cell and as a light.
  light->setCellName(OdString("Sun"));
  light->setLightName(OdString("Sun"));
  light->setOnFlag(header.getSolarLightOn());
  light->setSunFlag(true);
  light->setIntensity(color.intensity);
  light->setRed(color.red);
  light->setGreen(color.green);
  light->setBlue(color.blue);
  light->setShadowOnFlag(header.getLightingFlag7());
  // The unsigned word after the lighting flags holds the shadow resolution.
  light->setResolution(header.getField156C());
  const OdGePoint3d stored = header.getSolarDirection();
  OdGeVector3d direction(-stored.x, -stored.y, -stored.z);
  auto orient = [&] {
    OdGeVector3d x, y, z;
    odDgDistantLightAxes(direction, x, y, z);
    OdGeMatrix3d frame;
    frame.setCoordSystem(OdGePoint3d::kOrigin, x, y, z);
    light->setLightTransformation(frame);
  };
  orient();
  if (!recompute || header.getSolarDirectionFixed())
    return;
  const OdGeVector3d sun = odDgComputeSunDirection(OdDgSolarSettings::fromHeader(header));
  // Written into the record as it stands: the sun follows the header, the
  // header is not opened for it.
  header.setSolarDirection(OdGePoint3d(sun.x, sun.y, sun.z));
  direction = -sun;
  orient();
}

void updateViewLights(OdDgDatabase& db)
{
  OdDgHeaderSettings header = odDgLoadedHeaderSettings(&db);
  OdDgViewGroupTablePtr groups = db.getViewGroupTable();
  if (groups.isNull())
    return;
  for (const OdDgElementId& groupId : groups->members())
  {
    if (groupId.isNull() || groupId.isErased())
      continue;
    OdDgViewGroupPtr group = OdDgViewGroup::cast(groupId.openObject().get());
    if (group.isNull())
      throw OdError(eNotThatKindOfClass);
    for (const OdDgElementId& viewId : group->getViewIds())
    {
      OdDgViewPtr view = OdDgView::cast(viewId.openObject().get());
      if (view.isNull())
        throw OdError(eNotThatKindOfClass);
      // Only lights that exist follow the header: asking makes none.
      if (!view->getOrCreateDistantLight(false))
        continue;
      // The light is changed as any element is: opened for write through
      // its id (a transaction records it first). A light some caller left
      // open for read takes the change instead of refusing it, and is open
      // for read again afterwards.
      OdDgLightDistant* found = view->getOrCreateDistantLight(false);
      const OdDgOpenMode was = found->openMode();
      OdDgElementPtr opened = db.openForWrite(found->elementId());
      OdDgLightDistant* light = dynamic_cast<OdDgLightDistant*>(opened.get());
      if (!light)
        throw OdError(eNotThatKindOfClass);
      // Given back in the mode it was found in, also when a setter fails.
      struct WriteScope
      {
        OdDgLightDistant* light;
        OdDgOpenMode was;
        ~WriteScope()
        {
          if (was != kDgForWrite)
            light->setOpenMode(was);
        }
      } scope{light, was};
      if (scope.was != kDgForWrite)
        light->setOpenMode(kDgForWrite);
      const OdDgHeaderColor color = header.getViewLightColor();
      light->setOnFlag(header.getViewLightOn());
      light->setRed(color.red);
      light->setGreen(color.green);
      light->setBlue(color.blue);
      light->setIntensity(color.intensity * 0.8);
    }
  }
}

void setImageBackgroundName(OdDgElement& background, const OdString& name)
{
  if (OdDgImageBackground* image = dynamic_cast<OdDgImageBackground*>(&background))
    image->setImageName(name);
}
} // namespace

void odDgRegisterLightDatabaseHooks()
{
  OdDgDatabaseHooks& hooks = odDgDatabaseHooks();
  hooks.kindClass[kDgSunLightClass] = &OdDgLightDistant::desc;
  hooks.kindClass[kDgImageBackgroundClass] = &OdDgImageBackground::desc;
  hooks.updateSunLight = &updateSunLight;
  hooks.updateViewLights = &updateViewLights;
  hooks.setImageBackgroundName = &setImageBackgroundName;
}
