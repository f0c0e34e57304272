// What a partial read decides from raw record bytes, without creating an
// element: whether a record may stay unloaded, and the entry number and
// name under which it is known while unloaded. The kind of each record type
// answers through its unloaded-record rule (DgRecordTypeRules.h); the
// readers here are what those rules share. Every read is checked against
// the record.
#pragma once

#include "record/DgChunk.h"
#include "record/DgElementRecord.h"
#include "OdByteReader.h"
#include "OdString.h"

class OdDgDatabase;
class OdDgElementId;

// `record` spans exactly one record whose key has been read. True when
// the record's type has no rule that keeps it loaded.
bool mayDeferLoading(const OdDgRecordKey& key, const OdUInt8* record, std::size_t size,
                         const OdDgXAttributeChunk* xattr);

// The entry number the record holds in its table, by the unloaded-record
// rule of its type; 0 for records of types without one.
OdUInt32 rawTableEntryNumber(const OdDgElementHeader& header, const OdUInt8* record, std::size_t size);

// The text of the record's first string linkage with string id 1, or empty.
OdString readNameFromStringLinkage(const OdDgElementHeader& header, const OdUInt8* record, std::size_t size);

// Fills the name and entry number of an unloaded record by the rule of its
// type (empty, 0 without one); clears `mayDefer` when the record has no
// name to be found by and must be loaded at once.
void readUnloadedEntryName(const OdDgRecordKey& key, const OdUInt8* record, std::size_t size,
                               const OdDgXAttributeChunk* xattr, OdString& name, OdUInt32& number, bool& mayDefer);

// The key under which a reference attachment (type 100) or a reference
// override (type 108) that stays unloaded is found: the element's own
// handle ("%lld"); for an override filling a parent, the parent's handle
// then "_%lld" for each handle the override stores from record offset 44
// (up to 20, ending at the first 0). `record` spans the record.
OdString odDgReferencePathKey(bool isOverride, const OdUInt8* record, std::size_t size, OdUInt64 parentHandle,
                              OdUInt64 elementHandle);
// Enters that key for `elementId` into the database's handle paths
// (OdDgDatabase::setHandlePathElement): an existing key takes the new id.
void registerReferencePathKey(OdDgDatabase* db, bool isOverride, const OdUInt8* record, std::size_t size,
                              const OdDgElementId& parentId, const OdDgElementId& elementId);

// The byte size of an attribute linkage from its header word; 0 when the
// word does not tell (the linkage then runs to the end of the record).
OdUInt32 odDgLinkageSize(OdUInt32 headerWord);

// Up to `chars` UTF-16 units from `reader`, ending at a zero unit or where
// the reader ends.
OdString odDgReadWideText(OdByteReader& reader, std::size_t chars);

// The text of a string linkage after its string id and byte count, `n`
// bytes at most: an optional FF FE 01 00 mark, then UTF-8 up to a zero
// byte.
OdString odDgReadLinkageText(OdByteReader& reader, std::size_t n);
