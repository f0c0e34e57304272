// Elements without an explosion of their own explode into what they draw.
#include "../dgn_testkit/LevelDatabaseFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <functional>

#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "elements/DgExplodeDraw.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMeshElements.h"
#include "OdGeEllipArc3d.h"
#include "OdGeMatrix3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGiGeometry.h"
#include "OdRxObjectImpl.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "elements/DgRecordOnlyElements.h"
#include "solids/DgSurfaceSolid.h"

using namespace levelfixture;

namespace
{
// A line whose drawing the test decides.
template <class Base> class Drawn : public Base
{
public:
  // Called on each draw with the drawing context. An empty function is allowed: the element then
  // draws nothing and still reports success.
  std::function<void(OdGiWorldDraw*)> drawing;
  // Set from inside the const draw method, hence mutable. It stays false when the element was
  // never drawn or has no database to ask.
  mutable bool sawExploding = false;
  // Stands in for the base element's own drawing, so the pieces of an explosion come from the
  // callback alone and not from the line's geometry.
  bool subWorldDraw(OdGiWorldDraw* wd) const override
  {
    // The state is read before the callback runs, so it is recorded even when the callback throws.
    // The name database() is looked up through this because it belongs to a template base.
    if (OdDgDatabase* db = this->database())
      sawExploding = db->isExploding();
    if (drawing)
      drawing(wd);
    return true;
  }
};
// The same drawing calls give 3D pieces from the first kind and 2D pieces from the second.
typedef Drawn<OdDgLine3d> Drawn3d;
typedef Drawn<OdDgLine2d> Drawn2d;

class ExplodeDraw : public DatabaseTest
{
protected:
  // Builds an element outside any database with color 6, weight 3 and line style 2. The first test
  // expects these same three values on its pieces, so a change here has to be made there too.
  template <class T> OdSmartPtr<T> drawn(const std::function<void(OdGiWorldDraw*)>& f)
  {
    OdSmartPtr<T> e = OdRxObjectImpl<T>::createObject();
    e->drawing = f;
    e->setColorIndex(6);
    e->setLineWeight(3);
    e->setLineStyleEntryId(2);
    return e;
  }
  // Gives null both for an index past the end and for a piece of another class, so one check on
  // the result covers count and kind. The pointer is borrowed: the array must outlive it.
  template <class T> static T* piece(const OdDgObjectArray& pieces, std::size_t i)
  {
    return i < pieces.size() ? dynamic_cast<T*>(pieces[i].get()) : nullptr;
  }
};
} // namespace

TEST_F(ExplodeDraw, EveryPrimitiveBecomesASimpleElementWithTheSymbology)
{
  // Six calls in a fixed order. The checks below rely on piece i coming from call i, so a
  // primitive added in the middle shifts the indexes after it.
  OdSmartPtr<Drawn3d> e = drawn<Drawn3d>([](OdGiWorldDraw* wd) {
    OdGiWorldGeometry& g = wd->geometry();
    const OdGePoint3d two[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)};
    g.polyline(2, two);
    const OdGePoint3d three[3] = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 5)};
    // Three points rather than two, and one off the plane, so the result has to be a line string
    // in space and not a single line.
    g.polyline(3, three);
    g.polygon(3, three);
    g.circle(OdGePoint3d(1, 2, 3), 4.0, OdGeVector3d::kZAxis);
    // An arc through three points: from (1, 0) over (0, 1) to (-1, 0) is the upper half of the
    // unit circle, a sweep of pi.
    g.circularArc(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(-1, 0, 0));
    g.text(OdGePoint3d(0, 7, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 1.0, 1.0, 0.0, OdString("a text"));
  });
  // In a drawing, whose line-style table gives the drawn line code its
  // record.
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject(kDgOpenForWrite).get());
  // Stops the test here if the default model did not open, since the next line dereferences it.
  ASSERT_TRUE(model.get());
  model->addElement(e.get());
  OdDgObjectArray pieces;
  ASSERT_EQ(e->explode(pieces), eOk);
  ASSERT_EQ(pieces.size(), 6u);
  OdDgLine3d* line = piece<OdDgLine3d>(pieces, 0);
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->getEndPoint().isEqualTo(OdGePoint3d(10, 0, 0)));
  OdDgLineString3d* string = piece<OdDgLineString3d>(pieces, 1);
  ASSERT_TRUE(string);
  EXPECT_EQ(string->getVerticesCount(), 3u);
  OdDgShape3d* shape = piece<OdDgShape3d>(pieces, 2);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->getVerticesCount(), 3u) << "a shape is closed by its kind";
  OdDgArc3d* circle = piece<OdDgArc3d>(pieces, 3);
  ASSERT_TRUE(circle);
  // Equal axes of 4 and a sweep of two pi are how a full circle shows in an arc element.
  EXPECT_NEAR(circle->getPrimaryAxis(), 4.0, 1e-9);
  EXPECT_NEAR(circle->getSecondaryAxis(), 4.0, 1e-9);
  EXPECT_NEAR(circle->getSweepAngle(), Od2PI, 1e-9);
  EXPECT_TRUE(circle->getOrigin().isEqualTo(OdGePoint3d(1, 2, 3)));
  OdDgArc3d* arc = piece<OdDgArc3d>(pieces, 4);
  ASSERT_TRUE(arc);
  // Only the size of the sweep is checked, because the half circle may be stored running either
  // way.
  EXPECT_NEAR(std::fabs(arc->getSweepAngle()), OdPI, 1e-9);
  OdDgText3d* text = piece<OdDgText3d>(pieces, 5);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->getText(), OdString("a text"));
  EXPECT_TRUE(text->getOrigin().isEqualTo(OdGePoint3d(0, 7, 0)));
  for (const OdRxObjectPtr& p : pieces)
  {
    const OdDgElement* el = dynamic_cast<const OdDgElement*>(p.get());
    ASSERT_TRUE(el);
    EXPECT_EQ(el->getColorIndex(), 6u);
    EXPECT_EQ(el->getLineWeight(), 3);
    EXPECT_EQ(el->getLineStyleEntryId(), 2);
    EXPECT_TRUE(el->elementId().isNull()) << "pieces are outside any database";
  }
}

TEST_F(ExplodeDraw, ModelTransformsPlaceThePieces)
{
  OdSmartPtr<Drawn3d> e = drawn<Drawn3d>([](OdGiWorldDraw* wd) {
    OdGiWorldGeometry& g = wd->geometry();
    // The transform applies to what is drawn until the pop. The same two points are drawn inside
    // and after it, so the first line must start at x = 0 + 100 = 100 and the second at 0.
    g.pushModelTransform(OdGeMatrix3d::translation(OdGeVector3d(100, 0, 0)));
    const OdGePoint3d two[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)};
    g.polyline(2, two);
    g.popModelTransform();
    g.polyline(2, two);
  });
  OdDgObjectArray pieces;
  ASSERT_EQ(e->explode(pieces), eOk);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_TRUE(piece<OdDgLine3d>(pieces, 0)->getStartPoint().isEqualTo(OdGePoint3d(100, 0, 0)));
  EXPECT_TRUE(piece<OdDgLine3d>(pieces, 1)->getStartPoint().isEqualTo(OdGePoint3d(0, 0, 0)));
}

TEST_F(ExplodeDraw, TwoDimensionalElementsMakeTwoDimensionalPieces)
{
  OdSmartPtr<Drawn2d> e = drawn<Drawn2d>([](OdGiWorldDraw* wd) {
    OdGiWorldGeometry& g = wd->geometry();
    const OdGePoint3d two[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(3, 4, 0)};
    g.polyline(2, two);
    // A quarter of an ellipse: center (5, 5), radii 2 and 1, from angle 0 to pi / 2. Unequal radii
    // would show up an exchange of the two axes.
    g.ellipArc(OdGeEllipArc3d(OdGePoint3d(5, 5, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 2.0, 1.0, 0.0,
                              OdPI / 2));
    g.circle(OdGePoint3d(0, 0, 0), 1.5, OdGeVector3d::kZAxis);
  });
  OdDgObjectArray pieces;
  ASSERT_EQ(e->explode(pieces), eOk);
  ASSERT_EQ(pieces.size(), 3u);
  ASSERT_TRUE(piece<OdDgLine2d>(pieces, 0));
  EXPECT_TRUE(piece<OdDgLine2d>(pieces, 0)->getEndPoint().isEqualTo(OdGePoint2d(3, 4)));
  OdDgArc2d* arc = piece<OdDgArc2d>(pieces, 1);
  ASSERT_TRUE(arc);
  EXPECT_NEAR(arc->getPrimaryAxis(), 2.0, 1e-9);
  EXPECT_NEAR(arc->getSecondaryAxis(), 1.0, 1e-9);
  EXPECT_NEAR(arc->getSweepAngle(), OdPI / 2, 1e-9);
  OdDgArc2d* circle = piece<OdDgArc2d>(pieces, 2);
  ASSERT_TRUE(circle);
  EXPECT_NEAR(circle->getPrimaryAxis(), 1.5, 1e-9);
  EXPECT_NEAR(circle->getSweepAngle(), Od2PI, 1e-9);
}

TEST_F(ExplodeDraw, NothingDrawnIsNothingToExplode)
{
  OdSmartPtr<Drawn3d> e = drawn<Drawn3d>([](OdGiWorldDraw* wd) {
    // An empty text and a polyline of one point draw nothing to keep.
    wd->geometry().text(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 1.0, 1.0, 0.0, OdString());
    const OdGePoint3d one[1] = {OdGePoint3d(1, 1, 1)};
    wd->geometry().polygon(1, one);
  });
  // Starts with one unrelated entry, so a failing explode that cleared or extended the caller's
  // array would change the size from 1.
  OdDgObjectArray pieces(1, OdRxObjectPtr(make<OdDgLine3d>().get()));
  EXPECT_EQ(e->explode(pieces), eCannotExplodeEntity);
  EXPECT_EQ(pieces.size(), 1u) << "the caller's set is left as it was";
}

TEST_F(ExplodeDraw, BadShellAndMeshDataMakeNoPiecesAndNoCrash)
{
  OdSmartPtr<Drawn3d> e = drawn<Drawn3d>([](OdGiWorldDraw* wd) {
    OdGiWorldGeometry& g = wd->geometry();
    const OdGePoint3d v[4] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(0, 1, 0)};
    // In a face list each face is a vertex count followed by that many indexes. Here 4 announces
    // the indexes 0, 1, 2 and 3, which is five entries in all.
    const OdInt32 good[] = {4, 0, 1, 2, 3};
    g.shell(4, v, 5, good);
    const struct
    {
      // The number of entries handed to the shell. Shorter lists are filled up with zeros in the
      // fixed array, and this size keeps that padding out of the call.
      OdInt32 size;
      OdInt32 faces[5];
    } bad[] = {{5, {4, 0, 1, 2, 9}}, {5, {4, 0, 1, -1, 2}}, {3, {7, 0, 1}}, {2, {-9, 0}}};
    for (const auto& b : bad)
      g.shell(4, v, b.size, b.faces);
    // A mesh has (rows - 1) x (columns - 1) cells. The 2 x 2 one has a single cell, while the 1 x
    // 4 one has 0 x 3 = 0 and so adds no piece.
    g.mesh(2, 2, v);
    g.mesh(1, 4, v);
  });
  OdDgObjectArray pieces;
  ASSERT_EQ(e->explode(pieces), eOk);
  // The good face and the one cell of the 2 x 2 mesh.
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_TRUE(piece<OdDgShape3d>(pieces, 0));
  ASSERT_TRUE(piece<OdDgMeshFaceLoops>(pieces, 1));
  EXPECT_EQ(piece<OdDgMeshFaceLoops>(pieces, 1)->getFacesCount(), 1u);
}

TEST_F(ExplodeDraw, TheDatabaseSaysItIsExplodingOnlyWhileItDraws)
{
  OdSmartPtr<Drawn3d> e = drawn<Drawn3d>([](OdGiWorldDraw* wd) {
    const OdGePoint3d two[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)};
    wd->geometry().polyline(2, two);
  });
  // The element needs a database here, otherwise the draw method has no exploding state to read.
  db->addElement(e.get(), 0);
  OdDgObjectArray pieces;
  ASSERT_EQ(e->explode(pieces), eOk);
  EXPECT_TRUE(e->sawExploding);
  EXPECT_FALSE(db->isExploding());
  // A drawing that throws still ends the state; the explosion fails as a
  // whole, without the pieces drawn before the error.
  e->drawing = [](OdGiWorldDraw* wd) {
    const OdGePoint3d two[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)};
    wd->geometry().polyline(2, two);
    throw OdError(eInvalidInput);
  };
  // The array still holds the result of the first explosion, which the failing one must leave in
  // place without adding its own line.
  const std::size_t before = pieces.size();
  // The error thrown by the drawing does not leave explode; the caller sees it as a return code.
  EXPECT_EQ(e->explode(pieces), eCannotExplodeEntity);
  EXPECT_EQ(pieces.size(), before);
  EXPECT_FALSE(db->isExploding());
}

TEST_F(ExplodeDraw, ElementsThatAreNotGraphicExplodeIntoNothing)
{
  OdDgElementPtr data = OdDgElement::cast(OdDgApplicationData::desc()->create().get());
  OdDgObjectArray pieces;
  EXPECT_EQ(data->explode(pieces), eCannotExplodeEntity);
  EXPECT_TRUE(pieces.empty());
}

namespace
{
// Counts the notifications and keeps the last matrix, so a test can tell whether a transformation
// was announced and with what.
class CountingTags : public OdDgTagAssociationReactor
{
public:
  int calls = 0;
  OdGeMatrix3d last;
  void elementTransformed(const OdDgElement*, const OdGeMatrix3d& xform) override
  {
    ++calls;
    last = xform;
  }
};
// A reactor of another kind, which the transformation passes over.
class OtherReactor : public OdDgElementReactor
{
};
} // namespace

TEST_F(ExplodeDraw, TransformationsInsideATransactionReachTagAssociations)
{
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  OdSmartPtr<CountingTags> tags = OdRxObjectImpl<CountingTags>::createObject();
  OdSmartPtr<OtherReactor> other = OdRxObjectImpl<OtherReactor>::createObject();
  // The reactor of the other kind is attached first, so the notification has to get past it to
  // reach the tags.
  line->addReactor(other.get());
  line->addReactor(tags.get());
  const OdGeMatrix3d move = OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3));

  // Outside a transaction nobody hears.
  ASSERT_EQ(line->transformBy(move), eOk);
  EXPECT_EQ(tags->calls, 0);

  db->startTransaction();
  ASSERT_EQ(line->transformBy(move), eOk);
  EXPECT_EQ(tags->calls, 1);
  EXPECT_TRUE(tags->last == move);
  // The host can switch it off.
  services->setAssociationUpdateFlag(false);
  // Still inside the transaction, so the flag alone accounts for the count staying at 1. The
  // transformation itself succeeds as before.
  ASSERT_EQ(line->transformBy(move), eOk);
  EXPECT_EQ(tags->calls, 1);
  // Has to be on again before the solid below, which expects to be heard.
  services->setAssociationUpdateFlag(true);
  // A record that refuses the matrix still tells the tags.
  OdSmartPtr<OdDgSolid> solid = add<OdDgSolid>();
  // A counter of its own, so the single call expected below can only come from the solid.
  OdSmartPtr<CountingTags> solidTags = OdRxObjectImpl<CountingTags>::createObject();
  solid->addReactor(solidTags.get());
  EXPECT_EQ(solid->transformBy(move), eNotApplicable);
  EXPECT_EQ(solidTags->calls, 1);
  db->endTransaction();

  // An element outside a database has nobody to tell.
  OdSmartPtr<OdDgLine3d> loose = make<OdDgLine3d>();
  OdSmartPtr<CountingTags> looseTags = OdRxObjectImpl<CountingTags>::createObject();
  loose->addReactor(looseTags.get());
  ASSERT_EQ(loose->transformBy(move), eOk);
  EXPECT_EQ(looseTags->calls, 0);
}

// Lines, arcs and ellipses of real files explode into one piece of their
// own kind with their geometry and symbology.
TEST_F(ExplodeDraw, SimpleElementsOfRealFilesExplodeIntoThemselves)
{
  // The first counts files that could be opened, the second elements that were compared. Together
  // they tell a missing data set from a run that compared nothing.
  int files = 0;
  std::size_t checked = 0;
  for (const char* name : {"/tika/testDGN8.dgn", "/mspython/Complex Element Sample dataset.dgn", "/mspython/problem_dims.dgn"})
  {
    const std::string path = std::string(VT_TESTDATA) + "/dgn/v8" + name;
    // Opened only to see whether the file exists. An absent one is passed over without a failure.
    if (FILE* f = std::fopen(path.c_str(), "rb"))
      std::fclose(f);
    else
      continue;
    ++files;
    SCOPED_TRACE(path);
    OdDgDatabasePtr source = services->createDatabase();
    source->readFile(OdString(path.c_str()));
    for (const OdDgModelPtr& model : source->models())
      for (const OdDgElementId& id : model->graphicElementIds())
      {
        OdDgElementPtr e = id.openObject();
        if (e.isNull())
          continue;
        // A new array for each element, so the sizes checked below count this element's pieces
        // alone.
        OdDgObjectArray pieces;
        // The first matching class decides the checks. Elements of kinds not named in this chain
        // are not exploded at all.
        if (const OdDgArc3d* arc = dynamic_cast<const OdDgArc3d*>(e.get()))
        {
          ASSERT_EQ(e->explode(pieces), eOk) << std::hex << id.getHandle();
          ASSERT_EQ(pieces.size(), 1u);
          const OdDgArc3d* piece = dynamic_cast<const OdDgArc3d*>(pieces[0].get());
          ASSERT_TRUE(piece);
          // The larger axes are compared because the piece may name its two axes in the other
          // order. The tolerance grows with size: an axis of 999 allows 0.001.
          EXPECT_NEAR(std::max(piece->getPrimaryAxis(), piece->getSecondaryAxis()),
                      std::max(arc->getPrimaryAxis(), arc->getSecondaryAxis()), 1e-6 * (1 + arc->getPrimaryAxis()));
          EXPECT_NEAR(std::fabs(piece->getSweepAngle()), std::fabs(arc->getSweepAngle()), 1e-9);
          ++checked;
        }
        else if (const OdDgArc2d* arc2 = dynamic_cast<const OdDgArc2d*>(e.get()))
        {
          ASSERT_EQ(e->explode(pieces), eOk) << std::hex << id.getHandle();
          ASSERT_EQ(pieces.size(), 1u);
          const OdDgArc2d* piece = dynamic_cast<const OdDgArc2d*>(pieces[0].get());
          ASSERT_TRUE(piece);
          EXPECT_NEAR(std::fabs(piece->getSweepAngle()), std::fabs(arc2->getSweepAngle()), 1e-9);
          ++checked;
        }
        else if (const OdDgEllipse2d* ellipse = dynamic_cast<const OdDgEllipse2d*>(e.get()))
        {
          // An explode draws the ellipse as its stroke: one closed shape
          // whose vertices lie on the ellipse all round.
          ASSERT_EQ(e->explode(pieces), eOk) << std::hex << id.getHandle();
          ASSERT_EQ(pieces.size(), 1u);
          const OdDgShape2d* piece = dynamic_cast<const OdDgShape2d*>(pieces[0].get());
          ASSERT_TRUE(piece);
          const OdGeEllipArc2d curve = ellipse->getEllipArc();
          const double big = std::max(curve.majorRadius(), curve.minorRadius());
          const OdUInt32 n = piece->getVerticesCount();
          ASSERT_GE(n, 8u);
          // The last vertex repeats the first, so the count n includes the closing point.
          EXPECT_TRUE(piece->getVertexAt(0).isEqualTo(piece->getVertexAt(n - 1), OdGeTol(1e-6 * (1 + big))));
          double turned = 0;
          for (OdUInt32 i = 0; i < n; ++i)
          {
            const OdGeVector2d d = piece->getVertexAt(i) - curve.center();
            // The offset from the center measured along the major axis in units of its radius.
            // Dividing by the axis length makes the result right whether or not the axis is a unit
            // vector. With radii 2 and 1, the offset (2, 0) gives u = 1 and v = 0, and u * u + v *
            // v is 1 everywhere on the curve.
            const double u = d.dotProduct(curve.majorAxis()) / (curve.majorAxis().length() * curve.majorRadius());
            const double v = d.dotProduct(curve.minorAxis()) / (curve.minorAxis().length() * curve.minorRadius());
            EXPECT_NEAR(u * u + v * v, 1.0, 1e-6) << i;
            if (i > 0)
            {
              const OdGeVector2d prev = piece->getVertexAt(i - 1) - curve.center();
              // Adds the signed angle from the previous vertex to this one, from their cross and
              // dot products: (1, 0) to (0, 1) gives atan2(1, 0), a quarter turn.
              turned += std::atan2(prev.x * d.y - prev.y * d.x, prev.dotProduct(d));
            }
          }
          // One full lap adds up to two pi in either direction. Vertices that lie on the ellipse
          // but cover only part of it, or run round twice, pass the check above and fail here.
          EXPECT_NEAR(std::fabs(turned), 2 * M_PI, 1e-6);
          EXPECT_EQ(piece->getColorIndex(), ellipse->getColorIndex());
          EXPECT_EQ(piece->getLevelEntryId(), ellipse->getLevelEntryId());
          ++checked;
        }
        else if (const OdDgLine2d* line = dynamic_cast<const OdDgLine2d*>(e.get()))
        {
          ASSERT_EQ(e->explode(pieces), eOk) << std::hex << id.getHandle();
          // A line may give more than one piece, so only the first is compared, by its start point
          // and not its end.
          ASSERT_GE(pieces.size(), 1u);
          const OdDgLine2d* piece = dynamic_cast<const OdDgLine2d*>(pieces[0].get());
          ASSERT_TRUE(piece);
          EXPECT_TRUE(piece->getStartPoint().isEqualTo(line->getStartPoint(), OdGeTol(1e-6)));
          EXPECT_EQ(piece->getColorIndex(), line->getColorIndex());
          ++checked;
        }
        else if (const OdDgLine3d* line3 = dynamic_cast<const OdDgLine3d*>(e.get()))
        {
          ASSERT_EQ(e->explode(pieces), eOk) << std::hex << id.getHandle();
          ASSERT_GE(pieces.size(), 1u);
          const OdDgLine3d* piece = dynamic_cast<const OdDgLine3d*>(pieces[0].get());
          ASSERT_TRUE(piece);
          EXPECT_TRUE(piece->getStartPoint().isEqualTo(line3->getStartPoint(), OdGeTol(1e-6)));
          ++checked;
        }
      }
  }
  if (!files)
    GTEST_SKIP() << "the V8 test files are absent";
  // Files that open but yield no arc, ellipse or line would otherwise pass without a single
  // comparison.
  EXPECT_GT(checked, 0u);
}
