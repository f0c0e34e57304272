// A reference attachment (element type 100): a complex control element
// that shows a model of another file, or of the host file, in the model
// that holds it. Its fields stay in its record (references/DgReferenceRecord.h
// reads them); this class offers the names, the placement, the two option
// flags, the clip boundary, the level masks kept as its children and the
// level table the host file keeps for it.
//
// An attachment made by its class holds the fixed part of a new
// attachment (identity transformation, scale 0, no flags, no clip points)
// and is complex, so that it can hold components and is saved whole even
// when nothing is set. A record read without its fixed part answers those
// defaults too, and its first setter gives it one. Every setter checks
// write access first.
#pragma once

#include <memory>
#include <vector>

#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdString.h"
#include <functional>

#include "elements/DgElement.h"
#include "references/DgReferenceRecord.h"
#include "references/DgReferenceViewFlags.h"

class OdDgDatabase;
class OdDgLevelMask;
class OdDgLevelTable;
class OdDgModel;
enum class OdDgReferenceResolution;
class OdDgIdMapping;
class OdGeExtents3d;
class OdGiContextForDgDatabase;
class OdGiDrawable;
struct OdDgReferenceFields;
struct OdDgReferenceDrawValues;

// The value type of a flag of the given width: one bit reads as a bool.
template <int Width> struct OdDgReferenceFlagValue
{
  typedef OdUInt32 type;
};
template <> struct OdDgReferenceFlagValue<1>
{
  typedef bool type;
};

class OdDgReferenceAttachmentHeader : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgReferenceAttachmentHeader);

public:
  OdDgReferenceAttachmentHeader();

  // The stored file name; a change withdraws the attachment from the file
  // it was resolved to, so that it is searched again.
  OdString getFileName() const;
  void setFileName(const OdString& name);
  // The whole file name with its folders, tried when the stored name is not
  // found.
  OdString getFullFileName() const;
  void setFullFileName(const OdString& name);
  // The model of the referenced file; empty for its default model.
  OdString getModelName() const;
  OdString getLogicalName() const;
  void setLogicalName(const OdString& name);
  OdString getDescription() const;
  void setDescription(const OdString& text);

  // Where the reference origin (a point of the referenced model) lands in
  // the host model.
  OdGePoint3d getMasterOrigin() const;
  void setMasterOrigin(const OdGePoint3d& origin);
  OdGePoint3d getReferenceOrigin() const;
  void setReferenceOrigin(const OdGePoint3d& origin);
  // Only the upper-left 3x3 block is stored; the rest reads as identity.
  OdGeMatrix3d getTransformation() const;
  void setTransformation(const OdGeMatrix3d& matrix);
  double getScale() const;
  // eInvalidInput, nothing changed, for 0 or less (or not finite).
  OdResult setScale(double scale);

  // Flag A: bit 0 of the first flag word, the mark of an attachment
  // converted from a V7 file. Flag B: bit 1 of the second flag word, the
  // attachment is displayed.
  bool getAttachmentFlagA() const;
  void setAttachmentFlagA(bool on);
  bool getAttachmentFlagB() const;
  void setAttachmentFlagB(bool on);

  // The clip boundary in the host model's plane; a vertex whose x exceeds
  // 1e200 separates one loop from the next.
  OdUInt32 getClipPointsCount() const;
  // More than 65535 is refused with eInvalidInput; new vertices are (0, 0).
  OdResult setClipPointsCount(OdUInt32 count);
  // OdError(eInvalidIndex) at or past the count.
  OdGePoint2d getClipPoint(OdUInt32 index) const;
  void setClipPoint(OdUInt32 index, const OdGePoint2d& point);

  // Appends a level mask as a component: the attachment's own masks say
  // which levels of the referenced file each view shows.
  // OdError(eNullObjectPointer) for no mask; eNoDatabase while the
  // attachment is outside a database.
  void addLevelMask(OdDgLevelMask* mask);
  // Appends any element as a component (level masks, reference
  // overrides), with the same errors.
  void add(OdDgElement* element);

  // The level table the host file keeps for this attachment: the one made
  // for it before (kept by the database, or found in the file by its
  // owner handle), else a table the file holds under the attachment's file
  // and model names, else a copy of the referenced file's level table made
  // for it. kDgForRead answers it open for read, kDgForWrite open for
  // write, and only then is an empty table made for it when none can be
  // found or built; kDgForNotify the kept table as it is. Null outside a
  // database.
  OdSmartPtr<OdDgLevelTable> getLevelTable(OdDgOpenMode mode) const;
  // The mask that decides this attachment's levels in a view: the view's
  // own mask for the attachment, else the attachment's mask for the view's
  // index (16-bit compare); null for a null id, an element that is no view,
  // or a named view (models/DgReferenceMerge.cpp).
  OdDgElementId findLevelMaskForView(const OdDgElementId& viewId) const;

  // The database and model of the file this attachment shows, found and
  // read once per host database (references/DgReferencedFiles.h); null when
  // there is none.
  OdSmartPtr<OdDgDatabase> getReferencedDatabase() const;
  OdSmartPtr<OdDgModel> getReferencedModel() const;
  // The same for any type-100 element.
  static OdSmartPtr<OdDgDatabase> findReferencedDatabase(const OdDgElement& attachment);
  static OdSmartPtr<OdDgModel> findReferencedModel(const OdDgElement& attachment);
  // Reads the DGN file at `path` for the attachment's host; a DWG or DXF
  // file (by its extension) is recorded as unloadable under `key` in the
  // host's registry. Null when nothing could be read.
  static OdSmartPtr<OdDgDatabase> loadReferencedDatabase(const OdDgElement& attachment, const OdString& path,
                                                         const OdString& key, OdDgReferenceResolution* why = nullptr);
  // Withdraws the attachment from the file it uses (and from a failure it
  // met), so that its next request searches again.
  static void releaseReferencedDatabase(const OdDgElement& attachment);
  // Names the element `elementId` of the attached file, with the
  // attachment's own handle, in a far-element dependency linkage (0x56D0,
  // application id 10000, value 16) that replaces the first such linkage;
  // 0 only removes it. Write access is checked.
  void setFarElementDependency(OdUInt64 elementId);

  // Erasing takes along what exists only for the attachment (its level
  // table, the views' masks, mask groups and proxy paths for it);
  // unerasing brings back the level table and what that erase took
  // (references/DgReferenceErase.h).
  OdResult subErase(bool erasing) override;
  void subHighlight(bool on, const OdDbBaseFullSubentPath* subentPath, bool all) const override;
  // The units of the referenced drawing, 0 to 14 (references/DgReferenceDraw.h
  // decodes the stored code); the setter stores the code of the value, -1
  // for any value outside 1 to 14. Write check first.
  int getReferenceUnits() const;
  void setReferenceUnits(int units);
  // Bits 30 and 31 of the second flag word, 0 to 3; the setter keeps the
  // low two bits of the value and the other 30 bits.
  int getLineStyleScaleMode() const;
  void setLineStyleScaleMode(int mode);

  // The level the attachment is on: the header's level word, which an
  // element without a display block keeps as well. Setting an entry id
  // always tells the element's reactors; setting a level record tells them
  // when `notify` is set. Both move the levels' element usage counts. A
  // non-zero entry id that no level of the database has changes nothing;
  // a null id puts the attachment on no level (entry id 0);
  // OdError(eNotThatKindOfClass) for an id that is no level.
  OdUInt32 getLevelEntryId() const { return m_disp.levelEntryId; }
  void setLevelEntryId(OdUInt32 entryId);
  OdDgElementId getLevelId() const;
  void setLevelId(const OdDgElementId& id, bool notify = true);

  // The attachment draws the model it shows (references/DgReferenceDraw.cpp).
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  void subViewportDraw(OdGiViewportDraw* vd) const override;
  // What it covers (references/DgReferenceExtents.cpp).
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  OdResult subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const override;

private:
  // The fixed part as stored, or the defaults of a new attachment.
  OdDgReferenceFields fields() const;
  // Write check, then the fixed part stored: in place when the record
  // holds one with as many clip points, else the record is rebuilt around
  // it (and made complex) with its linkages.
  void storeFields(const OdDgReferenceFields& fields);
  void setFlagBit(bool second, int bit, bool on);
  // The dependants the last erase took, for the unerase to bring back.
  std::vector<OdDgElementId> m_erasedDependants;

public:
  // The other names of the record (string linkage keys 21, 36, 46, 2, 48).
  // The model names decide whether the attachment shows a model of its own
  // file, so their setters take it out of the database's index of such
  // attachments first and put it back under its new names.
  void setModelName(const OdString& name);
  OdString getHostModelName() const;
  void setHostModelName(const OdString& name);
  OdString getNamedGroupName() const;
  void setNamedGroupName(const OdString& name);
  OdString getAuxText2() const { return getDescription(); }
  void setAuxText2(const OdString& text) { setDescription(text); }
  OdString getAuxText48() const;
  void setAuxText48(const OdString& text);

  // The colour adjustment and transparency of the referenced graphics, as
  // the double-array linkages hold them. A setter that changes nothing
  // leaves the linkages as they are (true when it changed them); a change
  // rewrites the three arrays it owns and keeps every other double array
  // in its order. The transparency is the 32-bit value, method in the top
  // byte (2 by alpha), alpha in the low byte.
  OdUInt32 getTransparency() const;
  bool setTransparency(OdUInt32 transparency);
  bool getAbsoluteColorAdjustment() const;
  bool setAbsoluteColorAdjustment(OdUInt32 on);
  double getValueAdjustment() const;
  bool setValueAdjustment(double percent);
  double getSaturationAdjustment() const;
  bool setSaturationAdjustment(double percent);
  double getHue() const;
  // Also switches the hue replacement on.
  bool setHue(double degrees);
  bool getHueReplacement() const;
  bool setHueReplacement(bool on);
  // The third adjustment switch is written (bit 2 of the flags value) but
  // no reading sets it: it lives with this object.
  bool getColorAdjustmentFlag3() const { return m_colorAdjustmentFlag3; }
  bool setColorAdjustmentFlag3(bool on);

  // The view entry of a host view: its two display flag words and its
  // value. An index above 7 reads entry 0 and sets nothing.
  void getViewEntry(OdUInt32 index, OdUInt32& flags1, OdUInt32& flags2, OdInt32& value) const;
  void setViewEntry(OdUInt32 index, OdUInt32 flags1, OdUInt32 flags2, OdInt32 value);

  // The clip element: the first handle of the first dependency linkage
  // when that is an element-id dependency with an entry; else 0.
  OdUInt64 getClipElementHandle() const;
  bool hasClipElement() const { return getClipElementHandle() != 0; }
  // After loading, only an attachment clipped by an element has another
  // element to settle.
  bool isIndependentAfterLoad() const override { return !hasClipElement(); }

  // The element this attachment was copied from (memory only).
  OdUInt64 getCloneSourceHandle() const { return m_cloneSourceHandle; }
  void setCloneSourceHandle(OdUInt64 handle) { m_cloneSourceHandle = handle; }

  // Whether the attachment shows the very model that holds it.
  bool isSelfReference() const;
  // The model of its own file the attachment shows; null when it shows
  // another file's.
  OdDgElementId getSelfReferencedModel() const;
  // Withdraws the attachment from, or enters it into, the database's index
  // of attachments that show a model of their own file; nothing outside a
  // database or for one that shows another file.
  void unregisterSelfReference();
  void registerSelfReference();

  // The factor line styles of the referenced graphics are scaled by, for
  // the drawing `context` (1 without one); `contextScaleApplied` tells
  // whether the context's own line-style scale went into it. A scale of 0
  // (or one that is no number) counts as 1 wherever the factor is divided
  // by it, so that the factor stays finite.
  double getLineStyleScale(const OdGiContextForDgDatabase* context, bool& contextScaleApplied) const;

  // The referenced model, when the attachment is displayed, is no circular
  // attachment and its nested attachments can be walked to its nest depth
  // (switched-off override paths left out); else null.
  OdDgElementId findNestedReferencedModel() const;

  // The extents of `drawable` drawn in the attachment's database, through
  // the view `viewId` when that is not null (eNotThatKindOfClass when it
  // is no view). eInvalidExtents when nothing was drawn; eNoDatabase
  // outside a database.
  OdResult computeExtents(const OdGiDrawable* drawable, const OdDgElementId& viewId, OdGeExtents3d& extents) const;

  // Copies of element ids that the record keeps: the linked element's
  // handle follows the copy's id map (a handle without a mapping stays).
  void translateReferences(const OdDgIdMapping& mapping);

  // Moves into a model (the units of the new model scale the record's
  // lengths) and joins the index of self-references when it shows a model
  // of its own file.
  void moveToModel(const OdDgElementId& modelId) override;

protected:
  // The master origin and the transformation follow the transform; the
  // clip points and the clip depths move with the attachment, so that the
  // clip keeps covering what it covered.
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

private:
  // The record's lengths in new units: the master origin, the clip depths
  // and every clip point but the separators; then what the element keeps
  // beside them.
  OdResult scaleRecord(double factor);
  bool m_colorAdjustmentFlag3 = false;
  OdUInt64 m_cloneSourceHandle = 0;
  // Write check (telling the reactors when `notify`), usage counts, then
  // the level word and the cached level.
  void storeLevel(OdUInt32 entryId, const OdDgElementId& level, bool notify);

  // The colour settings as last set, answered while the linkages still
  // read as that setting wrote them: the linkages keep the transparency as
  // a fraction (some alpha values read back one lower) and clamp the
  // percentages and the hue, so a value set is to read back as set until
  // the record is read again or its linkages are written otherwise.
  OdDgReferenceAttachment::ColorAdjustment colorAdjustment() const;
  void rememberColorAdjustment(const OdDgReferenceAttachment::ColorAdjustment& set);
  OdDgReferenceAttachment::ColorAdjustment m_setColorAdjustment;
  OdDgReferenceAttachment::ColorAdjustment m_writtenColorAdjustment;
  bool m_colorAdjustmentSet = false;
  // Copies of components a clone was given outside any database: held as
  // its pending members, over stubs it owns, until it is in a database;
  // then they join it and take its model.
  void adoptPendingComponents() const;
  void adoptPendingChildren() const override
  {
    adoptPendingComponents();
    OdDgElement::adoptPendingChildren();
  }

public:
  // The flags and fields of the two flag words by name
  // (references/DgReferenceAttachFlags.def): a one-bit flag as a bool, a
  // field as its value; a setter keeps the field's low bits and changes
  // nothing else of its word.
#define DG_REF_ATTACH_FLAG(name, word, bit, width)                                                   \
  OdDgReferenceFlagValue<width>::type get##name() const                                              \
  {                                                                                                  \
    return static_cast<OdDgReferenceFlagValue<width>::type>(getFlagField(word, bit, width));         \
  }                                                                                                  \
  void set##name(OdDgReferenceFlagValue<width>::type value)                                          \
  {                                                                                                  \
    setFlagField(word, bit, width, static_cast<OdUInt32>(value));                                    \
  }
#include "references/DgReferenceAttachFlags.def"
#undef DG_REF_ATTACH_FLAG
  // Bits 25-26 of the second word: the new-level setting of the reference
  // level tables (2 off, 1 on, 0 the host's default).
  OdUInt32 getNewLevelMode() const { return getFlagField(2, 25, 2); }
  void setNewLevelMode(const OdUInt32& mode) { setFlagField(2, 25, 2, mode); }

  // How many host working units one working unit of the referenced model
  // becomes (the attachment's scale included when it is not 0).
  // OdError(eNotApplicable) without a host model or a referenced model,
  // OdError(eNotThatKindOfClass) when the host is no model.
  double getEffectiveScale() const;
  // Both withdraw the attachment from the file it was resolved to, so that
  // its next request searches again; no write access needed.
  void releaseReferencedFile() const;
  void resetReferencedFile() const;

  OdUInt32 getClipPointCount() const { return getClipPointsCount(); }
  OdResult setClipPointCount(OdUInt32 count) { return setClipPointsCount(count); }

  // Appends a component (as add) and walks the components.
  void appendChild(OdDgElement* element) { add(element); }
  OdSmartPtr<OdDgElementIterator> createIterator(bool atBeginning = true, bool skipErased = true) const;

  // The display flags of the entry of host view `index`; above 7 the flags
  // of a new view, and setting does nothing.
  OdDgReferenceViewFlags getViewFlags(OdUInt32 index) const;
  void setViewFlags(OdUInt32 index, const OdDgReferenceViewFlags& flags);

  OdInt32 getAttachmentNumber() const;
  void setAttachmentNumber(OdInt32 number);
  OdInt32 getDisplayPriority() const;
  void setDisplayPriority(OdInt32 priority);
  // The counter of nested copies, and how many levels of nested
  // attachments are followed.
  OdUInt16 getNestLevel() const;
  void setNestLevel(OdUInt16 level);
  OdUInt16 getNestDepth() const;
  void setNestDepth(OdUInt16 depth);
  double getFrontClipDepth() const;
  void setFrontClipDepth(double depth);
  double getBackClipDepth() const;
  void setBackClipDepth(double depth);
  // Kept, written back and offered; nothing else reads them.
  OdGePoint3d getAuxPoint() const;
  void setAuxPoint(const OdGePoint3d& point);
  double getAuxValue() const;
  void setAuxValue(double value);

  // A copy of the record with copies of its live components, which
  // remembers this attachment's handle as the one it was copied from. The
  // copy stays outside any database, so that a copy let go leaves nothing
  // behind; its components wait beside it and become its children once it
  // is in a database and adds, walks or stores its components.
  OdDgElementPtr clone() const;
  // The copy is stored with the components it waits for.
  void writeRecord(OdDgByteArray& record) const override;
  // Copies take along the element the record links to and the level table
  // the host keeps for the attachment.
  void collectReferences(const std::function<void(const OdDgElementId&)>& report) const;

private:
  OdUInt32 getFlagField(int word, int bit, int width) const;
  void setFlagField(int word, int bit, int width, OdUInt32 value);

public:
  // The drawable last made for an attachment that names an image or PDF
  // file (its image frame, references/DgReferenceImages.h), kept with the
  // attachment; setting the one held changes nothing.
  OdRxObjectPtr getCachedDrawable() const { return m_cachedDrawable; }
  void setCachedDrawable(const OdRxObjectPtr& drawable) const
  {
    if (drawable.get() != m_cachedDrawable.get())
      m_cachedDrawable = drawable;
  }

  // The attachment gives up its place among the users of its file, so that
  // the file goes when no other attachment uses it.
  ~OdDgReferenceAttachmentHeader() override;
  // Puts the clipping reactor on the clip element the attachment names,
  // when its database has that element; a loaded, attached or copied
  // attachment does so, so that changes of the clip element reach it.
  void attachClipElementReactor() const;
  void afterLoad() override;
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;
  // An attachment clipped by an element puts its reactor on that element
  // after the read, on the reading thread.
  bool canInitInThread() const override;
  void dependencyReferencesTranslated() override;

  // What drawings of the attachment derive from its models
  // (references/DgReferenceDraw.h): held for the next drawing, replaced
  // whole (atomically) when it no longer holds.
  std::shared_ptr<const OdDgReferenceDrawValues> keptDrawValues() const { return std::atomic_load(&m_drawValues); }
  void keepDrawValues(const std::shared_ptr<const OdDgReferenceDrawValues>& values) const
  {
    std::atomic_store(&m_drawValues, values);
  }

private:
  mutable OdRxObjectPtr m_cachedDrawable;
  mutable std::shared_ptr<const OdDgReferenceDrawValues> m_drawValues;
};
typedef OdSmartPtr<OdDgReferenceAttachmentHeader> OdDgReferenceAttachmentHeaderPtr;
