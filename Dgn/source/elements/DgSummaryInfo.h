// The run-time classes of the reactor interfaces and of the document
// properties of a DGN file. None makes objects through its descriptor:
// reactors are made by the code that implements them, the summary objects
// by the database, and property values by the summary objects.
//
// The two summary classes are values that the database keeps (and copies)
// as members (database/DgSummaryInformation.h); they are known to the class
// dictionary by name only.
#pragma once

#include <functional>
#include <vector>

#include "OdRxObject.h"

// A property value handed out by the summary objects.
class OdDgPropertyValue : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgPropertyValue);
};

// The descriptors of the two summary classes; null while not registered.
OdRxClass* odDgSummaryInformationClass();
OdRxClass* odDgDocumentSummaryInformationClass();

// Registers, in this order, OdDgDatabaseReactor, OdDgElementReactor, the
// two summary classes and OdDgPropertyValue, and records the
// unregistrations in `undo` (run newest first). The model reactor is the
// models' (models/DgModelReactor.h).
void odDgRegisterReactorAndSummaryClasses(std::vector<std::function<void()>>& undo);
