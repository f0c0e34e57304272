// The properties texts and text nodes keep in their text attribute block,
// one by one by name. Each holder answers the block and changes it on a
// copy (its write check included); the accessors here are the same for
// both. A setter of a property a text style controls marks the property's
// override flag, so that the element's own value wins over its style's.
#pragma once

#include <functional>

#include "text/DgTextProperties.h"
#include "OdGeVector2d.h"
#include "OdResult.h"

// Accessor name, block field, override flag (-1: none).
#define DG_TEXT_BLOCK_FLAGS(X)                                                                   \
  X(InterCharSpacingFlag, interCharSpacing, -1)                                                             \
  X(FixedWidthSpacingFlag, fixedWidthSpacing, -1)                                                            \
  X(SlantFlag, slant, 4)                                                                         \
  X(VerticalFlag, vertical, -1)                                                                     \
  X(AttributeFlag5, attributeFlag5, -1)                                                                   \
  X(TransientFlag1, transientFlag1, -1)                                                                 \
  X(TransientFlag2, transientFlag2, -1)                                                                 \
  X(TextOffsetFlag, textOffsetFlag, -1)                                                                   \
  X(CodePageFlag, codePageFlag, -1)                                                               \
  X(BigFontFlag, bigFontFlag, 1)                                                               \
  X(BackgroundFlag, backgroundFlag, -1)                                                         \
  X(SubscriptFlag, subscript, 18)                                                                   \
  X(SuperscriptFlag, superscript, 17)                                                                 \
  X(TransientFlag3, transientFlag3, -1)                                                                \
  X(TextStyleFlag, textStyleFlag, -1)                                                                \
  X(UnderlineStyleFlag, underlineStyleFlag, 26)                                                     \
  X(OverlineStyleFlag, overlineStyleFlag, 29)                                                      \
  X(OverridesFlag, overridesFlag, -1)                                                                \
  X(AuxiliaryLengthFlag, auxiliaryLengthFlag, -1)                                                          \
  X(ColorFlag, colorFlag, 36)                                                               \
  X(FactorSpacingFlag, factorSpacing, 43)                                                            \
  X(TransientFlag4, transientFlag4, -1)

// Accessor name, block field, type: values only the block's group setters
// change (setBackground, setUnderlineStyle, setOverlineStyle).
#define DG_TEXT_BLOCK_READ_ONLY(X)                                                               \
  X(BackgroundBorderLineStyle, backgroundBorderLineStyle, OdUInt32)                                            \
  X(BackgroundBorderWeight, backgroundBorderWeight, OdUInt32)                                               \
  X(BackgroundBorderColor, backgroundBorderColor, OdUInt32)                                                \
  X(BackgroundFillColor, backgroundFillColor, OdUInt32)                                                 \
  X(UnderlineColor, underlineColor, OdUInt32)                                                       \
  X(UnderlineLineStyle, underlineLineStyle, OdUInt32)                                                   \
  X(UnderlineWeight, underlineWeight, OdUInt32)                                                      \
  X(OverlineColor, overlineColor, OdUInt32)                                                        \
  X(OverlineLineStyle, overlineLineStyle, OdUInt32)                                                    \
  X(OverlineWeight, overlineWeight, OdUInt32)                                                       \
  X(SlantAngle, slantAngle, double)                                                                 \
  X(UnderlineOffset, underlineOffset, double)                                                            \
  X(OverlineOffset, overlineOffset, double)                                                             \
  X(CodePage, codePage, OdUInt32)                                                                \
  X(BigFontEntryId, bigFontEntryId, OdUInt32)                                                   \
  X(TextStyleEntryId, textStyleEntryId, OdInt32)                                                      \
  X(LineSpacingType, lineSpacingType, OdUInt8)                                                        \
  X(AttributeExtByte7, attributeExtByte7, OdUInt8)                                                        \
  X(AuxiliaryLength, auxiliaryLength, double)

class OdDgTextExtendedProperties
{
public:
  virtual ~OdDgTextExtendedProperties() = default;

  // The block as read now.
  virtual CDGTextParams getTextProperties() const = 0;
  // Write check, then `change` on a copy of the block, which is stored.
  virtual OdResult changeTextProperties(const std::function<void(CDGTextParams&)>& change) = 0;

#define DG_TEXT_BLOCK_FLAG_ACCESSORS(Name, Field, Override)                                      \
  bool get##Name() const { return getTextProperties().Field != 0; }                              \
  OdResult set##Name(bool on)                                                                    \
  {                                                                                              \
    return changeTextProperties([on](CDGTextParams& b) {                                  \
      b.Field = on ? 1 : 0;                                                                      \
      OdDgTextProperties::markOverride(b, Override);                                             \
    });                                                                                          \
  }
  DG_TEXT_BLOCK_FLAGS(DG_TEXT_BLOCK_FLAG_ACCESSORS)
#undef DG_TEXT_BLOCK_FLAG_ACCESSORS

  // The flags the block's own setters keep (value and override together),
  // so that every holder changes them the one way.
#define DG_TEXT_BLOCK_SETTER_FLAGS(X)                                                            \
  X(UnderlineFlag, underline, setUnderline)                                                      \
  X(OverlineFlag, overline, setOverline)                                                         \
  X(BoldFlag, bold, setBold)                                                                     \
  X(FullJustificationFlag, fullJustification, setFullJustification)
#define DG_TEXT_BLOCK_SETTER_ACCESSORS(Name, Field, Setter)                                      \
  bool get##Name() const { return getTextProperties().Field != 0; }                              \
  OdResult set##Name(bool on)                                                                    \
  {                                                                                              \
    return changeTextProperties([on](CDGTextParams& b) { OdDgTextProperties::Setter(b, on); });  \
  }
  DG_TEXT_BLOCK_SETTER_FLAGS(DG_TEXT_BLOCK_SETTER_ACCESSORS)
#undef DG_TEXT_BLOCK_SETTER_ACCESSORS

#define DG_TEXT_BLOCK_GETTERS(Name, Field, Type)                                                 \
  Type get##Name() const { return getTextProperties().Field; }
  DG_TEXT_BLOCK_READ_ONLY(DG_TEXT_BLOCK_GETTERS)
#undef DG_TEXT_BLOCK_GETTERS

  // The stacked-fraction values the node layout reads (alignment, part and
  // bar, each 0 to 3), and whether line feeds follow; no override.
#define DG_TEXT_BLOCK_SMALL_VALUES(X)                                                            \
  X(AttributeExtBits3, attributeExtBits3)                                                                 \
  X(AttributeExtBits1, attributeExtBits1)                                                                 \
  X(AttributeExtBits5, attributeExtBits5)
#define DG_TEXT_BLOCK_SMALL_ACCESSORS(Name, Field)                                               \
  OdUInt8 get##Name() const { return getTextProperties().Field; }                                \
  OdResult set##Name(OdUInt8 value)                                                              \
  {                                                                                              \
    return changeTextProperties([value](CDGTextParams& b) { b.Field = value & 3u; });    \
  }
  DG_TEXT_BLOCK_SMALL_VALUES(DG_TEXT_BLOCK_SMALL_ACCESSORS)
#undef DG_TEXT_BLOCK_SMALL_ACCESSORS
  bool getAttributeExtByte7Flag() const { return getTextProperties().attributeExtByte7 != 0; }
  OdResult setAttributeExtByte7Flag(bool on) { return setAttributeExtByte7(on ? 1 : 0); }

  OdGeVector2d getBackgroundBorderPadding() const;
  OdGeVector2d getTextOffset() const;
  // The value and the first type set, in the order absolute, fixed width,
  // factor.
  void getCharacterSpacing(double& value, OdDgTextProperties::SpacingType& type) const;

  // The value is kept whatever the type; type none clears the three type
  // flags and nothing else.
  OdResult setCharacterSpacing(OdDgTextProperties::SpacingType type, double value);
  // Override flag 4; a slant outside 1e-10 of zero also sets the slant flag
  // (and, for a text, marks override flag 15, which a node leaves alone).
  virtual OdResult setSlantAngle(double angle);
  // The glyphs mirrored along (backwards) or across (upside down) the
  // baseline, override flags 41 and 42: each holder mirrors its own way.
  bool getBackwardsFlag() const { return getTextProperties().backwards != 0; }
  virtual OdResult setBackwardsFlag(bool on) = 0;
  bool getUpsideDownFlag() const { return getTextProperties().upsideDown != 0; }
  virtual OdResult setUpsideDownFlag(bool on) = 0;
  OdResult setUnderlineOffset(double offset);
  OdResult setOverlineOffset(double offset);
  OdResult setTextOffset(const OdGeVector2d& offset);
  // Sets the auxiliary length flag; no override. A node wraps its lines
  // at this length.
  OdResult setAuxiliaryLength(double length);
  // Sets the code page flag; no override.
  OdResult setCodePage(OdUInt32 codePage);
  // Keeps the low two bits; override flag 40.
  OdResult setLineSpacingType(OdUInt8 type);
  OdResult setAttributeExtByte7(OdUInt8 value);
  OdResult setBackground(OdUInt32 lineStyle, OdUInt32 weight, OdUInt32 color, OdUInt32 fillColor,
                         const OdGeVector2d& padding);
  OdResult setUnderlineStyle(OdUInt32 color, OdUInt32 lineStyle, OdUInt32 weight);
  OdResult setOverlineStyle(OdUInt32 color, OdUInt32 lineStyle, OdUInt32 weight);
};
