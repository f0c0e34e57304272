// Annotation cells: cells (type 2) that keep the annotation scale they were
// made at in the X-attribute of handler 0x57020000 (one double), whose
// presence makes them annotative. Drawn in a model where annotation scaling
// applies, they are scaled about their origin by the model's scale over
// their own.
#pragma once

#include "cells/DgCellHeaderElements.h"

class OdGeExtents3d;
class OdGiWorldDraw;

// The annotation state a cell keeps beside its bytes: read from the
// X-attribute on first use (or given by the annotative setter, which reads
// nothing).
struct OdDgAnnotationCellState
{
  double scale = 1.0;
  bool annotative = false;
  bool loaded = false;
};

class OdDgAnnotationCellHeader2d : public OdDgCellHeader2d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgAnnotationCellHeader2d);

public:
  OdDgAnnotationCellHeader2d();
  virtual bool isAnnotative() const;
  // Write check; the X-attribute goes or comes with the flag, holding the
  // scale kept.
  virtual void setAnnotative(bool on);
  virtual double getAnnotationScale() const;
  // Write check. A scale above 0 is stored (and makes the cell annotative);
  // then the cell is transformed by the scaling about its origin by the new
  // scale over the old, whose result is answered. A scale that is not
  // above 0 changes nothing and answers eInvalidInput.
  virtual OdResult setAnnotationScale(double scale);

  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  OdResult subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const override;
  // New bytes: the state is read from them again on first use.
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void copyRecordFrom(const OdDgElement& other) override;

private:
  mutable OdDgAnnotationCellState m_annotation;
};

class OdDgAnnotationCellHeader3d : public OdDgCellHeader3d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgAnnotationCellHeader3d);

public:
  OdDgAnnotationCellHeader3d();
  virtual bool isAnnotative() const;
  virtual void setAnnotative(bool on);
  virtual double getAnnotationScale() const;
  virtual OdResult setAnnotationScale(double scale);

  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  OdResult subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const override;
  // New bytes: the state is read from them again on first use.
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void copyRecordFrom(const OdDgElement& other) override;

private:
  mutable OdDgAnnotationCellState m_annotation;
};

// Reads the annotation state of a cell-like element from its X-attributes:
// annotative with the stored scale when its first X-attribute of handler
// 0x57020000 is an annotation cell X-attribute; loaded in every case.
// Detailing symbol cells read theirs the same way.
void odDgLoadAnnotationScale(const OdDgElement& cell, OdDgAnnotationCellState& state);


// Annotative switch and annotation scale of every annotative element
// class, whatever its own operations are called.
class OdDgAnnotativeObjectPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgAnnotativeObjectPE);

public:
  // The module's instance lives for the whole run: references are counted
  // but never delete it.
  void addRef() override { ++m_refs; }
  void release() override
  {
    if (m_refs > 0)
      --m_refs;
  }
  long numRefs() const override { return static_cast<long>(m_refs); }
  // False for no element or a class that is not annotative.
  virtual bool isAnnotative(const OdDgElement* element) const;
  virtual void setAnnotative(OdDgElement* element, bool on) const;
  // 1.0 for no element or a class that is not annotative.
  virtual double getAnnotationScale(const OdDgElement* element) const;
  virtual void setAnnotationScale(OdDgElement* element, double scale) const;

private:
  OdUInt32 m_refs = 0;
};

// Registers the annotative-object extension with one default object on the
// graphic element class, and attaches the static one to the annotative
// classes present (models, text, text nodes, annotation cells, and the
// classes whose annotation operations come with their own records);
// `undo` receives the detaching steps.
void odDgAttachAnnotativeObjectPE(std::vector<std::function<void()>>& undo);
