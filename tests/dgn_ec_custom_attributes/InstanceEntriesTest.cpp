#include <gtest/gtest.h>

#include "module/DgModule.h"

#include <functional>
#include <memory>
#include <string>

#include "elements/DgECInstance.h"
#include "elements/DgECInstanceForms.h"
#include "OdAnsiString.h"
#include "xml/DgProcessedXml.h"

// A standard instance answers the same whether the caller holds it as its
// own class or as a plain EC class instance: the checks of the standard
// store are reached through either entry.
namespace
{
typedef OdDgECPropertyInstance Value;

std::string narrow(const OdString& s)
{
  return std::string(OdAnsiString(s).c_str());
}

std::shared_ptr<OdDgValueMapClassInstance> valueMap(const char* text, OdInt32 value)
{
  auto m = std::dynamic_pointer_cast<OdDgValueMapClassInstance>(
    odDgCreateECClassInstance(OdString("EditorCustomAttributes"), OdString(), OdString("ValueMap")));
  EXPECT_TRUE(m);
  m->setDisplayString(OdString(text));
  m->setValue(value);
  return m;
}

Value text(const char* name, const char* s)
{
  Value v{OdString(name)};
  v.setString(OdString(s));
  return v;
}

Value integer(const char* name, OdInt32 n)
{
  Value v{OdString(name)};
  v.setInt32(n);
  return v;
}

OdDgProcessedXmlItemList parse(const char* xml)
{
  OdDgProcessedXmlItemList list;
  parseXmlToItemList(OdString(xml), list, false);
  return list;
}

// Runs `op` once through the standard class's own entry and once through
// the base, each on a fresh instance, and hands both to `check`.
void bothEntries(const std::function<void(OdDgValueMapClassInstance&, OdDgECClassInstance&, bool)>& op)
{
  for (const bool throughBase : {false, true})
  {
    SCOPED_TRACE(throughBase ? "through the base" : "through the class");
    auto m = valueMap("a", 1);
    op(*m, *m, throughBase);
  }
}
} // namespace

TEST(ECStandardInstanceEntries, SetValueAtIsCheckedThroughEitherEntry)
{
  // The standard classes are made while the module holds them.
  OdDgModuleScope module;
  struct Case
  {
    const char* what;
    OdUInt32 index;
    Value value;
    bool stored;
    OdInt32 valueAfter;    // what getValue answers afterwards
    const char* textAfter; // what getDisplayString answers afterwards
  };
  const Case cases[] = {
    {"number text under the int property", 1, text("Value", "42"), true, 42, "a"},
    {"int under the int property", 1, integer("Value", 7), true, 7, "a"},
    {"undeclared name", 1, text("Colour", "red"), false, 1, "a"},
    {"name another position holds", 1, text("DisplayString", "b"), false, 1, "a"},
    {"past the end", 2, integer("Value", 3), false, 1, "a"},
    {"string under the string property", 0, text("DisplayString", "b"), true, 1, "b"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    bothEntries([&c](OdDgValueMapClassInstance& own, OdDgECClassInstance& base, bool throughBase) {
      ASSERT_EQ(narrow(own.getPropertyValueAt(1).getName()), "Value");
      const bool stored =
        throughBase ? base.setPropertyValueAt(c.index, c.value) : own.setPropertyValueAt(c.index, c.value);
      EXPECT_EQ(stored, c.stored);
      EXPECT_EQ(own.getValue(), c.valueAfter);
      EXPECT_EQ(narrow(own.getDisplayString()), c.textAfter);
      EXPECT_EQ(own.getPropertyValueAt(1).getType(), Value::kInt32);
      EXPECT_EQ(own.getPropertyCount(), 2u);
    });
  }
}

TEST(ECStandardInstanceEntries, ClassReferenceKeepsItsClassThroughEitherEntry)
{
  // The standard classes are made while the module holds them.
  OdDgModuleScope module;
  struct Case
  {
    const char* what;
    const char* schema;
    const char* version;
    const char* className;
    const char* classAfter;
    const char* versionAfter; // null: the version stays
  };
  const Case cases[] = {
    {"another class", "EditorCustomAttributes", "01.09", "Category", "ValueMap", nullptr},
    {"another schema", "Other", "01.09", "ValueMap", "ValueMap", nullptr},
    {"the same class", "EditorCustomAttributes", "01.09", "ValueMap", "ValueMap", "01.09"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    bothEntries([&c](OdDgValueMapClassInstance& own, OdDgECClassInstance& base, bool throughBase) {
      const OdDgECClassReference r(OdString(c.className), OdString(c.schema), OdString(c.version), OdString());
      const std::string before = narrow(base.getSchemaVersion());
      ASSERT_NE(before, "01.09");
      if (throughBase)
        base.setClassReference(r);
      else
        own.setClassReference(r);
      EXPECT_EQ(narrow(base.getClassName()), c.classAfter);
      EXPECT_EQ(narrow(base.getSchemaName()), "EditorCustomAttributes");
      EXPECT_EQ(narrow(base.getSchemaVersion()), c.versionAfter ? c.versionAfter : before);
      // The values still pass the class's own checks.
      EXPECT_FALSE(base.setPropertyValue(text("Standard", "1")));
      EXPECT_TRUE(base.setPropertyValue(text("Value", "5")));
      EXPECT_EQ(own.getValue(), 5);
    });
  }
}

TEST(ECStandardInstanceEntries, StoredXmlAnswersTheSameThroughEitherEntry)
{
  // The factory makes standard classes while the module runs: its
  // registry knows them only then.
  OdDgModuleScope module;
  const OdDgProcessedXmlItemList xml =
    parse("<ValueMap xmlns=\"EditorCustomAttributes.01.03\"><DisplayString>Red</DisplayString>"
          "<Value>3</Value></ValueMap>");
  ASSERT_GT(xml.size(), 0u);
  bothEntries([&xml](OdDgValueMapClassInstance& own, OdDgECClassInstance& base, bool throughBase) {
    EXPECT_FALSE(base.isXmlLoaded());
    EXPECT_EQ(base.getXmlData().size(), 0u);
    EXPECT_TRUE(throughBase ? base.setXmlData(xml) : own.setXmlData(xml));
    EXPECT_EQ(own.getValue(), 3);
    const OdDgECClassInstance* entries[] = {&own, &base};
    for (const OdDgECClassInstance* entry : entries)
    {
      EXPECT_TRUE(entry->isXmlLoaded());
      EXPECT_EQ(entry->getXmlData().size(), xml.size());
    }
    // Reading again through the generic path finds nothing left to read.
    base.loadProperties();
    EXPECT_EQ(own.getPropertyCount(), 2u);
    // A copy keeps the XML and its mark.
    const auto made = base.createCopy();
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->isStandardClass());
    EXPECT_TRUE(made->isXmlLoaded());
    EXPECT_EQ(made->getXmlData().size(), xml.size());
  });
}

TEST(ECStandardInstanceEntries, CopyFromTakesDefinitionsThroughEitherEntry)
{
  // The standard classes are made while the module holds them.
  OdDgModuleScope module;
  for (const bool throughBase : {false, true})
  {
    SCOPED_TRACE(throughBase ? "through the base" : "through the class");
    auto target = std::dynamic_pointer_cast<OdDgCategoryClassInstance>(
      odDgCreateECClassInstance(OdString("EditorCustomAttributes"), OdString(), OdString("Category")));
    ASSERT_TRUE(target);
    auto source = valueMap("Red", 4);
    source->setXmlData(parse("<ValueMap><Value>4</Value></ValueMap>"));
    if (throughBase)
      static_cast<OdDgECClassInstance&>(*target).copyFrom(*source);
    else
      target->copyFrom(*source);
    EXPECT_EQ(narrow(target->getClassName()), "ValueMap");
    EXPECT_TRUE(target->hasPropertyDefinition(OdString("DisplayString")));
    EXPECT_FALSE(target->hasPropertyDefinition(OdString("Standard")));
    ASSERT_EQ(target->getPropertyCount(), 2u);
    EXPECT_EQ(narrow(target->getPropertyValue(OdString("DisplayString")).getString()), "Red");
    EXPECT_TRUE(target->isXmlLoaded());
    EXPECT_EQ(target->getXmlData().size(), source->getXmlData().size());
    EXPECT_TRUE(target->isEqualInstance(*source));
    EXPECT_TRUE(static_cast<const OdDgECClassInstance&>(*source).isEqualInstance(*target));
  }
}

TEST(ECStandardInstanceEntries, StandardClassIsAnswerableOnEveryInstance)
{
  // The factory makes standard classes while the module runs: its
  // registry knows them only then.
  OdDgModuleScope module;
  struct Case
  {
    const char* what;
    OdDgECClassInstancePtr instance;
    bool standard;
  };
  const Case cases[] = {
    {"standard class", odDgCreateECClassInstance(OdString("EditorCustomAttributes"), OdString(), OdString("ValueMap")),
     true},
    {"class of no standard schema", odDgCreateECClassInstance(OdString("Acme"), OdString("01.00"), OdString("Pump")),
     false},
    {"generic instance", odDgCreateGenericECClassInstance(), false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.instance);
    EXPECT_EQ(c.instance->isStandardClass(), c.standard);
    const auto made = c.instance->createCopy();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->isStandardClass(), c.standard);
  }
}

TEST(ECStandardInstanceEntries, ClassDefinitionReplacesReferenceAndDefinitions)
{
  // The standard classes are made while the module holds them.
  OdDgModuleScope module;
  auto m = valueMap("Red", 4);
  m->setModified(false);
  auto record = [](const char* name, int type) {
    OdDgECPropertyDefinition d;
    d.name = OdString(name);
    d.type = type;
    return d;
  };
  OdArray<OdDgECPropertyDefinition> definitions;
  definitions.push_back(record("Width", OdDgECPropertyDefinition::kInt));
  definitions.push_back(record("Label", OdDgECPropertyDefinition::kString));
  definitions.push_back(record("Width", OdDgECPropertyDefinition::kDouble));
  m->setClassDefinition(OdDgECClassReference(OdString("Part"), OdString("Acme"), OdString("01.02"), OdString("ac")),
                        definitions);
  // The reference is taken as given, nothing is marked, the values stay.
  EXPECT_EQ(narrow(m->getClassName()), "Part");
  EXPECT_EQ(narrow(m->getSchemaName()), "Acme");
  EXPECT_EQ(narrow(m->getSchemaVersion()), "01.02");
  EXPECT_EQ(narrow(m->getSchemaPrefix()), "ac");
  EXPECT_FALSE(m->getModifiedFlag());
  EXPECT_EQ(m->getPropertyCount(), 2u);
  ASSERT_EQ(m->getPropertyDefinitionCount(), 2u);
  ASSERT_NE(m->findPropertyDefinition(OdString("Width")), nullptr);
  EXPECT_EQ(m->findPropertyDefinition(OdString("Width"))->type, OdDgECPropertyDefinition::kDouble);

  struct Probe
  {
    const char* name;
    bool defined;
  };
  const Probe probes[] = {{"Width", true}, {"Label", true}, {"width", false}, {"DisplayString", false}, {"", false}};
  for (const Probe& p : probes)
  {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(m->hasPropertyDefinition(OdString(p.name)), p.defined);
    EXPECT_EQ(m->hasPropertyDefinition(record(p.name, OdDgECPropertyDefinition::kBinary)), p.defined);
  }
  // The new definitions govern the setters.
  EXPECT_FALSE(m->setPropertyValue(text("DisplayString", "Blue")));
  EXPECT_TRUE(m->setPropertyValue(text("Width", "1.5")));
  EXPECT_EQ(m->getPropertyValue(OdString("Width")).getType(), Value::kDouble);
  EXPECT_DOUBLE_EQ(m->getPropertyValue(OdString("Width")).getDouble(), 1.5);

  // An empty list leaves no definition.
  m->setClassDefinition(OdDgECClassReference(OdString("Part"), OdString("Acme"), OdString("01.02"), OdString()),
                        OdArray<OdDgECPropertyDefinition>());
  EXPECT_EQ(m->getPropertyDefinitionCount(), 0u);
  EXPECT_FALSE(m->setPropertyValue(text("Width", "2")));
}

// The store takes struct entries by their class and schema names, so a
// generic instance of the struct class may be held; its getter answers a
// typed copy of the entry's values, not nothing.
TEST(ECStandardInstanceEntries, AGenericEntryOfTheStructClassIsAnsweredTyped)
{
  // The standard classes are made while the module holds them.
  OdDgModuleScope module;
  auto values = std::dynamic_pointer_cast<OdDgStandardValuesClassInstance>(
    odDgCreateECClassInstance(OdString("EditorCustomAttributes"), OdString(), OdString("StandardValues")));
  ASSERT_TRUE(values);
  OdDgECClassInstancePtr generic = odDgCreateGenericECClassInstance();
  generic->setClassReference(OdString("EditorCustomAttributes"), OdString("beca"), OdString("01.03"),
                             OdString("ValueMap"));
  Value name = text("DisplayString", "Blue");
  generic->setPropertyValue(name);
  Value number{OdString("Value")};
  number.setInt32(7);
  generic->setPropertyValue(number);
  values->addValueMap(valueMap("Red", 1));
  values->addValueMap(generic);
  ASSERT_EQ(values->getValueMapCount(), 2u);
  std::shared_ptr<OdDgValueMapClassInstance> held;
  ASSERT_NO_THROW(held = values->getValueMap(1));
  ASSERT_TRUE(held);
  EXPECT_EQ(narrow(held->getDisplayString()), "Blue");
  EXPECT_EQ(held->getValue(), 7);
  EXPECT_EQ(narrow(values->getValueMap(0)->getDisplayString()), "Red");
}
