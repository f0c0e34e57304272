/*
 * Keeps an annotation scale on 2d and 3d cells and offers one common interface to the annotation
 * scale of many element kinds. The cell's scale lives in an X-attribute and is read on first use
 * into a small state object, which the setters update and which is reset when the record is
 * replaced. Changing the scale resizes the stored geometry, while drawing applies a temporary
 * transform from the stored scale to the one the drawing asks for. The extension at the end holds
 * no data of its own and forwards to the first class that matches the element.
 */
#include "elements/DgElement.h"

#include <cmath>
#include <cstring>

#include "extensions/DgExtensionClasses.h"
#include "elements/DgGraphicsElementPE.h"
#include "OdByteWriter.h"
#include "OdRxObjectImpl.h"
#include "OdError.h"
#include "OdGiBaseVectorizer.h"
#include "OdGiGeometry.h"
#include "OdGiDrawable.h"
#include "cells/DgAnnotationCells.h"
#include "cells/DgCellHeaderElements.h"
#include "detailing/DgDetailingSymbol.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "cells/DgSharedCellElements.h"
#include "texttables/DgTableElement.h"

namespace
{
constexpr OdUInt32 kAnnotationHandler = 0x57020000;

// Replaces the stored scale with a single attribute holding one eight-byte double. Existing ones
// are removed first, since the loader looks at the first it finds and an old one could hide the
// new scale.
void writeScaleXAttribute(OdDgElement& cell, double scale)
{
  OdDgByteArray data(8);
  OdByteWriter(data.data(), data.size()).doubleAt(0, scale);
  // Build the new set aside: a damaged stored set refuses the addition and
  // keeps the attribute it had.
  const OdDgByteArray before = cell.xAttributeSet();
  cell.removeXAttributes(kAnnotationHandler);
  try
  {
    cell.addXAttribute(kAnnotationHandler, 0, data);
  }
  catch (const OdError&)
  {
    // Puts the old attributes back before passing the error on. The callers update their state
    // after this function returns, so state and attributes still agree after a failure.
    cell.setXAttributeSet(before);
    throw;
  }
}

template <class Cell>
const OdDgAnnotationCellState& stateOf(const Cell& cell, OdDgAnnotationCellState& state)
{
  // Loads on the first question and answers from the state afterwards, so code that changes the
  // attribute by other means must also reset the state.
  if (!state.loaded)
    odDgLoadAnnotationScale(cell, state);
  return state;
}

// Changes the attribute and the flag but not the geometry. After turning off, the scale survives
// in the state alone, so it is forgotten once the record is read again or copied over.
template <class Cell>
void setAnnotativeOf(Cell& cell, OdDgAnnotationCellState& state, bool on)
{
  cell.assertWriteEnabled();
  // The flag is taken as given; the stored scale, if any, is read first so
  // that turning annotation on again writes the scale the cell had.
  if (!state.loaded)
    odDgLoadAnnotationScale(cell, state);
  if (on)
    writeScaleXAttribute(cell, state.scale);
  else
    cell.removeXAttributes(kAnnotationHandler);
  state.loaded = true;
  state.annotative = on;
  cell.setModified(true);
}

// Stores the new scale, makes the cell annotative even if it was not, and resizes its geometry
// about its origin by new over old. Going from 2 to 5 scales by 2.5.
template <class Cell>
OdResult setScaleOf(Cell& cell, OdDgAnnotationCellState& state, double scale)
{
  cell.assertWriteEnabled();
  if (!state.loaded)
    odDgLoadAnnotationScale(cell, state);
  // A scale that is not above 0 (or not a number) can neither be stored nor
  // give a usable factor.
  if (!(scale > 0.0) || !std::isfinite(scale))
    return eInvalidInput;
  // Kept before the state is overwritten, as the factor below is measured from it.
  const double old = state.scale;
  writeScaleXAttribute(cell, scale);
  state.scale = scale;
  state.loaded = true;
  state.annotative = true;
  cell.setModified(true);
  // A cell stored with no usable scale grows from scale 1.
  const double from = old > 1e-10 && std::isfinite(old) ? old : 1.0;
  const double factor = scale / from;
  // An equal scale needs no transform, yet the attribute has been written and the cell is
  // annotative by now.
  if (std::fabs(factor - 1.0) <= 1e-10)
    return eOk;
  // The scale is already stored when this runs, so a failure returned from here does not undo it.
  return cell.transformBy(OdGeMatrix3d::scaling(factor, cell.getOrigin()));
}

// A 2d cell is scaled about a point at z 0, whatever z its origin reports.
OdGePoint3d drawOrigin(const OdDgCellHeaderElement& cell)
{
  OdGePoint3d o = cell.getOrigin();
  if (!cell.is3d())
    o.z = 0.0;
  return o;
}

template <class Cell>
bool drawScaled(const Cell& cell, const OdDgAnnotationCellState& state, OdGiWorldDraw* wd)
{
  // The qualified call goes straight to the base drawing. A virtual call would come back into
  // drawScaled and never end.
  if (!wd || !OdDgGraphicsElement::usesAnnotationScale(&cell, wd))
    return cell.OdDgCellHeaderElement::subWorldDraw(wd);
  // The geometry is stored at the cell's own scale, so it is drawn by the ratio of the two: 10
  // asked for and 5 stored gives a factor of 2.
  const double a = OdDgGraphicsElement::getDrawAnnotationScale(&cell, wd);
  double d = state.scale;
  // A stored scale of zero or one that is not finite counts as 1, which keeps the division below
  // defined.
  if (std::fabs(d) <= 1e-10 || !std::isfinite(d))
    d = 1.0;
  double factor = a / d;
  // A ratio that cannot be used as a scale draws the cell at its stored size instead of collapsing
  // it.
  if (!std::isfinite(factor) || std::fabs(factor) <= 1e-10)
    factor = 1.0;
  wd->geometry().pushModelTransform(OdGeMatrix3d::scaling(factor, drawOrigin(cell)));
  bool done = true;
  try
  {
    done = cell.OdDgCellHeaderElement::subWorldDraw(wd);
  }
  catch (...)
  {
    // The transform is popped on the error path too; left on the stack, it would scale whatever is
    // drawn next.
    wd->geometry().popModelTransform();
    throw;
  }
  wd->geometry().popModelTransform();
  return done;
}

// Extents of the drawing itself, so that the annotation scaling counts.
OdResult extentsAsDrawn(const OdDgElement& cell, OdGeExtents3d& extents)
{
  // Runs the cell through an extents calculator, so its own drawing code with the scaling
  // transform decides the result. If nothing was drawn, the caller's extents are left untouched.
  OdGiExtCalc calc;
  calc.setRegenType(kOdGiForExtents);
  calc.draw(&cell);
  OdGeExtents3d drawn;
  if (!calc.getExtents(drawn))
    return eInvalidExtents;
  extents = drawn;
  return eOk;
}
} // namespace

// Fills the state from the first matching X-attribute. With none, or one of another class, the
// cell is not annotative and state.scale keeps the value it had.
void odDgLoadAnnotationScale(const OdDgElement& cell, OdDgAnnotationCellState& state)
{
  state.annotative = false;
  // Set before the attribute is read, so an attribute that cannot be understood is not tried again
  // on each question.
  state.loaded = true;
  if (!cell.hasXAttribute(kAnnotationHandler))
    return;
  try
  {
    std::vector<OdSmartPtr<OdDgXAttribute>> found = cell.getXAttributeObjects(kAnnotationHandler);
    if (found.empty())
      return;
    if (auto* x = dynamic_cast<OdDgAnnotationCellXAttribute*>(found.front().get()))
    {
      state.scale = x->getAnnotationScale();
      state.annotative = true;
    }
  }
  catch (const OdError&)
  {
    // Without the module's X-attribute classes no attribute can be
    // understood: the cell reads as not annotative.
  }
}

OdDgAnnotationCellHeader2d::OdDgAnnotationCellHeader2d() { initNewRecord(2, 20, true); }
OdDgAnnotationCellHeader3d::OdDgAnnotationCellHeader3d() { initNewRecord(2, 21, true); }

bool OdDgAnnotationCellHeader2d::isAnnotative() const { return stateOf(*this, m_annotation).annotative; }
void OdDgAnnotationCellHeader2d::setAnnotative(bool on) { setAnnotativeOf(*this, m_annotation, on); }
double OdDgAnnotationCellHeader2d::getAnnotationScale() const { return stateOf(*this, m_annotation).scale; }
OdResult OdDgAnnotationCellHeader2d::setAnnotationScale(double scale)
{
  return setScaleOf(*this, m_annotation, scale);
}
bool OdDgAnnotationCellHeader2d::subWorldDraw(OdGiWorldDraw* wd) const
{
  return drawScaled(*this, stateOf(*this, m_annotation), wd);
}
OdResult OdDgAnnotationCellHeader2d::subGetGeomExtents(OdGeExtents3d& extents) const
{
  if (OdDgGraphicsElement::usesAnnotationScale(this, nullptr))
    return extentsAsDrawn(*this, extents);
  return OdDgCellHeader2d::subGetGeomExtents(extents);
}
OdResult OdDgAnnotationCellHeader2d::subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const
{
  // While the annotation scale applies, the extents come from the drawing and the view plays no
  // part in them.
  if (OdDgGraphicsElement::usesAnnotationScale(this, nullptr))
    return extentsAsDrawn(*this, extents);
  return OdDgCellHeader2d::subGetGeomExtentsForView(view, extents);
}

bool OdDgAnnotationCellHeader3d::isAnnotative() const { return stateOf(*this, m_annotation).annotative; }
void OdDgAnnotationCellHeader3d::setAnnotative(bool on) { setAnnotativeOf(*this, m_annotation, on); }
double OdDgAnnotationCellHeader3d::getAnnotationScale() const { return stateOf(*this, m_annotation).scale; }
OdResult OdDgAnnotationCellHeader3d::setAnnotationScale(double scale)
{
  return setScaleOf(*this, m_annotation, scale);
}
bool OdDgAnnotationCellHeader3d::subWorldDraw(OdGiWorldDraw* wd) const
{
  return drawScaled(*this, stateOf(*this, m_annotation), wd);
}
OdResult OdDgAnnotationCellHeader3d::subGetGeomExtents(OdGeExtents3d& extents) const
{
  if (OdDgGraphicsElement::usesAnnotationScale(this, nullptr))
    return extentsAsDrawn(*this, extents);
  return OdDgCellHeader3d::subGetGeomExtents(extents);
}
OdResult OdDgAnnotationCellHeader3d::subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const
{
  if (OdDgGraphicsElement::usesAnnotationScale(this, nullptr))
    return extentsAsDrawn(*this, extents);
  return OdDgCellHeader3d::subGetGeomExtentsForView(view, extents);
}

void OdDgAnnotationCellHeader2d::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgCellHeader2d::readRecord(key, record, size);
  // The new record may carry another scale or none, so the state is dropped and the next question
  // reads it again. This follows the base call, which replaces the record.
  m_annotation = OdDgAnnotationCellState();
}
void OdDgAnnotationCellHeader2d::copyRecordFrom(const OdDgElement& other)
{
  OdDgCellHeader2d::copyRecordFrom(other);
  // The cell now holds the other element's data, and a scale remembered from before must not
  // answer for it.
  m_annotation = OdDgAnnotationCellState();
}

void OdDgAnnotationCellHeader3d::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgCellHeader3d::readRecord(key, record, size);
  // As in the 2d cell, a state kept past this point would describe the previous record.
  m_annotation = OdDgAnnotationCellState();
}
void OdDgAnnotationCellHeader3d::copyRecordFrom(const OdDgElement& other)
{
  OdDgCellHeader3d::copyRecordFrom(other);
  m_annotation = OdDgAnnotationCellState();
}

// ---------------------------------------------------------------------------
// The annotative-object extension. Each operation tries the classes in one
// order and uses the first that matches. Detailing symbols answer through
// their detailing interface alone: their settings X-attributes keep the
// flag and the scale, and an annotation-cell X-attribute a symbol's cell
// may carry from a file is neither consulted nor written, so the
// extension and the interface always agree.

namespace
{
// Null when the element is not of the class, which lets the callers try one class after another.
// The constness is cast away, so the const queries must call nothing that changes the element.
template <class T>
T* as(const OdDgElement* e)
{
  return const_cast<T*>(dynamic_cast<const T*>(e));
}

// Detailing symbols answer through their own interface.
OdDgDetailingSymbol* detailingSymbol(const OdDgElement* e)
{
  return odDgDetailingSymbolInterfaceOf(const_cast<OdDgElement*>(e));
}
} // namespace

// The order of the tests matters where an element fits more than one of them, and the four
// operations must keep the same order. Otherwise the flag could come from one class and the scale
// from another.
bool OdDgAnnotativeObjectPE::isAnnotative(const OdDgElement* e) const
{
  if (!e)
    return false;
  if (OdDgDetailingSymbol* d = detailingSymbol(e))
    return d->isAnnotative();
  if (auto* dim = as<OdDgDimension>(e))
    return dim->getUseAnnotationScale();
  if (auto* c = as<OdDgAnnotationCellHeader2d>(e))
    return c->isAnnotative();
  if (auto* c = as<OdDgAnnotationCellHeader3d>(e))
    return c->isAnnotative();
  // For a model the annotative state is a flag bit, separate from its scale.
  if (auto* m = as<OdDgModel>(e))
    return m->getFlagBit6();
  if (auto* r = as<OdDgSharedCellReference>(e))
    return r->isAnnotative();
  if (auto* table = as<OdDgTableElement>(e))
    return table->getAnnotationScaleFlag();
  if (auto* t = as<OdDgTextElement>(e))
    return t->hasAnnotationScale();
  if (auto* n = as<OdDgTextNodeElement>(e))
    return n->hasAnnotationScale();
  return false;
}

void OdDgAnnotativeObjectPE::setAnnotative(OdDgElement* e, bool on) const
{
  if (!e)
    return;
  if (OdDgDetailingSymbol* d = detailingSymbol(e))
  {
    d->setAnnotative(on);
    return;
  }
  if (auto* dim = as<OdDgDimension>(e))
    return dim->setAnnotative(on);
  if (auto* c = as<OdDgAnnotationCellHeader2d>(e))
    return c->setAnnotative(on);
  if (auto* c = as<OdDgAnnotationCellHeader3d>(e))
    return c->setAnnotative(on);
  if (auto* m = as<OdDgModel>(e))
  {
    // Asked for before the flag bit is touched, so a model not open for writing is refused
    // unchanged.
    m->assertWriteEnabled();
    return m->setFlagBit6(on);
  }
  if (auto* r = as<OdDgSharedCellReference>(e))
  {
    r->setAnnotative(on);
    return;
  }
  if (auto* table = as<OdDgTableElement>(e))
    return table->setAnnotationScaleFlag(on);
  if (auto* t = as<OdDgTextElement>(e))
  {
    t->setHasAnnotationScale(on);
    return;
  }
  if (auto* n = as<OdDgTextNodeElement>(e))
    n->setHasAnnotationScale(on);
}

// Gives the stored scale without asking whether the element is annotative, so a caller that wants
// the scale in effect must check isAnnotative as well. Null and unmatched elements give 1, which
// changes nothing when multiplied.
double OdDgAnnotativeObjectPE::getAnnotationScale(const OdDgElement* e) const
{
  if (!e)
    return 1.0;
  if (OdDgDetailingSymbol* d = detailingSymbol(e))
    return d->getAnnotationScale();
  if (auto* dim = as<OdDgDimension>(e))
    return dim->getAnnotationScale();
  if (auto* c = as<OdDgAnnotationCellHeader2d>(e))
    return c->getAnnotationScale();
  if (auto* c = as<OdDgAnnotationCellHeader3d>(e))
    return c->getAnnotationScale();
  if (auto* m = as<OdDgModel>(e))
    return m->getAnnotationScale();
  if (auto* r = as<OdDgSharedCellReference>(e))
    return r->getAnnotationScale();
  if (auto* table = as<OdDgTableElement>(e))
    return table->getAnnotationScale();
  if (auto* t = as<OdDgTextElement>(e))
    return t->getAnnotationScale();
  if (auto* n = as<OdDgTextNodeElement>(e))
    return n->getAnnotationScale();
  return 1.0;
}

// Returns no result, so a caller that needs to know whether the scale was taken has to read it
// back.
void OdDgAnnotativeObjectPE::setAnnotationScale(OdDgElement* e, double scale) const
{
  if (!e)
    return;
  // Annotation cells and models always take the scale; the others only
  // while they are annotative.
  if (OdDgDetailingSymbol* d = detailingSymbol(e))
  {
    // A symbol that is not annotative ignores the scale; it has to be made annotative first.
    if (d->isAnnotative())
      d->setAnnotationScale(scale);
    return;
  }
  if (auto* dim = as<OdDgDimension>(e))
  {
    if (dim->getUseAnnotationScale())
      dim->setAnnotationScale(scale);
    return;
  }
  if (auto* c = as<OdDgAnnotationCellHeader2d>(e))
  {
    // Goes through setScaleOf, so it also turns annotation on and resizes the cell. A scale of 0
    // or below, or one that is not finite, leaves the cell as it was.
    c->setAnnotationScale(scale);
    return;
  }
  if (auto* c = as<OdDgAnnotationCellHeader3d>(e))
  {
    c->setAnnotationScale(scale);
    return;
  }
  if (auto* m = as<OdDgModel>(e))
    return m->setAnnotationScale(scale);
  if (auto* r = as<OdDgSharedCellReference>(e))
  {
    if (r->isAnnotative())
      r->setAnnotationScale(scale);
    return;
  }
  if (auto* table = as<OdDgTableElement>(e))
  {
    if (table->getAnnotationScaleFlag())
      table->setAnnotationScale(scale);
    return;
  }
  if (auto* t = as<OdDgTextElement>(e))
  {
    if (t->hasAnnotationScale())
      t->setAnnotationScale(scale);
    return;
  }
  if (auto* n = as<OdDgTextNodeElement>(e))
  {
    if (n->hasAnnotationScale())
      n->setAnnotationScale(scale);
  }
}

RX_NO_CONS_DEFINE_MEMBERS(OdDgAnnotativeObjectPE, OdRxObject)

void odDgAttachAnnotativeObjectPE(std::vector<std::function<void()>>& undo)
{
  // The class has to be registered before desc() is used below, and its removal is queued at once,
  // ahead of the removals for the single classes.
  OdDgAnnotativeObjectPE::rxInit();
  undo.push_back([] { OdDgAnnotativeObjectPE::rxUninit(); });
  // Only the kinds that can be annotative answer; every other element
  // finds no extension and is drawn at its own size.
  static OdDgAnnotativeObjectPE extension;
  if (!OdDgAnnotativeObjectPE::desc())
    return;
  // A class listed here also needs a matching branch in the four operations above; without one it
  // would report not annotative and scale 1, and ignore both setters.
  OdRxClass* classes[] = {OdDgModel::desc(),          OdDgAnnotationCellHeader2d::desc(),
                          OdDgAnnotationCellHeader3d::desc(), OdDgText2d::desc(),
                          OdDgText3d::desc(),         OdDgTextNode2d::desc(),
                          OdDgTextNode3d::desc(),     OdDgDimension::desc(),
                          OdDgSharedCellReference::desc(), OdDgTableElement::desc(),
                          OdDgTitleText2d::desc(),    OdDgTitleText3d::desc(),
                          OdDgSectionMarker2d::desc(), OdDgSectionMarker3d::desc(),
                          OdDgArrowMarker2d::desc(),  OdDgArrowMarker3d::desc(),
                          OdDgDetailMarker2d::desc(), OdDgDetailMarker3d::desc()};
  for (OdRxClass* cls : classes)
  {
    // A class without a descriptor is passed over and gets no undo step either.
    if (!cls)
      continue;
    // The same static object serves all the classes. That works because it keeps no state and each
    // call is handed its element, and being static it outlives this function.
    cls->addX(OdDgAnnotativeObjectPE::desc(), &extension);
    undo.push_back([cls] {
      // Checked again when the undo step runs, because the extension's own class may have been
      // unregistered by then, depending on the order in which the steps are run.
      if (OdDgAnnotativeObjectPE::desc())
        cls->delX(OdDgAnnotativeObjectPE::desc());
    });
  }
}
