// Meshes and shells of the explode vectorizer.
#include "explode/OdTGDrawObjectForExplode.h"

namespace TD_DGN_IMPORT
{
void OdTGDrawObjectForExplode::meshProc(OdInt32, OdInt32, const OdGePoint3d*, const OdGiEdgeData*,
                                        const OdGiFaceData*, const OdGiVertexData*)
{
}

void OdTGDrawObjectForExplode::shellProc(OdInt32, const OdGePoint3d*, OdInt32, const OdInt32*, const OdGiEdgeData*,
                                         const OdGiFaceData*, const OdGiVertexData*)
{
}

void OdTGDrawObjectForExplode::shellFaceOut(const OdInt32*, const OdInt32*) {}

bool arePointsCoplanar(OdInt32, const OdGePoint3d*)
{
  return false;
}

bool faceListHasHoles(OdInt32, const OdInt32*)
{
  return false;
}
} // namespace TD_DGN_IMPORT
