// Loading a variables list from what its element stores: the sample
// drawings' local variables, expressions and variation sets, what damaged
// or odd entries give, and the texts the loading parses.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "../dgn_testkit/DefaultModelFixture.h"
#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "VariablesTestSupport.h"
#include "texttables/DgTablePrototype.h"
#include "variables/DgParameterStorage.h"
#include "variables/DgVariableUnits.h"
#include "variables/DgVariationSets.h"
#include "OdAnsiString.h"

using namespace OdDgParameterStorage;

using dgntest::narrow;

namespace
{
// Only bare file names work here, because the sample directory is fixed below the root that the
// build supplies as VT_TESTDATA.
std::string pathOf(const char* file) { return std::string(VT_TESTDATA) + "/dgn/v8/mspython/" + file; }

// Tests call this first and skip when it gives false, so a checkout without the sample drawings
// does not count as a failure. It stops at the first file that cannot be opened; an empty list
// gives true.
bool have(std::initializer_list<const char*> files)
{
  for (const char* file : files)
  {
    FILE* f = fopen(pathOf(file).c_str(), "rb");
    if (!f)
      return false;
    fclose(f);
  }
  return true;
}

// Entries whose cast fails stay in the result as null pointers. The size therefore counts whatever
// the iterator visits, and callers test isNull before using an entry.
std::vector<OdDgVariablePtr> locals(const OdDgVariablesList& list)
{
  std::vector<OdDgVariablePtr> out;
  for (OdDgElementIteratorPtr it = list.createLocalVariablesIterator(); !it->done(); it->step())
    out.push_back(OdDgVariable::cast(it->item().openObject().get()));
  return out;
}

// Keeps the iterator's order, which the tests rely on when they address a set by its index. As in
// locals, a failed cast leaves a null entry.
std::vector<OdDgVariableValuesSetPtr> sets(const OdDgVariablesList& list)
{
  std::vector<OdDgVariableValuesSetPtr> out;
  for (OdDgElementIteratorPtr it = list.createVariationSetsIterator(); !it->done(); it->step())
    out.push_back(OdDgVariableValuesSet::cast(it->item().openObject().get()));
  return out;
}

// The local variable of a display label.
OdDgVariablePtr byLabel(const OdDgVariablesList& list, const char* label)
{
  // Labels are compared after narrowing to std::string. The first match in iterator order wins,
  // and a null pointer tells the caller that no variable has the label.
  for (const OdDgVariablePtr& v : locals(list))
    if (!v.isNull() && narrow(v->getDisplayLabel()) == label)
      return v;
  return OdDgVariablePtr();
}

// Expected distances are written in metres, while a loaded value is in the list's model units.
// Running the expected number through the units conversion lets tests compare doubles exactly. For
// a list with a numerator of 1000 and a denominator of 1, 0.5 becomes 500.
double stored(const OdDgVariablesList& list, double metres)
{
  return OdDgVariableUnits::convertStoredValueToModelUnits(
           OdDgVariableValueVariant(OdDgVariableType::kDistance, metres), list.getUnitsInfo())
    .getRealValue();
}

// Tests in this fixture either inspect the lists that read gives, or take the storage of one such
// list, change it and load it again through loadCopy. Both work on the db member, so read has to
// come first.
class ParameterLoadFiles : public DgnV8FilesFixture
{
protected:
  // The variables lists of one sample drawing, in stub order.
  std::vector<OdDgVariablesListPtr> read(const char* file)
  {
    // Each call replaces db, so the database stays alive while a test uses the lists and ids it
    // got. Warnings are cleared before reading, so whatever services holds afterwards comes from
    // this file.
    db = services->createDatabase();
    services->clearWarnings();
    db->readFile(OdString(pathOf(file).c_str()));
    std::vector<OdDgVariablesListPtr> lists;
    // The walk covers the elements of every kind. The cast gives null for an element that is not a
    // variables list, and those are passed over.
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgVariablesListPtr list = OdDgVariablesList::cast(OdDgElementId(&stub).openObject().get());
      if (!list.isNull())
        lists.push_back(list);
    });
    return lists;
  }

  // A list outside the model loading `storage` as the file's list would.
  OdDgVariablesListPtr loadCopy(const OdDgVariablesList& from, const Storage& storage,
                                const std::function<void(OdDgElement&)>& tamper = nullptr)
  {
    // The order matters: the storage must be on the element before tamper can damage its
    // X-attributes, and both must be done before loadStoredParameters reads them. The list has no
    // model to take units from, so the source list's units are handed over before the load
    // converts any distances.
    OdDgVariablesListPtr fresh = OdDgVariablesList::createObject();
    fresh->setDatabase(db);
    writeStorage(*fresh, storage);
    if (tamper)
      tamper(*fresh);
    EXPECT_EQ(fresh->setUnitsInfo(from.getUnitsInfo()), eOk);
    // Cleared as late as possible, so that a test counting warnings sees those of the load itself
    // and not those of writing or tampering.
    services->clearWarnings();
    fresh->loadStoredParameters();
    return fresh;
  }

  OdDgDatabasePtr db;
};
} // namespace

TEST_F(ParameterLoadFiles, TheCountSampleGivesItsVariablesAndSets)
{
  if (!have({"CellsCountSample.dgn"}))
    GTEST_SKIP() << "no CellsCountSample.dgn";
  const std::vector<OdDgVariablesListPtr> lists = read("CellsCountSample.dgn");
  ASSERT_EQ(lists.size(), 2u);
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty list of warnings.
  EXPECT_TRUE(services->warnings().empty()) << narrow(services->warnings().front());

  // Entry i describes lists[i], and positions inside it follow iterator order. That order is not
  // the sort order: in the second list "Std Open" comes first although its sort order is 1, and
  // "Std Closed" follows with 0.
  const struct Figures
  {
    std::vector<std::string> labels;
    std::vector<std::string> setNames;
    std::vector<OdInt32> sortOrders;
  } figures[] = {
    {{"Railing_R", "Post_H", "Railing_L", "Post_H_Dist", "Post_V_Dist", "Array_C"},
     {"High Railing", "Standard Height", "Low Railing"},
     {0, 1, 2}},
    {{"Door_W", "Door_H", "Door_D", "Emboss_H", "Emboss_W", "Emboss_D", "Emboss_Bottom_Gap", "Emboss_Side_Gap",
      "Cut_H", "Cut_W", "Cut_D", "Doors_Gap", "Panel_H", "Panel_Base_H", "Panel_D", "Right_Panel_W", "Left_Panel_W",
      "Door_Control", "Panels_Distance", "Doors_Alignement", "Panel_Frame_Top_Bottom", "Panel_Frame_Sides"},
     {"Std Open", "Std Closed", "Narrow Closed", "Narrow Open"},
     {1, 0, 2, 3}},
  };
  for (std::size_t i = 0; i < 2; ++i)
  {
    SCOPED_TRACE(i);
    const OdDgVariablesList& list = *lists[i];
    EXPECT_TRUE(list.parametersLoaded());
    // Filling a list from its own storage must not look like an edit, or reading a drawing would
    // mark its lists as changed.
    EXPECT_FALSE(list.getModifiedFlag());
    EXPECT_TRUE(list.getItemTypeLibraryId().isNull());
    EXPECT_TRUE(list.itemTypeBasedVariableIds().empty());
    const std::vector<OdDgVariablePtr> vars = locals(list);
    ASSERT_EQ(vars.size(), figures[i].labels.size());
    for (std::size_t k = 0; k < vars.size(); ++k)
    {
      ASSERT_FALSE(vars[k].isNull());
      EXPECT_EQ(narrow(vars[k]->getDisplayLabel()), figures[i].labels[k]);
      // With a start position of 0, rfind can match only at the very beginning, so this is a
      // prefix test.
      EXPECT_EQ(narrow(vars[k]->getName()).rfind("_LOCAL_", 0), 0u) << narrow(vars[k]->getName());
      // Array_C is the one integer among the labels of both lists; the others are expected to be
      // distances.
      const bool integer = figures[i].labels[k] == "Array_C";
      EXPECT_EQ(vars[k]->getType(), integer ? OdDgVariableType::kInteger : OdDgVariableType::kDistance);
      EXPECT_EQ(vars[k]->getValue().getType(), vars[k]->getType());
    }
    const std::vector<OdDgVariableValuesSetPtr> s = sets(list);
    ASSERT_EQ(s.size(), figures[i].setNames.size());
    for (std::size_t k = 0; k < s.size(); ++k)
    {
      ASSERT_FALSE(s[k].isNull());
      EXPECT_EQ(narrow(s[k]->getName()), figures[i].setNames[k]);
      EXPECT_EQ(s[k]->getSortOrder(), figures[i].sortOrders[k]);
      // A set is expected to hold a value for each local variable of its list, not only for those
      // that differ from the current ones.
      EXPECT_EQ(s[k]->getVariableCount(), vars.size());
    }
  }

  // The small list's values, current and per set, as stored.
  const OdDgVariablesList& small = *lists[0];
  // Distances are in metres. The bySet columns follow the set order checked above: High Railing,
  // Standard Height, Low Railing. Post_H is thus 2, 1.2 and 0.8 in turn. The current values equal
  // the first column in each row.
  const struct
  {
    const char* label;
    double current;
    double bySet[3];
  } values[] = {
    {"Post_H", 2, {2, 1.2, 0.80000000000000004}},
    {"Post_V_Dist", 0.5, {0.5, 0.59999999999999998, 0.40000000000000002}},
    {"Railing_L", 2, {2, 2, 2}},
    {"Post_H_Dist", 1, {1, 1, 1}},
  };
  const std::vector<OdDgVariableValuesSetPtr> smallSets = sets(small);
  for (const auto& v : values)
  {
    SCOPED_TRACE(v.label);
    const OdDgVariablePtr var = byLabel(small, v.label);
    ASSERT_FALSE(var.isNull());
    // Compared exactly rather than nearly: the stored text must parse to the very double written
    // here, and both sides then take the same conversion.
    EXPECT_EQ(var->getValue().getRealValue(), stored(small, v.current));
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_EQ(smallSets[k]->getValueById(var->elementId()).getRealValue(), stored(small, v.bySet[k])) << k;
  }
  const OdDgVariablePtr count = byLabel(small, "Array_C");
  ASSERT_FALSE(count.isNull());
  // Integers bypass the units conversion, so the count is compared as it stands.
  EXPECT_EQ(count->getValue().getIntegerValue(), 4);
  const OdInt32 countBySet[] = {4, 2, 2};
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_EQ(smallSets[k]->getValueById(count->elementId()).getIntegerValue(), countBySet[k]) << k;
}

TEST_F(ParameterLoadFiles, EveryWayOfReadingLoadsTheSame)
{
  if (!have({"CellsCountSample.dgn"}))
    GTEST_SKIP() << "no CellsCountSample.dgn";
  // The mode goes to setMultithreadingMode and the flag to readFile. The rows differ in nothing
  // else, so a differing result points at the way of reading.
  const struct
  {
    const char* what;
    int mode;
    bool partial;
  } ways[] = {{"serial", 0, false}, {"on the thread pool", 1, false}, {"partial", 0, true}};
  for (const auto& w : ways)
  {
    SCOPED_TRACE(w.what);
    db = services->createDatabase();
    services->clearWarnings();
    db->setMultithreadingMode(w.mode);
    db->readFile(OdString(pathOf("CellsCountSample.dgn").c_str()), w.partial);
    // Collects pairs of variable count and set count in stub order. Comparing the whole vector
    // also catches a list that is missing, extra or out of order.
    std::vector<std::pair<std::size_t, std::size_t>> counts;
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgVariablesListPtr list = OdDgVariablesList::cast(OdDgElementId(&stub).openObject().get());
      // Leaves the callback for this stub only; the walk goes on with the next one.
      if (list.isNull())
        return;
      EXPECT_TRUE(list->parametersLoaded());
      EXPECT_FALSE(list->getModifiedFlag());
      counts.emplace_back(locals(*list).size(), sets(*list).size());
    });
    const std::vector<std::pair<std::size_t, std::size_t>> expected = {{6, 3}, {22, 4}};
    EXPECT_EQ(counts, expected);
    EXPECT_TRUE(services->warnings().empty());
  }
}

TEST_F(ParameterLoadFiles, ExpressionsReferToTheLoadedVariablesAndRecomputeToTheStoredValues)
{
  if (!have({"CellsCountSample.dgn"}))
    GTEST_SKIP() << "no CellsCountSample.dgn";
  const std::vector<OdDgVariablesListPtr> lists = read("CellsCountSample.dgn");
  ASSERT_EQ(lists.size(), 2u);
  // The text holds internal names while uses holds display labels, so a row also pins which label
  // belongs to which name. Post_H_Dist is Railing_L / 2, and with Railing_L at 2 metres that gives
  // the 1.0 in the last column.
  const struct
  {
    std::size_t list;
    const char* label;
    const char* text;
    std::vector<const char*> uses;
    double metres;
  } cases[] = {
    {0, "Post_H_Dist", "_LOCAL_Variable_2 / 2", {"Railing_L"}, 1.0},
    {1, "Panel_H", "_LOCAL_Variable_1 - _LOCAL_Variable__x002D__6", {"Door_H", "Panel_Base_H"}, 2.2399999999999998},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.label);
    OdDgVariablesList& list = *lists[c.list];
    const OdDgVariablePtr v = byLabel(list, c.label);
    ASSERT_FALSE(v.isNull());
    ASSERT_TRUE(v->hasExpression());
    EXPECT_EQ(narrow(v->getExpression()->toString()), c.text);
    // Resolved: nothing is left by name, and the ids are the variables'.
    EXPECT_FALSE(OdDgVariablesList::containsVariableName(v->getExpression()->getRootItem().get()));
    // The ids come from looking up the labels. Filtering them by the collected values and
    // comparing with the full list shows that none of the used variables lacks a value, and a
    // failure prints the ones that remain.
    std::vector<OdDgElementId> expected;
    for (const char* label : c.uses)
      expected.push_back(byLabel(list, label)->elementId());
    OdDgVariableValuesMap values;
    list.collectVariableValues(values);
    std::vector<OdDgElementId> found;
    for (const OdDgElementId& id : expected)
      if (values.count(id))
        found.push_back(id);
    EXPECT_EQ(found, expected);

    // Read before recomputing, because v refers to the variable that recomputeAllVariables
    // updates; the later read then gives the new value.
    const double before = v->getValue().getRealValue();
    EXPECT_EQ(before, stored(list, c.metres));
    list.recomputeAllVariables();
    // The recomputed value comes from arithmetic on converted operands and may differ from the
    // stored one in the last bits, hence a comparison with a small tolerance instead of an exact
    // one.
    EXPECT_DOUBLE_EQ(v->getValue().getRealValue(), before);
  }
  // The integer computed from two distances.
  const OdDgVariablePtr count = byLabel(*lists[0], "Array_C");
  // The first case above has already recomputed this list, so the 4 checked below is the result
  // after recomputing and not merely the loaded number.
  ASSERT_TRUE(count->hasExpression());
  EXPECT_EQ(narrow(count->getExpression()->toString()), "int(_LOCAL_Variable_1 / _LOCAL_Variable_6)");
  EXPECT_EQ(count->getValue().getIntegerValue(), 4);
}

TEST_F(ParameterLoadFiles, CellLibrariesGiveTheirDimension)
{
  // Counts the files that are present. One missing library is passed over and the others are still
  // tested; the test is skipped only when none is there.
  int seen = 0;
  for (const char* file : {"Barrier.cel", "exampleCells.cel", "ParametricCellOnCurveSample.dgn"})
  {
    if (!have({file}))
      continue;
    SCOPED_TRACE(file);
    ++seen;
    const std::vector<OdDgVariablesListPtr> lists = read(file);
    ASSERT_FALSE(lists.empty());
    EXPECT_TRUE(services->warnings().empty());
    // A file may hold several lists, and those without _LOCAL_Dim are passed over. At least one
    // list per file must have it.
    bool found = false;
    for (const OdDgVariablesListPtr& list : lists)
    {
      EXPECT_FALSE(list->getModifiedFlag());
      const OdDgElementId id = list->getLocalVariable(OdString("_LOCAL_Dim"));
      if (id.isNull())
        continue;
      found = true;
      const OdDgVariablePtr v = OdDgVariable::cast(id.openObject().get());
      ASSERT_FALSE(v.isNull());
      EXPECT_EQ(narrow(v->getDisplayLabel()), "Blength");
      EXPECT_EQ(v->getType(), OdDgVariableType::kDistance);
    }
    EXPECT_TRUE(found);
  }
  if (seen == 0)
    GTEST_SKIP() << "no sample cell libraries";
}

TEST_F(ParameterLoadFiles, EscapedNamesLoadAsStored)
{
  if (!have({"CellsCountSample.dgn"}))
    GTEST_SKIP() << "no CellsCountSample.dgn";
  const std::vector<OdDgVariablesListPtr> lists = read("CellsCountSample.dgn");
  ASSERT_EQ(lists.size(), 2u);
  // Names keep the escaped form in which they are stored, and a lookup has to use that form. The
  // escape carries a character's hexadecimal code: 002D is a hyphen and 0020 a space, so
  // Variable__x002D__1 stands for Variable-1.
  const struct
  {
    const char* name;
    const char* label;
  } cases[] = {
    {"_LOCAL_Variable__x002D__1", "Cut_H"},
    {"_LOCAL_Right_Panel_W__x0020____x002D____x0020__Copy__x002D__1", "Right_Panel_W"},
  };
  for (const auto& c : cases)
  {
    const OdDgElementId id = lists[1]->getLocalVariable(OdString(c.name));
    ASSERT_FALSE(id.isNull()) << c.name;
    EXPECT_EQ(narrow(OdDgVariable::cast(id.openObject().get())->getDisplayLabel()), c.label);
  }
}

TEST_F(ParameterLoadFiles, AListLoadsOnce)
{
  if (!have({"CellsCountSample.dgn"}))
    GTEST_SKIP() << "no CellsCountSample.dgn";
  const std::vector<OdDgVariablesListPtr> lists = read("CellsCountSample.dgn");
  ASSERT_EQ(lists.size(), 2u);
  OdDgVariablesList& list = *lists[0];
  // Kept as a value of its own because setLevelFromModel takes the address of the id.
  const OdDgElementId modelId = list.ownerId();
  // Joining the model again, and the load pass's step again.
  list.setLevelFromModel(true, false, &modelId);
  list.afterLoad();
  // A repeated load could show as 12 variables instead of 6. It could also keep the count and
  // leave only warnings about names already taken, which is why the flag and the warnings are
  // checked as well.
  EXPECT_EQ(locals(list).size(), 6u);
  EXPECT_EQ(list.localVariableIds().size(), 6u);
  EXPECT_EQ(sets(list).size(), 3u);
  EXPECT_FALSE(list.getModifiedFlag());
  EXPECT_TRUE(services->warnings().empty());
}

TEST_F(ParameterLoadFiles, DamagedAndOddEntriesAreSkipped)
{
  if (!have({"CellsCountSample.dgn"}))
    GTEST_SKIP() << "no CellsCountSample.dgn";
  const std::vector<OdDgVariablesListPtr> lists = read("CellsCountSample.dgn");
  ASSERT_EQ(lists.size(), 2u);
  const OdDgVariablesList& source = *lists[0];
  // Parsed once and then left unchanged. The cases work on copies, so the pointer into its blocks
  // taken below stays valid for the whole test.
  Storage original;
  readStorage(source, original);
  // The current block's descriptions: the keys its container names.
  const ValueBlock* active = nullptr;
  for (const ValueBlock& b : original.blocks)
    if (b.kind == ValueBlock::kActive)
      active = &b;
  ASSERT_NE(active, nullptr);
  ASSERT_EQ(active->valueKeys.size(), 6u);
  // Looks the key up in the storage passed in, because the cases edit a copy and must not reach
  // into the original. A reference has to be returned even when the key is missing, so the first
  // description stands in after the failure is recorded.
  auto descriptionOf = [&](Storage& s, OdUInt32 key) -> Description& {
    for (Description& d : s.descriptions)
      if (d.key == key)
        return d;
    ADD_FAILURE() << key;
    return s.descriptions.front();
  };
  const OdUInt32 firstKey = active->valueKeys[0];
  const OdUInt32 secondKey = active->valueKeys[1];

  // Cuts the X-attribute of the handler and id short, inside its item.
  auto cut = [](OdDgElement& e, OdUInt32 handler, OdUInt32 id) {
    // Works on a copy of the handler's entries, shortens the one with the wanted id and then
    // replaces the handler's whole set, so the other entries go back as they were.
    std::vector<OdDgXAttributeEntry> entries = e.getXAttributes(handler);
    bool found = false;
    for (OdDgXAttributeEntry& x : entries)
      if (x.xAttributeId == id)
      {
        // An item of 100 bytes keeps 40. One of 30 bytes is halved to 15, since a cut at 40 would
        // leave it whole.
        x.data.resize(x.data.size() > 40 ? 40 : x.data.size() / 2);
        found = true;
      }
    // Without this check a wrong id would leave the storage intact, and the case would test
    // nothing.
    EXPECT_TRUE(found) << id;
    e.replaceXAttributes({handler}, entries);
  };
  // The last parameter set block is the one that gets damaged. Which set it is does not matter, as
  // the case counts only how many remain.
  OdUInt32 setBlockKey = 0;
  for (const ValueBlock& b : original.blocks)
    if (b.kind == ValueBlock::kParameterSet)
      setBlockKey = b.key;
  // There are two ways to spoil a list: change edits the parsed storage before it is written, and
  // tamper cuts bytes in the X-attributes after writing. A null function leaves that stage alone.
  // With no value blocks nothing names the descriptions' keys, so no variable loads, and this is
  // no cause for a warning.
  const struct
  {
    const char* what;
    std::function<void(Storage&)> change;
    std::function<void(OdDgElement&)> tamper;
    std::size_t locals, sets;
    bool warns;
  } cases[] = {
    {"as stored", nullptr, nullptr, 6, 3, false},
    {"an empty name", [&](Storage& s) { descriptionOf(s, firstKey).name = OdString(); }, nullptr, 5, 3, true},
    {"a name twice", [&](Storage& s) { descriptionOf(s, secondKey).name = descriptionOf(s, firstKey).name; },
     nullptr, 5, 3, true},
    {"a description that does not read", nullptr,
     [&](OdDgElement& e) { cut(e, kDescriptionHandlerId, firstKey); }, 5, 3, true},
    {"a set block that does not read", nullptr,
     [&](OdDgElement& e) { cut(e, kValueBlockHandlerId, setBlockKey); }, 6, 2, true},
    {"no value blocks", [](Storage& s) { s.blocks.clear(); }, nullptr, 0, 0, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // A fresh copy per case, so that one case's damage does not reach the next.
    Storage s = original;
    if (c.change)
      c.change(s);
    OdDgVariablesListPtr fresh;
    // The pointer is declared outside because the macro runs its statement in a scope of its own.
    // Damaged entries must cost a warning and the entry, not the load.
    ASSERT_NO_THROW(fresh = loadCopy(source, s, c.tamper));
    EXPECT_EQ(locals(*fresh).size(), c.locals);
    EXPECT_EQ(sets(*fresh).size(), c.sets);
    EXPECT_EQ(!services->warnings().empty(), c.warns);
  }
}

TEST_F(ParameterLoadFiles, TheLaterDescriptionOfAKeyWinsAndUnknownTypesKeepTheirTexts)
{
  if (!have({"CellsCountSample.dgn"}))
    GTEST_SKIP() << "no CellsCountSample.dgn";
  const std::vector<OdDgVariablesListPtr> lists = read("CellsCountSample.dgn");
  ASSERT_EQ(lists.size(), 2u);
  const OdDgVariablesList& source = *lists[0];
  Storage s;
  readStorage(source, s);
  const ValueBlock* active = nullptr;
  for (const ValueBlock& b : s.blocks)
    if (b.kind == ValueBlock::kActive)
      active = &b;
  ASSERT_NE(active, nullptr);
  const OdUInt32 key = active->valueKeys[0];
  Description later;
  // There is no break, so the last description with the key is the one copied.
  for (const Description& d : s.descriptions)
    if (d.key == key)
      later = d;
  // The copied smart pointer still refers to the original entry's object. It is cleared so that
  // the new description stands on the fields set below.
  later.stored = OdDgSchemaDescriptionXAttributePtr();
  later.label = OdString(L"Later");
  later.typeName = OdString(L"Length");
  later.valueText = OdString(L"12 feet");
  // Appending puts it after the original with the same key, and this position is what makes it the
  // later one.
  s.descriptions.push_back(later);

  const OdDgVariablesListPtr fresh = loadCopy(source, s);
  const OdDgVariablePtr v = byLabel(*fresh, "Later");
  ASSERT_FALSE(v.isNull());
  // "Length" is not a type name the load knows, so the variable gets no type. Its two texts are
  // kept, so that what the drawing said is not lost.
  EXPECT_EQ(v->getType(), OdDgVariableType::kNone);
  EXPECT_EQ(narrow(v->getTypeName()), "Length");
  EXPECT_EQ(narrow(v->getValueText()), "12 feet");
  // The later description replaces the earlier one: six variables, not seven.
  EXPECT_EQ(locals(*fresh).size(), 6u);
}

TEST_F(ParameterLoadFiles, StoredValueTextsAreReadByType)
{
  if (!have({"CellsCountSample.dgn"}))
    GTEST_SKIP() << "no CellsCountSample.dgn";
  const std::vector<OdDgVariablesListPtr> lists = read("CellsCountSample.dgn");
  ASSERT_EQ(lists.size(), 2u);
  const OdDgVariablesList& source = *lists[0];
  // The small list's model works in millimetres.
  ASSERT_EQ(source.getUnitsInfo().numerator, 1000.0);
  // The expected numbers below are written for 1000 units to the metre, so the test stops here if
  // the sample's units are different.
  ASSERT_EQ(source.getUnitsInfo().denominator, 1.0);
  Storage original;
  readStorage(source, original);
  OdUInt32 key = 0;
  for (const ValueBlock& b : original.blocks)
    if (b.kind == ValueBlock::kActive)
      key = b.valueKeys[0];
  // Distances scale by 1000 and areas by its square, so 2 becomes 2.0e6; angles and scalars are
  // not scaled. A number is read up to the first character that does not fit, so "1.5e0 m" is 1.5.
  // Text without a number or beyond the range gives 0, as 99999999999 does for a 32-bit integer.
  // 7.9 loses its fraction.
  const struct
  {
    const wchar_t* typeName;
    const wchar_t* text;
    OdInt32 type;
    double inList; // the list's units: millimetres, square millimetres
    OdInt32 integer;
    bool boolean;
  } cases[] = {
    {L"Distance", L"1.5", OdDgVariableType::kDistance, 1500.0, 0, false},
    {L"Distance", L"1.5e0 m", OdDgVariableType::kDistance, 1500.0, 0, false},
    {L"Distance", L"abc", OdDgVariableType::kDistance, 0.0, 0, false},
    {L"Distance", L"1e999", OdDgVariableType::kDistance, 0.0, 0, false},
    {L"Angle", L"90", OdDgVariableType::kAngle, 90.0, 0, false},
    {L"Area", L"2", OdDgVariableType::kArea, 2.0e6, 0, false},
    {L"BindableScalar", L"-0.25", OdDgVariableType::kScalar, -0.25, 0, false},
    {L"BindableInteger", L"12", OdDgVariableType::kInteger, 0.0, 12, false},
    {L"BindableInteger", L"7.9", OdDgVariableType::kInteger, 0.0, 7, false},
    {L"BindableInteger", L"99999999999", OdDgVariableType::kInteger, 0.0, 0, false},
    {L"BindableBoolean", L"TRUE", OdDgVariableType::kBoolean, 0.0, 0, true},
    {L"BindableBoolean", L"1", OdDgVariableType::kBoolean, 0.0, 0, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(narrow(OdString(c.typeName)) + " " + narrow(OdString(c.text)));
    Storage s = original;
    // The variable is looked up by its name afterwards, because the label and the key are not what
    // getLocalVariable takes.
    OdString name;
    for (Description& d : s.descriptions)
      if (d.key == key)
      {
        d.typeName = OdString(c.typeName);
        d.valueText = OdString(c.text);
        name = d.name;
      }
    const OdDgVariablesListPtr fresh = loadCopy(source, s);
    const OdDgVariablePtr v = OdDgVariable::cast(fresh->getLocalVariable(name).openObject().get());
    ASSERT_FALSE(v.isNull());
    EXPECT_EQ(v->getType(), c.type);
    const OdDgVariableValueVariant value = v->getValue();
    // An assertion, not an expectation: the getters below are chosen by type and make sense only
    // if the value has that type.
    ASSERT_EQ(value.getType(), c.type);
    if (c.type == OdDgVariableType::kInteger)
      EXPECT_EQ(value.getIntegerValue(), c.integer);
    else if (c.type == OdDgVariableType::kBoolean)
      EXPECT_EQ(value.getBooleanValue(), c.boolean);
    else
      EXPECT_DOUBLE_EQ(value.getRealValue(), c.inList);
  }
}

// ---------------------------------------------------------------------------
// The texts of the load, without files

TEST(ParameterLoadTexts, BooleanTexts)
{
  // The whole text must be "true" in any mix of cases. A leading space, an extra letter, "1" or
  // "yes" gives false without any error.
  const struct
  {
    const wchar_t* text;
    bool value;
  } cases[] = {{L"true", true},  {L"TRUE", true}, {L"True", true},   {L"tRuE", true},  {L"1", false},
               {L"false", false}, {L"", false},    {L"truex", false}, {L" true", false}, {L"yes", false}};
  for (const auto& c : cases)
    EXPECT_EQ(OdDgVariablesList::parseBooleanText(OdString(c.text)), c.value) << narrow(OdString(c.text));
}

namespace
{
// The tests depend on these names: the schema name is also passed to addItemTypeLibrary, Tank is
// the item type, and the four properties become the bound variables. A renamed property must be
// renamed in tankValues too.
const wchar_t kTankLibrary[] =
  L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
  L"<ECSchema schemaName=\"DgnCustomItemTypes_Vessels\" nameSpacePrefix=\"vessel\" version=\"01.00\">"
  L"<ECClass typeName=\"Tank\" isDomainClass=\"true\">"
  L"<ECProperty propertyName=\"Width\" typeName=\"double\"/>"
  L"<ECProperty propertyName=\"Height\" typeName=\"double\"/>"
  L"<ECProperty propertyName=\"Depth\" typeName=\"double\"/>"
  L"<ECProperty propertyName=\"Full\" typeName=\"boolean\"/>"
  L"</ECClass>"
  L"</ECSchema>";

// Gives each test a list bound to the Tank item type, so it has bound variables for Width, Height,
// Depth and Full without any stored parameters.
class ParameterLoadBound : public dgntest::DefaultModelFixture
{
protected:
  ParameterLoadBound() : dgntest::DefaultModelFixture("parameter_load") {}
  void SetUp() override
  {
    // The base must run first, since it provides the db and model used below. The list joins the
    // model before the item type is set, and the library must exist before its id can be passed
    // on.
    dgntest::DefaultModelFixture::SetUp();
    list = OdDgVariablesList::createObject();
    ASSERT_FALSE(model->addElement(list.get()).isNull());
    library = dgntest::addItemTypeLibrary(db, L"DgnCustomItemTypes_Vessels", kTankLibrary);
    list->setItemType(library, OdString("Tank"));
  }
  // Searches the bound variables only, so it still finds the bound Width when a local variable has
  // the same name.
  OdDgItemTypeBasedVariablePtr bound(const char* name)
  {
    return OdDgItemTypeBasedVariable::cast(list->getItemTypeBasedVariable(OdString(name)).openObject().get());
  }
  OdDgVariablesListPtr list;
  OdDgElementId library;
};
} // namespace

TEST_F(ParameterLoadBound, AListWithContentOfItsOwnKeepsIt)
{
  // The list of the fixture joined its model: loaded, nothing stored.
  EXPECT_TRUE(list->parametersLoaded());
  // Neither list joins a model. The database is set and afterLoad called by hand, so the state can
  // be checked both before and after the load step.
  OdDgVariablesListPtr empty = OdDgVariablesList::createObject();
  OdDgVariablesListPtr made = OdDgVariablesList::createObject();
  OdDgVariablePtr v = OdDgVariable::createObject();
  ASSERT_TRUE(v->setName(OdString("Made")));
  made->addLocalVariable(v.get());
  // The braces copy the smart pointers and not the lists, so the checks after the loop see the
  // objects that were loaded.
  for (const OdDgVariablesListPtr& l : {empty, made})
  {
    EXPECT_FALSE(l->parametersLoaded());
    EXPECT_TRUE(l->getModifiedFlag());
    l->setDatabase(db);
    l->afterLoad();
    EXPECT_TRUE(l->parametersLoaded());
  }
  // Nothing stored and nothing made: nothing to save.
  EXPECT_FALSE(empty->getModifiedFlag());
  // What was made before is neither lost nor taken as saved.
  EXPECT_TRUE(made->getModifiedFlag());
  EXPECT_EQ(made->localVariableIds().size(), 1u);
  EXPECT_FALSE(made->getLocalVariable(OdString("Made")).isNull());
}

TEST_F(ParameterLoadBound, DomainMetadataFlagsTheBoundVariables)
{
  // The text is a run of code:name: pairs. Code 1 sets the definition scope to 1, code 2 hides the
  // variable, and code 3 does both. "1:Width:3:Height:" therefore gives Width scope 1 and leaves
  // it visible, gives Height scope 1 and hides it, and leaves Depth alone. Unknown codes and names
  // are passed over.
  const struct
  {
    const wchar_t* text;
    OdInt32 scope[3];  // Width, Height, Depth
    bool visible[3];
  } cases[] = {
    {L"1:Width:3:Height:", {1, 1, 0}, {true, false, true}},
    {L"2:Depth:", {0, 0, 0}, {true, true, false}},
    {L"1:Width:3:Height", {1, 0, 0}, {true, true, true}}, // the last entry lacks its colon
    {L"9:Width:1:Nothing:", {0, 0, 0}, {true, true, true}},
    {L"", {0, 0, 0}, {true, true, true}},
    {L"1", {0, 0, 0}, {true, true, true}},
    {L"::::", {0, 0, 0}, {true, true, true}},
  };
  const char* names[] = {"Width", "Height", "Depth"};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(narrow(OdString(c.text)));
    // The cases share one list, so the flags set by the case before are put back first.
    for (const char* name : names)
    {
      bound(name)->record().setDefinitionScope(0);
      bound(name)->record().setVisible(true);
    }
    list->applyDomainParameterMetadata(OdString(c.text));
    for (int i = 0; i < 3; ++i)
    {
      EXPECT_EQ(bound(names[i])->getDefinitionScope(), c.scope[i]) << names[i];
      EXPECT_EQ(bound(names[i])->isVisible(), c.visible[i]) << names[i];
    }
  }
}

TEST_F(ParameterLoadBound, ExpressionRowsGoToTheVariableOfTheirName)
{
  // Shares its name with the bound Width on purpose, to show which of the two receives a row.
  OdDgVariablePtr local = OdDgVariable::createObject();
  ASSERT_TRUE(local->setName(OdString("Width")));
  local->setType(OdDgVariableType::kScalar);
  list->addLocalVariable(local.get());
  // Each row's expression is a single constant, so the text printed later tells which row reached
  // which variable.
  auto row = [](const wchar_t* name, OdInt32 constant) {
    OdDgExpressionVariablePtr e = OdDgExpressionVariable::createObject();
    e->setName(OdString(name));
    OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kConstant);
    // The cast fits because the item was created as kConstant just above; the kind and the class
    // must be kept in step.
    static_cast<OdDgConstantValue*>(item.get())->setValue(OdDgExpressionConstValueVariant(constant));
    e->setRootItem(item.get());
    return e;
  };
  // The last two rows have no target: one names no variable and one is a null pointer. Both must
  // be passed over without harm to the others.
  list->applyExpressionTable({row(L"Width", 2), row(L"Height", 3), row(L"Nobody", 4), OdDgExpressionVariablePtr()});
  // The local variable of the name wins over the bound one.
  ASSERT_TRUE(local->hasExpression());
  EXPECT_EQ(narrow(local->getExpression()->toString()), "2");
  EXPECT_FALSE(bound("Width")->hasExpression());
  ASSERT_TRUE(bound("Height")->hasExpression());
  EXPECT_EQ(narrow(bound("Height")->getExpression()->toString()), "3");
  EXPECT_FALSE(bound("Depth")->hasExpression());
}

namespace
{
// Provides the parts for building a bound list's storage by hand. No sample drawing is needed, so
// these tests are not skipped.
class ParameterLoadStored : public dgntest::DefaultModelFixture
{
protected:
  ParameterLoadStored() : dgntest::DefaultModelFixture("parameter_load_stored") {}

  // The id of the schema of that name in the prototype element.
  static OdUInt16 schemaIdOf(const OdDgPrototypeElement& prototype, const OdString& name)
  {
    // Ids are looked up by name rather than written as numbers, so the test does not depend on how
    // the prototype numbers its schemas. A missing name records a failure and gives 0.
    for (OdUInt32 i = 0; i < prototype.getSchemaCount(); ++i)
    {
      const OdDgPrototypeSchema schema = prototype.getSchemaAt(i);
      if (schema.getName() == name)
        return schema.getId();
    }
    ADD_FAILURE() << narrow(name);
    return 0;
  }

  // The fixed prototype the local variables' descriptions are laid out by,
  // at the index `index`.
  void addComponentPrototype(OdUInt16 index)
  {
    // The index must be the one that the descriptions carry as their prototypeId, or they cannot
    // be matched to this layout.
    OdDgPrototypeElementPtr prototype = OdDgPrototypeElement::createObject();
    prototype->setIndex(index);
    prototype->setName(componentPrototypeName());
    prototype->setHeaderData(OdBinaryData());
    prototype->setFirstSetting(1);
    prototype->setSecondSetting(0);
    for (OdDgPrototypeSchema& schema : componentSchemas())
      prototype->setSchema(schema);
    db->getPrototypeElementTable(kDgOpenForWrite)->add(prototype.get());
  }

  static OdDgPrototypeBasedElementSchemaPtr tankValues(double width, double height, double depth, bool full)
  {
    // The property names and types have to match those of the Tank class: three doubles and a
    // boolean.
    OdDgPrototypeBasedElementSchemaPtr values =
      OdDgPrototypeBasedElementSchema::cast(OdDgElementSchema::createByType(14, OdBinaryData()).get());
    values->addProperty(OdDgSchemaValue(OdString(L"Width"), width));
    values->addProperty(OdDgSchemaValue(OdString(L"Height"), height));
    values->addProperty(OdDgSchemaValue(OdString(L"Depth"), depth));
    values->addProperty(OdDgSchemaValue(OdString(L"Full"), full));
    return values;
  }
};
} // namespace

TEST_F(ParameterLoadStored, ABoundListLoadsItsItemTypeValuesAndSets)
{
  const OdDgElementId library = dgntest::addItemTypeLibrary(db, L"DgnCustomItemTypes_Vessels", kTankLibrary);
  // Both value blocks below carry this index as their prototypeId, which ties them to the
  // prototype created next.
  const OdUInt16 index = parameterPrototypeIndex(db);
  const OdDgElementId prototypeId = createParameterPrototypeElement(db, library, OdString(L"Tank"));
  OdSmartPtr<OdDgPrototypeElement> prototype = OdDgPrototypeElement::cast(prototypeId.openObject().get());
  ASSERT_FALSE(prototype.isNull());
  EXPECT_EQ(narrow(prototype->getName()), "DgnComponent___DgnCustomItemTypes_Vessels");

  // The same 3 is the description's prototypeId below.
  addComponentPrototype(3);
  Storage s;
  Description d;
  // Both value blocks refer to the description by this key.
  d.key = 7;
  d.prototypeId = 3;
  d.schemaId = kParameterValuesContainerSchema;
  d.kindCode = -508;
  d.name = OdString(L"_LOCAL_Level");
  d.label = OdString(L"Level");
  d.typeName = OdString(L"Distance");
  d.valueText = OdString(L"0.5");
  d.valueKind = valueKindOfType(OdDgVariableType::kDistance);
  s.descriptions.push_back(d);
  ValueBlock active;
  active.key = 1;
  active.prototypeId = index;
  active.schemaId = schemaIdOf(*prototype, activeParametersSchemaName(OdString(L"Tank")));
  active.kind = ValueBlock::kActive;
  active.valueKeys.push_back(7);
  active.valueKeys.push_back(99);
  // Code 3 sets both flags, so Depth must end up with scope 1 and hidden, while Width stays
  // visible.
  active.domainMetadata = OdString(L"3:Depth:");
  active.values = tankValues(2.5, 1.0, 0.25, true);
  s.blocks.push_back(active);
  ValueBlock set;
  set.key = 2;
  set.prototypeId = index;
  set.schemaId = schemaIdOf(*prototype, parameterSetSchemaName(OdString(L"Tank")));
  set.kind = ValueBlock::kParameterSet;
  set.valueKeys.push_back(7);
  set.valueKeys.push_back(99); // no description of its own: passed over
  set.setName = OdString(L"Half");
  set.setDescription = OdString(L"half of it");
  set.sortOrder = 4;
  // Each number is half of the current one and the boolean is the opposite, so a value taken from
  // the wrong block shows up. The fractions are exact in binary and can be compared without a
  // tolerance.
  set.values = tankValues(1.25, 0.5, 0.125, false);
  s.blocks.push_back(set);

  OdDgVariablesListPtr list = OdDgVariablesList::createObject();
  // The storage must be on the element before it joins the model, because joining is what loads
  // it; there is no separate call to load.
  writeStorage(*list, s);
  ASSERT_FALSE(model->addElement(list.get()).isNull());

  EXPECT_TRUE(list->parametersLoaded());
  EXPECT_FALSE(list->getModifiedFlag());
  // The test does not call setItemType: library and item type must be found through the prototype
  // that the value blocks name.
  EXPECT_EQ(list->getItemTypeLibraryId(), library);
  EXPECT_EQ(narrow(list->getItemTypeName()), "Tank");
  const OdDgVariablePtr level =
    OdDgVariable::cast(list->getLocalVariable(OdString(L"_LOCAL_Level")).openObject().get());
  ASSERT_FALSE(level.isNull());
  // The local distance is converted from metres to model units, whereas the item type's doubles
  // below are expected just as they were stored.
  EXPECT_EQ(level->getValue().getRealValue(), stored(*list, 0.5));
  EXPECT_EQ(list->localVariableIds().size(), 1u);
  // Key 99 has no description in either block, and passing it over must not cause a warning.
  EXPECT_TRUE(services->warnings().empty());
  auto bound = [&](const char* name) {
    return OdDgItemTypeBasedVariable::cast(list->getItemTypeBasedVariable(OdString(name)).openObject().get());
  };
  ASSERT_FALSE(bound("Width").isNull());
  EXPECT_EQ(bound("Width")->getValue().getRealValue(), 2.5);
  EXPECT_EQ(bound("Depth")->getValue().getRealValue(), 0.25);
  EXPECT_TRUE(bound("Full")->getValue().getBooleanValue());
  EXPECT_EQ(bound("Depth")->getDefinitionScope(), 1);
  EXPECT_FALSE(bound("Depth")->isVisible());
  EXPECT_TRUE(bound("Width")->isVisible());
  // The values are kept in the item type instance as well as in the bound variables, so one
  // property is checked there too.
  ASSERT_TRUE(list->getItemTypeInstance());
  EXPECT_EQ(list->getItemTypeInstance()->getPropertyValue(OdString(L"Height")).getDouble(), 1.0);

  const std::vector<OdDgVariableValuesSetPtr> all = sets(*list);
  ASSERT_EQ(all.size(), 1u);
  const OdDgVariableValuesSetPtr& half = all[0];
  EXPECT_EQ(narrow(half->getName()), "Half");
  EXPECT_EQ(narrow(half->getDescription()), "half of it");
  EXPECT_EQ(half->getSortOrder(), 4);
  // Item type values in a set are found by name, while the local variable's value below is found
  // by its element id.
  EXPECT_EQ(half->getValueByName(OdString(L"Width")).getRealValue(), 1.25);
  EXPECT_FALSE(half->getValueByName(OdString(L"Full")).getBooleanValue());
  // The set takes this value from the description with key 7, which the current block names too,
  // so both give 0.5 metres.
  EXPECT_EQ(half->getValueById(level->elementId()).getRealValue(), stored(*list, 0.5));
  ASSERT_TRUE(half->getItemTypeInstance());
  EXPECT_EQ(half->getItemTypeInstance()->getPropertyValue(OdString(L"Depth")).getDouble(), 0.125);
}
