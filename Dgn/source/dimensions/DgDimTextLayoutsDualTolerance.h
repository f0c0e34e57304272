// The dual-unit text layouts that also show tolerances: each unit's row of
// the dual-unit layout gets its own tolerance parts, a plus-minus tolerance
// after the value, a stack of upper and lower tolerance after it, or the
// value's two limits in its place. The rows, the separator and the
// dimension's prefix and suffix symbols stay those of the dual-unit layout.
//
// The option keeps its tolerances in primary units. Both rows take them
// converted by the primary unit factor, so that they show one length, each
// row in its own units: a row left unconverted would show another
// tolerance, or other limits, than the primary row whenever the primary
// units are not the model's.
#pragma once

#include "dimensions/DgDimTextLayoutsDual.h"

// What the dual-unit layouts with tolerances share: the reading of the
// tolerance option and the box of the two values.
class OdDgDimToleranceDoubleUnitTextImpl : public OdDgDimSimpleDoubleUnitTextImpl
{
protected:
  // The tolerance option's settings; a derived layout may give others.
  virtual OdDgDimToleranceSettings readTolerance(const OdDgDimension& dimension) const;
  // The box of the value parts of the rows: both values and the prefix
  // symbol text.
  OdGeExtents3d valuePartsBox() const;
};

// Each value followed by its plus-minus tolerance.
class OdDgDimEqualToleranceDoubleUnitTextImpl : public OdDgDimToleranceDoubleUnitTextImpl
{
public:
  OdDgDimEqualToleranceDoubleUnitTextImpl();
  ~OdDgDimEqualToleranceDoubleUnitTextImpl() override;

  void setupTexts(const OdDgDimension& dimension, const EDimension& record) override;
  bool draw(const OdDgDimension& dimension, OdGiWorldDraw* drawContext, OdGePoint3d origin, OdGeVector3d direction,
            OdGeVector3d normal) const override;
  OdGeExtents3d getExtents() const override;
  double getRightEdge(bool valueOnly) const override;
  double getHeight(bool valueOnly) const override;
  OdInt32 getLayoutKind() const override { return kDgDimEqualToleranceDoubleUnitText; }

  const OdDgDimTextBlock& primaryToleranceBlock() const { return m_primaryTolerance; }
  const OdDgDimTextBlock& secondaryToleranceBlock() const { return m_secondaryTolerance; }
  const OdDgDimTextAnchor& primaryToleranceAnchor() const { return m_primaryToleranceAnchor; }
  const OdDgDimTextAnchor& secondaryToleranceAnchor() const { return m_secondaryToleranceAnchor; }

protected:
  void formatBlocks(const OdDgDimension& dimension, OdGiWorldDraw* drawContext, OdUInt32 segment,
                    double x) override;
  void placeParts() override;

  double m_upper = 0.0;
  double m_leftMargin = 0.0;
  OdDgDimTextBlock m_primaryTolerance;
  OdDgDimTextBlock m_secondaryTolerance;
  OdDgDimTextAnchor m_primaryToleranceAnchor;
  OdDgDimTextAnchor m_secondaryToleranceAnchor;
};

// Each value followed by a two-line stack of its upper and lower tolerance,
// the tolerance prefix and suffix characters around each stack.
class OdDgDimStackToleranceDoubleUnitTextImpl : public OdDgDimToleranceDoubleUnitTextImpl,
                                                protected OdDgDimStackedToleranceParts
{
public:
  enum Slot
  {
    kPrimaryTolerancePrefixSlot = 0,
    kPrimaryUpperSlot,
    kPrimaryLowerSlot,
    kPrimaryToleranceSuffixSlot,
    kSecondaryTolerancePrefixSlot,
    kSecondaryUpperSlot,
    kSecondaryLowerSlot,
    kSecondaryToleranceSuffixSlot,
    kSlotCount
  };

  OdDgDimStackToleranceDoubleUnitTextImpl();
  ~OdDgDimStackToleranceDoubleUnitTextImpl() override;

  void setupTexts(const OdDgDimension& dimension, const EDimension& record) override;
  bool draw(const OdDgDimension& dimension, OdGiWorldDraw* drawContext, OdGePoint3d origin, OdGeVector3d direction,
            OdGeVector3d normal) const override;
  OdGeExtents3d getExtents() const override;
  double getRightEdge(bool valueOnly) const override;
  double getHeight(bool valueOnly) const override;
  OdInt32 getLayoutKind() const override { return kDgDimStackToleranceDoubleUnitText; }

  const OdDgDimTextBlock& primaryUpperBlock() const { return m_primaryUpper; }
  const OdDgDimTextBlock& primaryLowerBlock() const { return m_primaryLower; }
  const OdDgDimTextBlock& secondaryUpperBlock() const { return m_secondaryUpper; }
  const OdDgDimTextBlock& secondaryLowerBlock() const { return m_secondaryLower; }
  const OdDgDimTextAnchor& anchor(Slot slot) const { return m_anchors[slot]; }
  const OdString& tolerancePrefix() const { return m_tolerancePrefix; }
  const OdString& toleranceSuffix() const { return m_toleranceSuffix; }
  // A stack's height: two tolerance lines and the gap between them.
  double stackHeight() const { return 2.0 * m_toleranceTextHeight + m_separatorMargin; }

protected:
  void formatBlocks(const OdDgDimension& dimension, OdGiWorldDraw* drawContext, OdUInt32 segment,
                    double x) override;
  void placeParts() override;
  // Width of the tolerance symbols: the stack's height at the text's
  // aspect.
  double symbolWidth() const;

  double m_upper = 0.0;
  double m_toleranceTextHeight = 0.0;
  OdDgDimTextBlock m_primaryUpper;
  OdDgDimTextBlock m_primaryLower;
  OdDgDimTextBlock m_secondaryUpper;
  OdDgDimTextBlock m_secondaryLower;
  OdDgDimTextAnchor m_anchors[kSlotCount];
};

// Per unit, the upper limit over the lower limit; the inherited primary
// and secondary blocks hold the upper limits.
class OdDgDimLimitToleranceDoubleUnitTextImpl : public OdDgDimToleranceDoubleUnitTextImpl
{
public:
  OdDgDimLimitToleranceDoubleUnitTextImpl();
  ~OdDgDimLimitToleranceDoubleUnitTextImpl() override;

  void setupTexts(const OdDgDimension& dimension, const EDimension& record) override;
  bool draw(const OdDgDimension& dimension, OdGiWorldDraw* drawContext, OdGePoint3d origin, OdGeVector3d direction,
            OdGeVector3d normal) const override;
  OdGeExtents3d getExtents() const override;
  OdInt32 getLayoutKind() const override { return kDgDimLimitToleranceDoubleUnitText; }

  const OdDgDimTextBlock& primaryLowerLimitBlock() const { return m_primaryLowerLimit; }
  const OdDgDimTextBlock& secondaryLowerLimitBlock() const { return m_secondaryLowerLimit; }
  const OdDgDimTextAnchor& primaryLowerLimitAnchor() const { return m_primaryLowerLimitAnchor; }
  const OdDgDimTextAnchor& secondaryLowerLimitAnchor() const { return m_secondaryLowerLimitAnchor; }

protected:
  void formatBlocks(const OdDgDimension& dimension, OdGiWorldDraw* drawContext, OdUInt32 segment,
                    double x) override;
  void placeParts() override;

  double m_upper = 0.0;
  double m_lower = 0.0;
  double m_separatorMargin = 0.0;
  OdDgDimTextBlock m_primaryLowerLimit;
  OdDgDimTextBlock m_secondaryLowerLimit;
  OdDgDimTextAnchor m_primaryLowerLimitAnchor;
  OdDgDimTextAnchor m_secondaryLowerLimitAnchor;
};
