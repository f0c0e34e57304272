#pragma once
// A scratch folder per test under the build folder, emptied on creation.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TestFolder
{
public:
  explicit TestFolder(const std::string& name)
  {
    root = std::filesystem::path(VT_BINARY_DIR) / "test_output_tmp" / name;
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    std::filesystem::create_directories(root);
  }
  std::string Path(const std::string& file) const { return (root / file).string(); }
  std::string Folder() const { return root.string() + "/"; }
  std::string Write(const std::string& file, const std::string& content) const
  {
    std::ofstream out(Path(file), std::ios::binary);
    out << content;
    return Path(file);
  }
  std::string Read(const std::string& file) const
  {
    std::ifstream in(Path(file), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& file) const { return std::filesystem::exists(root / file); }

private:
  std::filesystem::path root;
};
