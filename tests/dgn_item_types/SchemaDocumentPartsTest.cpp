#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ItemTypeXmlFixtures.h"
#include "itemtypes/DgItemTypeLibraryModel.h"

using namespace itemTypeTests;

namespace
{
std::string referencesOf(const OdDgSchemaDocumentParts& p)
{
  std::string out;
  for (const OdDgECSchemaReference& r : p.references)
    out += (out.empty() ? "" : " ") + narrow(r.getSchemaName()) + "." + narrow(r.getVersion()) + ":" +
           narrow(r.getPrefix());
  return out;
}
} // namespace

// A library's document keeps its root as read; a root without a prefix is
// known by its display label, one without a namespace (null in the table)
// is of the namespace of one made here, a reference without a version is
// of "01.00", and an element named like an attribute stays content.
TEST(SchemaDocumentParts, TheHeaderIsReadWithItsDefaults)
{
  struct Row
  {
    const char* xml;
    const char* prefix;
    const char* xmlns;
    const char* ecNamespace;
    const char* version;
    const char* references;
    const char* written; // a text the regenerated document holds
  };
  const std::vector<Row> rows = {
    {"<ECSchema schemaName=\"S\" displayLabel=\"L\"><ECSchemaReference name=\"R\" prefix=\"r\"/></ECSchema>", "L",
     nullptr, nullptr, "01.00", "R.01.00:r", "<ECSchemaReference name=\"R\" version=\"01.00\" prefix=\"r\"/>"},
    {"<ECSchema schemaName=\"S\" displayLabel=\"Room Kit\"/>", "Room Kit", nullptr, nullptr, "01.00", "",
     "nameSpacePrefix=\"Room Kit\""},
    {"<ECSchema schemaName=\"S\" version=\"03.00\" xmlns=\"urn:only\"/>", "", "urn:only", nullptr, "03.00", "",
     "nameSpacePrefix=\"\""},
    {"<ECSchema schemaName=\"S\" nameSpacePrefix=\"p\" version=\"02.00\" xmlns=\"urn:x\" xmlns:ec=\"urn:ec\">"
     "<ECSchemaReference name=\"R\" version=\"01.02\" prefix=\"r\"/><version>9</version></ECSchema>",
     "p", "urn:x", "urn:ec", "02.00", "R.01.02:r", "<version>9</version>"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.xml);
    OdDgSchemaDocumentParts p;
    ASSERT_TRUE(p.read(OdString(row.xml)));
    EXPECT_EQ(narrow(p.schemaName), "S");
    EXPECT_EQ(narrow(p.namespacePrefix), row.prefix);
    const std::string made = narrow(OdString(kOdDgECXmlNamespace));
    EXPECT_EQ(narrow(p.xmlNamespace), row.xmlns ? row.xmlns : made);
    EXPECT_EQ(narrow(p.ecNamespace), row.ecNamespace ? row.ecNamespace : made);
    EXPECT_EQ(narrow(p.version), row.version);
    EXPECT_EQ(referencesOf(p), row.references);
    const std::string written = narrow(p.write({}));
    EXPECT_NE(written.find(row.written), std::string::npos) << written;
    OdDgSchemaDocumentParts again;
    ASSERT_TRUE(again.read(p.write({})));
    EXPECT_EQ(referencesOf(again), row.references);
    EXPECT_EQ(again.version, p.version);
    EXPECT_EQ(again.namespacePrefix, p.namespacePrefix);
    EXPECT_EQ(again.xmlNamespace, p.xmlNamespace);
    EXPECT_EQ(again.ecNamespace, p.ecNamespace);
  }
}

// A schema made here has the version and namespaces of one; a text whose
// root is no schema leaves the parts as they were.
TEST(SchemaDocumentParts, NewPartsTakeTheDefaultsAndForeignRootsChangeNothing)
{
  OdDgSchemaDocumentParts p;
  EXPECT_EQ(narrow(p.version), "01.00");
  EXPECT_EQ(p.xmlNamespace, OdString(kOdDgECXmlNamespace));
  EXPECT_EQ(p.ecNamespace, OdString(kOdDgECXmlNamespace));
  p.schemaName = L"Mine";
  EXPECT_FALSE(p.read(OdString("<xfmModelData schemaName=\"Other\"/>")));
  EXPECT_EQ(narrow(p.schemaName), "Mine");
  EXPECT_EQ(p.xmlNamespace, OdString(kOdDgECXmlNamespace));
}

// A document made here writes the root's attributes in one order: name,
// label, description, version, prefix, then the two namespaces.
TEST(SchemaDocumentParts, ANewDocumentWritesTheRootAttributesInOrder)
{
  OdDgSchemaDocumentParts p;
  p.schemaName = OdString(L"Kit");
  p.displayLabel = OdString(L"Kit Label");
  p.description = OdString(L"About");
  p.namespacePrefix = OdString(L"kit");
  const std::string written = narrow(p.write({}));
  const char* const names[] = {"schemaName=", "displayLabel=", "description=", "version=",
                               "nameSpacePrefix=", "xmlns=", "xmlns:ec="};
  std::size_t last = 0;
  for (const char* name : names)
  {
    const std::size_t at = written.find(std::string(" ") + name);
    ASSERT_NE(at, std::string::npos) << name << " in " << written;
    EXPECT_GT(at, last) << name << " in " << written;
    last = at;
  }
}
