// The libnotify poster: posts on the freedesktop notification service, closes by handle and
// launches the game when a notification's default action is clicked.
#include <glib.h>
#include <libnotify/notify.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "platform/notify/notify.h"

namespace plat::notify {

namespace {

class LibnotifyPoster : public Poster {
 public:
  explicit LibnotifyPoster(LibnotifyOptions o) : options_(std::move(o)) {}
  ~LibnotifyPoster() override {
    for (NotifyNotification* n : shown_) g_object_unref(n);
    if (initialised_) notify_uninit();
  }

  bool Available() override {
    if (!probed_) {
      probed_ = true;
      // Without a session bus libnotify would try to autolaunch one; do not.
      if (!g_getenv("DBUS_SESSION_BUS_ADDRESS") && !g_getenv("XDG_RUNTIME_DIR")) return false;
      initialised_ = notify_init(options_.appName.c_str());
      if (initialised_) {
        char *name = nullptr, *vendor = nullptr, *version = nullptr, *spec = nullptr;
        available_ = notify_get_server_info(&name, &vendor, &version, &spec);
        g_free(name);
        g_free(vendor);
        g_free(version);
        g_free(spec);
      }
    }
    return available_;
  }

  bool Post(const Entry& e, uint32_t& handle) override {
    if (!Available()) return false;
    std::string icon = e.icon;
    if (!options_.iconDir.empty()) {
      const std::filesystem::path file = std::filesystem::path(options_.iconDir) / (e.icon + ".png");
      if (std::filesystem::exists(file)) icon = std::filesystem::absolute(file).string();
    }
    NotifyNotification* n = notify_notification_new(e.title.c_str(), e.body.c_str(), icon.c_str());
    if (e.handle != 0) g_object_set(G_OBJECT(n), "id", static_cast<gint>(e.handle), nullptr);
    notify_notification_set_category(n, e.channel.c_str());
    notify_notification_set_hint(n, "desktop-entry", g_variant_new_string("gorgostomp"));
    if (!options_.launchCommand.empty()) {
      auto* click = new Click{this, e.id};
      notify_notification_add_action(n, "default", "Open", &LibnotifyPoster::OnClick, click,
                                     [](gpointer p) { delete static_cast<Click*>(p); });
    }
    GError* error = nullptr;
    if (!notify_notification_show(n, &error)) {
      eng::Log::Warn(std::string("notifications: posting failed (") +
                     (error ? error->message : "unknown") + ")");
      if (error) g_error_free(error);
      g_object_unref(n);
      return false;
    }
    gint id = 0;
    g_object_get(G_OBJECT(n), "id", &id, nullptr);
    handle = static_cast<uint32_t>(id);
    g_signal_connect(n, "closed", G_CALLBACK(&LibnotifyPoster::OnClosed), this);
    shown_.push_back(n);
    return true;
  }

  void Close(uint32_t handle) override {
    if (!Available()) return;
    NotifyNotification* n = notify_notification_new("", nullptr, nullptr);
    g_object_set(G_OBJECT(n), "id", static_cast<gint>(handle), nullptr);
    notify_notification_close(n, nullptr);
    g_object_unref(n);
  }

  void WaitForClicks(double seconds) override {
    if (seconds <= 0.0 || openCount() == 0) return;
    loop_ = g_main_loop_new(nullptr, FALSE);
    timer_ = g_timeout_add(static_cast<guint>(seconds * 1000.0), &LibnotifyPoster::OnTimeout, this);
    g_main_loop_run(loop_);
    // The timer removes itself when it fires; only a loop ended by the last close leaves it.
    if (timer_ != 0) g_source_remove(timer_);
    timer_ = 0;
    g_main_loop_unref(loop_);
    loop_ = nullptr;
  }

 private:
  struct Click {
    LibnotifyPoster* self;
    int32_t id;
  };

  int openCount() const { return static_cast<int>(shown_.size()) - closedCount_; }

  static void OnClick(NotifyNotification* n, char* /*action*/, gpointer data) {
    auto* click = static_cast<Click*>(data);
    std::vector<std::string> words = click->self->options_.launchCommand;
    words.push_back(std::to_string(click->id));
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                       &error)) {
      eng::Log::Warn(std::string("notifications: cannot start the game (") +
                     (error ? error->message : "unknown") + ")");
      if (error) g_error_free(error);
    }
    notify_notification_close(n, nullptr);
  }

  static void OnClosed(NotifyNotification* /*n*/, gpointer data) {
    auto* self = static_cast<LibnotifyPoster*>(data);
    ++self->closedCount_;
    if (self->loop_ && self->openCount() <= 0) g_main_loop_quit(self->loop_);
  }

  static gboolean OnTimeout(gpointer data) {
    auto* self = static_cast<LibnotifyPoster*>(data);
    self->timer_ = 0;
    g_main_loop_quit(self->loop_);
    return G_SOURCE_REMOVE;
  }

  LibnotifyOptions options_;
  guint timer_ = 0;
  bool probed_ = false;
  bool initialised_ = false;
  bool available_ = false;
  std::vector<NotifyNotification*> shown_;
  int closedCount_ = 0;
  GMainLoop* loop_ = nullptr;
};

}  // namespace

std::unique_ptr<Poster> MakeLibnotifyPoster(LibnotifyOptions options) {
  return std::make_unique<LibnotifyPoster>(std::move(options));
}

}  // namespace plat::notify
