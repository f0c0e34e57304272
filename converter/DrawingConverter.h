#pragma once
// The converter object: one per run. The entry point builds it, copies the
// parameters into it through the setters below, asks it to read the input and
// to convert, and destroys it last. It also owns the log redirection of the
// standard output streams.
//
// DWG and DXF inputs are read into the drawing database (InputReading.cpp)
// and sent down a road by the output format (ConversionDispatch.cpp): the
// vector road creates the output device and walks layouts and views
// (VectorRoad.cpp, LayoutViews.cpp, ViewSetup.cpp). Raster images need no
// drawing: ReadInputFile writes their output itself (see RasterInput.h) and
// StartConversion then only reports success.

#include "BlockAttributes.h"
#include "OdDbDatabase.h"
#include "OdGeExtents3d.h"
#include "OdAnsiString.h"
#include "OdString.h"

#include <fstream>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

// Result codes of the driver.
enum ConverterResult
{
  kConverterOk = 0,
  kNotReady = -666,
  kNoDatabase = -667,
  kUnsupportedOutputFormat = -1000,
  kUnsupportedInputType = -1001,
  kSameInputAndOutputName = -100,
  kReadFailed = -1012,
  kSameFormats = -1002,
  kBeginOutputFailed = -670,
  kNoLayouts = -672,
  kEmptyDrawing = -1,
  kWalkFailed = -2002,
  kExpansionTooLarge = -2003,
  kOutputFailed = -2020,
};

class TRANS_BASE2;

// Process-wide switches of the driver, read while drawings are walked.
extern bool allLayersOn;   // option ALLLAYERS
extern bool networkMode;   // option NETWORK

class CDrawingConverter
{
public:
  CDrawingConverter();
  ~CDrawingConverter();
  CDrawingConverter(const CDrawingConverter&) = delete;
  CDrawingConverter& operator=(const CDrawingConverter&) = delete;

  // Set true by the entry point just before the input is read.
  bool readyToConvert = false;

  // Run.
  int OpenLogFile(const OdString& path);
  int ReadInputFile(const OdString& path);
  int StartConversion();
  int ReleaseDatabase();

  // Input reading: a DWG or DXF file into db (left alone when it already
  // holds a drawing); 0 or kReadFailed. The file is only ever read.
  int ReadDwgFile(const OdString& path, OdDbDatabasePtr& db);
  // What follows a DGN import: the drawing it made becomes the drawing of
  // the run, DGN sheets get their pen widths and border, and level numbers
  // in the layer lists become the layers the import made. 0, a border
  // result of DgnBorders.h, or -1 without a drawing.
  int AcceptDgnImport(OdDbDatabasePtr db);
  // Roads.
  int SaveDrawing(int asDxf, int version);
  // Renders the drawing with the bitmap device and writes the raster file
  // (RasterRender.h); the code is the converter's output format.
  int ConvertToRaster(int code);
  int SaveDrawingAsDxf(int version) { return SaveDrawing(1, version); }
  int SaveDrawingAsDwg(int version) { return SaveDrawing(0, version); }
  int ConvertToVector(int code);
  // The layout and view walk of the vector road.
  int Convert();
  int ConvertView(const OdString& name, int kind, bool firstOutput);
  int ConvertToVectorByView(const OdString& name);
  // View setup: true only for a layout name the drawing lacks.
  bool SetView();
  void ProcessPaperSpace(const OdString& layoutName);
  void ProcessModelSpace(const OdString& viewName);
  // The paper view fitted to what the layout's overall viewport shows.
  void FitPaperView(const OdDbObjectIdArray& viewports);
  // After the drawing of a view: gives the output device the view's frame,
  // the drawing-unit box of what the device collected; false, and no frame,
  // when the view cannot say where its points lie in the drawing.
  bool FrameDrawnView(OdGeExtents3d& frame);
  // Geographic reference from the marker blocks "GPS_MARKERS" in model space:
  // their attributes "latitude,longitude" against their insertion points.
  void ProcessGpsMarkers();
  double CalculateViewSize(double width, double height);
  static int RecalculateExtents(OdGeExtents3d& extents, const OdGeExtents3d& drawn, const OdGeExtents3d& frame);
  bool IsModelSpaceEmpty() const;
  bool IsPaperSpaceEmpty() const;
  bool IsLayoutEmpty(const OdString& name) const;
  // Gives an empty paper layout one viewport onto model space, filling its
  // paper and zoomed to model space's extents. False when it cannot.
  bool CreateModelSpaceViewport(const OdDbObjectId& layoutId, const OdDbObjectId& layoutBlockId);

  // Layer lists and switching.
  // The layer list goes to the name given for it, or to the output name with
  // ".csv" for ".svg".
  std::string LayerListFileName(const OdString& output) const;
  void WriteLayerListFile(OdDbDatabase* pDb, const std::string& file);
  int SetLayersOff(const std::vector<OdString>& names) { return switchLayers(names, false); }
  int SetLayersOn(const std::vector<OdString>& names) { return switchLayers(names, true); }
  int SetAllLayersOff() { return switchAllLayers(false); }
  int SetAllLayersOn() { return switchAllLayers(true); }
  int IsLayerKnown(const OdString& name) const;
  // The layer switches of the layer lists on the drawing (every vector road).
  void ApplyLayerLists(OdDbDatabase* pDb);

  // What the input reader learnt of the drawing.
  int GetInputFormat() const { return m_inputFormat; }
  void SetInputFormat(int code) { m_inputFormat = code; }
  const OdString& GetOutputBaseName() const { return m_outputBaseName; }
  const std::vector<std::pair<OdString, bool>>& GetLayerStates() const { return m_layerStates; }
  const std::vector<OdString>& GetViewNames() const { return m_viewNames; }
  const std::vector<OdString>& GetLayoutNames() const { return m_layoutNames; }
  TRANS_BASE2* GetOutputDevice() const { return m_device.get(); }
  double GetViewWidth() const { return m_viewWidth; }
  double GetViewHeight() const { return m_viewHeight; }
  bool IsViewPrepared() const { return m_viewPrepared; }
  bool IsConvertedByRead() const { return m_convertedByRead; }
  bool IsLogRedirected() const { return m_savedNarrowBuffer != nullptr; }

  // Files and folders.
  int SetOutputFile(const OdString& name);
  int SetOutputFile(const std::string& name) { return SetOutputFile(OdString(name, CP_UTF_8)); }
  int SetCTBFileName(const OdString& name);
  int SetCSVFileName(const OdString& name);
  int SetCSVFileName(const std::string& name) { return SetCSVFileName(OdString(name, CP_UTF_8)); }
  int SetXrefPath(const OdString& path);   // -1 and nothing stored for an empty path
  int SetFontPath(const OdString& path);   // -1 and nothing stored for an empty path
  int SetCompare(const OdString& name) { m_compare = name; return 0; }
  // The drawing an input is compared with (DrawingCompare.h).
  OdString GetCompareFile() const { return m_compare; }
  void SetCompareFile(const OdString& name) { m_compare = name; }
  bool HasCompareFile() const { return !m_compare.isEmpty(); }
  int SetTreatAs(int code) { m_treatAs = code; return 0; }

  // Output.
  int SetOutputFormat(int code) { m_outputFormat = code; return 0; }
  int SetOrientation(int n) { m_orientation = n; return 0; }
  int SetWidth(OdInt64 n) { m_width = m_requestedWidth = n; return 0; }
  int SetHeight(OdInt64 n) { m_height = m_requestedHeight = n; return 0; }
  int SetMinLineWidth(double x) { m_minLineWidth = x; return 0; }
  int SetLineWidthScale(double x) { m_lineWidthScale = x; return 0; }
  int SetLineTypeScale(double x) { m_lineTypeScale = x; return 0; }
  int SetThumbnailThreshold(double x) { m_thumbnailThreshold = x; return 0; }
  int SetDrawingSize(int n) { m_drawingSize = n; return 0; }
  int SetDrawingSizeMode(int n) { m_drawingSizeMode = n; return 0; }
  int SetBackground(int colour) { m_background = colour; return 0; }
  int SetMonochrome(bool on) { m_monochrome = on; return 0; }
  int SetGreyscale(bool on) { m_greyscale = on; return 0; }
  int SetMargin(int n) { m_margin = n; return 0; }
  int SetVersion(int n) { m_version = n; return 0; }
  int SetPrecision(int n) { m_precision = n; return 0; }
  int SetPageNumber(int n) { m_pageNumber = n; return 0; }
  int SetPdkMode(int n) { m_pdkMode = n; return 0; }
  int SetPTC(int n) { m_ptc = n; return 0; }
  int SetDpi(int n);
  int SetDPI(int n) { return SetDpi(n); }
  int SetInputUnits(int code);
  int SetUnits(int code) { return SetInputUnits(code); }
  int SetBrightness(double x) { m_brightness = x; return 0; }
  int SetTolerance(double x) { m_tolerance = x; m_toleranceSet = true; return 0; }
  int SetMinFontSize(double x) { m_minFontSize = x; return 0; }

  // Drawing selection.
  int SetLayoutName(const OdString& name) { m_layoutName = name; return 0; }
  int SetViewName(const OdString& name) { m_viewName = name; return 0; }
  int SetViewMode(int code) { m_viewMode = code; return 0; }
  int SetSpaceMode(int code) { return SetViewMode(code); }
  int SetLastSavedViewMode() { return SetViewMode(0); }
  int SetModelSpaceMode() { return SetViewMode(1); }
  int SetPaperSpaceMode() { return SetViewMode(2); }

  // Switches with a value.
  int SetAutoTrim(bool on) { m_autoTrim = on; return 0; }
  int SetTextScale(bool on) { m_textScale = on; return 0; }
  int SetHandleBased(bool on) { m_handleBased = on; return 0; }
  int SetListArea(bool on) { m_listArea = on; return 0; }
  int SetBreakByLayer(bool on) { m_breakByLayer = on; return 0; }
  int SetAllAttributes(bool on) { m_allAttributes = on; return 0; }
  // Empty paper layouts get a viewport onto model space (NUI / NOUNINIT clear it).
  int SetNUI(bool on) { m_initialiseEmptyLayouts = on; return 0; }
  int SetSaveDwg(bool on) { m_saveDwg = on; return 0; }
  int SetUnified(bool on) { m_unified = on; return 0; }
  int SetWMSet(bool on) { m_wmSet = on; return 0; }

  // Flags that are only switched on.
  int SetCSV() { m_csv = true; return 0; }
  int SetExtents() { m_extents = true; return 0; }
  int SetListViews() { m_listViews = true; return 0; }
  int SetPostfix() { m_postfix = true; return 0; }
  int SetRepository() { m_repository = true; return 0; }
  int SetJSUnicode() { m_jsUnicode = true; return 0; }
  int SetHandleLayersAll() { m_handleLayersAll = true; return 0; }
  int SetToolTips() { m_toolTips = true; return 0; }
  int SetStrokeText() { m_strokeText = true; return 0; }
  int SetSLMode() { m_slMode = true; return 0; }
  int SetNoBlocks() { m_blocks = false; return 0; }
  int SetAllLayers();
  int SetNetwork();

  // Layers, blocks and attributes.
  int AddLayersOff(const OdString& text) { return addToLayerList(m_layersOffText, m_layersOff, text); }
  int AddLayersOn(const OdString& text) { return addToLayerList(m_layersOnText, m_layersOn, text); }
  int AddPartOff(const OdString& text) { return addToLayerList(m_partOffText, m_partOff, text); }
  int AddPartOn(const OdString& text) { return addToLayerList(m_partOnText, m_partOn, text); }
  int AddIgnoreBlocks(const OdString& text) { appendToList(m_ignoreBlocks, text); return 0; }
  int AddSolidHatch(const OdString& text);
  int SetRLayers(const OdString& text) { appendToList(m_rLayers, text); return 0; }
  int SetTLayers(const OdString& text) { appendToList(m_tLayers, text); return 0; }
  int SetHandleLayers(const OdString& text) { m_handleLayers = text; return 0; }
  int SetBlockName(const OdString& name) { m_blockName = name; return 0; }
  int SetAttributeName(const OdString& name) { m_attributeName = name; return 0; }
  int SetBlankAttributes(const OdString& text) { m_blankAttributes = text; return 0; }
  int SetRegex(const std::string& text) { m_regex = text; return 0; }
  int SetBlockReplacements(const CBlockAttributes& store) { m_blockReplacements = store; return 0; }
  int SetJSON(const std::string& text) { m_json = text; return 0; }

  // Fonts.
  int SetDefaultFont(const OdString& name) { m_defaultFont = OdAnsiString(name); return 0; }
  int SetDefaultItalicFont(const OdString& name) { m_defaultItalicFont = OdAnsiString(name); return 0; }

  // Watermark.
  int SetWMContents(const OdString& text) { m_wmContents = text; return 0; }
  int SetWMHeight(double x) { m_wmHeight = x; return 0; }
  int SetWMX(const std::string& text) { m_wmX = text; return 0; }
  int SetWMY(const std::string& text) { m_wmY = text; return 0; }
  int SetWMAngle(double x) { m_wmAngle = x; return 0; }
  int SetWMTextStyle(const std::string& text) { m_wmTextStyle = text; return 0; }
  int SetWMAnchor(const std::string& text) { m_wmAnchor = text; return 0; }
  int SetWMLayout(const std::string& text) { m_wmLayout = text; return 0; }
  int SetWMColor(int n) { m_wmColor = n; return 0; }
  int SetWMRGB(const std::string& text) { m_wmRGB = text; return 0; }

  // Getters.
  const OdString& GetOutputFile() const { return m_outputFile; }
  const OdString& GetInputFile() const { return m_inputFile; }
  const OdString& GetCTBFileName() const { return m_ctbFileName; }
  const OdString& GetCSVFileName() const { return m_csvFileName; }
  const OdString& GetXrefPath() const { return m_xrefPath; }
  const OdString& GetFontPath() const { return m_fontPath; }
  const OdString& GetCompare() const { return m_compare; }
  int GetTreatAs() const { return m_treatAs; }
  int GetOutputFormat() const { return m_outputFormat; }
  int GetOrientation() const { return m_orientation; }
  OdInt64 GetWidth() const { return m_width; }
  OdInt64 GetHeight() const { return m_height; }
  OdInt64 GetRequestedWidth() const { return m_requestedWidth; }
  OdInt64 GetRequestedHeight() const { return m_requestedHeight; }
  double GetMinLineWidth() const { return m_minLineWidth; }
  double GetLineWidthScale() const { return m_lineWidthScale; }
  double GetLineTypeScale() const { return m_lineTypeScale; }
  double GetThumbnailThreshold() const { return m_thumbnailThreshold; }
  double GetLayerStrokeFactor() const { return m_layerStrokeFactor; }
  int GetDrawingSize() const { return m_drawingSize; }
  int GetDrawingSizeMode() const { return m_drawingSizeMode; }
  int GetBackground() const { return m_background; }
  bool IsMonochrome() const { return m_monochrome; }
  bool IsGreyscale() const { return m_greyscale; }
  int GetMargin() const { return m_margin; }
  int GetVersion() const { return m_version; }
  int GetPrecision() const { return m_precision; }
  int GetPageNumber() const { return m_pageNumber; }
  int GetPdkMode() const { return m_pdkMode; }
  int GetPTC() const { return m_ptc; }
  int GetDpi() const { return m_dpi; }
  int GetInputUnits() const { return m_inputUnits; }
  double GetInputUnitsFactor() const { return m_inputUnitsFactor; }
  double GetBrightness() const { return m_brightness; }
  bool IsToleranceSet() const { return m_toleranceSet; }
  double GetTolerance() const { return m_tolerance; }
  double GetMinFontSize() const { return m_minFontSize; }
  const OdString& GetLayoutName() const { return m_layoutName; }
  const OdString& GetViewName() const { return m_viewName; }
  int GetViewMode() const { return m_viewMode; }
  bool GetAutoTrim() const { return m_autoTrim; }
  bool GetTextScale() const { return m_textScale; }
  bool GetHandleBased() const { return m_handleBased; }
  bool GetListArea() const { return m_listArea; }
  bool GetBreakByLayer() const { return m_breakByLayer; }
  bool GetAllAttributes() const { return m_allAttributes; }
  bool GetNUI() const { return m_initialiseEmptyLayouts; }
  bool GetSaveDwg() const { return m_saveDwg; }
  bool GetUnified() const { return m_unified; }
  bool GetWMSet() const { return m_wmSet; }
  bool IsCSV() const { return m_csv; }
  bool IsExtents() const { return m_extents; }
  bool IsListViews() const { return m_listViews; }
  bool IsPostfix() const { return m_postfix; }
  bool IsRepository() const { return m_repository; }
  bool IsJSUnicode() const { return m_jsUnicode; }
  bool IsHandleLayersAll() const { return m_handleLayersAll; }
  bool IsToolTips() const { return m_toolTips; }
  bool IsStrokeText() const { return m_strokeText; }
  bool IsSLMode() const { return m_slMode; }
  bool GetBlocks() const { return m_blocks; }
  const std::vector<std::string>& GetLayersOff() const { return m_layersOff; }
  const std::vector<std::string>& GetLayersOn() const { return m_layersOn; }
  const std::vector<std::string>& GetPartOff() const { return m_partOff; }
  const std::vector<std::string>& GetPartOn() const { return m_partOn; }
  const OdString& GetLayersOffText() const { return m_layersOffText; }
  const OdString& GetIgnoreBlocks() const { return m_ignoreBlocks; }
  const OdString& GetSolidHatchText() const { return m_solidHatchText; }
  const std::vector<OdString>& GetSolidHatchNames() const { return m_solidHatchNames; }
  const OdString& GetRLayers() const { return m_rLayers; }
  const OdString& GetTLayers() const { return m_tLayers; }
  const OdString& GetHandleLayers() const { return m_handleLayers; }
  const OdString& GetBlockName() const { return m_blockName; }
  const OdString& GetAttributeName() const { return m_attributeName; }
  const OdString& GetBlankAttributes() const { return m_blankAttributes; }
  const std::string& GetRegex() const { return m_regex; }
  const CBlockAttributes& GetBlockReplacements() const { return m_blockReplacements; }
  const std::string& GetJSON() const { return m_json; }
  const OdAnsiString& GetDefaultFont() const { return m_defaultFont; }
  const OdAnsiString& GetDefaultItalicFont() const { return m_defaultItalicFont; }
  const OdString& GetWMContents() const { return m_wmContents; }
  double GetWMHeight() const { return m_wmHeight; }
  const std::string& GetWMX() const { return m_wmX; }
  const std::string& GetWMY() const { return m_wmY; }
  double GetWMAngle() const { return m_wmAngle; }
  const std::string& GetWMTextStyle() const { return m_wmTextStyle; }
  const std::string& GetWMAnchor() const { return m_wmAnchor; }
  const std::string& GetWMLayout() const { return m_wmLayout; }
  int GetWMColor() const { return m_wmColor; }
  const std::string& GetWMRGB() const { return m_wmRGB; }

private:
  int switchLayers(const std::vector<OdString>& names, bool on);
  int switchAllLayers(bool on);
  int readDrawingInput(const OdString& path);
  int readDgnInput(const OdString& path);
  int afterRead(const OdString& path);
  // The road of an output format code.
  int dispatch(int code);
  // kExpansionTooLarge, with its message, when the blocks of the drawing
  // expanded beyond the budget of the block walk while the road drew or
  // measured it (what it made is only part of the drawing); else result.
  int refuseCutExpansion(int result) const;
  // An empty paper layout met by the walk: true when it was given a viewport
  // onto model space and is to be converted, false when it is skipped.
  bool prepareEmptyLayout(const OdString& name, const OdDbObjectId& layoutId);
  // Takes the viewport of prepareEmptyLayout out again once its layout is
  // drawn, and makes the layout current before it current again: the next
  // view, and any copy saved later, see the drawing as read.
  void removeTemporaryViewport();
  // A box of the SDK device's coordinates in the units of what the view
  // being drawn shows; false for a view that is not a plan of its drawing.
  bool drawingBoxOfView(const OdGeExtents3d& deviceBox, OdGeExtents3d& box) const;
  static void appendToList(OdString& joined, const OdString& text);
  static int addToLayerList(OdString& joined, std::vector<std::string>& list, const OdString& text);
  void restoreStandardOutput();

  // Files.
  OdString m_inputFile;
  OdString m_outputFile;
  OdString m_ctbFileName;
  OdString m_csvFileName;
  OdString m_xrefPath;
  OdString m_fontPath;
  OdString m_compare;
  int m_treatAs = 0;

  // Output.
  int m_outputFormat = 1016;
  int m_orientation = 0;
  OdInt64 m_width = 0;
  OdInt64 m_height = 0;
  OdInt64 m_requestedWidth = 0;
  OdInt64 m_requestedHeight = 0;
  double m_minLineWidth = 0.3;
  double m_lineWidthScale = 1.0;
  double m_lineTypeScale = 0.0;
  double m_thumbnailThreshold = 0.02;
  // No option sets it: the parameters' own value.
  double m_layerStrokeFactor = 0.02;
  int m_drawingSize = 0;
  int m_drawingSizeMode = 0;
  int m_background = 255;
  bool m_monochrome = false;
  bool m_greyscale = false;
  int m_margin = 18;
  int m_version = 0;
  int m_precision = 0;
  int m_pageNumber = -1;
  int m_pdkMode = 0;
  int m_ptc = 0;
  int m_dpi = 0;
  int m_inputUnits = 0;
  double m_inputUnitsFactor = 1.0;
  double m_brightness = 0.0;
  bool m_toleranceSet = false;
  double m_tolerance = 0.1;
  double m_minFontSize = 0.0;

  // Drawing selection.
  OdString m_layoutName;
  OdString m_viewName;
  int m_viewMode = 0;

  // Switches.
  bool m_autoTrim = false;
  bool m_textScale = true;
  bool m_handleBased = false;
  bool m_listArea = false;
  bool m_breakByLayer = false;
  bool m_allAttributes = false;
  bool m_saveDwg = false;
  bool m_unified = false;
  bool m_wmSet = false;
  bool m_csv = false;
  bool m_extents = false;
  bool m_listViews = false;
  bool m_postfix = false;
  bool m_repository = false;
  bool m_jsUnicode = false;
  bool m_handleLayersAll = false;
  bool m_toolTips = false;
  bool m_strokeText = false;
  bool m_slMode = false;
  bool m_blocks = true;

  // Layers, blocks and attributes.
  OdString m_layersOffText, m_layersOnText, m_partOffText, m_partOnText;
  std::vector<std::string> m_layersOff, m_layersOn, m_partOff, m_partOn;
  OdString m_ignoreBlocks;
  OdString m_solidHatchText;
  std::vector<OdString> m_solidHatchNames;
  OdString m_rLayers;
  OdString m_tLayers;
  OdString m_handleLayers;
  OdString m_blockName;
  OdString m_attributeName;
  OdString m_blankAttributes;
  std::string m_regex;
  CBlockAttributes m_blockReplacements;
  std::string m_json;

  // Fonts.
  OdAnsiString m_defaultFont;
  OdAnsiString m_defaultItalicFont;

  // Watermark.
  OdString m_wmContents;
  double m_wmHeight = 0.0;
  std::string m_wmX, m_wmY;
  double m_wmAngle = 0.0;
  std::string m_wmTextStyle, m_wmAnchor, m_wmLayout;
  int m_wmColor = 0;
  std::string m_wmRGB;

  // Set when the read itself did the whole job: a raster input written, a PDF
  // copied to a PDF output, the DWG copy of a PDF under the EFR switch.
  bool m_convertedByRead = false;

  // The drawing as read.
  int m_inputFormat = 0;
  OdString m_outputBaseName;
  std::vector<std::pair<OdString, bool>> m_layerStates;
  std::vector<OdString> m_viewNames;
  std::vector<OdString> m_layoutNames;
  bool m_initialiseEmptyLayouts = true;
  int m_pageCount = 0;

  // The vector road.
  std::unique_ptr<TRANS_BASE2> m_device;
  OdDbObjectId m_temporaryViewport;
  OdString m_layoutBeforeViewport;
  double m_viewWidth = 0.0;
  double m_viewHeight = 0.0;
  bool m_viewPrepared = false;
  int m_rasterSizeLimit = 30000;
  int m_paletteSize = 0;

  // Log redirection.
  OdString m_logFile;
  std::unique_ptr<std::ofstream> m_narrowLog;
  std::unique_ptr<std::wofstream> m_wideLog;
  std::streambuf* m_savedNarrowBuffer = nullptr;
  std::wstreambuf* m_savedWideBuffer = nullptr;
};
