// Result codes shared by the whole platform. The numbers are part of the
// program's observable behaviour (they appear in logs and in the error codes
// callers compare against), so they must never be renumbered.
#pragma once

enum OdResult
{
  eOk = 0,
  eNotImplementedYet = 3,
  eNotApplicable = 4,
  eInvalidInput = 5,
  eOutOfMemory = 9,
  eNoInterface = 10,
  eDuplicateHandle = 15,
  eNullObjectPointer = 20,
  eNullObjectId = 21,
  eIllegalEntityType = 25,
  eKeyNotFound = 26,
  eDuplicateKey = 27,
  eInvalidIndex = 28,
  eDuplicateIndex = 30,
  eAlreadyInDb = 31,
  eInvalidExtents = 35,
  eWrongObjectType = 39,
  eWrongDatabase = 40,
  eIllegalReplacement = 44,
  eEndOfFile = 46,
  eFileNotFound = 57,
  eUnknownFileType = 58,
  eNotOpenForRead = 61,
  eNotOpenForWrite = 62,
  eNotThatKindOfClass = 63,
  eDwgObjectImproperlyRead = 83,
  eWasErased = 88,
  ePermanentlyErased = 89,
  eWasOpenForWrite = 91,
  eDuplicateRecordName = 104,
  eEmptyRecordName = 106,
  eCannotBeErasedByCaller = 116,
  eNoDatabase = 122,
  eExplodeBeforeTransform = 135,
  eCannotScaleNonUniformly = 137,
  eNotInDatabase = 138,
  eGeneralModelingFailure = 144,
  eOutOfRange = 145,
  eDegenerateGeometry = 147,
  eCannotExplodeEntity = 153,
  eStringTooLong = 154,
  eBadColor = 175,
  eInvalidOwnerObject = 187,
  eOwnerNotSet = 188,
  eTooManyVertices = 190,
  eNoActiveTransactions = 192,
  eNotSupportedInDwgApi = 210,
  eInvalidContext = 225,
  eNotInitializedYet = 255,
  eBadObjType = 302,
  eArithmeticOverflow = 309,
  // The code of an error that carries its own text instead of a table entry.
  eExtendedError = 313,
  eInvalidObjectId = 398,
  eNullPtr = 417,
  eSecErrorEncryptingData = 428,
  eLoadFailed = 435,
  eEmptySet = 461,

  // Codes below have no established number elsewhere in the program; they
  // were given distinct values above every other code so that they can never
  // be mistaken for one.
  eFileAccessErr = 500,
  eInvalidResBuf = 501,
  eInvalidSymbolTableName = 502,
  eMakeMeProxy = 503,
  eOwnerNotInDatabase = 504,
  eRegappIdNotFound = 505,
  eTransactionIsActive = 506,
  eUndoOperationNotAvailable = 507,
  eUnsupportedMethod = 508,
  eVertexAfterFace = 509,
  eXdataSizeExceeded = 510
};

// The enumerator's name ("eInvalidInput"), or null for a number that is not
// a code.
const char* odResultName(OdResult code);

// A short English sentence describing the code; unknown numbers give
// "Unknown error".
const char* odResultDescription(OdResult code);
