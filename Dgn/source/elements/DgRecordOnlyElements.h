// The element classes under the element bases (element, graphic element,
// application data, model) that have no members of their own: design file
// header, ACS, dictionaries, reference orders, terrain,
// display styles, prototypes, variables and named groups. Their fields
// stay in their record. The reference order, which other code fills entry
// by entry, the auxiliary coordinate system and the sheet model are
// declared by hand below.
#pragma once

#include <vector>

#include "elements/DgElement.h"
// Dictionaries read and write their own fields; they are found here too.
#include "elements/DgDictionary.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"

#define DG_KINDS_UNDER_OdDgElement ~, 1
#define DG_KINDS_UNDER_OdDgGraphicsElement ~, 1
#define DG_KINDS_UNDER_OdDgApplicationData ~, 1
#define DG_KINDS_UNDER_OdDgModel ~, 1
#include "elements/DgElementKindRows.h"
#undef DG_KINDS_UNDER_OdDgModel
#undef DG_KINDS_UNDER_OdDgApplicationData
#undef DG_KINDS_UNDER_OdDgGraphicsElement
#undef DG_KINDS_UNDER_OdDgElement

// A sheet model (model type 1): a model standing for a sheet of paper,
// with the sheet size, origin and rotation, the four margins around the
// printable area, the name of the sheet size and the sheet's unit. The
// values live in the model's header (models/DgModelOperations.cpp): each
// getter reads it, each setter checks write access and stores the header
// back. Values that fail their check are ignored: sizes not above 1e-10,
// negative margins, a standard size above 21.
class OdDgSheetModel : public OdDgModel
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgSheetModel);

public:
  bool getShowSheetBoundary() const;
  void setShowSheetBoundary(bool on);
  bool getShowPrintArea() const;
  void setShowPrintArea(bool on);
  OdInt32 getExtensionValue() const;
  void setExtensionValue(OdInt32 value);
  double getSheetWidth() const;
  void setSheetWidth(double width);
  double getSheetHeight() const;
  void setSheetHeight(double height);
  OdGePoint2d getSheetOrigin() const;
  void setSheetOrigin(const OdGePoint2d& origin);
  double getSheetRotation() const;
  void setSheetRotation(double rotation);
  double getLeftMargin() const;
  void setLeftMargin(double margin);
  double getRightMargin() const;
  void setRightMargin(double margin);
  double getTopMargin() const;
  void setTopMargin(double margin);
  double getBottomMargin() const;
  void setBottomMargin(double margin);
  OdString getSheetSizeName() const;
  void setSheetSizeName(const OdString& name);
  // 0 names the sheet "CUSTOM" and changes nothing else; 1 to 21 take the
  // name, size and margins of that paper size (in metres).
  void setStandardSheetSize(int index);
  UnitDefinition getSheetUnit() const;
  void setSheetUnit(const UnitDefinition& unit);

  // The model's box, with or without a view; eInvalidExtents when it is no
  // box (a sheet without content: its paper is no extents).
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  OdResult subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const override;
};
typedef OdSmartPtr<OdDgSheetModel> OdDgSheetModelPtr;

// The white material (element type 2, subtype 8): no fields of its own; as
// a drawable it sets a plain white material (DgWhiteMaterial.cpp).
class OdDgWhiteMaterial : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgWhiteMaterial);

public:
  OdDgWhiteMaterial() { initNewRecord(2, 8, false); }
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
};

// The reference order (element type 66, level 33): the order in which a
// model draws its reference attachments, as their 64-bit handles after a
// 32-bit word and a 32-bit count. A zero entry separates the attachments
// drawn below the model's own elements from those drawn above them.
//
// Each entry also carries the file number of the attachment it stands for,
// kept in memory only: an order converted from a file whose attachments
// are named by number gets its handles once the attachments exist, and the
// number is how they are matched. Entries read from a record have number 0.
class OdDgReferenceOrder : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgReferenceOrder);

public:
  OdDgReferenceOrder();
  // Write check, then appends the entry. eInvalidInput (nothing changed)
  // when the record would grow past what an element can hold.
  OdResult addEntry(OdUInt8 fileNumber, OdUInt64 value);
  // The entries the record holds (none when its fields are cut short or
  // its count promises more than it holds).
  OdUInt32 getCount() const;
  // OdError(eInvalidIndex) for an index at or past the count.
  OdUInt64 getAt(OdUInt32 index) const;
  OdUInt8 getFileNumberAt(OdUInt32 index) const;
  // Write check, then replaces the value of the entry; its file number
  // stays. OdError(eInvalidIndex) for an index at or past the count.
  void setAt(OdUInt32 index, OdUInt64 value);

  // The list by handle, out-of-range indexes ignored: the leading word;
  // the handle at an index (0 at or past the count); after the write check
  // a handle replaced, inserted before an index below the count (appended
  // at any other index) or removed. A list that would outgrow its record
  // is refused with eInvalidInput, nothing changed.
  OdUInt32 getOrderWord() const;
  void setOrderWord(OdUInt32 value);
  OdUInt64 getHandleAt(OdUInt32 index) const;
  void setHandleAt(OdUInt32 index, OdUInt64 handle);
  OdResult insertHandle(OdUInt64 handle, OdUInt32 index);
  void removeHandleAt(OdUInt32 index);
  // After a copy every handle names the clone of its attachment (unmapped
  // ones stay).
  void translateReferences(const OdDgIdMapping& mapping);

private:
  std::vector<OdUInt64> values() const;
  OdResult store(const std::vector<OdUInt64>& values);
  std::vector<OdUInt8> m_fileNumbers;
};
typedef OdSmartPtr<OdDgReferenceOrder> OdDgReferenceOrderPtr;

// The reference override (element type 108), a child of an attachment: it
// names a nested attachment seen through its owner by a path of handles,
// from the attachment right below the owner down to the overridden one, and
// keeps level masks per view as its own children. Its record holds a word,
// twenty handle slots (the path, then zeros), four words of display
// settings and forty words kept as they are.
class OdDgReferenceOverride : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgReferenceOverride);

public:
  static constexpr std::size_t kPathSlots = 20;

  OdDgReferenceOverride();
  // The slots up to the first 0 (a record cut short holds no path).
  void getPath(std::vector<OdUInt64>& path) const;
  // Write check; more than twenty handles (or a 0 among them, which would
  // end the path early) is refused with eInvalidInput, nothing changed.
  OdResult setPath(const std::vector<OdUInt64>& path);
  // Display word bit 0, and the display mask bit 0 that makes it count.
  bool getDisplay() const;
  void setDisplay(bool value, bool markOverridden);
  bool isDisplayOverridden() const;
  void setDisplayOverridden(bool value);
  // Bits 0 and 1 of the second pair of words: the value, and the mask bit
  // that makes it count (any other bit: OdError(eInvalidIndex)).
  bool getSecondValueBit(int bit) const;
  void setSecondValueBit(int bit, bool value, bool markOverridden);
  bool isSecondBitOverridden(int bit) const;
  void setSecondBitOverridden(int bit, bool value);
  // The level table the database keeps for this override, or null; none
  // is made here.
  OdDgElementPtr getLevelTable() const;
  // After a copy into another file the first path handle (the attachment
  // right below the owner, in the owner's file) names its clone; the
  // deeper handles belong to other files and stay.
  void translateReferences(const OdDgIdMapping& mapping);
  // Write check, then appends an element of this database (or of none,
  // which joins it) as a child. eNullObjectPointer for no element.
  void add(OdDgElement* element);
  OdSmartPtr<OdDgElementIterator> createIterator(bool atBeginning = true, bool skipErased = true) const;
  // A copy of the record with copies of its live children. The copy of an
  // override in a database joins it without an owner (an attachment's add
  // places it).
  OdDgElementPtr clone() const;

private:
  std::size_t fieldsAt() const;
  bool readWord(std::size_t index, OdUInt32& value) const;
  void writeWord(std::size_t index, OdUInt32 value);
};
typedef OdSmartPtr<OdDgReferenceOverride> OdDgReferenceOverridePtr;

// The reference layout (element type 66, level 235): an element that stands
// for another (the database keeps one per attachment, with the attachment
// as its referenced element); it has no fields in the file. It draws the
// element it stands for and passes erasing on to it.
class OdDgReferenceLayout : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgReferenceLayout);

public:
  double getLastModifiedTime() const override { return lastModifiedTimeNotKept(); }
  OdDgReferenceLayout() { initNewRecord(66, 235, false); }
  OdDgElementId getReferencedId() const { return m_referencedId; }
  // No write check: the layout is the database's, not the file's.
  void setReferencedId(const OdDgElementId& id) { m_referencedId = id; }
  // The referenced element's erased state; false without one.
  bool isErased() const;
  // Erases or restores the referenced element (opened for write, erased
  // or not); eOk, and nothing, without one.
  OdResult eraseReferenced(bool erasing);

  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  // The referenced element, unless it is erased; true.
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  // The referenced element, erased or not.
  void subViewportDraw(OdGiViewportDraw* vd) const override;
  OdResult subErase(bool erasing) override;

private:
  OdDgElementPtr referenced() const;
  OdDgElementId m_referencedId;
};
typedef OdSmartPtr<OdDgReferenceLayout> OdDgReferenceLayoutPtr;

// An auxiliary coordinate system (element type 5, subtype 3): origin,
// rotation, a 3-bit type code, and name and description as string linkages
// under keys 1 and 2. The record's own fields are 104 bytes: the rotation's
// upper-left 3 by 3 row by row, the origin, the type word and three reserved
// words kept as read. Nothing of it is drawn.
class OdDgACS : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgACS);

public:
  OdDgACS();

  // The stored fields; a record cut short reads as a new element's.
  struct Fields
  {
    double rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double origin[3] = {0, 0, 0};
    OdUInt16 typeWord = 0;
    OdUInt16 reserved[3] = {0, 0, 0};
  };
  static constexpr std::size_t kFieldsSize = 104;
  Fields fields() const;

  OdString getName() const;
  OdString getDescription() const;
  OdGePoint3d getOrigin() const;
  // The matrix as set, until the element is read again: the file keeps
  // only its upper-left 3 by 3, the rest comes back as the identity's.
  OdGeMatrix3d getRotation() const;
  // Bits 0-2 of the type word.
  OdUInt16 getType() const;
  // The setters check write access first.
  void setName(const OdString& name);
  void setDescription(const OdString& description);
  void setOrigin(const OdGePoint3d& origin);
  void setRotation(const OdGeMatrix3d& rotation);
  // Only the low three bits are taken; the other bits of the type word
  // stay as they were.
  void setType(OdUInt16 type);

  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void copyRecordFrom(const OdDgElement& other) override;
  // New units scale the origin; the rotation has no length.
  void scaleProperties(double factor) override;

protected:
  // A coordinate system is not moved with the geometry: transforming it
  // changes nothing of its own and succeeds.
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

private:
  void store(const Fields& f);
  OdGeMatrix3d m_rotation;
  bool m_rotationKept = false;
};
typedef OdSmartPtr<OdDgACS> OdDgACSPtr;
