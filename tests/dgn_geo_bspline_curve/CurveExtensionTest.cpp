// A B-spline curve extension attached to a curve class answers the point's
// parameter and the area in place of the curve's own computation; without
// one, or once it is taken away, the curve answers itself.
#include "CurveFixtures.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"

using namespace bsctest;

namespace
{
template <class Element, class PE, class Point> class AnsweringPE : public PE
{
public:
  int calls = 0;
  bool throwIt = false;
  const void* seen = nullptr;
  OdResult answer(const void* e)
  {
    ++calls;
    seen = e;
    if (throwIt)
      throw OdError(eInvalidContext);
    return eOk;
  }
  OdResult getParamAtPoint(const Element* e, const Point&, double& param) override
  {
    param = 0.25;
    return answer(e);
  }
  OdResult getArea(const Element* e, double& area) override
  {
    area = 7.0;
    return answer(e);
  }
};
typedef AnsweringPE<OdDgCurveElement2d, OdDgBSplineCurve2dPE, OdGePoint2d> Answering2d;
typedef AnsweringPE<OdDgCurveElement3d, OdDgBSplineCurve3dPE, OdGePoint3d> Answering3d;

// Takes the extension away however the test ends.
struct Attached
{
  OdRxClass* cls;
  OdRxClass* pe;
  Attached(OdRxClass* c, OdRxClass* p, OdRxObject* x) : cls(c), pe(p) { cls->addX(pe, x); }
  ~Attached() { cls->delX(pe); }
};

template <class Curve, class Answering, class Point>
void checkExtension(Curve& curve, OdRxClass* attachTo, OdRxClass* peClass, const Point& onCurve,
                    const Point& offCurve)
{
  // The curve's own answers first: a point on it, a point off it.
  double param = -1.0, area = -1.0;
  ASSERT_EQ(curve.getParamAtPoint(onCurve, param), eOk);
  EXPECT_NEAR(param, 0.5, 1e-9);
  EXPECT_EQ(curve.getParamAtPoint(offCurve, param), eInvalidInput);
  const OdResult ownArea = curve.getArea(area);
  const double ownAreaValue = area;
  {
    OdSmartPtr<Answering> pe = OdRxObjectImpl<Answering>::createObject();
    Attached attached(attachTo, peClass, pe.get());
    const long refs = pe->numRefs();
    EXPECT_EQ(curve.getParamAtPoint(offCurve, param), eOk);
    EXPECT_EQ(param, 0.25);
    EXPECT_EQ(curve.getArea(area), eOk);
    EXPECT_EQ(area, 7.0);
    EXPECT_EQ(pe->calls, 2);
    EXPECT_EQ(pe->seen, static_cast<const void*>(&curve));
    // A throwing extension lets its error through and is released.
    pe->throwIt = true;
    EXPECT_THROW(curve.getArea(area), OdError);
    EXPECT_EQ(pe->numRefs(), refs);
  }
  EXPECT_EQ(curve.getParamAtPoint(offCurve, param), eInvalidInput);
  area = -1.0;
  EXPECT_EQ(curve.getArea(area), ownArea);
  EXPECT_EQ(area, ownAreaValue);
}
} // namespace

TEST_F(CurveInDatabase, AnAttachedCurveExtensionAnswersParameterAndArea)
{
  // A straight curve of order 2 from (0, 0) to (4, 0): (2, 0) lies halfway.
  ASSERT_EQ(curve->setControlPoints(2, false, false, pts3({{0, 0, 0}, {4, 0, 0}}), OdGeKnotVector(),
                                    OdGeDoubleArray()),
            eOk);
  ASSERT_EQ(curve2d->setControlPoints(2, false, false, pts2({{0, 0}, {4, 0}}), OdGeKnotVector(), OdGeDoubleArray()),
            eOk);
  // Found on the class itself, and through a parent class.
  checkExtension<OdDgBSplineCurve3d, Answering3d>(*curve, OdDgBSplineCurve3d::desc(), OdDgBSplineCurve3dPE::desc(),
                                                  OdGePoint3d(2, 0, 0), OdGePoint3d(2, 1, 0));
  checkExtension<OdDgBSplineCurve2d, Answering2d>(*curve2d, OdDgCurveElement2d::desc(), OdDgBSplineCurve2dPE::desc(),
                                                  OdGePoint2d(2, 0), OdGePoint2d(2, 1));
}
