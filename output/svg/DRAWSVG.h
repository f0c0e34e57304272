#pragma once
// DRAWSVG: the output device of the viewer SVG formats (1016, and 1017 which
// the driver compresses). The device base collects and fits a view; DRAWSVG
// writes it, one file per layout or view (or one file per layer), or every
// view as a hidden page of one unified file.
//
// Topics: the device, its files and line widths (SvgDevice.cpp); document head,
// style block, metadata and trailer (SvgDocument.cpp); layer groups
// (SvgLayers.cpp); block groups, attributes, nodes and hyperlinks
// (SvgBlocks.cpp); fills, lines and arcs (SvgPaths.cpp); circles, ellipses and
// points (SvgCircles.cpp); text (SvgText.cpp); polylines, rooms and links
// (SvgPolylines.cpp); images and clip paths (SvgImages.cpp).

#include <cstdint>
#include <list>
#include <ostream>
#include <string>
#include <unordered_set>
#include <vector>

#include "BlockAttributeList.h"
#include "OutputWriter.h"
#include "SvgClassNames.h"
#include "SvgUnitState.h"
#include "TRANS_BASE2.h"

class DRAWSVG : public TRANS_BASE2
{
public:
  DRAWSVG();
  ~DRAWSVG() override;

  // ---- Hooks ---------------------------------------------------------------
  int OutputDrawing(bool firstConversion) override;
  bool SupportsEllipses() const override { return true; }
  int GetDefaultExtension(OdString& name) override;
  void FinishHeader() override;
  int SetHyperlink(const OdString& url, const OdString& name, int kind) override;
  int ClearHyperlink() override;
  double LineWidthFromLineweight(int viewport, bool weighted, double lineweight) override;
  bool MayAddColors() const override { return true; }
  int GetFormatCode() const override { return 1016; }
  // With the file-name escape switch, non-ASCII characters of the file name
  // (not of its folder, which must be found as it is) as "_u" and hex digits.
  OdString FileNameOnDisk(const OdString& name) const override;

  // ---- Device and files (SvgDevice.cpp) -------------------------------------
  int ResetFile();
  int BeginDocument();
  int OutputUnifiedDrawing();
  int StandardizeLayerNames();
  static void StandardizeLayerName(OdString& name, bool keepBlanks);
  // Opens name (UTF-8, ".svg" already appended) for writing and records it;
  // false after printing the two open-error lines.
  bool OpenSvgFile(const std::string& fileName);
  // Files the device has finished since the last call of TakeFinishedFiles.
  std::vector<std::string> TakeFinishedFiles();
  // Compresses every finished file to its name with "z" appended and removes
  // the SVG only when its compressed copy is complete; a file that cannot be
  // compressed stays as SVG. Returns the number of failures.
  int CompressFinishedFiles();

  // ---- Line widths -----------------------------------------------------------
  void BuildLineWidthClasses();
  const std::string& LineWidthClassName(double width);
  // The whole degrees of "rotate(...)" for a drawing angle: 360 - rotation cut
  // to an integer; an angle beyond the range of one is first reduced to a turn.
  static int RotateDegrees(double rotation);
  bool DashArray(const OdString& lineType, std::string& text, double scale);

  // ---- Document (SvgDocument.cpp) ---------------------------------------------
  void WriteHeader(const DrawView& view);
  void ComputeFrameRatio(double& viewWidth, double& viewHeight, double& drawingWidth, double& drawingHeight,
                         double& frameMinX, double& frameMinY, double& frameMaxX, double& frameMaxY, bool& frame);
  void WriteStyles(bool commentSafe);
  static std::string CommentSafe(const std::string& css, bool commentSafe);
  void WriteWorldUnits(double x1, double y1, double x2, double y2, const std::string& suffix, int page);
  void WriteUnifiedPages(bool firstCall);
  // Writes the closing tags and closes the file; 1 when the file could not be
  // written completely (it is then removed).
  int WriteTrailer();
  // Flushes and closes the open file and records it as finished; false (after
  // logging and removing the file) when a write to it failed.
  bool CloseSvgFile();

  // ---- Layers (SvgLayers.cpp) --------------------------------------------------
  int OutputLayers(DrawView& view, const OdString& baseName, bool unified);
  bool HasVisibleGeometry(const DrawPathList& paths, double factor) const;
  // nameText for the selection lists, drawingName for the drawing's layer table.
  bool IsSvgLayerVisible(const std::string& nameText, const OdString& layerNameInDrawing);

  // ---- Blocks (SvgBlocks.cpp) ----------------------------------------------------
  int BeginBlockGroup(const OdString& name, const OdString& link, const OdString& layer, const std::string& handle);
  void OutputNodePath(const std::string& nodeName, const DrawBox& box);
  int EndBlockGroup(const OdString& name, bool link);

  // ---- Element writers ------------------------------------------------------------
  int OutputFill(DrawPolyList& fills);
  int OutputLines(DrawLineList& lines);
  int OutputArcs(DrawArcList& arcs);
  bool OutputCircles(std::vector<DrawEllipseShape>& shapes);
  bool OutputCirclesOfWidth(std::vector<DrawEllipseShape>& shapes, double lineweight);
  int OutputPoints(const std::vector<DrawPoint>& points);
  int OutputFontGroups(std::list<DrawFont>& fonts, const std::string& blockHandleText, bool hyphens);
  bool OutputTexts(const std::vector<DrawText>& texts, const std::string& blockHandleText, bool smallFont,
                   bool hyphens);
  std::string FontFamilyList(const DrawFont& font) const;
  std::string MakeFontFamilyList(const DrawFont& font) const;
  int OutputPath(DrawPolyList& polylines, int nodeMode);
  int OutputImages(std::vector<DrawImage>& images);

  // ---- State -------------------------------------------------------------------------
  std::ostream* outputStream = nullptr;
  // Everything the device writes goes through it, to outputStream.
  OutputWriter writer{outputStream};
  // Three random characters (and "_" once the style block is written); used
  // only with uniqueIds.
  std::string idPrefix;
  OdString basePath;
  OdString originalBasePath;
  OdString drawingName;
  bool unifiedOpen = false;
  std::vector<OdString> svgLayerNames;
  std::string colorText;
  std::int64_t elementCounter = 0;
  bool blockBoxOn = false;
  DrawBox blockBox;
  bool handlesOn = false;
  bool hyperlinkOff = false;
  bool inBlock = false;
  bool blockNameStored = false;
  std::string specialHandle;
  std::string roomName;
  // Every shape is drawn solid (the view is too small for dash patterns).
  bool continuousLines = false;
  int blockCounter = 0;
  int attributeCounter = 0;
  int unifiedPageCounter = 0;

protected:
  // "lm_" [prefix] and the next element number.
  std::string NextElementId();
  const std::string& IdPrefixText() const
  {
    static const std::string none;
    return uniqueIds ? idPrefix : none;
  }
  // A canvas coordinate as p2x and p2y write it, straight into the writer.
  TrimmedNumber Coordinate(double v) const { return TrimmedNumber{v, precision}; }
  // "_" and the prefix without its last character, with uniqueIds; else empty.
  std::string IdSuffix() const;
  // Writes the path segment from q to p (output units) when it is long enough.
  // inclusive: a displacement equal to the tolerance counts as none.
  void WriteSegment(double qx, double qy, double px, double py, bool inclusive = false);
  void WriteMove(double x, double y);
  // WriteMove and WriteSegment into room claimed from the writer: each stores
  // at most kPieceRoom bytes from o and returns the end of what it wrote.
  static constexpr size_t kPieceRoom = 2 * kNumberTextCapacity + 8; // kSvgPieceRoom
  char* PutMove(char* o, double x, double y) const;
  char* PutSegment(char* o, double qx, double qy, double px, double py, bool inclusive) const;
  // Class part, handle attributes and dash array of a stroked path element.
  void WriteStrokeHead(DrawShape& shape, bool lineRecord, double strokeWidth);
  // WriteStrokeHead for a shape with a line type, dash array or handles.
  [[gnu::noinline]] void WriteStrokeHeadWithClasses(DrawShape& shape, bool lineRecord, double strokeWidth);
  // The leading classes of a stroked shape, each followed by a blank: its
  // viewport class outside model space, then its line-type class when the
  // pattern is drawn at scale 1 through the style block.
  std::string ViewportAndLineTypeClasses(const DrawShape& shape) const;
  double StrokeWidthFor(const DrawShape& shape, bool weighted);
  void ApplyContinuousSwitch(DrawShape& shape) const;
  // Runs body with the output collected apart (the writer's buffer flushed
  // before and after), then writes what it wrote as the body of a comment
  // (hyphens made comment-safe).
  template <typename Body> void WriteCommentBody(Body body);
  // The file name for a view: unique in the run, folder kept, the part taken
  // from the drawing passed through the safe file-name rule.
  OdString ViewFileName(const OdString& base, const DrawView& view, bool suffixed);
  std::string LayerFileName(const OdString& base, const std::string& layerText);
  double OriginX() const { return allExtents.minX; }
  double OriginY() const { return allExtents.maxY; }
  void WritePagesText(int currentPageNumber, const std::string& suffix);
  // The colour group of colorText, stroked or filled, closed with the scope.
  ElementScope OpenColorGroup(bool fill);
  // The group name is the special block's (its "_2D_" spelled back as "-").
  bool IsSpecialBlock(const OdString& groupName) const;
  // A block group of the layer writer: group, its colour groups and node path.
  void WriteBlockContent(DrawGroup& group, DrawLayer& layer, bool special, bool unified, bool alwaysHandle);

  // Dash scale as the driver set it; each file applies its small-drawing
  // reduction to this value, never to a value already reduced.
  double baseDashScale = 1.0;
  // The view whose file or page is being written (its frame is read).
  const DrawView* writingView = nullptr;
  double appliedDashScale = -1.0;
  // File names (without extension) given out in this run; a set, as a run
  // with per-layer files gives out one per layer.
  std::unordered_set<std::string> usedFileNames;
  std::vector<std::string> finishedFiles;
  std::string openFileName;

  // The class part of a solid stroke's start tag (from the end of its id to
  // the opening of its path data), by what decides it: a drawing has a few
  // dozen such heads, and a line of its own for each of a million lines made
  // the same text a million times. Heads with handles, line types or dash
  // arrays are made every time.
  struct StrokeHeadKey
  {
    bool modelSpace;
    bool strokeText;
    int viewport;
    double lineweight; // only whether it is 0 decides
    double strokeWidth;
    bool operator==(const StrokeHeadKey& other) const
    {
      return modelSpace == other.modelSpace && strokeText == other.strokeText && viewport == other.viewport &&
             (lineweight != 0.0) == (other.lineweight != 0.0) &&
             (lineweight == 0.0 || strokeWidth == other.strokeWidth);
    }
  };
  struct StrokeHead
  {
    StrokeHeadKey key;
    std::string text;
  };
  static constexpr size_t kStrokeHeads = 16;
  StrokeHead strokeHeads[kStrokeHeads];
  size_t strokeHeadCount = 0;
  size_t strokeHeadNext = 0; // the entry the next new head replaces once all are in use
  std::uint64_t strokeHeadsMade = 0; // heads made so far: a pointer to one may be stale once it grows
  const std::string& SolidStrokeHead(const StrokeHeadKey& key);

  // The family list made last and what it was made from (FontFamilyList).
  mutable bool familyListValid = false;
  mutable std::string familyListFont;
  mutable std::string familyListStyle;
  mutable std::string familyListDefault;
  mutable std::string familyList;
};
