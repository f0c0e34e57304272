#include "PathNames.h"

#include "PathNumberText.h"
#include "TextConversion.h"

bool splitPath(const std::string& path, std::string& folder, std::string& name, std::string& extension)
{
  folder.clear();
  name.clear();
  extension.clear();
  const size_t sep = path.find_last_of("/\\");
  std::string file = path;
  if (sep != std::string::npos) {
    folder = path.substr(0, sep + 1);
    file = path.substr(sep + 1);
  }
  const size_t dot = file.rfind('.');
  if (dot == std::string::npos) {
    name = file;
    return false;
  }
  name = file.substr(0, dot);
  extension = file.substr(dot + 1);
  return true;
}

bool splitPath(const OdString& path, OdString& folder, OdString& name, OdString& extension)
{
  folder.empty();
  name.empty();
  extension.empty();
  // The backslash of a "\U+XXXX" or "\M+XXXXX" character escape is no separator;
  // the masks keep every position.
  std::wstring masked = path.toStdWString();
  replaceAll(masked, L"\\U+", L"***");
  replaceAll(masked, L"\\M+", L"***");
  const size_t sep = masked.find_last_of(L"/\\");
  OdString file = path;
  if (sep != std::wstring::npos) {
    folder = path.left(int(sep) + 1);
    file = path.mid(int(sep) + 1);
  }
  const int dot = file.reverseFind(L'.');
  if (dot < 0) {
    name = file;
    return false;
  }
  name = file.left(dot);
  extension = file.mid(dot + 1);
  return true;
}

std::string getLowerExtension(const std::string& path)
{
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos)
    return std::string();
  std::string ext = path.substr(dot);
  toLowerCase(ext);
  return ext;
}

OdString getExtension(const OdString& path)
{
  const int dot = path.reverseFind(L'.');
  if (dot < 0 || path.getLength() - dot - 1 > 4)
    return OdString();
  OdString ext = path.mid(dot + 1);
  // A path copied from a quoted argument may keep its closing quote.
  if (!ext.isEmpty() && ext.getAt(ext.getLength() - 1) == L'"')
    ext = ext.left(ext.getLength() - 1);
  return ext;
}

OdString getBaseName(const OdString& path)
{
  const int dot = path.reverseFind(L'.');
  if (dot < 0 || path.getLength() - dot - 1 > 4)
    return OdString();
  const OdString stem = path.left(dot);
  const int sep = lastSeparatorPosition(stem);
  return sep >= 0 ? stem.mid(sep + 1) : stem;
}

bool detectPathSeparator(const OdString& path, wchar_t& separator)
{
  const int back = path.reverseFind(L'\\');
  const int slash = path.reverseFind(L'/');
  if (back < 0 && slash < 0) {
    separator = L'/';
    return false;
  }
  separator = back > slash ? L'\\' : L'/';
  return true;
}

std::string leftPart(const std::string& text, size_t count)
{
  return count >= text.size() ? text : text.substr(0, count);
}

std::string rightPart(const std::string& text, size_t count)
{
  return count >= text.size() ? text : text.substr(text.size() - count);
}
