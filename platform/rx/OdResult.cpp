/*
 * Turns a result code into its enumerator name or a short English description. Both public
 * functions go through one search of a constant table and differ in their answer for a number
 * without a row: null for the name, a fixed text for the description. The strings are literals, so
 * callers may keep the pointers for the whole run and must not free them. Nothing here allocates,
 * throws or changes state, so the functions can be called from several threads without a lock and
 * while an out-of-memory error is being reported.
 */
#include "OdResult.h"

namespace
{
// One row of the table. Both texts are string literals, so a row owns nothing.
struct ResultEntry
{
  OdResult code;
  const char* name;
  const char* description;
};

// The codes have gaps (0, then 3, 4, 5, then 9), so a code cannot serve as an index and the table
// is searched instead. A new enumerator needs a row here too: without one the program still
// compiles, but the code is reported as unknown. The name is written out by hand and has to match
// the enumerator's spelling.
const ResultEntry kResults[] = {
  {eOk, "eOk", "No error"},
  {eNotImplementedYet, "eNotImplementedYet", "Not implemented yet"},
  {eNotApplicable, "eNotApplicable", "Not applicable"},
  {eInvalidInput, "eInvalidInput", "Invalid input"},
  {eOutOfMemory, "eOutOfMemory", "Out of memory"},
  {eNoInterface, "eNoInterface", "No interface"},
  {eDuplicateHandle, "eDuplicateHandle", "Duplicate handle"},
  {eNullObjectPointer, "eNullObjectPointer", "Null object pointer"},
  {eNullObjectId, "eNullObjectId", "Null object id"},
  {eIllegalEntityType, "eIllegalEntityType", "Illegal entity type"},
  {eKeyNotFound, "eKeyNotFound", "Key not found"},
  {eDuplicateKey, "eDuplicateKey", "Duplicate key"},
  {eInvalidIndex, "eInvalidIndex", "Invalid index"},
  {eDuplicateIndex, "eDuplicateIndex", "Duplicate index"},
  {eAlreadyInDb, "eAlreadyInDb", "Object already in database"},
  {eInvalidExtents, "eInvalidExtents", "Invalid extents"},
  {eWrongObjectType, "eWrongObjectType", "Wrong object type"},
  {eWrongDatabase, "eWrongDatabase", "Wrong database"},
  {eIllegalReplacement, "eIllegalReplacement", "Illegal replacement"},
  {eEndOfFile, "eEndOfFile", "Unexpected end of file"},
  {eFileNotFound, "eFileNotFound", "File not found"},
  {eUnknownFileType, "eUnknownFileType", "Unknown file type"},
  {eNotOpenForRead, "eNotOpenForRead", "Object not open for read"},
  {eNotOpenForWrite, "eNotOpenForWrite", "Object not open for write"},
  {eNotThatKindOfClass, "eNotThatKindOfClass", "Not that kind of class"},
  {eDwgObjectImproperlyRead, "eDwgObjectImproperlyRead", "Object improperly read"},
  {eWasErased, "eWasErased", "Object was erased"},
  {ePermanentlyErased, "ePermanentlyErased", "Object was permanently erased"},
  {eWasOpenForWrite, "eWasOpenForWrite", "Object was open for write"},
  {eDuplicateRecordName, "eDuplicateRecordName", "Duplicate record name"},
  {eEmptyRecordName, "eEmptyRecordName", "Empty record name"},
  {eCannotBeErasedByCaller, "eCannotBeErasedByCaller", "Object cannot be erased by caller"},
  {eNoDatabase, "eNoDatabase", "No database"},
  {eExplodeBeforeTransform, "eExplodeBeforeTransform", "Explode before transform"},
  {eCannotScaleNonUniformly, "eCannotScaleNonUniformly", "Cannot scale non-uniformly"},
  {eNotInDatabase, "eNotInDatabase", "Object not in database"},
  {eGeneralModelingFailure, "eGeneralModelingFailure", "General modeling failure"},
  {eOutOfRange, "eOutOfRange", "Value out of range"},
  {eDegenerateGeometry, "eDegenerateGeometry", "Degenerate geometry"},
  {eCannotExplodeEntity, "eCannotExplodeEntity", "Can not explode entity"},
  {eStringTooLong, "eStringTooLong", "String too long"},
  {eBadColor, "eBadColor", "Bad color"},
  {eInvalidOwnerObject, "eInvalidOwnerObject", "Invalid owner object"},
  {eOwnerNotSet, "eOwnerNotSet", "Owner not set"},
  {eTooManyVertices, "eTooManyVertices", "Too many vertices"},
  {eNoActiveTransactions, "eNoActiveTransactions", "No active transactions"},
  {eNotSupportedInDwgApi, "eNotSupportedInDwgApi", "Not supported"},
  {eInvalidContext, "eInvalidContext", "Invalid context"},
  {eNotInitializedYet, "eNotInitializedYet", "Not initialized yet"},
  {eBadObjType, "eBadObjType", "Bad object type"},
  {eArithmeticOverflow, "eArithmeticOverflow", "Arithmetic overflow"},
  {eExtendedError, "eExtendedError", "Extended error"},
  {eInvalidObjectId, "eInvalidObjectId", "Invalid object id"},
  {eNullPtr, "eNullPtr", "Null pointer"},
  {eSecErrorEncryptingData, "eSecErrorEncryptingData", "Error encrypting data"},
  {eLoadFailed, "eLoadFailed", "Load failed"},
  {eEmptySet, "eEmptySet", "Empty set"},
  {eFileAccessErr, "eFileAccessErr", "File access error"},
  {eInvalidResBuf, "eInvalidResBuf", "Invalid result buffer"},
  {eInvalidSymbolTableName, "eInvalidSymbolTableName", "Invalid symbol table name"},
  {eMakeMeProxy, "eMakeMeProxy", "Object must be a proxy"},
  {eOwnerNotInDatabase, "eOwnerNotInDatabase", "Owner not in database"},
  {eRegappIdNotFound, "eRegappIdNotFound", "Registered application not found"},
  {eTransactionIsActive, "eTransactionIsActive", "A transaction is active"},
  {eUndoOperationNotAvailable, "eUndoOperationNotAvailable", "Undo operation not available"},
  {eUnsupportedMethod, "eUnsupportedMethod", "Unsupported method"},
  {eVertexAfterFace, "eVertexAfterFace", "Vertex after face"},
  {eXdataSizeExceeded, "eXdataSizeExceeded", "Extended data size exceeded"},
};

// Gives a pointer into the table, or null when the number has no row, as with 1 or 2. Both callers
// must test for null before they read a text.
const ResultEntry* findResult(OdResult code)
{
  // The first match wins, so a second row for the same code would never be seen. The order of the
  // rows has no other effect on the result.
  for (const ResultEntry& e : kResults)
    if (e.code == code)
      return &e;
  return nullptr;
}
} // namespace

const char* odResultName(OdResult code)
{
  const ResultEntry* e = findResult(code);
  // 46 gives "eEndOfFile", while 47 has no row and gives null, so callers check the result before
  // printing it.
  return e ? e->name : nullptr;
}

const char* odResultDescription(OdResult code)
{
  const ResultEntry* e = findResult(code);
  // Never null, so the text can go straight into a message. eOk has a text as well ("No error"),
  // so getting one does not mean that something failed. For eExtendedError this is only the
  // general text, not the one the error itself carries.
  return e ? e->description : "Unknown error";
}
