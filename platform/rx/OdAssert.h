// Internal consistency checks of the platform. A failed check is reported to
// the assertion function the program installs and the caller carries on:
// a converter run must not stop because one drawing broke an assumption.
#pragma once

typedef void (*OdAssertFuncPtr)(const char* expression, const char* fileName, int lineNumber);

// Installs the function that hears of failed checks; null restores the
// default, which ignores them. Returns the function installed before.
OdAssertFuncPtr odSetAssertFunc(OdAssertFuncPtr assertFunc);

// Reports a failed check to the installed function.
void odAssert(const char* expression, const char* fileName, int lineNumber);

#define ODA_ASSERT(exp) ((exp) ? (void)0 : odAssert(#exp, __FILE__, __LINE__))
