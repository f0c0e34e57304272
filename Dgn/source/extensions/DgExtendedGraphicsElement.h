// The extended graphics element (type 106, extended type 0x587E0000): an
// element without geometry of its own, drawn from the geometry cache that
// another application recorded in its X-attributes. It keeps
//   0x56EC0000 / 1  its extended type (written once, when missing)
//   0x587A0000 / 0  a description text (absent when empty)
//   0x57180000 / 0  the cache version and the actions (absent without any)
// The actions are the element's held geometry cache actions; list edits and
// version changes are written back when the element is saved or copied,
// and so are actions that were marked modified since they were read.
#pragma once

#include "elements/DgElement.h"
#include "database/DgRecordHooks.h"

class OdDgGeometryCacheAction;

class OdDgExtendedGraphicsElement : public OdDgGraphicsElement, public OdDgSavePreparation
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgExtendedGraphicsElement);

public:
  static constexpr OdUInt32 kExtendedTypeHandlerId = 0x56EC0000;
  static constexpr OdUInt32 kExtendedTypeId = 0x587E0000;
  static constexpr OdUInt32 kDescriptionHandlerId = 0x587A0000;
  static constexpr OdUInt16 kDefaultCacheVersion = 0x0100;

  OdDgExtendedGraphicsElement();

  // The description X-attribute's text until one is set; empty without.
  // OdError_NotThatKindOfClass when that X-attribute is of another class.
  OdString getDescription() const;
  void setDescription(const OdString& text);
  // The header word of the cache X-attribute (0x100 on a new element).
  // Setting it rewrites the cache at the next save; the elements drawn
  // stay as they are.
  OdUInt16 getCacheVersion() const;
  void setCacheVersion(OdUInt16 version);

  // The actions in drawing order, shared with the element. An index at or
  // past the end: null from getAction, nothing from setAction and
  // removeAction, an append from insertAction. Each edit makes the drawn
  // elements stale, and an action that joins gets the element as owner
  // (one that leaves, none). A null action is refused with
  // OdError(eNullObjectPointer).
  OdUInt32 getActionCount() const;
  OdSmartPtr<OdDgGeometryCacheAction> getAction(OdUInt32 index) const;
  void setAction(OdUInt32 index, const OdSmartPtr<OdDgGeometryCacheAction>& action);
  void addAction(const OdSmartPtr<OdDgGeometryCacheAction>& action);
  void insertAction(OdUInt32 index, const OdSmartPtr<OdDgGeometryCacheAction>& action);
  void removeAction(OdUInt32 index);

  // Whether the last save left the stored cache X-attribute as it was.
  bool isStoredCacheUntouched() const { return m_storedCacheUntouched; }

  // Rescales the element for new units: every action by `factor`, then
  // what the element measures in those units (thickness, line-style
  // scale). A factor beyond 1e-10 of 1 rewrites the cache at the next
  // save; one closer still scales the actions. The elements drawn are made
  // again from the scaled actions, without the units factor a second time.
  // eInvalidInput for 0 or a factor that is not finite; nothing changed.
  OdResult applyUnitScale(double factor);
  // The product of every unit scale applied since the element was made or
  // read (copies carry it over).
  double getAccumulatedScale() const { return m_accumulatedScale; }

  // Writes what changed back into the X-attributes: the extended type when
  // missing, the description when set, the cache when the list or version
  // changed or an action is marked modified (the actions are unmarked).
  // OdError(eNotInitializedYet) while a class it writes is not registered;
  // nothing has changed then.
  void prepareForSave() override;

  void copyRecordFrom(const OdDgElement& other) override;
  // A new element of this class holding a copy of this one's record; when
  // this one holds the cell its cache converted to, the copy holds its own
  // copy of that cell and does not convert again until its actions change.
  // OdError_NotThatKindOfClass when the copy of the cell is no 3D cell.
  OdDgElementPtr clone() const;
  // In a model the actions are owned by the element's id.
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;

  // The element has no geometry of its own: it draws as the cell its
  // cache converts to (nothing without one), and measures and explodes as
  // that cell, falling back to the generic answers when the cell has none.
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  OdResult subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const override;

protected:
  void subExplodeGeometry(OdDgObjectArray& pieces) const override;
  // Every action moves and so does the stored range; the cache is written
  // again at the next save and the elements drawn are made anew.
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

private:
  void cacheEdited();
  void ownActions();
  // The converted cell, brought up to date first; null without one.
  OdDgElementPtr convertedCell() const;

  OdString m_description;
  bool m_descriptionHeld = false;
  bool m_descriptionChanged = false;
  bool m_cacheChanged = false;
  bool m_storedCacheUntouched = false;
  double m_accumulatedScale = 1.0;
};
typedef OdSmartPtr<OdDgExtendedGraphicsElement> OdDgExtendedGraphicsElementPtr;

class OdDgElementTypeTable;
// Registers the refinement of graphic extended elements (type 106): section
// clips, extended graphics elements, terrain models and tables are told
// apart by their X-attribute handlers and extended type.
void odDgRegisterExtendedGraphicsRefinement(OdDgElementTypeTable& table);
