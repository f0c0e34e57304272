// A count of the changes made to database-resident elements in the process:
// the write gate and the announcement of a new element raise it, so a
// value derived from elements may be kept for as long as the count stands
// where it stood when the value was made. Elements outside any database
// (working copies) do not count.
#pragma once

#include "OdPlatformTypes.h"

// Raised by one for each change (relaxed: readers compare, never order).
void odDgNoteResidentChange();
OdUInt64 odDgResidentChangeCount();
