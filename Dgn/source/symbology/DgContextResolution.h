// What the drawing context asks of the kinds to resolve symbology
// (OdGiContextForDgDatabase::resolveColor and its siblings, through the
// element hooks): the rules of the context's resolve operations.
#pragma once

#include "elements/DgElement.h"
#include "OdCmEntityColor.h"

class OdDgDatabase;
class OdGiAuxDataForDgDatabase;
class OdGiContextForDgDatabase;

bool odDgContextResolveColor(const OdGiContextForDgDatabase& context, OdUInt32 colorIndex, OdCmEntityColor& out,
                             const OdDgElement* level, const OdGiAuxDataForDgDatabase* auxData, bool levelSymbology,
                             const OdDgDatabase* database);
bool odDgContextResolveLineWeight(const OdGiContextForDgDatabase& context, OdInt32 weight, OdInt32& out,
                                  const OdDgElement* level, const OdGiAuxDataForDgDatabase* auxData,
                                  bool weightDisplay, bool levelSymbology);
bool odDgContextResolveLineStyle(const OdGiContextForDgDatabase& context, OdInt32 style, OdInt32& out,
                                 const OdDgElement* level, const OdGiAuxDataForDgDatabase* auxData,
                                 bool levelSymbology);

// Fills the context's resolution entries of the element hooks.
void odDgRegisterContextResolution();
