/*
 * Builds the app that every facility test calls into, and sends calls to it the way the main page
 * would. A global gtest environment points XDG_DATA_HOME at a temporary folder before any test
 * runs, and store_folder derives the store location from that folder. make_facility_app registers
 * the facilities and attaches a recording desktop. call waits on the answer's future for at most
 * ten seconds, and answer_text flattens the result so it can be compared in one line.
 */
#include "facility_fixture.h"

#include <cstdlib>

#include "context/app_context.h"
#include "context/build_settings.h"
#include "shell/embedded_assets.h"
#include "shell/facilities.h"

namespace nerith::testing {
namespace {

// GLib reads XDG_DATA_HOME once per process, so the private folder is set up before any test.
class PrivateDataHome : public ::testing::Environment {
 public:
  // The last argument 1 overwrites any value the process inherited, so stores are written only
  // under the temporary folder.
  void SetUp() override { ::setenv("XDG_DATA_HOME", dir_.path().c_str(), 1); }
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  TempDir dir_;
};

// Registering at namespace scope happens before main runs; gtest takes ownership of the released
// pointer and calls SetUp before the first test.
PrivateDataHome* const g_data_home = static_cast<PrivateDataHome*>(
    ::testing::AddGlobalTestEnvironment(std::make_unique<PrivateDataHome>().release()));

}  // namespace

std::filesystem::path store_folder() {
  // The store folder is named after the build's identifier, inside the private data folder.
  return g_data_home->path() / std::string(build_settings::kIdentifier);
}

std::unique_ptr<shell::App> make_facility_app(std::shared_ptr<RecordingDesktop> desktop) {
  auto builder = shell::app_builder_new();
  shell::register_settings_store(builder);
  shell::register_shell_facility(builder);
  shell::register_file_system_facility(builder);
  shell::register_dialog_facility(builder);
  shell::register_url_opener(builder);
  auto context = build_app_context(shell::embedded_asset_table());
  EXPECT_TRUE(context.ok());
  auto app = std::make_unique<shell::App>(std::move(context).value(), std::move(builder));
  // With no desktop given, a fresh recording one is attached, so no test can launch a program or
  // show a real box.
  shell::set_app_desktop(*app, desktop ? desktop : std::make_shared<RecordingDesktop>());
  return app;
}

Result<Json> call(shell::App& app, const std::string& command, Json args,
                  const shell::CallOrigin& origin) {
  auto pending = make_call(command, std::move(args));
  shell::route_call(app, std::move(pending.call), origin);
  // A call that never answers becomes an error answer instead of hanging the test run.
  if (pending.answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    return make_error("no answer within 10 s");
  return pending.answer.get();
}

std::string answer_text(const Result<Json>& answer) {
  return answer ? "ok:" + answer->dump() : "err:" + answer.error();
}

}  // namespace nerith::testing
