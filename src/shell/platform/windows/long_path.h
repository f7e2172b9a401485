#pragma once
// Win32 file calls refuse paths of MAX_PATH characters and more unless they carry the prefix
// "\\?\", with which the system takes the path as it is: absolute, with "\" between the parts,
// no "." or "..".

#include <filesystem>
#include <string>

namespace nerith::windows_platform {

// A shorter path is returned unchanged; a longer one made absolute and given the prefix
// (\\?\UNC\ for a share).
std::wstring long_path_form(const std::filesystem::path& path);

}  // namespace nerith::windows_platform
