// The one-unit text layouts that show tolerances: a value with an equal
// plus-minus tolerance, a value with a stack of upper and lower tolerance,
// and the two limits of the value stacked in its place. Each places its
// parts by anchors (offsets from the text origin along the text and up)
// that computeTexts sets, and draws them in that order.
//
// The tolerance option keeps its upper and lower values, text sizes and
// font in known places; where it stores the left margin, the separator
// margin, the show-sign-for-zero switch and the plus-minus, prefix and
// suffix characters is not known: those read as absent (0, off) until
// their places are. The tolerance accuracy and its keep-denominator switch
// are the dimension's (its info linkage).
#pragma once

#include "dimensions/DgDimTextDraw.h"
#include "OdGiTextStyle.h"

struct OdDgTextDecorations;

// What the tolerance texts (of lengths and of angles) take from a
// dimension's tolerance option.
struct OdDgDimToleranceSettings
{
  bool present = false;
  double upper = 0.0;
  // Positive for a minus tolerance.
  double lower = 0.0;
  double leftMargin = 0.0;
  double separatorMargin = 0.0;
  double textHeight = 0.0;
  double textWidth = 0.0;
  OdUInt32 fontEntryId = 0;
  bool showSignForZero = false;
  OdInt32 plusMinusChar = 0;
  OdInt32 prefixChar = 0;
  OdInt32 suffixChar = 0;
  // The dimension's own accuracy of tolerances, when it defines one.
  bool hasAccuracy = false;
  OdUInt32 accuracy = 0;
  bool keepFractionDenominator = false;

  // From the dimension's tolerance option (type 1; one of another class
  // counts as none).
  static OdDgDimToleranceSettings of(const OdDgDimension& dimension);
};

// A 3D offset from the text origin: x along the text, y up, z 0.
struct OdDgDimTextAnchor
{
  double x = 0.0;
  double y = 0.0;
  void set(double ax, double ay) { x = ax; y = ay; }
  OdGePoint3d at(const OdGePoint3d& P, const OdGeVector3d& X, const OdGeVector3d& Y) const
  {
    return P + x * X + y * Y;
  }
};

// Shared steps of the layouts that draw strings of their own beside their
// blocks.
namespace OdDgDimTextLayoutSteps
{
// The record's prefix (shift 12) or suffix (shift 16) symbol code; a code
// above 5 reads 0.
OdUInt32 symbolCode(const EDimension& record, int shift);
// One character, or nothing for 0.
OdString charText(OdInt32 code);
// A box that takes an anchor and the anchor plus a part's maximum corner.
void addCorner(OdGeExtents3d& box, const OdDgDimTextAnchor& anchor, double maxX, double maxY);
void addBlock(OdGeExtents3d& box, const OdDgDimTextAnchor& anchor, const OdDgDimTextBlock& block);
// The largest x and y of a block's box; 0 for a block with no box yet.
double maxX(const OdDgDimTextBlock& block);
double maxY(const OdDgDimTextBlock& block);
// The frame every layout draws in: the direction (the x axis when it has
// no length) normalised, turned with the text rotation, and the up
// direction a quarter turn from it about the normal.
struct DrawFrame
{
  OdGePoint3d P;
  OdGeVector3d X, Y, N;
  OdGePoint3d at(const OdDgDimTextAnchor& anchor) const { return anchor.at(P, X, Y); }
  OdGePoint3d at(const OdGePoint3d& anchor) const { return P + anchor.x * X + anchor.y * Y; }
};
DrawFrame drawFrame(const OdDgDimTextDraw& layout, OdGePoint3d P, OdGeVector3d X, const OdGeVector3d& N);
// The value and its formatting settings as the one-value layout reads
// them, into `value` (its prefix and suffix included), with its alternate
// format, scale and unit factor.
void setUpValueBlock(const OdDgDimension& dimension, const EDimension& record, OdDgDimTextBlock& value,
                     OdDgDimAltFormatSettings& altFormat, double& scale, double& unitFactor,
                     bool& arcLengthSymbol);
// The scaled number of a computation: multiplier (1 when it is zero)
// times value times the scale, times the drawing's scale for a dimension
// in no model.
double scaledValue(const OdDgDimension& dimension, const EDimension* record, OdGiWorldDraw* drawContext,
                   double scale, double value, double multiplier);
// Empties the boxes of a block before it is formatted again.
void clearBoxes(OdDgDimTextBlock& block);
// The style of the strings drawn beside the blocks: the layout's text
// style (null: the database's default), the font and size given, the
// width factor of the dimension text and its underline switch.
void setUpStringStyle(const OdDgDimension& dimension, OdGiWorldDraw* drawContext,
                      const OdDgTextStyleTableRecord* textStyle, OdUInt32 fontEntryId, double size,
                      OdGiTextStyle& style, OdDgTextDecorations& decorations);
// Draws one such string with its own string drawer at `P`.
void drawString(const OdDgDimension& dimension, OdGiWorldDraw* drawContext, const OdGePoint3d& P,
                const OdGeVector3d& X, const OdGeVector3d& Y, const OdGeVector3d& N, OdGiTextStyle& style,
                const OdDgTextDecorations& decorations, const OdString& string, double length, double charWidth,
                double height);
// The drawn character count of a string for its length: less 2 when it
// holds a "%%" code.
int drawnLengthChars(const OdString& string);
// The master and sub unit of a units option (9 primary, 10 secondary) as
// a block takes them, relative to the master unit of the dimension's
// model, and the factor between them and the model's units; without the
// option the model's units at factor 1.
void unitsOf(const OdDgDimension& dimension, OdDgDimOption::Type optionType, OdDgDimUnitDefinition& masterUnit,
             OdDgDimUnitDefinition& subUnit, double& unitFactor);

// Ends a drawing of a text however it is left.
class EndDraw
{
public:
  EndDraw(const OdDgDimTextDraw& layout, OdGiWorldDraw* drawContext, OdDgDimTextDrawState& state)
    : m_layout(layout), m_wd(drawContext), m_state(state)
  {
  }
  ~EndDraw() { m_layout.endDraw(m_wd, m_state); }
  EndDraw(const EndDraw&) = delete;
  EndDraw& operator=(const EndDraw&) = delete;

private:
  const OdDgDimTextDraw& m_layout;
  OdGiWorldDraw* m_wd;
  OdDgDimTextDrawState& m_state;
};
} // namespace OdDgDimTextLayoutSteps

// What the stacked tolerance layouts, one-unit and dual-unit alike, take
// from the tolerance option besides the upper tolerance: the lower one,
// the margins, the characters around the stack and the option's font.
// Without the option the numbers are 0 and the characters none; the font
// is taken either way.
class OdDgDimStackedToleranceParts
{
protected:
  void takeStackedTolerance(const OdDgDimToleranceSettings& t, double& upper);

  double m_lower = 0.0;
  double m_leftMargin = 0.0;
  double m_separatorMargin = 0.0;
  OdString m_tolerancePrefix;
  OdString m_toleranceSuffix;
  // Whether the tolerance option exists: its font, also 0, then draws the
  // tolerance symbols.
  bool m_hasToleranceOption = false;
  OdUInt32 m_toleranceFont = 0;
};

// What the one-unit layouts with tolerances share: the reading of the
// tolerance option, the upper tolerance and the value's alternate format,
// scale and unit factor.
class OdDgDimToleranceOneUnitTextImpl : public OdDgDimTextDraw
{
protected:
  // The tolerance option's settings; a derived layout may give others.
  virtual OdDgDimToleranceSettings readTolerance(const OdDgDimension& dimension) const;

  double m_upper = 0.0;
  OdDgDimAltFormatSettings m_altFormat;
  double m_scale = 1.0;
  double m_unitFactor = 1.0;
};

// A value followed by its plus-minus tolerance on the same line.
class OdDgDimEqualToleranceOneUnitTextImpl : public OdDgDimToleranceOneUnitTextImpl
{
public:
  OdDgDimEqualToleranceOneUnitTextImpl();
  ~OdDgDimEqualToleranceOneUnitTextImpl() override;

  void setupTexts(const OdDgDimension& dimension, const EDimension& record) override;
  bool computeTexts(const OdDgDimension& dimension, const EDimension* record, OdGiWorldDraw* drawContext,
                    OdUInt32 segment, double value, double multiplier) override;
  bool draw(const OdDgDimension& dimension, OdGiWorldDraw* drawContext, OdGePoint3d origin, OdGeVector3d direction,
            OdGeVector3d normal) const override;
  OdGeExtents3d getExtents() const override;
  double getRightEdge(bool valueOnly) const override;
  double getHeight(bool valueOnly) const override;
  OdInt32 getLayoutKind() const override { return kDgDimEqualToleranceOneUnitText; }

  const OdDgDimTextBlock& valueBlock() const { return m_value; }
  const OdDgDimTextBlock& toleranceBlock() const { return m_tolerance; }
  const OdDgDimTextAnchor& valueAnchor() const { return m_valueAnchor; }
  const OdDgDimTextAnchor& toleranceAnchor() const { return m_toleranceAnchor; }

protected:
  // The anchors from the formatted blocks.
  virtual void placeParts();

  double m_leftMargin = 0.0;
  OdDgDimTextBlock m_value;
  OdDgDimTextBlock m_tolerance;
  OdDgDimTextAnchor m_valueAnchor;
  OdDgDimTextAnchor m_toleranceAnchor;
};

// A value followed by a two-line stack of upper and lower tolerance, the
// tolerance prefix and suffix characters around the stack and the
// dimension's suffix symbol after it.
class OdDgDimStackToleranceOneUnitTextImpl : public OdDgDimToleranceOneUnitTextImpl,
                                             protected OdDgDimStackedToleranceParts
{
public:
  enum Slot
  {
    kValueSlot = 0,
    kTolerancePrefixSlot,
    kUpperSlot,
    kLowerSlot,
    kToleranceSuffixSlot,
    kSuffixSlot,
    kSlotCount
  };

  OdDgDimStackToleranceOneUnitTextImpl();
  ~OdDgDimStackToleranceOneUnitTextImpl() override;

  void setupTexts(const OdDgDimension& dimension, const EDimension& record) override;
  bool computeTexts(const OdDgDimension& dimension, const EDimension* record, OdGiWorldDraw* drawContext,
                    OdUInt32 segment, double value, double multiplier) override;
  bool draw(const OdDgDimension& dimension, OdGiWorldDraw* drawContext, OdGePoint3d origin, OdGeVector3d direction,
            OdGeVector3d normal) const override;
  OdGeExtents3d getExtents() const override;
  double getRightEdge(bool valueOnly) const override;
  double getHeight(bool valueOnly) const override;
  OdInt32 getLayoutKind() const override { return kDgDimStackToleranceOneUnitText; }

  const OdDgDimTextBlock& valueBlock() const { return m_value; }
  const OdDgDimTextBlock& upperBlock() const { return m_upperBlock; }
  const OdDgDimTextBlock& lowerBlock() const { return m_lowerBlock; }
  const OdDgDimTextAnchor& anchor(Slot slot) const { return m_anchors[slot]; }
  const OdString& tolerancePrefix() const { return m_tolerancePrefix; }
  const OdString& toleranceSuffix() const { return m_toleranceSuffix; }
  const OdString& dimensionSuffix() const { return m_dimensionSuffix; }
  // The stack's height: two tolerance lines and the gap between them.
  double stackHeight() const { return 2.0 * m_toleranceTextHeight + m_separatorMargin; }

protected:
  // The anchors from the formatted blocks; `h` is the dimension text
  // height.
  virtual void placeParts(double h);
  // The box of the value and the dimension suffix.
  OdGeExtents3d valueBox() const;

  OdString m_dimensionSuffix;
  double m_toleranceTextHeight = 0.0;
  double m_textAspect = 0.0;
  double m_textHeight = 0.0;
  OdDgTextStyleTableRecordPtr m_textStyle;
  OdDgDimTextBlock m_value;
  OdDgDimTextBlock m_upperBlock;
  OdDgDimTextBlock m_lowerBlock;
  OdDgDimTextAnchor m_anchors[kSlotCount];
};

// The value's two limits stacked in its place, the dimension's prefix and
// suffix symbols left and right of them.
class OdDgDimLimitToleranceOneUnitTextImpl : public OdDgDimToleranceOneUnitTextImpl
{
public:
  enum Slot
  {
    kUpperLimitSlot = 0,
    kLowerLimitSlot,
    kPrefixSlot,
    kSuffixSlot,
    kSlotCount
  };

  OdDgDimLimitToleranceOneUnitTextImpl();
  ~OdDgDimLimitToleranceOneUnitTextImpl() override;

  void setupTexts(const OdDgDimension& dimension, const EDimension& record) override;
  bool computeTexts(const OdDgDimension& dimension, const EDimension* record, OdGiWorldDraw* drawContext,
                    OdUInt32 segment, double value, double multiplier) override;
  bool draw(const OdDgDimension& dimension, OdGiWorldDraw* drawContext, OdGePoint3d origin, OdGeVector3d direction,
            OdGeVector3d normal) const override;
  OdGeExtents3d getExtents() const override;
  OdInt32 getLayoutKind() const override { return kDgDimLimitToleranceOneUnitText; }

  const OdDgDimTextBlock& upperLimitBlock() const { return m_upperLimit; }
  const OdDgDimTextBlock& lowerLimitBlock() const { return m_lowerLimit; }
  const OdDgDimTextAnchor& anchor(Slot slot) const { return m_anchors[slot]; }
  const OdString& dimensionPrefix() const { return m_dimensionPrefix; }
  const OdString& dimensionSuffix() const { return m_dimensionSuffix; }

protected:
  virtual void placeParts();

  double m_lower = 0.0;
  double m_separatorMargin = 0.0;
  OdString m_dimensionPrefix;
  OdString m_dimensionSuffix;
  double m_textHeight = 0.0;
  double m_textWidth = 0.0;
  OdDgTextStyleTableRecordPtr m_textStyle;
  OdDgDimTextBlock m_upperLimit;
  OdDgDimTextBlock m_lowerLimit;
  OdDgDimTextAnchor m_anchors[kSlotCount];
};
