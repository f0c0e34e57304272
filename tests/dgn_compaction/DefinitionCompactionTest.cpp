// Compaction of shared cell definitions and item type libraries: what
// nothing uses is found, what an element uses stays, and a drawing with
// users the steps cannot read loses nothing.
#include <gtest/gtest.h>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_load/DgnFixtures.h"
#include "compaction/DgCompaction.h"
#include "database/DgDatabase.h"
#include "elements/DgItemTypes.h"
#include "tables/DgTables.h"
#include "elements/DgRecordOnlyElements.h"
#include "cells/DgSharedCellElements.h"
#include "extensions/DgItemTypeBinXmlCodec.h"

using namespace dgtest;

namespace
{
class DefinitionCompaction : public dbtest::FreshDatabase
{
protected:
  OdDgElementId addGraphic(const std::vector<OdUInt8>& bytes)
  {
    OdDgElementPtr e = odDgCreateElementFromRecord(bytes);
    OdDgModel* model = db->modelAt(0);
    db->addElement(e.get(), 0, model->elementId());
    model->graphicElementIds().push_back(e->elementId());
    return e->elementId();
  }
  OdDgElementId addDefinition()
  {
    OdDgElementPtr e = odDgCreateElementFromRecord(record(34, 0x3000, 120, 0));
    EXPECT_TRUE(e->isKindOf(OdDgSharedCellDefinition::desc()));
    db->addElement(e.get(), 0);
    db->getSharedCellDefinitionTable(kDgOpenForWrite)->add(e->elementId());
    return e->elementId();
  }
  OdDgElementId addLibrary(bool xmlContainer)
  {
    OdDgElementPtr e = xmlContainer ? OdDgElementPtr(OdDgXMLSchemaContainer::createObject())
                                    : OdDgElementPtr(OdDgItemTypeLibrary::createObject());
    db->addElement(e.get(), 0);
    db->getTagDefinitionSetTable(kDgOpenForWrite)->add(e->elementId());
    return e->elementId();
  }
  // Gives the element an item-type instance of the library.
  static void useLibrary(const OdDgElementId& element, OdUInt64 libraryHandle)
  {
    OdDgItemTypeXAttributeData data;
    data.schemaName = OdString("Things");
    data.schemaVersion = OdString("1.0");
    data.className = OdString("Thing");
    data.libraryHandle = libraryHandle;
    const std::vector<OdUInt8> bytes = odDgBinXmlItemTypeXAttributeCodec().encode(data);
    element.openObject()->addXAttribute(OdDgItemTypeCache::kHandlerId, 0, bytes);
  }
  OdDgCompressDatabaseResult report(OdUInt32 flags)
  {
    OdDgCompressDatabaseResult result;
    db->compressDatabase(flags, &result);
    return result;
  }
};
} // namespace

TEST_F(DefinitionCompaction, DefinitionsNobodyCanUseAreFound)
{
  const OdDgElementId a = addDefinition(), b = addDefinition();
  addGraphic(record(3, 0x1000, 120, 0));  // a line uses none
  OdDgCompressDatabaseResult result = report(kDgRemoveUnusedSharedCellDefinitions);
  EXPECT_EQ(result.getElementFlags(a), kDgRemoveUnusedSharedCellDefinitions);
  EXPECT_EQ(result.getElementFlags(b), kDgRemoveUnusedSharedCellDefinitions);
  OdUInt32 flags = kDgRemoveUnusedSharedCellDefinitions;
  db->compressDatabase(flags);
  EXPECT_TRUE(a.isErased());
  EXPECT_TRUE(b.isErased());
}

TEST_F(DefinitionCompaction, DefinitionsStayWhileAnUnreadUserExists)
{
  const OdDgElementId a = addDefinition();
  struct Case
  {
    const char* what;
    OdInt16 type;
  } cases[] = {{"shared cell instance", 35}, {"dimension", 33}, {"multiline", 36}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    auto bytes = record(c.type, 0x1000, 200, 0);
    bytes[137] = 1;  // a dimension's tool: linear size
    const OdDgElementId user = addGraphic(bytes);
    ASSERT_FALSE(user.openObject()->isKindOf(OdDgProxyElement::desc()));
    EXPECT_FALSE(report(kDgRemoveUnusedSharedCellDefinitions).hasElement(a));
    db->eraseElement(user, true);
  }
  // With the users gone the definition is found again.
  EXPECT_TRUE(report(kDgRemoveUnusedSharedCellDefinitions).hasElement(a));
  // A dimension style may name it as a terminator.
  auto dimStyle = record(95, 0, 60, 0, 5);
  putU32(dimStyle, 36, 1);
  OdDgElementPtr style = odDgCreateElementFromRecord(dimStyle);
  OdDgElementPtr table = db->getBuiltinTable(kDgDimStyleTable, kDgOpenForWrite);
  db->addElement(style.get(), 0, table->elementId());
  odDgAppendTableRecord(table.get(), style.get());
  EXPECT_FALSE(report(kDgRemoveUnusedSharedCellDefinitions).hasElement(a));
}

TEST_F(DefinitionCompaction, ItemTypeLibrariesInUseStay)
{
  const OdDgElementId used = addLibrary(false), unused = addLibrary(false), container = addLibrary(true);
  ASSERT_TRUE(used.openObject()->isKindOf(OdDgItemTypeLibrary::desc()));
  ASSERT_TRUE(container.openObject()->isKindOf(OdDgXMLSchemaContainer::desc()));
  const OdDgElementId line = addGraphic(record(3, 0x1000, 120, 0));
  useLibrary(line, used.getHandle());
  OdDgCompressDatabaseResult result = report(kDgRemoveUnusedItemTypeLibraries);
  EXPECT_EQ(result.numElements(), 1u);
  EXPECT_EQ(result.getElementFlags(unused), kDgRemoveUnusedItemTypeLibraries);
  EXPECT_FALSE(result.hasElement(used));
  EXPECT_FALSE(result.hasElement(container));  // never a candidate

  // An instance naming a library the database does not have: no library
  // can be told unused.
  const OdDgElementId other = addGraphic(record(3, 0x1000, 120, 0));
  useLibrary(other, 0xFFFFFF);
  EXPECT_EQ(report(kDgRemoveUnusedItemTypeLibraries).numElements(), 0u);
  db->eraseElement(other, true);
  OdUInt32 flags = kDgRemoveUnusedItemTypeLibraries;
  db->compressDatabase(flags);
  EXPECT_TRUE(unused.isErased());
  EXPECT_FALSE(used.isErased());
  EXPECT_FALSE(container.isErased());
}
