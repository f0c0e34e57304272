// The fixture of the raster drawing tests: a fresh model whose drawing is
// named inside a scratch folder of the test's own, so that the images a
// test writes there lie beside the drawing. The folder goes afterwards.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "../dgn_testkit/DgnDatabaseTestKit.h"

namespace rastertest
{
class ModelBesideImages : public dbtest::FreshModel
{
protected:
  // `folderName`: the scratch folder's name, the process id follows it.
  explicit ModelBesideImages(std::string folderName) : m_folderName(std::move(folderName)) {}

  void SetUp() override
  {
    dbtest::FreshModel::SetUp();
    folder = std::filesystem::temp_directory_path() / (m_folderName + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    db->setFilename(OdString((folder / "drawing.dgn").string().c_str()));
  }
  void TearDown() override
  {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  std::filesystem::path folder;

private:
  std::string m_folderName;
};
} // namespace rastertest
