#pragma once
// A short-lived thread with a name and a stack size of its own, joined by its creator.

#include <cstddef>
#include <functional>
#include <string>

#include "shell/result.h"

namespace nerith::shell {

// Runs `body` on a new thread and waits until it has finished. The error is the system's text
// when the thread cannot be created; `body` then never runs.
Status run_on_named_thread(const std::string& name, std::size_t stack_bytes,
                           const std::function<void()>& body);

}  // namespace nerith::shell
