#pragma once
// TRANS_BASE2: the base of every output device (DRAWSVG, DRAWSIMPLESVG, DRAWPDF,
// DRAWEXTENTS). The vectorization bridge calls its primitives; the base sorts
// them into drawing records per view, layer and colour, fits the finished view
// into the canvas and hands it to the device's OutputDrawing hook. The devices
// only turn records into their format.
//
// Topics: construction, hooks, per-view state and queries (TransBaseState.cpp),
// settings and palettes (TransBaseSettings.cpp), colours and layer buckets
// (TransBaseColors.cpp), geometry (TransBaseGeometry.cpp), text and images
// (TransBaseText.cpp), pages (TransBasePages.cpp), views, fitting and coordinate
// text (TransBaseViews.cpp), file names and compression (TransBaseFiles.cpp),
// rooms (TransBaseRooms.cpp), the per-entity CSV (TransBaseCsv.cpp) and the
// font map (FontMap.cpp).

#include <cmath>
#include <cstdint>
#include <fstream>
#include <list>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "DrawRecords.h"
#include "DriverState.h"
#include "OdGeTol.h"
#include "OdAnsiString.h"
#include "OdString.h"
#include "SFILE.h"

// One font substitution of the font map.
struct FontMapEntry
{
  OdString target;
  double widthFactor = 1.0;
  double heightFactor = 1.0;
};

// One entry of the page list.
struct PageEntry
{
  OdString name;
  OdString file;
};

// Geographic placement of the view being converted.
struct GeoLocation
{
  double north = 0.0, east = 0.0, south = 0.0, west = 0.0;
  double longitudeScale = 0.0, latitudeScale = 0.0;
  double minX = 0.0, minY = 0.0, minZ = 0.0;
  double maxX = 0.0, maxY = 0.0, maxZ = 0.0;
};

class TRANS_BASE2 : public SFILE
{
public:
  TRANS_BASE2();
  virtual ~TRANS_BASE2();
  TRANS_BASE2(const TRANS_BASE2&) = delete;
  TRANS_BASE2& operator=(const TRANS_BASE2&) = delete;

  // ---- Hooks, in slot order ----------------------------------------------
  // Once before the first view; non-zero stops the conversion (-670).
  virtual int BeginOutput();
  // Once after the last view; the base returns 1.
  virtual int EndOutput();
  // Writes the fitted view; 0 on success. The base returns 1.
  virtual int OutputDrawing(bool firstConversion);
  // False: DrawEllipse turns ellipses into polylines.
  virtual bool SupportsEllipses() const;
  // Turns the output name into the device's file name; the base leaves it.
  virtual int GetDefaultExtension(OdString& name);
  // After the last view of a unified drawing.
  virtual void FinishHeader();
  virtual int SetHyperlink(const OdString& url, const OdString& name, int kind);
  virtual int ClearHyperlink();
  virtual double LineWidthFromLineweight(int viewport, bool weighted, double lineweight);
  // True lets SelectRGBColor append colours to the table.
  virtual bool MayAddColors() const;
  // 1007 PDF, 1016 SVG, 1018 simplified SVG, 1019 extents; 0 for the base.
  virtual int GetFormatCode() const;
  // The name under which a file of the given output name lands on disk; the
  // base writes names as given.
  virtual OdString FileNameOnDisk(const OdString& name) const;

  // ---- Per-view state (TransBaseState.cpp) --------------------------------
  void ResetViewState();
  int SetOutputBaseName(OdString& name);
  // Position of the dot that starts the extension of the file name, or -1.
  static int ExtensionDot(const OdString& name);

  void SetEntityHandle(const std::string& handle);
  // The handle of the object the next records stand for, as its number.
  void SetEntityHandle(std::uint64_t handle);
  void SetBlockHandle(const std::string& handle);
  void SetEntityClass(const std::string& className);
  std::string GetEntityHandle() const { return entityHandle; }
  std::string GetBlockHandle() const { return blockHandle; }
  std::string GetEntityClass() const { return entityClass; }
  void SetAttributeTag(const OdString& tag, bool hidden);
  void ClearAttributeTag();
  OdString GetAttributeTag() const { return attributeTag; }
  bool GetTagHidden() const { return tagHidden; }
  // The layer of the records that follow; returns 0.
  int SetLayerName(const OdString& name);
  OdString GetLayerName() const { return layerName; }
  // The handle of the entity that made the current layer current; returns 0.
  int SetCurrentLayerObject(std::uint64_t handle);
  std::uint64_t GetCurrentLayerObject() const { return currentLayerObject; }
  void SetLayerHandle(std::uint64_t handle);
  // The hatch nesting counter: raised per pattern hatch the vectorizer
  // draws as lines, lowered when it is done (never below 0).
  void RaiseSkippedHatches();
  void LowerSkippedHatches();
  std::int16_t GetSavedColor() const { return savedColor; }

  int AddViewport(int number, double scale, double x1, double y1, double x2, double y2);
  int GetViewport(int number, double& scale, DrawPoint& minimum, DrawPoint& maximum) const;
  int SelectViewport(int number);
  int GetCurrentViewport() const { return currentViewport; }

  // Every point of every primitive passes here: once both boxes hold points
  // it is settled inline, the rest (a box restarting or empty) out of line.
  void UpdateExtents(bool counted, double x, double y)
  {
    if (counted && !viewExtentsRestart && !allExtentsRestart && viewExtents.count >= 2 && allExtents.count >= 2)
    {
      const double tolerance = OdGeGlobals::tolerance.equalPoint();
      GrowExtents(viewExtents, x, y, tolerance);
      GrowExtents(allExtents, x, y, tolerance);
      return;
    }
    UpdateExtentsSlow(counted, x, y);
  }
  void SetExtentsFromView(const DrawView& view);
  void GetViewExtents(double& minX, double& minY, double& maxX, double& maxY) const;
  double ViewExtentsWidth() const;
  double ViewExtentsHeight() const;
  bool IsViewEmpty(const DrawView& view) const;
  void SetOutputSize(double width, double height);
  bool GetOutputSize(std::int64_t& width, std::int64_t& height) const;

  // The layer is one of the room layers (ignoring case).
  bool IsRoomLayer(const OdString& name) const;
  bool IsLayerVisible(const OdString& name);
  bool IsLayerPlottable() const { return lastLayerPlottable; }
  bool IsTextLayer(const OdString& name) const;
  void SetHandleLayers(const OdString& listText);
  void SetAllHandleLayers() { allHandleLayers = true; }
  bool HasAllHandleLayers() const { return allHandleLayers; }
  bool IsHandleLayer(const OdString& name) const;
  bool IsDotLineType(const OdString& name) const;
  bool FindFontMapping(const OdString& name, OdString& target, double& first, double& second) const;
  void SetHatchArea(const std::string& handle, double area);
  bool GetHatchArea(const std::string& handle, double& area) const;

  // Files the run created and may delete (see the destructor): the device or the
  // bridge marks what it wrote; a writer asks for deletion of a file it used.
  void MarkCreatedFile(const std::string& path);
  void AddTemporaryFile(const std::string& path);

  // ---- Settings, unit names and palettes (TransBaseSettings.cpp) ----------
  void SetUnifiedOutput(bool on) { unifiedOutput = on; }
  bool IsUnifiedOutput() const { return unifiedOutput; }
  void SetMeasurement(int value) { measurement = value; }
  std::string MeasurementName() const;
  void SetUnitFormat(int value) { unitFormat = value; }
  std::string UnitFormatName() const;
  void SetUnitPrecision(int value) { unitPrecision = value; }
  int GetUnitPrecision() const { return unitPrecision; }
  void SetInsertionUnits(int value) { insertionUnits = value; }
  std::string InsertionUnitsName() const;
  // widths: the 16-position width table of the selected pen table.
  void LoadPenWidths(const double widths[16]);
  void SetPenTable(int number) { penTable = number; }
  int GetPenTable() const { return penTable; }
  void SetFontFolder(const OdString& folder) { fontFolder = folder; }
  bool GetFontFolder(OdString& folder) const;
  void SetDefaultFont(const OdAnsiString& name) { defaultFont = name; }
  OdAnsiString GetDefaultFont() const { return defaultFont; }
  void SetItalicFont(const OdAnsiString& name) { defaultItalicFont = name; }
  OdAnsiString GetItalicFont() const { return defaultItalicFont; }
  void SetMargin(int value) { margin = value; }
  void SetDoTooltips();
  bool GetDoTooltips() const { return tooltips; }
  // Non-zero: the SVG writers draw each point as a circle of the style's
  // point radius instead of a short stroke.
  void SetPointOutput(int mode) { writePoints = mode; }
  int GetPointOutput() const { return writePoints; }
  // Every text reaches the device as the lines of its glyphs, not as text.
  void SetStrokeText() { strokeAllText = true; }
  bool GetStrokeText() const { return strokeAllText; }
  // Repository runs keep their images in the repository's own folders: the
  // path a drawing stores for an image is not taken as it stands.
  void SetRepository() { repository = true; }
  bool GetRepository() const { return repository; }
  void SetLayerFiles(bool on) { layerFiles = on; }
  // Settings of the run the device is handed and keeps for its writers; none
  // of the writers here changes its output by them.
  void SetNamePattern(const std::string& pattern) { namePattern = pattern; }
  const std::string& GetNamePattern() const { return namePattern; }
  void SetTolerance(double value) { tolerance = value; }
  double GetTolerance() const { return tolerance; }
  void SetHandleBased() { handleBased = true; }
  bool GetHandleBased() const { return handleBased; }
  void SetJsonParameters(const std::string& text) { jsonParameters = text; }
  const std::string& GetJsonParameters() const { return jsonParameters; }
  void SetConvertImages() { convertImages = true; }
  bool GetConvertImages() const { return convertImages; }
  void SetUniqueIds() { uniqueIds = true; }
  bool GetUniqueIds() const { return uniqueIds; }
  void SetDetectRooms(bool on) { detectRooms = on; }
  bool GetDetectRooms() const { return detectRooms; }
  void SetExportAreas(bool on) { exportAreas = on; }
  bool GetExportAreas() const { return exportAreas; }
  void SetMinTextHeight(double height) { minTextHeight = height; }
  double GetMinTextHeight() const { return minTextHeight; }
  void SetBackgroundColor(int color) { backgroundColor = color; }
  int GetBackgroundColor() const { return backgroundColor; }
  void SetPaletteMode(int mode);
  // Each entry holds red, green, blue.
  void LoadPalette(const int (*rgb)[3], int count);
  // Red in the lowest byte, green in the next, blue in the third.
  void LoadPackedPalette(const std::vector<std::uint32_t>& packed);
  void SetDarkBackground(bool dark);
  bool IsDarkBackground() const { return darkBackground; }
  void AddOffLayer(const std::string& name);
  void AddFrozenLayer(const std::string& name);
  void SetUnitsText(const std::string& text) { unitsText = text; }

  // ---- Colours and layer buckets (TransBaseColors.cpp) --------------------
  int SetColorTableEntry(int index, int red, int green, int blue);
  int SetColor(int color);
  // The colour index the next primitive is drawn in.
  int GetColor() const { return currentColor; }
  int SetRGBColor(int red, int green, int blue);
  int SelectRGBColor(std::int16_t red, std::int16_t green, std::int16_t blue);
  // SelectRGBColor finds exact colours through an index kept beside
  // colorTable. Appending to colorTable needs nothing more; code that
  // overwrites, swaps, removes or clears entries other than through
  // SetColorTableEntry must call this afterwards.
  void InvalidateColorIndex();
  int SyncColor();
  std::string ColorName(int index, bool namedGreys) const;
  std::string ColorHex(int index) const;
  void SetColorMode(int mode);
  bool IsMonochrome() const { return monochrome; }
  bool IsGrayscale() const { return grayscale; }
  static double Luminance(double red, double green, double blue);
  int SetAttributes();
  int SetAttributes(int, int) { return SetAttributes(); }
  int LineWidthIndex(double width) const;
  void SetMinLineWidth(double width) { minLineWidth = width; }
  double GetMinLineWidth() const { return minLineWidth; }
  void SetLineWidthScale(double scale);
  double GetLineWidthScale() const { return lineWidthScale; }

  // ---- Geometry primitives (TransBaseGeometry.cpp) ------------------------
  // Inline: asked several times for every primitive.
  bool IsDifferent(double a, double b) const { return std::fabs(a - b) >= minSegment; }
  bool IsSignificant(double x) const { return x >= minSegment; }
  // Sorts the next primitive into its layer-and-colour bucket. A primitive of
  // the layer and colour of the one before (nearly all of them) is settled
  // inline; SetAttributes decides the rest.
  int SetPathAttributes(bool filled)
  {
    PlaceQueuedLines();
    if (pathColor == selectedColor && (currentPath != nullptr || inNode) && !layerName.isEmpty() &&
        (layerName.c_str() == lastLayerName.c_str() || layerName == lastLayerName))
    {
      currentColor = selectedColor;
      return 0;
    }
    return SetPathAttributesSlow(filled);
  }
  int DrawLine(const DrawPoint& start, const DrawPoint& end, const OdString& lineType, double lineTypeScale,
               bool continuous, int weighted, double lineweight);
  // Puts the lines DrawLine queued into their buckets. Every operation that
  // reads or changes the buckets, the current bucket or the records calls it
  // first, so that nothing sees the queue: code outside the device base that
  // reads those members directly calls it too.
  void PlaceQueuedLines()
  {
    if (queuedLineCount != 0)
      PlaceQueuedLinesNow();
  }
  // Lines queued and not yet in their buckets.
  int QueuedLineCount() const { return queuedLineCount; }
  int DrawArc(const DrawPoint& centre, double radius, double startAngle, double endAngle, const OdString& lineType,
              double lineTypeScale, bool continuous, int weighted, double lineweight);
  int DrawCircle(bool filled, const OdString& lineType, bool continuous, int weighted, const DrawPoint& centre,
                 double radius, double lineTypeScale, double lineweight);
  int DrawEllipse(const OdString& lineType, bool continuous, int weighted, const DrawPoint& centre,
                  double majorRadius, double minorRadius, double startParameter, double endParameter,
                  double rotation, double lineTypeScale, double lineweight);
  int DrawPolyline(const std::vector<DrawPoint>& points, bool filled, int hatchLoop, const OdString& lineType,
                   bool continuous, double lineTypeScale, double lineweight, int weighted);
  int AddPoint(double x, double y);
  int BeginGroup(const OdString& blockName);
  int EndGroup(const OdString& blockName);

  // ---- Text and images (TransBaseText.cpp) --------------------------------
  DrawFont* SetFont(std::string& name, const std::string& style, double size);
  int AddText(const TextDescription& text);
  int AddRoomLabel(const DrawRoomLabel& label);
  void LoadTextStyles(const DeviceDatabase& database);
  bool LookupTextStyleFont(const OdString& styleName, OdString& fontFile) const;
  int AddImage(const std::string& file, std::uint64_t widthPx, std::uint64_t heightPx,
               const std::vector<DrawPoint>& clip, std::uint8_t flag, double x1, double y1, double x2, double y2,
               double rotation);

  // ---- Pages and page settings (TransBasePages.cpp) -----------------------
  int AddPage(const OdString& name, const OdString& path);
  int PageCount() const { return static_cast<int>(pages.size()); }
  OdString GetPageName(int index) const;
  OdString GetPageFile(int index) const;
  int FindPageByName(const OdString& name) const;
  int FindPageByFile(OdString& path) const;
  void SetCurrentPage(int page) { currentPage = page; }
  int GetCurrentPage() const { return currentPage; }
  void SetGeoLocation(double north, double east, double south, double west, double longitudeScale,
                      double latitudeScale, double minX, double minY, double minZ, double maxX, double maxY,
                      double maxZ);
  bool HasGeoLocation() const { return geoLocationSet; }
  void WritePageSize(double a, double b, double scale, double minX, double minY, double maxX, double maxY);
  void SetOutputWidth(std::int64_t width);
  void SetOutputHeight(std::int64_t height);
  std::int64_t GetOutputWidth() const { return outputWidth; }
  std::int64_t GetOutputHeight() const { return outputHeight; }
  void SetPaperOrientation(int orientation) { paperOrientation = orientation; }
  int GetPaperOrientation() const { return paperOrientation; }
  void SetPaperSizeCode(int code) { paperSizeCode = code; }
  int GetPaperSizeCode() const { return paperSizeCode; }
  // The size standard the sheet is named in: 0 ANSI, 1 DIN, 2 points.
  void SetPaperMode(int mode) { paperMode = mode; }
  int GetPaperMode() const { return paperMode; }
  // Fits an output size to the chosen sheet (TransBasePaper.cpp): a PDF page,
  // and any output under the points standard, becomes the sheet in points;
  // another canvas keeps its longer side at the sheet's proportion. Without a
  // sheet the size stays as given.
  void FixPaperSize(double& width, double& height) const;
  // The drawing-unit box of what the view shows, as the walk measured it.
  void SetDrawingExtents(double minX, double minY, double maxX, double maxY);
  bool GetDrawingExtents(double& minX, double& minY, double& maxX, double& maxY) const;
  // Points collected for a view (empty name: the current one) that are not
  // yet written: their number; kept unless `keep` is false, listed on
  // standard output when `list` is set.
  int CheckExistingPoints(const OdString& viewName, double scale, double offset, bool keep, bool list);
  // Gives back the spare room of the records of views already fitted; what
  // is drawn stays as it is.
  void CollectGarbage();
  void SetHiddenText(const OdString& text);
  std::string GetHiddenText() const { return hiddenText; }
  bool HasHiddenText() const { return !hiddenText.empty(); }
  void SetExportBlockAttributes(bool on) { exportBlockAttributes = on; }
  bool GetExportBlockAttributes() const { return exportBlockAttributes; }

  // ---- Views, fitting and coordinate text (TransBaseViews.cpp) ------------
  int DefineView(const OdString& name, int kind);
  void SetViewFrame(double minX, double minY, double maxX, double maxY);
  void ClearViewFrame() { frameSet = false; }
  int SaveViewSettings(const OdString& name);
  bool GetCurrentViewFrame(double& minX, double& minY, double& maxX, double& maxY) const;
  // The box of what the current view has collected so far, as the fit will
  // place it on the canvas (a flat box given its padding), in the
  // coordinates the primitives were handed; false while the view holds no
  // drawing. The driver turns it into the view's frame.
  bool GetDrawnBox(double& minX, double& minY, double& maxX, double& maxY);
  int ClearDrawing();
  int FitAndOutputDrawing(bool firstConversion);
  void ScaleLayers(DrawLayerList& layers, double s, double ox, double oy);
  bool ScalePolylines(DrawPolyList& list, double s, double ox, double oy);
  bool ScaleLines(DrawLineList& list, double s, double ox, double oy);
  bool ScaleImages(std::vector<DrawImage>& list, double s, double ox, double oy);
  bool ScaleTexts(std::list<DrawFont>& list, double s, double ox, double oy);
  bool ScalePoints(std::vector<DrawPoint>& list, double s, double ox, double oy);
  bool ScaleArcs(DrawArcList& list, double s, double ox, double oy);
  bool ScaleEllipses(std::vector<DrawEllipseShape>& list, double s, double ox, double oy);
  const std::string& p2x(double v);
  const std::string& p2y(double v);

  // ---- File names, compression and switches (TransBaseFiles.cpp) ----------
  // Compresses source into target (gzip). True only when the whole source was
  // written and the target closed cleanly; the target is replaced only then,
  // so the caller keeps the source on false.
  bool gzipFile(const OdString& source, const OdString& target);
  static long FileSize(const std::string& name);
  void SetInputFileName(const OdString& name);
  OdString GetInputFileName() const { return inputFileName; }
  void SetOutputFileName(const OdString& name);
  OdString GetOutputFileName() const { return outputFileName; }
  void SetRoomLayers(const OdString& list);
  void SetTextLayers(const OdString& list);
  void SetLayersOnList(const OdString& list);
  void SetLayersOffList(const OdString& list);
  void SetPartialOnList(const OdString& list);
  void SetPartialOffList(const OdString& list);
  void SetSpecialBlockName(const OdString& name) { specialBlockName = name; }
  OdString GetSpecialBlockName() const { return specialBlockName; }
  void SetLabelTag(const OdString& tag) { labelTag = tag; }
  OdString GetLabelTag() const { return labelTag; }
  // The sheet of a paper size code (1 to 18) as the table gives it; which
  // series the code is read in is SheetOfStandard's concern.
  static bool PaperSizeFromCode(int code, int formatCode, int orientation, double& width, double& height);
  // The size code of the sheet that a code names under a size standard
  // (0 ANSI, 1 DIN, 2 points). Under DIN the American sheets (ANSI A to E,
  // architectural A to E) become the DIN sheet of the same rank, A4 to A0;
  // every other code, and every code under the other standards, names its
  // own sheet. DIN codes keep their sheet under ANSI, the default standard,
  // in which the options naming DIN sheets (A=4, DIN4) leave it.
  static int SheetOfStandard(int code, int standard);
  // The sheet of the size code under the standard, in the device's units
  // (points for PDF), turned by the orientation or, when that is -1, by the
  // view's drawing extents. Unchanged, false, for a code of no sheet.
  bool GetPaperSize(double& width, double& height) const;
  bool IsStrokeFont(const OdString& fontFile) const;
  void SetThumbnailFraction(double fraction) { thumbnailFraction = fraction; }
  // Settings of the run the device keeps as given, for writers that ask:
  // the image brightness option, the script Unicode switch, whether a CSV
  // layer list is written beside the output and the layer group stroke
  // factor (a fraction of the larger output dimension).
  void SetImageBrightness(double brightness) { imageBrightnessSetting = brightness; }
  double GetImageBrightness() const { return imageBrightnessSetting; }
  void SetScriptUnicode() { scriptUnicode = true; }
  bool GetScriptUnicode() const { return scriptUnicode; }
  void SetCsvLayerList() { csvLayerList = true; }
  bool GetCsvLayerList() const { return csvLayerList; }
  void SetLayerStrokeFactor(double factor) { layerStrokeFactor = factor; }
  double GetLayerStrokeFactor() const { return layerStrokeFactor; }
  void SetDashScale(double scale) { dashScale = scale; }
  double GetDashScale() const { return dashScale; }
  void SetGroupBlocks(bool on) { groupBlocks = on; }
  bool GetGroupBlocks() const { return groupBlocks; }
  // The folder of the output file (with its closing separator, or empty).
  std::string OutputFolder() const;

  // ---- Rooms and labels (TransBaseRooms.cpp) ------------------------------
  void WriteRoomLinks();
  bool FindRoomText(const DrawPolyShape& outline, const std::string& textLayer, std::string& roomText);
  int CollectMarkedTexts(std::vector<std::string>& unlinked);
  int MarkRooms();
  static void RoomIdAndName(const std::string& text, std::string& id, std::string& name);
  std::string RoomLinkFileName() const;

  // ---- Per-entity CSV (TransBaseCsv.cpp) ----------------------------------
  void WriteCsvRow(std::int64_t element, const std::string& handle, const std::string& blockHandle,
                   const std::string& className);
  void CloseCsv();
  std::string CsvFileName() const;
  // The file the driver writes its layer list to in this run, so that the
  // entity rows do not take that name.
  void SetLayerListFile(const std::string& name) { layerListFile = name; }
  // Block group most recently begun by the SVG writer (name and running number).
  void SetBlockGroup(const OdString& name, int number);

  // ---- Font map (FontMap.cpp) ---------------------------------------------
  void ReadFontMap();
  void ReadUnmappedFonts();
  void WriteUnmappedFonts();
  // A font met without a mapping; true when it was not yet in the list.
  bool AddUnmappedFont(const OdString& name);

  // ======================================================================
  // State. The devices' writers read it directly.
  bool unifiedOutput = false;
  OdString attributeTag;
  int measurement = 0;
  int unitFormat = 0;
  int unitPrecision = 0;
  int insertionUnits = 0;
  int penTable = 0;
  std::string entityHandle;
  std::string blockHandle;
  std::string entityClass;
  // The two texts above as the records store them, made once per change.
  DrawNameCache blockHandleName;
  DrawNameCache entityClassName;
  // The shape records' tag of the two names above.
  DrawEntityTagCache entityTags;
  std::vector<OdString> handleLayers;
  bool allHandleLayers = false;
  bool lastLayerPlottable = false;
  std::map<OdString, FontMapEntry> fontMap;
  std::vector<OdString> unmappedFonts;
  std::map<int, double> penWidths;
  std::vector<OdString> sourceLayerNames;
  bool frameSet = false;
  int margin = 0;
  int writePoints = 0;
  bool inGroup = false;
  // The texts the records of every view share (tags, long handles): declared
  // before the views, so that it outlives every record (see DrawNameStore).
  DrawNameStore recordNames;
  // Where the line records of every view are kept; the views release their
  // segments into it and it outlives them (see DrawLinePool).
  DrawLinePoolHandle linePool{sizeof(DrawLineShape)};
  DrawLinePoolHandle arcPool{sizeof(DrawArcShape)};
  DrawLinePoolHandle polyPool{sizeof(DrawPolyShape)};
  // Where the layer list nodes of every view and group are kept (see DrawNodePool).
  DrawNodePoolHandle layerNodes;
  std::list<DrawView> views;
  DrawView* currentView = nullptr;
  DrawLayer* currentLayer = nullptr;
  DrawLayer* savedLayer = nullptr;
  DrawGroup* currentGroup = nullptr;
  DrawPolyList* currentPolylines = nullptr;
  DrawLineList* currentLines = nullptr;
  DrawArcList* currentArcs = nullptr;
  std::vector<DrawPoint>* currentPoints = nullptr;
  DrawPolyList* currentFills = nullptr;
  std::vector<DrawEllipseShape>* currentEllipses = nullptr;
  std::list<DrawFont>* currentFonts = nullptr;
  std::vector<DrawImage>* currentImages = nullptr;
  std::list<DrawNode> nodes;
  std::vector<std::string> temporaryFiles;
  std::vector<std::string> roomLayers;
  std::vector<std::string> textLayers;
  std::vector<std::string> skipLayers;
  std::vector<std::string> onlyLayers;
  std::vector<std::string> hiddenLayers;
  std::vector<std::string> visibleLayers;
  std::vector<std::string> offLayers;
  std::vector<std::string> frozenLayers;
  DrawNode* currentNode = nullptr;
  DrawPath* currentPath = nullptr;
  DrawPath* savedPath = nullptr;
  DrawFont* currentFont = nullptr;
  std::vector<double> standardWidths;
  DrawLineShape recentLines[5];
  DrawStrokeCache recentStrokes;
  int recentLineCount = 0;
  int recentLineOldest = 0; // the entry the next line replaces once all five are in use
  bool outputSizeSet = false;
  int currentViewport = 0;
  OdString inputFileName;
  OdString outputFileName;
  OdString outputBaseName;
  double minSegment = 15.1;
  std::string namePattern;
  double tolerance = 0.0;
  bool handleBased = false;
  std::string jsonParameters;
  double thumbnailFraction = 0.02;
  double imageBrightnessSetting = 0.0;
  bool scriptUnicode = false;
  bool csvLayerList = false;
  double layerStrokeFactor = 0.02;
  OdString fontFolder;
  int paletteMode = 0;
  double lineWidthScale = 1.0;
  double dashScale = 1.0;
  OdAnsiString defaultFont;
  OdAnsiString defaultItalicFont;
  bool darkBackground = false;
  bool allExtentsRestart = true;
  bool viewExtentsRestart = true;
  DrawBox viewExtents;
  DrawBox allExtents;
  double frameMinX = 0.0, frameMinY = 0.0, frameMaxX = 0.0, frameMaxY = 0.0;
  std::vector<DrawColor> colorTable;
  int colorCount = 16;
  int backgroundColor = 255;
  std::int64_t outputHeight = 0;
  std::int64_t outputWidth = 0;
  double coordinateFactor = 1.0;
  bool monochrome = false;
  bool grayscale = false;
  bool sdkView = false;
  OdString hyperlinkUrl;
  OdString hyperlinkName;
  OdString defaultLineType;
  OdString currentLineType;
  bool inNode = false;
  double minLineWidth = 0.01;
  int selectedColor = 7;
  int currentColor = 7;
  int precision = 2;
  int skippedHatches = 0;
  bool tagHidden = false;
  bool layerFiles = false;
  bool convertImages = false;
  bool detectRooms = false;
  bool exportAreas = false;
  double minTextHeight = 0.0;
  std::string areaHandle;
  double areaValue = 0.0;
  std::ofstream csvStream;
  bool csvFailed = false;
  std::string layerListFile;
  OdString layerName;
  std::uint64_t currentLayerObject = 0;
  std::uint64_t layerHandle = 0;
  std::int16_t savedColor = 0;
  OdString lastLayerName;
  OdString nodeName;
  int pathColor = -1;
  std::vector<OdString> strokeFonts;
  bool widthFactorMode = true;
  bool uniqueIds = false;
  bool tooltips = false;
  bool strokeAllText = false;
  bool repository = false;
  bool paletteSubstitution = false;
  int substitutedColor = -1;
  int substituteColor = -1;
  std::vector<DrawViewport> viewports;
  struct ViewportBox { double minX, minY, maxX, maxY; };
  std::vector<ViewportBox> viewportBoxes;

  // Page settings.
  std::vector<PageEntry> pages;
  int currentPage = 0;
  bool geoOriginSet = false;
  double geoOriginX = 0.0, geoOriginY = 0.0;
  GeoLocation geoLocation;
  bool geoLocationSet = false;
  int paperOrientation = -1;
  int paperSizeCode = 0;
  int paperMode = 0;
  bool drawingExtentsSet = false;
  double drawingExtents[4] = {0.0, 0.0, 0.0, 0.0};
  std::string hiddenText;
  bool exportBlockAttributes = false;

  // Text styles: style name, whatever its case, -> font file. The names are
  // compared without case so that a look-up per text makes no lower-case copy.
  struct NoCaseLess
  {
    bool operator()(const OdString& a, const OdString& b) const { return a.iCompare(b) < 0; }
  };
  std::map<OdString, OdString, NoCaseLess> textStyleFonts;
  // The SVG devices' width classes: stroke width -> class name.
  std::map<double, std::string> widthClasses;
  std::string unitsText;
  OdString specialBlockName;
  OdString labelTag;
  bool groupBlocks = false;
  // Block group most recently begun (per-entity CSV and SVG block writer).
  OdString blockGroupName;
  int blockGroupNumber = 0;

  // A drawing whose entities are not sorted by layer changes layer at nearly
  // every line, and finding the bucket of a layer among a hundred thousand
  // waits on memory three times (index slot, layer, tail of its lines). A
  // line whose layer changes in a view or group of at least
  // kQueueFromLayers layers waits in a queue instead, with the layer name,
  // handle and colour it was drawn with; up to kQueuedLines of them are put
  // into their buckets together, the memory of all of them asked for first,
  // so that the waits overlap. They go in in the order they were drawn, by
  // the very code that places a line at once, so every bucket ends as it
  // would have.
  static constexpr int kQueuedLines = 16;
  static constexpr size_t kQueueFromLayers = 4096;

protected:
  struct QueuedLine
  {
    DrawLineShape line;
    OdString layer;
    std::uint64_t layerHandle = 0;
    size_t hash = 0; // DrawLayerIndex::HashOf(layer)
    int color = 0;
  };
  // Whether DrawLine queues the line it was given (see kQueuedLines); the
  // second part, for a view or group of at least kQueueFromLayers layers.
  inline bool QueuesLine() const;
  bool QueuesLineInLargeList() const;
  void PlaceQueuedLinesNow();
  QueuedLine queuedLines[kQueuedLines];
  int queuedLineCount = 0;
  // While a queued line is placed, the hash of its layer's name (the name
  // SetAttributes looks up): hashed once when the line was queued, not again
  // for each look-up of it. Null at any other time.
  const size_t* placedLayerHash = nullptr;

  int SetPathAttributesSlow(bool filled);
  void UpdateExtentsSlow(bool counted, double x, double y);
  // The box grown by a point beyond the tolerance (a box of points already).
  static void GrowExtents(DrawBox& box, double x, double y, double tolerance)
  {
    if (x < box.minX - tolerance)
      box.minX = x;
    if (x > box.maxX + tolerance)
      box.maxX = x;
    if (y < box.minY - tolerance)
      box.minY = y;
    if (y > box.maxY + tolerance)
      box.maxY = y;
    if (box.count < 2)
      box.count = 2;
  }
  void UseColorIndex(int color);
  // The lowest index from 1 up whose entry is (red, green, blue), or -1.
  int FindColorEntry(std::int16_t red, std::int16_t green, std::int16_t blue);
  // Packed (red, green, blue) -> lowest index from 1 up with that entry, over
  // the first colorIndexSize entries of colorTable.
  DrawFlatIndex<std::uint64_t, int> colorIndex;
  // Node name -> its entry of nodes (see SetAttributes).
  std::unordered_map<std::wstring, DrawNode*> nodeIndex;
  size_t colorIndexSize = 0;
  // File name (no folder) for a flipped copy of an image of the drawing.
  std::string SafeFileNameForImage(const std::string& base, const std::string& extension);
  std::string p2xText;
  std::string p2yText;
  // Files this run wrote; only these are ever deleted.
  std::set<std::string> createdFiles;
  // Room-link bookkeeping of the current link file.
  std::vector<std::string> usedRoomTexts;
  int duplicateCount = 0;
  // The unmapped-font list as read from its file (to rewrite it only on change).
  std::vector<OdString> unmappedFontsRead;
  int flippedImageCount = 0;
};
