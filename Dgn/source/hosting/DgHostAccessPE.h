// What generic host code asks of single objects of a DGN database: a layer
// is a level, a block a model (or a shared cell definition, a named
// group), a block reference a shared cell reference, a reference
// attachment, a dimension drawn through its proxy cell or any other
// graphic element, a material a material record or the default white
// material, a visual style a display style. The module attaches one static
// extension of each kind to the classes that answer it while it runs.
#pragma once

#include <functional>
#include <vector>

#include "drawing/DgDatabasePE.h"
#include "OdGeMatrix3d.h"

class OdDbBaseLayerPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDbBaseLayerPE);

public:
  virtual OdString getLayerName(const OdRxObject* layer) const = 0;
  virtual bool isLayerOff(const OdRxObject* layer) const = 0;
  virtual bool getLayerFlagBit14(const OdRxObject* layer) const = 0;
  virtual void setLayerOff(OdRxObject* layer, bool off) const = 0;
  virtual void setLayerFlagBit14(OdRxObject* layer, bool on) const = 0;
  virtual bool getLayerLinetype(const OdRxObject* layer, OdDgBaseLinetype& linetype) const = 0;
};

// Levels: off is the display flag (bit 5 of the flags word) clear. The
// setters record the level for undo before they change it and do nothing
// for null. Reading a level whose data is cut short throws eEndOfFile.
class OdDgBaseLayerPEImpl : public OdDbBaseLayerPE
{
public:
  void addRef() override {}
  void release() override {}
  OdString getLayerName(const OdRxObject* layer) const override;
  bool isLayerOff(const OdRxObject* layer) const override;
  bool getLayerFlagBit14(const OdRxObject* layer) const override;
  void setLayerOff(OdRxObject* layer, bool off) const override;
  void setLayerFlagBit14(OdRxObject* layer, bool on) const override;
  // A level has no linetype of its own: cleared, and false.
  bool getLayerLinetype(const OdRxObject* layer, OdDgBaseLinetype& linetype) const override;
};

class OdDbBaseBlockPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDbBaseBlockPE);

public:
  virtual bool isBlockDatabaseResident(const OdRxObject* block) const = 0;
  virtual OdString getBlockName(const OdRxObject* block) const = 0;
};

class OdDgBaseBlockPEImpl : public OdDbBaseBlockPE
{
public:
  void addRef() override {}
  void release() override {}
  // An element: whether it has a handle in a database; anything else: true.
  bool isBlockDatabaseResident(const OdRxObject* block) const override;
  // A shared cell definition's, a model's or a named group's name; empty
  // for what is no block.
  OdString getBlockName(const OdRxObject* block) const override;
};

class OdDbBaseBlockRefPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDbBaseBlockRefPE);

public:
  virtual OdDgElementId getBlockId(const OdRxObject* reference) const = 0;
  virtual OdGeMatrix3d getBlockTransform(const OdRxObject* reference) const = 0;
  virtual bool isBlockReference(const OdRxObject* reference) const = 0;
  virtual bool hasOwnBlock(const OdRxObject* reference) const = 0;
  virtual bool isReferenceKind(const OdRxObject* reference) const = 0;
};

// A shared cell reference shows its definition placed at its origin; a
// dimension with a proxy cell shows that cell, placed by the proxy cell
// option and scaled to working units; a reference attachment shows the
// model (or named group) of its file, placed into the host model. Other
// graphic elements are no block references: no block, the identity.
class OdDgBaseBlockRefPEImpl : public OdDbBaseBlockRefPE
{
public:
  void addRef() override {}
  void release() override {}
  OdDgElementId getBlockId(const OdRxObject* reference) const override;
  OdGeMatrix3d getBlockTransform(const OdRxObject* reference) const override;
  // Shared cell references, reference attachments and dimensions in a
  // database whose proxy cell option names a cell.
  bool isBlockReference(const OdRxObject* reference) const override;
  bool hasOwnBlock(const OdRxObject*) const override { return false; }
  // Shared cell references, dimensions and reference attachments.
  bool isReferenceKind(const OdRxObject* reference) const override;
};

class OdDbBaseMaterialPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDbBaseMaterialPE);

public:
  virtual OdString getMaterialName(const OdRxObject* material) const = 0;
  virtual bool isDefaultMaterial(const OdRxObject* material) const = 0;
};

class OdDgBaseMaterialPEImpl : public OdDbBaseMaterialPE
{
public:
  void addRef() override {}
  void release() override {}
  // A material record's name; empty for anything else.
  OdString getMaterialName(const OdRxObject* material) const override;
  // Only the white material is the default one.
  bool isDefaultMaterial(const OdRxObject* material) const override;
};

class OdDbBaseVisualStylePE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDbBaseVisualStylePE);

public:
  virtual OdString getVisualStyleName(const OdRxObject* style) const = 0;
  virtual bool getVisualStyleSwitch(const OdRxObject* style) const = 0;
};

// Display styles: their name, and whether the style stays out of the
// style picker (an internal style); anything else: empty and true.
class OdDgBaseVisualStylePEImpl : public OdDbBaseVisualStylePE
{
public:
  void addRef() override {}
  void release() override {}
  OdString getVisualStyleName(const OdRxObject* style) const override;
  bool getVisualStyleSwitch(const OdRxObject* style) const override;
};

OdDbBaseLayerPE* odDgLayerPE();
OdDbBaseBlockPE* odDgBlockPE();
OdDbBaseBlockRefPE* odDgBlockRefPE();
OdDbBaseMaterialPE* odDgMaterialPE();
OdDbBaseVisualStylePE* odDgVisualStylePE();

// Registers the six extension classes (those a host registered stay its
// own) and attaches the layout, block, block reference, layer, material
// and visual style extensions to the classes that answer them; `undo`
// receives the steps that detach and unregister them at module stop.
void odDgRegisterHostAccessExtensions(std::vector<std::function<void()>>& undo);
