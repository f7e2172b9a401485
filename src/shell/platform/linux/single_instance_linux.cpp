/*
 * Keeps one running instance per folder. claim_instance takes an exclusive file lock and tries to
 * connect to the folder's socket: if an instance answers, it sends its HandOver, waits for the
 * acknowledgement and returns HandedOver; otherwise it removes the stale socket file, binds and
 * listens, and returns a listener. The lock is held until claim_instance returns, so a launch
 * waiting on it connects only after the winner listens. Once start is called, the listener accepts
 * same-user connections on the GLib main loop, collects each one's bytes until decode_hand_over
 * yields a message or reports it malformed, passes the message on and replies with the
 * acknowledgement.
 */
#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shell/hand_over_message.h"
#include "shell/platform/linux/unique_fd.h"
#include "shell/single_instance.h"

namespace nerith::shell {
namespace {

namespace fs = std::filesystem;

// Reads errno at call time, so call it straight after the failing call, before anything else can
// overwrite errno.
std::string errno_text(const char* step) {
  return std::string(step) + ": " + std::strerror(errno) + " (os error " + std::to_string(errno) +
         ")";
}

// SO_PEERCRED reports the process at the other end of a Unix socket; a failed query counts as a
// different user.
bool peer_is_same_user(int fd) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

// The copy includes the terminating NUL, so a path of sun_path's size or longer is refused rather
// than truncated.
Result<sockaddr_un> socket_address(const fs::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof addr.sun_path) return make_error("socket path too long: " + text);
  std::memcpy(addr.sun_path, text.c_str(), text.size() + 1);
  return addr;
}

// The folder must be ours alone: a folder another user could write to would let them pose as
// the running instance.
Status prepare_folder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return make_error("create instance folder: " + ec.message());
  // lstat, not stat: a symbolic link in the folder's place fails the S_ISDIR test instead of being
  // followed.
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return make_error(errno_text("inspect instance folder"));
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return make_error("instance folder is not a folder of this user: " + folder.string());
  // chmod runs only when the permission bits are not already exactly 0700.
  if ((st.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
    return make_error(errno_text("restrict instance folder"));
  return {};
}

// MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a SIGPIPE that would end the
// process; a zero-byte send also counts as failure.
bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Owns the listening socket; the destructor removes the accept source so on_accept is never called
// with a destroyed this.
class UnixInstanceListener : public InstanceListener {
 public:
  UnixInstanceListener(UniqueFd listening, fs::path socket_path)
      : listening_(std::move(listening)), socket_path_(std::move(socket_path)) {}
  ~UnixInstanceListener() override {
    if (source_) g_source_remove(source_);
  }

  // on_hand_over_ is stored before the source is registered, so the first accepted connection
  // already sees it.
  void start(std::function<void(HandOver)> on_hand_over) override {
    on_hand_over_ = std::move(on_hand_over);
    source_ = g_unix_fd_add(listening_.get(), G_IO_IN, on_accept, this);
  }

 private:
  // Per-connection state, owned by its fd source: the destroy notify deletes it, closing the
  // socket, once on_readable returns G_SOURCE_REMOVE.
  struct Connection {
    UnixInstanceListener* owner;
    UniqueFd fd;
    std::string received;
  };

  static gboolean on_accept(gint fd, GIOCondition, gpointer data) {
    auto* self = static_cast<UnixInstanceListener*>(data);
    // The accepted socket is non-blocking so on_readable can drain it until EAGAIN without
    // stalling the main loop; a failed accept just waits for the next readiness.
    int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) return G_SOURCE_CONTINUE;
    // Built before the user check so that deleting it also closes the client socket through its
    // UniqueFd.
    auto* conn = new Connection{self, UniqueFd(client), {}};  // owned by its fd source
    if (!peer_is_same_user(client)) {
      delete conn;
      return G_SOURCE_CONTINUE;
    }
    g_unix_fd_add_full(G_PRIORITY_DEFAULT, client, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP),
                       on_readable, conn, [](gpointer c) { delete static_cast<Connection*>(c); });
    return G_SOURCE_CONTINUE;
  }

  // Outcomes: an incomplete message on an open socket keeps waiting; an incomplete one on a closed
  // socket, or more than kMaxHandOverBytes, drops the connection without a reply; a complete or
  // malformed one is answered with the acknowledgement and dropped, and only a complete one
  // reaches on_hand_over_.
  static gboolean on_readable(gint fd, GIOCondition, gpointer data) {
    auto* conn = static_cast<Connection*>(data);
    char buffer[4096];
    bool closed = false;
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        conn->received.append(buffer, static_cast<size_t>(n));
        if (conn->received.size() > kMaxHandOverBytes) return G_SOURCE_REMOVE;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // EAGAIN or EWOULDBLOCK means the data so far is all there is for now; EOF or any other
      // error means the peer is gone.
      closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
      break;
    }
    bool malformed = false;
    auto hand_over = decode_hand_over(conn->received, malformed);
    // Example: half a message with the peer still connected returns G_SOURCE_CONTINUE and waits
    // for the rest.
    if (!hand_over && !malformed) return closed ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
    if (hand_over) conn->owner->on_hand_over_(std::move(*hand_over));
    write_all(fd, std::string(kHandOverAck));
    return G_SOURCE_REMOVE;
  }

  UniqueFd listening_;
  fs::path socket_path_;
  // Zero means no source was registered; GLib source ids start at one.
  guint source_ = 0;
  std::function<void(HandOver)> on_hand_over_;
};

// Sends the hand-over and waits for the running instance's acknowledgement.
Status hand_over_to(int fd, const HandOver& mine) {
  // Shutting down the write side tells the listener no more bytes follow, so an incomplete message
  // reads as closed rather than waiting forever.
  if (!write_all(fd, encode_hand_over(mine)))
    return make_error(errno_text("send to the running instance"));
  ::shutdown(fd, SHUT_WR);
  // Only the bytes of the first successful read are compared with the acknowledgement; EOF or an
  // error before any reply fails the hand-over.
  char reply[8];
  ssize_t n;
  do {
    n = ::read(fd, reply, sizeof reply);
  } while (n < 0 && errno == EINTR);
  if (n <= 0 || !is_hand_over_ack(std::string_view(reply, size_t(n))))
    return make_error("the running instance did not acknowledge the hand-over");
  return {};
}

}  // namespace

// Prefers XDG_RUNTIME_DIR when set, non-empty and an existing folder, then XDG_DATA_HOME when
// non-empty, then ~/.local/share, each with identifier appended.
fs::path instance_folder(const std::string& identifier) {
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && fs::is_directory(runtime)) return fs::path(runtime) / identifier;
  const char* data = g_getenv("XDG_DATA_HOME");
  if (data && *data) return fs::path(data) / identifier;
  return fs::path(g_get_home_dir()) / ".local/share" / identifier;
}

Result<std::variant<std::unique_ptr<InstanceListener>, HandedOver>> claim_instance(
    const fs::path& folder, const HandOver& mine) {
  if (auto ready = prepare_folder(folder); !ready) return make_error(ready.error());
  const fs::path socket_path = folder / "instance.sock";
  auto addr = socket_address(socket_path);
  if (!addr) return make_error(addr.error());

  // The lock orders launches that start together: one binds, the others then connect to it.
  UniqueFd lock(::open((folder / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lock.get() < 0) return make_error(errno_text("open instance lock"));
  // flock blocks until the holder lets go; EINTR retries, any other error gives up.
  while (::flock(lock.get(), LOCK_EX) != 0)
    if (errno != EINTR) return make_error(errno_text("lock instance"));

  UniqueFd client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (client.get() < 0) return make_error(errno_text("create socket"));
  // A successful connect means an instance is listening on this socket path.
  if (::connect(client.get(), reinterpret_cast<sockaddr*>(&*addr), sizeof *addr) == 0) {
    // The lock is released before the hand-over so other launches are not held up while this one
    // waits for the acknowledgement.
    lock.reset();
    if (!peer_is_same_user(client.get()))
      return make_error("the running instance belongs to another user");
    if (auto sent = hand_over_to(client.get(), mine); !sent) return make_error(sent.error());
    // HandedOver tells the caller the running instance now has its request.
    return std::variant<std::unique_ptr<InstanceListener>, HandedOver>(HandedOver{});
  }
  // Nobody listens: whatever socket file is left belongs to an instance that ended.
  ::unlink(socket_path.c_str());
  // Non-blocking so that on_accept's accept4 returns instead of blocking when a pending connection
  // has vanished.
  UniqueFd listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (listening.get() < 0) return make_error(errno_text("create socket"));
  if (::bind(listening.get(), reinterpret_cast<sockaddr*>(&*addr), sizeof *addr) != 0)
    return make_error(errno_text("bind instance socket"));
  ::chmod(socket_path.c_str(), 0600);
  // Up to 16 pending connections queue before accept takes them.
  if (::listen(listening.get(), 16) != 0) return make_error(errno_text("listen"));
  return std::variant<std::unique_ptr<InstanceListener>, HandedOver>(
      std::make_unique<UnixInstanceListener>(std::move(listening), socket_path));
}

}  // namespace nerith::shell
