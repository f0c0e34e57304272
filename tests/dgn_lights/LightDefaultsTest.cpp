// A new light of each kind: its default texts in order, its cell name, its
// symbol geometry and the linkage that marks it a light, in memory and
// through a saved file.
#include "LightFixture.h"

#include <functional>

#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "linkages/DgDependencyKinds.h"
#include "linkages/DgLinkageKinds.h"
#include "OdGeQuaternion.h"

using namespace lights;

namespace
{
struct KindCase
{
  const char* what;
  std::function<OdDgElementPtr()> make;
  const char* cellName;
  std::vector<std::string> texts;
  std::size_t geometry;
};

const std::vector<std::string> kCommon = {"On: Y",          "Intensity: 1.0000", "Brightness: 1500.0", "Shadow: Y",
                                          "Resolution: 256", "Red: 1.000",        "Green: 1.000",       "Blue: 1.000"};

std::vector<std::string> withName(const char* name, std::vector<std::string> rest)
{
  rest.insert(rest.begin() + 1, std::string("Name: ") + name);
  return rest;
}

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<KindCase>& kinds()
{
  static const std::vector<KindCase> all = {
    {"distant", [] { return OdDgElementPtr(OdDgLightDistant::createObject()); }, "DISTLT",
     withName("Distant light", kCommon), 3},
    {"point", [] { return OdDgElementPtr(OdDgLightPoint::createObject()); }, "PNTLT",
     plus(withName("Point light", kCommon), {"Distance: 0.0010"}), 32},
    {"spot", [] { return OdDgElementPtr(OdDgLightSpot::createObject()); }, "SPOTLT",
     plus(withName("Spot light", kCommon), {"Distance: 0.0010", "Cone Angle: 30", "Delta Angle: 5"}), 2},
    {"area", [] { return OdDgElementPtr(OdDgLightArea::createObject()); }, "AREALT",
     plus(withName("Area light", kCommon), {"Distance: 0.0010", "Samples: 4"}), 0},
    {"sky opening", [] { return OdDgElementPtr(OdDgLightOpenSky::createObject()); }, "SKYLT",
     {"On: Y", "Name: Sky opening", "Max Samples: 20", "Min Samples: 8"}, 0},
  };
  return all;
}

std::size_t nonTextChildren(const OdDgCellHeaderElement& cell)
{
  std::size_t n = 0;
  for (const OdDgElementPtr& e : cell.members())
    n += dynamic_cast<const OdDgText3d*>(e.get()) ? 0 : 1;
  return n;
}

std::vector<OdDgElementPtr> geometryOf(const OdDgCellHeaderElement& cell)
{
  std::vector<OdDgElementPtr> out;
  for (const OdDgElementPtr& e : cell.members())
    if (!dynamic_cast<const OdDgText3d*>(e.get()))
      out.push_back(e);
  return out;
}

// The application ids of the element's element-id dependency linkages.
std::vector<OdUInt16> markerApps(const OdDgElement& e)
{
  std::vector<OdUInt16> out;
  for (std::size_t n = 0;; ++n)
  {
    OdDgAttributeLinkagePtr l = odDgLinkageAt(e, 0x56D0, n);
    if (l.isNull())
      break;
    OdSmartPtr<OdDgDepLinkageElementIdImpl> d = OdDgDepLinkageElementIdImpl::cast(l.get());
    if (d.get() && d->getCount() == 1 && d->getItemAt(0) == 0xCCCCCCCCull)
      out.push_back(d->getAppId());
  }
  return out;
}

void expectPoint(const OdGePoint3d& p, double x, double y, double z)
{
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
  EXPECT_NEAR(p.z, z, 1e-9);
}
} // namespace

class LightDefaults : public LightDatabase
{
};

TEST_F(LightDefaults, EachKindGetsItsTextsInOrderItsNameGeometryAndMarker)
{
  for (const KindCase& k : kinds())
    for (const bool geometry : {false, true})
    {
      SCOPED_TRACE(std::string(k.what) + (geometry ? " with geometry" : ""));
      SetUp();
      OdDgElementPtr e = k.make();
      model->addElement(e.get());
      OdDgLightCell* light = dynamic_cast<OdDgLightCell*>(e.get());
      ASSERT_NE(light, nullptr);
      light->initLight(geometry, 10.0);
      EXPECT_EQ(textsOf(*light), k.texts);
      EXPECT_EQ(narrow(light->getName()), k.cellName);
      EXPECT_EQ(nonTextChildren(*light), geometry ? k.geometry : 0u);
      EXPECT_EQ(markerApps(*light), std::vector<OdUInt16>{22239});
      // Run again, the texts are found and not made twice; the symbol and
      // the marker come a second time.
      light->initLight(geometry, 10.0);
      EXPECT_EQ(textsOf(*light), k.texts);
      EXPECT_EQ(nonTextChildren(*light), geometry ? 2 * k.geometry : 0u);
      EXPECT_EQ(markerApps(*light).size(), 2u);

      OdDgDatabasePtr back = saveAndRead(std::string(k.what).substr(0, 4) + (geometry ? "g" : "n"));
      OdDgElementPtr read = firstElement(back.get());
      ASSERT_TRUE(read.get());
      EXPECT_EQ(read->isA(), e->isA());
      const OdDgLightCell* readLight = dynamic_cast<const OdDgLightCell*>(read.get());
      ASSERT_NE(readLight, nullptr);
      EXPECT_EQ(textsOf(*readLight), k.texts);
      EXPECT_EQ(nonTextChildren(*readLight), geometry ? 2 * k.geometry : 0u);
      EXPECT_EQ(readLight->getType(), light->getType());
      EXPECT_TRUE(readLight->getOnFlag());
    }
}

TEST_F(LightDefaults, APointLightsRaysDoNotTurnWithTheCellAndAreWhite)
{
  OdDgLightPointPtr light = OdDgLightPoint::createObject();
  model->addElement(light.get());
  light->setOrigin(OdGePoint3d(100, 200, 300));
  light->setLightTransformation(OdGeMatrix3d::rotation(0.7, OdGeVector3d::kZAxis));
  light->initLight(true, 10.0);
  const std::vector<OdDgElementPtr> rays = geometryOf(*light);
  ASSERT_EQ(rays.size(), 32u);
  const OdDgLine3d* first = dynamic_cast<const OdDgLine3d*>(rays[0].get());
  ASSERT_NE(first, nullptr);
  expectPoint(first->getStartPoint(), 100.057, 200, 300);
  expectPoint(first->getEndPoint(), 100.482, 200, 300);
  const OdDgLine3d* last = dynamic_cast<const OdDgLine3d*>(rays[31].get());
  expectPoint(last->getStartPoint(), 100 - 0.028, 200 - 0.04, 300.028);
  for (const OdDgElementPtr& ray : rays)
    EXPECT_EQ(static_cast<const OdDgGraphicsElement*>(ray.get())->getColor(), 0xFFFFFFu);
}

TEST_F(LightDefaults, ADistantLightsArrowPointsAlongItsAxisToTheOrigin)
{
  OdDgLightDistantPtr light = OdDgLightDistant::createObject();
  model->addElement(light.get());
  light->setOrigin(OdGePoint3d(1, 2, 3));
  light->setLightTransformation(OdGeMatrix3d::rotation(3.141592653589793 / 2, OdGeVector3d::kZAxis));
  light->initLight(true, 100.0);
  const std::vector<OdDgElementPtr> lines = geometryOf(*light);
  ASSERT_EQ(lines.size(), 3u);
  const double ends[3][2] = {{0, -25.6}, {-2.6, -4.8}, {2.6, -4.8}};
  for (int i = 0; i < 3; ++i)
  {
    SCOPED_TRACE(i);
    const OdDgLine3d* l = dynamic_cast<const OdDgLine3d*>(lines[i].get());
    ASSERT_NE(l, nullptr);
    expectPoint(l->getStartPoint(), 1, 2, 3);
    expectPoint(l->getEndPoint(), 1 + ends[i][0], 2 + ends[i][1], 3);
  }
}

TEST_F(LightDefaults, ASpotLightsLampIsTwoCones)
{
  OdDgLightSpotPtr light = OdDgLightSpot::createObject();
  model->addElement(light.get());
  light->initLight(true, 1.0);
  const std::vector<OdDgElementPtr> parts = geometryOf(*light);
  ASSERT_EQ(parts.size(), 2u);
  const OdDgCone* head = dynamic_cast<const OdDgCone*>(parts[0].get());
  const OdDgCone* body = dynamic_cast<const OdDgCone*>(parts[1].get());
  ASSERT_TRUE(head && body);
  expectPoint(head->getCenter1(), 0, 0, 0);
  expectPoint(head->getCenter2(), -0.096, 0, 0);
  EXPECT_DOUBLE_EQ(head->getRadius1(), 0.088);
  EXPECT_DOUBLE_EQ(head->getRadius2(), 0.048);
  EXPECT_EQ(head->getConeType(), 0u);
  expectPoint(body->getCenter1(), -0.096, 0, 0);
  expectPoint(body->getCenter2(), -0.336, 0, 0);
  EXPECT_DOUBLE_EQ(body->getRadius1(), 0.048);
  EXPECT_DOUBLE_EQ(body->getRadius2(), 0.048);
  EXPECT_EQ(body->getConeType(), 2u);
  EXPECT_TRUE(body->isCapped());
  // The rotation: a quarter turn about X, then the cell's (identity),
  // transposed.
  const OdGeQuaternion expected(OdGeMatrix3d::rotation(1.5707963267948966, OdGeVector3d::kXAxis).transpose());
  const OdGeQuaternion q = head->getRotation();
  const double sign = (q.w * expected.w + q.x * expected.x + q.y * expected.y + q.z * expected.z) < 0 ? -1 : 1;
  EXPECT_NEAR(q.w, sign * expected.w, 1e-9);
  EXPECT_NEAR(q.x, sign * expected.x, 1e-9);
  EXPECT_NEAR(q.y, sign * expected.y, 1e-9);
  EXPECT_NEAR(q.z, sign * expected.z, 1e-9);
}

TEST_F(LightDefaults, ALightOutsideADatabaseGetsItsSymbolWithoutColourTable)
{
  OdDgLightDistantPtr light = OdDgLightDistant::createObject();
  light->initLight(true, 1.0);
  EXPECT_EQ(geometryOf(*light).size(), 3u);
  EXPECT_EQ(textsOf(*light), withName("Distant light", kCommon));
  model->addElement(light.get());
  OdDgDatabasePtr back = saveAndRead("outside");
  OdDgElementPtr read = firstElement(back.get());
  ASSERT_TRUE(OdDgLightDistant::cast(read.get()).get());
  EXPECT_EQ(geometryOf(*OdDgLightDistant::cast(read.get())).size(), 3u);
}
