// Tag sets, their definitions and tag elements (element types 39 and 37):
// the V8 tag model. The bytes of the element stay the truth: a set keeps
// its definitions in its own fields (six 32-bit words, then one entry per
// definition), a tag its placement, text settings and value in the fixed
// layout after its display block; getters read those fields afresh and
// setters rebuild them, so a copy, an undo or a file written and read back
// sees the same values.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "elements/DgElement.h"
#include "elements/DgTextPropertyBlock.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "OdGeQuaternion.h"
#include "OdGeVector3d.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"
#include "tags/DgTagDefinitions.h"

class OdDgElementIterator;

// The index of a standard set's definitions: one entry per definition
// (id, name, type) and, for each key, the position of the first entry
// that has it.
class OdDgTagDefinitionIndex
{
public:
  void add(const OdString& name, OdUInt16 id, OdUInt16 type);
  // OdError(eInvalidIndex) past the entries.
  void removeAt(std::size_t position);
  void rebuild();
  void clear();
  // A position, or -1.
  int findById(OdUInt16 id) const;
  int findByName(const OdString& name) const;
  int findByType(OdUInt16 type) const;
  // One more than the largest id, 0 when empty; OdError(eOutOfRange)
  // when id 65535 is taken, since no id is left above it.
  OdUInt16 nextFreeId() const;

private:
  struct Entry
  {
    OdUInt16 id;
    OdString name;
    OdUInt16 type;
  };
  std::vector<Entry> m_entries;
  std::map<OdUInt16, std::size_t> m_byId;
  std::map<std::wstring, std::size_t> m_byName;
  std::map<OdUInt16, std::size_t> m_byType;
};

// A tag set (element type 39): a named list of definitions of one kind.
// A standard set holds standard definitions in its own stored form; a
// DgnStore, OLE or XML set holds one definition of that kind, whose bytes
// continue in DgnStore components (type 38) when they are more than one
// element holds. The bytes of the element stay the truth: each question
// reads the fields (and the components) afresh, each change writes them.
class OdDgTagDefinitionSet : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgTagDefinitionSet);

public:
  static constexpr OdUInt32 kStandardKind = 0x74536574;
  static constexpr OdUInt32 kDgnStoreKind = 0x64537472;
  static constexpr OdUInt32 kOleKind = 0x4F6C6520;
  static constexpr OdUInt32 kXmlKind = 0x584D4C66;
  // The most data bytes one element holds; the rest goes to components.
  static constexpr OdUInt32 kPieceSize = 130870;
  OdDgTagDefinitionSet();
  ~OdDgTagDefinitionSet() override;

  // A read set whose data breaks off (an entry of no known value type, a
  // kind code of none of the four, a block that does not read) keeps the
  // definitions before the damage; the load says what was lost. Reading
  // the set joins its components, so this runs on the reading thread.
  bool canInitInThread() const override { return false; }
  void afterLoad() override;
  // A block set written outside a database keeps the bytes beyond one
  // element's share with itself; once it joins a database it puts them in
  // components, as a set written there does.
  void adoptPendingChildren() const override;

  // The name is the set's string linkage of key 1; above 32 characters
  // OdError(eStringTooLong), nothing changed. A set in a tag set table is
  // found by its new name at once.
  OdString getName() const;
  void setName(const OdString& name);

  // Unparsed: the set keeps its data as the bytes in the element plus its
  // components instead of definitions. A set continued in components that
  // are not (all) there yet reads as unparsed; a caller may keep a set so.
  bool isDataUnparsed() const;
  void setDataUnparsed(bool on);
  // The in-element bytes while unparsed (their count modulo 65536 for the
  // size), else 0 and nothing.
  OdUInt16 getUnparsedDataSize() const;
  void getUnparsedData(std::vector<OdUInt8>& out) const;
  // While unparsed: the element's bytes become these (the six words stay);
  // otherwise nothing happens.
  void setUnparsedData(const std::vector<OdUInt8>& bytes);
  // While unparsed the components, else null.
  OdSmartPtr<OdDgElementIterator> createComponentIterator(bool atStart = true, bool skipErased = true) const;
  // While unparsed adds a component (appendChild) and returns its
  // id; otherwise the null id.
  OdDgElementId addComponent(OdDgElement* element);

  // Definitions of any kind, in order.
  OdUInt32 getCount() const;
  // OdError(eInvalidIndex) at or past the count.
  OdRxObjectPtr getByIndex(OdUInt32 index) const;
  // Standard sets only: the first definition with that id, name or type;
  // null for none or a set of another kind.
  OdDgTagDefinitionPtr getById(OdUInt16 id) const;
  OdDgTagDefinitionPtr getByEntryId(OdUInt16 id) const { return getById(id); }
  OdDgTagDefinitionPtr getByName(const OdString& name) const;
  OdDgTagDefinitionPtr getByType(OdUInt16 type) const;
  // Write check; the id is nextFreeId. OdError(eInvalidInput) for a type
  // outside 1 to 5, eDuplicateKey for a name the set has, eOutOfRange when
  // id 65535 is taken, eNotThatKindOfClass in a set of another kind (a set
  // mixes no kinds); nothing added then.
  OdDgTagDefinitionPtr addDefinition(OdUInt16 type, const OdString& name);
  // Write check; a definition of the kind holding the bytes, appended, and
  // the set becomes of that kind. OdError(eNotThatKindOfClass) when the
  // set already holds definitions of another kind. An XML definition reads
  // its stored form from the bytes.
  OdDgTagDefinitionDgnStorePtr addDgnStoreDefinition(const std::vector<OdUInt8>& bytes);
  OdDgTagDefinitionDgnOlePtr addOleDefinition(const std::vector<OdUInt8>& bytes);
  OdDgTagDefinitionXmlPtr addXmlDefinition(const std::vector<OdUInt8>& bytes);
  // Write check; whether a definition of the set (the same as one handed
  // out of it) was removed.
  bool removeDefinition(const OdRxObject* definition);
  // One more than the largest id; 0 in an empty set.
  OdUInt16 nextFreeId() const;

  OdUInt32 getKind() const;
  bool isStandardSet() const { return getKind() == kStandardKind; }
  OdUInt32 getTotalSize() const;
  OdUInt32 getStoredSize() const;

  // The stored fields as they are.
  struct Fields
  {
    OdUInt32 word0 = 0;
    OdUInt32 kind = kStandardKind;
    OdUInt32 word2 = 3969;
    OdUInt32 checksum = 0;
    OdUInt32 totalSize = 0;
    OdUInt32 storedSize = 0;
    // The in-element data bytes, cut to what the element holds.
    std::vector<OdUInt8> raw;
    // The definitions read (those before an entry that does not read).
    std::vector<OdRxObjectPtr> definitions;
    OdDgTagDefinitionIndex index;
    // Data continued in components that are not all there.
    bool continued = false;
    // The fields read whole, without a damaged entry or kind.
    bool complete = true;
  };
  bool readFields(Fields& f) const { return readFields(*this, f); }
  // The fields as read, for getters of one value.
  Fields fields() const
  {
    Fields f;
    readFields(f);
    return f;
  }
  // The same fields of any element stored in the set's form (the item type
  // libraries and schema containers of the tag set table): false for a
  // record too short for the six words.
  static bool readFields(const OdDgElement& element, Fields& f);

private:
  friend class OdDgTagDefinitionLink;
  // Composes the data of the definitions and writes the fields, with the
  // rest in components when the data is longer than one element holds.
  void writeDefinitions(const Fields& f);
  void splitIntoComponents(const std::vector<OdUInt8>& data);
  // The bytes of the components after the in-element part, in order, each
  // taken only while it fits within the total size.
  static bool joinComponents(const OdDgElement& element, Fields& f);
  std::vector<OdUInt8> composeData(const Fields& f, bool& splittable) const;
  // A definition of the set that changed: the set's definitions are
  // written again. False when the set no longer holds it.
  bool storeDefinition(const OdRxObject& definition);
  // The fields, with the definitions this set handed out while the stored
  // data they were read from is unchanged: every look-up hands out the
  // same objects, so handles to one definition see each other's changes.
  Fields heldFields() const;
  // Takes the definitions just written as the ones the set holds.
  void holdWritten(const Fields& f);
  // Under the set's pool lock: these are the set's definitions, read from
  // the data `key` stands for.
  void hold(const std::vector<OdRxObjectPtr>& definitions, std::vector<OdUInt8> key) const;
  std::vector<OdUInt8> heldKey(const Fields& f) const;

  std::shared_ptr<OdDgTagDefinitionOwner> m_self;
  bool m_keepUnparsed = false;
  // The data past the element's share of a block set written outside a
  // database: no component can be made there.
  std::vector<OdUInt8> m_tailOutsideDatabase;
  mutable std::vector<OdRxObjectPtr> m_held;
  mutable std::vector<OdUInt8> m_heldKey;
  mutable bool m_holding = false;
};
typedef OdSmartPtr<OdDgTagDefinitionSet> OdDgTagDefinitionSetPtr;

// A tag element: one value for one definition of a set, drawn as text at
// its origin (plus its offset while that is used).
class OdDgTagElement : public OdDgGraphicsElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgTagElement);

public:
  OdDgTagElement();

  // The fixed fields after the display block (the value follows them).
  struct Fields
  {
    OdGePoint3d rangeLow, rangeHigh;
    OdUInt16 word1 = 3;
    OdUInt16 tagFlags = 0;
    OdUInt32 word2 = 0;
    OdGePoint3d origin;
    OdGeVector3d offset;
    OdUInt16 definitionId = 0;
    OdUInt16 valueType = kDgTagInt32;
    OdUInt16 word3 = 0;
    OdUInt16 textFlags = 0;
    double slant = 0.0;
    double characterSpacing = 0.0;
    double underlineSpacing = 0.0;
    double lengthMultiplier = 0.0;
    double heightMultiplier = 0.0;
    double rotation[4] = {1.0, 0.0, 0.0, 0.0};
    OdUInt32 styleFlags = 0;
    OdUInt32 textStyleEntryId = 0;
    OdUInt32 bigFontEntryId = 0;
    OdUInt32 fontEntryId = 0;
    OdUInt16 justification = 0;
    OdUInt8 byte1 = 0, byte2 = 0;
    OdUInt32 hidden = 0;
    OdUInt16 word4 = 0;
    OdUInt32 rawWord = 0;
    // The value by type: text as 8-bit bytes (no terminator), numbers and
    // binary as their bytes.
    std::vector<OdUInt8> value = std::vector<OdUInt8>(4, 0);
  };
  // False when the record's fields do not read whole: `f` then holds the
  // fields read before the fault and defaults behind it (a value type
  // outside 1 to 5 is not taken). A 2D tag's rotation is its angle alone:
  // the three doubles stored behind it read as zeros.
  bool readFields(Fields& f) const;
  // The fields as read (as above when they do not read), for getters of
  // one value. Every setter refuses a record whose fields do not read with
  // the error of the read: rebuilt from what could be read, the rest of
  // the record would be lost.
  Fields fields() const
  {
    Fields f;
    readFields(f);
    return f;
  }

  // Set and definition: the set's id and the entry id of the definition.
  // The set is named in a dependency linkage (application 10007).
  void getTagDefinitionId(OdDgElementId& setId, OdUInt16& entryId) const;
  void setTagDefinitionId(const OdDgElementId& setId, OdUInt16 entryId);

  OdUInt16 getValueType() const;
  // The value of its type; another type: OdError(eInvalidInput). Each
  // setter makes the tag of its type.
  OdString getString() const;
  void setString(const OdString& value);
  OdInt16 getInt16() const;
  void setInt16(OdInt16 value);
  OdInt32 getInt32() const;
  void setInt32(OdInt32 value);
  double getDouble() const;
  void setDouble(double value);
  std::vector<OdUInt8> getBinaryData() const;
  void setBinaryData(const std::vector<OdUInt8>& value);

  OdGePoint3d getOrigin() const;
  void setOrigin(const OdGePoint3d& origin);
  OdGeVector3d getOffset() const;
  // Used while tag flag bit 1 is set.
  void setOffset(const OdGeVector3d& offset);
  double getRotation2d() const;
  void setRotation2d(double angle);
  OdGeQuaternion getRotation3d() const;
  void setRotation3d(const OdGeQuaternion& q);

  // The font is stored whatever the font table knows of it.
  OdUInt32 getFontEntryId() const;
  void setFontEntryId(OdUInt32 font);
  // Codes up to 14 and the codes drawing places by (16, 20, 24) are stored
  // and mark the justification used; others are ignored.
  OdUInt16 getJustification() const;
  void setJustification(OdUInt16 justification);
  // 0.006 times the stored multipliers; setting exactly 0 is refused with
  // OdError(eInvalidInput), the multiplier kept.
  double getWidth() const;
  void setWidth(double width);
  double getHeight() const;
  void setHeight(double height);
  double getSlant() const;
  void setSlant(double radians);
  double getCharacterSpacing() const;
  void setCharacterSpacing(double spacing);
  double getUnderlineSpacing() const;
  void setUnderlineSpacing(double spacing);
  // Text flag bits 0 to 4.
  bool getInterCharSpacingFlag() const { return textFlag(0); }
  void setInterCharSpacingFlag(bool on) { setTextFlag(0, on); }
  bool getFixedWidthSpacingFlag() const { return textFlag(1); }
  void setFixedWidthSpacingFlag(bool on) { setTextFlag(1, on); }
  bool getUnderlineFlag() const { return textFlag(2); }
  void setUnderlineFlag(bool on) { setTextFlag(2, on); }
  bool getSlantFlag() const { return textFlag(3); }
  void setSlantFlag(bool on) { setTextFlag(3, on); }
  bool getVerticalFlag() const { return textFlag(4); }
  void setVerticalFlag(bool on) { setTextFlag(4, on); }
  // The same five bits under the names texts use for them.
  bool isInterCharSpacingUsed() const { return textFlag(0); }
  void setInterCharSpacingUsed(bool on) { setTextFlag(0, on); }
  bool isFixedWidthSpacing() const { return textFlag(1); }
  void setFixedWidthSpacing(bool on) { setTextFlag(1, on); }
  bool isUnderlined() const { return textFlag(2); }
  void setUnderlined(bool on) { setTextFlag(2, on); }
  bool isSlanted() const { return textFlag(3); }
  void setSlanted(bool on) { setTextFlag(3, on); }
  bool isVertical() const { return textFlag(4); }
  void setVertical(bool on) { setTextFlag(4, on); }
  // Text flag bits 5, 6, 7, 9 and 10 and style flag bits 20 and 22: kept
  // and handed on, never read by anything here.
  bool getTextFlagBit5() const { return textFlag(5); }
  void setTextFlagBit5(bool on) { setTextFlag(5, on); }
  bool getTextFlagBit6() const { return textFlag(6); }
  void setTextFlagBit6(bool on) { setTextFlag(6, on); }
  bool getTextFlagBit7() const { return textFlag(7); }
  void setTextFlagBit7(bool on) { setTextFlag(7, on); }
  bool getTextFlagBit9() const { return textFlag(9); }
  void setTextFlagBit9(bool on) { setTextFlag(9, on); }
  bool getTextFlagBit10() const { return textFlag(10); }
  void setTextFlagBit10(bool on) { setTextFlag(10, on); }
  bool getStyleFlagBit20() const { return styleFlag(20); }
  void setStyleFlagBit20(bool on) { setStyleFlag(20, on); }
  bool getStyleFlagBit22() const { return styleFlag(22); }
  void setStyleFlagBit22(bool on) { setStyleFlag(22, on); }
  // Tag flag bits 0 (the value is shown) and 1 (the offset is used).
  bool getFlagBit0() const { return tagFlag(0); }
  void setFlagBit0(bool on) { setTagFlag(0, on); }
  bool getFlagBit1() const { return tagFlag(1); }
  void setFlagBit1(bool on) { setTagFlag(1, on); }

  // The element the tag belongs to, kept in its association linkage (a
  // dependency linkage of application 10000); a null id drops it. Only the
  // id is stored: the reactor that moves the tag with its host is attached
  // once both are in their database.
  OdDgElementId getAssociationId() const;
  void setAssociationId(const OdDgElementId& host);

  // ---- the value, strictly by type
  // No effect for the current type; else the old value goes and the type
  // gets a fresh one (empty text, 0, 0.0, no bytes). A code outside 1 to 5
  // is refused with OdError(eInvalidInput) before anything changes.
  void setValueType(OdUInt16 type);
  // Each only while the tag is of the type named, else OdError(eInvalidInput).
  OdString getStringValue() const { return getString(); }
  // A text whose stored form (with its terminator) passes 65535 bytes is
  // refused with OdError(eInvalidInput).
  void setStringValue(const OdString& value);
  OdInt16 getShortValue() const { return getInt16(); }
  void setShortValue(OdInt16 value);
  OdInt32 getLongValue() const { return getInt32(); }
  void setLongValue(OdInt32 value);
  double getDoubleValue() const { return getDouble(); }
  void setDoubleValue(double value);
  // The byte count of a binary value, else 0.
  OdUInt32 getBinarySize() const;
  // The text the tag shows: its definition's name while the value is not
  // shown (bit 0 of the tag flags clear) and the tag lies in no shared cell
  // definition and its definition is found; otherwise its value (doubles
  // without trailing zeros, binary values as nothing).
  OdString getValueText() const;
  // Whether the tag lies in a shared cell definition (no root model, and a
  // shared cell definition among its owners that is not computing its
  // extents).
  bool isInSharedCellDefinition() const;

  // ---- set and definition
  // The set's id (null when the tag names none or the handle is no tag
  // set) and the definition's id (only written when the set is found).
  void getTagDefinition(OdDgElementId& setId, OdUInt16& definitionId) const;
  // The set must be a tag set (OdError(eNotThatKindOfClass)) holding the
  // definition (eInvalidIndex); the tag then takes the definition's type
  // and default (binary: no bytes) and names the set in its one set
  // linkage. Nothing changed on error.
  void setTagDefinition(const OdDgElementId& setId, OdUInt16 definitionId);

  // ---- flags and text settings
  // The 3D flag (bit 11 of the display block's properties word), which
  // tells the tag's form; no effect once the tag is in a database.
  void set3dFlag(bool on)
  {
    if (elementId().isNull())
      OdDgGraphicsElement::set3dFlag(on);
  }
  bool isValueShown() const { return tagFlag(0); }
  void setValueShown(bool on) { setTagFlag(0, on); }
  bool isOffsetUsed() const { return tagFlag(1); }
  void setOffsetUsed(bool on) { setTagFlag(1, on); }
  bool isJustificationUsed() const { return tagFlag(3); }
  void setJustificationUsed(bool on) { setTagFlag(3, on); }
  bool isHiddenInSharedCell() const { return tagFlag(4); }
  void setHiddenInSharedCell(bool on) { setTagFlag(4, on); }
  OdUInt32 isHidden() const;
  void setHidden(OdUInt32 hidden);
  bool isSubscript() const { return textFlag(12); }
  void setSubscript(bool on) { setTextFlag(12, on); }
  bool isSuperscript() const { return textFlag(13); }
  void setSuperscript(bool on) { setTextFlag(13, on); }
  bool isTextStyleUsed() const { return textFlag(15); }
  void setTextStyleUsed(bool on) { setTextFlag(15, on); }
  bool isOverlined() const { return styleFlag(0); }
  void setOverlined(bool on) { setStyleFlag(0, on); }
  bool getFlagBit15() const { return styleFlag(15); }
  void setFlagBit15(bool on) { setStyleFlag(15, on); }
  // Style flag bits 24 and 25. A 2D tag mirrors by the sign of its
  // multiplier; a 3D tag turns its orientation (x and normal reversed for
  // x, y and normal for y) when the switch changes.
  bool isMirroredInX() const { return styleFlag(24); }
  void setMirroredInX(bool on);
  bool isMirroredInY() const { return styleFlag(25); }
  void setMirroredInY(bool on);
  OdUInt32 getTextStyleEntryId() const;
  void setTextStyleEntryId(OdUInt32 id);
  OdUInt32 getBigFontEntryId() const;
  void setBigFontEntryId(OdUInt32 id);
  OdUInt32 getRawWord() const;
  void setRawWord(OdUInt32 value);

  // ---- association with the host
  OdDgElementId getAssociatedElementId() const { return getAssociationId(); }
  // Write check; the dependency linkages naming the old host go (those of
  // other applications too; the set's stays), an association linkage for
  // the new host is added (the same host again keeps its one), and the
  // tag's reactor moves from the old host to the new one.
  void setAssociation(const OdDgElementId& host);
  // setAssociation; with keepPosition the origin goes to the host's anchor
  // point for it and the offset takes the difference, so the text stays
  // where it was drawn.
  // OdError(eNotThatKindOfClass) for a host that is not an element, after
  // the association changed.
  void setAssociatedElement(const OdDgElementId& host, bool keepPosition);
  // Puts the tag's reactor on its host (once); nothing without a host.
  void attachAssociationReactor() const;
  // What the host's reactor tells the tag (the tag open for write): the
  // host moved by `xform`, was closed after a change (in an open
  // transaction, unless the host's move took the tag along, the origin
  // follows the host's anchor point and the text the origin), was erased.
  void onHostTransformed(const OdGeMatrix3d& xform);
  void onHostModified(const OdDgElementId& host);
  void onHostErased(const OdDgElementId& host);
  // The transaction in which the tag moved ended or was aborted: its
  // records of its own moves go.
  void onTransactionEnd();
  // How many moves of its own the tag keeps a record of (in an open
  // transaction, while associated).
  std::size_t pendingTransformCount() const { return m_pending.size(); }
  bool hasTransactionReactor() const { return !m_transactionReactor.isNull(); }

  // The element's linkage operations; a change of the host they make moves
  // the tag's reactor to the new host.
  OdResult addRawLinkage(OdUInt16 id, const OdUInt8* data, std::size_t size);
  std::size_t removeLinkages(OdUInt16 id);
  OdResult addLinkage(OdUInt16 primaryId, const OdDgAttributeLinkage* linkage, bool notify);
  // Every linkage of `primaryId` replaced by the given ones in their order
  // (null entries passed over). The first one refused ends the call with
  // its code, the ones before it stored.
  OdResult setLinkages(OdUInt16 primaryId, const std::vector<OdSmartPtr<OdDgAttributeLinkage>>& linkages);
  // A wblock clone takes along the text style the tag names (when
  // positive) besides what every element names; its fonts are found or
  // copied by name when the clone's numbers are translated, as a copy
  // placed with its source's number could clash with one in use there.
  void collectReferences(OdDgFiler* filer) const override;

  void afterLoad() override;
  // Added to a model, the tag puts its reactor on its host; a read leaves
  // that to afterLoad, on the reading thread.
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;

  // Takes the text settings over from a text style (null: the table's
  // default style): font, justification, sizes (those above 1e-10), slant,
  // italic, underline offset, mirrors, vertical, big font, colour (when the
  // style's colour switch is set), sub- and superscript and bold, with the
  // style's sizes in the units of the tag's model against the first model.
  // False without a database, a default style or a model (the style's entry
  // id stays set in the last case); OdError(eNotThatKindOfClass) for an id
  // that is not a text style.
  virtual bool applyTextStyle(const OdDgElementId& textStyleId);

  // ---- the other form, scaling and what the tag names by number
  // The tag in the other form: a new tag outside any database (the source
  // unchanged) with the same record, linkages and X-attributes; the tag
  // itself when it has that form already. To 2D: the placement loses its
  // z, the angle is the text's x direction in the plane, in (0, 2π], and
  // both sizes take the length of the text's y direction in the plane
  // (when it has one). To 3D: the angle becomes the turn about z.
  OdDgElementPtr convertTo2d() const;
  OdDgElementPtr convertTo3d() const;
  // Write check; origin, offset, sizes and spacings times `factor`, the
  // orientation kept, then what the element keeps beside its geometry
  // (applyUnitScale). eInvalidInput, nothing changed, for 0 or a factor
  // that is not finite.
  OdResult scaleBy(double factor);
  // Moved alone into a model, the tag scales with the model's units as its
  // host does.
  void moveToModel(const OdDgElementId& modelId) override;
  // Write check; the font becomes the number of the font table record.
  // OdError(eNotThatKindOfClass) for a record that is no font.
  void setFontFromRecord(const OdDgElementId& fontId);
  // The records the tag names by number, mapped in place: its font, its
  // big font (when set) and its text style (when positive). True when a
  // value changed.
  bool translateTextReferences(const std::function<OdUInt32(OdDgTextReferenceKind, OdUInt32)>& map);
  // Taking over a record (an undo putting the tag back, a copy) may change
  // the host the linkages name: the reactor follows.
  void copyRecordFrom(const OdDgElement& other) override;
  // A clone's linkages name the clone's host now: its reactor goes there.
  void dependencyReferencesTranslated() override;

  // ---- drawing
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  OdResult subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const override;
  bool isVisibleInView(const OdDgElementId& viewId) const override;

protected:
  // Moves the text: axes, sizes, offset, and the origin (an associated
  // tag's origin stays on its host, the offset taking the move).
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

private:
  // A move of the tag's own inside a transaction, to be undone when its
  // host moves by the same operation.
  struct PendingTransform
  {
    OdGeMatrix3d xform;
    OdGePoint3d origin;
    OdGeVector3d offset;
    bool offsetUsed = false;
  };
  // A copy of the tag in the given form holding `fields`, outside any
  // database but knowing the source's (convertTo2d, convertTo3d).
  OdDgElementPtr copyInForm(bool threeD, const Fields& fields) const;
  // The origin to the host's anchor point, the text kept in place.
  void pinOriginToHost(const OdDgElement& host);
  // Whether moves of the host reach the tag now: an open transaction and
  // the host services' switch.
  bool followsHost() const;
  // After a change of linkages: the reactor leaves `before` for the host
  // the tag names now.
  void followHostChange(const OdDgElementId& before);
  std::vector<PendingTransform> m_pending;
  bool m_skipNextTransform = false;
  bool m_applyingHostTransform = false;
  bool m_movedWithHost = false;
  OdRxObjectPtr m_transactionReactor;

  bool styleFlag(int bit) const;
  void setStyleFlag(int bit, bool on);
  void mirror(int bit, int axis, bool on);
  bool textFlag(int bit) const;
  void setTextFlag(int bit, bool on);
  bool tagFlag(int bit) const;
  void setTagFlag(int bit, bool on);
  void change(const std::function<void(Fields&)>& edit);
  void setValue(OdUInt16 type, std::vector<OdUInt8> bytes);
};
typedef OdSmartPtr<OdDgTagElement> OdDgTagElementPtr;

// The fields of a tag in their stored form and back (exposed for the
// record round trip); readTagFields throws OdError(eEndOfFile) for fields
// cut short and eInvalidInput for a value type outside 1 to 5.
std::vector<OdUInt8> odDgTagFieldBytes(const OdDgTagElement::Fields& f);
void odDgReadTagFields(OdByteReader& in, OdDgTagElement::Fields& f);

// Tells the database which class its tag set table holds (started with the
// module; database/DgDatabaseHooks.h).
void odDgRegisterTagDatabaseHooks(std::vector<std::function<void()>>& undo);
