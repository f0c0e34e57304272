// Compaction of shared cell definitions and item type libraries: what
// nothing uses is found, what an element uses stays, and a drawing with
// users the steps cannot read loses nothing.
#include <gtest/gtest.h>

#include <set>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_load/DgnFixtures.h"
#include "compaction/DgCompaction.h"
#include "database/DgDatabase.h"
#include "elements/DgItemTypes.h"
#include "tables/DgTables.h"
#include "elements/DgRecordOnlyElements.h"
#include "ecschemas/DgECSchemaElement.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "itemtypes/DgXMLCustomSchemaContainer.h"
#include "cells/DgSharedCellElements.h"
#include "extensions/DgItemTypeBinXmlCodec.h"
#include "dimensions/DgDimStyleRecord.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimOptions.h"
#include "linestyles/DgTableRecordClasses.h"
#include "module/DgModule.h"
#include "dimensions/DgDimStyleRecordBody.h"

using namespace dgtest;

namespace
{
// Builds definitions, libraries and the graphics that may use them, each put into the table or
// list that belongs to it. The tests can then vary who uses what and look at the report.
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
  // The definition is made from a bare record without components or a name, so no instance could
  // refer to it by name. The check on its class guards against the record being read as something
  // else.
  OdDgElementId addDefinition()
  {
    OdDgElementPtr e = odDgCreateElementFromRecord(record(34, 0x3000, 120, 0));
    EXPECT_TRUE(e->isKindOf(OdDgSharedCellDefinition::desc()));
    db->addElement(e.get(), 0);
    db->getSharedCellDefinitionTable(kDgOpenForWrite)->add(e->elementId());
    return e->elementId();
  }
  // Both kinds are entered in the same table, the one for tag definition sets. A step that went by
  // the table alone, without looking at the class, would take containers for libraries.
  OdDgElementId addLibrary(bool xmlContainer)
  {
    // Both branches are converted to the common pointer type, since the conditional operator needs
    // one type for its two results.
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
    // The handle ties the instance to its library. The names are the same for each instance made
    // here, so the tests tell libraries apart by handle.
    data.libraryHandle = libraryHandle;
    const std::vector<OdUInt8> bytes = odDgBinXmlItemTypeXAttributeCodec().encode(data);
    element.openObject()->addXAttribute(OdDgItemTypeCache::kHandlerId, 0, bytes);
  }
  // Runs the given steps in reporting mode, so it can be called repeatedly on the same database
  // without erasing anything. Each call starts from an empty result.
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
  OdDgCompressDatabaseResult result = report(kRemoveUnusedSharedCellDefinitions);
  // Each definition is reported with the reason of the step that found it. The direct call
  // afterwards must erase the same two.
  EXPECT_EQ(result.getElementFlags(a), kRemoveUnusedSharedCellDefinitions);
  EXPECT_EQ(result.getElementFlags(b), kRemoveUnusedSharedCellDefinitions);
  OdUInt32 flags = kRemoveUnusedSharedCellDefinitions;
  db->compressDatabase(flags);
  EXPECT_TRUE(a.isErased());
  EXPECT_TRUE(b.isErased());
}

TEST_F(DefinitionCompaction, DefinitionsStayWhenTheirInstancesNameThem)
{
  // Unlike addDefinition, this gives the definition a name, which the instances below need because
  // they refer to definitions by name.
  auto named = [&](const char* name) {
    OdDgSharedCellDefinitionPtr def = OdDgSharedCellDefinition::createObject();
    db->addElement(def.get(), 0);
    def->setName(OdString(name));
    db->getSharedCellDefinitionTable(kDgOpenForWrite)->add(def.get());
    return def;
  };
  OdDgSharedCellDefinitionPtr window = named("WINDOW"), frame = named("FRAME"), door = named("DOOR");
  OdDgSharedCellDefinitionPtr ping = named("PING"), pong = named("PONG");
  auto instance = [&](const char* name, OdDgSharedCellDefinition* into) {
    OdSmartPtr<OdDgSharedCellReference> ref = OdDgSharedCellReference::createObject();
    // An instance goes either into another definition or into the model. Only an instance in the
    // model counts as a use by itself; one inside a definition counts if that definition is used.
    if (into)
    {
      ref->setDefinitionName(OdString(name));
      into->add(ref.get());
    }
    else
    {
      db->modelAt(0)->addElement(ref.get());
      ref->setDefinitionName(OdString(name));
    }
  };
  // The model's instance keeps WINDOW, and through WINDOW's contents it keeps FRAME as well. PING
  // and PONG each have an instance, but no path leads to them from the model.
  instance("WINDOW", nullptr);  // the model places a window
  instance("FRAME", window.get());  // which places a frame
  instance("PONG", ping.get());  // two that only place each other
  instance("PING", pong.get());
  // Dimensions and multilines that name no cell keep nothing.
  auto dim = record(33, 0x1000, 200, 0);
  dim[137] = 1;  // a dimension's tool: linear size
  const OdDgElementId dimension = addGraphic(dim);
  // Both elements have to be read as their real classes. A proxy would be a user whose references
  // cannot be told, and the step might then keep definitions for that reason and not because of
  // the instances.
  ASSERT_FALSE(dimension.openObject()->isKindOf(OdDgProxyElement::desc()));
  ASSERT_FALSE(addGraphic(record(36, 0x1000, 200, 0)).openObject()->isKindOf(OdDgProxyElement::desc()));

  OdDgCompressDatabaseResult result = report(kRemoveUnusedSharedCellDefinitions);
  EXPECT_FALSE(result.hasElement(window->elementId()));
  EXPECT_FALSE(result.hasElement(frame->elementId()));
  EXPECT_TRUE(result.hasElement(door->elementId()));
  EXPECT_TRUE(result.hasElement(ping->elementId()));
  EXPECT_TRUE(result.hasElement(pong->elementId()));
  // DOOR has no instance at all, and PING and PONG are named only by each other, which makes
  // three. Simply counting instances would wrongly keep the last two.
  EXPECT_EQ(result.numElements(), 3u);

  // A dimension whose first terminator is the cell DOOR keeps it; a
  // terminator of the symbol kind names no cell, whatever its value.
  OdDgDimOptionPtr option = OdDgDimOption::createObject(OdDgDimOption::kTerminators);
  // A plain pointer into the object that option holds, so option has to stay alive while the
  // terminators are changed.
  OdDgDimOptionTerminators* terminators = OdDgDimOptionTerminators::cast(option.get()).get();
  ASSERT_TRUE(terminators);
  // Style 2 marks the first terminator as a cell, so its handle counts. The second gets style 1, a
  // symbol, together with the handle of PING: a step that looked at the handle without the style
  // would keep PING.
  terminators->setTerminatorStyle(0, 2);
  terminators->setCellHandle(0, door->elementId().getHandle());
  terminators->setTerminatorStyle(1, 1);
  terminators->setCellHandle(1, ping->elementId().getHandle());
  OdSmartPtr<OdDgDimension> d = OdDgDimension::cast(dimension.openObject().get());
  ASSERT_FALSE(d.isNull());
  // The terminators were set up on a separate option object, so the dimension has to be given it
  // before the next report.
  d->setOption(option.get());
  result = report(kRemoveUnusedSharedCellDefinitions);
  EXPECT_FALSE(result.hasElement(door->elementId()));
  EXPECT_TRUE(result.hasElement(ping->elementId()));
}

TEST_F(DefinitionCompaction, DimensionStylesKeepTheCellsOfTheirCellSymbols)
{
  OdDgSharedCellDefinitionPtr arrow = OdDgSharedCellDefinition::createObject();
  db->addElement(arrow.get(), 0);
  arrow->setName(OdString("ARROW"));
  db->getSharedCellDefinitionTable(kDgOpenForWrite)->add(arrow.get());
  const OdDgByteArray styleBytes = OdDgDimStyleTableRecord::newRecordBytes();
  OdDgElementPtr style = odDgCreateElementFromRecord(std::vector<OdUInt8>(styleBytes.begin(), styleBytes.end()));
  OdDgElementPtr table = db->getBuiltinTable(kDgDimStyleTable, kDgOpenForWrite);
  // The style is added with the table as its owner and also appended to the table's records, so
  // that it is a regular entry of the table.
  db->addElement(style.get(), 0, table->elementId());
  odDgAppendTableRecord(table.get(), style.get());
  OdDgDimStyleTableRecord* styleRecord = dynamic_cast<OdDgDimStyleTableRecord*>(style.get());
  ASSERT_TRUE(styleRecord);
  // A character symbol names no cell, whatever its text.
  CDGDimStyle values;
  // The values are worked on apart from the record. A change to them has no effect on a report
  // until storeInto writes it back.
  ASSERT_EQ(eOk, values.loadFrom(*styleRecord));
  ASSERT_EQ(eOk, values.symbol(0).setType(CDGDimSymbol::kCharacter));
  values.symbol(0).setName(OdString("ARROW"));
  ASSERT_EQ(eOk, values.storeInto(*styleRecord));
  // The text equals the name of the definition, so this shows that the kind of the symbol decides
  // and not its name.
  EXPECT_TRUE(report(kRemoveUnusedSharedCellDefinitions).hasElement(arrow->elementId()));
  // A cell symbol does.
  ASSERT_EQ(eOk, values.symbol(0).setType(CDGDimSymbol::kCell));
  // Only the kind has changed since the last store; the name ARROW is still set in the values. The
  // report below therefore differs because of the kind alone.
  ASSERT_EQ(eOk, values.storeInto(*styleRecord));
  EXPECT_FALSE(report(kRemoveUnusedSharedCellDefinitions).hasElement(arrow->elementId()));
}

TEST_F(DefinitionCompaction, ItemTypeLibrariesInUseStay)
{
  // Two libraries and a container, of which only the first will get a user. The class checks below
  // make sure that the container really is of the other kind.
  const OdDgElementId used = addLibrary(false), unused = addLibrary(false), container = addLibrary(true);
  ASSERT_TRUE(used.openObject()->isKindOf(OdDgItemTypeLibrary::desc()));
  ASSERT_TRUE(container.openObject()->isKindOf(OdDgXMLSchemaContainer::desc()));
  const OdDgElementId line = addGraphic(record(3, 0x1000, 120, 0));
  useLibrary(line, used.getHandle());
  OdDgCompressDatabaseResult result = report(kRemoveUnusedItemTypeLibraries);
  EXPECT_EQ(result.numElements(), 1u);
  EXPECT_EQ(result.getElementFlags(unused), kRemoveUnusedItemTypeLibraries);
  EXPECT_FALSE(result.hasElement(used));
  EXPECT_FALSE(result.hasElement(container));  // never a candidate

  // An instance naming a library the database does not have: no library
  // can be told unused.
  const OdDgElementId other = addGraphic(record(3, 0x1000, 120, 0));
  // The handle belongs to no element of this database. The library that was reported a moment ago
  // is now held back, because an unresolved user might mean any library.
  useLibrary(other, 0xFFFFFF);
  EXPECT_EQ(report(kRemoveUnusedItemTypeLibraries).numElements(), 0u);
  // Removes the instance that could not be resolved, so the libraries can be judged again and the
  // direct call erases the unused one.
  db->eraseElement(other, true);
  OdUInt32 flags = kRemoveUnusedItemTypeLibraries;
  db->compressDatabase(flags);
  EXPECT_TRUE(unused.isErased());
  EXPECT_FALSE(used.isErased());
  EXPECT_FALSE(container.isErased());
}

// On real drawings: a definition that an instance of a model places, at any
// depth, is never reported, nor is a line style a model element draws with.
TEST(DefinitionCompactionFiles, WhatTheModelsUseIsNeverReported)
{
  const std::vector<std::string> files = dbtest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      continue;
    }
    OdUInt32 flags = kRemoveUnusedSharedCellDefinitions | kRemoveUnusedLineStyles;
    OdDgCompressDatabaseResult result;
    db->compressDatabase(flags, &result);
    // Graphics name their line style by entry number and not by element id, so the numbers of the
    // reported styles are collected for the lookup further down.
    std::set<OdUInt32> reportedStyles;
    for (OdUInt32 i = 0; i < result.numElements(); ++i)
    {
      OdDgElementId id;
      OdUInt16 reasons = 0;
      ASSERT_TRUE(result.getElementAt(static_cast<int>(i), id, reasons));
      OdDgElementPtr e = id.openObject();
      if (const OdDgLineStyleTableRecord* style = dynamic_cast<const OdDgLineStyleTableRecord*>(e.get()))
        reportedStyles.insert(style->getEntryId());
    }
    for (OdUInt32 m = 0; m < db->numModels(); ++m)
    {
      OdDgModel* model = db->modelAt(m);
      if (!model)
        continue;
      // A copy of the model's list, used as a stack: components and placed definitions are pushed
      // onto it, and the model itself stays unchanged.
      std::vector<OdDgElementId> pending = model->graphicElementIds();
      // Definitions may place each other: each element is looked at once.
      OdDgElementIdSet seen;
      while (!pending.empty())
      {
        const OdDgElementId id = pending.back();
        pending.pop_back();
        // The failed insert into the set ends the walk where definitions place each other. Without
        // it, two such definitions would push one another for ever.
        if (id.isNull() || id.isErased() || !seen.insert(id).second)
          continue;
        OdDgElementPtr e = id.openObject();
        if (e.isNull())
          continue;
        if (const OdDgSharedCellReference* ref = dynamic_cast<const OdDgSharedCellReference*>(e.get()))
        {
          OdDgSharedCellDefinitionPtr def = ref->findDefinition();
          // An instance whose definition is not found gives nothing to check and is passed over.
          if (!def.isNull())
          {
            EXPECT_FALSE(result.hasElement(def->elementId())) << "placed definition " << def->elementId().getHandle();
            // The definition's own contents are walked as well, so definitions placed inside it,
            // and line styles used there, count as used by the model.
            pending.push_back(def->elementId());
          }
        }
        // Line codes (1 to 6) and the by-level and by-cell values name no style.
        const OdUInt32 style = e->header().isGraphic() ? static_cast<OdUInt32>(e->getLineStyleEntryId()) : 0;
        // Style 3 is a line code and is skipped, while 7 is looked up. A negative number such as
        // -1 becomes 0xFFFFFFFF through the unsigned cast and falls outside the upper limit, and
        // elements that are not graphic were given 0.
        if (style > 6 && style < 0x7FFFFFFEu)
          EXPECT_EQ(reportedStyles.count(style), 0u) << "line style " << style;
        for (const OdDgElementId& child : e->childIds())
          pending.push_back(child);
      }
    }
  }
}
