#pragma once
// A vectorizer that draws nowhere: it is its own drawing context and ends
// its conveyor in its own simplifier, whose curves follow the vectorizer's
// deviation. The collectors that keep what an element draws (shells,
// meshes, exploded entities) derive from it and set their own regeneration
// type.
#include "OdGiBaseVectorizer.h"
#include "OdGiConveyorGeometry.h"
#include "elements/DgGiContextForDgDatabase.h"

class OdDgSelfSinkVectorizer : public OdGiBaseVectorizer,
                               public OdGiContextForDgDatabase,
                               public OdGiGeometrySimplifier
{
protected:
  OdDgSelfSinkVectorizer()
  {
    OdGiBaseVectorizer::setDrawContext(static_cast<OdGiContextForDgDatabase*>(this));
    OdGiGeometrySimplifier::setDrawContext(static_cast<OdGiConveyorContext*>(this));
    OdGiGeometrySimplifier::setDeviation(static_cast<const OdGiDeviation*>(static_cast<OdGiBaseVectorizer*>(this)));
    setDestGeometry(static_cast<OdGiGeometrySimplifier*>(this));
  }
};
