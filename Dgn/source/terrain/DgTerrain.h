// The terrain element (type 106, subtype 2): it places the triangulated
// surface of a terrain control element by a transformation and says through
// fourteen display options what of it is drawn and how. Its record body
// holds only a time stamp; the transformation, the control element's handle
// and the option values live in X-attributes, turned into the terrain's
// values on first use and written back when the record is written.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "elements/DgElement.h"
#include "OdGeMatrix3d.h"
#include "terrain/DgTerrainOptions.h"

// The values of a terrain element beside its record: the placement, the
// control element's handle and the fourteen options, one per code, each
// the terrain's own object for the element's whole life.
class OdDgTerrainImpl
{
public:
  OdDgTerrainImpl();
  // The terrain's own option of `code` (changes through it change the
  // element); empty for a code outside 1 to 14.
  OdDgTerrainOptionsPtr getOptions(OdUInt32 code) const;
  // Copies the values of `option` into the terrain's option of its code;
  // an empty pointer or an option of another code changes nothing.
  void setOptions(const OdDgTerrainOptionsPtr& option);
  OdUInt64 getControlElementHandle() const { return m_controlElementHandle; }
  void setControlElementHandle(OdUInt64 handle) { m_controlElementHandle = handle; }
  OdGeMatrix3d getTransformation() const { return m_transformation; }
  void setTransformation(const OdGeMatrix3d& m) { m_transformation = m; }
  // Both contour options' intervals and text intervals times `factor`.
  void scaleContourIntervals(double factor);
  // Takes the values of the X-attributes `element` has (those absent keep
  // theirs); stored sizes outside what a drawing can use are not taken
  // (see the definition).
  void loadFromXAttributes(const OdDgElement& element);
  // The X-attributes that hold these values, as `element` is to carry them
  // (the text style copies only with a database); `hasTypeMark` says
  // whether the element has its extended type mark already.
  std::vector<OdDgXAttributeEntry> buildXAttributes(const OdDgElement& element, bool hasTypeMark) const;
  // A copy with options of its own.
  std::unique_ptr<OdDgTerrainImpl> clone() const;

private:
  OdGeMatrix3d m_transformation;
  OdUInt64 m_controlElementHandle = 0;
  OdDgTerrainOptionsPtr m_options[kOdDgTerrainOptionCount];
};

class OdDgTerrain : public OdDgGraphicsElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgTerrain);

public:
  OdDgTerrain();
  ~OdDgTerrain() override;

  // The options: see OdDgTerrainImpl. setOptions checks write access.
  OdDgTerrainOptionsPtr getOptions(OdUInt32 code) const;
  void setOptions(const OdDgTerrainOptionsPtr& option);
  // The control element in the terrain's database; null without a
  // database, without a handle or for a handle that names no element.
  OdDgElementId getTerrainControlElementId() const;
  OdUInt64 getTerrainControlElementHandle() const;
  // Stores the control element's handle first, then links the control
  // element to this terrain. OdError(eNotThatKindOfClass) for an element
  // of another class (the handle stays stored).
  void setTerrainControlElementId(const OdDgElementId& id);
  OdGeMatrix3d getTransformation() const;
  // The terrain's own placement only; checks write access.
  void setTransformation(const OdGeMatrix3d& transformation);
  // Milliseconds since 1970-01-01 00:00 UTC: the time the terrain was made,
  // or the one its record holds (0 for one that is not a finite normal
  // number or a record too short to hold it).
  double getTimeStamp() const;

  // What a clone must take along: the control element, the triangles'
  // material (only when it has one), the text styles of the labels and
  // characters and the shared cells the point options draw.
  void collectReferences(const std::function<void(const OdDgElementId&)>& follow) const;
  // After a clone: handles, levels, line styles, colours and text styles
  // of the options become those of the destination. A material the
  // mapping does not hold is dropped; a control element it does not hold
  // stays.
  void translateReferences(OdDgIdMapping& mapping);

  // Rebuilds the terrain's X-attributes from its values in one step.
  void writeXAttributes();

  // A terrain made here writes its whole X-attribute set, defaults
  // included; one read from a file rebuilds it only once its values were
  // asked for, and otherwise keeps the X-attributes as read.
  void writeRecord(OdDgByteArray& record) const override;
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void copyRecordFrom(const OdDgElement& other) override;
  // An undo image takes the values as they stand, written into the
  // X-attributes; what undo puts back is read anew.
  void storeModelForUndo() const override;
  void forgetModelAfterUndo() override;
  // Joining a model prepares the derived data of the control element that
  // the options which are on will draw.
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;
  // A change of units scales the contour intervals and the placement, not
  // the line-style scale.
  void scaleProperties(double factor) override;

  // Drawing (DgTerrainDraw.cpp): the control element's surface placed by
  // the transformation, option by option; the extents are those of its
  // vertices so placed; explosion goes through the drawing.
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  // The vertices of the control element moved by the terrain's
  // transformation, widened into `extents` (set to the first point while
  // they are invalid). Without a control element the extents stay. eOk.
  OdResult getTerrainExtents(OdGeExtents3d& extents) const;
  void subExplodeGeometry(OdDgObjectArray& out) const override;

protected:
  // The placement of the terrain and of its control element follows the
  // transform, and the contour intervals its scale.
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

private:
  // The values, read from the X-attributes on first use under the lock.
  OdDgTerrainImpl& part() const;
  mutable std::recursive_mutex m_lock;
  mutable std::unique_ptr<OdDgTerrainImpl> m_part;
};
typedef OdSmartPtr<OdDgTerrain> OdDgTerrainPtr;
