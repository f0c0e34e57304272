#include "elements/DgExplodeDraw.h"

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElementHooks.h"
#include "OdGeMatrix3d.h"

void odDgNotifyTagsOfTransform(const OdDgElement& element, const OdGeMatrix3d& xform)
{
  OdDgDatabase* db = element.database();
  if (!db || db->activeTransactionCount() == 0 || !db->appServices() ||
      !db->appServices()->getAssociationUpdateFlag())
    return;
  const std::vector<OdDgElementReactorPtr> reactors = element.getReactors();
  for (const OdDgElementReactorPtr& reactor : reactors)
    if (OdDgTagAssociationReactor* tags = dynamic_cast<OdDgTagAssociationReactor*>(reactor.get()))
      tags->elementTransformed(&element, xform);
}

// Graphic elements without an explosion of their own explode into what they
// draw; other elements (models, tables, settings) have nothing to explode.
// Drawing an element into simple elements makes elements of the simple
// kinds, so the kinds do it.
void OdDgElement::subExplodeGeometry(OdDgObjectArray& pieces) const
{
  if (dynamic_cast<const OdDgGraphicsElement*>(this))
    if (auto explode = odDgElementHooks().explodeThroughDrawing)
      explode(*this, pieces);
}
