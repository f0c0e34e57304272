#pragma once
// What the output devices ask of the drawing database, and nothing more. The
// conversion driver adapts the real database to this interface and stores it
// in drawingDatabase (DriverState.h); while that holds nothing the devices act
// as for "no database" (no layers, no dash arrays, no model-space entities).

#include <string>
#include <vector>

#include "OdString.h"

struct DevicePoint3
{
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

struct DeviceLayerState
{
  bool off = false;
  bool frozen = false;
  bool plottable = true;
};

struct DeviceTextStyle
{
  OdString name;
  OdString fontFile;
  bool erased = false;
};

// The exact class of a model-space entity as far as the extents device lists it
// (derived classes are not folded into their bases).
enum class DeviceEntityKind
{
  Other,
  MText,
  Circle,
  BlockReference,
  Polyline,   // lightweight polyline
  Polyline2d,
  Polyline3d
};

struct DeviceEntity
{
  DeviceEntityKind kind = DeviceEntityKind::Other;
  bool erased = false;
  // Geometric extents; hasExtents false when the entity gives none.
  bool hasExtents = false;
  DevicePoint3 minimum;
  DevicePoint3 maximum;
  // MText: contents with formatting codes and the corners of its text frame.
  OdString contents;
  std::vector<DevicePoint3> boundingPoints;
  // Circle.
  DevicePoint3 centre;
  double radius = 0.0;
  // Polylines: vertex positions in order and the closed flag.
  std::vector<DevicePoint3> vertices;
  bool closed = false;
};

class DeviceDatabase
{
public:
  virtual ~DeviceDatabase() = default;

  // False when the layer table has no such layer.
  virtual bool FindLayer(const OdString& name, DeviceLayerState& state) const = 0;
  // Name of the continuous line type record; false when the drawing has none.
  virtual bool ContinuousLineTypeName(OdString& name) const = 0;
  // Header variable "$UCSORG".
  virtual DevicePoint3 UcsOrigin() const = 0;
  // The text style table in table order, erased records included.
  virtual std::vector<DeviceTextStyle> TextStyles() const = 0;
  // The entities of the model-space block in the block's order, erased ones included.
  virtual std::vector<DeviceEntity> ModelSpaceEntities() const = 0;
};
