// Which area of a model a print style prints: a mode, two search switches,
// the lists that select shapes or cells by their properties, and the fence.
// The print style record reads and writes it in its XML document; the mode
// texts of that document are here because the switches decide between the
// three "Fit" modes.
#pragma once

#include "OdArray.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

// One coordinate of a fence point in master, sub- and positional units.
struct OdDgPrintStyleFenceCoordinate
{
  double masterUnits = 0.0;            // "MU"
  double subUnits = 0.0;               // "SU"
  double positionalUnits = 0.0;        // "PU"
};

// Nine numbers: X, Y and Z, each in its three units, stored apart.
struct OdDgPrintStyleFencePoint
{
  OdDgPrintStyleFenceCoordinate x, y, z;
};

class OdDgPrintAreaSettings
{
public:
  enum Mode
  {
    kNone = 0,
    kShape = 1,
    kAllShapes = 2,
    kCell = 3,
    kAllCells = 4,
    kFitMaster = 5,                    // fit, master model only
    kFitWithReferences = 6,            // fit, references included
    kFitTypes = 7,                     // fit to the listed element types
    kFence = 8
  };

  // Any number is stored as it is given: the switches never correct it.
  OdInt32 getMode() const { return m_mode; }
  void setMode(OdInt32 mode) { m_mode = mode; }

  // The fit modes 5 and 6 follow the switches: both off leaves no area.
  bool getSearchMasterModel() const { return m_searchMasterModel; }
  void setSearchMasterModel(bool on);
  bool getSearchReferences() const { return m_searchReferences; }
  void setSearchReferences(bool on);

  // The getters hand out copies that share their buffer until either side
  // changes; the setters replace the whole list.
  OdArray<OdString> getReferences() const { return m_references; }
  void setReferences(const OdArray<OdString>& list) { m_references = list; }
  OdArray<OdString> getLevels() const { return m_levels; }
  void setLevels(const OdArray<OdString>& list) { m_levels = list; }
  OdArray<OdString> getCellNames() const { return m_cellNames; }
  void setCellNames(const OdArray<OdString>& list) { m_cellNames = list; }
  OdArray<OdUInt32> getColors() const { return m_colors; }
  void setColors(const OdArray<OdUInt32>& list) { m_colors = list; }
  OdArray<OdUInt32> getStyles() const { return m_styles; }
  void setStyles(const OdArray<OdUInt32>& list) { m_styles = list; }
  OdArray<OdUInt32> getWeights() const { return m_weights; }
  void setWeights(const OdArray<OdUInt32>& list) { m_weights = list; }
  OdArray<OdInt32> getTypes() const { return m_types; }
  void setTypes(const OdArray<OdInt32>& list) { m_types = list; }
  OdArray<OdDgPrintStyleFencePoint> getFencePoints() const { return m_fencePoints; }
  void setFencePoints(const OdArray<OdDgPrintStyleFencePoint>& list) { m_fencePoints = list; }

  // The "Mode" text of the document's "AutoArea" element: empty for mode 0,
  // for the fence (written as "FencePoints" instead) and for modes outside
  // the table (which the document writes as a fit).
  OdString modeText() const;
  // Takes a "Mode" text: "Fit" becomes mode 7 with a types list, else 6 when
  // references are searched, else 5, and the switches are applied again; an
  // unknown text leaves everything as it is and answers false.
  bool setModeFromText(const OdString& text);
  // Which lists the document carries for the mode: none for the fit modes 5
  // and 6, cell names not for shapes (1, 2), types only for mode 7.
  bool writesLists() const { return m_mode != kFitMaster && m_mode != kFitWithReferences; }
  bool writesCellNames() const { return writesLists() && m_mode != kShape && m_mode != kAllShapes; }
  bool writesTypes() const { return m_mode == kFitTypes; }

private:
  OdInt32 m_mode = kNone;
  bool m_searchMasterModel = true;
  bool m_searchReferences = true;
  OdArray<OdString> m_references;
  OdArray<OdString> m_levels;
  OdArray<OdString> m_cellNames;
  OdArray<OdUInt32> m_colors;
  OdArray<OdUInt32> m_styles;
  OdArray<OdUInt32> m_weights;
  OdArray<OdInt32> m_types;
  OdArray<OdDgPrintStyleFencePoint> m_fencePoints;
};
