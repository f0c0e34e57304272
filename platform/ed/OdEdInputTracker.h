// What an editor shows while it takes input (a rubber band, the objects of
// a growing selection): the tracker puts its drawables into a view and takes
// them out again.
#pragma once

#include "OdRxObject.h"
#include "OdSmartPtr.h"

class OdGsView;

class OdEdInputTracker : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdEdInputTracker);

public:
  // How many drawables the tracker added.
  virtual int addDrawables(OdGsView* view) = 0;
  virtual void removeDrawables(OdGsView* view) = 0;
};
typedef OdSmartPtr<OdEdInputTracker> OdEdInputTrackerPtr;
