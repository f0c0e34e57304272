// The element classes of text styles and fonts: the text style record
// (table kind 3) with the values it inherits from its parent style, the
// font record (table kind 2), and their tables. Like the other table
// records they are thin: the record bytes stay the truth, a getter reads
// the fields afresh, a setter passes the write check and stores changed
// fields back.
#pragma once

#include <vector>

#include "text/DgTextStyleOverrideFlags.h"
#include "OdFont.h"
#include "OdGePoint2d.h"
#include "linestyles/DgTableRecordClasses.h"

class CDGTextStyle;
class CDGFont;
class OdDgRscFontHost;

// A text style. Every property of the style block has a getter and a
// setter. A property whose override flag is clear on a style with a parent
// is read from the parent (and from its parent in turn); setting a property
// on a style with a parent marks it overridden. The flag getters answer the
// style's own bits.
class OdDgTextStyleTableRecord : public OdDgTableRecord, public OdDgTextStyleOverrideFlags
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgTextStyleTableRecord);

public:
  OdDgTextStyleTableRecord();

  OdString getName() const override;
  OdUInt32 getEntryId() const override;
  void setEntryId(OdUInt32 id) override;
  // The stored fields (defaults for a new record).
  CDGTextStyle fields() const;
  // The stored fields whole (write check first); the name stays the
  // record's own.
  void setFields(const CDGTextStyle& fields);
  // Copying between databases: the second style, the fonts and the line
  // styles the style names (those of its background, overline and underline
  // only where its flags and override bits make them its own) are
  // reported to the clone filer so that they come along; the copy then
  // names their numbers in the destination, and the colours under the same
  // rules. A colour that maps to 256 or more keeps its old value. True
  // when the copy changed.
  void collectReferences(OdDgFiler* filer) const;
  bool translateReferences(OdDgIdMapping& mapping);
  // Lengths of the style follow a change of units (applyUnitScale) and a
  // transformation (transformBy): sizes, offsets, border and spacing, the
  // line spacing unless it is a plain number (type 3) and the character
  // spacing unless it is a factor; along x by the length of the matrix's x
  // axis, along y by that of its y axis.
  void scaleProperties(double factor) override;
  // The database of its id, else the one it was bound to: the default
  // style is in no table yet resolves its parents in its table's drawing.
  OdDgDatabase* recordDatabase() const { return database() ? database() : m_database; }
  void setRecordDatabase(OdDgDatabase* db) { m_database = db; }

  // Resolved getters. OdError(eInvalidInput) for a style that has a parent
  // but no database; OdError(eNotThatKindOfClass) for a parent record of
  // another kind. A parent that is missing or erased gives the own value;
  // a chain of parents that comes back to a style gives that style's own
  // value.
  OdUInt16 getJustification() const;
  OdUInt16 getShortValue2() const;
  OdUInt16 getShortValue3() const;
  OdUInt32 getFontEntryId() const;
  OdUInt32 getBigFontEntryId() const;
  double getSlant() const;
  OdUInt16 getTextDirection() const;
  double getHeight() const;
  double getWidth() const;
  OdUInt32 getColorIndex() const;
  double getLineSpacing() const;
  OdUInt32 getLineSpacingType() const;
  OdGePoint2d getTextOffset() const;
  double getInterCharSpacing() const;
  OdUInt32 getBackgroundLineStyle() const;
  OdUInt32 getBackgroundWeight() const;
  OdUInt32 getBackgroundColor() const;
  OdUInt32 getBackgroundFillColor() const;
  OdGePoint2d getBackgroundBorder() const;
  OdUInt32 getOverlineLineStyle() const;
  OdUInt32 getOverlineWeight() const;
  OdUInt32 getOverlineColor() const;
  double getOverlineOffset() const;
  OdUInt32 getUnderlineLineStyle() const;
  OdUInt32 getUnderlineWeight() const;
  OdUInt32 getUnderlineColor() const;
  double getUnderlineOffset() const;

  // Setters: write check, the record's setter (whose refusal of a colour of
  // 256 or more keeps the old value silently), then the property's override
  // flag when the style has a parent. The slant also sets the italic flag,
  // the colour index the colour flag; the line spacing type keeps the low
  // two bits of its value.
  void setJustification(OdUInt16 value);
  void setShortValue2(OdUInt16 value);
  void setShortValue3(OdUInt16 value);
  void setFontEntryId(OdUInt32 value);
  void setBigFontEntryId(OdUInt32 value);
  void setSlant(double value);
  void setTextDirection(OdUInt16 value);
  void setHeight(double value);
  void setWidth(double value);
  void setColorIndex(OdUInt32 value);
  void setLineSpacing(double value);
  void setLineSpacingType(OdUInt32 type);
  void setTextOffset(const OdGePoint2d& offset);
  void setInterCharSpacing(double value);
  void setBackgroundLineStyle(OdUInt32 value);
  void setBackgroundWeight(OdUInt32 value);
  void setBackgroundColor(OdUInt32 value);
  void setBackgroundFillColor(OdUInt32 value);
  void setBackgroundBorder(const OdGePoint2d& border);
  void setOverlineLineStyle(OdUInt32 value);
  void setOverlineWeight(OdUInt32 value);
  void setOverlineColor(OdUInt32 value);
  void setOverlineOffset(double value);
  void setUnderlineLineStyle(OdUInt32 value);
  void setUnderlineWeight(OdUInt32 value);
  void setUnderlineColor(OdUInt32 value);
  void setUnderlineOffset(double value);

  // The style as a Gi text style, from its resolved values and its own
  // switches: the font through the font lookups of its database (TrueType
  // by typeface with bold and italic, others by file name), an SHX big
  // font, size, width factor, slant, underline, overline, direction and
  // name. What it does not set stays as `style` had it; without any font
  // entry, not even a fallback (a style of no database among them), `style`
  // becomes the DGN drawing context's default text style (the fast font).
  void getGiTextStyle(OdGiTextStyle& style) const;
  // Drawn as a drawable: the base's attributes (whose flags it answers),
  // then the Gi text style with its fonts loaded for its database, handed
  // to traits that take a text style (OdGiTextStyleTraits); others are left
  // alone.
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;

  // The flags of the style's own flag word.
#define DG_TEXT_STYLE_FLAGS(X)                                                                    \
  X(0, UnderlineFlag, 13)                                                                         \
  X(1, OverlineFlag, 14)                                                                          \
  X(2, ItalicFlag, 15)                                                                            \
  X(3, BoldFlag, 16)                                                                              \
  X(4, SuperscriptFlag, 17)                                                                       \
  X(5, SubscriptFlag, 18)                                                                         \
  X(6, BackgroundFlag, 20)                                                                        \
  X(7, OverlineStyleFlag, 29)                                                                     \
  X(8, UnderlineStyleFlag, 26)                                                                    \
  X(9, FixedWidthSpacingFlag, 19)                                                                 \
  X(10, Flag10, 33)                                                                               \
  X(11, ColorFlag, 38)                                                                            \
  X(12, SpacingFactorFlag, 43)                                                                    \
  X(13, Flag13, 39)                                                                               \
  X(16, Flag16, 64)
#define DG_TEXT_STYLE_FLAG_ACCESSORS(Bit, Name, Override)                                         \
  bool get##Name() const { return getOwnFlag(Bit); }                                               \
  void set##Name(bool on) { setOwnFlag(Bit, on, Override); }
  DG_TEXT_STYLE_FLAGS(DG_TEXT_STYLE_FLAG_ACCESSORS)
#undef DG_TEXT_STYLE_FLAG_ACCESSORS

  // The parent's entry id as stored, never resolved. Setting it with a
  // database requires a live style of that id (OdError(eInvalidInput)
  // otherwise, 0 included, nothing stored); no override flag changes.
  OdUInt32 getParentTextStyleEntryId() const;
  void setParentTextStyleEntryId(OdUInt32 id);

  // The override flags of the style: write check, then only the bit.
  bool getOverrideFlag(unsigned flag) const override;
  void setOverrideFlag(unsigned flag, bool on) override;
  // The names by which a style calls the flags of its properties.
#define DG_TEXT_STYLE_OVERRIDE_NAMES(X)                                                           \
  X(0, FontEntryIdOverrideFlag)                                                                   \
  X(1, BigFontEntryIdOverrideFlag)                                                                \
  X(2, WidthOverrideFlag)                                                                         \
  X(3, HeightOverrideFlag)                                                                        \
  X(4, SlantOverrideFlag)                                                                         \
  X(6, OverrideFlag6)                                                                             \
  X(10, ShortValue2OverrideFlag)                                                                  \
  X(11, ShortValue3OverrideFlag)                                                                  \
  X(12, TextDirectionOverrideFlag)                                                                \
  X(13, UnderlineFlagOverrideFlag)                                                                \
  X(14, OverlineFlagOverrideFlag)                                                                 \
  X(15, ItalicFlagOverrideFlag)                                                                   \
  X(16, BoldFlagOverrideFlag)                                                                     \
  X(17, SuperscriptFlagOverrideFlag)                                                              \
  X(18, SubscriptFlagOverrideFlag)                                                                \
  X(19, FixedWidthSpacingFlagOverrideFlag)                                                        \
  X(20, BackgroundFlagOverrideFlag)                                                               \
  X(21, BackgroundLineStyleOverrideFlag)                                                          \
  X(22, BackgroundWeightOverrideFlag)                                                             \
  X(23, BackgroundColorOverrideFlag)                                                              \
  X(25, BackgroundBorderOverrideFlag)                                                             \
  X(26, UnderlineStyleFlagOverrideFlag)                                                           \
  X(29, OverlineStyleFlagOverrideFlag)                                                            \
  X(33, Flag10OverrideFlag)                                                                       \
  X(36, ColorIndexOverrideFlag)                                                                   \
  X(38, ColorFlagOverrideFlag)                                                                    \
  X(39, Flag13OverrideFlag)                                                                       \
  X(41, OverrideFlag41)                                                                           \
  X(42, OverrideFlag42)                                                                           \
  X(43, InterCharSpacingOverrideFlag)
#define DG_TEXT_STYLE_OVERRIDE_ACCESSORS(Bit, Name)                                               \
  bool get##Name() const { return getOverrideFlag(Bit); }                                          \
  void set##Name(bool on) { setOverrideFlag(Bit, on); }
  DG_TEXT_STYLE_OVERRIDE_NAMES(DG_TEXT_STYLE_OVERRIDE_ACCESSORS)
#undef DG_TEXT_STYLE_OVERRIDE_ACCESSORS

protected:
  void subSetName(const OdString& name) override;
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

private:
  bool getOwnFlag(unsigned bit) const;
  void setOwnFlag(unsigned bit, bool on, unsigned overrideFlag);
  template <class F> void change(F f, unsigned overrideFlag);
  OdDgDatabase* m_database = nullptr;
};
typedef OdSmartPtr<OdDgTextStyleTableRecord> OdDgTextStyleTableRecordPtr;

class OdGiTextStyle;

// A text style that carries a font made in memory instead of naming one:
// line styles draw the shapes of their point symbols through it.
class OdDgTextStyleTableRecordEx : public OdDgTextStyleTableRecord
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgTextStyleTableRecordEx);

public:
  // Null until set.
  OdFontPtr getFont() const { return m_font; }
  void setFont(const OdFontPtr& font) { m_font = font; }
  // The style's values as a Gi text style. A record with a database hands
  // its font over as loaded (the font is never looked up by name) and
  // draws shape numbers, unless the style was loaded already.
  void getGiTextStyle(OdGiTextStyle& style) const;
  // Drawing through the style hands text style traits its own Gi style
  // (the font made in memory), never the font table's.
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;

private:
  OdFontPtr m_font;
};
typedef OdSmartPtr<OdDgTextStyleTableRecordEx> OdDgTextStyleTableRecordExPtr;

// The text style table: styles by name and entry id.
class OdDgTextStyleTable : public OdDgTable
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgTextStyleTable);

public:
  OdDgTextStyleTable();
  // Live styles (erased ones too when asked by name with `includeErased`);
  // the null id when there is none.
  OdDgElementId getAt(const OdString& name, bool includeErased = false) const;
  OdDgElementId getAtEntryId(OdUInt32 entryId) const;
  // Write check, then the style joins the table and its id is answered.
  // OdError: eNotThatKindOfClass (no text style), eEmptyRecordName,
  // eDuplicateRecordName (a live style of the name); with `checkData`
  // eInvalidInput for a parent id that names no live style or a font number
  // of 256 or more the font table lacks. A style named like an erased one
  // takes that one's identity and entry id; another takes the lowest free
  // entry id from 1. A refused style leaves the table as it was.
  OdDgElementId add(OdDgTextStyleTableRecord* style, bool checkData = true);
  // The default style opened in `openMode`, kept with the table as an
  // X-attribute (0x586B0001) holding a copy that belongs to no table but to
  // the table's database (its parents resolve there); null when there is
  // none. Opened for write (the table open for write too) it is the
  // default itself: every later request answers that object, and its
  // changes are stored with the table when the table is written.
  // OdError(eNotThatKindOfClass) when that X-attribute is of another class.
  OdDgTextStyleTableRecordPtr getDefaultStyle(OdDgOpenMode openMode = kDgForRead) const;
  // The default style of the database's text style table: what a text
  // without a style of its own is set in. Null without a database, a table
  // or a default style; OdError as getDefaultStyle.
  static OdDgTextStyleTableRecordPtr defaultStyleOf(OdDgDatabase* db);
  // Write check, then the style's parameters become the design file
  // header's active text style parameters and a copy of the style replaces
  // the default (null changes nothing); later changes of `style` do not
  // reach it.
  void setDefaultStyle(const OdDgTextStyleTableRecord* style);
  // A new drawing's text settings: the header's active text height and
  // width become the host's default text size, and the table gets a default
  // style (from the header's parameters when it has none, a zero height
  // taking that size too).
  void setUpDefaults();

  // The record as it is stored, after a default style opened for write
  // has been put back into its X-attribute.
  void writeRecord(OdDgByteArray& record) const override;
  // A record read again (an undo, a move into this class) holds its own
  // default: a style handed out for write before is no longer it.
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void copyRecordFrom(const OdDgElement& other) override;

private:
  void storeDefaultStyle(const OdDgTextStyleTableRecord* style);

  // The default style handed out for write; null while none is.
  mutable OdDgTextStyleTableRecordPtr m_openDefault;
};
typedef OdSmartPtr<OdDgTextStyleTable> OdDgTextStyleTablePtr;

// A font entry: number (also its entry id), name, and a type that the number
// decides each time the entry is read (0 to 255 resource, 512 to 1023 SHX,
// 1024 to 65534 TrueType; other numbers leave it unset).
class OdDgFontTableRecord : public OdDgTableRecord
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgFontTableRecord);

public:
  OdDgFontTableRecord();
  ~OdDgFontTableRecord() override;

  OdString getName() const override;
  OdUInt32 getEntryId() const override { return getNumber(); }
  void setEntryId(OdUInt32 id) override;
  OdUInt32 getNumber() const;
  // Both fields at once, for an entry that is in no table yet: its name is
  // in no index to follow.
  void setNumberAndName(OdUInt32 number, const OdString& name);
  // The type set on the object; an entry read from a file takes the type
  // its number gave when it was read, a new one 0 until its type is set.
  OdUInt32 getType() const;
  // Write check, then the type; any value is taken. It lives with the
  // object: files do not store it.
  void setType(OdUInt32 type);
  // Reading the record (or taking another element's) derives the type
  // from the number read.
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void copyRecordFrom(const OdDgElement& other) override;
  // The text kept under string key 41; setting an empty text removes it.
  // The entry's own record operation: write check, no type or name change.
  OdString getLinkageText() const;
  void setLinkageText(const OdString& text);
  // The stored fields (defaults for a new record).
  OdSmartPtr<CDGFont> fields() const;
  // The entry of the same table this one refers to by number; 0 for none.
  OdUInt32 getRelatedFontNumber() const;
  // Copying between databases: the related entry is reported to the clone
  // filer (through its following id write) so that it is cloned too, and
  // the copy then names the number of that entry's clone. A copy whose
  // related entry was not cloned keeps the number; 0 stays 0.
  void collectReferences(OdDgFiler* filer) const;
  void translateReferences(const OdDgIdMapping& mapping);
  // The database of its id, else the one it was made for: a temporary
  // resource font entry is in no table yet belongs to its table's drawing.
  OdDgDatabase* recordDatabase() const { return database() ? database() : m_database; }
  void setRecordDatabase(OdDgDatabase* db) { m_database = db; }

protected:
  void subSetName(const OdString& name) override;

private:
  template <class F> void change(F f);
  OdDgDatabase* m_database = nullptr;
  OdUInt32 m_type = 0;
  // The fields as the record bytes were last read or taken: every text
  // asks its font's name and number, and parsing the record each time
  // cost more than the drawing of the text. Only reading or taking a
  // record changes the bytes of the fields, and both read them again.
  // Never handed out: fields() gives a copy to change.
  OdSmartPtr<CDGFont> m_read;
};
typedef OdSmartPtr<OdDgFontTableRecord> OdDgFontTableRecordPtr;

// The font table. Resource fonts are never stored: lookups supply them as
// temporary entries (in no table) named from the resource font map.
class OdDgFontTable : public OdDgTable
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgFontTable);

public:
  OdDgFontTable();
  // Write check, then the entry joins the table under a number from its
  // type's range (SHX 512 to 1022, TrueType 1024 to 65533) and its id is
  // answered. OdError: eNotThatKindOfClass, eAlreadyInDb (a resource font),
  // eInvalidInput (another type than 1, 2 or 4, or a full range),
  // eEmptyRecordName, eDuplicateRecordName. An erased entry of the name
  // gives its identity to the new one, and its number when the types agree.
  OdDgElementId add(OdDgFontTableRecord* font);
  bool isNumberFree(OdUInt32 number) const;
  // A live entry of the number; for a number below 256 without one a new
  // temporary resource font entry named from the map (null when the map
  // has no font there, after telling the table's OdDgFontTablePE, whose
  // absence is OdError(eNotThatKindOfClass)).
  OdDgFontTableRecordPtr getFont(OdUInt32 number) const;
  // A resource font of the name (ignoring case, named as asked), else a
  // live entry of exactly that name.
  OdDgFontTableRecordPtr getFontByName(const OdString& name) const;
  // Number and name of every font of the resource font map; true when any.
  bool getRscFonts(std::vector<OdUInt32>& numbers, std::vector<OdString>& names) const;
  // getFont of the database's table, else the substitute font, else the
  // fast font of `host` (the database's host services when null), each by
  // name. Null for a null database.
  static OdDgFontTableRecordPtr getFontOrDefault(OdDgDatabase* db, OdUInt32 number,
                                                 const OdDgRscFontHost* host = nullptr);
};
typedef OdSmartPtr<OdDgFontTable> OdDgFontTablePtr;

// Gives the database (database/DgDatabaseHooks.h) the font and text style
// tables' classes and a new drawing's text defaults; called while the DGN
// module starts.
void odDgRegisterTextDatabaseHooks();
