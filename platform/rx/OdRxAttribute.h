// Attributes: small objects hung on value types and members that tell
// generic code (property lists, user interfaces) how to treat them: which
// members to show in place of the value, what a value refers to, at which
// level of a hierarchy it stands, how to show it.
#ifndef OD_RX_ATTRIBUTE_H
#define OD_RX_ATTRIBUTE_H

#include <vector>

#include "OdPlatformTypes.h"
#include "OdResult.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdRxValue;

class OdRxAttribute : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdRxAttribute)

protected:
  OdRxAttribute() = default;
};
typedef OdSmartPtr<OdRxAttribute> OdRxAttributePtr;

// The attributes of one value type or member: at most one per class.
class OdRxAttributeCollection
{
public:
  int count() const { return static_cast<int>(m_attributes.size()); }
  // OdError_InvalidIndex outside [0, count).
  const OdRxAttribute* getAt(int index) const;
  // The attribute of exactly that class, or null.
  const OdRxAttribute* get(const OdRxClass* attributeClass) const;
  // Keeps one reference; an attribute of a class already present replaces
  // the one held. eInvalidInput for a null attribute.
  OdResult add(const OdRxAttribute* attribute);

private:
  std::vector<OdRxAttributePtr> m_attributes;
};

// Names the members that stand in for a value, ";"-separated.
class OdRxTypePromotionAttribute : public OdRxAttribute
{
  RX_DECLARE_BUILTIN_MEMBERS(OdRxTypePromotionAttribute)

public:
  static OdRxAttributePtr createObject(const OdString& properties);
  const OdString& getProperties() const { return m_properties; }

protected:
  OdRxTypePromotionAttribute() = default;

private:
  OdString m_properties;
};

// The path of what the values of a member refer to (a palette, a table).
class OdRxRefersToAttribute : public OdRxAttribute
{
  RX_DECLARE_BUILTIN_MEMBERS(OdRxRefersToAttribute)

public:
  static OdRxAttributePtr createObject(const OdString& path);
  const OdString& getPath() const { return m_path; }

protected:
  OdRxRefersToAttribute() = default;

private:
  OdString m_path;
};

// The level of a hierarchy that a value stands for ("Entity", "Block", ...).
class OdRxHierarchyLevelAttribute : public OdRxAttribute
{
  RX_DECLARE_BUILTIN_MEMBERS(OdRxHierarchyLevelAttribute)

public:
  static OdRxAttributePtr createObject(const OdString& level);
  const OdString& value() const { return m_level; }
  void setValue(const OdString& level) { m_level = level; }

  // The level of a particular value; the attribute's own text unless a
  // derived class knows better.
  virtual OdString levelOfValue(const OdRxValue& value) const;

protected:
  OdRxHierarchyLevelAttribute() = default;

private:
  OdString m_level;
};

// How a value is shown to a user.
class OdRxDisplayAsAttribute : public OdRxAttribute
{
  RX_DECLARE_BUILTIN_MEMBERS(OdRxDisplayAsAttribute)

public:
  // The value's own text unless a derived class knows better;
  // `withDynamicMembers` is handed on to member lookups.
  virtual OdString displayTextOfValue(const OdRxValue& value, bool withDynamicMembers) const;

protected:
  OdRxDisplayAsAttribute() = default;
};

#endif // OD_RX_ATTRIBUTE_H
