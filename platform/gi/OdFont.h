// OdFont: the abstract font the text engine draws characters through. A font
// answers its metrics, which characters it has, measures one character and
// draws it, in its own units; the text engine scales and places the result.
#pragma once

#include <memory>

#include "OdArray.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdPlatformTypes.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdStreamBuf;
class OdGiCommonDraw;
class OdGiGeometry;

// Per-character text properties the text engine hands to a font.
struct OdShxTextParams
{
  enum Flags
  {
    kVertical = 0x0002,        // vertical text: shapes take their vertical variants
    kUnderline = 0x0004,
    kOverline = 0x0008,
    kResetStack = 0x0010,      // forget pushed pen positions after this character
    kBoxOnly = 0x0040,         // only the character's box is wanted, not its outline
    kStrikethrough = 0x0200
  };

  double trackingFactor = 1.0;  // multiplies the x of every advance
  OdUInt16 flags = 0;
  OdUInt16 quality = 50;
  OdUInt32 reserved = 0;
};

// What identifies a font to the text engine.
struct OdFontDescriptor
{
  OdString typeface;
  OdString fileName;
};

typedef OdArray<OdChar> OdCharArray;

// What a font carries from one character of a text to the next (a stroke
// font's pushed pen positions, a scale one shape leaves to the next). The
// text engine opens one per text and drops it when the text is drawn.
class OdFontTextState
{
public:
  virtual ~OdFontTextState() = default;
};

class OdFont : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdFont)

public:
  // Results of the character operations.
  enum
  {
    kOk = 0,
    kNoGlyph = 29,       // the font has no shape for the character (nor a stand-in)
    kLoadFailed = 55     // the stream does not hold a font this class reads
  };

  // Operations in the order the text engine expects them.
  virtual int load(OdStreamBuf* pStream) = 0;
  // Draws one character through a drawing context (which may be null: then
  // only the advance is given). advance receives where the next character
  // starts.
  virtual int drawCharacterInContext(OdChar code, OdGePoint2d& advance, OdGiCommonDraw* pDraw,
                                     const OdShxTextParams& params) = 0;
  // Draws one character into a geometry sink (null: only the advance).
  virtual int drawCharacter(OdChar code, OdGePoint2d& advance, OdGiGeometry* pGeometry,
                            const OdShxTextParams& params) = 0;
  // The state of one text about to be drawn, or null for a font whose
  // characters draw alone.
  virtual std::unique_ptr<OdFontTextState> beginText() const { return nullptr; }
  // drawCharacter for a character of the text whose state beginText gave.
  virtual int drawTextCharacter(OdChar code, OdGePoint2d& advance, OdGiGeometry* pGeometry,
                                const OdShxTextParams& params, OdFontTextState* /*pState*/)
  {
    return drawCharacter(code, advance, pGeometry, params);
  }
  virtual double getAbove() const = 0;
  virtual double getBelow() const = 0;
  // Fills `characters` with every character the font has, ascending; returns
  // their number.
  virtual OdUInt32 getAvailableCharacters(OdCharArray& characters) const = 0;
  virtual bool hasCharacter(OdChar code) const = 0;
  virtual double getHeight() const { return getAbove() + getBelow(); }
  // Room above the characters within the line height (TrueType fonts);
  // stroke fonts have none.
  virtual double getInternalLeading() const { return 0.0; }
  virtual double getUnderlinePos(double size) const { return -0.2 * size; }
  virtual double getOverlinePos(double size) const { return 1.2 * size; }
  // The advance of one character and, when asked (non-null, two points
  // each), the segments of its overline and underline.
  virtual void measureCharacter(OdChar code, OdGePoint2d& advance, OdGePoint3d* pOverline,
                                OdGePoint3d* pUnderline, const OdShxTextParams& params) = 0;
  // measureCharacter for a character of the text whose state beginText
  // gave: a text is measured as wide as it is drawn.
  virtual void measureTextCharacter(OdChar code, OdGePoint2d& advance, OdGePoint3d* pOverline,
                                    OdGePoint3d* pUnderline, const OdShxTextParams& params,
                                    OdFontTextState* /*pState*/)
  {
    measureCharacter(code, advance, pOverline, pUnderline, params);
  }
  virtual bool supportsVertical() const { return false; }
  virtual OdString getFileName() const { return OdString(); }
  virtual void fillDescriptor(OdFontDescriptor& descriptor) const { descriptor.fileName = getFileName(); }
  virtual OdString getShapeName(OdUInt16 code) const;
  // Loads a font from prepared bytes instead of a file: `count` index
  // records of 6 bytes (code, offset into the definitions) followed by
  // `dataSize` bytes of definitions, with the font's values given. Kinds
  // that cannot be built this way answer kLoadFailed.
  virtual int loadPrepared(OdStreamBuf* pStream, OdUInt32 count, OdUInt32 dataSize, int above, int below,
                           int modes, OdUInt32 kindFlags);

  // The font's kind flags, which the loader of each kind sets and the text
  // engine reads.
  OdUInt32 getFlags() const { return m_flags; }
  void setFlags(OdUInt32 flags) { m_flags = flags; }

protected:
  OdFont() = default;

private:
  OdUInt32 m_flags = 0;
};

typedef OdSmartPtr<OdFont> OdFontPtr;
