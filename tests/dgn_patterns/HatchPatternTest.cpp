/*
 * Runs an element's hatch pattern list through a codec that stores just a type and a spacing, so
 * that the checks concern the list and its linkages and not real pattern data. The fixture
 * registers the codec before a test body and clears it afterwards. Patterns built by a helper go
 * onto a shape, and the tests then look at the list, at the raw linkages (0x7D28 for patterns,
 * 0x56D0 for symbol dependencies, string 38 for the DWG name), or at a second element read from
 * the shape's written record. One plain test checks the dependency bytes without an element.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgHatchPatterns.h"
#include "geometry/DgMultilineElements.h"
#include "module/DgModule.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgLinearElements.h"

using namespace dgel;

namespace
{
// A pattern of the test codec: one spacing.
int g_patternsAlive = 0;
// Construction and destruction move the counter g_patternsAlive, so a test can tell whether an
// element still holds its patterns without looking inside it.
class TestPattern : public OdRxObject
{
public:
  TestPattern() { ++g_patternsAlive; }
  ~TestPattern() override { --g_patternsAlive; }
  double spacing = 1.0;
};

// Pattern linkage data of the test codec: type word, then the spacing.
class TestCodec : public OdDgPatternLinkageCodec
{
public:
  // The buffer here starts with the 4 bytes of linkage header, while write() returns data without
  // them. Offsets therefore differ by 4: the type is at byte 0 when written and at byte 4 when
  // read, the spacing at 2 and at 6.
  bool read(const OdUInt8* linkage, std::size_t size, OdDgHatchPatternEntry& out) const override
  {
    // 4 header bytes plus the 10 data bytes of write() make 14; a shorter linkage would let the
    // memcpy below run past its end. Refusing leaves `out` untouched.
    if (size < 14)
      return false;
    OdSmartPtr<TestPattern> p = OdRxObjectImpl<TestPattern>::createObject();
    std::memcpy(&p->spacing, linkage + 6, 8);
    out.type = static_cast<OdDgHatchPatternEntry::Type>(linkage[4]);
    out.pattern = p;
    return true;
  }
  std::vector<OdUInt8> write(const OdDgHatchPatternEntry& entry) const override
  {
    // Byte 0 takes the type, byte 1 stays zero and bytes 2 to 9 hold the spacing. A change to this
    // layout must be made in read() too.
    std::vector<OdUInt8> d(10, 0);
    d[0] = static_cast<OdUInt8>(entry.type);
    const TestPattern* p = static_cast<const TestPattern*>(entry.pattern.get());
    std::memcpy(d.data() + 2, &p->spacing, 8);
    return d;
  }
  // Changes the pattern object itself, so another entry that points to the same object sees the
  // new spacing as well.
  void scale(OdDgHatchPatternEntry& entry, double factor) const override
  {
    static_cast<TestPattern*>(entry.pattern.get())->spacing *= factor;
  }
};

// Creates a new pattern object on every call, so two entries made here never share a spacing. The
// symbol and the name live in the entry, beside the pattern, and the codec's data holds neither.
OdDgHatchPatternEntry pattern(OdDgHatchPatternEntry::Type type, double spacing, OdUInt64 symbol = 0,
                              const char* name = "")
{
  OdDgHatchPatternEntry e;
  e.type = type;
  OdSmartPtr<TestPattern> p = OdRxObjectImpl<TestPattern>::createObject();
  p->spacing = spacing;
  e.pattern = p;
  e.symbol = symbol;
  e.name = OdString(name);
  return e;
}

// Needs a non-null entry whose pattern is a TestPattern: the cast is unchecked. Tests that could
// get null, such as for an index past the end, check the count or the pointer first.
double spacingOf(const OdDgHatchPatternEntry* e)
{
  return static_cast<const TestPattern*>(e->pattern.get())->spacing;
}

struct Dependency
{
  OdUInt16 appId, appValue, flags;
  std::vector<OdUInt64> roots;
};

// Decodes the 0x56D0 linkages in the order the element holds them. One that does not decode fails
// the test but still adds a row, so the row count equals the linkage count.
std::vector<Dependency> dependencies(const OdDgElement& e)
{
  std::vector<Dependency> out;
  for (const OdDgLinkageBytes* b : e.linkages().linkages(0x56D0))
  {
    OdDgElementIdDependency d;
    EXPECT_TRUE(odDgReadElementIdDependency(*b, d));
    out.push_back({d.appId, d.appValue, d.flags, d.roots});
  }
  return out;
}

// The module scope is declared first, so it exists before the initializer of `shape` creates an
// element and is destroyed after that element. The registered codec is a plain pointer to a
// member, which is why TearDown must clear it before the fixture goes.
class HatchPatterns : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  TestCodec codec;
  OdSmartPtr<OdDgGraphicsElement> shape = OdDgGraphicsElement::cast(OdDgShape2d::desc()->create().get());
  void SetUp() override { odDgSetPatternLinkageCodec(&codec); }
  void TearDown() override { odDgSetPatternLinkageCodec(nullptr); }

  // The element read back from its own written record.
  OdSmartPtr<OdDgGraphicsElement> reread(double unitsFactor = 1.0)
  {
    // Goes through the full record bytes and a new element, so nothing kept in memory by `shape`
    // can reach the result. The units factor is set before the record is read, so it is in place
    // whenever the patterns are first parsed.
    OdDgByteArray record;
    shape->writeRecord(record);
    OdDgRecordKey key;
    key.read(record.data(), record.size(), 0);
    OdSmartPtr<OdDgGraphicsElement> back = OdDgGraphicsElement::cast(OdDgShape2d::desc()->create().get());
    back->setUnitsFactor(unitsFactor);
    back->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
    return back;
  }
};
} // namespace

TEST_F(HatchPatterns, SymbolAndDwgPatternsWriteTheirSymbolsAndNamesBeside)
{
  // The DWG pattern sits between the two symbol patterns on purpose, so that a position in the
  // list and a position among the symbol patterns differ.
  shape->addHatchPattern(pattern(OdDgHatchPatternEntry::kSymbol, 1.0, 0x501));
  shape->addHatchPattern(pattern(OdDgHatchPatternEntry::kDWG, 2.0, 0, "ANSI31"));
  shape->addHatchPattern(pattern(OdDgHatchPatternEntry::kSymbol, 3.0, 0x502));
  EXPECT_EQ(shape->linkages().count(0x7D28), 3u);
  const std::vector<Dependency> deps = dependencies(*shape);
  ASSERT_EQ(deps.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i)
  {
    EXPECT_EQ(deps[i].appId, 10004u);
    // appValue counts symbol patterns only: 0x502 is third in the list (index 2), yet its
    // dependency carries 1.
    EXPECT_EQ(deps[i].appValue, i);
    // Masking with 0x0300 looks at two bits together: 0x0100 must be set and 0x0200 clear.
    EXPECT_EQ(deps[i].flags & 0x0300u, 0x0100u);
    EXPECT_EQ(deps[i].roots, std::vector<OdUInt64>{0x501u + i});
  }
  EXPECT_EQ(shape->getStringLinkageText(38), OdString("ANSI31"));
  EXPECT_EQ(shape->linkages().count(0x56D2), 1u);

  // Read back from the record: the list with symbols and names again.
  OdSmartPtr<OdDgGraphicsElement> back = reread();
  ASSERT_EQ(back->getHatchPatternCount(), 3u);
  EXPECT_EQ(back->getHatchPatternAt(0)->symbol, 0x501u);
  EXPECT_EQ(back->getHatchPatternAt(1)->name, OdString("ANSI31"));
  EXPECT_EQ(back->getHatchPatternAt(2)->symbol, 0x502u);
  EXPECT_EQ(spacingOf(back->getHatchPatternAt(2)), 3.0);
  EXPECT_EQ(back->getHatchPatternAt(3), nullptr);
  // With a units factor of 1 the patterns equal their stored data, so reading them leaves nothing
  // to write.
  EXPECT_FALSE(back->arePatternsChanged());
}

TEST_F(HatchPatterns, ListOperationsKeepOrderAndIgnoreIndicesOutOfRange)
{
  shape->addHatchPattern(pattern(OdDgHatchPatternEntry::kLinear, 1.0));
  shape->addHatchPattern(pattern(OdDgHatchPatternEntry::kCross, 2.0));
  shape->addHatchPattern(pattern(OdDgHatchPatternEntry::kLinear, 3.0));
  // Index 7 is far outside and index 3, on the next line, is just one past the end of three
  // patterns; both calls must change nothing.
  shape->removeHatchPatternAt(7);
  shape->setHatchPatternAt(3, pattern(OdDgHatchPatternEntry::kLinear, 9.0));
  ASSERT_EQ(shape->getHatchPatternCount(), 3u);
  // Closes the gap: the pattern with spacing 3.0 moves from index 2 to index 1, where it is
  // checked below.
  shape->removeHatchPatternAt(1);
  shape->setHatchPatternAt(0, pattern(OdDgHatchPatternEntry::kCross, 5.0));
  ASSERT_EQ(shape->getHatchPatternCount(), 2u);
  EXPECT_EQ(spacingOf(shape->getHatchPatternAt(0)), 5.0);
  EXPECT_EQ(spacingOf(shape->getHatchPatternAt(1)), 3.0);
  EXPECT_EQ(shape->linkages().count(0x7D28), 2u);

  // Setting one pattern on the element replaces them all.
  ASSERT_TRUE(shape->setHatchPattern(pattern(OdDgHatchPatternEntry::kLinear, 4.0)));
  EXPECT_EQ(shape->getHatchPatternCount(), 1u);
  EXPECT_EQ(shape->linkages().count(0x7D28), 1u);
  OdSmartPtr<OdDgGraphicsElement> line = OdDgGraphicsElement::cast(OdDgLine2d::desc()->create().get());
  // A refused call must also leave no linkage behind, so the return value and the linkage count
  // are both checked.
  EXPECT_FALSE(line->setHatchPattern(pattern(OdDgHatchPatternEntry::kLinear, 4.0)));
  EXPECT_EQ(line->linkages().count(0x7D28), 0u);
}

TEST_F(HatchPatterns, RemovingTheOnlyDwgPatternLeavesItsNameLinkage)
{
  shape->addHatchPattern(pattern(OdDgHatchPatternEntry::kDWG, 2.0, 0, "NET"));
  shape->removeHatchPatternAt(0);
  EXPECT_EQ(shape->linkages().count(0x7D28), 0u);
  // The name is a string linkage of its own, so it can outlive the 0x7D28 linkage. Code that looks
  // for a DWG pattern must not take the string as proof that there is one.
  EXPECT_EQ(shape->getStringLinkageText(38), OdString("NET"));
}

TEST_F(HatchPatterns, AChangedSymbolRewritesItsDependencyInPlace)
{
  shape->addHatchPattern(pattern(OdDgHatchPatternEntry::kSymbol, 1.0, 0x501));
  shape->setHatchPatternAt(0, pattern(OdDgHatchPatternEntry::kSymbol, 1.0, 0x777));
  const std::vector<Dependency> deps = dependencies(*shape);
  // Exactly one dependency shows that the new symbol took the place of 0x501 and was not appended
  // after it.
  ASSERT_EQ(deps.size(), 1u);
  EXPECT_EQ(deps[0].roots, std::vector<OdUInt64>{0x777u});

  // The rewrite is no linkage added by a caller.
  EXPECT_FALSE(shape->recordFlags() & 0x0100);
}

TEST_F(HatchPatterns, ReadPatternsAreScaledOnceByTheUnitsFactor)
{
  shape->addHatchPattern(pattern(OdDgHatchPatternEntry::kLinear, 1.5));
  shape->addHatchPattern(pattern(OdDgHatchPatternEntry::kCross, 2.5));
  OdSmartPtr<OdDgGraphicsElement> back = reread(2.0);
  ASSERT_EQ(back->getHatchPatternCount(), 2u);
  // 1.5 times 2 gives 3.0, and 2.5 times 2 gives 5.0 for the second pattern.
  EXPECT_EQ(spacingOf(back->getHatchPatternAt(0)), 3.0);
  EXPECT_EQ(spacingOf(back->getHatchPatternAt(1)), 5.0);
  // The scaled spacings no longer match the linkages in the record, so the list counts as changed
  // although nobody edited it.
  EXPECT_TRUE(back->arePatternsChanged());
  // Asking again does not scale again.
  EXPECT_EQ(back->getHatchPatternCount(), 2u);
  EXPECT_EQ(spacingOf(back->getHatchPatternAt(0)), 3.0);
}

// A vertex added to a full record rebuilds it around its linkages: a
// pattern list changed since it was read, and not yet in those linkages,
// keeps its change.
TEST_F(HatchPatterns, APendingPatternChangeOutlivesARebuiltRecord)
{
  // Both cases double this 1.5, which is why the loop can expect 3.0 for either.
  shape->addHatchPattern(pattern(OdDgHatchPatternEntry::kLinear, 1.5));
  const struct
  {
    const char* what;
    std::function<OdSmartPtr<OdDgGraphicsElement>()> changed;
  } cases[] = {
      // Read first, from the linkages the shape was given.
      {"read at a units factor of 2",
       [&] {
         OdSmartPtr<OdDgGraphicsElement> back = reread(2.0);
         back->setOpenMode(kDgForWrite);
         return back;
       }},
      {"scaled with the element",
       [&] {
         shape->adaptToTransform(OdGeMatrix3d::scaling(2.0));
         return shape;
       }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // The element is made here and not when the table is built, so the second case scales `shape`
    // only after the first has finished with it.
    OdSmartPtr<OdDgGraphicsElement> e = c.changed();
    ASSERT_EQ(e->getHatchPatternCount(), 1u);
    ASSERT_EQ(spacingOf(e->getHatchPatternAt(0)), 3.0);
    ASSERT_TRUE(e->arePatternsChanged());
    const std::size_t before = e->recordBytes().size();
    OdDgShape2d* s = dynamic_cast<OdDgShape2d*>(e.get());
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->addVertex(OdGePoint2d(4.0, 5.0)), eOk);
    // Proves that the vertex really enlarged the record; without this the checks below could pass
    // on a record that was never rebuilt.
    ASSERT_GT(e->recordBytes().size(), before);
    ASSERT_EQ(e->getHatchPatternCount(), 1u);
    EXPECT_EQ(spacingOf(e->getHatchPatternAt(0)), 3.0);
    // The change must still be pending as well as visible, or a later write could leave the old
    // spacing in the linkage.
    EXPECT_TRUE(e->arePatternsChanged());
  }
}

TEST_F(HatchPatterns, LinkageChangesThroughOtherPathsAreSeen)
{
  shape->addHatchPattern(pattern(OdDgHatchPatternEntry::kDWG, 2.0, 0, "A"));
  ASSERT_EQ(shape->getHatchPatternAt(0)->name, OdString("A"));
  shape->setStringLinkageText(38, OdString("B"));
  shape->reloadHatchPatterns(1);
  EXPECT_EQ(shape->getHatchPatternAt(0)->name, OdString("B"));
  shape->removeLinkages(0x7D28);
  // No reload call comes before this: removing the linkages is enough to empty the list.
  EXPECT_EQ(shape->getHatchPatternCount(), 0u);
}

TEST_F(HatchPatterns, SettingTheDwgNameStringRenamesTheKeptPatternAtOnce)
{
  shape->addHatchPattern(pattern(OdDgHatchPatternEntry::kDWG, 2.0, 0, "A"));
  ASSERT_EQ(shape->getHatchPatternAt(0)->name, OdString("A"));
  const struct
  {
    OdUInt32 key;
    const char* text;
    const char* name;
  } cases[] = {{38, "B", "B"}, {5, "Z", "B"}, {38, "NET", "NET"}};
  // The rows build on each other on one element. Key 5 is not the DWG name, so after that row the
  // name is still the "B" of the row before. No reload is called in between.
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.text);
    shape->setStringLinkageText(c.key, OdString(c.text));
    EXPECT_EQ(shape->getHatchPatternAt(0)->name, OdString(c.name));
  }
}

TEST_F(HatchPatterns, WithoutACodecWritingIsRefusedAndLinkagesStay)
{
  shape->addHatchPattern(pattern(OdDgHatchPatternEntry::kLinear, 1.0));
  // Cleared only after the pattern was added, because building its linkage needs the codec. What
  // follows therefore starts from a valid stored linkage.
  odDgSetPatternLinkageCodec(nullptr);
  const OdDgLinkageBytes before = *shape->linkages().linkages(0x7D28)[0];
  try
  {
    shape->writeHatchPatterns();
    ADD_FAILURE() << "no error";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotInitializedYet);
  }
  EXPECT_EQ(*shape->linkages().linkages(0x7D28)[0], before);
  // Read without a codec: no patterns, the linkage written back unchanged.
  OdSmartPtr<OdDgGraphicsElement> back = reread();
  EXPECT_EQ(back->getHatchPatternCount(), 0u);
  EXPECT_EQ(*back->linkages().linkages(0x7D28)[0], before);
}

TEST_F(HatchPatterns, TheSymbolCellIdNeedsADatabase)
{
  shape->addHatchPattern(pattern(OdDgHatchPatternEntry::kSymbol, 1.0, 0x8001));
  // The symbol number 0x8001 is set, but without a database there is nothing to resolve it in, so
  // the id is null.
  EXPECT_TRUE(shape->getSymbolPatternCellId().isNull());
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgElementPtr cell = OdDgElement::cast(OdDgCellHeader2d::desc()->create().get());
  // The cell gets the same number, 0x8001, that the pattern carries as its symbol; that match is
  // what the last check relies on.
  const OdDgElementId cellId = db->addElement(cell.get(), 0x8001);
  db->addElement(shape.get(), 0x8002);
  EXPECT_EQ(shape->getSymbolPatternCellId(), cellId);
}

TEST(DependencyLinkageBytes, MalformedRootCountsAreRefused)
{
  OdDgElementIdDependency d;
  d.appId = 10004;
  d.roots = {1, 2};
  OdDgLinkageBytes b = odDgMakeElementIdDependency(d);
  OdDgElementIdDependency out;
  ASSERT_TRUE(odDgReadElementIdDependency(b, out));
  EXPECT_EQ(out.roots, d.roots);
  // Overwrites the root count at offset 10: 0x7FFF claims 32767 roots where the bytes hold two, so
  // the reader must compare the count with the size before it reads any root.
  putU16(b, 10, 0x7FFF);
  EXPECT_FALSE(odDgReadElementIdDependency(b, out));
  // Another root type is no element-id dependency.
  OdDgLinkageBytes other = odDgMakeElementIdDependency(d);
  putU16(other, 8, 0x0400);
  EXPECT_FALSE(odDgReadElementIdDependency(other, out));
  // Six bytes end before the root type at offset 8 and the count at offset 10.
  EXPECT_FALSE(odDgReadElementIdDependency(OdDgLinkageBytes(6, 0), out));
}

TEST_F(HatchPatterns, AnElementReleasesItsPatternsWhenItGoes)
{
  // The counts are compared with this starting value and not with zero, so patterns left alive
  // elsewhere do not matter.
  const int before = g_patternsAlive;
  {
    OdRxObjectPtr holder;
    {
      OdSmartPtr<OdDgGraphicsElement> e = OdDgGraphicsElement::cast(OdDgShape2d::desc()->create().get());
      e->addHatchPattern(pattern(OdDgHatchPatternEntry::kLinear, 1.0));
      e->addHatchPattern(pattern(OdDgHatchPatternEntry::kCross, 2.0));
      EXPECT_EQ(g_patternsAlive, before + 2);
      // The last reference is dropped through the object base.
      holder = e.get();
    }
    // The typed pointer has gone out of scope, but `holder` still keeps the element and with it
    // both patterns.
    EXPECT_EQ(g_patternsAlive, before + 2);
  }
  EXPECT_EQ(g_patternsAlive, before);
}

TEST_F(HatchPatterns, TheClosedElementLinkageIsTheFirstPatternOfClosedKindsOnly)
{
  EXPECT_EQ(shape->getClosedElementLinkage(), nullptr);
  shape->addHatchPattern(pattern(OdDgHatchPatternEntry::kLinear, 1.0));
  shape->addHatchPattern(pattern(OdDgHatchPatternEntry::kCross, 2.0));
  ASSERT_NE(shape->getClosedElementLinkage(), nullptr);
  EXPECT_EQ(spacingOf(shape->getClosedElementLinkage()), 1.0);

  // Setting replaces every attached pattern, in the record too.
  const OdDgHatchPatternEntry cross = pattern(OdDgHatchPatternEntry::kCross, 7.0);
  ASSERT_TRUE(shape->setClosedElementLinkage(&cross));
  ASSERT_EQ(shape->getHatchPatternCount(), 1u);
  EXPECT_EQ(shape->getClosedElementLinkage()->type, OdDgHatchPatternEntry::kCross);
  // The reread element is a temporary that lasts to the end of this statement. The entry pointer
  // belongs to it, so it is used at once and not stored.
  EXPECT_EQ(spacingOf(reread()->getClosedElementLinkage()), 7.0);
  EXPECT_EQ(shape->linkages().count(0x7D28), 1u);

  // Null only takes them away.
  ASSERT_TRUE(shape->setClosedElementLinkage(nullptr));
  EXPECT_EQ(shape->getClosedElementLinkage(), nullptr);
  EXPECT_EQ(shape->linkages().count(0x7D28), 0u);

  // A cell is closed; a line and a multiline (which take fill) are not, and
  // keep what they have.
  OdSmartPtr<OdDgGraphicsElement> cell = OdDgGraphicsElement::cast(OdDgCellHeader2d::desc()->create().get());
  EXPECT_TRUE(cell->setClosedElementLinkage(&cross));
  EXPECT_EQ(spacingOf(cell->getClosedElementLinkage()), 7.0);
  OdSmartPtr<OdDgGraphicsElement> multiline = OdDgGraphicsElement::cast(OdDgMultiline::desc()->create().get());
  multiline->addHatchPattern(pattern(OdDgHatchPatternEntry::kLinear, 3.0));
  EXPECT_FALSE(multiline->setClosedElementLinkage(&cross));
  // The multiline does hold a pattern, as the next line shows; the null comes from its kind and
  // not from an empty list.
  EXPECT_EQ(multiline->getClosedElementLinkage(), nullptr);
  EXPECT_EQ(spacingOf(multiline->getHatchPatternAt(0)), 3.0);
  OdSmartPtr<OdDgGraphicsElement> line = OdDgGraphicsElement::cast(OdDgLine2d::desc()->create().get());
  EXPECT_FALSE(line->setClosedElementLinkage(&cross));
  EXPECT_EQ(line->linkages().count(0x7D28), 0u);
}
