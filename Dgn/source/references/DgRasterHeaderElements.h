// Raster header elements (element type 87, subtype 0 for 2D and 1 for 3D):
// complex elements whose raster components (type 88) carry the pixels of
// an image the header places in its model. The fields are the raster
// interface's (OdDgRaster); the header adds the vertices, the raster data
// of all components, the image decoded from them and its drawing.
#pragma once

#include <memory>
#include <vector>

#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "elements/DgElement.h"
#include "elements/DgOwnRecordElements.h"

class OdDgElementIterator;

// What the 2D and 3D headers share.
class OdDgRasterHeader : public OdDgGraphicsElement, public OdDgRaster
{
public:
  // The components in child order, erased ones skipped.
  OdSmartPtr<OdDgElementIterator> createIterator(bool atBeginning = true, bool skipErased = true) const
  {
    return newChildIterator(atBeginning, skipErased);
  }
  // Appends a component (write check; marks the image stale).
  void add(OdDgElement* component) { addComponent(component); }

  // The data bytes of all components, each counted up to a multiple of
  // `alignment` (0 counts as 1).
  OdUInt32 getRasterDataSize(OdUInt32 alignment) const;
  // The components' data in image order (by y offset x width + x offset,
  // equal keys in child order), each padded with zero bytes to the
  // alignment. The total goes to `outSize` first; eInvalidInput for no
  // `outSize` (nothing done) or no buffer, eOutOfMemory for a buffer of
  // fewer than the total bytes; nothing is copied then.
  OdResult getRasterData(OdUInt8* buffer, OdUInt32 bufferSize, OdUInt32* outSize, OdUInt32 alignment) const;

  // The image decoded from the components (odDgRasterHeaderImage).
  std::shared_ptr<OdGiRasterImage> getRasterImage(bool inverted) const;
  // Write check, then the components are replaced by the image's rows
  // (odDgSetRasterHeaderImage).
  bool setRasterImage(const OdGiRasterImage* image);

  // The vertices as stored, z 0 for a 2D header.
  std::vector<OdGePoint3d> vertices() const;
  // The (x, y) of each vertex, for the 2d and 3d headers alike.
  std::vector<OdGePoint2d> getVertices() const;
  // Write check first; every vertex gets z = 0.
  void setVertices(const std::vector<OdGePoint2d>& points);

  // The box of origin and the corner xExtent x scale, yExtent x scale
  // away, towards -x when right-justified and towards +y when
  // lower-justified; the vertices play no part.
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  // In an extents regeneration a line across the box; otherwise false, so
  // that the viewport drawing places the image.
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  // The image parallel to the view plane at its origin, its two colours
  // (bitonal formats) and transparency from the header's flags.
  void subViewportDraw(OdGiViewportDraw* vd) const override;

  // As every element's; a level taken from the model marks the image
  // stale, as the components' level changes with it. A header that joins
  // its model takes the components it held as its own.
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;

  // The header in the other dimension: a new header outside any database
  // (belonging with the source's) with the source's head, symbology,
  // linkages and X-attributes, its raster fields and vertices (z 0 in 2D),
  // and a copy of each component, held until the header joins a model.
  // The header itself when it has that dimension already.
  OdDgElementPtr convertTo2d() const;
  OdDgElementPtr convertTo3d() const;
  // The components a header outside any database holds, in order.
  const std::vector<OdDgElementPtr>& heldComponents() const { return m_heldComponents; }

protected:
  // The origin as a point, resolution and scale by the length of the x
  // axis, the vertices in the header's dimension; disconnect markers
  // (coordinates beyond 1e100) stay. The image is not marked stale.
  OdResult transformRecord(const OdGeMatrix3d& xform) override;
  // Stores vertices (z dropped for a 2D header).
  void storeVertices(const std::vector<OdGePoint3d>& points);
  bool threeD() const { return recordSubType() == 1 || getElementSubType() == 1; }

private:
  OdDgElementPtr convertTo(bool toThreeD) const;
  // A complex element outside a database cannot list components by id:
  // the copies a conversion makes wait here.
  std::vector<OdDgElementPtr> m_heldComponents;
};

class OdDgRasterHeader2d : public OdDgRasterHeader
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgRasterHeader2d);

public:
  OdDgRasterHeader2d();
};

class OdDgRasterHeader3d : public OdDgRasterHeader
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgRasterHeader3d);

public:
  OdDgRasterHeader3d();
};
