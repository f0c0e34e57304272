// What a partial read decides from raw record bytes, without creating an
// element: whether a record may stay unloaded, and the entry number and
// name under which an unloaded table entry, view, shared cell definition or
// tag set is known. Every read is checked against the record.
#pragma once

#include "record/DgChunk.h"
#include "record/DgElementRecord.h"
#include "OdString.h"

// `record` spans exactly one record whose key has been read.
bool odDgMayDeferLoading(const OdDgRecordKey& key, const OdUInt8* record, std::size_t size,
                         const OdDgXAttributeChunk* xattr);

// The entry number of a table entry (type 95), 0 for other records.
OdUInt32 odDgRawTableEntryNumber(const OdDgElementHeader& header, const OdUInt8* record, std::size_t size);

// The text of the record's first string linkage with string id 1, or empty.
OdString odDgReadNameFromStringLinkage(const OdDgElementHeader& header, const OdUInt8* record, std::size_t size);

// Fills the name and entry number of an unloaded record; clears `mayDefer`
// when the record has no name to be found by and must be loaded at once.
void odDgReadUnloadedEntryName(const OdDgRecordKey& key, const OdUInt8* record, std::size_t size,
                               const OdDgXAttributeChunk* xattr, OdString& name, OdUInt32& number, bool& mayDefer);

// The byte size of an attribute linkage from its header word; 0 when the
// word does not tell (the linkage then runs to the end of the record).
OdUInt32 odDgLinkageSize(OdUInt32 headerWord);
