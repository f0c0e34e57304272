// The modeler services of the drawing database: the body objects that
// solids, bodies, regions and surfaces keep, the boundary-representation
// builder that makes them, the filler that feeds it, and the creator that a
// modeler publishes in the service dictionary under
// "OdModelerGeometryCreator".
//
// The module "ModelerGeometry" publishes the only creator this program has:
// one without a modeler, which builds and revolves nothing. Its answers are
// failures, so every caller takes its fall-back (the DGN import explodes
// the element instead). A modeler kit would publish a creator of its own
// under the same service name.
#pragma once

#include <memory>
#include <vector>

#include "OdGeCurve3d.h"
#include "OdGeMatrix3d.h"
#include "OdGeNurbCurve2d.h"
#include "OdGePoint3d.h"
#include "OdGeSurface.h"
#include "OdGeVector3d.h"
#include "OdResult.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdDbEntity;

// A body as a modeler holds it.
class OdModelerGeometry : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdModelerGeometry)

public:
  virtual OdResult transformBy(const OdGeMatrix3d& xform) = 0;
};
typedef OdSmartPtr<OdModelerGeometry> OdModelerGeometryPtr;

// What a builder is asked to build: edge curves, and complexes of shells
// of faces, each face a surface bounded by loops of coedges that name an
// edge by its index and may carry a curve in the surface's parameters.
struct OdBrepBuilderCoedge
{
  OdUInt32 edge = 0;
  bool reversed = false;
  std::shared_ptr<OdGeNurbCurve2d> paramCurve;
};
struct OdBrepBuilderLoop
{
  std::vector<OdBrepBuilderCoedge> coedges;
};
struct OdBrepBuilderFace
{
  std::shared_ptr<OdGeSurface> surface;
  bool forward = true;
  std::vector<OdBrepBuilderLoop> loops;
};
struct OdBrepBuilderShell
{
  std::vector<OdBrepBuilderFace> faces;
};
struct BrepBuilderInitialData
{
  std::vector<std::shared_ptr<OdGeCurve3d>> edges;
  std::vector<std::vector<OdBrepBuilderShell>> complexes;
};

// A body handed from one modeler to another builder.
class OdBrBrep
{
public:
  void set(const OdRxObjectPtr& body) { m_body = body; }
  const OdRxObjectPtr& body() const { return m_body; }
  bool isValid() const { return !m_body.isNull(); }

private:
  OdRxObjectPtr m_body;
};

// A body of another modeler that hands itself over as an OdBrBrep, with
// its kit's version word (a SAT word has bits 28-31 set); a failure result
// when it cannot.
class OdBrBrepSource
{
public:
  virtual ~OdBrBrepSource() = default;
  virtual OdResult getBrep(OdBrBrep& brep, OdUInt32& versionWord) const = 0;
};

// What a modeler installs into a builder.
class OdBrepBuilderBackend
{
public:
  virtual ~OdBrepBuilderBackend() = default;
  // The data is checked already (indices in range, no null geometry).
  virtual OdResult addData(const BrepBuilderInitialData& data) = 0;
  // A body of another modeler: `sourceKind` says whose, `destinationKind`
  // what the result is to be.
  virtual OdResult addBrep(const OdBrBrep& brep, int sourceKind, int destinationKind) = 0;
  // The built body; null when nothing could be built.
  virtual OdRxObjectPtr finish() = 0;
};

// A builder of one body: kind 1 a closed solid, 0 an open shell.
class OdBrepBuilder
{
public:
  enum BrepType
  {
    kOpenShell = 0,
    kSolid = 1
  };
  void set(std::unique_ptr<OdBrepBuilderBackend> backend, int brepType);
  bool isValid() const { return m_backend != nullptr; }
  int brepType() const { return m_type; }
  // OdError(eNotInitializedYet) before a modeler installed a backend.
  OdBrepBuilderBackend& backend() const;
  // The body; the builder is empty afterwards.
  OdRxObjectPtr finish();

private:
  std::unique_ptr<OdBrepBuilderBackend> m_backend;
  int m_type = kOpenShell;
};

// Feeds a builder from initial data or from another modeler's body.
// Results are eOk or the reason nothing was fed.
class OdBrepBuilderFiller
{
public:
  // Which modeler a body comes from (7 and 1 are the two the DGN side
  // hands over) and what it is to become (2: a body of this database).
  OdBrepBuilderFiller& setSourceKind(int kind);
  OdBrepBuilderFiller& setDestinationKind(int kind);
  int sourceKind() const { return m_source; }
  int destinationKind() const { return m_destination; }

  // eNotInitializedYet for a builder without backend; eInvalidInput for
  // data without a face, a null curve or surface, or a coedge naming an
  // edge that is not there.
  OdResult initFrom(OdBrepBuilder& builder, const BrepBuilderInitialData& data) const;
  // eNotInitializedYet as above; eInvalidInput for an empty body.
  OdResult initFrom(OdBrepBuilder& builder, const OdBrBrep& brep) const;

private:
  int m_source = 0;
  int m_destination = 0;
};

// How a revolution is made; the defaults sweep the profile as it is.
struct OdDbRevolveOptions
{
  double draftAngle = 0.0;
  double twistAngle = 0.0;
  bool closeToAxis = false;
};

// The service a modeler publishes (its class, under
// "OdModelerGeometryCreator"). Results other than eOk are failures.
class OdModelerGeometryCreator : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdModelerGeometryCreator)

public:
  // Installs a backend of `brepType` (OdBrepBuilder::BrepType) into the
  // builder.
  virtual OdResult initBrepBuilder(OdBrepBuilder& builder, int brepType) = 0;
  // The body swept by the profile (a region's body, or a curve) about the
  // axis from `startAngle` through `angle` radians: a solid or a surface.
  virtual OdResult revolve(const OdDbEntity* profile, const OdGePoint3d& axisPoint, const OdGeVector3d& axisDir,
                           double angle, double startAngle, const OdDbRevolveOptions& options, bool solid,
                           OdModelerGeometryPtr& result) = 0;
};
typedef OdSmartPtr<OdModelerGeometryCreator> OdModelerGeometryCreatorPtr;

// The creator without a modeler: eNotImplementedYet for everything.
class OdNoModelerGeometryCreator : public OdModelerGeometryCreator
{
  RX_DECLARE_BUILTIN_MEMBERS(OdNoModelerGeometryCreator)

public:
  static OdSmartPtr<OdNoModelerGeometryCreator> createObject();
  OdResult initBrepBuilder(OdBrepBuilder& builder, int brepType) override;
  OdResult revolve(const OdDbEntity* profile, const OdGePoint3d& axisPoint, const OdGeVector3d& axisDir, double angle,
                   double startAngle, const OdDbRevolveOptions& options, bool solid,
                   OdModelerGeometryPtr& result) override;
};

extern const OdChar* const kOdModelerGeometryModuleName;   // "ModelerGeometry"
extern const OdChar* const kOdModelerGeometryCreatorService; // "OdModelerGeometryCreator"

// Enters the module "ModelerGeometry" (the creator without a modeler) into
// the program's module table, unless a module is entered under that name
// already: a modeler kit entered before keeps its place.
void odDbRegisterModelerGeometryModule();

// A creator made from the class published under "OdModelerGeometryCreator";
// null when nothing is published or what is published makes no creator.
OdModelerGeometryCreatorPtr odDbCreateModelerGeometryCreator();

// The body part of the entities a modeler fills (solids, bodies, regions,
// surfaces). A body made by a modeler is kept as its object; modeler data
// read from a file stays in the entity's groups, as read.
class OdDbModelerBody
{
public:
  const OdModelerGeometryPtr& body() const { return m_body; }
  void setBody(const OdModelerGeometryPtr& body) { m_body = body; }

protected:
  OdModelerGeometryPtr m_body;
};
