// The geometry conversions on the elements of the V8 test drawings: every
// entity the explode makes of an element is whole and finite, and curves
// lie within the element's own extents. Skipped without the test data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "OdAnsiString.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdRxObjectImpl.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "explode/OdTGDrawObjectForExplode.h"
#include "geometry/DgComplexElements.h"
#include "module/DgModule.h"

using namespace TD_DGN_IMPORT;

namespace
{
bool finitePoint(const OdGePoint3d& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

TEST(ExplodeGeometryRealFiles, EntitiesLieWithinTheirElements)
{
  const char* const names[] = {"/Reference.dgn", "/GlassColor.dgn", "/ref4.dgn", "/Solidmodeling.dgn",
                               "/SurfaceCreateTool.dgn", "/Complex Element Sample dataset.dgn"};
  std::vector<std::string> files;
  for (const std::string& path : dgntest::v8TestFiles())
    for (const char* name : names)
      if (path.size() > std::strlen(name) && path.compare(path.size() - std::strlen(name), std::string::npos, name) == 0)
        files.push_back(path);
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  std::map<std::string, int> kinds;
  int curves = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      continue;
    }
    OdDbDatabasePtr drawing = OdDbDatabase::createObject();
    OdDgModelPtr model = db->getActiveModelId().openObject();
    if (model.isNull())
      continue;
    int checked = 0;
    for (OdDgElementIteratorPtr it = model->createGraphicElementsIterator(); !it->done() && checked < 400; it->step())
    {
      OdDgElementPtr e = it->item().openObject();
      OdDgGraphicsElement* ge = dynamic_cast<OdDgGraphicsElement*>(e.get());
      OdGeExtents3d extents;
      if (!ge || ge->getGeomExtents(extents) != eOk || !extents.isValidExtents())
        continue;
      // A complex element's components draw themselves: their boxes
      // count too.
      if (OdDgComplexCurve* chain = dynamic_cast<OdDgComplexCurve*>(ge))
        for (OdDgElementIteratorPtr c = chain->createIterator(); !c->done(); c->step())
        {
          OdDgElementPtr component = c->item().openObject();
          OdGeExtents3d ce;
          if (!component.isNull() && component->getGeomExtents(ce) == eOk && ce.isValidExtents())
            extents.addExt(ce);
        }
      // A box of no size says the element's geometry could not be measured
      // (damaged values): nothing to compare with.
      if ((extents.maxPoint() - extents.minPoint()).isZeroLength())
        continue;
      ++checked;
      OdStaticRxObject<OdTGDrawObjectForExplode> explode;
      OdRxObjectPtrArray entities;
      try
      {
        explode.explodeElement(ge, db.get(), drawing.get(), entities);
      }
      catch (const OdError&)
      {
        continue;  // the import drops such elements; the walk goes on
      }
      const OdGeVector3d size = extents.maxPoint() - extents.minPoint();
      const double slack = 0.01 * size.length() + 1e-6;
      const OdGeVector3d margin(slack, slack, slack);
      const OdGeExtents3d allowed(extents.minPoint() - margin, extents.maxPoint() + margin);
      for (const OdRxObjectPtr& object : entities)
      {
        OdDbEntityPtr entity = OdDbEntity::cast(object.get());
        ASSERT_FALSE(entity.isNull());
        ++kinds[std::string(OdAnsiString(entity->isA()->name()).c_str())];
        // Every entity comes out whole: faces, solids, hatches and curves
        // with the geometry they need.
        if (OdDbHatchPtr h = OdDbHatch::cast(entity.get()))
          EXPECT_GE(h->numLoops(), 1);
        if (OdDbCirclePtr c = OdDbCircle::cast(entity.get()))
          EXPECT_GT(c->radius(), 0.0);
        if (OdDbArcPtr a = OdDbArc::cast(entity.get()))
          EXPECT_GT(a->radius(), 0.0);
        if (OdDbPolylinePtr pl = OdDbPolyline::cast(entity.get()))
          EXPECT_GE(pl->numVerts(), 2u);
        if (OdDbFacePtr f = OdDbFace::cast(entity.get()))
        {
          OdGePoint3d c[4];
          for (int i = 0; i < 4; ++i)
            f->getPointAt(i, c[i]);
          EXPECT_FALSE(c[1].isEqualTo(c[2]) && c[0].isEqualTo(c[3]));
        }
        OdGeExtents3d got;
        if (entity->isKindOf(OdDbPolylineBase::desc()) || entity->isKindOf(OdDbXline::desc()) ||
            entity->isKindOf(OdDbRay::desc()) || entity->getGeomExtents(got) != eOk)
          continue;
        EXPECT_TRUE(finitePoint(got.minPoint()) && finitePoint(got.maxPoint()))
            << OdAnsiString(entity->isA()->name()).c_str();
        // Curves are drawn from the element's own geometry: they stay in
        // its box. (Texts reach past it by their fonts; the faces of a
        // fill are the drawing's own tessellation.)
        if (entity->isKindOf(OdDbLine::desc()) || entity->isKindOf(OdDbCircle::desc()) ||
            entity->isKindOf(OdDbArc::desc()) || entity->isKindOf(OdDbPolyline::desc()))
        {
          ++curves;
          EXPECT_TRUE(allowed.contains(got)) << OdAnsiString(entity->isA()->name()).c_str()
                                             << " of element type " << ge->getElementType();
        }
      }
    }
  }
  int total = 0;
  for (const auto& k : kinds)
    total += k.second;
  EXPECT_GT(total, 0);
  EXPECT_GT(curves, 0);
}
} // namespace
