// OdRscFont: the shared font object of one resource font. The text engine
// draws and measures resource-font text through it from any thread; one
// object per font name serves the whole process (getRscFont).
//
// Strokes are drawn as polylines. Filled fonts (closed outlines) become one
// shell per character whose hole loops carry negated counts, drawn as that
// shell (drawGlyphToGeometry); a glyph with an open run goes out as its
// polylines. glyphShell gives the cached shell itself.
#pragma once

#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "OdFont.h"
#include "OdGePoint3d.h"
#include "OdSmartPtr.h"
#include "rsc/RscFontData.h"

class OdGiCommonDraw;
class OdGiGeometry;

// One glyph as a fillable shell: all points of its runs, and per run a count
// followed by vertex indices; hole loops have negated counts.
struct OdRscGlyphShell
{
  std::vector<OdGePoint3d> vertices;
  std::vector<OdInt32> faces;
  bool open = false;
};

class OdRscFont : public OdFont
{
  RX_DECLARE_MEMBERS(OdRscFont);

public:
  enum
  {
    kResourceFontFlag = 0x200
  };

  OdRscFont();

  // Copies the record and derives the metrics; called once, first.
  int initFromData(const OdRscFontData& data);
  const OdRscFontData& data() const { return m_data; }

  // Reads nothing: a resource font is built from its record.
  int loadFromStream(OdStreamBuf*) { return 0; }
  int drawGlyph(OdUInt32 code, OdGePoint2d& advance, OdGiCommonDraw* pDraw, const OdShxTextParams& params);
  // Into a geometry sink; filled glyphs go through their cached shell.
  int drawGlyphToGeometry(OdUInt32 code, OdGePoint2d& advance, OdGiGeometry* pGeometry,
                          const OdShxTextParams& params);
  double heightAbove() const { return m_above; }
  double heightBelow() const { return m_below; }
  double getHeightRatio() const { return m_ratio; }
  OdUInt32 listCharacters(OdCharArray& characters) const;
  bool containsCharacter(OdUInt32 code) const;

  // The shell of a code as a filled font draws it, unscaled offset (0, 0);
  // false when the font has no such character or is not filled.
  bool glyphShell(OdUInt32 code, OdRscGlyphShell& shell);

  // The remembered advance of the calling thread. The advances of threads
  // are kept per thread; once more are kept than the limit (the machine's
  // processors and one while the "ThreadPool" service is registered when
  // the font is made, else 17), those of 0 are dropped.
  OdUInt16 getLastAdvance() const;
  OdUInt32 advanceMapLimit() const { return m_mapLimit; }
  void setLastAdvance(OdUInt16 advance);

  // Writes the font as an SHX unifont file (replacing one that exists).
  // False when the file cannot be created. Inconsistent font data throws
  // OdError(eInvalidIndex) before anything is written.
  bool saveAsShx(const OdString& path) const;
  // The bytes saveAsShx writes.
  OdBinaryData composeShx() const;

  // OdFont.
  int load(OdStreamBuf* pStream) override { return loadFromStream(pStream); }
  int drawCharacterInContext(OdChar code, OdGePoint2d& advance, OdGiCommonDraw* pDraw,
                             const OdShxTextParams& params) override;
  int drawCharacter(OdChar code, OdGePoint2d& advance, OdGiGeometry* pGeometry,
                    const OdShxTextParams& params) override;
  double getAbove() const override { return m_above; }
  double getBelow() const override { return m_below; }
  OdUInt32 getAvailableCharacters(OdCharArray& characters) const override { return listCharacters(characters); }
  bool hasCharacter(OdChar code) const override { return containsCharacter(OdUInt32(code)); }
  void measureCharacter(OdChar code, OdGePoint2d& advance, OdGePoint3d* pOverline, OdGePoint3d* pUnderline,
                        const OdShxTextParams& params) override;
  OdString getFileName() const override { return OdString(); }
  void fillDescriptor(OdFontDescriptor& descriptor) const override { descriptor.typeface = m_data.name; }

private:
  struct Placement
  {
    bool draw = false;
    std::size_t index = 0;
    OdGePoint2d offset;
  };
  Placement place(OdUInt32 code, OdGePoint2d& advance, const OdShxTextParams& params, bool clearOnFlag16);
  void buildShell(std::size_t index, const OdGePoint2d& offset, OdRscGlyphShell& shell) const;

  double m_above = 1.0;
  double m_below = 0.0;
  double m_ratio = 1.0;
  OdUInt32 m_mapLimit = 17;
  OdRscFontData m_data;
  mutable std::recursive_mutex m_lock;
  mutable std::map<std::thread::id, OdUInt16> m_advances;
  // The remembered advance while one thread runs.
  OdUInt16 m_singleAdvance = 0;
  std::map<OdUInt32, OdRscGlyphShell> m_shells;
};
typedef OdSmartPtr<OdRscFont> OdRscFontPtr;

// Registers and unregisters the class (counted, so that several users may
// start and stop it).
void odDgInitRscFontClass();
void odDgUninitRscFontClass();

// The shared font for the record's name (names compared without case); the
// first record loaded under a name makes the font for the whole run.
// OdError(eNotInitializedYet) when the class is not registered.
OdRscFontPtr getRscFont(const OdRscFontData& data);
// The shared font of that name, or null.
OdRscFontPtr odDgFindRscFont(const OdString& name);
// Forgets every shared font (the end of the run, and tests).
void odDgClearRscFonts();

// Negates the counts of the loops that lie inside an odd number of other
// loops; the list always starts with an outer loop.
void markHoleLoops(const std::vector<OdGePoint3d>& vertices, std::vector<OdInt32>& faces);

// A file name for a font written as SHX into a folder: the font name with
// separators, "..", control characters and characters that file systems
// refuse replaced, never empty, never leading out of the folder.
OdString odDgShxFileNameForFont(const OdString& fontName);
