// The text layouts of a dimension segment whose text is made of text items
// (linkages of sub-type 5) instead of one value: each item has its own
// string, font, sizes and attributes, may hold "*" where the measured value
// goes and may end its line. The items are laid out in lines (stacked
// upwards, the last line on the base line) and drawn one string each.
//
// The factory (DgDimTextDraw.h) builds the linear layout, or the angular one
// for angle values, whenever the record keeps items for the segment.
#pragma once

#include <vector>

#include "database/DgElementId.h"
#include "dimensions/DgDimTextDraw.h"
#include "dimensions/DgDimTextGeometryDraw.h"
#include "dimensions/DgDimTextLayoutsAngular.h"
#include "OdGeExtents3d.h"
#include "OdGePoint2d.h"
#include "OdString.h"

class EDimension;
class OdDgDimension;
class OdDgDimensionTextItemLinkageImpl;
class OdGiCommonDraw;
class OdGiWorldDraw;

// One text item as the layouts use it.
class OdDgDimensionMultilineTextItem
{
public:
  // Font, text height and character width of the string.
  OdUInt32 fontEntryId = 0;
  double height = 0.0;
  double width = 0.0;
  // Where the string starts relative to the text origin: first as the
  // linkage gives it, then as the line layout places it.
  double offsetX = 0.0;
  double offsetY = 0.0;
  // A DGN justification code; only the first item's counts.
  OdUInt32 justification = 0;
  OdDgTextDecorations attributes;
  OdString text;
  // The measured box of the string, relative to its start; empty until
  // measured.
  OdGeExtents3d box;

  // Bits 0 to 31 of the first attribute flag word (indexes 0 to 31) and
  // bits 0 to 11 of the second (32 to 43), as 0 or 1. OdError(eInvalidIndex)
  // for any other index.
  int attributeFlag(int index) const;

  // Every field from the linkage. A font of -1 is `defaultFont`; without
  // the italic switch there is no slant. When `rootModelId` opens as a
  // model the lengths go from storage units into its working units
  // (spacing and slant stay as stored).
  void setFromLinkage(const OdDgElementId& rootModelId, const OdDgDimensionTextItemLinkageImpl& linkage,
                      OdUInt32 defaultFont);
  // The value text in place of the first "*", then the string measured
  // into the box.
  void substituteAndMeasure(const OdDgDimension* dimension, const OdGiCommonDraw* drawContext,
                            const OdString& valueText);
  // Draws the string starting at `P` along `X` about `N`. False (nothing
  // drawn) when no font record is found. A text style table or entry of
  // another kind throws OdError(eNotThatKindOfClass).
  bool draw(const OdDgDimension& dimension, OdGiWorldDraw* worldDraw, OdGePoint3d P, const OdGeVector3d& X,
            const OdGeVector3d& N) const;
  const OdGeExtents3d& getBox() const { return box; }
};

typedef std::vector<OdDgDimensionMultilineTextItem> OdDgDimensionMultilineTextItems;

// The items the record keeps for `segment` (segments 0 and 1 read index
// 0, segment s the index s - 1), in order; linkage slots that give nothing
// are skipped. Nothing happens without a dimension or a record.
void collectMultilineTextItems(OdDgDimensionMultilineTextItems& items, const OdDgDimension* dimension,
                               const EDimension* record, OdUInt32 segment);
// Puts the value into every item and measures it, then groups the items
// into lines (a line ends after an item with the line-break switch) and
// writes each item's offset: lines stacked upwards from y = 0 with half the
// last line's height between them, each line started by the first item's
// justification (left, centred or right against the widest line), each
// item centred vertically in its line.
void layoutMultilineTextItems(OdDgDimensionMultilineTextItems& items, const OdDgDimension* dimension,
                              const OdGiCommonDraw* drawContext, const OdString& valueText);
// Draws every item with a measured string (items of no width are skipped)
// at its offset from `origin`.
void drawMultilineTextItems(const OdDgDimensionMultilineTextItems& items, const OdDgDimension& dimension,
                            OdGiWorldDraw* worldDraw, const OdGePoint3d& origin, const OdGeVector3d& X,
                            const OdGeVector3d& N);
// The box of all measured items, always holding the text origin.
OdGeExtents3d getMultilineTextExtents(const OdDgDimensionMultilineTextItems& items);

// The point both of whose coordinates are the largest finite double: the
// separator that goes between consecutive groups of points in one list.
OdGePoint2d maxPoint2d();

// What both multi-line layouts keep: the items and the value text the
// last computation put into them.
class OdDgDimMultilineTextItemsHolder
{
public:
  const OdDgDimensionMultilineTextItems& items() const { return m_items; }
  const OdString& valueText() const { return m_valueText; }

protected:
  OdDgDimensionMultilineTextItems m_items;
  OdString m_valueText;
};

// Text items around a linear value: the value in the primary units,
// formatted once into the "*" of the items.
class OdDgDimMultilineLinearImpl : public OdDgDimSimpleOneUnitTextImpl, public OdDgDimMultilineTextItemsHolder
{
public:
  OdDgDimMultilineLinearImpl();
  ~OdDgDimMultilineLinearImpl() override;

  bool computeTexts(const OdDgDimension& dimension, const EDimension* record, OdGiWorldDraw* drawContext,
                    OdUInt32 segment, double value, double multiplier) override;
  bool draw(const OdDgDimension& dimension, OdGiWorldDraw* drawContext, OdGePoint3d origin, OdGeVector3d direction,
            OdGeVector3d normal) const override;
  OdGeExtents3d getExtents() const override { return getMultilineTextExtents(m_items); }
  OdInt32 getLayoutKind() const override { return kDgDimMultilineLinearText; }
};

// Text items around an angle.
class OdDgDimMultilineAngularImpl : public OdDgDimSimpleAngularTextImpl, public OdDgDimMultilineTextItemsHolder
{
public:
  OdDgDimMultilineAngularImpl();
  ~OdDgDimMultilineAngularImpl() override;

  bool computeTexts(const OdDgDimension& dimension, const EDimension* record, OdGiWorldDraw* drawContext,
                    OdUInt32 segment, double value, double multiplier) override;
  bool draw(const OdDgDimension& dimension, OdGiWorldDraw* drawContext, OdGePoint3d origin, OdGeVector3d direction,
            OdGeVector3d normal) const override;
  OdGeExtents3d getExtents() const override { return getMultilineTextExtents(m_items); }
  OdInt32 getLayoutKind() const override { return kDgDimMultilineAngularText; }
};
