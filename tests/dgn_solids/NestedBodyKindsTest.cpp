// Bodies nested in a surface or solid are bodies of their own kind: in the
// builder input only projection bodies take a complex, and the revolution
// parts gather every revolution body, so a nested body of another kind
// neither refuses the body around it nor is lost.
#include "SolidBrepFixtures.h"

#include "solids/DgSolidBrep.h"

using namespace solbrep;

namespace
{
typedef std::vector<std::pair<OdDgElementPtr, OdUInt32>> Children;

// A projection box, a revolution, a body with line and arc rules, and a
// revolution whose second profile has another shape.
enum Kind
{
  kBox,
  kTurn,
  kMixed,
  kBadTurn
};

class NestedBodyKinds : public Fixture
{
protected:
  OdDg3dSolidBrepBuilderInitialDataPEPtr extension(const OdDgElementPtr& e)
  {
    return OdDg3dSolidBrepBuilderInitialDataPE::cast(e->isA()->getX(OdDgBrepBuilderInitialDataPE::desc()).get());
  }

  // The rectangle x 1..2, z z0..z0+1 in the XZ plane turned about z by
  // `sweep`, its corners joined by arcs; a triangle as the second profile
  // when `mismatched`.
  Children turnChildren(double sweep, double z0, bool mismatched)
  {
    auto profileAt = [&](double angle, bool triangle) {
      std::vector<OdGePoint3d> pts = {{1, 0, z0}, {2, 0, z0}, {2, 0, z0 + 1}, {1, 0, z0 + 1}, {1, 0, z0}};
      if (triangle)
        pts = {{1, 0, z0}, {2, 0, z0}, {2, 0, z0 + 1}, {1, 0, z0}};
      for (OdGePoint3d& p : pts)
        p.rotateBy(angle, OdGeVector3d::kZAxis);
      return shape(pts);
    };
    Children c = {{profileAt(0, false), 0}, {profileAt(sweep, mismatched), 0}};
    for (const OdGePoint3d& corner : {OdGePoint3d(1, 0, z0), OdGePoint3d(2, 0, z0), OdGePoint3d(2, 0, z0 + 1)})
      c.push_back({arc(OdGePoint3d(0, 0, corner.z), corner.x, 0, sweep), 4});
    return c;
  }

  // Level l of a nest: boxes shrink inwards; revolutions turn 0.2 (l + 1).
  Children childrenOf(Kind kind, int l)
  {
    switch (kind)
    {
    case kBox:
      return boxChildren(10 - l, 10 - l, l, 20 - l);
    case kTurn:
    case kBadTurn:
      return turnChildren(0.2 * (l + 1), l, kind == kBadTurn);
    case kMixed:
    {
      Children c = boxChildren(10 - l, 10 - l, l, 20 - l);
      c.push_back({arc(OdGePoint3d(0, 0, l), 1, 0, 1), 4});
      return c;
    }
    }
    return {};
  }

  // The outermost body of a nest, `kinds` from the outside in, each body
  // the last child of the one around it.
  OdDgElementPtr nest(const std::vector<Kind>& kinds)
  {
    OdDgElementPtr inner;
    for (int l = int(kinds.size()) - 1; l >= 0; --l)
    {
      Children c = childrenOf(kinds[l], l);
      if (inner)
        c.push_back({inner, 0});
      inner = body(true, c);
    }
    return inner;
  }
};
} // namespace

TEST_F(NestedBodyKinds, EachBodyGivesTheInputOfItsOwnKind)
{
  struct Case
  {
    const char* name;
    std::vector<Kind> kinds;
    bool builderData;
    std::size_t complexes;
    bool parts;
    std::vector<double> angles;
  } cases[] = {
    {"box in a box", {kBox, kBox}, true, 2, false, {}},
    {"revolution in a box", {kBox, kTurn}, true, 1, true, {0.4}},
    {"box in a revolution in a box", {kBox, kTurn, kBox}, true, 2, true, {0.4}},
    {"revolutions in a box", {kBox, kTurn, kTurn}, true, 1, true, {0.4, 0.6}},
    {"both kinds in a box", {kBox, kMixed}, true, 1, false, {}},
    {"box in both kinds in a box", {kBox, kMixed, kBox}, true, 2, false, {}},
    {"revolution in a revolution", {kTurn, kTurn}, false, 0, true, {0.2, 0.4}},
    {"box in a revolution", {kTurn, kBox}, false, 0, true, {0.2}},
    {"refused revolution in a box", {kBox, kBadTurn}, true, 1, false, {}},
    {"revolution in a refused revolution", {kBadTurn, kTurn}, false, 0, false, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const OdDgElementPtr outer = nest(c.kinds);
    OdDg3dSolidBrepBuilderInitialDataPEPtr pe = extension(outer);
    ASSERT_EQ(pe->getSweepType(outer.get()), c.kinds[0] == kBox ? 0 : 1) << "the nested bodies count for nothing";

    OdDgBrepBuilderInitialData data;
    ASSERT_EQ(pe->getBrepBuilderInitialData(outer.get(), data), c.builderData);
    if (c.builderData)
    {
      ASSERT_EQ(data.complexes.size(), c.complexes);
      EXPECT_EQ(data.edges.size(), 12u * c.complexes) << "8 profile edges and 4 rules per box";
      for (std::size_t i = 0; i < data.complexes.size(); ++i)
      {
        ASSERT_EQ(data.complexes[i].size(), 1u);
        EXPECT_EQ(data.complexes[i][0].faces.size(), 6u) << "box " << i;
        // Each box's faces name its own edges.
        for (const OdDgBrepFace& f : data.complexes[i][0].faces)
          for (const OdDgBrepLoop& l : f.loops)
            for (const OdDgBrepCoedge& e : l.coedges)
            {
              EXPECT_GE(e.edge, 12u * i);
              EXPECT_LT(e.edge, 12u * (i + 1));
            }
      }
    }

    // What the array held stays in front; a refusal appends nothing.
    OdDgRevolutionPartArray parts(1);
    ASSERT_EQ(pe->getRevolutionParts(outer.get(), parts), c.parts);
    ASSERT_EQ(parts.size(), 1 + c.angles.size());
    for (std::size_t i = 0; i < c.angles.size(); ++i)
    {
      const OdDgRevolutionPart& part = parts[1 + i];
      EXPECT_NEAR(part.sweepAngle, c.angles[i], 1e-12) << "part " << i;
      expectVector(part.axisDirection, OdGeVector3d::kZAxis);
      ASSERT_EQ(part.profile.size(), 1u);
      EXPECT_EQ(part.profile[0].curves.size(), 4u);
    }
  }
}

TEST_F(NestedBodyKinds, RevolutionPartsFollowNestingOnlyToTheLimit)
{
  for (const bool beyond : {false, true})
  {
    SCOPED_TRACE(beyond);
    const std::vector<Kind> kinds(beyond ? kOdDgBodyMaxNestingDepth + 1 : kOdDgBodyMaxNestingDepth, kTurn);
    const OdDgElementPtr outer = nest(kinds);
    const std::size_t warnings = services->warnings().size();
    OdDgRevolutionPartArray parts;
    EXPECT_EQ(extension(outer)->getRevolutionParts(outer.get(), parts), !beyond);
    EXPECT_EQ(parts.size(), beyond ? 0u : kinds.size()) << "one part per revolution body";
    EXPECT_EQ(services->warnings().size(), warnings + (beyond ? 1 : 0));
  }
}
