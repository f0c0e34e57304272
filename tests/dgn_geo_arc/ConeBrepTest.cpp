// The boundary-representation input of cones: right cylinders and cones
// with and without caps, apexes, oblique cones as ruled NURBS surfaces, and
// the cones that give none.
#include <gtest/gtest.h>

#include "ArcFixtures.h"
#include "geometry/DgConeBrep.h"
#include "OdError.h"
#include "OdGeLineSeg3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgArcElements.h"

using namespace geoarc;

namespace
{
class ConeBrep : public ::testing::Test
{
protected:
  // The module registers the extension's class and attaches it to cones.
  bool build(const OdDgCone& c, OdDgBrepBuilderInitialData& data)
  {
    double scale = 0;
    const bool r = pe->getBrepBuilderInitialData(&c, data, scale);
    if (r)
    {
      EXPECT_EQ(scale, 1.0);
    }
    return r;
  }
  OdDgModuleScope module;
  OdSmartPtr<OdDgConeBrepBuilderInitialDataPE> pe = OdDgConeBrepBuilderInitialDataPE::createObject();
};
} // namespace

TEST_F(ConeBrep, RegistrationIsOnceOnly)
{
  EXPECT_TRUE(OdDgConeBrepBuilderInitialDataPE::desc());
  try
  {
    OdDgConeBrepBuilderInitialDataPE::rxInit();
    FAIL() << "registered twice";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eExtendedError);
  }
  EXPECT_TRUE(pe->isKindOf(OdDgBrepBuilderInitialDataPE::desc()));
}

TEST_F(ConeBrep, ConesAnswerTheExtensionThroughTheGenericEntry)
{
  OdSmartPtr<OdDgCone> c = cone(OdGePoint3d(0, 0, 0), 1, OdGePoint3d(0, 0, 10), 1);
  // The query hands out a reference, which the pointer takes over.
  const OdRxObjectPtr held(c->queryX(OdDgBrepBuilderInitialDataPE::desc()), kOdRxAttach);
  OdRxObject* x = held.get();
  ASSERT_TRUE(x);
  EXPECT_TRUE(x->isKindOf(OdDgConeBrepBuilderInitialDataPE::desc()));
  OdSmartPtr<OdDgBrepBuilderInitialDataObject> data(new OdRxObjectImpl<OdDgBrepBuilderInitialDataObject>(),
                                                    kOdRxAttach);
  ASSERT_TRUE(static_cast<OdDgBrepBuilderInitialDataPE*>(x)->getBrepBuilderInitialData(c.get(), data.get()));
  EXPECT_EQ(data->data.edges.size(), 2u);
  ASSERT_EQ(data->data.complexes.size(), 1u);
  EXPECT_EQ(data->data.complexes[0][0].faces.size(), 3u);
  // Anything but builder data is refused.
  EXPECT_THROW(static_cast<OdDgBrepBuilderInitialDataPE*>(x)->getBrepBuilderInitialData(c.get(), c.get()), OdError);
  // Elements that cannot feed a builder have no such extension.
  OdSmartPtr<OdDgArc3d> arc = OdDgArc3d::createObject();
  EXPECT_TRUE(OdRxObjectPtr(arc->queryX(OdDgBrepBuilderInitialDataPE::desc()), kOdRxAttach).isNull());
}

TEST_F(ConeBrep, CylindersGiveASideAndCapsUnlessTheyAreSurfaces)
{
  for (bool surface : {false, true})
  {
    OdSmartPtr<OdDgCone> c = cone(OdGePoint3d(0, 0, 0), 1, OdGePoint3d(0, 0, 10), 1 + 1e-11);
    c->setSurfaceFlag(surface);
    OdDgBrepBuilderInitialData data;
    ASSERT_TRUE(build(*c, data));
    ASSERT_EQ(data.edges.size(), 2u);
    ASSERT_EQ(data.complexes.size(), 1u);
    const std::vector<OdDgBrepFace>& faces = data.complexes[0][0].faces;
    ASSERT_EQ(faces.size(), surface ? 1u : 3u);
    EXPECT_EQ(faces[0].surface.kind, OdDgBrepSurface::kCylinder);
    EXPECT_EQ(faces[0].loops.size(), 2u);
    if (!surface)
    {
      EXPECT_EQ(faces[1].surface.axis, -OdGeVector3d::kZAxis);
      EXPECT_EQ(faces[2].surface.axis, OdGeVector3d::kZAxis);
      EXPECT_TRUE(faces[1].loops[0].coedges[0].reversed);
    }
    // The edges are the end circles.
    OdGePoint3d p;
    ASSERT_TRUE(data.edges[1].curve->hasStartPoint(p));
    EXPECT_NEAR(p.z, 10.0, 1e-12);
    EXPECT_NEAR(OdGePoint3d(p.x, p.y, 0).distanceTo(OdGePoint3d()), 1.0, 1e-9);
  }
}

TEST_F(ConeBrep, AnApexBecomesTheTopOfATurnedCone)
{
  OdSmartPtr<OdDgCone> c = cone(OdGePoint3d(0, 0, 0), 0, OdGePoint3d(0, 0, 4), 3);
  OdDgBrepBuilderInitialData data;
  ASSERT_TRUE(build(*c, data));
  ASSERT_EQ(data.edges.size(), 2u);
  const OdDgBrepFace& side = data.complexes[0][0].faces[0];
  EXPECT_EQ(side.surface.kind, OdDgBrepSurface::kCone);
  EXPECT_EQ(side.surface.origin, OdGePoint3d(0, 0, 4));
  EXPECT_EQ(side.surface.radius, 3.0);
  EXPECT_NEAR(std::atan2(side.surface.sinHalfAngle, side.surface.cosHalfAngle), std::atan2(3.0, 4.0), 1e-12);
  // The top edge is a point-long segment at centre 1, without a cap.
  const OdGeLineSeg3d* top = dynamic_cast<const OdGeLineSeg3d*>(data.edges[1].curve.get());
  ASSERT_TRUE(top);
  EXPECT_EQ(top->startPoint(), OdGePoint3d(0, 0, 0));
  EXPECT_EQ(top->endPoint(), OdGePoint3d(0, 0, 0));
  EXPECT_EQ(data.complexes[0][0].faces.size(), 2u);
}

TEST_F(ConeBrep, ConesAcrossTheirAxisOrWithoutOneGiveNothing)
{
  const OdGePoint3d ends[] = {OdGePoint3d(5, 0, 0), OdGePoint3d(0, 0, 0)};
  for (const OdGePoint3d& end : ends)
  {
    OdSmartPtr<OdDgCone> c = cone(OdGePoint3d(), 1, end, 2, OdGeQuaternion(1, 0, 0, 0));
    OdDgBrepBuilderInitialData data;
    EXPECT_FALSE(build(*c, data));
    EXPECT_TRUE(data.edges.empty());
    EXPECT_TRUE(data.complexes.empty());
  }
  OdDgBrepBuilderInitialData data;
  double scale = 0;
  // A rotation of four zeros has no local Z: bad input, refused with
  // eInvalidInput before anything is made; without an axis the cone is
  // refused first.
  OdSmartPtr<OdDgCone> noFrame = cone(OdGePoint3d(), 1, OdGePoint3d(0, 0, 5), 2, OdGeQuaternion(0, 0, 0, 0));
  try
  {
    pe->getBrepBuilderInitialData(noFrame.get(), data, scale);
    ADD_FAILURE() << "no error";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eInvalidInput);
  }
  EXPECT_TRUE(data.edges.empty());
  EXPECT_TRUE(data.complexes.empty());
  OdSmartPtr<OdDgCone> neither = cone(OdGePoint3d(), 1, OdGePoint3d(), 2, OdGeQuaternion(0, 0, 0, 0));
  EXPECT_FALSE(pe->getBrepBuilderInitialData(neither.get(), data, scale));
  EXPECT_FALSE(pe->getBrepBuilderInitialData(nullptr, data, scale));
  OdSmartPtr<OdDgArc3d> notCone = OdDgArc3d::createObject();
  EXPECT_THROW(pe->getBrepBuilderInitialData(notCone.get(), data, scale), OdError);
}

TEST_F(ConeBrep, ObliqueConesAreRuledSurfacesBetweenTheirCircles)
{
  // The centre line leans away from the rotation's axis (Z).
  OdSmartPtr<OdDgCone> c = cone(OdGePoint3d(0, 0, 0), 2, OdGePoint3d(3, 0, 5), 0);
  OdDgBrepBuilderInitialData data;
  ASSERT_TRUE(build(*c, data));
  // Edges b and s only; the loop b, s, s reversed.
  ASSERT_EQ(data.edges.size(), 2u);
  const std::vector<OdDgBrepFace>& faces = data.complexes[0][0].faces;
  ASSERT_EQ(faces.size(), 2u);   // the surface, and the cap of circle 1
  const OdDgBrepFace& f = faces[0];
  EXPECT_EQ(f.surface.kind, OdDgBrepSurface::kNurbs);
  ASSERT_TRUE(f.surface.nurbs);
  int du = 0, dv = 0, pu = 0, pv = 0, nu = 0, nv = 0;
  OdGePoint3dArray poles;
  OdGeDoubleArray weights;
  OdGeKnotVector knotsU, knotsV;
  f.surface.nurbs->getDefinition(du, dv, pu, pv, nu, nv, poles, weights, knotsU, knotsV);
  EXPECT_EQ(dv, 1);
  EXPECT_EQ(poles.size(), 2 * data.edges[0].curve->isKindOf(OdGe::kNurbCurve3d) *
                              static_cast<const OdGeNurbCurve3d*>(data.edges[0].curve.get())->numControlPoints());
  EXPECT_EQ(knotsU[0], 0.0);
  EXPECT_EQ(knotsU[knotsU.length() - 1], 1.0);
  ASSERT_EQ(f.loops.size(), 1u);
  const std::vector<OdDgBrepCoedge>& loop = f.loops[0].coedges;
  ASSERT_EQ(loop.size(), 3u);
  EXPECT_EQ(loop[0].edge, 0u);
  EXPECT_EQ(loop[1].edge, 1u);
  EXPECT_FALSE(loop[1].reversed);
  EXPECT_EQ(loop[2].edge, 1u);
  EXPECT_TRUE(loop[2].reversed);
  // Every pole of the far end sits at the apex.
  for (std::size_t i = 1; i < poles.size(); i += 2)
    EXPECT_EQ(poles[i], OdGePoint3d(3, 0, 5));
  // The edge b is circle 1.
  OdGePoint3d p;
  for (double t : {0.0, 0.3, 0.8})
  {
    p = data.edges[0].curve->evalPoint(t);
    EXPECT_NEAR(p.distanceTo(OdGePoint3d()), 2.0, 1e-9);
  }
}
