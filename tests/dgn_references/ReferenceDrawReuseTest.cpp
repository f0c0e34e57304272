// Drawings of an attachment take over what an earlier drawing derived
// (the level decisions of its path, its placement, its scales) only while
// nothing it was derived from changed: every change between two drawings
// shows in the second, also a second change of the same level, and
// drawings on several threads at once see what one drawing sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <thread>
#include <vector>

#include "OdGiBaseVectorizer.h"
#include "OdGiConveyorGeometry.h"
#include "OdRxObjectImpl.h"
#include "database/DgDatabase.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelTable.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceLevelTables.h"
#include "references/DgReferenceRecord.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"

#include "ReferenceTestKit.h"

namespace
{
// The points a vectorizer hands over, and the level each line is handed
// over on (what a device takes the level's display and colour from).
class PointSink : public OdGiGeometrySimplifier
{
public:
  const OdGiBaseVectorizer* vectorizer = nullptr;
  std::vector<OdGePoint3d> all;
  std::vector<OdDbStub*> layers;
  void polylineOut(OdInt32 n, const OdGePoint3d* v) override
  {
    all.insert(all.end(), v, v + n);
    layers.push_back(vectorizer->layer());
  }
  void polygonOut(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d*) override { polylineOut(n, v); }
};

// What one drawing showed: the x extent (-1 for nothing drawn), and the
// display and colour of the level the first line was handed over on.
struct Shown
{
  double length = -1;
  bool levelDisplayed = false;
  OdUInt32 levelColor = 0;
  bool operator==(const Shown& o) const
  {
    return length == o.length && (length < 0 || (levelDisplayed == o.levelDisplayed && levelColor == o.levelColor));
  }
};

std::ostream& operator<<(std::ostream& out, const Shown& s)
{
  return out << "{" << s.length << ", " << s.levelDisplayed << ", " << s.levelColor << "}";
}

// Model "Other" of the host file holds one line 20 long, on the default
// level; the default model "Model" attaches it.
class ReferenceDrawReuse : public reftest::HostTest
{
protected:
  OdDgModelPtr other;
  OdDgElementPtr attachment;
  OdDgElementId lineLevel;

  void SetUp() override
  {
    HostTest::SetUp();
    other = addModel("Other");
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setStartPoint(OdGePoint3d(0, 0, 0));
    line->setEndPoint(OdGePoint3d(20, 0, 0));
    other->addElement(line.get());
    // A line made here has no range yet: it needs one to show.
    const OdInt64 range[6] = {0, 0, 0, 20, 1, 1};
    ASSERT_EQ(line->setRange(range, false), eOk);
    lineLevel = line->getLevelId();
    ASSERT_FALSE(lineLevel.isNull());

    OdDgReferenceFields f;
    f.flags2 = 1u << 1;
    f.nestDepth = 5;
    f.scale = 1.0;
    attachment = odDgNewReferenceAttachment(f);
    attachment->setStringLinkageText(kDgRefModelName, OdString("Other"));
    host->addElement(attachment.get());
  }

  // A context follows its database as one of its reactors: contexts are
  // made (and let go) on one thread, the drawings may run on any.
  OdGiContextForDgDatabasePtr newContext() const
  {
    OdGiContextForDgDatabasePtr context = OdRxObjectImpl<OdGiContextForDgDatabase>::createObject();
    context->setDatabase(db.get());
    return context;
  }

  Shown drawn(const OdGiDrawable* drawable, OdGiContextForDgDatabase* context = nullptr) const
  {
    PointSink sink;
    OdGiBaseVectorizer v;
    sink.vectorizer = &v;
    OdGiContextForDgDatabasePtr own = context ? OdGiContextForDgDatabasePtr() : newContext();
    v.setDrawContext(context ? context : own.get());
    v.setDestGeometry(&sink);
    v.draw(drawable);
    Shown shown;
    if (sink.all.empty())
      return shown;
    double lo = sink.all.front().x, hi = lo;
    for (const OdGePoint3d& p : sink.all)
    {
      lo = std::min(lo, p.x);
      hi = std::max(hi, p.x);
    }
    shown.length = std::round(hi - lo);
    const OdDgElementId level(reinterpret_cast<OdDgElementStub*>(sink.layers.front()));
    OdDgElementPtr e = level.openObject();
    if (const OdDgLevelTableRecord* record = dynamic_cast<const OdDgLevelTableRecord*>(e.get()))
    {
      shown.levelDisplayed = record->getIsDisplayed();
      shown.levelColor = record->getElementColorIndex();
    }
    return shown;
  }

  // The host's settings for the line's level as the attachment shows it.
  OdDgLevelTableRecordPtr hostSideLevel()
  {
    OdDgReferenceAttachmentHeaderPtr header = OdDgReferenceAttachmentHeader::cast(attachment.get());
    OdDgLevelTablePtr table = header->getLevelTable(kDgForWrite);
    OdDgElementPtr shown = lineLevel.openObject();
    const OdDgLevelTableRecord* own = dynamic_cast<const OdDgLevelTableRecord*>(shown.get());
    if (table.isNull() || !own)
      return OdDgLevelTableRecordPtr();
    return OdDgLevelTableRecord::cast(odDgLevelTableGetAt(table.get(), own->getName()).openObject().get());
  }
};
} // namespace

TEST_F(ReferenceDrawReuse, EveryChangeBetweenTwoDrawingsShowsInTheSecond)
{
  OdDgLevelTableRecordPtr level = hostSideLevel();
  ASSERT_FALSE(level.isNull());
  const OdUInt32 color = level->getElementColorIndex();
  ASSERT_EQ(drawn(attachment.get()), (Shown{20, true, color}));
  ASSERT_EQ(drawn(attachment.get()), (Shown{20, true, color})) << "drawn again unchanged";
  OdDgReferenceAttachmentHeaderPtr header = OdDgReferenceAttachmentHeader::cast(attachment.get());
  // Each step changes one thing, then the attachment is drawn twice: the
  // first drawing after the change shows it, the second keeps showing it.
  const struct
  {
    const char* what;
    std::function<void()> change;
    Shown shown;
  } steps[] = {
    {"the level hidden through the attachment's table", [&] { level->setIsDisplayed(false); }, {20, false, color}},
    {"the same level shown again", [&] { level->setIsDisplayed(true); }, {20, true, color}},
    {"hidden once more", [&] { level->setIsDisplayed(false); }, {20, false, color}},
    {"its colour changed", [&] { level->setElementColorIndex(color + 3); }, {20, false, color + 3}},
    {"and shown", [&] { level->setIsDisplayed(true); }, {20, true, color + 3}},
    {"the scale through the record's setter", [&] { ASSERT_EQ(header->setScale(2.0), eOk); }, {40, true, color + 3}},
    {"the scale through the raw field", [&] { ASSERT_EQ(odDgReferenceSetScale(*attachment, 3.0), eOk); },
     {60, true, color + 3}},
    {"the attachment hidden", [&] { ASSERT_TRUE(odDgReferenceSetDisplayFlag(*attachment, false)); }, {}},
    {"the attachment shown", [&] { ASSERT_TRUE(odDgReferenceSetDisplayFlag(*attachment, true)); }, {60, true, color + 3}},
  };
  for (const auto& step : steps)
  {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(drawn(attachment.get()), step.shown);
    EXPECT_EQ(drawn(attachment.get()), step.shown);
  }
  // The model drawn directly keeps its own level as it was.
  EXPECT_EQ(drawn(other.get()), (Shown{20, true, color}));
}

TEST_F(ReferenceDrawReuse, APathDrawnAgainUnchangedTakesWhatTheFirstDrawingDecided)
{
  OdSmartPtr<OdGiAuxDataForDgDatabase> aux = OdGiAuxDataForDgDatabase::createForDatabase(db.get());
  aux->pushReferenceAttachment(attachment.get(), false);
  OdDgElementId first;
  {
    OdDgNestedReferenceContext context(aux.get(), 0, nullptr);
    EXPECT_FALSE(context.isFromCache());
    first = context.pathLevelTableId();
    ASSERT_FALSE(first.isNull());
  }
  {
    OdDgNestedReferenceContext context(aux.get(), 0, nullptr);
    EXPECT_TRUE(context.isFromCache());
    EXPECT_EQ(first, context.pathLevelTableId());
  }
  // Another view index is another path; a change anywhere computes again.
  {
    OdDgNestedReferenceContext context(aux.get(), 3, nullptr);
    EXPECT_FALSE(context.isFromCache());
  }
  hostSideLevel()->setIsDisplayed(false);
  {
    OdDgNestedReferenceContext context(aux.get(), 0, nullptr);
    EXPECT_FALSE(context.isFromCache());
    EXPECT_EQ(first, context.pathLevelTableId());
  }
}

TEST_F(ReferenceDrawReuse, DrawingsOnSeveralThreadsSeeWhatOneDrawingSees)
{
  db->setMultithreadingMode(2);
  hostSideLevel()->setElementColorIndex(3);
  const Shown alone = drawn(attachment.get());
  ASSERT_EQ(alone, (Shown{20, true, 3}));
  // Set again (a change all the same), so that the threads race to compute
  // the path anew.
  hostSideLevel()->setElementColorIndex(3);
  constexpr int kThreads = 6, kRounds = 40;
  std::vector<int> wrong(kThreads, 0);
  std::vector<OdGiContextForDgDatabasePtr> contexts;
  for (int t = 0; t < kThreads; ++t)
    contexts.push_back(newContext());
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r)
        if (!(drawn(attachment.get(), contexts[t].get()) == alone))
          ++wrong[t];
    });
  for (std::thread& t : threads)
    t.join();
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(wrong[t], 0) << "thread " << t;
}
