// Changing the plot settings of layouts and page setups.
//
// Two interfaces share the work. OdDbSetPlotSettingsPE, a protocol
// extension of OdDbPlotSettings (OdDbSetPlotSettingsPE::cast(pLayout)),
// stores values as given: an importer that knows the sheet it copies sets
// paper, margins, origin and scale without a printer to check them against.
// OdDbPlotSettingsValidator checks what it is given against what exists
// (plot style sheets in the search folders, the known paper sizes, sane
// numbers) and answers a result code instead of storing a bad value; it is
// what applications use, offered by the host services once the module
// "PlotSettingsValidator" is loaded.
//
// Both need the settings object open for write; they answer (validator)
// or throw (extension) eNotOpenForWrite otherwise.
#pragma once

#include "OdArray.h"
#include "OdDbDictionary.h"
#include "OdResult.h"
#include "OdRxModule.h"

class OdDbSetPlotSettingsPE : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbSetPlotSettingsPE)

public:
  // Paper size name as a plotter configuration knows it ("ISO_A3_(420.00_x_297.00_MM)").
  virtual void setCanonicalMediaName(OdDbPlotSettings* pSettings, const OdString& mediaName);
  virtual void setPlotCfgName(OdDbPlotSettings* pSettings, const OdString& deviceName);
  // Width and height of the sheet in the paper units; negative sizes are
  // refused (eInvalidInput).
  virtual void setPlotPaperSize(OdDbPlotSettings* pSettings, double width, double height);
  // Unprintable margins of the sheet; negative margins are refused.
  virtual void setPlotPaperMargins(OdDbPlotSettings* pSettings, double left, double bottom, double right,
                                   double top);
  virtual void setPlotRotation(OdDbPlotSettings* pSettings, OdDbPlotSettings::PlotRotation rotation);
  // Offset of the plot from the sheet's printable corner, in paper units.
  virtual void setPlotOrigin(OdDbPlotSettings* pSettings, double x, double y);
  virtual void setPlotPaperUnits(OdDbPlotSettings* pSettings, OdDbPlotSettings::PlotPaperUnits units);
  // Paper units per drawing unit as numerator : denominator; switches off
  // the standard scale. Both must be positive and finite (eInvalidInput).
  virtual void setCustomPrintScale(OdDbPlotSettings* pSettings, double numerator, double denominator);
  virtual void setPlotType(OdDbPlotSettings* pSettings, OdDbPlotSettings::PlotType plotType);
  // The window plotted with plot type kWindow, in drawing units.
  virtual void setPlotWindowArea(OdDbPlotSettings* pSettings, double xmin, double ymin, double xmax, double ymax);
  virtual void setPlotCentered(OdDbPlotSettings* pSettings, bool centered);
  // The plot style sheet's file name, stored as given (empty: none).
  virtual void setCurrentStyleSheet(OdDbPlotSettings* pSettings, const OdString& styleSheetName);
};
typedef OdSmartPtr<OdDbSetPlotSettingsPE> OdDbSetPlotSettingsPEPtr;

class OdDbPlotSettingsValidator : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbPlotSettingsValidator)

public:
  // Reads again the plot style sheets of the search folders; pSettings
  // (may be null) is the object the lists are wanted for.
  virtual void refreshLists(const OdDbPlotSettings* pSettings) = 0;
  // File names of the style sheets found by the last refresh (".ctb" and
  // ".stb"), sorted, each once.
  virtual void plotStyleSheetList(OdArray<OdString>& styleSheets) = 0;
  // The paper sizes known without a plotter configuration (ISO A and B,
  // ANSI A to E, ARCH), as canonical names.
  virtual void canonicalMediaNameList(const OdDbPlotSettings* pSettings, OdArray<OdString>& mediaNames) = 0;

  // An empty name clears the style sheet. Otherwise the name (or a path)
  // must end in ".ctb" or ".stb" and name a sheet of the list or an
  // existing file; the settings keep its file name only. eInvalidInput for
  // anything else.
  virtual OdResult setCurrentStyleSheet(OdDbPlotSettings* pSettings, const OdString& styleSheetName) = 0;
  // A known canonical name (case-blind) sets the name and the paper size in
  // millimetres; eInvalidInput for an unknown name.
  virtual OdResult setCanonicalMediaName(OdDbPlotSettings* pSettings, const OdString& mediaName) = 0;
  virtual OdResult setCustomPrintScale(OdDbPlotSettings* pSettings, double numerator, double denominator) = 0;
  virtual OdResult setPlotRotation(OdDbPlotSettings* pSettings, OdDbPlotSettings::PlotRotation rotation) = 0;
  virtual OdResult setPlotOrigin(OdDbPlotSettings* pSettings, double x, double y) = 0;
  virtual OdResult setPlotPaperUnits(OdDbPlotSettings* pSettings, OdDbPlotSettings::PlotPaperUnits units) = 0;
  virtual OdResult setPlotType(OdDbPlotSettings* pSettings, OdDbPlotSettings::PlotType plotType) = 0;
  // A window with no area is refused.
  virtual OdResult setPlotWindowArea(OdDbPlotSettings* pSettings, double xmin, double ymin, double xmax,
                                     double ymax) = 0;
  virtual OdResult setPlotCentered(OdDbPlotSettings* pSettings, bool centered) = 0;

  // Folders searched for style sheets, in order. Until set, the folders of
  // the environment variable DDPLOTSTYLEPATHS (separated by ";" or ":").
  virtual void setPlotStyleSheetFolders(const OdArray<OdString>& folders) = 0;
};
typedef OdSmartPtr<OdDbPlotSettingsValidator> OdDbPlotSettingsValidatorPtr;

// The creator of the module that offers the validator, for the program's
// static module table under "PlotSettingsValidator". While the module is
// loaded, OdDbHostAppServices::plotSettingsValidator answers its validator.
OdRxModule* odDbCreatePlotSettingsValidatorModule(const OdString& moduleName);

// The validator of the loaded module, or null.
OdDbPlotSettingsValidator* odDbCurrentPlotSettingsValidator();
