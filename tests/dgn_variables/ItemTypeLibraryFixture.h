// An item type library made from EC schema XML in the tag definition set
// table of a database, for the variables bound to its item types.
#pragma once

#include "database/DgDatabase.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "tables/DgTables.h"

#include <gtest/gtest.h>

namespace dgntest
{
// `storedName` is the schema name the XML declares.
inline OdDgElementId addItemTypeLibrary(OdDgDatabase* db, const wchar_t* storedName, const wchar_t* xml)
{
  OdDgTagDefinitionSetTablePtr table = db->getTagDefinitionSetTable(kDgOpenForWrite);
  OdDgItemTypeLibraryPtr library = OdDgItemTypeLibrary::createObject();
  table->add(library.get());
  library->setStoredName(storedName);
  library->setStoredVersion(L"01.00");
  EXPECT_EQ(library->setXmlText(xml), eOk);
  return library->elementId();
}
} // namespace dgntest
