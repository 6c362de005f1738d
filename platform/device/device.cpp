/*
 * Answers questions about the machine and the app (id, system, model, processor, language,
 * country, network) and opens links through xdg-open. The machine answers look for a non-empty
 * setting first and only then read system files, uname, the locale variables or the interface
 * list, with a fixed fallback when nothing is found. The data folder and the machine's id share
 * one mutex-guarded state; the id is worked out once, from the folder known at that moment, so
 * SetPersistentDataPath belongs before the first UniqueIdentifier call.
 */
#include "platform/device/device.h"

#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <signal.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "engine/core/log.h"

// POSIX leaves this declaration to the program; SpawnOpener passes it on so that xdg-open runs
// with our environment.
extern char** environ;

namespace plat {

namespace {

// ---------------------------------------------------------------------------------------------
// Small text helpers.

std::string Trim(std::string_view s) {
  // The two ends move toward each other and stop when they meet, so blank input gives an empty
  // string. The casts to unsigned char matter because the ctype functions are undefined for
  // negative values.
  size_t b = 0;
  size_t e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// Trims and turns every run of white space into one blank.
std::string CollapseSpaces(std::string_view s) {
  std::string out;
  // A blank is only remembered here and written before the next visible character, and only if
  // something was written already. That drops leading and trailing space: "  a   b " gives "a b".
  bool space = false;
  for (char c : s) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Returns at most `limit` bytes and silently cuts the rest; nullopt means the file could not be
// opened, while an empty file gives an empty string.
std::optional<std::string> ReadSmallFile(const std::string& path, size_t limit = 1 << 20) {
  // Only a regular file is opened: a FIFO or a device in its place would block or never end.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The buffer is sized by the limit and not by the file's size, because files under /proc report
  // a size of 0. The short read then sets the stream's fail bit, but gcount still tells how much
  // arrived.
  std::string text(limit, '\0');
  in.read(text.data(), static_cast<std::streamsize>(limit));
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

// Accepts just the form that Hex writes for 16 bytes, so upper-case digits are turned down as
// well.
bool IsHex32(std::string_view s) {
  if (s.size() != 32) return false;
  for (char c : s) {
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// SHA-256 (FIPS 180-4), enough to hash a machine id.

class Sha256 {
 public:
  // Digest starts from whatever h_ holds and does not reset it, so each message needs a fresh
  // object, as HashMachineId makes.
  std::array<uint8_t, 32> Digest(std::string_view data) {
    uint64_t bitLength = static_cast<uint64_t>(data.size()) * 8;
    std::string msg(data);
    // Padding is one 0x80 byte, zeros up to 56 modulo 64, then the bit length in 8 bytes, high
    // byte first. A 3-byte message fills one 64-byte block; a 56-byte one no longer has room for
    // the length and grows to 128 bytes.
    msg += static_cast<char>(0x80);
    while (msg.size() % 64 != 56) msg += '\0';
    for (int i = 7; i >= 0; --i) msg += static_cast<char>((bitLength >> (i * 8)) & 0xff);
    for (size_t off = 0; off < msg.size(); off += 64) Block(reinterpret_cast<const uint8_t*>(&msg[off]));
    std::array<uint8_t, 32> out{};
    for (int i = 0; i < 8; ++i) {
      for (int j = 0; j < 4; ++j) out[i * 4 + j] = static_cast<uint8_t>(h_[i] >> (24 - j * 8));
    }
    return out;
  }

 private:
  // n must be 1 to 31: with 0 the left shift would be by 32, which is undefined for a 32-bit
  // value.
  static uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

  void Block(const uint8_t* p) {
    static constexpr uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
        0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
        0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
        0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
        0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
        0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
        0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
        0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
        0xc67178f2};
    uint32_t w[64];
    // Words are put together byte by byte, high byte first, so the result does not depend on the
    // machine's byte order or on the alignment of p.
    for (int i = 0; i < 16; ++i) {
      w[i] = (uint32_t(p[i * 4]) << 24) | (uint32_t(p[i * 4 + 1]) << 16) |
             (uint32_t(p[i * 4 + 2]) << 8) | uint32_t(p[i * 4 + 3]);
    }
    // Stretches the 16 message words to 64; each new word needs ones up to 16 places back, so the
    // order is fixed.
    for (int i = 16; i < 64; ++i) {
      uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // The rounds work on copies, because the old h_ values are needed again for the sums at the
    // end. Additions wrap modulo 2^32, which unsigned arithmetic guarantees.
    uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
    for (int i = 0; i < 64; ++i) {
      uint32_t s1 = Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25);
      uint32_t ch = (e & f) ^ (~e & g);
      uint32_t t1 = h + s1 + ch + k[i] + w[i];
      uint32_t s0 = Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22);
      uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
      uint32_t t2 = s0 + maj;
      // The shift runs from h down to a so that each value is read before it is overwritten; t1
      // and t2 were taken from the old values above.
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    h_[0] += a; h_[1] += b; h_[2] += c; h_[3] += d;
    h_[4] += e; h_[5] += f; h_[6] += g; h_[7] += h;
  }

  uint32_t h_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
};

std::string Hex(const uint8_t* bytes, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    // High half first, and two digits for each byte, so 0x0a becomes "0a" and the length is
    // exactly 2 * n.
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0xf];
  }
  return out;
}

// The machine id is a secret of the machine (machine-id(5)): hash it with our own salt and
// keep 128 bits.
std::string HashMachineId(std::string_view raw) {
  // The prefix is part of the hashed text: changing it gives every machine that has a machine id a
  // new device id.
  const std::string salted = "gorgostomp.device-id.v1:" + std::string(raw);
  const auto digest = Sha256().Digest(salted);
  // 16 of the 32 digest bytes make 32 hex digits, the same shape as RandomId, so callers cannot
  // tell the two sources apart by form.
  return Hex(digest.data(), 16);
}

std::string RandomId() {
  std::random_device rd;
  uint8_t bytes[16];
  // Each call of rd() fills four bytes, low byte first; four calls give the 128 bits.
  for (size_t i = 0; i < sizeof bytes; i += 4) {
    const uint32_t v = rd();
    for (size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<uint8_t>(v >> (j * 8));
  }
  return Hex(bytes, sizeof bytes);
}

// ---------------------------------------------------------------------------------------------
// Locale.

std::string CurrentLocale() {
  // The order is the POSIX precedence for messages: LC_ALL beats LC_MESSAGES, which beats LANG. A
  // variable set to an empty string counts as unset and the next one is tried.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) return v;
  }
  return "";
}

// Splits "ll_TT.codeset@modifier" (or "ll-Ssss-TT") into its language and the rest.
std::vector<std::string> LocaleParts(std::string_view locale) {
  // The codeset and modifier go first, so that a '-' in "UTF-8" is not taken for a separator.
  // "zh_Hant-TW.UTF-8" gives "zh", "Hant", "TW".
  const size_t cut = locale.find_first_of(".@");
  if (cut != std::string_view::npos) locale = locale.substr(0, cut);
  std::vector<std::string> parts;
  std::string cur;
  for (char c : locale) {
    if (c == '_' || c == '-') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last piece is added even when empty, so the list has at least one element and
  // LanguageFromLocale may call front() without a check.
  parts.push_back(cur);
  return parts;
}

// Two letters as in "BR", or three digits as in "419" of "es_419". A four-letter script such as
// "Hant" matches neither and is passed over.
bool IsTerritory(std::string_view s) {
  if (s.size() == 2) {
    return std::isalpha(static_cast<unsigned char>(s[0])) && std::isalpha(static_cast<unsigned char>(s[1]));
  }
  if (s.size() == 3) {
    for (char c : s) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
  }
  return false;
}

struct LanguageName {
  const char* code;
  const char* name;
};

// ISO 639-1 codes (and a few old or alternative ones) to the engine's language names.
constexpr LanguageName kLanguages[] = {
    {"af", "Afrikaans"}, {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"},
    {"bg", "Bulgarian"}, {"ca", "Catalan"},    {"cs", "Czech"},      {"da", "Danish"},
    {"nl", "Dutch"},     {"en", "English"},    {"et", "Estonian"},   {"fo", "Faroese"},
    {"fi", "Finnish"},   {"fr", "French"},     {"de", "German"},     {"el", "Greek"},
    {"he", "Hebrew"},    {"iw", "Hebrew"},     {"hu", "Hungarian"},  {"is", "Icelandic"},
    {"id", "Indonesian"}, {"in", "Indonesian"}, {"it", "Italian"},   {"ja", "Japanese"},
    {"ko", "Korean"},    {"lv", "Latvian"},    {"lt", "Lithuanian"}, {"nb", "Norwegian"},
    {"nn", "Norwegian"}, {"no", "Norwegian"},  {"pl", "Polish"},     {"pt", "Portuguese"},
    {"ro", "Romanian"},  {"ru", "Russian"},    {"sh", "SerboCroatian"}, {"sr", "SerboCroatian"},
    {"hr", "SerboCroatian"}, {"bs", "SerboCroatian"}, {"sk", "Slovak"}, {"sl", "Slovenian"},
    {"es", "Spanish"},   {"sv", "Swedish"},    {"th", "Thai"},       {"tr", "Turkish"},
    {"uk", "Ukrainian"}, {"vi", "Vietnamese"}, {"hi", "Hindi"},
};

// Starts after the language and lets the first known part decide, so an explicit script wins over
// a territory behind it: "zh_Hans_HK" is simplified although "HK" alone means traditional.
std::string ChineseName(const std::vector<std::string>& parts) {
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string p = Lower(parts[i]);
    if (p == "hans" || p == "cn" || p == "sg") return "ChineseSimplified";
    if (p == "hant" || p == "tw" || p == "hk" || p == "mo") return "ChineseTraditional";
  }
  return "Chinese";
}

// ---------------------------------------------------------------------------------------------
// Settings overrides and OS reads.

std::string Override(const char* key) { return eng::Settings::GetString(key, ""); }

std::string OsReleasePrettyName() {
  // The second file is tried when the first cannot be read and also when it has no PRETTY_NAME
  // line.
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    auto text = ReadSmallFile(path, 64 * 1024);
    if (!text) continue;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
      // rfind with position 0 can match only at the start of the line; 12 below is the length of
      // "PRETTY_NAME=".
      if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
      std::string v = Trim(line.substr(12));
      // The size check keeps a lone quote character from being taken as both the opening and the
      // closing one.
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
      }
      std::string unescaped;
      for (size_t i = 0; i < v.size(); ++i) {
        // Skips the backslash and keeps the character after it, so \" becomes a plain quote. A
        // backslash at the very end has nothing to escape and stays.
        if (v[i] == '\\' && i + 1 < v.size()) ++i;
        unescaped += v[i];
      }
      return unescaped;
    }
  }
  return "";
}

// One mutex guards both fields, since working out the identifier reads dataPath. machineIdentifier
// stays empty until the first request that no setting answers.
struct PathState {
  std::mutex mutex;
  std::string dataPath;
  std::optional<std::string> machineIdentifier;
};

PathState& State() {
  static PathState s;
  return s;
}

// True when some interface other than loopback is up, running and has an IPv4 or IPv6 address. It
// says nothing about whether a remote host can be reached.
bool HasUpNetworkInterface() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) {
    eng::Log::Warn("device: getifaddrs failed; reporting the network as not reachable");
    return false;
  }
  bool up = false;
  for (ifaddrs* i = list; i && !up; i = i->ifa_next) {
    // getifaddrs may list an interface without an address, so the pointer is checked before the
    // family is read.
    if (!i->ifa_addr) continue;
    const int family = i->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    const unsigned flags = i->ifa_flags;
    if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) up = true;
  }
  freeifaddrs(list);
  return up;
}

// Starts xdg-open on its own and reaps it from a detached thread, so no zombie is left.
bool SpawnOpener(const std::string& url) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The opener gets /dev/null for input and output, while stderr stays ours so its messages still
  // show up.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
  // The opener must not inherit our sockets and database files.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A child inherits the calling thread's blocked signals; the empty mask lets the opener receive
  // signals such as SIGTERM normally.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);

  // argv wants writable char pointers, hence the local copies, which live until the spawn returns.
  // The URL travels as one argument with no shell in between, so characters like '&' or ';' in it
  // have no special meaning.
  std::string program = "xdg-open";
  std::string arg = url;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "xdg-open", &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so rc and not errno goes to strerror.
  if (rc != 0) {
    eng::Log::Warn("device: cannot start xdg-open for " + url + ": " + std::strerror(rc));
    return false;
  }
  // The thread takes pid by value because this function returns before the child ends. A true
  // result means only that the opener was started; its exit status is dropped.
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt the wait; only then is it tried again, and any other error ends the
    // loop.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

// -----------------------------------------------------------------------------------------------

std::string Device::IdentifierFrom(const std::vector<std::string>& machineIdFiles,
                                   const std::string& dataDir) {
  // The first file with non-blank text decides. The hash is not stored, as the same file gives the
  // same id on the next run.
  for (const std::string& path : machineIdFiles) {
    auto text = ReadSmallFile(path, 4096);
    if (!text) continue;
    const std::string raw = Trim(*text);
    if (!raw.empty()) return HashMachineId(raw);
  }
  if (dataDir.empty()) {
    eng::Log::Warn("device: no machine id and no data folder; the device id lasts this run only");
    return RandomId();
  }
  const std::string file = dataDir + "/device_id";
  if (auto stored = ReadSmallFile(file, 4096)) {
    const std::string id = Trim(*stored);
    // A cut or edited file fails this check and is replaced below, so a damaged id is not handed
    // out.
    if (IsHex32(id)) return id;
    eng::Log::Warn("device: '" + file + "' does not hold a device id; making a new one");
  }
  const std::string id = RandomId();
  // The id is written beside the target and renamed over it. rename replaces the file in one step,
  // so a crash halfway leaves the old file or none, not half an id.
  const std::string temp = file + ".tmp";
  bool saved = false;
  if (std::FILE* f = std::fopen(temp.c_str(), "w")) {
    saved = std::fputs((id + "\n").c_str(), f) >= 0;
    // fclose stands first so that it runs even after a failed write. Buffered data may reach the
    // disk only here, so its result counts as much as that of fputs.
    saved = (std::fclose(f) == 0) && saved;
    saved = saved && std::rename(temp.c_str(), file.c_str()) == 0;
  }
  if (!saved) {
    std::remove(temp.c_str());
    eng::Log::Warn("device: cannot save the device id to '" + file + "'; it lasts this run only");
  }
  // Returned even when saving failed; the caller keeps it in memory, so it stays the same for the
  // rest of the run.
  return id;
}

std::string Device::UniqueIdentifier() {
  std::string id = Override("device.unique_id");
  if (!id.empty()) return id;
  PathState& s = State();
  // The lock is held through IdentifierFrom, so two threads asking at once cannot make two
  // different random ids. IdentifierFrom must therefore not take this mutex itself, which is why
  // it gets the data path as an argument.
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.machineIdentifier) {
    s.machineIdentifier =
        IdentifierFrom({"/etc/machine-id", "/var/lib/dbus/machine-id"}, s.dataPath);
  }
  return *s.machineIdentifier;
}

std::string Device::OperatingSystem() {
  std::string v = Override("device.os");
  if (!v.empty()) return v;
  std::string os;
  utsname u{};
  if (uname(&u) == 0) {
    // The kernel's name and release come first and the distribution's name is added after a blank
    // if there is one.
    os = std::string(u.sysname) + " " + u.release;
  } else {
    os = "Linux";
  }
  const std::string pretty = OsReleasePrettyName();
  if (!pretty.empty()) os += " " + pretty;
  return os;
}

std::string Device::DeviceModel() {
  std::string v = Override("device.model");
  if (!v.empty()) return v;
  if (auto text = ReadSmallFile("/sys/class/dmi/id/product_name", 4096)) {
    const std::string name = CollapseSpaces(*text);
    // The lower-case copy serves the comparison only; the name is returned in its own case.
    const std::string lower = Lower(name);
    // Firmware placeholders say nothing about the machine.
    const bool placeholder = lower.empty() || lower == "to be filled by o.e.m." ||
                             lower == "system product name" || lower == "default string" ||
                             lower == "not specified";
    if (!placeholder) return name;
  }
  return "Linux PC";
}

std::string Device::ProcessorType() {
  std::string v = Override("device.processor");
  if (!v.empty()) return v;
  if (auto text = ReadSmallFile("/proc/cpuinfo")) {
    std::istringstream lines(*text);
    std::string line;
    std::string fallback;
    // "model name" ends the search at once. The other keys only fill the fallback, first one wins,
    // so a "model name" further down still takes precedence.
    while (std::getline(lines, line)) {
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      const std::string key = Trim(std::string_view(line).substr(0, colon));
      const std::string value = CollapseSpaces(std::string_view(line).substr(colon + 1));
      if (value.empty()) continue;
      if (key == "model name") return value;
      if (fallback.empty() && (key == "Hardware" || key == "cpu model" || key == "Processor")) {
        fallback = value;
      }
    }
    if (!fallback.empty()) return fallback;
  }
  utsname u{};
  // With no usable line the answer is the hardware name from uname, such as "x86_64".
  if (uname(&u) == 0) return u.machine;
  return "unknown";
}

// "pt_BR.UTF-8" splits into "pt" and "BR", and "pt" is found as "Portuguese". An empty, C or POSIX
// locale counts as English, while a real code outside the table gives "Unknown". Chinese branches
// off earlier because its name depends on the later parts.
std::string Device::LanguageFromLocale(std::string_view locale) {
  const std::vector<std::string> parts = LocaleParts(Trim(locale));
  const std::string lang = Lower(parts.front());
  if (lang.empty() || lang == "c" || lang == "posix") return "English";
  if (lang == "zh") return ChineseName(parts);
  for (const LanguageName& l : kLanguages) {
    if (lang == l.code) return l.name;
  }
  return "Unknown";
}

std::string Device::SystemLanguage() {
  std::string v = Override("device.language");
  if (!v.empty()) return v;
  return LanguageFromLocale(CurrentLocale());
}

std::string Device::CountryFromLocale(std::string_view locale) {
  const std::vector<std::string> parts = LocaleParts(Trim(locale));
  // Index 0 is the language and is skipped, or "en" in "en_US" would pass as a territory.
  // "zh_Hant_TW" gives "TW"; a bare "en" or "C" gives an empty string.
  for (size_t i = 1; i < parts.size(); ++i) {
    if (IsTerritory(parts[i])) return Upper(parts[i]);
  }
  return "";
}

std::string Device::CountryCode() {
  std::string v = Override("device.country");
  if (!v.empty()) return v;
  return CountryFromLocale(CurrentLocale());
}

std::string Device::AppVersion() { return eng::Settings::GetString("app.version", "1.0.0"); }

std::string Device::PackageIdentifier() {
  return eng::Settings::GetString("app.identifier", "com.morvik.gorgostomp");
}

std::string Device::PersistentDataPath() {
  PathState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The copy is made while the lock is held, so a later SetPersistentDataPath does not affect the
  // caller's string.
  return s.dataPath;
}

// An identifier that was already worked out is kept; a new folder does not change it.
void Device::SetPersistentDataPath(const std::string& dir) {
  PathState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.dataPath = dir;
}

// The carrier answer can come only from the setting: the system check sees interfaces but not
// their kind, and reports any usable one as local network.
NetworkReachability Device::Reachability() {
  const std::string v = Override("device.reachability");
  if (v == "none") return NetworkReachability::NotReachable;
  if (v == "carrier") return NetworkReachability::ReachableViaCarrierDataNetwork;
  if (v == "lan") return NetworkReachability::ReachableViaLocalAreaNetwork;
  if (!v.empty()) {
    eng::Log::Warn("settings: 'device.reachability' must be none, carrier or lan, not '" + v +
                   "'; asking the system");
  }
  return HasUpNetworkInterface() ? NetworkReachability::ReachableViaLocalAreaNetwork
                                 : NetworkReachability::NotReachable;
}

bool Device::IsOpenableURL(std::string_view url) {
  constexpr size_t kMaxLength = 8192;
  if (url.empty() || url.size() > kMaxLength) return false;
  for (char c : url) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;  // controls and spaces
  }
  const std::string lower = Lower(url.substr(0, 16));
  for (std::string_view scheme : {"http://", "https://", "market://"}) {
    if (lower.rfind(scheme, 0) == 0 && url.size() > scheme.size()) return true;
  }
  return false;
}

bool Device::OpenURL(const std::string& url) {
  // The check comes before the setting is read, so log mode refuses the same URLs as a real run.
  if (!IsOpenableURL(url)) {
    std::string shown;
    // The rejected text may be very long or hold control characters, so it is cut to 200 bytes and
    // escaped before it goes into the log.
    eng::JsonEscape(url.substr(0, 200), shown);
    eng::Log::Warn("device: refusing to open '" + shown + "': only http, https and market URLs");
    return false;
  }
  const std::string mode = Override("device.open_url");
  // Written before the mode is looked at, so the trace records each accepted URL whether or not an
  // opener starts.
  eng::TraceEvent("open_url").Str("url", url).Emit();
  if (mode == "log") {
    eng::Log::Info("device: open URL " + url);
    return true;
  }
  // An unknown mode acts like "log" and does not start a browser; the caller still gets true. Only
  // an empty setting or "xdg-open" goes on to SpawnOpener.
  if (!mode.empty() && mode != "xdg-open") {
    eng::Log::Warn("settings: 'device.open_url' must be log or xdg-open, not '" + mode +
                   "'; only logging " + url);
    return true;
  }
  return SpawnOpener(url);
}

}  // namespace plat
