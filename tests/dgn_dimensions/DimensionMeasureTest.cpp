// Measuring a dimension's texts without drawing them anywhere, the per-call
// drawing state, the draw lock its layouts are made under, the texts of an
// explode gathered into text nodes, and dimension point values and arrays.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "database/DgMutexPool.h"
#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimension.h"
#include "elements/DgOwnRecordElements.h"
#include "levels/DgColorBookElement.h"
#include "linestyles/DgTableRecordClasses.h"
#include "module/DgModule.h"
#include "text/DgTextElements.h"
#include "OdError.h"
#include "OdMutex.h"

namespace
{
// A text layout with fixed sizes: the whole text (part 0) and the value
// alone (part 1).
class FixedText : public OdDgDimTextDraw
{
public:
  double widths[2] = {0.0, 0.0};
  double heights[2] = {0.0, 0.0};
  void setupTexts(const OdDgDimension&, const EDimension&) override {}
  bool computeTexts(const OdDgDimension&, const EDimension*, OdGiWorldDraw*, OdUInt32, double, double) override
  {
    return true;
  }
  bool draw(const OdDgDimension&, OdGiWorldDraw* wd, OdGePoint3d origin, OdGeVector3d direction,
            OdGeVector3d normal) const override
  {
    wd->geometry().text(origin, normal, direction, 1.0, 1.0, 0.0, OdString(L"7"));
    return true;
  }
  OdGeExtents3d getExtents() const override { return OdGeExtents3d(); }
  OdInt32 getLayoutKind() const override { return 4; }
  double getRightEdge(bool valueOnly) const override { return widths[valueOnly ? 1 : 0]; }
  double getHeight(bool valueOnly) const override { return heights[valueOnly ? 1 : 0]; }
};

OdDgDimTextDrawHolder holderOf(FixedText* text)
{
  return OdDgDimTextDrawHolder(text);
}

// A linear dimension whose drawing makes one text layout per segment (key:
// the segment's end point index) before its kind draws, and which counts
// how it was drawn.
class CachingDim : public OdDgDimSizeArrow
{
public:
  mutable int draws = 0;
  mutable int measuringDraws = 0;
  mutable bool sawDgnContext = false;
  mutable int layoutsMade = 0;
  bool drawExplodedText = false;

  bool subWorldDraw(OdGiWorldDraw* wd) const override
  {
    ++draws;
    if (OdDgDimDrawScope::stateOf(this).measuring)
      ++measuringDraws;
    sawDgnContext = OdGiContextForDgDatabase::fromContext(wd->context()) != nullptr &&
                    OdGiContextForDgDatabase::fromDrawContext(&wd->subEntityTraits()) != nullptr;
    for (OdUInt32 i = 1; i < getPointsCount(); ++i)
    {
      odDgDimTextLayoutFor(*this, i, 1.0, [&]() {
        ++layoutsMade;
        FixedText* t = new FixedText;
        t->widths[0] = 2.0 * i;
        t->widths[1] = 3.0 * i;
        t->heights[0] = 0.5 * i;
        t->heights[1] = 0.25 * i;
        return holderOf(t);
      });
    }
    if (drawExplodedText)
    {
      // The record's bracket, and the dimension's that hands on to it.
      kindRecord().pushTextOrigin(OdGePoint3d(1, 2, 0));
      wd->geometry().text(OdGePoint3d(1, 2, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 1.0, 1.0, 0.0,
                          OdString(L"12.5"));
      wd->geometry().text(OdGePoint3d(5, 2, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 1.0, 1.0, 0.0,
                          OdString(L"mm"));
      kindRecord().popTextOrigin();
      // A bracket with one text gives that text alone, one without any
      // gives nothing.
      // The bracket's own two ends on the record.
      kindRecord().beginExplodeTextNode(OdGePoint3d(1, 4, 0));
      wd->geometry().text(OdGePoint3d(1, 4, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 1.0, 1.0, 0.0,
                          OdString(L"alone"));
      kindRecord().endExplodeTextNode();
      beginExplodedText(OdGePoint3d(1, 6, 0));
      endExplodedText();
    }
    const bool drawn = OdDgDimSizeArrow::subWorldDraw(wd);
    // Placed after the kind's own drawing, which places the texts it finds.
    for (OdUInt32 i = 1; i < getPointsCount(); ++i)
      setMeasuredTextPlacement(i, OdGePoint3d(i, 1.0, 0.0), OdGeVector3d::kYAxis, false);
    return drawn;
  }
};

CDGDimensionPoint point(double x, double y, double offset = 0.0)
{
  CDGDimensionPoint p;
  p.setPoint(OdGePoint3d(x, y, 0.0));
  p.setDimLineOffset(offset);
  return p;
}

OdSmartPtr<CachingDim> makeCachingDim(int points)
{
  OdSmartPtr<CachingDim> dim = OdRxObjectImpl<CachingDim>::createObject();
  EDimension r = dim->dimensionRecord();
  EDimensionFixedPart& f = r.fixedPartForChange();
  f.textHeight = 1.0;
  f.textWidth = 1.0;
  f.geometryDistances[3] = 0.25;
  f.geometryDistances[4] = 1.0;
  f.geometryDistances[5] = 1.0;
  f.geometryDistances[6] = 0.5;
  for (int i = 0; i < points; ++i)
    EXPECT_EQ(r.appendPoint(point(10.0 * i, 0, 3)), eOk);
  EXPECT_EQ(dim->setDimensionRecord(r), eOk);
  dim->draws = dim->measuringDraws = dim->layoutsMade = 0;
  return dim;
}

class DimensionMeasure : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

// The target answers its own DGN context, ignores every trait, keeps no
// transform and gives the fixed answers of a draw that draws nothing.
TEST_F(DimensionMeasure, TheTargetDropsEverythingAndOffersADgnContext)
{
  OdStaticRxObject<OdDgDimensionDummyWorldDraw> target;
  OdGiWorldDraw& wd = target;
  OdGiContextForDgDatabase* context = OdGiContextForDgDatabase::fromContext(wd.context());
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context, static_cast<OdGiContextForDgDatabase*>(&target));
  EXPECT_EQ(OdGiContextForDgDatabase::fromDrawContext(&wd.subEntityTraits()), context);
  EXPECT_EQ(context->getDatabase(), nullptr);

  OdGiSubEntityTraits& traits = wd.subEntityTraits();
  traits.setLineWeight(7);
  traits.setFillType(kOdGiFillAlways);
  traits.setLockFlags(1);
  traits.setDrawFlags(0x10);
  EXPECT_EQ(traits.lineWeight(), 0);
  EXPECT_EQ(static_cast<int>(traits.fillType()), 0);
  EXPECT_EQ(traits.lockFlags(), 0u);
  EXPECT_EQ(traits.drawFlags(), 0u);
  EXPECT_EQ(traits.layer(), nullptr);

  OdGeMatrix3d shift;
  shift.setToTranslation(OdGeVector3d(5, 6, 7));
  wd.geometry().pushModelTransform(shift);
  EXPECT_TRUE(wd.geometry().getModelToWorldTransform().isEqualTo(OdGeMatrix3d()));
  wd.geometry().popModelTransform();
  EXPECT_EQ(wd.regenType(), kOdGiStandardDisplay);
  EXPECT_EQ(wd.numberOfIsolines(), 4u);
  EXPECT_FALSE(wd.regenAbort());
  EXPECT_FALSE(wd.isDragging());
  EXPECT_EQ(&wd.rawGeometry(), static_cast<OdGiGeometry*>(&wd.geometry()));
  // Reference counting does nothing on the stack object.
  target.addRef();
  target.release();
  EXPECT_EQ(target.numRefs(), 1);
}

// A lookup on a dimension never drawn measures it once; the answers come
// from the cached layout of the key; a missing key answers the missing
// values without drawing again; a change of the record measures again.
TEST_F(DimensionMeasure, LookupsMeasureOnceAndReadTheCache)
{
  OdSmartPtr<CachingDim> dim = makeCachingDim(3);
  ASSERT_EQ(dim->cachedTextLayoutCount(), 0u);

  struct Case
  {
    OdUInt32 key, part;
    double width, height;
    OdGePoint3d origin;
    OdGeVector3d direction;
    bool flag;
  };
  const Case cases[] = {
    {1, 0, 2.0, 0.5, OdGePoint3d(1, 1, 0), OdGeVector3d::kYAxis, false},
    {1, 1, 3.0, 0.25, OdGePoint3d(1, 1, 0), OdGeVector3d::kYAxis, false},
    {2, 0, 4.0, 1.0, OdGePoint3d(2, 1, 0), OdGeVector3d::kYAxis, false},
    {2, 1, 6.0, 0.5, OdGePoint3d(2, 1, 0), OdGeVector3d::kYAxis, false},
    // Beyond the last point, and the first point, which ends no segment.
    {7, 0, 0.0, 0.0, OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, true},
    {0, 0, 0.0, 0.0, OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " part " << c.part);
    EXPECT_DOUBLE_EQ(getDimTextLength(dim.get(), c.key, c.part), c.width);
    EXPECT_DOUBLE_EQ(getDimTextHeight(dim.get(), c.key, c.part), c.height);
    EXPECT_TRUE(getDimTextOrigin(dim.get(), c.key).isEqualTo(c.origin));
    EXPECT_TRUE(getDimTextDirection(dim.get(), c.key).isEqualTo(c.direction));
    EXPECT_EQ(getDimTextFlag(dim.get(), c.key), c.flag);
  }
  EXPECT_EQ(dim->draws, 1);
  EXPECT_EQ(dim->measuringDraws, 1);
  EXPECT_TRUE(dim->sawDgnContext);
  EXPECT_EQ(dim->layoutsMade, 2);
  EXPECT_EQ(dim->cachedTextLayoutCount(), 2u);

  // A drawing after measuring finds the layouts and makes none.
  dgntest::RecordingDraw recording;
  dim->worldDraw(&recording);
  EXPECT_EQ(dim->layoutsMade, 2);
  EXPECT_EQ(dim->measuringDraws, 1);

  ASSERT_EQ(dim->setScaleFactor(2.0), eOk);
  EXPECT_EQ(dim->cachedTextLayoutCount(), 0u);
  EXPECT_DOUBLE_EQ(getDimTextLength(dim.get(), 2, 0), 4.0);
  EXPECT_EQ(dim->measuringDraws, 2);
  EXPECT_EQ(dim->layoutsMade, 4);

  // Taking another dimension's record drops the layouts of the old one.
  ASSERT_GT(dim->cachedTextLayoutCount(), 0u);
  OdSmartPtr<CachingDim> other = makeCachingDim(2);
  dim->copyRecordFrom(*other);
  EXPECT_EQ(dim->cachedTextLayoutCount(), 0u);
  EXPECT_FALSE(dim->textsMeasured());
  EXPECT_DOUBLE_EQ(getDimTextLength(dim.get(), 2, 0), 0.0);
  EXPECT_DOUBLE_EQ(getDimTextLength(dim.get(), 1, 0), 2.0);
  EXPECT_EQ(dim->measuringDraws, 3);

  // Without a dimension: the missing values, and nothing breaks.
  EXPECT_DOUBLE_EQ(getDimTextLength(nullptr, 1, 0), 0.0);
  EXPECT_DOUBLE_EQ(getDimTextHeight(nullptr, 1, 0), 0.0);
  EXPECT_TRUE(getDimTextOrigin(nullptr, 1).isEqualTo(OdGePoint3d::kOrigin));
  EXPECT_TRUE(getDimTextDirection(nullptr, 1).isEqualTo(OdGeVector3d::kXAxis));
  EXPECT_TRUE(getDimTextFlag(nullptr, 1));
  OdDgDimension::measureTexts(nullptr);
}

// A drawing that asks for its own texts while it is measured reads what it
// cached so far instead of measuring itself again without end.
TEST_F(DimensionMeasure, ADrawingAskingForItsOwnTextsDoesNotMeasureAgain)
{
  struct AskingDim : CachingDim
  {
    mutable double asked = -1.0;
    bool subWorldDraw(OdGiWorldDraw* wd) const override
    {
      asked = getDimTextLength(this, 1, 0);
      return CachingDim::subWorldDraw(wd);
    }
  };
  OdSmartPtr<AskingDim> dim = OdRxObjectImpl<AskingDim>::createObject();
  EDimension r = dim->dimensionRecord();
  ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
  ASSERT_EQ(r.appendPoint(point(10, 0)), eOk);
  ASSERT_EQ(dim->setDimensionRecord(r), eOk);
  dim->draws = 0;
  EXPECT_DOUBLE_EQ(getDimTextLength(dim.get(), 1, 0), 2.0);
  EXPECT_EQ(dim->draws, 1);
  EXPECT_DOUBLE_EQ(dim->asked, 0.0);
}

// A dimension whose drawing is suppressed reports done without drawing and
// without touching the traits, whatever its kind (the label line too).
TEST_F(DimensionMeasure, SuppressedKindsDrawNothingAndLeaveTheTraits)
{
  struct CountingTraits : OdGiDummySubEntityTraits
  {
    int sets = 0;
    void setTrueColor(const OdCmEntityColor& c) override { ++sets; OdGiDummySubEntityTraits::setTrueColor(c); }
    void setLineWeight(int w) override { ++sets; OdGiDummySubEntityTraits::setLineWeight(w); }
    void setLineType(OdDbStub* t) override { ++sets; OdGiDummySubEntityTraits::setLineType(t); }
    void setFillType(OdGiFillType f) override { ++sets; OdGiDummySubEntityTraits::setFillType(f); }
    void setLockFlags(OdUInt32 f) override { ++sets; OdGiDummySubEntityTraits::setLockFlags(f); }
    void setDrawFlags(OdUInt32 f) override { ++sets; OdGiDummySubEntityTraits::setDrawFlags(f); }
  };
  struct Draw : dgntest::RecordingDraw
  {
    mutable CountingTraits traits;
    OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  };
  OdRxClass* const kinds[] = {OdDgDimSizeArrow::desc(), OdDgDimRadius::desc(), OdDgDimCenter::desc(),
                              OdDgDimLabelLine::desc(), OdDgDimNote::desc()};
  for (OdRxClass* kind : kinds)
  {
    SCOPED_TRACE(testing::Message() << "kind class " << kind->name().c_str());
    OdSmartPtr<OdDgDimension> dim = OdDgDimension::cast(kind->create().get());
    EDimension r = dim->dimensionRecord();
    for (int i = 0; i < 3; ++i)
      ASSERT_EQ(r.appendPoint(point(5.0 * i, 1.0 * i)), eOk);
    r.fixedPartForChange().textHeight = 1.0;
    r.fixedPartForChange().suppressed = 3;
    ASSERT_EQ(dim->setDimensionRecord(r), eOk);
    Draw wd;
    EXPECT_TRUE(dim->worldDraw(&wd));
    EXPECT_TRUE(wd.drawn().empty());
    EXPECT_EQ(wd.traits.sets, 0);
    // Measuring it caches nothing and answers the missing values.
    EXPECT_DOUBLE_EQ(getDimTextLength(dim.get(), 1, 0), 0.0);
    EXPECT_EQ(dim->cachedTextLayoutCount(), 0u);
  }
}

// Measuring draws a dimension from its points even while its proxy cell
// counts as valid: the cell is not tried (a drawing that tries one that no
// longer resolves gives it up), the texts come out, and the next drawing
// tries the cell again.
TEST_F(DimensionMeasure, MeasuringLeavesTheProxyCellAlone)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<CachingDim> dim = OdRxObjectImpl<CachingDim>::createObject();
  EDimension r = dim->dimensionRecord();
  ASSERT_EQ(r.appendPoint(point(0, 0, 3)), eOk);
  ASSERT_EQ(r.appendPoint(point(10, 0)), eOk);
  ASSERT_EQ(r.setOption(OdDgDimOption::createObject(OdDgDimOption::kProxyCell).get()), eOk);
  ASSERT_EQ(dim->setDimensionRecord(r), eOk);
  dim->setDatabase(db.get());
  dim->setCheckWordMatch(true);

  EXPECT_DOUBLE_EQ(getDimTextLength(dim.get(), 1, 0), 2.0);
  EXPECT_EQ(dim->measuringDraws, 1);
  EXPECT_TRUE(dim->hasCheckWordMatch());

  dgntest::RecordingDraw recording;
  EXPECT_TRUE(dim->worldDraw(&recording));
  // The cell that does not resolve is remembered by the drawing; the
  // record keeps what it read.
  EXPECT_TRUE(dim->hasCheckWordMatch());
  EXPECT_TRUE(dim->isProxyCellUnresolved());
  EXPECT_FALSE(recording.drawn().empty());
}

// The adapter reads only text layouts; another cached object answers
// nothing and leaves the answers as they were.
TEST_F(DimensionMeasure, TheAdapterReadsOnlyTextLayouts)
{
  FixedText* t = new FixedText;
  t->widths[1] = 9.0;
  OdSmartPtr<OdDgDimCachedTextLayout> item = OdRxObjectImpl<OdDgDimCachedTextLayout>::createObject();
  item->holder = holderOf(t);
  OdDgDimCachedText answers;
  EXPECT_TRUE(odDgReadCachedDimText(item.get(), 1, answers));
  EXPECT_DOUBLE_EQ(answers.width, 9.0);
  // Not drawn yet: the placement of a missing text.
  EXPECT_TRUE(answers.flag);
  EXPECT_TRUE(answers.direction.isEqualTo(OdGeVector3d::kXAxis));
  item->setPlacement(OdGePoint3d(1, 2, 3), OdGeVector3d::kYAxis, false);
  EXPECT_TRUE(odDgReadCachedDimText(item.get(), 0, answers));
  EXPECT_FALSE(answers.flag);
  EXPECT_TRUE(answers.origin.isEqualTo(OdGePoint3d(1, 2, 3)));

  OdDgDimCachedText untouched;
  untouched.width = -1.0;
  OdSmartPtr<CachingDim> other = makeCachingDim(2);
  EXPECT_FALSE(odDgReadCachedDimText(other.get(), 0, untouched));
  EXPECT_FALSE(odDgReadCachedDimText(nullptr, 0, untouched));
  EXPECT_DOUBLE_EQ(untouched.width, -1.0);
}

// The drawing state belongs to the call: it holds inside the drawing of its
// dimension only, nests, and is gone afterwards also when the drawing
// throws.
TEST_F(DimensionMeasure, DrawStateLivesWithTheCall)
{
  OdSmartPtr<CachingDim> a = makeCachingDim(2);
  OdSmartPtr<CachingDim> b = makeCachingDim(2);
  EXPECT_FALSE(OdDgDimDrawScope::stateOf(a.get()).measuring);
  {
    OdDgDimDrawState measuring;
    measuring.measuring = true;
    OdDgDimDrawScope outer(a.get(), measuring);
    EXPECT_TRUE(OdDgDimDrawScope::stateOf(a.get()).measuring);
    EXPECT_FALSE(OdDgDimDrawScope::stateOf(b.get()).measuring);
    {
      OdDgDimDrawState single;
      single.singleSegment = true;
      single.segmentIndex = 4;
      OdDgDimDrawScope inner(a.get(), single);
      EXPECT_FALSE(OdDgDimDrawScope::stateOf(a.get()).measuring);
      EXPECT_TRUE(OdDgDimDrawScope::stateOf(a.get()).singleSegment);
      EXPECT_EQ(OdDgDimDrawScope::stateOf(a.get()).segmentIndex, 4u);
    }
    EXPECT_TRUE(OdDgDimDrawScope::stateOf(a.get()).measuring);
    // Another thread sees none of this thread's state.
    bool seen = true;
    std::thread([&]() { seen = OdDgDimDrawScope::stateOf(a.get()).measuring; }).join();
    EXPECT_FALSE(seen);
  }
  EXPECT_FALSE(OdDgDimDrawScope::stateOf(a.get()).measuring);

  // One segment: the drawing sees the index; null element or draw: nothing.
  struct SegmentSpy : CachingDim
  {
    mutable OdDgDimDrawState seen;
    bool subWorldDraw(OdGiWorldDraw*) const override
    {
      seen = OdDgDimDrawScope::stateOf(this);
      throw OdError(eInvalidInput);
    }
  };
  OdSmartPtr<SegmentSpy> spy = OdRxObjectImpl<SegmentSpy>::createObject();
  dgntest::RecordingDraw recording;
  EXPECT_THROW(drawDimSegment(spy.get(), &recording, 3), OdError);
  EXPECT_TRUE(spy->seen.singleSegment);
  EXPECT_EQ(spy->seen.segmentIndex, 3u);
  EXPECT_FALSE(OdDgDimDrawScope::stateOf(spy.get()).singleSegment);
  EXPECT_THROW(OdDgDimension::measureTexts(spy.get()), OdError);
  EXPECT_TRUE(spy->seen.measuring);
  EXPECT_FALSE(OdDgDimDrawScope::stateOf(spy.get()).measuring);
  drawDimSegment(nullptr, &recording, 0);
  drawDimSegment(spy.get(), nullptr, 0);
  EXPECT_TRUE(recording.drawn().empty());
}

// The lock takes nothing while one thread runs (and answers false) or the
// database is not in mode 2 (the caller goes on either way), is re-entrant on one lock object and
// across lock objects of one thread, and makes another thread wait.
TEST_F(DimensionMeasure, DrawLock)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<CachingDim> dim = makeCachingDim(2);
  OdDgMutexPool& pool = db->mutexPool();

  // Pools of earlier tests in this program may still count their workers.
  if (odRunningThreadCount() <= 1)
  {
    db->setMultithreadingMode(2);
    OdDgDimensionDrawLock alone;
    EXPECT_FALSE(alone.lock(dim.get(), db.get()));
    EXPECT_FALSE(alone.isHeld());
    EXPECT_EQ(alone.depth(), 0u);
    alone.unlock();
    EXPECT_EQ(pool.keysInBucketOf(dim.get()), 0u);
  }
  odThreadsCounterIncrease();
  struct Case
  {
    int mode;
    bool withDatabase;
    bool held;
  };
  for (const Case& c : {Case{0, true, false}, Case{1, true, false}, Case{2, false, false}, Case{2, true, true}})
  {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.withDatabase ? "" : " no database"));
    db->setMultithreadingMode(c.mode);
    OdDgDimensionDrawLock lock;
    EXPECT_TRUE(lock.lock(dim.get(), c.withDatabase ? db.get() : nullptr));
    EXPECT_EQ(lock.isHeld(), c.held);
    EXPECT_EQ(lock.depth(), c.held ? 1u : 0u);
    if (db->getMultithreadingMode() == 2)
      EXPECT_EQ(pool.keysInBucketOf(dim.get()), c.held ? 1u : 0u);
    lock.unlock();
    EXPECT_FALSE(lock.isHeld());
  }
  EXPECT_FALSE(OdDgDimensionDrawLock().lock(nullptr, db.get()));

  db->setMultithreadingMode(2);
  {
    OdDgDimensionDrawLock outer;
    ASSERT_TRUE(outer.lock(dim.get(), db.get()));
    ASSERT_TRUE(outer.lock(dim.get(), db.get()));
    EXPECT_EQ(outer.depth(), 2u);
    OdDgDimensionDrawLock second;  // the same thread again, another object
    EXPECT_TRUE(second.lock(dim.get(), db.get()));
    EXPECT_TRUE(second.isHeld());
    second.unlock();
    outer.unlock();
    EXPECT_TRUE(outer.isHeld());
    EXPECT_EQ(pool.keysInBucketOf(dim.get()), 1u);

    // Another thread waits until the last level is released.
    std::atomic<int> stage{0};
    std::thread other([&]() {
      OdDgDimensionDrawLock theirs;
      theirs.lock(dim.get(), db.get());
      stage = 1;
      theirs.unlock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(stage.load(), 0);
    outer.unlock();
    other.join();
    EXPECT_EQ(stage.load(), 1);
  }
  EXPECT_EQ(pool.keysInBucketOf(dim.get()), 0u);
  // A lock object left held (an error between lock and unlock) lets go.
  {
    OdDgDimensionDrawLock forgotten;
    ASSERT_TRUE(forgotten.lock(dim.get(), db.get()));
    ASSERT_TRUE(forgotten.lock(dim.get(), db.get()));
  }
  EXPECT_EQ(pool.keysInBucketOf(dim.get()), 0u);
  bool free = false;
  std::thread([&]() {
    OdDgDimensionDrawLock theirs;
    free = theirs.lock(dim.get(), db.get()) && theirs.isHeld();
  }).join();
  EXPECT_TRUE(free);

  // Layouts made by several threads at once: one is made per segment.
  db->setMultithreadingMode(0);
  db->initialize();
  OdSmartPtr<CachingDim> shared = makeCachingDim(4);
  db->models().front()->addElement(shared.get());
  ASSERT_EQ(shared->database(), db.get());
  db->setMultithreadingMode(2);
  std::vector<std::thread> threads;
  std::atomic<int> made{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&]() {
      for (OdUInt32 s = 1; s < 4; ++s)
        odDgDimTextLayoutFor(*shared, s, 1.0, [&]() {
          ++made;
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          return holderOf(new FixedText);
        });
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(made.load(), 3);
  EXPECT_EQ(shared->cachedTextLayoutCount(), 3u);
  db->setMultithreadingMode(0);
  odThreadsCounterDecrease();
}

// Texts drawn between the explode brackets land in one text node; outside
// an explode the brackets do nothing.
TEST_F(DimensionMeasure, ExplodedTextsGoIntoATextNode)
{
  OdSmartPtr<CachingDim> dim = makeCachingDim(2);
  dim->drawExplodedText = true;
  OdDgObjectArray pieces;
  ASSERT_EQ(dim->explode(pieces), eOk);
  int nodes = 0, looseTexts = 0, alone = 0;
  for (const OdRxObjectPtr& p : pieces)
  {
    if (const OdDgTextNodeElement* node = dynamic_cast<const OdDgTextNodeElement*>(p.get()))
    {
      ++nodes;
      const std::vector<OdDgElementPtr> children = node->getChildren();
      ASSERT_EQ(children.size(), 2u);
      const OdDgTextElement* text = dynamic_cast<const OdDgTextElement*>(children[0].get());
      ASSERT_NE(text, nullptr);
      EXPECT_TRUE(text->getText() == OdString(L"12.5"));
    }
    else if (const OdDgTextElement* text = dynamic_cast<const OdDgTextElement*>(p.get()))
    {
      ++looseTexts;
      alone += text->getText() == OdString(L"alone");
    }
  }
  EXPECT_EQ(nodes, 1);
  EXPECT_EQ(alone, 1);
  // The kind's own value text is a loose text too.
  EXPECT_GE(looseTexts, 2);
  EXPECT_FALSE(dim->isBeingExploded());
  EXPECT_EQ(dim->explodeCollector(), nullptr);

  dgntest::RecordingDraw recording;
  EXPECT_NO_THROW(dim->worldDraw(&recording));
}

// A drawing that fails half way through an explode, inside an open text
// bracket: the explode answers no pieces, and the marks are cleared.
TEST_F(DimensionMeasure, AFailingExplodeClearsTheMarks)
{
  struct FailingDim : CachingDim
  {
    mutable bool sawCollector = false;
    bool subWorldDraw(OdGiWorldDraw* wd) const override
    {
      sawCollector = isBeingExploded() && explodeCollector() != nullptr;
      beginExplodedText(OdGePoint3d::kOrigin);
      wd->geometry().text(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 1.0, 1.0, 0.0,
                          OdString(L"1"));
      throw OdError(eInvalidInput);
    }
  };
  OdSmartPtr<FailingDim> dim = OdRxObjectImpl<FailingDim>::createObject();
  EDimension r = dim->dimensionRecord();
  ASSERT_EQ(r.appendPoint(point(0, 0)), eOk);
  ASSERT_EQ(r.appendPoint(point(10, 0)), eOk);
  ASSERT_EQ(dim->setDimensionRecord(r), eOk);
  OdDgObjectArray pieces;
  EXPECT_NE(dim->explode(pieces), eOk);
  EXPECT_TRUE(pieces.empty());
  EXPECT_TRUE(dim->sawCollector);
  EXPECT_FALSE(dim->isBeingExploded());
  EXPECT_EQ(dim->explodeCollector(), nullptr);
}

// The witness angle wrappers: the record's angle, pi/2 by default; a change
// drops the cached layouts; elements that are no dimension answer 0.
TEST_F(DimensionMeasure, WitnessAngleOfAnElement)
{
  OdSmartPtr<CachingDim> dim = makeCachingDim(2);
  EXPECT_DOUBLE_EQ(getDimWitnessAngle(dim.get()), 1.5707963267948966);
  EXPECT_DOUBLE_EQ(getDimTextLength(dim.get(), 1, 0), 2.0);
  ASSERT_EQ(dim->cachedTextLayoutCount(), 1u);
  struct Case
  {
    double set, read;
  };
  for (const Case& c : {Case{1.0, 1.0}, Case{0.25, 0.25}, Case{std::nan(""), 0.25}, Case{HUGE_VAL, 0.25}})
  {
    setDimWitnessAngle(dim.get(), c.set);
    EXPECT_DOUBLE_EQ(getDimWitnessAngle(dim.get()), c.read);
  }
  EXPECT_EQ(dim->cachedTextLayoutCount(), 0u);
  EXPECT_FALSE(dim->textsMeasured());
  EXPECT_DOUBLE_EQ(getDimWitnessAngle(nullptr), 0.0);
  OdDgElementPtr text = OdDgText2d::desc()->create();
  EXPECT_DOUBLE_EQ(getDimWitnessAngle(text.get()), 0.0);
  setDimWitnessAngle(text.get(), 1.0);
  setDimWitnessAngle(nullptr, 1.0);
}

// A point copy shares its texts and its association; arrays of points copy
// on write, take an element of their own, and free what they held.
TEST_F(DimensionMeasure, PointCopiesAndArrays)
{
  OdDgDimPoint p;
  p.setPoint(OdGePoint3d(1, 2, 3));
  p.setOffset(4.0);
  p.setTextOffset(5.0);
  p.setFlags(0x0021);
  for (int i = 0; i < OdDgDimPoint::kTextCount; ++i)
    p.setText(i, OdString(L"t") + OdString(std::to_wstring(i).c_str()));
  OdSmartPtr<OdDgLinearAssociation> linear =
    OdDgLinearAssociation::cast(OdDgLinearAssociation::desc()->create().get());
  OdDgAssocPointRootPtr assoc(linear.get());
  linear.release();
  p.setDimAssoc(assoc);
  const long refs = assoc->numRefs();

  OdDgDimPoint copy(p);
  EXPECT_TRUE(copy.getPoint().isEqualTo(p.getPoint()));
  EXPECT_DOUBLE_EQ(copy.getOffset(), 4.0);
  EXPECT_DOUBLE_EQ(copy.getTextOffset(), 5.0);
  EXPECT_EQ(copy.getFlags(), p.getFlags());
  for (int i = 0; i < OdDgDimPoint::kTextCount; ++i)
  {
    EXPECT_TRUE(copy.getText(i) == p.getText(i));
    EXPECT_TRUE(copy.hasText(i));
  }
  EXPECT_EQ(copy.getDimAssoc().get(), assoc.get());
  EXPECT_EQ(assoc->numRefs(), refs + 1);

  OdDgDimPointArray a;
  a.append(p);
  EXPECT_EQ(assoc->numRefs(), refs + 2);
  // Appending an element of the same array while its buffer must grow.
  for (int i = 0; i < 20; ++i)
    a.append(a[0]);
  ASSERT_EQ(a.size(), 21u);
  EXPECT_TRUE(a[20].getPrimaryText() == OdString(L"t0"));
  EXPECT_EQ(assoc->numRefs(), refs + 22);

  OdDgDimPointArray b = a;  // shares until one changes
  EXPECT_EQ(std::as_const(b).getPtr(), std::as_const(a).getPtr());
  b[0].setOffset(9.0);
  EXPECT_NE(std::as_const(b).getPtr(), std::as_const(a).getPtr());
  EXPECT_DOUBLE_EQ(a[0].getOffset(), 4.0);
  EXPECT_EQ(assoc->numRefs(), refs + 43);

  b.resize(5);
  EXPECT_EQ(b.size(), 5u);
  EXPECT_EQ(assoc->numRefs(), refs + 27);
  b = OdDgDimPointArray();
  a.clear();
  EXPECT_EQ(assoc->numRefs(), refs + 1);
  // Growth beyond what an array may hold (more elements than an int
  // counts): out of memory (9) before anything is asked of the system,
  // the array kept.
  a.append(p);
  OdResult failure = eOk;
  try
  {
    a.resize(0x80000000u);
  }
  catch (const OdError& e)
  {
    failure = e.code();
  }
  EXPECT_EQ(failure, eOutOfMemory);
  EXPECT_EQ(static_cast<int>(eOutOfMemory), 9);
  EXPECT_EQ(a.size(), 1u);
  EXPECT_EQ(assoc->numRefs(), refs + 2);
}

// The real drawings' dimensions: measuring draws nothing visible and
// leaves the layouts a drawing would make; each kind that draws anything
// explodes into at least one element.
TEST(DimensionMeasureFiles, RealDimensionsMeasureAndExplode)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  std::map<int, int> drawnByKind, explodedByKind, countByKind;
  int dims = 0, withProxy = 0;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    SCOPED_TRACE(path);
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      const OdDgDimension* dim = e.isNull() ? nullptr : dynamic_cast<const OdDgDimension*>(e.get());
      if (!dim || !dim->holdsFixedPart())
        return;
      ++dims;
      const int kind = dim->getKindTypeCode();
      ++countByKind[kind];
      const bool validProxy = dim->hasCheckWordMatch();
      // Measuring does not try its proxy cell (a drawing that finds the
      // cell gone would give it up).
      withProxy += validProxy;
      EXPECT_NO_THROW(OdDgDimension::measureTexts(dim)) << std::hex << dim->elementId().getHandle();
      EXPECT_TRUE(dim->textsMeasured());
      EXPECT_EQ(dim->hasCheckWordMatch(), validProxy);
      const std::size_t measured = dim->cachedTextLayoutCount();
      // A lookup now reads what measuring left, without drawing again.
      getDimTextLength(dim, 1, 0);
      dgntest::RecordingDraw recording;
      EXPECT_NO_THROW(dim->worldDraw(&recording));
      EXPECT_EQ(dim->cachedTextLayoutCount(), measured);
      if (recording.drawn().empty())
        return;
      ++drawnByKind[kind];
      OdDgObjectArray pieces;
      if (dim->explode(pieces) == eOk && !pieces.empty())
        ++explodedByKind[kind];
      EXPECT_FALSE(dim->isBeingExploded());
    });
  });
  std::printf("dimensions %d, with a valid proxy cell %d\n", dims, withProxy);
  for (const auto& kv : countByKind)
    std::printf("  kind %d: %d, drawn %d, exploded %d\n", kv.first, kv.second, drawnByKind[kv.first],
                explodedByKind[kv.first]);
  EXPECT_GT(dims, 0);
  for (const auto& kv : drawnByKind)
  {
    // Kinds whose drawing draws nothing yet have nothing to explode.
    if (kv.second == 0)
      continue;
    EXPECT_GE(explodedByKind[kv.first], 1) << "kind " << kv.first;
    EXPECT_EQ(explodedByKind[kv.first], kv.second) << "kind " << kv.first;
  }
}

// The import's fit test of a segment answers what the dimension's own test
// for its text direction answers: the horizontal one while flag bit 10 is
// set, the aligned one otherwise; nothing without a dimension.
TEST_F(DimensionMeasure, TheSegmentFitTestFollowsTheTextDirection)
{
  const OdGePoint3d start(0, 0, 0), end(10, 0, 0);
  const CDGDimensionPoint at = point(10, 0);
  for (bool horizontal : {false, true})
    for (double width : {1.0, 30.0})
    {
      SCOPED_TRACE(testing::Message() << "horizontal " << horizontal << ", width " << width);
      OdSmartPtr<CachingDim> dim = makeCachingDim(2);
      EDimension r = dim->dimensionRecord();
      r.setDimFlags(horizontal ? (r.getDimFlags() | 1u << 10) : (r.getDimFlags() & ~(1u << 10)));
      ASSERT_EQ(dim->setDimensionRecord(r), eOk);
      const EDimension kept = dim->dimensionRecord();
      const bool expected =
        horizontal ? dim->isTextOutside(kept, start, end, at, OdGeVector3d::kZAxis, 10.0, width, 1.0)
                   : dim->isTextOutsideAligned(kept, start, end, at, OdGeVector3d::kZAxis, 10.0, width, 0.0);
      EXPECT_EQ(isDimTextOutside(dim.get(), start, end, at, OdGeVector3d::kZAxis, width, 1.0), expected);
      // A text three times the segment's length never fits.
      if (width > 10.0)
        EXPECT_TRUE(isDimTextOutside(dim.get(), start, end, at, OdGeVector3d::kZAxis, width, 1.0));
    }
  EXPECT_FALSE(isDimTextOutside(nullptr, start, end, at, OdGeVector3d::kZAxis, 1.0, 1.0));
}

// The offset fit value: the info linkage's flag, off by default; a change
// drops the cached layouts and is what the export extension reads; elements
// that are no dimension answer false and take nothing.
TEST_F(DimensionMeasure, OffsetFitValueOfAnElement)
{
  OdSmartPtr<CachingDim> dim = makeCachingDim(2);
  EXPECT_FALSE(getDimOffsetFitValue(dim.get()));
  EXPECT_DOUBLE_EQ(getDimTextLength(dim.get(), 1, 0), 2.0);
  ASSERT_EQ(dim->cachedTextLayoutCount(), 1u);
  for (const bool value : {true, false, true})
  {
    setDimOffsetFitValue(dim.get(), value);
    EXPECT_EQ(getDimOffsetFitValue(dim.get()), value);
    EXPECT_EQ(dim->kindRecord().getInfoFlagC8(), value);
  }
  EXPECT_EQ(dim->cachedTextLayoutCount(), 0u);
  EXPECT_FALSE(dim->textsMeasured());
  EXPECT_FALSE(getDimOffsetFitValue(nullptr));
  OdDgElementPtr text = OdDgText2d::desc()->create();
  EXPECT_FALSE(getDimOffsetFitValue(text.get()));
  setDimOffsetFitValue(text.get(), true);
  setDimOffsetFitValue(nullptr, true);
}

TEST_F(DimensionMeasure, TheCacheAnswersWhereTheDrawingPlacedEachTextAndDefaultsWithoutOne)
{
  OdSmartPtr<CachingDim> dim = makeCachingDim(3);
  // Nothing cached: the origin, the x axis and 1, and nothing is drawn.
  EXPECT_TRUE(dim->findMeasuredTextLocation(1).isEqualTo(OdGePoint3d::kOrigin));
  EXPECT_TRUE(dim->findMeasuredTextDirection(1).isEqualTo(OdGeVector3d::kXAxis));
  EXPECT_EQ(dim->findMeasuredTextFlag(1), 1u);
  EXPECT_EQ(dim->draws, 0);
  // Measured once, the cache holds what the drawing placed.
  getDimTextLength(dim.get(), 1, 0);
  for (OdUInt32 key : {1u, 2u})
  {
    SCOPED_TRACE(key);
    EXPECT_TRUE(dim->findMeasuredTextLocation(key).isEqualTo(OdGePoint3d(key, 1.0, 0.0)));
    EXPECT_TRUE(dim->findMeasuredTextDirection(key).isEqualTo(OdGeVector3d::kYAxis));
    EXPECT_EQ(dim->findMeasuredTextFlag(key), 0u);
  }
  EXPECT_TRUE(dim->findMeasuredTextLocation(7).isEqualTo(OdGePoint3d::kOrigin));
  EXPECT_EQ(dim->findMeasuredTextFlag(7), 1u);
  // A placement for a key without a measured text is refused and stores
  // nothing; one for a measured text is taken.
  EXPECT_EQ(dim->setMeasuredTextPlacement(7, OdGePoint3d(3, 3, 0), OdGeVector3d::kYAxis, false), eInvalidIndex);
  EXPECT_TRUE(dim->findMeasuredText(7).isNull());
  EXPECT_TRUE(dim->findMeasuredTextLocation(7).isEqualTo(OdGePoint3d::kOrigin));
  EXPECT_EQ(dim->setMeasuredTextPlacement(1, OdGePoint3d(4, 5, 0), OdGeVector3d::kXAxis, true), eOk);
  EXPECT_TRUE(dim->findMeasuredTextLocation(1).isEqualTo(OdGePoint3d(4, 5, 0)));
  EXPECT_EQ(dim->findMeasuredTextFlag(1), 1u);
  // A change of the record empties it.
  ASSERT_EQ(dim->setScaleFactor(2.0), eOk);
  EXPECT_TRUE(dim->findMeasuredTextDirection(2).isEqualTo(OdGeVector3d::kXAxis));
  EXPECT_EQ(dim->findMeasuredTextFlag(2), 1u);
}
