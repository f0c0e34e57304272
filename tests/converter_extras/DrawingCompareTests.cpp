/*
 * Checks how two versions of a drawing are compared. Entities are paired by handle, those of the
 * newer drawing are moved onto layers named for the outcome, and old entities that were changed or
 * deleted are copied in beside them, while the older drawing is only read. The first tests run
 * CompareDrawings as a whole, mostly on a drawing and its edited copy, where 0 is success and -1 a
 * run given up. The later ones call the comparisons for single classes, whose result names the
 * first difference met.
 */
#include "DrawingCompare.h"
#include "ExtrasSupport.h"

#include <gtest/gtest.h>

namespace
{
// A drawing and its copy: the same handles, as two versions of one file.
struct Versions
{
  OdDbDatabasePtr older = newDrawing();
  OdDbDatabasePtr newer;
  OdDbObjectId line, circle, text;
  // The copy is taken last, so that all three entities are in both drawings under the same
  // handles. The ids kept are those of the older drawing; inNewer and layerInNewer translate them
  // by handle.
  Versions()
  {
    line = addLine(older, 0, 0, 10, 0);
    circle = addCircle(older, 5, 5, 2);
    text = addText(older, 1, 1, "Kitchen");
    newer = copyOf(older);
  }
  OdDbEntityPtr inNewer(const OdDbObjectId& oldId)
  {
    return OdDbEntity::cast(newer->getOdDbObjectId(oldId.handle()).openObject(OdDb::kForWrite).get());
  }
  std::string layerInNewer(const OdDbObjectId& oldId) { return layerOf(newer->getOdDbObjectId(oldId.handle())); }
};

TEST(DrawingCompare, IdenticalDrawingsAreUnchangedEverywhere)
{
  Versions v;
  ASSERT_EQ(CompareDrawings(v.older, v.newer), 0);
  EXPECT_EQ(countOnLayer(v.newer, "Unchanged"), 3);
  EXPECT_EQ(countModelEntities(v.newer), 3);   // nothing copied
  OdDbLayerTablePtr layers = v.newer->getLayerTableId().safeOpenObject();
  // The five result layers are made with their colours even when nothing goes on four of them.
  const std::pair<const char*, int> expected[] = {
      {"Unchanged", 1}, {"Deleted", 6}, {"Added", 3}, {"Changed Compare File", 4}, {"Changed New File", 5}};
  for (const auto& e : expected)
  {
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(layers->getAt(OdString(e.first), OdDb::kForRead).get());
    ASSERT_FALSE(layer.isNull()) << e.first;
    EXPECT_EQ(layer->color().colorIndex(), e.second) << e.first;
  }
  OdDbEntityPtr line = v.inNewer(v.line);
  // The entity has no colour of its own, so it shows in the colour of its result layer.
  EXPECT_TRUE(line->entityColor().isByLayer());
}

TEST(DrawingCompare, CaseOfTextAndLayerDoesNotCount)
{
  Versions v;
  addLayer(v.older, "Notes");
  addLayer(v.newer, "NOTES");
  {
    // The inner block closes the text, open for write, before the drawings are compared; the
    // release below does so for the newer one.
    OdDbEntityPtr oldText = OdDbEntity::cast(v.text.openObject(OdDb::kForWrite).get());
    oldText->setLayer(OdString("Notes"));
  }
  OdDbTextPtr newText = OdDbText::cast(v.inNewer(v.text));
  newText->setLayer(OdString("NOTES"));
  newText->setTextString(OdString("KITCHEN"));
  newText.release();
  ASSERT_EQ(CompareDrawings(v.older, v.newer), 0);
  EXPECT_EQ(v.layerInNewer(v.text), "Unchanged");
}

TEST(DrawingCompare, ChangedAddedAndDeletedEntitiesGoOnTheirLayers)
{
  Versions v;
  OdDbCirclePtr circle = OdDbCircle::cast(v.inNewer(v.circle));
  circle->setRadius(3);
  circle.release();
  {
    OdDbEntityPtr gone = v.inNewer(v.line);
    gone->erase();
  }
  // The new line's handle has to be one the older drawing does not use, or it would be paired with
  // an old entity and not count as added.
  OdDbObjectId added = addLine(v.newer, 0, 0, 0, 9);

  ASSERT_EQ(CompareDrawings(v.older, v.newer), 0);
  EXPECT_EQ(v.layerInNewer(v.circle), "Changed New File");
  EXPECT_EQ(layerOf(added), "Added");
  EXPECT_EQ(v.layerInNewer(v.text), "Unchanged");
  // The old circle and the deleted line come over as copies.
  EXPECT_EQ(countOnLayer(v.newer, "Changed Compare File"), 1);
  EXPECT_EQ(countOnLayer(v.newer, "Deleted"), 1);
  // The compare drawing is only read.
  EXPECT_EQ(countModelEntities(v.older), 3);
  EXPECT_EQ(layerOf(v.circle), "0");
}

TEST(DrawingCompare, EntitiesOfDifferentClassesUnderOneHandleAbort)
{
  OdDbDatabasePtr older = newDrawing();
  OdDbDatabasePtr newer = newDrawing();
  addLine(older, 0, 0, 1, 1);
  addCircle(newer, 0, 0, 1);   // the same first handle in a fresh drawing
  // A line and a circle cannot be two versions of one entity, so the run ends with -1 and leaves
  // nothing on "Deleted".
  EXPECT_EQ(CompareDrawings(older, newer), -1);
  EXPECT_EQ(countOnLayer(newer, "Deleted"), 0);
}

TEST(DrawingCompare, AMissingCompareDrawingIsAFailureThatTouchesNothing)
{
  OdDbDatabasePtr newer = newDrawing();
  addLine(newer, 0, 0, 1, 1);
  EXPECT_EQ(CompareDrawings(nullptr, newer), -1);
  EXPECT_EQ(countOnLayer(newer, "0"), 1);
}

TEST(DrawingCompare, ComparisonsByClassReportTheFirstDifference)
{
  OdDbDatabasePtr db = newDrawing();
  OdDbArcPtr a = OdDbArc::createObject(), b = OdDbArc::createObject();
  for (OdDbArc* arc : {a.get(), b.get()})
  {
    arc->setCenter(OdGePoint3d(1, 2, 0));
    arc->setRadius(3);
    arc->setStartAngle(0.1);
    arc->setEndAngle(1.0);
  }
  EXPECT_EQ(CompareArcs(a, b), kCompareEqual);
  // Each further change to b outranks the one before and hides it: the centre is compared before
  // the radius, and the radius before the angle. A shift of 1e-9 in z is already a different
  // centre.
  b->setEndAngle(1.1);
  EXPECT_EQ(CompareArcs(a, b), kCompareAngle);
  b->setRadius(4);
  EXPECT_EQ(CompareArcs(a, b), kCompareRadius);
  b->setCenter(OdGePoint3d(1, 2, 1e-9));
  EXPECT_EQ(CompareArcs(a, b), kCompareGeometry);

  OdDbPolylinePtr p = OdDbPolyline::createObject(), q = OdDbPolyline::createObject();
  for (OdDbPolyline* pl : {p.get(), q.get()})
  {
    pl->addVertexAt(0, OdGePoint2d(0, 0), 0.5);
    pl->addVertexAt(1, OdGePoint2d(1, 0));
  }
  EXPECT_EQ(ComparePolylines(p, q), kCompareEqual);
  // The closed flag is looked at before the number of vertices, and that before the bulges: the
  // third vertex turns Shape into Geometry, and closing q turns it back.
  q->setBulgeAt(0, 0.25);
  EXPECT_EQ(ComparePolylines(p, q), kCompareShape);
  q->addVertexAt(2, OdGePoint2d(2, 0));
  EXPECT_EQ(ComparePolylines(p, q), kCompareGeometry);
  q->setClosed(true);
  EXPECT_EQ(ComparePolylines(p, q), kCompareShape);
}

TEST(DrawingCompare, SplinePointsWithinToleranceAreEqualButKnotsAreExact)
{
  OdGePoint3dArray points;
  points.push_back(OdGePoint3d(0, 0, 0));
  points.push_back(OdGePoint3d(1, 1, 0));
  points.push_back(OdGePoint3d(2, 0, 0));
  points.push_back(OdGePoint3d(3, 1, 0));
  OdGeDoubleArray knots;
  // Four control points of degree 3 need 4 + 3 + 1 = 8 knots. A shift of 1e-12 is forgiven in a
  // point but not in a knot.
  for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0})
    knots.push_back(k);
  OdDbSplinePtr a = OdDbSpline::createObject(), b = OdDbSpline::createObject();
  a->setNurbsData(3, false, false, false, points, knots, OdGeDoubleArray());
  OdGePoint3dArray moved = points;
  moved[1].x += 1e-12;
  b->setNurbsData(3, false, false, false, moved, knots, OdGeDoubleArray());
  EXPECT_EQ(CompareSplines(a, b), kCompareEqual);
  OdGeDoubleArray knots2 = knots;
  knots2[7] = 1.0 + 1e-12;
  b->setNurbsData(3, false, false, false, moved, knots2, OdGeDoubleArray());
  EXPECT_EQ(CompareSplines(a, b), kCompareGeometry);
}

TEST(DrawingCompare, TextStylesResolveInTheirOwnDrawing)
{
  OdDbDatabasePtr older = newDrawing();
  OdDbDatabasePtr newer = newDrawing();
  OdDbTextPtr a = OdDbText::createObject(), b = OdDbText::createObject();
  a->setTextString(OdString("x"));
  b->setTextString(OdString("x"));
  // Null style ids fall back on each drawing's current style ("Standard").
  EXPECT_EQ(CompareTexts(a, newer, b, older), kCompareEqual);
  EXPECT_EQ(compareTextStyleName(newer, OdDbObjectId()), OdString("Standard"));

  // An id of something that is no text style resolves as a null one; a style
  // of its own name differs from it; no drawing at all gives no name.
  OdDbTextStyleTablePtr styles = newer->getTextStyleTableId().safeOpenObject(OdDb::kForWrite);
  OdDbTextStyleTableRecordPtr notes = OdDbTextStyleTableRecord::createObject();
  // The record is named before it is added, as the table finds its records by name.
  notes->setName(OdString("Notes"));
  const OdDbObjectId notesId = styles->add(notes);
  EXPECT_EQ(compareTextStyleName(newer, newer->getLayerZeroId()), OdString("Standard"));
  EXPECT_EQ(compareTextStyleName(newer, notesId), OdString("Notes"));
  EXPECT_EQ(compareTextStyleName(nullptr, OdDbObjectId()), OdString());
}
} // namespace
