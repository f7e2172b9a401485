#pragma once
// The environment's options and custom scheme registrations as our own COM objects (the SDK's
// own helpers need WRL, which mingw-w64 does not have).

#include <string>
#include <vector>

#include "shell/platform/windows/com_ptr.h"
#include "shell/platform/windows/webview2_sdk.h"

namespace nerith::shell::windows_platform {

struct SchemeRegistration {
  std::wstring scheme;
  // Origins whose pages may fetch from the scheme, beside the scheme's own.
  std::vector<std::wstring> allowed_origins;
  bool treat_as_secure = true;
  bool has_authority = true;
};

// Options for the environment: the runtime version the SDK was built for, and the schemes.
ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(
    const std::vector<SchemeRegistration>& schemes);

}  // namespace nerith::shell::windows_platform
