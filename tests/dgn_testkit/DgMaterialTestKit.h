// What material drawing tests share: a texture folder of their own that
// holds the images their maps name, and traits that remember every mapper
// lent to them.
#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "OdGeMatrix3d.h"
#include "OdGiDrawable.h"

namespace dgntest
{
// A fresh folder under /tmp, removed with the images written into it when
// the folder ends; `path` is empty when it could not be made.
class TextureFolder
{
public:
  TextureFolder()
  {
    char pattern[] = "/tmp/vt-texture-XXXXXX";
    if (mkdtemp(pattern))
      m_path = pattern;
  }
  ~TextureFolder()
  {
    for (const std::string& f : m_files)
      std::remove(f.c_str());
    if (!m_path.empty())
      rmdir(m_path.c_str());
  }
  TextureFolder(const TextureFolder&) = delete;
  TextureFolder& operator=(const TextureFolder&) = delete;
  const std::string& path() const { return m_path; }
  // Writes a one-byte image `name` into the folder; false when it cannot.
  bool addImage(const char* name)
  {
    if (m_path.empty())
      return false;
    const std::string file = m_path + "/" + name;
    FILE* f = std::fopen(file.c_str(), "w");
    if (!f)
      return false;
    std::fputs("x", f);
    std::fclose(f);
    m_files.push_back(file);
    return true;
  }

private:
  std::string m_path;
  std::vector<std::string> m_files;
};

// Traits that keep what they are given and remember the projection and
// transform of every mapper lent to them.
class LendingTraits : public OdGiDummySubEntityTraits
{
public:
  void setMapper(const OdGiMapper* mapper) override
  {
    if (mapper)
    {
      lent.push_back(mapper->projection());
      transforms.push_back(mapper->transform());
    }
    OdGiDummySubEntityTraits::setMapper(mapper);
  }
  std::vector<OdInt32> lent;
  std::vector<OdGeMatrix3d> transforms;
};
} // namespace dgntest
