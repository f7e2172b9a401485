#pragma once
// Start-up and assembly of the application, and the way files reach the page from outside.

#include <string>
#include <vector>

#include "shell/app.h"
#include "shell/invocation.h"

namespace nerith {

// The library entry the process entry calls; returns the process's exit code.
int run(int argc, char** argv);

Status setup_app(shell::App& app);
void on_second_instance(shell::App& app, std::vector<std::string> args, std::string cwd);
void handle_open_file(shell::App& app, std::string path);

// Takes the page's application commands; false when the name is not one of them.
bool dispatch_command(shell::App& app, shell::Invocation& call);

// The process arguments as given to run(), program path first.
const std::vector<std::string>& process_args();
void set_process_args(std::vector<std::string> args);

}  // namespace nerith
