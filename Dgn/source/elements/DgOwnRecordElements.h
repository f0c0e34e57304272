// Element classes that own the record of their kind: B-spline poles,
// matrix data, raster frames, material tables and variable lists. The
// texts, colour books and dimensions are their kinds' (text/, levels/,
// dimensions/). The bytes of the element stay
// the truth: each getter reads the fields afresh (so a transform, an undo or
// a copy is seen at once), while what lives only in memory beside the record
// (the annotation and indentation values) is kept between reads. A setter
// works on a copy of the fields and takes it only when the record accepted
// it, so a refused value leaves element and fields as they were and is
// reported.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "database/DgRecordHooks.h"
#include "elements/DgUnitDefinition.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint2dArray.h"
#include "OdGePoint3d.h"
#include "OdGePoint3dArray.h"
#include "OdGeQuaternion.h"
#include "elements/DgElement.h"
#include "elements/DgElementReactor.h"
#include "tables/DgTableRecord.h"

class OdDgCellRecord;
class OdDgBSplinePolesRecord;

// The members shared by 2D and 3D B-spline poles (element type 21).
class OdDgBSplinePolesElement : public OdDgElement
{
public:
  OdUInt32 getNumPoles() const;
  // OdError(eInvalidIndex) at or past the count.
  OdGePoint3d getPole(OdUInt32 index) const;
  // Another count than the stored one is refused: in place only.
  OdResult setPoles(const std::vector<OdGePoint3d>& poles);
  OdUInt32 getValueAfterCount() const;
  OdResult setValueAfterCount(OdUInt32 value);
  // The whole list at any count: the record is rebuilt around the new
  // fields, its linkages kept. eInvalidInput (nothing changed) when the
  // record cannot hold that many.
  OdResult replacePoles(const std::vector<OdGePoint3d>& poles);
  std::vector<OdGePoint3d> getPoles() const;

  const OdDgBSplinePolesRecord& polesRecord() const;

  // A change of units: every coordinate of every pole times `factor`, then
  // the sizes kept beside them (scaleProperties). eInvalidInput, nothing
  // changed, for 0 or a factor that is not finite.
  OdResult applyUnitScale(double factor);
  // The poles are measured in the model's units: moved alone into a model
  // they scale with it as the curve that owns them does.
  void moveToModel(const OdDgElementId& modelId) override;

  // The element in the other dimension (2D points get z = 0, 3D points
  // lose z): same header values, linkages, X-attributes and extra word.
  // Null for an element that is not of the class it converts from.
  OdDgElementPtr convertTo2d() const;
  OdDgElementPtr convertTo3d() const;

protected:
  // Subtype, 3D flag and header 3D bit of the dimension.
  void takeDimension(bool threeD);
  OdResult changePoles(const std::function<OdResult(OdDgBSplinePolesRecord&)>& change);
  // Fields of another length: rebuilds the record.
  OdResult rebuildPoles(const OdDgBSplinePolesRecord& fields);
  OdResult transformRecord(const OdGeMatrix3d& xform) override;
  OdDgElementPtr convertTo(bool threeD) const;

private:
  mutable std::shared_ptr<OdDgBSplinePolesRecord> m_poles;
  mutable bool m_polesRead = false;
};

class OdDgBSplinePoles2d : public OdDgBSplinePolesElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgBSplinePoles2d);

public:
  OdDgBSplinePoles2d();
  // OdError(eInvalidIndex) at or past the count.
  OdGePoint2d getPoleAt(OdUInt32 index) const;
  void setPoleAt(OdUInt32 index, const OdGePoint2d& pole);
  OdUInt32 getNumberOfPoles() const { return getNumPoles(); }
  // New poles are (0, 0); OdError(eInvalidInput) when the record cannot
  // hold the count.
  void setNumberOfPoles(OdUInt32 count);
  OdGePoint2d getPointAt(OdUInt32 index) const { return getPoleAt(index); }
  void setPointAt(OdUInt32 index, const OdGePoint2d& pole) { setPoleAt(index, pole); }
  OdUInt32 getNumPoints() const { return getNumPoles(); }
  void setNumPoints(OdUInt32 count) { setNumberOfPoles(count); }
};

class OdDgBSplinePoles3d : public OdDgBSplinePolesElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgBSplinePoles3d);

public:
  OdDgBSplinePoles3d();
  OdGePoint3d getPoleAt(OdUInt32 index) const { return getPole(index); }
  void setPoleAt(OdUInt32 index, const OdGePoint3d& pole);
  OdUInt32 getNumberOfPoles() const { return getNumPoles(); }
  void setNumberOfPoles(OdUInt32 count);
  OdGePoint3d getPointAt(OdUInt32 index) const { return getPole(index); }
  void setPointAt(OdUInt32 index, const OdGePoint3d& pole) { setPoleAt(index, pole); }
  OdUInt32 getNumPoints() const { return getNumPoles(); }
  void setNumPoints(OdUInt32 count) { setNumberOfPoles(count); }
};

class EMatrixDoubleData;

// A matrix double-data record (element type 103): the table of doubles of
// matrix headers and meshes, read from and written into the record's own
// fields through the matrix double-data reader.
class OdDgMatrixDoubleData : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgMatrixDoubleData);

public:
  OdDgMatrixDoubleData();
  // False (and `out` unchanged) when the record's fields do not hold a
  // whole table.
  bool getData(EMatrixDoubleData& out) const;
  // Writes the table into the record in place: a table of another stored
  // length is refused with eInvalidInput and changes nothing.
  OdResult setData(const EMatrixDoubleData& data);

  // The section's words and values; a new section where the record holds
  // none. Setters check write access; more values than a record takes
  // (16259) are refused with OdError(eInvalidInput), nothing changed. A
  // setter keeps the low four bits of a nibble and the rest of the word.
  static OdUInt32 getMaxValueCount() { return 16259; }
  EMatrixDoubleData data() const;
  OdUInt32 getIntValue() const;
  void setIntValue(OdUInt32 v);
  OdUInt32 getTypeNibble() const;
  void setTypeNibble(OdUInt32 v);
  OdUInt32 getSubtypeNibble() const;
  void setSubtypeNibble(OdUInt32 v);
  bool getFlagBit8() const;
  void setFlagBit8(bool on);
  std::vector<double> getValues() const;
  void setValues(const std::vector<double>& values);

private:
  void change(const std::function<void(EMatrixDoubleData&)>& edit);
  // Where the own fields start and end in the record.
  std::size_t fieldsBegin() const;
  std::size_t fieldsEnd() const;
};

// The interface shared by the raster headers (type 87) and raster
// components (type 88): their second base, reached by a language cast of
// the element. Both keep their values in their record's own fields, which
// begin alike: the raster flags word (bits 0-1 the justification, 2
// horizontal data, 3-7 the format, 8 colour data, 9 transparent, 10
// positive), a reserved word, the background and the foreground colour
// (DGN colour index plus 1, 0 for 255). A header goes on with its size in
// pixels, a reserved word, the resolution, the scale (the size of one pixel
// in model units), the origin and its vertices; a component with its x
// offset, y offset (its line), pixel count and data bytes.
//
// Setters check write access (eNotOpenForWrite) and give a record made here
// the fields it lacks; the header and component operations answer
// eNotThatKindOfClass on the other kind. Getters of a record too short to
// hold a value answer 0.
class OdDgRaster
{
public:
  virtual ~OdDgRaster() = default;

  bool getRightJustified() const;
  void setRightJustified(bool on);
  bool getLowerJustified() const;
  void setLowerJustified(bool on);
  bool getHorizontalData() const;
  void setHorizontalData(bool on);
  bool getColorFlag() const;
  void setColorFlag(bool on);
  bool getTransparent() const;
  void setTransparent(bool on);
  bool getPositive() const;
  void setPositive(bool on);
  // The 5-bit format: 1 bitonal, 2 byte data, 9 bitonal run lengths.
  OdUInt32 getFormat() const;
  void setFormat(OdUInt32 format);
  OdUInt8 getForegroundColor() const;
  void setForegroundColor(OdUInt8 color);
  OdUInt8 getBackgroundColor() const;
  void setBackgroundColor(OdUInt8 color);

  // Raster headers.
  OdUInt16 getXExtent() const;
  void setXExtent(OdUInt16 pixels);
  OdUInt16 getYExtent() const;
  void setYExtent(OdUInt16 pixels);
  double getScale() const;
  void setScale(double scale);
  OdGePoint3d getOrigin() const;
  void setOrigin(const OdGePoint3d& origin);
  // The length stored with the header; scaled and moved with it.
  double getResolution() const;
  void setResolution(double resolution);
  // Both justification bits as one value (bit 0 right, bit 1 lower); the
  // setter keeps the low two bits.
  OdUInt32 getJustificationBits() const;
  void setJustificationBits(OdUInt32 bits);
  // A header's vertices: x, y (z 0) a point in 2D, x, y, z in 3D. A
  // stored count larger than the points present reads the points present.
  std::vector<OdGePoint3d> getHeaderVertices(bool threeD) const;
  // Write check; the record is rebuilt around the new points (2D drops z).
  void setHeaderVertices(const std::vector<OdGePoint3d>& points, bool threeD);
  // A header's geometry through `xform`: the origin as a point, the
  // resolution and scale times the length of the x axis, the vertices in
  // the header's dimension (2D by the matrix's x, y and translation part);
  // coordinates beyond 1e100 (disconnect markers) stay. eNotApplicable for
  // a component.
  OdResult transformHeaderFields(const OdGeMatrix3d& xform, bool threeD);

  // Appends a component to a header (write check first), after marking
  // the decoded image stale; otherwise as addComplexComponent.
  void addComponent(OdDgElement* component);

  // The image decoded from a header's components is kept with the element
  // until a change of what it is made of marks it stale: the format, the
  // transparent flag, the two colours, the size, the resolution, a new
  // component, a level change of the components. The justification, the
  // horizontal data flag, the scale, the origin and the components' own
  // fields do not. A new element, and one read from a file, is stale.
  bool isImageStale() const { return m_imageStale; }
  void markImageStale() const { m_imageStale = true; }
  // The decoder takes the stale mark before it builds (a failed build is
  // not retried until the next change) and keeps what it built.
  void clearImageStale() const { m_imageStale = false; }
  const std::shared_ptr<OdGiRasterImage>& cachedImage() const { return m_cachedImage; }
  void setCachedImage(const std::shared_ptr<OdGiRasterImage>& image) const { m_cachedImage = image; }

  // Raster components.
  OdUInt16 getXOffset() const;
  void setXOffset(OdUInt16 offset);
  OdUInt16 getYOffset() const;
  void setYOffset(OdUInt16 offset);
  OdUInt16 getPixelCount() const;
  void setPixelCount(OdUInt16 count);
  OdUInt32 getDataSize() const;
  // Copies at most `size` bytes of the data; the number copied.
  OdUInt32 copyData(OdUInt8* buffer, OdUInt32 size) const;
  void setData(const OdUInt8* bytes, OdUInt32 size);
  // One row of an encoded image at once: the flag word, both colours, the
  // offsets, the pixel count and the data, stored in one write (an image
  // of many rows would otherwise rewrite each component a dozen times).
  struct Row
  {
    OdUInt32 format = 0;
    bool transparent = false;
    OdUInt8 background = 0, foreground = 0;
    OdUInt16 xOffset = 0, yOffset = 0, pixelCount = 0;
    const OdUInt8* bytes = nullptr;
    OdUInt32 size = 0;
  };
  void setRow(const Row& row);

private:
  const OdDgElement& rasterElement() const;
  OdDgElement& rasterElement();
  bool isHeader() const;
  OdUInt16 flags() const;
  void setFlagBits(OdUInt16 mask, OdUInt16 bits);
  // A header's change of something the image is made of.
  void imageFieldChanged();

  mutable std::shared_ptr<OdGiRasterImage> m_cachedImage;
  mutable bool m_imageStale = true;
};

// A raster frame (element type 94). The frame stores nothing of its
// raster attachment: the attachment's dependency linkage names the frame.
// The id is kept beside the record once known; a clone is given it, and it
// counts as found once a non-null id was set.
class OdDgRasterFrame : public OdDgGraphicsElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgRasterFrame);

public:
  OdDgRasterFrame();
  // The attachment: the id given, else the first raster attachment among
  // the control elements of the frame's model whose element-id dependency
  // linkage names the frame's handle. Kept once found; a search that finds
  // none is made again next time. Null when none does.
  OdDgElementId getRasterReferenceId() const;
  void setRasterReferenceId(const OdDgElementId& id)
  {
    m_rasterReference = id;
    if (!id.isNull())
      m_referenceFound = true;
  }
  bool isRasterReferenceFound() const { return m_referenceFound; }
  // The frame shows its attachment on the attachment's plane (1 back, 2
  // design, 3 front); 0 for a frame without one.
  OdUInt32 getDisplayPlane() const;

  // The four colour indexes of the frame's fields, by number in file order:
  // 1 the colour that turns transparent, 2 the background, 3 the
  // foreground, 4 the fourth colour. Read from the record and written into
  // it in place (write check first). OdError(eInvalidIndex) for another
  // number; a record too short to hold them reads 0 and refuses a change
  // with eInvalidInput.
  OdUInt32 getColorValue(int number) const;
  OdResult setColorValue(int number, OdUInt32 color);

  // The frame shows its attachment's image (through the element hooks).
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  void subViewportDraw(OdGiViewportDraw* vd) const override;

private:
  std::size_t colorValueOffset(int number) const;
  mutable OdDgElementId m_rasterReference;
  mutable bool m_referenceFound = false;
};

// A material and the table that owns the materials. What elements need of
// them: the material's name, and whether the table has elements refer to
// materials by name (true) or by handle (false). Their record fields are
// the material records' own to read; these are the values kept for them.
// How a material's texture map lies on what is drawn: whether the
// material has the map and has it switched on, the way the texture is
// projected (kParametric ... kCylindrical), its size in master units along
// u and v, its offset (in texture repeats) and its turn about the normal.
struct OdDgMaterialMap
{
  enum Mode : OdInt32
  {
    kParametric = 0,
    kElevationDrape = 1,
    kCubic = 2,
    kPlanar = 3,
    kDirectionalDrape = 4,
    kSpherical = 5,
    kCylindrical = 6
  };
  bool exists = false;
  bool enabled = false;
  OdInt32 mode = kParametric;
  double scaleU = 1.0, scaleV = 1.0;
  double offsetU = 0.0, offsetV = 0.0;
  double angle = 0.0;

  bool isActive() const { return exists && enabled; }
};

// The projection a material mapper names: this base plus the map's mode
// (50 parametric, 53 planar and so on).
constexpr OdInt32 kOdDgMapperProjectionBase = 50;

class OdDgMaterialTableRecord : public OdDgTableRecord
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgMaterialTableRecord);

public:
  OdDgMaterialTableRecord();
  OdString getName() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }

  // The pattern (texture) map and the bump map.
  const OdDgMaterialMap& getPatternMap() const { return m_pattern; }
  void setPatternMap(const OdDgMaterialMap& map) { m_pattern = map; }
  const OdDgMaterialMap& getBumpMap() const { return m_bump; }
  void setBumpMap(const OdDgMaterialMap& map) { m_bump = map; }
  // Whether drawing with the material needs a mapper: the pattern map
  // exists and is on, or else the bump map does.
  bool hasEnabledMap() const { return m_pattern.isActive() || m_bump.isActive(); }
  // The mapper an element drawn with the material takes, for an element
  // whose frame is `origin` and the axes `x`, `y`, `z` at `scale` (the
  // drawing's model-to-world scale; `model` may be null): the projection
  // of the map in use (the pattern map, else the bump map) and the
  // transform from world points to texture coordinates, tiled both ways.
  // False, the mapper untouched, when neither map is on or the frame is
  // degenerate. `centre` is where the element's box lies; planar
  // projections do not need it.
  bool computeMapper(const OdDgElement* model, OdGiMapper& mapper, double scale, const OdGePoint3d& origin,
                     const OdGePoint3d& centre, const OdGeVector3d& x, const OdGeVector3d& y,
                     const OdGeVector3d& z) const;

private:
  OdString m_name;
  OdDgMaterialMap m_pattern;
  OdDgMaterialMap m_bump;
};

class OdDgMaterialTable : public OdDgTable
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgMaterialTable);

public:
  OdDgMaterialTable();
  bool getReferByName() const { return m_byName; }
  void setReferByName(bool byName) { m_byName = byName; }

  // The rendering parameters of the six view directions, as a material
  // assignment file gives them (nothing of them is stored in the DGN file),
  // and whether it gave any.
  enum RenderingDirection
  {
    kRenderTop,
    kRenderBottom,
    kRenderLeft,
    kRenderRight,
    kRenderFront,
    kRenderBack,
    kRenderingDirections
  };
  // Empty for a direction outside the six.
  OdString getRenderingParameter(int direction) const
  {
    return direction >= 0 && direction < kRenderingDirections ? m_rendering[direction] : OdString();
  }
  // A direction outside the six changes nothing.
  void setRenderingParameter(int direction, const OdString& value)
  {
    if (direction >= 0 && direction < kRenderingDirections)
      m_rendering[direction] = value;
  }
  bool getHasRenderingParameters() const { return m_hasRendering; }
  void setHasRenderingParameters(bool has) { m_hasRendering = has; }

private:
  bool m_byName = false;
  OdString m_rendering[kRenderingDirections];
  bool m_hasRendering = false;
};

// The variables list of a model (element type 107, subtype 8). What it
// keeps here is a copy of its model's master unit, which converts the
// values of variables bound to item types: the model hands it over when
// the list joins it and whenever the model's master unit changes. A new
// list holds base 0, system 0, 1 over 1 and no label.
class OdDgVariablesList : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgVariablesList);

public:
  OdDgVariablesList();
  OdDgUnitDefinition getUnitsInfo() const { return m_units; }
  // Write check first.
  void setUnitsInfo(const OdDgUnitDefinition& units);

private:
  OdDgUnitDefinition m_units;
};

// The raster header and component classes.
#define DG_KINDS_UNDER_OdDgRaster ~, 1
#include "elements/DgElementKindRows.h"
#undef DG_KINDS_UNDER_OdDgRaster
