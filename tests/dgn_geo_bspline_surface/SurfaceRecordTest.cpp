// The surface's record operations: the accessors of its stored words and
// state, the sorting of its components and the named steps of loading and
// writing back.
#include <gtest/gtest.h>

#include <functional>

#include "OdGeMatrix3d.h"
#include "SurfaceFixtures.h"
#include "geometry/DgBSplineSurfaceImpl.h"
#include "geometry/DgBSplineSurfaceRecordBytes.h"
#include "geometry/DgLinearElements.h"

using namespace surftest;

namespace
{
class SurfaceRecord : public ::testing::Test
{
protected:
  // Declared before the stubs, so it is destroyed after them and the elements go while the module
  // is still up.
  OdDgModuleScope module;
  Stubs stubs;
};

// Reads the words through the object, while recordWords below takes them from written bytes.
// Comparing both shows up a setter that misses the file form.
std::vector<OdUInt32> wordsOf(const OdDgBSplineSurface& s)
{
  OdUInt32 w[9];
  s.getHeaderWords(w);
  return std::vector<OdUInt32>(w, w + 9);
}

// The words as the record's bytes hold them.
std::vector<OdUInt32> recordWords(const OdDgBSplineSurface& s)
{
  OdDgByteArray bytes;
  s.writeRecord(bytes);
  const std::vector<OdUInt8> r(bytes.begin(), bytes.end());
  const std::size_t at = OdDgSurfaceRecordBytes::fieldsBegin(s);
  std::vector<OdUInt32> w;
  for (int i = 0; i < 9; ++i)
    w.push_back(getU32(r, at + 4 * i));
  return w;
}

bool erased(const OdDgElementId& id) { return id.isErased(); }
} // namespace

TEST_F(SurfaceRecord, FlagSettersSetTheirOwnBitFromTheLowByteOfTheirArgument)
{
  using Impl = OdDgBSplineSurfaceImpl;
  struct Case
  {
    const char* name;
    void (Impl::*set)(int);
    bool (Impl::*get)() const;
    // Index into the nine header words: 0 holds the U flags, 4 the V flags.
    int word;
    OdUInt32 mask;
  };
  // The same bit means different things in the two words: bit 7 is rational in word 0 and long
  // knots in word 4, bit 6 is flag 6 in one and closure in the other.
  const Case cases[] = {
      {"flag 5", &Impl::setFlag5, &Impl::getFlag5, 0, 1u << 5},
      {"flag 6", &Impl::setFlag6, &Impl::getFlag6, 0, 1u << 6},
      {"rational", &Impl::setRational, &Impl::isRational, 0, 1u << 7},
      {"closed in U", &Impl::setUClosed, &Impl::isUClosed, 0, 1u << 8},
      {"long U knots", &Impl::setLongKnotListU, &Impl::hasLongKnotListU, 0, 1u << 27},
      {"V flag 5", &Impl::setVFlag5, &Impl::getVFlag5, 4, 1u << 5},
      {"closed in V", &Impl::setVClosed, &Impl::isVClosed, 4, 1u << 6},
      {"long V knots", &Impl::setLongKnotListV, &Impl::hasLongKnotListV, 4, 1u << 7},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgBSplineSurface> s = OdDgBSplineSurface::createObject();
    Impl impl(*s);
    // Both expected states are the new surface's own nine words with one bit changed, so a setter
    // that disturbs another bit or word fails. Flag 5 starts out set (word 0 is 0x20), so for it
    // the set state is the starting one.
    std::vector<OdUInt32> clear = wordsOf(*s), set = clear;
    clear[c.word] &= ~c.mask;
    set[c.word] |= c.mask;
    (impl.*c.set)(1);
    EXPECT_TRUE((impl.*c.get)());
    EXPECT_EQ(wordsOf(*s), set);
    EXPECT_EQ(recordWords(*s), set);
    // 0x100 has a zero low byte: the bit clears.
    (impl.*c.set)(0x100);
    EXPECT_FALSE((impl.*c.get)());
    EXPECT_EQ(wordsOf(*s), clear);
    EXPECT_EQ(recordWords(*s), clear);
    (impl.*c.set)(0x1FF);
    // 0x1FF has the low byte 0xFF, so the higher bit does not stop it from setting.
    EXPECT_TRUE((impl.*c.get)());
  }
  // The state bytes and the trim bit follow the same rule.
  OdSmartPtr<OdDgBSplineSurface> s = OdDgBSplineSurface::createObject();
  Impl impl(*s);
  const std::pair<void (Impl::*)(int), bool (Impl::*)() const> states[] = {
      {&Impl::setWriteBackPending, &Impl::isWriteBackPending},
      {&Impl::setGeometryLoaded, &Impl::isGeometryLoaded},
      {&Impl::setNurbsCacheValid, &Impl::isNurbsCacheValid},
      {&Impl::setPropertyBit15, &Impl::getPropertyBit15},
  };
  for (const auto& st : states)
  {
    EXPECT_FALSE((impl.*st.second)());
    (impl.*st.first)(2);
    // 2 counts as true although its lowest bit is clear, while 0x200 below has a zero low byte and
    // clears.
    EXPECT_TRUE((impl.*st.second)());
    (impl.*st.first)(0x200);
    EXPECT_FALSE((impl.*st.second)());
  }
}

TEST_F(SurfaceRecord, OrdersKeepFiveBitsAndIgnoreOrdersBelowTwo)
{
  OdSmartPtr<OdDgBSplineSurface> s = OdDgBSplineSurface::createObject();
  OdDgBSplineSurfaceImpl impl(*s);
  EXPECT_EQ(impl.getUOrder(), 2);
  EXPECT_EQ(impl.getVOrder(), 2);
  impl.setUOrder(4);
  impl.setVOrder(5);
  impl.setUOrder(1);
  impl.setVOrder(0);
  EXPECT_EQ(impl.getUOrder(), 4);
  EXPECT_EQ(impl.getVOrder(), 5);
  // 33 is the highest order that fits: 33 - 2 = 31 fills all five bits.
  impl.setUOrder(33);
  EXPECT_EQ(wordsOf(*s)[0], 0x20u | 31u);
  EXPECT_EQ(impl.getUOrder(), 33);
  // 34 - 2 = 32 needs a sixth bit and is cut to 0, so the order reads 2 again. Word 4 shows that
  // the extra bit does not spill into flag 5: it stays 0, not 0x20.
  impl.setUOrder(34);
  impl.setVOrder(34);
  EXPECT_EQ(wordsOf(*s)[0], 0x20u);
  EXPECT_EQ(wordsOf(*s)[4], 0u);
  EXPECT_EQ(impl.getUOrder(), 2);
}

TEST_F(SurfaceRecord, CountSettersFillTheirWordOfTheFileForm)
{
  using Impl = OdDgBSplineSurfaceImpl;
  OdSmartPtr<OdDgBSplineSurface> s = OdDgBSplineSurface::createObject();
  Impl impl(*s);
  // The defaults of a new surface.
  EXPECT_EQ(recordWords(*s), (std::vector<OdUInt32>{0x20, 0, 0, 10, 0, 0, 0, 10, 0}));
  // A display block marked 3D with no element class, and nothing loaded,
  // pending or built.
  EXPECT_EQ(s->displayHeader().getProperties() & 0x080Fu, 0x0800u);
  EXPECT_EQ(s->getElementType(), 24);
  EXPECT_FALSE(impl.isGeometryLoaded());
  EXPECT_FALSE(impl.isWriteBackPending());
  EXPECT_FALSE(impl.isNurbsCacheValid());
  const std::pair<void (Impl::*)(OdUInt32), OdUInt32 (Impl::*)() const> counts[] = {
      {&Impl::setNumPolesU, &Impl::getNumPolesU},   {&Impl::setNumKnotsU, &Impl::getNumKnotsU},
      {&Impl::setRuleLinesU, &Impl::getRuleLinesU}, {&Impl::setNumPolesV, &Impl::getNumPolesV},
      {&Impl::setNumKnotsV, &Impl::getNumKnotsV},   {&Impl::setRuleLinesV, &Impl::getRuleLinesV},
      {&Impl::setNumBoundaries, &Impl::getNumBoundaries},
  };
  // Every count gets its own value and all are set before the first is read, so a setter that
  // writes a neighbour's word shows.
  OdUInt32 value = 101;
  for (const auto& c : counts)
    (impl.*c.first)(value++);
  value = 101;
  for (const auto& c : counts)
    EXPECT_EQ((impl.*c.second)(), value++);
  EXPECT_EQ(recordWords(*s), (std::vector<OdUInt32>{0x20, 101, 102, 103, 0, 104, 105, 106, 107}));
}

TEST_F(SurfaceRecord, ComponentsAreSortedByKindInChildOrder)
{
  SurfaceFixture fixture = flatPatch();
  fixture.uKnots = {0.5};
  fixture.boundaries = {{1, {OdGePoint2d(.1, .1), OdGePoint2d(.4, .1), OdGePoint2d(.2, .4)}}};
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
  // A second knots component replaces the first; other kinds are left out.
  const OdDgElementId later =
      stubs.make<OdDgBSplineKnots>(record(26, false, false, doublesFields({0.25})))->elementId();
  s->appendChildId(later);
  s->appendChildId(stubs.make<OdDgLine3d>(record(3, true, false, std::vector<OdUInt8>(48, 0)))->elementId());
  const OdDgElementId extraBoundary =
      stubs.make<OdDgBSplineBoundary>(record(25, false, false, boundaryFields(2, {})))->elementId();
  s->appendChildId(extraBoundary);

  OdDgBSplineSurfaceImpl impl(*s);
  impl.findChildren();
  // After the appends the children are two pole rows, the first knots, the first boundary, the
  // later knots, the line and the extra boundary; kids[3] is therefore the fixture's own boundary.
  const std::vector<OdDgElementId>& kids = s->childIds();
  EXPECT_EQ(impl.poleChildren(), (std::vector<OdDgElementId>{kids[0], kids[1]}));
  EXPECT_EQ(impl.knotsChild(), later);
  EXPECT_EQ(impl.boundaryChildren(), (std::vector<OdDgElementId>{kids[3], extraBoundary}));
  EXPECT_TRUE(impl.weightChildren().empty());
}

TEST_F(SurfaceRecord, TheLoadIsKeptInTheLoadedByteAndAFailedOneTriesAgain)
{
  SurfaceFixture fixture = flatPatch();
  // Two U knots stored but three in the component, the second stepping
  // back: the knots do not read and the load fails.
  fixture.uKnots = {0.6, 0.3, 0.7};
  fixture.uKnotWord = 2;
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
  OdDgBSplineSurfaceImpl impl(*s);
  EXPECT_FALSE(impl.loadGeometry());
  EXPECT_FALSE(impl.isGeometryLoaded());
  EXPECT_EQ(impl.getNumKnotsU(), 2u);
  EXPECT_EQ(impl.getNumKnotsV(), 0u);

  // With the counts matching the component the split takes no order check.
  impl.setNumKnotsU(3);
  EXPECT_TRUE(impl.loadGeometry());
  EXPECT_TRUE(impl.isGeometryLoaded());
  EXPECT_EQ(impl.saveState().uKnots, (std::vector<double>{0.6, 0.3, 0.7}));
}

TEST_F(SurfaceRecord, ASavedStateUndoesAChange)
{
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, flatPatch());
  OdDgBSplineSurfaceImpl impl(*s);
  ASSERT_TRUE(impl.loadGeometry());
  // Built before the save, so the saved state is one with a valid cache.
  ASSERT_EQ(impl.buildNurbsCache(), eOk);
  const OdDgBSplineSurfaceState saved = impl.saveState();
  ASSERT_EQ(impl.transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 0, 5))), eOk);
  EXPECT_DOUBLE_EQ(impl.saveState().poles[3].z, 5.0);
  impl.restoreState(saved);
  EXPECT_DOUBLE_EQ(impl.saveState().poles[3].z, 0.0);
  // Asked before getNurbsCache, so the flag is what the restore left and not an effect of that
  // call.
  EXPECT_TRUE(impl.isNurbsCacheValid());
  const OdGeNurbSurface* cache = impl.getNurbsCache();
  ASSERT_NE(cache, nullptr);
  EXPECT_DOUBLE_EQ(cache->evalPoint(OdGePoint2d(1.0, 1.0)).z, 0.0);
}

TEST_F(SurfaceRecord, WriteBackDropsWeightsThatDoNotFitAndKnotsThatAreGone)
{
  SurfaceFixture fixture = flatPatch();
  fixture.rational = true;
  fixture.weights = {1, 2, 2, 1};
  fixture.uKnots = {0.5};
  fixture.uKnotWord = 1;
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
  OdDgBSplineSurfaceImpl impl(*s);
  ASSERT_TRUE(impl.loadGeometry());
  impl.findChildren();
  // Kept as a copy: after the flush the surface no longer lists these ids, and the checks below
  // still need them to see that the components were erased.
  const std::vector<OdDgElementId> weightKids = impl.weightChildren();
  const OdDgElementId knotsKid = impl.knotsChild();
  ASSERT_EQ(weightKids.size(), 2u);
  ASSERT_FALSE(knotsKid.isNull());

  // Three weights are left for four poles and both knot lists are empty. The change goes in
  // through the state with pending raised, and flushToChildren then carries it to the components.
  OdDgBSplineSurfaceState changed = impl.saveState();
  changed.weights.removeLast();
  changed.uKnots.clear();
  changed.vKnots.clear();
  changed.pending = true;
  impl.restoreState(changed);
  ASSERT_TRUE(impl.flushToChildren());
  EXPECT_FALSE(impl.isWriteBackPending());
  EXPECT_FALSE(impl.isRational());
  EXPECT_TRUE(std::all_of(weightKids.begin(), weightKids.end(), erased));
  EXPECT_TRUE(impl.weightChildren().empty());
  EXPECT_TRUE(knotsKid.isErased());
  EXPECT_TRUE(impl.knotsChild().isNull());
  // The stored U knot count falls from 1 to 0 with the component.
  EXPECT_EQ(recordWords(*s)[2], 0u);
  // The rows of poles stay.
  EXPECT_EQ(impl.poleChildren().size(), 2u);
  EXPECT_FALSE(impl.poleChildren()[0].isErased());
}

TEST_F(SurfaceRecord, ASurfaceThatIsNotRationalLosesItsWeightsAtWriteBack)
{
  SurfaceFixture fixture = flatPatch();
  fixture.rational = true;
  fixture.weights = {1, 2, 2, 1};
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
  OdDgBSplineSurfaceImpl impl(*s);
  ASSERT_TRUE(impl.loadGeometry());
  impl.findChildren();
  const std::vector<OdDgElementId> weightKids = impl.weightChildren();
  ASSERT_EQ(weightKids.size(), 2u);
  // The weights still fit here, four for four poles; the cleared flag alone makes the write-back
  // erase them.
  impl.setRational(0);
  impl.setWriteBackPending(1);
  ASSERT_TRUE(impl.flushToChildren());
  EXPECT_TRUE(std::all_of(weightKids.begin(), weightKids.end(), erased));
  EXPECT_TRUE(impl.weightChildren().empty());
}

TEST_F(SurfaceRecord, AWaitingDefinitionReachesTheComponentsBeforeTheyAreWalked)
{
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, flatPatch());
  OdDgBSplineSurfaceImpl impl(*s);
  ASSERT_TRUE(impl.loadGeometry());
  OdDgBSplineSurfaceState changed = impl.saveState();
  changed.poles[3].z = 7.0;
  changed.pending = true;
  impl.restoreState(changed);
  impl.findChildren();
  // Pole 1 of the second row is poles[1 + 1 * 2], the pole 3 changed above.
  const OdDgElementId secondRow = impl.poleChildren()[1];
  // The smart pointer from openObject ends with this statement; the stub's reference keeps the row
  // alive for the checks after it.
  const OdDgBSplinePolesElement* row = dynamic_cast<const OdDgBSplinePolesElement*>(secondRow.openObject().get());
  ASSERT_NE(row, nullptr);
  // Finding the children does not write back: the row still holds the old z.
  EXPECT_DOUBLE_EQ(row->getPole(1).z, 0.0);

  // Asking for an iterator is what flushes the waiting definition, so a walk over the components
  // sees 7, not 0.
  OdDgElementIteratorPtr it = s->newChildIterator();
  ASSERT_FALSE(it.isNull());
  EXPECT_FALSE(s->isWriteBackPending());
  EXPECT_DOUBLE_EQ(row->getPole(1).z, 7.0);
  std::size_t walked = 0;
  for (; !it->done(); it->step())
    ++walked;
  EXPECT_EQ(walked, s->childIds().size());
}
