// The text layouts of dimensions: the base every layout derives from, the
// shared holder the dimension caches them in, the factory that picks the
// layout a dimension's settings ask for, and the plain one-value layout.
//
// A dimension drawing asks the factory for the layout of one text, lets it
// compute its texts once, reads its size while it places the dimension
// lines, and lets it draw at the origin and direction it chose. The
// layout then stays in the dimension's cache and is drawn again as it is.
//
// Text coordinates: x along the text direction, y up (the direction turned
// by a quarter turn about the normal); the origin is the left end of the
// main text's base line.
#pragma once

#include <atomic>
#include <mutex>

#include "dimensions/DgDimTextBlock.h"
#include "OdCmEntityColor.h"
#include "OdGeExtents3d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdPlatformTypes.h"
#include "OdRxObject.h"

class EDimension;
class OdDgDimension;
class OdGiWorldDraw;
class OdDbStub;
class OdDgDimTextAttributes;

// The alternate format of one unit: other format settings for values past
// a threshold.
struct OdDgDimAltFormatSettings
{
  bool enabled = false;
  // 0: value > T; 1: value < T; 2: value >= T; 3: value <= T, with
  // T = threshold x unit factor; other codes never apply.
  OdUInt32 comparison = 0;
  double threshold = 0.0;
  OdUInt32 accuracy = 0x88;
  bool keepFractionDenominator = false;
  OdUInt32 unitFormat = 0;
  bool showZeroMaster = false;
  bool showZeroSub = true;

  // Whether the comparison of `value` with threshold x `unitFactor` holds.
  bool applies(double unitFactor, double value) const;
};

// What one drawing of a text changes and gives back: the traits found
// before the text and which of them to restore. It lives with the call,
// so that a cached layout can be drawn by several drawings at once.
struct OdDgDimTextDrawState
{
  OdInt32 savedFillType = 0;
  // Until saved: by colour, black.
  OdCmEntityColor savedColor;
  OdInt32 savedLineWeight = 0;
  OdDbStub* savedLineType = nullptr;
  bool restoreFillType = false;
  bool restoreColor = false;
  bool restoreLineWeight = false;
  bool restoreLineType = false;
};

// The base of the text layouts. Besides the operations every layout fills
// in it keeps what its texts share: the decoration switches and the text
// rotation. Drawing changes nothing of it.
class OdDgDimTextDraw
{
public:
  OdDgDimTextDraw() = default;
  virtual ~OdDgDimTextDraw();
  OdDgDimTextDraw(const OdDgDimTextDraw&) = delete;
  OdDgDimTextDraw& operator=(const OdDgDimTextDraw&) = delete;

  // Reads what the texts need from the dimension: units, format, text
  // attributes, prefixes and suffixes, options, text style, rotation.
  virtual void setupTexts(const OdDgDimension& dimension, const EDimension& record) = 0;
  // Works out the number(s) of a segment from the measured value (times
  // the multiplier, 1 when it is zero), formats them and places them.
  // Always true.
  virtual bool computeTexts(const OdDgDimension& dimension, const EDimension* record, OdGiWorldDraw* drawContext,
                            OdUInt32 segment, double value, double multiplier) = 0;
  // Draws the text and its decorations, the traits given back afterwards
  // (also when drawing throws). Always true.
  virtual bool draw(const OdDgDimension& dimension, OdGiWorldDraw* drawContext, OdGePoint3d origin,
                    OdGeVector3d direction, OdGeVector3d normal) const = 0;
  // The box of everything drawn, in text coordinates.
  virtual OdGeExtents3d getExtents() const = 0;
  virtual double getRightEdge(bool valueOnly) const;
  virtual double getHeight(bool valueOnly) const;
  virtual OdInt32 getLayoutKind() const = 0;
  virtual bool isDualUnit() const { return false; }
  virtual void clearValueAffixes() {}
  void disableDecorations() { m_decorationsEnabled = false; }
  virtual bool hasSymbolTexts() const { return false; }
  virtual bool getSeparatorLine(OdGePoint3d& start, OdGePoint3d& end, OdGePoint3d origin, OdGeVector3d xDirection,
                                OdGeVector3d yDirection) const;
  // Whether a double-unit text on the line wants its own separator line:
  // with symbol texts beside its rows the dimension line is broken around
  // the text (it would run through the symbols), so the line between the
  // two values has to be drawn apart; without them the dimension line runs
  // whole under the text and is that line.
  bool wantsSeparatorLine() const { return hasSymbolTexts(); }

  // Shared steps of the layouts' own operations.
  //
  // The last text rotation that a segment linkage of the dimension gives.
  // A segment linkage of another class throws OdError(eNotThatKindOfClass).
  void readTextRotation(const OdDgDimension& dimension);
  // Saves the traits into the call's state, sets those the text asks for
  // and the fill type.
  void beginDraw(const OdDgDimension& dimension, OdGiWorldDraw* drawContext, OdDgDimTextDrawState& state) const;
  // Turns origin and direction so that the text turns by its rotation
  // about the centre of its box.
  void rotatePlacement(OdGePoint3d& origin, OdGeVector3d& direction, const OdGeVector3d& normal) const;
  // The arc-length symbol and the box or capsule frame.
  void drawDecorations(const OdDgDimension& dimension, OdGiWorldDraw* drawContext, const OdGePoint3d& origin,
                       const OdGeVector3d& xDirection, const OdGeVector3d& yDirection,
                       OdDgDimTextDrawState& state) const;
  // Gives back what beginDraw (and the frame) left changed.
  void endDraw(OdGiWorldDraw* drawContext, OdDgDimTextDrawState& state) const;
  // The alternate format's settings into the block when its comparison
  // holds for `value`.
  static void applyAlternateFormat(OdDgDimTextBlock& block, double unitFactor, double value,
                                   const OdDgDimAltFormatSettings& settings);

  double textRotation() const { return m_textRotation; }
  bool decorationsEnabled() const { return m_decorationsEnabled; }
  bool arcLengthSymbol() const { return m_arcLengthSymbol; }

protected:
  bool m_decorationsEnabled = true;
  bool m_arcLengthSymbol = false;
  double m_textRotation = 0.0;

private:
  // The saved line type and colour back for the frame, drawn in the
  // element's own symbology.
  static void restoreFrameSymbology(OdGiWorldDraw* drawContext, OdDgDimTextDrawState& state);
};

// A shared owner of a layout with a use count of its own: copies share the
// layout, the last one released deletes it. The count is atomic, so that
// drawings on several threads may copy and release holders of one cached
// layout without a lock of their own.
class OdDgDimTextDrawHolder
{
public:
  OdDgDimTextDrawHolder() = default;
  // Takes the layout with a use count of 1; when the count cannot be
  // allocated the layout is deleted and the error passes.
  explicit OdDgDimTextDrawHolder(OdDgDimTextDraw* layout);
  OdDgDimTextDrawHolder(const OdDgDimTextDrawHolder& other);
  OdDgDimTextDrawHolder& operator=(const OdDgDimTextDrawHolder& other);
  ~OdDgDimTextDrawHolder();

  OdDgDimTextDraw* get() const { return m_layout; }
  OdDgDimTextDraw* operator->() const { return m_layout; }
  bool isNull() const { return m_layout == nullptr; }
  // 0 for an empty holder.
  OdUInt32 useCount() const { return m_count ? m_count->load() : 0u; }
  void release();

private:
  OdDgDimTextDraw* m_layout = nullptr;
  std::atomic<OdUInt32>* m_count = nullptr;
};

// One item of a dimension's text cache: the layout with the text scale it
// was computed at, and where the drawing last placed it (origin, x
// direction and the flag the lookups answer; a layout not yet drawn
// answers the origin, the x axis and true). The placement is guarded, as
// several threads may draw one dimension.
class OdDgDimCachedTextLayout : public OdRxObject
{
public:
  OdDgDimTextDrawHolder holder;
  double textScale = 1.0;

  void setPlacement(const OdGePoint3d& origin, const OdGeVector3d& direction, bool flag);
  void getPlacement(OdGePoint3d& origin, OdGeVector3d& direction, bool& flag) const;

private:
  mutable std::mutex m_lock;
  OdGePoint3d m_origin = OdGePoint3d::kOrigin;
  OdGeVector3d m_direction = OdGeVector3d::kXAxis;
  bool m_flag = true;
};

// The layout kinds getLayoutKind answers (13 is not used).
enum OdDgDimTextLayoutKind
{
  kDgDimSimpleAngularText = 1,
  kDgDimAngularEqualToleranceText = 2,
  kDgDimAngularStackToleranceText = 3,
  kDgDimSimpleOneUnitText = 4,
  kDgDimEqualToleranceOneUnitText = 5,
  kDgDimStackToleranceOneUnitText = 6,
  kDgDimLimitToleranceOneUnitText = 7,
  kDgDimSimpleDoubleUnitText = 8,
  kDgDimEqualToleranceDoubleUnitText = 9,
  kDgDimStackToleranceDoubleUnitText = 10,
  kDgDimLimitToleranceDoubleUnitText = 11,
  kDgDimLabelLineAngularText = 12,
  kDgDimMultilineLinearText = 14,
  kDgDimMultilineAngularText = 15,
  kDgDimNoteText = 16
};

// The factory of the layouts; made on the caller's stack for one layout.
class OdDgDimTextDrawCreator
{
public:
  virtual ~OdDgDimTextDrawCreator() = default;
  // The kind of layout the dimension's settings ask for, for the text of
  // `segment` (the multi-line test looks at segment - 1, and at 0 for
  // segment 0).
  static OdDgDimTextLayoutKind chooseLayout(const OdDgDimension& dimension, const EDimension& record,
                                            OdUInt32 segment, bool angular, bool labelLine, bool note);
  // A holder of a new layout of that kind on which setupTexts has run
  // (and for a label line clearValueAffixes and disableDecorations).
  // What setupTexts throws passes, the half-built layout freed.
  OdDgDimTextDrawHolder createTextDraw(const OdDgDimension& dimension, const EDimension& record, OdUInt32 segment,
                                       bool angular, bool labelLine, bool note);
};

// One value in the primary units.
class OdDgDimSimpleOneUnitTextImpl : public OdDgDimTextDraw
{
public:
  OdDgDimSimpleOneUnitTextImpl();
  ~OdDgDimSimpleOneUnitTextImpl() override;

  void setupTexts(const OdDgDimension& dimension, const EDimension& record) override;
  // The scale is multiplied by the drawing's model-to-world scale for a
  // dimension in no model on every call, into a local product: computing
  // again gives the same texts for the same drawing.
  bool computeTexts(const OdDgDimension& dimension, const EDimension* record, OdGiWorldDraw* drawContext,
                    OdUInt32 segment, double value, double multiplier) override;
  bool draw(const OdDgDimension& dimension, OdGiWorldDraw* drawContext, OdGePoint3d origin, OdGeVector3d direction,
            OdGeVector3d normal) const override;
  OdGeExtents3d getExtents() const override { return m_value.getExtents(); }
  OdInt32 getLayoutKind() const override { return kDgDimSimpleOneUnitText; }
  void clearValueAffixes() override;

  const OdDgDimTextBlock& valueBlock() const { return m_value; }
  const OdDgDimAltFormatSettings& altFormat() const { return m_altFormat; }
  double scale() const { return m_scale; }
  double unitFactor() const { return m_unitFactor; }

protected:
  OdDgDimAltFormatSettings m_altFormat;
  double m_scale = 1.0;
  double m_unitFactor = 1.0;
  OdDgDimTextBlock m_value;
};

// The accuracy code of a number of decimals (its low byte): 0 to 6
// decimals, four for any other number.
OdUInt32 odDgDimAngleAccuracyCode(OdUInt32 decimals);
// The unit format of a value from the format flags 5, 6, 7 and the label
// extension flag of its unit.
OdUInt32 odDgDimUnitFormat(bool flag5, bool flag6, bool flag7, bool labelExtension);
// The scale of a drawing's model-to-world transformation that a dimension
// in no model is drawn with (1 for one that lies in a model, or without a
// drawing): the texts of its layouts are cached for that scale.
double odDgDimTextScaleOfDrawing(const OdDgDimension& dimension, OdGiWorldDraw* drawContext);
// The factor a dimension drawn with annotation scale multiplies its sizes
// by: the drawing's annotation scale over the dimension's own (1 when it
// is not drawn with annotation scale, or the ratio is no usable number).
double odDgDimAnnotationFactor(const OdDgDimension& dimension, OdGiWorldDraw* drawContext);
// The scale a drawing's text layouts are cached for: a layout made for
// one transform scale or annotation factor is not the layout of another.
double odDgDimTextCacheScale(const OdDgDimension& dimension, OdGiWorldDraw* drawContext);
// The text attributes a dimension's texts are laid out and drawn with:
// its own, their sizes multiplied by the annotation factor of the drawing
// that runs for it on this thread.
void odDgDimDrawnTextAttributes(const OdDgDimension& dimension, OdDgDimTextAttributes& attributes);

class OdDgDatabase;
// The text style a dimension record links (its own copy of the style where
// it keeps one, else the table's entry of its id); null when none opens.
OdDgTextStyleTableRecordPtr odDgDimRecordTextStyle(const EDimension& record, OdDgDatabase* database);
