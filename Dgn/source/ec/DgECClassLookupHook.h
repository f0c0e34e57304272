// What the references need of the code that owns the schema elements: the
// element of a schema name and the class of a class reference in a
// database. Installed at module start, removed at stop; with none
// installed the look-ups find nothing.
#pragma once

#include "database/DgElementId.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdDgDatabase;
class OdDgECClass;
class OdDgECClassReference;

struct OdDgECClassLookupHooks
{
  OdDgElementId (*findSchema)(const OdString& schemaName, OdDgDatabase* db) = nullptr;
  OdSmartPtr<OdDgECClass> (*findClass)(const OdDgECClassReference& cls, OdDgDatabase* db) = nullptr;
};
OdDgECClassLookupHooks& odDgECClassLookupHooks();
