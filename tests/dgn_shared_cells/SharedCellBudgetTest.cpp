// Shared cells that name the next definition many times over: the work of
// drawing, measuring and exploding one reference has a budget, not only a
// nesting depth, and running out of it is reported once.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgSharedCellBuild.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgLinearElements.h"
#include "cells/DgSharedCellElements.h"
#include "cells/DgSharedCellWalk.h"
#include "tables/DgTables.h"

namespace
{
struct Fan
{
  int depth;    // definitions, one inside the other
  int fanOut;   // references to the next in each, lines in the last
};

class SharedCellBudget : public ::testing::TestWithParam<Fan>
{
protected:
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    model = db->modelAt(0);
  }

  OdDgSharedCellDefinitionPtr definition(const OdString& name)
  {
    OdDgSharedCellDefinitionPtr def = dgntest::addSharedCellDefinition(*db, name);
    return def;
  }

  OdDgSharedCellReferencePtr reference(const OdString& name, OdDgSharedCellDefinition* owner)
  {
    OdDgSharedCellReferencePtr ref = dgntest::addSharedCellReference(*db, *model, name, owner);
    return ref;
  }

  // Definitions L0 .. L(depth-1): each holds `fanOut` references to the
  // next, the last `fanOut` lines; the answer is a reference to L0. Made
  // from the top down: a definition measures itself as it grows, and the
  // ones it names are empty while it does.
  OdDgSharedCellReferencePtr build(const Fan& f)
  {
    for (int level = 0; level < f.depth; ++level)
    {
      OdDgSharedCellDefinitionPtr def = definition(name(level));
      for (int i = 0; i < f.fanOut; ++i)
      {
        if (level + 1 < f.depth)
        {
          OdDgSharedCellReferencePtr ref = reference(name(level + 1), def.get());
          ref->setOrigin(OdGePoint3d(i, level, 0));
        }
        else
        {
          OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
          line->setEndPoint(OdGePoint3d(1, i + 1, 0));
          def->add(line.get());
        }
      }
    }
    return reference(name(0), nullptr);
  }

  static OdString name(int level) { return OdString(("L" + std::to_string(level)).c_str()); }

  std::size_t budgetWarnings() const
  {
    std::size_t n = 0;
    for (const OdString& w : services->warnings())
      n += w.toUtf8().find("budget") != std::string::npos;
    return n;
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModel* model = nullptr;
};

// What the reference holds drawn out: fanOut^depth lines.
double linesHeld(const Fan& f) { return std::pow(double(f.fanOut), double(f.depth)); }

// Every child visited on the way: fanOut + fanOut^2 + ... + fanOut^depth.
double elementsVisited(const Fan& f)
{
  double total = 0.0;
  for (int k = 1; k <= f.depth; ++k)
    total += std::pow(double(f.fanOut), double(k));
  return total;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Generous for a debug or sanitizer build; without the budget the large
// cases take minutes or never end.
constexpr double kSecondsPerCall = 20.0;
} // namespace

TEST_P(SharedCellBudget, DrawingExtentsAndExplodeStayWithinTheBudgetAndWarnOncePerCall)
{
  const Fan f = GetParam();
  OdDgSharedCellReferencePtr top = build(f);
  const std::size_t budget = OdDgSharedCellWalk::kMaxExpansion;
  const bool fits = elementsVisited(f) <= double(budget);

  for (int call = 0; call < 2; ++call)
  {
    services->clearWarnings();
    dgntest::RecordingDraw draw;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(top->worldDraw(&draw));
    EXPECT_LT(secondsSince(start), kSecondsPerCall);
    const std::size_t lines = draw.count("polyline");
    if (fits)
    {
      EXPECT_EQ(double(lines), linesHeld(f));
      EXPECT_EQ(budgetWarnings(), 0u);
    }
    else
    {
      EXPECT_LE(lines, budget);
      EXPECT_GT(lines, 0u);
      EXPECT_EQ(budgetWarnings(), 1u) << "call " << call;
    }
  }

  services->clearWarnings();
  OdGeExtents3d ext;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(top->getGeomExtents(ext), eOk);
  EXPECT_LT(secondsSince(start), kSecondsPerCall);
  EXPECT_TRUE(ext.isValidExtents());
  EXPECT_EQ(budgetWarnings(), fits ? 0u : 1u);

  services->clearWarnings();
  OdDgObjectArray pieces;
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(top->explode(pieces), eOk);
  EXPECT_LT(secondsSince(start), kSecondsPerCall);
  ASSERT_EQ(pieces.size(), 1u);
  const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(pieces[0].get());
  ASSERT_NE(cell, nullptr);
  // An explode copies the first level only: its references stay references.
  EXPECT_EQ(cell->members(true).size(), std::size_t(f.fanOut));
  EXPECT_EQ(budgetWarnings(), 0u);

  services->clearWarnings();
  start = std::chrono::steady_clock::now();
  (void)top->getClassMap();
  EXPECT_LT(secondsSince(start), kSecondsPerCall);
  EXPECT_EQ(budgetWarnings(), fits ? 0u : 1u);

  // Bringing the reference to the front measures the priorities of all it
  // holds: the same walk, the same budget.
  services->clearWarnings();
  start = std::chrono::steady_clock::now();
  EXPECT_TRUE(model->changeDisplayOrder({top->elementId()}, {}, 3));
  EXPECT_LT(secondsSince(start), kSecondsPerCall);
  EXPECT_EQ(budgetWarnings(), fits ? 0u : 1u);
}

// (1,1), (2,3) and (3,10) fit and draw exactly what they hold; the
// others hold far more than any drawing does.
INSTANTIATE_TEST_SUITE_P(DepthAndFanOut, SharedCellBudget,
                         ::testing::Values(Fan{1, 1}, Fan{2, 3}, Fan{3, 10}, Fan{4, 20}, Fan{20, 2}, Fan{64, 2},
                                           Fan{10, 10}, Fan{3, 1000}),
                         [](const ::testing::TestParamInfo<Fan>& info) {
                           return "Depth" + std::to_string(info.param.depth) + "FanOut" +
                                  std::to_string(info.param.fanOut);
                         });

// A host may give its walks a smaller budget: the same walk then ends
// sooner, warns once, and the next thread-wide setting is what later calls
// start with.
TEST_F(SharedCellBudget, ASmallerBudgetEndsTheSameWalkSooner)
{
  struct Restore
  {
    ~Restore() { OdDgSharedCellWalk::setMaxExpansion(OdDgSharedCellWalk::kMaxExpansion); }
  } restore;
  OdDgSharedCellReferencePtr top = build(Fan{20, 2});
  for (const std::size_t budget : {std::size_t(1), std::size_t(100), std::size_t(5000)})
  {
    OdDgSharedCellWalk::setMaxExpansion(budget);
    EXPECT_EQ(OdDgSharedCellWalk::maxExpansion(), budget);
    services->clearWarnings();
    dgntest::RecordingDraw draw;
    EXPECT_TRUE(top->worldDraw(&draw));
    EXPECT_LE(draw.count("polyline"), budget);
    EXPECT_EQ(budgetWarnings(), 1u) << budget;
    services->clearWarnings();
    OdGeExtents3d ext;
    (void)top->getGeomExtents(ext);
    EXPECT_EQ(budgetWarnings(), 1u) << budget;
  }
  // Zero would refuse every walk before its first element: one is kept.
  OdDgSharedCellWalk::setMaxExpansion(0);
  EXPECT_EQ(OdDgSharedCellWalk::maxExpansion(), 1u);
  // Back to the default, a walk that fits draws all it holds again: the
  // next to last level holds two references to the last, of two lines each.
  OdDgSharedCellWalk::setMaxExpansion(OdDgSharedCellWalk::kMaxExpansion);
  OdDgSharedCellReferencePtr small = reference(name(18), nullptr);
  services->clearWarnings();
  dgntest::RecordingDraw draw;
  EXPECT_TRUE(small->worldDraw(&draw));
  EXPECT_EQ(draw.count("polyline"), 4u);
  EXPECT_EQ(budgetWarnings(), 0u);
}
