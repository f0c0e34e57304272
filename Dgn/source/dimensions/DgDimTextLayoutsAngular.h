// The text layouts that show angles and notes: one angle, an angle with a
// plus-minus tolerance, an angle with a stacked upper and lower tolerance,
// the angle of a label line, and the unformatted text of a note.
//
// The layout factory (DgDimTextDraw.h) makes them; each formats its angle
// with an angle block, its tolerances with value blocks, places the blocks
// relative to the text origin and draws them between the base's beginDraw
// and endDraw. The value handed to computeTexts is the measured angle in
// radians, used as it is: multiplier and dimension scale do not apply to
// angles, and the note ignores it.
#pragma once

#include "dimensions/DgDimTextBlock.h"
#include "dimensions/DgDimTextDraw.h"
#include "dimensions/DgDimTextLayoutsTolerance.h"
#include "OdGeExtents3d.h"
#include "OdGePoint3d.h"
#include "OdString.h"

class OdDgDimension;
class OdDgDimOptionTolerance;
class OdGiCommonDraw;
class OdGiWorldDraw;

// The text of a note: one string in the dimension's text colour, font and
// sizes, measured once.
class OdDgDimNoteTextBlock
{
public:
  OdUInt32 colorIndex = 0;
  // Bold and italic of a TrueType font: the note's own, not the style's.
  bool italic = false;
  bool bold = false;
  bool textStyleFlag = false;
  OdUInt32 fontEntryId = 0;
  double textHeight = 0.0;
  double textWidth = 0.0;
  // Null: the database's default text style.
  OdDgTextStyleTableRecordPtr textStyle;
  OdString text;
  OdGeExtents3d textBox;

  // Draws the text as one string from `origin` along `direction` as
  // given, in the note's colour (given back afterwards unless the traits
  // lock it). An empty text draws nothing. Returns 1.
  OdUInt32 draw(const OdDgDimension* dimension, OdGiWorldDraw* worldDraw, const OdGePoint3d& origin,
                const OdGeVector3d& direction, const OdGeVector3d& normal) const;
};

// One angle.
class OdDgDimSimpleAngularTextImpl : public OdDgDimTextDraw
{
public:
  OdDgDimSimpleAngularTextImpl();
  ~OdDgDimSimpleAngularTextImpl() override;

  void setupTexts(const OdDgDimension& dimension, const EDimension& record) override;
  bool computeTexts(const OdDgDimension& dimension, const EDimension* record, OdGiWorldDraw* drawContext,
                    OdUInt32 segment, double value, double multiplier) override;
  bool draw(const OdDgDimension& dimension, OdGiWorldDraw* drawContext, OdGePoint3d origin, OdGeVector3d direction,
            OdGeVector3d normal) const override;
  OdGeExtents3d getExtents() const override { return m_angle.textBox; }
  OdInt32 getLayoutKind() const override { return kDgDimSimpleAngularText; }

  const OdDgDimAngleTextBlock& angleBlock() const { return m_angle; }

  // The angle block's settings from the dimension's format, text
  // attributes and flags, and the record's text style; shared by the
  // tolerance layouts.
  static void setUpAngleBlock(const OdDgDimension& dimension, const EDimension& record,
                              OdDgDimAngleTextBlock& block);

protected:
  OdDgDimAngleTextBlock m_angle;
};

// The angle of a label line: the secondary accuracy, the upper tolerance
// text as its template, measured with its end position.
class OdDgDimLabelLineAngularTextImpl : public OdDgDimSimpleAngularTextImpl
{
public:
  void setupTexts(const OdDgDimension& dimension, const EDimension& record) override;
  bool computeTexts(const OdDgDimension& dimension, const EDimension* record, OdGiWorldDraw* drawContext,
                    OdUInt32 segment, double value, double multiplier) override;
  OdInt32 getLayoutKind() const override { return kDgDimLabelLineAngularText; }
};

// The angle layouts with tolerances: the angle block before the
// tolerance parts, whose own box gives the value's right edge and height.
class OdDgDimAngularToleranceTextImpl : public OdDgDimTextDraw
{
public:
  double getRightEdge(bool valueOnly) const override;
  double getHeight(bool valueOnly) const override;

  const OdDgDimAngleTextBlock& angleBlock() const { return m_angle; }
  const OdGePoint3d& angleAnchor() const { return m_angleAnchor; }
  double upperValue() const { return m_upperValue; }
  double leftMargin() const { return m_leftMargin; }

protected:
  // The text rotation, the arc-length symbol and the angle block from the
  // dimension and its record; the tolerance option's settings.
  OdDgDimToleranceSettings setUpAngle(const OdDgDimension& dimension, const EDimension& record);

  double m_upperValue = 0.0;
  double m_leftMargin = 0.0;
  OdDgDimAngleTextBlock m_angle;
  OdGePoint3d m_angleAnchor;
};

// An angle followed by a plus-minus tolerance.
class OdDgDimAngularEqualToleranceTextImpl : public OdDgDimAngularToleranceTextImpl
{
public:
  OdDgDimAngularEqualToleranceTextImpl();
  ~OdDgDimAngularEqualToleranceTextImpl() override;

  void setupTexts(const OdDgDimension& dimension, const EDimension& record) override;
  bool computeTexts(const OdDgDimension& dimension, const EDimension* record, OdGiWorldDraw* drawContext,
                    OdUInt32 segment, double value, double multiplier) override;
  bool draw(const OdDgDimension& dimension, OdGiWorldDraw* drawContext, OdGePoint3d origin, OdGeVector3d direction,
            OdGeVector3d normal) const override;
  OdGeExtents3d getExtents() const override;
  OdInt32 getLayoutKind() const override { return kDgDimAngularEqualToleranceText; }

  const OdDgDimTextBlock& toleranceBlock() const { return m_tolerance; }
  const OdGePoint3d& toleranceAnchor() const { return m_toleranceAnchor; }

  // Places the two blocks from their boxes: both centred on the taller
  // one, the tolerance `leftMargin` after the angle.
  void placeBlocks();

protected:
  OdDgDimTextBlock m_tolerance;
  OdGePoint3d m_toleranceAnchor;
};

// An angle followed by an upper and a lower tolerance stacked, between a
// prefix and a suffix as tall as the stack.
class OdDgDimAngularStackToleranceTextImpl : public OdDgDimAngularToleranceTextImpl
{
public:
  OdDgDimAngularStackToleranceTextImpl();
  ~OdDgDimAngularStackToleranceTextImpl() override;

  void setupTexts(const OdDgDimension& dimension, const EDimension& record) override;
  bool computeTexts(const OdDgDimension& dimension, const EDimension* record, OdGiWorldDraw* drawContext,
                    OdUInt32 segment, double value, double multiplier) override;
  bool draw(const OdDgDimension& dimension, OdGiWorldDraw* drawContext, OdGePoint3d origin, OdGeVector3d direction,
            OdGeVector3d normal) const override;
  OdGeExtents3d getExtents() const override;
  OdInt32 getLayoutKind() const override { return kDgDimAngularStackToleranceText; }

  const OdDgDimTextBlock& upperBlock() const { return m_upper; }
  const OdDgDimTextBlock& lowerBlock() const { return m_lower; }
  const OdString& prefix() const { return m_prefix; }
  const OdString& suffix() const { return m_suffix; }
  const OdGePoint3d& prefixAnchor() const { return m_prefixAnchor; }
  const OdGePoint3d& upperAnchor() const { return m_upperAnchor; }
  const OdGePoint3d& lowerAnchor() const { return m_lowerAnchor; }
  const OdGePoint3d& suffixAnchor() const { return m_suffixAnchor; }
  double toleranceTextHeight() const { return m_toleranceTextHeight; }
  double separatorMargin() const { return m_separatorMargin; }

  // Places the angle, the prefix, the two tolerance lines and the suffix
  // from the blocks' boxes: the stack centred on the angle's half height,
  // the angle raised when the stack is taller.
  void placeBlocks();
  // The height of the stack and of the prefix and suffix beside it.
  double stackHeight() const { return 2.0 * m_toleranceTextHeight + m_separatorMargin; }

protected:
  double m_lowerValue = 0.0;
  double m_separatorMargin = 0.0;
  double m_toleranceTextHeight = 0.0;
  double m_widthFactor = 0.0;
  OdString m_prefix;
  OdString m_suffix;
  OdDgTextStyleTableRecordPtr m_textStyle;
  OdDgDimTextBlock m_upper;
  OdDgDimTextBlock m_lower;
  OdGePoint3d m_prefixAnchor;
  OdGePoint3d m_upperAnchor;
  OdGePoint3d m_lowerAnchor;
  OdGePoint3d m_suffixAnchor;
};

// The text of a note, unformatted.
class OdDgDimNoteTextImpl : public OdDgDimTextDraw
{
public:
  OdDgDimNoteTextImpl();
  ~OdDgDimNoteTextImpl() override;

  void setupTexts(const OdDgDimension& dimension, const EDimension& record) override;
  // False, nothing changed, for a point index at or past the points.
  bool computeTexts(const OdDgDimension& dimension, const EDimension* record, OdGiWorldDraw* drawContext,
                    OdUInt32 segment, double value, double multiplier) override;
  bool draw(const OdDgDimension& dimension, OdGiWorldDraw* drawContext, OdGePoint3d origin, OdGeVector3d direction,
            OdGeVector3d normal) const override;
  OdGeExtents3d getExtents() const override { return m_note.textBox; }
  OdInt32 getLayoutKind() const override { return kDgDimNoteText; }

  // Takes the text and measures it into the block's box (an empty text:
  // the origin alone; nothing measured: a character width per character).
  void setTextAndMeasure(const OdString& text, const OdDgDimension& dimension, const OdGiCommonDraw* drawContext);

  const OdDgDimNoteTextBlock& noteBlock() const { return m_note; }

protected:
  OdDgDimNoteTextBlock m_note;
};
