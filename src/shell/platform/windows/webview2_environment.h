#pragma once
// Where the web view's environment comes from: the SDK's loader library, found at run time so
// that a missing loader or runtime is a message of ours, or a stand-in that tests put in.

#include <functional>
#include <string>

#include "shell/platform/windows/webview2_sdk.h"
#include "shell/result.h"

namespace nerith::shell::windows_platform {

// CreateCoreWebView2EnvironmentWithOptions's contract, with the runtime the system has.
using EnvironmentFactory =
    std::function<HRESULT(PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
                          ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* completed)>;

// The loader's factory, or why the loader could not be had ("load WebView2Loader.dll: ...").
Result<EnvironmentFactory> load_environment_factory();

// Main thread, before the event loop runs: the factory that the next windows use instead of the
// loader's; an empty function restores the loader.
void set_environment_factory(EnvironmentFactory factory);

// The factory set above, else the loader's.
Result<EnvironmentFactory> environment_factory();

// Why the runtime could not be started, in the words the user sees.
std::string environment_failure_text(HRESULT result);

}  // namespace nerith::shell::windows_platform
