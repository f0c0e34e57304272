// The settings of a print style and their XML document: every setting in a
// field named after the key that stores it, with the "not set" value it
// starts with (an empty text, 0 for an enumeration, 2 for a three-state,
// a negative number for some numbers; none of those is written), the items
// no reader took, and the modified flag. The section readers take each item
// they know out of the section's list; what remains is kept and written
// back at the end of its section (or after the sections at the top level).
#pragma once

#include <map>
#include <vector>

#include "printstyles/DgPrintStyleTableRecord.h"
#include "xml/DgProcessedXml.h"

// Wide-character order of the section names.
struct OdDgPrintStyleSectionNameLess
{
  bool operator()(const OdString& a, const OdString& b) const { return a.compare(b) < 0; }
};

class OdDgPrintStyleTableRecordImpl
{
public:
  typedef OdDgPrintStyleTableRecord R;

  OdDgPrintStyleTableRecordImpl();

  // ---- document
  OdString name;
  bool defaultStyle = false;
  // ---- Global
  OdString prncfgFilePath;
  OdString printerName;
  // ---- Cad
  R::DesignAreaMode designAreaMode = R::kDesignAreaNotSet;
  OdString modelName;
  OdString viewGroupName;
  OdString viewName;
  OdInt32 viewNumber = -1;                 // any negative number is "not set"
  OdInt32 cadFullSheet = 2;
  OdInt32 rasterized = 2;
  OdInt32 printTo3D = 2;
  OdString cadPrinterForm;
  OdString cadPaperSource;
  R::Orientation cadOrientation = R::kOrientationNotSet;
  R::Units cadUnits = R::kUnitsNotSet;
  R::SizeMode cadSizeMode = R::kSizeNotSet;
  double cadSizeX = 0.0;
  double cadSizeY = 0.0;
  double cadScale = 1.0;
  double rescaleFirst = -1.0;
  double rescaleSecond = -1.0;
  OdGePoint2d rescaleXY = OdGePoint2d(0.0, 0.0);
  double cadRotation = 0.0;
  bool cadRotationSet = false;            // written only while set
  R::OriginMode cadOriginMode = R::kOriginNotSet;
  OdGePoint2d cadOrigin = OdGePoint2d(0.0, 0.0);
  R::MirrorMode cadMirrorMode = R::kMirrorNotSet;
  R::AutoFenceAlignMode autoFenceAlignMode = R::kAlignNotSet;
  OdString penTable;
  OdString designScript;
  OdString projectWorkspace;
  R::ColorMode colorMode = R::kColorNotSet;
  double rasterQuality = 0.0;             // set only above 0
  double rasterBrightness = -1.0;         // set only at 0 or above
  double rasterContrast = -1.0;           // set only at 0 or above
  OdInt32 printBinaryRasterAsIs = 2;
  OdInt32 printRaster = 2;
  OdInt32 printRasterAsGrayscale = 2;
  R::PropertyPubMethod propertyPubMethod = R::kPropertyPubNotSet;
  OdString propertyFilterFile;
  bool updateName = false;
  bool updateFromSource = false;
  R::PrintDefsCreationFromModelMode printDefsCreationFromModelMode = R::kModelModeNotSet;
  OdArray<OdString> modelNames;           // written only for "ListedModels"
  OdDgPrintAreaSettings areaSettings;
  OdInt32 printClipFront = 2;
  OdInt32 printClipBack = 2;
  OdInt32 printClipVolume = 2;
  OdInt32 printConstructions = 2;
  OdInt32 printDimensions = 2;
  OdInt32 printEnterDataFields = 2;
  OdInt32 printFastCells = 2;
  OdInt32 printFill = 2;
  OdInt32 printLevelSymbology = 2;
  OdInt32 printCustomLineStyles = 2;
  OdInt32 printLineWeights = 2;
  OdInt32 printPatterns = 2;
  OdInt32 printPoints = 2;
  OdInt32 printTags = 2;
  OdInt32 printText = 2;
  OdInt32 printTextNodes = 2;
  OdInt32 printTransparency = 2;
  OdInt32 printBrokenAssociationSymbology = 2;
  OdInt32 applyColorModeToRaster = 2;
  OdInt32 useViewBackgroundColorForRender = 2;
  OdInt32 printBorder = 2;
  OdInt32 printFenceBoundary = 2;
  OdString borderComment;
  OdArray<OdDgPrintStyleLevelOverride> levelOverrides;
  OdArray<OdDgPrintStyleReferenceOverride> referenceOverrides;
  // ---- Pdf
  R::PaperSizeMode pdfPaperSizeMode = R::kPaperSizeNotSet;
  OdString pdfPrinterForm;
  OdString pdfPaperSource;
  OdInt32 pdfFullSheet = 2;
  OdInt32 reduceToPaperSize = 2;
  OdInt32 pdfAutoCenter = 2;
  OdInt32 printComments = 2;
  // ---- Raster
  OdString rasterPrinterForm;
  OdString rasterPaperSource;
  R::Orientation rasterOrientation = R::kOrientationNotSet;
  OdInt32 rasterFullSheet = 2;
  R::Units rasterUnits = R::kUnitsNotSet;
  R::SizeMode rasterSizeMode = R::kSizeNotSet;   // 0 to 4 only
  double rasterSizeX = 0.0;
  double rasterSizeY = 0.0;
  double rasterScale = 1.0;               // a plain number, not a ratio
  R::RasterRotation rasterRotation = R::kRotationNotSet;
  R::OriginMode rasterOriginMode = R::kOriginNotSet;
  OdGePoint2d rasterOrigin = OdGePoint2d(0.0, 0.0);
  R::MirrorMode rasterMirrorMode = R::kMirrorNotSet;
  OdInt32 invertBinary = 2;
  // ---- what no reader took
  std::vector<OdDgProcessedXmlItem> topLevelItems;
  std::map<OdString, std::vector<OdDgProcessedXmlItem>, OdDgPrintStyleSectionNameLess> sectionItems;
  // The document must be built again before the element is written.
  bool modified = true;

  // ---- the setter rules; each sets `modified` when it changes a value
  void setText(OdString& field, const OdString& value);
  template <class T>
  void setValue(T& field, T value)
  {
    if (field == value)
      return;
    field = value;
    modified = true;
  }
  // A number that is not finite is refused: nothing changes.
  void setDouble(double& field, double value);
  // 0 to 7 are stored, every other number as -1.
  void setViewNumber(OdInt32 number);
  // SizeX (mode 2), SizeY (3), Scale (4): a new positive value, or any
  // value while another mode is in force, is stored and selects the mode.
  void setCadSize(double& field, double value, R::SizeMode mode);
  void setRescale(double first, double second);
  // RescaleXY (size mode 6) and the Cad origin (origin mode 2).
  template <class Mode>
  void setPointWithMode(OdGePoint2d& field, const OdGePoint2d& point, Mode& mode, Mode selected);
  void setCadRotation(double angle);
  // Modes above 4 are ignored.
  void setRasterSizeMode(R::SizeMode mode);
  void setRasterOrigin(const OdGePoint2d& point);
  // Also selects "ListedModels", on every call.
  void setModelNames(const OdArray<OdString>& names);
  void setAreaSettings(const OdDgPrintAreaSettings& settings);
  void setLevelOverrides(const OdArray<OdDgPrintStyleLevelOverride>& overrides);
  void setReferenceOverrides(const OdArray<OdDgPrintStyleReferenceOverride>& overrides);

  // ---- the document
  // Reads the settings from a document's root list (the X-attribute's tree)
  // and clears the modified flag. The items kept from an earlier document
  // go first: what is kept is what this one held.
  void readDocument(const OdDgProcessedXmlItemList& root);
  // The document's root "PrintStyle" as the settings give it; changes
  // nothing (the caller clears the flag once the document is stored).
  OdDgProcessedXmlItemList writeDocument() const;

  // Each section reader takes the children of a section item whose "Name"
  // the caller took out; what is left becomes the section's kept items.
  void readGlobalSection(OdDgProcessedXmlItemList& list);
  void readCadSection(OdDgProcessedXmlItemList& list);
  void readPdfSection(OdDgProcessedXmlItemList& list);
  void readRasterSection(OdDgProcessedXmlItemList& list);
  // Each section writer answers a list "Section" whose first item is its
  // "Name"; the document leaves a section out that holds nothing else.
  OdDgProcessedXmlItemList writeGlobalSection() const;
  OdDgProcessedXmlItemList writeCadSection() const;
  OdDgProcessedXmlItemList writePdfSection() const;
  OdDgProcessedXmlItemList writeRasterSection() const;

  // The print area: "AutoArea" or "FencePoints" of the Cad section.
  void readAreaSettings(OdDgProcessedXmlItemList& list);
  // An empty list without a name in area mode 0 (and for a fence without
  // points).
  OdDgProcessedXmlItemList writeAreaSettings() const;
  // The overrides; each empties its array first, whatever the list holds.
  void readLevelOverrides(OdDgProcessedXmlItemList& list);
  void readReferenceOverrides(OdDgProcessedXmlItemList& list);

private:
  // The leftovers of a section replace its kept items; none leaves them.
  void keepSectionItems(const OdString& section, const OdDgProcessedXmlItemList& left);
  // A new list "Section" with its "Name", and the kept items at its end.
  static OdDgProcessedXmlItemList startSection(const wchar_t* name);
  void endSection(OdDgProcessedXmlItemList& section) const;
  void writeSizeItems(OdDgProcessedXmlItemList& section) const;
};
