/*
 * Moves a text's annotation scale, indentation and white-space codes between its linkages and an
 * OdDgTextLinkageValues, through two functions installed in the element hooks. Reading takes the
 * first usable linkage of each kind. Writing builds, for each linkage id, the full list the
 * element should hold and hands it to replaceLinkages, which touches the element only when the
 * stored bytes would differ. odDgRegisterTextLinkageValues has to run before the hooks lead here.
 */
#include "linkages/DgTextLinkageValuesRead.h"

#include <cmath>

#include "elements/DgElement.h"
#include "elements/DgElementHooks.h"
#include "elements/DgTextLinkageValues.h"
#include "extensions/DgExtensionClasses.h"
#include "linkages/DgBitMaskLinkages.h"
#include "registry/DgExtensionRegistries.h"
#include "linkages/DgValueLinkages.h"

namespace
{
void readTextLinkageValues(const OdDgElement& element, OdDgTextLinkageValues& v)
{
  for (const OdSmartPtr<OdDgAttributeLinkage>& l : element.getLinkageObjects())
  {
    if (l.isNull())
      continue;
    switch (l->getPrimaryId())
    {
    case 0x56F3:
      // The id alone does not prove the class, so the cast decides: an object of another class is
      // passed over and a later linkage of the id can still supply the value.
      if (const auto* a = dynamic_cast<const OdDgTextAnnotationLinkageImpl*>(l.get()))
        if (!v.hasAnnotationScale)
        {
          v.hasAnnotationScale = true;
          v.annotationScale = a->getScale();
        }
      break;
    case 0x5810:
      if (const auto* ind = dynamic_cast<const OdDgTextIndentationLinkageImpl*>(l.get()))
        if (!v.hasIndentation)
        {
          v.hasIndentation = true;
          v.firstIndent = ind->getFirstIndent();
          v.secondIndent = ind->getSecondIndent();
          // Stops are appended, so v.tabStops should come in empty; the flag keeps a second
          // linkage from adding its own.
          for (OdUInt32 i = 0; i < ind->getTabCount(); ++i)
            v.tabStops.push_back(ind->getTab(i));
        }
      break;
    case 0x56D3:
      if (const auto* w = dynamic_cast<const OdDgTextWhiteSpaceLinkage*>(l.get()))
        if (!v.hasWhiteSpace)
        {
          v.hasWhiteSpace = true;
          v.whiteSpace = w->getCodes();
        }
      break;
    default:
      break;
    }
  }
}
std::vector<OdDgAttributeLinkagePtr> linkagesOf(const OdDgElement& element, OdUInt16 id)
{
  std::vector<OdDgAttributeLinkagePtr> out;
  for (const OdDgLinkageBytes* raw : element.linkages().linkages(id))
    if (OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw->data(), raw->size()))
      out.push_back(l);
  return out;
}

// Puts `wanted` in place of every linkage of the id. Nothing changes when
// the element already holds exactly those bytes, so that an unedited text
// keeps its linkages where they are.
void replaceLinkages(OdDgGraphicsElement& element, OdUInt16 id, const std::vector<OdDgAttributeLinkagePtr>& wanted,
                     bool notify)
{
  std::vector<OdDgLinkageBytes> now;
  for (const OdDgLinkageBytes* raw : element.linkages().linkages(id))
    now.push_back(*raw);
  std::vector<OdDgLinkageBytes> next;
  for (const OdDgAttributeLinkagePtr& l : wanted)
    next.push_back(odDgLinkageStoredForm(*l));
  if (now == next)
    return;
  // This removes every linkage of the id, so wanted must also hold those that are to stay.
  element.removeLinkages(id);
  // Read again from their stored form, the objects carry a header that
  // says their size, as the element takes them.
  for (const OdDgLinkageBytes& whole : next)
  {
    const OdDgAttributeLinkagePtr stored = odDgCreateLinkage(whole.data(), whole.size());
    element.addLinkage(id, stored.get(), notify);
  }
}

void saveAnnotationScale(OdDgGraphicsElement& element, const OdDgTextLinkageValues& v)
{
  std::vector<OdDgAttributeLinkagePtr> wanted;
  if (v.hasAnnotationScale)
  {
    // Starting from the stored linkage keeps its leading and trailing values, which v does not
    // carry. If the first one is of another class, a fresh object takes its place.
    const std::vector<OdDgAttributeLinkagePtr> fetched = linkagesOf(element, 0x56F3);
    OdSmartPtr<OdDgTextAnnotationLinkageImpl> a;
    if (!fetched.empty())
      a = OdDgTextAnnotationLinkageImpl::cast(fetched.front().get());
    if (a.isNull())
      a = OdDgTextAnnotationLinkageImpl::createObject();
    a->setScale(v.annotationScale);
    wanted.push_back(OdDgAttributeLinkagePtr(a.get()));
  }
  replaceLinkages(element, 0x56F3, wanted, true);
}

void saveIndentation(OdDgGraphicsElement& element, const OdDgTextLinkageValues& v)
{
  std::vector<OdDgAttributeLinkagePtr> wanted;
  // Indents within 1e-10 of zero and no tab stops count as no indentation: the list stays empty
  // and a stored linkage is removed, even with the flag set.
  if (v.hasIndentation &&
      (std::fabs(v.firstIndent) > 1e-10 || std::fabs(v.secondIndent) > 1e-10 || !v.tabStops.empty()))
  {
    const std::vector<OdDgAttributeLinkagePtr> fetched = linkagesOf(element, 0x5810);
    OdSmartPtr<OdDgTextIndentationLinkageImpl> ind;
    if (!fetched.empty())
      ind = OdDgTextIndentationLinkageImpl::cast(fetched.front().get());
    if (ind.isNull())
      ind = OdDgTextIndentationLinkageImpl::createObject();
    // The old stops have to go before addTab appends the new ones. Taking the last each time
    // avoids shifting the rest.
    while (ind->getTabCount() > 0)
      ind->removeTab(ind->getTabCount() - 1);
    ind->setFirstIndent(v.firstIndent);
    ind->setSecondIndent(v.secondIndent);
    for (double t : v.tabStops)
      ind->addTab(t);
    wanted.push_back(OdDgAttributeLinkagePtr(ind.get()));
  }
  replaceLinkages(element, 0x5810, wanted, false);
}

// The white-space codes share their id with bit masks, which stay.
void saveWhiteSpace(OdDgGraphicsElement& element, const OdDgTextLinkageValues& v)
{
  std::vector<OdDgAttributeLinkagePtr> fetched = linkagesOf(element, 0x56D3);
  // Stays at the end when there is no white-space linkage. The insert below would invalidate the
  // iterator, but runs only where it is no longer needed.
  auto first = fetched.end();
  for (auto it = fetched.begin(); it != fetched.end(); ++it)
    if (dynamic_cast<OdDgTextWhiteSpaceLinkage*>(it->get()))
    {
      first = it;
      break;
    }
  // The codes decide here, not hasWhiteSpace: an empty list removes the linkage.
  if (!v.whiteSpace.empty())
  {
    if (first != fetched.end())
      static_cast<OdDgTextWhiteSpaceLinkage*>(first->get())->setCodes(v.whiteSpace);
    else
    {
      OdSmartPtr<OdDgTextWhiteSpaceLinkageImpl> w = OdDgTextWhiteSpaceLinkageImpl::createObject();
      w->setCodes(v.whiteSpace);
      fetched.insert(fetched.begin(), OdDgAttributeLinkagePtr(w.get()));
    }
  }
  else if (first != fetched.end())
    fetched.erase(first);
  replaceLinkages(element, 0x56D3, fetched, false);
}

void writeTextLinkageValues(OdDgElement& element, const OdDgTextLinkageValues& v)
{
  // An element that is not a graphics element is left as it is, without an error.
  OdDgGraphicsElement* graphics = dynamic_cast<OdDgGraphicsElement*>(&element);
  if (!graphics)
    return;
  saveAnnotationScale(*graphics, v);
  saveIndentation(*graphics, v);
  saveWhiteSpace(*graphics, v);
}
} // namespace

void odDgRegisterTextLinkageValues()
{
  odDgElementHooks().readTextLinkageValues = &readTextLinkageValues;
  odDgElementHooks().writeTextLinkageValues = &writeTextLinkageValues;
}
