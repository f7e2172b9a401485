#pragma once
// An app with the reader's facilities, real capability tables, a desktop that records instead of
// launching programs or showing boxes, and a private per-user data folder for the whole process.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/desktop.h"
#include "support/test_app.h"

namespace nerith::testing {

class RecordingDesktop : public shell::Desktop {
 public:
  void open_uri(const std::string& uri, std::function<void(Status)> done) override {
    opened.push_back(uri);
    done(launch_error.empty() ? Status{} : Status(make_error(launch_error)));
  }
  void show_message(const shell::MessageBox& box) override { messages.push_back(box); }

  std::vector<std::string> opened;
  std::vector<shell::MessageBox> messages;
  std::string launch_error;  // when set, every launch fails with it
};

// The data folder this process's stores live in ($XDG_DATA_HOME/<identifier>).
std::filesystem::path store_folder();

std::unique_ptr<shell::App> make_facility_app(std::shared_ptr<RecordingDesktop> desktop = nullptr);

// Routes one call from the main window's own page and waits for its answer.
Result<Json> call(shell::App& app, const std::string& command, Json args = Json::object(),
                  const shell::CallOrigin& origin = {"main", true});

// "ok:<json>" or "err:<text>", for comparing answers in one line.
std::string answer_text(const Result<Json>& answer);

}  // namespace nerith::testing
