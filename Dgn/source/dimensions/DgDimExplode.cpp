// Exploding a dimension: its drawing runs once into the dimension
// collector, which gathers the texts of each text node the drawing opens
// into that node.
#include "dimensions/DgDimension.h"
#include "geometry/DgExplodeCollector.h"
#include "geometry/DgExplodeThroughDrawing.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "linestyles/DgTableRecordClasses.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"

void OdGiDrawDimensionDgnElementForExplode::setCurrentTextNode(const OdDgElementPtr& node)
{
  if (node.get() && !dynamic_cast<OdDgTextNodeElement*>(node.get()))
    throw OdError(eNotThatKindOfClass);
  m_textNode = node;
}

void OdGiDrawDimensionDgnElementForExplode::addGeometryElement(OdDgElementPtr& element, bool transform)
{
  OdDgTextNodeElement* node = dynamic_cast<OdDgTextNodeElement*>(m_textNode.get());
  if (!element.get() || element->getElementType() != 17 || !node)
  {
    OdGiDrawDgnElementForExplodeGeometry::addGeometryElement(element, transform);
    return;
  }
  if (transform && !placeByModelTransform(element))
    return;
  applyTraits(*element);
  node->add(element.get());
}

void OdDgDimension::subExplodeGeometry(OdDgObjectArray& pieces) const
{
  OdStaticRxObject<OdGiDrawDimensionDgnElementForExplode> collector;
  // The drawing finds the collector through the record while it draws;
  // the marks go on every way out. An explode of the same dimension
  // already under way keeps its own marks.
  EDimension& record = *m_record;
  if (record.isExploding())
    return;
  struct Marks
  {
    EDimension& record;
    ~Marks()
    {
      record.setExploding(false);
      record.setExplodeCollector(nullptr);
    }
  } marks{record};
  record.setExploding(true);
  record.setExplodeCollector(static_cast<OdGiContextForDgDatabase*>(&collector));
  odDgExplodeWithCollector(collector, *this, pieces);
}
