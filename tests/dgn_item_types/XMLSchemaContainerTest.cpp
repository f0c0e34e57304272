// XML schema containers built through their own setters: what they are
// given is written into their record and document and reads back from a
// saved drawing as a container again, while the library's setters still
// change nothing on one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../dgn_testkit/DefaultModelFixture.h"
#include "ItemTypeXmlFixtures.h"
#include "database/DgDatabase.h"
#include "itemtypes/DgItemTypeCustomAttributes.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "tables/DgTables.h"

using itemTypeTests::narrow;

namespace
{
const wchar_t kName[] = L"Kit_Parts";
const wchar_t kStandard[] = L"Bentley_Standard_CustomAttributes.01.13";

struct ClassRow
{
  const wchar_t* name;
  const wchar_t* label;
  const wchar_t* bases[2];
};
const ClassRow kClasses[] = {{L"Bolt_Head", L"Bolt", {L"kit:Bolt", L"base:Head"}},
                             {L"Bolt_Set", L"Variations", {L"kit:Bolt", L"base:Set"}}};

class XMLSchemaContainerBuild : public dgntest::DefaultModelFixture
{
protected:
  XMLSchemaContainerBuild() : dgntest::DefaultModelFixture("xml_schema_container") {}

  static std::vector<OdDgECSchemaReference> references()
  {
    return {OdDgECSchemaReference(L"EditorCustomAttributes", L"01.03", L"beca"),
            OdDgECSchemaReference(L"Kit", L"01.00", L"kit")};
  }

  // A container with every setting made, not yet in a database.
  static OdDgXMLSchemaContainerPtr build()
  {
    OdDgXMLSchemaContainerPtr c = OdDgXMLSchemaContainer::createObject();
    c->setContainerDescription(L"Kit (made here)");
    EXPECT_TRUE(c->setContainerName(kName));
    c->setRecordSettings(3, 0x56FF0001);
    c->setProvider(L"ECXDProvider");
    c->setVersion(L"02.05");
    c->setLeadingData({0, 0});
    c->setContainerSchemaReferences(references());
    for (const ClassRow& row : kClasses)
    {
      OdDgItemTypePtr t = OdDgItemType::createObject();
      t->setName(row.name);
      t->setDisplayLabel(row.label);
      t->setCategory(OdDgItemType::kItemType);
      c->addContainerItemType(t.get());
      c->setContainerDisplayOptions(kStandard, true, false);
      for (const wchar_t* base : row.bases)
        t->addBaseClass(base);
      t->setDisplayOptions(kStandard, true, false);
      t->setEntryId(0);
      t->setCustomImageSpecification(OdDgItemTypeXml::CustomImageAttribute());
      t->setInstanceLabelNamespace(OdString());
      t->setComponentNamespace(OdString());
    }
    return c;
  }

  // Everything the container was given, as it answers now.
  static void expectBuilt(const OdDgXMLSchemaContainer& c)
  {
    EXPECT_EQ(narrow(c.getName()), "Kit_Parts");
    EXPECT_EQ(narrow(c.getDescription()), "Kit (made here)");
    EXPECT_EQ(narrow(c.getVersion()), "02.05");
    EXPECT_EQ(narrow(c.getStoredVersion()), "02.05");
    EXPECT_EQ(narrow(c.getStoredName()), "Kit_Parts");
    // A container naming itself makes no namespace prefix of its name.
    EXPECT_EQ(narrow(c.getNamespacePrefix()), "");
    EXPECT_EQ(narrow(c.getProvider()), "ECXDProvider");
    OdUInt32 first = 9, second = 9;
    c.getRecordSettings(first, second);
    EXPECT_EQ(first, 3u);
    EXPECT_EQ(second, 0x56FF0001u);
    EXPECT_EQ(c.getLeadingData(), (std::vector<OdUInt8>{0, 0}));
    const std::vector<OdDgECSchemaReference> refs = c.getSchemaReferences();
    ASSERT_EQ(refs.size(), references().size());
    for (std::size_t i = 0; i < refs.size(); ++i)
    {
      EXPECT_EQ(narrow(refs[i].getSchemaName()), narrow(references()[i].getSchemaName()));
      EXPECT_EQ(narrow(refs[i].getVersion()), narrow(references()[i].getVersion()));
      EXPECT_EQ(narrow(refs[i].getPrefix()), narrow(references()[i].getPrefix()));
    }
    EXPECT_EQ(narrow(c.getDisplayOptionsNamespace()), narrow(kStandard));
    EXPECT_TRUE(c.getHidden());
    EXPECT_FALSE(c.getHideInstances());
    ASSERT_EQ(c.getItemTypeCount(), 2u);
    for (unsigned i = 0; i < 2; ++i)
    {
      const ClassRow& row = kClasses[i];
      SCOPED_TRACE(narrow(row.name));
      const OdDgItemTypePtr t = c.getItemType(i);
      ASSERT_FALSE(t.isNull());
      EXPECT_EQ(narrow(t->getName()), narrow(row.name));
      EXPECT_EQ(narrow(t->getDisplayLabel()), narrow(row.label));
      EXPECT_EQ(t->getCategory(), OdDgItemType::kItemType);
      ASSERT_EQ(t->baseClassCount(), 2u);
      EXPECT_EQ(narrow(t->getBaseClass(0)), narrow(row.bases[0]));
      EXPECT_EQ(narrow(t->getBaseClass(1)), narrow(row.bases[1]));
      EXPECT_EQ(narrow(t->getDisplayOptionsNamespace()), narrow(kStandard));
      EXPECT_TRUE(t->getHidden());
      EXPECT_FALSE(t->getHideInstances());
      EXPECT_EQ(t->getEntryId(), 0u);
      EXPECT_TRUE(t->getCustomImageSpecification().namespaceText.isEmpty());
      EXPECT_TRUE(t->getInstanceLabelNamespace().isEmpty());
      EXPECT_TRUE(t->getComponentNamespace().isEmpty());
      EXPECT_EQ(narrow(t->getSchemaReference().getSchemaName()), "Kit_Parts");
    }
  }
};
} // namespace

TEST_F(XMLSchemaContainerBuild, WhatItIsGivenReadsBackFromASavedDrawing)
{
  OdDgXMLSchemaContainerPtr built = build();
  expectBuilt(*built);
  db->getTagDefinitionSetTable(kDgOpenForWrite)->add(built.get());
  ASSERT_FALSE(built->elementId().isNull());
  EXPECT_EQ(db->getTagDefinitionSetTable()->getAt(kName), built->elementId());
  expectBuilt(*built);

  OdDgDatabasePtr back = saveAndRead("built");
  const OdDgElementId id = back->getTagDefinitionSetTable()->getAt(kName);
  ASSERT_FALSE(id.isNull());
  const OdDgElementPtr e = id.openObject();
  ASSERT_FALSE(e.isNull());
  ASSERT_EQ(narrow(e->isA()->name()), "OdDgXMLSchemaContainer");
  const OdDgXMLSchemaContainerPtr read = OdDgXMLSchemaContainer::cast(e.get());
  EXPECT_FALSE(read->isModelModified());
  expectBuilt(*read);
  // The words and leading bytes were set before the item types joined:
  // the document written with them kept both.
  EXPECT_NE(narrow(read->getXmlText()).find("typeName=\"Bolt_Set\""), std::string::npos);
  EXPECT_EQ(narrow(read->getXmlText()).find("ItemTypeLibraryComponentAttributes"), std::string::npos);
  EXPECT_EQ(narrow(read->getXmlText()).find("CustomImageSpecification"), std::string::npos);
}

// The record settings and the leading bytes go into the record around the
// document at once: a container in a database and open for write takes
// them there too, its model staying what it was given.
TEST_F(XMLSchemaContainerBuild, RecordSettingsReachTheRecordOfAContainerInADatabase)
{
  OdDgXMLSchemaContainerPtr c = OdDgXMLSchemaContainer::createObject();
  db->getTagDefinitionSetTable(kDgOpenForWrite)->add(c.get());
  c->setContainerName(kName);
  c->setContainerDescription(L"First");
  struct Case
  {
    OdUInt32 first, second;
    std::vector<OdUInt8> leading;
  } cases[] = {{0, 0x56FF0001, {}}, {5, 6, {0, 0}}, {0, 0x56FF0001, {1, 2, 3}}};
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.first);
    c->setRecordSettings(k.first, k.second);
    c->setLeadingData(k.leading);
    EXPECT_EQ(c->getStoredRecord().word0, k.first);
    EXPECT_EQ(c->getStoredRecord().word2, k.second);
    EXPECT_EQ(c->getLeadingData(), k.leading);
    EXPECT_EQ(narrow(c->getDescription()), "First");
    EXPECT_EQ(narrow(c->getName()), "Kit_Parts");
  }
  // A later change of the model is written around the same record words.
  c->setContainerDescription(L"Second");
  ASSERT_EQ(c->updateDocument(), eOk);
  EXPECT_EQ(c->getStoredRecord().word2, 0x56FF0001u);
  EXPECT_EQ(c->getLeadingData(), (std::vector<OdUInt8>{1, 2, 3}));
  EXPECT_NE(narrow(c->getXmlText()).find("Second"), std::string::npos);
}

// The library's own setters still leave a container as it is.
TEST_F(XMLSchemaContainerBuild, TheLibrarysSettersStillChangeNothing)
{
  OdDgXMLSchemaContainerPtr c = build();
  OdDgItemTypePtr extra = OdDgItemType::createObject();
  extra->setName(L"Extra");
  c->setName(L"Other");
  c->setDescription(L"Other");
  c->setSchemaReferences({});
  c->addItemType(extra.get());
  c->setDisplayOptions(OdString(), false, true);
  c->deleteItemType(0u);
  expectBuilt(*c);
}

// A changed namespace or custom image of an item type whose document was
// written is written again: the item type is marked changed.
TEST(ItemTypeNamespaces, AChangeMarksTheItemTypeChanged)
{
  struct Case
  {
    const char* what;
    void (*change)(OdDgItemType&);
    const char* goneFromDocument;
  } cases[] = {
    {"component", [](OdDgItemType& t) { t.setComponentNamespace(OdString()); }, "ItemTypeLibraryComponentAttributes"},
    {"instance label", [](OdDgItemType& t) { t.setInstanceLabelNamespace(OdString()); }, "ClassLabelIsInstanceLabel"},
    {"custom image",
     [](OdDgItemType& t) { t.setCustomImageSpecification(OdDgItemTypeXml::CustomImageAttribute()); },
     "CustomImageSpecification"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgItemTypePtr t = OdDgItemType::createObject();
    t->setName(L"Thing");
    OdDgProcessedXmlItemList before;
    t->writeXml(before, L"Lib");
    ASSERT_NE(itemTypeTests::printed(before).find(c.goneFromDocument), std::string::npos);
    ASSERT_FALSE(t->isModified());
    c.change(*t);
    EXPECT_TRUE(t->isModified());
    OdDgProcessedXmlItemList after;
    t->writeXml(after, L"Lib");
    EXPECT_EQ(itemTypeTests::printed(after).find(c.goneFromDocument), std::string::npos);
  }
}
