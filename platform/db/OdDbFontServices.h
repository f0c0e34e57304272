// Font services of the drawing database: where the font a drawing names is,
// and loading a text style's fonts for a drawing. They sit in the system
// registry under "OdDbFontServices" once any host services exist, so that
// code without a database at hand (a host's own file search) can ask them.
#pragma once

#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdDbDatabase;
class OdDbHostAppServices;
class OdGiTextStyle;

class OdDbFontServices : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbFontServices)

public:
  // The file of an installed font: by file name ("arial.ttf") or typeface
  // ("DejaVu Sans"), through the system's font configuration. Empty when
  // none is installed. pHost is the asking host; its findFile is not
  // called back, since a host's findFile is what asks here.
  virtual OdString getFontFilePath(const OdString& fontName, OdDbHostAppServices* pHost) const;
  // Loads the style's fonts, looking for files the way the drawing's host
  // services find fonts (the drawing's folder without host services).
  virtual void loadStyleRec(OdGiTextStyle& style, OdDbDatabase* pDb) const;
};
typedef OdSmartPtr<OdDbFontServices> OdDbFontServicesPtr;

// Puts the font services into the system registry (once; host services do
// it when made).
void odDbRegisterFontServices();
