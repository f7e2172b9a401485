#include <glib.h>

#include "shell/user_data_folder.h"

namespace nerith::shell {

// XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path user_data_folder() { return g_get_user_data_dir(); }

}  // namespace nerith::shell
