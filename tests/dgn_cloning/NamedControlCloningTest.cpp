// Named control elements: where tag sets, item type libraries, element
// templates, display styles, prototypes and models keep their names, how
// they are found by name, and where their clones go in another database
// under each name-conflict mode; element schema and item type references
// carried over by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

#include "DgCloneRemap.h"
#include "DgDatabase.h"
#include "DgExtensionClasses.h"
#include "DgHostAppServices.h"
#include "DgIdMapping.h"
#include "DgModule.h"
#include "DgNamedControls.h"
#include "DgProcessedXml.h"
#include "DgXAttributes.h"
#include "OdAnsiString.h"
#include "OdError.h"

namespace
{
std::string str(const OdString& s)
{
  return OdAnsiString(s).c_str();
}

OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

void putU16(OdDgByteArray& b, OdUInt16 v)
{
  b.push_back(static_cast<OdUInt8>(v));
  b.push_back(static_cast<OdUInt8>(v >> 8));
}
void putU32(OdDgByteArray& b, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<OdUInt8>(v >> (8 * i)));
}
void putText(OdDgByteArray& b, const char* text)
{
  for (const char* c = text; *c; ++c)
    putU16(b, static_cast<OdUInt16>(*c));
  putU16(b, 0);
}

// Element schema X-attribute data as files hold it: prototype index and
// schema id, the key block, then a record whose text spans are counted
// from its marker word.
OdDgByteArray schemaHead(OdUInt16 prototype, OdUInt16 schema)
{
  OdDgByteArray b;
  putU16(b, prototype);
  putU16(b, schema);
  const OdUInt8 key[17] = {0xDA, 0xEC, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0};
  b.insert(b.end(), key, key + 17);
  return b;
}
OdDgByteArray descriptionSchema(OdUInt16 index, const char* name)
{
  OdDgByteArray b = schemaHead(0, 0);
  const OdUInt32 n = 2 * static_cast<OdUInt32>(std::string(name).size() + 1);
  putU32(b, static_cast<OdUInt32>(-16));
  putU32(b, index);
  putU32(b, 1);
  putU32(b, 2);
  putU32(b, 24);
  putU32(b, 24 + n);
  putText(b, name);
  return b;
}
OdDgByteArray itemSchema(OdUInt16 id, const char* name)
{
  OdDgByteArray b = schemaHead(0, 1);
  const OdUInt32 n = 2 * static_cast<OdUInt32>(std::string(name).size() + 1);
  putU32(b, static_cast<OdUInt32>(-4));
  putU32(b, id);
  putU32(b, 20);
  putU32(b, 20 + n);
  putU32(b, 20 + n);
  putText(b, name);
  return b;
}

class NamedControls : public ::testing::Test
{
protected:
  void SetUp() override
  {
    source = services->createDatabase();
    source->initialize();
  }
  OdDgDatabasePtr fresh()
  {
    OdDgDatabasePtr db = services->createDatabase();
    db->initialize();
    return db;
  }
  OdDgElementPtr make(OdRxClass* cls)
  {
    return OdDgElement::cast(cls->create().get());
  }
  // A non-model element filed in its collection.
  OdDgElementId file(OdDgDatabase* db, OdDgElementPtr e)
  {
    db->addElement(e.get(), 0);
    db->addNonModelElement(e->elementId());
    return e->elementId();
  }
  OdDgElementId tagSet(OdDgDatabase* db, const char* name, const char* libraryName = nullptr)
  {
    OdDgElementPtr e = make(OdDgTagDefinitionSet::desc());
    odDgSetTagDefinitionSetName(*e, OdString(name));
    if (libraryName)
    {
      OdSmartPtr<OdDgStringXAttribute> x = OdDgItemLibNameXAttribute::cast(OdDgItemLibNameXAttribute::desc()->create().get());
      x->setString(OdString(libraryName));
      e->addXAttribute(0x56D2003D, 1, OdDgByteArray(x->getData().begin(), x->getData().end()));
    }
    return file(db, e);
  }
  OdDgElementId elementTemplate(OdDgDatabase* db, const char* name, bool group, OdUInt64 parent = 0, OdUInt32 number = 0)
  {
    OdDgElementPtr e = make(OdDgElementTemplate::desc());
    OdDgTemplateHeader h;
    h.name = OdString(name);
    h.group = group;
    h.parentHandle = parent;
    h.number = number;
    odDgWriteTemplateHeader(*e, h);
    return file(db, e);
  }
  OdDgElementId prototype(OdDgDatabase* db, const char* name, OdUInt16 index,
                          const std::vector<std::pair<OdUInt16, const char*>>& schemas)
  {
    OdDgElementPtr e = make(OdDgPrototypeElement::desc());
    e->addXAttribute(0xECDA0000, 1, descriptionSchema(index, name));
    OdUInt32 x = 3;
    for (const auto& s : schemas)
      e->addXAttribute(0xECDA0000, x++, itemSchema(s.first, s.second));
    return file(db, e);
  }
  OdDgElementId displayStyle(OdDgDatabase* db, const char* name, OdUInt32 index)
  {
    OdSmartPtr<OdDgDisplayStyleTable> table = db->getDisplayStyleTable(kDgOpenForWrite);
    OdDgElementPtr record = make(OdDgDisplayStyleTableRecord::desc());
    db->addElement(record.get(), 0);
    OdSmartPtr<OdDgProcessedXmlXAttribute> doc =
      OdDgProcessedXmlXAttribute::cast(OdDgDisplayStyleExtXAttribute::desc()->create().get());
    OdDgProcessedXmlItemList list = OdDgProcessedXmlItemList::constructNamed(OdString("DisplayStyle"));
    list.setItem(OdDgProcessedXmlItem::constructText(OdString("Name"), OdString(name)));
    doc->setItemList(list);
    record->addXAttribute(0x58660000, index, OdDgByteArray(doc->getData().begin(), doc->getData().end()));
    odDgDisplayStyleTableAdd(table.get(), record.get(), true);
    return record->elementId();
  }
  std::vector<std::string> tagSetNames(OdDgDatabase* db)
  {
    std::vector<std::string> out;
    for (const OdDgElementId& id : db->getTagDefinitionSetTable()->members())
      if (!id.isErased())
        out.push_back(str(odDgTagSetTableEntryName(*id.openObject())));
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> displayStyleNames(OdDgDatabase* db)
  {
    std::vector<std::string> out;
    for (const OdDgElementId& id : db->getDisplayStyleTable()->childIds())
      if (!id.isErased())
        out.push_back(str(odDgDisplayStyleName(*id.openObject())));
    std::sort(out.begin(), out.end());
    return out;
  }
  // Clones `ids` of the source into `into` as non-model elements.
  OdDgIdMappingPtr cloneInto(OdDgDatabase* into, const std::vector<OdDgElementId>& ids, int mode)
  {
    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
    OdDgElementPtr collection = into->getNonModelElementCollection();
    into->wblockCloneObjects(source.get(), ids, collection.get(), mapping.get(), mode);
    return mapping;
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr source;
};
} // namespace

TEST_F(NamedControls, TagSetTableMembersAreNamedByTheirLibraryNameElseTheirStringLinkage)
{
  const OdDgElementId plain = tagSet(source.get(), "Doors");
  const OdDgElementId library = tagSet(source.get(), "", "DgnCustomItemTypes_Furniture");
  const OdDgElementId prefixOnly = tagSet(source.get(), "", "DgnCustomItemTypes_");
  const OdDgElementId both = tagSet(source.get(), "Ignored", "Schema");
  const struct
  {
    OdDgElementId id;
    const char* name;
    bool renamable;
  } cases[] = {
      {plain, "Doors", true},
      {library, "Furniture", false},
      {prefixOnly, "DgnCustomItemTypes_", false},   // not longer than the prefix: kept whole
      {both, "Schema", false},
  };
  OdDgTagDefinitionSetTablePtr table = source->getTagDefinitionSetTable();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgElementPtr e = c.id.openObject();
    EXPECT_EQ(str(odDgTagSetTableEntryName(*e)), c.name);
    EXPECT_EQ(odDgTagSetTableEntryMayBeRenamed(*e), c.renamable);
    EXPECT_EQ(odDgTagSetTableGetAt(table.get(), OdString(c.name)), c.id);
  }
  EXPECT_TRUE(odDgTagSetTableGetAt(table.get(), OdString("doors")).isNull());
  EXPECT_TRUE(odDgTagSetTableGetAt(table.get(), OdString()).isNull());
  // A tag set name holds at most 32 characters.
  OdDgElementPtr e = plain.openObject();
  EXPECT_EQ(codeOf([&] { odDgSetTagDefinitionSetName(*e, OdString(std::string(33, 'x').c_str())); }), eStringTooLong);
  EXPECT_EQ(str(odDgTagSetTableEntryName(*e)), "Doors");
  EXPECT_EQ(codeOf([&] { odDgSetTagDefinitionSetName(*e, OdString(std::string(32, 'x').c_str())); }), eOk);
}

TEST_F(NamedControls, ElementTemplatesKeepTheirHeaderAndFormATreeByParentHandles)
{
  const OdDgElementId group = elementTemplate(source.get(), "Examples", true);
  OdDgElementPtr g = group.openObject();
  // Children are numbered after their siblings: the first unnumbered one 1,
  // a numbered one keeps its number, the next unnumbered one follows it.
  const struct
  {
    const char* name;
    OdUInt32 number;
    OdUInt32 expected;
  } children[] = {{"First", 0, 1}, {"Fifth", 5, 5}, {"Next", 0, 6}};
  std::vector<OdDgElementId> ids;
  for (const auto& c : children)
  {
    OdDgElementPtr child = make(OdDgElementTemplate::desc());
    OdDgTemplateHeader h;
    h.name = OdString(c.name);
    h.group = false;
    h.number = c.number;
    odDgWriteTemplateHeader(*child, h);
    odDgElementTemplateAddChild(*g, *child);
    OdDgTemplateHeader read;
    ASSERT_TRUE(odDgReadTemplateHeader(*child, read));
    EXPECT_EQ(read.number, c.expected) << c.name;
    EXPECT_EQ(read.parentHandle, group.getHandle());
    EXPECT_FALSE(read.group);
    ids.push_back(child->elementId());
  }
  EXPECT_EQ(odDgElementTemplateChildren(*g), ids);
  // The search is depth first: a grandchild is found before a later
  // top-level template of the same name.
  const OdDgElementId inner = elementTemplate(source.get(), "Inner", true);
  OdDgElementPtr innerElement = inner.openObject();
  odDgElementTemplateAddChild(*g, *innerElement);
  const OdDgElementId deep = elementTemplate(source.get(), "Deep", false, inner.getHandle(), 1);
  const OdDgElementId laterDeep = elementTemplate(source.get(), "Deep", false);
  EXPECT_EQ(odDgElementTemplateTableGetAt(source.get(), OdString("Deep")), deep);
  EXPECT_EQ(odDgElementTemplateTableGetAt(source.get(), OdString("Next")), ids[2]);
  EXPECT_TRUE(odDgElementTemplateTableGetAt(source.get(), OdString("deep")).isNull());
  // A template whose parent is not there stands at the top.
  const OdDgElementId orphan = elementTemplate(source.get(), "Orphan", false, 0xABCDEF, 0);
  EXPECT_EQ(odDgElementTemplateTableGetAt(source.get(), OdString("Orphan")), orphan);
  EXPECT_NE(laterDeep, deep);
  // Children only go into groups, and only templates are children.
  OdDgElementPtr leaf = ids[0].openObject();
  OdDgElementPtr other = make(OdDgElementTemplate::desc());
  EXPECT_EQ(codeOf([&] { odDgElementTemplateAddChild(*leaf, *other); }), eWrongObjectType);
  OdDgElementPtr notTemplate = make(OdDgTagDefinitionSet::desc());
  EXPECT_EQ(codeOf([&] { odDgElementTemplateAddChild(*g, *notTemplate); }), eWrongObjectType);
  OdDgDatabasePtr elsewhere = fresh();
  const OdDgElementId foreign = elementTemplate(elsewhere.get(), "Foreign", false);
  OdDgElementPtr f = foreign.openObject();
  EXPECT_EQ(codeOf([&] { odDgElementTemplateAddChild(*g, *f); }), eWrongDatabase);
  // The header keeps the parent in 32 bits.
  OdDgTemplateHeader tooWide;
  tooWide.parentHandle = 0x100000000ull;
  EXPECT_EQ(codeOf([&] { odDgWriteTemplateHeader(*other, tooWide); }), eInvalidInput);
}

TEST_F(NamedControls, PrototypesAreFoundByNameAndIndexAndGiveTheirSchemas)
{
  const OdDgElementId p = prototype(source.get(), "TextTableElementPrivateSchema", 1, {{7, "S"}, {3, "S"}, {4, "T"}});
  prototype(source.get(), "Other", 2, {});
  prototype(source.get(), "Fourth", 4, {});
  OdDgElementPtr e = p.openObject();
  EXPECT_EQ(str(odDgPrototypeName(*e)), "TextTableElementPrivateSchema");
  EXPECT_EQ(odDgPrototypeIndex(*e), 1);
  OdDgPrototypeSchemaRef s;
  ASSERT_TRUE(odDgPrototypeSchemaByName(*e, OdString("S"), s));
  EXPECT_EQ(s.id, 3);                        // the lower id of the two of that name
  ASSERT_TRUE(odDgPrototypeSchemaAt(*e, 2, s));
  EXPECT_EQ(s.id, 7);
  EXPECT_FALSE(odDgPrototypeSchemaAt(*e, 3, s));
  EXPECT_FALSE(odDgPrototypeSchemaByName(*e, OdString("s"), s));
  EXPECT_EQ(odDgPrototypeTableGetAt(source.get(), OdString("TextTableElementPrivateSchema")), p);
  EXPECT_TRUE(odDgPrototypeTableGetAt(source.get(), OdString("other")).isNull());
  EXPECT_EQ(odDgPrototypeTableGetAtIndex(source.get(), 1), p);
  EXPECT_EQ(odDgPrototypeTableFreeIndex(source.get()), 3);
  EXPECT_EQ(odDgPrototypeTableFreeIndex(fresh().get()), 1);
  // A new index is written into the description.
  ASSERT_TRUE(odDgSetPrototypeIndex(*e, 0x8001));
  EXPECT_EQ(odDgPrototypeIndex(*e), 0x8001);
  EXPECT_EQ(odDgPrototypeTableGetAtIndex(source.get(), 0x8001), p);
  EXPECT_EQ(str(odDgPrototypeName(*e)), "TextTableElementPrivateSchema");
  // Damaged descriptions name nothing.
  OdDgElementPtr damaged = make(OdDgPrototypeElement::desc());
  OdDgByteArray cut = descriptionSchema(5, "Cut");
  cut.resize(30);
  damaged->addXAttribute(0xECDA0000, 1, cut);
  OdDgByteArray overrun = descriptionSchema(6, "Overrun");
  overrun[21 + 20] = 0xFF;                   // the span's end far past the data
  damaged->addXAttribute(0xECDA0000, 2, overrun);
  EXPECT_EQ(odDgPrototypeIndex(*damaged), 6);
  EXPECT_EQ(str(odDgPrototypeName(*damaged)), "");
}

TEST_F(NamedControls, RealFilesNameTheirTagSetsTemplatesAndPrototypes)
{
  const std::string root = std::string(VT_TESTDATA) + "/dgn/v8/mspython/";
  if (access(root.c_str(), R_OK) != 0)
    GTEST_SKIP() << "no DGN V8 test data";
  // What the files' X-attributes and string linkages hold, read with olefile.
  const struct
  {
    const char* file;
    std::vector<std::string> tagSets;
    std::vector<std::string> templates;     // name/number/parent name, in file order
    std::vector<std::string> prototypes;    // name/index/schema count
  } cases[] = {
      {"AddURLLink_Test.dgn",
       {"Bentley_Standard_CustomAttributes", "DgnCustomAttributes", "EditorCustomAttributes", "Untitled",
        "Untitled__x002D__1", "Untitled__x002D__2", "Untitled__x002D__3", "Untitled__x002D__4",
        "Untitled__x002D__5", "Untitled__x002D__6", "Untitled__x002D__7", "Untitled__x002D__8"},
       {"MyProject/0/", "Mymons/0/MyProject"},
       {}},
      {"AnnotationAttachment_Section_Plan_Elevantion.dgn", {}, {"Examples/1/", "Titles/1/Examples"}, {}},
      {"leader_only.dgn", {"inciv_1", "inciv_ftr", "inciv_ftrdim", "inciv_ftrlink"}, {}, {}},
      {"ReadTableDetails_Test.dgn", {}, {}, {"TextTableElementPrivateSchema/1/8"}},
      {"CellsCountSample.dgn", {}, {}, {"DgnComponentSchema/1/7", "PCMPersistence/7/2"}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.file);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString((root + c.file).c_str()));
    std::vector<std::string> sets = tagSetNames(db.get());
    EXPECT_EQ(sets, c.tagSets);
    for (const std::string& name : sets)
      EXPECT_FALSE(odDgTagSetTableGetAt(db->getTagDefinitionSetTable().get(), OdString(name.c_str())).isNull());
    std::vector<std::string> templates;
    for (const OdDgElementId& id : db->collection(kDgElementTemplates))
    {
      OdDgTemplateHeader h;
      ASSERT_TRUE(odDgReadTemplateHeader(*id.openObject(), h));
      const OdString parent = h.parentHandle ? odDgElementTemplateName(*db->getElementId(h.parentHandle).openObject()) : OdString();
      templates.push_back(str(h.name) + "/" + std::to_string(h.number) + "/" + str(parent));
      EXPECT_EQ(odDgElementTemplateTableGetAt(db.get(), h.name), id);
    }
    EXPECT_EQ(templates, c.templates);
    std::vector<std::string> prototypes;
    for (const OdDgElementId& id : db->collection(kDgPrototypeElements))
    {
      OdDgElementPtr e = id.openObject();
      prototypes.push_back(str(odDgPrototypeName(*e)) + "/" + std::to_string(odDgPrototypeIndex(*e)) + "/" +
                           std::to_string(odDgPrototypeSchemas(*e).size()));
    }
    std::sort(prototypes.begin(), prototypes.end());
    EXPECT_EQ(prototypes, c.prototypes);
  }
}
