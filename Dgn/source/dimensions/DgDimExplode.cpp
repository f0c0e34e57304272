// Exploding a dimension: its drawing runs once into the dimension
// collector, which gathers the texts of each text node the drawing opens
// into that node.
#include "dimensions/DgDimDraw.h"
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
  // A drawing that fails part way gives no pieces at all rather than an
  // error out of the explode: the explode then answers that nothing came.
  try
  {
    odDgExplodeWithCollector(collector, *this, pieces);
  }
  catch (const OdError&)
  {
  }
  catch (const std::exception&)
  {
  }
}

namespace
{
OdGiDrawDimensionDgnElementForExplode* dimensionCollectorOf(const EDimension& record)
{
  if (!record.isExploding())
    return nullptr;
  return dynamic_cast<OdGiDrawDimensionDgnElementForExplode*>(
    static_cast<OdGiContextForDgDatabase*>(dynamic_cast<OdGiContextForDgDatabase*>(record.explodeCollector())));
}
} // namespace

void EDimension::pushTextOrigin(const OdGePoint3d& origin) const { beginExplodeTextNode(origin); }

void EDimension::popTextOrigin() const { endExplodeTextNode(); }

void EDimension::beginExplodeTextNode(const OdGePoint3d& origin) const
{
  OdGiDrawDimensionDgnElementForExplode* collector = dimensionCollectorOf(*this);
  if (!collector)
    return;
  if (!collector->currentTextNode().isNull())
    endExplodeTextNode();
  // The node comes from its run-time class: without the class there is no
  // node to give, and a class that makes something else gives none either.
  OdRxClass* nodeClass = collector->isThreeD() ? OdDgTextNode3d::desc() : OdDgTextNode2d::desc();
  if (!nodeClass)
    throw OdError(eNotInitializedYet);
  const OdRxObjectPtr created = nodeClass->create();
  OdDgTextNodeElement* textNode = dynamic_cast<OdDgTextNodeElement*>(created.get());
  if (!textNode)
    throw OdError(eNotThatKindOfClass);
  const OdDgElementPtr node(textNode);
  // The node sits where its first text starts, in world coordinates like
  // the texts the collector places into it.
  OdGePoint3d at = origin;
  at.transformBy(collector->getModelToWorldTransform());
  textNode->setOrigin(at);
  collector->setCurrentTextNode(node);
}

void EDimension::endExplodeTextNode() const
{
  OdGiDrawDimensionDgnElementForExplode* collector = dimensionCollectorOf(*this);
  if (!collector || collector->currentTextNode().isNull())
    return;
  OdDgElementPtr node = collector->currentTextNode();
  collector->setCurrentTextNode(OdDgElementPtr());
  // A node that received no text would be an empty piece, and one that
  // received a single text adds nothing to it: that text goes alone.
  const OdDgTextNodeElement* textNode = static_cast<const OdDgTextNodeElement*>(node.get());
  const std::vector<OdDgElementPtr> texts = textNode->getChildren();
  if (texts.empty())
    return;
  if (texts.size() == 1)
  {
    collector->addElementByValue(texts.front(), false);
    return;
  }
  collector->addElementByValue(node, false);
}

void OdDgDimension::beginExplodedText(const OdGePoint3d& origin) const { m_record->pushTextOrigin(origin); }

void OdDgDimension::endExplodedText() const { m_record->popTextOrigin(); }

namespace
{
// One text draw's bracket: opened while the dimension is exploded, closed
// when the draw is done, or, when it fails, on the way out.
class ExplodedTextBracket
{
public:
  ExplodedTextBracket(const OdDgDimension& dim, const OdGePoint3d& origin)
    : m_record(dim.kindRecord()), m_open(m_record.isExploding())
  {
    if (m_open)
      m_record.pushTextOrigin(origin);
  }
  ExplodedTextBracket(const ExplodedTextBracket&) = delete;
  ExplodedTextBracket& operator=(const ExplodedTextBracket&) = delete;
  // The node joins what the explode gives; what keeps it from doing so
  // reaches the caller.
  void close()
  {
    if (!m_open)
      return;
    m_open = false;
    m_record.popTextOrigin();
  }
  ~ExplodedTextBracket()
  {
    if (!m_open)
      return;
    // Left by an error that is already on its way: the node is closed
    // with what it holds, and a second error here must not replace it.
    try
    {
      m_record.popTextOrigin();
    }
    catch (...)
    {
    }
  }

private:
  const EDimension& m_record;
  bool m_open;
};
} // namespace

void dgdim::drawTextAt(const OdDgDimension& dim, OdGiWorldDraw* wd, const OdDgDimTextDraw& text,
                       const OdGePoint3d& origin, const OdGeVector3d& direction, const OdGeVector3d& normal)
{
  ExplodedTextBracket bracket(dim, origin);
  text.draw(dim, wd, origin, direction, normal);
  bracket.close();
}
