// Whole designs, single records and their written lengths: the entries of
// the record writer that the library object offers.
#pragma once

#include <vector>

#include "OdString.h"
#include "v7io/IsffRecord.h"

class I_dgRecordsList;

// The bytes of a design: the records of the list, the end of the design
// and the padding to 512 bytes. OdError(eInvalidInput) for a null list.
std::vector<OdUInt8> odIsffWriteDesign(I_dgRecordsList* list);
// The design written to a file, which is replaced only once the design is
// whole. OdError(eFileAccessErr) when the file cannot be written.
void odIsffWriteFile(const OdString& fileName, I_dgRecordsList* list);
// The bytes writing one record, or a list, would give.
OdUInt32 odIsffRecordLength(CRecHeader* record);
OdUInt32 odIsffRecordsLength(I_dgRecordsList* list);
