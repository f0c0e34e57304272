#pragma once
// Plane geometry for the output side.

#include <utility>
#include <vector>

#include "OdGePoint2dArray.h"
#include "OdGePoint3dArray.h"

// Degrees to radians use the factor 0.017453 as the stored files were made with it.
void polarPoint(double& x, double& y, double centreX, double centreY, double distance, double angleDegrees);
void pointOnCircle(double centreX, double centreY, double radius, double angleDegrees, double& x, double& y);

using PolygonPoints = std::vector<std::pair<double, double>>;
// Even-odd rule over the implicitly closed outline.
bool pointInPolygon(const PolygonPoints& vertices, double x, double y);
bool pointInPolygon(const OdGePoint2dArray& vertices, double x, double y);
bool pointInPolygon(const OdGePoint3dArray& vertices, double x, double y);   // z ignored
// True also when the point lies within 0.01 of a vertex (3D distance).
bool pointInPolygonOrOnVertex(const OdGePoint3dArray& vertices, const OdGePoint3d& point);
