// A reference attachment (element type 100): a complex control element
// that shows a model of another file, or of the host file, in the model
// that holds it. Its fields stay in its record (references/DgReferenceRecord.h
// reads them); this class offers the names, the placement, the two option
// flags, the clip boundary, the level masks kept as its children and the
// level table the host file keeps for it.
//
// An attachment made by its class holds no fixed part yet: every getter
// then answers the defaults of a new attachment (identity transformation,
// scale 0, no flags, no clip points), and the first setter that changes a
// field gives the record its fixed part and makes it complex, so that it
// can hold components. Every setter checks write access first.
#pragma once

#include <vector>

#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdString.h"
#include "elements/DgElement.h"

class OdDgDatabase;
class OdDgLevelMask;
class OdDgLevelTable;
class OdDgModel;
enum class OdDgReferenceResolution;
struct OdDgReferenceFields;

class OdDgReferenceAttachmentHeader : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgReferenceAttachmentHeader);

public:
  OdDgReferenceAttachmentHeader() { initNewRecord(100, 0, false); }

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
  void subHighlight(bool on, bool all) const override;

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
};
typedef OdSmartPtr<OdDgReferenceAttachmentHeader> OdDgReferenceAttachmentHeaderPtr;
