// A DGN file with one light of each kind the drawing has lights for: a
// point light "Bulb" with its rays, a distant light "Daylight" with its
// arrow, a spot light "Desk" (cone 30 degrees, delta 5) with its cone and
// an area light "Panel" whose one child is a 4 by 2 rectangle.
#pragma once

#include <string>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgLinearElements.h"
#include "lights/DgLightElements.h"

namespace dgntest
{
// Writes the file at `path` (the DGN module must be up).
inline void writeDgLightsFile(const std::string& path)
{
  const double degree = 3.14159265358979323846 / 180.0;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr dgn = services->createDatabase();
  dgn->initialize();
  OdSmartPtr<OdDgModel> model = dgn->getDefaultModelId().openObject();
  auto place = [&](OdDgLightCell* light, const wchar_t* name, const OdGePoint3d& at, bool symbol) {
    model->addElement(light);
    light->setOrigin(at);
    light->initLight(symbol, 1.0);
    light->setLightName(name);
  };
  OdDgLightPointPtr point = OdDgLightPoint::createObject();
  place(point.get(), L"Bulb", OdGePoint3d(1, 0, 3), true);
  OdDgLightDistantPtr distant = OdDgLightDistant::createObject();
  place(distant.get(), L"Daylight", OdGePoint3d(0, 0, 50), true);
  OdDgLightSpotPtr spot = OdDgLightSpot::createObject();
  place(spot.get(), L"Desk", OdGePoint3d(5, 5, 2), true);
  spot->setConeAngle(30 * degree);
  spot->setDeltaAngle(5 * degree);
  OdDgLightAreaPtr area = OdDgLightArea::createObject();
  place(area.get(), L"Panel", OdGePoint3d(0, 0, 4), false);
  OdSmartPtr<OdDgShape3d> panel = OdDgShape3d::createObject();
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 4), OdGePoint3d(4, 0, 4), OdGePoint3d(4, 2, 4), OdGePoint3d(0, 2, 4),
                               OdGePoint3d(0, 0, 4)})
    panel->addVertex(p);
  area->add(panel.get());
  dgn->writeFile(OdString(path.c_str()));
}
} // namespace dgntest
