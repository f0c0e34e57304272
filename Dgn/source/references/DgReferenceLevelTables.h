// The level tables through which attachments show the levels of their
// files: copies made for reading an attachment's levels (kept outside the
// host file, so that looking never changes what is saved), and for one
// nesting path in one view the decision whether the innermost attachment
// shows at all, the reference override and level mask that govern it, and
// a level table for exactly that path with the mask applied.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "OdString.h"
#include "elements/DgElement.h"

class OdDgDatabase;
class OdDgLevelTable;
class OdDgReferenceAttachmentHeader;
class OdDgView;
class OdGiAuxDataForDgDatabase;

// A copy of `source`'s levels in table order, in a level table of `db`
// that the file never holds: registered by `name` in the database's store
// of named objects when a name is given, else detached under `owner`. Its
// levels are detached elements of it as well.
OdDgElementPtr odDgDetachedLevelTableCopy(OdDgDatabase& db, const OdDgElement& source, const OdString& name,
                                          const OdDgElementId& owner);

// The level table an attachment reads its file's levels through when the
// host file keeps none for it: a detached copy of `source`, made once and
// kept by the host's registry of referenced files until the attachment is
// released from its file.
OdDgElementPtr odDgReferenceReadingLevelTable(const OdDgReferenceAttachmentHeader& attachment,
                                              const OdDgElement& source);

// The key of a nesting path in a view: the view index, then "_" and the
// low 32 bits of each handle in lower-case hexadecimal, outermost first.
OdString odDgNestedReferencePathKey(OdUInt32 viewIndex, const std::vector<OdUInt64>& handles);

// The reference override among the attachment's children whose path holds
// exactly `path`, in order; null for an empty path or for an element that
// is no attachment. Throws OdError(eNotThatKindOfClass) for a child that
// says it is an override and is none.
OdDgElementId odDgFindReferenceOverride(const std::vector<OdUInt64>& path, const OdDgElement& element);

// Appends `id` and its owners, innermost first, to `chain`: false when
// `stop` is met (it is not appended), true at an element without an owner
// or at an owner already in the chain.
bool odDgCollectOwnerChain(const OdDgElementId& id, const OdDgElementId& stop, std::vector<OdDgElementId>& chain);

// What one drawing of one attachment at the end of a nesting path needs to
// know about its levels. The aux data's stack of attachments is the path;
// the context borrows the aux data and the view (the caller keeps them
// alive) and computes once, when it is made.
//
// What it computes depends only on elements of the files on the path, on
// which files the attachments resolve to and on the host services' new
// level setting: a path of resident attachments in a resident view keeps
// it in its store database's registry of referenced files, and the next
// context of the same path and view takes it from there while no resident
// element changed (elements/DgResidentChanges.h), no resolution moved and
// nobody else wrote the path's table. Contexts on several threads share
// what was kept; one of them builds at a time.
class OdGiCommonDraw;
struct OdDgNestedReferenceLevels;

class OdDgNestedReferenceContext
{
public:
  // `viewIndex` gives way to the view's own index when a view is given
  // that is not a named view. A stack of attachments from which no handle
  // path can be formed has no governing element and no table of its own
  // (the display stays on). Throws OdError(eNotThatKindOfClass) for
  // elements of the wrong kind met on the way.
  OdDgNestedReferenceContext(OdGiAuxDataForDgDatabase* auxData, OdUInt32 viewIndex, const OdDgView* view);
  virtual ~OdDgNestedReferenceContext() = default;
  OdDgNestedReferenceContext(const OdDgNestedReferenceContext&) = delete;
  OdDgNestedReferenceContext& operator=(const OdDgNestedReferenceContext&) = delete;

  // Whether the innermost attachment is shown; false leaves everything
  // else unset.
  bool isDisplayed() const { return m_displayed; }

  const OdDgView* view() const { return m_view; }
  OdUInt32 viewIndex() const { return m_viewIndex; }
  OdGiAuxDataForDgDatabase* auxData() const { return m_auxData; }
  // The level mask that applies (of the view, else of the governing
  // element); null when none.
  OdDgElementId levelMaskId() const { return m_levelMaskId; }
  // The level table of the innermost attachment's referenced file.
  OdDgElementId referencedLevelTableId() const { return m_referencedLevelTableId; }
  // The table made for this path, stored in the aux data's database under
  // the path's key.
  OdDgElementId pathLevelTableId() const { return m_pathLevelTableId; }
  // The reference override or attachment that governs the innermost
  // attachment; null when none.
  OdDgElementId overrideId() const { return m_overrideId; }
  const std::vector<OdUInt64>& handlePath() const { return m_path; }
  OdString pathKey() const { return odDgNestedReferencePathKey(m_viewIndex, m_path); }
  // Filled and read by the drawing of the attachment.
  OdDgElementIdMap<OdDgElementId>& elementMap() { return m_elements; }

  // The levels of the referenced file take the settings of their
  // same-named levels in the table made for the path: an override map on
  // the drawing data (with or without a drawing; the referenced file's own
  // levels are never touched). references/DgReferenceDraw.cpp.
  void applyLevelOverrides(const OdGiCommonDraw* draw);
  // Nothing stays to undo: the map lives on the private copy of the data.
  void restoreLevelOverrides(const OdGiCommonDraw* draw);

  // Whether the context took what an earlier one of its path kept.
  bool isFromCache() const { return m_fromCache; }

private:
  void compute();
  void computeAfresh();
  // The drawing's overrides from the referenced file's levels to the path
  // table's same-named ones: what the path kept, made once.
  OdRxObjectPtr drawingLevelOverrides(const OdDgElement& referenced, const OdDgElement& path) const;
  void buildPath();
  OdDgElementPtr attachmentAt(std::size_t position) const;
  OdDgElementId viewLevelMask() const;
  void resolveGoverningElement();
  bool newLevelSetting(const OdDgElement& innermost) const;
  void buildPathLevelTable(const OdDgElementPtr& innermost);

  const OdDgView* m_view = nullptr;
  OdUInt32 m_viewIndex = 0;
  OdGiAuxDataForDgDatabase* m_auxData = nullptr;
  bool m_displayed = true;
  OdDgElementId m_levelMaskId;
  OdDgElementId m_referencedLevelTableId;
  OdDgElementId m_pathLevelTableId;
  OdDgElementId m_overrideId;
  OdDgElementIdMap<OdDgElementId> m_elements;
  std::vector<OdUInt64> m_path;
  // What this path keeps between drawings; null when it keeps nothing.
  std::shared_ptr<OdDgNestedReferenceLevels> m_kept;
  // The mark this computation leaves on the path table it writes (0: a
  // computation kept by nobody).
  OdUInt64 m_buildMark = 0;
  bool m_fromCache = false;
};

