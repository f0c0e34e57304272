// Editing-side services of DGN databases for hosts that edit DGN data: the
// units formatter, the abstract command-context and user-IO interfaces, and
// the interfaces through which solids reach a boundary-representation
// builder or a modeler. The converter itself formats and edits nothing.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "elements/DgCmColor.h"
#include "OdEdCommandContext.h"
#include "OdArray.h"
#include "OdResult.h"
#include "OdRxObject.h"
#include "OdString.h"
#include "OdUnitsFormatter.h"

class OdDgDatabase;
class OdDgElement;
class OdGiWorldDraw;
class OdStreamBuf;

// Lengths, angles and colours of DGN databases as text and back.
class OdDgUnitsFormatter : public OdUnitsFormatter
{
  RX_DECLARE_MEMBERS(OdDgUnitsFormatter);
};
typedef OdSmartPtr<OdDgUnitsFormatter> OdDgUnitsFormatterPtr;

// Fixed settings: decimal lengths with four places, whole degrees; colours
// have no text form (DGN defines none).
class OdDgUnitsFormatterImpl : public OdDgUnitsFormatter
{
  RX_DECLARE_MEMBERS(OdDgUnitsFormatterImpl);

public:
  void setDatabase(OdDgDatabase* database) { m_database = database; }
  OdDgDatabase* database() const { return m_database; }

  // Empty, once the colour has been read as a DGN colour
  // (OdError(eInvalidInput) for a value whose method is none).
  OdString formatColor(const OdCmColorBase& color) const override;
  // A new colour by level, whatever the text.
  OdCmColorBasePtr unformatColor(const OdString& text) const override;
  // Trailing zeros and then a trailing point are dropped ("2", "1.25");
  // magnitudes beyond 9999999999999998 use the scientific form.
  OdString formatLinear(double value) const override;
  // Optional sign and number, with feet (') and inches (") forms; a text
  // that holds no number gives OdError(eInvalidInput).
  double unformatLinear(const OdString& text) const override;
  // The angle brought into one turn first, so -pi/2 reads as 270.
  OdString formatAngle(double radians) const override;
  // Degrees in, radians out, in [0, 2pi).
  double unformatAngle(const OdString& text) const override;

private:
  OdDgDatabase* m_database = nullptr;
};

// Interfaces that hosts implement; the library supplies only the adaptation
// of colour prompts to DGN colours.
class OdDgCommandContext : public OdEdCommandContext
{
  RX_DECLARE_MEMBERS(OdDgCommandContext);

public:
  virtual OdDgDatabase* database() = 0;
};

class OdDgUserIO : public OdEdBaseUserIO
{
  RX_DECLARE_MEMBERS(OdDgUserIO);

public:
  // The host's DGN colour prompt.
  virtual OdDgCmColor getDgColor(const OdString& prompt, int options, const OdDgCmColor* defaultColor) = 0;
  // The DGN prompt with the default passed on only when it is a DGN colour;
  // the answer as a new colour object. Errors of the prompt propagate.
  OdCmColorBasePtr getColor(const OdString& prompt, int options = 0,
                            const OdCmColorBase* defaultColor = nullptr) override;
};

// What a cone, surface or solid gives a boundary-representation builder.
// Element kinds that can feed the builder attach a subclass; this base
// answers that the element cannot.
class OdDgBrepBuilderInitialDataPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgBrepBuilderInitialDataPE);

public:
  // Always OdError(eNotImplementedYet).
  virtual bool getBrepBuilderInitialData(const OdDgElement* element, OdRxObject* builderData) const;
};
typedef OdSmartPtr<OdDgBrepBuilderInitialDataPE> OdDgBrepBuilderInitialDataPEPtr;

// The modeler bridge's interfaces; their implementations come with it.
class OdDgModelerGeometry : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgModelerGeometry);

public:
  // Draws the body into `draw` in its own coordinates; false when nothing
  // was drawn. A body whose modeler cannot draw draws nothing.
  virtual bool drawBody(OdGiWorldDraw* /*draw*/) const { return false; }
};
typedef OdSmartPtr<OdDgModelerGeometry> OdDgModelerGeometryPtr;
typedef OdArray<OdDgModelerGeometryPtr> OdDgModelerGeometryPtrArray;

class OdDgModelerGeometryCreator : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgModelerGeometryCreator);

public:
  // Appends the bodies read from `stream` (at the start of the embedded
  // data) to `geometries`; `satFirst` says which reader to try first.
  // Bodies appended before a later failure stay.
  virtual OdResult createModelerGeometries(OdDgModelerGeometryPtrArray& geometries, OdStreamBuf* stream,
                                           OdDgDatabase* database, bool satFirst) = 0;
  // The kind of creator, for callers that tell creators apart.
  virtual OdInt32 getCreatorKind() const = 0;
  // Installs a B-rep builder implementation of `brepKind` into `builder`;
  // 0 on success. A creator without a modeler has none to give.
  virtual int initBrepBuilder(OdRxObject* /*builder*/, int /*brepKind*/) { return 10; }
  // Whether the bodies this creator reads can draw themselves; a caller
  // that only wants to draw asks before reading any data.
  virtual bool drawsBodies() const { return false; }
};

// Registers the classes of the element core's services (these, selection
// sets, link nodes, X-attribute sets); `undo` receives the steps that take
// them back.
void odDgRegisterElementCoreServices(std::vector<std::function<void()>>& undo);
