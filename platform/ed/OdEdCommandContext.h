// What a command of a host's editor runs with: the prompts to its user and
// the database it edits, with named data that commands leave for each other.
#pragma once

#include "OdCmColorBase.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"

typedef OdRxObject OdDbBaseDatabase;

class OdEdBaseUserIO : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdEdBaseUserIO);

public:
  virtual OdString getString(const OdString& prompt, int options = 0, const OdString& defaultValue = OdString()) = 0;
  virtual void putString(const OdString& text) = 0;
  // A colour from the user, as a new colour object. Colour prompts need a
  // colour notation, which only a host (or a database kind) has: the base
  // throws OdError(eNotImplementedYet).
  virtual OdCmColorBasePtr getColor(const OdString& prompt, int options = 0,
                                    const OdCmColorBase* defaultValue = nullptr);
};
typedef OdSmartPtr<OdEdBaseUserIO> OdEdBaseUserIOPtr;

class OdEdCommandContext : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdEdCommandContext);

public:
  virtual OdEdBaseUserIO* userIO() = 0;
  virtual OdDbBaseDatabase* baseDatabase() = 0;
  // Named data kept for the length of the session; null data removes it.
  virtual void setArbitraryData(const OdString& name, OdRxObject* data) = 0;
  // Null for a name that holds nothing.
  virtual OdRxObjectPtr arbitraryData(const OdString& name) const = 0;
};
typedef OdSmartPtr<OdEdCommandContext> OdEdCommandContextPtr;
