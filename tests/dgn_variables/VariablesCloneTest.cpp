// A variables list cloned into another drawing: the clone holds the same
// variables, values, expressions and variation sets as its source, its
// stored form is laid out by prototype elements of the drawing it landed
// in, and that drawing saved and read back gives the same list again.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "VariablesTestSupport.h"
#include "elements/DgElementCopy.h"
#include "storage/DgIdMapping.h"
#include "extensions/DgNamedControls.h"
#include "models/DgModelRecord.h"
#include "texttables/DgTablePrototype.h"
#include "variables/DgParameterStorage.h"
#include "variables/DgVariationSets.h"

using dgntest::narrow;
using namespace OdDgParameterStorage;

namespace
{
const wchar_t kPartsLibrary[] =
  L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
  L"<ECSchema schemaName=\"DgnCustomItemTypes_Parts\" nameSpacePrefix=\"part\" version=\"01.00\">"
  L"<ECClass typeName=\"Panel\" isDomainClass=\"true\">"
  L"<ECProperty propertyName=\"Width\" typeName=\"double\"/>"
  L"<ECProperty propertyName=\"Count\" typeName=\"int\"/>"
  L"<ECProperty propertyName=\"Flag\" typeName=\"boolean\"/>"
  L"</ECClass>"
  L"</ECSchema>";

OdDgVariableValueVariant distance(double d) { return OdDgVariableValueVariant(OdDgVariableType::kDistance, d); }

// `id` times `factor`.
OdDgExpressionVariablePtr times(const OdDgElementId& id, OdInt32 factor)
{
  OdDgExpressionItemPtr ref = createExpressionItem(OdDgExpressionItem::kVariableById);
  static_cast<OdDgVariableIdValue*>(ref.get())->setVariableId(id);
  OdDgExpressionItemPtr constant = createExpressionItem(OdDgExpressionItem::kConstant);
  static_cast<OdDgConstantValue*>(constant.get())->setValue(OdDgExpressionConstValueVariant(factor));
  OdDgExpressionItemPtr product = createExpressionItem(OdDgExpressionItem::kMultiplication);
  product->setOperand(0, ref.get());
  product->setOperand(1, constant.get());
  OdDgExpressionVariablePtr e = OdDgExpressionVariable::createObject();
  e->setRootItem(product.get());
  return e;
}

std::string valueText(const OdDgVariableValueVariant& v)
{
  std::ostringstream out;
  out << v.getType() << ":";
  switch (v.getType())
  {
  case OdDgVariableType::kNone:
    break;
  case OdDgVariableType::kInteger:
    out << v.getIntegerValue();
    break;
  case OdDgVariableType::kBoolean:
    out << (v.getBooleanValue() ? "true" : "false");
    break;
  default:
    out << v.getRealValue();
  }
  return out.str();
}

// Everything of a list the clone must keep, as text: each live variable of
// either kind with its type, value and expression, the binding, and each
// set with its description, sort order and the values it holds by name.
std::string contentOf(OdDgVariablesList& list)
{
  std::ostringstream out;
  std::vector<std::string> names;
  auto variables = [&](const OdDgElementIteratorPtr& it, const char* kind) {
    for (; !it->done(); it->step())
    {
      const OdDgElementPtr e = it->item().openObject();
      if (const OdDgVariable* v = dynamic_cast<const OdDgVariable*>(e.get()))
      {
        names.push_back(narrow(v->getName()));
        out << kind << " " << names.back() << " " << valueText(v->getValue()) << " ["
            << (v->hasExpression() ? narrow(v->getExpression()->toString()) : std::string()) << "]\n";
      }
      else if (const OdDgItemTypeBasedVariable* b = dynamic_cast<const OdDgItemTypeBasedVariable*>(e.get()))
      {
        names.push_back(narrow(b->getName()));
        out << kind << " " << names.back() << " " << valueText(b->getValue()) << " ["
            << (b->hasExpression() ? narrow(b->getExpression()->toString()) : std::string()) << "]\n";
      }
      else
        out << kind << " of another class\n";
    }
  };
  variables(list.createLocalVariablesIterator(), "local");
  variables(list.createItemTypeBasedVariablesIterator(), "bound");
  const OdDgElementPtr library = list.getItemTypeLibraryId().isNull() ? OdDgElementPtr()
                                                                       : list.getItemTypeLibraryId().openObject();
  const OdDgItemTypeLibrary* l = dynamic_cast<const OdDgItemTypeLibrary*>(library.get());
  out << "bound to " << (l ? narrow(l->getName()) : std::string("-")) << " " << narrow(list.getItemTypeName())
      << "\n";
  for (OdDgElementIteratorPtr it = list.createVariationSetsIterator(); !it->done(); it->step())
  {
    OdDgVariableValuesSetPtr set = OdDgVariableValuesSet::cast(it->item().openObject().get());
    if (set.isNull())
    {
      out << "set of another class\n";
      continue;
    }
    out << "set " << narrow(set->getName()) << " (" << narrow(set->getDescription()) << ") "
        << set->getSortOrder() << ":";
    for (const std::string& name : names)
      out << " " << name << "=" << valueText(set->getValueByName(OdString(name.c_str())));
    out << "\n";
  }
  return out.str();
}

// The index of the prototype element of that name in `d`; -1 for none.
int prototypeIndexOf(OdDgDatabase& d, const OdString& name)
{
  const OdDgElementId id = odDgPrototypeTableGetAt(&d, name);
  const OdDgElementPtr e = id.isNull() ? OdDgElementPtr() : id.openObject();
  return e.isNull() ? -1 : int(odDgPrototypeIndex(*e));
}


// The prototype element of that name in `d`, put there at `index`.
OdDgElementId addPrototype(OdDgDatabase& d, const OdString& name, OdUInt16 index)
{
  OdDgPrototypeElementPtr prototype = OdDgPrototypeElement::createObject();
  prototype->setIndex(index);
  prototype->setName(name);
  prototype->setFirstSetting(1);
  prototype->setSecondSetting(1);
  if (name == componentPrototypeName())
    for (OdDgPrototypeSchema& schema : componentSchemas())
      prototype->setSchema(schema);
  d.getPrototypeElementTable(kDgOpenForWrite)->add(prototype.get());
  return prototype->elementId();
}

// The live item type libraries of that name in the tag set table of `d`.
std::vector<OdDgElementId> librariesNamed(OdDgDatabase& d, const char* name)
{
  std::vector<OdDgElementId> out;
  for (OdDgElementIteratorPtr it = d.getTagDefinitionSetTable()->createIterator(); !it->done(); it->step())
  {
    const OdDgElementPtr e = it->item().openObject();
    const OdDgItemTypeLibrary* library = dynamic_cast<const OdDgItemTypeLibrary*>(e.get());
    if (library && !it->item().isErased() && narrow(library->getName()) == name)
      out.push_back(it->item());
  }
  return out;
}

int prototypeCount(OdDgDatabase& d, const OdString& name)
{
  int count = 0;
  for (OdDgElementIteratorPtr it = d.getPrototypeElementTable()->createIterator(); !it->done(); it->step())
  {
    const OdDgElementPtr e = it->item().openObject();
    if (!e.isNull() && !it->item().isErased() && odDgPrototypeName(*e) == name)
      ++count;
  }
  return count;
}

// Every value block and description of the list names the prototype
// element at `blockIndex` (the descriptions the one at `descriptionIndex`),
// and every block reads as the current parameters or a set there.
void expectStoredFormLaidOutBy(const OdDgVariablesList& list, int blockIndex, int descriptionIndex)
{
  Storage stored;
  readStorage(list, stored);
  ASSERT_FALSE(stored.blocks.empty());
  int active = 0;
  for (const ValueBlock& block : stored.blocks)
  {
    EXPECT_EQ(int(block.prototypeId), blockIndex);
    EXPECT_NE(block.kind, ValueBlock::kOther) << narrow(block.schemaName);
    active += block.kind == ValueBlock::kActive;
  }
  EXPECT_EQ(active, 1);
  for (const Description& d : stored.descriptions)
    if (!d.isStructure)
    {
      EXPECT_EQ(int(d.prototypeId), descriptionIndex) << narrow(d.name);
    }
}

class VariablesClone : public dgntest::VariablesListFixture
{
protected:
  VariablesClone() : dgntest::VariablesListFixture("variables_clone") {}

  // A distance, an integer and a boolean variable, an expression over the
  // distance and a set holding other values of each.
  void fillLocal()
  {
    const OdDgVariableValueVariant a0 = distance(1.5), n0(OdInt32(3)), f0(true);
    OdDgVariablePtr a = addLocal("A", OdDgVariableType::kDistance, &a0);
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(addLocal("N", OdDgVariableType::kInteger, &n0).isNull());
    ASSERT_FALSE(addLocal("F", OdDgVariableType::kBoolean, &f0).isNull());
    OdDgVariablePtr b = addLocal("B", OdDgVariableType::kDistance);
    ASSERT_FALSE(b.isNull());
    OdDgExpressionVariablePtr twice = times(a->elementId(), 2);
    ASSERT_TRUE(b->setExpression(twice));
    OdDgVariableValuesSetPtr tall =
      OdDgVariableValuesSet::cast(list->addVariationSet(OdString("Tall")).openObject(kDgOpenForWrite).get());
    ASSERT_FALSE(tall.isNull());
    ASSERT_TRUE(tall->setValueByName(OdString("A"), distance(4.0)));
    ASSERT_TRUE(tall->setValueByName(OdString("N"), OdDgVariableValueVariant(OdInt32(7))));
    ASSERT_TRUE(tall->setValueByName(OdString("F"), OdDgVariableValueVariant(false)));
    tall->setDescription(OdString("the tall one"));
    tall->setSortOrder(2);
  }

  // The list bound to the item type Panel, its Width driven by A.
  void bind()
  {
    const OdDgElementId library = dgntest::addItemTypeLibrary(db, L"DgnCustomItemTypes_Parts", kPartsLibrary);
    list->setItemType(library, OdString("Panel"));
    OdDgItemTypeBasedVariablePtr count =
      OdDgItemTypeBasedVariable::cast(list->getItemTypeBasedVariable(OdString("Count")).openObject(kDgOpenForWrite).get());
    ASSERT_FALSE(count.isNull());
    ASSERT_TRUE(count->setValue(OdDgVariableValueVariant(OdInt32(5))));
    OdDgItemTypeBasedVariablePtr width =
      OdDgItemTypeBasedVariable::cast(list->getItemTypeBasedVariable(OdString("Width")).openObject(kDgOpenForWrite).get());
    ASSERT_FALSE(width.isNull());
    OdDgExpressionVariablePtr tenfold = times(list->getLocalVariable(OdString("N")), 10);
    ASSERT_TRUE(width->setExpression(tenfold));
    OdDgVariableValuesSetPtr tall =
      OdDgVariableValuesSet::cast(list->getVariationSet(OdString("Tall")).openObject(kDgOpenForWrite).get());
    ASSERT_FALSE(tall.isNull());
    ASSERT_TRUE(tall->setValueByName(OdString("Count"), OdDgVariableValueVariant(OdInt32(9))));
  }

  // Another model of the drawing.
  OdDgElementId addModel(OdUInt32 entryId, const char* name)
  {
    OdDgModelPtr m = OdDgModel::createObject();
    m->setEntryId(entryId);
    CDGModel record;
    record.setName(OdString(name));
    m->setHeaderData(record.toStreamAsIs());
    db->addElement(m.get(), 0);
    db->getModelTable()->add(m->elementId());
    return m->elementId();
  }

  // A new source drawing with an empty list, for each case of a table.
  void startOver() { dgntest::VariablesListFixture::SetUp(); }

  OdDgDatabasePtr destination() const
  {
    OdDgDatabasePtr into = services->createDatabase();
    into->initialize();
    return into;
  }

  // `into` written to a file and read back.
  OdDgDatabasePtr reread(OdDgDatabase& into, const std::string& tag)
  {
    const std::string path = "/tmp/variables_clone_" + tag + "_" + std::to_string(getpid()) + ".dgn";
    into.writeFile(OdString(path.c_str()));
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(path.c_str()));
    std::remove(path.c_str());
    return back;
  }
};
} // namespace


namespace
{
// How the list goes over: through the database's clone into the default
// model, or as the element's own clone added to that model afterwards.
enum class Route
{
  kDatabase,
  kElement
};

struct CloneCase
{
  const char* name;
  bool bound;
  // The destination holds "DgnComponentSchema" at 12, another prototype
  // element at 8 (where the source keeps its own) and, for a bound list,
  // another at 9 and a library of the source's library's name.
  bool held;
};
} // namespace

TEST_F(VariablesClone, IntoAnotherDrawingTheListKeepsItsContentAndIsStoredAgainstThatDrawingsPrototypes)
{
  const CloneCase cases[] = {
    {"unbound, empty destination", false, false},
    {"unbound, prototypes held elsewhere", false, true},
    {"bound, empty destination", true, false},
    {"bound, library and prototypes held", true, true},
  };
  const OdString boundName = itemTypePrototypeName(OdString("Parts"));
  int run = 0;
  for (const CloneCase& c : cases)
    for (Route route : {Route::kDatabase, Route::kElement})
    {
      SCOPED_TRACE(std::string(c.name) + (route == Route::kDatabase ? ", database clone" : ", element clone"));
      startOver();
      fillLocal();
      if (c.bound)
        bind();
      ASSERT_FALSE(HasFatalFailure());
      const std::string expected = contentOf(*list);
      ASSERT_NE(expected.find("local B 1:3 [A * 2]"), std::string::npos);
      if (c.bound)
      {
        ASSERT_NE(expected.find("bound Width 3:30 [num(N * 10)]"), std::string::npos) << expected;
      }
      // Written once, the source's database holds the prototype elements
      // its stored form is laid out by.
      list->prepareForSave();
      const OdDgElementId sourceComponent = odDgPrototypeTableGetAt(db, componentPrototypeName());
      ASSERT_EQ(prototypeIndexOf(*db, componentPrototypeName()), 8);

      OdDgDatabasePtr into = destination();
      OdDgElementId heldComponent, heldLibrary;
      if (c.held)
      {
        addPrototype(*into, OdString("Other"), 8);
        heldComponent = addPrototype(*into, componentPrototypeName(), 12);
        if (c.bound)
        {
          addPrototype(*into, OdString("Another"), 9);
          heldLibrary = dgntest::addItemTypeLibrary(into.get(), L"DgnCustomItemTypes_Parts", kPartsLibrary);
        }
      }
      OdDgVariablesListPtr copy;
      OdDgElementId mappedComponent;
      if (route == Route::kDatabase)
      {
        OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
        into->wblockCloneObjects(db.get(), {list->elementId()}, into->getDefaultModelId(), mapping.get());
        OdDgIdPair pair(list->elementId());
        ASSERT_TRUE(mapping->lookup(pair));
        copy = OdDgVariablesList::cast(pair.value.openObject().get());
        OdDgIdPair component(sourceComponent);
        if (mapping->lookup(component))
          mappedComponent = component.value;
      }
      else
      {
        OdDgCloneIdMap map(into.get());
        copy = OdDgVariablesList::cast(odDgWblockClone(*list, map).get());
        ASSERT_FALSE(copy.isNull());
        mappedComponent = map.lookup(sourceComponent);
        OdSmartPtr<OdDgModel> m = into->getDefaultModelId().openObject(kDgOpenForWrite);
        ASSERT_FALSE(m->addElement(copy.get()).isNull());
      }
      ASSERT_FALSE(copy.isNull());
      EXPECT_EQ(copy->database(), into.get());
      EXPECT_EQ(contentOf(*copy), expected);
      EXPECT_EQ(contentOf(*list), expected) << "the source is left as it was";

      // One "DgnComponentSchema" in the destination, the one it held or the
      // source's, which came along under its own index.
      ASSERT_EQ(prototypeCount(*into, componentPrototypeName()), 1);
      const OdDgElementId component = odDgPrototypeTableGetAt(into.get(), componentPrototypeName());
      EXPECT_EQ(mappedComponent, component);
      if (c.held)
      {
        EXPECT_EQ(component, heldComponent);
      }
      const int componentIndex = prototypeIndexOf(*into, componentPrototypeName());
      EXPECT_EQ(componentIndex, c.held ? 12 : 8);
      int blockIndex = componentIndex;
      if (c.bound)
      {
        EXPECT_EQ(prototypeCount(*into, boundName), 1);
        blockIndex = prototypeIndexOf(*into, boundName);
        if (c.held)
        {
          EXPECT_TRUE(blockIndex != 8 && blockIndex != 9 && blockIndex != 12) << blockIndex;
        }
        else
        {
          EXPECT_EQ(blockIndex, 9);
        }
        const OdDgElementId library = copy->getItemTypeLibraryId();
        EXPECT_EQ(library.database(), into.get());
        if (c.held)
        {
          EXPECT_EQ(library, heldLibrary);
        }
        EXPECT_EQ(librariesNamed(*into, "Parts"), std::vector<OdDgElementId>{library});
      }
      expectStoredFormLaidOutBy(*copy, blockIndex, componentIndex);
      const OdUInt64 handle = copy->elementId().getHandle();
      copy.release();

      OdDgDatabasePtr back = reread(*into, std::to_string(run++));
      OdDgVariablesListPtr read = OdDgVariablesList::cast(OdDgElementId(back->getElementId(handle)).openObject().get());
      ASSERT_FALSE(read.isNull());
      EXPECT_EQ(contentOf(*read), expected);
      EXPECT_EQ(prototypeIndexOf(*back, componentPrototypeName()), componentIndex);
    }
}

// Within one drawing the copies keep the content too, each in a model of
// its own (a model takes one list), and a save writes it for each.
TEST_F(VariablesClone, WithinOneDrawingEveryCopyKeepsTheContent)
{
  for (bool bound : {false, true})
  {
    SCOPED_TRACE(bound ? "bound" : "unbound");
    startOver();
    fillLocal();
    if (bound)
      bind();
    ASSERT_FALSE(HasFatalFailure());
    const std::string expected = contentOf(*list);
    const OdDgElementId second = addModel(4, "Second"), third = addModel(5, "Third");

    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
    db->deepCloneObjects({list->elementId()}, second, mapping.get());
    OdDgIdPair pair(list->elementId());
    ASSERT_TRUE(mapping->lookup(pair));
    OdDgVariablesListPtr deep = OdDgVariablesList::cast(pair.value.openObject().get());
    ASSERT_FALSE(deep.isNull());
    EXPECT_EQ(deep->ownerId(), second);
    EXPECT_EQ(contentOf(*deep), expected);
    EXPECT_EQ(deep->getItemTypeLibraryId(), list->getItemTypeLibraryId());

    OdDgCloneIdMap map(db.get());
    OdDgVariablesListPtr element = OdDgVariablesList::cast(odDgWblockClone(*list, map).get());
    ASSERT_FALSE(element.isNull());
    EXPECT_EQ(contentOf(*element), expected);
    OdSmartPtr<OdDgModel> m = third.openObject(kDgOpenForWrite);
    ASSERT_FALSE(m->addElement(element.get()).isNull());
    EXPECT_EQ(contentOf(*element), expected);
    EXPECT_EQ(prototypeCount(*db, componentPrototypeName()), 1);
    const OdUInt64 handles[] = {list->elementId().getHandle(), deep->elementId().getHandle(),
                                element->elementId().getHandle()};
    deep.release();
    element.release();

    OdDgDatabasePtr back = saveAndRead(bound ? "within_bound" : "within");
    for (OdUInt64 handle : handles)
    {
      OdDgVariablesListPtr read =
        OdDgVariablesList::cast(OdDgElementId(back->getElementId(handle)).openObject().get());
      ASSERT_FALSE(read.isNull()) << handle;
      EXPECT_EQ(contentOf(*read), expected) << handle;
    }
  }
}
