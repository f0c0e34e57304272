// A model keeps the outlines of the elements that clip a view of it until
// either element changes.
#include <gtest/gtest.h>

#include <vector>

#include "DgDatabase.h"
#include "DgHostAppServices.h"
#include "DgLinearElements.h"
#include "DgModelOperations.h"
#include "DgModule.h"
#include "DgViewClipCache.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"

namespace
{
// Gives each test a new database and its first model, emptied of graphic elements. The module
// scope is declared first, so it is destroyed last, after the pointers to the model, the database
// and the services.
class ViewClipCache : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr model;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    model = db->models().front();
    model->graphicElementIds().clear();
  }
  // Builds the outline from five vertices, the last repeating the first, with (x, y) as the lower
  // left corner: square(2, 2, 3) has its vertex 2 at (5, 5). The shape joins the model before it
  // is returned, since the tests refer to it by its elementId.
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
  // Starts at a value that none of the tests expects, so a call that leaves it untouched fails.
  // The tests expect 0 for nothing to clip with, 1 for outlines and 2 for a section clip.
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
  ASSERT_TRUE(model->getViewClipBoundaries(OdGeMatrix3d::kIdentity, boundary->elementId(), mask->elementId(), b2,
                                           m2, 0.0, kind));
  EXPECT_EQ(b, b2);
  EXPECT_EQ(m, m2);

  // A changed boundary element makes the model compute again.
  boundary->setVertexAt(2, OdGePoint3d(20, 20, 0));
  // Nothing in this test closes the element, so the edit is announced by hand. Without the
  // announcement the model would have no signal that its kept outline is out of date.
  boundary->notifyOnClose();
  std::vector<OdGePoint3d> b3, m3;
  model->getViewClipBoundaries(OdGeMatrix3d::kIdentity, boundary->elementId(), mask->elementId(), b3, m3, 0.0, kind);
  ASSERT_EQ(5u, b3.size());
  EXPECT_EQ(OdGePoint3d(20, 20, 0), b3[2]);
}

// Without a boundary element the model makes one itself: a closed square reaching 1e6 each way
// from the mask's first vertex (2, 3), not from its middle (2.5, 3.5). The shift by 100 leaves no
// trace in the result, because the square is mapped back out of the clip plane.
TEST_F(ViewClipCache, AMaskAloneClipsAgainstAWideSquareAroundIt)
{
  OdSmartPtr<OdDgShape3d> mask = square(2, 3, 1);
  std::vector<OdGePoint3d> b, m;
  int kind = -1;
  const OdGeMatrix3d shift = OdGeMatrix3d::translation(OdGeVector3d(100, 0, 0));
  for (int pass = 0; pass < 2; ++pass)
  {
    // The second pass should be answered from the cache, so the array is emptied first to prove
    // that the cached path fills it too.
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
  OdSmartPtr<OdDgShape3d> other = square(5, 5, 1);
  // Scaling by zero has no inverse. The mask is a new one, so no outline kept from the passes
  // above can answer before the matrix is needed.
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
    ASSERT_TRUE(model->getViewClipBoundaries(OdGeMatrix3d::kIdentity, OdDgElementId(), OdDgElementId(), b, m, 0.0, kind));
    EXPECT_EQ(0, kind);
    EXPECT_TRUE(b.empty());
  }
  OdSmartPtr<OdDgSectionClip> section = OdDgSectionClip::createObject();
  model->addElement(section.get());
  OdSmartPtr<OdDgShape3d> mask = square(0, 0, 1);
  for (int pass = 0; pass < 2; ++pass)
  {
    // A section clip as boundary wins over the mask: the call still succeeds, but it returns no
    // boundary, and the kind of 2 tells the caller to do the clipping. Both passes must agree, so
    // the cache has to remember the kind and not just the points.
    ASSERT_TRUE(model->getViewClipBoundaries(OdGeMatrix3d::kIdentity, section->elementId(), mask->elementId(), b, m,
                                             0.0, kind));
    EXPECT_EQ(2, kind);
    EXPECT_TRUE(b.empty());
  }
}

TEST_F(ViewClipCache, OneLinkReactorPerElement)
{
  OdSmartPtr<OdDgShape3d> shape = square(0, 0, 1);
  // Counts by type, since an element's reactor list may hold reactors of other kinds.
  auto count = [&] {
    int n = 0;
    for (const OdDgElementReactorPtr& r : shape->getReactors())
      n += dynamic_cast<OdDgModelLinkReactor*>(r.get()) != nullptr;
    return n;
  };
  ASSERT_FALSE(odDgAttachModelLinkReactor(shape->elementId(), model->elementId()).isNull());
  // Attaching the same pair again still returns a reactor, yet the count below stays at one. A
  // second one would notify the model twice for each change.
  ASSERT_FALSE(odDgAttachModelLinkReactor(shape->elementId(), model->elementId()).isNull());
  EXPECT_EQ(1, count());
  EXPECT_TRUE(odDgAttachModelLinkReactor(OdDgElementId(), model->elementId()).isNull());
}
} // namespace
