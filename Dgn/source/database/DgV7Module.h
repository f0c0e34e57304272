// The module that reads DGN V7 (ISFF) design files, as the database and the
// line styles see it. The module itself lives in a floor above them and is
// reached only by name through the dynamic linker, so that neither needs to
// link its code: readFile of the database hands it files that are no
// compound file, and line styles hand it the V7 element data of their point
// symbols.
#pragma once

#include "OdBinaryData.h"
#include "OdRxModule.h"
#include "OdStreamBuf.h"
#include "OdString.h"

class OdDgDatabase;

class OdDgn7IOModule : public OdRxModule
{
public:
  RX_DECLARE_MEMBERS(OdDgn7IOModule);

  // Reads the V7 file at `path` into `database`, which the caller has just
  // emptied. OdError(eInvalidInput) with its cause when the file is refused.
  virtual void readFile(OdDgDatabase* database, const OdString& path) = 0;
  // The same from an open stream.
  virtual void readStream(OdDgDatabase* database, OdStreamBuf* stream) = 0;
  // Always OdError(eNotImplementedYet): the entry of services the module
  // names but does not give.
  virtual void notImplemented() = 0;
  // Reads the V7 element records in `bytes` and appends their conversions
  // to `owner` (an element that takes components, a cell for line-style
  // symbols). Empty bytes add nothing.
  virtual void readElementData(const OdRxObjectPtr& owner, OdBinaryData& bytes) = 0;
  // Whether a read converts on worker threads, and on how many.
  virtual bool getMtConversion() const = 0;
  virtual void setMtConversion(bool on) = 0;
  virtual OdInt32 getConversionThreads() const = 0;
  virtual void setConversionThreads(OdInt32 count) = 0;
};

// The name the V7 module is registered and loaded under: "DA_Voz7AR".
extern const OdChar* const kOdDgn7IOModuleName;

// The V7 module, loaded by name if need be (silently); null when it cannot
// be loaded or is no OdDgn7IOModule. The load is kept for the process: the
// DGN library's stop unloads the module.
OdDgn7IOModule* odDgLoadV7Module();
