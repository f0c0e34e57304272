#pragma once
// Routines on a drawing database: the name of a text style, and the purge
// of block definitions and layers that nothing uses.

#include <string>

#include "OdDbDatabase.h"
#include "OdDbObjectId.h"
#include "OdString.h"

// The name of the text style styleId. A null id, or an id of something that
// is no text style, gives the first text style of the table instead. Throws
// OdError when the id (or the first style) cannot be opened, when the table
// is empty and (eNoDatabase) for a null database.
OdString getTextStyleName(OdDbDatabase* pDb, const OdDbObjectId& styleId);
// The same in UTF-8.
std::string getTextStyleNameUtf8(OdDbDatabase* pDb, const OdDbObjectId& styleId);

// Erases block definitions that neither model space nor a paper space uses,
// directly or through other blocks, then every layer not in use. Lists
// blocks whose names begin with "A2" (and every problem met while tracing
// owners) on standard output. Answers 0; errors opening the tables or
// erasing reach the caller as OdError (eNoDatabase for a null database).
int purgeUnusedBlocksAndLayers(OdDbDatabase* pDb);
