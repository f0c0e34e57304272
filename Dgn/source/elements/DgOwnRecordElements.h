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
#include <mutex>
#include <vector>

#include "database/DgRecordHooks.h"
#include "elements/DgValuesForWrite.h"
#include "elements/DgUnitDefinition.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint2dArray.h"
#include "OdGePoint3d.h"
#include "OdGePoint3dArray.h"
#include "OdGeQuaternion.h"
#include "elements/DgElement.h"
#include "elements/DgElementReactor.h"
#include "elements/DgMaterialPattern.h"
#include "OdGiMaterialTraits.h"
#include "tables/DgTableRecord.h"

namespace tinyxml2
{
class XMLDocument;
class XMLElement;
} // namespace tinyxml2
class OdDgCellRecord;
class OdDgMaterialMapperData;
struct OdDgMaterialMapperPlacement;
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

// A B-spline curve's or surface's components in a change of units while the
// owner holds no loaded geometry: each scales where it stands, the poles
// their coordinates and every component the sizes kept beside it. The first
// refusal is answered; components not in the owner's database are skipped.
OdResult odDgScaleBSplineComponents(const OdDgElement& owner, double factor);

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
  // The values for change (write check first): see OdDgValuesForWrite.
  OdDgValuesForWrite<OdDgMatrixDoubleData, double> getValuesForWrite();
  // Write check, then holds the values whatever their number; an element
  // over the maximum count is refused when it is written.
  void holdValues(const std::vector<double>& values);
  // OdError(eInvalidInput), nothing written, while the element holds more
  // values than a record takes.
  void writeRecord(OdDgByteArray& record) const override;

  // A change of units: every value times `factor`, then the sizes kept
  // beside them (scaleProperties). eInvalidInput, nothing changed, for 0
  // or a factor that is not finite.
  OdResult applyUnitScale(double factor);
  // Re-homed in the model only: the values are a table of the element that
  // owns it (a mesh, a matrix header), so the model's units and origin
  // neither scale nor shift them here.
  void moveToModel(const OdDgElementId& modelId) override;

protected:
  // The values move as whole 3D points (fewer than three values, or the
  // values after the last whole triple, stay); eNotApplicable for a record
  // whose fields hold no whole table.
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

private:
  // withinLimit: more values than a record takes are refused.
  void change(const std::function<void(EMatrixDoubleData&)>& edit, bool withinLimit = true);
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
  // the decoded image stale; otherwise as appendChild.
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
  // The component record's operations by their users' names: the two
  // placement bits (low two bits kept), the switches of bits 2, 8, 9 and
  // 10 (set only by exactly 1), the 5-bit format, the two colour indexes
  // (8 bits), the line number (the y offset).
  OdUInt32 getPlacementBits() const { return getJustificationBits(); }
  OdResult setPlacementBits(OdUInt32 value);
  bool getFlag2() const { return getHorizontalData(); }
  OdResult setFlag2(OdUInt32 value);
  OdUInt32 getRasterFormat() const { return getFormat(); }
  OdResult setRasterFormat(OdUInt32 value);
  bool getFlag8() const { return getColorFlag(); }
  OdResult setFlag8(OdUInt32 value);
  bool getFlag9() const { return getTransparent(); }
  OdResult setFlag9(OdUInt32 value);
  bool getFlag10() const { return getPositive(); }
  OdResult setFlag10(OdUInt32 value);
  OdUInt32 getColorIndex1() const { return getBackgroundColor(); }
  OdResult setColorIndex1(OdUInt32 value);
  OdUInt32 getColorIndex2() const { return getForegroundColor(); }
  OdResult setColorIndex2(OdUInt32 value);
  OdUInt32 getLineNumber() const { return getYOffset(); }
  OdResult setLineNumber(OdUInt32 value);
  // 1 to 65,535 data bytes, the first ones kept; eInvalidInput, nothing
  // changed, for 0 or more.
  OdResult setDataSize(OdUInt32 count);
  // Copies min(*length, size) bytes and sets *length to that count;
  // OdError(eInvalidInput) for a null buffer or length.
  OdResult getData(OdUInt8* buffer, OdUInt32* length) const;
  OdUInt32 getDataSize() const;
  // Copies at most `size` bytes of the data; the number copied.
  OdUInt32 copyData(OdUInt8* buffer, OdUInt32 size) const;
  // OdError(eInvalidInput) for null bytes with a count.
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

// One option group of a raster frame: on or off, a mode (0, 1, 2) and two
// values; the text is never stored.
struct OdDgRasterFrameOptions
{
  bool enabled = false;
  int mode = 0;
  double first = 1.0;
  double second = 1.0;
  OdString text;
};

class RasterImageCache;
class OdDgElementIterator;
class OdDgIdMapping;
class OdGiRasterImage;

// A raster frame (element type 94). The frame stores nothing of its
// raster attachment: the attachment's dependency linkage names the frame.
// The id is kept beside the record once known; a clone is given it, and it
// counts as found once a non-null id was set.
class OdDgRasterFrame : public OdDgGraphicsElement, public OdDgSavePreparation
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgRasterFrame);

public:
  OdDgRasterFrame();
  // The attachment: the id given, else the first raster attachment among
  // the control elements of the frame's model whose element-id dependency
  // linkage names the frame's handle. What a search finds stands; a search
  // that finds nothing is made again on the next call, as an attachment
  // may name the frame by then.
  OdDgElementId getRasterReferenceId() const;
  // The id known without a search (null while none is); a non-null id
  // given here stands as the attachment, a null one changes nothing.
  OdDgElementId getCachedRasterReferenceId() const;
  void setCachedRasterReferenceId(const OdDgElementId& id)
  {
    if (id.isNull())
      return;
    m_rasterReference = id;
    m_referenceFound = true;
  }
  // Links the frame to the raster attachment `id` (write check on both):
  // the old attachment loses the element-id dependency linkages that list
  // this frame, the new one gets one (application 10011, value 1, option
  // 1). Nothing for a null id, an element of another type than 90 or the
  // attachment already linked; OdError(eNotInitializedYet) while the
  // linkage classes are not registered.
  void setRasterReferenceId(const OdDgElementId& id);
  // The link, then with mode 2 the frame takes the attachment's settings,
  // with mode 1 the attachment takes the frame's; both then have a
  // resident frame named by the attachment in turn. Mode 0 is the link
  // alone.
  void setRasterReferenceId(const OdDgElementId& id, int mode);
  bool isRasterReferenceFound() const { return m_referenceFound; }
  // The plane the frame is drawn on, bits 15 and 16 of its display flags
  // (1 back, 2 design, 3 front), which follow its attachment's while the
  // two are linked. The setter keeps the low 2 bits of the value.
  OdUInt32 getDisplayPlane() const { return getFrameDisplayPlane(); }
  OdResult setDisplayPlane(OdUInt32 plane);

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
  // The attachment's extents (eInvalidExtents without a linked one).
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  OdResult subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const override;
  // Erasing or unerasing a mutually linked frame does the same to its
  // attachment; the mark stands while it does.
  OdResult subErase(bool erasing) override;
  bool isErasingPartner() const { return m_erasingPartner; }
  // A copy that knows the same attachment.
  OdDgElementPtr clone() const;
  // Whether colour `number` (1 to 4, as above) holds its own value: a
  // frame read from a file holds all four, a new one none until it is
  // given a colour or joins a database (resolveColorDefaults).
  bool hasColor(int number) const;
  // The pending colours take their defaults from the frame's database:
  // white turns transparent, the background is the element's own colour,
  // the foreground 255, the fourth colour cyan. Nothing without one.
  void resolveColorDefaults();
  // A zero transparent colour becomes the database's white; what the
  // save asks of the frame, as nothing else may change its bytes there.
  void prepareForWrite();
  // A clone from another database maps the transparent, background and
  // foreground colours onto its own colours; the fourth stays. Whether
  // any changed.
  bool translateReferences(OdDgIdMapping& mapping);

#define DG_RASTER_FRAME_FIELD(Name, Type, At, Sync) \
  Type get##Name() const;                          \
  OdResult set##Name(Type value);
#include "elements/DgRasterFrameFields.def"
#undef DG_RASTER_FRAME_FIELD

  // The frame's interface by the names its users call it by.
  // Frame flags: switch 1 is on while bit 1 is clear; the 2-bit field in
  // bits 2 and 3; switches 7 and 8 in their bits.
  bool getFrameSwitch1() const { return (getFrameFlags() & 2u) == 0; }
  OdResult setFrameSwitch1(bool on) { return setFrameFlags(on ? getFrameFlags() & ~2u : getFrameFlags() | 2u); }
  int getFrameField2() const { return int((getFrameFlags() >> 2) & 3u); }
  OdResult setFrameField2(int value) { return setFrameFlags((getFrameFlags() & ~0xCu) | ((OdUInt32(value) & 3u) << 2)); }
  bool getFrameSwitch7() const { return (getFrameFlags() & 0x80u) != 0; }
  OdResult setFrameSwitch7(bool on) { return setFrameFlags(on ? getFrameFlags() | 0x80u : getFrameFlags() & ~0x80u); }
  bool getFrameSwitch8() const { return (getFrameFlags() & 0x100u) != 0; }
  OdResult setFrameSwitch8(bool on)
  {
    return setFrameFlags(on ? getFrameFlags() | 0x100u : getFrameFlags() & ~0x100u);
  }
  // Origin and the two pixel vectors of the placement; the setter builds
  // the placement with the normal u x v.
  void getOrientation(OdGePoint3d& origin, OdGeVector3d& u, OdGeVector3d& v) const
  {
    OdGeVector3d n;
    getTransformation().getCoordSystem(origin, u, v, n);
  }
  OdResult setOrientation(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v)
  {
    OdGeMatrix3d m;
    m.setCoordSystem(origin, u, v, u.crossProduct(v));
    return setTransformation(m);
  }
  OdUInt32 getPageIndex() const { return getPageNumber(); }
  OdResult setPageIndex(OdUInt32 page) { return setPageNumber(page); }
  OdInt16 getRasterFormat() const { return getImageKind(); }
  OdResult setRasterFormat(OdInt16 format) { return setImageKind(format); }
  bool isTransparent() const { return getTransparencyOn(); }
  OdResult setTransparent(bool on) { return setTransparencyOn(on); }
  bool isClipOn() const { return getClipOn(); }
  bool isInverted() const { return getInvert(); }
  OdResult setInverted(bool on) { return setInvert(on); }
  bool isViewOn(OdUInt32 view) const { return getViewDisplay(view); }
  OdResult setViewOn(OdUInt32 view, bool on) { return setViewDisplay(view, on); }
  // Views 0 to 7 by their bits, view 0 the top one; true for any other.
  bool isShownInView(OdUInt32 view) const { return getViewDisplay(view); }
  OdUInt32 getDisplayOrder() const { return getRenderMode(); }
  OdResult setDisplayOrder(OdUInt32 key) { return setRenderMode(key); }
  // The four colour indexes in file order: the tint, the colour behind
  // the set pixels of a two-colour image, the colour they are drawn in,
  // the fourth.
  OdUInt32 getTintColorIndex() const { return getColorValue(1); }
  OdResult setTintColorIndex(OdUInt32 index) { return setColorValue(1, index); }
  OdUInt32 getBackgroundColorIndex() const { return getColorValue(2); }
  OdResult setBackgroundColorIndex(OdUInt32 index) { return setColorValue(2, index); }
  OdUInt32 getForegroundColorIndex() const { return getColorValue(3); }
  OdResult setForegroundColorIndex(OdUInt32 index) { return setColorValue(3, index); }
  OdUInt32 getRenderColor4Index() const { return getColorValue(4); }
  OdResult setRenderColor4Index(OdUInt32 index) { return setColorValue(4, index); }
  // Contrast: the signed byte / 127, stored as x * 127 rounded half up,
  // x brought within -1 to 1 first. Brightness: / 127 at or above 0, / 128
  // below; stored within -128 to 127.
  double getContrast() const { return double(getLevelA()) / 127.0; }
  OdResult setContrast(double value);
  double getBrightness() const
  {
    const OdInt8 b = getLevelB();
    return b >= 0 ? double(b) / 127.0 : double(b) / 128.0;
  }
  OdResult setBrightness(double value);
  // Fractions 0 to 1 kept as bytes (value x 255, brought within 0 to 1 and
  // rounded half up): the opacity level (passed on to the attachment's
  // transparency level), the transparency of the transparent colour and
  // that of a two-colour image's background.
  double getOpacityFraction() const { return getOpacityLevel() / 255.0; }
  OdResult setOpacityFraction(double value);
  // The attachment calls that fraction its transparency level.
  double getTransparencyLevel() const { return getOpacityFraction(); }
  OdResult setTransparencyLevel(double value) { return setOpacityFraction(value); }
  double getEntryTransparency() const { return getTransparentRgbLevel() / 255.0; }
  OdResult setEntryTransparency(double value);
  double getBackgroundTransparency() const { return getTwoColorLevel() / 255.0; }
  OdResult setBackgroundTransparency(double value);
  // Rendering flags bit 22.
  bool getRenderSwitch22() const { return (getFrameDisplayFlags() & (1u << 22)) != 0; }
  OdResult setRenderSwitch22(bool on)
  {
    return setFrameDisplayFlags(on ? getFrameDisplayFlags() | (1u << 22) : getFrameDisplayFlags() & ~(1u << 22));
  }
  // The two parameter sets and their third values (only values above 0
  // are taken).
  OdDgRasterFrameOptions getParameterSet1() const { return getOptions(0); }
  OdResult setParameterSet1(const OdDgRasterFrameOptions& set) { return setOptions(0, set); }
  OdDgRasterFrameOptions getParameterSet2() const { return getOptions(1); }
  OdResult setParameterSet2(const OdDgRasterFrameOptions& set) { return setOptions(1, set); }
  double getParameterSet1Value() const { return getPositiveValueA(); }
  OdResult setParameterSet1Value(double value) { return setPositiveValueA(value); }
  double getParameterSet2Value() const { return getPositiveValueB(); }
  OdResult setParameterSet2Value(double value) { return setPositiveValueB(value); }
  OdSmartPtr<OdDgElementIterator> createClipBoundaryIterator(bool atBeginning = true, bool skipErased = true) const
  {
    return newClipBoundaryIterator(atBeginning, skipErased);
  }
  OdSmartPtr<OdDgElementIterator> createClipMaskIterator(bool atBeginning = true, bool skipErased = true) const
  {
    return newClipMaskIterator(atBeginning, skipErased);
  }
  OdUInt32 getSourceLayerCount() const { return getPdfLayerCount(); }
  OdString getSourceLayerName(OdUInt32 index) const { return getPdfLayerName(index); }
  bool isSourceLayerOn(const OdString& name) const { return getPdfLayerVisibility(name); }
  OdResult setSourceLayerOn(const OdString& name, bool on) { return setPdfLayerVisibility(name, on); }
  // The image's pixel size (outputs untouched without one); loading
  // (eFileNotFound when nothing loads) and unloading, which stands until
  // the next load.
  void getImageSize(OdUInt32& width, OdUInt32& height) const;
  OdResult loadImage(bool assertWrite = true);
  void unloadImage(bool assertWrite = true);

  // Frame flags bit 0: the image is drawn along the model's X and Y axes
  // whatever its placement turns it by, pixel sizes kept.
  bool getIgnoreRotation() const { return (getFrameFlags() & 1) != 0; }
  OdResult setIgnoreRotation(bool on) { return setFrameFlags(on ? getFrameFlags() | 1u : getFrameFlags() & ~1u); }

  // The placement: the matrix maps pixel positions into the model (its
  // columns are the image's X axis, Y axis, Z axis and origin), the extent
  // is the image's size along its two axes in model units.
  OdGeMatrix3d getTransformation() const;
  OdResult setTransformation(const OdGeMatrix3d& matrix);
  OdGePoint2d getExtent() const;
  OdResult setExtent(const OdGePoint2d& extent);
  OdGePoint2d getScanResolution() const;
  OdResult setScanResolution(const OdGePoint2d& dpi);
  // The page of a multi-page source shown; another page asks for the image
  // to be loaded again.
  OdUInt32 getPageNumber() const;
  OdResult setPageNumber(OdUInt32 page);
  // 1 true colour (9 to 24 bits), 2 and 3 palette (2 to 4, 5 to 8 bits), 6
  // more than 24 bits, 9 two colours, 0 no image known. Kinds 1 and 6 store
  // the transparent RGB value where the others store four bytes; the
  // values of the layout not stored are kept beside the record and move
  // into it when the kind changes.
  OdInt16 getImageKind() const;
  OdResult setImageKind(OdInt16 kind);
  OdUInt32 getTransparentRgb() const;
  OdResult setTransparentRgb(OdUInt32 rgb);
  OdUInt8 getTransparentRgbLevel() const;
  OdResult setTransparentRgbLevel(OdUInt8 level);
  OdUInt8 getTransparentIndex() const;
  OdResult setTransparentIndex(OdUInt8 index);
  OdUInt8 getTwoColorLevel() const;
  OdResult setTwoColorLevel(OdUInt8 level);
  OdUInt8 getSpareByte() const;
  // The 512 bytes kept for the image kind.
  std::vector<OdUInt8> getKindData() const;

  // Views 1 to 8 by index 0 to 7; a higher index answers true and setting
  // it changes nothing.
  bool getViewDisplay(OdUInt32 index) const;
  OdResult setViewDisplay(OdUInt32 index, bool on);
  // Bits of the display switches copied from the attachment.
  bool getTransparencyOn() const;
  OdResult setTransparencyOn(bool on);
  bool getClipOn() const;
  OdResult setClipOn(bool on);
  bool getInvert() const;
  OdResult setInvert(bool on);
  OdUInt32 getFrameDisplayPlane() const;
  OdResult setFrameDisplayPlane(OdUInt32 plane);

  // The two option groups (A = 0, B = 1; any other group is B).
  OdDgRasterFrameOptions getOptions(int group) const;
  OdResult setOptions(int group, const OdDgRasterFrameOptions& options);
  // Only values above 0 are taken; the others leave the stored one.
  double getPositiveValueA() const;
  OdResult setPositiveValueA(double value);
  double getPositiveValueB() const;
  OdResult setPositiveValueB(double value);

  // The four texts that mirror the attachment's, kept in X-attributes
  // 0x570B0003 to 0x570B0006. Changing either file name puts the frame's
  // own image cache on the new name.
  OdString getFileName() const;
  OdResult setFileName(const OdString& name);
  OdString getAlternateFileName() const;
  OdResult setAlternateFileName(const OdString& name);
  OdString getKey4Text() const;
  OdResult setKey4Text(const OdString& text);
  OdString getKey2Text() const;
  OdResult setKey2Text(const OdString& text);
  // The same texts by the attachment's names for them.
  OdString getFullFileName() const { return getAlternateFileName(); }
  OdResult setFullFileName(const OdString& name) { return setAlternateFileName(name); }
  OdString getName4() const { return getKey4Text(); }
  OdResult setName4(const OdString& text) { return setKey4Text(text); }
  OdString getName2() const { return getKey2Text(); }
  OdResult setName2(const OdString& text) { return setKey2Text(text); }

  // The image cache in use: the linked attachment's when there is one,
  // else the frame's own (a pending reload served first). The image is
  // loaded on first use; null when it cannot be.
  RasterImageCache& imageCache() const;
  std::shared_ptr<OdGiRasterImage> getImage() const;
  void requestImageReload(bool on);
  bool isImageReloadRequested() const;

  // The layers of a PDF source (those of the linked attachment's cache,
  // none without one) and the frame's visibility overrides of them, kept in
  // X-attribute 0x570B0007: written only once it holds an override or was
  // read from the file.
  OdUInt32 getPdfLayerCount() const;
  OdString getPdfLayerName(OdUInt32 index) const;
  bool getPdfLayerVisibility(const OdString& name) const;
  OdResult setPdfLayerVisibility(const OdString& name, bool visible);
  OdResult clearPdfLayerVisibility();
  std::map<OdUInt32, bool> getPdfLayerOverrides() const;

  // The attachment names this frame as its frame too.
  bool isLinkMutual() const;
  // Settings from the attachment into the frame (names: the four texts;
  // geometry: placement, extent, scan resolution; display: switches,
  // colours, levels, transparencies), and the other way.
  void updateFromAttachment(bool names, bool geometry, bool display);
  void updateAttachment(bool names, bool geometry, bool display);
  bool isAttachmentSyncEnabled() const { return m_attachmentSync; }
  void setAttachmentSyncEnabled(bool on) { m_attachmentSync = on; }

  // The clip loops: closed curve elements in no database, each given an
  // id of the frame's own (handle 0) and kept in X-attribute 0x570B0000.
  // Boundaries keep the image inside them, masks cut it away.
  OdSmartPtr<OdDgElementIterator> newClipBoundaryIterator(bool atBeginning = true, bool skipErased = true) const;
  OdSmartPtr<OdDgElementIterator> newClipMaskIterator(bool atBeginning = true, bool skipErased = true) const;
  // False, nothing changed, for no element, one with an id (in a database,
  // or added before), one that is no curve element or not closed. A loop
  // added here tells a mutually linked attachment that the clips changed.
  bool addClipBoundaryElement(OdDgElement* element);
  bool addClipMaskElement(OdDgElement* element);
  // The lists anew from the attachment's clip components of that kind
  // with more than two points.
  void setClipBoundaryElements(const std::vector<OdDgElementId>& componentIds);
  void setClipMaskElements(const std::vector<OdDgElementId>& componentIds);
  bool addClipBoundaryFromPoints(const OdGePoint2dArray& points);
  bool addClipMaskFromPoints(const OdGePoint2dArray& points);
  // Each loop stroked at `deviation`, moved by -origin and scaled by the
  // factors, z dropped; in element order.
  std::vector<OdGePoint2dArray> collectClipLoops(bool masks, const OdGePoint2d& origin, double deviation,
                                                 double xFactor, double yFactor) const;
  void clearClipElements();
  // The attachment rebuilds its clips from the frame's before it is next
  // drawn.
  void markAttachmentClipsChanged();
  // Marks the clip lists changed: the save writes their X-attribute anew.
  void setClipDataChanged() { m_clipDataChanged = true; }
  bool isClipDataChanged() const { return m_clipDataChanged; }

  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void copyRecordFrom(const OdDgElement& other) override;
  // A record put back by undo tells the attachment to take its clips from
  // the frame again.
  void postReadFields(OdDgFiler* filer) override;
  void prepareForSave() override;
  // The placement and extent times `factor` about the origin.
  OdResult scaleBy(double factor);
  ~OdDgRasterFrame() override;

protected:
  // The placement moves; a mutually linked attachment moves with it and
  // the frame takes its extent.
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

private:
  std::size_t colorValueOffset(int number) const;
  template <class T> T fieldAt(std::size_t at) const;
  template <class T> OdResult putField(std::size_t at, T value);
  OdResult putBytes(std::size_t at, const void* bytes, std::size_t size);
  bool hasTrueColorLayout() const;
  OdResult setText(OdUInt32 handler, const OdString& text, bool names);
  void afterChange(int sync);
  void readClipElements() const;
  void writeClipElements();
  void writePdfOverrides(const std::map<OdUInt32, bool>& overrides);
  bool addClipElement(OdDgElement* element, bool boundary);
  void setClipElements(const std::vector<OdDgElementId>& componentIds, bool boundary);
  bool addClipFromPoints(const OdGePoint2dArray& points, bool boundary);
  void freeClipStubs(bool boundary);
  mutable OdDgElementId m_rasterReference;
  mutable bool m_referenceFound = false;
  bool m_attachmentSync = true;
  bool m_colorPending[4] = {true, true, true, true};
  // The values of the field-22 layout the image kind does not store.
  OdUInt32 m_heldRgb = 0;
  OdUInt8 m_heldIndex = 0, m_heldRgbLevel = 0, m_heldSpare = 0, m_heldTwoColor = 127;
  mutable bool m_clipsRead = false;
  bool m_clipDataChanged = false;
  mutable std::vector<OdDgElementId> m_clipBoundaryIds, m_clipMaskIds;
  mutable std::vector<std::unique_ptr<OdDgElementStub>> m_clipBoundaryStubs, m_clipMaskStubs;
  mutable std::shared_ptr<RasterImageCache> m_imageCache;
  bool m_erasingPartner = false;
};

// A material and the table that owns the materials. A material record
// stores little of its own (a block of 24 bytes kept as read, its name and
// description in string linkages); its definition (colours, factors, flags,
// maps and kept XML items) is held here beside the record and travels in
// its material XML and in palette text.
//
// How a material's texture map lies on what is drawn, as the drawing code
// asks for it: whether the material has the map and has it switched on,
// the way the texture is projected (kParametric ... kCylindrical, in the
// drawing's own numbering), its size in master units along u and v, its
// offset (in texture repeats) and its turn about the normal.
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

// A drawing map left at its defaults: from file, fully blended, placed by
// the drawing itself (projection 1, tiled both ways, automatic transform).
OdGiMaterialMap odDgPlainMaterialMap();

class OdDgMaterialTableRecord : public OdDgTableRecord, public OdDgSavePreparation
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgMaterialTableRecord);

public:
  // Bits of the material flags.
  enum Flags : OdUInt32
  {
    kRadiosity = 0x0001,
    kNoShadows = 0x0002,
    kColorOn = 0x0004,
    kSpecularColorOn = 0x0008,
    kFinishOn = 0x0010,
    kLockReflectToSpecular = 0x0400,
    kLockEfficiency = 0x0800,
    kMetallic = 0x1000,
    kLockFinishToSpecular = 0x2000,
    kCustomSpecular = 0x4000
  };
  // What the specular colour is (`setSpecular`, the palette's "highlight").
  enum SpecularColorType
  {
    kPlastic = 0,
    kMetallicColor = 1,
    kUseElement = 2,
    kCustom = 3
  };
  // How the finish is given.
  enum FinishMode
  {
    kFinishLockedToSpecular = 0,
    kNoFinish = 1,
    kOwnFinish = 2
  };
  static constexpr std::size_t kRawDataSize = 24;

  OdDgMaterialTableRecord();

  // The name is the string linkage of key 1 (the table record's); a
  // material in a table is not renamed onto the name of another material
  // of that table (OdError(eDuplicateRecordName), nothing changed), and
  // one whose owner is no table is not renamed at all
  // (OdError_NotThatKindOfClass). One without an owner, or whose owner does
  // not open, just takes the text.
  // The description is the string linkage of key 3, set without a write
  // check like the material's values.
  OdString getDescription() const { return getStringLinkageText(3); }
  void setDescription(const OdString& text);
  OdUInt32 getEntryId() const override { return m_entryId; }
  void setEntryId(OdUInt32 id) override { m_entryId = id; }
  // The record's own 24 bytes as stored (zeros for a new record; a shorter
  // stored block is padded with zeros).
  OdDgByteArray getRawData() const;

  OdUInt32 getFlags() const { sync(); return m_flags; }
  void setFlags(OdUInt32 flags) { sync(); m_flags = flags; }
  // Red, green and blue, each 0 to 1.
  OdGePoint3d getColor() const { sync(); return m_color; }
  void setColor(const OdGePoint3d& rgb) { sync(); m_color = rgb; }
  OdGePoint3d getSpecularColor() const { sync(); return m_specularColor; }
  void setSpecularColor(const OdGePoint3d& rgb) { sync(); m_specularColor = rgb; }
  double getAmbientFactor() const { sync(); return m_ambient; }
  void setAmbientFactor(double value) { sync(); m_ambient = value; }
  void setAmbient(double value) { sync(); m_ambient = value; }
  double getDiffuseFactor() const { sync(); return m_diffuse; }
  void setDiffuseFactor(double value) { sync(); m_diffuse = value; }
  double getSpecularFactor() const { sync(); return m_specular; }
  void setSpecularFactor(double value) { sync(); m_specular = value; }
  double getGlow() const { sync(); return m_glow; }
  void setGlow(double value) { sync(); m_glow = value; }
  double getReflect() const { sync(); return m_reflect; }
  void setReflect(double value) { sync(); m_reflect = value; }
  // The specular exponent as stored.
  double getFinish() const { sync(); return m_finish; }
  void setFinish(double value) { sync(); m_finish = value; }
  double getTransmit() const { sync(); return m_transmit; }
  void setTransmit(double value) { sync(); m_transmit = value; }
  double getRefract() const { sync(); return m_refract; }
  void setRefract(double value) { sync(); m_refract = value; }
  double getRefraction() const { sync(); return m_refract; }
  void setRefraction(double value) { sync(); m_refract = value; }
  double getTranslucency() const { sync(); return m_translucency; }
  void setTranslucency(double value) { sync(); m_translucency = value; }
  double getTranslucence() const { sync(); return m_translucency; }
  void setTranslucence(double value) { sync(); m_translucency = value; }
  double getThickness() const { sync(); return m_thickness; }
  void setThickness(double value) { sync(); m_thickness = value; }
  OdUInt32 getMaterialVersion() const { sync(); return m_version; }
  // Write check first; a new value is stored and written back from then on.
  void setMaterialVersion(OdUInt32 version);
  bool hasMaterialVersion() const { sync(); return m_hasVersion; }
  bool getRadiosity() const { sync(); return (m_flags & kRadiosity) != 0; }
  void setRadiosity(bool on) { sync(); setFlag(kRadiosity, on); }
  bool getCastShadows() const { sync(); return (m_flags & kNoShadows) == 0; }
  void setCastShadows(bool on) { sync(); setFlag(kNoShadows, !on); }
  bool isFlagSet(OdUInt32 bit) const { sync(); return (m_flags & bit) != 0; }
  void setFlag(OdUInt32 bit, bool on) { sync(); m_flags = on ? (m_flags | bit) : (m_flags & ~bit); }

  // Colours and factors as the drawing interface takes them: a colour in
  // force is method 1 with its 8-bit components (0 to 1 times 255,
  // truncated), else method 0.
  void getAmbient(OdGiMaterialColor& colour) const;
  void getDiffuse(OdGiMaterialColor& colour) const;
  // Method 0 switches the colour off and keeps the stored one; a metallic
  // specular colour follows the new base colour.
  void setDiffuse(const OdGiMaterialColor& colour);
  // The colour and the gloss (1 − min(finish factor, 2) / 2).
  void getSpecular(OdGiMaterialColor& colour, double& gloss) const;
  void setSpecular(const OdGiMaterialColor& colour, int colourType, int finishMode, double gloss);
  // The specular colour alone (no longer metallic).
  void setSpecularColorFrom(const OdGiMaterialColor& colour);
  SpecularColorType getSpecularColorType() const;
  // 0.01 without a finish; the specular factor when the finish is locked
  // to it; else (ln finish / ln 1.037 + 25) / 100, 0.01 for a finish that
  // is not above 0 (no logarithm of it exists).
  double getFinishFactor() const;
  void setFinishFactor(double factor);
  // The reflection's blend factor (the specular factor when reflection is
  // locked to it).
  void getReflection(OdGiMaterialMap& map) const;
  void setReflection(double value, bool lock);
  double getOpacity() const { sync(); return 1.0 - m_transmit; }
  void setOpacity(double opacity) { sync(); m_transmit = 1.0 - opacity; }
  // The gloss of the specular channel alone (what getSpecular gives).
  double getGloss() const;
  // Whether the material takes part in global illumination: the radiosity
  // bit of the flags.
  bool getGlobalIlluminationFlag() const { return getRadiosity(); }
  // The palette the database's material assignments take this material
  // from (materials/DgMaterialTable.cpp): the palette file's name without
  // folders and extension; empty when no palette names the material.
  OdString getPaletteName() const;

  // The maps with their placement for drawing (materials/DgMaterialMapping.cpp).
  // The diffuse colour with the pattern map's mapper data, the bump map's;
  // `procedural` hands a map's own document over as a generic texture
  // instead of finding its image. Setting makes or updates the map from
  // mapper data that names an image file (any other leaves the maps).
  void getDiffuse(OdGiMaterialColor& colour, OdDgMaterialMapperData& mapper, bool procedural) const;
  void setDiffuse(const OdGiMaterialColor& colour, const OdDgMaterialMapperData& mapper);
  void getBump(OdDgMaterialMapperData& mapper, bool procedural) const;
  void setBump(const OdDgMaterialMapperData& mapper, bool mapLink);
  // `patternMap` chooses the pattern map, else the bump map; a map that is
  // missing or switched off leaves `out` as it was.
  void getMapperData(OdDgMaterialMapperData& out, bool patternMap, bool procedural) const;
  void setMapperData(const OdDgMaterialMapperData& data, bool patternMap);
  // The drawing mapper of the map that draws an image (the pattern map,
  // else the bump map) for an element placed at `placement` in `model`
  // (null: master units 1/1, sub units 10/1); `unitFactor` converts master
  // units to metres for the metric and imperial scale modes. False, `out`
  // untouched, without such a map.
  bool getMapper(const OdDgModel* model, OdGiMapper& out, double unitFactor,
                 const OdDgMaterialMapperPlacement& placement) const;

  // The maps: at most one of each type in `maps`; the pattern map (type 1)
  // and the bump map (type 2) are also kept as such.
  OdDgMaterialPatternPtr getPatternMap() const;
  OdDgMaterialPatternPtr getBumpMap() const;
  bool isPatternMapOn() const;
  bool isBumpMapOn() const;
  void setPatternMapOn(bool on);
  void setBumpMapOn(bool on);
  // The pattern map when it is on, else whether the bump map is.
  bool hasActiveMap() const;
  bool hasEnabledMap() const { return hasActiveMap(); }
  OdUInt32 getMapCount() const { sync(); return m_maps.size(); }
  // Null past the end, or when no map has the type.
  OdDgMaterialPatternPtr getMap(OdUInt32 index) const;
  OdDgMaterialPatternPtr getMapByType(OdInt32 type) const;
  // Write check first. A second map of a type already held, or none, is
  // not added.
  void addMap(const OdDgMaterialPatternPtr& map);
  void deleteMap(OdUInt32 index);
  void deleteMapByType(OdInt32 type);
  // The map of the pattern (or bump) slot taken by the map list: the map
  // of that type is replaced, or added.
  void setPatternMapObject(const OdDgMaterialPatternPtr& map);
  void setBumpMapObject(const OdDgMaterialPatternPtr& map);

  // Kept foreign XML items of the material; write check before a change.
  DG_MATERIAL_XML_ITEM_OPERATIONS(m_xmlItems, sync(), (assertWriteEnabled(), sync()))

  // The material XML text last read, which saving compares with.
  OdString getXmlText() const { sync(); return m_xmlText; }
  void setXmlText(const OdString& text) { sync(); m_xmlText = text; }

  // The placement of the pattern (or bump) map as drawing asks for it,
  // and its setter, which makes or updates the map of that type.
  OdDgMaterialMap getPatternPlacement() const { sync(); return placementOf(getPatternMap()); }
  OdDgMaterialMap getBumpPlacement() const { sync(); return placementOf(getBumpMap()); }
  void setPatternMap(const OdDgMaterialMap& placement) { sync(); setPlacement(OdDgMaterialPattern::kPatternMap, placement); }
  void setBumpMap(const OdDgMaterialMap& placement) { sync(); setPlacement(OdDgMaterialPattern::kBumpMap, placement); }
  // The drawing's mode for a map's mapping kind and back.
  static OdInt32 drawingModeOf(OdInt32 mapping);
  static OdInt32 mappingOfDrawingMode(OdInt32 mode);

  // The material's drawing traits: every channel (the traits of
  // OdGiMaterialTraits), in the order ambient, diffuse, specular, opacity,
  // reflection, refraction, translucence, luminance, bump; the diffuse and
  // bump maps as the pattern and bump maps' mapper data give them
  // (getDiffuse and getBump, not procedural).
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  // A copy takes the definition along (maps copied, their layers shared).
  void copyRecordFrom(const OdDgElement& other) override;

  // The material XML document (DgMaterialXml.h). The definition follows
  // the record's material X-attribute: it is read from the document of the
  // first one when the definition is first asked for after a read, and
  // again whenever that X-attribute's data change (an undo, a copy). A
  // document that does not parse changes nothing; one without a "Material"
  // element is only kept as the text read. An X-attribute of the handler
  // that is of another class is not read.
  static constexpr OdUInt32 kXmlHandlerId = 0x57080000;
  // Values read replace values; maps and kept items are added (the first
  // map of a type stays, in the map list and as pattern or bump map).
  void readXml(const OdString& text);
  // The record's document on one line, CR LF at its end.
  OdString writeXml() const;
  void readXmlAttributes(const tinyxml2::XMLElement* element);
  void writeXmlAttributes(tinyxml2::XMLElement* element) const;
  // Before a save: a definition whose document differs from the one it
  // had when read (and from the text read) replaces every material
  // X-attribute by one holding the new document; an unchanged material
  // keeps its X-attributes byte for byte. OdError(eNotInitializedYet) when
  // the X-attribute class is not registered, the record left as it was.
  void prepareForSave() override;
  // The definition travels with the record's state block (undo, id
  // translation): its document, the text read and what it was read from.
  void preWriteFields(OdDgFiler* filer) const override;
  void postReadFields(OdDgFiler* filer) override;
  // A transaction's image of the record takes the definition as its
  // document (as a save would store it); putting an image back reads it.
  void storeModelForUndo() const override;
  void forgetModelAfterUndo() override;

protected:
  void subSetName(const OdString& name) override;

private:
  static OdDgMaterialMap placementOf(const OdDgMaterialPatternPtr& map);
  void setPlacement(OdInt32 type, const OdDgMaterialMap& placement);
  void takeDefinition(const OdDgMaterialTableRecord& other);
  void removeMapAt(OdUInt32 index);
  // Brings the definition up to the material X-attribute (see above).
  void sync() const;
  void loadXml(const OdString& text);
  // A parsed document into the record; false without a "Material" element.
  bool readXmlDocument(const tinyxml2::XMLDocument& document);
  void resetDefinition();
  // Appended when no map of its type is held yet.
  void offerMap(const OdDgMaterialPatternPtr& map);

  OdUInt32 m_flags = 0x110;
  OdGePoint3d m_color{1.0, 1.0, 1.0};
  OdGePoint3d m_specularColor{1.0, 1.0, 1.0};
  double m_ambient = 0.0;
  double m_diffuse = 1.0;
  double m_specular = 0.3;
  double m_glow = 0.5;
  double m_reflect = 0.0;
  double m_finish = 1.0;
  double m_transmit = 0.0;
  double m_refract = 0.0;
  double m_translucency = 0.0;
  double m_thickness = 0.0;
  OdUInt32 m_version = 1;
  bool m_hasVersion = false;
  OdUInt32 m_entryId = 0;
  OdDgMaterialPatternPtr m_patternMap;
  OdDgMaterialPatternPtr m_bumpMap;
  OdDgMaterialXmlItemList m_xmlItems;
  OdArray<OdDgMaterialPatternPtr> m_maps;
  OdString m_xmlText;
  // What the definition was last brought up to: the X-attribute set it
  // was checked against, the data of the material X-attribute it follows
  // and the document it wrote just after that (an unchanged definition
  // writes the same again, so a save leaves the X-attribute alone).
  mutable std::recursive_mutex m_syncMutex;
  mutable bool m_syncing = false;
  mutable OdDgByteArray m_syncedSet;
  mutable OdDgByteArray m_loadedData;
  mutable OdString m_baseline;
};

// The six environment images of a material setup as one value.
struct OdDgMaterialEnvironmentMaps
{
  OdString top, bottom, front, back, left, right;
};

// The material records of a database, one per name. A database has two:
// the file's own table and the palette table, which holds the materials
// read from palette files. A name the file's table does not hold is asked
// of the palette table, which reads the palette files the database
// assigns to that name the first time it is asked for it.
class OdDgMaterialTable : public OdDgTable
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgMaterialTable);

public:
  OdDgMaterialTable();
  bool getReferByName() const { return m_byName; }
  void setReferByName(bool byName) { m_byName = byName; }

  // The table's own bytes after its component count, as the record keeps
  // them: what a file stored, or the 28 zero bytes of a new table.
  OdDgByteArray getRawData() const;

  // Adding and finding by name are the table's add and getAt, whatever
  // pointer the table is reached through; the material rules they follow
  // live with the palettes (materials/DgMaterialTable.cpp):
  // - add: only material records join (OdError(eNotThatKindOfClass)). A
  //   record of the same name (erased ones included) gives the new one its
  //   place: its id, owner and entry id; otherwise the record takes the
  //   first free entry id from 2 up and joins at the end.
  // - getAt: this table's record of the name (baseGetAt), else on the
  //   palette table the one found after reading the palettes the name is
  //   assigned to, else (any other table) the palette table's answer. The
  //   null id for none.

  // The palette table of a database is marked so.
  bool isPaletteTable() const { return m_paletteTable; }
  void setPaletteTable(bool palette) { m_paletteTable = palette; }
  // Reads, into this table, each palette file the database assigns to the
  // name that no lookup has read yet (under the database's palette lock).
  // True when it read at least one.
  bool loadPaletteFor(const OdString& name);
  // Reads a palette file (found by the host's palette search, never
  // outside its folders) into the table; nothing without a database, for
  // a file not found or opened, or one whose first line is no palette
  // version line.
  void loadPalette(const OdString& fileName);
  // Writes the whole table as a palette file (version 1); nothing without
  // a database or when the file cannot be created.
  void writePalette(const OdString& fileName) const;

  // The rendering parameters of the six view directions (the environment
  // images of the material setup), as a material assignment file gives
  // them, and whether it gave any.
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
  bool hasEnvironment() const { return m_hasRendering; }
  void setHasEnvironment(bool has) { m_hasRendering = has; }
  OdDgMaterialEnvironmentMaps getEnvironmentMaps() const;
  // Write check first.
  void setEnvironmentMaps(const OdDgMaterialEnvironmentMaps& maps);
  OdString getFront() const { return m_rendering[kRenderFront]; }
  void setFront(const OdString& name) { m_rendering[kRenderFront] = name; }
  OdString getBack() const { return m_rendering[kRenderBack]; }
  void setBack(const OdString& name) { m_rendering[kRenderBack] = name; }
  OdString getLeft() const { return m_rendering[kRenderLeft]; }
  void setLeft(const OdString& name) { m_rendering[kRenderLeft] = name; }
  OdString getRight() const { return m_rendering[kRenderRight]; }
  void setRight(const OdString& name) { m_rendering[kRenderRight] = name; }
  OdString getTop() const { return m_rendering[kRenderTop]; }
  void setTop(const OdString& name) { m_rendering[kRenderTop] = name; }
  OdString getBottom() const { return m_rendering[kRenderBottom]; }
  void setBottom(const OdString& name) { m_rendering[kRenderBottom] = name; }

private:
  OdDgDatabase* paletteDatabase() const;
  bool m_byName = false;
  bool m_paletteTable = false;
  OdString m_rendering[kRenderingDirections];
  bool m_hasRendering = false;
};
typedef OdSmartPtr<OdDgMaterialTable> OdDgMaterialTablePtr;

// The raster header and component classes.
#define DG_KINDS_UNDER_OdDgRaster ~, 1
#include "elements/DgElementKindRows.h"
#undef DG_KINDS_UNDER_OdDgRaster
