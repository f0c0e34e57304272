// What the module enters in the two id registries of DgExtensionRegistries.h
// when it starts: the linkage creators by primary id and the X-attribute
// classes by handler id (the tables name every extension kind), and the
// makers of what has no entry.
#pragma once

#include <cstddef>

#include "registry/DgExtensionRegistries.h"

OdDgExtensionMakers odDgExtensionMakers();

// Creators of the string (0x56D2), B-rep (0x522E), double array (0x56D5),
// filter member (0x56DD) and byte array (0x5751) linkages from a linkage's
// raw bytes (header included): null when the bytes do not suit the class.
// The last three throw OdError(eNotInitializedYet) while their class is not
// registered.
OdDgAttributeLinkagePtr odDgCreateStringLinkage(OdUInt16 id, const OdUInt8* bytes, std::size_t size);
OdDgAttributeLinkagePtr odDgCreateBrepLinkage(OdUInt16 id, const OdUInt8* bytes, std::size_t size);
OdDgAttributeLinkagePtr odDgCreateDoubleArrayLinkage(OdUInt16 id, const OdUInt8* bytes, std::size_t size);
OdDgAttributeLinkagePtr odDgCreateFilterMemberLinkage(OdUInt16 id, const OdUInt8* bytes, std::size_t size);
OdDgAttributeLinkagePtr odDgCreateByteArrayLinkage(OdUInt16 id, const OdUInt8* bytes, std::size_t size);

// Fill the registries of the running module from the tables.
void odDgFillLinkageCreators();
void odDgFillXAttributeHandlers();

// The number of entries each table enters.
std::size_t odDgLinkageCreatorTableSize();
std::size_t odDgXAttributeHandlerTableSize();
