// The dimension element (type 33): the base of the dimension kinds, whose
// classes (one per kind code, each with the tool of its kind as second
// base) are declared here from the element vocabulary, and the check sum a
// proxy cell keeps of its dimension. DgDimensionFamily.h lists the kinds.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <atomic>
#include <mutex>

#include "dimensions/DgDimOptions.h"
#include "dimensions/DgDimRotation.h"
#include "dimensions/DgDimTextDraw.h"
#include "dimensions/DgDimTextAttributes.h"
#include "dimensions/DgDimensionRecord.h"
#include "dimensions/DgDimensionTemplate.h"
#include "dimensions/DgDimensionValues.h"
#include "elements/DgElement.h"
#include "database/DgRecordHooks.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "OdGeQuaternion.h"

class OdDgDimTextDraw;

// The base of the dimension kinds (element type 33). A stored dimension
// keeps its template word at byte 164 of its own fields (after the head and
// display block); the template is read from there with the record and goes
// back there whenever the record is written or the database saves. A record
// too short to hold the word (a new dimension, whose fields the dimension
// records build) keeps the template in memory.
class OdDgText2d;
class OdDgTextNode2d;

class OdDgDimension : public OdDgGraphicsElement, public OdDgSavePreparation
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgDimension);

public:
  static constexpr std::size_t kTemplateWordAt = 164;

  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void writeRecord(OdDgByteArray& record) const override;
  // The other dimension's template comes along (another element's record
  // gives the word it holds).
  void copyRecordFrom(const OdDgElement& other) override;
  // Folds the template into the kept record.
  void prepareForSave() override;
  // Where the template word lies in the record, or 0 when the record's
  // fields do not reach it.
  std::size_t templateWordOffset() const;

  // The dimension's own symbology triple (line style, weight, colour) and
  // its text settings, read from the stored fields and changed in place
  // (write check first). A record too short to hold the fixed part (a new
  // dimension) reads 0 and refuses changes with eInvalidInput.
  bool holdsFixedPart() const;
  OdUInt32 getDimensionLineStyleEntryId() const;
  OdResult setDimensionLineStyleEntryId(OdUInt32 style);
  OdUInt32 getDimensionLineWeight() const;
  OdResult setDimensionLineWeight(OdUInt32 weight);
  OdUInt32 getDimensionColorIndex() const;
  OdResult setDimensionColorIndex(OdUInt32 color);
  // The text colour and weight are the element's own unless the text flag
  // word says they are given.
  void getDimTextAttributes(OdDgDimTextAttributes& attributes) const;
  // Width, height and the value's flag word, then the colour when the
  // value uses one and the weight when it uses one (a weight above 31 is
  // not taken), then the font. A font the database's font table does not
  // know throws OdError(eInvalidInput) before anything is stored.
  void setDimTextAttributes(const OdDgDimTextAttributes& attributes);

  // The type code of the object's dimension kind, from its class alone
  // (the record is not read): 0 for a class that is no kind.
  OdInt32 getKindTypeCode() const;
  // The same code under the name the dimension's own operations use.
  OdUInt32 getKindCode() const { return static_cast<OdUInt32>(getKindTypeCode()); }

  // The dimension's option of a type code, null when it has none.
  OdSmartPtr<OdDgDimOption> getOption(int type) const;
  // Stores the option under its own type code (replacing one of that type)
  // and makes this dimension its owner; a null option changes nothing.
  void setOption(OdDgDimOption* option);

  // Attaches a proxy cell: the option of type 18 receives the placement's
  // origin and rotation and the cell, then the check sum of the dimension
  // as it is written now, and the record's proxy-cell marker is set. False
  // (nothing done) for a null dimension or cell id; an option of type 18
  // that is not a proxy-cell option throws OdError(eNotThatKindOfClass).
  static bool setProxyCell(OdDgDimension* dimension, const OdDgElementId& cellId, const OdGeMatrix3d& placement);
  OdUInt8 getProxyCellMarker() const { return m_proxyCellMarker; }
  // Whether the stored check word matched the record when it was read (a
  // save then writes it again over the record as written); the setters of
  // stored values clear it.
  bool hasCheckWordMatch() const { return m_record->isProxyCellValid(); }
  void setCheckWordMatch(bool match)
  {
    m_record->setProxyCellValid(match);
    m_proxyCellUnresolved = false;
  }
  // The record's check against the sum of the record as read (a dimension
  // without a proxy cell option keeps its answer); the proxy cell is then
  // looked for afresh.
  void checkProxyCellChecksum(OdUInt16 checksum)
  {
    m_record->checkProxyCellChecksum(checksum);
    m_proxyCellUnresolved = false;
  }
  // Whether the drawing may go through the proxy cell: on from
  // construction; the text measuring turns it off for the time of its own
  // drawing, since it needs the texts the points give.
  bool isProxyCellDrawEnabled() const { return m_useProxyCell; }
  void setProxyCellDrawEnabled(bool on) const { m_useProxyCell = on; }
  // Whether a drawing found the proxy cell gone. The record keeps its
  // proxy-cell byte (a save writes what was read), but no drawing looks
  // for the cell again until the check word is set anew.
  bool isProxyCellUnresolved() const { return m_proxyCellUnresolved; }
  // How often an option told its dimension of a change it records.
  OdUInt32 optionChangeCount() const { return m_optionChanges; }

  // The kind's template; a kind stamps its code and its defaults into it
  // when made, and its tool reaches it.
  OdDgDimTemplate& dimTemplate() { return m_template; }
  const OdDgDimTemplate& dimTemplate() const { return m_template; }

  // The dimension's record as it stands: the fixed part as the stored
  // fields hold it now, or for a dimension that holds none yet the
  // defaults it was made with (scale factor 1.0, version 11, its kind's
  // code); the template word is the one the kind's tool edits.
  EDimension dimensionRecord() const;
  // Writes a whole record into the element's own fields (points, options,
  // texts; the template word becomes the record's) and takes its options
  // as the dimension's. Write check first; eInvalidInput, nothing changed,
  // for a record that cannot be written or a record without room.
  OdResult setDimensionRecord(const EDimension& record);
  // A copy in the other form, outside any database but with the source's
  // one: its rotation turned into that form's (a mirrored 2D rotation
  // becomes a half turn; a 3D turn out of the plane leaves the identity),
  // the view option's with it, and its points through the conversion
  // filer (3D to 2D drops z). A dimension in the form asked is itself.
  // The source keeps its rotations.
  OdDgElementPtr convertTo3d() const { return convertTo(true); }
  OdDgElementPtr convertTo2d() const { return convertTo(false); }
  // How the last reading of the stored fields went: eOk, or the error met
  // (the fixed part then stands alone and options read empty).
  OdResult recordReadStatus() const { return m_recordStatus; }

  // Settings of a dimension being built, one value at a time (write check
  // first). Each goes through the whole record, so a new dimension that
  // holds no stored fields yet gets them with its first setting; a record
  // that cannot be written throws OdError(eInvalidInput).
  //
  // The alternate (witness line) symbology: the record's own triple.
  void setAltColor(OdUInt32 color);
  void setAltLineStyle(OdUInt32 style);
  void setAltLineWeight(OdUInt32 weight);
  // The mode byte (the byte after the kind code): 0 to 7; a larger value
  // gives eInvalidInput and changes nothing.
  OdUInt8 getModeByte() const { return dimensionRecord().fixedPart().auxByte; }
  OdResult setModeByte(OdUInt32 mode);
  // The rotation of a 2D dimension (its upper 2 x 2 block is stored) and of
  // a 3D one (w, x, y, z).
  void setRotation2d(const OdGeMatrix3d& rotation);
  void setRotation3d(const OdGeQuaternion& rotation);
  // A positive, finite scale; another value gives eInvalidInput and the
  // scale stays.
  double getScaleFactor() const { return dimensionRecord().getScaleFactor(); }
  OdResult setScaleFactor(double scale);
  // The text format (accuracy codes in the low and high byte of the stored
  // accuracy word; codes above 255 keep their low byte) and the geometry
  // distances.
  void getDimTextFormat(OdDgDimTextFormatData& format) const;
  void setDimTextFormat(const OdDgDimTextFormatData& format);
  void getDimGeometry(OdDgDimGeometrySettings& geometry) const;
  void setDimGeometry(const OdDgDimGeometrySettings& geometry);
  // Points: their location, offsets, flag word and texts live in the
  // record; their associations in one indexed association-point dependency
  // linkage of the dimension. getPoint and setPoint throw
  // OdError(eInvalidIndex) outside the points; appendPoint throws
  // OdError(eInvalidInput) at 255 points.
  OdUInt32 getPointsCount() const { return static_cast<OdUInt32>(m_record->points().size()); }
  OdDgDimPoint getPoint(OdUInt32 index) const;
  void setPoint(OdUInt32 index, const OdDgDimPoint& point);
  void appendPoint(const OdDgDimPoint& point);

  // The element interface over the record. Each setter checks for write,
  // stores what its record setter takes (a refused value keeps the old
  // one, silently) and then sends the change notice.
  //
  // The change notice: the dimension is modified, its stored proxy cell no
  // longer stands for it, and the text layouts its drawing cached are
  // dropped.
  void recordChanged();
  // Draws `dimension` once into the measuring target, through its usual draw
  // entry, so that its drawing creates and caches its text layouts; its
  // proxy cell is not drawn meanwhile. Nothing without a dimension.
  static void measureTexts(const OdDgDimension* dimension);
  // A point can go while the kind keeps its least number of points (2 for
  // kind codes 1 to 4, 15 and 52; 3 for 5 to 14, 17, 18, 50 and 51; 1 for
  // the rest); false, nothing changed, at that number or for an index
  // outside the points.
  bool removePoint(OdUInt32 index);
  // Frees every point of its association.
  void removeAllAssociations();
  // Through the recompute extension a host attaches to the dimension class:
  // eNotInDatabase outside a database, eNotImplementedYet without an
  // extension, else the extension's result. On eOk the text layouts go and
  // the graphics model hears of the change.
  OdResult recomputeDimPoints();
  // The reactors that let an associative dimension follow the elements its
  // points are associated with (DgDimAssocReactor.h); only a dimension in a
  // database attaches any. Attach: one reactor on each element the
  // association names. Detach: off each element it names that no other
  // point's association names (the point at `holder`, which holds it, does
  // not count). The setters of points keep them in step; loading attaches
  // them for every associated point.
  void attachReactorsForAssociation(const OdDgAssocPointRoot& association);
  void detachReactorsForAssociation(const OdDgAssocPointRoot& association, OdUInt32 holder);
  void attachAssociationReactors();
  // False as soon as one point has an association.
  bool isIndependent() const;
  // Moves the points to their associations through the host's recompute
  // (OdDgRecomputeDimPointsPE): eNotInDatabase outside a database,
  // eNotImplementedYet without the host's extension, else its result. The
  // cached text layouts go and the graphics count as changed.
  OdResult recomputeFromAssociations();
  void afterLoad() override;
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;

  // The cells of the terminators, the cell symbols and the proxy cell are
  // named by element-id dependency linkages of application id 10003 whose
  // application value gives the role: 1 to 4 the arrow, stroke, origin and
  // dot terminator, 5 and 6 the prefix and suffix symbol, 7 the proxy cell,
  // 8 the fifth terminator.
  // Loading gives the first id of the first linkage of each role to its
  // option (made when missing); this is no change of the options. The
  // proxy cell's and the fifth terminator's ids need the database and are
  // taken once the dimension has one; until then their handles are kept as
  // read. A cell prefix or suffix symbol then takes the symbol cell scale
  // that the overall linkage holds. With `asChange` (the ids
  // were translated for a copy) a cell that differs counts as a change of
  // its option, so that the stored blocks follow.
  void loadCellDependencies(bool asChange = false);
  // The overall linkage's symbol cell scale, when it holds one, for the
  // prefix and suffix symbols that are cells (called at the end of the
  // above).
  void loadSymbolCellScales(bool asChange);
  void dependencyReferencesTranslated() override;
  // Brings those linkages in line with the options before a save: a role's
  // first linkage takes the cell (a terminator whose style is a cell, a
  // symbol that is a cell, the proxy cell), a new linkage is added for a
  // role without one (the proxy cell's with clone setting 3), and the
  // linkage of a role without a cell goes. Linkages that agree are left as
  // they are; other roles are not touched.
  void writeDependencyLinkages();
  // The cell the fifth terminator's dependency is to name (0 for none).
  OdUInt64 extraTerminatorCellToName();
  // The stored kind code: 0 to 19 and 50 to 53 are taken.
  OdUInt32 getStoredTypeCode() const { return getDimensionType(); }
  void setStoredTypeCode(OdUInt32 code);
  // The alternate symbology of the witness lines; a weight is taken from
  // -2 to 31.
  OdUInt32 getExtensionLineStyle() const { return dimensionRecord().fixedPart().lineStyle; }
  void setExtensionLineStyle(OdUInt32 style);
  OdInt32 getExtensionLineWeight() const { return static_cast<OdInt32>(dimensionRecord().fixedPart().lineWeight); }
  void setExtensionLineWeight(OdInt32 weight);
  OdUInt32 getExtensionLineColor() const { return dimensionRecord().fixedPart().color; }
  void setExtensionLineColor(OdUInt32 color);
  // The mode byte, 0 to 7.
  OdUInt32 getModeCode() const { return getModeByte(); }
  void setModeCode(OdUInt32 mode);
  // Bit 10 of the text flag word, set alone; no change notice.
  bool getTextFlagBit10() const { return (dimensionRecord().fixedPart().textFlags & 0x400u) != 0; }
  void setTextFlagBit10(bool on);
  // Drops the option of a type code; no change notice.
  void deleteOption(int type);
  // Drops the option of a type code (1 to 18; codes 5 and 6 and any other
  // have no option, and nothing happens for them). With `notify` a removed
  // option marks the element modified and its graphics changed, so that
  // its reactors hear of it when it is closed; without, the element's
  // marks stay as they were. The stored fields follow either way. True
  // when an option went.
  bool removeOption(int type, bool notify);
  // The rotation of a 2D dimension (upper 2 x 2 block) and of a 3D one.
  OdGeMatrix3d getRotationMatrix() const { return dimensionRecord().rotationMatrix(); }
  void setRotationMatrix(const OdGeMatrix3d& rotation);
  OdGeQuaternion getRotation() const;
  void setRotation(const OdGeQuaternion& rotation);
  // The header's 3D bit (properties bit 11); it chooses whether the
  // rotation value turns by the quaternion or by the matrix, both of which
  // the record keeps. The record's own layout is is3d(); the two differ
  // when the bit is changed after the record took its form.
  bool get3dFlag() const override { return getPropertyBit11(); }
  // Sets or clears the 3D bit of a dimension that is in no database yet; a
  // dimension in a database keeps the form its stored record has. No write
  // check and no change notice.
  void set3dFlag(bool on)
  {
    if (!database())
      OdDgElement::set3dFlag(on);
  }
  OdUInt32 getTextStyleEntryId() const { return dimensionRecord().fixedPart().textStyleEntryId; }
  // Stores the id; with a database whose text style table holds it, the
  // dimension keeps its own copy of that style and takes two of its flags
  // into flag bits 18 (underline) and 20. OdError(eNotThatKindOfClass)
  // when the id names something else.
  void setTextStyleEntryId(OdUInt32 entryId);
  // The entry id of the style the record links by handle; 0 without a
  // database or a link.
  OdUInt32 getDimStyleEntryId() const;
  // Links the style of the entry id; 0 clears the link, an id the table
  // lacks keeps it. Without a database only 0 changes the record; the
  // change notice goes out either way.
  void setDimStyleEntryId(OdUInt32 entryId);
  // Takes over the dimension style of the entry id (DgDimStyleApply.cpp):
  // links it, then copies every setting the style holds into the
  // dimension through the dimension's own setters (each checks write
  // access); the ordinate, note and label line kinds copy their kind
  // settings after it. False, nothing changed, outside a database, without
  // a dimension style table or for an entry id the table lacks;
  // OdError(eNotThatKindOfClass) for an entry that is no dimension style.
  bool applyDimStyle(OdUInt32 entryId);
  // Non-zero keeps the dimension from drawing.
  OdUInt32 getDrawSuppression() const { return dimensionRecord().fixedPart().suppressed; }

  // Annotation scale: the overall linkage's scale (1.0 while it has none).
  // Records of version 8 and older keep the annotative switch in the info
  // linkage (set while its word B bit 19 is clear), newer ones in the
  // overall linkage. Switching or rescaling an annotative dimension
  // multiplies its text size, geometry distances and point offsets by the
  // ratio of the new scale to the old.
  double getAnnotationScale() const;
  void setAnnotationScale(double scale);
  bool getUseAnnotationScale() const;
  // Takes the annotation scale of the dimension's root model (1.0 outside
  // any model). No change notice.
  void setAnnotative(bool on);

  // Settings kept in the info linkage. Getters answer the row's default
  // while the dimension has no linkage or the linkage lacks the value;
  // setters check write access, store (making the linkage only for a value
  // other than the default) and send the change notice.
  // The placement of the text against the dimension line, 0 to 3 (see the
  // record); modes 2 and 3 live in the info linkage.
  OdUInt32 getExtendedMode() const { return dimensionRecord().getExtendedMode(); }
  void setExtendedMode(OdUInt32 mode);
  // A distance (0.0 while absent); values of 0 or less are ignored.
  double getInfoDistance5() const { return dimensionRecord().getInfoValue6(); }
  void setInfoDistance5(double distance);
  // A 3-bit code (0 while absent); writing the current code does nothing.
  OdUInt32 getInfoCode1() const { return dimensionRecord().getInfoCode3(); }
  void setInfoCode1(OdUInt32 code);
#define DG_DIM_INFO_FLAG(getter, setter, number) bool getter() const; void setter(bool on);
#include "dimensions/DgDimensionInfoFlags.def"
  // A factor (1.0 while absent); values of 0 or less and values within
  // 1e-10 of 1.0 are ignored, so an earlier factor stays.
  double getInfoFactor2() const { return dimensionRecord().getInfoValue1(); }
  void setInfoFactor2(double factor);
  // Two 16-bit values: false, `value` untouched, while absent; a setter
  // always stores.
  bool getInfoValue1(int& value) const;
  void setInfoValue1(OdInt32 value);
  bool getInfoValue2(int& value) const;
  void setInfoValue2(OdInt32 value);

  // What the texts read of the info linkage's word A: whether fractions
  // keep the accuracy's denominator instead of being reduced, for the
  // value (bit 9), the primary alternate format (10), tolerances (11), the
  // secondary value (12), the secondary alternate format (13) and
  // secondary tolerances (14). False without the linkage.
  bool getKeepFractionDenominator() const;
  bool getAltKeepFractionDenominator() const;
  bool getToleranceKeepFractionDenominator() const;
  bool getSecondaryKeepFractionDenominator() const;
  bool getSecondaryAltKeepFractionDenominator() const;
  bool getSecondaryToleranceKeepFractionDenominator() const;
  // The accuracy codes of primary and secondary tolerances, the linkage's
  // two 16-bit values: when one is held it replaces `code` and the answer
  // is true; otherwise `code` stays and the answer is false.
  bool getToleranceAccuracy(OdUInt32& code) const;
  bool getSecondaryToleranceAccuracy(OdUInt32& code) const;

  // The measured texts of the segments (their text layouts), made by the
  // first drawing of a segment and kept until the record changes, one
  // entry per key. Drawing may run on several threads, so the cache has a
  // lock of its own and no current entry: every operation names its key.
  // findMeasuredText: the entry of the key, null when none is cached.
  // addMeasuredText: the entry of the key replaced (a null object removes
  // it).
  OdRxObjectPtr findMeasuredText(OdUInt32 key) const;
  void addMeasuredText(const OdRxObjectPtr& layout, OdUInt32 key) const;
  std::size_t cachedTextLayoutCount() const;
  // Whether the texts were measured (DgDimMeasure.h) since the layouts
  // were last dropped: a lookup of a key the drawing made no layout for
  // then does not draw again.
  bool textsMeasured() const { return m_textsMeasured.load(); }
  void setTextsMeasured() const { m_textsMeasured.store(true); }
  // The text layout of a segment for the text scale it was computed at
  // (the drawing's model-to-world scale for a dimension in no model, else
  // 1; see odDgDimTextScaleOfDrawing): an empty holder when none is cached
  // or the one cached was computed at another scale. Stored in the same
  // cache, so every record change drops it.
  OdDgDimTextDrawHolder getTextLayout(OdUInt32 segment, double textScale) const;
  void setTextLayout(const OdDgDimTextDrawHolder& layout, OdUInt32 segment, double textScale) const;
  // Where the drawing placed the cached text of a segment (nothing when the
  // segment has none cached); the text lookups answer it.
  // eInvalidIndex, nothing stored, when the key has no measured text
  // (the drawing that placed it found its layout dropped meanwhile).
  OdResult setMeasuredTextPlacement(OdUInt32 segment, const OdGePoint3d& origin, const OdGeVector3d& direction,
                                    bool flag = true) const;
  // What the placement of a segment's cached text holds: its location,
  // direction and flag (1 or 0); without a cached text the origin, the x
  // axis and 1.
  OdGePoint3d findMeasuredTextLocation(OdUInt32 segment) const;
  OdGeVector3d findMeasuredTextDirection(OdUInt32 segment) const;
  OdUInt8 findMeasuredTextFlag(OdUInt32 segment) const;

  // While the dimension is exploded, the collector that its drawing hands
  // its texts to (null otherwise).
  bool isBeingExploded() const { return m_record->isExploding(); }
  OdRxObject* explodeCollector() const { return m_record->explodeCollector(); }
  // The record's text bracket (EDimension::pushTextOrigin/popTextOrigin)
  // for callers that hold the dimension; the drawings bracket each text
  // draw through dgdim::drawTextAt.
  void beginExplodedText(const OdGePoint3d& origin) const;
  void endExplodedText() const;

  // The texts of a text node become the text items of one segment (number
  // n fills segment index n - 1, 0 fills index 0), replacing those it had.
  // The node is moved so that its origin is the zero point; each 2D text of
  // it, in child order, gives one item: a text with '*' (the measured
  // value) text code 2, the text after it code 4, any other 0. Without a
  // node the segment just loses its items. Write check first.
  void setSegmentText(OdUInt32 segmentNumber, OdDgTextNode2d* node);
  // An item's values from one text of `node`, in the units of the
  // dimension's root model (working units to storage units; factor 1
  // outside a model): font, the two sizes (height as values 7 and 5, width
  // as value 6), the text's length (characters times the width) as value
  // 4, its offset from the node's origin, and its string.
  void fillTextItem(const OdDgText2d& text, const OdDgTextNode2d& node, OdDgDimensionTextItemLinkageImpl& item) const;

  // The record object the dimension works on: of its kind's record class
  // (EDimSizeArrow for code 1 and so on; the plain record for codes
  // without a kind), chosen from the stored kind code when the dimension
  // is read and from the kind's class when it is made. Its linkage caches
  // are the dimension's info, overall and text item linkages.
  const EDimension& kindRecord() const { return *m_record; }
  // The same for a change of its cached linkage values (write check first;
  // the dimension counts as modified). What changed goes back into the
  // linkages when the dimension is prepared for saving.
  EDimension& kindRecordForChange();
  // The stored kind code. A new code (0 to 19, 50 to 53; others are
  // refused and nothing changes) is stored as it is: the record class and
  // the template stay those of the kind the dimension was made as or read
  // with, until it is read again.
  OdUInt8 getDimensionType() const { return m_record->getDimensionType(); }
  void setDimensionType(OdUInt32 code);

  // The drawing of the kinds (DgDimDraw*.cpp). The routines work in the
  // dimension's own coordinates on the record they are given.
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  // The graphic element's attributes, with bit 4 while the dimension is
  // drawn through its proxy cell.
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  // Invalid (eInvalidExtents) for a dimension whose drawing is suppressed.
  OdResult subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const override;
  // Kinds 0 none, 1 arrow, 2 stroke, 3 circle, 4 dot (others draw
  // nothing); `direction` runs from the tip into the terminator's body.
  void drawTerminator(const EDimension& record, OdGiWorldDraw* wd, OdUInt32 kind, const OdGePoint3d& point,
                      const OdGeVector3d& direction, double width, double height, const OdGeVector3d& normal) const;
  // The worker, which also takes kind 5 (the note terminator).
  void drawTerminatorGeometry(const EDimension& record, OdGiWorldDraw* wd, OdUInt32 kind, const OdGePoint3d& point,
                              const OdGeVector3d& direction, double width, double height,
                              const OdGeVector3d& normal) const;
  void drawSymbolTerminator(OdGiWorldDraw* wd, OdUInt32 fontNumber, OdUInt32 charCode, const OdGePoint3d& point,
                            const OdGeVector3d& direction, double width, double height,
                            const OdGeVector3d& normal) const;
  void drawCellTerminator(const EDimension& record, OdGiWorldDraw* wd, OdUInt64 cellHandle, const OdGePoint3d& point,
                          const OdGeVector3d& direction, double width, double height, double scale,
                          const OdGeVector3d& normal, bool fitToBox, OdUInt32 color) const;
  void drawWitnessLine(const EDimension& record, OdGiWorldDraw* wd, bool useAlternate, const OdGePoint3d& from,
                       const OdGePoint3d& to) const;
  bool drawProxyCell(const EDimension& record, OdGiWorldDraw* wd) const;
  bool drawCenterMark(const EDimension& record, OdGiWorldDraw* wd) const;
  // The fit of a segment's text by the dimension's fit option (info code
  // 1) and terminator mode; `inner` and `outer` are the two fit flags the
  // caller reads for it (info flags 6 and 4 for aligned text).
  bool fitsByFitOption(bool inner, bool useMinLeader, bool outer, double needed, double available,
                       double minLeader, double margin1, double margin2, double margin3) const;
  // Whether the text of the segment from start to end does not fit between
  // its dimension-line ends; `point` is the segment's second point and
  // `reference` the value its text offset is compared with when the
  // dimension carries an offset option.
  bool isTextOutsideAligned(const EDimension& record, const OdGePoint3d& start, const OdGePoint3d& end,
                            const CDGDimensionPoint& point, const OdGeVector3d& normal, double available,
                            double textLength, double reference) const;
  // The text of an angular segment whose arc collapsed: set off from the
  // vertex away from both legs, reading along the view's x direction as
  // far as it can.
  void drawCollapsedAngular(const EDimension& record, OdGiWorldDraw* wd, const OdGePoint3d& start,
                            const OdGePoint3d& end, const OdGePoint3d& vertex, const OdGeVector3d& normal,
                            double offset, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis,
                            const OdDgDimTextDraw* text) const;
  bool drawLinear(const EDimension& record, OdGiWorldDraw* wd, bool locationMode) const;
  bool drawRadial(const EDimension& record, OdGiWorldDraw* wd, bool radiusMode) const;
  // One segment of a linear kind: its witness lines, then the segment
  // drawing context with the segment's text. False when the feet of the
  // points on the dimension line do not exist.
  bool drawLinearSegment(const EDimension& record, OdGiWorldDraw* wd, const CDGDimensionPoint& base,
                         const CDGDimensionPoint& previous, const CDGDimensionPoint& current, double offset,
                         bool first, bool last, OdUInt32 segment, bool lockHeld) const;
  // Every point dimensioned from point 0, each line one step farther out.
  bool drawStacked(const EDimension& record, OdGiWorldDraw* wd) const;
  // Whether the text of `point` (its size given) does not fit between the
  // two dimension-line ends, for horizontal text.
  bool isTextOutside(const EDimension& record, const OdGePoint3d& start, const OdGePoint3d& end,
                     const CDGDimensionPoint& point, const OdGeVector3d& normal, double length, double textWidth,
                     double textHeight) const;
  // The angle and arc kinds, segment by segment (DgDimDrawAngular.cpp).
  bool drawAngular(const EDimension& record, OdGiWorldDraw* wd) const;
  // The diameter across the circle along the axis the projection mode
  // chooses, and the diameter seen from the side (DgDimDrawDiameter.cpp).
  bool drawDiameterParallel(const EDimension& record, OdGiWorldDraw* wd) const;
  bool drawDiameterPerpendicular(const EDimension& record, OdGiWorldDraw* wd) const;
  // The ordinates of the points from the datum line through point 0, each
  // at the end of its own leader (DgDimDrawOrdinate.cpp).
  bool drawOrdinate(const EDimension& record, OdGiWorldDraw* wd) const;
  // A note's leader, terminator, elbow and text (DgDimDrawNote.cpp).
  bool drawNote(const EDimension& record, OdGiWorldDraw* wd) const;
  // A line's length and direction angle as two texts (DgDimDrawLabelLine.cpp).
  bool drawLabelLine(const EDimension& record, OdGiWorldDraw* wd) const;
  // The proxy cell, else the drawing of the dimension's kind: what the
  // world drawing runs once it decided to draw.
  bool drawKind(const EDimension& record, OdGiWorldDraw* wd) const;

  // Kind settings
  // What the kind tools and the note and label line settings keep outside
  // the template word. They change the record without the write check and
  // then send its change notice (the element counts as modified).
  enum OrdinateSetting { kSignedValue, kFreeTextLocation };
  bool getOrdinateSetting(OrdinateSetting setting) const;
  void setOrdinateSetting(OrdinateSetting setting, bool on);
  // In working units; kept in storage units in the info linkage.
  double getOrdinateValue() const;
  void setOrdinateValue(double value);
  // The info linkage's further distance, in working units, kept in storage
  // units as value 16: 0.0 unless the linkage has flag C5 and holds the
  // value. Without a linkage one is made only for a distance beyond 1e-10
  // storage units; in a linkage the value counts as held only when it is.
  double getInfoDistance() const;
  void setInfoDistance(double value);
  EDimension& kindRecordOfTool() { return *m_record; }
  const EDimension& kindRecordOfTool() const { return *m_record; }
  // Modified, and the cached text layouts dropped: a kind setting may
  // change what the texts show. The proxy cell stays as the setting left it.
  void sendKindChangeNotice();
  // The record's 16-bit option word (after its six leading bytes); storing
  // it leaves the proxy cell as it was.
  OdUInt16 getKindOptionWord() const;
  void setKindOptionWord(OdUInt16 word);
  // A new ordinate dimension starts with an info linkage holding its start
  // value 0.0; other kinds have nothing beyond their template.
  void initKindSettings();

  // Flag and option words
  // The whole 32-bit flag word and 16-bit option word, then one get/set
  // pair per switch (DgDimensionFlagWords.def). Getters read the record as
  // it stands; setters check write access first, change only their bits
  // and count as a change of the record. The flag word's top bit is kept
  // as files store it.
  OdUInt32 getFlagWord() const;
  void setFlagWord(OdUInt32 word);
  OdUInt16 getOptionWord() const;
  void setOptionWord(OdUInt16 word);
#define DG_DIM_FLAG_BIT(getter, setter, bit) bool getter() const; void setter(bool on);
#define DG_DIM_FLAG_PAIR(getter, setter, lowBit) OdUInt32 getter() const; void setter(OdUInt32 value);
#define DG_DIM_OPTION_BIT(getter, setter, bit) bool getter() const; void setter(bool on);
#include "dimensions/DgDimensionFlagWords.def"
  // The rotation of the view the dimension was placed in, from its view
  // option; without one `rotation` is left as it was.
  void getViewRotation(OdDgDimRotation& rotation) const;
  // A change of units: the record's sizes and points scale by `factor`
  // before the element's own values do (DgDimensionTransform.cpp).
  OdResult applyUnitScale(double factor);
  void moveToModel(const OdDgElementId& modelId) override;
  // Not where the element's own test hides it; in a view only while the
  // view shows dimensions; with an id that opens to nothing only without
  // a thickness (DgDimensionViews.cpp).
  bool isVisibleInView(const OdDgElementId& viewId) const override;

  // What the dimension names beyond its element header, for a clone into
  // another database (DgDimensionReferences.cpp). Collection reports the
  // style it links by handle, its text style, font and line style, the
  // terminator symbology's line style while that is used, the tolerance
  // font, the font of each symbol terminator and the cell of each cell
  // terminator, and the font of each symbol option: each record of the
  // dimension's database that one of them names (nothing outside a
  // database).
  enum class Reference
  {
    kDimStyle,  // an element handle
    kTextStyle,
    kFont,
    kLineStyle,
    kColor,
    kCell  // an element handle
  };
  using OdDgGraphicsElement::collectReferences;
  void collectReferences(const std::function<void(const OdDgElementId&)>& report) const;
  // Each of those values, the fixed part's colour and the colour of the
  // terminator symbology (while used) is handed to `map`, which answers
  // the value to keep. The text colour, the element's own unless the
  // text flags give one, is mapped and stored as a given text colour, so
  // that it no longer follows a header colour another database may read
  // differently. Write check first; true when anything changed (the
  // stored fields are then written again).
  bool translateReferences(const std::function<OdUInt64(Reference, OdUInt64)>& map);
  // The database's defaults, as for every graphic element, with the
  // change recorded for undo.
  void setDatabaseDefaults(OdDgDatabase* database, bool children) override;

protected:
  // Drawn once into the dimension collector: its lines, arcs and
  // terminators become simple elements, its texts text elements (gathered
  // into text nodes where the drawing opens one). The record says it is
  // being exploded only for the time of the drawing.
  void subExplodeGeometry(OdDgObjectArray& pieces) const override;
  // The record follows the transform (DgDimensionTransform.cpp).
  OdResult transformRecord(const OdGeMatrix3d& xform) override;
  // The template word as the record holds it, where it reaches it.
  void loadTemplateWord();
  // Where a field `at` bytes into the fixed part lies in the record.
  std::size_t fixedFieldOffset(std::size_t at) const { return displayHeader().size() + at; }
  OdUInt32 fixedU32(std::size_t at) const;
  OdResult setFixedU32(std::size_t at, OdUInt32 value);
  // The tool's change report: the dimension is marked modified.
  static void templateChanged(void* dimension);
  // An all-pairs tool reports through templateChanged too.
  friend class OdDgDimTool;
  void initKindTemplate(OdUInt32 kindCode);
  // Reads the stored fields into the record and the options.
  OdDgElementPtr convertTo(bool threeD) const;
  void loadFullRecord();
  // The record's linkage caches from the element's linkages, and back
  // into them where they changed.
  void loadLinkageCaches();
  // A save also brings the cell dependency linkages in line with the
  // options (`withDependencies`), between the overall linkage and the text
  // items; a reading of the element's bytes folds in changes only.
  void writeLinkageCaches(bool withDependencies = false);
  // The three writers writeLinkageCaches runs, each for what a change
  // reached: the info linkage; the overall linkage (first taking the
  // prefix or suffix symbol's cell scale); the text style data linkage.
  void writeInfoLinkage();
  void writeOverallLinkage();
  void writeTextStyleLinkage();
  // The text items, when they changed: the stored ones give way to the
  // record's, in its order.
  void writeTextItems();
  // The first stored dimension linkage of `subType` gives way to `data`
  // (none when empty).
  void replaceFirstDimensionLinkage(int subType, const std::vector<OdUInt8>& data);
  // The unit labels of the units options live in string linkages: keys 19
  // and 20 (primary master and sub unit), 22 and 23 (secondary). Copied
  // into an option without its change report, and from it into the
  // linkages where they differ.
  void loadUnitLabels(OdDgDimOption* option) const;
  void writeUnitLabels(const OdDgDimOption* option);
  // The record to be kept for a record just read: of the class its kind
  // code names.
  void keepRecord(const EDimension& record);
  // One setting applied to a copy of the whole record, which then becomes
  // the dimension's (see the settings above), and the change notice sent.
  void changeRecord(const std::function<void(EDimension&)>& change);
  // The same without the change notice.
  void changeRecordQuietly(const std::function<void(EDimension&)>& change);
  // The associations of the points, by point index, and their store.
  // Entries for no point are passed over: an index at or past the points
  // quietly, a negative one (as a signed value) with a warning to the
  // database's host when `report` is set.
  std::map<OdUInt32, OdDgAssocPointRootPtr> pointAssociations(bool report = false) const;
  void writePointAssociations(const std::map<OdUInt32, OdDgAssocPointRootPtr>& associations);

private:
  // Options tell their dimension of changes through this; it lives as long
  // as the dimension, and the dimension drops ownership when it goes.
  struct OptionOwner : OdDgDimOptionOwner
  {
    OdDgDimension* dim = nullptr;
    void optionModified(bool markModified) override;
  };
  std::map<int, OdSmartPtr<OdDgDimOption>> m_options;
  OptionOwner m_optionOwner;
  OdUInt8 m_proxyCellMarker = 0;
  OdUInt32 m_optionChanges = 0;
  // An option was set or changed since the fields were last written.
  bool m_optionsChanged = false;
  OdResult m_recordStatus = eOk;
  OdDgDimTemplate m_template;
  std::unique_ptr<EDimension> m_record;
  // Drawing state of the proxy cell (see isProxyCellDrawEnabled).
  mutable std::atomic<bool> m_useProxyCell{true};
  mutable std::atomic<bool> m_proxyCellUnresolved{false};
  // The proxy cell's handle as its dependency linkage names it.
  OdUInt64 m_proxyCellHandle = 0;
  // The fifth terminator's cell as its dependency linkage names it.
  OdUInt64 m_extraTerminatorCellHandle = 0;
  // The option of a code, made (as a load makes it, without a change
  // report) when `create` is set and the dimension has none.
  OdDgDimOption* optionForCells(int code, bool create);
  // The segments' text layouts (see findMeasuredText).
  mutable std::mutex m_textCacheLock;
  mutable std::map<OdUInt32, OdRxObjectPtr> m_textCache;
  mutable std::atomic<bool> m_textsMeasured{false};
  void clearMeasuredTexts();

public:
  OdDgDimension();
  ~OdDgDimension() override;
  OdDgDimension(const OdDgDimension&) = delete;
  OdDgDimension& operator=(const OdDgDimension&) = delete;
};

// The 16-bit check sum of an element as it is written now: header and
// fields, then its linkages, summed word by word (0 for a null element or
// a record whose layout does not add up).
OdUInt16 computeDimensionCheckSum(const OdDgElement* element);

// The least number of points the element's kind keeps (see
// OdDgDimension::removePoint), by the kind its class answers; 1 for an
// element that is no dimension.
OdUInt32 getMinPointsCount(const OdDgElement* element);

// The dimension kinds.
#define DG_KINDS_UNDER_OdDgDimension ~, 1
#include "elements/DgElementKindRows.h"
#undef DG_KINDS_UNDER_OdDgDimension
