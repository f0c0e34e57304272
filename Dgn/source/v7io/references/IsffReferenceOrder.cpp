#include "v7io/references/IsffReferenceOrder.h"

#include <memory>

#include "OdError.h"
#include "v7io/IsffRecordKinds.h"

namespace
{
// Byte offsets in the record's bytes, which start at element byte 4.
constexpr OdUInt32 kSignatureAt = 32;
constexpr OdUInt32 kNumbersAt = 46;
const OdUInt8 kSignature[4] = {0x63, 0x54, 0x78, 0x55};

void checkPosition(int position)
{
  if (position < 0)
    throw OdError(eInvalidIndex);
}
} // namespace

OdUInt8 CIsffReferenceOrder::getFileNumberAt(int position) const
{
  checkPosition(position);
  return static_cast<OdUInt32>(position) < m_fileNumbers.size() ? m_fileNumbers[static_cast<unsigned>(position)] : 0;
}

void CIsffReferenceOrder::setFileNumberAt(int position, OdUInt8 fileNumber)
{
  checkPosition(position);
  if (static_cast<OdUInt32>(position) < m_fileNumbers.size())
    m_fileNumbers[static_cast<unsigned>(position)] = fileNumber;
}

void CIsffReferenceOrder::removeFileNumberAt(int position)
{
  checkPosition(position);
  if (static_cast<OdUInt32>(position) < m_fileNumbers.size())
    m_fileNumbers.removeAt(static_cast<unsigned>(position));
}

CIsffReferenceOrder* odIsffMakeReferenceOrder(const CIsffUnknown& record)
{
  const OdBinaryData& bytes = record.bytes();
  if (bytes.size() <= kNumbersAt)
    return nullptr;
  for (OdUInt32 i = 0; i < 4; ++i)
    if (bytes[kSignatureAt + i] != kSignature[i])
      return nullptr;
  std::unique_ptr<CIsffReferenceOrder> order(new CIsffReferenceOrder(record.headerWord()));
  bool zeroSeen = false;
  for (OdUInt32 i = kNumbersAt; i < bytes.size(); ++i)
  {
    const OdUInt8 b = bytes[i];
    if (b == 0)
    {
      // The first zero is the file number 0, the second ends the list.
      if (zeroSeen)
        break;
      zeroSeen = true;
    }
    order->appendFileNumber(b);
  }
  if (order->getFileNumberCount() < 2)
    return nullptr;
  return order.release();
}

// The kind's row: the element is read as raw bytes and becomes a reference
// order when it carries one.
CRecHeader* odIsffNewReferenceOrder() { return new CIsffReferenceOrder(); }

CRecHeader* odIsffReadReferenceOrder(IsffReadStep& step)
{
  std::unique_ptr<CIsffUnknown> raw(new CIsffUnknown(step.headerWord));
  readUnknown(step.in, raw.get());
  if (CIsffReferenceOrder* order = odIsffMakeReferenceOrder(*raw))
    return order;
  return raw.release();
}
