/*
 * Connects the element and database code to the line style tables through function pointers, so
 * that a caller holding a plain table still gets the look-ups and adds of its real class. The
 * registration at the end fills the hooks; the functions before it cast the table or record to its
 * class and pass the call on. A table of the wrong class raises an error, while a record of
 * another class is just answered with false.
 */
#include "linestyles/DgLineStyleElementHooks.h"

#include "database/DgDatabase.h"
#include "elements/DgElementHooks.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
// The flag chooses between opening the stored table id directly and asking the database for its
// table. Without a table the result is the null id.
OdDgElementId lineStyleIdOf(OdDgDatabase* database, OdUInt32 entry, bool storedTableOnly)
{
  OdSmartPtr<OdDgLineStyleTable> table =
      storedTableOnly ? OdDgLineStyleTable::cast(database->getLineStyleTableId().openObject().get())
                      : database->getLineStyleTable();
  return table.isNull() ? OdDgElementId() : table->getAt(entry, false);
}

// Both outputs are left as they were when the record is not a line style.
bool lineStyleRecordValues(const OdDgElement& record, OdUInt32& entryId, OdUInt32& unitsType)
{
  const OdDgLineStyleTableRecord* style = dynamic_cast<const OdDgLineStyleTableRecord*>(&record);
  if (!style)
    return false;
  entryId = style->getEntryId();
  unitsType = style->getUnitsType();
  return true;
}
double lineStyleUnitsPerMaster(OdDgDatabase* database)
{
  // Both factors come from one call, and the second is not needed here.
  double g = 1.0, m = 1.0;
  odDgLineStyleUnitsFactors(database, g, m);
  return g;
}

// The line style table's look-ups and adds, for callers that hold it as a
// plain table: they must meet its standard styles and its entry ids too.
const OdDgLineStyleTable& lineStyleTableOf(const OdDgTable& table)
{
  const OdDgLineStyleTable* styles = dynamic_cast<const OdDgLineStyleTable*>(&table);
  if (!styles)
    throw OdError(eNotThatKindOfClass);
  return *styles;
}

void addLineStyle(OdDgTable& table, OdDgElement* record)
{
  // The table came in non-const; the cast removes only the const added by the shared helper.
  const_cast<OdDgLineStyleTable&>(lineStyleTableOf(table)).addStyle(record);
}

OdDgElementId lineStyleByName(const OdDgTable& table, const OdString& name, bool getErased)
{
  return lineStyleTableOf(table).getAt(name, getErased);
}

OdDgElementId lineStyleByEntryId(const OdDgTable& table, OdUInt32 entryId, bool getErased)
{
  return lineStyleTableOf(table).getAt(entryId, getErased);
}

// The definition table holds definitions and symbol cells only, and finds
// a cell by its cell name and never an erased child.
OdDgLineStyleDefTable& definitionTableOf(const OdDgTable& table)
{
  const OdDgLineStyleDefTable* definitions = dynamic_cast<const OdDgLineStyleDefTable*>(&table);
  if (!definitions)
    throw OdError(eNotThatKindOfClass);
  // Takes a const table because look-ups and adds share this helper; addDefinition is the one that
  // changes it.
  return const_cast<OdDgLineStyleDefTable&>(*definitions);
}

void addDefinition(OdDgTable& table, OdDgElement* record)
{
  definitionTableOf(table).appendCell(record);
}

OdDgElementId definitionByName(const OdDgTable& table, const OdString& name, bool getErased)
{
  return definitionTableOf(table).getAt(name, getErased);
}
} // namespace

void odDgRegisterLineStyleElementHooks()
{
  OdDgElementHooks& hooks = odDgElementHooks();
  // The rules are appended, so a second call would add both sets again. getAtEntryId is filled for
  // line styles alone, as definitions are looked up by name.
  OdDgElementHooks::TableRules rules;
  rules.tableClass = &OdDgLineStyleTable::desc;
  rules.add = &addLineStyle;
  rules.getAt = &lineStyleByName;
  rules.getAtEntryId = &lineStyleByEntryId;
  hooks.tableRules.push_back(rules);
  OdDgElementHooks::TableRules definitions;
  definitions.tableClass = &OdDgLineStyleDefTable::desc;
  definitions.add = &addDefinition;
  definitions.getAt = &definitionByName;
  hooks.tableRules.push_back(definitions);
  hooks.lineStyleIdOf = &lineStyleIdOf;
  hooks.lineStyleRecordValues = &lineStyleRecordValues;
  hooks.lineStyleUnitsPerMaster = &lineStyleUnitsPerMaster;
}
