#include "text/DgTextLayout.h"
#include "elements/DgTextJustification.h"

#include <algorithm>
#include <cmath>

#include "rsc/DgRscFontMap.h"
#include "elements/DgTextRecord.h"
#include "rsc/RscFont.h"
#include "text/DgTextStyleGi.h"
#include "text/DgTextTransform.h"

namespace
{
bool isZero(double v)
{
  return v >= -1e-10 && v <= 1e-10;
}

// The font for the lookup when a run has not made its resource font
// objects yet.
OdFontPtr resourceFont(const CDGFontPtr& entry)
{
  OdRscFontPtr font = odDgFindRscFont(entry->getName());
  if (font.isNull())
  {
    const OdRscFontData* data = OdDgRscFontMap::getFontData(entry->getNumber());
    if (data && !data->name.isEmpty() && OdRscFont::desc())
      font = getRscFont(*data);
  }
  return OdFontPtr(font.get());
}

// The block's spacing as the pen sees it: the gap added after every
// character, or the pitch of a fixed-width text, or a factor of the
// advance.
struct Spacing
{
  enum Kind
  {
    kNone,
    kGap,
    kPitch,
    kFactor
  } kind = kNone;
  double value = 0.0;
};

// What the spacing is read for: a measure of the text turns a factor of 0
// into 1.0; the text box hands the 0 on, which the platform's floor of
// 0.75 then raises; drawing negates a gap or pitch of a text of negative
// width as well.
enum class SpacingUse
{
  kMeasure,
  kBox,
  kDrawing
};

Spacing spacingOf(const OdDgTextRecord& text, SpacingUse use)
{
  const CDGTextParams& b = text.textPropertyBlock();
  Spacing s;
  s.value = use == SpacingUse::kDrawing ? odDgDrawnTextSpacing(text) : b.characterSpacing;
  if (b.factorSpacing)
  {
    s.kind = Spacing::kFactor;
    if (isZero(s.value))
      s.value = use == SpacingUse::kBox ? 0.75 : 1.0;
  }
  else if (b.fixedWidthSpacing)
    s.kind = Spacing::kPitch;
  else if (!isZero(s.value))
    s.kind = Spacing::kGap;
  return s;
}
// What draws each character of a text in a font the platform loads: the
// font, or the big font of the text style for the characters the platform
// takes from it, under the text's code page.
struct CharacterFonts
{
  OdFont* font = nullptr;
  OdFontPtr bigFont;
  OdCodePageId page = CP_UNDEFINED;
  double fontAbove = 1.0;

  CharacterFonts(const OdDgTextFont& f, const OdDgTextRecord& text, const OdDgTextEnvironment& env,
                 bool styleIdWithoutFlag = false)
  {
    font = f.font.get();
    fontAbove = f.above();
    if (f.resource || !font)
      return;
    const CDGTextParams& b = text.textPropertyBlock();
    page = b.codePageFlag ? odCodePageFromWindowsNumber(b.codePage) : CP_UNDEFINED;
    // An SHX font keeps the big font its text style names.
    if (f.entry.isNull() || f.entry->getType() != CDGFont::kFontTypeShx)
      return;
    const CDGTextStyle* style = odDgTextStyleOf(text, env, styleIdWithoutFlag);
    if (!style)
      return;
    OdGiTextStyle fromStyle;
    if (odDgGetGiTextStyle(*style, env, fromStyle) != eOk || fromStyle.bigFontFileName().isEmpty())
      return;
    OdGiTextStyle withBig = f.style;
    withBig.setBigFontFileName(fromStyle.bigFontFileName());
    withBig.loadStyleRec(env.giContext);
    bigFont = withBig.getBigFont();
  }

  // The advance of character i of the string, in units of the text
  // height (the font's height above the baseline).
  double advance(const OdString& s, int i, const OdShxTextParams& params) const
  {
    OdChar code = s.getAt(i);
    OdFont* f = odgiCharacterFont(font, bigFont.get(), page, code);
    if (!f)
      return 0.0;
    OdGePoint2d adv;
    f->measureCharacter(code, adv, nullptr, nullptr, odDgCharacterParams(params, i, s.getLength()));
    const double above = f == font ? fontAbove : std::fabs(f->getAbove());
    return above > 0.0 ? adv.x / above : adv.x;
  }
};

// A TrueType face is drawn bold when the text is bold and italic when it
// slants without an angle of its own: it is measured in that face too.
void takeDrawnFace(OdDgTextFont& font, const OdDgTextRecord& text, const OdDgTextEnvironment& env)
{
  if (!font.trueType || font.entry.isNull())
    return;
  const CDGTextParams& b = text.textPropertyBlock();
  const bool bold = b.bold != 0;
  const bool italic = b.slant && isZero(b.slantAngle);
  if (!bold && !italic)
    return;
  OdGiTextStyle style;
  style.setFont(font.entry->getName(), bold, italic);
  style.loadStyleRec(env.giContext);
  const OdFontPtr face = style.getFont();
  if (!face.isNull())
  {
    font.font = face;
    font.style = style;
  }
}
} // namespace

double OdDgTextFont::above() const
{
  if (font.isNull())
    return 1.0;
  const double a = std::fabs(font->getAbove());
  return a > 0.0 ? a : 1.0;
}

double OdDgTextFont::below() const
{
  return font.isNull() ? 0.0 : std::fabs(font->getBelow());
}

// The parameters for character i of a string of n: the last one tells the
// font to forget what it remembers of the string (the advance a missing
// space takes), so that no string depends on the one measured before it.
OdShxTextParams odDgCharacterParams(const OdShxTextParams& params, int i, int n)
{
  OdShxTextParams p = params;
  if (i == n - 1)
    p.flags |= OdShxTextParams::kResetStack;
  return p;
}

const CDGTextStyle* odDgTextStyleOf(const OdDgTextRecord& text, const OdDgTextEnvironment& env, bool idWithoutFlag)
{
  if (!env.styles)
    return nullptr;
  const CDGTextParams& b = text.textPropertyBlock();
  if ((b.textStyleFlag || idWithoutFlag) && b.textStyleEntryId > 0)
    if (const CDGTextStyle* own = env.styles->getAtEntryId(static_cast<OdUInt32>(b.textStyleEntryId)))
      return own;
  return env.styles->getActiveStyle();
}

bool odDgResolveTextFont(const OdDgTextEnvironment& env, OdUInt32 fontNumber, OdDgTextFont& out)
{
  out = OdDgTextFont();
  // Without a table of its own a drawing still has the resource fonts.
  const CDGFontTable empty;
  out.entry = CDGFontTable::getFontOrDefault(env.fonts ? env.fonts : &empty, env.host, fontNumber);
  if (out.entry.isNull())
    return false;
  const OdUInt32 type = out.entry->getType();
  out.trueType = type == CDGFont::kFontTypeTrueType;
  out.resource = type == CDGFont::kFontTypeRsc || odDgIsRscFontNumber(out.entry->getNumber());
  if (out.resource)
  {
    out.font = resourceFont(out.entry);
    return true;
  }
  if (out.trueType)
    out.style.setFont(out.entry->getName(), false, false);
  else
    out.style.setFileName(out.entry->getName());
  out.style.loadStyleRec(env.giContext);
  out.font = out.style.getFont();
  return true;
}

void odDgTextAxes(const OdDgTextRecord& text, OdGeVector3d& u, OdGeVector3d& v, OdGeVector3d& normal)
{
  odDgTextRotationAxes(text, u, v, normal);
  if (odDgTextMirroredAlong(text))
    u = -u;
  if (odDgTextMirroredAcross(text))
    v = -v;
}

void odDgTextRotationAxes(const OdDgTextRecord& text, OdGeVector3d& u, OdGeVector3d& v, OdGeVector3d& normal)
{
  if (text.is3d())
  {
    // The text's axes are the rows of the quaternion's rotation matrix.
    const OdGeQuaternion& q = text.getOrientation();
    u = odDgRotateByQuaternion(q, OdGeVector3d::kXAxis);
    v = odDgRotateByQuaternion(q, OdGeVector3d::kYAxis);
    normal = odDgRotateByQuaternion(q, OdGeVector3d::kZAxis);
    for (OdGeVector3d* a : {&u, &v, &normal})
      if (a->length() > 1e-10)
        a->normalize();
  }
  else
  {
    const double a = text.getRotationAngle();
    u.set(std::cos(a), std::sin(a), 0.0);
    v.set(-std::sin(a), std::cos(a), 0.0);
    normal.set(0.0, 0.0, 1.0);
  }
}

bool odDgTextMirroredAlong(const OdDgTextRecord& text)
{
  return text.getLengthMultiplier() < 0.0 || (!text.is3d() && text.textPropertyBlock().backwards);
}

bool odDgTextMirroredAcross(const OdDgTextRecord& text)
{
  return text.getHeightMultiplier() < 0.0 || (!text.is3d() && text.textPropertyBlock().upsideDown);
}

double odDgDrawnTextSpacing(const OdDgTextRecord& text)
{
  const CDGTextParams& b = text.textPropertyBlock();
  // A text of negative width is drawn backwards with its gap or pitch
  // negated (a factor has no direction); the value is then taken in
  // absolute widths or heights.
  return (text.getLengthMultiplier() < 0.0 && !b.factorSpacing) ? -b.characterSpacing : b.characterSpacing;
}

namespace
{
OdDgTextMeasure measureString(const OdDgTextRecord& text, const OdDgTextEnvironment& env, bool fromMinimum,
                              SpacingUse use, bool styleIdWithoutFlag = false)
{
  OdDgTextMeasure m;
  const double H = std::fabs(text.getCharacterHeight());
  const double W = std::fabs(text.getCharacterWidth());
  const OdString s = text.getText();
  const int c = s.getLength();
  m.height = m.cellHeight = H;
  m.advance = c * W;
  m.boxWidth = std::fabs(text.getTextWidth());
  if (isZero(m.boxWidth))
    m.boxWidth = m.advance;
  // A text outside any drawing has no fonts to measure with: the
  // estimates stand.
  if (!env.inDrawing())
    return m;

  OdDgTextFont font;
  if (!odDgResolveTextFont(env, text.getFontEntryId(), font) || font.font.isNull() || isZero(H))
    return m;
  takeDrawnFace(font, text, env);
  const CDGTextParams& b = text.textPropertyBlock();
  const double above = font.above();
  const double size = (b.subscript || b.superscript) ? 0.3 * H : H;
  // Font units to drawing units, across and along the baseline.
  const double sy = size / above;
  const double sx = sy * (W / H);
  Spacing spacing = spacingOf(text, use);
  // The platform draws the other fonts' glyphs with a tracking it keeps
  // between 0.75 and 4; a resource font's strokes are placed with the
  // factor as stored.
  if (spacing.kind == Spacing::kFactor && !font.resource)
    spacing.value = std::min(4.0, std::max(0.75, spacing.value));
  OdShxTextParams params;
  // A space a resource font lacks advances by the character before it; a
  // drawing that ended on such a space leaves that width behind on the
  // thread. The measure of a text is its own: it starts from none.
  if (font.resource)
    if (OdRscFont* rsc = dynamic_cast<OdRscFont*>(font.font.get()))
      rsc->setLastAdvance(0);
  const CharacterFonts fonts(font, text, env, styleIdWithoutFlag);
  double pen = 0.0, right = 0.0, left = 0.0;
  for (int i = 0; i < c; ++i)
  {
    double step = fonts.advance(s, i, params) * above * sx;
    switch (spacing.kind)
    {
    case Spacing::kGap: step += spacing.value; break;
    case Spacing::kPitch: step = spacing.value; break;
    case Spacing::kFactor: step *= spacing.value; break;
    case Spacing::kNone: break;
    }
    pen += step;
    right = std::max(right, pen);
    left = std::min(left, pen);
  }
  m.advance = std::fabs(pen);
  m.boxWidth = std::fabs(fromMinimum ? right - left : right);
  m.cellHeight = (above + font.below()) / above * H;
  m.descent = font.below() / above * size;
  if (font.resource)
    if (OdRscFont* rsc = dynamic_cast<OdRscFont*>(font.font.get()))
      m.scale = rsc->getHeightRatio();
  m.measured = true;
  return m;
}
} // namespace

OdDgTextMeasure measureText(const OdDgTextRecord& text, const OdDgTextEnvironment& env, bool fromMinimum)
{
  return measureString(text, env, fromMinimum, SpacingUse::kMeasure);
}

OdDgTextMeasure odDgMeasureDrawnText(const OdDgTextRecord& text, const OdDgTextEnvironment& env)
{
  return measureString(text, env, false, SpacingUse::kDrawing);
}

OdDgTextColumnMeasure measureVerticalText(const OdDgTextRecord& text, const OdDgTextEnvironment& env)
{
  OdDgTextColumnMeasure m;
  const double H = std::fabs(text.getCharacterHeight());
  const double W = std::fabs(text.getCharacterWidth());
  const OdString s = text.getText();
  const int c = s.getLength();
  m.width = W;
  m.length = H;
  const CDGTextParams& b = text.textPropertyBlock();
  if (!env.inDrawing())
    return m;
  OdDgTextFont font;
  const bool haveFont = odDgResolveTextFont(env, text.getFontEntryId(), font) && !font.font.isNull() && !isZero(H);
  if (haveFont)
    takeDrawnFace(font, text, env);
  const bool small = b.subscript || b.superscript;
  const double size = small ? 0.3 * H : H;
  if (haveFont)
  {
    const double above = font.above();
    m.descent = font.below() / (above + font.below()) * size;
    // A resource font's strokes stand at its character scale.
    if (font.resource)
      if (OdRscFont* rsc = dynamic_cast<OdRscFont*>(font.font.get()))
        m.descent *= rsc->getHeightRatio();
    const double sx = size / above * (W / H);
    double widest = 0.0;
    OdShxTextParams params;
    const CharacterFonts fonts(font, text, env);
    for (int i = 0; i < c; ++i)
      widest = std::max(widest, std::fabs(fonts.advance(s, i, params) * above * sx));
    m.width = c ? widest : 0.0;
  }
  // A font that lays out vertical text itself (not a resource font) gives
  // the column: the platform steps down one cell of the font for every
  // character, whatever the spacing.
  if (haveFont && !font.resource && font.font->supportsVertical())
  {
    m.fontColumn = c * H * (font.above() + font.below()) / font.above();
    m.length = small ? 0.3 * m.fontColumn : m.fontColumn;
    return m;
  }
  // Characters stand one height apart, with the spacing between them.
  const double cs = b.characterSpacing;
  double gap = cs;
  if (b.factorSpacing)
    gap = isZero(cs) ? 0.0 : (cs - 1.0) * H;
  else if (b.fixedWidthSpacing)
    gap = cs - H;
  m.length = c ? c * std::fabs(H + gap) - gap : 0.0;
  if (small)
    m.length *= 0.3;
  return m;
}

void odDgTextBox(const OdDgTextRecord& text, const OdDgTextEnvironment& env, double& width, double& height)
{
  const double H = text.getCharacterHeight();
  const bool vertical = text.textPropertyBlock().vertical != 0;
  if (!isZero(text.getTextWidth()) && !vertical)
  {
    width = std::fabs(text.getTextWidth());
    height = std::fabs(H);
    return;
  }
  // A 3D text's justification takes the style its id names, flag or not.
  const bool styleIdWithoutFlag = text.is3d();
  if (vertical)
  {
    // The characters as the vertical layout places them: one cell of the
    // font below the other, whatever the spacing. Trailing blanks carry no
    // ink; each adds one character height, with its sign.
    const OdString s = text.getText();
    const int c = s.getLength();
    int inked = c;
    while (inked > 0 && s.getAt(inked - 1) == L' ')
      --inked;
    const double absH = std::fabs(H);
    const double absW = std::fabs(text.getCharacterWidth());
    double cell = 1.0;
    width = absW;
    OdDgTextFont font;
    if (env.inDrawing() && !isZero(H) && odDgResolveTextFont(env, text.getFontEntryId(), font) && !font.font.isNull())
    {
      takeDrawnFace(font, text, env);
      // above() is 1 for a font without an ascent: the cell stays finite.
      const double above = font.above();
      cell = (above + font.below()) / above;
      if (font.resource)
        if (OdRscFont* rsc = dynamic_cast<OdRscFont*>(font.font.get()))
          rsc->setLastAdvance(0);
      const CharacterFonts fonts(font, text, env, styleIdWithoutFlag);
      OdShxTextParams params;
      double widest = 0.0;
      for (int i = 0; i < c; ++i)
      {
        const double w = std::fabs(fonts.advance(s, i, params) * absW);
        if (s.getAt(i) != L' ')
          widest = std::max(widest, w);
      }
      width = widest;
    }
    height = inked * cell * absH + (c - inked) * H;
    return;
  }
  const OdDgTextMeasure m = measureString(text, env, false, SpacingUse::kBox, styleIdWithoutFlag);
  width = m.boxWidth;
  height = std::fabs(H);
}

double odDgDescenderRatio(const OdDgTextRecord& text, const OdDgTextEnvironment& env)
{
  OdDgTextFont font;
  if (odDgResolveTextFont(env, text.getFontEntryId(), font) && font.trueType && !font.font.isNull())
    return std::fabs(font.below() / font.above());
  return 0.3;
}

namespace
{
OdGeVector3d justificationOffset(const OdDgTextRecord& text, const OdDgTextEnvironment& env, double w, double h)
{
  OdGeVector3d u, v, n;
  odDgTextAxes(text, u, v, n);
  // A 3D text is mirrored through its orientation: its justification box
  // lies along its own axes whatever the signs of its sizes.
  if (text.is3d())
  {
    if (odDgTextMirroredAlong(text))
      u = -u;
    if (odDgTextMirroredAcross(text))
      v = -v;
  }
  const OdUInt16 code = text.getJustification();
  const bool vertical = text.textPropertyBlock().vertical != 0;
  const double H = std::fabs(text.getCharacterHeight());
  const bool descender = code == kLeftDescender || code == kCenterDescender || code == kRightDescender;
  const double rho = descender ? odDgDescenderRatio(text, env) : 0.0;
  double a = 0.0, b = 0.0; // along u, along v
  switch (code)
  {
  case kLeftTop: case kLeftTop2: b = vertical ? 0.0 : h; break;
  case kLeftMiddle: case kLeftMiddle2: b = vertical ? -h / 2 : h / 2; break;
  case kLeftBottom: case kLeftBottom2: b = vertical ? -h : 0.0; break;
  case kCenterTop: a = w / 2; b = vertical ? 0.0 : h; break;
  case kCenterMiddle: a = w / 2; b = vertical ? -h / 2 : h / 2; break;
  case kCenterBottom: a = w / 2; b = vertical ? -h : 0.0; break;
  case kRightTop2: case kRightTop: a = w; b = vertical ? 0.0 : h; break;
  case kRightMiddle2: case kRightMiddle: a = w; b = vertical ? -h / 2 : h / 2; break;
  case kRightBottom2: case kRightBottom: a = w; b = vertical ? -h : 0.0; break;
  case kLeftDescender: b = vertical ? -(h + rho * H) : -rho * h; break;
  case kCenterDescender: a = w / 2; b = vertical ? -(h + rho * H) : -rho * h; break;
  case kRightDescender: a = w; b = vertical ? -(h + rho * H) : -rho * h; break;
  default: break;
  }
  return u * a + v * b;
}
} // namespace

OdGePoint3d getJustificationPoint(const OdDgTextRecord& text, const OdDgTextEnvironment& env)
{
  const OdGePoint3d origin = text.getOrigin();
  if (!env.inDrawing() || isZero(text.getCharacterHeight()) || isZero(text.getCharacterWidth()))
    return origin;
  double w = 0.0, h = 0.0;
  odDgTextBox(text, env, w, h);
  return origin + justificationOffset(text, env, w, h);
}

void setJustificationPoint(OdDgTextRecord& text, const OdGePoint3d& point, const OdDgTextEnvironment& env)
{
  // Outside a drawing the text has no justification point of its own to
  // keep: it stays where it is.
  if (!env.inDrawing())
    return;
  double w = std::fabs(text.getTextWidth()), h = std::fabs(text.getCharacterHeight());
  if (!isZero(text.getCharacterHeight()) && !isZero(text.getCharacterWidth()))
    odDgTextBox(text, env, w, h);
  text.setOrigin(point - justificationOffset(text, env, w, h));
}
