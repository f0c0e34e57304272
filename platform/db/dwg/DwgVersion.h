// The DWG file versions this reader knows, by the six-character tag every
// DWG file starts with.
#pragma once

#include <string>

enum class DwgVersion
{
  kUnknown = 0,
  kR13,      // AC1012
  kR14,      // AC1014
  kR2000,    // AC1015
  kR2004,    // AC1018
  kR2007,    // AC1021
  kR2010,    // AC1024
  kR2013,    // AC1027
  kR2018,    // AC1032
};

// The version of a tag ("AC1015"); kUnknown for any other text, including the
// tags of releases before R13 (see dwgIsPreR13Tag).
DwgVersion dwgVersionFromTag(const std::string& tag);
// True for the tags of the releases before R13 ("AC1.2" … "AC1009"), whose
// files have a different layout altogether.
bool dwgIsPreR13Tag(const std::string& tag);
const char* dwgVersionTag(DwgVersion version);
// The release name users know ("R2000", "2018").
const char* dwgVersionName(DwgVersion version);
// The number the database's version list gives the version (AC1015 is 23,
// AC1018 25 ...; 0 for kUnknown), as DXF proxies name the format of their
// data.
int dwgFormatNumber(DwgVersion version);
