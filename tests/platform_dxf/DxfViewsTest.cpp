// The views a drawing asks for, as the layout helper gets them: the model's
// active viewport and the paper viewports, parallel or in perspective with
// the camera where the file puts it and the field its lens shows.

#include "DxfTestSupport.h"

#include <cmath>

#include "DbLayoutSource.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"

using namespace dxftest;

namespace
{
OdDbDatabasePtr load(const std::string& path)
{
  OdDbHostAppServices services;
  return services.readFile(OdString(path, CP_UTF_8));
}

// A model view in perspective (camera 100 above the target, 50 mm lens, a
// 2:1 window 30 high) and a sheet with one viewport in perspective (camera
// 40 from its target, 35 mm lens, 120 x 80 on paper) and one parallel.
std::string viewsFixture(const std::string& name, bool modelPerspective)
{
  return makeFixture(name, std::string(R"(
doc = ezdxf.new('R2018')
msp = doc.modelspace()
msp.add_line((0, 0, 0), (10, 0, 0))
vp = doc.viewports.get('*Active')[0]
vp.dxf.view_mode = )") + (modelPerspective ? "1" : "0") + R"(
vp.dxf.focal_length = 50
vp.dxf.direction = (0, 0, 100)
vp.dxf.target = (1, 2, 0)
vp.dxf.height = 30
vp.dxf.aspect_ratio = 2.0
psp = doc.layout('Layout1')
a = psp.add_viewport(center=(100, 100), size=(120, 80), view_center_point=(0, 0), view_height=20)
a.dxf.flags = a.dxf.flags | 1
a.dxf.view_direction_vector = (0, 0, 40)
a.dxf.perspective_lens_length = 35
b = psp.add_viewport(center=(250, 100), size=(60, 60), view_center_point=(5, 5), view_height=10)
b.dxf.flags = b.dxf.flags & ~1
b.dxf.view_direction_vector = (0, 0, 1)
b.dxf.perspective_lens_length = 35
doc.saveas(path)
)");
}
} // namespace

TEST(DxfViews, ModelViewportInPerspectiveHasCameraAndLensField)
{
  ASSERT_TRUE(haveEzdxf()) << "python3-ezdxf is missing (scripts/setup.sh installs it)";
  struct Case
  {
    bool perspective;
    double width, height, distance;
  };
  // 2:1 is wider than the 3:2 frame: the frame's 36 mm width is the limit,
  // 36 * 100 / 50 = 72 wide and 36 high. In parallel the stored window holds.
  const Case cases[] = {{true, 72.0, 36.0, 100.0}, {false, 60.0, 30.0, 100.0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.perspective ? "perspective" : "parallel");
    OdDbDatabasePtr pDb = load(viewsFixture(c.perspective ? "view_model_p.dxf" : "view_model_o.dxf", c.perspective));
    ASSERT_FALSE(pDb.isNull());
    pDb->setCurrentLayout(OdString(L"Model"));
    const OdDbLayoutViews views = odDbCollectLayoutViews(pDb.get(), OdDbObjectId(), nullptr);
    ASSERT_TRUE(views.isModel);
    ASSERT_EQ(views.views.size(), 1u);
    const OdGsViewportInfo& v = views.views[0];
    EXPECT_EQ(v.perspective, c.perspective);
    EXPECT_NEAR(v.fieldWidth, c.width, 1e-9);
    EXPECT_NEAR(v.fieldHeight, c.height, 1e-9);
    EXPECT_NEAR(v.direction.length(), c.distance, 1e-9);
    EXPECT_NEAR(v.target.x, 1.0, 1e-12);
    EXPECT_NEAR(v.target.y, 2.0, 1e-12);
  }
}

TEST(DxfViews, PaperViewportsKeepTheirOwnProjection)
{
  ASSERT_TRUE(haveEzdxf()) << "python3-ezdxf is missing (scripts/setup.sh installs it)";
  OdDbDatabasePtr pDb = load(viewsFixture("view_paper.dxf", false));
  ASSERT_FALSE(pDb.isNull());
  const OdDbObjectId layoutId = pDb->findLayoutNamed(OdString(L"Layout1"));
  ASSERT_FALSE(layoutId.isNull());
  const OdDbLayoutViews views = odDbCollectLayoutViews(pDb.get(), layoutId, nullptr);
  ASSERT_FALSE(views.isModel);
  ASSERT_EQ(views.views.size(), 3u);  // the sheet, then the two viewports
  EXPECT_FALSE(views.views[0].perspective);

  // 120 x 80 is the frame's own 3:2: 36 * 40 / 35 wide, 24 * 40 / 35 high.
  const OdGsViewportInfo& p = views.views[1];
  EXPECT_TRUE(p.perspective);
  EXPECT_NEAR(p.direction.length(), 40.0, 1e-9);
  EXPECT_NEAR(p.fieldWidth, 36.0 * 40.0 / 35.0, 1e-9);
  EXPECT_NEAR(p.fieldHeight, 24.0 * 40.0 / 35.0, 1e-9);

  const OdGsViewportInfo& o = views.views[2];
  EXPECT_FALSE(o.perspective);
  EXPECT_NEAR(o.fieldHeight, 10.0, 1e-9);
  EXPECT_NEAR(o.fieldWidth, 10.0, 1e-9);

  // The abstract view answers the same.
  odDbRegisterViewportAbstractView();
  OdDbObjectPtr a = OdDbObjectId(p.viewportObjectId).openObject();
  OdDbObjectPtr b = OdDbObjectId(o.viewportObjectId).openObject();
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());
  OdAbstractViewPE* pe = odDbViewportAbstractViewPE(a.get());
  ASSERT_NE(pe, nullptr);
  EXPECT_TRUE(pe->isPerspective(a.get()));
  EXPECT_FALSE(pe->isPerspective(b.get()));
}

TEST(DxfViews, SettingAPerspectiveViewStoresModeAndLens)
{
  ASSERT_TRUE(haveEzdxf()) << "python3-ezdxf is missing (scripts/setup.sh installs it)";
  OdDbDatabasePtr pDb = load(viewsFixture("view_set.dxf", false));
  ASSERT_FALSE(pDb.isNull());
  const OdDbLayoutViews views = odDbCollectLayoutViews(pDb.get(), pDb->findLayoutNamed(OdString(L"Layout1")), nullptr);
  ASSERT_EQ(views.views.size(), 3u);
  // The parallel square viewport (60 x 60) turned to perspective: a camera
  // 48 away that sees 24 x 24 at the target needs a 24 * 48 / 24 = 48 mm lens.
  OdDbObjectPtr obj = OdDbObjectId(views.views[2].viewportObjectId).openObject(OdDb::kForWrite);
  ASSERT_FALSE(obj.isNull());
  OdAbstractViewPE* pe = odDbViewportAbstractViewPE(obj.get());
  ASSERT_NE(pe, nullptr);
  pe->setView(obj.get(), OdGePoint3d(3, 4, 0), OdGeVector3d(0, 0, 48), OdGeVector3d::kYAxis, 24, 24, true);
  auto* pVp = static_cast<OdDbViewport*>(obj.get());
  EXPECT_TRUE(pVp->isPerspectiveOn());
  EXPECT_NEAR(pVp->lensLength(), 48.0, 1e-9);
  const OdGsViewportInfo after = odDbViewportInfo(pVp, 2);
  EXPECT_TRUE(after.perspective);
  EXPECT_NEAR(after.fieldHeight, 24.0, 1e-9);
  EXPECT_NEAR(after.direction.length(), 48.0, 1e-9);

  // And back to parallel: the mode bit goes, the window is the view height.
  pe->setView(obj.get(), OdGePoint3d(3, 4, 0), OdGeVector3d(0, 0, 48), OdGeVector3d::kYAxis, 24, 24, false);
  EXPECT_FALSE(pVp->isPerspectiveOn());
  EXPECT_FALSE(odDbViewportInfo(pVp, 2).perspective);
}

TEST(DxfViews, UnusableLensOrDistanceLeavesTheViewParallel)
{
  ASSERT_TRUE(haveEzdxf()) << "python3-ezdxf is missing (scripts/setup.sh installs it)";
  // A zero or absurd lens cannot place a camera; the stored window is used.
  for (const char* lens : {"0", "-5", "1e300"})
  {
    SCOPED_TRACE(lens);
    const std::string path = makeFixture(std::string("view_lens_") + (lens[0] == '-' ? "neg" : lens) + ".dxf", std::string(R"(
doc = ezdxf.new('R2018')
vp = doc.viewports.get('*Active')[0]
vp.dxf.view_mode = 1
vp.dxf.focal_length = )") + lens + R"(
vp.dxf.direction = (0, 0, 100)
vp.dxf.height = 30
vp.dxf.aspect_ratio = 2.0
doc.saveas(path)
)");
    OdDbDatabasePtr pDb = load(path);
    ASSERT_FALSE(pDb.isNull());
    pDb->setCurrentLayout(OdString(L"Model"));
    const OdDbLayoutViews views = odDbCollectLayoutViews(pDb.get(), OdDbObjectId(), nullptr);
    ASSERT_EQ(views.views.size(), 1u);
    EXPECT_FALSE(views.views[0].perspective);
    EXPECT_NEAR(views.views[0].fieldHeight, 30.0, 1e-9);
  }
}

TEST(DxfViews, DirectionWithoutUsableLengthGivesAPlanView)
{
  ASSERT_TRUE(haveEzdxf()) << "python3-ezdxf is missing (scripts/setup.sh installs it)";
  // Directions whose length overflows or is nothing: the view still gets
  // eye axes (an exception here once ended the whole program).
  struct Case
  {
    const char* name;
    const char* direction;
  } cases[] = {
      {"huge", "(1e300, 1e300, 1e300)"},
      {"hugemix", "(1e308, -1e308, 1e-300)"},
      {"zero", "(0, 0, 0)"},
      {"tiny", "(1e-320, 0, 0)"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string path = makeFixture(std::string("view_dir_") + c.name + ".dxf", std::string(R"(
doc = ezdxf.new('R2018')
doc.modelspace().add_line((0, 0, 0), (10, 0, 0))
vp = doc.viewports.get('*Active')[0]
vp.dxf.direction = )") + c.direction + R"(
vp.dxf.view_twist = 30
vp.dxf.height = 30
vp.dxf.aspect_ratio = 2.0
psp = doc.layout('Layout1')
a = psp.add_viewport(center=(100, 100), size=(120, 80), view_center_point=(0, 0), view_height=20)
a.dxf.view_direction_vector = )" + c.direction + R"(
a.dxf.view_twist_angle = 45
doc.saveas(path)
)");
    OdDbDatabasePtr pDb = load(path);
    ASSERT_FALSE(pDb.isNull());
    for (const wchar_t* layout : {L"Model", L"Layout1"})
    {
      pDb->setCurrentLayout(OdString(layout));
      OdDbLayoutViews views;
      ASSERT_NO_THROW(views = odDbCollectLayoutViews(pDb.get(), OdDbObjectId(), nullptr));
      ASSERT_FALSE(views.views.empty());
      for (const OdGsViewportInfo& v : views.views)
      {
        EXPECT_TRUE(std::isfinite(v.upVector.x) && std::isfinite(v.upVector.y) && std::isfinite(v.upVector.z));
        EXPECT_NEAR(v.upVector.length(), 1.0, 1e-9);
      }
    }
  }
}
