#include "shell/asset_server.h"

namespace nerith::shell {

ServedFile serve_local_file(std::string_view) {
  ServedFile refused;
  refused.status = 403;
  refused.mime_type = "text/plain";
  refused.body = "refused";
  return refused;
}

}  // namespace nerith::shell
