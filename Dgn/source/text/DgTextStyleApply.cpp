#include "text/DgTextStyleApply.h"

#include <cmath>

#include "elements/DgTextNodeRecord.h"
#include "elements/DgTextRecord.h"

namespace
{
typedef OdDgTextStyleData D;

OdUInt64 bits(std::initializer_list<unsigned> flags)
{
  OdUInt64 v = 0;
  for (unsigned f : flags)
    v |= OdUInt64(1) << f;
  return v;
}

OdUInt64 range(unsigned first, unsigned last)
{
  OdUInt64 v = 0;
  for (unsigned f = first; f <= last; ++f)
    v |= OdUInt64(1) << f;
  return v;
}

// The style's values with its parents and the unit factor applied, taken
// from a copy.
OdResult effectiveData(const CDGTextStyle& style, const OdDgTextStyleLookup& lookup, double f, D& out)
{
  D resolved;
  const OdResult res = style.getResolvedData(lookup, resolved);
  if (res != eOk)
    return res;
  CDGTextStyle scaled;
  scaled.setData(resolved);
  scaled.applyUnitScale(f > 1e-10 ? f : 1.0);
  out = scaled.data();
  return eOk;
}

// The properties texts and text nodes share, into their attribute block.
void copyIntoBlock(const D& d, OdUInt32 styleId, CDGTextParams& b)
{
  b.textStyleFlag = 1;
  b.textStyleEntryId = static_cast<OdInt32>(styleId);
  b.fullJustification = d.hasFlag(D::kFullJustification);
  // Spacing: fixed width, else factor, else none; the value is kept.
  b.interCharSpacing = 0;
  b.fixedWidthSpacing = d.hasFlag(D::kFixedWidthSpacing);
  b.factorSpacing = !b.fixedWidthSpacing && d.hasFlag(D::kFactorSpacing);
  b.characterSpacing = d.characterSpacing;
  b.slantAngle = d.slant;
  b.slant = d.hasFlag(D::kItalics);
  b.underlineOffset = d.underlineOffset;
  b.textOffsetX = d.textOffsetX;
  b.textOffsetY = d.textOffsetY;
  b.textOffsetFlag = 1; // as the offset setter does, whatever the offset
  b.backwards = (d.textDirection & D::kBackwards) != 0;
  b.upsideDown = (d.textDirection & D::kUpsideDown) != 0;
  b.vertical = (d.textDirection & D::kVertical) != 0;
  b.bigFontEntryId = d.bigFontEntryId;
  b.bigFontFlag = d.bigFontEntryId != 0;
  b.backgroundBorderLineStyle = d.backgroundLineStyle;
  b.backgroundBorderWeight = d.backgroundWeight;
  b.backgroundBorderColor = d.backgroundColor;
  b.backgroundFillColor = d.backgroundFillColor;
  b.backgroundBorderPaddingX = d.backgroundBorderX;
  b.backgroundBorderPaddingY = d.backgroundBorderY;
  b.backgroundFlag = d.hasFlag(D::kBackground);
  b.overlineOffset = d.overlineOffset;
  b.underlineColor = d.underlineColor;
  b.underlineLineStyle = d.underlineLineStyle;
  b.underlineWeight = d.underlineWeight;
  b.underline = d.hasFlag(D::kUnderline);
  b.underlineStyleFlag = d.hasFlag(D::kUnderlineStyle);
  b.overlineColor = d.overlineColor;
  b.overlineLineStyle = d.overlineLineStyle;
  b.overlineWeight = d.overlineWeight;
  b.overline = d.hasFlag(D::kOverline);
  b.overlineStyleFlag = d.hasFlag(D::kOverlineStyle);
  if (d.hasFlag(D::kColor))
    b.colorIndex = d.textColor;
  b.colorFlag = d.hasFlag(D::kColor);
  b.subscript = d.hasFlag(D::kSubscript);
  b.superscript = d.hasFlag(D::kSuperscript);
  b.bold = d.hasFlag(D::kBold);
}

// The override flags after a copy: the copied properties follow the style
// again, the sizes and the properties whose setters mark them stay marked,
// the rest keep what they had.
void settleOverrides(CDGTextParams& b, OdUInt64 cleared, OdUInt64 set)
{
  OdUInt64 flags = (OdUInt64(b.overrideFlags1) << 32) | b.overrideFlags0;
  flags = (flags & ~cleared) | set;
  b.overrideFlags0 = static_cast<OdUInt32>(flags);
  b.overrideFlags1 = static_cast<OdUInt32>(flags >> 32);
  b.overridesFlag = 1;
}

const OdUInt64 kClearedForTexts =
    bits({0, 1, 4, 6, 7, 8, 9, 13, 14}) | range(19, 32) | bits({38, 39, 43});
const OdUInt64 kSetForTexts = bits({2, 3, 15, 16, 17, 18, 36, 41, 42});
} // namespace

OdResult odDgApplyTextStyle(OdDgTextRecord& text, const CDGTextStyle& style, const OdDgTextStyleLookup& lookup,
                            double unitFactor)
{
  D d;
  const OdResult res = effectiveData(style, lookup, unitFactor, d);
  if (res != eOk)
    return res;
  CDGTextParams b = text.textPropertyBlock();
  copyIntoBlock(d, style.getEntryId(), b);
  settleOverrides(b, kClearedForTexts, kSetForTexts);
  text.setFontEntryId(d.fontEntryId);
  text.setJustification(d.justification);
  text.setCharacterWidth(d.width);
  text.setCharacterHeight(d.height);
  text.setTextPropertyBlock(b);
  return eOk;
}

OdResult odDgApplyTextStyle(OdDgTextNodeRecord& node, const CDGTextStyle& style, const OdDgTextStyleLookup& lookup,
                            double unitFactor)
{
  D d;
  const OdResult res = effectiveData(style, lookup, unitFactor, d);
  if (res != eOk)
    return res;
  CDGTextParams b = node.textPropertyBlock();
  const OdUInt64 italicsBefore = OdUInt64((b.overrideFlags0 >> 15) & 1u) << 15;
  const OdUInt8 slantBefore = b.slant;
  copyIntoBlock(d, style.getEntryId(), b);
  // A node takes the style's slant angle but not its italics: its slant
  // setter turns the slant on for an angle off zero and leaves it as it
  // was otherwise.
  b.slant = std::fabs(d.slant) > 1e-10 ? 1 : slantBefore;
  b.lineSpacingType = static_cast<OdUInt8>(d.lineSpacingType());
  // Text nodes also give up their line spacing, line length and spacing
  // type; their slant operations leave the italics flag as it was.
  settleOverrides(b, kClearedForTexts | bits({5, 11, 15, 40}), (kSetForTexts & ~bits({15})) | italicsBefore);
  node.setFontEntryId(d.fontEntryId);
  node.setJustification(d.justification);
  // A node's sizes and spacing must stay positive: a style without them
  // leaves the node's own.
  if (d.width > 0.0)
    node.setCharacterWidth(d.width);
  if (d.height > 0.0)
    node.setCharacterHeight(d.height);
  if (d.lineSpacing >= 0.0)
    node.setLineSpacing(d.lineSpacing);
  node.setMaxLength(d.shortValue3);
  node.setTextPropertyBlock(b);
  return eOk;
}

bool odDgGetItalicsFlag(const CDGTextParams& block, const OdDgTextStyleLookup& lookup,
                        const CDGTextStyle* activeStyle)
{
  if (block.overrideFlags0 & (1u << 15))
    return block.slant != 0;
  const OdInt32 id = block.textStyleFlag ? block.textStyleEntryId : -1;
  const CDGTextStyle* style = (id > 0 && lookup) ? lookup(static_cast<OdUInt32>(id)) : nullptr;
  if (!style)
    style = activeStyle;
  if (!style)
    return false;
  D d;
  if (style->getResolvedData(lookup, d) != eOk)
    d = style->data();
  return d.hasFlag(D::kItalics);
}
