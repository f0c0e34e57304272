// Drawing the strings of a dimension text: the text style every block
// draws with, the decorations a DGN text style asks for (background box,
// underline, overline), the diameter and square symbols the kit's text
// engine cannot draw, and the dimension symbology resolved through the DGN
// drawing context. Every trait a string drawing changes is put back when it
// ends, also when a step throws.
#pragma once

#include <vector>

#include "database/DgElementId.h"
#include "OdCmEntityColor.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdGiDrawable.h"
#include "OdGiTextStyle.h"
#include "OdPlatformTypes.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdDgDatabase;
class OdDgDimension;
class OdDgElement;
class OdDgFontTableRecord;
class OdDgModel;
class OdDgTextStyleTableRecord;
class OdGiCommonDraw;
class OdGiWorldDraw;

// The attribute record of a drawn DGN text: decorations, style switches and
// symbology. A new record is all zero except the text style entry id (-1,
// none). It travels by value into each string drawing, so what one string
// changes never reaches the next.
struct OdDgTextDecorations
{
  // The switches the dimension drawing reads; the others are carried.
  enum Switch
  {
    kFixedSpacing = 1,
    kUnderline = 2,
    kItalic = 3,
    kOwnOffset = 8,
    kBackground = 11,
    kSubscript = 12,
    kSuperscript = 13,
    kOverline = 16,
    kBold = 17,
    kUnderlineStyle = 18,
    kOverlineStyle = 19,
    kOwnColor = 23,
    kTrackingFactor = 24,
    // Both holding 2: a slash stroke is drawn over the string's start.
    kSlashCodeA = 29,
    kSlashCodeB = 30
  };

  OdUInt8 switches[32];
  double characterSpacing = 0.0;
  double slantAngle = 0.0;
  double underlineOffset = 0.0;
  double offsetX = 0.0;
  double offsetY = 0.0;
  OdUInt32 carried1 = 0;
  OdUInt32 carried2 = 0;
  OdUInt32 borderColor = 0;
  OdUInt32 borderLineStyle = 0;
  OdUInt32 borderWeight = 0;
  double borderMarginX = 0.0;
  double borderMarginY = 0.0;
  OdUInt32 fillColor = 0;
  double overlineOffset = 0.0;
  OdInt32 textStyleEntryId = -1;
  OdUInt32 underlineColor = 0;
  OdUInt32 underlineLineStyle = 0;
  OdUInt32 underlineWeight = 0;
  OdUInt32 overlineColor = 0;
  OdUInt32 overlineLineStyle = 0;
  OdUInt32 overlineWeight = 0;
  double carried3 = 0.0;
  OdUInt32 attributeFlags1 = 0;
  OdUInt32 attributeFlags2 = 0;
  OdUInt32 color = 0;
  bool lineBreak = false;

  OdDgTextDecorations();
  bool is(Switch s) const { return switches[s] != 0; }
  void set(Switch s, bool on) { switches[s] = on ? 1 : 0; }
};

// The decorations of a text style, its lengths taken from the units of the
// file's first model into those of `model` (null: as stored). Nothing for
// a null style. The underline switch stays as it is: a dimension's own
// switch decides it.
void fillTextStyleDecorations(const OdDgTextStyleTableRecord* textStyle, OdDgTextDecorations& decorations,
                              const OdDgModel* model);

// What a block gives the text style set-up: its style element (null: the
// database's default style), font, sizes and underline switch. A note
// gives its own bold and italic for TrueType fonts.
struct OdDgDimTextStyleSource
{
  const OdDgTextStyleTableRecord* textStyle = nullptr;
  OdUInt32 fontEntryId = 0;
  double textHeight = 0.0;
  double textWidth = 0.0;
  bool textStyleFlag = false;
  bool ownBoldItalic = false;
  bool bold = false;
  bool italic = false;
  // The angle and note blocks switch vertical off right after a TrueType
  // font is set.
  bool verticalOffWithTrueType = false;
};

// Prepares the kit text style and the decorations of one block of
// `dimension` (which gives the database and the model). A block without a
// style of its own in a database without a default style draws with the
// DGN context's default text style (or the kit's) and no decorations from
// a style; false then.
bool setUpDimTextStyle(const OdDgDimension* dimension, const OdGiCommonDraw* drawContext,
                       const OdDgDimTextStyleSource& source, OdGiTextStyle& style, OdDgTextDecorations& decorations);

// Puts a font record on a kit style as every dimension text takes it:
// TrueType by typeface (with `bold` and `italic`), others by file name,
// an SHX font keeping the style's big font. Then the style is loaded for
// the database.
void applyDimTextFont(const OdDgFontTableRecord& font, OdDgDatabase* database, bool bold, bool italic,
                      OdGiTextStyle& style);

// Turns a dimension's DGN colour, weight and line style into the traits of
// `drawContext` through the DGN drawing context, with the level and view
// symbology in force. Each apply flag says on entry whether to apply its
// value and on return whether it was applied; a value that does not
// resolve leaves its trait alone. Without a DGN drawing context or a
// database all three flags are cleared. A level id that opens as another
// kind of element throws OdError(eNotThatKindOfClass).
void applyDimensionSymbology(const OdGiCommonDraw* drawContext, const OdDgElementId& levelId, OdDgDatabase* database,
                             OdUInt32 colorIndex, OdUInt32 weight, OdInt32 lineStyle, bool& applyColor,
                             bool& applyWeight, bool& applyLineStyle);

// Sets the traits' true colour unless their lock flags (bit 0) keep it.
void drawUnlessAborted(OdGiSubEntityTraits& traits, const OdCmEntityColor& color);

// The string drawer of every dimension text. It lives for one block drawing
// call; the saved trait values survive across the strings it draws, and
// each string drawing restores what it changed.
class OdDgDimTextGeometryDraw
{
public:
  OdDgDimTextGeometryDraw();
  virtual ~OdDgDimTextGeometryDraw();
  OdDgDimTextGeometryDraw(const OdDgDimTextGeometryDraw&) = delete;
  OdDgDimTextGeometryDraw& operator=(const OdDgDimTextGeometryDraw&) = delete;

  // The dimension's diameter symbol option (type 7), when it has one,
  // replaces the drawn circle and slash. A null dimension changes nothing;
  // an option of type 7 of another class throws
  // OdError(eNotThatKindOfClass).
  void takeDiameterSymbol(const OdDgDimension* dimension);
  // The font whose glyphs the symbols are placed by: the block's font.
  void setMeasuringFont(OdUInt32 fontEntryId) { m_measuringFont = fontEntryId; }
  bool hasDefaultDiameterSymbol() const { return m_defaultDiameterSymbol; }
  OdUInt32 symbolFont() const { return m_symbolFont; }
  OdUInt32 symbolCharacter() const { return m_symbolChar; }

  // Draws one string whose base line starts at `P`: its decorations, its
  // characters with blanks standing in for the symbols, then the symbols.
  // `length` is its extent along X, `charWidth` and `height` its character
  // sizes; a string colour is applied only with `colorFlag`. The style is
  // changed (vertical, underlined and overlined switched off).
  void drawString(OdDgDatabase* database, const OdDgElementId& levelId, OdGiWorldDraw* worldDraw,
                  OdUInt32 colorIndex, bool colorFlag, double length, double charWidth, double height,
                  const OdGePoint3d& P, const OdGeVector3d& X, const OdGeVector3d& Y, const OdGeVector3d& N,
                  OdGiTextStyle& style, OdString string, OdDgTextDecorations decorations);

  // Trait changes; the first change of a kind keeps the value it replaces,
  // a restore writes it back only when the kind changed since the last
  // restore.
  void setColor(OdUInt32 colorIndex, bool parentColor);
  void restoreColor();
  void setLineWeight(OdUInt32 weight);
  void restoreLineWeight();
  void setLineStyle(OdInt32 lineStyle);
  void restoreLineStyle();
  void setFillType(OdGiFillType fillType);
  void restoreFillType();
  void resetChanges();

  // The drawing steps of one string, in text coordinates of P, X, Y.
  void drawBackground(const OdDgTextDecorations& d, double length, double height, const OdGePoint3d& P,
                      const OdGeVector3d& X, const OdGeVector3d& Y);
  void drawUnderline(const OdDgTextDecorations& d, double length, const OdGePoint3d& P, const OdGeVector3d& X,
                     const OdGeVector3d& Y);
  void drawOverline(const OdDgTextDecorations& d, double length, double height, const OdGePoint3d& P,
                    const OdGeVector3d& X, const OdGeVector3d& Y);
  void drawSlash(double charWidth, double height, const OdGePoint3d& P, const OdGeVector3d& X, const OdGeVector3d& Y);
  // Kind 0 diameter, 1 square, at the given positions of the drawn string.
  void drawSymbols(int kind, const std::vector<int>& positions, const OdGePoint3d& P, const OdGeVector3d& X,
                   const OdGeVector3d& N, double height, const OdGiTextStyle& style, const OdString& string);
  // The option's symbol character at Q in the option's font.
  void drawOptionSymbol(const OdGePoint3d& Q, const OdGeVector3d& X, const OdGeVector3d& N,
                        const OdGiTextStyle& style);

  // The blank count the symbols take at `height` (1 or 2).
  int symbolBlankCount(const OdString& string, double height, const OdGiTextStyle& style) const;
  // Replaces "%%c" and the square character by `blanks` blanks each (a
  // leading symbol gets one more), and answers where the symbols stand in
  // the string after all replacements.
  static OdString replaceSymbols(const OdString& string, int blanks, std::vector<int>& diameterPositions,
                                 std::vector<int>& squarePositions);

private:
  // What a decoration line of its own symbology is drawn with.
  struct LineSymbology
  {
    OdUInt32 color;
    bool parentColor;
    OdUInt32 weight;
    OdInt32 lineStyle;
  };
  // Draws a background border, underline or overline with `s` (null: the
  // traits in force), then puts back what it changed.
  void drawDecorationLine(OdInt32 n, const OdGePoint3d* pts, const LineSymbology* s);
  // The divisor of distances along Y for slanted italic text (1 otherwise).
  static double slantDivisor(const OdDgTextDecorations& d);
  // The widest x of `string` (its end position included) at `height` in
  // `style` with the drawer's measuring font; without a drawing context or
  // a database to measure in, one character width (height times the
  // style's width factor) per character.
  double measureMaxX(const OdString& string, double height, const OdGiTextStyle& style) const;
  // The DGN context behind the traits, their drawing data and the drawer's
  // level opened (null for a null id or one that does not open); false
  // without a DGN context. OdError(eNotThatKindOfClass) for a level id of
  // another element.
  struct Resolution;
  bool resolution(OdGiSubEntityTraits& traits, Resolution& r) const;

  // One trait the drawer changes: the first change keeps the value it
  // replaces; a restore hands it back only when the trait changed since
  // the last restore.
  template <class T> class SavedTrait
  {
  public:
    void changing(const T& current)
    {
      if (!m_saved)
      {
        m_value = current;
        m_saved = true;
      }
      m_changed = true;
    }
    template <class Put> void restore(Put put)
    {
      if (m_changed && m_saved)
        put(m_value);
      m_changed = false;
    }
    void reset() { m_saved = m_changed = false; }

  private:
    T m_value{};
    bool m_saved = false, m_changed = false;
  };

  OdDgDatabase* m_database = nullptr;
  OdDgElementId m_level;
  OdGiWorldDraw* m_worldDraw = nullptr;
  SavedTrait<OdCmEntityColor> m_color;
  SavedTrait<OdDbStub*> m_lineType;
  SavedTrait<int> m_lineWeight;
  SavedTrait<OdGiFillType> m_fillType;
  bool m_defaultDiameterSymbol = true;
  OdUInt32 m_symbolFont = 0;
  OdUInt32 m_symbolChar = 0;
  OdUInt32 m_measuringFont = 0;
};
