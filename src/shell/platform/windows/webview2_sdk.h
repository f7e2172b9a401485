#pragma once
// The web view SDK's header as this build compiles it: the package's WebView2.h, with the
// interface ids that mingw-w64's __uuidof needs (generated from the same header).

// clang-format off
#include <windows.h>
#include <objbase.h>
#include "webview2_uuids.h"
// clang-format on
