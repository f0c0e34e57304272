#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "elements/DgECInstance.h"
#include "elements/DgECInstanceForms.h"
#include "module/DgModule.h"
#include "OdAnsiString.h"
#include "OdRxClass.h"
#include "xml/DgProcessedXml.h"

namespace
{
std::string narrow(const OdString& s)
{
  return std::string(OdAnsiString(s).c_str());
}

OdDgProcessedXmlItemList parse(const char* xml)
{
  OdDgProcessedXmlItemList list;
  parseXmlToItemList(OdString(xml), list, false);
  return list;
}

template <class T>
std::shared_ptr<T> make(const char* schema, const char* cls)
{
  return std::dynamic_pointer_cast<T>(odDgCreateECClassInstance(OdString(schema), OdString(), OdString(cls)));
}
} // namespace

TEST(ECStandardInstanceXml, InstanceXmlIsReadIntoTypedValues)
{
  // The factory makes standard classes while the module runs: its
  // registry knows them only then.
  OdDgModuleScope module;
  auto values = make<OdDgStandardValuesClassInstance>("EditorCustomAttributes", "StandardValues");
  ASSERT_TRUE(values);
  const OdDgProcessedXmlItemList xml = parse(
    "<StandardValues xmlns=\"EditorCustomAttributes.01.03\">"
    "<ValueMap><ValueMap><DisplayString>Red</DisplayString><Value>1</Value></ValueMap>"
    "<ValueMap><DisplayString>Green</DisplayString><Value>2</Value></ValueMap></ValueMap>"
    "<MustBeFromList>True</MustBeFromList></StandardValues>");
  ASSERT_GT(xml.size(), 0u);
  EXPECT_TRUE(values->setXmlData(xml));
  EXPECT_TRUE(values->isXmlLoaded());
  // The files write "True".
  EXPECT_TRUE(values->getMustBeFromList());
  ASSERT_EQ(values->getValueMapCount(), 2u);
  EXPECT_EQ(narrow(values->getValueMap(1)->getDisplayString()), "Green");
  EXPECT_EQ(values->getValueMap(1)->getValue(), 2);
  EXPECT_EQ(values->getXmlData().size(), xml.size());

  auto unit = make<OdDgUnitSpecificationClassInstance>("Unit_Attributes", "UnitSpecification");
  EXPECT_TRUE(unit->setXmlData(parse("<UnitSpecification xmlns=\"Unit_Attributes.01.00\">"
                                     "<DimensionName>L</DimensionName><KindOfQuantityName>LENGTH</KindOfQuantityName>"
                                     "<UnitName>METRE</UnitName>"
                                     "<AllowableUnits><string>M</string><string>MM</string></AllowableUnits>"
                                     "</UnitSpecification>")));
  EXPECT_EQ(narrow(unit->getDimensionName()), "L");
  EXPECT_EQ(narrow(unit->getUnitName()), "METRE");
  ASSERT_EQ(unit->getAllowableUnitsCount(), 2u);
  EXPECT_EQ(narrow(unit->getAllowableUnits(1)), "MM");

  auto comment = make<OdDgCommentClassInstance>("Acme_Common_Classes", "Comment");
  EXPECT_TRUE(comment->setXmlData(parse("<Comment xmlns=\"Acme_Common_Classes.01.01\">"
                                        "<Date>2021-07-04T18:30:05.250</Date><Comment>ok</Comment></Comment>")));
  EXPECT_EQ(comment->getDate(), OdTimeStamp(7, 4, 2021, 18, 30, 5, 250));
  EXPECT_EQ(narrow(comment->getComment()), "ok");
}

TEST(ECStandardInstanceXml, ReadingStopsAtTheFirstItemItCannotTake)
{
  // The factory makes standard classes while the module runs: its
  // registry knows them only then.
  OdDgModuleScope module;
  auto color = make<OdDgRgbColorClassInstance>("Acme_Common_Classes", "RgbColor");
  const OdDgProcessedXmlItemList xml =
    parse("<RgbColor xmlns=\"x\"><Red>10</Red><Alpha>3</Alpha><Blue>30</Blue></RgbColor>");
  EXPECT_FALSE(color->setXmlData(xml));
  EXPECT_TRUE(color->isXmlLoaded());
  EXPECT_EQ(color->getRed(), 10);
  EXPECT_EQ(color->getBlue(), 0);
  EXPECT_EQ(color->getXmlData().size(), xml.size());

  // A date that is no date, and a struct entry of no known form.
  auto comment = make<OdDgCommentClassInstance>("Acme_Common_Classes", "Comment");
  EXPECT_FALSE(comment->setXmlData(parse("<Comment><Date></Date></Comment>")));
  auto values = make<OdDgStandardValuesClassInstance>("EditorCustomAttributes", "StandardValues");
  EXPECT_FALSE(values->setXmlData(
    parse("<StandardValues><ValueMap><ValueMap><Colour>Red</Colour></ValueMap></ValueMap></StandardValues>")));
  EXPECT_EQ(values->getValueMapCount(), 0u);

  // A refusal inside an entry refuses the list; the entries before it in
  // the instance stay.
  auto hint = make<OdDgECDbClassHintClassInstance>("Acme_Standard_CustomAttributes", "ECDbClassHint");
  EXPECT_FALSE(hint->setXmlData(parse("<ECDbClassHint><TableName>t</TableName><Indexes>"
                                      "<ECDbIndex><Name>a</Name></ECDbIndex>"
                                      "<ECDbIndex><Indexes/></ECDbIndex></Indexes></ECDbClassHint>")));
  EXPECT_EQ(narrow(hint->getTableName()), "t");
  EXPECT_EQ(hint->getIndexesCount(), 0u);
  EXPECT_TRUE(hint->setXmlData(parse("<ECDbClassHint><Indexes><ECDbIndex><Name>a</Name>"
                                     "<Properties><string>p</string></Properties></ECDbIndex></Indexes>"
                                     "</ECDbClassHint>")));
  ASSERT_EQ(hint->getIndexesCount(), 1u);
  EXPECT_EQ(narrow(hint->getIndexes(0)->getName()), "a");
  EXPECT_EQ(narrow(hint->getIndexes(0)->getProperties(0)), "p");
}

// Read through the generic instance's lazy path (what schema readers use),
// the values reach the store's check all the same.
TEST(ECStandardInstanceXml, TheGenericLazyReadFeedsTheCheckedStore)
{
  // The factory makes standard classes while the module runs: its
  // registry knows them only then.
  OdDgModuleScope module;
  auto values = make<OdDgStandardValuesClassInstance>("EditorCustomAttributes", "StandardValues");
  OdDgECClassInstance& generic = *values;
  generic.setXmlData(parse("<StandardValues xmlns=\"EditorCustomAttributes.01.03\">"
                           "<ValueMap><ValueMap><DisplayString>Red</DisplayString><Value>1</Value></ValueMap>"
                           "</ValueMap><MustBeFromList>True</MustBeFromList><Unknown>1</Unknown></StandardValues>"));
  generic.loadProperties();
  EXPECT_TRUE(values->getMustBeFromList());
  EXPECT_EQ(values->findPropertyValue(OdString("Unknown")), nullptr);
  ASSERT_EQ(values->getValueMapCount(), 1u);
  EXPECT_EQ(values->getValueMap(0)->getValue(), 1);
}

// A document's custom attribute is read into its standard class only when
// every typed value reads whole there as the generic reading would take
// it: else the generic instance keeps what the file holds.
TEST(ECStandardInstanceXml, TypedTextsThatDoNotReadWholeStayGeneric)
{
  // The factory makes standard classes while the module runs: its
  // registry knows them only then.
  OdDgModuleScope module;
  struct Case
  {
    const char* what;
    const char* schema;
    const char* xml;
    bool standard;
    const char* property; // null: what the generic reading makes of it is its own rule
    const char* written;  // the value's text as the instance writes it back
  };
  const Case cases[] = {
    {"ISO date-time", "Acme_Common_Classes",
     "<Comment><Date>2021-07-04T18:30:05</Date></Comment>", true, "Date", nullptr},
    {"tick count", "Acme_Common_Classes", "<Comment><Date>637000000000000000</Date></Comment>", true, "Date",
     "637000000000000000"},
    {"date-time with an offset", "Acme_Common_Classes",
     "<Comment><Date>2021-07-04T18:30:05+02:00</Date></Comment>", false, "Date", "2021-07-04T18:30:05+02:00"},
    {"date-time word", "Acme_Common_Classes", "<Comment><Date>today</Date></Comment>", false, "Date", "today"},
    {"boolean word", "EditorCustomAttributes", "<StandardValues><MustBeFromList>True</MustBeFromList></StandardValues>",
     true, "MustBeFromList", "True"},
    {"boolean one", "EditorCustomAttributes", "<StandardValues><MustBeFromList>1</MustBeFromList></StandardValues>",
     true, "MustBeFromList", "True"},
    {"boolean zero", "EditorCustomAttributes", "<StandardValues><MustBeFromList>0</MustBeFromList></StandardValues>",
     true, "MustBeFromList", "False"},
    {"boolean other word", "EditorCustomAttributes",
     "<StandardValues><MustBeFromList>yes</MustBeFromList></StandardValues>", false, "MustBeFromList", "yes"},
    {"int list", "DgnCustomAttributes",
     "<PresentationCapabilityRequirement><AdditionalCapabilities><int>3</int><int>4</int></AdditionalCapabilities>"
     "</PresentationCapabilityRequirement>",
     true, "AdditionalCapabilities", nullptr},
    {"int list entry no number", "DgnCustomAttributes",
     "<PresentationCapabilityRequirement><AdditionalCapabilities><int>3</int><int>abc</int></AdditionalCapabilities>"
     "</PresentationCapabilityRequirement>",
     false, nullptr, nullptr},
    {"int no number", "EditorCustomAttributes", "<ValueMap><Value>12abc</Value></ValueMap>", false, "Value",
     "12abc"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const OdDgProcessedXmlItemList xml = parse(c.xml);
    ASSERT_GT(xml.size(), 0u);
    const OdString className = xml.getName();
    const OdDgECClassReference cls(className, OdString(c.schema), OdString("01.01"), OdString());
    const OdDgECClassInstancePtr made = odDgCreateECInstanceHolding(xml, cls, nullptr);
    ASSERT_TRUE(made);
    made->loadProperties();
    EXPECT_EQ(made->isStandardClass(), c.standard);
    EXPECT_EQ(dynamic_cast<OdDgECDefaultClassInstanceImpl*>(made.get()) != nullptr, c.standard);
    if (!c.property)
      continue;
    EXPECT_EQ(made->getPropertyCount(), 1u);
    const OdDgECPropertyInstance value = made->getPropertyValue(OdString(c.property));
    EXPECT_EQ(narrow(value.getName()), c.property);
    if (c.written)
      EXPECT_EQ(narrow(odDgECValueText(value)), c.written);
  }
}

// Attributes made here, not read from a file, name their schema by its full
// name and version, as the files' own documents list it: the written
// namespace is a schema a document refers to, and it reads back into the
// same class.
TEST(ECStandardInstanceXml, AttributesMadeHereWriteTheFullSchemaName)
{
  // The classes' own constructors are reached through their registered
  // run-time classes.
  OdDgModuleScope module;
  struct Case
  {
    OdRxClass* (*desc)();
    OdDgECClassReference (*reference)();
    const char* ns;
  };
  const Case cases[] = {
    {&OdDgCommentClassInstance::desc, &odDgMakeCommentClassReference, "Bentley_Common_Classes.1.1"},
    {&OdDgAnyClassClassInstance::desc, &odDgMakeAnyClassClassReference, "Bentley_Standard_Classes.1.1"},
    {&OdDgDateTimeInfoClassInstance::desc, &odDgMakeDateTimeInfoClassReference,
     "Bentley_Standard_CustomAttributes.1.13"},
    {&OdDgAlwaysExpandClassInstance::desc, &odDgMakeAlwaysExpandClassReference, "EditorCustomAttributes.1.3"},
    {&OdDgUnit_AttributesClassInstance::desc, &odDgMakeUnit_AttributesClassReference, "Unit_Attributes.1.0"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.ns);
    // Through the class's own constructor and through its class reference.
    OdRxObjectPtr made = c.desc()->create();
    OdSmartPtr<OdDgECClassInstance> own = OdDgECClassInstance::cast(made.get());
    ASSERT_TRUE(own.get());
    const OdDgECClassReference ref = c.reference();
    std::shared_ptr<OdDgECClassInstance> byReference =
      odDgCreateECClassInstance(ref.schemaName(), ref.version(), ref.getClassName());
    ASSERT_TRUE(byReference);
    for (const OdDgECClassInstance* instance : {own.get(), byReference.get()})
    {
      EXPECT_EQ(instance->isA(), c.desc());
      OdDgProcessedXmlItemList parent = OdDgProcessedXmlItemList::constructNamed(OdString("ECCustomAttributes"));
      instance->writeXml(parent);
      ASSERT_EQ(parent.size(), 1u);
      const OdDgProcessedXmlItemList& written = parent.at(0).childList();
      ASSERT_GT(written.size(), 0u);
      EXPECT_EQ(narrow(written.at(0).getName()), "xmlns");
      EXPECT_EQ(narrow(written.at(0).getText()), c.ns);
      // The written name finds the class again.
      const OdString ns = written.at(0).getText();
      const int dot = ns.find(OdChar('.'));
      ASSERT_GT(dot, 0);
      EXPECT_EQ(odDgCreateECClassInstance(ns.left(dot), ns.mid(dot + 1), instance->getClassName())->isA(), c.desc());
    }
  }
  // The struct entries an attribute reads are made under the schema the
  // attribute was read with; one made here under the full name.
  auto info = make<OdDgGradientInfoClassInstance>("Acme_Common_Classes", "GradientInfo");
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->setXmlData(parse("<GradientInfo xmlns=\"Acme_Common_Classes.01.01\"><GradientKeyColors>"
                                     "<GradientKeyColor><Location>0.5</Location></GradientKeyColor>"
                                     "</GradientKeyColors></GradientInfo>")));
  ASSERT_EQ(info->getGradientKeyColorsCount(), 1u);
  EXPECT_EQ(narrow(info->getGradientKeyColors(0)->getSchemaName()), "Acme_Common_Classes");
  OdRxObjectPtr made = OdDgGradientInfoClassInstance::desc()->create();
  OdSmartPtr<OdDgGradientInfoClassInstance> own = OdDgGradientInfoClassInstance::cast(made.get());
  EXPECT_TRUE(own->setXmlData(parse("<GradientInfo><GradientKeyColors><GradientKeyColor><Location>0.5</Location>"
                                    "</GradientKeyColor></GradientKeyColors></GradientInfo>")));
  ASSERT_EQ(own->getGradientKeyColorsCount(), 1u);
  EXPECT_EQ(narrow(own->getGradientKeyColors(0)->getSchemaName()), "Bentley_Common_Classes");
}
