#include "ole/DgnOleImport.h"

#include <cmath>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdError.h"
#include "OdGeVector3d.h"
#include "OdMemoryStream.h"
#include "OdOleItemHandler.h"
#include "OdRxObjectImpl.h"
#include "ole/DgOle2Frame.h"
#include "support/DgnImportSupport.h"
#include "symbology/DgnElementSymbology.h"

namespace TD_DGN_IMPORT
{
namespace
{
// The stream's pages: OLE objects are mostly small pictures.
const OdUInt32 kStreamPageSize = 2048;
} // namespace

template <class Frame>
void OdDgOle2FrameImportPE<Frame>::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  Frame* frame = Frame::cast(element).get();
  if (!frame || !owner)
    return;
  if (!OdDbOle2Frame::desc())
    throw OdError(OdString("OdDbOdDbOle2Frameis not loaded"));
  OdDbOle2FramePtr ole = OdDbOle2Frame::createObject();
  // A frame without an object leaves no trace.
  OdOleItemHandlerPtr source = frame->getOleItemHandler();
  if (source.isNull())
    return;
  OdDbDatabase* database = owner->database();
  if (!database)
    throw OdError(eNoDatabase);
  ole->setDatabaseDefaults(database);
  owner->appendOdDbEntity(ole.get());

  // The object goes through a stream, as one handler saves it and the
  // other loads it; the wrapper tells the loading side which frame it
  // fills, and releases the stream on every way out.
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create(kStreamPageSize);
  _tmpStream wrapper(stream.get(), ole->objectId());
  source->getData(wrapper);
  stream->rewind();
  OdStaticRxObject<OdOleItemHandler> item;
  const OdResult loaded = item.setData(wrapper, source->getDataSize());
  if (loaded != eOk)
    throw OdError(loaded);
  item.setItemWord(source->getItemWord());
  ole->setOleItem(item);
  ole->setDrawAspect(frame->getDrawAspect());

  const double angle = getOleFrameRotation(frame);
  OdGeVector3d x = OdGeVector3d::kXAxis, y = OdGeVector3d::kYAxis;
  x.rotateBy(angle, OdGeVector3d::kZAxis);
  y.rotateBy(angle, OdGeVector3d::kZAxis);
  const OdGePoint3d o = getOleFramePosition(frame);
  const double w = frame->getObjectWidth() * frame->getHorizontalScale();
  const double h = frame->getObjectHeight() * frame->getVerticalScale();
  OdDbOle2Frame::Rectangle rect;
  rect.upperLeft = o + y * h;
  rect.upperRight = o + x * w + y * h;
  rect.lowerLeft = o;
  rect.lowerRight = o + x * w;
  ole->setPosition(rect);
  ole->setRotation(angle);
  applyElementSymbology(frame, ole.get());
}

template class OdDgOle2FrameImportPE<OdDgOle2Frame2d>;
template class OdDgOle2FrameImportPE<OdDgOle2Frame3d>;

OdDgnImportPE* ole2Frame2dImporter()
{
  static OdDgOle2FrameImportPE<OdDgOle2Frame2d> s_importer;
  return &s_importer;
}

OdDgnImportPE* ole2Frame3dImporter()
{
  static OdDgOle2FrameImportPE<OdDgOle2Frame3d> s_importer;
  return &s_importer;
}
} // namespace TD_DGN_IMPORT
