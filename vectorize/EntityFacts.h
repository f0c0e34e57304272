#pragma once
// What the view walk needs to know of a drawing-database entity, as a small
// interface a drawable offers beside OdGiDrawable (found by dynamic_cast).
// The database's entity classes implement it; a drawable without it is drawn
// as it is, without identity, styles or substitutes.

#include <functional>
#include <string>
#include <vector>

#include "OdCmColor.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdGiDrawable.h"
#include "OdString.h"

class OdDbStub;

class EntityFacts
{
public:
  // The exact class of the entity; derived classes of these answer kOther.
  enum Kind
  {
    kOther,
    kViewport,
    kTable,
    kBlockReference,
    kAttribute,
    kMText,
    kText,
    kCircle,
    kArc,
    kEllipse,
    kSolid,
    kLine,
    kPoint,
    k2dPolyline,
    k3dPolyline,
    kPolyline,
    kSpline,
    kHatch,
    kRegion,
    kRasterImage,
    kLayout,
    kSun,
    kLeader,
    kMLeader,
    kMPolygon,
    kProxy,
    kOle2Frame,
    kWipeout
  };

  struct Hyperlink
  {
    OdString url;
    OdString description;
  };

  // One vertex of a lightweight polyline or of a polyline hatch loop.
  struct Vertex
  {
    OdGePoint2d point;
    double bulge = 0.0;
    double startWidth = 0.0;
    double endWidth = 0.0;
  };

  struct HatchLoop
  {
    bool outer = false;
    bool closed = true;
    // What the drawing says of the loop, for the debug listing: its type
    // bits, the number of bulges a polyline loop lists and the kind of each
    // edge of an edge loop (1 line, 2 circular arc, 3 elliptical arc, 4
    // spline).
    int type = 0;
    size_t bulgeCount = 0;
    std::vector<int> edgeTypes;
    // Points in the hatch's own plane (bulges as in a polyline).
    std::vector<Vertex> vertices;
  };

  virtual ~EntityFacts() = default;

  virtual Kind kind() const = 0;
  virtual std::string dxfName() const = 0;   // "LINE", "INSERT", ...
  virtual std::string className() const = 0; // "AcDbLine", ...
  // Hexadecimal handle; empty for an object not in the database.
  virtual std::string handle() const = 0;
  virtual bool visible() const { return true; }

  // Layer.
  virtual OdString layerName() const = 0;
  virtual bool layerOff() const { return false; }
  virtual bool layerFrozen() const { return false; }
  virtual int layerLineWeight() const { return -3; }
  virtual int layerColorIndex() const { return 7; }
  // The layer's colour with its colour book and name; by default the
  // colour number, or the true colour that trueColor answers for an entity
  // by layer.
  virtual OdCmColor layerColor() const
  {
    unsigned rgb = 0;
    const bool isTrue = colorIndex() == 256 && trueColor(rgb);
    return numberOrTrueColor(layerColorIndex(), isTrue, rgb);
  }
  virtual OdString layerLineTypeName() const { return OdString(L"CONTINUOUS"); }
  // The drawing's layer that bears the entity's layer name; null when there
  // is none. What is drawn in the entity's place goes on it.
  virtual OdDbStub* layerIdByName() const { return nullptr; }
  // The drawing's continuous line type; null when it has none.
  virtual OdDbStub* continuousLineTypeId() const { return nullptr; }

  // Style.
  virtual int colorIndex() const { return 256; }
  // The entity's own colour with its colour book and name; by default the
  // colour number, or the true colour that trueColor answers.
  virtual OdCmColor color() const
  {
    unsigned rgb = 0;
    const bool isTrue = colorIndex() != 256 && trueColor(rgb);
    return numberOrTrueColor(colorIndex(), isTrue, rgb);
  }
  // The entity's colour when it is a true colour, its layer's when it is by
  // layer (red in the lowest byte); false for a colour of the table.
  virtual bool trueColor(unsigned& rgb) const
  {
    (void)rgb;
    return false;
  }
  virtual int lineWeight() const { return -1; } // hundredths of a millimetre; -1 by layer, -2 by block, -3 default
  virtual OdString lineTypeName() const { return OdString(L"BYLAYER"); }
  virtual double lineTypeScale() const { return 1.0; }
  // The plot style name the entity plots with (its own, else its layer's);
  // null: the default style.
  virtual OdDbStub* plotStyleNameId() const { return nullptr; }

  virtual std::vector<Hyperlink> hyperlinks() const { return {}; }

  // Extents in world coordinates; false when the entity has none.
  virtual bool extents(OdGeExtents3d& box) const
  {
    (void)box;
    return false;
  }
  // Why the geometric extents could not be computed; empty when they could
  // or nothing tells.
  virtual OdString extentsError() const { return OdString(); }

  // Block references.
  struct Attribute
  {
    OdString tag;
    OdString text;
    bool invisible = false;
  };
  virtual OdString blockName() const { return OdString(); }
  // The block cannot be drawn (a reference to a file that was not found).
  virtual bool blockUnresolved() const { return false; }
  virtual OdString blockLineTypeName() const { return lineTypeName(); }
  virtual std::vector<Attribute> attributes() const { return {}; }
  virtual OdGeMatrix3d blockTransform() const { return OdGeMatrix3d(); }

  // Attributes (kind kAttribute).
  virtual Attribute attribute() const { return Attribute(); }

  // Circles, arcs and ellipses.
  virtual OdGePoint3d center() const { return OdGePoint3d(); }
  virtual OdGeVector3d normal() const { return OdGeVector3d::kZAxis; }
  virtual double radius() const { return 0.0; }
  virtual double majorLength() const { return 0.0; }
  virtual double minorLength() const { return 0.0; }
  virtual double startParam() const { return 0.0; }
  virtual double endParam() const { return 0.0; }

  // Lightweight and 2D polylines (vertices in the plane of normal() at elevation()).
  virtual std::vector<Vertex> vertices() const { return {}; }
  // The same vertices handed over one by one, in order, where a single look
  // at each needs no list of them.
  virtual void forEachVertex(const std::function<void(const Vertex&)>& visit) const
  {
    for (const Vertex& v : vertices())
      visit(v);
  }
  // How many vertices there are, and whether a vertex may draw with a width:
  // false only where every vertex's widths are known to be zero.
  virtual size_t vertexCount() const { return vertices().size(); }
  virtual bool mayHaveVertexWidths() const { return true; }
  virtual double constantWidth() const { return 0.0; }
  virtual double defaultStartWidth() const { return 0.0; }
  virtual double defaultEndWidth() const { return 0.0; }
  virtual double elevation() const { return 0.0; }
  // The polyline is closed (its last vertex joins the first).
  virtual bool closed() const { return false; }

  // Hatches.
  virtual bool solidFill() const { return false; }
  // What the debug listing of a hatch names besides its loops.
  struct HatchSummary
  {
    OdString patternName;
    double patternSpace = 0.0;
    double patternScale = 0.0;
    int loopCount = 0;
    int hatchStyle = 0;
  };
  virtual HatchSummary hatchSummary() const { return HatchSummary(); }
  virtual std::vector<HatchLoop> hatchLoops() const { return {}; }

  // Texts and multiline texts.
  virtual OdString textString() const { return OdString(); }
  virtual OdGePoint3d textPosition() const { return OdGePoint3d(); }
  virtual OdString textStyleFileName() const { return OdString(); }
  virtual OdString textStyleBigFontFileName() const { return OdString(); }
  // The style's name and its TrueType typeface (empty when it has none).
  virtual OdString textStyleName() const { return OdString(); }
  virtual OdString textStyleTypeface() const { return OdString(); }
  // The text draws with this content and position instead of its own until
  // the override is cleared. An empty content is a value like any other (a
  // field that came out empty draws nothing), so clearing is its own call.
  virtual void setDrawText(const OdString& text, const OdGePoint3d& position) const
  {
    (void)text;
    (void)position;
  }
  virtual void clearDrawText() const {}

  // Multi-line texts: the line spacing factor, and the one drawn instead
  // while set (0 ends it).
  virtual double lineSpacingFactor() const { return 1.0; }
  virtual void setDrawLineSpacing(double factor) const { (void)factor; }
  // Single-line texts: horizontal mode (0 left, 1 center, 2 right, 3
  // aligned, 4 middle, 5 fit) and vertical mode (0 base, 1 bottom, 2
  // middle, 3 top).
  virtual void textModes(int& horizontal, int& vertical) const
  {
    horizontal = 0;
    vertical = 0;
  }
  // The single-line text draws as multi-line text with that attachment (in
  // its own style, or the drawing's standard one) while set; 0 ends it.
  virtual void setDrawAsMText(int attachment, bool ownStyle) const
  {
    (void)attachment;
    (void)ownStyle;
  }

  // Multileaders: the fragments the entity explodes into (leader lines and
  // contents), made for drawing only and never added to the drawing.
  virtual std::vector<OdGiDrawablePtr> explodedEntities() const { return {}; }

  // Viewports: the points of the non-rectangular clip boundary (a
  // lightweight polyline), empty when the viewport clips to its rectangle.
  virtual std::vector<OdGePoint2d> viewportClipBoundary() const { return {}; }

  // OLE frames: the corners (upper left, upper right, lower left, lower
  // right), the object's kind (1 linked, 2 embedded, 3 static) and output
  // quality (0 monochrome, 1 low, 2 high graphics), the linked switch, the
  // embedded compound document and the size in himetric units.
  virtual bool oleFrame(OdGePoint3d corners[4]) const
  {
    (void)corners;
    return false;
  }
  virtual int oleType() const { return 2; }
  virtual int oleQuality() const { return 1; }
  virtual bool oleLinked() const { return oleType() == 1; }
  virtual std::vector<unsigned char> oleDocument() const { return {}; }
  virtual void oleHimetricSize(unsigned& width, unsigned& height) const
  {
    width = 0;
    height = 0;
  }

  // Drawing switches the walk sets around the entity's own drawing and
  // always clears again: the entity draws without its own widths, with a
  // continuous line type, with the default line weight. The entity itself
  // (and so the drawing) is never changed by them.
  virtual void setDrawWithoutWidths(bool on) const { (void)on; }
  virtual void setDrawContinuous(bool on) const { (void)on; }
  virtual void setDrawDefaultLineWeight(bool on) const { (void)on; }
  // An attribute marked invisible is drawn all the same.
  virtual void setDrawInvisibleAttribute(bool on) const { (void)on; }

protected:
  // The true colour (red in the lowest byte) when `isTrue`, else the colour
  // number; by layer for a number outside the table.
  static OdCmColor numberOrTrueColor(int index, bool isTrue, unsigned rgb)
  {
    OdCmColor color(OdCmEntityColor::kByLayer);
    if (isTrue)
      color.setRGB(OdUInt8(rgb & 0xFF), OdUInt8((rgb >> 8) & 0xFF), OdUInt8((rgb >> 16) & 0xFF));
    else if (index >= 0 && index <= 257)
      color.setColorIndex(index);
    return color;
  }
};
