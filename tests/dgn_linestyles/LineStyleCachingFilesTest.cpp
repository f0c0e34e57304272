// A vectorizer that draws a real drawing twice prepares each line style it
// meets once: its node keeps the prepared styles in its entry cache, so the
// line-style record is asked for its components once and each point symbol
// of an entry is recorded once, however often the styled elements draw.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "linestyles/DgLinetyper.h"
#include "linestyles/DgTableRecordClasses.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGiBaseVectorizer.h"
#include "OdGiConveyorGeometry.h"

namespace
{
// The library's node, counting every drawable it opens (line-style
// records for their components, symbol elements to record them) and the
// styles it is told to draw with.
class OpeningLinetyper : public OdGiDgLinetyperImpl
{
public:
  static std::map<OdDbStub*, int> opened;
  static std::set<OdDbStub*> told;
  static OdGiDgLinetyperImpl* last;
  static OdRxObjectPtr make()
  {
    OdRxObjectPtr made = OdRxObjectImpl<OpeningLinetyper, OdGiDgLinetyper>::createObject();
    last = static_cast<OpeningLinetyper*>(made.get());
    return made;
  }
  OdUInt32 setDgLinetype(OdDbStub* id, double scale, double minimum, double alternative) override
  {
    told.insert(id);
    return OdGiDgLinetyperImpl::setDgLinetype(id, scale, minimum, alternative);
  }

protected:
  OdGiDrawablePtr openDrawable(OdDbStub* id) const override
  {
    ++opened[id];
    return OdGiDgLinetyperImpl::openDrawable(id);
  }
};
std::map<OdDbStub*, int> OpeningLinetyper::opened;
std::set<OdDbStub*> OpeningLinetyper::told;
OdGiDgLinetyperImpl* OpeningLinetyper::last = nullptr;

struct OpeningRegistered
{
  OpeningRegistered()
  {
    OpeningLinetyper::opened.clear();
    OpeningLinetyper::told.clear();
    OpeningLinetyper::last = nullptr;
    OdGiDgLinetyper::rxUninit();
    OdGiDgLinetyper::rxInit(&OpeningLinetyper::make);
  }
  ~OpeningRegistered()
  {
    OdGiDgLinetyper::rxUninit();
    OdGiDgLinetyper::rxInit(&OdGiDgLinetyperImpl::pseudoConstructor);
  }
};

struct Context : OdGiContextForDgDatabase
{
};

// Counts what reaches the device, so that the two passes can be compared.
class Tally : public OdGiGeometrySimplifier
{
public:
  std::size_t primitives = 0;
  void polylineOut(OdInt32, const OdGePoint3d*) override { ++primitives; }
  void polygonOut(OdInt32, const OdGePoint3d*, const OdGeVector3d*) override { ++primitives; }
};
} // namespace

TEST(DgLineStyleCachingFiles, DrawingTwiceAsksEachStyleOnceAndRecordsEachSymbolOncePerEntry)
{
  const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/problem_dims.dgn";
  if (!std::ifstream(path))
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OpeningRegistered registered;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path.c_str()));
  OdSmartPtr<Context> ctx(new OdRxObjectImpl<Context>(), kOdRxAttach);
  ctx->setDatabase(db.get());
  Tally tally;
  OdGiBaseVectorizer vect;
  vect.setDrawContext(ctx.get());
  vect.setDestGeometry(&tally);
  // Every graphic element by itself: the drawing's dashed lines sit in
  // shared cell definitions that no top-level element draws.
  std::vector<OdDgElementPtr> elements;
  std::set<OdInt32> dashedStyles;
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    if (e.isNull() || !e->header().isGraphic() || !e->header().hasDisplayBlock())
      return;
    elements.push_back(e);
    // Cells draw their members, each with a style of its own.
    const int type = e->getElementType();
    if (e->getLineStyleEntryId() < -1 && type != 2 && type != 34 && type != 35)
      dashedStyles.insert(e->getLineStyleEntryId());
  });
  ASSERT_FALSE(elements.empty());
  ASSERT_FALSE(dashedStyles.empty());
  auto drawAll = [&] {
    for (const OdDgElementPtr& e : elements)
    {
      try
      {
        vect.draw(e.get());
      }
      catch (const OdError&)
      {
      }
    }
  };

  drawAll();
  const std::map<OdDbStub*, int> afterFirst = OpeningLinetyper::opened;
  const std::size_t firstPrimitives = tally.primitives;
  ASSERT_NE(OpeningLinetyper::last, nullptr) << "the vectorizer made no line-style node";
  const OdGiDgLinetypeEntryCache& cache = OpeningLinetyper::last->entryCache();
  // The drawing's dashed styles reached the node and were prepared.
  EXPECT_FALSE(OpeningLinetyper::told.empty());
  EXPECT_FALSE(cache.empty());
  // Each dashed style of the drawing was prepared, once.
  OdDgLineStyleTablePtr table = db->getLineStyleTable();
  ASSERT_FALSE(table.isNull());
  for (OdInt32 style : dashedStyles)
  {
    OdDbStub* record = reinterpret_cast<OdDbStub*>(table->getAt(static_cast<OdUInt32>(style)).stub());
    EXPECT_EQ(OpeningLinetyper::told.count(record), 1u) << "style " << style << " never reached the node";
    EXPECT_EQ(cache.count(record), 1u) << "style " << style << " not kept";
  }

  drawAll();
  EXPECT_EQ(tally.primitives, 2 * firstPrimitives) << "the second pass draws what the first drew";
  // The second pass opened nothing: every style came from the cache.
  EXPECT_EQ(OpeningLinetyper::opened, afterFirst);

  // Each style told is cached, and its record was asked once.
  for (OdDbStub* id : OpeningLinetyper::told)
  {
    EXPECT_EQ(cache.count(id), 1u);
    const auto found = OpeningLinetyper::opened.find(id);
    ASSERT_NE(found, OpeningLinetyper::opened.end());
    EXPECT_EQ(found->second, 1) << "line-style record opened more than once";
  }
  // Each symbol was opened (to be recorded) once for every entry that
  // names it, and nothing else was opened.
  std::map<OdDbStub*, int> expected;
  for (const auto& entry : cache)
  {
    ++expected[entry.first];
    for (const auto& symbol : entry.second.symbols)
      ++expected[symbol.first];
  }
  for (OdDbStub* id : OpeningLinetyper::told)
    EXPECT_EQ(expected.count(id), 1u);
  EXPECT_EQ(OpeningLinetyper::opened, expected);
  std::size_t symbols = 0;
  for (const auto& entry : cache)
    symbols += entry.second.symbols.size();
  std::printf("%zu styles told, %zu cached with %zu symbol slots, %zu drawables opened\n",
              OpeningLinetyper::told.size(), cache.size(), symbols, OpeningLinetyper::opened.size());
}
