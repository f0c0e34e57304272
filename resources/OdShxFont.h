// SHX fonts: shape fonts, Unicode fonts and big fonts read into OdFont
// objects, their characters decoded into cached glyphs and drawn through the
// drawing interface.
//
//   odShxLoadFont        a font from a stream, or null (with the reason)
//   OdShxFont            shape and Unicode fonts; the text operations
//   OdShxBigFont         big fonts with their escape ranges
//   OdShxGlyph           one decoded character: contours, arcs, circles,
//                        advance and box, in shape units
//   OdShxTextState       what one text carries from character to character
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "OdBinaryData.h"
#include "OdFont.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

class OdByteReader;
class OdStreamBuf;

// Kind flags of an SHX file, from its header text, kept in OdFont's flag word.
enum OdShxKind
{
  kShxBigFont = 0x001,
  kShxUnifont = 0x002,
  kShxShapes10 = 0x004,
  kShxShapes11 = 0x008,
  kShxSymbolPair = 0x010,    // a 1.0 font with both codes 127 and 248
  kShxShapesWord = 0x100     // "shapes 1.1" header; suppresses kShxSymbolPair
};

// Results of shape decoding besides OdFont's.
enum
{
  kShxShapeFailed = 26       // shape missing, nested too deep or too long
};

// Contours of connected points: all vertices in one array, the vertex count
// of each contour in another.
struct OdPolyPolygon3d
{
  std::vector<OdGePoint3d> vertices;
  std::vector<OdInt32> counts;
};

struct OdShxArc
{
  OdGePoint2d start;
  OdGePoint2d middle;
  OdGePoint2d end;
};

struct OdShxCircle
{
  OdGePoint2d center;
  double radius = 0.0;
};

class OdShxGlyph
{
public:
  // The shape left the scale at (1, 1) and drew outline vertices, so the
  // same code always decodes to this glyph.
  bool cacheable = false;
  OdGePoint2d advance;         // where the next character starts
  OdGePoint2d boxMin;
  OdGePoint2d boxMax;
  OdPolyPolygon3d outline;
  std::vector<OdShxArc> arcs;
  std::vector<OdShxCircle> circles;

  void clear();
};
typedef std::shared_ptr<OdShxGlyph> OdShxGlyphPtr;

// State one text carries from character to character: the scale a shape
// left behind and the pen positions it pushed. The text engine makes one per
// text; character code 0 resets it.
class OdShxTextState : public OdFontTextState
{
public:
  double xScale = 1.0;
  double yScale = 1.0;
  std::vector<OdGePoint2d> positionStack;
  OdShxGlyphPtr glyph;         // reused from character to character

  void reset();
};

// A new state for one text, or none when `needed` is false (fonts whose kind
// flags carry none of the bits 0x1DF need none).
std::unique_ptr<OdShxTextState> odShxCreateTextState(bool needed);

// One character of the index: where its definition starts in the shape data
// and the decoded glyphs of its four variants (vertical? x2, box only? x1).
struct OdShxIndexEntry
{
  OdUInt16 code = 0;
  OdUInt32 offset = 0;
  OdShxGlyphPtr slots[4];
};

class OdShxFont : public OdFont
{
  RX_DECLARE_MEMBERS(OdShxFont)

public:
  OdShxFont();
  ~OdShxFont() override;

  // Reads a shape or Unicode font. 0, or kLoadFailed for anything that is not
  // a whole, consistent SHX file.
  int load(OdStreamBuf* pStream) override;
  int drawCharacterInContext(OdChar code, OdGePoint2d& advance, OdGiCommonDraw* pDraw,
                             const OdShxTextParams& params) override;
  int drawCharacter(OdChar code, OdGePoint2d& advance, OdGiGeometry* pGeometry,
                    const OdShxTextParams& params) override;
  double getAbove() const override { return m_above; }
  double getBelow() const override { return m_below; }
  OdUInt32 getAvailableCharacters(OdCharArray& characters) const override;
  bool hasCharacter(OdChar code) const override;
  void measureCharacter(OdChar code, OdGePoint2d& advance, OdGePoint3d* pOverline, OdGePoint3d* pUnderline,
                        const OdShxTextParams& params) override;
  bool supportsVertical() const override { return (m_modes & 2) != 0; }
  OdString getFileName() const override;
  void fillDescriptor(OdFontDescriptor& descriptor) const override;
  OdString getShapeName(OdUInt16 code) const override;
  // The first code whose shape name equals `name` (case-insensitive), or 0.
  virtual OdUInt16 findShapeByName(const OdString& name) const;

  // The same drawing operations with the state of the text being drawn.
  int drawCharacter(OdChar code, OdGePoint2d& advance, OdGiGeometry* pGeometry, const OdShxTextParams& params,
                    OdShxTextState* pState);
  int drawCharacterInContext(OdChar code, OdGePoint2d& advance, OdGiCommonDraw* pDraw,
                             const OdShxTextParams& params, OdShxTextState* pState);
  // Every kind of SHX font but the extended big font carries a state
  // through a text.
  std::unique_ptr<OdFontTextState> beginText() const override;
  int drawTextCharacter(OdChar code, OdGePoint2d& advance, OdGiGeometry* pGeometry, const OdShxTextParams& params,
                        OdFontTextState* pState) override;
  void measureCharacter(OdChar code, OdGePoint2d& advance, OdGePoint3d* pOverline, OdGePoint3d* pUnderline,
                        const OdShxTextParams& params, OdShxTextState* pState);
  void measureTextCharacter(OdChar code, OdGePoint2d& advance, OdGePoint3d* pOverline, OdGePoint3d* pUnderline,
                            const OdShxTextParams& params, OdFontTextState* pState) override;

  // A font from prepared bytes: `count` index records of 6 bytes (code,
  // offset from the data start) followed by `dataSize` bytes of definitions.
  // 0, or kLoadFailed when the stream is short or an offset lies outside the
  // data.
  int loadPrepared(OdStreamBuf* pStream, OdUInt32 count, OdUInt32 dataSize, int above, int below, int modes,
                   OdUInt32 kindFlags) override;

  // The decoded glyph of a code (with the stand-ins for missing codes), or
  // null when there is none or its shape fails.
  OdShxGlyphPtr getGlyph(OdChar code, const OdShxTextParams& params, bool forExtents, OdShxTextState* pState);

  void setFileName(const OdString& fileName);

  // Searched when a big-font subshape is missing from this font.
  void setCompanionFont(OdShxFont* pFont) { m_companion = pFont; }
  OdShxFont* companionFont() const { return m_companion.get(); }

  // What was read, for the shape reader and for inspection.
  const OdShxIndexEntry* findEntry(OdUInt16 code) const;
  const OdBinaryData& shapeData() const { return m_data; }
  OdUInt16 firstCode() const { return m_firstCode; }
  OdUInt16 lastCode() const { return m_lastCode; }
  OdUInt8 modes() const { return m_modes; }
  OdUInt8 heightByte() const { return m_heightByte; }
  OdUInt8 widthByte() const { return m_widthByte; }
  std::size_t entryCount() const { return m_index.size(); }
  // Why the last load failed (empty after a successful load).
  const OdString& loadError() const { return m_loadError; }

protected:
  // Bytes of a definition must lie in the data; checked by the loaders.
  bool insertEntry(OdUInt16 code, OdUInt32 offset);
  // Back to the empty font a load starts from (the companion stays).
  void resetContents();
  bool parseIndex(std::size_t indexStart);
  int loadBytes(OdBinaryData&& bytes);

  OdUInt16 m_firstCode = 0;
  OdUInt16 m_lastCode = 0;
  OdSmartPtr<OdShxFont> m_companion;
  OdBinaryData m_data;
  std::map<OdUInt16, OdShxIndexEntry> m_index;
  double m_above = 0.0;
  double m_below = 0.0;
  OdUInt8 m_modes = 0;
  OdUInt8 m_heightByte = 0;
  OdUInt8 m_widthByte = 0;
  OdString m_loadError;

private:
  mutable std::recursive_mutex m_cacheMutex;
  mutable std::recursive_mutex m_nameMutex;
  OdString m_fileName;
};
typedef OdSmartPtr<OdShxFont> OdShxFontPtr;

struct OdShxEscapeRange
{
  OdUInt16 first = 0;
  OdUInt16 last = 0;
};

class OdShxBigFont : public OdShxFont
{
  RX_DECLARE_MEMBERS(OdShxBigFont)

public:
  // Reads a big font. 0, or kLoadFailed when a count, an offset or the
  // information record does not fit the file.
  int load(OdStreamBuf* pStream) override;
  virtual int getFixedValue() const { return 3; }

  // Whether a byte (or 16-bit value) opens a two-byte character.
  bool isEscapeByte(OdUInt16 value) const;
  const std::vector<OdShxEscapeRange>& escapeRanges() const { return m_ranges; }

private:
  // The count, the entry count and the escape ranges that follow the header
  // text. False (the reason kept) when the ranges cannot be there.
  bool readHeader(OdByteReader& in);
  // The index entries, each made relative to the data start, and the data
  // area the definitions lie in. False when an entry points outside it.
  bool readIndex(OdByteReader& in, const OdBinaryData& bytes);

  OdUInt16 m_count = 0;
  OdInt16 m_entryCount = 0;
  OdUInt32 m_indexStart = 0;
  OdUInt32 m_dataStart = 0;
  std::vector<OdShxEscapeRange> m_ranges;
};
typedef OdSmartPtr<OdShxBigFont> OdShxBigFontPtr;

// The kind flags of the SHX file in the stream (0: not an SHX font). Reads
// the header text from the start of the stream.
OdUInt32 odShxDetectKind(OdStreamBuf* pStream);

// A font from an SHX stream, or null; `pReason` (when given) receives why a
// stream was refused.
OdFontPtr odShxLoadFont(OdStreamBuf* pStream, OdString* pReason = nullptr);

// The loader for the font table (OdFontTable::addLoader): odShxLoadFont,
// with the file name recorded in the font.
OdFontPtr odShxFontLoader(OdStreamBuf* pStream, const OdString& fileName, OdString* pReason);

// Registers OdShxFont and OdShxBigFont with the class system (counted; the
// last uninit removes them).
void odShxInitFontClasses();
void odShxUninitFontClasses();
