// A count of the changes made to database-resident elements in the process:
// the write gate, and the database where it records a change or an added
// element for its transactions (also outside one), raise it. A value
// derived from elements may be kept for as long as the count stands where
// it stood when the value was made. Detached elements (working copies of
// handle 0) do not count.
#pragma once

#include "OdPlatformTypes.h"

// Raised by one for each change (relaxed: readers compare, never order).
void odDgNoteResidentChange();
OdUInt64 odDgResidentChangeCount();
