// DGN line styles kept in a drawing database as objects of their own: one
// definition per linetype that came from a DGN style, pointing to the root of
// a tree of components.
//
//   OdDbLSObject                  "AcDbLSObject" (abstract): the filing
//     OdDbLSDefinition            "AcDbLSDefinition", DXF "LSDEFINITION"
//     OdDbLSComponent             "AcDbLSComponent" (abstract): type, text, id
//       OdDbLSCompoundComponent   "LSCOMPOUNDCOMPONENT": components side by side
//       OdDbLSStrokePatternComponent "LSSTROKEPATTERNCOMPONENT": dashes and gaps
//         OdDbLSInternalComponent "LSINTERNALCOMPONENT": a fixed line code 0-7
//       OdDbLSSymbolComponent     "LSSYMBOLCOMPONENT": a block of geometry
//       OdDbLSPointComponent      "LSPOINTCOMPONENT": symbols on strokes or at
//                                 line-level positions
//
// The classes exist while registered (odDbLSRegisterClasses); objects of an
// unregistered class cannot be made (OdError(eNotInitializedYet)). They file
// to DWG field by field, class level by class level, each level after its
// parent's and opening with a 16-bit version word of value 1; a stored
// version other than 1 ends the read with eMakeMeProxy. They have no place in
// DXF: reading answers eMakeMeProxy without taking a group, writing writes
// nothing (a DXF file holds the bare records, which read back as proxies).
// DWG files store them under their own classes; reading one gives them
// back while their classes are registered and keeps proxies with the data
// as stored otherwise, or when their fields cannot be read.
//
// Every getter checks read access, every setter, adder and remover write
// access (OdError(eNotOpenForRead) / OdError(eNotOpenForWrite)). Values are
// stored as given. Indices not below a list's count throw
// OdError(eOutOfRange) and change nothing. References between the objects
// are not checked when set or read.
#pragma once

#include "OdDbFiler.h"
#include "OdDbObject.h"
#include "OdGeExtents3d.h"
#include "OdRxClass.h"

class OdDbLSObjectImpl;
class OdDbLSDefinitionImpl;
class OdDbLSComponentImpl;
class OdDbLSCompoundComponentImpl;
class OdDbLSStrokePatternComponentImpl;
class OdDbLSInternalComponentImpl;
class OdDbLSSymbolComponentImpl;
class OdDbLSPointComponentImpl;

// The application name the creatable classes are registered under.
extern const OdChar* const kOdDbLSAppName;

// Registers the eight classes, parents first (DWG version 31, maintenance 8,
// proxy flags 0; custom flags 0x180 for the creatable ones). A class that is
// registered already throws OdError(eExtendedError) and the classes
// registered before it stay. Unregistering goes children first; a class
// that is not registered throws OdError(eNotInitializedYet).
void odDbLSRegisterClasses();
void odDbLSUnregisterClasses();

class OdDbLSObject : public OdDbObject
{
  RX_DECLARE_MEMBERS(OdDbLSObject)

public:
  // The root's fields, then each class level's fields. A non-zero result in a
  // recovering read (the filer has audit information) is reported to the
  // database's host services' warning and the object is erased; the result
  // is answered in every case.
  OdResult readDwgFields(OdDbDwgFiler* pFiler) override;
  void writeDwgFields(OdDbDwgFiler* pFiler) const override;
  // eMakeMeProxy at once; nothing is read.
  OdResult readDxfFields(OdDbDxfFiler* pFiler) override;
  // Nothing, not even the root's body.
  void writeDxfFields(OdDbDxfFiler* pFiler) const override;
  // The DXF record name of the object's class.
  OdString dxfName() const override;

  // The object's sixteen-byte identifier (a definition: the copy of its top
  // component's). Callers write through it after asserting write access.
  virtual OdUInt8* componentId() const;

  // Every class level's fields after the root's.
  bool saveOwnFields(OdDbDwgFiler* pFiler) const override;
  OdResult loadOwnFields(OdDbDwgFiler* pFiler) override;

protected:
  explicit OdDbLSObject(OdDbLSObjectImpl* pImpl);
  OdDbLSObjectImpl* m_pImpl;
};

class OdDbLSDefinition : public OdDbLSObject
{
  RX_DECLARE_MEMBERS(OdDbLSDefinition)

public:
  // The style's scale; within 1e-10 of zero it counts as 1 when drawn.
  double scale() const;
  void setScale(double scale);
  // Multiplied with the scale when drawn.
  double unitsScale() const;
  void setUnitsScale(double unitsScale);
  // Filed as 16 bits: read back sign-extended.
  OdInt32 unitsType() const;
  void setUnitsType(OdInt32 unitsType);
  bool styleOption7() const;
  void setStyleOption7(bool value);
  // Filed and kept; nothing sets it.
  OdInt32 reserved() const;
  void setReserved(OdInt32 value);
  bool styleFlag1() const;
  void setStyleFlag1(bool value);
  bool styleOption3() const;
  void setStyleOption3(bool value);
  // The DGN style keeps its definition in the DGN file.
  bool fileStyle() const;
  void setFileStyle(bool value);
  bool styleOption5() const;
  void setStyleOption5(bool value);
  OdDbObjectId topComponent() const;
  void setTopComponent(const OdDbObjectId& componentId);
  OdString name() const;
  void setName(const OdString& name);

  OdUInt8* componentId() const override;

protected:
  explicit OdDbLSDefinition(OdDbLSDefinitionImpl* pImpl);

private:
  OdDbLSDefinitionImpl* impl() const;
};

class OdDbLSComponent : public OdDbLSObject
{
  RX_DECLARE_MEMBERS(OdDbLSComponent)

public:
  // 1 symbol, 2 compound, 3 stroke pattern, 4 point, 6 internal line code;
  // set by whoever makes the component. Filed as 16 bits.
  OdInt32 componentType() const;
  void setComponentType(OdInt32 type);
  OdString description() const;
  void setDescription(const OdString& text);

  OdUInt8* componentId() const override;

protected:
  explicit OdDbLSComponent(OdDbLSComponentImpl* pImpl);

private:
  OdDbLSComponentImpl* impl() const;
};

class OdDbLSCompoundComponent : public OdDbLSComponent
{
  RX_DECLARE_MEMBERS(OdDbLSCompoundComponent)

public:
  // Entries in order: a sub-component at a lateral offset from the line.
  void addComponent(const OdDbObjectId& componentId, double offset);
  // Later entries move up.
  void removeComponent(OdUInt32 index);
  OdUInt32 numComponents() const;
  OdDbObjectId componentAt(OdUInt32 index) const;
  double offsetAt(OdUInt32 index) const;
  void setOffsetAt(OdUInt32 index, double offset);

protected:
  explicit OdDbLSCompoundComponent(OdDbLSCompoundComponentImpl* pImpl);

private:
  OdDbLSCompoundComponentImpl* impl() const;
};

// One dash or gap of a stroke pattern, with the DGN stroke's flags as kept.
struct OdDbLSStroke
{
  bool dash = false;
  bool noStrokeOption3 = false;
  bool noStrokeOption4 = false;
  bool strokeOption2 = false;
  bool strokeOption1 = false;
  double length = 1.0;
  double startWidth = 0.0;
  double endWidth = 0.0;
  OdInt32 capMode = 0;     // filed as 16 bits
  OdInt32 widthMode = 0;   // filed as 16 bits
};

class OdDbLSStrokePatternComponent : public OdDbLSComponent
{
  RX_DECLARE_MEMBERS(OdDbLSStrokePatternComponent)

public:
  // Appends a stroke with these values and every flag false and answers
  // it, for the caller to set the flags. Stroke pointers stay valid until
  // their stroke is removed or the object is read again.
  OdDbLSStroke* addStroke(OdInt32 widthMode, OdInt32 capMode, double length, double startWidth, double endWidth);
  // Appends a copy; null throws OdError(eNullPtr) before anything changes.
  OdDbLSStroke* appendStroke(const OdDbLSStroke* pStroke);
  // Callers change a stroke through it after asserting write access.
  OdDbLSStroke* strokeAt(OdUInt32 index) const;
  void removeStroke(OdUInt32 index);
  OdUInt32 numStrokes() const;

  // 0 distance phase (phase applies), 1 fraction phase (phaseFraction
  // applies), 2 centred. Changing it keeps both phase values.
  OdInt32 phaseMode() const;
  void setPhaseMode(OdInt32 mode);
  double phase() const;
  void setPhase(double phase);
  double phaseFraction() const;
  void setPhaseFraction(double fraction);
  OdInt32 maxIterations() const;
  void setMaxIterations(OdInt32 count);
  bool lineCodeOption3() const;
  void setLineCodeOption3(bool value);
  bool lineCodeOption4() const;
  void setLineCodeOption4(bool value);

protected:
  explicit OdDbLSStrokePatternComponent(OdDbLSStrokePatternComponentImpl* pImpl);

private:
  OdDbLSStrokePatternComponentImpl* impl() const;
};

class OdDbLSInternalComponent : public OdDbLSStrokePatternComponent
{
  RX_DECLARE_MEMBERS(OdDbLSInternalComponent)

public:
  // The internal line code, 0 to 7.
  OdInt32 lineCode() const;
  void setLineCode(OdInt32 code);
  bool hardwareStyle() const;
  void setHardwareStyle(bool value);
  // The code with bit 31 set for a hardware style; 0 means solid.
  OdInt32 hardwareLineCode() const;
  void setHardwareLineCode(OdInt32 code);

protected:
  explicit OdDbLSInternalComponent(OdDbLSInternalComponentImpl* pImpl);

private:
  OdDbLSInternalComponentImpl* impl() const;
};

// One symbol placed by a point component: on a stroke of the base pattern
// (strokeNumber, vertexMask 0) or at a line-level position (vertexMask 4, 8
// or 16, strokeNumber -1).
struct OdDbLSSymbolPlacement
{
  bool noFlag10 = true;
  bool noFlag9 = false;
  bool noFlag8 = false;
  bool flag11 = false;
  bool flag14 = false;
  bool flag15 = false;
  OdInt32 symbolMode = 0;  // filed as 16 bits
  OdInt32 strokeMode = 0;  // filed as 16 bits
  OdUInt16 vertexMask = 0;
  double xOffset = 0.0;
  double yOffset = 0.0;
  double angle = 0.0;      // radians
  OdInt32 strokeNumber = -1;
  OdDbObjectId symbolComponent;
};

class OdDbLSPointComponent : public OdDbLSComponent
{
  RX_DECLARE_MEMBERS(OdDbLSPointComponent)

public:
  // The stroke pattern whose strokes carry the symbols.
  OdDbObjectId baseStrokeComponent() const;
  void setBaseStrokeComponent(const OdDbObjectId& componentId);
  OdUInt32 numSymbols() const;
  // Callers change a placement through it after asserting write access.
  OdDbLSSymbolPlacement* symbolAt(OdUInt32 index) const;

  // The first placement on the stroke (by strokeNumber), or null.
  OdDbLSSymbolPlacement* findSymbolAtStroke(OdInt32 strokeNumber) const;
  // The placement findSymbolAtStroke finds, or a new one with the defaults
  // at the end; its symbol, offsets and angle are set, its strokeNumber to
  // the stroke and vertexMask to 0. Flags and modes of a placement found
  // stay as they were. Placement pointers stay valid until their placement
  // is removed or the object is read again.
  OdDbLSSymbolPlacement* setSymbolAtStroke(const OdDbObjectId& symbolId, OdInt32 strokeNumber, double xOffset = 0.0,
                                           double yOffset = 0.0, double angle = 0.0);
  // The first placement whose vertexMask shares a bit with the mask, or null.
  OdDbLSSymbolPlacement* findSymbolAtVertex(OdUInt16 mask) const;
  // As setSymbolAtStroke with findSymbolAtVertex; strokeNumber becomes -1
  // and vertexMask the mask.
  OdDbLSSymbolPlacement* setSymbolAtVertex(const OdDbObjectId& symbolId, OdUInt16 mask, double xOffset = 0.0,
                                           double yOffset = 0.0, double angle = 0.0);
  // The placement at the stroke (or vertex) takes every field of the one
  // given, then the stroke number and mask of its new position. Null throws
  // OdError(eNullPtr) before anything changes.
  OdDbLSSymbolPlacement* copySymbolToStroke(const OdDbLSSymbolPlacement* pPlacement, OdInt32 strokeNumber);
  OdDbLSSymbolPlacement* copySymbolToVertex(const OdDbLSSymbolPlacement* pPlacement, OdUInt16 mask);
  // Remove what the matching find answers; nothing changes when it answers
  // null.
  void removeSymbolAtStroke(OdInt32 strokeNumber);
  void removeSymbolAtVertex(OdUInt16 mask);

protected:
  explicit OdDbLSPointComponent(OdDbLSPointComponentImpl* pImpl);

private:
  OdDbLSPointComponentImpl* impl() const;
};

class OdDbLSSymbolComponent : public OdDbLSComponent
{
  RX_DECLARE_MEMBERS(OdDbLSSymbolComponent)

public:
  // The block table record holding the symbol's geometry.
  OdDbObjectId symbolBlock() const;
  void setSymbolBlock(const OdDbObjectId& blockId);
  double symbolScale() const;
  void setSymbolScale(double scale);
  double symbolScale2() const;
  void setSymbolScale2(double scale);
  // Filed and kept; nothing sets it.
  bool reservedFlag() const;
  void setReservedFlag(bool value);
  bool symbolFlag0() const;
  void setSymbolFlag0(bool value);

  // The symbol block's own answer and extents; eNullObjectId when the block
  // cannot be opened or is no block table record.
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;

protected:
  explicit OdDbLSSymbolComponent(OdDbLSSymbolComponentImpl* pImpl);

private:
  OdDbLSSymbolComponentImpl* impl() const;
};

typedef OdSmartPtr<OdDbLSObject> OdDbLSObjectPtr;
typedef OdSmartPtr<OdDbLSDefinition> OdDbLSDefinitionPtr;
typedef OdSmartPtr<OdDbLSComponent> OdDbLSComponentPtr;
typedef OdSmartPtr<OdDbLSCompoundComponent> OdDbLSCompoundComponentPtr;
typedef OdSmartPtr<OdDbLSStrokePatternComponent> OdDbLSStrokePatternComponentPtr;
typedef OdSmartPtr<OdDbLSInternalComponent> OdDbLSInternalComponentPtr;
typedef OdSmartPtr<OdDbLSSymbolComponent> OdDbLSSymbolComponentPtr;
typedef OdSmartPtr<OdDbLSPointComponent> OdDbLSPointComponentPtr;
