#pragma once
// The call channel between a page and the shell, whichever web view carries it. A host provides
// a PageReply that answers one call in its web view (main thread only), wraps it in a
// MainThreadReplySink, and hands each message's text with the address of the page that sent it
// to receive_page_call.

#include <memory>
#include <string>
#include <string_view>

#include "shell/app.h"
#include "shell/invocation.h"
#include "shell/json.h"

namespace nerith::shell {

// One call's answer as the web view hands it back. Made, used and released on the main thread.
class PageReply {
 public:
  virtual ~PageReply() = default;
  virtual void send(const Result<Json>& answer) = 0;
};

// Hands a call's answer to the page on the main thread, whichever thread answers. The reply's web
// view objects may be released on the main thread only, and the sink itself ends on whichever
// thread ran the command: so the sink gives its reference away to the main thread rather than
// dropping it where it ends.
class MainThreadReplySink : public ReplySink {
 public:
  explicit MainThreadReplySink(std::shared_ptr<PageReply> reply) : reply_(std::move(reply)) {}
  ~MainThreadReplySink() override;
  void deliver(Result<Json> answer) override;

 private:
  std::shared_ptr<PageReply> reply_;
};

// Main thread: one message from the page of window `window_label`, now at `page_uri`. `text` is
// the message's JSON text, or null when the page sent something else. Every message is answered
// through `sink`: refused unless the page is the app's own, refused when unreadable, otherwise
// routed.
void receive_page_call(App& app, const std::string& window_label, std::string_view page_uri,
                       const std::string* text, std::unique_ptr<ReplySink> sink);

}  // namespace nerith::shell
