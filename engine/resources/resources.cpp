/*
 * Loads asset files by path and shares the results through one cache behind a mutex. A typed
 * loader passes LoadCached its extension list and a load function; on a miss the file is searched
 * for and loaded on a single background thread while the caller waits with the cache's mutex still
 * held. Code that runs on that thread during a load must therefore not lock the cache, or both
 * threads would wait forever. Only successes are stored, so a failed path is searched for again on
 * the next request, though its warning is not repeated. The rest builds sprites and clips in
 * memory, decodes images and lists folders.
 */
#include "engine/resources/resources.h"

#include <stb_image.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <thread>

#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/render/model_asset.h"

namespace fs = std::filesystem;

namespace eng {

namespace detail {
// Each list ends in nullptr because the loops over it have no count. Order is priority: with both
// a.json and a.txt present, "a" loads a.json. The header's extern declarations give these const
// arrays the external linkage that LoadAll needs.
const char* const kTextExts[] = {".json", ".txt", nullptr};
const char* const kSpriteExts[] = {".png", ".jpg", nullptr};
const char* const kAudioExts[] = {".wav", nullptr};
// A leading '/' means "a subfolder holding this file"; then a descriptor beside the path.
const char* const kVideoExts[] = {"/clip.json", ".json", nullptr};
const char* const kModelExts[] = {".glb", ".gltf", nullptr};
}  // namespace detail

namespace {

constexpr uintmax_t kMaxAssetBytes = 512u * 1024u * 1024u;

// The thread that touches the asset folders: every stat, directory listing, open and read a
// load makes runs there, so the game thread never waits inside the file system itself (it
// waits on a condition variable for the job to finish). Decoding runs with the read, on the
// same thread. Started on first use; a process made by fork() starts its own.
class AssetReader {
 public:
  static AssetReader& Get() {
    static std::mutex ownerMutex;
    static AssetReader* reader = nullptr;  // never deleted: the thread lives until exit
    static pid_t readerPid = 0;
    std::lock_guard<std::mutex> lock(ownerMutex);
    // Only the thread that calls fork() exists in the child, so an inherited reader has no thread
    // to serve its queue and a wait on it would never end. A changed process id brings a new
    // reader with its own mutex, queue and counters.
    if (!reader || readerPid != ::getpid()) {
      reader = new AssetReader();
      readerPid = ::getpid();
      std::thread([r = reader] { r->Loop(); }).detach();
    }
    return *reader;
  }

  // Runs `job` on the reader thread and returns once it has run. From the reader thread
  // itself (a loader that loads another asset) the job runs at once.
  void Run(const std::function<void()>& job) {
    // Queueing from the reader thread would block it on a job that only it can run. A sprite load
    // depends on this: DecodeImageFile calls OnReader while already inside a job.
    if (std::this_thread::get_id() == id_) {
      job();
      return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // The ticket is taken under the same lock as the push, so ticket order equals queue order.
    // With one thread running jobs in that order, done_ >= ticket means this job has run: if
    // submitted_ was 4, the ticket is 5 and the wait ends when the fifth job finishes. The queue
    // holds a bare pointer to `job`, which stays valid because the caller does not return before
    // then.
    const uint64_t ticket = ++submitted_;
    jobs_.push_back(&job);
    wake_.notify_one();
    finished_.wait(lock, [&] { return done_ >= ticket; });
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Set before any job can run, so a nested Run recognises this thread. It is atomic because Run
    // reads it without the mutex.
    id_ = std::this_thread::get_id();
    for (;;) {
      wake_.wait(lock, [this] { return !jobs_.empty(); });
      const std::function<void()>* job = jobs_.front();
      jobs_.pop_front();
      // The job runs unlocked so that other threads can queue work meanwhile.
      lock.unlock();
      (*job)();
      lock.lock();
      ++done_;
      // Several callers may be waiting for different tickets, so all are woken and each checks its
      // own.
      finished_.notify_all();
    }
  }

  AssetReader() = default;

  std::mutex mutex_;
  std::condition_variable wake_;      // a job was queued
  std::condition_variable finished_;  // a job has run
  std::deque<const std::function<void()>*> jobs_;  // each owned by the caller waiting on it
  uint64_t submitted_ = 0;
  uint64_t done_ = 0;
  std::atomic<std::thread::id> id_{};
};

// Runs `fn` on the asset reader and returns what it returned.
template <class Fn>
auto OnReader(Fn&& fn) -> decltype(fn()) {
  using R = decltype(fn());
  // A void result cannot be held in a variable, hence the separate branch. Any other result type
  // must be default constructible and assignable. Capturing by reference is sound because Run
  // returns only after the job has run.
  if constexpr (std::is_void_v<R>) {
    AssetReader::Get().Run([&] { fn(); });
  } else {
    R result{};
    AssetReader::Get().Run([&] { result = fn(); });
    return result;
  }
}

// The mutex guards every field. Values are shared_ptr<void>, which still destroy the object as its
// real type; the type in the key is what makes the later cast back correct.
struct Cache {
  std::mutex mutex;
  std::string root;
  bool rootSet = false;
  std::string builtRoot = GS_BUILT_ASSETS_DIR;  // assets the build made (rasterised UI art)
  std::map<std::string, std::shared_ptr<void>> entries;  // key: "<type>:<path>"
  std::set<std::string> warned;                           // keys already warned about
};

// Sprites keep their size but no pixels (no renderer will draw them). Read on the asset reader
// thread while a load holds the cache's mutex, so it is an atomic of its own.
std::atomic<bool> g_spriteSizesOnly{false};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

std::string DefaultRoot() {
  std::string dir = Settings::GetString("assets_dir", "");
  if (!dir.empty()) return dir;
  return std::string(GS_SOURCE_DIR) + "/assets";
}

// The caller must hold the cache's mutex, since the first call fills in the root. The setting is
// read at that moment only, so changing it later has no effect. A separate flag is used because
// SetRoot("") also counts as a choice.
std::string RootLocked(Cache& c) {
  if (!c.rootSet) {
    c.root = DefaultRoot();
    c.rootSet = true;
  }
  return c.root;
}

// insert().second is true only the first time a key is added. Refused, missing and unreadable
// assets share the same key, so a path gets one warning whichever way it fails.
void WarnOnce(Cache& c, const std::string& key, const std::string& message) {
  if (c.warned.insert(key).second) Log::Warn(message);
}

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Only the last dot is cut, and a leading dot is kept: "UI/logo.png" gives "logo", "a.b.png" gives
// "a.b", ".png" stays ".png".
std::string BaseName(std::string_view path) {
  size_t slash = path.rfind('/');
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = base.rfind('.');
  if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
  return std::string(base);
}

// The error_code overload does not throw; a missing or inaccessible path simply counts as no file.
bool IsFile(const std::string& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// The file an asset path names, trying each extension; empty when none exists. Returns in
// `tried` the candidates, for the warning.
std::string FindAsset(const std::string& root, std::string_view path, const char* const* exts,
                      std::string* tried) {
  const std::string base = root + "/" + std::string(path);
  // First pass: a path that already carries one of the extensions is tried unchanged, so
  // "UI/logo.png" finds <root>/UI/logo.png. If that is not a file, the second pass still appends,
  // giving logo.png.png.
  for (const char* const* e = exts; *e; ++e) {
    if (EndsWith(path, *e) && (*e)[0] != '/' && IsFile(base)) return base;
  }
  // For a sprite "UI/logo" this tries UI/logo.png, then UI/logo.jpg; for a video "Intro" it tries
  // Intro/clip.json, then Intro.json. Candidates are appended to `tried`, so searching a second
  // root with the same string extends the list.
  for (const char* const* e = exts; *e; ++e) {
    std::string candidate = base + *e;
    if (tried) *tried += (tried->empty() ? "" : ", ") + candidate;
    if (IsFile(candidate)) return candidate;
  }
  return {};
}

bool ReadWholeFile(const std::string& file, std::string& out, std::string* error) {
  std::string why;
  if (ReadRegularFile(file, out, kMaxAssetBytes, &why) == FileRead::Ok) return true;
  if (error) *error = ReadError(file, why);
  return false;
}

using Loader = std::shared_ptr<void> (*)(const std::string& file, std::string_view path,
                                         std::string* error);

// The common path of every Load: check the path, serve the cache, find the file, load it once,
// warn once when anything fails.
std::shared_ptr<void> LoadCached(const char* type, std::string_view path,
                                 const char* const* exts, Loader load) {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  // The key uses the path as written, so "logo" and "logo.png" become two entries with separate
  // objects even when they name the same file.
  std::string key = std::string(type) + ":" + std::string(path);
  if (auto it = c.entries.find(key); it != c.entries.end()) return it->second;
  if (!Resources::IsSafePath(path)) {
    WarnOnce(c, key,
             "Resources: refused " + std::string(type) + " path \"" + std::string(path) +
                 "\" (must be relative, with '/' separators, and stay inside the assets folder)");
    return nullptr;
  }
  std::string tried;
  std::string file;
  std::string error;
  std::shared_ptr<void> asset;
  // Copied here, under the mutex, so that the job needs no lock of its own. The job may also read
  // builtRoot directly, because this thread keeps the mutex while it waits.
  const std::string root = RootLocked(c);
  OnReader([&] {
    file = FindAsset(root, path, exts, &tried);
    if (file.empty() && !c.builtRoot.empty()) file = FindAsset(c.builtRoot, path, exts, &tried);
    if (!file.empty()) asset = load(file, path, &error);
  });
  if (file.empty()) {
    WarnOnce(c, key,
             "Resources: no " + std::string(type) + " \"" + std::string(path) + "\" (looked for " +
                 tried + ")");
    return nullptr;
  }
  if (!asset) {
    WarnOnce(c, key,
             "Resources: cannot load " + std::string(type) + " \"" + std::string(path) +
                 "\": " + error);
    return nullptr;
  }
  c.entries[key] = asset;
  return asset;
}

std::shared_ptr<void> LoadTextFile(const std::string& file, std::string_view path,
                                   std::string* error) {
  auto asset = std::make_shared<TextAsset>();
  if (!ReadWholeFile(file, asset->text, error)) return nullptr;
  asset->name = BaseName(path);
  return asset;
}

std::shared_ptr<void> LoadSpriteFile(const std::string& file, std::string_view path,
                                     std::string* error) {
  auto sprite = Resources::DecodeImageFile(file, error);
  if (sprite) sprite->name = BaseName(path);
  return sprite;
}

std::shared_ptr<void> LoadWavFile(const std::string& file, std::string_view path,
                                  std::string* error) {
  std::string bytes;
  if (!ReadWholeFile(file, bytes, error)) return nullptr;
  auto clip = std::make_shared<AudioClip>();
  if (!AudioClip::ParseWav(bytes, *clip, error)) return nullptr;
  clip->name = BaseName(path);
  return clip;
}

// The name comes from the asset path, not the descriptor: "Intro" found as Intro/clip.json is
// named "Intro" rather than "clip".
std::shared_ptr<void> LoadVideoFile(const std::string& file, std::string_view path,
                                    std::string* error) {
  auto clip = VideoClip::LoadDescriptor(file, error);
  if (clip) clip->name = BaseName(path);
  return clip;
}

std::shared_ptr<void> LoadModelFile(const std::string& file, std::string_view path,
                                    std::string* error) {
  auto model = ReadModelFile(file, error);
  if (model) model->name = BaseName(path);
  return model;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::shared_ptr<Sprite> Sprite::Solid(Color color, int width, int height, std::string name) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  s->width = std::max(1, width);
  s->height = std::max(1, height);
  // Adding 0.5 before the cast rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128, and 1.0 becomes
  // 255.5, cut to 255. Clamping first keeps the result within a byte.
  auto byte = [](float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
  const uint8_t px[4] = {byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
  s->pixels.resize(static_cast<size_t>(s->width) * s->height * 4);
  for (size_t i = 0; i < s->pixels.size(); i += 4) std::copy(px, px + 4, s->pixels.begin() + i);
  return s;
}

Color Sprite::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color(0, 0, 0, 0);
  // Four bytes per pixel, row by row: in a sprite 4 wide, (1, 2) starts at (2 * 4 + 1) * 4 = 36.
  size_t i = (static_cast<size_t>(y) * width + x) * 4;
  // Covers sprites that have a size but no pixels, where in-range coordinates would otherwise read
  // past the end.
  if (i + 3 >= pixels.size()) return Color(0, 0, 0, 0);
  return Color(pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f,
               pixels[i + 3] / 255.0f);
}

// Channels and frequency are raised to at least 1, which keeps the division valid; negative frames
// give an empty clip. For example, 22050 frames, 2 channels at 44100 give 44100 samples and a
// length of 0.5 s.
std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int frames, int channels,
                                             int frequency) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->channels = std::max(1, channels);
  clip->frequency = std::max(1, frequency);
  clip->samples.assign(static_cast<size_t>(std::max(0, frames)) * clip->channels, 0);
  clip->length = static_cast<float>(std::max(0, frames)) / static_cast<float>(clip->frequency);
  return clip;
}

// ---------------------------------------------------------------------------------------------

void Resources::SetSpriteSizesOnly(bool on) {
  // The flag changes before the cache is emptied. A load already running holds the mutex, so
  // whatever it stores under the old mode is cleared below, and later loads see the new mode.
  g_spriteSizesOnly.store(on);
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.entries.clear();
}

void Resources::SetRoot(const std::string& dir) {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.root = dir;
  c.rootSet = true;
  // Keys do not include the root, so old entries would answer for files under the previous one.
  // Warnings are forgotten for the same reason. Assets that callers still hold stay alive.
  c.entries.clear();
  c.warned.clear();
}

void Resources::SetBuiltRoot(const std::string& dir) {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.builtRoot = dir;
  c.entries.clear();
  c.warned.clear();
}

std::string Resources::builtRoot() {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.builtRoot;
}

std::string Resources::root() {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  return RootLocked(c);
}

// Checks the text alone, without touching the disk.
bool Resources::IsSafePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  if (path.find('\\') != std::string_view::npos) return false;
  if (path.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  // `<=` lets the loop see the empty part after a trailing slash: for "a/", start becomes 2, equal
  // to the size, and the empty part is refused. For "a/b" start ends at 4, past the size of 3, and
  // the path passes.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::shared_ptr<Sprite> Resources::DecodeImageFile(const std::string& file, std::string* error) {
  std::string bytes;
  // Only the read goes through the reader; the decoding below runs on the calling thread, which is
  // the reader itself during a LoadSprite.
  if (!OnReader([&] { return ReadWholeFile(file, bytes, error); })) return nullptr;
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
    if (error) *error = file + " is empty";
    return nullptr;
  }
  int w = 0, h = 0, n = 0;
  const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
  // Only the header is parsed here. When that fails, control falls through to the full decode,
  // which either succeeds or supplies the error text.
  if (g_spriteSizesOnly.load() &&
      stbi_info_from_memory(raw, static_cast<int>(bytes.size()), &w, &h, &n) && w > 0 && h > 0) {
    auto sprite = std::make_shared<Sprite>();
    sprite->width = w;
    sprite->height = h;
    return sprite;
  }
  // The final 4 asks stb_image for RGBA whatever the file holds, so the buffer is w * h * 4 bytes
  // even when n reports fewer channels. The buffer belongs to stb_image and is freed after the
  // copy.
  unsigned char* data =
      stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!data || w <= 0 || h <= 0) {
    if (data) stbi_image_free(data);
    const char* why = stbi_failure_reason();  // may be null
    if (error) *error = file + " is not a readable image (" + (why ? why : "unknown reason") + ")";
    return nullptr;
  }
  auto sprite = std::make_shared<Sprite>();
  sprite->width = w;
  sprite->height = h;
  sprite->pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return sprite;
}

// The cast back from void is valid because "TextAsset" is paired with LoadTextFile, which creates
// that type; the loaders below must keep the same pairing. A null result stays null through the
// cast.
std::shared_ptr<TextAsset> Resources::LoadText(std::string_view path) {
  return std::static_pointer_cast<TextAsset>(
      LoadCached("TextAsset", path, detail::kTextExts, &LoadTextFile));
}

std::shared_ptr<Sprite> Resources::LoadSprite(std::string_view path) {
  return std::static_pointer_cast<Sprite>(
      LoadCached("Sprite", path, detail::kSpriteExts, &LoadSpriteFile));
}

std::shared_ptr<AudioClip> Resources::LoadAudio(std::string_view path) {
  return std::static_pointer_cast<AudioClip>(
      LoadCached("AudioClip", path, detail::kAudioExts, &LoadWavFile));
}

std::shared_ptr<VideoClip> Resources::LoadVideo(std::string_view path) {
  return std::static_pointer_cast<VideoClip>(
      LoadCached("VideoClip", path, detail::kVideoExts, &LoadVideoFile));
}

std::shared_ptr<ModelAsset> Resources::LoadModelAsset(std::string_view path) {
  return std::static_pointer_cast<ModelAsset>(
      LoadCached("ModelAsset", path, detail::kModelExts, &LoadModelFile));
}

void Resources::UnloadUnusedAssets() {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  for (auto it = c.entries.begin(); it != c.entries.end();) {
    // A count of 1 means the cache holds the only reference. LoadCached cannot hand out another
    // copy meanwhile, because it needs the same mutex.
    if (it->second.use_count() <= 1) {
      it = c.entries.erase(it);
    } else {
      ++it;
    }
  }
}

size_t Resources::cachedCount() {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.entries.size();
}

std::vector<std::string> Resources::ListFolder(std::string_view folder, const char* const* exts) {
  std::vector<std::string> out;
  if (!folder.empty() && !IsSafePath(folder)) {
    Log::Warn("Resources: refused folder \"" + std::string(folder) + "\"");
    return out;
  }
  const std::string prefix = folder.empty() ? std::string() : std::string(folder) + "/";
  // root() locks and releases the cache's mutex, so this must not be called with it held. The
  // built root is not listed.
  const std::string dir = root() + "/" + std::string(folder);
  // The set sorts the names and merges duplicates: logo.png and logo.jpg give one "logo", which
  // Load then resolves by extension order.
  std::set<std::string> names;
  OnReader([&] {
  std::error_code ec;
  // A folder that cannot be opened sets ec and yields an empty list; an error while advancing ends
  // the listing with the names found so far.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    bool isDir = it->is_directory(ec);
    for (const char* const* e = exts; *e; ++e) {
      // Video descriptors beside other JSON files are not listed: only clip folders are.
      if (exts == detail::kVideoExts && (*e)[0] != '/') continue;
      if ((*e)[0] == '/') {
        if (isDir && IsFile(it->path().string() + *e)) names.insert(name);
      } else if (EndsWith(name, *e) && name.size() > std::strlen(*e)) {
        // A folder named like an asset is listed too: its Load warns instead of it vanishing.
        names.insert(name.substr(0, name.size() - std::strlen(*e)));
      }
    }
  }
  });
  // The folder is put back in front, so each result can go straight to Load: "logo" in "UI"
  // becomes "UI/logo".
  for (const std::string& n : names) out.push_back(prefix + n);
  return out;
}

}  // namespace eng
