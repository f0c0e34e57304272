#include "elements/DgEditorServices.h"

#include "elements/DgElement.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgUnitsFormatter, OdRxObject)
RX_CONS_DEFINE_MEMBERS(OdDgUnitsFormatterImpl, OdDgUnitsFormatter, OdDgUnitsFormatterImpl)
RX_NO_CONS_DEFINE_MEMBERS(OdDgCommandContext, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgUserIO, OdRxObject)
RX_CONS_DEFINE_MEMBERS(OdDgBrepBuilderInitialDataPE, OdRxObject, OdDgBrepBuilderInitialDataPE)
RX_NO_CONS_DEFINE_MEMBERS(OdDgModelerGeometry, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgModelerGeometryCreator, OdRxObject)

namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;

// Fixed decimals, then trailing zeros and a bare point dropped. Printed
// without stream state so no locale reaches the text.
std::string decimalText(double value, int places)
{
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, places);
  std::string s(buf, res.ptr);
  if (s.find('.') != std::string::npos)
  {
    while (!s.empty() && s.back() == '0')
      s.pop_back();
    if (!s.empty() && s.back() == '.')
      s.pop_back();
  }
  if (s == "-0")
    s = "0";
  return s;
}

std::string narrow(const OdString& text)
{
  std::string s;
  for (int i = 0; i < text.getLength(); ++i)
  {
    const OdChar c = text.getAt(i);
    s.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  }
  return s;
}

// A number at `at` (after blanks); false when none is there.
bool readNumber(const std::string& s, std::size_t& at, double& value)
{
  while (at < s.size() && (s[at] == ' ' || s[at] == '\t'))
    ++at;
  const char* begin = s.c_str() + at;
  char* end = nullptr;
  value = std::strtod(begin, &end);
  if (end == begin || !std::isfinite(value))
    return false;
  at += static_cast<std::size_t>(end - begin);
  return true;
}

double reduceTurn(double radians)
{
  double turns = radians / kTwoPi;
  turns -= std::trunc(turns);
  if (turns < 0)
    turns += 1.0;
  double r = turns * kTwoPi;
  return r >= kTwoPi ? 0.0 : r;
}
} // namespace

OdString OdDgUnitsFormatterImpl::formatColor(OdUInt32 colorValue) const
{
  OdDgCmColor color;
  color.setColor(colorValue);
  return OdString();
}

std::shared_ptr<OdDgCmColor> OdDgUnitsFormatterImpl::unformatColor(const OdString&) const
{
  return std::make_shared<OdDgCmColor>(OdDgCmColor::kByLevel);
}

OdString OdDgUnitsFormatterImpl::formatLinear(double value) const
{
  if (!std::isfinite(value))
    return OdString("0");
  if (std::fabs(value) > 9999999999999998.0)
  {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 4);
    return OdString(std::string(buf, res.ptr).c_str());
  }
  return OdString(decimalText(value, 4).c_str());
}

double OdDgUnitsFormatterImpl::unformatLinear(const OdString& text) const
{
  const std::string s = narrow(text);
  std::size_t at = 0;
  double first = 0.0;
  if (!readNumber(s, at, first))
    throw OdError(eInvalidInput);
  // Feet then optional inches: 1'6" and 1'-6" are both eighteen inches
  // (the dash only separates; the sign of the feet is the sign of all).
  if (at < s.size() && s[at] == '\'')
  {
    ++at;
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t'))
      ++at;
    if (at + 1 < s.size() && s[at] == '-' && std::isdigit(static_cast<unsigned char>(s[at + 1])))
      ++at;
    double inches = 0.0;
    std::size_t rest = at;
    if (readNumber(s, rest, inches))
    {
      at = rest;
      inches = std::fabs(inches);
    }
    const bool negative = first < 0 || (first == 0 && std::signbit(first));
    return negative ? first * 12.0 - inches : first * 12.0 + inches;
  }
  return first;
}

OdString OdDgUnitsFormatterImpl::formatAngle(double radians) const
{
  if (!std::isfinite(radians))
    return OdString("0");
  double degrees = std::round(reduceTurn(radians) * 360.0 / kTwoPi);
  if (degrees >= 360.0)
    degrees -= 360.0;
  return OdString(decimalText(degrees, 0).c_str());
}

double OdDgUnitsFormatterImpl::unformatAngle(const OdString& text) const
{
  const std::string s = narrow(text);
  std::size_t at = 0;
  double degrees = 0.0;
  if (!readNumber(s, at, degrees))
    throw OdError(eInvalidInput);
  return reduceTurn(degrees * kTwoPi / 360.0);
}

std::shared_ptr<OdDgCmColor> OdDgUserIO::getColor(const OdString& prompt, int options,
                                                  const OdDgCmColor* defaultColor)
{
  auto made = std::make_shared<OdDgCmColor>(OdDgCmColor::kByLevel);
  const OdDgCmColor answer = getDgColor(prompt, options, defaultColor);
  made->setColor(answer.color());
  made->setNames(answer.colorName(), answer.bookName());
  return made;
}

bool OdDgBrepBuilderInitialDataPE::getBrepBuilderInitialData(const OdDgElement*, OdRxObject*) const
{
  throw OdError(eNotImplementedYet);
}

#include "elements/DgECInstance.h"
#include "elements/DgElementXData.h"
#include "elements/DgLinkNodes.h"
#include "elements/DgSelectionSet.h"

namespace
{
template <class T>
void registerServiceClass(std::vector<std::function<void()>>& undo)
{
  T::rxInit();
  undo.push_back([] { T::rxUninit(); });
}
} // namespace

void odDgRegisterElementCoreServices(std::vector<std::function<void()>>& undo)
{
  registerServiceClass<OdDgUnitsFormatter>(undo);
  registerServiceClass<OdDgUnitsFormatterImpl>(undo);
  registerServiceClass<OdDgCommandContext>(undo);
  registerServiceClass<OdDgUserIO>(undo);
  registerServiceClass<OdDgBrepBuilderInitialDataPE>(undo);
  registerServiceClass<OdDgModelerGeometry>(undo);
  registerServiceClass<OdDgModelerGeometryCreator>(undo);
  registerServiceClass<OdDgSelectionSet>(undo);
  registerServiceClass<OdDgSelectionSetIterator>(undo);
  registerServiceClass<OdDgSelectionFilter>(undo);
  registerServiceClass<OdEdDgSSetTracker>(undo);
  registerServiceClass<OdDgElementXDataPE>(undo);
  odDgRegisterECInstanceClasses(undo);
  registerServiceClass<OdDgLinkNodeElementPE>(undo);
  // One extension for every element. It lives while it is attached and is
  // detached at stop, before its class goes: never freed by an exit handler
  // while a class still points at it.
  OdRxObjectPtr linkNodes(new OdRxObjectImpl<OdDgLinkNodeElementPE>(), kOdRxAttach);
  OdDgElement::desc()->addX(OdDgLinkNodeElementPE::desc(), linkNodes.get());
  undo.push_back([] {
    if (OdDgElement::desc())
      OdDgElement::desc()->delX(OdDgLinkNodeElementPE::desc());
  });
}
