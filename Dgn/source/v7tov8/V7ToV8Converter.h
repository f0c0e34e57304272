// The V7-to-V8 conversion of one read: turns the record tree of a V7 file
// into the elements, models and tables of a database.
#pragma once

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "v7io/Dgn7IOModule.h"
#include "v7io/IsffRecordsList.h"

class OdDgDgnV7ToV8Converter
{
public:
  // A converter without a record tree (for element data read apart from a
  // file).
  OdDgDgnV7ToV8Converter();
  ~OdDgDgnV7ToV8Converter();

  // Converts the opened file's tree into `database`.
  static void convert(OdDgn7IOModuleImpl* module, OdDgn7ReadContext* openedFile, const OdDgDatabasePtr& database);
  // Converts every record of `records` into components of `owner`.
  // OdError(eInvalidInput) for a null list.
  static void convertRecordList(OdDgn7IOModuleImpl* module, OdDgDatabase* database, OdDgDgnV7ToV8Converter* converter,
                                CIsffRecordsList* records, OdDgElement* owner);
};
