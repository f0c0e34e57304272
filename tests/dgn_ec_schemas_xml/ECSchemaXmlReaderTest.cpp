#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "database/DgDatabase.h"
#include "database/DgElementId.h"
#include "database/DgHostAppServices.h"
#include "ecschemas/DgECSchemaElement.h"
#include "ec/DgECForms.h"
#include "ecschemas/DgECSchemaXmlReader.h"
#include "module/DgModule.h"
#include "OdAnsiString.h"
#include "xml/DgECNames.h"

namespace
{
// The EC XML 2.0 namespace: its path is fixed, its host is our setting.
const char* const kDefaultNamespace = "http://ecxml.vt2020.invalid/schemas/Bentley.ECXML.2.0";
// Custom attributes by class name over a holder.
void tally(const OdDgECCustomAttributeHolder& h, std::map<std::string, int>& out);

std::string narrow(const OdString& s)
{
  return std::string(OdAnsiString(s).c_str());
}

OdString wide(const std::string& s)
{
  return OdString(s.c_str());
}

// A document of the given root attributes and children.
OdString document(const std::string& attributes, const std::string& children, const std::string& root = "ECSchema")
{
  return wide("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<" + root + " " + attributes + ">" + children + "</" +
              root + ">");
}

std::string referencesOf(const OdDgECSchemaXmlModel& m)
{
  std::string out;
  for (unsigned i = 0; i < m.references.count(); ++i)
  {
    const OdDgECSchemaReference r = m.references.getAt(i);
    out += (out.empty() ? "" : " ") + narrow(r.getSchemaName()) + "." + narrow(r.getVersion()) + ":" +
           narrow(r.getPrefix());
  }
  return out;
}

std::string classesOf(const OdDgECSchemaXmlModel& m)
{
  std::string out;
  for (const OdDgECClassPtr& c : m.classes.items())
    out += (out.empty() ? "" : " ") + std::string(c->isRelationshipClass() ? "~" : "") + narrow(c->getName()) + "/" +
           std::to_string(c->getPropertyCount());
  return out;
}

void tally(const OdDgECCustomAttributeHolder& h, std::map<std::string, int>& out)
{
  for (OdUInt32 i = 0; i < h.getCustomAttributeCount(); ++i)
    ++out[narrow(h.getCustomAttributeAt(i)->getClassName()) + " " + narrow(h.getCustomAttributeAt(i)->getSchemaName())];
}

// Every custom attribute of the model: its own, its classes', their
// properties' and their relationship ends'.
std::map<std::string, int> customAttributesOf(const OdDgECSchemaXmlModel& m)
{
  std::map<std::string, int> out;
  tally(m, out);
  for (const OdDgECClassPtr& c : m.classes.items())
  {
    tally(*c, out);
    for (OdUInt32 i = 0; i < c->getPropertyCount(); ++i)
      tally(*c->getPropertyAt(i), out);
    if (const OdDgECRelationshipClass* r = dynamic_cast<const OdDgECRelationshipClass*>(c.get()))
      for (const OdDgECRelationshipPtr& end : {r->getSource(), r->getTarget()})
        if (!end.isNull())
          tally(*end, out);
  }
  return out;
}

class ECSchemaXmlReader : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

TEST_F(ECSchemaXmlReader, RootAttributesTakeTheirDefaults)
{
  struct Row
  {
    const char* attributes;
    const char* root;
    const char* name;
    const char* label;
    const char* version;
    const char* prefix;
    const char* xmlns;
    bool hasEc;
  };
  const std::vector<Row> rows = {
    {"schemaName=\"Doors\"", "ECSchema", "Doors", "", "01.00", "", kDefaultNamespace, false},
    {"schemaName=\"Doors\" displayLabel=\"The Doors\"", "ECSchema", "Doors", "The Doors", "01.00", "The Doors",
     kDefaultNamespace, false},
    {"schemaName=\"Doors\" version=\"02.07\" nameSpacePrefix=\"dr\" xmlns=\"urn:x\" xmlns:ec=\"urn:ec\"", "ECSchema",
     "Doors", "", "02.07", "dr", "urn:x", true},
    // The root's name is not checked.
    {"schemaName=\"Walls\" nameSpacePrefix=\"w\"", "Other", "Walls", "", "01.00", "w", kDefaultNamespace, false},
    {"", "ECSchema", "", "", "01.00", "", kDefaultNamespace, false},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.attributes);
    OdDgECSchemaXmlModel m;
    ASSERT_TRUE(m.readXmlText(document(row.attributes, "", row.root), nullptr));
    EXPECT_EQ(narrow(m.schemaName), row.name);
    EXPECT_EQ(narrow(m.displayLabel), row.label);
    EXPECT_EQ(narrow(m.version), row.version);
    EXPECT_EQ(narrow(m.namespacePrefix), row.prefix);
    EXPECT_EQ(narrow(m.xmlNamespace), row.xmlns);
    EXPECT_EQ(m.hasEcNamespace, row.hasEc);
    // Written again and read back, the fields stay; "xmlns:ec" only when
    // it was there.
    const OdString again = m.writeXmlText();
    EXPECT_EQ(narrow(again).find("xmlns:ec") != std::string::npos, row.hasEc);
    OdDgECSchemaXmlModel back;
    ASSERT_TRUE(back.readXmlText(again, nullptr));
    EXPECT_EQ(back.schemaName, m.schemaName);
    EXPECT_EQ(back.version, m.version);
    EXPECT_EQ(back.xmlNamespace, m.xmlNamespace);
    EXPECT_EQ(back.ecNamespace, m.ecNamespace);
    EXPECT_EQ(back.hasEcNamespace, m.hasEcNamespace);
  }
}

TEST_F(ECSchemaXmlReader, TextThatDoesNotReadChangesNothing)
{
  OdDgECSchemaXmlModel m;
  ASSERT_TRUE(m.readXmlText(document("schemaName=\"Doors\"",
                                     "<ECSchemaReference name=\"A\" version=\"01.00\" prefix=\"a\"/>"
                                     "<ECClass typeName=\"Door\"/>"),
                            nullptr));
  for (const char* bad : {"", "not xml at all", "<ECSchema schemaName=\"X\"", "<?xml version=\"1.0\"?>"})
  {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(m.readXmlText(wide(bad), nullptr));
    EXPECT_EQ(narrow(m.schemaName), "Doors");
    EXPECT_EQ(referencesOf(m), "A.01.00:a");
    EXPECT_EQ(classesOf(m), "Door/0");
  }
}

TEST_F(ECSchemaXmlReader, ReferencesAreEncodedAndTheFirstOfANameOrPrefixStays)
{
  OdDgECSchemaXmlModel m;
  ASSERT_TRUE(m.readXmlText(
    document("schemaName=\"S\"", "<ECSchemaReference name=\"My Schema\" version=\"01.13\" prefix=\"my-p\"/>"
                                 "<ECClass typeName=\"Between\"/>"
                                 "<ECSchemaReference name=\"Other\"/>"
                                 "<ECSchemaReference name=\"My Schema\" version=\"09.00\" prefix=\"z\"/>"
                                 "<ECSchemaReference name=\"Third\" prefix=\"my-p\"/>"),
    nullptr));
  EXPECT_EQ(referencesOf(m), "My__x0020__Schema.01.13:my__x002D__p Other.01.00:");
  // A new document's references replace the old ones.
  ASSERT_TRUE(m.readXmlText(document("schemaName=\"S\"", "<ECSchemaReference name=\"New\" prefix=\"n\"/>"), nullptr));
  EXPECT_EQ(referencesOf(m), "New.01.00:n");
}

TEST_F(ECSchemaXmlReader, ClassesAreReadInOrderTheFirstOfANameStaysAndUnknownItemsAreKept)
{
  OdDgECSchemaXmlModel m;
  const std::string children = "<ECCustomAttributes><First xmlns=\"S.01.00\"/></ECCustomAttributes>"
                               "<ECClass typeName=\"Door\" isDomainClass=\"True\">"
                               "<ECProperty propertyName=\"Width\" typeName=\"double\"/>"
                               "<ECProperty propertyName=\"Height\" typeName=\"double\"/></ECClass>"
                               "<Unknown a=\"1\"><Inner/></Unknown>"
                               "<ECRelationshipClass typeName=\"DoorInWall\" strength=\"embedding\">"
                               "<Source cardinality=\"(0,1)\"><Class class=\"Wall\"/></Source>"
                               "<Target cardinality=\"(0,N)\"><Class class=\"Door\"/></Target></ECRelationshipClass>"
                               "<ECClass typeName=\"Door\"><ECProperty propertyName=\"X\" typeName=\"int\"/></ECClass>"
                               "<ECClass/>"
                               "<ECClass typeName=\"Wall\"/>"
                               "<ECCustomAttributes><Second xmlns=\"S.01.00\"/></ECCustomAttributes>";
  ASSERT_TRUE(m.readXmlText(document("schemaName=\"S\" odd=\"yes\"", children), nullptr));
  EXPECT_EQ(classesOf(m), "Door/2 ~DoorInWall/0 Wall/0");
  EXPECT_EQ(m.getCustomAttributeCount(), 1u);
  // The unknown attribute, the unknown element, the second class of a
  // name, the class without one and the second custom-attribute block are
  // kept in order and written back.
  ASSERT_EQ(m.keptItems().size(), 5u);
  EXPECT_EQ(narrow(m.keptItems().at(0).getName()), "odd");
  EXPECT_EQ(narrow(m.keptItems().at(1).getName()), "Unknown");
  EXPECT_EQ(narrow(m.keptItems().at(2).getName()), "ECClass");
  EXPECT_EQ(narrow(m.keptItems().at(3).getName()), "ECClass");
  EXPECT_EQ(narrow(m.keptItems().at(4).getName()), "ECCustomAttributes");
  const std::string written = narrow(m.writeXmlText());
  EXPECT_NE(written.find("odd=\"yes\""), std::string::npos);
  EXPECT_NE(written.find("<Inner"), std::string::npos);
  EXPECT_NE(written.find("Second"), std::string::npos);

  // A document set on a model that holds classes keeps them; its classes
  // of the same names are not taken (the document keeps them).
  ASSERT_TRUE(m.readXmlText(document("schemaName=\"S\"", "<ECClass typeName=\"Wall\"><ECProperty "
                                                         "propertyName=\"T\" typeName=\"int\"/></ECClass>"
                                                         "<ECClass typeName=\"Roof\"/>"),
                            nullptr));
  EXPECT_EQ(classesOf(m), "Door/2 ~DoorInWall/0 Wall/0 Roof/0");
}

// What the model does not take of a document comes back when it is
// written: a reference without a name or with a name or prefix already
// listed, a class without a name and a second class of a name; the
// document read again takes the same and keeps the same.
TEST_F(ECSchemaXmlReader, DuplicateAndNamelessReferencesAndClassesAreKept)
{
  const struct
  {
    const char* child;
    const char* writtenAs; // a text the written document holds
  } kept[] = {
    {"<ECSchemaReference name=\"Ref\" version=\"02.00\" prefix=\"q\"/>", "prefix=\"q\""},
    {"<ECSchemaReference name=\"Other\" version=\"01.00\" prefix=\"r\"/>", "name=\"Other\""},
    {"<ECSchemaReference version=\"01.00\" prefix=\"z\"/>", "prefix=\"z\""},
    {"<ECClass typeName=\"Wall\"><ECProperty propertyName=\"Second\" typeName=\"int\"/></ECClass>",
     "propertyName=\"Second\""},
    {"<ECClass displayLabel=\"Nameless\"/>", "displayLabel=\"Nameless\""},
    {"<ECRelationshipClass typeName=\"Wall\" strength=\"holding\"/>", "strength=\"holding\""},
  };
  std::string children = "<ECSchemaReference name=\"Ref\" version=\"01.00\" prefix=\"r\"/>"
                         "<ECClass typeName=\"Wall\"><ECProperty propertyName=\"First\" typeName=\"int\"/></ECClass>";
  for (const auto& k : kept)
    children += k.child;
  OdDgECSchemaXmlModel m;
  ASSERT_TRUE(m.readXmlText(document("schemaName=\"S\" version=\"01.00\"", children), nullptr));
  EXPECT_EQ(referencesOf(m), "Ref.01.00:r");
  EXPECT_EQ(classesOf(m), "Wall/1");
  EXPECT_EQ(narrow(m.classes.items().front()->getPropertyAt(0)->getName()), "First");
  EXPECT_EQ(m.keptItems().size(), sizeof kept / sizeof kept[0]);
  const std::string written = narrow(m.writeXmlText());
  for (const auto& k : kept)
    EXPECT_NE(written.find(k.writtenAs), std::string::npos) << k.child << "\n" << written;

  OdDgECSchemaXmlModel again;
  ASSERT_TRUE(again.readXmlText(wide(written), nullptr));
  EXPECT_EQ(referencesOf(again), referencesOf(m));
  EXPECT_EQ(classesOf(again), classesOf(m));
  EXPECT_EQ(again.keptItems().size(), m.keptItems().size());
  EXPECT_EQ(narrow(again.writeXmlText()), written);
}

// A document judges a class by the name its reading gives before it takes
// the class element apart: the name is the first "typeName" item as read,
// attribute or element, kept encoded; the judgement keeps the same classes
// as reading each one would.
TEST_F(ECSchemaXmlReader, AClassIsJudgedByTheNameItsReadingGives)
{
  const struct
  {
    const char* element;
    const char* name;
  } cases[] = {
    {"<ECClass typeName=\"Roof\" displayLabel=\"R\"/>", "Roof"},
    {"<ECClass displayLabel=\"Nameless\"/>", ""},
    {"<ECClass typeName=\"\"/>", ""},
    {"<ECClass typeName=\"A\\U+0042\"/>", "A\\U+0042"},
    {"<ECClass typeName=\"A&#x42;\"/>", "AB"},
    {"<ECClass><typeName>Floor</typeName></ECClass>", "Floor"},
    {"<ECClass typeName=\"Door\"><typeName>Floor</typeName></ECClass>", "Door"},
    {"<ECRelationshipClass typeName=\"Holds\" strength=\"holding\"/>", "Holds"},
  };
  std::string children = "<ECClass typeName=\"Wall\"/>";
  std::string taken = "Wall/0";
  for (const auto& c : cases)
  {
    OdDgProcessedXmlItemList element;
    parseXmlToItemList(wide(c.element), element, false);
    const OdString peeked = OdDgECClass::nameInXml(element);
    EXPECT_EQ(narrow(peeked), c.name) << c.element;
    OdDgECClassPtr read = odDgCreateECClass(narrow(element.getName()) == "ECRelationshipClass");
    read->readXml(element, OdDgECSchemaReferenceArray(), OdDgECSchemaReference(), nullptr);
    EXPECT_EQ(narrow(read->getName()), narrow(peeked)) << c.element;
    children += c.element;
    if (*c.name)
      taken += std::string(" ") + (read->isRelationshipClass() ? "~" : "") + c.name + "/0";
  }
  // Each class again after all: a second of a name is kept as read.
  for (const auto& c : cases)
    children += c.element;
  OdDgECSchemaXmlModel m;
  ASSERT_TRUE(m.readXmlText(document("schemaName=\"S\"", children), nullptr));
  EXPECT_EQ(classesOf(m), taken);
  const unsigned nameless = 2;
  EXPECT_EQ(m.keptItems().size(), nameless + sizeof cases / sizeof cases[0]);
  OdDgECSchemaXmlModel again;
  ASSERT_TRUE(again.readXmlText(m.writeXmlText(), nullptr));
  EXPECT_EQ(classesOf(again), classesOf(m));
  EXPECT_EQ(again.keptItems().size(), m.keptItems().size());
}

// What a class of a document does not take (a second property of a name, a
// second end, an unknown child, a repeated base class) comes back in the
// class, in its order, also when read from the text that gave the model.
TEST_F(ECSchemaXmlReader, WhatAClassDoesNotTakeIsKeptInItsOrder)
{
  const std::string children =
    "<ECRelationshipClass typeName=\"R\" odd=\"1\">"
    "<BaseClass>B</BaseClass><BaseClass>B</BaseClass>"
    "<ECProperty propertyName=\"A\" typeName=\"int\"/>"
    "<ECProperty propertyName=\"A\" typeName=\"double\"><Note n=\"2\"/></ECProperty>"
    "<Source cardinality=\"(0,N)\"><Class class=\"B\"/><Extra/></Source>"
    "<Target><Class class=\"B\"/></Target><Target roleLabel=\"second\"/>"
    "<Unknown u=\"3\"/></ECRelationshipClass><ECClass typeName=\"B\"/>";
  OdDgECSchemaXmlModel m;
  ASSERT_TRUE(m.readXmlText(document("schemaName=\"S\"", children), nullptr));
  EXPECT_EQ(classesOf(m), "~R/1 B/0");
  const std::string written = narrow(m.writeXmlText());
  // The unknown attribute stays on the class element; kept children follow
  // what the class writes of its own.
  const char* inOrder[] = {"odd=\"1\"",          "<BaseClass>B</BaseClass>", "propertyName=\"A\"",
                           "<Extra",              "<BaseClass>B</BaseClass>", "typeName=\"double\"",
                           "<Note n=\"2\"",       "roleLabel=\"second\"",     "<Unknown u=\"3\"",
                           "typeName=\"B\""};
  std::size_t at = 0;
  for (const char* text : inOrder)
  {
    const std::size_t found = written.find(text, at);
    ASSERT_NE(found, std::string::npos) << text << " after " << at << " in " << written;
    at = found + 1;
  }
  // Read back, the written document gives the same model.
  OdDgECSchemaXmlModel back;
  ASSERT_TRUE(back.readXmlText(wide(written), nullptr));
  EXPECT_EQ(classesOf(back), "~R/1 B/0");
  EXPECT_EQ(narrow(back.writeXmlText()), written);
}

TEST_F(ECSchemaXmlReader, CustomAttributesOfOwnReferencedAndUnknownSchemasAreKept)
{
  OdDgECSchemaXmlModel m;
  ASSERT_TRUE(m.readXmlText(
    document("schemaName=\"S\" version=\"01.00\"",
             "<ECSchemaReference name=\"Ref\" version=\"01.02\" prefix=\"r\"/>"
             "<ECCustomAttributes><Own xmlns=\"S.01.00\"><V>1</V></Own><Theirs xmlns=\"Ref.01.02\"/>"
             "<Stranger xmlns=\"Nowhere.01.00\"/><Own xmlns=\"S.01.00\"><V>2</V></Own></ECCustomAttributes>"),
    nullptr));
  ASSERT_EQ(m.getCustomAttributeCount(), 3u);
  EXPECT_EQ(narrow(m.getCustomAttributeAt(0)->getSchemaName()), "S");
  EXPECT_EQ(narrow(m.getCustomAttributeAt(1)->getSchemaName()), "Ref");
  EXPECT_EQ(narrow(m.getCustomAttributeAt(1)->getSchemaPrefix()), "r");
  EXPECT_EQ(narrow(m.getCustomAttributeAt(2)->getSchemaName()), "Nowhere");
  // The second instance of a class is not an instance but comes back.
  EXPECT_EQ(m.unreadCustomAttributes().size(), 1u);
  const std::string written = narrow(m.writeXmlText());
  EXPECT_NE(written.find("Stranger"), std::string::npos);
  EXPECT_NE(written.find(">2<"), std::string::npos);
  // The schema an attribute names is listed when written, the schema
  // itself is not.
  OdDgECSchemaXmlModel listed;
  ASSERT_TRUE(listed.readXmlText(wide(written), nullptr));
  EXPECT_EQ(referencesOf(listed), "Ref.01.02:r Nowhere.01.00:");
  EXPECT_EQ(referencesOf(m), "Ref.01.02:r");
}

TEST_F(ECSchemaXmlReader, CustomAttributeClassesResolveThroughTheReferences)
{
  OdDgECSchemaReferenceArray refs;
  refs.append(OdDgECSchemaReference(OdString("Ref"), OdString("01.02"), OdString("r")), false);
  struct Row
  {
    const char* className;
    const char* ns;
    const char* schema;   // empty: unresolved
  };
  const std::vector<Row> rows = {
    {"A", "Ref.01.02", "Ref"},   {"A", "Ref.09.99", "Ref"}, {"A", "Ref", ""},
    {"A", "Other.01.00", ""},    {"A", "", ""},             {"A B", "Ref.01.02", "Ref"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(std::string(row.className) + " " + row.ns);
    const OdDgECClassReference c = odDgClassReferenceFromNamespace(wide(row.className), wide(row.ns), refs);
    EXPECT_EQ(narrow(c.getSchemaName()), row.schema);
    if (*row.schema)
      EXPECT_EQ(c.getClassName(), odDgEncodeECName(wide(row.className)));
    // A reader that has split the namespace already resolves it alike.
    OdString name, version;
    const bool split = OdDgECForms::splitNamespace(wide(row.ns), name, version);
    const OdDgECClassReference fromParts = odDgClassReferenceFromSchemaName(wide(row.className), name, split, refs);
    EXPECT_EQ(narrow(fromParts.getSchemaName()), row.schema);
    EXPECT_EQ(fromParts.getClassName(), c.getClassName());
    EXPECT_EQ(fromParts.getVersion(), c.getVersion());
    EXPECT_EQ(fromParts.getPrefix(), c.getPrefix());
  }
}

// The schema model takes the header out of the root and fills in what it
// lacks; the item type libraries keep the root as read and leave the gaps
// empty. Neither takes an element child for an attribute.
TEST_F(ECSchemaXmlReader, HeaderFormsKeepEachReadersDefaults)
{
  struct Row
  {
    const char* xml;
    bool take;
    const char* prefix;
    const char* xmlns;
    const char* version;
    const char* ecNamespace; // null: none
    unsigned itemsLeft;
  };
  const char* const labelled = "<ECSchema schemaName=\"S\" displayLabel=\"L\"/>";
  const char* const full = "<ECSchema schemaName=\"S\" nameSpacePrefix=\"p\" version=\"02.01\" xmlns=\"urn:x\" "
                           "xmlns:ec=\"urn:ec\"/>";
  const char* const childNamedVersion = "<ECSchema schemaName=\"S\"><version>09.09</version></ECSchema>";
  const std::vector<Row> rows = {
    {labelled, true, "L", kDefaultNamespace, "01.00", nullptr, 0},
    {labelled, false, "", "", "01.00", nullptr, 2},
    {full, true, "p", "urn:x", "02.01", "urn:ec", 0},
    {full, false, "p", "urn:x", "02.01", "urn:ec", 5},
    {childNamedVersion, true, "", kDefaultNamespace, "01.00", nullptr, 1},
    {childNamedVersion, false, "", "", "01.00", nullptr, 2},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(std::string(row.xml) + (row.take ? " taken" : " kept"));
    OdDgProcessedXmlItemList root;
    parseXmlToItemList(wide(row.xml), root, false);
    OdDgECSchemaHeaderForm form;
    form.take = row.take;
    form.prefixFromLabel = row.take;
    form.xmlNamespace = row.take ? kOdDgECXml2Namespace : L"";
    const OdDgECSchemaHeader h = odDgReadECSchemaHeader(root, form);
    EXPECT_EQ(narrow(h.schemaName), "S");
    EXPECT_EQ(narrow(h.namespacePrefix), row.prefix);
    EXPECT_EQ(narrow(h.xmlNamespace), row.xmlns);
    EXPECT_EQ(narrow(h.version), row.version);
    EXPECT_EQ(h.hasEcNamespace, row.ecNamespace != nullptr);
    EXPECT_EQ(narrow(h.ecNamespace), row.ecNamespace ? row.ecNamespace : "");
    EXPECT_EQ(root.size(), row.itemsLeft);
  }
}

// An element child named like a header attribute is content: the model
// keeps it and writes it back beside the attribute it writes itself.
TEST_F(ECSchemaXmlReader, ChildrenNamedLikeHeaderAttributesAreKept)
{
  OdDgECSchemaXmlModel m;
  ASSERT_TRUE(m.readXmlText(document("schemaName=\"S\"", "<version>09.09</version><xmlns>n</xmlns>"), nullptr));
  EXPECT_EQ(narrow(m.version), "01.00");
  EXPECT_EQ(narrow(m.xmlNamespace), kDefaultNamespace);
  ASSERT_EQ(m.keptItems().size(), 2u);
  const std::string written = narrow(m.writeXmlText());
  EXPECT_NE(written.find("<version>09.09</version>"), std::string::npos) << written;
  EXPECT_NE(written.find("<xmlns>n</xmlns>"), std::string::npos) << written;
}

// References read with the version a reader gives a reference without one,
// and write back name, version and prefix.
TEST_F(ECSchemaXmlReader, ReferencesReadTheirReadersVersionDefaultAndWriteBack)
{
  struct Row
  {
    const char* xml;
    const wchar_t* versionDefault;
    const char* read; // name.version:prefix
  };
  const std::vector<Row> rows = {
    {"<ECSchemaReference name=\"A\" version=\"01.02\" prefix=\"a\"/>", L"01.00", "A.01.02:a"},
    {"<ECSchemaReference name=\"A\" prefix=\"a\"/>", L"01.00", "A.01.00:a"},
    {"<ECSchemaReference name=\"A\" prefix=\"a\"/>", L"", "A.:a"},
    {"<ECSchemaReference name=\"A b\"><version>07.00</version></ECSchemaReference>", L"01.00",
     "A__x0020__b.01.00:"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.xml);
    OdDgProcessedXmlItemList element;
    parseXmlToItemList(wide(row.xml), element, false);
    const OdDgECSchemaReference r = readECSchemaReference(element, row.versionDefault);
    EXPECT_EQ(narrow(r.getSchemaName()) + "." + narrow(r.getVersion()) + ":" + narrow(r.getPrefix()), row.read);
    OdDgProcessedXmlItemList parent = OdDgProcessedXmlItemList::constructNamed(L"ECSchema");
    writeECSchemaReference(parent, r);
    ASSERT_EQ(parent.size(), 1u);
    EXPECT_EQ(narrow(parent.at(0).getName()), "ECSchemaReference");
    EXPECT_EQ(readECSchemaReference(parent.at(0).childList(), L"none"), r);
  }
}

// A "prefix:Class" custom attribute of a document names its schema by the
// prefix (a listed one, else a standard one) and is written back under its
// class's own name; one whose prefix names no schema is kept as it came.
TEST_F(ECSchemaXmlReader, PrefixedCustomAttributesTakeTheSchemaOfTheirPrefix)
{
  OdDgECSchemaXmlModel m;
  ASSERT_TRUE(m.readXmlText(
    document("schemaName=\"S\" version=\"01.00\"",
             "<ECSchemaReference name=\"Ref\" version=\"01.02\" prefix=\"r\"/>"
             "<ECCustomAttributes><r:A><V>1</V></r:A><zz:B/><C/><beca:AlwaysExpand/></ECCustomAttributes>"),
    nullptr));
  struct Row
  {
    const char* className;
    const char* schema;
    const char* version;
    const char* prefix;
  };
  const std::vector<Row> rows = {
    {"A", "Ref", "01.02", "r"},
    {"C", "S", "01.00", ""},
    {"AlwaysExpand", "EditorCustomAttributes", "01.03", "beca"},
  };
  ASSERT_EQ(m.getCustomAttributeCount(), rows.size());
  for (unsigned i = 0; i < rows.size(); ++i)
  {
    SCOPED_TRACE(rows[i].className);
    const OdDgECClassInstancePtr ca = m.getCustomAttributeAt(i);
    EXPECT_EQ(narrow(ca->getClassName()), rows[i].className);
    EXPECT_EQ(narrow(ca->getSchemaName()), rows[i].schema);
    EXPECT_EQ(narrow(ca->getSchemaVersion()), rows[i].version);
    EXPECT_EQ(narrow(ca->getSchemaPrefix()), rows[i].prefix);
  }
  ASSERT_EQ(m.unreadCustomAttributes().size(), 1u);
  EXPECT_EQ(narrow(m.unreadCustomAttributes().at(0).getName()), "zz:B");
  // Changed, the block is written from the instances.
  m.getCustomAttributeAt(0)->setChanged(true);
  const std::string written = narrow(m.writeXmlText());
  EXPECT_NE(written.find("<A xmlns=\"Ref.01.02\""), std::string::npos) << written;
  EXPECT_NE(written.find("<zz:B"), std::string::npos) << written;
  EXPECT_EQ(written.find("__x003A__"), std::string::npos) << written;
}

// The schemas of the drawings read into the counts measured from the files.
TEST_F(ECSchemaXmlReader, RealSchemasReadIntoTheirClassesAndPropertiesAndWriteBackAlike)
{
  std::vector<std::string> files;
  for (const std::string& f : dgel::v8Files())
    if (f.find("/mspython/") != std::string::npos)
      files.push_back(f);
  if (files.empty())
    GTEST_SKIP() << "the drawings are absent";
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // "file schema version" -> "classes/relationships/properties/references".
  std::map<std::string, std::string> seen;
  int schemas = 0;
  std::map<std::string, int> ifc;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr file = services->createDatabase();
    file->readFile(OdString(path.c_str()));
    file->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      OdDgECSchema* s = dynamic_cast<OdDgECSchema*>(e.get());
      if (!s)
        return;
      ++schemas;
      OdDgECSchemaXmlModel m;
      ASSERT_TRUE(m.readXmlText(s->getXmlText(), file.get()));
      unsigned classes = 0, relationships = 0, properties = 0;
      for (const OdDgECClassPtr& c : m.classes.items())
      {
        ++(c->isRelationshipClass() ? relationships : classes);
        properties += c->getPropertyCount();
      }
      const std::string name = path.substr(path.rfind('/') + 1) + " " + narrow(m.schemaName) + " " +
                               narrow(m.version);
      EXPECT_EQ(seen.count(name), 0u);
      seen[name] = std::to_string(classes) + "/" + std::to_string(relationships) + "/" +
                   std::to_string(properties) + "/" + std::to_string(m.references.count());
      if (m.schemaName == OdString("IFC2x3"))
        ifc = customAttributesOf(m);
      // The written document reads back to the same counts.
      OdDgECSchemaXmlModel back;
      ASSERT_TRUE(back.readXmlText(m.writeXmlText(), file.get()));
      EXPECT_EQ(back.classes.size(), m.classes.size());
      EXPECT_EQ(back.references.count(), m.references.count());
      EXPECT_EQ(back.getCustomAttributeCount(), m.getCustomAttributeCount());
      EXPECT_EQ(classesOf(back), classesOf(m));
      EXPECT_EQ(customAttributesOf(back), customAttributesOf(m));
    });
  }
  EXPECT_EQ(schemas, 15);
  const std::string bsca = "Bentley_Standard_CustomAttributes";
  const std::map<std::string, std::string> expected = {
    {"AddURLLink_Test.dgn " + bsca + " 01.14", "77/0/200/1"},
    {"AddURLLink_Test.dgn DgnCustomAttributes 01.00", "28/0/45/2"},
    {"AddURLLink_Test.dgn EditorCustomAttributes 01.03", "31/0/44/0"},
    {"DisplaySetExample.dgn " + bsca + " 01.13", "71/0/191/1"},
    {"DisplaySetExample.dgn DgnCustomAttributes 01.00", "27/0/44/2"},
    {"DisplaySetExample.dgn EditorCustomAttributes 01.03", "31/0/44/0"},
    {"ExchangeDataBetweenExcelAndItemType.dgn " + bsca + " 01.13", "71/0/191/1"},
    {"ExchangeDataBetweenExcelAndItemType.dgn DgnCustomAttributes 01.00", "27/0/44/2"},
    {"ExchangeDataBetweenExcelAndItemType.dgn EditorCustomAttributes 01.03", "31/0/44/0"},
    {"GlassColor.dgn " + bsca + " 01.13", "71/0/191/1"},
    {"GlassColor.dgn EditorCustomAttributes 01.03", "31/0/44/0"},
    {"GlassColor.dgn IFC2x3 01.00", "938/445/1161/3"},
    {"SelectExample.dgn " + bsca + " 01.13", "71/0/191/1"},
    {"SelectExample.dgn DgnCustomAttributes 01.00", "27/0/44/2"},
    {"SelectExample.dgn EditorCustomAttributes 01.03", "31/0/44/0"},
  };
  EXPECT_EQ(seen, expected);
  // IFC2x3's custom attributes: its own ones resolve to it, the standard
  // ones to the schemas named, none is lost.
  int total = 0;
  for (const auto& c : ifc)
    total += c.second;
  EXPECT_EQ(total, 2484);
  const std::map<std::string, int> byClass = {
    {"OPTIONAL IFC2x3", 876},
    {"IsmMinimumValueAttributes IFC2x3", 185},
    {"UnitSpecification Unit_Attributes", 314},
    {"StandardValues EditorCustomAttributes", 352},
    {"ExtendType EditorCustomAttributes", 238},
    {"DgnECRelationshipOptions " + bsca, 414},
    {"DisplayOptions " + bsca, 103},
    {"RelatedItemsDisplaySpecifications " + bsca, 1},
    {"SyncIDSpecification " + bsca, 1},
  };
  EXPECT_EQ(ifc, byClass);
}

TEST_F(ECSchemaXmlReader, ClassNamesResolveThroughListedThenStandardPrefixes)
{
  OdDgECSchemaReferenceArray refs;
  refs.append(OdDgECSchemaReference(OdString("Ref"), OdString("01.02"), OdString("r")), false);
  const OdDgECSchemaReference own(OdString("Own"), OdString("01.00"), OdString("o"));
  OdDgECSchemaReferenceArray listsStandard;
  listsStandard.append(OdDgECSchemaReference(OdString("Bentley_Standard_CustomAttributes"), OdString("01.14"),
                                             OdString("bsca")),
                       false);
  struct Row
  {
    const char* text;
    const OdDgECSchemaReferenceArray* references;
    const char* className;
    const char* schema;   // name.version
  };
  const std::vector<Row> rows = {
    {"Door", &refs, "Door", "Own.01.00"},
    {"r:Door", &refs, "Door", "Ref.01.02"},
    {"zz:Door", &refs, "Door", "Own.01.00"},
    {"bsca:Door", &refs, "Door", "Bentley_Standard_CustomAttributes.01.13"},
    {"beca:Door", &refs, "Door", "EditorCustomAttributes.01.03"},
    // A listed prefix comes before the standard table.
    {"bsca:Door", &listsStandard, "Door", "Bentley_Standard_CustomAttributes.01.14"},
    // The first colon splits; a further one stays in the name, escaped.
    {"r:a:b", &refs, "a__x003A__b", "Ref.01.02"},
    {"My Door", &refs, "My__x0020__Door", "Own.01.00"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.text);
    const OdDgECClassReference c = odDgResolveECClassName(wide(row.text), *row.references, own);
    EXPECT_EQ(narrow(c.getClassName()), row.className);
    EXPECT_EQ(narrow(c.getSchemaName()) + "." + narrow(c.getVersion()), row.schema);
  }
}

TEST_F(ECSchemaXmlReader, TypeNamesGiveTheirCodesAndStructClasses)
{
  OdDgECSchemaReferenceArray refs;
  refs.append(OdDgECSchemaReference(OdString("Ref"), OdString("01.02"), OdString("r")), false);
  const OdDgECSchemaReference own(OdString("Own"), OdString("01.00"), OdString("o"));
  const std::vector<std::pair<const char*, OdDgECPropertyType>> primitives = {
    {"string", kECTypeString}, {"double", kECTypeDouble},     {"int", kECTypeInt},
    {"long", kECTypeLong},     {"boolean", kECTypeBoolean},   {"dateTime", kECTypeDateTime},
    {"point3d", kECTypePoint3d}, {"binary", kECTypeBinary},
  };
  for (const auto& p : primitives)
  {
    SCOPED_TRACE(p.first);
    OdDgECClassReference structClass;
    EXPECT_EQ(odDgParseECTypeName(wide(p.first), refs, own, structClass), p.second);
    EXPECT_TRUE(structClass.getClassName().isEmpty());
  }
  for (const char* notPrimitive : {"String", "r:Door", "Door"})
  {
    SCOPED_TRACE(notPrimitive);
    OdDgECClassReference structClass;
    EXPECT_EQ(odDgParseECTypeName(wide(notPrimitive), refs, own, structClass), kECTypeStruct);
    EXPECT_EQ(structClass, odDgResolveECClassName(wide(notPrimitive), refs, own));
    EXPECT_FALSE(structClass.getClassName().isEmpty());
  }
}

TEST_F(ECSchemaXmlReader, HostileDocumentsReadWithoutHarm)
{
  std::string deep;
  for (int i = 0; i < 20000; ++i)
    deep += "<ECClass typeName=\"D\">";
  struct Row
  {
    std::string children;
    const char* classes;
    const char* references;
  };
  const std::vector<Row> rows = {
    {"<ECClass>text only</ECClass><ECRelationshipClass/>", "", ""},
    {"<ECSchemaReference/><ECSchemaReference name=\"\" prefix=\"p\"/>", "", ""},
    {"<ECClass typeName=\"A\"><ECProperty/><ECProperty propertyName=\"x\" typeName=\"zz:Q:R\"/></ECClass>", "A/1",
     ""},
    {deep, nullptr, ""},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.children.substr(0, 60));
    OdDgECSchemaXmlModel m;
    const bool read = m.readXmlText(document("schemaName=\"S\"", row.children), nullptr);
    if (!row.classes)
      continue;   // too deep for the parser: read or refused, never a crash
    ASSERT_TRUE(read);
    EXPECT_EQ(classesOf(m), row.classes);
    EXPECT_EQ(referencesOf(m), row.references);
  }
}

TEST_F(ECSchemaXmlReader, ReadClassesAreTheModelsOwnAndUnmodified)
{
  OdDgECSchemaXmlModel m;
  ASSERT_TRUE(m.readXmlText(document("schemaName=\"Doors\" version=\"01.02\" nameSpacePrefix=\"d\"",
                                     "<ECClass typeName=\"Door\"><ECProperty propertyName=\"Width\" "
                                     "typeName=\"double\"/></ECClass>"
                                     "<ECRelationshipClass typeName=\"Hinges\"/>"
                                     "<ECClass typeName=\"Frame\"/>"),
                            nullptr));
  ASSERT_EQ(m.classes.size(), 3u);
  for (const OdDgECClassPtr& cls : m.classes.items())
  {
    SCOPED_TRACE(narrow(cls->getName()));
    // The held class is the one read, owned by the model it was read into,
    // so that a rename or change reaches the schema.
    EXPECT_EQ(cls->getOwnerSchema(), static_cast<OdDgECDefinitionOwner*>(&m));
    EXPECT_EQ(narrow(cls->getSchemaReference().getSchemaName()), "Doors");
    EXPECT_FALSE(cls->isModified());
    EXPECT_EQ(m.classes.get(OdDgECItemKey(cls->getName(), OdString())), cls);
  }
  EXPECT_EQ(m.classes.getAt(0)->getPropertyCount(), 1u);
}

// The class reader on its own: a root's class elements become classes of
// the schema as it stands (its name, version and prefix), read against its
// references; the rest of the root and the classes not taken are kept.
TEST_F(ECSchemaXmlReader, SchemaClassesAreReadFromARootAgainstTheSchemaAsItStands)
{
  OdDgECSchemaXmlModel m;
  m.schemaName = L"Shop";
  m.version = L"02.05";
  m.namespacePrefix = L"sh";
  m.references.append(OdDgECSchemaReference(L"Other", L"01.00", L"ot"), false);
  OdDgProcessedXmlItemList root;
  parseXmlToItemList(document("schemaName=\"Ignored\"",
                              "<ECClass typeName=\"Door\"><BaseClass>ot:Panel</BaseClass></ECClass>"
                              "<Note>text</Note>"
                              "<ECRelationshipClass typeName=\"Hangs\"/>"
                              "<ECClass typeName=\"Door\"/>"
                              "<ECSchemaReference name=\"Late\" version=\"01.00\" prefix=\"lt\"/>"),
                     root, false);
  m.readECSchemaClasses(root, nullptr);
  EXPECT_EQ(classesOf(m), "Door/0 ~Hangs/0");
  // The root's own attribute is no class either: it is kept with the rest.
  std::vector<std::string> kept;
  for (unsigned i = 0; i < m.keptItems().size(); ++i)
    kept.push_back(narrow(m.keptItems().at(i).getName()));
  EXPECT_EQ(kept, (std::vector<std::string>{"schemaName", "Note", "ECClass", "ECSchemaReference"}));
  // A reference element is left to the reference reader: no reference
  // joins the model here.
  EXPECT_EQ(referencesOf(m), "Other.01.00:ot");
  for (const OdDgECClassPtr& c : m.classes.items())
  {
    SCOPED_TRACE(narrow(c->getName()));
    const OdDgECSchemaReference s = c->getSchemaReference();
    EXPECT_EQ(narrow(s.getSchemaName()), "Shop");
    EXPECT_EQ(narrow(s.getVersion()), "02.05");
    EXPECT_EQ(narrow(s.getPrefix()), "sh");
    EXPECT_FALSE(c->isModified());
  }
  const OdDgECClassPtr door = m.classes.items().front();
  ASSERT_EQ(door->getBaseClassCount(), 1u);
  EXPECT_EQ(narrow(door->getBaseClassAt(0).getSchemaName()), "Other");
  EXPECT_EQ(narrow(door->getBaseClassAt(0).getClassName()), "Panel");
}

// The custom attributes of a document's definitions are made when first
// asked for: they come out as the document had them whatever happened to
// the model between (references changed, the class copied, the schema
// written back), and asking is no change.
TEST_F(ECSchemaXmlReader, CustomAttributesAskedForLateReadAsTheDocumentHadThem)
{
  const OdString text = document(
    "schemaName=\"S\" version=\"01.00\"",
    "<ECSchemaReference name=\"Ref\" version=\"01.02\" prefix=\"r\"/>"
    "<ECClass typeName=\"Door\"><ECCustomAttributes><r:A><V>1</V></r:A><Own xmlns=\"S.01.00\"/>"
    "<Own xmlns=\"S.01.00\"><V>2</V></Own></ECCustomAttributes>"
    "<ECProperty propertyName=\"Width\" typeName=\"double\"><ECCustomAttributes><Theirs xmlns=\"Ref.01.02\"/>"
    "</ECCustomAttributes></ECProperty></ECClass>");
  const auto attributesOf = [](const OdDgECCustomAttributeHolder& h) {
    std::string out;
    for (OdUInt32 i = 0; i < h.getCustomAttributeCount(); ++i)
    {
      const OdDgECClassInstancePtr ca = h.getCustomAttributeAt(i);
      out += (out.empty() ? "" : " ") + narrow(ca->getSchemaName()) + ":" + narrow(ca->getSchemaPrefix()) + ":" +
             narrow(ca->getClassName());
    }
    return out;
  };
  const std::string door = "Ref:r:A S::Own";
  const std::string width = "Ref:r:Theirs";

  OdDgECSchemaXmlModel eager;
  ASSERT_TRUE(eager.readXmlText(text, nullptr));
  const std::string asRead = narrow(eager.writeXmlText());
  ASSERT_EQ(eager.classes.size(), 1u);
  EXPECT_EQ(attributesOf(*eager.classes.getAt(0)), door);
  EXPECT_EQ(attributesOf(*eager.classes.getAt(0)->getPropertyAt(0)), width);
  EXPECT_FALSE(eager.classes.getAt(0)->isModified());
  // Written back unasked and asked alike: the block as read.
  EXPECT_EQ(narrow(eager.writeXmlText()), asRead);
  EXPECT_NE(asRead.find("<V>2</V>"), std::string::npos) << asRead;

  // The references as the document gave them, not as they are when asked.
  OdDgECSchemaXmlModel changed;
  ASSERT_TRUE(changed.readXmlText(text, nullptr));
  changed.references.clear();
  EXPECT_EQ(attributesOf(*changed.classes.getAt(0)), door);
  EXPECT_EQ(attributesOf(*changed.classes.getAt(0)->getPropertyAt(0)), width);

  // A copy taken before anyone asked has them, and so does its source.
  OdDgECSchemaXmlModel copied;
  ASSERT_TRUE(copied.readXmlText(text, nullptr));
  const OdDgECClassPtr copy = copied.classes.getAt(0)->clone();
  EXPECT_EQ(attributesOf(*copy), door);
  EXPECT_EQ(attributesOf(*copy->getPropertyAt(0)), width);
  EXPECT_EQ(attributesOf(*copied.classes.getAt(0)), door);

  // The second instance of a class is kept for the writer either way.
  OdDgECSchemaXmlModel edited;
  ASSERT_TRUE(edited.readXmlText(text, nullptr));
  ASSERT_TRUE(edited.classes.getAt(0)->removeCustomAttributeAt(0));
  const std::string written = narrow(edited.writeXmlText());
  EXPECT_EQ(written.find("<A "), std::string::npos) << written;
  EXPECT_NE(written.find("<V>2</V>"), std::string::npos) << written;
}
