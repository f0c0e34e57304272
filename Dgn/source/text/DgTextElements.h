// The texts and text nodes (element types 17 and 7): element classes that
// own their record. The bytes of the element stay the truth: each getter
// reads the fields afresh (so a transform, an undo or a copy is seen at
// once), while what lives only in memory beside the record (the annotation
// and indentation values) is kept between reads. A setter works on a copy
// of the fields and takes it only when the record accepted it, so a refused
// value leaves element and fields as they were and is reported.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "elements/DgElement.h"
#include "elements/DgElementReactor.h"
#include "elements/DgTextPropertyBlock.h"
#include "text/DgTextExtendedProperties.h"
#include "text/DgTextStyleOverrideFlags.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint2dArray.h"
#include "OdGePoint3d.h"
#include "OdGePoint3dArray.h"
#include "OdGeQuaternion.h"

class OdDgTextRecord;
class OdDgTextNodeRecord;
struct OdDgTextEditField;

// The members shared by 2D and 3D texts (element type 17).
class OdDgTextElement : public OdDgGraphicsElement,
                        public OdDgTextStyleOverrideFlags,
                        public OdDgTextExtendedProperties
{
public:
  // The style override flags of its attribute linkage (DgTextOverrideFlags.cpp).
  bool getOverrideFlag(unsigned flag) const override;
  void setOverrideFlag(unsigned flag, bool on) override;
  OdUInt32 getFontEntryId() const;
  OdResult setFontEntryId(OdUInt32 id);
  OdUInt16 getJustification() const;
  OdResult setJustification(OdUInt16 justification);
  OdString getText() const;
  // Any stored length: the record grows or shrinks around the text.
  // eInvalidInput, nothing changed, for a text the record cannot count.
  OdResult setText(const OdString& text);
  OdUInt16 getStoredTextLength() const;
  double getLengthMultiplier() const;
  OdResult setLengthMultiplier(double value);
  double getHeightMultiplier() const;
  OdResult setHeightMultiplier(double value);
  // The character size: the multipliers times 0.006. The setters mark
  // the width and height override flags (2 and 3).
  double getCharacterWidth() const;
  OdResult setCharacterWidth(double width);
  double getCharacterHeight() const;
  OdResult setCharacterHeight(double height);
  // The stored extents of the text (its width and height fields).
  double getTextWidth() const;
  OdResult setTextWidth(double width);
  double getTextHeight() const;
  OdResult setTextHeight(double height);
  // The record's names of the same two fields.
  double getThirdSizeValue() const { return getTextWidth(); }
  OdResult setThirdSizeValue(double value) { return setTextWidth(value); }
  double getFourthSizeValue() const { return getTextHeight(); }
  OdResult setFourthSizeValue(double value) { return setTextHeight(value); }
  OdGePoint3d getOrigin() const;
  OdResult setOrigin(const OdGePoint3d& origin);
  OdUInt32 getEnterDataFieldCount() const;
  // eInvalidInput for an index at or past the count or without `out`.
  OdResult getEnterDataField(OdUInt32 index, OdDgTextEditField* out) const;
  // The field at the index; three zero bytes for an index at or past the
  // count.
  OdDgTextEditField getEnterDataField(OdUInt32 index) const;
  // Write check; eInvalidInput, nothing changed, for an index at or past
  // the count. Removing moves the later fields down.
  OdResult setEnterDataField(OdUInt32 index, const OdDgTextEditField& field);
  OdResult removeEnterDataField(OdUInt32 index);
  OdResult addEnterDataField(const OdDgTextEditField& field);
  // Appends a field: its first character, its length (the stored 16-bit
  // value, first character low) and its justification. eInvalidInput when
  // the 16-bit count is full.
  OdResult addEnterDataField(OdUInt8 start, OdUInt8 length, OdUInt8 justification);
  // The height the text was made with, stored as given (the fourth size
  // value); the drawn size stays the height multiplier's.
  OdResult setHeight(double height);
  // A one-byte mark of where the text came from, kept with the element in
  // memory (1 for texts converted from V7 files, 0 otherwise).
  OdUInt8 getTextPropertyByte() const { return m_propertyByte; }
  OdResult setTextPropertyByte(OdUInt8 value);
  // Both sizes above 1e-10, a text, and a character other than a blank.
  bool hasVisibleText() const;
  // The generic view test, then not in a view that hides texts (its view
  // flag 1), and only with visible text (hasVisibleText).
  bool isVisibleInView(const OdDgElementId& viewId) const override;

  // Whether a paragraph ends after the text. It is stored as the count of
  // line feeds after the text that the node layout reads, so the next text
  // of the node starts a new line: set is 1, cleared 0. The setter opens
  // the text for write.
  bool getParagraphEnd() const { return getAttributeExtByte7Flag(); }
  OdResult setParagraphEnd(bool on) { return setAttributeExtByte7Flag(on); }

  double getAnnotationScale() const;
  OdResult setAnnotationScale(double scale);
  bool hasAnnotationScale() const;
  OdResult setHasAnnotationScale(bool on);
  double getIndentFirst() const;
  OdResult setIndentFirst(double value);
  double getIndentSecond() const;
  OdResult setIndentSecond(double value);
  std::vector<double> getTabStops() const;
  OdResult setTabStops(const std::vector<double>& tabs);
  bool hasIndentation() const;
  OdResult setHasIndentation(bool on);
  // Tab (0), paragraph break (1) and line break (2) codes of the text.
  std::vector<OdUInt32> getWhiteSpaceValues() const;
  OdResult setWhiteSpaceValues(const std::vector<OdUInt32>& codes);
  // The record's older names of the same values.
  bool getAnnotationFlag() const { return hasAnnotationScale(); }
  OdResult setAnnotationFlag(bool on) { return setHasAnnotationScale(on); }
  double getFirstIndent() const { return getIndentFirst(); }
  OdResult setFirstIndent(double value) { return setIndentFirst(value); }
  double getSecondIndent() const { return getIndentSecond(); }
  OdResult setSecondIndent(double value) { return setIndentSecond(value); }
  bool getIndentationChanged() const { return hasIndentation(); }
  OdResult setIndentationChanged(bool on) { return setHasIndentation(on); }

  // The fields as read now (defaults when the record holds none).
  const OdDgTextRecord& textRecord() const;
  // A record read again or copied in brings its linkages as a file does:
  // the held fields take them without the element's scale.
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void copyRecordFrom(const OdDgElement& other) override;

  // Drawn with the fonts and styles of its database (DgTextElementDraw.cpp);
  // a view-independent text without thickness outside a text node is drawn
  // per viewport.
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  void subViewportDraw(OdGiViewportDraw* vd) const override;
  // The stored range; a text that has none (a new or changed one) takes
  // its measured box with the fonts of its database, and outside one the
  // box of its sizes (its stored width, else characters times width, by
  // its height, from the origin along the text's axes). In a view that does not show the
  // text: eInvalidExtents, the extents untouched.
  // OdError(eNotThatKindOfClass) for a view id of another kind of element.
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  OdResult subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const override;

  // The properties kept in the text attribute linkage, and their change:
  // `change` works on a copy (with the setters of DgTextProperties.h, which
  // mark the override flags), then the linkage is written.
  CDGTextParams getTextProperties() const override;
  OdResult changeTextProperties(const std::function<void(CDGTextParams&)>& change) override;
  // Font, big font and text style by number: a number the database does
  // not know is ignored (eOk, nothing stored); resource numbers below 256
  // are taken for the font as the font table supplies them. The font and
  // justification mark their override flags (0 and 9), the character width
  // and height theirs (2 and 3), the big font flag 1 (cleared for number 0,
  // which removes it); the style marks none.
  OdResult setBigFontEntryId(OdUInt32 number);
  OdResult setTextStyleEntryId(OdUInt32 entryId);
  // The point its justification code names, measured with the fonts of
  // its database; the origin outside one. Setting it moves the origin so
  // that the point lands there (write access; outside a database nothing
  // moves).
  OdGePoint3d getJustificationPoint() const;
  OdResult setJustificationPoint(const OdGePoint3d& point);
  // A new text of the same class outside any database, filled by the copy.
  OdDgElementPtr clone() const;
  // The glyphs mirrored about the justification point; override flags 41
  // and 42.
  OdResult setBackwardsFlag(bool on) override;
  OdResult setUpsideDownFlag(bool on) override;
  // Override flag 15 with the slant flag.
  OdResult setItalicsFlag(bool on);
  // The colour its attributes keep when their colour flag is set, else the
  // display block's. Setting it also stores it in the attributes (colour
  // flag, overrides flag and the colour override flags 36 and 38) when
  // they keep one already or the text has a style.
  OdUInt32 getColorIndex() const override;
  using OdDgGraphicsElement::setColorIndex;
  OdResult setColorIndex(OdUInt32 color);
  // The same whoever sets it: callers holding only the graphic element (a
  // colour by red, green and blue, the symbology of another element) reach
  // the attributes too, so that the text answers the colour it was given.
  OdResult setColorIndex(OdUInt32 color, bool children) override;
  // Changes made from here to `endFieldChanges` are gathered and written
  // to the record once, at the end: a reader filling a new text setter by
  // setter writes it one time instead of once a setter. Each setter still
  // answers as it would alone, and readers meanwhile see the gathered
  // fields; `endFieldChanges` answers the write. A record whose fields do
  // not read gathers nothing: its setters keep refusing one by one.
  void beginFieldChanges();
  OdResult endFieldChanges();
  // A change of the own fields, written back when the record takes it.
  OdResult changeTextRecord(const std::function<OdResult(OdDgTextRecord&)>& change) { return changeText(change); }
  // Maps the font and what the property block names (alternate font, line
  // styles and colours of the groups, extra colour, text style) through
  // `map`, each under the condition the block gives it; the record and its
  // attribute linkage are written only when a value changed. False when
  // nothing changed or the record refused the change.
  bool translateTextReferences(const std::function<OdUInt32(OdDgTextReferenceKind, OdUInt32)>& map);
  // Takes every property the style controls (its parents resolved through
  // `lookup`, its lengths times `unitFactor`); the style is only read.
  // eInvalidInput, and the text unchanged, when the style's parents loop.
  OdResult applyTextStyle(const class CDGTextStyle& style, const std::function<const CDGTextStyle*(OdUInt32)>& lookup,
                          double unitFactor = 1.0);
  // The style of the id (null: its database's default style) in the units
  // of the text's model (DgTextStyleElementApply.cpp). False only for a null
  // id outside a database. OdError(eNotThatKindOfClass) for an id of another
  // kind of record.
  bool applyTextStyle(const OdDgElementId& styleId, bool useActiveModel = false, double scale = 1.0);
  // Its own slant flag while it overrides its style's italics (flag 15),
  // else the italics of its style (or of its database's default style);
  // false without either.
  bool getItalicsFlag() const;
  // The graphic defaults of `database`, then its default text style
  // (DgTextStyleElementApply.cpp): a new text starts in the style new texts
  // of the database take.
  void setDatabaseDefaults(OdDgDatabase* database, bool children) override;

protected:
  friend class OdDgTextNodeElement;
  // The text drawn as glyphs: stroked characters become lines and line
  // strings, filled ones filled shapes (a cell of them where a glyph has
  // holes), the decorations what they draw.
  void subExplodeGeometry(OdDgObjectArray& pieces) const override;
  // Moves the text with its model's fonts (DgTextElementTransform.cpp);
  // whether a mirroring matrix mirrors the glyphs is odDgTextMirrorMode's.
  OdResult transformRecord(const OdGeMatrix3d& xform) override;
public:
  // A change of its model's units: its record scaled about the coordinate
  // origin (origin, sizes, indentation, tab stops, the lengths of its
  // attribute block), then its linkages and cached values (scaleProperties);
  // its stored range follows. The angle of a flat text is kept in [0, 2pi)
  // as a transform leaves it. eInvalidInput for 0 or a factor that is not
  // finite.
  OdResult applyModelUnitScale(double factor) override;
protected:
  // A new text (no fields in its record yet) or fields of another length
  // rebuild the record around the fields; otherwise they are written in
  // place.
  OdResult changeText(const std::function<OdResult(OdDgTextRecord&)>& change);
  bool holdsNoOwnFields() const;
  // Whether changeText reaches its change: false for a record whose fields
  // cannot be read, which refuses every change.
  bool takesRecordChanges() const;
  // The text in the other dimension, a new element outside any database
  // with the same head, linkages and X-attributes: a 2D angle becomes the
  // rotation about z, a 3D orientation its angle in the plane (a text
  // mirrored across its baseline moves by its height to stay in place).
  // OdError(eInvalidInput) for a record whose fields do not read.
  OdDgElementPtr convertTo(bool threeD) const;
  double getRotationAngleValue() const;
  OdResult setRotationAngleValue(double angle);
  OdGeQuaternion getRotationValue() const;
  OdResult setRotationValue(const OdGeQuaternion& q);
  // The corners of the measured box in world space: lower left, upper
  // left, upper right, lower right along the drawn direction (reversed for
  // mirrored text). Four copies of the origin for a text of zero size, an
  // empty text or one outside a database.
  void textBoxCorners(OdGePoint3d corners[4]) const;

private:
  void takeLinkagesAsRead();
  mutable std::shared_ptr<OdDgTextRecord> m_text;
  mutable bool m_textRead = false;
  // What the held fields were last read from (the bytes of the record's
  // own fields, its type and the stamp of its linkages): a reader asking
  // for one field after another gets them without the record being read
  // again each time. The rest of the head (colour, level, the handle
  // stamped when stored) is not kept: the fields do not depend on it, and
  // a copy of every text's whole record was a good part of a drawing's
  // memory.
  mutable OdDgByteArray m_textReadFrom;
  mutable int m_textReadType = -1;
  mutable OdUInt64 m_textReadStamp = 0;
  mutable bool m_textReadThreeD = false;
  mutable bool m_textReadKept = false;
  // Set while changes are gathered (only ever inside one call).
  std::shared_ptr<OdDgTextRecord> m_gathered;
  OdUInt8 m_propertyByte = 0;
};

class OdDgText2d : public OdDgTextElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgText2d);

public:
  OdDgText2d();
  // The angle of the text in radians.
  double getRotation() const { return getRotationAngleValue(); }
  OdResult setRotation(double angle) { return setRotationAngleValue(angle); }
  double getRotationAngle() const { return getRotation(); }
  OdResult setRotationAngle(double angle) { return setRotation(angle); }
  // The same text in 3D and in 2D (convertTo).
  OdDgElementPtr convertTo3d() const { return convertTo(true); }
  // Appends the four corners of textBoxCorners.
  void getTextBoxPoints(OdGePoint2dArray& points) const;
};

class OdDgText3d : public OdDgTextElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgText3d);

public:
  OdDgText3d();
  OdGeQuaternion getOrientation() const { return getRotationValue(); }
  OdResult setOrientation(const OdGeQuaternion& q) { return setRotationValue(q); }
  // The quaternion under the record's older name.
  OdGeQuaternion getRotation() const { return getOrientation(); }
  OdResult setRotation(const OdGeQuaternion& q) { return setOrientation(q); }
  OdDgElementPtr convertTo2d() const { return convertTo(false); }
  void getTextBoxPoints(OdGePoint3dArray& points) const;
};

// Whether the element's database has a font of that number (resource
// numbers below 256 count when `resourcesPass`) or a text style of that
// entry id; outside a database every number is taken. The setters of
// texts and nodes ignore a number their database does not know.
bool odDgElementKnowsFont(const OdDgElement& e, OdUInt32 number, bool resourcesPass);
bool odDgElementKnowsTextStyle(const OdDgElement& e, OdUInt32 entryId);

// The members shared by 2D and 3D text nodes (element type 7).
class OdDgTextNodeElement : public OdDgGraphicsElement,
                            public OdDgTextStyleOverrideFlags,
                            public OdDgTextExtendedProperties
{
public:
  // The attribute block (DgTextExtendedProperties.h).
  CDGTextParams getTextProperties() const override;
  OdResult changeTextProperties(const std::function<void(CDGTextParams&)>& change) override;
  // Font, big font and text style by number: a number the database does
  // not know is ignored (eOk, nothing stored); resource numbers below 256
  // are taken for the font as the font table supplies them. The font and
  // justification mark their override flags (0 and 9), the big font flag 1
  // (cleared for number 0, which removes it); the style marks none.
  OdResult setBigFontEntryId(OdUInt32 number);
  OdResult setTextStyleEntryId(OdUInt32 entryId);
  // Override flag 4 only: a node's slant marks no italics (flag 15).
  OdResult setSlantAngle(double angle) override;
  // The sign of the length (height) multiplier follows `on` (0 stays 0),
  // override flag 41 (42); then every child text that opens for write
  // mirrors itself likewise. The node's origin stays.
  OdResult setBackwardsFlag(bool on) override;
  OdResult setUpsideDownFlag(bool on) override;
  bool getOverrideFlag(unsigned flag) const override;
  void setOverrideFlag(unsigned flag, bool on) override;
  OdUInt32 getTextNodeNumber() const;
  OdResult setTextNodeNumber(OdUInt32 number);
  // Set on the node a table cell builds and keeps for its text (copies
  // carry it, as they carry the record); the cell clears it on the nodes
  // it explodes into. It lives with the element in memory only: files
  // keep no such mark.
  bool getTableCellFlag() const { return m_tableCell; }
  void setTableCellFlag(bool on) { m_tableCell = on; }
  OdUInt32 getFontEntryId() const;
  OdResult setFontEntryId(OdUInt32 id);
  OdUInt16 getMaxLength() const;
  OdResult setMaxLength(OdUInt16 length);
  OdUInt16 getJustification() const;
  OdResult setJustification(OdUInt16 justification);
  double getLineSpacing() const;
  OdResult setLineSpacing(double spacing);
  double getLengthMultiplier() const;
  double getHeightMultiplier() const;
  double getCharacterWidth() const;
  OdResult setCharacterWidth(double width);
  double getCharacterHeight() const;
  OdResult setCharacterHeight(double height);
  // The record's names of the character size.
  double getTextWidth() const { return getCharacterWidth(); }
  OdResult setTextWidth(double width) { return setCharacterWidth(width); }
  double getTextHeight() const { return getCharacterHeight(); }
  OdResult setTextHeight(double height) { return setCharacterHeight(height); }
  OdGePoint3d getOrigin() const;
  OdResult setOrigin(const OdGePoint3d& origin);
  // The same fields under their short names. Width and height are the
  // character size (stored as the size over 0.006); a size of 0 or less,
  // like a negative line spacing, is refused by the record
  // (eInvalidInput, value unchanged) while its override flag is marked all
  // the same: the node's own value is the one meant.
  OdUInt32 getNodeNumber() const { return getTextNodeNumber(); }
  OdResult setNodeNumber(OdUInt32 number) { return setTextNodeNumber(number); }
  double getWidth() const { return getCharacterWidth(); }
  OdResult setWidth(double width) { return setCharacterWidth(width); }
  double getHeight() const { return getCharacterHeight(); }
  OdResult setHeight(double height) { return setCharacterHeight(height); }
  // Room for a line with its ascenders and descenders: four heights.
  double getMaxHeight() const { return 4.0 * getCharacterHeight(); }

  double getAnnotationScale() const;
  // Write check; the node's texts move about its justification point by
  // the new scale over the old (their justification then left top) and
  // take the scale themselves (DgTextElementTransform.cpp).
  OdResult setAnnotationScale(double scale);
  bool hasAnnotationScale() const;
  OdResult setHasAnnotationScale(bool on);
  double getIndentFirst() const;
  OdResult setIndentFirst(double value);
  double getIndentSecond() const;
  OdResult setIndentSecond(double value);
  std::vector<double> getTabStops() const;
  OdResult setTabStops(const std::vector<double>& tabs);
  std::vector<OdUInt32> getWhiteSpaceValues() const;
  OdResult setWhiteSpaceValues(const std::vector<OdUInt32>& codes);
  // The record's older names of the same values.
  bool getAnnotationFlag() const { return hasAnnotationScale(); }
  OdResult setAnnotationFlag(bool on) { return setHasAnnotationScale(on); }
  double getFirstIndent() const { return getIndentFirst(); }
  OdResult setFirstIndent(double value) { return setIndentFirst(value); }
  double getSecondIndent() const { return getIndentSecond(); }
  OdResult setSecondIndent(double value) { return setIndentSecond(value); }
  std::vector<OdUInt32> getWhiteSpaceCodes() const { return getWhiteSpaceValues(); }
  OdResult setWhiteSpaceCodes(const std::vector<OdUInt32>& codes) { return setWhiteSpaceValues(codes); }

  // Two values and two lists kept with the node in memory for the table
  // cell parser (never stored in the file): the lists are shared, a set
  // takes the given list and lets the former one go. Setters check write
  // access first. A copy of the node's record carries them along.
  double getAuxValue1() const { return m_aux.value1; }
  void setAuxValue1(double value);
  double getAuxValue2() const { return m_aux.value2; }
  void setAuxValue2(double value);
  std::shared_ptr<std::vector<double>> getAuxDoubleList() const { return m_aux.doubles; }
  void setAuxDoubleList(const std::shared_ptr<std::vector<double>>& list);
  std::shared_ptr<std::vector<OdRxObjectPtr>> getAuxEntryList() const { return m_aux.entries; }
  void setAuxEntryList(const std::shared_ptr<std::vector<OdRxObjectPtr>>& list);

  const OdDgTextNodeRecord& textNodeRecord() const;
  // Kept in memory only: true hides the node's mark (its cross and number)
  // in views that show text nodes.
  bool getNodeDrawFlag() const;
  OdResult setNodeDrawFlag(bool on);
  // As for texts: the node's font and its property block's references.
  bool translateTextReferences(const std::function<OdUInt32(OdDgTextReferenceKind, OdUInt32)>& map);
  // Draws its texts (DgTextElementDraw.cpp); a view-independent node without
  // thickness is drawn per viewport, turned about its origin to face the view.
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  void subViewportDraw(OdGiViewportDraw* vd) const override;
  // The mark's box (2D: its cross; 3D: room for the number at any
  // justification) and the boxes of the node's texts at the annotation
  // scale they are drawn with. For a view, the mark counts only where the
  // view shows text nodes; a 3D node's world box always holds it.
  // OdError(eNotThatKindOfClass) for a view id of another kind of element;
  // one that does not open counts as none.
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  OdResult subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const override;
  // Copies of the node's live children that are graphic elements, in child
  // order, outside any database; the mark is no part of them. eOk also for
  // a node that has none.
  OdResult subExplode(OdDgObjectArray& pieces) const override;
  // The fields, linkages and X-attributes of another node of the same
  // dimension (OdError(eNotThatKindOfClass) otherwise), its draw flag, and
  // copies of its live children in their order; the former children stay
  // listed, erased, without their transient reactors. A node outside a
  // database holds the copies until it joins one.
  void copyFrom(const OdRxObject* source) override;
  // The node takes over the database of `other`, then every live child,
  // open for write while it does, takes it the same way: a node's texts go
  // where the node goes, whatever `recurse` asks.
  void setDatabaseFrom(const OdDgElement& other, bool recurse) override;
  // The record of another element, from a node with the indentation,
  // white-space and annotation values it holds; from a node outside a
  // database also copies of the children it holds (erased ones left out),
  // each with the item reactor, in place of those this node held: a plain
  // copy of such a node must not come without its texts, nor share them.
  void copyRecordFrom(const OdDgElement& other) override;
  // A record read again (an undo, a renumbering) gives the node the values
  // of those of its linkages that changed, as a load gives them.
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  // As for texts, with the node's line spacing and line length as well.
  OdResult applyTextStyle(const class CDGTextStyle& style, const std::function<const CDGTextStyle*(OdUInt32)>& lookup,
                          double unitFactor = 1.0);
  bool applyTextStyle(const OdDgElementId& styleId, bool useActiveModel = false, double scale = 1.0);
  bool getItalicsFlag() const;
  // The graphic defaults of `database`; a node not yet in a database, with
  // `children`, also takes the database's default text style and hands the
  // defaults on to its children that are not in a database either.
  void setDatabaseDefaults(OdDgDatabase* database, bool children) override;
  // Write check; the node's own italics, which override its style's.
  OdResult setItalicsFlag(bool on);
  // The colour of its attribute linkage while the node carries one, else
  // the element colour.
  OdUInt32 getColorIndex() const override;
  // Write check; the linkage colour (with its flag and override flag 36),
  // then the element colour, and with `children` that of every child.
  using OdDgGraphicsElement::setColorIndex;
  OdResult setColorIndex(OdUInt32 color, bool children) override;

  // The node's texts: its live children that are texts of its dimension,
  // in child order (other children are kept but take no part).
  std::vector<OdSmartPtr<OdDgTextElement>> getTexts() const;
  // Its live children of any class, in child order; those of a node
  // outside a database are the elements it holds itself.
  std::vector<OdDgElementPtr> getChildren() const;
  // Appends a child of any class and gives it the node's item reactor.
  // OdError(eNotOpenForWrite) on a node open for read, eNullObjectPointer
  // for no element, eInvalidInput for the node itself, eWrongDatabase for
  // an element of another database. A node in a database adds a new child
  // to it; a node outside one holds its children until it joins one.
  void add(OdDgElement* element);
  // Iterator over the children's ids, from the first (or the last when not
  // atBeginning), erased ones passed over when skipErased (a node outside a
  // database has no ids to hand out yet).
  OdSmartPtr<OdDgElementIterator> createIterator(bool atBeginning = true, bool skipErased = true) const;
  // A new node of the same class outside any database, with the fields,
  // linkages and X-attributes of this one and copies of its live children.
  OdDgElementPtr clone() const;
  // The children carry the item reactor once loaded; the parallel load
  // step (with `attach`) leaves them alone.
  void afterLoad() override;
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;
  // The record decides: a node touches its children after loading, so the
  // threaded pass leaves it for the loading thread.
  bool canInitInThread() const override;
  // Lays the texts out again with the node's justification and wrap width
  // and moves them there (origin and the node's rotation). Each text is
  // opened for write only while it moves and goes back to its open mode
  // whatever happens. The first refusal of a text is answered; texts moved
  // before it stay moved.
  OdResult relayout(const struct OdDgTextEnvironment& env);
  // The same with the fonts of the node's database, after the write check
  // of the node (OdError(eNotOpenForWrite) before anything moves).
  OdResult relayout();

protected:
  // The node and its texts (which keep readable glyphs) move together; a
  // text that refuses leaves the node and the texts before it moved back.
  OdResult transformRecord(const OdGeMatrix3d& xform) override;
public:
  // A change of its model's units: the node's record scaled (origin,
  // sizes, indents, tab stops, its line spacing unless that is a factor,
  // and for a factor above 0 the lengths of its attribute block), each of
  // its texts in its own change of units, then its linkages and cached
  // values; its stored range follows. The angle of a flat node is kept in
  // (-pi, pi] as a transform leaves it. eInvalidInput for 0 or a factor
  // that is not finite.
  OdResult applyModelUnitScale(double factor) override;
protected:
  void subExplodeGeometry(OdDgObjectArray& pieces) const override;
  // A new node (no fields in its record yet) takes the fields of a new
  // node, the record built around them; otherwise they are written in place.
  OdResult changeNode(const std::function<OdResult(OdDgTextNodeRecord&)>& change);
  double getRotationAngleValue() const;
  OdResult setRotationAngleValue(double angle);
  OdGeQuaternion getRotationValue() const;
  OdResult setRotationValue(const OdGeQuaternion& q);
  // The corners of the box of the node's texts in its frame, in world
  // space (DgTextNodeLayout.h says their order).
  void getBoxCorners(OdGePoint3d corners[4]) const;
  // The node in the other dimension: a new node outside any database with
  // the same head, linkages and X-attributes, its rotation turned into the
  // other form (a 3D node's projected axes scale its multipliers), and its
  // children converted likewise, in order. OdError(eInvalidInput) for a
  // record whose fields do not read; a child's conversion error passes on.
  OdDgElementPtr convertTo(bool threeD) const;

private:
  void adoptPendingChildren() const override;
  // Erases the present children (stripped of their transient reactors)
  // and adds `copies` in their place.
  void takeChildCopies(const std::vector<OdDgElementPtr>& copies);

  mutable std::shared_ptr<OdDgTextNodeRecord> m_node;
  mutable bool m_nodeRead = false;
  bool m_tableCell = false;
  struct AuxValues
  {
    double value1 = 0.0;
    double value2 = 0.0;
    std::shared_ptr<std::vector<double>> doubles;
    std::shared_ptr<std::vector<OdRxObjectPtr>> entries;
  };
  AuxValues m_aux;
};

// The reactor every child of a text node carries: a changed child makes
// the graphics system draw the node that holds it again.
class OdDgTextNodeItemReactor : public OdDgElementReactor
{
public:
  // Tells the graphics model of the child's owner (when the owner has
  // cached graphics) that the owner changed, under the nearest enclosing
  // element with graphics of its own. OdError(eNotThatKindOfClass) for a
  // child that is no graphic element.
  void modified(const OdDgElement* child) override;
  // The element's reactor of this kind, attached first when it has none;
  // null for a null id or an element that does not open. Erased elements
  // count.
  static OdDgElementReactor* getOrAttach(const OdDgElementId& id);
  static OdDgElementReactor* getOrAttach(OdDgElement* element);
  // How many reactors of this kind the element carries.
  static std::size_t countOn(const OdDgElement* element);
};

class OdDgTextNode2d : public OdDgTextNodeElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgTextNode2d);

public:
  OdDgTextNode2d();
  double getRotation() const { return getRotationAngleValue(); }
  OdResult setRotation(double angle) { return setRotationAngleValue(angle); }
  double getRotationAngle() const { return getRotation(); }
  OdResult setRotationAngle(double angle) { return setRotation(angle); }
  // The origin in the plane of the node (its z stays as stored).
  using OdDgTextNodeElement::getOrigin;
  using OdDgTextNodeElement::setOrigin;
  void getOrigin(OdGePoint2d& origin) const;
  OdResult setOrigin(const OdGePoint2d& origin);
  // Appends the origin four times, then puts the box corners of the texts
  // in the first four points.
  void getBoxPoints(OdGePoint2dArray& points) const;
  // The four corners of the box of the node's texts, turned by its
  // rotation, in place of what `points` held; a node without texts has
  // nothing to enclose, and all four are its origin.
  void getBoundaryPoints(OdGePoint2dArray& points) const;
  OdDgElementPtr convertTo3d() const { return convertTo(true); }
};

class OdDgTextNode3d : public OdDgTextNodeElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgTextNode3d);

public:
  OdDgTextNode3d();
  OdGeQuaternion getOrientation() const { return getRotationValue(); }
  OdResult setOrientation(const OdGeQuaternion& q) { return setRotationValue(q); }
  // The quaternion under the record's older name.
  OdGeQuaternion getRotation() const { return getOrientation(); }
  OdResult setRotation(const OdGeQuaternion& q) { return setOrientation(q); }
  // As for 2D nodes, in 3D points.
  void getBoxPoints(OdGePoint3dArray& points) const;
  OdDgElementPtr convertTo2d() const { return convertTo(false); }
};

// The mark of a node (a cross at its origin and its number), as views that
// show text nodes draw it (DgTextElementDraw.cpp); false when the node
// draws none (no database, hidden, or a note linkage). A node of no height
// draws its cross alone; one of no width draws its number as wide as it
// is high. With
// `traits` the number is drawn filled, the traits' fill type put back
// afterwards on every way out. A slant outside the angles a text style
// keeps (0 to 85 and 275 to 360 degrees) draws the number upright, and a
// tracking factor is taken as a style keeps it (1 for none, 0.75 to 4).
bool odDgDrawTextNodeMark(const OdDgTextNodeElement& node, const struct OdDgTextEnvironment& env,
                          OdGiGeometry& geometry, OdGiSubEntityTraits* traits = nullptr);
