// Protocol extensions of texts and of the font table, and their start and
// stop with the module.
//
//   OdDgTextMirrorControlPE  asked by a text transform whether a mirroring
//                            matrix may mirror the glyphs; none is attached
//                            by the library (a host attaches its own)
//   OdDgFontTablePE          attached to the font table: writes a resource
//                            font as an SHX file and hears of resource font
//                            numbers no font answers
#pragma once

#include <functional>
#include <vector>

#include "OdRxObject.h"
#include "OdString.h"

class OdDgElement;
class OdDgFontTable;

class OdDgTextMirrorControlPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgTextMirrorControlPE);

public:
  // True lets a mirroring transform mirror the glyphs of the element; the
  // class's own answer keeps texts readable.
  virtual bool allowTextMirroring(const OdDgElement* element) const;
  // The mode the transform runs with: 1 mirrors the glyphs, 0 keeps them
  // readable; by default the answer of allowTextMirroring.
  virtual OdUInt8 getMirrorMode(const OdDgElement* element) const;
};

class OdDgFontTablePE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgFontTablePE);

public:
  // Writes the resource font named `fontName` in `table` as an SHX unifont
  // at `path`. False for a null table, a name no resource font has (a
  // TrueType entry of the name included) or a file that cannot be written.
  virtual bool saveRscFontAsShx(const OdDgFontTable* table, const OdString& fontName, const OdString& path) const;
  // Told by OdDgFontTable::getFont of a number below 256 that neither the
  // table nor the resource font map has; the library's instance does
  // nothing.
  virtual void onFontNotFound(OdUInt32 number) const;
};

// The mode a text transform of `element` runs with: 1 while its database
// explodes elements (pieces keep the exact geometry), else the answer of
// the mirror-control extension of its class, else 0.
OdUInt8 odDgTextMirrorMode(const OdDgElement& element);

// Registers both classes and attaches the library's font table extension;
// `undo` receives the steps that take them back, in reverse.
void odDgRegisterTextExtensions(std::vector<std::function<void()>>& undo);
