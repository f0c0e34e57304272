// The editing floor of the platform: interfaces through which a host's
// editor holds selections, follows input, turns lengths, angles and colours
// into text and back, and prompts its user, whatever database it edits.
//
//   OdSelectionSet.h      OdSelectionSet, OdSelectionSetIterator (generic ids)
//   OdEdInputTracker.h    OdEdInputTracker (drawables shown while input runs)
//   OdUnitsFormatter.h    OdUnitsFormatter, OdUnitsFormatterTool (text routines)
//   OdEdCommandContext.h  OdEdBaseUserIO, OdEdCommandContext
#pragma once

#include "OdEdCommandContext.h"
#include "OdEdInputTracker.h"
#include "OdSelectionSet.h"
#include "OdUnitsFormatter.h"
