/*
 * Defines the run-time class members of OdImportSink, with OdRxObject as parent.
 */
#include "OdImportSink.h"

#include "OdRxClass.h"

RX_DEFINE_BUILTIN_MEMBERS(OdImportSink, OdRxObject, nullptr)
