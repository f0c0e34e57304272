// How much of its model a reference attachment shows: the clip data it
// keeps (clip points and depths in its record, a clip rotation in a
// double-array linkage, a clip element named by a dependency linkage), the
// clip boundary built from them for drawing and the single clip polygon
// built for the import, the reactor that tells the graphics system when a
// clip element changes, and the protocol extensions the callers of the
// builders look for on the attachment class.
//
// Nothing here draws. The attachment's drawing, its extents, the model's
// drawing of its attachments and the reference merge call the builders.
#pragma once

#include <functional>
#include <vector>

#include "elements/DgElement.h"
#include "elements/DgElementReactor.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"
#include "OdGiGeometry.h"

class OdDgDatabase;
class OdDgLevelTable;
class OdGiCommonDraw;
class OdGiWorldDraw;

// ---------------------------------------------------------------------------
// Clip data

// The clip rotation: the first double-array linkage (0x56D5) whose data are
// exactly 84 bytes, array id 4, count 9, nine doubles row by row and a zero
// word. `rotation` becomes the identity with its upper-left 3x3 replaced;
// false, `rotation` untouched, when no linkage qualifies.
bool odDgGetReferenceClipRotation(const OdDgElement& attachment, OdGeMatrix3d& rotation);
// The same, taking a linkage only when the linkage object itself also
// reports array id 4.
bool odDgGetReferenceClipRotationChecked(const OdDgElement& attachment, OdGeMatrix3d& rotation);
// Replaces the clip rotation linkage (array id 4) by one holding the 3x3 of
// `rotation`; with `removeOnly` it only goes. Double arrays of other ids
// stay in their order. Write access is checked.
void odDgSetReferenceClipRotation(OdDgElement& attachment, const OdGeMatrix3d& rotation, bool removeOnly);

// The clip element: the graphics element the first dependency linkage
// (0x56D0, element-id kind) names in the attachment's database, or the
// target of the element id path it names, `pathTransform` then receiving
// the path's transformation (left as given otherwise). False, both
// untouched, when there is none.
bool odDgGetReferenceClipElement(const OdDgElement& attachment, OdDgElementPtr& clipElement,
                                 OdGeMatrix3d& pathTransform);
// Every dependency linkage of the attachment goes; the clipping reactor
// leaves the old clip element. A non-null id is then named by the only
// dependency linkage (application id 10000, value 2) and gets the reactor.
void odDgSetReferenceClipElement(OdDgElement& attachment, const OdDgElementId& clipElementId);

// ---------------------------------------------------------------------------
// Clip builders

// The clip the attachment is drawn through. `loops` receives every loop
// (negative counts for masks) in the clip plane, `clip` the plane, the
// depths and switches; its inverse block transform takes clip-plane points
// to the coordinates under `placement`, its points stay as given.
// `useView` (the inverse of the clip rotation flag, bit 7 of the second
// flag word) lets a viewport draw in `draw` give the clip rotation when none
// is stored. A clip element is stroked at `tolerance`, or, without `draw`
// and with `extentsTolerance`, at a thousandth of the attachment's extents
// diagonal. True when the loops hold more than three points; false means
// "draw unclipped", which is also the answer (with a warning to the
// database) for a singular stored or view rotation, a singular placement or
// a singular clip frame.
bool odDgGetReferenceClipBoundary(const OdDgElement& attachment, OdGiClipBoundary& clip,
                                  OdGiComplexClipBoundary& loops, bool useView, const OdGiCommonDraw* draw,
                                  bool extentsTolerance, double tolerance, const OdGeMatrix3d& placement);

// The import's form: one polygon in `clip`'s points (the loops joined into
// one). `maskOnly` is cleared, then set when the clip points begin with a
// separator, there is no clip element and `reportMaskOnly` is on (the
// polygon is then the mask outline and the caller inverts the clip); with
// `reportMaskOnly` off such masks are joined into a square of side 2e10
// around them. True when the polygon holds more than three points.
bool odDgGetReferenceClipPolygon(const OdDgElement& attachment, OdGiClipBoundary& clip, bool useView,
                                 const OdGiCommonDraw* draw, bool& maskOnly, bool extentsTolerance, double tolerance,
                                 const OdGeMatrix3d& placement, bool reportMaskOnly);

// ---------------------------------------------------------------------------
// The clipping reactor

// Sits on a clip element for one attachment: when the element changes, the
// graphics-system model that holds the attachment's node hears that the
// attachment changed (with the attachment's owner as parent).
class OdDgReferenceAttachmentClippingElementReactor : public OdDgElementReactor
{
public:
  void modified(const OdDgElement* element) override;
  void setAttachmentId(const OdDgElementId& id) { m_attachmentId = id; }
  OdDgElementId attachmentId() const { return m_attachmentId; }

private:
  OdDgElementId m_attachmentId;
};
typedef OdSmartPtr<OdDgReferenceAttachmentClippingElementReactor> OdDgReferenceAttachmentClippingElementReactorPtr;

// Puts a reactor for `attachmentId` on the graphics element `clipElementId`
// (opened for write, erased included) unless one for that attachment sits
// there already, and answers that reactor; null for a null id, an element
// that does not open or is no graphics element.
OdDgReferenceAttachmentClippingElementReactorPtr odDgAttachClippingElementReactor(const OdDgElementId& clipElementId,
                                                                                  const OdDgElementId& attachmentId);
// Takes the first reactor for `attachmentId` off the clip element.
void odDgDetachClippingElementReactor(const OdDgElementId& clipElementId, const OdDgElementId& attachmentId);

// ---------------------------------------------------------------------------
// Protocol extensions of the attachment class

// Its presence on the attachment class is what the callers of the clip
// builders ask for (odDgReferenceClipBoundaryPE).
class OdDgReferenceAttachClipBoundaryPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgReferenceAttachClipBoundaryPE);
};

class OdDgReferenceAttachCDAPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgReferenceAttachCDAPE);

public:
  // For an attachment, its nested lookup (the referenced model when the
  // attachment is displayed and its nesting can be followed); the null id
  // for null or any other object.
  virtual OdDgElementId getNestedModelId(const OdRxObject* object) const;
};

// Implemented by the module that reads DWG and DXF references; declared
// here so that the attachment class can carry it. The referenced drawing
// is handed around as the DGN database that stands for it in the host's
// registry of referenced files (OdDgReferenceDatabaseRegistry::drawingOf).
class OdDgDwgReferenceAttachmentPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgDwgReferenceAttachmentPE);

public:
  // Reads the drawing at `path` for `host` with the share mode, in several
  // threads when `multiThreaded`; null when it cannot. The base reads no
  // drawing: a module that only draws leaves each one unloadable
  // (references/DgReferencedFiles.cpp).
  virtual OdSmartPtr<OdDgDatabase> loadReferencedDrawing(OdDgDatabase* host, const OdString& path, int shareMode,
                                                         bool multiThreaded) const;
  // Draws `layout` (empty: model space) of `referenced` for `host`;
  // `lineWeightDisplay` is handed over as the host's drawing gives it.
  virtual void drawReferencedDrawing(OdDgDatabase* host, OdDgDatabase* referenced, const OdString& layout,
                                     bool lineWeightDisplay, OdGiWorldDraw* wd) const = 0;
  // Extends `extents` by the drawing's own box, in the drawing's units.
  // The base measures nothing: the attachment stays without extents.
  virtual void extendByDrawingExtents(OdDgDatabase* referenced, OdGeExtents3d& extents) const;
  // The metres a unit of the referenced drawing measures, 1 when it cannot
  // tell.
  virtual double getDrawingUnitsFactor(OdDgDatabase* host, OdDgDatabase* referenced) const = 0;
  // Fills the host's new level table for the attachment from the drawing's
  // layers. The base adds none: the table stays empty.
  virtual void importLayersAsLevels(OdDgDatabase* referenced, OdDgLevelTable* levels) const;
  // Hands the host's level table for the attachment to the drawing.
  virtual void applyLevelsToLayers(OdDgDatabase* referenced, OdDgLevelTable* levels) const = 0;
};

// The extension on the attachment's class, or OdError(eNotThatKindOfClass)
// when it is not registered there: the builders' callers ask it first.
OdDgReferenceAttachClipBoundaryPE* odDgReferenceClipBoundaryPE(const OdDgElement& attachment);

// Registers the three classes and puts the two static instances on the
// attachment class; `undo` receives the steps that take them away again.
void odDgRegisterReferenceClipExtensions(std::vector<std::function<void()>>& undo);
