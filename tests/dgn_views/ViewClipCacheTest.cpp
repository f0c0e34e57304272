// A model keeps the outlines of the elements that clip a view of it until
// either element changes.
#include <gtest/gtest.h>

#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgLinearElements.h"
#include "models/DgModelOperations.h"
#include "module/DgModule.h"
#include "models/DgViewClipCache.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "detailing/DgDetailingSymbolSectionClip.h"
#include "OdRxObjectImpl.h"
#include "storage/Dgn8FileController.h"
#include "../dgn_load/DgnFixtures.h"

namespace
{
// Every test starts with its own database and a model emptied of graphics, adds squares to it and
// asks the model for view clip outlines by element id. The model answers with a boundary outline,
// a mask outline and a kind: 0 for nothing to clip with, 1 for outlines filled in, 2 for a section
// clip. The later tests look behind that answer at the link reactors, through which a closed
// element tells the model to compute again.
class ViewClipCache : public ::testing::Test
{
protected:
  // Declared first, so it is built before the services and the database and destroyed after them;
  // members are destroyed in reverse order.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr model;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    model = db->models().front();
    // With the list emptied, the model's graphics are just what a test adds itself.
    model->graphicElementIds().clear();
  }
  // The ring is closed by repeating its first corner, so an outline has five points and index 2 is
  // the corner opposite the start: square(2, 2, 3) gives (5, 5) there. The shape must be in the
  // model before its element id can be passed to a clip request.
  OdSmartPtr<OdDgShape3d> square(double x, double y, double size)
  {
    OdSmartPtr<OdDgShape3d> s = OdDgShape3d::createObject();
    for (const OdGePoint3d& p : {OdGePoint3d(x, y, 0), OdGePoint3d(x + size, y, 0), OdGePoint3d(x + size, y + size, 0),
                                 OdGePoint3d(x, y + size, 0), OdGePoint3d(x, y, 0)})
      s->addVertex(p);
    model->addElement(s.get());
    return s;
  }
};

TEST_F(ViewClipCache, BoundaryAndMaskAreTheElementsOutlines)
{
  OdSmartPtr<OdDgShape3d> boundary = square(0, 0, 10);
  OdSmartPtr<OdDgShape3d> mask = square(2, 2, 3);
  std::vector<OdGePoint3d> b, m;
  int kind = -1;
  ASSERT_TRUE(model->getViewClipBoundaries(OdGeMatrix3d::kIdentity, boundary->elementId(), mask->elementId(), b, m,
                                           0.0, kind));
  EXPECT_EQ(1, kind);
  ASSERT_EQ(5u, b.size());
  EXPECT_EQ(OdGePoint3d(10, 10, 0), b[2]);
  ASSERT_EQ(5u, m.size());
  EXPECT_EQ(OdGePoint3d(5, 5, 0), m[2]);

  // Answered from the cache: the same outlines, in place of what the
  // arrays held.
  std::vector<OdGePoint3d> b2{OdGePoint3d(-1, -1, -1)}, m2;
  // b2 starts with a stray point, so equality with b shows that the array is replaced and not
  // appended to.
  ASSERT_TRUE(model->getViewClipBoundaries(OdGeMatrix3d::kIdentity, boundary->elementId(), mask->elementId(), b2,
                                           m2, 0.0, kind));
  EXPECT_EQ(b, b2);
  EXPECT_EQ(m, m2);

  // A changed boundary element makes the model compute again.
  boundary->setVertexAt(2, OdGePoint3d(20, 20, 0));
  // Closing is what announces the change. Without this call the same ids and deviation would still
  // be answered with the old corner (10, 10).
  boundary->notifyOnClose();
  std::vector<OdGePoint3d> b3, m3;
  model->getViewClipBoundaries(OdGeMatrix3d::kIdentity, boundary->elementId(), mask->elementId(), b3, m3, 0.0, kind);
  ASSERT_EQ(5u, b3.size());
  EXPECT_EQ(OdGePoint3d(20, 20, 0), b3[2]);
}

// An erased boundary or mask element clips nothing, but it is linked all
// the same: once it is back and closed, the model computes its outline.
TEST_F(ViewClipCache, AnErasedElementIsLinkedAndHeardWhenItComesBack)
{
  struct Case
  {
    const char* name;
    // Chooses which of the two arguments carries the shape; the other one stays a null id.
    bool mask;
  };
  for (const Case& c : {Case{"boundary", false}, Case{"mask", true}})
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgShape3d> shape = square(0, 0, 10);
    const OdDgElementId id = shape->elementId();
    const OdDgElementId boundaryId = c.mask ? OdDgElementId() : id;
    const OdDgElementId maskId = c.mask ? id : OdDgElementId();
    ASSERT_EQ(eOk, shape->erase(true));
    shape->notifyOnClose();
    std::vector<OdGePoint3d> b, m;
    int kind = -1;
    // The request succeeds although the element is erased: its outline is merely empty. The link
    // must be made here, since nothing else would tell the model of the element's return.
    ASSERT_TRUE(model->getViewClipBoundaries(OdGeMatrix3d::kIdentity, boundaryId, maskId, b, m, 0.0, kind));
    EXPECT_TRUE((c.mask ? m : b).empty());
    bool linked = false;
    for (const OdDgElementReactorPtr& r : shape->getReactors())
      linked = linked || dynamic_cast<OdDgModelLinkReactor*>(r.get()) != nullptr;
    EXPECT_TRUE(linked);

    ASSERT_EQ(eOk, shape->erase(false));
    // Ids and deviation are the same as before, so without this notice the kept empty outline
    // would answer the next request.
    shape->notifyOnClose();
    b.clear();
    m.clear();
    ASSERT_TRUE(model->getViewClipBoundaries(OdGeMatrix3d::kIdentity, boundaryId, maskId, b, m, 0.0, kind));
    EXPECT_EQ(1, kind);
    const std::vector<OdGePoint3d>& outline = c.mask ? m : b;
    ASSERT_EQ(5u, outline.size());
    EXPECT_EQ(OdGePoint3d(10, 10, 0), outline[2]);
  }
}

TEST_F(ViewClipCache, AMaskAloneClipsAgainstAWideSquareAroundIt)
{
  OdSmartPtr<OdDgShape3d> mask = square(2, 3, 1);
  std::vector<OdGePoint3d> b, m;
  int kind = -1;
  // The expected corners below are built around (2, 3), the mask's first corner, and not around
  // (102, 3): the outline comes back in the model's coordinates, with the shift taken out again.
  const OdGeMatrix3d shift = OdGeMatrix3d::translation(OdGeVector3d(100, 0, 0));
  for (int pass = 0; pass < 2; ++pass)
  {
    // Only b is emptied between the passes; the second pass must give the same five points from
    // the cache.
    b.clear();
    ASSERT_TRUE(model->getViewClipBoundaries(shift, OdDgElementId(), mask->elementId(), b, m, 0.0, kind));
    EXPECT_EQ(1, kind);
    ASSERT_EQ(5u, b.size()) << pass;
    EXPECT_EQ(OdGePoint3d(2 - 1e6, 3 - 1e6, -0.0), b[0]);
    EXPECT_EQ(OdGePoint3d(2 + 1e6, 3 + 1e6, 0), b[2]);
    EXPECT_EQ(b.front(), b.back());
  }
  // A clip plane that cannot be mapped back is a clear error.
  std::vector<OdGePoint3d> flat;
  // A new mask id forces a computation. With the first mask and the same deviation the kept
  // outlines could answer, and the matrix would not be looked at. Scaling by 0 has no inverse,
  // which is what raises the error.
  OdSmartPtr<OdDgShape3d> other = square(5, 5, 1);
  EXPECT_THROW(model->getViewClipBoundaries(OdGeMatrix3d::scaling(0.0), OdDgElementId(), other->elementId(), flat, m,
                                            0.0, kind),
               OdError);
}

TEST_F(ViewClipCache, NoElementsNoClipAndSectionClipsAreLeftToTheCaller)
{
  std::vector<OdGePoint3d> b, m;
  int kind = -1;
  // Nothing asked: nothing to clip with, also the second time.
  for (int pass = 0; pass < 2; ++pass)
  {
    // Two null ids are a valid request: it returns true with kind 0, so a caller has to look at
    // the kind and not just at the result.
    ASSERT_TRUE(model->getViewClipBoundaries(OdGeMatrix3d::kIdentity, OdDgElementId(), OdDgElementId(), b, m, 0.0, kind));
    EXPECT_EQ(0, kind);
    EXPECT_TRUE(b.empty());
  }
  OdSmartPtr<OdDgSectionClip> section = OdDgSectionClip::createObject();
  model->addElement(section.get());
  // A mask is given as well, yet the section clip decides the answer: kind 2 and no boundary
  // outline, both when computed and when repeated.
  OdSmartPtr<OdDgShape3d> mask = square(0, 0, 1);
  for (int pass = 0; pass < 2; ++pass)
  {
    ASSERT_TRUE(model->getViewClipBoundaries(OdGeMatrix3d::kIdentity, section->elementId(), mask->elementId(), b, m,
                                             0.0, kind));
    EXPECT_EQ(2, kind);
    EXPECT_TRUE(b.empty());
  }
}

// The outlines are computed again only for another deviation (beyond
// 1e-10) or other elements: an unannounced change of the boundary shows
// only then.
TEST_F(ViewClipCache, TheCacheAnswersWithinTheDeviationTolerance)
{
  OdSmartPtr<OdDgShape3d> boundary = square(0, 0, 10);
  OdSmartPtr<OdDgShape3d> other = square(0, 0, 30);
  struct Step
  {
    double deviation;
    bool otherBoundary;
    bool recomputed;
  };
  // Deviations are measured against the one last computed with. After 0.0, both 5e-11 and -5e-11
  // are near enough; 2e-10 is not and becomes the new reference, so the return to 0.0 computes
  // once more.
  const Step steps[] = {
    {0.0, false, true},        // the first request computes
    {5e-11, false, false},     // within the tolerance
    {-5e-11, false, false},
    {2e-10, false, true},      // beyond it
    {2e-10, false, false},
    {0.0, false, true},        // back again
    {0.0, true, true},         // another boundary element
  };
  double corner = 10.0;
  for (const Step& step : steps)
  {
    SCOPED_TRACE(step.deviation);
    // Moved without telling anyone: only a computation sees it.
    corner += 1.0;
    // There is no notifyOnClose here, on purpose of the check: the corner is 11 in the first step
    // and 12 in the second, where the cache must still answer 11. In the fourth step it is 14 and
    // a computation picks it up.
    boundary->setVertexAt(2, OdGePoint3d(corner, corner, 0));
    std::vector<OdGePoint3d> b, m;
    int kind = -1;
    const OdDgElementId id = step.otherBoundary ? other->elementId() : boundary->elementId();
    ASSERT_TRUE(model->getViewClipBoundaries(OdGeMatrix3d::kIdentity, id, OdDgElementId(), b, m, step.deviation, kind));
    ASSERT_EQ(5u, b.size());
    const double expected = step.otherBoundary ? 30.0 : corner;
    // A computed answer shows the present corner, or 30 for the other square. A cached one must
    // differ from the present corner, which grows in every step.
    if (step.recomputed)
      EXPECT_EQ(OdGePoint3d(expected, expected, 0), b[2]);
    else
      EXPECT_NE(OdGePoint3d(corner, corner, 0), b[2]);
  }
}

TEST_F(ViewClipCache, LinkingAnElementToASecondModelUnlinksItFromTheFirst)
{
  OdSmartPtr<OdDgShape3d> shape = square(0, 0, 1);
  OdDgModelPtr second = OdDgModel::createObject();
  // The second model goes into the database's model table first, because the link is made by model
  // id.
  odDgModelTableAdd(db.get(), second.get(), false);
  ASSERT_FALSE(attachModelLinkReactor(shape->elementId(), model->elementId()).isNull());
  ASSERT_FALSE(attachModelLinkReactor(shape->elementId(), second->elementId()).isNull());
  std::vector<OdDgElementId> linked;
  for (const OdDgElementReactorPtr& r : shape->getReactors())
    if (OdDgModelLinkReactor* link = dynamic_cast<OdDgModelLinkReactor*>(r.get()))
    {
      linked.push_back(link->modelId);
      EXPECT_EQ(shape->elementId(), link->elementId);
    }
  // Comparing the whole list checks two things at once: the second model is linked, and no link to
  // the first is left.
  EXPECT_EQ(std::vector<OdDgElementId>{second->elementId()}, linked);
}

TEST_F(ViewClipCache, OneLinkReactorPerElement)
{
  OdSmartPtr<OdDgShape3d> shape = square(0, 0, 1);
  auto count = [&] {
    int n = 0;
    // The comparison adds 1 for a link reactor and 0 for any other kind, so other reactors on the
    // shape do not disturb the count.
    for (const OdDgElementReactorPtr& r : shape->getReactors())
      n += dynamic_cast<OdDgModelLinkReactor*>(r.get()) != nullptr;
    return n;
  };
  ASSERT_FALSE(attachModelLinkReactor(shape->elementId(), model->elementId()).isNull());
  // Repeating the call still returns a reactor, but adds no second one. A null element id, below,
  // gives a null pointer instead.
  ASSERT_FALSE(attachModelLinkReactor(shape->elementId(), model->elementId()).isNull());
  EXPECT_EQ(1, count());
  EXPECT_TRUE(attachModelLinkReactor(OdDgElementId(), model->elementId()).isNull());
}

// A boundary element the loader has left to a restore worker is linked on
// its record's reactor list: linking loads nothing, a second model takes
// the first one's place there, and the element takes the link when it is
// restored.
TEST_F(ViewClipCache, AnElementStillWaitingForItsWorkerIsLinkedOnItsRecord)
{
  OdDgn8FileControllerPtr controller = OdDgn8FileController::create(db.get());
  OdDgBaseChunkPtr chunk = OdDgBaseChunk::createFromBytes(
    OdString("$1"), dgtest::stream(dgtest::chunkData({dgtest::record(3, 0x1000, 120, 0x7001)}, 1), 16), false);
  OdDgElementChunk* records = static_cast<OdDgElementChunk*>(chunk.get());
  // Attaching takes over the reference the new object is born with; adding another would keep the
  // resolver alive after the last pointer to it is gone.
  OdDgElementMTResolverPtr resolver(new OdRxObjectImpl<OdDgElementMTResolver>(), kOdRxAttach);
  resolver->setChunk(records);
  // Chunk and offset lead the resolver to its record, the first one in the chunk, from which the
  // element is restored further down.
  resolver->setRecordOffset(records->getRecordOffset(0));
  OdDgElementStub* stub = db->createStub(0, resolver.get(), true);
  // This flag marks the element as not yet loaded. It also serves as the probe: as long as it
  // stays set, linking has not restored anything.
  stub->setFlag(OdDgStubFlags::kRestorePending);
  const OdDgElementId id(stub);
  OdDgModelPtr second = OdDgModel::createObject();
  odDgModelTableAdd(db.get(), second.get(), false);

  auto links = [](const std::vector<OdDgElementReactorPtr>& reactors) {
    std::vector<OdDgElementId> out;
    for (const OdDgElementReactorPtr& r : reactors)
      if (OdDgModelLinkReactor* link = dynamic_cast<OdDgModelLinkReactor*>(r.get()))
        out.push_back(link->modelId);
    return out;
  };
  // The list is returned by value, so the copy is finished before the lock is released and can be
  // read afterwards without it.
  auto pending = [&] {
    const auto lock = resolver->lockPendingReactors();
    return resolver->pendingReactors();
  };
  const OdDgModelLinkReactorPtr first = attachModelLinkReactor(id, model->elementId());
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(id, first->elementId);
  EXPECT_TRUE(stub->hasFlag(OdDgStubFlags::kRestorePending));
  EXPECT_EQ(links(pending()), std::vector<OdDgElementId>{model->elementId()});

  const OdDgModelLinkReactorPtr linked = attachModelLinkReactor(id, second->elementId());
  ASSERT_FALSE(linked.isNull());
  EXPECT_TRUE(stub->hasFlag(OdDgStubFlags::kRestorePending));
  EXPECT_EQ(links(pending()), std::vector<OdDgElementId>{second->elementId()});
  // Only this test holds the reactor the list let go.
  EXPECT_EQ(1, first->numRefs());

  // Restoring clears the flag and moves the waiting link to the element. The checks below want one
  // reactor there, and the very object that attachModelLinkReactor returned, not a copy.
  controller->restoreElement(stub, false);
  ASSERT_FALSE(stub->hasFlag(OdDgStubFlags::kRestorePending));
  OdDgElementPtr line(dynamic_cast<OdDgElement*>(stub->object.get()));
  ASSERT_FALSE(line.isNull());
  const std::vector<OdDgElementReactorPtr> onElement = line->getReactors();
  EXPECT_EQ(links(onElement), std::vector<OdDgElementId>{second->elementId()});
  ASSERT_EQ(1u, onElement.size());
  EXPECT_EQ(linked.get(), onElement[0].get());
}
} // namespace
