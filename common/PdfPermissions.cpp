#include "PdfPermissions.h"

#include "ParseCommandLine.h"
#include "TextConversion.h"

bool setPdfRestriction(CParseCommandLine& p, const std::string& code)
{
  const struct { const char* code; bool* flag; } kRestrictions[] = {
    {"Ed", &p.PreventEdit},       {"Co", &p.PreventCopy},        {"Pr", &p.PreventPrint},
    {"An", &p.PreventAnnotate},   {"As", &p.PreventAssembly},    {"Hi", &p.PreventHiResPrint},
    {"Op", &p.PreventDocOpen},    {"Se", &p.PreventDocSecure},   {"Fi", &p.PreventFillForms},
    {"Ac", &p.PreventAccessSupport}};
  for (const auto& restriction : kRestrictions) {
    if (equalsIgnoreCase(code, restriction.code)) {
      *restriction.flag = true;
      return true;
    }
  }
  return false;
}

void setPdfRestrictionsFromText(CParseCommandLine& p, const std::string& text)
{
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of(" ,\t\n(", start);
    const std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!word.empty())
      setPdfRestriction(p, word.substr(0, 2));
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
}
