#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ECTestSupport.h"
#include "ec/DgECClass.h"
#include "ec/DgECForms.h"
#include "elements/DgECInstanceForms.h"

namespace
{
OdDgProcessedXmlItem parsedElement(const std::string& xml)
{
  OdDgProcessedXmlItemList list;
  parseXmlToItemList(OdString(xml.c_str()), list, false);
  return OdDgProcessedXmlItem::constructComplex(list);
}

std::string classOf(const OdDgECClassInstancePtr& i)
{
  if (!i)
    return "";
  return narrow(i->getClassName()) + "@" + narrow(i->getSchemaName()) + "." + narrow(i->getSchemaVersion()) + ":" +
         narrow(i->getSchemaPrefix());
}
} // namespace

// The first element of the name leaves the list; an attribute of that name
// is no element and stays where it was, as does a second element.
TEST(ECForms, TakeElementTakesTheFirstElementOfTheName)
{
  OdDgProcessedXmlItemList items = element("P", {{"ECCustomAttributes", "x"}, {"a", "1"}});
  items.insertAt(OdDgProcessedXmlItem::constructComplex(element("ECCustomAttributes", {{"first", "1"}})), -1);
  items.insertAt(OdDgProcessedXmlItem::constructComplex(element("ECCustomAttributes", {{"second", "2"}})), -1);
  struct Step
  {
    bool taken;
    const char* out;
    const char* left;
  };
  const std::vector<Step> steps = {
    {true, "ECCustomAttributes first=1", "P ECCustomAttributes=x a=1 ECCustomAttributes{second=2}"},
    {true, "ECCustomAttributes second=2", "P ECCustomAttributes=x a=1"},
    {false, "", "P ECCustomAttributes=x a=1"},
  };
  for (const Step& step : steps)
  {
    SCOPED_TRACE(step.left);
    OdDgProcessedXmlItemList out;
    EXPECT_EQ(OdDgECForms::takeElement(items, L"ECCustomAttributes", out), step.taken);
    EXPECT_EQ(step.taken ? describe(out) : std::string(), step.out);
    EXPECT_EQ(describe(items), step.left);
  }
}

// One reader names every custom attribute's class. Read from a schema
// document, a child without namespace is the document's and a listed or
// own schema gives the reference held; read from an element alone, such a
// child names nothing and the namespace's version stands. A listed prefix
// names its schema either way (standard prefixes need the module's lookup:
// the schema reader's tests have it).
TEST(ECForms, CustomAttributeClassesFollowTheReadersRules)
{
  const OdDgECSchemaReferenceArray schemas = references({schemaName("Shop", "01.00", "sh")});
  const OdDgECSchemaReference document = schemaName("Doc", "02.00", "d");
  struct Row
  {
    const char* xml;
    const char* inDocument; // empty: names no class
    const char* alone;
  };
  const std::vector<Row> rows = {
    {"<A xmlns=\"Shop.03.00\"/>", "A@Shop.01.00:sh", "A@Shop.03.00:sh"},
    {"<A/>", "A@Doc.02.00:d", ""},
    {"<A xmlns=\"\"/>", "A@Doc.02.00:d", ""},
    {"<A xmlns=\"Doc.02.05\"/>", "A@Doc.02.00:d", "A@Doc.02.05:"},
    {"<A xmlns=\"Other.01.00\"/>", "A@Other.01.00:", "A@Other.01.00:"},
    {"<sh:A/>", "A@Shop.01.00:sh", "A@Shop.01.00:sh"},
    {"<sh:A xmlns=\"Shop.02.00\"/>", "A@Shop.01.00:sh", "A@Shop.02.00:sh"},
    {"<zz:A/>", "", ""},
    {"<sh:/>", "", ""},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.xml);
    const OdDgProcessedXmlItem child = parsedElement(row.xml);
    EXPECT_EQ(classOf(odDgReadECCustomAttribute(child, schemas, nullptr, &document)), row.inDocument);
    EXPECT_EQ(classOf(odDgReadECCustomAttribute(child, schemas, nullptr)), row.alone);
  }
  // A plain item is no attribute; the namespace is not among the values.
  const OdDgProcessedXmlItem text = OdDgProcessedXmlItem::constructText(OdString("A"), OdString("x"));
  EXPECT_EQ(odDgReadECCustomAttribute(text, schemas, nullptr, &document), nullptr);
  const OdDgECClassInstancePtr read =
    odDgReadECCustomAttribute(parsedElement("<A xmlns=\"Shop.01.00\"><V>1</V></A>"), schemas, nullptr);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->getXmlData().size(), 1u);
}

TEST(ECForms, NamespacesSplitAtTheirFirstDot)
{
  struct Row
  {
    const char* text;
    bool versioned;
    const char* name;
    const char* version;
  };
  const std::vector<Row> rows = {
    {"Shop.01.00", true, "Shop", "01.00"},
    {"Shop", false, "Shop", ""},
    {"Shop.", true, "Shop", ""},
    {".01.00", true, "", "01.00"},
    {"", false, "", ""},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.text);
    OdString name, version;
    EXPECT_EQ(OdDgECForms::splitNamespace(OdString(row.text), name, version), row.versioned);
    EXPECT_EQ(narrow(name), row.name);
    EXPECT_EQ(narrow(version), row.version);
  }
}

// Splits answered again for texts met lately give the parts a first split
// gives: texts asked in turn, more of them than are remembered, one asked
// again at once, and a call whose schema name is the text it splits.
TEST(ECForms, NamespacesSplitTheSameWhenAskedAgain)
{
  const std::vector<std::string> texts = {"A.01.00", "B.02", "C", "D.1.2", "E.", "F.9", "A.01.00", "C", "A.01.00"};
  for (int round = 0; round < 3; ++round)
    for (const std::string& text : texts)
    {
      SCOPED_TRACE(text);
      const std::size_t dot = text.find('.');
      const std::string name = dot == std::string::npos ? text : text.substr(0, dot);
      const std::string version = dot == std::string::npos ? "" : text.substr(dot + 1);
      OdString gotName, gotVersion;
      EXPECT_EQ(OdDgECForms::splitNamespace(OdString(text.c_str()), gotName, gotVersion), dot != std::string::npos);
      EXPECT_EQ(narrow(gotName), name);
      EXPECT_EQ(narrow(gotVersion), version);
      OdString same(text.c_str()), rest;
      OdDgECForms::splitNamespace(same, same, rest);
      EXPECT_EQ(narrow(same), name);
      EXPECT_EQ(narrow(rest), version);
    }
}

// An attribute's text is taken, peeked and read as a flag from the first
// item of its name; an absent one gives the fallback, and a flag taken
// reads as readFlag reads the text taken.
TEST(ECForms, AttributeTextsAndFlagsComeFromTheFirstItemOfTheName)
{
  struct Case
  {
    const char* xml;
    const wchar_t* name;
    const char* text; // taken, the fallback "fb" when absent
  } cases[] = {
    {"<E f=\"true\" g=\"x\"/>", L"f", "true"},
    {"<E f=\"True\"/>", L"f", "True"},
    {"<E f=\"FALSE\"/>", L"f", "FALSE"},
    {"<E f=\"\"/>", L"f", ""},
    {"<E f=\"yes\"><f>true</f></E>", L"f", "yes"},
    {"<E><f>TRUE</f></E>", L"f", "TRUE"},
    {"<E g=\"true\"/>", L"f", "fb"},
  };
  for (const auto& c : cases)
  {
    OdDgProcessedXmlItemList list;
    parseXmlToItemList(OdString(c.xml), list, false);
    const unsigned size = list.size();
    EXPECT_EQ(narrow(OdDgECForms::peekText(list, c.name, L"fb")), c.text) << c.xml;
    EXPECT_EQ(list.size(), size) << c.xml;
    OdDgProcessedXmlItemList forFlag = list;
    const OdString taken = OdDgECForms::takeText(list, c.name, L"fb");
    EXPECT_EQ(narrow(taken), c.text) << c.xml;
    const bool absent = narrow(taken) == "fb";
    EXPECT_EQ(list.size(), absent ? size : size - 1) << c.xml;
    for (const bool fallback : {false, true})
    {
      OdDgProcessedXmlItemList flags = forFlag;
      EXPECT_EQ(OdDgECForms::takeFlag(flags, c.name, fallback), absent ? fallback : OdDgECForms::readFlag(taken))
        << c.xml;
      EXPECT_EQ(flags.size(), list.size()) << c.xml;
    }
  }
  // The fallback of an absent text is the text given, the empty text for none.
  OdDgProcessedXmlItemList empty;
  EXPECT_TRUE(OdDgECForms::takeText(empty, L"f", L"").isEmpty());
  EXPECT_TRUE(OdDgECForms::takeText(empty, L"f", nullptr).isEmpty());
  EXPECT_EQ(narrow(OdDgECForms::takeText(empty, L"f", L"false")), "false");
  // Flags in other letter cases, as the files write them.
  EXPECT_TRUE(OdDgECForms::readFlag(L"True"));
  EXPECT_FALSE(OdDgECForms::readFlag(L"Truth"));
  EXPECT_FALSE(OdDgECForms::readFlag(L"False"));
}

// A class judges a property element by the name its reading gives before
// taking the element apart: the first "propertyName" item, kept encoded.
// The class takes the first property of each name and keeps the others,
// and those without a name, as read.
TEST(ECForms, APropertyIsJudgedByTheNameItsReadingGives)
{
  const struct
  {
    const char* element;
    const char* name;
  } cases[] = {
    {"<ECProperty propertyName=\"Width\" typeName=\"double\"/>", "Width"},
    {"<ECProperty typeName=\"int\"/>", ""},
    {"<ECProperty propertyName=\"\" typeName=\"int\"/>", ""},
    {"<ECArrayProperty propertyName=\"A\\U+0042\" typeName=\"int\" minOccurs=\"1\"/>", "A\\U+0042"},
    {"<ECStructProperty typeName=\"S\"><propertyName>Inner</propertyName></ECStructProperty>", "Inner"},
    {"<ECProperty propertyName=\"Depth\" typeName=\"int\"><propertyName>Other</propertyName></ECProperty>",
     "Depth"},
  };
  std::string children, taken;
  for (const auto& c : cases)
  {
    OdDgProcessedXmlItemList element;
    parseXmlToItemList(OdString(c.element), element, false);
    const OdString peeked = OdDgECForms::propertyNameInXml(element);
    EXPECT_EQ(narrow(peeked), c.name) << c.element;
    const std::string kind = narrow(element.getName());
    OdDgECPropertyPtr read = odDgCreateECProperty(kind == "ECStructProperty", kind == "ECArrayProperty");
    read->readXml(element, OdDgECSchemaReferenceArray(), OdDgECSchemaReference(), nullptr);
    EXPECT_EQ(narrow(read->getName()), narrow(peeked)) << c.element;
    children += c.element;
    if (*c.name)
      taken += std::string(taken.empty() ? "" : " ") + c.name;
  }
  for (const auto& c : cases)
    children += c.element;
  OdDgProcessedXmlItemList classElement;
  parseXmlToItemList(OdString(("<ECClass typeName=\"C\">" + children + "</ECClass>").c_str()), classElement, false);
  OdDgECClassPtr cls = odDgCreateECClass(false);
  cls->readXml(classElement, OdDgECSchemaReferenceArray(), OdDgECSchemaReference(), nullptr);
  std::string names;
  for (OdUInt32 i = 0; i < cls->getPropertyCount(); ++i)
    names += (i ? " " : "") + narrow(cls->getPropertyAt(i)->getName());
  EXPECT_EQ(names, taken);
  // What was not taken comes back with the class, once per element kept.
  OdDgProcessedXmlItemList written;
  cls->writeXml(written);
  std::string text;
  OdString xml;
  writeItemListToXml(xml, written.at(0).childList());
  text = narrow(xml);
  std::size_t widths = 0;
  for (std::size_t at = text.find("propertyName=\"Width\""); at != std::string::npos;
       at = text.find("propertyName=\"Width\"", at + 1))
    ++widths;
  EXPECT_EQ(widths, 2u) << text;
  EXPECT_NE(text.find("<propertyName>Other</propertyName>"), std::string::npos) << text;
}
