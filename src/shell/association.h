#pragma once
// Telling the desktop that the current user's file associations changed.

#include <string>

namespace nerith::shell {

// Makes the registration of `exe_path` as the Markdown handler take effect for the desktop.
// Reports nothing: the registration itself is already stored, and a desktop that does not
// listen changes nothing about it.
void notify_association_changed(const std::string& exe_path);

}  // namespace nerith::shell
