// A B-spline surface moved to a model follows the model's units, whether
// its definition is loaded or still sits in its components.
#include <gtest/gtest.h>

#include <cmath>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "elements/DgOwnRecordElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "models/DgModelRecord.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "OdGeKnotVector.h"
#include "../dgn_testkit/DgModelUnits.h"

namespace
{
using dgntest::modelInMasterUnits;

// The poles the components hold, row after row.
std::vector<OdGePoint3d> componentPoles(const OdDgElement& surface)
{
  std::vector<OdGePoint3d> out;
  for (const OdDgElementId& id : surface.childIds())
    if (!id.isErased())
      if (OdDgElementPtr c = id.openObject())
        if (const OdDgBSplinePolesElement* p = dynamic_cast<const OdDgBSplinePolesElement*>(c.get()))
          for (const OdGePoint3d& q : p->getPoles())
            out.push_back(q);
  return out;
}
} // namespace

TEST(DgBSplineSurfaceUnits, MovingToAModelScalesThePolesLoadedOrNot)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgModelPtr model = modelInMasterUnits(*db);
  const double f = model->convertUORsToWorkingUnits(1.0);
  ASSERT_GT(std::fabs(f - 1.0), 1e-6);

  OdSmartPtr<OdDgBSplineSurface> surface = OdDgBSplineSurface::createObject();
  db->addElement(surface.get(), 0x6000);
  surface->setOpenMode(kDgForWrite);
  OdGePoint3dArray poles;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i)
      poles.push_back(OdGePoint3d(10.0 * i, 10.0 * j, 4.0 * i * j));
  OdGeKnotVector knots;
  for (double k : {0.0, 0.0, 1.0, 1.0})
    knots.append(k);
  ASSERT_EQ(surface->setBSplineSurfaceData(2, 2, false, false, false, 2, 2, poles, OdGeDoubleArray(), knots, knots),
            eOk);
  ASSERT_EQ(surface->addBoundary({OdGePoint2d(0.1, 0.1), OdGePoint2d(0.9, 0.1), OdGePoint2d(0.5, 0.9)}), eOk);
  surface->setLineStyleScale(3.0);
  ASSERT_EQ(componentPoles(*surface).size(), 4u);

  auto expectPoles = [&](double by) {
    OdGePoint3d p;
    ASSERT_EQ(surface->getControlPointAt(1, 1, p), eOk);
    EXPECT_TRUE(p.isEqualTo(OdGePoint3d(10 * by, 10 * by, 4 * by), OdGeTol(1e-12)));
    const std::vector<OdGePoint3d> stored = componentPoles(*surface);
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_TRUE(stored[3].isEqualTo(OdGePoint3d(10 * by, 10 * by, 4 * by), OdGeTol(1e-12)));
    // The knots and the boundary are in parameter space and stay.
    OdGeKnotVector u;
    ASSERT_EQ(surface->getUKnots(u), eOk);
    EXPECT_DOUBLE_EQ(u[u.length() - 1], 1.0);
    std::vector<OdGePoint2d> loop;
    ASSERT_EQ(surface->getBoundary(0, loop), eOk);
    ASSERT_FALSE(loop.empty());
    EXPECT_EQ(loop[0], OdGePoint2d(0.1, 0.1));
  };

  // Loaded: scaled in memory and written through.
  surface->moveToModel(model->elementId());
  EXPECT_EQ(surface->getRootModelId(), model->elementId());
  expectPoles(f);
  EXPECT_NEAR(surface->getLineStyleScale(), 3.0 * f, 1e-12);
  EXPECT_FALSE(surface->isWriteBackPending());

  // Read again from its record: nothing loaded, the components scale
  // where they stand and the surface reads them afresh.
  const OdDgByteArray bytes = surface->recordBytes();
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), surface->recordSubType());
  surface->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  surface->moveToModel(model->elementId());
  expectPoles(f * f);

  // An id that is not a model changes nothing.
  OdResult refused = eOk;
  try
  {
    surface->moveToModel(surface->elementId());
  }
  catch (const OdError& e)
  {
    refused = e.code();
  }
  EXPECT_EQ(refused, eNotThatKindOfClass);
  expectPoles(f * f);
}
