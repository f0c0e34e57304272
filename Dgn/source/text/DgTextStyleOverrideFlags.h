// The 44 style override flags of texts, text nodes and text styles, one by
// one. On a text or a text node flag k set means the element's own value of
// property k wins over its text style's; on a text style, that the style's
// own value wins over its parent's. Each holder stores the flags its own
// way and answers the two bit operations; the named accessors are the same
// for all of them.
#pragma once

#include "OdPlatformTypes.h"

// Flag number, accessor name.
#define DG_TEXT_OVERRIDE_FLAGS(X)                                                                 \
  X(0, FontOverrideFlag)                                                                          \
  X(1, BigFontOverrideFlag)                                                                       \
  X(2, CharacterWidthOverrideFlag)                                                                \
  X(3, CharacterHeightOverrideFlag)                                                               \
  X(4, SlantAngleOverrideFlag)                                                                    \
  X(5, LineSpacingOverrideFlag)                                                                   \
  X(6, CharacterSpacingOverrideFlag)                                                              \
  X(7, UnderlineOffsetOverrideFlag)                                                               \
  X(8, OverlineOffsetOverrideFlag)                                                                \
  X(9, JustificationOverrideFlag)                                                                 \
  X(10, OverrideFlag10)                                                                           \
  X(11, LineLengthOverrideFlag)                                                                   \
  X(12, VerticalOverrideFlag)                                                                     \
  X(13, UnderlineOverrideFlag)                                                                    \
  X(14, OverlineOverrideFlag)                                                                     \
  X(15, ItalicsOverrideFlag)                                                                      \
  X(16, BoldOverrideFlag)                                                                         \
  X(17, SuperscriptOverrideFlag)                                                                  \
  X(18, SubscriptOverrideFlag)                                                                    \
  X(19, FixedWidthSpacingOverrideFlag)                                                            \
  X(20, BackgroundOverrideFlag)                                                                   \
  X(21, BackgroundBorderLineStyleOverrideFlag)                                                    \
  X(22, BackgroundBorderWeightOverrideFlag)                                                       \
  X(23, BackgroundBorderColorOverrideFlag)                                                        \
  X(24, BackgroundFillColorOverrideFlag)                                                          \
  X(25, BackgroundBorderPaddingOverrideFlag)                                                      \
  X(26, UnderlineStyleOverrideFlag)                                                               \
  X(27, UnderlineWeightOverrideFlag)                                                              \
  X(28, UnderlineColorOverrideFlag)                                                               \
  X(29, OverlineStyleOverrideFlag)                                                                \
  X(30, OverlineWeightOverrideFlag)                                                               \
  X(31, OverlineColorOverrideFlag)                                                                \
  X(32, TextOffsetOverrideFlag)                                                                   \
  X(33, OverrideFlag33)                                                                           \
  X(34, OverlineLineStyleOverrideFlag)                                                            \
  X(35, UnderlineLineStyleOverrideFlag)                                                           \
  X(36, ColorOverrideFlag)                                                                        \
  X(37, OverrideFlag37)                                                                           \
  X(38, HasColorOverrideFlag)                                                                     \
  X(39, FullJustificationOverrideFlag)                                                            \
  X(40, LineSpacingTypeOverrideFlag)                                                              \
  X(41, BackwardsOverrideFlag)                                                                    \
  X(42, UpsideDownOverrideFlag)                                                                   \
  X(43, FactorSpacingOverrideFlag)

class OdDgTextStyleOverrideFlags
{
public:
  static constexpr unsigned kFlagCount = 44;

  virtual ~OdDgTextStyleOverrideFlags() = default;

  // Flag k (false for k of 44 and more).
  virtual bool getOverrideFlag(unsigned flag) const = 0;
  // Asserts write access, then sets or clears flag k; nothing for k of 44
  // and more. Texts and text nodes also note that they carry overrides,
  // clearing included.
  virtual void setOverrideFlag(unsigned flag, bool on) = 0;

#define DG_TEXT_OVERRIDE_ACCESSORS(Bit, Name)                                                     \
  bool get##Name() const { return getOverrideFlag(Bit); }                                          \
  void set##Name(bool on) { setOverrideFlag(Bit, on); }
  DG_TEXT_OVERRIDE_FLAGS(DG_TEXT_OVERRIDE_ACCESSORS)
#undef DG_TEXT_OVERRIDE_ACCESSORS
};
