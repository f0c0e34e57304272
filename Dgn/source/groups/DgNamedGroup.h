// Named groups: a name and a description given to a set of member
// elements. The header (element type 110) is a complex control element
// whose children, the components (type 111), hold the members in dependency
// linkages (0x56D0). In memory the header keeps the member list itself,
// read from its components on first use and written back into new
// components before the header is stored.
#pragma once

#include <memory>
#include <vector>

#include "database/DgRecordHooks.h"
#include "elements/DgElement.h"
#include "models/DgDisplayArray.h"

// One member: a path of element handles (one handle for an element of the
// same file; longer paths lead through reference attachments) with a flag
// word. Copies share the path until one of them is given another.
class OdDgNamedGroupItem
{
public:
  OdDgNamedGroupItem();
  virtual ~OdDgNamedGroupItem() = default;

  // The path, replacing what `path` held.
  void getPath(std::vector<OdUInt64>& path) const;
  const std::vector<OdUInt64>& path() const { return *m_path; }
  void setPath(const std::vector<OdUInt64>& path);
  OdUInt32 getPathLength() const { return static_cast<OdUInt32>(m_path->size()); }

  // The whole word; the default markers stay.
  OdUInt32 getFlags() const { return m_flags; }
  void setFlags(OdUInt32 flags) { m_flags = flags; }
  // Three 2-bit codes in bits 0-1, 2-3 and 4-5 of the flag word. A setter
  // keeps the low two bits of its argument and clears its default marker.
  OdUInt32 getMode1() const { return m_flags & 3u; }
  OdUInt32 getMode2() const { return (m_flags >> 2) & 3u; }
  OdUInt32 getMode3() const { return (m_flags >> 4) & 3u; }
  void setMode1(OdUInt32 mode) { setMode(0, mode, m_mode1Default); }
  void setMode2(OdUInt32 mode) { setMode(2, mode, m_mode2Default); }
  void setMode3(OdUInt32 mode) { setMode(4, mode, m_mode3Default); }
  bool isMode1Default() const { return m_mode1Default; }
  bool isMode2Default() const { return m_mode2Default; }
  bool isMode3Default() const { return m_mode3Default; }

  // Equal handles position by position (paths of other lengths differ).
  bool hasSamePath(const OdDgNamedGroupItem& other) const { return *m_path == *other.m_path; }

private:
  void setMode(unsigned shift, OdUInt32 mode, bool& marker)
  {
    m_flags = (m_flags & ~(3u << shift)) | ((mode & 3u) << shift);
    marker = false;
  }

  std::shared_ptr<const std::vector<OdUInt64>> m_path;
  OdUInt32 m_flags = 0;
  bool m_mode1Default = true;
  bool m_mode2Default = true;
  bool m_mode3Default = true;
};
typedef std::vector<OdDgNamedGroupItem> OdDgNamedGroupItemArray;

// A component of a named group (type 111): no fields of its own, its
// members in its dependency linkages.
class OdDgNamedGroupComponent : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgNamedGroupComponent);

public:
  OdDgNamedGroupComponent();

  // Write check; the component's dependency linkages are replaced by the
  // members, all encoded by the path length of the first: one linkage of
  // one-handle entries (1), one of two-handle entries (2), one path
  // linkage per member (3 and more), nothing for an empty first path.
  // OdError(eInvalidIndex) for a member too short for the encoding chosen,
  // before anything changed; eNotInitializedYet while a linkage class is
  // not registered. True.
  bool setMembers(const OdDgNamedGroupItemArray& members);
  // Empties `members`, then fills it from the linkages of root types 1, 5
  // and 6 in linkage and entry order (others are passed over); every
  // member read has its default markers set. OdError(eNotThatKindOfClass)
  // for a 0x56D0 linkage that is no dependency linkage (what was read
  // before it stays). True.
  bool getMembers(OdDgNamedGroupItemArray& members) const;
};
typedef OdSmartPtr<OdDgNamedGroupComponent> OdDgNamedGroupComponentPtr;

class OdDgNamedGroupHeader : public OdDgElement, public OdDgSavePreparation
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgNamedGroupHeader);

public:
  // The string linkage keys of the name and the description.
  static constexpr OdUInt32 kNameKey = 43;
  static constexpr OdUInt32 kDescriptionKey = 44;
  static constexpr std::size_t kFieldsSize = 164;
  static constexpr std::size_t kReservedWords = 37;

  OdDgNamedGroupHeader();

  // Every setter checks write access first (OdError(eNotOpenForWrite)).
  // The default modes: 2-bit codes in bits 0-1, 2-3 and 4-5 of the mode word.
  OdUInt32 getDefaultMode1() const { return m_modes & 3u; }
  void setDefaultMode1(OdUInt32 mode) { setModeBits(0, mode); }
  OdUInt32 getDefaultMode2() const { return (m_modes >> 2) & 3u; }
  void setDefaultMode2(OdUInt32 mode) { setModeBits(2, mode); }
  OdUInt32 getDefaultMode3() const { return (m_modes >> 4) & 3u; }
  void setDefaultMode3(OdUInt32 mode) { setModeBits(4, mode); }
  // Flag bit 0: the same path may be a member more than once.
  bool getAllowDuplicates() const { return flag(0x01); }
  void setAllowDuplicates(bool on) { setFlag(0x01, on); }
  bool getFlag1() const { return flag(0x02); }
  void setFlag1(bool on) { setFlag(0x02, on); }
  // Flag bit 2: members with paths of two or more handles are admitted.
  bool getAllowFarReferences() const { return flag(0x04); }
  void setAllowFarReferences(bool on) { setFlag(0x04, on); }
  bool getFlag3() const { return flag(0x08); }
  void setFlag3(bool on) { setFlag(0x08, on); }
  bool getFlag4() const { return flag(0x10); }
  void setFlag4(bool on) { setFlag(0x10, on); }
  bool getFlag5() const { return flag(0x20); }
  void setFlag5(bool on) { setFlag(0x20, on); }
  bool getOption1() const { return m_option1 != 0; }
  void setOption1(bool on);
  bool getOption2() const { return m_option2 != 0; }
  void setOption2(bool on);
  OdUInt32 getFlags() const { return m_flags; }
  OdUInt32 getModes() const { return m_modes; }
  const OdUInt32* reservedWords() const { return m_reserved; }

  // Name and description live in their string linkages (keys 43, 44),
  // which is where the other readers of the group (references, the import,
  // the host's block names) look for them.
  OdString getName() const { return getStringLinkageText(kNameKey); }
  void setName(const OdString& name);
  OdString getDescription() const { return getStringLinkageText(kDescriptionKey); }
  void setDescription(const OdString& description);

  // The member operations load the list from the components first.
  OdUInt32 getMemberCount() const;
  // A copy of the member, or a new empty entry past the end.
  OdDgNamedGroupItem getMember(OdUInt32 index) const;
  // Write check; false (nothing changed) when the group refuses the member:
  // a path of two or more handles without far references allowed, or, without
  // duplicates allowed, a path some other member has already.
  bool addMember(const OdDgNamedGroupItem& member);
  bool setMember(const OdDgNamedGroupItem& member, OdUInt32 index);
  bool removeMember(OdUInt32 index);

  // The member list as the components hold it, read once.
  void loadMembers() const;
  // When the list changed: new components are built for it first (one-handle
  // members, two-handle members, the others, each kind that has any), then
  // the old ones are erased and the new ones take their place. Outside a
  // database (a group only bound to one included) nothing can be built and
  // the list stays to be saved.
  void saveMembers();
  bool areMembersLoaded() const { return m_membersLoaded; }
  bool areMembersModified() const { return m_membersModified; }

  // The members drawn, by ascending priority (member order within one):
  // the one-handle members found in the database. Rebuilt when stale.
  const OdDgDisplayArray& displayList() const;
  bool isDisplayListStale() const { return m_displayStale; }

  // The members are written into components before the header is stored.
  void prepareForSave() override;
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void writeRecord(OdDgByteArray& record) const override;
  void copyRecordFrom(const OdDgElement& other) override;

  // Draws each listed member as a nested drawable (models passed over);
  // a group met again while it is drawn (one that holds itself, directly
  // or through other groups) draws nothing the second time.
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
  // The listed members' boxes merged into `extents`, which is not reset
  // first; eOk whether or not any member contributed.
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  OdResult subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const override;

private:
  bool flag(OdUInt32 bit) const { return (m_flags & bit) != 0; }
  void setFlag(OdUInt32 bit, bool on);
  void setModeBits(unsigned shift, OdUInt32 mode);
  bool admits(const OdDgNamedGroupItem& member, const OdDgNamedGroupItem* replaced) const;
  void memberListChanged();
  void rebuildDisplayList() const;
  void encodeFields(OdUInt8* out) const;
  void decodeFields();
  // Offset of the group's fields in the record (after the component count
  // of a complex record).
  std::size_t fieldsOffset() const;
  OdResult mergeExtents(const OdDgElementId* view, OdGeExtents3d& extents) const;

  OdUInt32 m_flags = 0;
  OdUInt32 m_modes = 0;
  OdUInt16 m_option1 = 0;
  OdUInt16 m_option2 = 0;
  OdUInt32 m_reserved[kReservedWords] = {};
  mutable OdDgNamedGroupItemArray m_members;
  mutable bool m_membersLoaded = false;
  mutable bool m_membersModified = false;
  mutable OdDgDisplayArray m_display;
  mutable bool m_displayStale = true;
};
typedef OdSmartPtr<OdDgNamedGroupHeader> OdDgNamedGroupHeaderPtr;

// The model's first named group (a control element) of that name, or null;
// type 110 records that are no named group (proxies) are passed over.
OdDgNamedGroupHeaderPtr odDgFindNamedGroup(const OdDgModel& model, const OdString& name);
// The elements of the group's one-handle members found in its database, in
// member order (null and erased ids left out); longer paths lead into
// references and are not elements of this file.
std::vector<OdDgElementId> odDgNamedGroupLocalMembers(const OdDgNamedGroupHeader& group);
