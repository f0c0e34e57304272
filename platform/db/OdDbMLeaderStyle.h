// Multileader styles: what a multileader (OdDbMLeader) takes its contents,
// leader lines, arrows, landing and text placement from. They live in the
// drawing's multileader style dictionary
// (OdDbDatabase::getMLeaderStyleDictionaryId) under their names.
#pragma once

#include "OdCmEntityColor.h"
#include "OdDbObject.h"

class OdDbMLeaderStyle : public OdDbObject
{
  DB_DECLARE_MEMBERS(OdDbMLeaderStyle)
public:
  enum ContentType
  {
    kNoneContent = 0,
    kBlockContent = 1,
    kMTextContent = 2,
    kToleranceContent = 3
  };
  enum LeaderType
  {
    kInVisibleLeader = 0,
    kStraightLeader = 1,
    kSplineLeader = 2
  };
  enum TextAngleType
  {
    kInsertAngle = 0,
    kHorizontalAngle = 1,
    kAlwaysRightReadingAngle = 2
  };
  // Where the landing meets the text.
  enum TextAttachmentType
  {
    kAttachmentTopOfTop = 0,
    kAttachmentMiddleOfTop = 1,
    kAttachmentMiddle = 2,
    kAttachmentMiddleOfBottom = 3,
    kAttachmentBottomOfBottom = 4,
    kAttachmentBottomLine = 5,
    kAttachmentBottomOfTopLine = 6,
    kAttachmentBottomOfTop = 7,
    kAttachmentAllLine = 8,
    kAttachmentCenter = 9,
    kAttachmentLinedCenter = 10
  };
  // The side of the text a leader comes from.
  enum LeaderDirectionType
  {
    kUnknownLeader = 0,
    kLeftLeader = 1,
    kRightLeader = 2,
    kTopLeader = 3,
    kBottomLeader = 4
  };

  OdString dxfName() const override;

  // The values of a new style of the drawing: sizes for its measurement
  // (inch or metric drawings), the standard text style, by-block colours.
  void setDatabaseDefaults(OdDbDatabase* pDb);

  // The name under which the style's dictionary holds it; while in none,
  // the name the style carries itself (files keep it in the style too).
  OdString getName() const;
  // The name the style carries; its dictionary entry is the caller's.
  void setName(const OdString& name);

  ContentType contentType() const;
  void setContentType(ContentType type);
  LeaderType leaderLineType() const;
  void setLeaderLineType(LeaderType type);
  TextAngleType textAngleType() const;
  void setTextAngleType(TextAngleType type);
  // The attachment for leaders of one side; kLeftLeader and kRightLeader
  // take the horizontal kinds, kTopLeader and kBottomLeader kCenter or
  // kLinedCenter. eInvalidInput for kUnknownLeader or an unknown kind.
  TextAttachmentType textAttachmentType(LeaderDirectionType direction) const;
  void setTextAttachmentType(TextAttachmentType type, LeaderDirectionType direction);

  // Lengths are refused when negative or not finite (eInvalidInput).
  double textHeight() const;
  void setTextHeight(double height);
  double doglegLength() const;
  void setDoglegLength(double length);
  bool enableDogleg() const;
  void setEnableDogleg(bool on);
  double landingGap() const;
  void setLandingGap(double gap);
  bool enableLanding() const;
  void setEnableLanding(bool on);
  bool enableFrameText() const;
  void setEnableFrameText(bool on);
  double arrowSize() const;
  void setArrowSize(double size);
  // The block drawn as arrow head; null for the standard closed filled one.
  OdDbObjectId arrowSymbolId() const;
  void setArrowSymbolId(const OdDbObjectId& blockId);
  // The standard text style when the style names none (or no text style).
  OdDbObjectId textStyleId() const;
  void setTextStyleId(const OdDbObjectId& styleId);
  double scale() const;
  void setScale(double scale);

protected:
  OdDbMLeaderStyle();
};
typedef OdSmartPtr<OdDbMLeaderStyle> OdDbMLeaderStylePtr;
