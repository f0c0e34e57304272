// The X-attribute object for a stored X-attribute: what the handler id
// registry (DgExtensionRegistries.h) names for the id, else a proxy.
#pragma once

#include <cstddef>

#include "extensions/DgExtensionClasses.h"

// An object of the registered class with the X-attribute id and data, else
// a proxy keeping all three (OdDgXAttribute::createFromRawData over plain
// bytes). OdError(eNotInitializedYet) while the proxy class is not
// registered.
OdDgXAttributePtr odDgCreateXAttribute(OdUInt32 handlerId, OdUInt32 xAttributeId, const OdUInt8* data,
                                       std::size_t size, OdDgDatabase* db = nullptr);
