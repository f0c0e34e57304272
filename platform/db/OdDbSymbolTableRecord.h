// Symbol table records: named entries of the database's symbol tables
// (layers, text styles, line types; block definitions are in
// OdDbBlockTableRecord.h). Names are compared ignoring case, as drawing
// files do.
#pragma once

#include <memory>
#include <vector>

#include "OdCmEntityColor.h"
#include "OdDbEntity.h"
#include "OdDbObject.h"
#include "OdGeVector2d.h"

class OdDbSymbolTableRecord : public OdDbObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbSymbolTableRecord)

public:
  OdString getName() const;
  // Needs write access. Throws OdError(eEmptyRecordName) for an empty name
  // and, for a record in a table, OdError(eDuplicateRecordName) when another
  // record of the table (not erased) has that name already.
  void setName(const OdString& name);

  // The standard flags (group 70): 16 for records that come from an
  // external reference, 32 resolved, 64 referenced.
  int flags() const { return m_flags; }
  void setFlags(int flags) { m_flags = flags; }
  bool isDependent() const { return (m_flags & 16) != 0; }

  // The record name in files ("LAYER"), the name of its table.
  OdString dxfName() const override;

protected:
  OdDbSymbolTableRecord();
  // The records the database relies on refuse erasing; unerasing is
  // refused while another record has taken the name.
  void subErase(bool erasing) override;

private:
  friend class OdDbSymbolTable;
  friend class OdDbDxfReader;
  friend class OdDbDxfWriter;
  friend class DbTransactionLog;
  OdString m_name;
  int m_flags = 0;
};

typedef OdSmartPtr<OdDbSymbolTableRecord> OdDbSymbolTableRecordPtr;

class OdDbLayerTableRecord : public OdDbSymbolTableRecord
{
  DB_DECLARE_MEMBERS(OdDbLayerTableRecord)

public:
  bool isOff() const;
  void setIsOff(bool off);
  bool isFrozen() const;
  void setIsFrozen(bool frozen);
  bool isPlottable() const;
  void setIsPlottable(bool plottable);
  // Colour number 7 for a new layer.
  OdCmEntityColor color() const;
  void setColor(const OdCmEntityColor& color);

  bool isLocked() const;
  void setIsLocked(bool locked);
  OdDbObjectId linetypeObjectId() const;
  void setLinetypeObjectId(const OdDbObjectId& id);
  OdDb::LineWeight lineWeight() const;
  void setLineWeight(OdDb::LineWeight weight);
  OdCmTransparency transparency() const;
  // Kept in the layer's extended data "AcCmTransparency" (the application
  // is registered when missing, so the layer must be in a database:
  // OdError(eNoDatabase)). By layer or by block removes it. Needs write
  // access.
  void setTransparency(const OdCmTransparency& transparency);
  OdString colorName() const;
  // The layer's description, kept in its extended data
  // "AcAecLayerStandard" like the transparency; empty removes it.
  OdString description() const;
  void setDescription(const OdString& description);

  // What the layer table's last usage computation found
  // (OdDbLayerTable::generateUsageData); true until one has run.
  bool isInUse() const;

protected:
  OdDbLayerTableRecord();

private:
  friend class OdDbLayerTable;
  friend class OdDbDatabase;
  friend class DbTransactionLog;
  friend class OdDbDxfReader;
  friend class OdDbDxfWriter;
  bool m_off = false;
  bool m_frozen = false;
  bool m_plottable = true;
  bool m_inUse = true;
  bool m_locked = false;
  OdCmEntityColor m_color;
  OdDbObjectId m_linetypeId;
  OdDb::LineWeight m_lineWeight = OdDb::kLnWtByLwDefault;

public:
  // The material the layer's entities take by layer; null for none. Kept
  // with the object (files of this system do not write it).
  OdDbObjectId materialId() const;
  void setMaterialId(const OdDbObjectId& id);

private:
  OdDbObjectId m_materialId;
};

typedef OdSmartPtr<OdDbLayerTableRecord> OdDbLayerTableRecordPtr;

class OdDbTextStyleTableRecord : public OdDbSymbolTableRecord
{
  DB_DECLARE_MEMBERS(OdDbTextStyleTableRecord)

public:
  // The font file (an SHX name or a TrueType file name).
  OdString fileName() const;
  void setFileName(const OdString& fileName);
  OdString bigFontFileName() const;
  void setBigFontFileName(const OdString& fileName);
  // Fixed height (0: the height is asked for), width factor, oblique angle.
  double textSize() const;
  void setTextSize(double size);
  double xScale() const;
  void setXScale(double factor);
  double obliquingAngle() const;
  void setObliquingAngle(double angle);
  double priorSize() const;
  // OdError(eInvalidInput) for a size that is not positive.
  void setPriorSize(double size);
  // A style that only names a shape file (flag 1).
  bool isShapeFile() const;
  void setIsShapeFile(bool shapeFile);
  bool isVertical() const;
  void setIsVertical(bool vertical);
  // Text generation flags (group 71): 2 backwards, 4 upside down.
  int textGenerationFlags() const;
  bool isBackwards() const;
  void setIsBackwards(bool backwards);
  bool isUpsideDown() const;
  void setIsUpsideDown(bool upsideDown);
  // The TrueType font the style names in its extended data ("ACAD", group
  // 1000), as the typeface; empty for none.
  OdString typeface() const;
  // The TrueType font: typeface, bold, italic, character set and pitch and
  // family, kept in the extended data "ACAD" (1000 typeface, 1071 the
  // packed flags) as files keep them; the application is registered when
  // missing, so the style must be in a database (OdError(eNoDatabase)). An
  // empty typeface removes the font. Needs write access.
  void setFont(const OdString& typeface, bool bold, bool italic, int charset, int pitchAndFamily);
  void font(OdString& typeface, bool& bold, bool& italic, int& charset, int& pitchAndFamily) const;
  // Takes the name, the flags and every typed setting of another text style
  // (not its extended data); OdError_NotThatKindOfClass for an object of
  // another class. Needs write access.
  void copyFrom(const OdRxObject* pSource) override;

protected:
  OdDbTextStyleTableRecord();

private:
  friend class OdDbDxfReader;
  friend class OdDbDxfWriter;
  friend class DbTransactionLog;
  friend class DbMeasuringStyles;
  OdString m_fileName;
  OdString m_bigFontFileName;
  double m_textSize = 0.0;
  double m_xScale = 1.0;
  double m_oblique = 0.0;
  double m_priorSize = 0.2;
  int m_generation = 0;
  // The style with its fonts loaded for measuring texts outside a drawing
  // (DbDrawText.cpp), at the database's change stamp and under the
  // fall-back font it was loaded with: a drawing of many multi-line texts
  // whose font is missing searched the font folders again for every one.
  mutable std::shared_ptr<const class OdGiTextStyle> m_measured;
  mutable OdUInt64 m_measuredStamp = 0;
  mutable OdString m_measuredFallback;
};

typedef OdSmartPtr<OdDbTextStyleTableRecord> OdDbTextStyleTableRecordPtr;

// A line type: a pattern of dashes. A dash length is positive for a dash,
// negative for a gap and 0 for a dot; a dash may also carry a shape (a shape
// number from the shape file of a text style) or a text.
class OdDbLinetypeTableRecord : public OdDbSymbolTableRecord
{
  DB_DECLARE_MEMBERS(OdDbLinetypeTableRecord)

public:
  // The most dashes a pattern can hold (the count is a 16-bit field in
  // drawing files).
  static constexpr int kMaxDashes = 0x7FFF;

  int numDashes() const;
  // Keeps the first dashes, new ones are dots without shape or text. Throws
  // OdError(eInvalidInput) outside 0..kMaxDashes.
  void setNumDashes(int count);

  // Indexes outside 0..numDashes()-1 throw OdError_InvalidIndex.
  double dashLengthAt(int index) const;
  void setDashLengthAt(int index, double length);
  // The text style whose shape file holds the dash's shape; null for none.
  OdDbObjectId shapeStyleAt(int index) const;
  void setShapeStyleAt(int index, const OdDbObjectId& styleId);
  // The shape number; 0 for none.
  OdUInt16 shapeNumberAt(int index) const;
  void setShapeNumberAt(int index, OdUInt16 shapeNumber);
  // The dash's text; empty for none.
  OdString textAt(int index) const;
  void setTextAt(int index, const OdString& text);
  // Whether the dash draws a shape or a text instead of being a plain dash.
  bool hasShapeOrTextAt(int index) const;

  // Sum of the absolute dash lengths, as stored.
  double patternLength() const;
  void setPatternLength(double length);
  OdString comments() const;
  void setComments(const OdString& comments);
  // Dash offsets and scale for shapes and texts (groups 44, 45, 46, 50);
  // rotation is in radians, and absolute when the flag (group 74, 1) says so.
  OdGeVector2d shapeOffsetAt(int index) const;
  void setShapeOffsetAt(int index, const OdGeVector2d& offset);
  double shapeScaleAt(int index) const;
  void setShapeScaleAt(int index, double scale);
  double shapeRotationAt(int index) const;
  void setShapeRotationAt(int index, double angle);
  bool shapeIsUcsOrientedAt(int index) const;
  void setShapeIsUcsOrientedAt(int index, bool ucsOriented);

  // A linetype that carries a DGN line style is set up by the line-style
  // drawing extension (OdDbDgnLSPE) when one is attached: its flags
  // (0x400000 and more); otherwise the flags of any record. The extension
  // builds the pattern once into a cache that serves every entity drawn
  // with the linetype until the drawing changes.
  OdUInt32 setAttributes(OdGiDrawableTraits* pTraits) const override;

protected:
  OdDbLinetypeTableRecord();

private:
  struct Dash
  {
    double length = 0.0;
    OdDbObjectId shapeStyle;
    OdUInt16 shapeNumber = 0;
    OdString text;
    double offsetX = 0.0, offsetY = 0.0, scale = 1.0, rotation = 0.0;
    bool ucsOriented = false;
  };
  const Dash& dashAt(int index) const;
  Dash& dashAt(int index);

  friend class OdDbDxfReader;
  friend class OdDbDxfWriter;
  std::vector<Dash> m_dashes;
  double m_patternLength = 0.0;
  OdString m_comments;
  // The DGN line-style pattern as the extension `m_pLSCacheMaker` built it
  // at the database's change stamp `m_lsCacheStamp`; null when it could not
  // build one then.
  mutable OdRxObjectPtr m_pLSCache;
  mutable const OdRxObject* m_pLSCacheMaker = nullptr;
  mutable OdUInt64 m_lsCacheStamp = 0;
};

typedef OdSmartPtr<OdDbLinetypeTableRecord> OdDbLinetypeTableRecordPtr;

// The other tables' records: their data is kept as DXF groups, with the
// accessors the drawing code reads.
class OdDbRegAppTableRecord : public OdDbSymbolTableRecord
{
  DB_DECLARE_MEMBERS(OdDbRegAppTableRecord)
protected:
  OdDbRegAppTableRecord();
};
typedef OdSmartPtr<OdDbRegAppTableRecord> OdDbRegAppTableRecordPtr;

class OdDbAbstractViewTableRecord : public OdDbSymbolTableRecord
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbAbstractViewTableRecord)
public:
  OdGePoint2d centerPoint() const;
  double height() const;
  double width() const;
  OdGePoint3d target() const;
  OdGeVector3d viewDirection() const;
  double viewTwist() const;
  // Perspective (view mode, group 71, bit 0) and the camera's lens length
  // in millimetres of a 36 x 24 mm frame (group 42, 50 when missing).
  bool perspectiveEnabled() const;
  double lensLength() const;

  // The setters need write access and keep the values in the groups files
  // hold them in (a view and a viewport record name them differently), so
  // that DXF and DWG copies carry them. The centre is in eye coordinates
  // (relative to the target); the twist in radians.
  void setCenterPoint(const OdGePoint2d& center);
  void setHeight(double height);
  void setWidth(double width);
  void setTarget(const OdGePoint3d& target);
  void setViewDirection(const OdGeVector3d& direction);
  void setViewTwist(double twist);
  void setPerspectiveEnabled(bool enabled);
  void setLensLength(double lensLength);
  // The view mode switches (group 71): front clipping 2, back clipping 4,
  // UCS follow 8, front clip not at the eye 16. Distances from the target
  // toward the camera (groups 43 and 44).
  bool frontClipEnabled() const;
  void setFrontClipEnabled(bool enabled);
  bool backClipEnabled() const;
  void setBackClipEnabled(bool enabled);
  bool frontClipAtEye() const;
  void setFrontClipAtEye(bool atEye);
  double frontClipDistance() const;
  void setFrontClipDistance(double distance);
  double backClipDistance() const;
  void setBackClipDistance(double distance);
  // The render mode (group 281): 0 2D optimised, 1 wireframe, 2 hidden
  // line, 3 flat, 4 Gouraud, 5 and 6 those two with wireframe. Values
  // outside 0..6 are refused (OdError(eInvalidInput)).
  int renderMode() const;
  void setRenderMode(int mode);
  // The visual style (group 348); null for none.
  OdDbObjectId visualStyle() const;
  void setVisualStyle(const OdDbObjectId& visualStyleId);

protected:
  OdDbAbstractViewTableRecord();

private:
  void setViewModeBit(OdInt64 bit, bool on);
};

class OdDbViewTableRecord : public OdDbAbstractViewTableRecord
{
  DB_DECLARE_MEMBERS(OdDbViewTableRecord)
public:
  // A view of paper space (bit 1 of the flags, group 70).
  bool isPaperspaceView() const;
  void setIsPaperspaceView(bool paper);
  // The layout a paper-space view belongs to; null for none. Kept with the
  // object: the files written here have no field for it.
  OdDbObjectId getLayout() const;
  void setLayout(const OdDbObjectId& layoutId);

protected:
  OdDbViewTableRecord();

private:
  OdDbObjectId m_layoutId;
};
typedef OdSmartPtr<OdDbViewTableRecord> OdDbViewTableRecordPtr;

class OdDbViewportTableRecord : public OdDbAbstractViewTableRecord
{
  DB_DECLARE_MEMBERS(OdDbViewportTableRecord)
public:
  // Where the viewport lies on the screen, corners from 0 to 1.
  OdGePoint2d lowerLeftCorner() const;
  OdGePoint2d upperRightCorner() const;
  void setLowerLeftCorner(const OdGePoint2d& corner);
  void setUpperRightCorner(const OdGePoint2d& corner);

  // The record that names the drawing's current model view ("*Active"), made
  // (with a view of the whole unit square) when the table has none; null
  // without a viewport table.
  static OdDbObjectId findOrCreateActive(OdDbDatabase* database);

protected:
  OdDbViewportTableRecord();
};
typedef OdSmartPtr<OdDbViewportTableRecord> OdDbViewportTableRecordPtr;

class OdDbUCSTableRecord : public OdDbSymbolTableRecord
{
  DB_DECLARE_MEMBERS(OdDbUCSTableRecord)
public:
  OdGePoint3d origin() const;
  OdGeVector3d xAxis() const;
  OdGeVector3d yAxis() const;

protected:
  OdDbUCSTableRecord();
};
typedef OdSmartPtr<OdDbUCSTableRecord> OdDbUCSTableRecordPtr;

class OdDbDimStyleTableRecord : public OdDbSymbolTableRecord
{
  DB_DECLARE_MEMBERS(OdDbDimStyleTableRecord)
public:
  // A dimension variable by its DXF group code (40 DIMSCALE, 41 DIMASZ,
  // 140 DIMTXT, 340 DIMTXSTY...); the default when the style leaves it out.
  double getDouble(int code, double def = 0.0) const;
  int getInt(int code, int def = 0) const;
  OdString getText(int code) const;

  // The variables by name (OdDbDimVars.def): each getter answers the
  // default when the style leaves the variable out, each setter needs
  // write access and keeps the value under its group code, so that DXF
  // and DWG copies carry it. An object reference set to the null id is
  // left out (the drawing's default: no text style, the default arrow,
  // the line type by block).
#define DIMVAR_REAL(name, Name, code, def) double name() const; void set##Name(double value);
#define DIMVAR_INT(name, Name, code, def) int name() const; void set##Name(int value);
#define DIMVAR_FLAG(name, Name, code, def) bool name() const; void set##Name(bool value);
#define DIMVAR_TEXT(name, Name, code) OdString name() const; void set##Name(const OdString& value);
#define DIMVAR_COLOR(name, Name, code) OdCmEntityColor name() const; void set##Name(const OdCmEntityColor& value);
#define DIMVAR_REF(name, Name, code) OdDbObjectId name() const; void set##Name(const OdDbObjectId& value);
#include "OdDbDimVars.def"

  // The sub-unit settings of the main and the alternate units (DIMMZF,
  // DIMMZS, DIMALTMZF, DIMALTMZS). DXF files have no group code for them
  // in a style record, so they live with the object only: copies into
  // files do not keep them.
  double dimmzf() const { return m_mzf; }
  void setDimmzf(double value);
  OdString dimmzs() const { return m_mzs; }
  void setDimmzs(const OdString& value);
  double dimaltmzf() const { return m_altMzf; }
  void setDimaltmzf(double value);
  OdString dimaltmzs() const { return m_altMzs; }
  void setDimaltmzs(const OdString& value);

  // Every variable of `other` into this style (write access): those it
  // leaves out are left out here too. The name and flags stay.
  void copyDimVarsFrom(const OdDbDimStyleTableRecord& other);

protected:
  OdDbDimStyleTableRecord();

private:
  double m_mzf = 100.0;
  OdString m_mzs;
  double m_altMzf = 100.0;
  OdString m_altMzs;
};
typedef OdSmartPtr<OdDbDimStyleTableRecord> OdDbDimStyleTableRecordPtr;
