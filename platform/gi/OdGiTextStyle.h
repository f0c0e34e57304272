// Text styles and the fonts behind them. A style names a font by file (SHX
// or TrueType) or by typeface; loadStyleRec finds and loads it: SHX files
// through the font table's loaders, TrueType and OpenType files through
// FreeType, typefaces through fontconfig. A font that cannot be found is
// replaced by the declared fall-back font and the replacement is reported to
// the drawing context, never made silently.
#pragma once

#include "OdCodePage.h"
#include "OdFont.h"
#include "OdGePoint2d.h"
#include "OdString.h"

class OdGiContext;

// Font kind flags that the text engine reads from OdFont::getFlags. The SHX
// reader sets its own kinds in the low bits; TrueType fonts carry this one.
enum OdGiFontKind
{
  kOdGiFontTrueType = 0x10000
};

class OdGiTextStyle
{
public:
  OdGiTextStyle() = default;

  // The classic set: font file, big font file and the drawing values.
  void set(const OdString& fontName, const OdString& bigFontName, double textSize, double xScale,
           double obliquingAngle, double trackingPercent, bool isBackward, bool isUpsideDown, bool isVertical,
           bool isOverlined, bool isUnderlined);

  // TrueType by typeface (file name may stay empty).
  void setFont(const OdString& typeface, bool bold, bool italic, int charset = 0, int pitchAndFamily = 0);
  void font(OdString& typeface, bool& bold, bool& italic, int& charset, int& pitchAndFamily) const;
  const OdString& typeface() const { return m_typeface; }
  bool isBold() const { return m_bold; }
  bool isItalic() const { return m_italic; }

  // The name of the drawing's style this one comes from (may be empty).
  void setStyleName(const OdString& name) { m_styleName = name; }
  const OdString& styleName() const { return m_styleName; }
  // File name and typeface as the drawing gives them.
  OdFontDescriptor ttfdecriptor() const
  {
    OdFontDescriptor d;
    d.fileName = m_fileName;
    d.typeface = m_typeface;
    return d;
  }

  void setFileName(const OdString& fontFileName);
  void setBigFontFileName(const OdString& bigFontFileName);
  const OdString& fileName() const { return m_fileName; }
  const OdString& bigFontFileName() const { return m_bigFontFileName; }

  void setTextSize(double size) { m_textSize = size; }
  void setXScale(double xScale) { m_xScale = xScale; }
  void setObliquingAngle(double angle) { m_obliquingAngle = angle; }
  void setTrackingPercent(double percent) { m_trackingPercent = percent; }
  // Inter-character spacing, in character widths, while "use" is on: with
  // "fixed" every character takes that room whatever its own advance,
  // otherwise it is added after every character.
  void setInterCharSpacing(double spacing) { m_interCharSpacing = spacing; }
  void setUseInterCharSpacing(bool on) { m_useInterCharSpacing = on; }
  void setFixedInterCharSpacing(bool on) { m_fixedInterCharSpacing = on; }
  void setBackward(bool on) { m_backward = on; }
  void setUpsideDown(bool on) { m_upsideDown = on; }
  void setVertical(bool on) { m_vertical = on; }
  void setUnderlined(bool on) { m_underlined = on; }
  void setOverlined(bool on) { m_overlined = on; }
  void setStriked(bool on) { m_striked = on; }
  // Shape files draw shape numbers, not characters.
  void setShapeFile(bool on) { m_isShape = on; }
  void setCodePage(OdCodePageId codePage) { m_codePage = codePage; }

  double textSize() const { return m_textSize; }
  double xScale() const { return m_xScale; }
  double obliquingAngle() const { return m_obliquingAngle; }
  double trackingPercent() const { return m_trackingPercent; }
  double interCharSpacing() const { return m_interCharSpacing; }
  bool isUseInterCharSpacing() const { return m_useInterCharSpacing; }
  bool isFixedInterCharSpacing() const { return m_fixedInterCharSpacing; }
  bool isBackward() const { return m_backward; }
  bool isUpsideDown() const { return m_upsideDown; }
  bool isVertical() const { return m_vertical; }
  bool isUnderlined() const { return m_underlined; }
  bool isOverlined() const { return m_overlined; }
  bool isStriked() const { return m_striked; }
  bool isShape() const { return m_isShape; }
  OdCodePageId getCodePage() const { return m_codePage; }

  // Finds and loads the fonts (once; a change of font names loads again).
  // pContext finds support files and hears of substitutions.
  void loadStyleRec(const OdGiContext* pContext = nullptr) const;
  // The loaded font (loadStyleRec first when needed); null only when not
  // even the fall-back font could be loaded.
  OdFontPtr getFont() const;
  // Takes a font made by the caller as the loaded font: no file is looked
  // up for it, until the font names change.
  void setLoadedFont(const OdFontPtr& font);
  // Whether the fonts were loaded (or given) already.
  bool isLoaded() const { return m_loaded; }
  OdFontPtr getBigFont() const;
  bool isTtfFont() const;
  bool isShxFont() const { return !isTtfFont() && !getFont().isNull(); }
  // Whether the style names a shape file and that file is loaded.
  bool isShapeLoaded() const { return m_isShape && !getFont().isNull() && !m_substituted; }
  // Whether the fall-back font stands in for the named one, and why.
  bool isFontSubstituted() const { return m_substituted; }
  const OdString& substitutionReason() const { return m_reason; }
  // The files the fonts were loaded from (empty when not loaded).
  const OdString& resolvedFontPath() const { return m_resolvedPath; }
  const OdString& resolvedBigFontPath() const { return m_resolvedBigPath; }

private:
  OdString m_styleName;
  OdString m_typeface;
  OdString m_fileName;
  OdString m_bigFontFileName;
  bool m_bold = false;
  bool m_italic = false;
  int m_charset = 0;
  int m_pitchAndFamily = 0;
  double m_textSize = 0.0;
  double m_xScale = 1.0;
  double m_obliquingAngle = 0.0;
  double m_trackingPercent = 1.0;
  double m_interCharSpacing = 0.0;
  bool m_useInterCharSpacing = false;
  bool m_fixedInterCharSpacing = false;
  bool m_backward = false;
  bool m_upsideDown = false;
  bool m_vertical = false;
  bool m_underlined = false;
  bool m_overlined = false;
  bool m_striked = false;
  bool m_isShape = false;
  OdCodePageId m_codePage = CP_UNDEFINED;

  mutable bool m_loaded = false;
  mutable bool m_substituted = false;
  mutable OdString m_reason;
  mutable OdString m_resolvedPath;
  mutable OdString m_resolvedBigPath;
  mutable OdFontPtr m_font;
  mutable OdFontPtr m_bigFont;
};

// Drawing traits that take a text style: what a text style hands over
// when it is itself drawn.
class OdGiTextStyleTraits
{
public:
  virtual ~OdGiTextStyleTraits() = default;

  virtual void setTextStyle(const OdGiTextStyle& style) { m_textStyle = style; }
  const OdGiTextStyle& textStyle() const { return m_textStyle; }

private:
  OdGiTextStyle m_textStyle;
};

// The font and glyph code the text engine draws `code` with: a font that
// is not Unicode numbers its glyphs by the bytes of the code page, a
// double-byte character of a multi-byte page is the big font's, and a
// character only the big font has is drawn from it. Null without a font.
OdFont* odgiCharacterFont(OdFont* font, OdFont* bigFont, OdCodePageId page, OdChar& code);

// The font every missing font falls back to: an SHX file path, a TrueType
// file path or a typeface. Default "DejaVu Sans" (a typeface Debian ships).
// A missing typeface takes fontconfig's closest match first (reported as a
// substitution as well); SHX and other files take this font.
void odgiSetFallbackFont(const OdString& fontNameOrPath);
OdString odgiFallbackFont();

// The file of an installed font through fontconfig: by typeface (with bold
// and italic) or by file name. Empty when fontconfig has no exact match;
// for a typeface, the closest installed font (fontconfig's substitute, such
// as a metric-compatible family) is then given through the two pointers.
OdString odgiFindSystemFont(const OdString& typefaceOrFileName, bool bold = false, bool italic = false,
                            OdString* pClosestFile = nullptr, OdString* pClosestFamily = nullptr);

// The font table loader for TrueType and OpenType files (FreeType).
OdFontPtr odgiTrueTypeFontLoader(OdStreamBuf* pStream, const OdString& fileName, OdString* pReason);

// Adds the TrueType loader to the process-wide font table (once).
void odgiEnsureTrueTypeLoader();

// A font loaded straight from a TrueType file, or null with the reason.
OdFontPtr odgiLoadTrueTypeFont(const OdString& filePath, OdString* pReason = nullptr);
