// Every surface and solid of the V8 test drawings draws: something in
// shaded drawing, its components with the wireframe switch, and an extents
// drawing that covers what its components' extents drawings cover.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnLoadedElements.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "solids/DgSurfaceSolid.h"
#include "module/DgModule.h"
#include "OdGeExtents3d.h"
#include "OdGiBaseVectorizer.h"

namespace
{
// Draws each surface and solid of the test drawings by itself in several ways and compares the
// results with those of its components. A single pass gathers counts and the names of failing
// bodies, and the tests only read these facts, so they share one costly run and can run in any
// order. The wireframe switch sits on the services object shared by all drawings, so the pass sets
// it before each drawing that depends on it and turns it off again. Without drawings the tests are
// skipped.
bool isBody(const OdDgElement& e)
{
  return e.isKindOf(OdDgSolid::desc()) || e.isKindOf(OdDgSurface::desc());
}

// What the drawings' bodies gave, gathered in one pass over the files.
struct BodyFacts
{
  int files = 0;
  int bodies = 0;
  std::map<std::string, int> bodiesPerFile;
  std::vector<std::string> drewNothing;      // shaded drawing drew nothing
  std::vector<std::string> wireframeDiffers; // the wireframe drawing is not the components'
  std::vector<std::string> extentsDiffer;    // extents other than the components'
  // Counts visible bodies where both the body and some component gave a box, whether or not the
  // boxes agree.
  int withExtents = 0;
  int invisible = 0;
};

// The primitives a drawing of `e` by itself records.
std::size_t drawnCount(const OdDgElement& e, OdGiRegenType regen)
{
  dgntest::KeepingDraw draw(regen);
  e.worldDraw(&draw);
  return draw.drawn().size();
}

// The box an extents drawing of `e` covers; false when it draws nothing.
bool drawnExtents(const OdDgElement& e, OdGeExtents3d& box)
{
  OdGiExtCalc calc;
  calc.setRegenType(kOdGiForExtents);
  calc.draw(&e);
  return calc.getExtents(box);
}

bool sameBox(const OdGeExtents3d& a, const OdGeExtents3d& b)
{
  // The tolerance grows with the diagonal of the first box: a diagonal of 999 gives 1e-9 * 1000 =
  // 1e-6, and a box of no size still gets 1e-9.
  const double tol = 1e-9 * (1.0 + (a.maxPoint() - a.minPoint()).length());
  return a.minPoint().isEqualTo(b.minPoint(), OdGeTol(tol)) && a.maxPoint().isEqualTo(b.maxPoint(), OdGeTol(tol));
}

const BodyFacts& facts()
{
  // Runs once, on the first call, and the result stays for the later tests. It holds only numbers
  // and strings, so it can outlive the module and the databases.
  static const BodyFacts gathered = [] {
    BodyFacts f;
    // Declared before the services, so it is destroyed after them.
    OdDgModuleScope module;
    OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
    f.files = dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
      // Without a slash, rfind gives npos, and npos + 1 wraps to 0, which keeps the whole path.
      const std::string name = path.substr(path.rfind('/') + 1);
      dgntest::forEachLoadedElement(db.get(), [&](const OdDgElementPtr& e) {
        if (!isBody(*e))
          return;
        ++f.bodies;
        ++f.bodiesPerFile[name];
        const std::string where = name + " #" + std::to_string(e->elementId().getHandle());
        services->setDrawSurfaceWireframe(false);
        if (drawnCount(*e, kOdGiHideOrShadeCommand) == 0 || drawnCount(*e, kOdGiStandardDisplay) == 0)
          f.drewNothing.push_back(where);

        std::size_t children = 0;
        OdGeExtents3d childBox;
        bool anyChildBox = false;
        for (const OdDgElementId& id : std::vector<OdDgElementId>(e->childIds()))
        {
          if (id.isNull() || id.isErased())
            continue;
          OdDgElementPtr c = id.openObject();
          if (c.isNull() || !c->isKindOf(OdDgGraphicsElement::desc()))
            continue;
          // Components are counted with the switch still off; only the body itself is drawn with
          // it on.
          children += drawnCount(*c, kOdGiStandardDisplay);
          OdGeExtents3d box;
          if (drawnExtents(*c, box))
          {
            // The first box is assigned and later ones are merged, so the starting value of
            // `childBox` never enters the result.
            if (anyChildBox)
              childBox.addExt(box);
            else
              childBox = box;
            anyChildBox = true;
          }
        }
        services->setDrawSurfaceWireframe(true);
        // A body without drawn components is reported too, or 0 == 0 would pass.
        if (drawnCount(*e, kOdGiStandardDisplay) != children || children == 0)
          f.wireframeDiffers.push_back(where);
        services->setDrawSurfaceWireframe(false);

        // An invisible body is left out of extents, whatever its
        // components are.
        OdGeExtents3d own;
        const bool drawn = drawnExtents(*e, own);
        // Called with null traits, only for the returned flags; bit 0x10 is taken as the mark of
        // an invisible body.
        if (e->setAttributes(static_cast<OdGiSubEntityTraits*>(nullptr)) & 0x10)
        {
          ++f.invisible;
          if (drawn)
            f.extentsDiffer.push_back(where + " (invisible, with extents)");
        }
        else if (drawn && anyChildBox)
        {
          ++f.withExtents;
          if (!sameBox(own, childBox))
            f.extentsDiffer.push_back(where);
        }
        else
          f.extentsDiffer.push_back(where + " (no extents)");
      });
    });
    return f;
  }();
  return gathered;
}

std::string firstFew(const std::vector<std::string>& names)
{
  std::string s;
  for (std::size_t i = 0; i < names.size() && i < 5; ++i)
    s += names[i] + "; ";
  return s;
}

class SurfaceSolidDrawFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Skipping here keeps the test bodies from running, where a body count of 0 would fail.
    if (dgntest::v8TestFiles().empty())
      GTEST_SKIP() << "no V8 test drawings";
  }
};
} // namespace

TEST_F(SurfaceSolidDrawFiles, TheDrawingsHoldTheirSurfacesAndSolids)
{
  const BodyFacts& f = facts();
  // The total spans all the drawings, so adding or removing one that holds bodies changes it. The
  // three files below make up 1824 + 257 + 10 = 2091, and the other 46 lie elsewhere.
  EXPECT_EQ(f.bodies, 2137);
  const struct
  {
    const char* file;
    int bodies;
  } cases[] = {
      {"GlassColor.dgn", 1824},
      {"Complex Element Sample dataset.dgn", 257},
      {"TerrainVolumeWithHoles.dgn", 10},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.file);
    const auto it = f.bodiesPerFile.find(c.file);
    ASSERT_NE(it, f.bodiesPerFile.end());
    EXPECT_EQ(it->second, c.bodies);
  }
}

TEST_F(SurfaceSolidDrawFiles, EveryBodyDrawsSomething)
{
  const BodyFacts& f = facts();
  // An empty failure list proves nothing if no body was visited.
  ASSERT_GT(f.bodies, 0);
  EXPECT_TRUE(f.drewNothing.empty()) << f.drewNothing.size() << " drew nothing: " << firstFew(f.drewNothing);
}

TEST_F(SurfaceSolidDrawFiles, WithTheWireframeSwitchEveryBodyDrawsItsComponents)
{
  const BodyFacts& f = facts();
  ASSERT_GT(f.bodies, 0);
  EXPECT_TRUE(f.wireframeDiffers.empty()) << f.wireframeDiffers.size() << ": " << firstFew(f.wireframeDiffers);
}

TEST_F(SurfaceSolidDrawFiles, EveryBodyHasTheExtentsOfItsComponents)
{
  const BodyFacts& f = facts();
  ASSERT_GT(f.bodies, 0);
  // A visible body that lacks its own box or a component box adds to neither count, so the sum
  // would fall short.
  EXPECT_EQ(f.withExtents + f.invisible, f.bodies);
  EXPECT_GT(f.withExtents, 0);
  EXPECT_TRUE(f.extentsDiffer.empty()) << f.extentsDiffer.size() << ": " << firstFew(f.extentsDiffer);
}
