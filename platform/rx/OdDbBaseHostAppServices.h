// OdDbBaseHostAppServices: the base of the host services of every kind of
// drawing.
#ifndef OD_DB_BASE_HOST_APP_SERVICES_H
#define OD_DB_BASE_HOST_APP_SERVICES_H

#include "OdRxObject.h"
#include "OdSmartPtr.h"

// What the host services of every kind of drawing have in common: a
// run-time class, so that the services of a kind are tested and cast by
// class under it, and the hints a file is looked for by.
class OdDbBaseHostAppServices : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbBaseHostAppServices)

public:
  // What a file is looked for as (findFile's hint).
  enum FindFileHint
  {
    kDefault = 0,
    kFontFile = 1,
    kCompiledShapeFile = 2,
    kTrueTypeFontFile = 3,
    kEmbeddedImageFile = 4,
    kXRefDrawing = 5,
    kPatternFile = 6,
    kTXApplication = 7,
    kFontMapFile = 8,
    kUnderlayFile = 9,
    kTextureMapFile = 10,
    kPhotometricWebFile = 11
  };
};
#endif // OD_DB_BASE_HOST_APP_SERVICES_H
