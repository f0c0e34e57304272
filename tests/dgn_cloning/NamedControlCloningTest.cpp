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

#include "remapping/DgCloneRemap.h"
#include "texttables/DgTablePrototype.h"
#include "database/DgDatabase.h"
#include "extensions/DgExtensionClasses.h"
#include "database/DgHostAppServices.h"
#include "storage/DgIdMapping.h"
#include "module/DgModule.h"
#include "extensions/DgNamedControls.h"
#include "xml/DgProcessedXml.h"
#include "record/DgXAttributes.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "levels/DgElementTemplateElement.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgLinkSetElement.h"
#include "elements/DgRecordOnlyElements.h"
#include "tags/DgTagElements.h"
#include "extensions/DgItemTypeBinXmlCodec.h"
#include "elements/DgECInstance.h"
#include "elements/DgElementCopy.h"

namespace
{
// Tests records that are found by name: how a name is read from an element, how the lookup
// functions find it, and where a clone goes when the destination already has that name. The
// fixture builds such records from raw X-attributes, string linkages and headers, and cloneInto
// copies them from source into a new database and returns the mapping. The tests then read the id
// pair and the destination's names to see whether the clone was added, renamed, merged into the
// existing record or dropped. The later tests cover elements that refer to these records, by
// prototype index, library handle or schema name.
std::string str(const OdString& s)
{
  return OdAnsiString(s).c_str();
}

// Turns a thrown OdError into its code so that a test can compare it; a call that returns normally
// gives eOk. Exceptions of other types are not caught and fail the test.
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

// Appends the low byte first: 0x1234 becomes 34 12.
void putU16(OdDgByteArray& b, OdUInt16 v)
{
  b.push_back(static_cast<OdUInt8>(v));
  b.push_back(static_cast<OdUInt8>(v >> 8));
}
// Low byte first as well. The negative markers below are cast to unsigned before the call, so -16
// is written as F0 FF FF FF.
void putU32(OdDgByteArray& b, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<OdUInt8>(v >> (8 * i)));
}
// Writes each character as one 16-bit unit and ends with a zero unit, so a text of k characters
// takes 2 * (k + 1) bytes: "S" gives 53 00 00 00. Meant for the plain ASCII names used here.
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
  // The head is 21 bytes long: two 16-bit words and the 17 key bytes. The marker word of the
  // record that follows therefore stands at offset 21, which the test of damaged data counts on.
  OdDgByteArray b;
  putU16(b, prototype);
  putU16(b, schema);
  const OdUInt8 key[17] = {0xDA, 0xEC, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0};
  b.insert(b.end(), key, key + 17);
  return b;
}
// Six words precede the text, so its span starts 24 bytes after the marker and ends at 24 + n,
// with n counting the closing zero. For the name "P", n is 4 and the span is 24 to 28. The span's
// end is the word 20 bytes after the marker.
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
// Five words precede the text here, so the span starts at 20. For "S", n is 4 and the text ends at
// 24. The head carries schema word 1, where a description carries 0.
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

// Holds a source database and the builders for each kind of record. The builders take the database
// as an argument, so the same name can be set up in the source and in a destination.
class NamedControls : public ::testing::Test
{
protected:
  void SetUp() override
  {
    source = services->createDatabase();
    source->initialize();
  }
  // A new initialized database for each case, so that what one mode left behind cannot affect the
  // next.
  OdDgDatabasePtr fresh()
  {
    OdDgDatabasePtr db = services->createDatabase();
    db->initialize();
    return db;
  }
  // The element is not in a database yet. Callers fill in its attributes first and then file it or
  // add it to a table.
  OdDgElementPtr make(OdRxClass* cls)
  {
    return OdDgElement::cast(cls->create().get());
  }
  // A non-model element filed in its collection.
  OdDgElementId file(OdDgDatabase* db, OdDgElementPtr e)
  {
    // The collection takes an id, so the element has to be in the database before it can be filed.
    db->addElement(e.get(), 0);
    db->addNonModelElement(e->elementId());
    return e->elementId();
  }
  // Writes the name as a string linkage and, if libraryName is given, a second name as an
  // X-attribute. A set that has both shows which of them the table goes by.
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
  // The parent is given by handle in the header, and 0 stands for a template at the top. Nothing
  // checks here that the parent exists, which lets a test create an orphan.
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
    // The description, with name and index, goes under attribute id 1 and the item schemas follow
    // from id 3 in the order given. That order need not follow the schema ids, and names may
    // repeat.
    e->addXAttribute(0xECDA0000, 1, descriptionSchema(index, name));
    OdUInt32 x = 3;
    for (const auto& s : schemas)
      e->addXAttribute(0xECDA0000, x++, itemSchema(s.first, s.second));
    return file(db, e);
  }
  // The X-attribute id serves as the style's index. The document with the name must be attached
  // before the table add, because the add is asked to check the name and throws for an empty or
  // taken one.
  OdDgElementId displayStyle(OdDgDatabase* db, const char* name, OdUInt32 index)
  {
    OdSmartPtr<OdDgDisplayStyleTable> table = db->getDisplayStyleTable(kDgOpenForWrite);
    OdDgElementPtr record = make(OdDgDisplayStyleTableRecord::desc());
    db->addElementAsElement(record.get(), 0);
    OdSmartPtr<OdDgProcessedXmlXAttribute> doc =
      OdDgProcessedXmlXAttribute::cast(OdDgDisplayStyleExtXAttribute::desc()->create().get());
    OdDgProcessedXmlItemList list = OdDgProcessedXmlItemList::constructNamed(OdString("DisplayStyle"));
    list.setItem(OdDgProcessedXmlItem::constructText(OdString("Name"), OdString(name)));
    doc->setItemList(list);
    record->addXAttribute(0x58660000, index, OdDgByteArray(doc->getData().begin(), doc->getData().end()));
    odDgDisplayStyleTableAdd(table.get(), record.get(), true);
    return record->elementId();
  }
  // Names of the live sets in character order, where "$" comes before the letters and "|" after
  // them. A name that occurs twice is listed twice, which is how the tests see that both sets
  // stayed.
  std::vector<std::string> tagSetNames(OdDgDatabase* db)
  {
    std::vector<std::string> out;
    for (const OdDgElementId& id : db->getTagDefinitionSetTable()->members())
      if (!id.isErased())
        out.push_back(str(odDgTagSetTableEntryName(*id.openObject())));
    std::sort(out.begin(), out.end());
    return out;
  }
  // Reads the children of the display style table, so a style that is in the database but in no
  // table does not appear.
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
    // One target collection serves tag sets, templates, display styles, prototypes, dictionary
    // entries and link sets; the clones reach their own tables from there. The mapping is returned
    // so that a test can look up where each id went.
    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
    OdDgElementPtr collection = into->getNonModelElementCollection();
    into->wblockCloneObjects(source.get(), ids, collection.get(), mapping.get(), mode);
    return mapping;
  }

  // Declared ahead of the services and the database, and so destroyed after them.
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
  // Has both names. The library name is expected to win, so "Ignored" must not appear as the table
  // name.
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
    // A name read from the string linkage may be changed by a name conflict, one that comes from a
    // library may not. The cloning test for tag sets depends on this difference.
    EXPECT_EQ(odDgTagSetTableEntryMayBeRenamed(*e), c.renamable);
    // The lookup must go by the same derived name: the library is found as "Furniture", without
    // its prefix.
    EXPECT_EQ(odDgTagSetTableGetAt(table.get(), OdString(c.name)), c.id);
  }
  // The lookup is case-sensitive, and an empty name gives a null id.
  EXPECT_TRUE(odDgTagSetTableGetAt(table.get(), OdString("doors")).isNull());
  EXPECT_TRUE(odDgTagSetTableGetAt(table.get(), OdString()).isNull());
  // A tag set name holds at most 32 characters.
  OdDgElementPtr e = plain.openObject();
  // 33 characters are refused with an exception, and the check after it shows that the old name is
  // untouched. 32 characters are the longest name that is accepted.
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
    // The child needs a template header before it is added, since odDgElementTemplateAddChild
    // refuses elements that are not templates. It is not put into the database here: the add gives
    // it the id that is collected below.
    odDgWriteTemplateHeader(*child, h);
    odDgElementTemplateAddChild(*g, *child);
    OdDgTemplateHeader read;
    // Read again after the add, which wrote the number and the parent handle into the child's
    // header.
    ASSERT_TRUE(odDgReadTemplateHeader(*child, read));
    EXPECT_EQ(read.number, c.expected) << c.name;
    EXPECT_EQ(read.parentHandle, group.getHandle());
    EXPECT_FALSE(read.group);
    ids.push_back(child->elementId());
  }
  // The children come back in the order in which they were added, here also the order of their
  // numbers 1, 5 and 6.
  EXPECT_EQ(odDgElementTemplateChildren(*g), ids);
  // The search is depth first: a grandchild is found before a later
  // top-level template of the same name.
  const OdDgElementId inner = elementTemplate(source.get(), "Inner", true);
  OdDgElementPtr innerElement = inner.openObject();
  // Inner was filed at the top and becomes a child of Examples here, so an element already in the
  // database can be added too.
  odDgElementTemplateAddChild(*g, *innerElement);
  // Deep gets its parent through the header alone, without odDgElementTemplateAddChild. The search
  // finds it by Examples, Inner, Deep, before it reaches the second Deep at the top.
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
  // One more than the largest value that fits in 32 bits. The write is refused with eInvalidInput
  // instead of cutting the handle down to 0, which would mean a template at the top.
  tooWide.parentHandle = 0x100000000ull;
  EXPECT_EQ(codeOf([&] { odDgWriteTemplateHeader(*other, tooWide); }), eInvalidInput);
}

TEST_F(NamedControls, PrototypesAreFoundByNameAndIndexAndGiveTheirSchemas)
{
  // The schema ids are given as 7, 3, 4 on purpose, so that order by id and order of storage
  // differ.
  const OdDgElementId p = prototype(source.get(), "TextTableElementPrivateSchema", 1, {{7, "S"}, {3, "S"}, {4, "T"}});
  prototype(source.get(), "Other", 2, {});
  // Indices 1, 2 and 4 are taken, which leaves 3 as the lowest free one. A database without
  // prototypes gives 1.
  prototype(source.get(), "Fourth", 4, {});
  OdDgElementPtr e = p.openObject();
  EXPECT_EQ(str(odDgPrototypeName(*e)), "TextTableElementPrivateSchema");
  EXPECT_EQ(odDgPrototypeIndex(*e), 1);
  OdDgPrototypeSchemaRef s;
  ASSERT_TRUE(odDgPrototypeSchemaByName(*e, OdString("S"), s));
  EXPECT_EQ(s.id, 3);                        // the lower id of the two of that name
  // Positions follow the ids 3, 4, 7, so position 2 is id 7. In storage order it would have been
  // id 4. Position 3 lies past the end and returns false.
  ASSERT_TRUE(odDgPrototypeSchemaAt(*e, 2, s));
  EXPECT_EQ(s.id, 7);
  ASSERT_TRUE(odDgPrototypeSchemaById(*e, 4, s));
  EXPECT_EQ(str(s.name), "T");
  EXPECT_FALSE(odDgPrototypeSchemaById(*e, 5, s));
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
  // The name must survive the new index, as both are kept in the same description record.
  EXPECT_EQ(str(odDgPrototypeName(*e)), "TextTableElementPrivateSchema");
  // Damaged descriptions name nothing.
  OdDgElementPtr damaged = make(OdDgPrototypeElement::desc());
  OdDgByteArray cut = descriptionSchema(5, "Cut");
  // 30 bytes leave the 21-byte head, the marker, the index and one byte more, so the record ends
  // before its text span is given.
  cut.resize(30);
  damaged->addXAttribute(0xECDA0000, 1, cut);
  OdDgByteArray overrun = descriptionSchema(6, "Overrun");
  // The low byte of the span's end, 20 bytes after the marker. For "Overrun" n is 16, so the end
  // changes from 40 to 255 while the data stop at 40.
  overrun[21 + 20] = 0xFF;                   // the span's end far past the data
  damaged->addXAttribute(0xECDA0000, 2, overrun);
  // The cut description is passed over and the second one still gives its index 6. Its name comes
  // back empty because the span cannot be read.
  EXPECT_EQ(odDgPrototypeIndex(*damaged), 6);
  EXPECT_EQ(str(odDgPrototypeName(*damaged)), "");
}

TEST_F(NamedControls, RealFilesNameTheirTagSetsTemplatesAndPrototypes)
{
  const std::string root = std::string(VT_TESTDATA) + "/dgn/v8/mspython/";
  // Without the data directory the test is skipped. It expects the exact contents of the files
  // listed below, so it cannot run on other drawings.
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
    // Names from the listing must lead back to a set through the lookup, which ties the two ways
    // of reading the table together.
    for (const std::string& name : sets)
      EXPECT_FALSE(odDgTagSetTableGetAt(db->getTagDefinitionSetTable().get(), OdString(name.c_str())).isNull());
    std::vector<std::string> templates;
    for (const OdDgElementId& id : db->collection(kDgElementTemplates))
    {
      OdDgTemplateHeader h;
      ASSERT_TRUE(odDgReadTemplateHeader(*id.openObject(), h));
      // A parent handle of 0 gives an empty parent name, as in "Examples/1/". Otherwise the parent
      // is opened by its handle.
      const OdString parent = h.parentHandle ? odDgElementTemplateName(*db->getElementId(h.parentHandle).openObject()) : OdString();
      templates.push_back(str(h.name) + "/" + std::to_string(h.number) + "/" + str(parent));
      // Comparing ids works here because the listed files have no two templates of one name; with
      // duplicates the lookup would give the first it meets.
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
    // Prototypes are sorted before the comparison, whereas templates are compared in the order of
    // their collection.
    std::sort(prototypes.begin(), prototypes.end());
    EXPECT_EQ(prototypes, c.prototypes);
  }
}

TEST_F(NamedControls, TagSetTableMembersFollowTheNameConflictModeAndOnlyTagSetsAreRenamed)
{
  const OdDgElementId walls = tagSet(source.get(), "Walls");
  const OdDgElementId mangled = tagSet(source.get(), "$3$Walls");
  const OdDgElementId library = tagSet(source.get(), "", "DgnCustomItemTypes_Furniture");
  // The lists in after are sorted, so "$0$Walls" stands before "Furniture" and "|Walls" after
  // "Walls". The entry replaced tells whether the mapping must lead to a set that the destination
  // held before.
  const struct
  {
    const char* what;
    int mode;
    OdDgElementId id;
    std::vector<std::string> after;
    bool replaced;
  } cases[] = {
      {"ignore: both stay", 1, walls, {"Furniture", "Walls", "Walls"}, false},
      {"replace", 2, walls, {"Furniture", "Walls"}, true},
      {"prefix mangle", 3, walls, {"Furniture", "Walls", "|Walls"}, false},
      {"mangle", 4, walls, {"$0$Walls", "Furniture", "Walls"}, false},
      // Mode 5 acts on a taken name: stripped, it names Walls, which is replaced.
      {"unmangle onto a taken name", 5, mangled, {"$3$Walls", "Furniture", "Walls"}, true},
      {"a library is not renamed", 4, library, {"Furniture", "Furniture", "Walls"}, false},
      {"a library is replaced", 2, library, {"Furniture", "Walls"}, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgDatabasePtr into = fresh();
    const OdDgElementId held = tagSet(into.get(), "Walls");
    const OdDgElementId heldLibrary = tagSet(into.get(), "", "DgnCustomItemTypes_Furniture");
    // Mode 5 is tested with the mangled name already taken. "$3$Walls" is then stripped to
    // "Walls", and since that is taken too, the clone replaces that set. The set put in here
    // stays, so the name is still listed.
    if (c.mode == 5)
      tagSet(into.get(), "$3$Walls");
    OdDgIdMappingPtr mapping = cloneInto(into.get(), {c.id}, c.mode);
    EXPECT_EQ(tagSetNames(into.get()), c.after);
    OdDgIdPair pair(c.id);
    ASSERT_TRUE(mapping->lookup(pair));
    const bool onExisting = pair.value == held || pair.value == heldLibrary;
    EXPECT_EQ(onExisting, c.replaced);
    // A clone placed beside the others is primary in its pair; one that was merged into an
    // existing set is not.
    EXPECT_EQ(pair.primary, !c.replaced);
    EXPECT_FALSE(pair.value.isErased());
  }
}

TEST_F(NamedControls, ClonedTemplatesKeepTheirTreeAndGiveWayToTemplatesOfTheirName)
{
  const OdDgElementId group = elementTemplate(source.get(), "Examples", true, 0, 1);
  // Both children name the group by its handle in the source. That handle means something else in
  // the destination and has to be translated there.
  const OdDgElementId child = elementTemplate(source.get(), "Titles", false, group.getHandle(), 1);
  const OdDgElementId alone = elementTemplate(source.get(), "Alone", false, group.getHandle(), 2);
  OdDgDatabasePtr into = fresh();
  // Handles of the destination that differ from the source's.
  for (int i = 0; i < 7; ++i)
    elementTemplate(into.get(), ("Filler" + std::to_string(i)).c_str(), false);
  const std::size_t before = into->collection(kDgElementTemplates).size();
  OdDgIdMappingPtr first = cloneInto(into.get(), {group, child}, 1);
  OdDgIdPair g(group), c(child);
  ASSERT_TRUE(first->lookup(g));
  ASSERT_TRUE(first->lookup(c));
  // If the group had the same handle in both databases, the parent check below would pass even
  // without a translation. The fillers above are there to prevent that.
  ASSERT_NE(g.value.getHandle(), group.getHandle());
  OdDgTemplateHeader h;
  ASSERT_TRUE(odDgReadTemplateHeader(*c.value.openObject(), h));
  // The clone of the child names the clone of the group, and the group's list of children confirms
  // it from the other side.
  EXPECT_EQ(h.parentHandle, g.value.getHandle());
  EXPECT_EQ(odDgElementTemplateChildren(*g.value.openObject()), std::vector<OdDgElementId>{c.value});
  EXPECT_EQ(odDgElementTemplateTableGetAt(into.get(), OdString("Titles")), c.value);
  EXPECT_EQ(into->collection(kDgElementTemplates).size(), before + 2);

  // A template whose parent did not come along stands at the top.
  OdDgIdMappingPtr single = cloneInto(into.get(), {alone}, 1);
  OdDgIdPair a(alone);
  ASSERT_TRUE(single->lookup(a));
  ASSERT_TRUE(odDgReadTemplateHeader(*a.value.openObject(), h));
  EXPECT_EQ(h.parentHandle, 0u);

  // Names taken: mode 2 replaces under the existing identity, every other
  // mode leaves the clone aside; no mode renames.
  for (int mode : {1, 2, 4})
  {
    SCOPED_TRACE(mode);
    const std::size_t count = into->collection(kDgElementTemplates).size();
    // Examples and Titles are both taken by the first clone. In the modes run here the pairs must
    // lead to those templates, including mode 4, which renames tag sets and display styles.
    OdDgIdMappingPtr again = cloneInto(into.get(), {group, child}, mode);
    OdDgIdPair g2(group), c2(child);
    ASSERT_TRUE(again->lookup(g2));
    ASSERT_TRUE(again->lookup(c2));
    EXPECT_EQ(g2.value, g.value);
    EXPECT_EQ(c2.value, c.value);
    EXPECT_FALSE(g2.value.isErased());
    std::size_t live = 0;
    for (const OdDgElementId& id : into->collection(kDgElementTemplates))
      live += id.isErased() ? 0 : 1;
    // The live templates are compared with the size of the collection before the clone, so a clone
    // that stayed beside the existing one would make the count too high.
    EXPECT_EQ(live, count);
  }
}

TEST_F(NamedControls, ClonedDisplayStylesFollowTheNameConflictMode)
{
  const OdDgElementId wireframe = displayStyle(source.get(), "Wireframe", 5);
  const OdDgElementId mangled = displayStyle(source.get(), "$2$Wireframe", 2);
  // Unlike tag sets, display styles of one name cannot both stay: mode 1 keeps the existing style
  // and maps the clone onto it. Mode 4 is the one case here in which a new style remains.
  const struct
  {
    int mode;
    OdDgElementId id;
    std::vector<std::string> after;
    bool onExisting;
  } cases[] = {
      {1, wireframe, {"Wireframe"}, true},   // the style of that name stays, the clone goes
      {2, wireframe, {"Wireframe"}, true},
      {4, wireframe, {"$0$Wireframe", "Wireframe"}, false},
      {5, mangled, {"$2$Wireframe", "Wireframe"}, true},   // the taken $2$ name strips onto Wireframe
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mode);
    OdDgDatabasePtr into = fresh();
    const OdDgElementId held = displayStyle(into.get(), "Wireframe", 1);
    if (c.mode == 5)
      displayStyle(into.get(), "$2$Wireframe", 2);
    // Counts the live elements of the whole database, not just the styles in the table, so a clone
    // that was dropped from the table but left in the database would be noticed.
    const std::size_t elements = [&] {
      std::size_t n = 0;
      into->forEachStub([&](OdDgElementStub& s) { n += OdDgElementId(&s).isErased() ? 0 : 1; });
      return n;
    }();
    OdDgIdMappingPtr mapping = cloneInto(into.get(), {c.id}, c.mode);
    EXPECT_EQ(displayStyleNames(into.get()), c.after);
    OdDgIdPair pair(c.id);
    ASSERT_TRUE(mapping->lookup(pair));
    EXPECT_EQ(pair.value == held, c.onExisting);
    EXPECT_FALSE(pair.value.isErased());
    // The style that stays keeps the number views know it by.
    const std::vector<OdDgXAttributeEntry> doc = held.openObject()->getXAttributes(0x58660000);
    ASSERT_EQ(doc.size(), 1u);
    // The existing style has index 1 and the incoming Wireframe has 5. Even when mode 2 replaces
    // the style, its document must stay under id 1 and must not be joined by a second one.
    EXPECT_EQ(doc[0].xAttributeId, 1u);
    EXPECT_EQ(str(odDgDisplayStyleName(*held.openObject())), "Wireframe");
    // Nothing is left behind that no table holds.
    std::size_t now = 0;
    into->forEachStub([&](OdDgElementStub& s) { now += OdDgElementId(&s).isErased() ? 0 : 1; });
    // The database grows by one element when the clone is kept under a new name, and not at all
    // when it ends on an existing style.
    EXPECT_EQ(now, elements + (c.onExisting ? 0 : 1));
  }
  // With the name check an empty or taken name is refused.
  OdSmartPtr<OdDgDisplayStyleTable> table = source->getDisplayStyleTable(kDgOpenForWrite);
  // This record has no document attached, so its name is empty and the checked add refuses it.
  OdDgElementPtr unnamed = make(OdDgDisplayStyleTableRecord::desc());
  EXPECT_EQ(codeOf([&] { odDgDisplayStyleTableAdd(table.get(), unnamed.get(), true); }), eEmptyRecordName);
  EXPECT_EQ(codeOf([&] { displayStyle(source.get(), "Wireframe", 9); }), eDuplicateRecordName);
  // After the refused duplicate the name still leads to the first style.
  EXPECT_EQ(odDgDisplayStyleTableGetAt(table.get(), OdString("Wireframe")), wireframe);
}

TEST_F(NamedControls, PrototypesAndTheElementSchemasNamingThemAreCarriedOverByName)
{
  const OdDgElementId p = prototype(source.get(), "P", 2, {{5, "S"}, {6, "T"}});
  const OdDgElementId q = prototype(source.get(), "Q", 3, {{1, "S"}});
  OdDgDatabasePtr into = fresh();
  // The destination has its own P under index 3 with S as schema 1, where the source has P under
  // index 2 with S as schema 5. The number 3 belongs to Q in the source, so a reference can be
  // carried over by names but not by numbers.
  const OdDgElementId heldP = prototype(into.get(), "P", 3, {{1, "S"}, {2, "U"}});
  // Elements of the source naming schemas: of P (carried over), of a
  // prototype index the source lacks and of no prototype (left alone).
  OdDgModel* model = source->modelAt(0);
  OdDgElementPtr line = make(OdDgLine3d::desc());
  source->addElement(line.get(), 0, model->elementId());
  // The line is entered in the model's graphic list by hand, as addElement with an owner id is
  // used here instead of the model's own method.
  model->graphicElementIds().push_back(line->elementId());
  const struct
  {
    // Reference (2, 5) is schema S of P and becomes (3, 1). Reference (2, 6) is schema T, which
    // the destination's P lacks, so it stays. Index 9 has no prototype in the source, and index 0
    // names none.
    OdUInt16 prototype, schema, afterPrototype, afterSchema;
  } refs[] = {{2, 5, 3, 1}, {2, 6, 2, 6}, {9, 5, 9, 5}, {0, 5, 0, 5}};
  OdUInt32 x = 1;
  for (const auto& r : refs)
  {
    OdDgByteArray data = schemaHead(r.prototype, r.schema);
    // One byte after the head stands for the instance data, to show that a remap rewrites the two
    // leading words and keeps what follows.
    data.push_back(0x77);
    line->addXAttribute(0xECDA0000, x++, data);
  }
  // Collection reports the prototype of each reference with an index.
  std::vector<OdDgElementId> reported;
  line->collectXAttributeReferences([&](const OdDgElementId& id) { reported.push_back(id); });
  // P is reported twice, once for each reference with index 2. Repeats are not removed, and the
  // references with 9 and 0 add nothing.
  EXPECT_EQ(reported, (std::vector<OdDgElementId>{p, p}));

  OdDgIdMappingPtr mapping = cloneInto(into.get(), {p, q}, 1);
  OdDgIdPair pp(p), pq(q);
  ASSERT_TRUE(mapping->lookup(pp));
  ASSERT_TRUE(mapping->lookup(pq));
  EXPECT_EQ(pp.value, heldP);                // the destination's P stays the one
  // The pair of P leads to the destination's own prototype and is not marked as cloned, since the
  // clone gave way to it.
  EXPECT_FALSE(pp.cloned);
  ASSERT_FALSE(pq.value.isErased());
  OdDgElementPtr newQ = pq.value.openObject();
  // The destination's P holds index 3, so Q takes the lowest free index, which is 1.
  EXPECT_EQ(odDgPrototypeIndex(*newQ), 1);   // its index 3 was taken there
  EXPECT_EQ(odDgPrototypeTableGetAt(into.get(), OdString("Q")), pq.value);

  // A new mapping without pairs for P or Q. The schema references of the line must therefore be
  // solved by name and not through the earlier clone.
  OdDgIdMappingPtr lines = OdDgIdMapping::createObject(11);
  into->wblockCloneObjects(source.get(), {line->elementId()}, into->modelAt(0)->elementId(), lines.get());
  OdDgIdPair lp(line->elementId());
  ASSERT_TRUE(lines->lookup(lp));
  const std::vector<OdDgXAttributeEntry> after = lp.value.openObject()->getXAttributes(0xECDA0000);
  // The attributes come back in the order of their ids 1 to 4, so entry i belongs to refs[i].
  ASSERT_EQ(after.size(), 4u);
  for (std::size_t i = 0; i < after.size(); ++i)
  {
    SCOPED_TRACE(i);
    OdUInt16 a = 0, b = 0;
    ASSERT_TRUE(odDgReadElementSchemaReference(after[i].data, a, b));
    EXPECT_EQ(a, refs[i].afterPrototype);
    EXPECT_EQ(b, refs[i].afterSchema);
    EXPECT_EQ(after[i].data.back(), 0x77);  // the instance data stay
  }
  // Without a destination prototype of the name, or names to go by, the
  // remap fails and leaves its outputs.
  OdUInt16 np = 42, ns = 43;
  EXPECT_FALSE(odDgRemapElementSchemaReference(9, 5, *lines, np, ns));
  // Index 2 is known, but P has no schema 99, so there is no name to look for.
  EXPECT_FALSE(odDgRemapElementSchemaReference(2, 99, *lines, np, ns));
  EXPECT_EQ(np, 42);
  EXPECT_EQ(ns, 43);
  OdDgIdMappingPtr empty = OdDgIdMapping::createObject(11);
  EXPECT_FALSE(odDgRemapElementSchemaReference(2, 5, *empty, np, ns));
}

TEST_F(NamedControls, ItemTypesFindTheirLibraryByNameWhenTheHandleDoesNot)
{
  const OdDgElementId library = tagSet(source.get(), "", "DgnCustomItemTypes_Furniture");
  OdDgModel* model = source->modelAt(0);
  OdDgElementPtr line = make(OdDgLine3d::desc());
  source->addElement(line.get(), 0, model->elementId());
  model->graphicElementIds().push_back(line->elementId());
  OdDgItemTypeXAttributeData data;
  data.schemaName = OdString("DgnCustomItemTypes_Furniture");
  data.schemaVersion = OdString("01.00");
  data.className = OdString("Chair");
  // With handle 0 the library can be found only through the schema name, which is the full library
  // name with its prefix.
  data.libraryHandle = 0;
  const std::vector<OdUInt8> bytes = odDgBinXmlItemTypeXAttributeCodec().encode(data);
  // Written straight into the X-attribute, as a file would hold it, without going through the
  // element's item type cache.
  line->addXAttribute(0x56FF0000, 1, OdDgByteArray(bytes.begin(), bytes.end()));
  std::vector<OdDgElementId> reported;
  line->collectXAttributeReferences([&](const OdDgElementId& id) { reported.push_back(id); });
  EXPECT_EQ(reported, std::vector<OdDgElementId>{library});

  // Into a database with a library of that name the item type names it.
  OdDgDatabasePtr into = fresh();
  // The fillers shift the handles in the destination, so that the library there does not happen to
  // have the handle of the source's library.
  for (int i = 0; i < 3; ++i)
    tagSet(into.get(), ("Filler" + std::to_string(i)).c_str());
  const OdDgElementId held = tagSet(into.get(), "", "DgnCustomItemTypes_Furniture");
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  into->wblockCloneObjects(source.get(), {line->elementId()}, into->modelAt(0)->elementId(), mapping.get());
  OdDgIdPair pair(line->elementId());
  ASSERT_TRUE(mapping->lookup(pair));
  const std::vector<OdDgXAttributeEntry> after = pair.value.openObject()->getXAttributes(0x56FF0000);
  ASSERT_EQ(after.size(), 1u);
  OdDgItemTypeXAttributeData read;
  ASSERT_TRUE(odDgBinXmlItemTypeXAttributeCodec().decode(after[0].data, read));
  // The stored handle was 0 and must now be that of the destination's library. The copy is thus
  // rewritten, while the class name stays.
  EXPECT_EQ(read.libraryHandle, held.getHandle());
  EXPECT_EQ(str(read.className), "Chair");
}

TEST_F(NamedControls, ClonedModelsFollowTheNameConflictModeAndTwoOfOneNameMayStay)
{
  const struct
  {
    int mode;
    std::vector<std::string> names;
    bool onExisting;
  } cases[] = {
      {1, {"Model", "Model"}, false},
      {2, {"Model"}, true},
      {3, {"Model", "|Model"}, false},
      {4, {"$0$Model", "Model"}, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mode);
    OdDgDatabasePtr into = fresh();
    const OdDgElementId existing = into->modelAt(0)->elementId();
    // A clone named as the new database's default model.
    OdDgModelPtr model = OdDgModel::cast(OdDgModel::desc()->create().get());
    model->setName(OdString("Model"));
    // Given the entry id of the existing model on purpose, so the placement has a clash to
    // resolve.
    model->setEntryId(into->modelAt(0)->getEntryId());
    into->addElement(model.get(), 0);
    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
    // wblockCloneObjects does not run here, so the databases and the mode that placeClone works
    // with have to be set on the mapping.
    mapping->setOriginDatabase(source.get());
    mapping->setDestinationDatabase(into.get());
    mapping->setDuplicateRecordMode(c.mode);
    // The key is a model of the source and the value the model built above. placeClone may change
    // the value: after a replacement it is the existing model's id.
    OdDgIdPair pair(source->modelAt(0)->elementId(), model->elementId(), true, false, true);
    EXPECT_TRUE(into->placeClone(model.get(), nullptr, mapping.get(), pair));
    std::vector<std::string> names;
    std::vector<OdUInt32> entries;
    for (const OdDgElementId& id : into->getModelTable()->members())
      if (!id.isErased())
      {
        OdDgModelPtr m = OdDgModel::cast(id.openObject().get());
        names.push_back(str(m->getName()));
        entries.push_back(m->getEntryId());
      }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(pair.value == existing, c.onExisting);
    // Entry ids stay apart: views and references name models by them.
    std::sort(entries.begin(), entries.end());
    // On a sorted list, std::unique returns the end only if no two neighbours are equal, so this
    // proves the entry ids distinct.
    EXPECT_EQ(std::unique(entries.begin(), entries.end()), entries.end());
  }
}

TEST_F(NamedControls, EntriesOfTheRootDictionaryJoinTheDestinationsRootDictionary)
{
  // Makes a dictionary with its name in string linkage 1, adds it to the database with the root as
  // owner, and then enters it in the root. The name is set first, since the entry is found by it.
  auto entryIn = [&](OdDgDatabase* db, const char* name) {
    OdDgElementPtr root = db->getRootDictionary(kDgOpenForWrite);
    EXPECT_TRUE(odDgIsRootDictionary(*root));
    OdDgElementPtr e = make(OdDgDictionary::desc());
    e->setStringLinkageText(1, OdString(name));
    db->addElement(e.get(), 0, root->elementId());
    odDgDictionaryAdd(*root, *e);
    return e->elementId();
  };
  const OdDgElementId fences = entryIn(source.get(), "Fences");
  const OdDgElementId other = entryIn(source.get(), "Other");
  OdDgElementPtr root = source->getRootDictionary();
  EXPECT_EQ(odDgDictionaryGetAt(*root, OdString("Fences")), fences);
  // Entries are found by exact case, as in the other tables of this test file.
  EXPECT_TRUE(odDgDictionaryGetAt(*root, OdString("fences")).isNull());
  EXPECT_FALSE(odDgIsRootDictionary(*fences.openObject()));
  OdDgElementPtr notDictionary = make(OdDgTagDefinitionSet::desc());
  // Just dictionaries may be entries; a tag set is refused with an exception.
  EXPECT_EQ(codeOf([&] { odDgDictionaryAdd(*root, *notDictionary); }), eNotThatKindOfClass);

  const struct
  {
    int mode;
    std::vector<std::string> names;
    // The three modes have the same outcome. Even mode 4 does not rename an entry of the root
    // dictionary: the clone is mapped onto the entry that holds the name.
    bool onExisting;
  } cases[] = {{1, {"Fences"}, true}, {2, {"Fences"}, true}, {4, {"Fences"}, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mode);
    OdDgDatabasePtr into = fresh();
    const OdDgElementId held = entryIn(into.get(), "Fences");
    OdDgIdMappingPtr mapping = cloneInto(into.get(), {fences, other}, c.mode);
    OdDgIdPair f(fences), o(other);
    ASSERT_TRUE(mapping->lookup(f));
    ASSERT_TRUE(mapping->lookup(o));
    EXPECT_EQ(f.value == held, c.onExisting);
    EXPECT_FALSE(f.value.isErased());
    // A name the root does not hold is added to it.
    OdDgElementPtr intoRoot = into->getRootDictionary();
    EXPECT_EQ(odDgDictionaryGetAt(*intoRoot, OdString("Other")), o.value);
    // Being found by name is not enough; the root must also be the owner of the new entry.
    EXPECT_EQ(o.value.openObject()->ownerId(), intoRoot->elementId());
    std::size_t live = 0;
    for (const OdDgElementId& id : intoRoot->childIds())
      live += id.isErased() ? 0 : 1;
    // The two live entries are Fences, which was there before, and Other, which was added. A
    // second Fences under any name would make three.
    EXPECT_EQ(live, 2u);
  }
}

TEST_F(NamedControls, LinkSetsAreAddedWhateverTheirNames)
{
  auto linkSetIn = [&](OdDgDatabase* db) {
    OdDgElementPtr e = make(OdDgLinkSet::desc());
    const OdDgElementId id = file(db, e);
    // The set is filed first and then opened for writing through its database to receive its name.
    OdDgLinkSet::cast(db->openForWrite(id).get())->setName(OdString("Links"));
    return id;
  };
  const OdDgElementId links = linkSetIn(source.get());
  for (int mode : {1, 4})
  {
    SCOPED_TRACE(mode);
    OdDgDatabasePtr into = fresh();
    const OdDgElementId held = linkSetIn(into.get());
    OdDgIdMappingPtr mapping = cloneInto(into.get(), {links}, mode);
    OdDgIdPair pair(links);
    ASSERT_TRUE(mapping->lookup(pair));
    // The clone keeps its own identity although the name is taken, and mode 4 leaves the name as
    // it is. Both sets are listed as "Links".
    EXPECT_NE(pair.value, held);
    std::vector<std::string> names;
    for (const OdDgElementId& id : into->getLinkSetTable()->members())
      if (!id.isErased())
        names.push_back(str(OdDgLinkSet::cast(id.openObject().get())->getName()));
    EXPECT_EQ(names, (std::vector<std::string>{"Links", "Links"}));
  }
}

// A cache built with references resolved takes the schema of the library
// its X-attribute names; the libraries of the cached instances are
// reported before the element writes them, so that copies take them along.
TEST_F(NamedControls, CachedItemTypesTakeTheLibrarysSchemaAndReportTheirLibraries)
{
  const OdDgElementId library = tagSet(source.get(), "", "DgnCustomItemTypes_Furniture");
  OdDgModel* model = source->modelAt(0);
  OdDgElementPtr line = make(OdDgLine3d::desc());
  source->addElement(line.get(), 0, model->elementId());
  OdDgItemTypeXAttributeData data;
  // The stored schema name differs from the library's on purpose, while the handle below names the
  // library. This shows which of the two the cache used.
  data.schemaName = OdString("Stale");
  data.schemaVersion = OdString("01.00");
  data.className = OdString("Chair");
  data.libraryHandle = library.getHandle();
  OdDgECPropertyInstance legs{OdString("Legs")};
  legs.setInt32(4);
  data.properties.push_back(legs);
  const std::vector<OdUInt8> bytes = odDgBinXmlItemTypeXAttributeCodec().encode(data);
  line->addXAttribute(0x56FF0000, 1, OdDgByteArray(bytes.begin(), bytes.end()));
  // Asking for the count fills the cache in its default way, with the library resolved, so the
  // schema name is the library's and not "Stale".
  ASSERT_EQ(line->itemTypes().getItemTypeInstanceCount(), 1u);
  EXPECT_EQ(str(line->itemTypes().getItemTypeInstanceAt(0)->getSchemaName()), "DgnCustomItemTypes_Furniture");
  // Loading with false builds the cache without resolving the library, and the stored name appears
  // again.
  line->itemTypes().loadItemTypeInstances(false);
  EXPECT_EQ(str(line->itemTypes().getItemTypeInstanceAt(0)->getSchemaName()), "Stale");

  OdDgElementPtr other = make(OdDgLine3d::desc());
  source->addElement(other.get(), 0, model->elementId());
  OdDgECClassInstancePtr chair = odDgCreateECClassInstance(OdString("DgnCustomItemTypes_Furniture"),
                                                           OdString("01.00"), OdString("Chair"), source.get());
  chair->setProperty(legs);
  other->itemTypes().addNewItemTypeInstance(chair);
  // The new instance lives in the cache alone so far. The report that follows therefore cannot
  // have come from a stored X-attribute.
  EXPECT_TRUE(other->getXAttributes(0x56FF0000).empty());
  std::vector<OdDgElementId> reported;
  other->collectXAttributeReferences([&](const OdDgElementId& id) { reported.push_back(id); });
  EXPECT_EQ(reported, std::vector<OdDgElementId>{library});
  // Written, the X-attribute names the library found by the schema.
  other->saveItemTypeInstances();
  const std::vector<OdDgXAttributeEntry> stored = other->getXAttributes(0x56FF0000);
  ASSERT_EQ(stored.size(), 1u);
  OdDgItemTypeXAttributeData back;
  ASSERT_TRUE(odDgBinXmlItemTypeXAttributeCodec().decode(stored[0].data, back));
  // The handle was not given when the instance was made; saving looked the library up by the
  // schema name and stored its handle.
  EXPECT_EQ(back.libraryHandle, library.getHandle());
}

// Item-type edits made since the last write live only in the element's
// cache. Both clone roads (the database's wblock pass and the single
// element's clone) store them first, so the clone carries the edit, not
// what was last written: an added instance comes along, a removed one
// stays behind, a replaced one comes with its new values.
TEST_F(NamedControls, ClonesCarryItemTypeEditsNotYetWritten)
{
  struct Case
  {
    const char* edit;
    bool viaDatabase;
  };
  // Each of the three edits is run over both ways of cloning, which gives six cases.
  const Case cases[] = {{"add", true},    {"add", false},    {"remove", true},
                        {"remove", false}, {"replace", true}, {"replace", false}};
  // The library stays in the source for all cases, so the schema name of the instances can be
  // resolved when they are written.
  tagSet(source.get(), "", "DgnCustomItemTypes_Furniture");
  OdDgModel* model = source->modelAt(0);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.edit) + (c.viaDatabase ? " through the database" : " of one element"));
    const std::string edit = c.edit;
    OdDgElementPtr line = make(OdDgLine3d::desc());
    source->addElement(line.get(), 0, model->elementId());
    model->graphicElementIds().push_back(line->elementId());
    OdDgECPropertyInstance legs{OdString("Legs")};
    legs.setInt32(4);
    // Removing and replacing need an instance to start from, adding does not. That instance has
    // four legs, so the value 3 set later can be told apart from the stored one.
    if (edit != "add")
    {
      // Stored as read from a file: four legs.
      OdDgItemTypeXAttributeData data;
      data.schemaName = OdString("DgnCustomItemTypes_Furniture");
      data.schemaVersion = OdString("01.00");
      data.className = OdString("Chair");
      data.properties.push_back(legs);
      const std::vector<OdUInt8> bytes = odDgBinXmlItemTypeXAttributeCodec().encode(data);
      line->addXAttribute(0x56FF0000, 1, OdDgByteArray(bytes.begin(), bytes.end()));
      // Loads the stored instance into the cache before it is edited.
      ASSERT_EQ(line->itemTypes().getItemTypeInstanceCount(), 1u);
    }
    if (edit == "remove")
      line->itemTypes().removeItemTypeInstanceAt(0);
    else
    {
      OdDgECClassInstancePtr chair = odDgCreateECClassInstance(OdString("DgnCustomItemTypes_Furniture"),
                                                               OdString("01.00"), OdString("Chair"), source.get());
      legs.setInt32(3);
      chair->setProperty(legs);
      // For "replace" this takes the place of the stored Chair, as the clone must hold a single
      // instance. For "add" it is the first instance.
      line->itemTypes().addItemTypeInstance(chair);
    }

    OdDgDatabasePtr into = fresh();
    OdDgElementPtr clone;
    if (c.viaDatabase)
    {
      OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
      into->wblockCloneObjects(source.get(), {line->elementId()}, into->modelAt(0)->elementId(), mapping.get());
      OdDgIdPair pair(line->elementId());
      ASSERT_TRUE(mapping->lookup(pair));
      clone = pair.value.openObject();
    }
    else
    {
      OdDgCloneIdMap map(into.get());
      // Clones the one element without a wblock pass over a database; the map just names the
      // destination.
      clone = odDgWblockClone(*line, map);
    }
    ASSERT_FALSE(clone.isNull());
    const std::vector<OdDgXAttributeEntry> stored = clone->getXAttributes(0x56FF0000);
    if (edit == "remove")
    {
      // The source's attribute still held the Chair when the clone was asked for. An empty result
      // shows that the removal was stored before the copy was made.
      EXPECT_TRUE(stored.empty());
      continue;
    }
    ASSERT_EQ(stored.size(), 1u);
    OdDgItemTypeXAttributeData back;
    ASSERT_TRUE(odDgBinXmlItemTypeXAttributeCodec().decode(stored[0].data, back));
    EXPECT_EQ(str(back.className), "Chair");
    ASSERT_EQ(back.properties.size(), 1u);
    // Three is the edited value. A clone taken from the last written state would give 4 in the
    // "replace" cases.
    EXPECT_EQ(back.properties[0].getInt32(), 3);
  }
}
