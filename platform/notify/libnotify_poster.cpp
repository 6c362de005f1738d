// The libnotify poster: posts on the freedesktop notification service, closes by handle and
// launches the game when a notification's default action is clicked. libnotify itself (and the
// libraries only it needs) is opened with dlopen the first time a poster is asked whether it is
// available, so a run that never posts does not load it.
#include <dlfcn.h>
#include <glib.h>
#include <libnotify/notify.h>

#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/log.h"
#include "platform/notify/notify.h"

namespace plat::notify {

namespace {

// The libnotify calls the poster makes, looked up in the library once.
struct Libnotify {
  decltype(&::notify_init) init = nullptr;
  decltype(&::notify_uninit) uninit = nullptr;
  decltype(&::notify_get_server_info) get_server_info = nullptr;
  decltype(&::notify_notification_new) notification_new = nullptr;
  decltype(&::notify_notification_set_category) set_category = nullptr;
  decltype(&::notify_notification_set_hint) set_hint = nullptr;
  decltype(&::notify_notification_add_action) add_action = nullptr;
  decltype(&::notify_notification_show) show = nullptr;
  decltype(&::notify_notification_close) close = nullptr;
};

// Null when the library or one of its calls is missing (said once).
const Libnotify* OpenLibnotify() {
  // The initialiser runs once per process and its result is kept, so after a failed load later
  // calls return null without another try or warning. The library is never closed, which keeps the
  // pointers valid.
  static const Libnotify* api = [] () -> const Libnotify* {
    void* lib = ::dlopen("libnotify.so.4", RTLD_LAZY | RTLD_LOCAL);
    static Libnotify fns;
    bool ok = lib != nullptr;
    // Once ok is false no further lookup runs, so dlerror() below still describes the first
    // failure and not a later one.
    auto find = [&](auto& fn, const char* name) {
      if (!ok) return;
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
      ok = fn != nullptr;
    };
    find(fns.init, "notify_init");
    find(fns.uninit, "notify_uninit");
    find(fns.get_server_info, "notify_get_server_info");
    find(fns.notification_new, "notify_notification_new");
    find(fns.set_category, "notify_notification_set_category");
    find(fns.set_hint, "notify_notification_set_hint");
    find(fns.add_action, "notify_notification_add_action");
    find(fns.show, "notify_notification_show");
    find(fns.close, "notify_notification_close");
    if (!ok) {
      const char* why = ::dlerror();
      eng::Log::Warn(std::string("notifications: cannot load libnotify.so.4 (") +
                     (why ? why : "unknown") + "); nothing is posted");
      return nullptr;
    }
    return &fns;
  }();
  return api;
}

// Post sends entries out; clicks and closes come back as signals only while a GLib main loop runs,
// which WaitForClicks supplies. The handlers hold this object's address, so it must not be
// destroyed during a wait.
class LibnotifyPoster : public Poster {
 public:
  explicit LibnotifyPoster(LibnotifyOptions o) : options_(std::move(o)) {}
  ~LibnotifyPoster() override {
    // shown_ holds one reference per successful Post. They are released while the library is still
    // initialised, and uninit runs only if init succeeded.
    for (NotifyNotification* n : shown_) g_object_unref(n);
    if (initialised_) api_->uninit();
  }

  bool Available() override {
    if (!probed_) {
      // Set before the first early return, so a failed probe is final for this poster: a service
      // that starts later is not noticed.
      probed_ = true;
      // Without a session bus libnotify would try to autolaunch one; do not.
      if (!g_getenv("DBUS_SESSION_BUS_ADDRESS") && !g_getenv("XDG_RUNTIME_DIR")) return false;
      api_ = OpenLibnotify();
      if (!api_) return false;
      initialised_ = api_->init(options_.appName.c_str());
      if (initialised_) {
        char *name = nullptr, *vendor = nullptr, *version = nullptr, *spec = nullptr;
        // Init alone does not prove that a service answers; asking for its details does. The
        // returned strings belong to the caller, and g_free accepts those left null by a failure.
        available_ = api_->get_server_info(&name, &vendor, &version, &spec);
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
      // The service is another process with its own working directory, so a file is passed as an
      // absolute path: icon "chest" with iconDir "icons" becomes icons/chest.png under the current
      // directory, made absolute. Without such a file the bare name is passed on.
      const std::filesystem::path file = std::filesystem::path(options_.iconDir) / (e.icon + ".png");
      if (std::filesystem::exists(file)) icon = std::filesystem::absolute(file).string();
    }
    NotifyNotification* n = api_->notification_new(e.title.c_str(), e.body.c_str(), icon.c_str());
    // An id set before show asks the service to replace that notification instead of adding a
    // second one.
    if (e.handle != 0) g_object_set(G_OBJECT(n), "id", static_cast<gint>(e.handle), nullptr);
    api_->set_category(n, e.channel.c_str());
    api_->set_hint(n, "desktop-entry", g_variant_new_string("gorgostomp"));
    if (!options_.launchCommand.empty()) {
      // The notification owns click and frees it through the lambda below, so the failure path
      // needs only the unref.
      auto* click = new Click{this, e.id};
      api_->add_action(n, "default", "Open", &LibnotifyPoster::OnClick, click,
                                     [](gpointer p) { delete static_cast<Click*>(p); });
    }
    GError* error = nullptr;
    if (!api_->show(n, &error)) {
      eng::Log::Warn(std::string("notifications: posting failed (") +
                     (error ? error->message : "unknown") + ")");
      if (error) g_error_free(error);
      g_object_unref(n);
      return false;
    }
    gint id = 0;
    // The id is settled during show, so it can be read only now. When Post returns false, handle
    // is left untouched.
    g_object_get(G_OBJECT(n), "id", &id, nullptr);
    handle = static_cast<uint32_t>(id);
    g_signal_connect(n, "closed", G_CALLBACK(&LibnotifyPoster::OnClosed), this);
    shown_.push_back(n);
    return true;
  }

  void Close(uint32_t handle) override {
    if (!Available()) return;
    // The handle may come from an earlier run, with no object in shown_, so a blank notification
    // carrying just the id is used to close it.
    NotifyNotification* n = api_->notification_new("", nullptr, nullptr);
    g_object_set(G_OBJECT(n), "id", static_cast<gint>(handle), nullptr);
    api_->close(n, nullptr);
    g_object_unref(n);
  }

  void WaitForClicks(double seconds) override {
    if (seconds <= 0.0 || openCount() == 0) return;
    loop_ = g_main_loop_new(nullptr, FALSE);
    // 2.5 seconds becomes 2500 ms. The loop ends on this timer or when OnClosed sees the last
    // close, whichever comes first.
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

  // shown_ does not shrink before destruction, so closes are counted apart: 3 shown and 1 closed
  // leave 2.
  int openCount() const { return static_cast<int>(shown_.size()) - closedCount_; }

  static void OnClick(NotifyNotification* n, char* /*action*/, gpointer data) {
    auto* click = static_cast<Click*>(data);
    std::vector<std::string> words = click->self->options_.launchCommand;
    words.push_back(std::to_string(click->id));
    // argv points into the strings of words, so words must stay unchanged until the spawn call
    // returns. The id goes last: the command "/opt/game --open" with id 7 runs "/opt/game --open
    // 7". G_SPAWN_DEFAULT does not search PATH for the program.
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
    // The close is requested even when the start failed; the closed signal that follows reaches
    // OnClosed and can end the wait.
    click->self->api_->close(n, nullptr);
  }

  static void OnClosed(NotifyNotification* /*n*/, gpointer data) {
    auto* self = static_cast<LibnotifyPoster*>(data);
    // Counted even when no wait is running, so that the next WaitForClicks starts from the right
    // number.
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
  const Libnotify* api_ = nullptr;  // set once Available() has probed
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
