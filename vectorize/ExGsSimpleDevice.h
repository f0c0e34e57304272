#pragma once
// The graphics-system device and view the drawing is vectorized into. The
// device owns the geometry sink and the dump object, which turn every
// primitive into calls on the current output device; the view walks every
// drawable (identity, layer, styles, substitutes, block groups, hatches)
// before the base vectorizer draws it.

#include <string>
#include <vector>

#include "DrawRecords.h"
#include "EntityFacts.h"
#include "OdGeMatrix3d.h"
#include "OdGiConveyorGeometryDumper.h"
#include "OdGiDumperImpl.h"
#include "OdGs.h"
#include "OdGsDevice.h"

class ExSimpleView;

class ExGsSimpleDevice : public OdGsBaseVectorizeDevice
{
public:
  ExGsSimpleDevice();
  ~ExGsSimpleDevice() override;

  // A new device over the current output device (which must exist).
  static OdGsDevicePtr createDevice(int deviceType = 1);

  void update(OdGsDCRect* pUpdatedRect = nullptr) override;
  OdGsViewPtr createView(const OdGsClientViewInfo* pViewInfo = nullptr,
                         bool enableLayerVisibilityPerView = false) override;

  void setupSimplifier(const OdGiDeviation* pDeviation);
  // The geometry sink (the same object the base device holds as its
  // destination, with its own type).
  OdGiConveyorGeometryDumper* destGeometry() const { return m_destGeometry.get(); }
  int deviceType() const { return m_deviceType; }

  // Colour and fill forwarding of the views.
  void setTrueColor(unsigned rgb);
  void setColorIndex(OdUInt16 index);
  void setFillMode(int fillType);

  // The box (world coordinates) in device coordinates, through a probe the
  // current view draws.
  void projectExtents(const OdGeExtents3d& box);
  bool getProjectedExtents(OdGeExtents3d& out) const;

private:
  OdGiConveyorGeometryDumperPtr m_destGeometry;
  OdGiDumperImplPtr m_dumper;
  int m_deviceType = 0;
};

class ExSimpleView : public OdGsBaseVectorizeViewDef
{
public:
  ExSimpleView();
  ~ExSimpleView() override;

  void beginViewVectorization() override;
  void endViewVectorization() override;
  // The walk: decides per drawable, then draws it through the base.
  void draw(const OdGiDrawable* pDrawable) override;
  bool regenAbort() const override { return false; }
  // The chord tolerance of curves, in device units (see deviation()).
  static constexpr double kCurveDeviation = 0.05;
  double deviation(OdGiDeviationType type, const OdGePoint3d& point) const override;
  void loadViewport() override;
  void onTraitsModified() override;
  void ownerDrawDc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdGiDrawable*, bool,
                   bool) override
  {
  }

  bool CalculateEntityExtents(const EntityFacts& entity, OdGeExtents3d& out);
  double entityLineWeight(const EntityFacts& entity) const;
  // A text's line weight in hundredths of a millimetre: by layer and by
  // block resolved, the default 15; negative when it stays unresolved.
  int textLineWeight(const EntityFacts& text) const;
  void drawExtentsProbe(const OdGeExtents3d& box);

  // Block nesting kept by the walk.
  bool groupBlocks = false;
  OdString entityLayer;
  OdString blockLayer;
  OdString linkUrl;
  OdString linkDescription;
  std::vector<OdString> blockNameStack;
  std::vector<OdString> blockLayerStack;
  std::vector<std::string> blockHandleStack;
  std::vector<OdGeMatrix3d> blockTransformStack;
  OdGeMatrix3d blockTransform;

  // The viewport record of the last loadViewport.
  struct ViewportRecord
  {
    OdGePoint3d target;
    OdGePoint3d camera;
    std::vector<OdGePoint2d> clip;
    OdGeMatrix3d eyeToWorld;
    bool perspective = false;
  } viewportRecord;

  ExGsSimpleDevice* simpleDevice() const;

  // Draws a drawable through the base vectorizer only (substitutes, loops):
  // the walk is not entered again.
  void drawBase(const OdGiDrawable* pDrawable) { OdGsBaseVectorizeView::draw(pDrawable); }

private:
  void walk(const OdGiDrawable* pDrawable, const EntityFacts& facts);
  // The record handle and parent handle of what is drawn next: the hatch's
  // while a hatch's loops are drawn (each takes one entry of the hatch
  // queue off; the last one ends the hatch on the device), else its own.
  void recordIdentity(const std::string& ownHandle);
  // Merges the entity's extents into the viewport's, while model space, a
  // viewport or a DWF drawing is drawn; errors are logged (raster images)
  // or traced.
  void extentsStep(const EntityFacts& facts, bool logged = false);
  // Block references and attributes: false ends the drawable's call.
  bool blockReference(const EntityFacts& facts, bool& groupOpened);
  void closeBlock();
  // OLE frames: true ends the drawable's call.
  bool drawOleFrame(const EntityFacts& facts);
  // Texts: stroke switches, fields and percent placement.
  void prepareText(const EntityFacts& facts);
  bool attribute(const EntityFacts& facts, const std::string& parent);
  bool drawHatch(const OdGiDrawable* pDrawable, const EntityFacts& facts);
  // Entity styles: true when the call is complete (a substitute was drawn).
  bool styleCircle(const EntityFacts& facts);
  bool styleEllipse(const OdGiDrawable* pDrawable, const EntityFacts& facts);
  void style2dPolyline(const EntityFacts& facts);
  bool stylePolyline(const OdGiDrawable* pDrawable, const EntityFacts& facts);
  bool styleStep(const EntityFacts& facts, bool& restoreLineType);
};

// The view's extents test for an entity, also for callers without a view:
// false for what is not shown (invisible, on a layer that is off, frozen or
// hidden) and for what has no box. While a table draws, or inside a block
// (extentsDepth not 0) unless forced, only a table is measured.
bool GetEntityExtents(const EntityFacts& entity, OdGeExtents3d& out, bool force);

// The layer the extents probe is drawn on; output devices never write it.
constexpr const wchar_t* kProbeLayerName = L"brwExtraLayerDoNotConvert";

// Point text of log lines: "[x y z]" with one decimal, tiny values as 0.
OdString traceText(const OdGePoint3d& point);

// Appends (x, y) to a polygon's points unless it repeats the last point
// exactly: 1 when appended, 0 when not.
int AppendPointIfNew(std::vector<DrawPoint>& points, double x, double y);

// The view made by the last createView (null once it is gone).
ExSimpleView*& currentViewPointer();

// The plane-to-world transform of an entity's own coordinate system (the
// arbitrary-axis rule), lifted to its elevation.
OdGeMatrix3d entityPlaneToWorld(const OdGeVector3d& normal, double elevation);

// The colour a solid hatch fills with, read once per hatch: its colour
// number, its colour (book and name kept) and whether that is a true
// colour; a hatch by layer (number 256) takes all three from its layer.
struct HatchColor
{
  int index = 256;
  OdCmColor color{OdCmEntityColor::kByLayer};
  bool byColor = false;
};
HatchColor readHatchColor(const EntityFacts& facts);

// Points of the loop a polyline's vertices describe, bulges flattened to
// chords of at most 5 degrees. Zero-length segments add no arc. `radius`,
// when given, takes the radius of the last arc made (left as it is when none).
void flattenBulgedLoop(const std::vector<EntityFacts::Vertex>& vertices, bool closed,
                       std::vector<OdGePoint2d>& points, bool debug = false, double* radius = nullptr);

// The Windows bitmap inside an OLE frame's compound document: its offset and
// its declared size, checked against the data; false (logged) when there is
// none that fits.
bool findOleBitmap(const std::vector<unsigned char>& data, size_t& offset, size_t& size);
// The frame's data is itself a Windows bitmap (a static picture): its
// declared size, checked against the data.
bool heldBitmap(const std::vector<unsigned char>& data, size_t& size);
// The user type an embedded compound document gives its object (what kind
// of object it is, for the log); empty when it gives none.
OdString oleUserType(const std::vector<unsigned char>& data);
// Numbers the image files of the OLE frames.
extern int imageFileCounter;
