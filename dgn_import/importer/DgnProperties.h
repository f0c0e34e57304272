// The importer's properties: a dictionary of 32 named values over a record
// of typed fields (DgnPropertyTable.def lists them with their defaults).
// Values cross the dictionary boxed: strings, booleans, bytes and string
// arrays in an OdRxVariant (a put must bring the property's own kind, a
// byte also takes a bool), objects as the object itself, of the class the
// property names. "LineStyleImporter" and "LineWeightsMap" cannot be put
// (eNotImplementedYet); the weight table is changed through its own
// operations, so every reader keeps seeing one table.
#pragma once

#include "OdArray.h"
#include "OdRxDictionary.h"
#include "OdSmartPtr.h"
#include "OdString.h"
#include "OdVariant.h"

namespace TD_DGN_IMPORT
{
class DgnProperties : public OdRxNamedValueDictionary
{
public:
  // Defaults of the table; every importer has its own weight table.
  static OdSmartPtr<DgnProperties> create();

  // The map from name to descriptor, built once per process in the order
  // of the table, shared by every importer.
  OdRxDictionaryPtr propertyMap() const override;
  static void fillPropertyMap(OdRxDictionary* map);

  // A value by name, as the dictionary gives it (eKeyNotFound for a name
  // that is not a property).
  bool getBool(const char* name) const;
  OdInt64 getInteger(const char* name) const;
  OdString getString(const char* name) const;
  OdRxObjectPtr getObject(const char* name) const;

  // The record, in this order.
  OdString dgnPath;
  OdRxObjectPtr database;
  OdRxObjectPtr dgnDatabase;
  OdRxObjectPtr services;
  OdRxObjectPtr dgnServices;
  OdStringArray symbolResources;
  OdString shxFontsPath;
  OdString dgnFastFont;
  OdUInt8 xrefImportMode = 2;
  bool explodeTextNodes = false;
  bool recomputeDimensionsAfterImport = false;
  bool importPaperSpaceModels = true;
  bool importActiveModelToModelSpace = true;
  bool breakDimensionAssociation = false;
  bool convertDgnColorIndicesToTrueColors = false;
  bool convertEmptyDataFieldsToSpaces = true;
  bool eraseUnusedResources = false;
  bool importDgTextsAsDbMTexts = false;
  bool cropXRefExtraClipByExtents = true;
  OdUInt8 importViewIndex = 255;
  bool dontImportInvisibleElements = false;
  bool enableDgnFileMTLoading = true;
  bool showNewXRefLevels = false;
  OdUInt8 object3dImportMode = 0;
  OdUInt8 ellipse3dImportMode = 0;
  OdUInt8 ellipse2dImportMode = 0;
  OdUInt8 shape3dImportMode = 1;
  OdUInt8 shape2dImportMode = 0;
  OdUInt8 closedBSplineCurve3dImportMode = 1;
  OdUInt8 closedBSplineCurve2dImportMode = 0;
  OdRxObjectPtr lineWeightsMap;

protected:
  DgnProperties();
};
typedef OdSmartPtr<DgnProperties> DgnPropertiesPtr;

// The line-style importer the module holds from its start to its stop,
// handed out as "LineStyleImporter"; null outside.
OdRxObjectPtr moduleLineStyleImporter();
void setModuleLineStyleImporter(OdRxObject* importer);
} // namespace TD_DGN_IMPORT
