/*
 * Reads the kind and profile size from the record of a surface or solid, groups its child elements
 * into profiles with their rules, and appends new children to it. The grouping depends on child
 * order and on the stored profile size, since nothing in a child says which profile it belongs to.
 * Both ways of adding pick an element class first and then share one routine, which does its
 * checks before it changes anything.
 */
#include "cacherecording/DgSurfaceSolidAccessor.h"

#include "database/DgDatabase.h"
#include "OdError.h"
#include "record/DgRecordView.h"
#include "storage/DgElementIterator.h"

namespace
{
// The child count, the elements-per-profile byte and the kind byte.
constexpr std::size_t kSurfaceFieldsSize = 6;

// On false the outputs are not to be used; both callers return their own defaults instead.
bool readSurfaceFields(const OdDgElement& element, OdUInt8& kind, OdUInt8& perProfileLessOne)
{
  const OdDgRecordView view(element.recordBytes());
  if (!view.holdsHeader())
    return false;
  OdByteReader r;
  try
  {
    if (!view.ownFields(kSurfaceFieldsSize, r))
      return false;
    // Passes over the four-byte child count: 4 + 1 + 1 makes the six bytes asked for above.
    r.skip(4);
    perProfileLessOne = r.readU8();
    kind = r.readU8();
  }
  catch (const OdError&)
  {
    // A record cut short holds neither value: the defaults stand.
    return false;
  }
  return true;
}

bool isRuleClass(OdUInt32 cls) { return cls == 4 || cls == 6; }
} // namespace

OdDgSurfaceSolidAccessor::OdDgSurfaceSolidAccessor(const OdDgElementPtr& element) : m_element(element)
{
  if (m_element.isNull() || (m_element->getElementType() != 18 && m_element->getElementType() != 19))
    throw OdError(eNotThatKindOfClass);
}

OdUInt8 OdDgSurfaceSolidAccessor::getKind() const
{
  OdUInt8 kind = 0, perProfile = 0;
  return readSurfaceFields(*m_element, kind, perProfile) ? kind : 0;
}

OdUInt32 OdDgSurfaceSolidAccessor::getElementsPerProfile() const
{
  OdUInt8 kind = 0, perProfile = 0;
  // The byte is stored less one, so 0 means 1 element and 255 means 256; an unreadable record
  // counts as 1.
  return readSurfaceFields(*m_element, kind, perProfile) ? OdUInt32(perProfile) + 1u : 1u;
}

std::vector<OdDgSurfaceSolidProfile> OdDgSurfaceSolidAccessor::collectProfiles(
  std::vector<OdDgElementPtr>* nested) const
{
  std::vector<OdDgSurfaceSolidProfile> profiles;
  const OdUInt32 perProfile = getElementsPerProfile();
  OdDgElementIteratorPtr it = m_element->newChildIterator(true, true);
  if (it.isNull())
    return profiles;
  for (; !it->done(); it->step(true, true))
  {
    OdDgElementPtr member = it->elementId().openObject();
    if (member.isNull())
      continue;
    if (member->getElementType() == 18 || member->getElementType() == 19)
    {
      if (nested)
        nested->push_back(member);
      continue;
    }
    if (isRuleClass(member->getElementClass()))
    {
      // Rules before any profile join nothing: they open the first one.
      if (profiles.empty())
        profiles.emplace_back();
      // When rules come first, this profile has no elements, and the next boundary element opens
      // another one because rules are already present. Callers must expect an empty elements list.
      profiles.back().rules.push_back(member);
      continue;
    }
    // With two elements per profile, the children A, B, C, D, rule R, E give {A, B}, {C, D with R}
    // and {E}: C finds the profile full, E finds it closed by R.
    if (profiles.empty() || profiles.back().elements.size() >= perProfile || !profiles.back().rules.empty())
      profiles.emplace_back();
    profiles.back().elements.push_back(member);
  }
  return profiles;
}

void OdDgSurfaceSolidAccessor::addComponent(const OdDgElementPtr& component, OdUInt32 elementClass)
{
  if (component.isNull())
    throw OdError(eNullObjectPointer);
  OdDgDatabase* db = m_element->elementId().database();
  if (!db)
    throw OdError(eNoDatabase);
  if (component.get() == m_element.get())
    throw OdError(eInvalidInput);
  OdDgDatabase* other = component->elementId().database();
  if (other && other != db)
    throw OdError(eWrongDatabase);
  const OdDgElementId owner = m_element->elementId();
  // A component of another element would be listed twice; one of this
  // surface already is listed.
  if (other && !component->ownerId().isNull() && component->ownerId() != owner)
    throw OdError(eInvalidInput);
  if (m_element->hasChild(component->elementId()))
    throw OdError(eInvalidInput);
  // The last step that can refuse before the component is touched; its class and owner are still
  // unchanged here.
  m_element->assertWriteEnabled();
  component->setElementClass(elementClass);
  if (!other)
    db->addElement(component.get(), 0, owner);
  else
    component->setOwnerId(owner);
  // The id is read after addElement, because a component from no database gets its place in this
  // one there.
  m_element->appendChildId(component->elementId());
}

void OdDgSurfaceSolidAccessor::addProfile(const OdDgElementPtr& profile)
{
  if (profile.isNull())
    throw OdError(eNullObjectPointer);
  const OdUInt32 cls = profile->getElementClass();
  addComponent(profile, cls == 0 || cls == 2 ? cls : 0u);
}

void OdDgSurfaceSolidAccessor::addRule(const OdDgElementPtr& rule)
{
  if (rule.isNull())
    throw OdError(eNullObjectPointer);
  const OdUInt32 cls = rule->getElementClass();
  addComponent(rule, cls == 2 ? 6u : (cls == 4 || cls == 6 ? cls : 4u));
}
