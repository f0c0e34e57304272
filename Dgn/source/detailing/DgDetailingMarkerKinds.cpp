// The public editing members of the marker classes: each checks write
// access where it changes something and hands the work to the marker
// editing of the symbol's part.
#include "detailing/DgDetailingMarker.h"
#include "detailing/DgDetailingSymbol.h"

namespace
{
OdGePoint3d p3(const OdGePoint2d& p) { return OdGePoint3d(p.x, p.y, 0.0); }
const OdGePoint3d& p3(const OdGePoint3d& p) { return p; }
} // namespace

#define DG_DETAILING_LEADER_DEFINITIONS(Name, Point)                                             \
  void Name::setLeaderPoint(OdUInt32 index, const Point& point)                                  \
  {                                                                                              \
    assertWriteEnabled();                                                                        \
    OdDgDetailingMarker(detailingSymbol()).setLeaderPoint(index, p3(point));                     \
  }                                                                                              \
  void Name::addLeaderPoint(const Point& point)                                                  \
  {                                                                                              \
    assertWriteEnabled();                                                                        \
    OdDgDetailingMarker(detailingSymbol()).addLeaderPoint(p3(point));                            \
  }                                                                                              \
  void Name::removeLeaderPoint(OdUInt32 index)                                                   \
  {                                                                                              \
    assertWriteEnabled();                                                                        \
    OdDgDetailingMarker(detailingSymbol()).removeLeaderPoint(index);                             \
  }

#define DG_DETAILING_SECTION_EDIT_DEFINITIONS(Name, TextNode)                                    \
  OdResult Name::setTextNodes(const OdSmartPtr<TextNode>& first, const OdSmartPtr<TextNode>& second, \
                              const OdSmartPtr<TextNode>& third, const OdSmartPtr<TextNode>& fourth, \
                              double sizeFactor)                                                 \
  {                                                                                              \
    assertWriteEnabled();                                                                        \
    return OdDgDetailingMarker(detailingSymbol())                                                \
        .setSectionTextNodes(first.get(), second.get(), third.get(), fourth.get(), sizeFactor);  \
  }
DG_DETAILING_SECTION_EDIT_DEFINITIONS(OdDgSectionMarker2d, OdDgTextNode2d)
DG_DETAILING_SECTION_EDIT_DEFINITIONS(OdDgSectionMarker3d, OdDgTextNode3d)
#undef DG_DETAILING_SECTION_EDIT_DEFINITIONS

#define DG_DETAILING_ARROW_EDIT_DEFINITIONS(Name, TextNode, Point)                               \
  OdResult Name::setTextNodes(const OdSmartPtr<TextNode>& first, const OdSmartPtr<TextNode>& second, \
                              bool flipped, double sizeFactor)                                   \
  {                                                                                              \
    assertWriteEnabled();                                                                        \
    return OdDgDetailingMarker(detailingSymbol())                                                \
        .setArrowTextNodes(first.get(), second.get(), flipped, sizeFactor);                      \
  }                                                                                              \
  DG_DETAILING_LEADER_DEFINITIONS(Name, Point)
DG_DETAILING_ARROW_EDIT_DEFINITIONS(OdDgArrowMarker2d, OdDgTextNode2d, OdGePoint2d)
DG_DETAILING_ARROW_EDIT_DEFINITIONS(OdDgArrowMarker3d, OdDgTextNode3d, OdGePoint3d)
#undef DG_DETAILING_ARROW_EDIT_DEFINITIONS

#define DG_DETAILING_DETAIL_EDIT_DEFINITIONS(Name, TextNode, Point)                              \
  OdResult Name::setTextNodes(const OdSmartPtr<TextNode>& first, const OdSmartPtr<TextNode>& second, \
                              double sizeFactor, double detailRadius)                            \
  {                                                                                              \
    assertWriteEnabled();                                                                        \
    return OdDgDetailingMarker(detailingSymbol())                                                \
        .setDetailTextNodes(first.get(), second.get(), sizeFactor, detailRadius);                \
  }                                                                                              \
  DG_DETAILING_LEADER_DEFINITIONS(Name, Point)                                                   \
  void Name::setLineMidPoint(const Point& point)                                                 \
  {                                                                                              \
    assertWriteEnabled();                                                                        \
    OdDgDetailingMarker(detailingSymbol()).setLineMidPoint(p3(point));                           \
  }
DG_DETAILING_DETAIL_EDIT_DEFINITIONS(OdDgDetailMarker2d, OdDgTextNode2d, OdGePoint2d)
DG_DETAILING_DETAIL_EDIT_DEFINITIONS(OdDgDetailMarker3d, OdDgTextNode3d, OdGePoint3d)
#undef DG_DETAILING_DETAIL_EDIT_DEFINITIONS
#undef DG_DETAILING_LEADER_DEFINITIONS
