// Finding view groups and named views of a database by name. View groups
// are the type-97 elements outside the models; named views are the type-98
// elements there that carry the named-view switch.
#pragma once

#include <vector>

#include "database/DgDatabase.h"

// The name a model's own view group gets.
OdString odDgModelViewGroupName(const OdString& modelName);

// Members in file order, erased ones passed over.
std::vector<OdDgElementId> odDgViewGroupIds(OdDgDatabase* db);
std::vector<OdDgElementId> odDgNamedViewIds(OdDgDatabase* db);

// The first member whose name (string linkage key 1) equals `name`
// ignoring case; the null id when none or for an empty name.
OdDgElementId odDgFindViewGroup(OdDgDatabase* db, const OdString& name);
OdDgElementId odDgFindNamedView(OdDgDatabase* db, const OdString& name);

// The member class rule of the two tables: view groups (OdDgViewGroup and
// classes derived from it) for the view group table, views for the named
// view table.
bool odDgViewGroupTableAllows(const OdRxClass* cls);
bool odDgNamedViewTableAllows(const OdRxClass* cls);
