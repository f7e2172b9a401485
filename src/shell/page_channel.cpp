/*
 * Carries one page call from arrival to answer: receive_page_call checks the sending page's
 * address and the message text, then routes the call. MainThreadReplySink sends the answer to the
 * web view on the main thread, and hands its reply reference to the main thread when it ends on
 * another one.
 */
#include "shell/page_channel.h"

#include "shell/call_message.h"
#include "shell/main_loop.h"
#include "shell/page_origin.h"

namespace nerith::shell {

MainThreadReplySink::~MainThreadReplySink() {
  // The empty posted lambda holds the last reference, so the PageReply is released on the main
  // thread.
  if (reply_ && !on_main_thread()) post_to_main([reply = std::move(reply_)] {});
}

void MainThreadReplySink::deliver(Result<Json> answer) {
  if (!reply_) return;
  if (on_main_thread()) {
    reply_->send(answer);
    return;
  }
  post_to_main([reply = std::move(reply_), answer = std::move(answer)] { reply->send(answer); });
}

void receive_page_call(App& app, const std::string& window_label, std::string_view page_uri,
                       const std::string* text, std::unique_ptr<ReplySink> sink) {
  // The message carries no origin: only the app's own page in its own view may call.
  if (!is_app_page(page_uri))
    return sink->deliver(make_error("call refused: the page is not the application's own"));
  if (!text) return sink->deliver(make_error("invalid IPC message: expected JSON text"));
  auto message = parse_call_message(*text);
  if (!message) return sink->deliver(make_error(message.error()));
  route_call(app,
             Invocation(std::move(message->command), std::move(message->args), std::move(sink)),
             CallOrigin{window_label, true});
}

}  // namespace nerith::shell
