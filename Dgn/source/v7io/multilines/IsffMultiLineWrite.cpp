// Multilines written as whole elements: the element framing around the
// body that writeMultiLine forms.
#include "v7io/multilines/IsffMultiLine.h"

#include "OdError.h"
#include "v7io/writer/IsffOutStream.h"

void writeMultiLineElement(CIsffOutStream& out, CRecHeader* record)
{
  CIsffMultiLine* multiline = odIsffWritten<CIsffMultiLine>(record);
  // The body is formed first: its counts are checked before anything of
  // the element reaches the stream.
  const OdUInt16 properties = multiline->getProperties();
  IsffLinkageWriter body(out.is3d(), out.scale());
  writeMultiLine(body, *multiline);
  // Writing leaves the record as it was held.
  multiline->setProperties(properties);

  out.beginElement(multiline);
  out.writeDisplayHeader(multiline);
  const std::vector<OdUInt8>& bytes = body.bytes();
  out.writeByteArray(bytes.empty() ? nullptr : bytes.data(), bytes.size());
  out.finishDisplayPart(nullptr);
  if (!(properties & 0x0800))
    return;
  // The element's own linkages follow its sub-linkages. A vertex linkage
  // stays behind: the points already hold its deltas, and the reader would
  // add them a second time.
  CBaseAttribArray kept;
  for (CBaseAttrib* linkage : multiline->getAttributes())
    if (linkage && !dynamic_cast<CVertexAttrib*>(linkage))
      kept.push_back(linkage);
  IsffLinkageWriter linkages(out.is3d(), out.scale());
  writeLinkages(linkages, kept);
  const std::vector<OdUInt8>& linkageBytes = linkages.bytes();
  out.writeByteArray(linkageBytes.empty() ? nullptr : linkageBytes.data(), linkageBytes.size());
}
