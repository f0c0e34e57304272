/*
 * Turns a stored text style into the platform's text style, and reads, writes and applies the
 * override bits kept in a text's property block. The style's parents are resolved first, then
 * fonts, size, slant and direction are filled in from the result. Mirroring works on a copy of the
 * block, which reaches the text only when it is written back, and it sets the justification point
 * again after the geometry has changed.
 */
#include "text/DgTextStyleGi.h"

#include <cmath>

#include "elements/DgTextRecord.h"
#include "OdGeQuaternion.h"

OdResult odDgGetGiTextStyle(const CDGTextStyle& style, const OdDgTextEnvironment& env, OdGiTextStyle& out)
{
  typedef OdDgTextStyleData D;
  D d;
  const OdResult res = style.getResolvedData(env.styles ? env.styles->lookup() : OdDgTextStyleLookup(), d);
  // A loop of parents gives no resolved data to rely on, so the style's own values fill the output
  // while the error code is still returned at the end.
  if (res != eOk)
    d = style.data();
  // The style's switches are its own, never its parent's: only the values
  // they govern are inherited.
  const D& own = style.data();
  OdDgTextFont font;
  if (odDgResolveTextFont(env, d.fontEntryId, font))
  {
    if (font.trueType)
      out.setFont(font.entry->getName(), own.hasFlag(D::kBold), own.hasFlag(D::kItalics));
    else
      out.setFileName(font.entry->getName());
  }
  if (d.bigFontEntryId >= 512 && d.bigFontEntryId <= 1023 && env.fonts)
  {
    const CDGFontPtr big = env.fonts->getFont(d.bigFontEntryId);
    if (!big.isNull())
      out.setBigFontFileName(big->getName());
  }
  out.setTextSize(d.height);
  // A height of about zero cannot serve as a divisor, so `out` then keeps its old width factor;
  // width 3 and height 2 give 1.5.
  if (std::fabs(d.height) > 1e-10)
    out.setXScale(d.width / d.height);
  if (own.hasFlag(D::kUnderline))
    out.setUnderlined(true);
  if (own.hasFlag(D::kOverline))
    out.setOverlined(true);
  if (own.hasFlag(D::kItalics))
    out.setObliquingAngle(d.slant);
  out.setBackward(d.textDirection == D::kBackwards);
  out.setUpsideDown(d.textDirection == D::kUpsideDown);
  out.setVertical(d.textDirection == D::kVertical);
  out.setStyleName(style.getName());
  return res;
}

bool odDgGetOverrideFlag(const CDGTextParams& block, unsigned flag)
{
  if (flag < 32)
    return (block.overrideFlags0 >> flag) & 1u;
  if (flag < 44)
    return (block.overrideFlags1 >> (flag - 32)) & 1u;
  return false;
}

void odDgSetOverrideFlag(CDGTextParams& block, unsigned flag, bool on)
{
  if (flag >= 44)
    return;
  // Flag 36, for example, is bit 4 of the second word (36 - 32).
  OdUInt32& word = flag < 32 ? block.overrideFlags0 : block.overrideFlags1;
  const OdUInt32 bit = 1u << (flag < 32 ? flag : flag - 32);
  word = on ? (word | bit) : (word & ~bit);
  block.overridesFlag = 1;
}

namespace
{
// The quaternion whose rotation matrix has rows r0, r1, r2.
OdGeQuaternion fromRows(const double r[3][3])
{
  OdGeMatrix3d m;
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 3; ++j)
      m(i, j) = r[i][j];
  return OdGeQuaternion(m);
}

void mirror(OdDgTextRecord& text, bool on, bool alongX, const OdDgTextEnvironment& env)
{
  CDGTextParams b = text.textPropertyBlock();
  OdUInt8& flag = alongX ? b.backwards : b.upsideDown;
  if (!text.is3d())
  {
    const OdGePoint3d j = getJustificationPoint(text, env);
    const double mult = alongX ? text.getLengthMultiplier() : text.getHeightMultiplier();
    // The sign is turned only when it disagrees with `on`, so asking twice changes nothing: 1.5
    // becomes -1.5 once and then stays.
    if ((on && mult > 0.0) || (!on && mult < 0.0))
    {
      if (alongX)
        text.setLengthMultiplier(-mult);
      else
        text.setHeightMultiplier(-mult);
    }
    flag = on;
    odDgSetOverrideFlag(b, alongX ? 41 : 42, true);
    text.setTextPropertyBlock(b);
    setJustificationPoint(text, j, env);
    return;
  }
  if (bool(flag) != on)
  {
    const OdGePoint3d j = getJustificationPoint(text, env);
    OdGeMatrix3d r = text.getOrientation().getMatrix();
    // Half a turn about the text's own Y axis (X and Z reverse) or X axis
    // (Y and Z reverse): the rows of the rotation are the text's axes.
    const double d[3] = {alongX ? -1.0 : 1.0, alongX ? 1.0 : -1.0, -1.0};
    double rows[3][3];
    for (unsigned i = 0; i < 3; ++i)
      for (unsigned k = 0; k < 3; ++k)
        rows[i][k] = d[i] * r(i, k);
    // Two of the three signs are negative, so the determinant stays 1 and the matrix is still a
    // rotation, which a quaternion can hold; reversing one axis alone would make it a reflection.
    text.setOrientation(fromRows(rows));
    setJustificationPoint(text, j, env);
  }
  flag = on;
  odDgSetOverrideFlag(b, alongX ? 41 : 42, true);
  text.setTextPropertyBlock(b);
}
} // namespace

void setMirroredX(OdDgTextRecord& text, bool on, const OdDgTextEnvironment& env)
{
  mirror(text, on, true, env);
}

void setMirroredY(OdDgTextRecord& text, bool on, const OdDgTextEnvironment& env)
{
  mirror(text, on, false, env);
}
