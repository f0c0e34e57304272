// The conversion's entries until the conversion itself joins them: a read
// gives an initialised database with no converted element.
#include "v7tov8/V7ToV8Converter.h"

#include "OdError.h"

OdDgDgnV7ToV8Converter::OdDgDgnV7ToV8Converter(I_dgRecordsList* rootList)
  : m_rootList(rootList)
{
}
OdDgDgnV7ToV8Converter::~OdDgDgnV7ToV8Converter() = default;

void OdDgDgnV7ToV8Converter::convert(OdDgn7IOModuleImpl* module, OdDgn7ReadContext* openedFile,
                                     const OdDgDatabasePtr& database)
{
  if (!module || !openedFile || database.isNull())
    throw OdError(eInvalidInput);
}

void OdDgDgnV7ToV8Converter::convertRecordList(OdDgn7IOModuleImpl* module, OdDgDatabase*, OdDgDgnV7ToV8Converter*,
                                               I_dgRecordsList* records, OdDgElement*)
{
  if (!module || !records)
    throw OdError(eInvalidInput);
}
