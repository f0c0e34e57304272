// Element classes that own the record of their kind: texts, text nodes,
// B-spline poles, matrix data, raster frames, material tables, colour books
// and variable lists, and the dimensions of their own folder
// (DgDimension.h), which come in with them. The bytes of the element stay
// the truth: each getter reads the fields afresh (so a transform, an undo or
// a copy is seen at once), while what lives only in memory beside the record
// (the annotation and indentation values) is kept between reads. A setter
// works on a copy of the fields and takes it only when the record accepted
// it, so a refused value leaves element and fields as they were and is
// reported.
#pragma once

#include "elements/DgTextPropertyBlock.h"
#include "text/DgTextExtendedProperties.h"
#include "text/DgTextStyleOverrideFlags.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "levels/DgColorBookEntry.h"
#include "dimensions/DgDimension.h"
#include "database/DgRecordHooks.h"
#include "models/DgUnitDefinition.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint2dArray.h"
#include "OdGePoint3d.h"
#include "OdGePoint3dArray.h"
#include "OdGeQuaternion.h"
#include "elements/DgElement.h"
#include "elements/DgElementReactor.h"
#include "linestyles/DgTableRecordClasses.h"

class OdDgTextRecord;
class OdDgTextNodeRecord;
class OdDgCellRecord;
class OdDgBSplinePolesRecord;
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
  double getTextWidth() const;
  OdResult setTextWidth(double width);
  double getTextHeight() const;
  OdResult setTextHeight(double height);
  double getThirdSizeValue() const;
  OdResult setThirdSizeValue(double value);
  double getFourthSizeValue() const;
  OdResult setFourthSizeValue(double value);
  OdGePoint3d getOrigin() const;
  OdResult setOrigin(const OdGePoint3d& origin);
  OdUInt32 getEnterDataFieldCount() const;
  // eInvalidInput for an index at or past the count or without `out`.
  OdResult getEnterDataField(OdUInt32 index, OdDgTextEditField* out) const;
  // Both sizes above 1e-10, a text, and a character other than a blank.
  bool hasVisibleText() const;
  // The generic view test, then not in a view that hides texts (its view
  // flag 1), and only with visible text (hasVisibleText).
  bool isVisibleInView(const OdDgElementId& viewId) const override;

  double getAnnotationScale() const;
  OdResult setAnnotationScale(double scale);
  bool getAnnotationFlag() const;
  OdResult setAnnotationFlag(bool on);
  double getFirstIndent() const;
  OdResult setFirstIndent(double value);
  double getSecondIndent() const;
  OdResult setSecondIndent(double value);
  std::vector<double> getTabStops() const;
  OdResult setTabStops(const std::vector<double>& tabs);
  bool getIndentationChanged() const;
  OdResult setIndentationChanged(bool on);

  // The fields as read now (defaults when the record holds none).
  const OdDgTextRecord& textRecord() const;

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
  OdDgTextPropertyBlock getTextProperties() const override;
  OdResult changeTextProperties(const std::function<void(OdDgTextPropertyBlock&)>& change) override;
  // Font, big font and text style by number: a number the database does
  // not know is ignored (eOk, nothing stored); resource numbers below 256
  // are taken for the font as the font table supplies them. The font and
  // justification mark their override flags (0 and 9), the character width
  // and height theirs (2 and 3), the big font flag 1 (cleared for number 0,
  // which removes it); the style marks none.
  OdResult setBigFontEntryId(OdUInt32 number);
  OdResult setTextStyleEntryId(OdUInt32 entryId);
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
  OdUInt32 getColorIndex() const;
  using OdDgGraphicsElement::setColorIndex;
  OdResult setColorIndex(OdUInt32 color);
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
  void explodeGeometry(OdDgObjectArray& pieces) const override;
  // Moves the text with its model's fonts (DgTextElementTransform.cpp);
  // whether a mirroring matrix mirrors the glyphs is odDgTextMirrorMode's.
  OdResult transformRecord(const OdGeMatrix3d& xform) override;
  // A new text (no fields in its record yet) or fields of another length
  // rebuild the record around the fields; otherwise they are written in
  // place.
  OdResult changeText(const std::function<OdResult(OdDgTextRecord&)>& change);
  bool holdsNoOwnFields() const;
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
  mutable std::shared_ptr<OdDgTextRecord> m_text;
  mutable bool m_textRead = false;
};

class OdDgText2d : public OdDgTextElement
{
  RX_DECLARE_MEMBERS(OdDgText2d);

public:
  OdDgText2d();
  double getRotationAngle() const { return getRotationAngleValue(); }
  OdResult setRotationAngle(double angle) { return setRotationAngleValue(angle); }
  // The same text in 3D and in 2D (convertTo).
  OdDgElementPtr convertTo3d() const { return convertTo(true); }
  // Appends the four corners of textBoxCorners.
  void getTextBoxPoints(OdGePoint2dArray& points) const;
};

class OdDgText3d : public OdDgTextElement
{
  RX_DECLARE_MEMBERS(OdDgText3d);

public:
  OdDgText3d();
  OdGeQuaternion getRotation() const { return getRotationValue(); }
  OdResult setRotation(const OdGeQuaternion& q) { return setRotationValue(q); }
  OdDgElementPtr convertTo2d() const { return convertTo(false); }
  void getTextBoxPoints(OdGePoint3dArray& points) const;
};

// The members shared by 2D and 3D text nodes (element type 7).
class OdDgTextNodeElement : public OdDgGraphicsElement,
                            public OdDgTextStyleOverrideFlags,
                            public OdDgTextExtendedProperties
{
public:
  // The attribute block (DgTextExtendedProperties.h).
  OdDgTextPropertyBlock getTextProperties() const override;
  OdResult changeTextProperties(const std::function<void(OdDgTextPropertyBlock&)>& change) override;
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
  double getTextWidth() const;
  OdResult setTextWidth(double width);
  double getTextHeight() const;
  OdResult setTextHeight(double height);
  OdGePoint3d getOrigin() const;
  OdResult setOrigin(const OdGePoint3d& origin);

  double getAnnotationScale() const;
  // Write check; the node's texts move about its justification point by
  // the new scale over the old (their justification then left top) and
  // take the scale themselves (DgTextElementTransform.cpp).
  OdResult setAnnotationScale(double scale);
  bool getAnnotationFlag() const;
  OdResult setAnnotationFlag(bool on);
  double getFirstIndent() const;
  OdResult setFirstIndent(double value);
  double getSecondIndent() const;
  OdResult setSecondIndent(double value);
  std::vector<double> getTabStops() const;
  OdResult setTabStops(const std::vector<double>& tabs);
  std::vector<OdUInt32> getWhiteSpaceCodes() const;
  OdResult setWhiteSpaceCodes(const std::vector<OdUInt32>& codes);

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
  // The record of another element; from a node outside a database also
  // copies of the children it holds (erased ones left out), each with the
  // item reactor, in place of those this node held: a plain copy of such
  // a node must not come without its texts, nor share them.
  void copyRecordFrom(const OdDgElement& other) override;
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
  OdUInt32 getColorIndex() const;
  // Write check; the linkage colour (with its flag and override flag 36),
  // then the element colour, and with `children` that of every child.
  using OdDgGraphicsElement::setColorIndex;
  OdResult setColorIndex(OdUInt32 color, bool children);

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
  // Iterator over the children's ids from the first, erased ones passed
  // over (a node outside a database has no ids to hand out yet).
  OdSmartPtr<OdDgElementIterator> createIterator() const;
  // A new node of the same class outside any database, with the fields,
  // linkages and X-attributes of this one and copies of its live children.
  OdDgElementPtr clone() const;
  // The children carry the item reactor once loaded; the parallel load
  // step (with `attach`) leaves them alone.
  void afterLoad() override;
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;
  // Lays the texts out again with the node's justification and wrap width
  // and moves them there (origin and the node's rotation). Each text is
  // opened for write only while it moves and goes back to its open mode
  // whatever happens. The first refusal of a text is answered; texts moved
  // before it stay moved.
  OdResult relayout(const struct OdDgTextEnvironment& env);

protected:
  // The node and its texts (which keep readable glyphs) move together; a
  // text that refuses leaves the node and the texts before it moved back.
  OdResult transformRecord(const OdGeMatrix3d& xform) override;
  void explodeGeometry(OdDgObjectArray& pieces) const override;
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
  void adoptPendingChildren() const;
  // Erases the present children (stripped of their transient reactors)
  // and adds `copies` in their place.
  void takeChildCopies(const std::vector<OdDgElementPtr>& copies);

  mutable std::shared_ptr<OdDgTextNodeRecord> m_node;
  mutable bool m_nodeRead = false;
  // Children given while the node was outside a database.
  mutable std::vector<OdDgElementPtr> m_pending;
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
  RX_DECLARE_MEMBERS(OdDgTextNode2d);

public:
  OdDgTextNode2d();
  double getRotationAngle() const { return getRotationAngleValue(); }
  OdResult setRotationAngle(double angle) { return setRotationAngleValue(angle); }
  // Appends the origin four times, then puts the box corners of the texts
  // in the first four points.
  void getBoxPoints(OdGePoint2dArray& points) const;
  OdDgElementPtr convertTo3d() const { return convertTo(true); }
};

class OdDgTextNode3d : public OdDgTextNodeElement
{
  RX_DECLARE_MEMBERS(OdDgTextNode3d);

public:
  OdDgTextNode3d();
  OdGeQuaternion getRotation() const { return getRotationValue(); }
  OdResult setRotation(const OdGeQuaternion& q) { return setRotationValue(q); }
  // As for 2D nodes, in 3D points.
  void getBoxPoints(OdGePoint3dArray& points) const;
  OdDgElementPtr convertTo2d() const { return convertTo(false); }
};

// The mark of a node (a cross at its origin and its number), as views that
// show text nodes draw it (DgTextElementDraw.cpp); false when the node
// draws none (no database, zero sizes, hidden, or a note linkage).
bool odDgDrawTextNodeMark(const OdDgTextNodeElement& node, const struct OdDgTextEnvironment& env,
                          OdGiGeometry& geometry);

// The members shared by 2D and 3D B-spline poles (element type 21).
class OdDgBSplinePolesElement : public OdDgElement
{
public:
  OdUInt32 getNumPoles() const;
  // OdError(eInvalidIndex) at or past the count.
  OdGePoint3d getPole(OdUInt32 index) const;
  // Another count than the stored one is refused: in place only.
  OdResult setPoles(const std::vector<OdGePoint3d>& poles);
  OdUInt32 getValueAfterCount() const;
  OdResult setValueAfterCount(OdUInt32 value);
  // The whole list at any count: the record is rebuilt around the new
  // fields, its linkages kept. eInvalidInput (nothing changed) when the
  // record cannot hold that many.
  OdResult replacePoles(const std::vector<OdGePoint3d>& poles);
  std::vector<OdGePoint3d> getPoles() const;

  const OdDgBSplinePolesRecord& polesRecord() const;

  // The element in the other dimension (2D points get z = 0, 3D points
  // lose z): same header values, linkages, X-attributes and extra word.
  // Null for an element that is not of the class it converts from.
  OdDgElementPtr convertTo2d() const;
  OdDgElementPtr convertTo3d() const;

protected:
  // Subtype, 3D flag and header 3D bit of the dimension.
  void takeDimension(bool threeD);
  OdResult changePoles(const std::function<OdResult(OdDgBSplinePolesRecord&)>& change);
  // Fields of another length: rebuilds the record.
  OdResult rebuildPoles(const OdDgBSplinePolesRecord& fields);
  OdResult transformRecord(const OdGeMatrix3d& xform) override;
  OdDgElementPtr convertTo(bool threeD) const;

private:
  mutable std::shared_ptr<OdDgBSplinePolesRecord> m_poles;
  mutable bool m_polesRead = false;
};

class OdDgBSplinePoles2d : public OdDgBSplinePolesElement
{
  RX_DECLARE_MEMBERS(OdDgBSplinePoles2d);

public:
  OdDgBSplinePoles2d();
  // OdError(eInvalidIndex) at or past the count.
  OdGePoint2d getPoleAt(OdUInt32 index) const;
  void setPoleAt(OdUInt32 index, const OdGePoint2d& pole);
  OdUInt32 getNumberOfPoles() const { return getNumPoles(); }
  // New poles are (0, 0); OdError(eInvalidInput) when the record cannot
  // hold the count.
  void setNumberOfPoles(OdUInt32 count);
  OdGePoint2d getPointAt(OdUInt32 index) const { return getPoleAt(index); }
  void setPointAt(OdUInt32 index, const OdGePoint2d& pole) { setPoleAt(index, pole); }
  OdUInt32 getNumPoints() const { return getNumPoles(); }
  void setNumPoints(OdUInt32 count) { setNumberOfPoles(count); }
};

class OdDgBSplinePoles3d : public OdDgBSplinePolesElement
{
  RX_DECLARE_MEMBERS(OdDgBSplinePoles3d);

public:
  OdDgBSplinePoles3d();
  OdGePoint3d getPoleAt(OdUInt32 index) const { return getPole(index); }
  void setPoleAt(OdUInt32 index, const OdGePoint3d& pole);
  OdUInt32 getNumberOfPoles() const { return getNumPoles(); }
  void setNumberOfPoles(OdUInt32 count);
  OdGePoint3d getPointAt(OdUInt32 index) const { return getPole(index); }
  void setPointAt(OdUInt32 index, const OdGePoint3d& pole) { setPoleAt(index, pole); }
  OdUInt32 getNumPoints() const { return getNumPoles(); }
  void setNumPoints(OdUInt32 count) { setNumberOfPoles(count); }
};

class EMatrixDoubleData;

// A matrix double-data record (element type 103): the table of doubles of
// matrix headers and meshes, read from and written into the record's own
// fields through the matrix double-data reader.
class OdDgMatrixDoubleData : public OdDgElement
{
  RX_DECLARE_MEMBERS(OdDgMatrixDoubleData);

public:
  OdDgMatrixDoubleData();
  // False (and `out` unchanged) when the record's fields do not hold a
  // whole table.
  bool getData(EMatrixDoubleData& out) const;
  // Writes the table into the record in place: a table of another stored
  // length is refused with eInvalidInput and changes nothing.
  OdResult setData(const EMatrixDoubleData& data);

  // The section's words and values; a new section where the record holds
  // none. Setters check write access; more values than a record takes
  // (16259) are refused with OdError(eInvalidInput), nothing changed. A
  // setter keeps the low four bits of a nibble and the rest of the word.
  static OdUInt32 getMaxValueCount() { return 16259; }
  EMatrixDoubleData data() const;
  OdUInt32 getIntValue() const;
  void setIntValue(OdUInt32 v);
  OdUInt32 getTypeNibble() const;
  void setTypeNibble(OdUInt32 v);
  OdUInt32 getSubtypeNibble() const;
  void setSubtypeNibble(OdUInt32 v);
  bool getFlagBit8() const;
  void setFlagBit8(bool on);
  std::vector<double> getValues() const;
  void setValues(const std::vector<double>& values);

private:
  void change(const std::function<void(EMatrixDoubleData&)>& edit);
  // Where the own fields start and end in the record.
  std::size_t fieldsBegin() const;
  std::size_t fieldsEnd() const;
};

// The interface shared by the raster headers and raster components: their
// second base, reached by a language cast of the element.
class OdDgRaster
{
public:
  virtual ~OdDgRaster() = default;
};

// A raster frame (element type 94). The frame stores nothing of its
// raster attachment: the attachment's dependency linkage names the frame.
// The id is kept beside the record once known; a clone is given it, and it
// counts as found once a non-null id was set.
class OdDgRasterFrame : public OdDgGraphicsElement
{
  RX_DECLARE_MEMBERS(OdDgRasterFrame);

public:
  OdDgRasterFrame();
  // The attachment: the id given, else the first raster attachment among
  // the control elements of the frame's model whose element-id dependency
  // linkage names the frame's handle. Searched once; null when none does.
  OdDgElementId getRasterReferenceId() const;
  void setRasterReferenceId(const OdDgElementId& id)
  {
    m_rasterReference = id;
    if (!id.isNull())
      m_referenceFound = true;
  }
  bool isRasterReferenceFound() const { return m_referenceFound; }
  // The frame shows its attachment on the attachment's plane (1 back, 2
  // design, 3 front); 0 for a frame without one.
  OdUInt32 getDisplayPlane() const;

  // The four colour indexes of the frame's fields, by number in file order:
  // 1 the colour that turns transparent, 2 the background, 3 the
  // foreground, 4 the fourth colour. Read from the record and written into
  // it in place (write check first). OdError(eInvalidIndex) for another
  // number; a record too short to hold them reads 0 and refuses a change
  // with eInvalidInput.
  OdUInt32 getColorValue(int number) const;
  OdResult setColorValue(int number, OdUInt32 color);

private:
  std::size_t colorValueOffset(int number) const;
  mutable OdDgElementId m_rasterReference;
  bool m_referenceFound = false;
  mutable bool m_searched = false;
};

// A material and the table that owns the materials. What elements need of
// them: the material's name, and whether the table has elements refer to
// materials by name (true) or by handle (false). Their record fields are
// the material records' own to read; these are the values kept for them.
class OdDgMaterialTableRecord : public OdDgTableRecord
{
  RX_DECLARE_MEMBERS(OdDgMaterialTableRecord);

public:
  OdDgMaterialTableRecord();
  OdString getName() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }

private:
  OdString m_name;
};

class OdDgMaterialTable : public OdDgTable
{
  RX_DECLARE_MEMBERS(OdDgMaterialTable);

public:
  OdDgMaterialTable();
  bool getReferByName() const { return m_byName; }
  void setReferByName(bool byName) { m_byName = byName; }

private:
  bool m_byName = false;
};

class OdDgColorBookImpl;

// A colour book (element type 66, subtype 17): a named list of named
// colours. Its 64 bytes of fields are kept as read; its name is string
// linkage 1 and its entries live in colour book X-attributes (0x5704/0).
// The entries are taken from the X-attributes when first asked for after a
// read; once they were changed, a save (or prepareForSave) replaces every
// colour book X-attribute by one that holds them all.
class OdDgColorBook : public OdDgElement, public OdDgSavePreparation
{
  RX_DECLARE_MEMBERS(OdDgColorBook);

public:
  static constexpr OdUInt32 kEntriesHandlerId = 0x57040000;

  OdDgColorBook();
  ~OdDgColorBook() override;
  OdDgColorBook(const OdDgColorBook&) = delete;
  OdDgColorBook& operator=(const OdDgColorBook&) = delete;

  OdString getName() const;
  void setName(const OdString& name);
  OdUInt32 getEntryCount() const;
  // OdError(eInvalidIndex) for an index not below the count; the setters
  // change nothing then. Setters check write access first.
  OdDgColorBookEntry getEntry(OdUInt32 index) const;
  void setEntry(OdUInt32 index, const OdDgColorBookEntry& entry);
  void addEntry(const OdDgColorBookEntry& entry);
  void deleteEntry(OdUInt32 index);
  bool areEntriesModified() const;
  // The 64 bytes of field data as read (zeros for a new book, and for a
  // record too short to hold them, which still writes back as read).
  OdDgByteArray rawFieldData() const;

  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  // Folds changed entries into the X-attributes. OdError(eNotInitializedYet)
  // when the colour book X-attribute class is not registered; the stored
  // X-attributes are then left as they are.
  void prepareForSave() override;

private:
  // The record with its entries as the X-attributes give them, unless the
  // entries changed since: a set taken over by a copy reloads them.
  OdDgColorBookImpl& book() const;
  std::unique_ptr<OdDgColorBookImpl> m_book;
  mutable OdDgByteArray m_entriesSource;
};

// The variables list of a model (element type 107, subtype 8). What it
// keeps here is a copy of its model's master unit, which converts the
// values of variables bound to item types: the model hands it over when
// the list joins it and whenever the model's master unit changes. A new
// list holds base 0, system 0, 1 over 1 and no label.
class OdDgVariablesList : public OdDgElement
{
  RX_DECLARE_MEMBERS(OdDgVariablesList);

public:
  OdDgVariablesList();
  OdDgUnitDefinition getUnitsInfo() const { return m_units; }
  // Write check first.
  void setUnitsInfo(const OdDgUnitDefinition& units);

private:
  OdDgUnitDefinition m_units;
};

// The raster header and component classes.
#define DG_KINDS_UNDER_OdDgRaster ~, 1
#include "elements/DgElementKindRows.h"
#undef DG_KINDS_UNDER_OdDgRaster
