// XML custom schema containers as models: encoded names, prefixes and
// versions renaming the container's own reference, custom item types
// appended, replaced and removed, the schema's custom attributes and
// extra items kept in place, and the document written again before a save.
#include <gtest/gtest.h>

#include <string>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/UndoKeepingHost.h"
#include "OdAnsiString.h"
#include "database/DgDatabase.h"
#include "extensions/DgNamedControls.h"
#include "ecschemas/DgECSchemaElement.h"
#include "itemtypes/DgXMLCustomSchemaContainer.h"
#include "elements/DgItemTypes.h"
#include "storage/DgIdMapping.h"

namespace
{
std::string text(const OdString& s) { return std::string(OdAnsiString(s).c_str()); }

OdDgCustomItemTypePtr customType(const wchar_t* name)
{
  OdDgCustomItemTypePtr t = OdDgCustomItemType::createObject();
  t->setName(name);
  return t;
}

const wchar_t* const kDocument =
  L"<ECSchema schemaName=\"Pipes\" nameSpacePrefix=\"pp\" version=\"01.02\" kept=\"yes\">"
  L"<ECSchemaReference name=\"Pipes\" version=\"01.02\" prefix=\"pp\"/>"
  L"<ECSchemaReference name=\"Other\" version=\"01.00\" prefix=\"o\"/>"
  L"<ECCustomAttributes><First xmlns=\"a.01.00\"/><Second xmlns=\"b.01.00\"/></ECCustomAttributes>"
  L"<ECClass typeName=\"Pipe\" isDomainClass=\"True\"/>"
  L"<Unknown note=\"1\"/>"
  L"<ECClass typeName=\"Valve\" isDomainClass=\"True\"/>"
  L"</ECSchema>";
} // namespace

class CustomSchemaContainer : public dbtest::FreshDatabase
{
protected:
  OdDgXMLCustomSchemaContainerPtr added()
  {
    OdDgXMLCustomSchemaContainerPtr c = OdDgXMLCustomSchemaContainer::createObject();
    db->addElement(c.get(), 0);
    return c;
  }
};

TEST_F(CustomSchemaContainer, NamesPrefixesAndVersionsRenameTheOwnReference)
{
  OdDgXMLCustomSchemaContainerPtr c = added();
  ASSERT_EQ(c->setXmlText(kDocument), eOk);
  EXPECT_EQ(c->getName(), OdString(L"Pipes"));
  ASSERT_EQ(c->getItemTypeCount(), 2u);
  const OdDgCustomItemTypePtr pipe = c->getItemType(0u);
  EXPECT_EQ(pipe->getSchemaReference().getSchemaName(), OdString(L"Pipes"));

  struct Step
  {
    void (OdDgXMLCustomSchemaContainer::*set)(const OdString&);
    const wchar_t* given;
    const wchar_t* name;
    const wchar_t* version;
    const wchar_t* prefix;
  };
  const Step steps[] = {
    {&OdDgXMLCustomSchemaContainer::setName, L"Pipe Data", L"Pipe__x0020__Data", L"01.02", L"pp"},
    {&OdDgXMLCustomSchemaContainer::setNamespacePrefix, L"p d", L"Pipe__x0020__Data", L"01.02", L"p__x0020__d"},
    {&OdDgXMLCustomSchemaContainer::setVersion, L"02.00", L"Pipe__x0020__Data", L"02.00", L"p__x0020__d"},
  };
  for (const Step& s : steps)
  {
    SCOPED_TRACE(OdAnsiString(OdString(s.given)).c_str());
    (c.get()->*s.set)(s.given);
    EXPECT_EQ(c->getName(), OdString(s.name));
    EXPECT_EQ(c->getVersion(), OdString(s.version));
    EXPECT_EQ(c->getNamespacePrefix(), OdString(s.prefix));
    // The container's own entry and its item types follow.
    const OdDgECSchemaReference own = c->getSchemaReferences().at(0);
    EXPECT_EQ(own, c->getSchemaReference());
    EXPECT_EQ(pipe->getSchemaReference(), c->getSchemaReference());
    EXPECT_EQ(c->getSchemaReferences().at(1).getSchemaName(), OdString(L"Other"));
  }
  // The label alone changes nothing else.
  c->setDisplayLabel(L"Pipe Data");
  EXPECT_EQ(c->getDisplayLabel(), OdString(L"Pipe Data"));
  EXPECT_EQ(c->getNamespacePrefix(), OdString(L"p__x0020__d"));
  // The own schema is never dropped, another is.
  c->removeSchemaReference(c->getSchemaReference());
  EXPECT_EQ(c->getSchemaReferences().size(), 2u);
  c->removeSchemaReference(OdDgECSchemaReference(L"Other", L"01.00", L"o"));
  EXPECT_EQ(c->getSchemaReferences().size(), 1u);
}

TEST_F(CustomSchemaContainer, ItemTypesAppendReplaceAndLeaveDetached)
{
  OdDgXMLCustomSchemaContainerPtr c = added();
  c->setName(L"Pumps");
  const OdDgCustomItemTypePtr a = customType(L"Pump Data"), b = customType(L"Pump Data"), d = customType(L"Pump Data");
  c->addItemType(a.get());
  c->addItemType(b.get());
  EXPECT_EQ(c->getItemTypeCount(), 2u);
  EXPECT_NE(a->getRuntimeId(), 0u);
  EXPECT_EQ(a->getSchemaReference().getSchemaName(), OdString(L"Pumps"));
  // Found plain or encoded; case counts.
  EXPECT_EQ(c->getItemType(L"Pump Data").get(), a.get());
  EXPECT_EQ(c->getItemType(L"Pump__x0020__Data").get(), a.get());
  EXPECT_TRUE(c->getItemType(L"pump__x0020__data").isNull());
  // By name the first of that name is replaced.
  c->setItemType(d.get());
  EXPECT_EQ(c->getItemType(0u).get(), d.get());
  EXPECT_EQ(a->getOwner(), nullptr);
  EXPECT_TRUE(a->getSchemaReference().getSchemaName().isEmpty());
  // One held by another container is refused.
  OdDgXMLCustomSchemaContainerPtr other = added();
  EXPECT_THROW(other->addItemType(b.get()), OdError);
  c->deleteItemType(L"Pump Data");
  c->deleteItemType(5u);
  EXPECT_EQ(c->getItemTypeCount(), 1u);
  EXPECT_EQ(d->getOwner(), nullptr);
  EXPECT_TRUE(c->getItemType(1u).isNull());
}

TEST_F(CustomSchemaContainer, UnknownContentComesBackInPlace)
{
  OdDgXMLCustomSchemaContainerPtr c = added();
  ASSERT_EQ(c->setXmlText(kDocument), eOk);
  ASSERT_EQ(c->getCustomAttributeCount(), 2u);
  EXPECT_EQ(c->getCustomAttribute(1u).getName(), OdString(L"Second"));
  EXPECT_TRUE(c->getCustomAttribute(2u).getName().isEmpty());
  // The attribute "kept" and the element Unknown.
  ASSERT_EQ(c->getExtraItemCount(), 2u);
  EXPECT_EQ(c->getExtraItem(0u).getName(), OdString(L"kept"));
  EXPECT_EQ(c->getExtraItem(1u).getName(), OdString(L"Unknown"));
  EXPECT_FALSE(c->isModelModified());

  // An extra item alone writes nothing.
  c->addExtraItem(OdDgProcessedXmlItem::constructText(L"later", L"1"));
  EXPECT_FALSE(c->isModelModified());
  c->removeCustomAttribute(0u);
  c->setDescription(L"pipes & valves");
  ASSERT_TRUE(c->isModelModified());
  ASSERT_EQ(c->updateDocument(), eOk);
  const OdString text = c->getXmlText();
  EXPECT_LT(text.find(L"<First"), 0);
  EXPECT_GE(text.find(L"<Second"), 0);
  EXPECT_GE(text.find(L"later=\"1\""), 0);
  // Unknown stays between the classes where it stood.
  const int pipe = text.find(L"typeName=\"Pipe\""), unknown = text.find(L"<Unknown"), valve = text.find(L"typeName=\"Valve\"");
  EXPECT_GE(pipe, 0);
  EXPECT_GT(valve, pipe);
  EXPECT_GT(unknown, 0);

  // Read by another container, the content is the same.
  OdDgXMLCustomSchemaContainerPtr copy = added();
  ASSERT_EQ(copy->setXmlText(text), eOk);
  EXPECT_EQ(copy->getDescription(), OdString(L"pipes & valves"));
  EXPECT_EQ(copy->getItemTypeCount(), 2u);
  EXPECT_EQ(copy->getCustomAttributeCount(), 1u);
  EXPECT_EQ(copy->getExtraItemCount(), 3u);
  EXPECT_EQ(copy->getSchemaReferences().size(), 2u);
}

// Saved, a container changed through its model has written its document.
TEST_F(CustomSchemaContainer, SaveWritesTheChangedModel)
{
  OdDgXMLCustomSchemaContainerPtr c = added();
  db->addNonModelElement(c->elementId());
  c->setName(L"Saved Schema");
  c->setVersion(L"03.01");
  c->addItemType(customType(L"Tank").get());
  const OdUInt64 handle = c->elementId().getHandle();
  c.release();
  const std::string out = ::testing::TempDir() + "/custom_schema_container_model.dgn";
  db->writeFile(OdString(out.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(out.c_str()));
  // Files do not make containers of their own (they are made through the
  // interface only): the record read back holds the document written.
  OdDgElementPtr again = back->getElementId(handle).openObject();
  ASSERT_FALSE(again.isNull());
  OdString text;
  ASSERT_TRUE(odDgTagSetXmlText(*again, text));
  OdDgXMLCustomSchemaContainerPtr reread = added();
  ASSERT_EQ(reread->setXmlText(text), eOk);
  EXPECT_EQ(reread->getName(), OdString(L"Saved__x0020__Schema"));
  EXPECT_EQ(reread->getVersion(), OdString(L"03.01"));
  ASSERT_EQ(reread->getItemTypeCount(), 1u);
  EXPECT_EQ(reread->getItemType(0u)->getName(), OdString(L"Tank"));
  std::remove(out.c_str());
}

// Renames and removals of classes reach the item types only when the
// class's schema is the container's own (a property's struct class is
// one of its own schema): the same class name elsewhere changes nothing.
TEST_F(CustomSchemaContainer, ClassChangesReachOnlyTheirOwnSchema)
{
  OdDgXMLCustomSchemaContainerPtr c = added();
  ASSERT_EQ(c->setXmlText(kDocument), eOk);
  const OdDgCustomItemTypePtr pipe = c->getItemType(L"Pipe");
  ASSERT_FALSE(pipe.isNull());
  struct Case
  {
    const wchar_t* schema;
    bool reaches;
  };
  // Other is referred to, Third is not; neither holds the struct used.
  const Case cases[] = {{L"Other", false}, {L"Third", false}, {L"Pipes", true}};
  for (const Case& k : cases)
  {
    SCOPED_TRACE(text(k.schema));
    OdDgCustomItemTypePropertyPtr p = OdDgCustomItemTypeProperty::createObject();
    p->setName(OdString(L"p_") + k.schema);
    p->setTypeName(L"Joint");
    pipe->addProperty(p);
    const unsigned count = pipe->getPropertyCount();
    const OdDgECSchemaReference schema(k.schema, L"01.02", L"");
    c->renameClassReferences(OdDgECClassReference(L"Joint", schema), OdDgECClassReference(L"Link", schema));
    EXPECT_EQ(text(p->getTypeName()), k.reaches ? "Link" : "Joint");
    c->removeClassReferences(OdDgECClassReference(p->getTypeName(), schema));
    EXPECT_EQ(pipe->getPropertyCount(), k.reaches ? count - 1 : count);
    EXPECT_EQ(p->getOwner() == nullptr, k.reaches);
    if (!k.reaches)
      pipe->deleteProperty(p->getName());
  }
}

// The version X-attribute a record carries is the version the container
// reads, over the document's attribute; without one the document's holds.
TEST_F(CustomSchemaContainer, TheVersionXAttributeSetsTheVersionRead)
{
  OdDgXMLCustomSchemaContainerPtr plain = added();
  ASSERT_EQ(plain->setXmlText(kDocument), eOk);
  EXPECT_EQ(text(plain->getVersion()), "01.02");

  OdDgXMLCustomSchemaContainerPtr stored = added();
  stored->setStoredVersion(L"04.00");
  ASSERT_EQ(stored->setXmlText(kDocument), eOk);
  EXPECT_EQ(text(stored->getVersion()), "04.00");
  EXPECT_EQ(text(stored->getSchemaReference().getVersion()), "04.00");
}

// A clone takes along the schema elements the container refers to that
// the database holds, and nothing for references it does not hold.
TEST_F(CustomSchemaContainer, CloningCollectsTheReferredSchemas)
{
  OdDgECSchemaPtr other = OdDgECSchema::createObject();
  db->getTagDefinitionSetTable(kDgOpenForWrite)->add(other.get());
  other->setStoredName(L"Other");
  ASSERT_EQ(other->setXmlText(L"<ECSchema schemaName=\"Other\" version=\"01.00\" nameSpacePrefix=\"o\"/>"), eOk);
  OdDgXMLCustomSchemaContainerPtr c = added();
  ASSERT_EQ(c->setXmlText(kDocument), eOk);
  std::vector<OdDgElementId> reported;
  c->collectReferences([&](const OdDgElementId& id) { reported.push_back(id); });
  EXPECT_EQ(reported, std::vector<OdDgElementId>{other->elementId()});

  // Outside a database nothing is found.
  OdDgXMLCustomSchemaContainerPtr loose = OdDgXMLCustomSchemaContainer::createObject();
  reported.clear();
  loose->collectReferences([&](const OdDgElementId& id) { reported.push_back(id); });
  EXPECT_TRUE(reported.empty());
}

// Cloned into another drawing, the container brings the schema it refers
// to: the destination's table then holds both.
TEST_F(CustomSchemaContainer, AClonedContainerBringsItsReferredSchema)
{
  OdDgTagDefinitionSetTablePtr table = db->getTagDefinitionSetTable(kDgOpenForWrite);
  OdDgECSchemaPtr other = OdDgECSchema::createObject();
  table->add(other.get());
  other->setStoredName(L"Other");
  ASSERT_EQ(other->setXmlText(L"<ECSchema schemaName=\"Other\" version=\"01.00\" nameSpacePrefix=\"o\"/>"), eOk);
  OdDgXMLCustomSchemaContainerPtr c = OdDgXMLCustomSchemaContainer::createObject();
  table->add(c.get());
  c->setStoredName(L"Pipes");
  ASSERT_EQ(c->setXmlText(kDocument), eOk);

  OdDgDatabasePtr into = services->createDatabase();
  into->initialize();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  OdDgElementPtr collection = into->getNonModelElementCollection();
  into->wblockCloneObjects(db.get(), {c->elementId()}, collection.get(), mapping.get(), 1);
  OdDgIdPair self(c->elementId());
  ASSERT_TRUE(mapping->lookup(self));
  OdDgIdPair pair(other->elementId());
  ASSERT_TRUE(mapping->lookup(pair));
  EXPECT_FALSE(pair.value.isNull());
  EXPECT_EQ(pair.value.database(), into.get());
  EXPECT_TRUE(OdDgECSchema::cast(pair.value.openObject().get()).get() != nullptr);
}

// A removal that takes something from an item type marks the container
// changed, so that its document is written without it; one that takes
// nothing, or names a schema the container does not use, leaves it as it
// was.
TEST_F(CustomSchemaContainer, RemovalsThatTakeSomethingMarkTheContainer)
{
  OdDgXMLCustomSchemaContainerPtr source = added();
  ASSERT_EQ(source->setXmlText(kDocument), eOk);
  for (const wchar_t* name : {L"End", L"Tail"})
  {
    OdDgCustomItemTypePropertyPtr p = OdDgCustomItemTypeProperty::createObject();
    p->setName(name);
    p->setTypeName(name == OdString(L"End") ? L"Joint" : L"double");
    source->getItemType(L"Pipe")->addProperty(p);
  }
  ASSERT_EQ(source->updateDocument(), eOk);
  const OdString document = source->getXmlText();
  auto properties = [](const OdDgXMLCustomSchemaContainer& c) {
    std::string out;
    const OdDgCustomItemTypePtr pipe = c.getItemType(L"Pipe");
    for (unsigned i = 0; pipe && i < pipe->getPropertyCount(); ++i)
      out += (i ? "," : "") + text(pipe->getProperty(i)->getName());
    return out;
  };
  struct Case
  {
    const wchar_t* cls;
    const wchar_t* schema;
    const char* left;
    bool changed;
  };
  const Case cases[] = {
    {L"Nothing", L"Pipes", "End,Tail", false},
    {L"Joint", L"Third", "End,Tail", false},
    {L"Joint", L"Pipes", "Tail", true},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(text(k.cls) + " of " + text(k.schema));
    OdDgXMLCustomSchemaContainerPtr c = added();
    ASSERT_EQ(c->setXmlText(document), eOk);
    ASSERT_EQ(properties(*c), "End,Tail");
    ASSERT_FALSE(c->isModelModified());
    c->removeClassReferences(OdDgECClassReference(k.cls, OdDgECSchemaReference(k.schema, L"01.02", L"")));
    EXPECT_EQ(properties(*c), k.left);
    EXPECT_EQ(c->isModelModified(), k.changed);
    ASSERT_EQ(c->updateDocument(), eOk);
    // What the document says now is what the model holds.
    OdDgXMLCustomSchemaContainerPtr again = added();
    ASSERT_EQ(again->setXmlText(c->getXmlText()), eOk);
    EXPECT_EQ(properties(*again), k.left);
  }
}

// The removal is recorded with the container: undone, the struct-typed
// property is back in the model and in the document written from it;
// redone, it is gone again.
class CustomSchemaContainerUndo : public CustomSchemaContainer
{
protected:
  CustomSchemaContainerUndo() { services = dgntest::undoKeepingHost(); }
};

TEST_F(CustomSchemaContainerUndo, AnUndoneRemovalBringsThePropertyBack)
{
  OdDgXMLCustomSchemaContainerPtr c = added();
  ASSERT_EQ(c->setXmlText(kDocument), eOk);
  OdDgCustomItemTypePropertyPtr end = OdDgCustomItemTypeProperty::createObject();
  end->setName(L"End");
  end->setTypeName(L"Joint");
  c->getItemType(L"Pipe")->addProperty(end);
  ASSERT_EQ(c->updateDocument(), eOk);
  const OdDgElementId id = c->elementId();
  c.release();
  auto ends = [&] {
    OdDgXMLCustomSchemaContainerPtr now = OdDgXMLCustomSchemaContainer::cast(id.openObject().get());
    return now->getItemType(L"Pipe")->getPropertyCount();
  };
  ASSERT_EQ(ends(), 1u);
  db->startTransaction();
  OdDgXMLCustomSchemaContainer::cast(id.openObject(kDgForWrite).get())
    ->removeClassReferences(OdDgECClassReference(L"Joint", OdDgECSchemaReference(L"Pipes", L"01.02", L"pp")));
  db->endTransaction();
  EXPECT_EQ(ends(), 0u);
  db->undo();
  EXPECT_EQ(ends(), 1u);
  OdDgXMLCustomSchemaContainerPtr back = OdDgXMLCustomSchemaContainer::cast(id.openObject(kDgForWrite).get());
  ASSERT_EQ(back->updateDocument(), eOk);
  EXPECT_NE(text(back->getXmlText()).find("propertyName=\"End\""), std::string::npos);
  back.release();
  db->redo();
  EXPECT_EQ(ends(), 0u);
}

// Cloned into another drawing, an EC schema brings the schemas it refers
// to that its drawing holds (and those these refer to, each once); outside
// a database it reports none.
TEST_F(CustomSchemaContainer, AClonedECSchemaBringsTheSchemasItRefersTo)
{
  OdDgTagDefinitionSetTablePtr table = db->getTagDefinitionSetTable(kDgOpenForWrite);
  auto schemaNamed = [&](const wchar_t* name, const wchar_t* prefix, const wchar_t* refersTo) {
    OdDgECSchemaPtr s = OdDgECSchema::createObject();
    table->add(s.get());
    s->setName(name);
    s->setNamespacePrefix(prefix);
    if (refersTo)
      s->addReferencedSchema(OdDgECSchemaReference(refersTo, L"01.00", L"r"));
    EXPECT_EQ(s->updateDocument(), eOk);
    return s;
  };
  OdDgECSchemaPtr base = schemaNamed(L"Base", L"b", nullptr);
  OdDgECSchemaPtr middle = schemaNamed(L"Middle", L"m", L"Base");
  OdDgECSchemaPtr top = schemaNamed(L"Top", L"t", L"Middle");
  top->addReferencedSchema(OdDgECSchemaReference(L"NotInTheDrawing", L"01.00", L"n"));
  // References that loop bring each schema once.
  base->addReferencedSchema(OdDgECSchemaReference(L"Top", L"01.00", L"t"));
  std::vector<OdDgElementId> reported;
  top->collectReferences([&](const OdDgElementId& id) { reported.push_back(id); });
  EXPECT_EQ(reported, std::vector<OdDgElementId>{middle->elementId()});
  reported.clear();
  OdDgECSchema::createObject()->collectReferences([&](const OdDgElementId& id) { reported.push_back(id); });
  EXPECT_TRUE(reported.empty());

  OdDgDatabasePtr into = services->createDatabase();
  into->initialize();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  OdDgElementPtr collection = into->getNonModelElementCollection();
  into->wblockCloneObjects(db.get(), {top->elementId()}, collection.get(), mapping.get(), 1);
  for (const OdDgECSchemaPtr& s : {top, middle, base})
  {
    SCOPED_TRACE(text(s->getName()));
    OdDgIdPair pair(s->elementId());
    ASSERT_TRUE(mapping->lookup(pair));
    ASSERT_FALSE(pair.value.isNull());
    EXPECT_EQ(pair.value.database(), into.get());
    OdDgECSchemaPtr arrived = OdDgECSchema::cast(pair.value.openObject().get());
    ASSERT_FALSE(arrived.isNull());
    EXPECT_EQ(text(arrived->getName()), text(s->getName()));
  }
}

// A container's new version reaches the instances of its item types, as
// its new name does; the same version again changes nothing.
TEST_F(CustomSchemaContainer, ItsVersionReachesTheInstances)
{
  OdDgXMLCustomSchemaContainerPtr c = added();
  db->addNonModelElement(c->elementId());
  ASSERT_EQ(c->setXmlText(kDocument), eOk);
  OdDgECClassInstance live(L"Pipes", L"01.02", L"Pipe");
  live.setDatabase(db.get());
  db->registerECInstance(&live);
  struct Step
  {
    const char* what;
    void (OdDgXMLCustomSchemaContainer::*set)(const OdString&);
    const wchar_t* to;
    const char* named;
    bool changed;
  };
  const Step steps[] = {
    {"version", &OdDgXMLCustomSchemaContainer::setVersion, L"02.00", "Pipes 02.00", true},
    {"same version", &OdDgXMLCustomSchemaContainer::setVersion, L"02.00", "Pipes 02.00", false},
    {"name", &OdDgXMLCustomSchemaContainer::setName, L"Tubes", "Tubes 02.00", true},
  };
  for (const Step& k : steps)
  {
    SCOPED_TRACE(k.what);
    live.setChanged(false);
    ((*c).*(k.set))(k.to);
    EXPECT_EQ(text(live.getSchemaName()) + " " + text(live.getSchemaVersion()), k.named);
    EXPECT_EQ(live.isChanged(), k.changed);
  }
  db->unregisterECInstance(&live);
  live.setDatabase(nullptr);
}

// The database drops a reference to an erased schema from containers it
// holds in any mode: one open for read is put in write mode first.
TEST_F(CustomSchemaContainer, RemovingAReferenceOpensAContainerHeldForRead)
{
  OdDgXMLCustomSchemaContainerPtr c = added();
  ASSERT_EQ(c->setXmlText(kDocument), eOk);
  const OdDgElementId id = c->elementId();
  c.release();
  const OdDgXMLCustomSchemaContainerPtr read = OdDgXMLCustomSchemaContainer::cast(id.openObject(kDgForRead).get());
  ASSERT_FALSE(read.isNull());
  ASSERT_FALSE(read->isWriteEnabled());
  EXPECT_NO_THROW(read->removeSchemaReference(OdDgECSchemaReference(L"Other", L"01.00", L"o")));
  EXPECT_TRUE(read->isWriteEnabled());
  ASSERT_EQ(read->getSchemaReferences().size(), 1u);
  EXPECT_EQ(read->getSchemaReferences().at(0).getSchemaName(), OdString(L"Pipes"));
  EXPECT_TRUE(read->isModified());
}
