// Cloning into another database: an element schema names its prototype by
// index and its schema by id, numbers that mean something else, or nothing,
// in the destination.
#pragma once

#include "OdPlatformTypes.h"

class OdDgIdMapping;

// An element schema reference (prototype index, schema id) carried into the
// mapping's destination by names: the destination's prototype of the
// source prototype's name and, in it, the schema of the source schema's
// name. False, with the outputs untouched, without a source or destination
// database, for names that are empty or not found there, and for a new
// prototype index that is negative as a 16-bit value.
bool odDgRemapElementSchemaReference(OdUInt16 prototypeIndex, OdUInt16 schemaId, const OdDgIdMapping& mapping,
                                     OdUInt16& newPrototypeIndex, OdUInt16& newSchemaId);
