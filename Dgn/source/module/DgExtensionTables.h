// What the module enters in the two id registries of DgExtensionRegistries.h
// when it starts: the linkage creators by primary id and the X-attribute
// classes by handler id (the tables name every extension kind), and the
// makers of what has no entry.
#pragma once

#include <cstddef>

#include "registry/DgExtensionRegistries.h"

OdDgExtensionMakers odDgExtensionMakers();

// Fill the registries of the running module from the tables.
void odDgFillLinkageCreators();
void odDgFillXAttributeHandlers();

// The number of entries each table enters.
std::size_t odDgLinkageCreatorTableSize();
std::size_t odDgXAttributeHandlerTableSize();
