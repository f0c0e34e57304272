#include "symbology/DgnElementSymbology.h"

namespace TD_DGN_IMPORT
{
void applyElementSymbology(const OdDgGraphicsElement*, OdDbEntity*) {}
void convertDgnColor(const OdDgDatabase*, OdCmEntityColor&, OdUInt32) {}
void setEntityColor(const OdDgDatabase*, OdDbEntity*, OdUInt32) {}
void applyLevelOverrideSymbology(const OdDgElementId&, OdUInt32&, OdInt32&, OdUInt32&, bool&) {}
OdUInt32 getLevelOverrideColor(OdUInt32 colorIndex, const OdDgElementId&) { return colorIndex; }
OdUInt32 resolveLineStyleByLevel(const OdDgGraphicsElement*) { return kDgnLineStyleByLevel; }
void getLinetypeForLineStyle(OdDbDatabase*, const OdDgDatabase*, OdUInt32, OdDbObjectId&) {}
double getLineStyleScaleCompensation(OdUInt32, const OdDgElement*, const OdDgElementId&) { return 1.0; }
void setLineStyleModifiers(OdDbEntity*, const OdGiDgLinetypeModifiers&, double) {}
OdUInt32 lineStyleModifierFlags(const OdGiDgLinetypeModifiers&) { return 0; }
void writeDgnLineStyleXData(OdDbEntity*, const OdGiDgLinetypeModifiers&, double) {}
OdDbObjectId getMaterialForDgnMaterial(const OdDgElementId&, OdDbDatabase*) { return OdDbObjectId(); }
bool registerXDataApplications(const OdDbDxfGroups&, OdDbEntity*) { return false; }
void setEntityVisibility(const OdDgGraphicsElement*, OdDbEntity*) {}
void findFirstLeafElement(OdDgElementIterator*, OdDgElementPtr&) {}
OdDgElementPtr findFirstGraphicsElement(OdDgElementIterator*) { return OdDgElementPtr(); }
} // namespace TD_DGN_IMPORT
