// The raster attachment components (element type 91) that raster
// attachments keep their settings in: placement, rendering switches and
// colours, the clip loop and the two transparency tables. Each class is
// thin: the component record stays the truth, every getter reads its
// fields afresh and every setter changes a copy and stores it back.
#pragma once

#include <vector>

#include "OdGePoint2d.h"
#include "OdGePoint2dArray.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "elements/DgElement.h"
#include "references/DgRasterImageDraw.h"

class OdDgRasterAttachmentComponent : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgRasterAttachmentComponent);

protected:
  // The component's fields after the element header (empty for a
  // component too short to hold any), and storing new ones.
  OdDgByteArray componentData() const;
  void storeComponentData(const OdDgByteArray& data);

public:
  // A component record of element type 91 with 1 in its header's bits 6 to
  // 8; the kinds kept as bytes hold a header of kind 0 until they are read.
  OdDgRasterAttachmentComponent();
  // The component header every kind starts with: its kind (the subtype it
  // was written as), its layout version and a reserved word; zeros for a
  // record too short to hold them.
  OdInt16 getComponentType() const;
  OdInt16 getComponentVersion() const;
  OdUInt32 getComponentReserved() const;
  // Every byte after the component header, as the kinds without fields of
  // their own keep it and write it back.
  OdDgByteArray getComponentBytes() const;
};

// Placement of the image (kind 7).
class OdDgRasterAttachmentComponentGeo : public OdDgRasterAttachmentComponent
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgRasterAttachmentComponentGeo);

public:
  OdDgRasterAttachmentComponentGeo();

  // Every setter checks write access first.
  OdGePoint3d getOrigin() const;
  void setOrigin(const OdGePoint3d& origin);
  // Extent along the two directions; divided by the pixel width and height
  // it is the pixel size.
  OdGePoint2d getExtent() const;
  void setExtent(const OdGePoint2d& extent);
  double getFirstValue() const;
  void setFirstValue(double value);
  double getSecondValue() const;
  void setSecondValue(double value);
  OdGePoint2d getSecondPair() const;
  void setSecondPair(const OdGePoint2d& value);
  OdGeVector3d getUVector() const;
  void setUVector(const OdGeVector3d& u);
  OdGeVector3d getVVector() const;
  void setVVector(const OdGeVector3d& v);

  // The same stored values by what they hold: the rotation and skew last
  // set (radians; drawing goes by the vectors) and the scan resolution in
  // dots per inch along each axis.
  double getRotation() const;
  void setRotation(double angle);
  double getSkew() const;
  void setSkew(double angle);
  OdGePoint2d getScanResolution() const;
  void setScanResolution(const OdGePoint2d& dpi);
  // The six words kept after the scan resolution, 1 to 6 (0 and nothing
  // stored for any other number).
  OdUInt32 getGeoValue(int n) const;
  void setGeoValue(int n, OdUInt32 value);
  // With `skip` clear multiplies origin, extent and both pixel vectors by
  // the factor; with it set does nothing.
  void scaleBy(bool skip, double factor);

protected:
  // Origin through the matrix, the vectors as vectors, the extent by the
  // shorter of the matrix's X and Y axes.
  OdResult transformRecord(const OdGeMatrix3d& xform) override;
};

// Rendering switches and colours (kind 8). Every setter checks write
// access first.
class OdDgRasterAttachmentComponentRender : public OdDgRasterAttachmentComponent
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgRasterAttachmentComponentRender);

public:
  OdDgRasterAttachmentComponentRender();

  bool getFlagBit18() const;
  void setFlagBit18(bool on);
  // Bit 13 in the inverse sense: true while the bit is clear.
  bool getFlagBit13Clear() const;
  void setFlagBit13Clear(bool on);
  bool getFlagBit21() const;
  void setFlagBit21(bool on);
  bool getFlagBit22() const;
  void setFlagBit22(bool on);
  bool getFlagBit23() const;
  void setFlagBit23(bool on);
  // Display in view 0 to 7 (bits 31 down to 24); any other index reads
  // false and changes nothing.
  bool getViewFlag(OdUInt32 view) const;
  void setViewFlag(OdUInt32 view, bool on);
  // Bits 14 and 15: the plane the raster is drawn in; the setter takes the
  // value's two low bits.
  OdUInt32 getDisplayPlane() const;
  void setDisplayPlane(OdUInt32 plane);
  OdUInt8 getFirstByte() const;
  void setFirstByte(OdUInt8 value);
  OdUInt8 getSecondByte() const;
  void setSecondByte(OdUInt8 value);
  // Colours packed with the first stored byte lowest.
  OdUInt32 getColor1() const;
  void setColor1(OdUInt32 color);
  OdUInt32 getColor2() const;
  void setColor2(OdUInt32 color);
  OdUInt32 getColor3() const;
  void setColor3(OdUInt32 color);
  OdUInt32 getColor4() const;
  void setColor4(OdUInt32 color);
  OdUInt8 getThirdByte() const;
  void setThirdByte(OdUInt8 value);
  OdUInt32 getWordValue() const;
  void setWordValue(OdUInt32 value);
  double getFirstDouble() const;
  void setFirstDouble(double value);
  double getSecondDouble() const;
  void setSecondDouble(double value);
  // The whole flag word.
  OdUInt32 getDisplayFlags() const;

  void setDisplayFlags(OdUInt32 flags);
  // Bit 13 in its own sense: set while the pixel vectors leave the model
  // axes.
  bool getRotatedFlag() const;
  void setRotatedFlag(bool on);
  // Bit 20, kept and exposed.
  bool getRenderBit20() const;
  void setRenderBit20(bool on);
  // The byte after the opacity, kept.
  OdUInt8 getReservedByte() const;

private:
  bool bit(int n) const;
  void setBit(int n, bool on);
};

// The clip loop (kind 4). Every setter checks write access first.
class OdDgRasterAttachmentComponentClip : public OdDgRasterAttachmentComponent
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgRasterAttachmentComponentClip);

public:
  OdDgRasterAttachmentComponentClip();

  // Bit 0 of the clip word; the setter writes the whole word, 3 for true
  // and 2 for false.
  bool getClipFlag() const;
  void setClipFlag(bool on);
  // The stored count alone; the points stay as they are.
  // The stored count, bounded by the points the record holds.
  OdUInt16 getClipPointCount() const;
  void setClipPointCount(OdUInt16 count);
  void getClipPoints(OdGePoint2dArray& points) const;
  // Replaces the points and stores their number as the count. A loop of
  // more than 65,535 points does not fit the count: eInvalidInput.
  void setClipPoints(const OdGePoint2dArray& points);

  // The whole stored clip word, and the word kept after the count.
  OdUInt16 getClipFlags() const;
  OdUInt32 getClipValue() const;
  void setClipValue(OdUInt32 value);
};

// One entry of the index transparency table: a palette index and its
// transparency (0.0 to 1.0).
struct OdDgRasterTransparencyEntry
{
  OdUInt8 index = 0;
  double transparency = 0.0;
};

// One entry of the colour-range transparency table: two packed colours
// (first stored byte lowest) and a transparency (0.0 to 1.0).
struct OdDgRasterRGBTransparencyEntry
{
  OdUInt32 color1 = 0;
  OdUInt32 color2 = 0;
  double transparency = 0.0;
};

// Transparency by palette index (kind 9), at most 256 entries. Every setter
// checks write access first.
class OdDgRasterAttachmentComponentTransparency : public OdDgRasterAttachmentComponent
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgRasterAttachmentComponentTransparency);

public:
  static constexpr OdUInt32 kMaxEntries = 256;
  OdDgRasterAttachmentComponentTransparency();

  // The stored count, bounded by the table's size and by the entries the
  // record holds.
  OdUInt32 getEntriesCount() const;
  // OdError(eInvalidIndex) at or beyond the count.
  OdDgRasterTransparencyEntry getEntry(OdUInt32 index) const;
  void setEntry(const OdDgRasterTransparencyEntry& entry, OdUInt32 index);
  // Ignored once the table is full.
  void addEntry(const OdDgRasterTransparencyEntry& entry);
  // Ignored for an index at or beyond the count.
  void removeEntry(OdUInt32 index);
  // The word after the table, kept.
  OdUInt32 getTrailerValue() const;
};

// Transparency by colour range (kind 10), at most 32 entries. Every setter
// checks write access first.
class OdDgRasterAttachmentComponentRGBTransparency : public OdDgRasterAttachmentComponent
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgRasterAttachmentComponentRGBTransparency);

public:
  static constexpr OdUInt32 kMaxEntries = 32;
  OdDgRasterAttachmentComponentRGBTransparency();

  OdUInt32 getEntriesCount() const;
  OdDgRasterRGBTransparencyEntry getEntry(OdUInt32 index) const;
  void setEntry(const OdDgRasterRGBTransparencyEntry& entry, OdUInt32 index);
  void addEntry(const OdDgRasterRGBTransparencyEntry& entry);
  void removeEntry(OdUInt32 index);
  OdUInt32 getTrailerValue() const;
};

// A raster attachment (element type 90): a control element whose
// components (its children) hold the placement and the rendering, linked
// to at most one raster frame that the model draws in its place.
//
// An attachment made in memory keeps its components beside it until it
// joins a database (the model it is added to, or any access once it is
// resident, brings them in as its children), so that it can be given all
// its settings first. One read from a file keeps the components it has
// and is written back as read: where its placement or rendering is
// missing (older files), the getters answer what the record's own fields
// give and the first setter that needs the component builds it from them
// and adds it. Nothing is made by reading or saving. Every setter checks
// write access first.
class OdDgRasterAttachmentHeader : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgRasterAttachmentHeader);

public:
  OdDgRasterAttachmentHeader();

  // The database the attachment belongs with while it is outside one:
  // OdError(eNoDatabase) for none, eWrongDatabase when it lives in another.
  void setDatabaseDefaults(OdDgDatabase* database);

  // Texts of string linkages: the image file (key 3) and two further
  // texts (keys 4 and 2) that travel with it.
  OdString getFileName() const;
  void setFileName(const OdString& name);
  OdString getKey4Text() const;
  void setKey4Text(const OdString& text);
  OdString getKey2Text() const;
  void setKey2Text(const OdString& text);

  // Placement: the corner of the first pixel and the world vectors of one
  // pixel along a scan line (u) and from one scan line to the next (v). A
  // stored zero vector is answered rebuilt a quarter turn from the other
  // (along X or Y when both are zero); without a placement component the
  // record's own origin with the plain axes. The setter also keeps the
  // angles of the new vectors and whether they leave the plain axes.
  void getOrientation(OdGePoint3d& origin, OdGeVector3d& u, OdGeVector3d& v) const;
  void setOrientation(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v);
  // The angle of u about the image normal from the X axis (or from the
  // normal's own reference axis when the image does not lie in the XY
  // plane), and how far v leans away from the right angle to u.
  double getRotationAngle() const;
  double getSkewAngle() const;
  // Whether the pixel vectors leave the plain pair u along +X, v along +Y.
  bool isTransformed() const;
  // The size of the whole image along u and v. The setter scales the pixel
  // vectors so that they keep the pixel count they had (a vector that spans
  // no whole pixel of the old extent is kept as it is).
  OdGePoint2d getExtent() const;
  void setExtent(const OdGePoint2d& extent);

  // Rendering switches.
  bool getTransparencyOn() const;
  void setTransparencyOn(bool on);
  bool getInvertOn() const;
  void setInvertOn(bool on);
  bool getRenderBit22() const;
  void setRenderBit22(bool on);
  // Views 1 to 8; any other number answers false and changes nothing.
  bool getViewDisplay(OdUInt32 view) const;
  void setViewDisplay(OdUInt32 view, bool on);
  // Colours as RGB (red lowest) of the two pixel values of a two-colour
  // image.
  OdUInt32 getBackgroundColor() const;
  void setBackgroundColor(OdUInt32 rgb);
  OdUInt32 getForegroundColor() const;
  void setForegroundColor(OdUInt32 rgb);
  // Two values kept for the image's rendering, and the key by which the
  // attachments of one display plane are ordered.
  double getRenderValue1() const;
  void setRenderValue1(double value);
  double getRenderValue2() const;
  void setRenderValue2(double value);
  OdUInt32 getRenderMode() const;
  void setRenderMode(OdUInt32 key);

  // 1 back, 2 design, 3 front: where the image goes against the model's
  // vector content. Kept by the rendering component; 1 without one. The
  // setter keeps 2 and 3 and takes any other value as 1.
  OdUInt32 getDisplayPlane() const;
  void setDisplayPlane(OdUInt32 plane);
  // The order of rasters that share a plane: the display priority of the
  // attachment's record (0 outside -10,000,000..10,000,000).
  OdInt32 getRasterPriority() const;
  // The frame the first element-id dependency linkage (0x56D0) names that
  // opens as a type-94 element; null when none does.
  OdDgElementId getRasterFrameId() const;
  // Drops the linkage that names the current frame and, for a non-null
  // id, adds one naming the new frame (application id 10011, value 1,
  // option 1).
  void setRasterFrameId(const OdDgElementId& frameId);

  // Joining a model brings the components kept beside the attachment in.
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;
  // Forgets every component: the child list is emptied and those kept
  // beside are dropped (the elements themselves stay in the database), so
  // the next access finds them anew: a record read from a file answers its
  // own fields, a new one the defaults, until a setter makes them again.
  void resetComponents();

  // The second image file name (key 31), tried when the first is not
  // found.
  OdString getAlternateFileName() const;
  void setAlternateFileName(const OdString& name);
  // The layout of the record's own fields: 0 for the older one, which
  // carries the whole rendering flag word beside them.
  OdInt16 getFormatVersion() const;

  // Placement values one by one. The origin and the two extents are kept by
  // the record's own fields too; without a placement the origin is the
  // record's own.
  OdGePoint3d getOrigin() const;
  void setOrigin(const OdGePoint3d& origin);
  OdGeVector3d getUVector() const;
  OdGeVector3d getVVector() const;
  // A zero vector changes nothing. When the length changes, the extent
  // along it keeps the pixel count: the image's when it is loaded, else
  // the old extent's whole pixels (100 for an old zero vector); only where
  // a model gives the extent its units.
  void setUVector(const OdGeVector3d& u);
  void setVVector(const OdGeVector3d& v);
  // The rotation and skew last set (radians), kept beside the vectors.
  double getRotation() const;
  void setRotation(double angle);
  double getSkew() const;
  void setSkew(double angle);
  double getExtentX() const;
  void setExtentX(double extent);
  double getExtentY() const;
  void setExtentY(double extent);
  // Dots per inch along each axis. The pair's setter takes only two
  // non-zero values, keeps them (whole numbers) in the record's own fields
  // too and scales the pixel vectors by the change; the single setters
  // change the placement's value alone. The pair's setter answers eOk,
  // also when it changes nothing.
  OdGePoint2d getScanResolution() const;
  OdResult setScanResolution(const OdGePoint2d& dpi);
  double getScanResolutionX() const;
  void setScanResolutionX(double dpi);
  double getScanResolutionY() const;
  void setScanResolutionY(double dpi);

  // Rendering switches and values not named above: bit 13 (the pixel
  // vectors leave the model axes), bit 21 (the clip components apply).
  bool getRotatedFlag() const;
  void setRotatedFlag(bool on);
  bool getClipOn() const;
  void setClipOn(bool on);
  // Two signed levels as fractions -1 to 1 (byte / 127 at or above zero,
  // byte / 128 below); the setters bring the value within and round it.
  double getLevelA() const;
  void setLevelA(double level);
  double getLevelB() const;
  void setLevelB(double level);
  OdInt8 getLevelAByte() const;
  void setLevelAByte(OdInt8 value);
  OdInt8 getLevelBByte() const;
  void setLevelBByte(OdInt8 value);
  OdUInt32 getTransparentColor() const;
  void setTransparentColor(OdUInt32 rgb);
  OdUInt32 getFourthColor() const;
  void setFourthColor(OdUInt32 rgb);
  // 0 to 1, stored as 255 times the value, fraction dropped (brought
  // within 0 to 1 first).
  double getOpacity() const;
  void setOpacity(double opacity);

  // The two transparency tables (256 palette indexes, 32 colour ranges).
  // A getter past the count answers a zero entry; the setters make the
  // table when it is missing; a full table ignores an addition; removal
  // past the count changes nothing.
  OdUInt32 getTransparencyCount() const;
  OdDgRasterTransparencyEntry getTransparencyEntry(OdUInt32 index) const;
  void setTransparencyEntry(OdUInt32 index, const OdDgRasterTransparencyEntry& entry);
  void addTransparencyEntry(const OdDgRasterTransparencyEntry& entry);
  void removeTransparencyEntry(OdUInt32 index);
  OdUInt32 getRGBTransparencyCount() const;
  OdDgRasterRGBTransparencyEntry getRGBTransparencyEntry(OdUInt32 index) const;
  void setRGBTransparencyEntry(OdUInt32 index, const OdDgRasterRGBTransparencyEntry& entry);
  void addRGBTransparencyEntry(const OdDgRasterRGBTransparencyEntry& entry);
  void removeRGBTransparencyEntry(OdUInt32 index);

  // The clip loops: boundaries (clip word bit 0 set) and masks, each in
  // child order. Indexes count in 16 bits, as the records number the
  // loops (higher bits are ignored); an index at or beyond the count
  // answers no points and changes nothing; eInvalidInput for a loop of more
  // than 65,535 points. A set tells the raster frame always; an add or a
  // remove tells it only when `notify` is set.
  OdUInt32 getClipBoundaryCount() const;
  OdUInt32 getClipMaskCount() const;
  OdGePoint2dArray getClipBoundary(OdUInt32 index) const;
  OdGePoint2dArray getClipMask(OdUInt32 index) const;
  void setClipBoundary(OdUInt32 index, const OdGePoint2dArray& points);
  void setClipMask(OdUInt32 index, const OdGePoint2dArray& points);
  void addClipBoundary(const OdGePoint2dArray& points, bool notify = true);
  void addClipMask(const OdGePoint2dArray& points, bool notify = true);
  void removeClipBoundary(OdUInt32 index, bool notify = true);
  void removeClipMask(OdUInt32 index, bool notify = true);

  // Plain switches: whether the attachment draws itself though a frame
  // exists, and whether the drawing maps the pixel vectors through the
  // view.
  bool getSelfDraw() const { return m_selfDraw; }
  void setSelfDraw(bool on) { m_selfDraw = on; }
  bool getViewTransformed() const { return m_viewTransformed; }
  void setViewTransformed(bool on) { m_viewTransformed = on; }

  // The attachment's interface by the names its users call it by; each
  // is the accessor named beside it.
  bool isTransparent() const { return getTransparencyOn(); }
  void setTransparent(bool on) { setTransparencyOn(on); }
  bool isInverted() const { return getInvertOn(); }
  void setInverted(bool on) { setInvertOn(on); }
  bool isClipOn() const { return getClipOn(); }
  bool getRenderSwitch22() const { return getRenderBit22(); }
  void setRenderSwitch22(bool on) { setRenderBit22(on); }
  bool isViewOn(OdUInt32 view) const { return getViewDisplay(view); }
  void setViewOn(OdUInt32 view, bool on) { setViewDisplay(view, on); }
  void setTransformed(bool on) { setRotatedFlag(on); }
  // Contrast and brightness, -1 to 1.
  double getContrast() const { return getLevelA(); }
  void setContrast(double value) { setLevelA(value); }
  double getBrightness() const { return getLevelB(); }
  void setBrightness(double value) { setLevelB(value); }
  double getTransparencyLevel() const { return getOpacity(); }
  void setTransparencyLevel(double value) { setOpacity(value); }
  OdUInt32 getDisplayOrder() const { return getRenderMode(); }
  void setDisplayOrder(OdUInt32 key) { setRenderMode(key); }
  OdString getFullFileName() const { return getAlternateFileName(); }
  // The path of the image file (key 31, may begin with "FILE://") and the
  // clip switch, as importers ask for them.
  OdString getFilePath() const { return getAlternateFileName(); }
  bool getClippingFlag() const { return getClipOn(); }
  void setFullFileName(const OdString& name) { setAlternateFileName(name); }
  OdString getName4() const { return getKey4Text(); }
  void setName4(const OdString& text) { setKey4Text(text); }
  OdString getName2() const { return getKey2Text(); }
  void setName2(const OdString& text) { setKey2Text(text); }
  // The tint (the first stored colour) and the fourth colour: true, and
  // the colour filled in, only while the rendering component is there.
  bool getTintColor(OdUInt32& rgb) const;
  void setTintColor(OdUInt32 rgb) { setTransparentColor(rgb); }
  bool getRenderColor4(OdUInt32& rgb) const;
  void setRenderColor4(OdUInt32 rgb) { setFourthColor(rgb); }
  OdUInt32 getIndexTransparencyCount() const { return getTransparencyCount(); }
  OdDgRasterTransparencyEntry getIndexTransparency(OdUInt32 i) const { return getTransparencyEntry(i); }
  void setIndexTransparency(OdUInt32 i, const OdDgRasterTransparencyEntry& e) { setTransparencyEntry(i, e); }
  void addIndexTransparency(const OdDgRasterTransparencyEntry& e) { addTransparencyEntry(e); }
  void removeIndexTransparency(OdUInt32 i) { removeTransparencyEntry(i); }
  OdDgRasterRGBTransparencyEntry getRGBTransparency(OdUInt32 i) const { return getRGBTransparencyEntry(i); }
  void setRGBTransparency(OdUInt32 i, const OdDgRasterRGBTransparencyEntry& e) { setRGBTransparencyEntry(i, e); }
  void addRGBTransparency(const OdDgRasterRGBTransparencyEntry& e) { addRGBTransparencyEntry(e); }
  void removeRGBTransparency(OdUInt32 i) { removeRGBTransparencyEntry(i); }
  // The transparency of the palette index of a two-colour image's
  // background (the inverted switch, 0 or 1) and of its foreground (the
  // other index): that of the index table's first entry for it, 0 for
  // none; the setters replace that entry's value or append one.
  double getBackgroundTransparency() const;
  void setBackgroundTransparency(double value);
  double getForegroundTransparency() const;
  void setForegroundTransparency(double value);
  // The turn of the image about its normal and its skew, kept with the
  // pixel vectors (lengths kept), then stored as the placement's angles.
  void setRotationAngle(double angle);
  void setSkewAngle(double angle);

  // The image: its pixel size (the outputs untouched without one), a
  // format code from its colour depth (6 above 24 bits, 1 from 9 to 24, 3
  // from 5 to 8, 2 from 2 to 4, 9 below 2; 0 without an image), its
  // palette size and one palette colour (0xRRGGBB, i modulo 256; 0 past
  // the palette or without an image).
  void getImageSize(OdUInt32& width, OdUInt32& height) const;
  OdUInt32 getRasterFormat() const;
  OdUInt32 getPaletteSize() const;
  OdUInt32 getPaletteColor(OdUInt32 index) const;
  // Loads the image (the unload request cleared first): eOk, or
  // eFileNotFound when nothing could be loaded. Unloading drops it and
  // stands until the next load: nothing loads in between.
  OdResult loadImage(bool assertWrite = true);
  void unloadImage(bool assertWrite = true);
  // The link to the frame, then with mode 1 the attachment takes the
  // frame's settings and the frame links back; with mode 2 the frame takes
  // the attachment's. Mode 0 is the link alone.
  void setRasterFrameId(const OdDgElementId& frameId, int mode);
  // The frame, made in the attachment's model when there is none; null
  // outside a model.
  OdDgElementId getOrCreateRasterFrameId();
  // The database the attachment is made for: its own when it has one
  // (eWrongDatabase for another); eNoDatabase for none, eAlreadyInDb once
  // it has a handle.
  void setDatabase(OdDgDatabase* database);

  // The two transient switches a raster frame sets while it asks the
  // attachment for its view extents: drawn through the frame, and the
  // frame's display property bit 12 (the pixel vectors follow the view).
  bool isDrawnThroughFrame() const { return m_selfDraw; }
  void setDrawnThroughFrame(bool on) { m_selfDraw = on; }
  bool getFramePropertyBit12() const { return m_viewTransformed; }
  void setFramePropertyBit12(bool on) { m_viewTransformed = on; }
  // Whether the rendering component is there (colours and tones count
  // only then).
  bool hasRenderComponent() const;
  // Loop i of each clip list into `points`: false, `points` untouched,
  // for i outside the list.
  bool getClipBoundary(OdUInt32 index, OdGePoint2dArray& points) const;
  bool getClipMask(OdUInt32 index, OdGePoint2dArray& points) const;

  // Drawing: an attachment with a raster frame draws nothing of its own
  // (the frame draws the image); one without draws its image found beside
  // the drawing or in the configured folders, placed, clipped and
  // coloured as stored. A missing image draws nothing and fails nothing.
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  void subViewportDraw(OdGiViewportDraw* vd) const override;
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  // The image parallelogram: pixel vectors times the image's pixels, else
  // their directions times the extent.
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  OdResult subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const override;
  // Erasing a resident attachment erases its raster frame too.
  OdResult subErase(bool erasing) override;
  bool isErasingFrame() const { return m_erasingFrame; }
  // A copy with copies of the components and no raster frame.
  OdDgElementPtr clone() const;

  // With `withComponents` the origin, the extents and the placement's
  // pixel vectors are multiplied by the factor; without it only the
  // record's own origin and extents. Then the values kept beside the
  // geometry follow (scaleProperties).
  void scaleBy(bool withComponents, double factor);
  // A change of its model's units: an attachment its frame links back to,
  // in the frame's model, is left to the frame, which scales it with itself
  // (scaled on its own too it would change twice); any other takes the
  // scaling as a transform.
  OdResult applyModelUnitScale(double factor) override;

protected:
  // The record's own origin through the matrix, its extents by the shorter
  // of the matrix's X and Y axes, and every component moved with it.
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

private:
  // The clip components of one kind, in child order (or kept order).
  std::vector<OdSmartPtr<OdDgRasterAttachmentComponentClip>> clips(bool boundaries, bool forWrite) const;
  void addClip(bool boundary, const OdGePoint2dArray& points, bool notify);
  void removeClip(bool boundary, OdUInt32 index, bool notify);
  // The placement and rendering an older record gives through its own
  // fields, for a record read without them.
  OdDgElementPtr componentFromOwnFields(OdRxClass* cls) const;
  // A placement made from the record's own fields takes the extents it was
  // given (those of 100 scanned pixels where no image tells) into them.
  void keepExtentsOf(const OdDgElementPtr& made) const;
  // Every component: the children once resident, else those kept beside.
  std::vector<OdDgElementPtr> allComponents(bool forWrite) const;

  mutable std::vector<OdDgElementPtr> m_keptOthers;
  bool m_selfDraw = false;
  bool m_viewTransformed = false;
  bool m_erasingFrame = false;

private:
  // The component of class `cls`: a child once the attachment is resident,
  // else the one kept beside it. With `create` a missing one is made (for
  // an attachment made in memory); null otherwise. `forWrite` opens a
  // resident one for write.
  OdDgElementPtr component(OdRxClass* cls, bool create, bool forWrite) const;
  OdSmartPtr<OdDgRasterAttachmentComponentRender> render(bool create) const;
  OdSmartPtr<OdDgRasterAttachmentComponentGeo> geo(bool create, bool forWrite) const;
  // The components kept beside a resident attachment join its database.
  void joinKeptComponents() const;
  bool isResident() const;
  // The record's own fields: the image's scan resolution, origin and
  // extent as the record keeps them beside its components.
  OdDgByteArray ownFields() const;
  void storeOwnFields(const OdDgByteArray& fields);

  mutable OdDgElementPtr m_keptGeo;
  mutable OdDgElementPtr m_keptRender;

public:
  // The image the attachment's texts name (the file name, else the text of
  // string linkage key 31), found and loaded once and kept until a name
  // changes or a reload is asked for; a pending reload is served first (an
  // image that was never loaded is not loaded by it).
  RasterImageCache& getImageHolder() const;
  // The holder under the name the drawing shared with the raster frame
  // asks for.
  RasterImageCache& imageCache() const { return getImageHolder(); }
  // Serves a pending reload, then marks the holder for a reload (non-zero)
  // or clears the mark (zero).
  RasterImageCache& markImageReload(OdUInt8 value) const;
  // The image, loaded on first use; null when it cannot be had.
  std::shared_ptr<OdGiRasterImage> getImage() const;

private:
  mutable OdDgRasterImageCacheSlot m_imageCache;

public:
  // The linked frame's settings into the attachment: names (the four
  // texts), geometry (origin, scan resolution, extent, then the pixel
  // vectors), display (switch 22, the two values, the levels, the plane,
  // the view switches, transparency, and each colour the frame holds as
  // the RGB value of its index). Nothing without a frame.
  void updateFromFrame(bool names, bool geometry, bool display);
  // The linked frame takes the attachment's settings of those groups.
  void notifyFrame(bool names, bool geometry, bool display) const;
  // Whatever draws the linked frame draws it anew.
  void notifyFrameGraphics() const;
  // Set by the frame when its clip loops change: the attachment makes its
  // clip components anew from the frame's loops before they are next used
  // (the clip operations and the drawing ask for this first).
  void setClipSyncPending(bool on) { m_clipSyncPending = on; }
  bool isClipSyncPending() const { return m_clipSyncPending; }
  void syncClipsFromFrame() const;
  // Whether the attachment still waits for a frame of its own: one that
  // has not had one yet and is no clone (a file's attachments join their
  // model by the loading, which never asks for one).
  bool isFrameWanted() const;
  // A new attachment in a model that finds no frame gets one: made in its
  // model, linked, and given the attachment's settings.
  void ensureRasterFrame();

private:
  // The handle of the frame last found; taken again while a linkage still
  // lists it and it names a frame.
  mutable OdUInt64 m_frameHandleCache = 0;
  mutable bool m_clipSyncPending = false;
  bool m_frameWanted = true;
  // Set while the attachment takes the frame's settings: what it is given
  // then is not passed back.
  bool m_takingFromFrame = false;
  // After a change of a group of settings: the linked frame takes them and
  // whatever draws it hears of it.
  void frameSettingsChanged(bool names, bool geometry, bool display) const;
  // After a clip component of one kind changed: the frame makes its clip
  // elements of that kind anew from the attachment's.
  void clipsChangedForFrame(bool boundaries) const;
};

// The kinds whose fields are kept as bytes (binary, continuous and RGB
// images, colour table, mask): the component header, then every byte to
// the record's end, written back unchanged (getComponentBytes).
#define VT_RASTER_RAW_COMPONENT(Name)                                                             \
  class Name : public OdDgRasterAttachmentComponent                                               \
  {                                                                                               \
    DG_DECLARE_ELEMENT_MEMBERS(Name);                                                             \
                                                                                                  \
  public:                                                                                         \
    Name();                                                                                       \
  };
VT_RASTER_RAW_COMPONENT(OdDgRasterAttachmentComponentBinary)
VT_RASTER_RAW_COMPONENT(OdDgRasterAttachmentComponentContinuous)
VT_RASTER_RAW_COMPONENT(OdDgRasterAttachmentComponentRGB)
VT_RASTER_RAW_COMPONENT(OdDgRasterAttachmentComponentColorTable)
VT_RASTER_RAW_COMPONENT(OdDgRasterAttachmentComponentMask)
#undef VT_RASTER_RAW_COMPONENT
