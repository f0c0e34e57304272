// Reference attachments written back in the layout their reader reads.
#include "v7io/references/IsffReferences.h"

#include "OdError.h"
#include "v7io/writer/IsffOutStream.h"

namespace
{
// Reserved bytes of the attachment, in file order, as a new attachment
// carries them.
const OdUInt8 kReserved[16] = {0xFC, 0xB2, 0xFC, 0xB2, 0x7C, 0xB0, 0x7C, 0xB0,
                               0x7C, 0xB2, 0x7C, 0xB2, 0x7C, 0xB2, 0x7C, 0xB2};
} // namespace

void writeReference(CIsffOutStream& out, CRecHeader* record)
{
  CIsffReference* ref = dynamic_cast<CIsffReference*>(record);
  if (!ref)
    throw OdError(eInvalidInput);
  out.beginElement(ref);
  out.writeDisplayHeader(ref);
  out.writeWord(ref->m_fileNameLength);
  out.writeCharField(ref->m_fileName, CIsffReference::kFileNameBytes);
  out.writeByte(ref->m_fileNumber);
  out.writeWord(ref->m_optionA).writeWord(ref->m_optionB);
  out.writeByteArray(kReserved, sizeof kReserved);
  for (OdUInt64 mask : ref->m_masks)
    for (int i = 0; i < 8; ++i)
      out.writeByte(static_cast<OdUInt8>(mask >> (8 * i)));
  out.writePoint3d(ref->m_referenceOrigin);
  OdGeMatrix3d m;
  for (int i = 0; i < 9; ++i)
    m(i / 3, i % 3) = ref->m_transformation[i];
  out.writeTransformation(m);
  // The scale is a ratio, not a distance: written as held.
  out.writeDFloat(ref->m_scale);
  out.writePoint3d(ref->m_masterOrigin);
  out.writeWord(ref->m_logicalNameLength);
  out.writeCharField(ref->m_logicalName, CIsffReference::kLogicalNameBytes);
  out.writeWord(ref->m_descriptionLength);
  out.writeCharField(ref->m_description, CIsffReference::kDescriptionBytes);
  out.writeWord(ref->m_enable);
  for (OdUInt16 w : ref->m_symbology)
    out.writeWord(w);
  out.writeInt32(ref->m_attachmentValue);
  if (ref->m_clip.size() > 0x7FFF)
    throw OdError(eInvalidInput, OdString(L"a V7 reference attachment holds more clip points than its count can say"));
  if (ref->m_clip.isEmpty())
  {
    // No clip: the square over the whole design plane, which reads back as
    // that boundary.
    const OdInt32 a = 2147483647;
    const OdInt32 corners[5][2] = {{-a, -a}, {a, -a}, {a, a}, {-a, a}, {-a, -a}};
    out.writeWord(5);
    for (const auto& c : corners)
      out.writeInt32(c[0]).writeInt32(c[1]);
  }
  else
  {
    out.writeWord(static_cast<OdUInt16>(ref->m_clip.size()));
    for (const OdGePoint2d& p : ref->m_clip)
      out.writePoint2d(p);
  }
  out.finishDisplayPart(ref);
}
