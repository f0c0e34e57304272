// The origin and first outline of elements, by class: the points the table
// names, the default where an element has none, and the extents origin
// that makes invisible parts visible only for its measurement.
#include <gtest/gtest.h>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgComplexElements.h"
#include "linkages/DgElementOrigin.h"
#include "elements/DgGraphicsElementPE.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMeshElements.h"
#include "geometry/DgMultilineElements.h"
#include "elements/DgOverrules.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionFamily.h"
#include "linestyles/DgTableRecordClasses.h"
#include "cells/DgSharedCellElements.h"
#include "OdError.h"
#include "OdRxOverrule.h"
#include "elements/DgRecordOnlyElements.h"
#include "tags/DgTagElements.h"
#include "references/DgRasterHeaderElements.h"

namespace
{
// No element in these tests lies here, so getting this point back shows that the fallback was used
// and not a zero point.
const OdGePoint3d kDefault(-7, -8, -9);

class ElementOrigin : public dbtest::FreshDatabase
{
protected:
  OdDgElementId add(OdDgElement* e, const OdDgElementId& owner = OdDgElementId())
  {
    // A null owner means the default model; an element added under another owner keeps that owner.
    return db->addElement(e, 0, owner.isNull() ? db->getDefaultModelId() : owner);
  }
};

template <class T> OdSmartPtr<T> make()
{
  // The temporary from create() lives until the end of the statement, by which time the returned
  // pointer holds its own reference.
  return OdSmartPtr<T>(T::desc()->create().get());
}

// The corners run counterclockwise from (x0, y0), and the first is repeated at the end to close
// the shape, which makes five vertices. The outline tests expect that first corner at the front.
OdSmartPtr<OdDgShape3d> square(double x0, double y0, double size)
{
  OdSmartPtr<OdDgShape3d> s = make<OdDgShape3d>();
  s->addVertex(OdGePoint3d(x0, y0, 0));
  s->addVertex(OdGePoint3d(x0 + size, y0, 0));
  s->addVertex(OdGePoint3d(x0 + size, y0 + size, 0));
  s->addVertex(OdGePoint3d(x0, y0 + size, 0));
  s->addVertex(OdGePoint3d(x0, y0, 0));
  return s;
}

OdSmartPtr<OdDgLine3d> line3(const OdGePoint3d& a, const OdGePoint3d& b)
{
  OdSmartPtr<OdDgLine3d> l = make<OdDgLine3d>();
  l->setStartPoint(a);
  l->setEndPoint(b);
  return l;
}

// Invisible elements have no extents, as drawing-based extents would give;
// counts how often extents were asked.
class InvisibleHaveNoExtents : public OdDgGeometryOverrule
{
public:
  int calls = 0;
  // Accepts every object, so the class given at registration alone decides which elements are
  // affected.
  bool isApplicable(const OdRxObject*) const override { return true; }
  OdResult getGeomExtents(const OdDgElement* element, OdGeExtents3d& extents) override
  {
    ++calls;
    const OdDgGraphicsElement* g = dynamic_cast<const OdDgGraphicsElement*>(element);
    if (g && g->getInvisibleFlag())
    {
      // Answers eOk with an empty box, so a caller must test the box as well as the result code.
      extents = OdGeExtents3d();
      return eOk;
    }
    if (element->isKindOf(OdDgComplexShape::desc()))
    {
      // The chain's box is its visible members' box.
      extents = OdGeExtents3d();
      for (const OdDgElementId& id : element->childIds())
      {
        // Each member goes through this same method, so it is counted too and an invisible one
        // adds nothing. A chain of three visible members costs 1 + 3 = 4 calls.
        OdDgElementPtr m = id.openObject();
        OdGeExtents3d e;
        // An invisible member also answers eOk, and the corners of its empty box would spoil the
        // union.
        if (getGeomExtents(m.get(), e) == eOk && e.isValidExtents())
        {
          extents.addPoint(e.minPoint());
          extents.addPoint(e.maxPoint());
        }
      }
      return eOk;
    }
    return OdDgGeometryOverrule::getGeomExtents(element, extents);
  }
  // The overrule lives on the stack of its test, so counting must not delete it.
  void addRef() override {}
  void release() override {}
};

// Keeps an overrule registered for the lifetime of this object. The overrule is held by plain
// pointer and has to outlive the scope.
class OverruleScope
{
public:
  OverruleScope(OdRxClass* cls, OdRxOverrule* o) : m_cls(cls), m_o(o)
  {
    OdRxOverrule::addOverrule(m_cls, m_o, true);
    OdRxOverrule::setIsOverruling(true);
  }
  ~OverruleScope()
  {
    // The switch is global, not per overrule, so these scopes must not be nested: the end of the
    // inner one would turn off the outer one as well.
    OdRxOverrule::setIsOverruling(false);
    OdRxOverrule::removeOverrule(m_cls, m_o);
  }

private:
  OdRxClass* m_cls;
  OdRxOverrule* m_o;
};
} // namespace

TEST_F(ElementOrigin, NullAndUnlistedElementsGiveTheDefault)
{
  EXPECT_TRUE(getElementOrigin(OdDgElementPtr(), kDefault).isEqualTo(kDefault));
  // Starts with one point, so a size of 1 afterwards shows that the refused call neither cleared
  // the list nor added to it.
  std::vector<OdGePoint3d> out{OdGePoint3d(1, 1, 1)};
  EXPECT_FALSE(getElementOutline(OdDgElementPtr(), out, 0.0));
  ASSERT_EQ(out.size(), 1u);
  // A shared cell definition is a graphic element of no listed class.
  OdDgElementPtr def(OdDgSharedCellDefinition::desc()->create().get());
  EXPECT_TRUE(getElementOrigin(def, kDefault).isEqualTo(kDefault));
}

TEST_F(ElementOrigin, PointsByClass)
{
  OdSmartPtr<OdDgLine2d> line2 = make<OdDgLine2d>();
  line2->setStartPoint(OdGePoint2d(1, 2));
  line2->setEndPoint(OdGePoint2d(5, 6));
  OdSmartPtr<OdDgLineString3d> string3 = make<OdDgLineString3d>();
  string3->addVertex(OdGePoint3d(3, 4, 5));
  string3->addVertex(OdGePoint3d(6, 4, 5));
  OdSmartPtr<OdDgArc3d> arc = make<OdDgArc3d>();
  arc->setPrimaryAxis(2);
  // The centre is the expected answer, not the start of the arc, which lies a radius of 2 away
  // from it.
  arc->setOrigin(OdGePoint3d(9, 8, 7));
  OdSmartPtr<OdDgEllipse2d> ellipse = make<OdDgEllipse2d>();
  ellipse->setPrimaryAxis(1);
  ellipse->setOrigin(OdGePoint2d(-1, -2));
  OdSmartPtr<OdDgCellHeader3d> cell = make<OdDgCellHeader3d>();
  ASSERT_EQ(cell->setOrigin(OdGePoint3d(11, 12, 13)), eOk);
  // A mesh answers the low corner of its extents.
  OdSmartPtr<OdDgMeshPointCloud> cloud = make<OdDgMeshPointCloud>();
  // The low corner is taken axis by axis: x 1 comes from the second point, y -2 and z 7 from the
  // first. The expected (1, -2, 7) is therefore neither of the two points.
  cloud->addPoint(OdGePoint3d(5, -2, 7));
  cloud->addPoint(OdGePoint3d(1, 3, 9));
  OdSmartPtr<OdDgTagElement> tag = make<OdDgTagElement>();
  tag->setOrigin(OdGePoint3d(4, -5, 6));
  OdSmartPtr<OdDgDimension> dimension = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
  dimension->set3dFlag(true);
  OdDgDimPoint first;
  first.setPoint(OdGePoint3d(3, 4, 5));
  dimension->appendPoint(first);
  OdDgDimPoint second;
  second.setPoint(OdGePoint3d(30, 40, 50));
  dimension->appendPoint(second);
  OdSmartPtr<OdDgRasterHeader2d> raster2 = make<OdDgRasterHeader2d>();
  // Both raster headers get the same point; the 2D one must drop the height of 8 and answer z 0.
  raster2->setOrigin(OdGePoint3d(6, 7, 8));
  OdSmartPtr<OdDgRasterHeader3d> raster3 = make<OdDgRasterHeader3d>();
  raster3->setOrigin(OdGePoint3d(6, 7, 8));
  // The rows without points or vertices guard against reading index 0 of an empty list; they must
  // give the default.
  struct Case
  {
    const char* what;
    OdDgElementPtr element;
    OdGePoint3d expected;
  } cases[] = {
    {"3D cell: origin", cell.get(), OdGePoint3d(11, 12, 13)},
    {"multiline without points", make<OdDgMultiline>().get(), kDefault},
    {"mesh: extents origin", cloud.get(), OdGePoint3d(1, -2, 7)},
    {"2D line: start, z 0", line2.get(), OdGePoint3d(1, 2, 0)},
    {"line string: vertex 0", string3.get(), OdGePoint3d(3, 4, 5)},
    {"line string without vertices", make<OdDgLineString3d>().get(), kDefault},
    {"2D shape without vertices", make<OdDgShape2d>().get(), kDefault},
    {"3D arc: centre", arc.get(), OdGePoint3d(9, 8, 7)},
    {"2D ellipse: centre", ellipse.get(), OdGePoint3d(-1, -2, 0)},
    {"tag: its origin", tag.get(), OdGePoint3d(4, -5, 6)},
    {"dimension: point 0", dimension.get(), OdGePoint3d(3, 4, 5)},
    {"dimension without points", OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get()).get(), kDefault},
    {"2D raster header: origin, z 0", raster2.get(), OdGePoint3d(6, 7, 0)},
    {"3D raster header: origin", raster3.get(), OdGePoint3d(6, 7, 8)},
    {"raster frame without attachment", make<OdDgRasterFrame>().get(), kDefault},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.element.isNull());
    const OdGePoint3d p = getElementOrigin(c.element, kDefault);
    EXPECT_TRUE(p.isEqualTo(c.expected)) << p.x << " " << p.y << " " << p.z;
  }
}

TEST_F(ElementOrigin, BSplineCurvesByKind)
{
  OdGePoint3dArray poles;
  poles.push_back(OdGePoint3d(2, 0, 0));
  poles.push_back(OdGePoint3d(3, 1, 0));
  poles.push_back(OdGePoint3d(4, 0, 0));
  poles.push_back(OdGePoint3d(5, 1, 0));
  // Four poles of order 4 need 4 + 4 = 8 knots. Four equal knots at each end clamp the curve, so
  // it starts exactly at its first pole, (2, 0, 0).
  OdGeKnotVector knots;
  for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0})
    knots.append(k);
  OdSmartPtr<OdDgBSplineCurve3d> open = make<OdDgBSplineCurve3d>();
  ASSERT_EQ(open->setControlPoints(4, false, false, poles, knots, OdGeDoubleArray()), eOk);
  EXPECT_TRUE(getElementOrigin(open.get(), kDefault).isEqualTo(OdGePoint3d(2, 0, 0)));

  // A fit-point curve answers its first fit point; without fit points the
  // default, whatever poles it has.
  OdSmartPtr<OdDgBSplineCurve3d> fit = make<OdDgBSplineCurve3d>();
  OdGePoint3dArray fitPoints;
  fitPoints.push_back(OdGePoint3d(1, 1, 0));
  fitPoints.push_back(OdGePoint3d(2, 3, 0));
  fitPoints.push_back(OdGePoint3d(4, 2, 0));
  ASSERT_EQ(fit->setFitData(fitPoints, OdGeVector3d(), OdGeVector3d(), false), eOk);
  ASSERT_TRUE(fit->isInterpolationCurve());
  EXPECT_TRUE(getElementOrigin(fit.get(), kDefault).isEqualTo(OdGePoint3d(1, 1, 0)));
  // A removal may be refused, so the loop also stops at the first result other than eOk. The check
  // below runs only if the curve really ended up without fit points.
  while (fit->numFitPoints() > 0 && fit->removeFitPointAt(0) == eOk)
  {
  }
  if (fit->isInterpolationCurve() && fit->numFitPoints() == 0)
    EXPECT_TRUE(getElementOrigin(fit.get(), kDefault).isEqualTo(kDefault));

  // A closed curve answers the low corner of its extents.
  OdSmartPtr<OdDgBSplineCurve3d> closed = make<OdDgBSplineCurve3d>();
  ASSERT_EQ(closed->setFitData(fitPoints, OdGeVector3d(), OdGeVector3d(), true), eOk);
  ASSERT_TRUE(closed->getClosedFlag());
  OdGeExtents3d ext;
  // The expected corner is asked of the curve itself, because a closed curve can bulge beyond its
  // fit points.
  ASSERT_EQ(closed->getGeomExtents(ext), eOk);
  ASSERT_TRUE(ext.isValidExtents());
  EXPECT_TRUE(getElementOrigin(closed.get(), kDefault).isEqualTo(ext.minPoint()));
}

TEST_F(ElementOrigin, InvisibleChainIsMeasuredVisibleAndLeftInvisible)
{
  // Declared before the scope, so it is still alive when the scope's destructor removes it.
  InvisibleHaveNoExtents overrule;
  OverruleScope scope(OdDgElement::desc(), &overrule);
  OdSmartPtr<OdDgComplexShape> shape = make<OdDgComplexShape>();
  add(shape.get());
  shape->add(line3(OdGePoint3d(2, 3, 1), OdGePoint3d(6, 3, 1)).get());
  shape->add(line3(OdGePoint3d(6, 3, 1), OdGePoint3d(2, 9, 4)).get());
  shape->add(line3(OdGePoint3d(2, 9, 4), OdGePoint3d(2, 3, 1)).get());
  ASSERT_EQ(shape->childIds().size(), 3u);

  // Visible: the extents are valid at once, nothing is walked.
  overrule.calls = 0;
  // The low corner of the three lines: x 2, y 3 and z 1, although the chain climbs to z 4.
  EXPECT_TRUE(getElementOrigin(shape.get(), kDefault).isEqualTo(OdGePoint3d(2, 3, 1)));
  EXPECT_EQ(overrule.calls, 4); // the chain and its three members, once

  // The second argument carries the flag to the members as well; the tests further down pass false
  // to set it on a single line.
  ASSERT_EQ(shape->setInvisibleFlag(true, true), eOk);
  std::vector<OdDgElementPtr> members;
  for (const OdDgElementId& id : shape->childIds())
    members.push_back(id.openObject());
  // Cleared after the flag was set, so that a mark found at the end can only come from the
  // measuring.
  for (const OdDgElementPtr& m : members)
    m->setModified(false);
  OdGeExtents3d ext;
  shape->getGeomExtents(ext);
  // Confirms the starting point: an invisible chain has no box, so the origin below cannot come
  // from a first plain request for the extents.
  ASSERT_FALSE(ext.isValidExtents());

  // The right corner can only be found with the parts visible, so their bits have to be cleared
  // for the measurement and set again afterwards, which the checks below confirm.
  EXPECT_TRUE(getElementOrigin(shape.get(), kDefault).isEqualTo(OdGePoint3d(2, 3, 1)));
  EXPECT_TRUE(shape->getInvisibleFlag());
  for (const OdDgElementPtr& m : members)
  {
    EXPECT_TRUE(static_cast<OdDgGraphicsElement*>(m.get())->getInvisibleFlag());
    // Measuring is no edit.
    EXPECT_FALSE(m->isModified());
  }
}

TEST_F(ElementOrigin, EmptyChainKeepsTheDefault)
{
  OdSmartPtr<OdDgComplexShape> shape = make<OdDgComplexShape>();
  add(shape.get());
  // With no members there is no box to measure, visible or not, so the default is left.
  EXPECT_TRUE(getElementOrigin(shape.get(), kDefault).isEqualTo(kDefault));
}

TEST_F(ElementOrigin, OutlineIsTheFirstClosedLoop)
{
  std::vector<OdGePoint3d> out{OdGePoint3d(1, 1, 1)};
  // A line bounds nothing; the output stays.
  EXPECT_FALSE(getElementOutline(line3(OdGePoint3d(), OdGePoint3d(1, 0, 0)).get(), out, 0.0));
  ASSERT_EQ(out.size(), 1u);

  OdSmartPtr<OdDgShape3d> sq = square(1, 2, 3);
  ASSERT_TRUE(getElementOutline(sq.get(), out, 0.0));
  // A lower bound, because the closing point may or may not be repeated at the end.
  ASSERT_GE(out.size(), 4u);
  EXPECT_TRUE(out.front().isEqualTo(OdGePoint3d(1, 2, 0)));

  // A cell is walked component by component: the line gives nothing, the
  // first shape gives the outline.
  OdSmartPtr<OdDgCellHeader3d> cell = make<OdDgCellHeader3d>();
  add(cell.get());
  cell->add(line3(OdGePoint3d(), OdGePoint3d(1, 0, 0)).get());
  cell->add(square(5, 6, 1).get());
  // A second shape that must not take the place of the first; the front stays at (5, 6, 0).
  cell->add(square(10, 10, 1).get());
  out.clear();
  ASSERT_TRUE(getElementOutline(cell.get(), out, 0.0));
  ASSERT_FALSE(out.empty());
  EXPECT_TRUE(out.front().isEqualTo(OdGePoint3d(5, 6, 0)));

  // A circle strokes to a closed loop around its centre.
  OdSmartPtr<OdDgEllipse3d> circle = make<OdDgEllipse3d>();
  // Equal axes of 2 make a circle of radius 2 about the zero point.
  circle->setPrimaryAxis(2);
  circle->setSecondaryAxis(2);
  ASSERT_TRUE(getElementOutline(circle.get(), out, 0.01));
  ASSERT_GE(out.size(), 8u);
  // The stroked points must lie on the circle itself. The list still held the square of the cell
  // before the call, whose points are much farther out, so this also shows that the old outline
  // was replaced.
  for (const OdGePoint3d& p : out)
    EXPECT_NEAR(p.asVector().length(), 2.0, 1e-9);

  // No graphic element, no outline.
  OdDgElementPtr data(OdDgApplicationData::desc()->create().get());
  EXPECT_FALSE(getElementOutline(data, out, 0.0));
}

namespace
{
bool invisible(const OdDgElementPtr& e)
{
  // The cast is unchecked, so the element must be a graphic one and not null.
  return static_cast<OdDgGraphicsElement*>(e.get())->getInvisibleFlag();
}
} // namespace

TEST_F(ElementOrigin, TheInvisibleBitsOfACellTreeAreSavedInMemberOrderClearedAndPutBack)
{
  // cell: line (invisible), chain [line (invisible), line], line
  OdSmartPtr<OdDgCellHeader3d> cell = make<OdDgCellHeader3d>();
  add(cell.get());
  OdSmartPtr<OdDgLine3d> first = line3(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
  cell->add(first.get());
  OdSmartPtr<OdDgComplexShape> chain = make<OdDgComplexShape>();
  cell->add(chain.get());
  OdSmartPtr<OdDgLine3d> inner1 = line3(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 0));
  OdSmartPtr<OdDgLine3d> inner2 = line3(OdGePoint3d(0, 1, 0), OdGePoint3d(0, 0, 0));
  chain->add(inner1.get());
  chain->add(inner2.get());
  OdSmartPtr<OdDgLine3d> last = line3(OdGePoint3d(2, 0, 0), OdGePoint3d(3, 0, 0));
  cell->add(last.get());
  ASSERT_EQ(cell->childIds().size(), 3u);
  ASSERT_EQ(chain->childIds().size(), 2u);
  ASSERT_EQ(first->setInvisibleFlag(true, false), eOk);
  ASSERT_EQ(inner1->setInvisibleFlag(true, false), eOk);
  // Depth first: a parent stands before its members, and the members of the chain stand before the
  // line that follows the chain. The saved lists are compared with this order index by index.
  const std::vector<OdDgElementPtr> tree = {OdDgElementPtr(cell.get()),   OdDgElementPtr(first.get()),
                                            OdDgElementPtr(chain.get()),  OdDgElementPtr(inner1.get()),
                                            OdDgElementPtr(inner2.get()), OdDgElementPtr(last.get())};
  const std::vector<bool> before = {false, true, false, true, false, false};
  for (std::size_t i = 0; i < tree.size(); ++i)
  {
    ASSERT_EQ(invisible(tree[i]), before[i]) << i;
    // Setting the flags above may have marked the elements, so the marks are cleared before the
    // part under test.
    tree[i]->setModified(false);
  }

  std::vector<OdDgElementId> ids;
  std::vector<OdUInt8> flags;
  clearTreePropertyBit7(*cell, ids, flags);
  // Both lists run in parallel, one entry per element with the cell itself first, so each has six.
  ASSERT_EQ(ids.size(), tree.size());
  ASSERT_EQ(flags.size(), tree.size());
  for (std::size_t i = 0; i < tree.size(); ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(ids[i], tree[i]->elementId());
    // The bit is saved in its place, as 0x80 or 0, and not as 1 or 0. The six flags read 0, 0x80,
    // 0, 0x80, 0, 0.
    EXPECT_EQ(flags[i], before[i] ? 0x80 : 0);
    EXPECT_FALSE(invisible(tree[i]));
  }

  restoreTreePropertyBit7(*cell, ids, flags);
  for (std::size_t i = 0; i < tree.size(); ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(invisible(tree[i]), before[i]);
    // Neither step is an edit of the tree.
    EXPECT_FALSE(tree[i]->isModified());
  }
}

TEST_F(ElementOrigin, RestoringTakesTheFirstListedBitAndLeavesUnlistedElementsAlone)
{
  OdSmartPtr<OdDgCellHeader3d> cell = make<OdDgCellHeader3d>();
  add(cell.get());
  OdSmartPtr<OdDgLine3d> a = line3(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
  OdSmartPtr<OdDgLine3d> b = line3(OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0));
  cell->add(a.get());
  cell->add(b.get());
  ASSERT_EQ(b->setInvisibleFlag(true, false), eOk);

  // `a` is listed twice (the first entry counts), `b` and the cell not at all.
  const std::vector<OdDgElementId> ids = {a->elementId(), a->elementId()};
  // If the last entry counted, the line would end up visible; the first one, 0x80, must win.
  restoreTreePropertyBit7(*cell, ids, {0x80, 0});
  EXPECT_TRUE(a->getInvisibleFlag());
  EXPECT_TRUE(b->getInvisibleFlag());
  EXPECT_FALSE(cell->getInvisibleFlag());

  // A listed id without its flag is refused.
  const std::vector<OdDgElementId> longer = {cell->elementId(), b->elementId()};
  try
  {
    // The cell at index 0 still has a flag, but the line at index 1 has none, so the call must
    // throw eInvalidIndex.
    restoreTreePropertyBit7(*cell, longer, {0});
    ADD_FAILURE() << "no error";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eInvalidIndex);
  }
  // An empty list changes nothing.
  restoreTreePropertyBit7(*cell, {}, {});
  EXPECT_TRUE(a->getInvisibleFlag());
  EXPECT_TRUE(b->getInvisibleFlag());
}

TEST_F(ElementOrigin, OnlyCellsAndComplexShapesAreEnteredForTheInvisibleBits)
{
  OdSmartPtr<OdDgComplexString> chain = make<OdDgComplexString>();
  add(chain.get());
  OdSmartPtr<OdDgLine3d> member = line3(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
  chain->add(member.get());
  ASSERT_EQ(member->setInvisibleFlag(true, false), eOk);
  std::vector<OdDgElementId> ids;
  std::vector<OdUInt8> flags;
  clearTreePropertyBit7(*chain, ids, flags);
  // A complex string has members too but is not entered: only its own entry is listed, and the bit
  // of its member stays set.
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0], chain->elementId());
  EXPECT_TRUE(member->getInvisibleFlag());
}
