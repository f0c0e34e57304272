// Cells that carry a boundary-representation body: smart solids, smart
// surfaces and feature solids. The protocol extension classifies such a
// cell, finds its body bytes (a feature dependency's store, a store child,
// or the cell's own DgnStore components), stores a new body in components
// of 130870 bytes and answers the scale from B-rep units to design units.
//
// No solid modeler is present here: a body is never turned into geometry,
// so drawing and explode take the cell's wire children; the stored bytes
// are handed on as they are, to a reader that can build the body.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "elements/DgElement.h"
#include "OdGeMatrix3d.h"
#include "OdRxObject.h"
#include "OdStreamBuf.h"

class OdDgCellHeaderElement;

class OdGiWorldDraw;
class OdGiCommonDraw;

class OdDgBRepEntityPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgBRepEntityPE);

public:
  enum BRepEntityType
  {
    eNotBRepEntity = 0,
    eSmartSolid = 1,
    eSmartSurface = 2,
    eFeatureSolid = 3
  };

  // One static instance lives from the module's start to its stop: the
  // count is kept for callers that look, and never deletes.
  void addRef() override { ++m_refs; }
  void release() override { --m_refs; }
  long numRefs() const override { return static_cast<long>(m_refs); }

  virtual BRepEntityType getBRepType(const OdDgElement* element) const;
  // 0 without a B-rep linkage; 2 when the first one marks a solid, else 1.
  // OdError_NotThatKindOfClass when the first one could not be read as one.
  virtual OdUInt32 getBRepDataKind(const OdDgElement* element) const;
  // The stored body's format version (odDgBRepDataVersion); 0 without one.
  virtual OdUInt32 getBRepDataVersion(const OdDgElement* element) const;
  // The body's bytes into `stream`: eNotApplicable for no B-rep entity,
  // else the result of the last source tried (see the free functions).
  virtual OdResult getBRepStream(const OdDgElement* element, OdStreamBuf* stream) const;
  // The feature dependency's bytes into `feature`, the children's or the
  // cell's own into `own`; eOk when either received bytes.
  virtual OdResult getBRepStreams(const OdDgElement* element, OdStreamBuf* feature, OdStreamBuf* own) const;
  // The stored body's bytes into `stream`, as they are: eNotImplementedYet
  // when `version` is not the body's own (0 without one), eInvalidInput
  // without a body, nothing written on either; eOk once written.
  virtual OdResult writeBRepData(const OdDgElement* element, OdUInt32 version, OdStreamBuf* stream) const;
  // Stores the stream's bytes as a sheet body named "Smart Solid", scale 0.
  virtual void setBRepStream(OdDgElement* element, OdStreamBuf* stream) const;
  // The factor from B-rep units to design units; a base of 0 takes the
  // element's scale factor.
  virtual double getBRepScale(const OdDgElement* element, double base) const;
  // Whether a feature solid's stored body may stand for its children.
  // True for every other kind and whenever no modeler can read the body.
  virtual bool checkFeatureSolidExtents(const OdDgElement* element, const OdGeMatrix3d& placement,
                                        const OdDgElementId& view, OdStreamBuf* stream,
                                        const OdGiCommonDraw* drawContext) const;

private:
  OdUInt32 m_refs = 0;
};
typedef OdSmartPtr<OdDgBRepEntityPE> OdDgBRepEntityPEPtr;

// The extension of the element's class; OdError_NotThatKindOfClass when
// the element (or its class) has none.
OdDgBRepEntityPEPtr odDgBRepEntityPE(const OdDgElement* element);

// The format version a body's bytes give in their header, as major release
// times 256 plus minor release: text modeler data by its leading release
// number (700 gives 0x700), transmit data by its schema number
// ("SCH_1200000_..." gives 0xC00); 0 when neither is found.
OdUInt32 odDgBRepDataVersion(const std::vector<OdUInt8>& data);

// Registers the class and attaches the one instance to 3D cells; `undo`
// receives the steps that take both back at the module's stop.
void odDgRegisterSmartSolidExtensions(std::vector<std::function<void()>>& undo);

// The size of one DgnStore chunk of a stored body.
constexpr std::size_t kOdDgBRepChunkSize = 130870;
constexpr OdUInt32 kOdDgBRepTag1 = 0x64537472; // 'dStr'
constexpr OdUInt32 kOdDgBRepTag2 = 0x42526570; // 'BRep'

// The sources of a body's bytes. eOk: bytes written to the stream; 8 (the
// source exists but holds none) and eKeyNotFound (no source of the kind).
constexpr OdResult kOdDgBRepEmptySource = static_cast<OdResult>(8);
OdResult odDgGetFeatureBRepStream(const OdDgElement* element, OdStreamBuf* stream);
OdResult odDgGetChildBRepStream(const OdDgElement* element, OdStreamBuf* stream);
OdResult odDgGetRecordBRepStream(const OdDgElement* element, OdStreamBuf* stream);
// The cell's own stored bytes: its DgnStore components put together. False
// when there are none or they do not fit together (a missing or repeated
// chunk, a length or checksum that does not match).
bool odDgGetRecordBRepBytes(const OdDgElement& element, std::vector<OdUInt8>& bytes);

// Replaces the record's DgnStore components (and tag definition sets) by
// the block cut into chunks of 130870 bytes; an empty block leaves none.
// The record must be open for write and database-resident, or a cell
// outside any database that holds no DgnStore components yet (they join it
// as members): OdError(eNotInDatabase) / OdError(eInvalidInput) otherwise.
void odDgWriteDgnStoreChunks(OdDgElement* record, const std::vector<OdUInt8>& block, OdUInt32 tag1, OdUInt32 tag2);

// Before a changed 3D smart solid or surface is written: its DgnStore
// children (type 38), in child order, get form words 0, 1, ...; the first
// gets the count less one, the B-rep tags, the checksum of all their bytes
// and their length. Components whose words already agree are left as they
// are. OdError(eNotThatKindOfClass) for a type 38 child of another class.
void odDgRenumberBRepStore(const OdDgCellHeaderElement& cell);

// Stores a body into a 3D cell: its B-rep linkage (kind 4, mode 2 for a
// solid, else 0, and the scale) and its name ("Smart Surface" or "Smart
// Solid") take the place of those it had, the bytes go into DgnStore
// chunks, and the cell is drawn once into the wire collector so that its
// drawn wireframe becomes new children; a cell outside a database takes
// them as members. OdError(eNotOpenForWrite) before
// anything changes when the cell is not open for write.
void odDgStoreSmartSolidBRep(OdDgElement* element, OdStreamBuf* stream, bool solid, bool surfaceName, double scale);

// Modeler geometry of a body, read by the creator that the module
// "TG_ModelerGeometry" publishes; empty when the module is absent or its
// creator reads no body (no modeler kit is linked in).
OdRxObjectPtr odDgGetModelerGeometry(const OdDgElement* element);
OdRxObjectPtr odDgCreateModelerGeometry(const std::vector<OdUInt8>& bytes);

// While a body's wires are being generated the cell's drawing must draw
// the body even though the cell has no graphic children yet.
bool odDgIsGeneratingBRepWires(const OdDgElement* element);

// The B-rep step of a 3D cell's drawing: what the caller does next.
enum class OdDgBRepDrawOutcome
{
  kBodyDrawn,  // draw the construction members only
  kFallBack,   // draw the children
  kNothing     // draw neither
};
OdDgBRepDrawOutcome odDgDrawBRepCell(const OdDgElement* cell, OdGiWorldDraw* wd);

// Explode of a cell with B-rep data. Without a modeler the body is drawn
// through its wire children, so the pieces are copies of the graphic
// leaves below the cell (outside any database). eCannotExplodeEntity when
// there are none; eNotApplicable for a cell without B-rep data.
OdResult odDgExplodeBRepCell(const OdDgElement* cell, OdDgObjectArray& pieces);
