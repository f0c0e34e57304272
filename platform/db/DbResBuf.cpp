/*
 * Builds chains of typed items and turns such a chain into DXF groups. newRb makes one item with
 * its group code, setNext hangs further items on it through m_next, and odDbResBufToDxfGroups
 * walks those links in order. The group code alone decides, through _getType, which value is read
 * from an item, so the code must match the kind of value the item holds.
 */
#include "OdResBuf.h"

#include <string>

#include "OdRxClass.h"

namespace
{
OdRxObjectPtr newResBuf()
{
  // The temporary pointer lives until the end of the full expression, so the new object still has
  // an owner while the returned pointer takes its own reference.
  return OdRxObjectPtr(OdResBuf::newRb().get());
}
} // namespace

RX_DEFINE_BUILTIN_MEMBERS(OdResBuf, OdRxObject, &newResBuf)

OdDxfCode::Type OdDxfCode::_getType(int code)
{
  struct Range
  {
    int first, last;
    Type type;
  };
  // XData first (what chains mostly hold), then the object groups.
  static const Range kRanges[] = {
      {1000, 1000, String},     {1001, 1001, Name},        {999, 999, String},       {1002, 1002, String},
      {1003, 1003, LayerName},  {1004, 1004, BinaryChunk}, {1005, 1005, Handle},     {1010, 1013, Point},
      {1020, 1023, Double},     {1030, 1033, Double},      {1040, 1042, Double},     {1070, 1070, Integer16},
      {1071, 1071, Integer32},  {0, 4, String},            {5, 5, Handle},           {6, 7, String},
      {8, 8, LayerName},        {9, 9, String},            {10, 18, Point},          {20, 39, Double},
      {40, 49, Double},         {50, 58, Angle},           {60, 79, Integer16},      {90, 99, Integer32},
      {100, 102, String},       {105, 105, Handle},        {110, 112, Point},        {140, 149, Double},
      {170, 179, Integer16},    {210, 210, Point},         {270, 279, Integer16},    {280, 289, Integer8},
      {290, 299, Bool},         {300, 309, String},        {310, 319, BinaryChunk},  {320, 329, Handle},
      {370, 389, Integer16},    {400, 409, Integer16},     {410, 419, String},       {420, 429, Integer32},
      {430, 439, String},       {440, 459, Integer32},     {460, 469, Double},       {470, 479, String},
  };
  // The ranges do not overlap, so their order affects only speed. Code 62 falls in 60 to 79 and
  // gives Integer16; 103 lies in no range and gives Unknown.
  for (const Range& r : kRanges)
    if (code >= r.first && code <= r.last)
      return r.type;
  return Unknown;
}

OdResBufPtr OdResBuf::newRb(int restype)
{
  OdResBufPtr rb = OdRxObjectImpl<OdResBuf>::createObject();
  rb->m_restype = restype;
  return rb;
}

// Returns the new neighbour, not this item, so a->setNext(b)->setNext(c) links a, b and c in that
// order.
OdResBuf* OdResBuf::setNext(OdResBuf* next)
{
  m_next = next;
  return next;
}

// Gives this item itself when nothing follows. The chain must end in a null link, since a ring
// would keep the loop running.
OdResBuf* OdResBuf::last()
{
  OdResBuf* item = this;
  while (item->m_next.get())
    item = item->m_next.get();
  return item;
}

OdDbDxfGroups odDbResBufToDxfGroups(const OdResBuf* chain)
{
  OdDbDxfGroups groups;
  for (const OdResBuf* rb = chain; rb; rb = rb->next())
  {
    const int code = rb->restype();
    switch (OdDxfCode::_getType(code))
    {
    case OdDxfCode::Name:
    case OdDxfCode::String:
    case OdDxfCode::LayerName:
    {
      // The text needs a named string here because the view passed to append only points into it.
      const std::string text = rb->getString().toUtf8();
      groups.append(code, std::string_view(text));
      break;
    }
    case OdDxfCode::Bool:
      groups.append(code, OdInt64(rb->getBool() ? 1 : 0));
      break;
    case OdDxfCode::Integer8:
      groups.append(code, OdInt64(rb->getInt8()));
      break;
    case OdDxfCode::Integer16:
      groups.append(code, OdInt64(rb->getInt16()));
      break;
    case OdDxfCode::Integer32:
      groups.append(code, OdInt64(rb->getInt32()));
      break;
    case OdDxfCode::Double:
    case OdDxfCode::Angle:
      groups.append(code, rb->getDouble());
      break;
    case OdDxfCode::Point:
      groups.appendPoint(code, rb->getPoint3d());
      break;
    case OdDxfCode::BinaryChunk:
      groups.appendBinary(code, rb->getBinaryChunk().data(), rb->getBinaryChunk().size());
      break;
    case OdDxfCode::Handle:
      groups.appendHandle(code, rb->getHandle());
      break;
    // An item whose code has no known type adds no group, and the walk goes on.
    case OdDxfCode::Unknown:
      break;
    }
  }
  return groups;
}
