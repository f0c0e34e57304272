// The reference attachment level-mask group (element type 107): the level
// masks of one reference attachment as its children, and that attachment's
// handle as the last handle of a reference attach path linkage (0x56F1).
#pragma once

#include "elements/DgElement.h"
#include "database/DgRecordHooks.h"

class OdDgLevelMask;

class OdDgReferenceAttachmentLevelMaskGroup : public OdDgElement, public OdDgSavePreparation
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgReferenceAttachmentLevelMaskGroup);

public:
  static constexpr OdUInt16 kAttachPathLinkageId = 0x56F1;
  static constexpr OdUInt32 kExtendedTypeHandlerId = 0x56EC0000;
  static constexpr OdUInt32 kExtendedTypeId = 0x006B0002;

  OdDgReferenceAttachmentLevelMaskGroup();

  // The stored group value (1 on a new group); nothing interprets it.
  OdUInt32 getGroupValue() const;
  // The attachment's handle: the last handle of the group's first attach
  // path as read (0 for an empty path), or the handle set since.
  OdUInt64 getReferenceAttachHandle() const;
  // Checks write access. The attach path follows when the group is saved;
  // handle 0 never removes a stored path.
  void setReferenceAttachHandle(OdUInt64 handle);
  // Checks write access, then appends a mask of this database (or of none,
  // which joins it) as a child. eNullObjectPointer for no mask.
  void add(OdDgLevelMask* mask);
  // The group's masks (its children), from the first or from the last.
  OdSmartPtr<OdDgElementIterator> createIterator(bool atBeginning = true, bool skipErased = true) const;
  // A copy of the group with copies of its live masks. Masks live only in
  // a database, so the copy of a group in one joins that database without
  // an owner (a view's add places it); the copy of a group outside any
  // database, which holds no masks, stays outside too.
  OdDgElementPtr clone() const;

  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  // Writes the attach path when the handle no longer matches it, and gives
  // the group the extended type X-attribute that marks it when it has none.
  // OdError(eNotInitializedYet) while that X-attribute class is not
  // registered.
  void prepareForSave() override;

private:
  OdUInt64 m_handle = 0;
  bool m_handleSet = false;
};
typedef OdSmartPtr<OdDgReferenceAttachmentLevelMaskGroup> OdDgReferenceAttachmentLevelMaskGroupPtr;
