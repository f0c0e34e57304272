// OLE frames: cells (type 2, subtypes 9 and 10) that place an embedded
// object in a model. A frame keeps its state in four places: the cell
// record, an OLE linkage (0xB01E) with the frame's properties, a closed
// shape child outlining the frame rectangle, and the object's bytes in
// DgnStore component children (or a tag set child). The frame caches the
// last three and reads them lazily on first use; the bytes go to an item
// handler of the platform and are never looked into.
//
// Changes reach the stored form at once: a property setter rewrites the OLE
// linkage, new bytes replace the store children (chunks of 130870 bytes,
// the first carrying the count, the two kind tags, the XOR checksum of the
// whole block and the total), so that a frame written at any time is
// written whole; the shape alone waits for the save's preparation.
#pragma once

#include <vector>

#include "cells/DgCellHeaderElements.h"
#include "database/DgRecordHooks.h"
#include "OdGeQuaternion.h"
#include "OdOleItemHandler.h"

class OdStreamBuf;
class OdGiViewportDraw;

// What every OLE frame answers, whatever its dimension.
class OdDgOle2Frame
{
public:
  enum ViewRotationMode
  {
    kRotateWithElement = 0,
    kFaceViewer = 1,
    kViewAlignedBox = 2
  };
  virtual ~OdDgOle2Frame() = default;

  virtual OdInt32 getOleWord6() const = 0;
  virtual void setOleWord6(OdInt32 value) = 0;
  virtual OdInt32 getOleWord3() const = 0;
  virtual void setOleWord3(OdInt32 value) = 0;
  virtual ViewRotationMode getViewRotationMode() const = 0;
  virtual void setViewRotationMode(ViewRotationMode mode) = 0;
  virtual double getObjectWidth() const = 0;
  virtual void setObjectWidth(double width) = 0;
  virtual double getObjectHeight() const = 0;
  virtual void setObjectHeight(double height) = 0;
  virtual bool getFlagBit7() const = 0;
  virtual void setFlagBit7(bool on) = 0;
  virtual bool getFlagBit0() const = 0;
  virtual void setFlagBit0(bool on) = 0;
  virtual bool getFlagBit2() const = 0;
  virtual void setFlagBit2(bool on) = 0;
  virtual bool getFlagBit1() const = 0;
  virtual void setFlagBit1(bool on) = 0;
  virtual OdUInt32 getOleDataSize() const = 0;
  virtual void getOleData(OdStreamBuf& out) const = 0;
  virtual OdResult setOleData(OdUInt32 size, OdStreamBuf& in) = 0;
  virtual OdOleItemHandlerPtr getItemHandler() const = 0;
  virtual OdOleItemHandlerPtr getItemHandlerForWrite() = 0;
  virtual double getScaleX() const = 0;
  virtual double getScaleY() const = 0;
  virtual void setScale(double sx, double sy) = 0;
};

// The stored object bytes: chunk size and the kind tags of the first chunk.
constexpr std::size_t kOdDgOleChunkSize = 130870;
constexpr OdUInt32 kOdDgOleTag1 = 0x4F6C6520;  // "Ole "
constexpr OdUInt32 kOdDgOleTag2 = 0x4F6C6553;  // "OleS"
constexpr OdUInt16 kOdDgOleLinkageId = 0xB01E;

// The frame's code, shared by both dimensions over the cell header of its
// dimension (instantiated for the two in DgOle2Frame.cpp).
template <class CellBase>
class OdDgOle2FrameT : public CellBase, public OdDgOle2Frame, public OdDgSavePreparation
{
public:
  static constexpr bool kThreeD = std::is_same<CellBase, OdDgCellHeader3d>::value;

  // Properties (each loads the frame first; setters check write access).
  OdInt32 getOleWord6() const override;
  void setOleWord6(OdInt32 value) override;
  OdInt32 getOleWord3() const override;
  // The handler, when there is one, takes the new value too.
  void setOleWord3(OdInt32 value) override;
  // 0 when the frame rotates with the element, else 2 for the view-aligned
  // box, else 1 (faces the viewer).
  ViewRotationMode getViewRotationMode() const override;
  // A value other than 0, 1 or 2 changes nothing.
  void setViewRotationMode(ViewRotationMode mode) override;
  // The stored extents divided by the unit factor.
  double getObjectWidth() const override;
  double getObjectHeight() const override;
  // Negative values are ignored; the unit factor times the value is kept.
  void setObjectWidth(double width) override;
  void setObjectHeight(double height) override;
  bool getFlagBit7() const override;
  void setFlagBit7(bool on) override;
  bool getFlagBit0() const override;
  void setFlagBit0(bool on) override;
  bool getFlagBit2() const override;
  void setFlagBit2(bool on) override;
  bool getFlagBit1() const override;
  void setFlagBit1(bool on) override;

  // The object's bytes (each loads the frame first when they are not).
  OdUInt32 getOleDataSize() const override;
  void getOleData(OdStreamBuf& out) const override;
  // Takes `size` bytes from the stream into the handler (made when there is
  // none) and stores them in the children; the handler's result.
  OdResult setOleData(OdUInt32 size, OdStreamBuf& in) override;
  OdOleItemHandlerPtr getItemHandler() const override;
  OdOleItemHandlerPtr getItemHandlerForWrite() override;
  // The handler of the frame's object; null when the frame holds none.
  OdOleItemHandlerPtr getOleItemHandler() const
  {
    return getOleDataSize() == 0 ? OdOleItemHandlerPtr() : getItemHandler();
  }
  // How the object asks to be shown: the linkage's word 3, 1 while unset.
  OdInt32 getDrawAspect() const
  {
    const OdInt32 aspect = getOleWord3();
    return aspect == 0 ? 1 : aspect;
  }
  // Frame extent over object extent: object width times this is the
  // frame's X extent, likewise for the height.
  double getHorizontalScale() const { return getScaleX(); }
  double getVerticalScale() const { return getScaleY(); }
  void setOleDataModified(bool modified);
  void getOleDataArray(std::vector<OdUInt8>& bytes) const;
  // Bytes taken as they stand (the handler is made first); nothing is
  // stored in the children by this alone.
  void setOleDataArray(const std::vector<OdUInt8>& bytes) const;

  // Geometry. The frame origin is corner P0 of the rectangle; the cell
  // origin lies at its centre.
  double getScaleX() const override;
  double getScaleY() const override;
  // Resizes the rectangle to scale times the object extents, keeping the
  // frame origin.
  void setScale(double sx, double sy) override;
  OdGePoint3d getFrameOrigin() const;
  // Translates the whole element.
  void setFrameOrigin(const OdGePoint3d& origin);
  // 2D: the angle of the frame's x direction in the model.
  double getFrameRotation2d() const;
  void setFrameRotation2d(double angle);
  // 3D: the frame's orientation in the model (rotating X by it gives the
  // frame's x direction).
  OdGeQuaternion getFrameRotation3d() const;
  void setFrameRotation3d(const OdGeQuaternion& q);

  // Loads the properties from the OLE linkage and, unless `propertiesOnly`,
  // the geometry from the shape child and the bytes from the store
  // children.
  void loadFrameData(bool propertiesOnly) const;
  // The frame's cached state, for those that check what loading made of
  // the stored form.
  double frameWidth() const { return m_frameWidth; }
  double frameHeight() const { return m_frameHeight; }
  double unitFactor() const { return m_unitFactor; }
  bool isGeometryValid() const { return m_geometryValid; }
  bool isDataLoaded() const { return m_dataLoaded; }
  bool isPropertiesModified() const { return m_propertiesModified; }
  double localRotation2d() const { return m_rotation2d; }
  OdGeQuaternion localRotation3d() const { return m_rotation3d; }
  // Builds or replaces the closed frame shape from the cached geometry
  // (undo recording suspended meanwhile).
  void updateFrameShape();
  // Before a save: a frame without an OLE linkage gets one (files know a
  // frame by it), and a frame whose bytes are loaded and whose shape no
  // longer agrees with its cached geometry (or that has none) gets its
  // shape rebuilt. A frame read and left alone is saved as it was read.
  void prepareForSave() override;

  bool isNormalCell() const override { return false; }
  void copyRecordFrom(const OdDgElement& other) override;
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  // 2D: the unit factor follows the root model's master unit; 3D: the
  // object extents scale.
  void scaleProperties(double factor) override;
  // A change of the model's units moves the frame as a transform; a 2D
  // frame's unit factor follows the model's master unit on that road too.
  OdResult applyModelUnitScale(double factor) override;

  // Extents: the frame rectangle. With bytes held the drawing goes to the
  // viewport drawing, which draws the outline and hands the handler the
  // rectangle; without, the frame draws as a cell.
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  void subViewportDraw(OdGiViewportDraw* vd) const override;

protected:
  OdDgOle2FrameT() = default;
  OdResult transformRecord(const OdGeMatrix3d& xform) override;
  // The cell's origin without moving any child but the frame shapes.
  OdResult setCellOrigin(const OdGePoint3d& origin) override;
  // The stored transformation; the cached geometry is read again when the
  // matrix scales (3D: always).
  OdResult setCellTransformation(const OdGeMatrix3d& m, bool moveMembers) override;

private:
  // 2D: the unit factor of the root model's master unit.
  void refreshUnitFactor();
  void forgetFrameState();
  void loadProperties() const;
  void loadGeometry() const;
  bool readOleDataChunks(std::vector<OdUInt8>& out) const;
  void storeOleDataChunks(const std::vector<OdUInt8>& bytes);
  void createItemHandler() const;
  void writeOleLinkage();
  void propertiesChanged();
  void ensureProperties() const;
  void ensureData() const;
  bool resizeFrame(double w, double h);
  bool resizeFrameShapes(double w, double h);
  bool moveFrameShapes(const OdGeVector3d& delta);
  // The frame's unit x and y directions in the model (after the cell's
  // transformation), and in the cell's own coordinates.
  void frameAxes(OdGeVector3d& a, OdGeVector3d& b) const;
  void localAxes(OdGeVector3d& a, OdGeVector3d& b) const;
  // The unit x and y directions of the frame's rotation as its getters
  // give it.
  void rotationAxes(OdGeVector3d& a, OdGeVector3d& b) const;
  template <class Change>
  void changeProperty(Change change);

  mutable bool m_dataLoaded = false;
  mutable bool m_propertiesLoaded = false;
  mutable bool m_geometryValid = false;
  mutable bool m_propertiesModified = false;
  mutable bool m_dataModified = false;
  mutable double m_frameWidth = 1.0;
  mutable double m_frameHeight = 1.0;
  mutable double m_unitFactor = 1.0;
  mutable OdInt32 m_oleWord6 = 0;
  mutable OdInt32 m_oleWord3 = 1;
  mutable double m_objectWidthRaw = 1.0;
  mutable double m_objectHeightRaw = 1.0;
  mutable bool m_flagBit7 = false;
  mutable bool m_rotateWithElement = false;
  mutable bool m_viewAlignedBox = false;
  mutable bool m_flagBit0 = false;
  mutable bool m_flagBit2 = false;
  mutable bool m_flagBit1 = false;
  mutable OdOleItemHandlerPtr m_itemHandler;
  mutable double m_rotation2d = 0.0;
  mutable OdGeQuaternion m_rotation3d;
};

class OdDgOle2Frame2d : public OdDgOle2FrameT<OdDgCellHeader2d>
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgOle2Frame2d);

public:
  OdDgOle2Frame2d();
  double getFrameRotation() const { return getFrameRotation2d(); }
  void setFrameRotation(double angle) { setFrameRotation2d(angle); }
};
typedef OdSmartPtr<OdDgOle2Frame2d> OdDgOle2Frame2dPtr;

class OdDgOle2Frame3d : public OdDgOle2FrameT<OdDgCellHeader3d>
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgOle2Frame3d);

public:
  OdDgOle2Frame3d();
  OdGeQuaternion getFrameRotation() const { return getFrameRotation3d(); }
  void setFrameRotation(const OdGeQuaternion& q) { setFrameRotation3d(q); }
};
typedef OdSmartPtr<OdDgOle2Frame3d> OdDgOle2Frame3dPtr;

// The OLE frame interface of an element; null for any other element.
OdDgOle2Frame* odDgOle2Frame(OdDgElement* element);
const OdDgOle2Frame* odDgOle2Frame(const OdDgElement* element);
