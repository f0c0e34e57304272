// Hatch patterns of elements. A pattern lives in a pattern linkage (id
// 0x7D28); a symbol pattern's symbol in a dependency linkage (0x56D0,
// application id 10004, application value = its position among the
// element's symbol patterns), a DWG pattern's name in a string linkage of
// key 38 (the names in the order of the DWG patterns).
//
// The pattern linkage's own bytes belong to the linkage classes: they
// register a codec that turns them into pattern objects and back. The
// element keeps the object together with the symbol and name that live in
// the other linkages.
#pragma once

#include <vector>

#include "record/DgLinkageStore.h"
#include "OdRxObject.h"
#include "OdString.h"

struct OdDgHatchPatternEntry
{
  enum Type
  {
    kLinear = 0,
    kCross = 1,
    kSymbol = 2,
    kDWG = 3,
    kProxy = 4
  };
  Type type = kLinear;
  // The codec's pattern object (what the pattern linkage holds).
  OdRxObjectPtr pattern;
  // Symbol patterns: the handle of the symbol (a cell).
  OdUInt64 symbol = 0;
  // DWG patterns: the pattern's name.
  OdString name;
  // A pattern read from a linkage: that whole linkage as it was read
  // (empty for a pattern made here). Writing the pattern back keeps these
  // bytes while they still read as the pattern, and otherwise the header's
  // flags 13 and 15 and its size form, so that files written by others
  // come back as they were.
  OdDgLinkageBytes stored;
};

class OdDgPatternLinkageCodec
{
public:
  virtual ~OdDgPatternLinkageCodec() = default;
  // Fills type and pattern from one whole pattern linkage (header
  // included); false when it holds no pattern.
  virtual bool read(const OdUInt8* linkage, std::size_t size, OdDgHatchPatternEntry& out) const = 0;
  // The data bytes (after the header) of a pattern linkage for `entry`.
  virtual std::vector<OdUInt8> write(const OdDgHatchPatternEntry& entry) const = 0;
  // Multiplies the pattern's lengths by `factor`.
  virtual void scale(OdDgHatchPatternEntry& entry, double factor) const = 0;
};

// The codec in use; null while none is registered. Registering null
// removes it. The codec must outlive its registration.
void odDgSetPatternLinkageCodec(const OdDgPatternLinkageCodec* codec);
const OdDgPatternLinkageCodec* odDgPatternLinkageCodec();

// String linkage bytes (whole linkage): its key, its text, and a new
// linkage holding a text. OdError(eInvalidInput) for a text no linkage can
// hold.
OdUInt32 odDgRawStringLinkageKey(const OdDgLinkageBytes& linkage);
OdString odDgRawStringLinkageText(const OdDgLinkageBytes& linkage);
OdDgLinkageBytes odDgMakeRawStringLinkage(OdUInt32 key, const OdString& text);

// Dependency linkages of element-id roots (root type 0): application id
// and value, the root count and the first root; false when the bytes are
// another kind or too short for what they claim.
struct OdDgElementIdDependency
{
  OdUInt16 appId = 0;
  OdUInt16 appValue = 0;
  OdUInt16 flags = 0;
  std::vector<OdUInt64> roots;
};
bool odDgReadElementIdDependency(const OdDgLinkageBytes& linkage, OdDgElementIdDependency& out);
// A whole linkage for it (root type 0 in the flag word's bits 10-13).
OdDgLinkageBytes odDgMakeElementIdDependency(const OdDgElementIdDependency& dependency);
