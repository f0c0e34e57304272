// The module "TG_ModelerGeometry": it hands the SAT and XT bodies
// that smart solids, B-rep entities and the import embed to a modeler, and
// keeps the rendering parameters with which such bodies are faceted.
//
// No modeler kit is linked into this program, so the module's creator reads
// no body: it recognises the data (a SAT binary header, or SAT text by its
// leading release number), puts the stream back where it found it and
// answers eNotImplementedYet, "no modeler", for every body it could not
// read. Callers then take their fall-back (smart solids draw their wires).
//
// The DGN library's start enters the module into the program's module
// table unless a module is entered under its name already;
// odDgRegisterModelerGeometryModule enters it again in any case.
#pragma once

#include "OdResult.h"
#include "OdRxModule.h"
#include "elements/DgEditorServices.h"

class OdStreamBuf;

// How a modeler facets a body for shaded drawing.
struct OdDgModelerRenderParams
{
  OdUInt32 gridLineLimit = 10000;
  double maxEdgeLength = 100000.0;
  double angleTolerance = 360.0;
  // Largest distance of a facet from the surface; replaced by the drawing
  // context's deviation while deviationFromContext is set.
  double deviation = 0.0;
  double secondTolerance = 0.0;
  OdUInt16 smallSetting = 0;
  OdUInt32 countSetting = 0;
  bool deviationFromContext = true;
  bool extraFlag = false;
  // Clear: the modeler keeps its own settings for shaded drawing.
  bool useForShading = true;

  bool operator==(const OdDgModelerRenderParams& o) const;
  bool operator!=(const OdDgModelerRenderParams& o) const { return !(*this == o); }
};

class DgModelerModule : public OdRxModule
{
public:
  // Registers the creator classes and publishes the creator class in the
  // service dictionary under "OdDgModelerGeometryCreator". A class that is
  // registered already gives OdError(eExtendedError).
  void initApp() override;
  // Withdraws the service and unregisters the classes; a class that is not
  // registered gives OdError(eNotInitializedYet).
  void uninitApp() override;

  // Whether a modeler kit stands behind the module; without one no body is
  // faceted, so overriding the rendering parameters changes nothing.
  virtual bool hasModelerKit() const { return false; }

  // Copies `params` into both process-wide copies (the one for SAT bodies
  // and the one for XT bodies); null is ignored. eOk.
  // Virtual, as the module's own operations: what the DGN import's explode
  // sets and restores around a cell holding a body goes through them.
  virtual OdResult setRenderParams(const OdDgModelerRenderParams* params);
  // The process-wide copy for XT bodies.
  virtual void getRenderParams(OdDgModelerRenderParams& params) const;
  // The process-wide copy for SAT bodies.
  void getSatRenderParams(OdDgModelerRenderParams& params) const;

  // The parameters a body drawn on this thread is faceted with: those of
  // the innermost live CallRenderParams of the thread, else the
  // process-wide copy of its kind.
  static OdDgModelerRenderParams effectiveRenderParams(bool sat);

  // Parameters for the calls of one thread while the object lives: one
  // meshing run changes its deviation without touching what other threads
  // draw, and the parameters come back however the run ends. Objects nest
  // and must end in reverse order of their making.
  class CallRenderParams
  {
  public:
    explicit CallRenderParams(const OdDgModelerRenderParams& params);
    ~CallRenderParams();
    CallRenderParams(const CallRenderParams&) = delete;
    CallRenderParams& operator=(const CallRenderParams&) = delete;

  private:
    OdDgModelerRenderParams m_params;
    const CallRenderParams* m_outer;
  };
};

// The creator. Without a modeler kit it reads no body.
class OdDgModelerGeometryCreatorImpl : public OdDgModelerGeometryCreator
{
  RX_DECLARE_MEMBERS(OdDgModelerGeometryCreatorImpl);

public:
  // No stream, no byte left, or SAT text of a release no modeler reads:
  // eInvalidInput. Other data: eNotImplementedYet, no body appended. The
  // stream is back at its start position on every answer.
  OdResult createModelerGeometries(OdDgModelerGeometryPtrArray& geometries, OdStreamBuf* stream,
                                   OdDgDatabase* database, bool satFirst) override;
  OdInt32 getCreatorKind() const override { return 3; }
};

// The creator published as the service; it keeps the module that
// registered its class loaded while it lives.
class OdDgModelerGeometryCreatorABImpl : public OdDgModelerGeometryCreatorImpl
{
  RX_DECLARE_MEMBERS(OdDgModelerGeometryCreatorABImpl);

public:
  OdDgModelerGeometryCreatorABImpl();
  ~OdDgModelerGeometryCreatorABImpl() override;
  // The bodies draw when a modeler kit stands behind the module.
  bool drawsBodies() const override;

private:
  OdRxModulePtr m_module;
};

// What the leading bytes of embedded body data are.
enum class OdDgModelerDataKind
{
  kEmpty,      // no byte left
  kSatBinary,  // either form of the binary header
  kSatText,    // a leading release number
  kOther       // anything else (XT data among it)
};

// Reads at most the first 16 bytes from the stream's position and puts the
// position back. `versionWord` receives the SAT version word the bytes
// give (form 0x20 for binary data, whose release only a modeler reads; form
// 0x10 with the release code for text of a known release), else 0.
OdDgModelerDataKind odDgRecogniseModelerData(OdStreamBuf* stream, OdInt32& versionWord);

// The version word of a SAT body from a modeler's version-and-format
// word (release number in bits 0-23, 0x01000000 text, 0x02000000 binary,
// bit 31 the high form); 0 when the word is not recognised.
OdInt32 odDgSatVersionFromKitWord(OdUInt32 kitWord);
// SAT words have bits 28-31 set, XT words never.
bool odDgIsSatVersionWord(OdInt32 versionWord);

// Enters the module "TG_ModelerGeometry" into the program's module table.
void odDgRegisterModelerGeometryModule();
