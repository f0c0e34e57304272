// Dependency linkages (id 0x56D0) found and stored in a record's raw
// linkage store by their application id. Records that keep one dependency
// of their own (a tag's target, for one) read and write it this way; a
// dependency of another application on the same record stays untouched.
// The kinds' own findByAppId, readFromStore and saveToStore
// (linkages/DgDependencyKinds.h) are built on these.
#pragma once

#include "linkages/DgDependencyKinds.h"
#include "record/DgLinkageStore.h"

// What every dependency kind shares: the common words read from raw bytes
// without reading the entries.
struct OdDgDependencyLinkageData
{
  // The root type (flag bits 10-13) of a raw dependency linkage, header
  // included; -1 for bytes too short to hold the flag word.
  static int peekRootType(const OdUInt8* bytes, std::size_t size);
  // The application id (bytes 4-5) and, when asked, value (bytes 6-7);
  // false for bytes too short to hold them.
  static bool peekAppId(const OdUInt8* bytes, std::size_t size, OdUInt16& appId, OdUInt16* appValue = nullptr);
  // The place, within the run of 0x56D0 linkages, of the first one whose
  // application id is `appId`; -1 for none.
  static int findNodeByAppId(const OdDgLinkageMultimap& store, OdUInt16 appId);
};
