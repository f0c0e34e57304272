// The sun of a drawing: its direction from the solar date, time and place
// of the design file header, and the axes of the distant light that stands
// for it.
#pragma once

#include "database/DgHeaderSettings.h"
#include "OdGeVector3d.h"

class OdDgDatabase;

// The settings of the database's design file header when it is loaded;
// over no header (every setting 0) otherwise. Looking the header up this
// way loads nothing that a partial read left waiting.
OdDgHeaderSettings odDgLoadedHeaderSettings(const OdDgDatabase* db);

// The angle (radians) brought into 0 to 2π; 2π itself stays.
double odDgNormalizeAngle(double& angle);

struct OdDgSolarSettings
{
  OdUInt32 dateTimeWord = 0;      // day, hour, minute, month - 1, afternoon, daylight saving
  OdInt32 year = 0;
  double gmtOffset = 0.0;         // hours east of Greenwich
  OdDgDegMinSec latitude;
  OdDgDegMinSec longitude;
  double northAngle = 0.0;        // degrees

  // The settings of a design file header.
  static OdDgSolarSettings fromHeader(const OdDgHeaderSettings& header);
};

// The hour and minute in universal time: the stored local time (plus 12
// hours in the afternoon) less the time zone offset and daylight saving.
void odDgSolarUniversalTime(const OdDgSolarSettings& s, int& hour, int& minute);

// The unit vector from the scene towards the sun. eOutOfRange for a month
// outside 1 to 12, a day outside 1 to 31 or a year not above 0.
OdGeVector3d odDgComputeSunDirection(const OdDgSolarSettings& s);

// The axes of a distant light shining along `direction`: X the direction
// (the X axis for a zero one), Y and Z across it.
void odDgDistantLightAxes(const OdGeVector3d& direction, OdGeVector3d& x, OdGeVector3d& y, OdGeVector3d& z);
