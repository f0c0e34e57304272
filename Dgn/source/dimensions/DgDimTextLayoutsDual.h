// The dual-unit text layout: the value in the primary units on an upper
// row and in the secondary units on a lower row, either side of a
// separator line through the text origin, each row centred on the wider
// one. The dimension's prefix and suffix symbols stand once left and right
// of both rows, centred on the separator. The dimension drawing asks for
// the separator's ends and draws it where its kind needs one.
//
// The layouts that add tolerances to each unit derive from it: its blocks,
// anchors and steps are theirs to reuse.
#pragma once

#include "dimensions/DgDimTextLayoutsTolerance.h"

class OdDgDimSimpleDoubleUnitTextImpl : public OdDgDimTextDraw
{
public:
  OdDgDimSimpleDoubleUnitTextImpl();
  ~OdDgDimSimpleDoubleUnitTextImpl() override;

  void setupTexts(const OdDgDimension& dimension, const EDimension& record) override;
  bool computeTexts(const OdDgDimension& dimension, const EDimension* record, OdGiWorldDraw* drawContext,
                    OdUInt32 segment, double value, double multiplier) override;
  bool draw(const OdDgDimension& dimension, OdGiWorldDraw* drawContext, OdGePoint3d origin, OdGeVector3d direction,
            OdGeVector3d normal) const override;
  OdGeExtents3d getExtents() const override;
  OdInt32 getLayoutKind() const override { return kDgDimSimpleDoubleUnitText; }
  bool isDualUnit() const override { return true; }
  bool hasSymbolTexts() const override { return m_hasPrefixSymbol || m_hasSuffixSymbol; }
  // Start and end at origin + x X + y Y of the stored ends; true.
  bool getSeparatorLine(OdGePoint3d& start, OdGePoint3d& end, OdGePoint3d origin, OdGeVector3d xDirection,
                        OdGeVector3d yDirection) const override;

  const OdDgDimTextBlock& primaryBlock() const { return m_primary; }
  const OdDgDimTextBlock& secondaryBlock() const { return m_secondary; }
  const OdDgDimAltFormatSettings& primaryAltFormat() const { return m_primaryAltFormat; }
  const OdDgDimAltFormatSettings& secondaryAltFormat() const { return m_secondaryAltFormat; }
  const OdString& prefixSymbol() const { return m_prefixSymbol; }
  const OdString& suffixSymbol() const { return m_suffixSymbol; }
  double primaryUnitFactor() const { return m_primaryUnitFactor; }
  double secondaryUnitFactor() const { return m_secondaryUnitFactor; }
  const OdDgDimTextAnchor& prefixSymbolAnchor() const { return m_prefixSymbolAnchor; }
  const OdDgDimTextAnchor& suffixSymbolAnchor() const { return m_suffixSymbolAnchor; }
  const OdDgDimTextAnchor& primaryAnchor() const { return m_primaryAnchor; }
  const OdDgDimTextAnchor& secondaryAnchor() const { return m_secondaryAnchor; }
  const OdDgDimTextAnchor& separatorStart() const { return m_separatorStart; }
  const OdDgDimTextAnchor& separatorEnd() const { return m_separatorEnd; }

protected:
  // The steps of computeTexts: the scaled value, the two blocks
  // formatted, the parts placed.
  virtual void formatBlocks(const OdDgDimension& dimension, OdGiWorldDraw* drawContext, OdUInt32 segment, double x);
  virtual void placeParts();
  // The symbol texts beside both rows, when there are any.
  void drawSymbolTexts(const OdDgDimension& dimension, OdGiWorldDraw* drawContext, const OdGePoint3d& P,
                       const OdGeVector3d& X, const OdGeVector3d& Y, const OdGeVector3d& N) const;
  // The symbol texts' boxes into `box`.
  void addSymbolTexts(OdGeExtents3d& box) const;

  OdDgDimAltFormatSettings m_primaryAltFormat;
  OdDgDimAltFormatSettings m_secondaryAltFormat;
  OdString m_prefixSymbol;
  OdString m_suffixSymbol;
  double m_scale = 1.0;
  double m_primaryUnitFactor = 1.0;
  double m_secondaryUnitFactor = 1.0;
  double m_textGap = 0.0;
  double m_textHeight = 0.0;
  double m_textWidth = 0.0;
  OdDgTextStyleTableRecordPtr m_textStyle;
  OdDgDimTextBlock m_primary;
  OdDgDimTextBlock m_secondary;
  OdDgDimTextAnchor m_prefixSymbolAnchor;
  OdDgDimTextAnchor m_suffixSymbolAnchor;
  OdDgDimTextAnchor m_primaryAnchor;
  OdDgDimTextAnchor m_secondaryAnchor;
  OdDgDimTextAnchor m_separatorStart;
  OdDgDimTextAnchor m_separatorEnd;
  bool m_hasPrefixSymbol = false;
  bool m_hasSuffixSymbol = false;
};

// The alternate format an alternate-format option gives (null: the
// defaults, not enabled), with the keep-denominator switch given.
OdDgDimAltFormatSettings odDgDimAltFormatOf(const OdDgDimOptionAltFormat* option, bool keepFractionDenominator);
