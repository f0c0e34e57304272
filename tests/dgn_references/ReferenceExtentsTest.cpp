// What reference attachments cover: the referenced model's box through the
// placement, the caller's box kept where nothing is measured, and the
// extents vectorizer's exact boxes of curves, meshes and shells.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <cmath>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgRecordOnlyElements.h"
#include "groups/DgNamedGroup.h"
#include "geometry/DgLinearElements.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "models/DgViewClasses.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceDraw.h"
#include "references/DgReferenceExtents.h"
#include "references/DgReferenceRecord.h"
#include "references/DgReferencedFiles.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"

#include "ReferenceTestKit.h"

namespace fs = std::filesystem;

namespace
{
// Compares by distance and not coordinate by coordinate. The tight default suits boxes computed
// directly; the tests whose boxes go through a placement pass 1e-6 or more.
bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9) { return a.distanceTo(b) <= tol; }

// Each case draws one primitive and compares both corners of the gathered box, so a curve measured
// too loosely fails as surely as one cut short.
TEST(ExtentsVectorizer, CurvesAreMeasuredExactlyAndThicknessWidensThem)
{
  const struct
  {
    std::function<void(OdGiDrawXRefForExtents&)> draw;
    OdGePoint3d low, high;
  } cases[] = {
    {[](OdGiDrawXRefForExtents& v) { v.circle(OdGePoint3d(), 1.0, OdGeVector3d::kZAxis); }, {-1, -1, 0}, {1, 1, 0}},
    {[](OdGiDrawXRefForExtents& v) {
       // The thickness is set before the circle and extrudes it along its normal: the flat circle
       // at z 0 then reaches up to z 2.
       v.setThickness(2.0);
       v.circle(OdGePoint3d(), 1.0, OdGeVector3d::kZAxis);
     },
     {-1, -1, 0},
     {1, 1, 2}},
    // Three points on a line make no circle: their own box.
    {[](OdGiDrawXRefForExtents& v) { v.circle(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(3, 3, 0)); },
     {0, 0, 0},
     {3, 3, 0}},
    // A quarter arc; closed through its centre it takes the centre in.
    {[](OdGiDrawXRefForExtents& v) {
       // The arc runs from (7, 5) to (5, 7). Its two ends alone already give the low corner (5,
       // 5), so this case does not depend on the centre.
       v.circularArc(OdGePoint3d(5, 5, 0), 2.0, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, OdPI / 2);
     },
     {5, 5, 0},
     {7, 7, 0}},
    {[](OdGiDrawXRefForExtents& v) {
       // The sector starts at 45 degrees and ends at 135, so x runs from 5 - sqrt(2) to 5 +
       // sqrt(2), and the top, y 7, lies between the ends at 90 degrees. Both ends have y of about
       // 6.41, so the low y of 5 can come only from the centre.
       v.circularArc(OdGePoint3d(5, 5, 0), 2.0, OdGeVector3d::kZAxis, OdGeVector3d(1, 1, 0).normal(), OdPI / 2,
                     kOdGiArcSector);
     },
     {5 - std::sqrt(2.0), 5, 0},
     {5 + std::sqrt(2.0), 7, 0}},
  };
  for (const auto& c : cases)
  {
    // A new vectorizer for each case, so that neither the box nor the thickness of one case
    // reaches the next.
    OdGiDrawXRefForExtents v;
    c.draw(v);
    EXPECT_TRUE(near(v.box().minPoint(), c.low)) << v.box().minPoint().x << " " << v.box().minPoint().y << " "
                                                  << v.box().minPoint().z;
    EXPECT_TRUE(near(v.box().maxPoint(), c.high)) << v.box().maxPoint().x << " " << v.box().maxPoint().y << " "
                                                   << v.box().maxPoint().z;
  }
}

TEST(ExtentsVectorizer, ShellsAddTheVerticesTheirFacesUse)
{
  const OdGePoint3d vertices[] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {9, 9, 9}};
  // An outer face, a hole of three (a negative count), an empty face that
  // takes one entry; the last vertex is used by no face.
  const OdInt32 faces[] = {3, 0, 1, 2, -3, 3, 4, 5, 0};
  OdGiDrawXRefForExtents v;
  // The 9 is the length of the face list, 4 + 4 + 1 entries, and not a number of faces.
  v.shell(7, vertices, 9, faces);
  EXPECT_TRUE(near(v.box().minPoint(), OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(near(v.box().maxPoint(), OdGePoint3d(4, 4, 0)));
}

// The two pushes use the two overloads, and both have to raise the same depth, since one pop
// method serves both.
TEST(ExtentsVectorizer, TheClipSwitchCountsNestedBoundaries)
{
  OdGiDrawXRefForExtents v;
  OdGiClipBoundary outer, inner;
  v.pushClipBoundary(&outer);
  v.pushClipBoundary(&inner, nullptr);
  EXPECT_EQ(v.clipDepth(), 2);
  v.popClipBoundary();
  // The outer boundary still clips.
  EXPECT_EQ(v.clipDepth(), 1);
  v.popClipBoundary();
  // One pop more than there were pushes: the depth stays at 0 and does not go negative, which
  // would make the next push look like no clip.
  v.popClipBoundary();
  EXPECT_EQ(v.clipDepth(), 0);
}

// A host file in memory whose default model attaches model "Other" of the
// same file, which holds one line from (0, 0) to (20, 0).
class ReferenceExtents : public reftest::HostTest
{
protected:
  OdDgModelPtr other;

  void SetUp() override
  {
    HostTest::SetUp();
    other = addModel("Other");
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setStartPoint(OdGePoint3d(0, 0, 0));
    line->setEndPoint(OdGePoint3d(20, 0, 0));
    other->addElement(line.get());
    // Low corner, then high corner, each as x, y, z: the line's own extent from 0 to 20 along x.
    const OdInt64 range[6] = {0, 0, 0, 20, 0, 0};
    line->setRange(range, false);
  }

  // Attaches a model of the host's own file by its name; no file name is set. With bit 1 of flags2
  // set the attachment is measured, with flags2 of 0 it counts as hidden. The scale of 1 and the
  // master origin (100, 50) carry the line of "Other" from x 0 to 20 at y 0 over to x 100 to 120
  // at y 50.
  OdDgElementPtr attach(const char* model, OdUInt32 flags2 = 1u << 1, OdUInt16 depth = 5)
  {
    OdDgReferenceFields f;
    f.flags2 = flags2;
    f.nestDepth = depth;
    f.scale = 1.0;
    f.masterOrigin = OdGePoint3d(100, 50, 0);
    OdDgElementPtr a = odDgNewReferenceAttachment(f);
    a->setStringLinkageText(kDgRefModelName, OdString(model));
    host->addElement(a.get());
    return a;
  }
};
} // namespace

TEST_F(ReferenceExtents, TheReferencedModelsBoxGoesThroughThePlacement)
{
  OdDgElementPtr a = attach("Other");
  OdGeExtents3d modelBox;
  ASSERT_EQ(other->getGeomExtents(modelBox), eOk);
  ASSERT_TRUE(modelBox.isValidExtents());
  OdGeExtents3d box;
  ASSERT_EQ(a->getGeomExtents(box), eOk);
  ASSERT_TRUE(box.isValidExtents());
  // The expected box is the model's own box moved by the placement that drawing uses, so measuring
  // and drawing cannot drift apart unnoticed.
  OdGeExtents3d want = modelBox;
  want.transformBy(odDgReferenceDrawPlacement(*a, *other, false));
  EXPECT_TRUE(near(box.minPoint(), want.minPoint(), 1e-6));
  EXPECT_TRUE(near(box.maxPoint(), want.maxPoint(), 1e-6));
  // The null view id measures as the overall extents do.
  OdGeExtents3d inView;
  EXPECT_EQ(a->getGeomExtentsForView(OdDgElementId(), inView), eOk);
  EXPECT_TRUE(near(inView.minPoint(), box.minPoint()) && near(inView.maxPoint(), box.maxPoint()));
  // Nothing of the measurement stays on the database.
  EXPECT_TRUE(OdGiAuxDataForDgDatabase::fromMasterDatabase(db.get()).isNull());
}

TEST_F(ReferenceExtents, WhatMeasuresNothingLeavesTheBoxOrEmptiesIt)
{
  const OdGeExtents3d given(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6));
  // Hidden: the caller's box, untouched.
  OdDgElementPtr hidden = attach("Other", 0);
  OdGeExtents3d box = given;
  EXPECT_EQ(hidden->getGeomExtents(box), eOk);
  EXPECT_TRUE(near(box.minPoint(), given.minPoint()) && near(box.maxPoint(), given.maxPoint()));
  box = given;
  EXPECT_EQ(hidden->getGeomExtentsForView(OdDgElementId(), box), eOk);
  EXPECT_TRUE(near(box.minPoint(), given.minPoint()));
  // A model the file lacks: the empty box.
  OdDgElementPtr missing = attach("Nowhere");
  // The box is filled again so that an untouched box could not pass for an emptied one. Here the
  // attachment is visible but its model is not found, and the answer is still eOk.
  box = given;
  EXPECT_EQ(missing->getGeomExtents(box), eOk);
  EXPECT_FALSE(box.isValidExtents());
  // The empty box is inverted, low above high, so the first point added to it sets both corners.
  EXPECT_EQ(box.minPoint().x, 1e20);
  EXPECT_EQ(box.maxPoint().x, -1e20);
}

TEST_F(ReferenceExtents, AnOuterMeasurementsDataComesBackAfterANestedOne)
{
  OdDgElementPtr a = attach("Other");
  // Puts data on the database by hand, as if a measurement were already under way. The nested
  // measurement has to bring this same object back and leave no element on its stack.
  OdGiAuxDataForDgDatabasePtr outer = OdGiAuxDataForDgDatabase::createForDatabase(db.get());
  OdGiAuxDataForDgDatabase::setForMasterDatabase(db.get(), outer.get());
  OdGeExtents3d box;
  EXPECT_EQ(a->getGeomExtents(box), eOk);
  EXPECT_TRUE(box.isValidExtents());
  EXPECT_EQ(OdGiAuxDataForDgDatabase::fromMasterDatabase(db.get()).get(), outer.get());
  EXPECT_TRUE(outer->isElementStackEmpty());
  // The data is taken off the database again before the test lets go of it.
  OdGiAuxDataForDgDatabase::setForMasterDatabase(db.get(), nullptr);
}

TEST_F(ReferenceExtents, DrawnForExtentsTheAttachmentGivesTheBoxOfItsDrawing)
{
  OdDgElementPtr a = attach("Other");
  // Calls the vectorizer itself, without the attachment's own choice of how to measure, to show
  // that both give the same box.
  OdGiDrawXRefForExtents v;
  OdGeExtents3d drawn;
  ASSERT_EQ(v.calculate(*a, OdDgElementId(), drawn), eOk);
  OdGeExtents3d measured;
  ASSERT_EQ(a->getGeomExtents(measured), eOk);
  ASSERT_TRUE(drawn.isValidExtents());
  EXPECT_TRUE(near(drawn.minPoint(), measured.minPoint(), 1e-6));
  EXPECT_TRUE(near(drawn.maxPoint(), measured.maxPoint(), 1e-6));
  // A view id that names no view ends the drawing: the box is not written.
  OdGeExtents3d untouched(OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2));
  OdGiDrawXRefForExtents again;
  // The id is that of a model. The vectorizer answers eInvalidExtents, whereas an attachment asked
  // through a host that measures by drawing answers eNotThatKindOfClass.
  EXPECT_EQ(again.calculate(*a, other->elementId(), untouched), eInvalidExtents);
  EXPECT_TRUE(near(untouched.minPoint(), OdGePoint3d(1, 1, 1)));
}

// Measures the same file twice, first with the referenced file in the same folder and then without
// it, to show that a missing file gives an empty box and not an error.
TEST(ReferenceExtentsCorpus, ReferenceReportsTheBoxOfTagsBesideItAndNothingWithoutIt)
{
  const fs::path folder = fs::path(VT_TESTDATA) / "dgn" / "v8" / "mspython";
  if (!fs::is_directory(folder))
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  // Declared before the services and the databases, so it is destroyed after them and the module
  // outlives all that depends on it.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // Works on copies, because the second round removes tags.dgn. The process number in the name
  // keeps test runs at the same time apart, and a folder left under that name is cleared first.
  const fs::path dir = fs::temp_directory_path() / ("vt_refext_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(folder / "Reference.dgn", dir / "Reference.dgn");
  for (bool beside : {true, false})
  {
    SCOPED_TRACE(beside);
    if (beside)
      fs::copy_file(folder / "tags.dgn", dir / "tags.dgn", fs::copy_options::overwrite_existing);
    else
      fs::remove(dir / "tags.dgn");
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString((dir / "Reference.dgn").string().c_str()));
    std::size_t seen = 0;
    for (const OdDgModelPtr& m : db->models())
      for (const OdDgElementId& id : m->controlElementIds())
      {
        OdDgElementPtr a = id.openObject();
        // Picks the one attachment with the logical name "Tag"; 100 is the element type of
        // reference attachments.
        if (a.isNull() || a->getElementType() != 100 || OdDgReferenceAttachment(*a).getLogicalName() != OdString(L"Tag"))
          continue;
        ++seen;
        OdGeExtents3d box;
        // Wrapped twice so that an exception over the missing file is reported as a failure of
        // this check and the loop goes on.
        EXPECT_NO_THROW(EXPECT_EQ(a->getGeomExtents(box), eOk));
        if (!beside)
        {
          EXPECT_FALSE(box.isValidExtents());
          continue;
        }
        ASSERT_TRUE(box.isValidExtents());
        OdDgModelPtr tags = odDgReferenceGetReferencedModel(*a);
        ASSERT_FALSE(tags.isNull());
        OdGeExtents3d own;
        ASSERT_EQ(tags->getGeomExtents(own), eOk);
        // This attachment's placement amounts to a pure shift, so the expected box is the box of
        // the tags model moved by (50000, 150000). The tolerance is 1e-3 because the coordinates
        // are this large.
        own.transformBy(OdGeMatrix3d::translation(OdGeVector3d(50000, 150000, 0)));
        EXPECT_TRUE(near(box.minPoint(), own.minPoint(), 1e-3));
        EXPECT_TRUE(near(box.maxPoint(), own.maxPoint(), 1e-3));
        // "Carole" lies inside what the attachment reports.
        EXPECT_TRUE(box.contains(OdGePoint3d(64646.85, 180433.55, box.minPoint().z)));
      }
    // Without this count a file in which no attachment matched would pass with nothing checked.
    EXPECT_EQ(seen, 1u);
  }
  fs::remove_all(dir);
}

TEST(ReferenceExtentsCorpus, ClippedAttachmentsInAViewAreMeasuredByTheirDrawing)
{
  const fs::path path = fs::path(VT_TESTDATA) / "dgn" / "v8" / "mspython" / "AnnotationAttachment_Section_Plan_Elevantion.dgn";
  if (!fs::exists(path))
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path.string().c_str()));
  std::size_t clipped = 0, drawn = 0;
  for (const OdDgModelPtr& m : db->models())
  {
    OdDgViewGroupPtr group = OdDgViewGroup::cast(m->getViewGroup(false).openObject().get());
    // A model without a view group leaves the id null; its attachments are then checked for the
    // overall box only.
    const OdDgElementId viewId = group.isNull() ? OdDgElementId() : group->getAt(0);
    for (const OdDgElementId& id : m->controlElementIds())
    {
      OdDgElementPtr a = id.openObject();
      if (a.isNull() || a->getElementType() != 100 || OdDgReferenceAttachment(*a).getClipPointCount() != 5)
        continue;
      ++clipped;
      // Overall: the referenced model's box, the clip not looked at.
      OdGeExtents3d overall;
      ASSERT_EQ(a->getGeomExtents(overall), eOk);
      ASSERT_TRUE(overall.isValidExtents());
      if (viewId.isNull())
        continue;
      // In a view: the clipped drawing's box, inside the overall one; a
      // clip that shows nothing there answers eInvalidExtents.
      OdGeExtents3d inView;
      // With a real view id a clipped attachment is measured by drawing it, so the clip counts
      // here, which it does not in the overall box.
      const OdResult r = a->getGeomExtentsForView(viewId, inView);
      if (r == eInvalidExtents)
        continue;
      ASSERT_EQ(r, eOk);
      ++drawn;
      // The tolerance follows the size of the overall box, since a fixed one would be too strict
      // for large coordinates. The strict comparison of the diagonals below shows that the clip
      // did cut something away.
      EXPECT_TRUE(overall.contains(inView, OdGeTol(1e-6 * overall.diagonal().length())));
      EXPECT_LT(inView.diagonal().length(), overall.diagonal().length());
    }
  }
  // The two counts guard the loop: all five clipped attachments have to be met, and at least one
  // has to have gone through the checks in a view.
  EXPECT_EQ(clipped, 5u);
  EXPECT_GE(drawn, 1u);
}

TEST_F(ReferenceExtents, ModelsThatShowEachOtherAreMeasuredOnceEach)
{
  // A nesting depth of 99 would let the two models show each other many times over; what has to
  // end the measurement is the recognition of a repeated model.
  OdDgElementPtr a = attach("Other", 1u << 1, 99);
  OdDgReferenceFields f;
  f.flags2 = 1u << 1;
  f.nestDepth = 99;
  f.scale = 1.0;
  // The way back sets no master origin, so only the attachment made above moves anything. Its line
  // lies at x 100 to 120, y 50, and in the second round at x 200 to 220, y 100. A third round
  // would reach x 320 and break the expected high corner (220, 100).
  OdDgElementPtr back = odDgNewReferenceAttachment(f);
  back->setStringLinkageText(kDgRefModelName, OdString("Model"));
  other->addElement(back.get());
  // The host model also attaches itself, the shortest possible circle; it must not widen the box
  // expected below.
  OdDgElementPtr self = attach("Model", 1u << 1, 99);
  OdGeExtents3d box;
  ASSERT_EQ(a->getGeomExtents(box), eOk);
  ASSERT_TRUE(box.isValidExtents());
  // Other's line at the master origin; Default inside Other, and Other
  // once more inside that (moved once more by the origin); then the models
  // repeat and the measurement stops.
  EXPECT_TRUE(near(box.minPoint(), OdGePoint3d(100, 50, 0), 1e-6))
    << box.minPoint().x << " " << box.minPoint().y;
  EXPECT_TRUE(near(box.maxPoint(), OdGePoint3d(220, 100, 0), 1e-6))
    << box.maxPoint().x << " " << box.maxPoint().y;
  // Measuring the host model starts from the other side of the circle and has to end as well,
  // leaving no data on the database.
  OdGeExtents3d all;
  EXPECT_EQ(host->getGeomExtents(all), eOk);
  EXPECT_TRUE(OdGiAuxDataForDgDatabase::fromMasterDatabase(db.get()).isNull());
}

TEST_F(ReferenceExtents, AHostThatMeasuresByDrawingGetsTheRecordsDrawnBox)
{
  // The switch belongs to the services and not to an attachment, so it is turned back at the end
  // of the test.
  services->setReferenceExtentsByDrawing(true);
  OdDgElementPtr a = attach("Other");
  OdDgElementPtr missing = attach("Nowhere");
  const OdDgReferenceAttachmentHeader* header = dynamic_cast<const OdDgReferenceAttachmentHeader*>(a.get());
  ASSERT_NE(header, nullptr);
  OdGeExtents3d fromRecord;
  // Asks the record directly, past the switch, for the box that the attachment's own methods are
  // then expected to return.
  ASSERT_EQ(header->computeExtents(a.get(), OdDgElementId(), fromRecord), eOk);
  struct Case
  {
    const char* what;
    OdDgElement* element;
    bool inView;
    OdDgElementId view;
    OdResult result;
    // Whether the caller's box is replaced. The failing cases here leave it as it was.
    bool written;
  };
  // Unlike the default way of measuring, which answers eOk with an empty box for a model that is
  // not found, measuring by drawing answers eInvalidExtents and keeps the caller's box.
  const Case cases[] = {
    {"overall", a.get(), false, OdDgElementId(), eOk, true},
    {"null view", a.get(), true, OdDgElementId(), eOk, true},
    // Nothing drawn: no box, and the caller's box stays.
    {"nothing drawn", missing.get(), false, OdDgElementId(), eInvalidExtents, false},
    {"nothing drawn in a view", missing.get(), true, OdDgElementId(), eInvalidExtents, false},
    // An id that is no view is refused before anything is drawn.
    {"no view", a.get(), true, other->elementId(), eNotThatKindOfClass, false},
  };
  const OdGeExtents3d given(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6));
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdGeExtents3d box = given;
    const OdResult r = c.inView ? c.element->getGeomExtentsForView(c.view, box) : c.element->getGeomExtents(box);
    EXPECT_EQ(r, c.result);
    const OdGeExtents3d& want = c.written ? fromRecord : given;
    EXPECT_TRUE(near(box.minPoint(), want.minPoint(), 1e-6) && near(box.maxPoint(), want.maxPoint(), 1e-6));
  }
  // Nothing of the measurement stays on the database.
  EXPECT_TRUE(OdGiAuxDataForDgDatabase::fromMasterDatabase(db.get()).isNull());
  services->setReferenceExtentsByDrawing(false);
}

// In a view there are two roads: the referenced model's box through the placement, or a drawing
// through the clip. The cases show which clip point lists lead to which road.
TEST_F(ReferenceExtents, AClipThatBeginsWithASeparatorAndNoClipElementTakesTheModelRoad)
{
  OdDgViewPtr view = OdDgView::createObject();
  db->addElement(view.get(), 0);
  const OdDgElementId viewId = view->elementId();
  ASSERT_FALSE(viewId.isNull());
  struct Case
  {
    const char* what;
    std::vector<OdGePoint2d> clip;
    bool modelRoad;
  };
  // A point with such coordinates is no corner but marks a break in the list of clip points. When
  // it comes first, the measurement treats the attachment as if it had no clip.
  const OdGePoint2d separator(1e201, 1e201);
  const Case cases[] = {
    {"no clip", {}, true},
    {"a separator first", {separator, {0, -1}, {5, -1}, {5, 1}, {0, 1}}, true},
    {"a clip of the first quarter", {{0, -1}, {5, -1}, {5, 1}, {0, 1}, {0, -1}}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgReferenceFields f;
    f.flags2 = 1u << 1;
    f.nestDepth = 5;
    f.scale = 1.0;
    f.clipPoints = c.clip;
    OdDgElementPtr a = odDgNewReferenceAttachment(f);
    a->setStringLinkageText(kDgRefModelName, OdString("Other"));
    host->addElement(a.get());
    OdGeExtents3d overall;
    ASSERT_EQ(a->getGeomExtents(overall), eOk);
    ASSERT_TRUE(overall.isValidExtents());
    OdGeExtents3d inView;
    const OdResult r = a->getGeomExtentsForView(viewId, inView);
    // On the model road the box in the view equals the overall one, even though the second case
    // lists corners after its separator.
    if (c.modelRoad)
    {
      EXPECT_EQ(r, eOk);
      ASSERT_TRUE(inView.isValidExtents());
      EXPECT_TRUE(near(inView.minPoint(), overall.minPoint(), 1e-6) && near(inView.maxPoint(), overall.maxPoint(), 1e-6));
    }
    else
    {
      // The drawing road: at most what the clip lets through.
      ASSERT_EQ(r, eOk);
      // The clip spans x 0 to 5 and the line x 0 to 20, so the box in the view has to end at 5 or
      // before, well short of the overall box.
      EXPECT_LE(inView.maxPoint().x, 5.0 + 1e-6);
      EXPECT_LT(inView.maxPoint().x, overall.maxPoint().x);
    }
    // Takes the attachment out of the host again before the next case adds its own.
    a->erase(true);
  }
  // A clip that lets nothing through: the drawn box, empty, replaces the
  // caller's, and the answer says so.
  OdDgReferenceFields f;
  f.flags2 = 1u << 1;
  f.nestDepth = 5;
  f.scale = 1.0;
  // A square from 100 to 105 in x and y, far from the line, so the drawing yields nothing.
  f.clipPoints = {{100, 100}, {105, 100}, {105, 105}, {100, 105}, {100, 100}};
  OdDgElementPtr away = odDgNewReferenceAttachment(f);
  away->setStringLinkageText(kDgRefModelName, OdString("Other"));
  host->addElement(away.get());
  OdGeExtents3d box(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6));
  // The error code comes with an emptied box here, whereas a host that measures by drawing leaves
  // the caller's box alone when nothing is drawn. A caller cannot rely on its box after
  // eInvalidExtents.
  EXPECT_EQ(away->getGeomExtentsForView(viewId, box), eInvalidExtents);
  EXPECT_FALSE(box.isValidExtents());
}

TEST_F(ReferenceExtents, ANamedGroupIsMeasuredAloneAndAScaleOfZeroCountsAsOne)
{
  OdSmartPtr<OdDgNamedGroupHeader> group = OdDgNamedGroupHeader::createObject();
  // The name by which the attachment below finds the group, through its own linkage text for the
  // named group.
  group->setStringLinkageText(43, L"Doors");
  other->addElement(group.get());
  OdGeExtents3d groupBox;
  // Whether the empty group has a box is asked of the group itself, so the test requires only that
  // the attachment agrees with it.
  const bool groupHasBox = group->getGeomExtents(groupBox) == eOk && groupBox.isValidExtents();
  // The group holds nothing: measured alone it gives no box, where the
  // whole model gives the line's.
  OdDgElementPtr grouped = attach("Other");
  grouped->setStringLinkageText(kDgRefNamedGroupName, OdString("Doors"));
  OdGeExtents3d box;
  EXPECT_EQ(grouped->getGeomExtents(box), eOk);
  EXPECT_EQ(box.isValidExtents(), groupHasBox);
  // No group is called "Windows": the name is passed over and the whole model is measured, instead
  // of nothing.
  OdDgElementPtr unknown = attach("Other");
  unknown->setStringLinkageText(kDgRefNamedGroupName, OdString("Windows"));
  OdGeExtents3d whole;
  ASSERT_EQ(unknown->getGeomExtents(whole), eOk);
  ASSERT_TRUE(whole.isValidExtents());

  // A scale of 0 counts as 1: the box is the one of scale 1, and the
  // outer measurement's data keeps its own scale.
  OdDgReferenceFields f;
  f.flags2 = 1u << 1;
  f.nestDepth = 5;
  f.scale = 0.0;
  f.masterOrigin = OdGePoint3d(100, 50, 0);
  OdDgElementPtr zero = odDgNewReferenceAttachment(f);
  zero->setStringLinkageText(kDgRefModelName, OdString("Other"));
  host->addElement(zero.get());
  // An outer measurement with a scale of 3 is set up around the call. The nested one must neither
  // take that scale over for its own 0 nor write to it.
  OdGiAuxDataForDgDatabasePtr outer = OdGiAuxDataForDgDatabase::createForDatabase(db.get());
  outer->setScale(3.0);
  OdGiAuxDataForDgDatabase::setForMasterDatabase(db.get(), outer.get());
  OdGeExtents3d zeroBox;
  EXPECT_EQ(zero->getGeomExtents(zeroBox), eOk);
  OdGiAuxDataForDgDatabase::setForMasterDatabase(db.get(), nullptr);
  EXPECT_TRUE(zeroBox.isValidExtents());
  EXPECT_DOUBLE_EQ(outer->getScale(), 3.0);
  OdGeExtents3d one;
  // The helper attaches with a scale of 1 and the same master origin (100, 50), so the two boxes
  // can differ only through the scale.
  ASSERT_EQ(attach("Other")->getGeomExtents(one), eOk);
  EXPECT_TRUE(near(zeroBox.minPoint(), one.minPoint(), 1e-6) && near(zeroBox.maxPoint(), one.maxPoint(), 1e-6));
}
