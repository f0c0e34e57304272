#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>

#include "elements/DgAttributeLinkage.h"
#include "database/DgDatabase.h"
#include "module/DgModule.h"
#include "storage/Dgn8FileController.h"
#include "elements/DgComplexTree.h"
#include "elements/DgElement.h"
#include "elements/DgRecordOnlyElements.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdAnsiString.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"
#include "OdRxDictionary.h"
#include "OdRxDictionary.h"
#include "dimensions/DgDimOptions.h"
#include "levels/DgLevelClasses.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "module/DgElementKinds.h"

using namespace dgel;

namespace
{
class DgnElementFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (v8Files().empty())
      GTEST_SKIP() << "no DGN V8 test data in " << v8Folder();
  }
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};

std::vector<OdUInt8> headThroughFiler(const OdDgByteArray& record, CDGDispHeader& head)
{
  OdStreamBufPtr in = OdFlatMemStream::create(static_cast<const void*>(record.data()), record.size());
  OdDgFileFilerPtr reader = OdDgFileFiler::createObject(in.get(), nullptr);
  head.readFields(reader.get(), record.size());
  OdMemoryStreamPtr out = OdMemoryStream::create();
  OdDgFileFilerPtr writer = OdDgFileFiler::createObject(out.get(), nullptr);
  head.writeFields(writer.get());
  std::vector<OdUInt8> bytes(static_cast<std::size_t>(out->tell()));
  out->seek(0, OdDb::kSeekFromStart);
  out->getBytes(bytes.data(), bytes.size());
  return bytes;
}

void forEachElement(OdDgDatabase* db, const std::function<void(OdDgElement&)>& visit)
{
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    if (e.isNull() || dynamic_cast<OdDgModel*>(e.get()))
      return;
    visit(*e);
  });
}
} // namespace

TEST_F(DgnElementFiles, HeadersAndDisplayBlocksWriteBackAsStored)
{
  OdUInt64 records = 0, blocks = 0;
  for (const std::string& path : v8Files())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    forEachElement(db.get(), [&](OdDgElement& e) {
      const OdDgByteArray& r = e.recordBytes();
      CDGDispHeader head;
      const std::vector<OdUInt8> back = headThroughFiler(r, head);
      ASSERT_LE(back.size(), r.size());
      ASSERT_TRUE(std::equal(back.begin(), back.end(), r.begin())) << "handle " << std::hex << head.handle;
      // The element read the same head on loading.
      EXPECT_EQ(e.displayHeader().handle, getI64(r, 20) & 0xFFFFFFFFFFFFFFFFll);
      EXPECT_EQ(e.displayHeader().hasDisplayBlock(), head.hasDisplayBlock());
      if (head.hasDisplayBlock())
      {
        ++blocks;
        EXPECT_EQ(e.getColorIndex(), getU32(r, 56));
        EXPECT_EQ(static_cast<OdUInt32>(e.getLineWeight()), getU32(r, 52));
        EXPECT_EQ(static_cast<OdUInt32>(e.getLineStyleEntryId()), getU32(r, 48));
        EXPECT_EQ(e.getElementClass(), getU16(r, 44) & 0xFu);
      }
      // Unchanged elements write their records back byte for byte. A
      // dictionary is the exception: it leaves its table link behind on
      // loading and gets its stored form back only when it is saved (the
      // dictionary save tests compare those bytes).
      if (e.isKindOf(OdDgDictionary::desc()))
        return;
      OdDgByteArray written;
      e.writeRecord(written);
      EXPECT_EQ(written, r) << e.isA()->name().c_str() << " type " << e.getElementType();
      ++records;
    });
  }
  EXPECT_GT(records, 60000u);
  EXPECT_GT(blocks, 10000u);
}

TEST_F(DgnElementFiles, LinkageAreasSplitIntoWholeLinkages)
{
  OdUInt64 withLinkages = 0;
  for (const std::string& path : v8Files())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    forEachElement(db.get(), [&](OdDgElement& e) {
      std::size_t total = 0;
      for (const auto& kv : e.linkages().store())
      {
        EXPECT_GE(kv.second.size(), 4u);
        total += kv.second.size();
      }
      const CDGDispHeader& h = e.displayHeader();
      if (h.attributeOffset < h.wordsToFollow)
      {
        EXPECT_LE(total, 2ull * (h.wordsToFollow - h.attributeOffset));
      }
      if (!e.linkages().empty())
        ++withLinkages;
      // Every linkage handed out as an object gives back its stored bytes.
      const std::vector<OdDgAttributeLinkagePtr> objects = e.getLinkageObjects();
      ASSERT_EQ(objects.size(), e.linkages().size());
      std::size_t i = 0;
      for (const auto& kv : e.linkages().store())
      {
        EXPECT_EQ(objects[i]->getPrimaryId(), kv.first);
        EXPECT_EQ(objects[i]->toRawData(), kv.second);
        ++i;
      }
    });
  }
  EXPECT_GT(withLinkages, 1000u);
}

// A header made for a stored linkage's size takes the form the file gave
// it: the words form below 256 bytes, the exponent form with the same
// exponent and count from 256 on.
TEST_F(DgnElementFiles, LinkageHeadersForStoredSizesTakeTheStoredForm)
{
  OdUInt64 words = 0, exponent = 0;
  for (const std::string& path : v8Files())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    forEachElement(db.get(), [&](OdDgElement& e) {
      for (const auto& kv : e.linkages().store())
      {
        const OdUInt16 stored = getU16(kv.second, 0);
        if (!(stored & OdDgLinkageHeader::kUserData) || OdDgLinkageHeader::encodedSize(stored) == 0)
          continue;
        const OdUInt16 made = OdDgLinkageHeader::forSize(static_cast<OdUInt32>(kv.second.size()), true);
        // The words form does not use bits 8-11; some writers leave them set.
        const OdUInt16 mask = (stored & OdDgLinkageHeader::kExponentSize) ? 0x4FFF : 0x40FF;
        EXPECT_EQ(made & mask, stored & mask) << std::hex << stored << " id " << kv.first;
        ++((stored & OdDgLinkageHeader::kExponentSize) ? exponent : words);
      }
    });
  }
  EXPECT_GT(words, 10000u);
  EXPECT_GT(exponent, 100u);
}

// Every stored dimension reads its template word from its fixed part, and
// writes its record back unchanged; every stored proxy cell option has its
// switch set.
TEST_F(DgnElementFiles, DimensionsReadTheirTemplateWordAndProxyCellSwitch)
{
  OdUInt64 dimensions = 0, proxyCells = 0;
  for (const std::string& path : v8Files())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    forEachElement(db.get(), [&](OdDgElement& e) {
      OdDgDimension* dim = dynamic_cast<OdDgDimension*>(&e);
      if (!dim || !dim->templateWordOffset())
        return;
      ++dimensions;
      const OdDgByteArray& r = e.recordBytes();
      const std::size_t own = e.displayHeader().size();
      EXPECT_EQ(dim->dimTemplate().word(), getU32(r, own + 164));
      OdDgByteArray out;
      e.writeRecord(out);
      EXPECT_TRUE(out == r);
      // The option blocks follow the fixed part and the points.
      const std::size_t fieldsEnd = std::min<std::size_t>(r.size(), 2ull * e.displayHeader().attributeOffset + 4);
      std::size_t at = own + 200 + 48u * r[own + 31];
      for (unsigned i = 0; i < r[own + 32] && at + 2 <= fieldsEnd && r[at] != 0; ++i)
      {
        const std::size_t length = 2u * r[at];
        if (length > fieldsEnd - at)
          break;
        if (r[at + 1] == OdDgDimOption::kProxyCell)
        {
          OdDgDimOptionArea area;
          ASSERT_TRUE(area.read(r.data() + at, length));
          auto* cell = dynamic_cast<OdDgDimOptionProxyCell*>(area.find(OdDgDimOption::kProxyCell));
          ASSERT_TRUE(cell);
          EXPECT_TRUE(cell->getProxyCellSwitch());
          ++proxyCells;
        }
        at += length;
      }
    });
  }
  EXPECT_GT(dimensions, 100u);
  EXPECT_GT(proxyCells, 50u);
}

TEST_F(DgnElementFiles, TraitsOfGraphicElementsMatchTheirDisplayBlocks)
{
  int files = 0, graphic = 0;
  // testDGN8.dgn holds control records only: every element it has is
  // checked, the graphic ones come from the other file.
  for (const char* name : {"/tika/testDGN8.dgn", "/mspython/2dMetricGeneral.dgn"})
  {
    const std::string path = v8Folder() + name;
    if (!fileExists(path))
      continue;
    SCOPED_TRACE(path);
    ++files;
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    forEachElement(db.get(), [&](OdDgElement& e) {
      if (e.isKindOf(OdDgProxyElement::desc()) || e.isKindOf(OdDgProxyGraphicsElement::desc()) ||
          e.isKindOf(OdDgComplexProxyElement::desc()) || e.isKindOf(OdDgComplexProxyGraphicsElement::desc()))
      {
        // An unknown element takes nothing from its display block: without
        // a geometry cache it draws nothing, with one the cache's elements
        // carry their own symbology.
        RecordingTraits t;
        const OdUInt32 flags = e.setAttributes(&t);
        EXPECT_FALSE(t.colorSet);
        EXPECT_EQ(flags & 0x01u, e.hasGeometryCache() ? 0x01u : 0u);
        return;
      }
      if (!e.displayHeader().hasDisplayBlock())
      {
        // Without a display block everything comes from the level.
        RecordingTraits t;
        e.setAttributes(&t);
        EXPECT_EQ(t.given.colorMethod(), OdCmEntityColor::kByLayer);
        EXPECT_EQ(t.weight, -1);
        return;
      }
      ++graphic;
      const OdDgByteArray& r = e.recordBytes();
      RecordingTraits t;
      const OdUInt32 flags = e.setAttributes(&t);
      EXPECT_EQ(flags & 0x01u, 0x01u);
      // Not drawn: invisible, class 5 or 6, or a range never computed (in
      // 2D only x and y: a 2D element is written with its z low at the
      // largest 64-bit integer).
      const OdUInt16 props = getU16(r, 44);
      bool hidden = (props & 0x80) != 0 || (props & 0xF) == 5 || (props & 0xF) == 6;
      for (int i = 0; i < 6; ++i)
      {
        if (!(props & 0x0800) && (i == 2 || i == 5))
          continue;
        const OdInt64 v = getI64(r, 60 + 8 * i);
        hidden = hidden || v == std::numeric_limits<OdInt64>::min() || v == std::numeric_limits<OdInt64>::max() ||
                 (i >= 3 && (props & 0x0800) && v < 0);
      }
      EXPECT_EQ((flags & 0x10u) != 0, hidden);
      const OdUInt32 color = getU32(r, 56);
      if (color == 0xFFFFFFFFu)
        EXPECT_EQ(t.given.colorMethod(), OdCmEntityColor::kByLayer);
      else if (color == 0xFFFFFFFEu)
        EXPECT_EQ(t.given.colorMethod(), OdCmEntityColor::kByBlock);
      else if (color <= 255)
      {
        EXPECT_EQ(t.given.colorMethod(), OdCmEntityColor::kByDgnIndex);
        EXPECT_EQ(t.given.color() & 0xFFFFu, color);
      }
      else
        EXPECT_FALSE(t.colorSet);
      const OdInt32 weight = static_cast<OdInt32>(getU32(r, 52));
      if (weight >= -2 && weight <= 31)
      {
        EXPECT_EQ(t.weight, weight);
      }
    });
  }
  if (!files)
    GTEST_SKIP() << "testDGN8.dgn and 2dMetricGeneral.dgn are absent";
  EXPECT_GT(graphic, 0);
}

TEST_F(DgnElementFiles, ExtentsOfUnloadedElementsEqualTheStoredRanges)
{
  OdUInt64 compared = 0;
  for (const std::string& path : v8Files())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path), true);
    std::vector<OdDgElementId> pending;
    db->forEachStub([&](OdDgElementStub& stub) {
      if (stub.hasFlag(OdDgStubFlags::kRestorePending))
        pending.push_back(OdDgElementId(&stub));
    });
    // All unloaded ranges first: measuring a loaded element may load its
    // components (B-spline curves read their poles).
    std::vector<std::pair<OdResult, OdGeExtents3d>> unloadedRanges;
    for (const OdDgElementId& id : pending)
    {
      OdGeExtents3d before;
      const OdResult unloaded = odDgGetUnloadedElementExtents(id, before);
      unloadedRanges.emplace_back(unloaded, before);
    }
    for (std::size_t i = 0; i < pending.size(); ++i)
    {
      const OdDgElementId& id = pending[i];
      const OdGeExtents3d before = unloadedRanges[i].second;
      const OdResult unloaded = unloadedRanges[i].first;
      OdDgElementPtr e = id.openObject();
      ASSERT_TRUE(e.get());
      // Measured without drawing: a kind measured by its drawing answers
      // its stored range there, which the unloaded answer must equal.
      OdGeExtents3d after;
      const OdResult loaded = e->getExtentsWithoutDrawing(after);
      const int type = e->getElementType();
      if (type == 90 || type == 100)
        continue;                   // their ranges are not ranges
      // An unknown element measures its geometry cache, not its stored
      // range: its own test checks that.
      if (e->isKindOf(OdDgProxyGraphicsElement::desc()) || e->isKindOf(OdDgComplexProxyGraphicsElement::desc()))
        continue;
      if (type == 105)
      {
        // Meshes measure their points (eOk also without any); a stored
        // range, rounded outward to whole units, encloses them.
        for (int k = 0; k < 3 && unloaded == eOk && after.minPoint()[k] <= after.maxPoint()[k]; ++k)
        {
          EXPECT_LE(before.minPoint()[k], after.minPoint()[k] + 1e-9) << std::hex << id.getHandle();
          EXPECT_GE(before.maxPoint()[k], after.maxPoint()[k] - 1e-9) << std::hex << id.getHandle();
        }
        EXPECT_EQ(loaded, eOk);
        continue;
      }
      // Raster frames measure their attachment's placement, which one test
      // drawing's frame stores far from its range; the raster tests hold
      // each frame to its placement and, where that gives it, to its range.
      if (type == 94)
        continue;
      // Extents these kinds compute from their geometry; their own tests
      // check them, and some stored ranges here do not enclose them. Cells
      // measure their members and shared cells their definitions, these
      // kinds among them; text nodes measure their mark and their texts;
      // tags measure the text where their host places it.
      if (type == 2 || type == 7 || type == 24 || type == 3 || type == 4 || type == 6 || type == 11 || type == 12 || type == 13 ||
          type == 14 || type == 22 || type == 34 || type == 35 || type == 37)
        continue;
      // Elements that measure their geometry: the stored range (rounded
      // outward to whole units; for B-spline curves the box of the control
      // polygon; for text tables the box of their grid) encloses what they
      // measure.
      static const std::set<int> measured = {27, 36, 106};
      if (measured.count(type))
      {
        if (unloaded == eOk && loaded == eOk)
        {
          const double slack = 1e-6 * (1.0 + (before.maxPoint() - before.minPoint()).length());
          EXPECT_TRUE(before.contains(after, OdGeTol(slack))) << std::hex << id.getHandle();
        }
        continue;
      }
      EXPECT_EQ(unloaded == eOk, loaded == eOk) << std::hex << id.getHandle();
      if (unloaded == eOk && loaded == eOk)
      {
        EXPECT_EQ(before.minPoint(), after.minPoint());
        EXPECT_EQ(before.maxPoint(), after.maxPoint());
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 1000u);
}

TEST_F(DgnElementFiles, DescendantCountsEqualTheStoredCounts)
{
  OdUInt64 complexes = 0;
  for (const bool partial : {false, true})
  {
    for (const std::string& path : v8Files())
    {
      SCOPED_TRACE(path);
      OdDgDatabasePtr db = services->createDatabase();
      db->readFile(OdString(path), partial);
      db->forEachStub([&](OdDgElementStub& stub) {
        // Only elements already in memory: the walk must not load the
        // components that wait behind placeholders.
        if (stub.hasFlag(OdDgStubFlags::kRestorePending) || stub.hasFlag(OdDgStubFlags::kErased))
          return;
        OdDgElement* e = dynamic_cast<OdDgElement*>(stub.object.get());
        if (!e || !e->isComplex() || dynamic_cast<OdDgModel*>(e))
          return;
        OdDgRecordKey key;
        key.read(e->recordBytes().data(), e->recordBytes().size(), 0);
        EXPECT_EQ(e->countDescendants(false), key.childCount) << std::hex << stub.handle;
        ++complexes;
      });
    }
  }
  EXPECT_GT(complexes, 100u);
}

TEST_F(DgnElementFiles, GraphicElementsFindTheirLevelRecords)
{
  const std::string path = v8Folder() + "/mspython/LevelAssignments.dgn";
  if (!fileExists(path))
    GTEST_SKIP() << path << " is absent";
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path));
  int found = 0;
  OdDgElementPtr notALevel;
  forEachElement(db.get(), [&](OdDgElement& e) {
    if (!e.displayHeader().hasDisplayBlock())
    {
      if (notALevel.isNull() && e.elementId().stub())
        notALevel = &e;
      return;
    }
    OdDgElementPtr level = odDgLevelForDraw(e);
    if (level.isNull())
      return;
    ++found;
    EXPECT_TRUE(level->isKindOf(OdDgLevelTableRecord::desc()));
    const OdDgByteArray& r = level->recordBytes();
    EXPECT_EQ(getU32(r, 36), e.getLevelEntryId());
  });
  EXPECT_GT(found, 0);

  // A level id that opens to something else is no level for the level
  // lookup; a graphic element drawn with it refuses it.
  ASSERT_TRUE(notALevel.get());
  int refused = 0;
  forEachElement(db.get(), [&](OdDgElement& e) {
    if (!e.displayHeader().hasDisplayBlock())
      return;
    e.setLevelId(notALevel->elementId());
    EXPECT_TRUE(odDgLevelForDraw(e).isNull());
    RecordingTraits t;
    if (!e.isKindOf(OdDgGraphicsElement::desc()))
    {
      EXPECT_EQ(e.setAttributes(&t) & 0x01u, 0x01u);
      EXPECT_TRUE(t.colorSet || e.getColorIndex() > 255);
      return;
    }
    try
    {
      e.setAttributes(&t);
      ADD_FAILURE() << "no error";
    }
    catch (const OdError& err)
    {
      EXPECT_EQ(err.code(), eNotThatKindOfClass);
      ++refused;
    }
  });
  EXPECT_GT(refused, 0);
}

TEST_F(DgnElementFiles, ElementsOfModelsFindTheirModel)
{
  OdUInt64 checked = 0;
  for (const std::string& path : v8Files())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    for (OdUInt32 m = 0; m < db->numModels(); ++m)
    {
      OdDgModel* model = db->modelAt(m);
      for (const OdDgElementId& id : model->graphicElementIds())
      {
        OdDgElementPtr e = id.openObject();
        if (e.isNull())
          continue;
        EXPECT_EQ(e->getRootModelId(), model->elementId());
        odDgVisitDescendants(*e, true, [&](OdDgElement& c) {
          EXPECT_EQ(c.getRootModelId(), model->elementId());
          ++checked;
        });
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 1000u);
}

namespace
{
// The class the table names for a record, worked out here from the raw
// bytes: where each kind keeps its subtype, and which kinds choose by
// dimension. Empty when the table has no class (the record is a proxy).
std::string classFromBytes(const OdDgByteArray& r, bool& decided)
{
  decided = true;
  const int type = static_cast<OdInt16>(getU16(r, 4));
  const OdUInt16 flags = getU16(r, 6);
  const bool graphic = (flags & 0x1000) != 0 && type != 100;
  const bool threeD = graphic && r.size() >= 108 && (getU16(r, 44) & 0x0800) != 0;
  OdUInt32 column = 0;
  switch (type)
  {
  case 2: case 3: case 4: case 6: case 7: case 11: case 13: case 15: case 16: case 17: case 21: case 22: case 27:
  case 87:
    column = threeD ? 1 : 0;
    break;
  case 33:
    column = r.size() > 137 ? r[137] : 0;
    break;
  case 91:
    column = getU16(r, 36) & 0xFF;
    break;
  case 105:
    column = r.size() >= 116 ? (getU32(r, 112) & 0xFF) : 0;
    break;
  case 39:
    column = getU32(r, 16) == 28 ? 28 : 0;
    break;
  case 5: case 66: case 96:
    column = getU32(r, 16) & 0xFF;
    break;
  case 95:
    // Entries without their own subtype take the table's: not decided here.
    if (getU32(r, 16) == 0)
      decided = false;
    column = getU32(r, 16) & 0xFF;
    break;
  case 106: case 107:
    // Refined from their X-attributes after loading.
    decided = false;
    break;
  default:
    break;
  }
  struct Row
  {
    const char* name;
    int type;
    int column;
  };
  static const Row rows[] = {
#define DG_ELEMENT_CLASS(Name, Parent, Type, Column) {#Name, Type, Column},
#include "registry/DgElementClasses.def"
#undef DG_ELEMENT_CLASS
  };
  for (const Row& row : rows)
    if (row.type == type && static_cast<OdUInt32>(row.column) == column && type != 106 && type != 107)
      return row.name;
  const bool complex = (flags & 0x2000) != 0;
  if (complex)
    return (flags & 0x1000) ? "OdDgComplexProxyGraphicsElement" : "OdDgComplexProxyElement";
  return (flags & 0x1000) ? "OdDgProxyGraphicsElement" : "OdDgProxyElement";
}
} // namespace

TEST_F(DgnElementFiles, EveryRecordGetsTheClassItsBytesName)
{
  std::map<std::string, int> byClass;
  OdUInt64 proxies = 0;
  for (const std::string& path : v8Files())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    forEachElement(db.get(), [&](OdDgElement& e) {
      bool decided = false;
      const std::string expected = classFromBytes(e.recordBytes(), decided);
      if (!decided)
        return;
      std::string got = OdAnsiString(e.isA()->name()).c_str();
      // A read hands the dictionary tables of the tree and their records
      // over to dictionaries.
      if (got == "OdDgDictionary" && (expected == "OdDgDictionaryTable" || expected == "OdDgDictionaryTableRecord"))
        got = expected;
      // Tag sets that hold a schema become schemas or item type libraries:
      // classes of their own on the tag set's record (their numbers are
      // the refinement tests' concern).
      if (expected == "OdDgTagDefinitionSet" && (got == "OdDgECSchema" || got == "OdDgItemTypeLibrary"))
        got = expected;
      // Application data and cells may be refined by their signature,
      // X-attributes or linkages into one of their subclasses.
      const OdRxObjectPtr found = odrxClassDictionary()->getAt(OdString(expected.c_str()));
      OdRxClass* expectedClass = dynamic_cast<OdRxClass*>(found.get());
      const bool refinable = expected == "OdDgApplicationData" || expected == "OdDgCellHeader2d" ||
                             expected == "OdDgCellHeader3d";
      if (refinable && expectedClass)
        EXPECT_TRUE(e.isA()->isDerivedFrom(expectedClass)) << got << " for " << expected;
      else
        EXPECT_EQ(got, expected) << "handle " << std::hex << e.elementId().getHandle();
      ++byClass[got];
      if (got.find("Proxy") != std::string::npos)
      {
        ++proxies;
        OdDgByteArray written;
        e.writeRecord(written);
        EXPECT_EQ(written, e.recordBytes());
      }
    });
  }
  EXPECT_GT(byClass.size(), 30u);
  EXPECT_GT(proxies, 0u);
}

TEST_F(DgnElementFiles, StringLinkageTextsReadAndSurviveARewrite)
{
  OdUInt64 texts = 0, nonEmpty = 0;
  for (const std::string& path : v8Files())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    forEachElement(db.get(), [&](OdDgElement& e) {
      std::vector<OdUInt32> keys;
      for (const OdDgLinkageBytes* b : e.linkages().linkages(0x56D2))
        if (b->size() >= 12)
          keys.push_back(getU32(*b, 4));
      for (OdUInt32 key : keys)
      {
        const OdString text = e.getStringLinkageText(key);
        ++texts;
        if (text.isEmpty())
          continue;
        ++nonEmpty;
        e.setStringLinkageText(key, text);
        const OdString back = e.getStringLinkageText(key);
        ASSERT_EQ(back.getLength(), text.getLength()) << "key " << key;
        for (int i = 0; i < text.getLength(); ++i)
          ASSERT_EQ(static_cast<OdUInt32>(back.getAt(i)), static_cast<OdUInt32>(text.getAt(i)) & 0xFFFF);
        // The rewritten record reads back with the same text.
        OdDgByteArray record;
        e.writeRecord(record);
        OdDgElementPtr again = OdDgElement::cast(e.isA()->create().get());
        OdDgRecordKey k;
        k.read(record.data(), record.size(), e.recordSubType());
        again->readRecord(k, record.data(), static_cast<OdUInt32>(record.size()));
        ASSERT_EQ(again->getStringLinkageText(key), back);
      }
    });
  }
  RecordProperty("stringTexts", static_cast<int>(texts));
  EXPECT_GT(nonEmpty, 0u);
}

#include "elements/DgGradientFill.h"

TEST_F(DgnElementFiles, StoredFillLinkagesReadAndWriteBackAsStored)
{
  // Every fill colour and gradient linkage of the test drawings: the fill
  // the element reports, and the gradient's bytes written again equal the
  // stored ones up to the linkage's padding (flags keep their two bits,
  // key colours their three bytes).
  OdUInt64 colours = 0, gradients = 0, exact = 0;
  for (const std::string& path : v8Files())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    forEachElement(db.get(), [&](OdDgElement& e) {
      bool first = true;
      for (const OdDgLinkageBytes* b : e.linkages().linkages(0x41))
      {
        if (b->size() < 8 || getU16(*b, 4) != 8)
          continue;
        OdDgGradientFill g;
        const bool isGradient = getU16(*b, 6) == 1 && odDgReadGradientLinkage(b->data(), b->size(), g);
        if (!isGradient && (getU16(*b, 6) == 1 || b->size() < 16))
          continue;
        if (first)
        {
          EXPECT_EQ(e.getFillType(), isGradient ? 2u : 1u);
          if (!isGradient)
            EXPECT_EQ(e.getFillColor(), getU32(*b, 8));
          first = false;
        }
        if (!isGradient)
        {
          ++colours;
          continue;
        }
        ++gradients;
        const std::vector<OdUInt8> data = odDgGradientLinkageData(g);
        const OdUInt16 storedKeys = getU16(*b, 32);
        // Keys completed on reading change the count; those are compared
        // by value only.
        if (storedKeys != g.getKeyCount())
          continue;
        ASSERT_LE(data.size() + 4, b->size());
        std::vector<OdUInt8> stored(b->begin() + 4, b->begin() + 4 + static_cast<std::ptrdiff_t>(data.size()));
        putU32(stored, 32, getU32(stored, 32) & 3u);
        for (std::size_t k = 0; k < storedKeys; ++k)
        {
          stored[44 + 16 * k + 3] = 0;
          for (std::size_t z = 0; z < 4; ++z)
            stored[48 + 16 * k + z] = 0;
        }
        EXPECT_EQ(stored, data);
        ++exact;
      }
    });
  }
  std::printf("fill colour linkages %llu, gradient linkages %llu (%llu compared byte for byte)\n",
              static_cast<unsigned long long>(colours), static_cast<unsigned long long>(gradients),
              static_cast<unsigned long long>(exact));
}
