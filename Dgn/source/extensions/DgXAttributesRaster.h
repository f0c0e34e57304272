// The X-attributes of raster frames (major 0x570B): the clip elements of
// the frame and the visibility of single PDF layers. Both keep the bytes
// they were read from until a setter runs; then they write their fields.
#pragma once

#include <map>
#include <vector>

#include "extensions/DgExtensionClasses.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdSmartPtr.h"

// Declared only: this header is read inside the extension class list,
// which the element header itself may include.
class OdDgElement;

// One clip of a raster frame: an element (a shape, usually) that belongs to
// no model, its id and the flag that picks which of the frame's two clip
// lists it joins.
struct OdDgRasterClipEntry
{
  OdUInt32 id = 0;
  OdSmartPtr<OdDgElement> element;
  bool flag = false;
};

// A record count, then per clip a 56-byte head (the entry's position, the
// clip kind 2 with the flag set and 1 without it, the record measure, the
// byte count after it, the element count) and the element's records,
// zlib-compressed.
class OdDgRasterClipXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgRasterClipXAttribute);

public:
  static constexpr OdUInt32 kHandlerId = 0x570B0000;
  OdDgRasterClipXAttribute();

  OdUInt32 getClipCount() const { return static_cast<OdUInt32>(m_entries.size()); }
  // OdError(eInvalidIndex) for an index not below the count.
  OdDgRasterClipEntry getClip(OdUInt32 index) const;
  void setClip(OdUInt32 index, const OdDgRasterClipEntry& entry);
  // The next id passes the larger of itself and the entry's id.
  void addClip(const OdDgRasterClipEntry& entry);
  // A shape through the points, as a clip of the next id.
  // OdError(eNotInitializedYet) while the shape classes are not registered.
  void addClipFromPoints3d(const std::vector<OdGePoint3d>& points, bool flag);
  void addClipFromPoints2d(const std::vector<OdGePoint2d>& points, bool flag);
  // Removes the first entry of the id unless it is the first entry.
  void removeClip(OdUInt32 id);
  OdUInt32 getNextId() const { return m_nextId; }
  // The records of the clips as they are now, edits made to an entry's
  // element in place included; clips unchanged since they were read or
  // set give the stored bytes as they are.
  void writeRawData(OdBinaryData& data) const override;

protected:
  void dataChanged() override;

private:
  void append(const OdDgRasterClipEntry& entry, const std::vector<OdUInt8>& components);
  void rewrite();
  std::vector<OdUInt8> clipRecords() const;
  // The records of the clips when the stored bytes were last read or
  // written: what tells an element edited in place from one left alone.
  std::vector<OdUInt8> m_recordsOfStored;
  std::vector<OdDgRasterClipEntry> m_entries;
  // The records of the components of each entry's element as read: they
  // follow the element's own record back while the entry keeps that element.
  std::vector<std::pair<OdSmartPtr<OdDgElement>, std::vector<OdUInt8>>> m_components;
  OdUInt32 m_nextId = 0;
};
typedef OdSmartPtr<OdDgRasterClipXAttribute> OdDgRasterClipXAttributePtr;

// A count, then per layer in ascending id order the id as signed decimal
// text in 16-bit units with a closing zero unit and a visibility byte; a
// zero byte pads the whole to an even length.
class OdDgPdfLayerVisibilityDifXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgPdfLayerVisibilityDifXAttribute);

public:
  static constexpr OdUInt32 kHandlerId = 0x570B0007;
  OdDgPdfLayerVisibilityDifXAttribute();

  OdUInt32 getLayerCount() const { return static_cast<OdUInt32>(m_layers.size()); }
  // Leaves the outputs as they were for an index not below the count.
  void getLayerAt(OdUInt32 index, OdUInt32& id, bool& visible) const;
  void setLayerVisibility(OdUInt32 id, bool visible);
  void removeLayer(OdUInt32 id);

protected:
  void dataChanged() override;

private:
  void readLayers();
  void rewrite();
  std::map<OdUInt32, bool> m_layers;
};
typedef OdSmartPtr<OdDgPdfLayerVisibilityDifXAttribute> OdDgPdfLayerVisibilityDifXAttributePtr;
