// The 2D curve extension class: registered with the module, abstract, and
// taken back from the 2D line, arc and ellipse classes when the module
// stops.
#include <gtest/gtest.h>

#include "geometry/DgArcElements.h"
#include "geometry/DgCurveElement.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "OdError.h"

namespace
{
class NullCurvePE : public OdDgCurveElement2dPE
{
public:
  OdResult extensionOperationE(OdDgCurveElement2d*, void*, double) override { return eOk; }
  OdResult getSplitCurvesAtParams(const OdDgCurveElement2d*, const OdGeDoubleArray&, OdDgObjectArray&) override
  {
    return eOk;
  }
  OdResult extensionOperationF(OdDgCurveElement2d*, void*, void*) override { return eOk; }
  OdResult extensionOperationC(OdDgCurveElement2d*, double) override { return eOk; }
  OdResult extensionOperationD(OdDgCurveElement2d*, bool, void*) override { return eOk; }
  OdResult extensionOperationB(OdDgCurveElement2d*, void*) override { return eOk; }
  OdResult extensionOperationA(OdDgCurveElement2d*, void*, void*, bool) override { return eOk; }
};

OdResult errorOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}
} // namespace

TEST(CurveExtensionClass, TheModuleRegistersItAndTakesItBackFromTheCurveClasses)
{
  OdSmartPtr<NullCurvePE> pe = OdRxObjectImpl<NullCurvePE>::createObject();
  const long alone = pe->numRefs();
  {
    OdDgModuleScope module;
    ASSERT_NE(nullptr, OdDgCurveElement2dPE::desc());
    EXPECT_EQ(OdString("OdDgCurveElement2dPE"), OdDgCurveElement2dPE::desc()->name());
    EXPECT_EQ(OdRxObject::desc(), OdDgCurveElement2dPE::desc()->myParent());
    // Abstract: the class makes no objects.
    EXPECT_EQ(eNotApplicable, errorOf([] { OdDgCurveElement2dPE::desc()->create(); }));
    // A second registration is refused and the first one stays.
    OdRxClass* first = OdDgCurveElement2dPE::desc();
    EXPECT_EQ(eExtendedError, errorOf([] { OdDgCurveElement2dPE::rxInit(); }));
    EXPECT_EQ(first, OdDgCurveElement2dPE::desc());
    for (OdRxClass* cls : {OdDgLine2d::desc(), OdDgArc2d::desc(), OdDgEllipse2d::desc()})
      cls->addX(OdDgCurveElement2dPE::desc(), pe.get());
    EXPECT_EQ(alone + 3, pe->numRefs());
  }
  // The stop released every attachment and the class.
  EXPECT_EQ(alone, pe->numRefs());
  EXPECT_EQ(nullptr, OdDgCurveElement2dPE::desc());
  EXPECT_EQ(eNotInitializedYet, errorOf([] { OdDgCurveElement2dPE::rxUninit(); }));
  // A new start finds the classes without the old extension.
  OdDgModuleScope again;
  for (OdRxClass* cls : {OdDgLine2d::desc(), OdDgArc2d::desc(), OdDgEllipse2d::desc()})
    EXPECT_TRUE(cls->getX(OdDgCurveElement2dPE::desc()).isNull());
}
