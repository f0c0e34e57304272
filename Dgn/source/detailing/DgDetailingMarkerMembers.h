// The public editing members of the marker classes (their definitions in
// DgDetailingMarkerKinds.cpp, the work in DgDetailingMarker.h): new text
// nodes for each kind, the leader point edits of arrow and detail markers
// and the bubble line move of detail markers (their getters are with the
// other getters of the classes). Points are of the marker's
// dimension. The setters check write access first.
#pragma once

#define DG_DETAILING_LEADER_EDIT_MEMBERS(Point)                                                  \
  /* Leader point i is vertex i + 1 (vertex 0 is the marker's point). */                         \
  void setLeaderPoint(OdUInt32 index, const Point& point);                                       \
  void addLeaderPoint(const Point& point);                                                       \
  void removeLeaderPoint(OdUInt32 index);

#define DG_DETAILING_SECTION_EDIT_MEMBERS(TextNode)                                              \
  /* A null node keeps the current one; line and circle are made when */                         \
  /* missing; the marker is then rebuilt. */                                                     \
  OdResult setTextNodes(const OdSmartPtr<TextNode>& first, const OdSmartPtr<TextNode>& second,   \
                        const OdSmartPtr<TextNode>& third, const OdSmartPtr<TextNode>& fourth,   \
                        double sizeFactor);
#define DG_DETAILING_ARROW_EDIT_MEMBERS(TextNode, Point)                                         \
  OdResult setTextNodes(const OdSmartPtr<TextNode>& first, const OdSmartPtr<TextNode>& second,   \
                        bool flipped, double sizeFactor);                                        \
  DG_DETAILING_LEADER_EDIT_MEMBERS(Point)
#define DG_DETAILING_DETAIL_EDIT_MEMBERS(TextNode, Point)                                        \
  OdResult setTextNodes(const OdSmartPtr<TextNode>& first, const OdSmartPtr<TextNode>& second,   \
                        double sizeFactor, double detailRadius);                                 \
  DG_DETAILING_LEADER_EDIT_MEMBERS(Point)                                                        \
  /* Moves the bubble line so that its midpoint is the point, keeping */                         \
  /* its length and direction. */                                                                \
  void setLineMidPoint(const Point& point);

#define DG_DETAILING_MARKER_EDIT_MEMBERS_OdDgSectionMarker2d DG_DETAILING_SECTION_EDIT_MEMBERS(OdDgTextNode2d)
#define DG_DETAILING_MARKER_EDIT_MEMBERS_OdDgSectionMarker3d DG_DETAILING_SECTION_EDIT_MEMBERS(OdDgTextNode3d)
#define DG_DETAILING_MARKER_EDIT_MEMBERS_OdDgArrowMarker2d DG_DETAILING_ARROW_EDIT_MEMBERS(OdDgTextNode2d, OdGePoint2d)
#define DG_DETAILING_MARKER_EDIT_MEMBERS_OdDgArrowMarker3d DG_DETAILING_ARROW_EDIT_MEMBERS(OdDgTextNode3d, OdGePoint3d)
#define DG_DETAILING_MARKER_EDIT_MEMBERS_OdDgDetailMarker2d DG_DETAILING_DETAIL_EDIT_MEMBERS(OdDgTextNode2d, OdGePoint2d)
#define DG_DETAILING_MARKER_EDIT_MEMBERS_OdDgDetailMarker3d DG_DETAILING_DETAIL_EDIT_MEMBERS(OdDgTextNode3d, OdGePoint3d)
