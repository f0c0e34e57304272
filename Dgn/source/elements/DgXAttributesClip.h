// Clip X-attributes with fixed layouts: the clip volume settings (0x5862/0,
// four groups of three flags and a style id) and the section clip data
// extension (0x006D/1, two vectors). Both keep the bytes they were read
// from until a setter runs.
#pragma once

#include "DgExtensionClasses.h"
#include "OdGeVector3d.h"

class OdDgClipVolumeSettingsXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgClipVolumeSettingsXAttribute);

public:
  static constexpr OdUInt32 kHandlerId = 0x58620000;
  OdDgClipVolumeSettingsXAttribute();

  // Groups 1 to 4; another group reads false and -1 and sets nothing.
  bool getFirstFlag(int group) const;
  void setFirstFlag(int group, bool on);
  bool getSecondFlag(int group) const;
  void setSecondFlag(int group, bool on);
  bool getThirdFlag(int group) const;
  void setThirdFlag(int group, bool on);
  OdInt32 getStyleId(int group) const;
  void setStyleId(int group, OdInt32 id);

protected:
  void dataChanged() override;

private:
  struct Group
  {
    bool first, second, third;
    OdInt32 styleId;
  };
  Group* group(int n) { return n >= 1 && n <= 4 ? &m_groups[n - 1] : nullptr; }
  const Group* group(int n) const { return n >= 1 && n <= 4 ? &m_groups[n - 1] : nullptr; }
  void rewrite();
  Group m_groups[4] = {{true, true, true, -1}, {true, true, true, -1}, {false, true, true, -1}, {false, false, false, -1}};
};
typedef OdSmartPtr<OdDgClipVolumeSettingsXAttribute> OdDgClipVolumeSettingsXAttributePtr;

class OdDgSectionClipDataExtXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgSectionClipDataExtXAttribute);

public:
  static constexpr OdUInt32 kHandlerId = 0x006D0001;
  OdDgSectionClipDataExtXAttribute();
  OdGeVector3d getExtVector1() const { return m_v1; }
  void setExtVector1(const OdGeVector3d& v);
  OdGeVector3d getExtVector2() const { return m_v2; }
  void setExtVector2(const OdGeVector3d& v);

protected:
  void dataChanged() override;

private:
  void rewrite();
  OdGeVector3d m_v1;
  OdGeVector3d m_v2 = OdGeVector3d(1, 0, 0);
};
typedef OdSmartPtr<OdDgSectionClipDataExtXAttribute> OdDgSectionClipDataExtXAttributePtr;
