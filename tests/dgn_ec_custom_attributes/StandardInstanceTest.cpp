#include <gtest/gtest.h>

#include "module/DgModule.h"

#include <memory>
#include <string>

#include "elements/DgECInstance.h"
#include "xml/DgBinXml.h"
#include "OdAnsiString.h"

namespace
{
typedef OdDgECPropertyInstance Value;

std::string narrow(const OdString& s)
{
  return std::string(OdAnsiString(s).c_str());
}

template <class T>
std::shared_ptr<T> make(const char* schema, const char* cls, const char* version = "")
{
  std::shared_ptr<T> made = std::dynamic_pointer_cast<T>(
    odDgCreateECClassInstance(OdString(schema), OdString(version), OdString(cls)));
  EXPECT_TRUE(made) << cls;
  return made;
}

std::shared_ptr<OdDgValueMapClassInstance> valueMap(const char* text, OdInt32 value)
{
  auto m = make<OdDgValueMapClassInstance>("EditorCustomAttributes", "ValueMap");
  m->setDisplayString(OdString(text));
  m->setValue(value);
  return m;
}
} // namespace

TEST(ECStandardInstances, ScalarAccessorsStoreTheDefinedTypes)
{
  // The factory makes standard classes while the module runs: its
  // registry knows them only then.
  OdDgModuleScope module;
  auto category = make<OdDgCategoryClassInstance>("EditorCustomAttributes", "Category");
  EXPECT_TRUE(category->isStandardClass());
  EXPECT_EQ(category->properties().size(), 0u);
  EXPECT_EQ(category->getStandard(), 0);
  EXPECT_EQ(narrow(category->getName()), "");
  EXPECT_FALSE(category->getExpand());
  category->setStandard(3);
  category->setName(OdString("General"));
  category->setPriority(-20);
  EXPECT_EQ(category->getStandard(), 3);
  EXPECT_EQ(narrow(category->getName()), "General");
  EXPECT_EQ(category->getPriority(), -20);
  EXPECT_EQ(category->findPropertyValue(OdString("Standard"))->getType(), Value::kInt32);

  // True is stored, false removes the value.
  category->setExpand(true);
  EXPECT_TRUE(category->getExpand());
  EXPECT_EQ(category->properties().size(), 4u);
  category->setExpand(false);
  EXPECT_FALSE(category->getExpand());
  EXPECT_EQ(category->properties().size(), 3u);
  category->setExpand(false);
  EXPECT_EQ(category->properties().size(), 3u);

  auto length = make<OdDgStringLengthClassInstance>("EditorCustomAttributes", "StringLength");
  length->setMin(OdInt64(1) << 40);
  EXPECT_EQ(length->getMin(), OdInt64(1) << 40);
  EXPECT_EQ(length->findPropertyValue(OdString("Min"))->getType(), Value::kInt64);

  auto hide = make<OdDgHidePropertyClassInstance>("EditorCustomAttributes", "HideProperty");
  EXPECT_EQ(narrow(hide->getIf()), "");
  hide->setIf(OdString("x > 1"));
  EXPECT_EQ(narrow(hide->getIf()), "x > 1");

  auto color = make<OdDgRgbColorClassInstance>("Acme_Common_Classes", "RgbColor");
  color->setRed(255);
  EXPECT_EQ(color->getRed(), 255);

  // Date-times come back as set.
  auto comment = make<OdDgCommentClassInstance>("Acme_Common_Classes", "Comment");
  const OdTimeStamp when(7, 4, 2021, 18, 30, 5, 250);
  comment->setDate(when);
  EXPECT_EQ(comment->getDate(), when);
  EXPECT_EQ(comment->findPropertyValue(OdString("Date"))->getType(), Value::kDateTime);
  // The typed accessor, the value's own date and the count the value stores
  // agree. The counts are real ticks from 0001-01-01, worked out in Python
  // as (datetime(y, m, d, ...) - datetime(1, 1, 1)) in 100-ns ticks.
  const struct
  {
    OdTimeStamp day;
    OdUInt64 ticks;
  } days[] = {
    {OdTimeStamp(3, 1, 100), 31292352000000000ULL},
    {OdTimeStamp(1, 1, 2000), 630822816000000000ULL},
    {OdTimeStamp(2, 29, 2020), 637185312000000000ULL},
    {OdTimeStamp(12, 31, 2399, 23, 59, 59, 999), 757050623999990000ULL},
  };
  for (const auto& d : days)
  {
    comment->setDate(d.day);
    EXPECT_EQ(comment->getDate(), d.day);
    EXPECT_EQ(comment->findPropertyValue(OdString("Date"))->getTimeStamp(), d.day);
    EXPECT_EQ(comment->findPropertyValue(OdString("Date"))->getDateTimeTicks(), d.ticks);
  }

  // A property named like the instance's own operation is the property's
  // in the typed class; the class's schema name stays reachable.
  auto purpose = make<OdDgSchemaNameAndPurposeClassInstance>("Acme_Standard_CustomAttributes", "SchemaNameAndPurpose");
  purpose->setSchemaName(OdString("Pipes"));
  EXPECT_EQ(narrow(purpose->getSchemaName()), "Pipes");
  EXPECT_EQ(narrow(static_cast<const OdDgECClassInstance&>(*purpose).getSchemaName()), "Acme_Standard_CustomAttributes");
}

TEST(ECStandardInstances, ListAccessorsWorkOnTheStoredArray)
{
  // The factory makes standard classes while the module runs: its
  // registry knows them only then.
  OdDgModuleScope module;
  auto unit = make<OdDgUnitSpecificationClassInstance>("Unit_Attributes", "UnitSpecification");
  EXPECT_EQ(unit->getAllowableUnitsCount(), 0u);
  unit->setAllowableUnits(0, OdString("M"));
  unit->removeAllowableUnits(0);
  EXPECT_EQ(unit->findPropertyValue(OdString("AllowableUnits")), nullptr);
  unit->addAllowableUnits(OdString("M"));
  unit->addAllowableUnits(OdString("MM"));
  unit->addAllowableUnits(OdString("KM"));
  unit->setAllowableUnits(1, OdString("CM"));
  unit->setAllowableUnits(3, OdString("IN"));
  unit->removeAllowableUnits(0);
  unit->removeAllowableUnits(2);
  ASSERT_EQ(unit->getAllowableUnitsCount(), 2u);
  EXPECT_EQ(narrow(unit->getAllowableUnits(0)), "CM");
  EXPECT_EQ(narrow(unit->getAllowableUnits(1)), "KM");
  EXPECT_EQ(narrow(unit->getAllowableUnits(2)), "");

  auto req = make<OdDgPresentationCapabilityRequirementClassInstance>("DgnCustomAttributes",
                                                                       "PresentationCapabilityRequirement");
  req->addAdditionalCapabilities(4);
  EXPECT_EQ(req->getAdditionalCapabilitiesCount(), 1u);
  EXPECT_EQ(req->getAdditionalCapabilities(0), 4);
  // The last element removed leaves an empty array stored.
  req->removeAdditionalCapabilities(0);
  EXPECT_EQ(req->getAdditionalCapabilitiesCount(), 0u);
  ASSERT_NE(req->findPropertyValue(OdString("AdditionalCapabilities")), nullptr);
  EXPECT_EQ(req->findPropertyValue(OdString("AdditionalCapabilities"))->getType(), Value::kInt32Array);
}

TEST(ECStandardInstances, StructArraysHoldCheckedCopies)
{
  // The factory makes standard classes while the module runs: its
  // registry knows them only then.
  OdDgModuleScope module;
  auto values = make<OdDgStandardValuesClassInstance>("EditorCustomAttributes", "StandardValues");
  EXPECT_EQ(values->getValueMapCount(), 0u);
  EXPECT_EQ(values->getValueMap(0), nullptr);
  values->setValueMap(0, valueMap("a", 1));
  values->removeValueMap(0);
  EXPECT_EQ(values->getValueMapCount(), 0u);

  auto first = valueMap("Red", 1);
  values->addValueMap(first);
  ASSERT_EQ(values->getValueMapCount(), 1u);
  std::shared_ptr<OdDgValueMapClassInstance> entry = values->getValueMap(0);
  ASSERT_TRUE(entry);
  EXPECT_NE(entry.get(), first.get());
  EXPECT_EQ(narrow(entry->getDisplayString()), "Red");
  EXPECT_EQ(entry->getValue(), 1);
  // Neither the appended object nor a handed-out entry is the stored one.
  first->setValue(9);
  entry->setValue(8);
  EXPECT_EQ(values->getValueMap(0)->getValue(), 1);

  // Other classes and null entries are refused; the array stays.
  values->addValueMap(make<OdDgCategoryClassInstance>("EditorCustomAttributes", "Category"));
  values->addValueMap(OdDgECClassInstancePtr());
  values->setValueMap(0, OdDgECClassInstancePtr());
  values->setValueMap(0, make<OdDgCategoryClassInstance>("EditorCustomAttributes", "Category"));
  ASSERT_EQ(values->getValueMapCount(), 1u);
  EXPECT_EQ(narrow(values->getValueMap(0)->getDisplayString()), "Red");

  values->addValueMap(valueMap("Green", 2));
  values->setValueMap(2, valueMap("Blue", 3));
  values->removeValueMap(2);
  values->setValueMap(0, valueMap("Blue", 3));
  ASSERT_EQ(values->getValueMapCount(), 2u);
  EXPECT_EQ(narrow(values->getValueMap(0)->getDisplayString()), "Blue");
  EXPECT_EQ(narrow(values->getValueMap(1)->getDisplayString()), "Green");

  // Through the generic operation too every entry's class is checked, not
  // only the first.
  Value mixed(OdString("ValueMap"));
  ASSERT_TRUE(mixed.setClassInstanceArray(
    {valueMap("x", 1), make<OdDgCategoryClassInstance>("EditorCustomAttributes", "Category")}));
  EXPECT_FALSE(values->setPropertyValue(mixed));
  // Through the instance's generic entry too.
  EXPECT_FALSE(static_cast<OdDgECClassInstance&>(*values).setPropertyValue(mixed));
  Value single(OdString("ValueMap"));
  single.setClassInstance(valueMap("x", 1));
  EXPECT_EQ(values->getValueMapCount(), 2u);

  values->removeValueMap(0);
  values->removeValueMap(0);
  EXPECT_EQ(values->getValueMapCount(), 0u);
  ASSERT_NE(values->findPropertyValue(OdString("ValueMap")), nullptr);
  // A single entry given for the list becomes a list of one.
  EXPECT_TRUE(values->setPropertyValue(single));
  ASSERT_EQ(values->getValueMapCount(), 1u);
  EXPECT_EQ(narrow(values->getValueMap(0)->getDisplayString()), "x");

  // A definition changed afterwards governs what is taken; an entry that
  // is then not of the accessor's class raises, it is not cast.
  OdDgECPropertyDefinition byCategory = values->getPropertyDefinitionAt(1);
  ASSERT_EQ(narrow(byCategory.name), "ValueMap");
  byCategory.structClass = OdString("Category");
  byCategory.structSchema = OdString("EditorCustomAttributes");
  values->addPropertyDefinition(byCategory);
  EXPECT_EQ(values->getPropertyDefinitionCount(), 2u);
  // The held ValueMap entry no longer fits: the list takes nothing more.
  values->addValueMap(make<OdDgCategoryClassInstance>("EditorCustomAttributes", "Category"));
  EXPECT_EQ(values->getValueMapCount(), 1u);
  values->removeValueMap(0);
  values->addValueMap(make<OdDgCategoryClassInstance>("EditorCustomAttributes", "Category"));
  ASSERT_EQ(values->getValueMapCount(), 1u);
  EXPECT_THROW(values->getValueMap(0), OdError_NotThatKindOfClass);

  // A single struct: the class is checked the same way.
  auto hint = make<OdDgECDbRelationshipConstraintHintClassInstance>("Acme_Standard_CustomAttributes",
                                                                    "ECDbRelationshipConstraintHint");
  hint->setForeignKeyConstraint(make<OdDgECDbIndexClassInstance>("Acme_Standard_CustomAttributes", "ECDbIndex"));
  EXPECT_EQ(hint->getForeignKeyConstraint(), nullptr);
  auto fk = make<OdDgECDbForeignKeyConstraintClassInstance>("Acme_Standard_CustomAttributes", "ECDbForeignKeyConstraint");
  fk->setOnDeleteAction(OdString("Cascade"));
  hint->setForeignKeyConstraint(fk);
  ASSERT_NE(hint->getForeignKeyConstraint(), nullptr);
  EXPECT_EQ(narrow(hint->getForeignKeyConstraint()->getOnDeleteAction()), "Cascade");
}

TEST(ECStandardInstances, TheStoreTakesOnlyDefinedNamesInTheirTypes)
{
  // The factory makes standard classes while the module runs: its
  // registry knows them only then.
  OdDgModuleScope module;
  auto comment = make<OdDgCommentClassInstance>("Acme_Common_Classes", "Comment");
  Value unknown(OdString("Unknown"));
  unknown.setString(OdString("x"));
  EXPECT_FALSE(comment->setPropertyValue(unknown));
  EXPECT_FALSE(comment->addPropertyValue(unknown));
  EXPECT_EQ(comment->properties().size(), 0u);

  // Definitions in name order; a default one past the end.
  const char* const names[] = {"Comment", "Date", "Reference", "Reviewer", "Source"};
  ASSERT_EQ(comment->getPropertyDefinitionCount(), 5u);
  for (OdUInt32 i = 0; i < 5; ++i)
    EXPECT_EQ(narrow(comment->getPropertyDefinitionAt(i).name), names[i]);
  EXPECT_EQ(narrow(comment->getPropertyDefinitionAt(5).name), "");
  EXPECT_EQ(comment->getPropertyDefinitionAt(5).type, OdDgECPropertyDefinition::kString);

  auto color = make<OdDgRgbColorClassInstance>("Acme_Common_Classes", "RgbColor");
  Value text(OdString("Red"));
  text.setString(OdString("42"));
  EXPECT_TRUE(color->setPropertyValue(text));
  EXPECT_EQ(color->getRed(), 42);
  Value flag(OdString("Reviewer"));
  flag.setBool(true);
  EXPECT_TRUE(comment->setPropertyValue(flag));
  EXPECT_EQ(narrow(comment->getReviewer()), "true");

  // setPropertyValueAt: in range, and not onto another value's name.
  Value green(OdString("Green"));
  green.setInt32(7);
  EXPECT_FALSE(color->setPropertyValueAt(1, green));
  EXPECT_TRUE(color->setPropertyValueAt(0, green));
  EXPECT_EQ(color->getGreen(), 7);
  EXPECT_EQ(color->getRed(), 0);
  EXPECT_TRUE(color->removePropertyValue(OdString("Green")));
  EXPECT_FALSE(color->removePropertyValue(OdString("Green")));
  EXPECT_EQ(color->getPropertyDefinitionCount(), 3u);

  // A class without properties takes nothing.
  auto localizable = make<OdDgLocalizableClassInstance>("EditorCustomAttributes", "Localizable");
  EXPECT_EQ(localizable->getPropertyDefinitionCount(), 0u);
  EXPECT_FALSE(localizable->setPropertyValue(text));
}

TEST(ECStandardInstances, AStandardInstanceKeepsItsClass)
{
  // The factory makes standard classes while the module runs: its
  // registry knows them only then.
  OdDgModuleScope module;
  auto comment = make<OdDgCommentClassInstance>("Acme_Common_Classes", "Comment", "1.1");
  comment->setChanged(false);
  comment->setClassReference(OdString("Acme_Common_Classes"), OdString("x"), OdString("1.2"), OdString("RgbColor"));
  EXPECT_EQ(narrow(comment->getClassName()), "Comment");
  EXPECT_EQ(narrow(comment->getSchemaVersion()), "1.1");
  comment->setClassReference(OdString("Acme_Common_Classes"), OdString("c"), OdString("1.2"), OdString("Comment"));
  EXPECT_EQ(narrow(comment->getSchemaVersion()), "1.2");
  EXPECT_EQ(narrow(comment->getSchemaPrefix()), "c");
  EXPECT_FALSE(comment->isChanged());
}

TEST(ECStandardInstances, CopiesAndComparisonsCarryValuesAndDefinitions)
{
  // The factory makes standard classes while the module runs: its
  // registry knows them only then.
  OdDgModuleScope module;
  auto values = make<OdDgStandardValuesClassInstance>("EditorCustomAttributes", "StandardValues");
  values->setMustBeFromList(true);
  values->addValueMap(valueMap("Red", 1));
  std::shared_ptr<OdDgStandardValuesClassInstance> copy =
    std::dynamic_pointer_cast<OdDgStandardValuesClassInstance>(values->createCopy());
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->isEqualInstance(*values));
  EXPECT_TRUE(values->isEqualInstance(*copy));
  EXPECT_EQ(copy->getPropertyDefinitionCount(), 2u);
  ASSERT_EQ(copy->getValueMapCount(), 1u);
  // A changed nested entry makes them differ; the original is untouched.
  copy->setValueMap(0, valueMap("Red", 2));
  EXPECT_FALSE(copy->isEqualInstance(*values));
  EXPECT_EQ(values->getValueMap(0)->getValue(), 1);
  copy->setValueMap(0, valueMap("Red", 1));
  EXPECT_TRUE(copy->isEqualInstance(*values));
  // The version alone makes a difference.
  copy->setClassReference(OdString("EditorCustomAttributes"), OdString("beca"), OdString("01.03"),
                          OdString("StandardValues"));
  EXPECT_FALSE(copy->isEqualInstance(*values));

  // A standard instance copied from a generic one keeps its definitions,
  // so its setters still work and foreign values stay out.
  auto generic = odDgCreateECClassInstance(OdString("Pipes"), OdString("1.0"), OdString("Valve"));
  Value size(OdString("Size"));
  size.setInt32(4);
  generic->setProperty(size);
  Value red(OdString("Red"));
  red.setString(OdString("12"));
  generic->setProperty(red);
  auto color = make<OdDgRgbColorClassInstance>("Acme_Common_Classes", "RgbColor");
  color->copyFrom(*generic);
  EXPECT_EQ(color->getPropertyDefinitionCount(), 3u);
  ASSERT_EQ(color->properties().size(), 1u);
  EXPECT_EQ(color->getRed(), 12);
  color->setBlue(5);
  EXPECT_EQ(color->getBlue(), 5);
  EXPECT_EQ(narrow(color->getClassName()), "Valve");
}

namespace
{
// Value maps holding one map of one entry each: what differs is the
// entry, two struct levels down.
std::shared_ptr<OdDgTransformationValueMapsClassInstance> valueMaps(const char* entryValue, const char* mapName = "m")
{
  auto entry = make<OdDgValueMapEntryClassInstance>("Bentley_Standard_CustomAttributes", "ValueMapEntry", "1.13");
  entry->setKey(OdString("k"));
  entry->setValue(OdString(entryValue));
  auto map = make<OdDgTransformationValueMapClassInstance>("Bentley_Standard_CustomAttributes",
                                                           "TransformationValueMap", "1.13");
  map->setName(OdString(mapName));
  map->addEntries(entry);
  auto maps = make<OdDgTransformationValueMapsClassInstance>("Bentley_Standard_CustomAttributes",
                                                            "TransformationValueMaps", "1.13");
  maps->addValueMaps(map);
  return maps;
}
} // namespace

// Struct values compare all the way down, whichever class holds them and
// through whichever interface the comparison is asked.
TEST(ECStandardInstances, StructValuesCompareAtEveryDepth)
{
  // The factory makes standard classes while the module runs: its
  // registry knows them only then.
  OdDgModuleScope module;
  struct Case
  {
    const char* what;
    const char* entryValue;
    const char* mapName;
    bool equal;
  } cases[] = {
    {"same at every level", "v", "m", true},
    {"entry differs two levels down", "w", "m", false},
    {"map differs one level down", "v", "n", false},
  };
  const auto base = valueMaps("v");
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const auto other = valueMaps(c.entryValue, c.mapName);
    const OdDgECClassInstance& a = *base;
    const OdDgECClassInstance& b = *other;
    EXPECT_EQ(base->isEqualInstance(*other), c.equal);
    EXPECT_EQ(other->isEqualInstance(*base), c.equal);
    EXPECT_EQ(a.isEqualInstance(b), c.equal);
    // The same pair as values of a struct property of a generic instance.
    Value x(OdString("Maps")), y(OdString("Maps"));
    x.setClassInstance(base->createCopy());
    y.setClassInstance(other->createCopy());
    EXPECT_EQ(x.isEqual(y, true), c.equal);
  }
}

// Every add and every replacement stores its own copy: changing the object
// given afterwards leaves what the getter answers, whichever entry it was.
TEST(ECStandardInstances, StructListEntriesAreCopiesOnEveryAddAndSet)
{
  // The factory makes standard classes while the module runs: its
  // registry knows them only then.
  OdDgModuleScope module;
  struct Step
  {
    const char* what;
    bool add;       // add, else replace at `index`
    OdUInt32 index; // the entry the step stores
  };
  const Step steps[] = {{"first add", true, 0},   {"second add", true, 1}, {"third add", true, 2},
                        {"set first", false, 0}, {"set last", false, 2}, {"set middle", false, 1}};
  auto values = make<OdDgStandardValuesClassInstance>("EditorCustomAttributes", "StandardValues");
  OdInt32 next = 1;
  for (const Step& s : steps)
  {
    const OdInt32 stored = next++;
    auto given = valueMap("given", stored);
    if (s.add)
      values->addValueMap(given);
    else
      values->setValueMap(s.index, given);
    ASSERT_GT(values->getValueMapCount(), s.index) << s.what;
    EXPECT_NE(values->getValueMap(s.index).get(), given.get()) << s.what;
    given->setValue(stored + 100);
    given->setDisplayString(OdString("changed"));
    EXPECT_EQ(values->getValueMap(s.index)->getValue(), stored) << s.what;
    EXPECT_EQ(narrow(values->getValueMap(s.index)->getDisplayString()), "given") << s.what;
    // The entry held in the stored value is not the caller's object either.
    const OdDgECPropertyInstance* held = values->findPropertyValue(OdString("ValueMap"));
    ASSERT_NE(held, nullptr);
    for (const OdDgECClassInstancePtr& entry : held->getClassInstanceArray())
      EXPECT_NE(entry.get(), given.get()) << s.what;
  }
  EXPECT_EQ(values->getValueMapCount(), 3u);
}
