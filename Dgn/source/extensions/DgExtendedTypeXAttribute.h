#pragma once

#include "extensions/DgExtensionClasses.h"

// A new extended element type X-attribute naming `typeId` with the value -1,
// as elements that announce their extended type write it. Throws
// eNotInitializedYet when its class is not registered and
// eNotThatKindOfClass when the registered class makes something else.
OdSmartPtr<OdDgExtendedElementTypeXAttribute> odDgNewExtendedTypeXAttribute(OdUInt32 typeId);
