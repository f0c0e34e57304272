// The library object of the V7 format: the entry through which the module
// and the writer read and free record trees. It has no state and exists
// once for the program.
#pragma once

#include "OdPlatformTypes.h"
#include "OdStreamBuf.h"
#include "OdString.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffRecordsList.h"

class I_dgLibrary
{
public:
  // A new tree of the file; OdError(eInvalidInput) with the cause when the
  // file cannot be read or does not begin with the design settings record.
  virtual CIsffRecordsList* readFile(const OdString& fileName, void* unused = nullptr) = 0;
  // The same from the whole of a stream.
  virtual CIsffRecordsList* readStream(const OdStreamBufPtr& stream, void* unused = nullptr) = 0;
  // The records of "seed3d.dgn" or "seed2d.dgn" (no design header check).
  virtual CIsffRecordsList* readSeed(bool threeD) = 0;
  // Writes a tree as a V7 file.
  virtual void writeFile(const OdString& fileName, I_dgRecordsList* list) = 0;
  // Deletes a tree the library read; OdError(eInvalidInput) for null.
  virtual void freeRecords(I_dgRecordsList* list) = 0;
  // The written length of one record and of a list, in bytes.
  virtual OdUInt32 recordLength(CRecHeader* record) = 0;
  virtual OdUInt32 recordsLength(I_dgRecordsList* list) = 0;

protected:
  ~I_dgLibrary() = default;
};

class I_dgLibraryImpl : public I_dgLibrary
{
public:
  CIsffRecordsList* readFile(const OdString& fileName, void* unused = nullptr) override;
  CIsffRecordsList* readStream(const OdStreamBufPtr& stream, void* unused = nullptr) override;
  CIsffRecordsList* readSeed(bool threeD) override;
  void writeFile(const OdString& fileName, I_dgRecordsList* list) override;
  void freeRecords(I_dgRecordsList* list) override;
  OdUInt32 recordLength(CRecHeader* record) override;
  OdUInt32 recordsLength(I_dgRecordsList* list) override;

  // The dispatcher: reads elements into `list` until the end of the design,
  // the end of the input, the end position `end` (-1: none), `countLimit`
  // more counted headers (-1: none), or, with `firstMustBeHeader`, a first
  // element that is no design settings record. One element's OdError drops
  // that element only; the reader counts the drop and keeps its warning.
  static void readRecords(CIsffInStream& in, OdInt64 end, CIsffRecordsList* list, OdInt64 countLimit,
                          void* unused, bool firstMustBeHeader);

  // Whether a file of this name must begin with the design settings record
  // before the rest is read: every extension but DGN, CEL and RDL.
  static bool stopsAtForeignFirstElement(const OdString& fileName);
};

// The one library object.
I_dgLibraryImpl& odIsffLibrary();

