#pragma once
// The per-user folder for application data, under which each application keeps a folder named
// by its identifier.

#include <filesystem>

namespace nerith::shell {

std::filesystem::path user_data_folder();

}  // namespace nerith::shell
