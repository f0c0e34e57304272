// The state of one conversion: the registries the element conversions fill
// and the steps after the walk read, and the converter's own last step, the
// cell terminators of dimensions named by their cells.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "OdError.h"
#include "cells/DgSharedCellElements.h"
#include "dimensions/DgDimOptions.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "geometry/DgLinearElements.h"
#include "tables/DgTables.h"
#include "v7tov8/V7ToV8Converter.h"

namespace
{
using dbtest::codeOf;

// A record the registries only name: tags are found by record identity.
class NamedRecord : public I_dgRecHeader
{
public:
  // All instances answer alike here, so a lookup can tell two of them apart only by their
  // addresses.
  I_dgRecordsList* getRecordsList() override { return nullptr; }
  bool isKnownType() const override { return true; }
  void* getTypedInterface() override { return nullptr; }
  I_dgElemHeader* getElemHeader() override { return nullptr; }
  OdUInt16 getLevel() const override { return 1; }
  void setUndeleted(bool) override {}
  void setLevel(OdUInt16) override {}
  OdUInt16 getType() const override { return 37; }
  bool isDeleted() const override { return false; }
  bool reservedTest() const override { return false; }
};

// Gives each test an empty converter beside a fresh database. The converter has no record tree, so
// whatever a getter returns was put there by the test itself.
class ConverterState : public dbtest::FreshDatabase
{
protected:
  // Two elements of the database to name in the registries.
  OdDgElementId newLine()
  {
    // A plain line will do, since the registries tested here are asked only for ids. It must be
    // added to the database to have an id that is not null.
    OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
    db->addElement(line.get(), 0);
    return line->elementId();
  }
  OdDgDgnV7ToV8Converter converter;
};

TEST_F(ConverterState, AnAssociationIdMapsOnceAndIdZeroNever)
{
  const OdDgElementId a = newLine(), b = newLine();
  converter.addAssociation(7, a);
  // The second element is refused, and the next check shows that the refusal leaves the first
  // mapping in place.
  EXPECT_EQ(codeOf([&] { converter.addAssociation(7, b); }), eDuplicateKey);
  EXPECT_EQ(converter.findAssociation(7), a);
  EXPECT_TRUE(converter.findAssociation(8).isNull());
  // Id 0 is what records without an association linkage answer.
  converter.addAssociation(0, b);
  EXPECT_TRUE(converter.findAssociation(0).isNull());
  // A second use of id 0 raises no duplicate error, because the first one was never stored.
  EXPECT_EQ(codeOf([&] { converter.addAssociation(0, a); }), eOk);
}

TEST_F(ConverterState, ListsWithoutDuplicatesKeepTheFirstInsertionOrder)
{
  const OdDgElementId a = newLine(), b = newLine();
  struct Case
  {
    const char* name;
    std::function<void(const OdDgElementId&)> add;
    // Returns a reference to the converter's own list, so the same call shows the list as it
    // stands after each change.
    std::function<std::vector<OdDgElementId>&()> list;
    std::function<void()> clear;
  } cases[] = {
    {"B-rep cells", [&](const OdDgElementId& id) { converter.addBRepCell(id); },
     [&]() -> std::vector<OdDgElementId>& { return converter.bRepCells(); }, [&] { converter.clearBRepCells(); }},
    {"solids", [&](const OdDgElementId& id) { converter.addSolidOrSurface(id); },
     [&]() -> std::vector<OdDgElementId>& { return converter.solidsAndSurfaces(); },
     [&] { converter.clearSolidsAndSurfaces(); }},
  };
  for (const Case& c : cases)
  {
    // Adding b, a, b must give b, a. Since a was made before b, this order can come only from the
    // insertions, and the repeated b neither moves nor adds an entry.
    c.add(b);
    c.add(a);
    c.add(b);
    ASSERT_EQ(c.list().size(), 2u) << c.name;
    EXPECT_EQ(c.list()[0], b) << c.name;
    EXPECT_EQ(c.list()[1], a) << c.name;
    c.clear();
    EXPECT_TRUE(c.list().empty()) << c.name;
  }
}

// Each registry gets exactly one entry, so index 0 is the last valid one and index 1 equals the
// count.
TEST_F(ConverterState, IndexedGettersRefuseAnIndexAtTheCount)
{
  const OdDgElementId a = newLine(), b = newLine();
  converter.addSharedCellReference(OdString(L"DOOR"), a, 2);
  converter.addReferenceAttachment(3, a, b);
  converter.addReferenceOrder(b);
  EXPECT_EQ(converter.getSharedCellReference(0).name, OdString(L"DOOR"));
  EXPECT_EQ(converter.getSharedCellReference(0).elementId, a);
  // The index is the place of the pattern within its element, not the place of the entry in the
  // registry.
  EXPECT_EQ(converter.getSharedCellReference(0).index, 2);
  EXPECT_EQ(converter.getReferenceAttachment(0).fileNumber, 3);
  EXPECT_EQ(converter.getReferenceAttachment(0).ownerId, b);
  EXPECT_EQ(converter.getReferenceOrder(0), b);
  // Wrapped as functions so that one loop can check the error code of all three getters.
  const std::function<void()> past[] = {[&] { converter.getSharedCellReference(1); },
                                        [&] { converter.getReferenceAttachment(1); },
                                        [&] { converter.getReferenceOrder(1); }};
  for (const auto& f : past)
    EXPECT_EQ(codeOf(f), eInvalidIndex);
  converter.clearSharedCellReferences();
  converter.clearReferenceAttachments();
  EXPECT_EQ(converter.getSharedCellReferenceCount(), 0u);
  EXPECT_EQ(converter.getReferenceAttachmentCount(), 0u);
}

TEST_F(ConverterState, LineStylesAndTagsFindTheirFirstPair)
{
  converter.addLineStyle(5, 40);
  // Number 5 is paired twice; the lookup must keep answering 40, the first entry, and not 41.
  converter.addLineStyle(5, 41);
  converter.addLineStyle(6, 42);
  const struct
  {
    int number, entry;
  } styles[] = {{5, 40}, {6, 42}, {7, 0}};
  // A number without a pair, such as 7, gives 0 and no error, which is also the answer for 5 once
  // the list is cleared.
  for (const auto& s : styles)
    EXPECT_EQ(converter.findLineStyle(s.number), s.entry) << s.number;
  converter.clearLineStyles();
  EXPECT_EQ(converter.findLineStyle(5), 0);

  // Tags are found by the identity of the record they came from.
  NamedRecord first, second, other;
  const OdDgElementId a = newLine(), b = newLine();
  converter.addTag(a, &first);
  converter.addTag(b, &second);
  // The first record is paired again with another tag; the earlier pair must still win.
  converter.addTag(b, &first);
  EXPECT_EQ(converter.findTag(&first), a);
  EXPECT_EQ(converter.findTag(&second), b);
  EXPECT_TRUE(converter.findTag(&other).isNull());
}

// Entries are stored under a key, and several keys may name the same set. The test reads them both
// ways, by key with getTagSet and by set id with findTagSet.
TEST_F(ConverterState, TagSetsAreReplacedNotMergedAndFoundBySet)
{
  const OdDgElementId set = newLine(), otherSet = newLine();
  OdDgV7TagSetEntry entry;
  // An unknown key is reported by the return value and leaves the caller's entry with its null set
  // id.
  EXPECT_FALSE(converter.getTagSet(1, entry));
  EXPECT_TRUE(entry.setId.isNull());

  OdDgV7TagSetEntry made;
  made.setId = set;
  made.definitions = {{1, 0}, {2, 1}};
  converter.setTagSet(10, made);
  // Keys 10 and 11 now share one set; the next call moves key 11 to the other set.
  converter.setTagSet(11, made);
  OdDgV7TagSetEntry replaced;
  replaced.setId = otherSet;
  replaced.definitions = {{3, 5}};
  converter.setTagSet(11, replaced);
  ASSERT_TRUE(converter.getTagSet(11, entry));
  EXPECT_EQ(entry.setId, otherSet);
  // Had the entries been merged, the definitions 1 and 2 of the first entry would still be here
  // beside 3.
  EXPECT_EQ(entry.definitions, (std::map<OdInt32, OdUInt16>{{3, 5}}));

  // Every key of the set takes new definitions; the other set's stay.
  OdDgV7TagSetEntry update;
  update.setId = set;
  update.definitions = {{9, 9}};
  // Entries are matched by set id, so only key 10 changes: key 11 has named the other set since it
  // was replaced.
  converter.updateTagSets(update);
  std::map<OdInt32, OdUInt16> found;
  ASSERT_TRUE(converter.findTagSet(set, found));
  EXPECT_EQ(found, update.definitions);
  ASSERT_TRUE(converter.findTagSet(otherSet, found));
  EXPECT_EQ(found, replaced.definitions);
  converter.clearTagSets();
  EXPECT_FALSE(converter.findTagSet(set, found));
}

// Working units come in two forms: a scale that starts at 1 and can be set, and the file's own,
// which needs a design header. Setting the first does not supply the second, so asking for the
// file's units still fails after 10000 is set.
TEST(ConverterUnits, AConverterWithoutDesignHeaderHasNoWorkingUnits)
{
  OdDgDgnV7ToV8Converter converter;
  EXPECT_EQ(converter.getUorsPerMaster(), 1.0);
  converter.setUorsPerMaster(10000.0);
  EXPECT_EQ(converter.getUorsPerMaster(), 10000.0);
  EXPECT_EQ(codeOf([&] { converter.getFileUorsPerMaster(); }), eNotInitializedYet);
}

TEST(ConvertibleTypes, TheConversionKnowsItsTypesOnly)
{
  std::vector<int> known;
  // The whole range is scanned, not just the known types, so a type wrongly accepted in a gap,
  // such as 20 or 29, fails the test too.
  for (int t = 0; t < 128; ++t)
    if (odDgV7IsConvertibleType(t))
      known.push_back(t);
  std::vector<int> expected;
  for (int t = 1; t <= 19; ++t)
    expected.push_back(t);
  for (int t = 21; t <= 28; ++t)
    expected.push_back(t);
  for (int t = 33; t <= 39; ++t)
    expected.push_back(t);
  for (int t : {66, 87, 88, 90, 100, 101, 102, 103, 105})
    expected.push_back(t);
  EXPECT_EQ(known, expected);
  // Numbers outside the range of types are answered with false as well.
  EXPECT_FALSE(odDgV7IsConvertibleType(-1));
  EXPECT_FALSE(odDgV7IsConvertibleType(1000));
}

// Dimensions whose cell terminators are named: each terminator of cell
// style takes the next name, a name the table does not know still uses up
// its place.
class DimensionTerminators : public ConverterState
{
protected:
  OdDgElementId definition(const char* name)
  {
    OdDgSharedCellDefinitionPtr def = OdDgSharedCellDefinition::createObject();
    db->addElement(def.get(), 0);
    def->setName(OdString(name));
    db->getSharedCellDefinitionTable(kDgOpenForWrite)->add(def.get());
    return def->elementId();
  }
  // Makes a dimension in the active model whose terminator styles are packed into flags, three
  // bits each: terminator t has its style at bit 3 * t. For example 2 | (1 << 3) | (2 << 6) = 138
  // gives terminators 0 and 2 style 2 and terminator 1 style 1.
  OdSmartPtr<OdDgDimension> dimension(OdUInt16 flags)
  {
    OdSmartPtr<OdDgDimension> dim = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
    // The option goes into the record the dimension is given.
    EDimension record = dim->dimensionRecord();
    OdDgDimOptionPtr o = OdDgDimOption::createObject(OdDgDimOption::kTerminators);
    OdDgDimOptionTerminators::cast(o.get())->setFlags(flags);
    EXPECT_EQ(record.setOption(o.get()), eOk);
    // The option was set on a local record, so the record has to be handed back for the dimension
    // to have it.
    EXPECT_EQ(dim->setDimensionRecord(record), eOk);
    OdDgModelPtr model = OdDgModel::cast(db->openForWrite(db->getActiveModelId()));
    model->addElement(dim.get());
    return dim;
  }
  // Reads the cell handle the resolving step wrote for terminator t, where 0 means none. If the
  // option is missing, the result has all bits set, which matches none of the expected values, so
  // the test fails without following a null pointer.
  static OdUInt64 cellOf(const OdDgDimension* dim, int t)
  {
    OdSmartPtr<OdDgDimOption> option = dim->getOption(OdDgDimOption::kTerminators);
    const OdDgDimOptionTerminators* terminators = OdDgDimOptionTerminators::cast(option.get()).get();
    EXPECT_NE(terminators, nullptr);
    return terminators ? terminators->getCellHandle(t) : ~OdUInt64(0);
  }
};

TEST_F(DimensionTerminators, CellTerminatorsTakeTheNamesInOrder)
{
  const OdDgElementId arrow = definition("ARROW"), dot = definition("DOT");
  // First and third terminators are cells (style 2), the second a symbol.
  OdSmartPtr<OdDgDimension> dim = dimension(2 | (1 << 3) | (2 << 6));
  // First a name that no definition has, then ARROW for the third.
  OdSmartPtr<OdDgDimension> missing = dimension(2 | (2 << 9));
  // The symbol terminator takes no name, so ARROW goes to terminator 0 and DOT to terminator 2.
  converter.addDimensionTerminators(OdDgElementPtr(dim.get()), {OdString(L"ARROW"), OdString(L"DOT")});
  converter.addDimensionTerminators(OdDgElementPtr(missing.get()), {OdString(L"NONE"), OdString(L"ARROW")});
  EXPECT_EQ(converter.getDimensionTerminatorsCount(), 2u);
  converter.resolveDimensionTerminators();
  // A step that ran to its end leaves no entries behind.
  EXPECT_EQ(converter.getDimensionTerminatorsCount(), 0u);
  EXPECT_EQ(cellOf(dim.get(), 0), arrow.getHandle());
  EXPECT_EQ(cellOf(dim.get(), 1), 0u);
  EXPECT_EQ(cellOf(dim.get(), 2), dot.getHandle());
  EXPECT_EQ(cellOf(missing.get(), 0), 0u);
  // NONE was used up by terminator 0, so ARROW reaches terminator 3. Had the unknown name been
  // skipped, terminator 0 would hold the arrow instead.
  EXPECT_EQ(cellOf(missing.get(), 3), arrow.getHandle());
}

TEST_F(DimensionTerminators, MoreCellsThanNamesOrNoDimensionStopTheStep)
{
  definition("ARROW");
  // Style values 4 to 7 read as no terminator.
  OdSmartPtr<OdDgDimension> ignored = dimension(5 | (6 << 3));
  // Neither terminator is of cell style, so the empty list of names is enough and this entry
  // causes no error.
  converter.addDimensionTerminators(OdDgElementPtr(ignored.get()), {});
  OdSmartPtr<OdDgDimension> dim = dimension(2 | (2 << 3));
  converter.addDimensionTerminators(OdDgElementPtr(dim.get()), {OdString(L"ARROW")});
  // Two cell terminators share one name: the first takes ARROW, the second asks for a name at
  // index 1, past the end of the list.
  EXPECT_EQ(codeOf([&] { converter.resolveDimensionTerminators(); }), eInvalidIndex);
  // The entries stay for whoever looks.
  EXPECT_EQ(converter.getDimensionTerminatorsCount(), 2u);

  // A converter of its own, because the first one still holds the entry that stops its step.
  OdDgDgnV7ToV8Converter other;
  OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
  other.addDimensionTerminators(OdDgElementPtr(line.get()), {});
  // Any element can be recorded; its class is checked only when the step runs, even where there
  // are no names to give out.
  EXPECT_EQ(codeOf([&] { other.resolveDimensionTerminators(); }), eNotThatKindOfClass);
}
} // namespace
