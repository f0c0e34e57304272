// Finding palette and texture files through the host services.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "database/DgHostAppServices.h"
#include "materials/DgMaterialFileSearch.h"
#include "module/DgModule.h"
#include "OdRxObjectImpl.h"

namespace
{
// The host's own search answers for one name.
class Services : public OdDgHostAppServices
{
public:
  // findFile gives back answer only for a name equal to known. A test that sets neither gets an
  // empty result from the host, so its searches have to go on to the folders.
  OdString known, answer;
  // Mutable because findFile is const. The count lets a test check that a search consulted the
  // host.
  mutable int asked = 0;
  OdString findFile(const OdString& fileName, const OdDgDatabase*, FindFileHint hint) const override
  {
    ++asked;
    // Palette and texture searches alike have to pass kDefault; another hint fails the test that
    // is running.
    EXPECT_EQ(hint, kDefault);
    return fileName == known ? answer : OdString();
  }
};

class MaterialFileSearch : public ::testing::Test
{
protected:
  // Members are built in this order and destroyed in reverse, so the services object is created
  // after the module scope begins and released before it ends.
  OdDgModuleScope module;
  OdSmartPtr<Services> services = OdRxObjectImpl<Services>::createObject();
  std::string root;

  void SetUp() override
  {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal. Each test gets a directory of its own.
    char pattern[] = "/tmp/vt-material-search-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    // mkdir makes one level at a time, so a parent such as /extra has to come before /extra/sub.
    for (const char* dir : {"/palettes", "/textures", "/extra", "/extra/sub", "/textures/sub", "/outside"})
      ASSERT_EQ(mkdir((root + dir).c_str(), 0755), 0);
    // both.jpg exists in /textures/sub and directly in /extra, so the path returned shows which
    // folder and which form of the name matched.
    for (const char* file : {"/palettes/wood.pal", "/textures/oak.jpg", "/extra/sub/deep.jpg",
                             "/textures/sub/both.jpg", "/extra/both.jpg", "/outside/secret.jpg"})
      touch(root + file);
  }
  void TearDown() override
  {
    const std::string command = "rm -rf '" + root + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  static void touch(const std::string& path)
  {
    FILE* f = std::fopen(path.c_str(), "w");
    // ASSERT_NE returns from touch alone, so SetUp goes on with the next file after a failure
    // here.
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
  }
  OdString at(const char* rel) const { return OdString((root + rel).c_str()); }
  std::vector<OdString> folders(std::initializer_list<const char*> rels) const
  {
    std::vector<OdString> out;
    for (const char* r : rels)
      out.push_back(at(r));
    return out;
  }
};
} // namespace

TEST_F(MaterialFileSearch, TheHostAnswersFirst)
{
  services->known = OdString("special.pal");
  services->answer = OdString("/host/answer.pal");
  // The folder holds no special.pal, so the expected path can come only from the host.
  services->setMaterialPaths(folders({"/palettes"}));
  EXPECT_EQ(findPaletteFile(services.get(), nullptr, OdString("special.pal")), OdString("/host/answer.pal"));
  EXPECT_EQ(findTextureFile(services.get(), nullptr, OdString("special.pal")), OdString("/host/answer.pal"));
  // One host call for each of the two searches above.
  EXPECT_EQ(services->asked, 2);
}

TEST_F(MaterialFileSearch, PalettesAreFoundByTheirLastPart)
{
  // /outside has no wood.pal, so a hit shows that the search moves on to the next folder.
  services->setMaterialPaths(folders({"/outside", "/palettes"}));
  // Backslash and slash both end a part: the C: path and /etc/wood.pal each come down to wood.pal.
  // A last part of ".." finds nothing, although a directory of that name exists. A null found
  // stands for an empty result.
  const struct
  {
    const char* name;
    const char* found;
  } cases[] = {{"wood.pal", "/palettes/wood.pal"},
               {"C:\\Users\\someone\\palettes\\wood.pal", "/palettes/wood.pal"},
               {"../palettes/wood.pal", "/palettes/wood.pal"},
               {"/etc/wood.pal", "/palettes/wood.pal"},
               {"missing.pal", nullptr},
               {"..", nullptr},
               {"palettes\\..", nullptr},
               {"", nullptr}};
  for (const auto& c : cases)
    EXPECT_EQ(findPaletteFile(services.get(), nullptr, OdString(c.name)), c.found ? at(c.found) : OdString())
        << c.name;
}

TEST_F(MaterialFileSearch, TexturesTryTheirFoldersInTurn)
{
  services->setTextureFolders(folders({"/textures"}));
  services->setExtraTextureFolders(folders({"/extra"}));
  // For x\both.jpg, neither /textures/both.jpg nor x/both.jpg under either folder exists;
  // /extra/both.jpg does, but must not be returned. The system would open sub//deep.jpg as
  // /extra/sub/deep.jpg, so that name has to be refused by its form, not by a failed lookup.
  const struct
  {
    const char* name;
    const char* found;
  } cases[] = {
      {"d:\\maps\\oak.jpg", "/textures/oak.jpg"},       // the texture folders by the last part
      {"sub\\both.jpg", "/textures/sub/both.jpg"},      // ... else as given: the texture folders first
      {"x\\both.jpg", nullptr},                          // the further folders by the name as given only
      {"sub/deep.jpg", "/extra/sub/deep.jpg"},           // then the further folders
      {"../outside/secret.jpg", nullptr},                // never out of a folder
      {"/work/outside/secret.jpg", nullptr},
      {"c:sub/deep.jpg", nullptr},
      {"sub//deep.jpg", nullptr},
  };
  for (const auto& c : cases)
    EXPECT_EQ(findTextureFile(services.get(), nullptr, OdString(c.name)), c.found ? at(c.found) : OdString())
        << c.name;
}

TEST_F(MaterialFileSearch, NothingIsFoundWithoutFolders)
{
  // SetUp created wood.pal and oak.jpg, so the empty results come from the lack of folders, not of
  // files.
  EXPECT_EQ(findPaletteFile(services.get(), nullptr, OdString("wood.pal")), OdString());
  EXPECT_EQ(findTextureFile(services.get(), nullptr, OdString("oak.jpg")), OdString());
  // Without host services there is no folder to look in, and a name is
  // never handed back to be opened where it points.
  EXPECT_EQ(findPaletteFile(nullptr, nullptr, at("/palettes/wood.pal")), OdString());
  EXPECT_EQ(findTextureFile(nullptr, nullptr, at("/textures/oak.jpg")), OdString());
  // An empty folder entry is no folder (it would be the root).
  services->setTextureFolders({OdString()});
  // Joined to an empty folder, the name would become /tmp, which exists because the test root lies
  // in it.
  EXPECT_EQ(findTextureFile(services.get(), nullptr, OdString("tmp")), OdString());
}
