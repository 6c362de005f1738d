// platform/device: what the game may ask about the device it runs on, and opening URLs.
//
// Contract:
// - Every answer has a settings override (read on each call), so tests and CI get fixed values:
//   device.unique_id, device.os, device.model, device.processor, device.language,
//   device.country, device.reachability ("none", "carrier", "lan"), device.open_url ("log").
//   app.version (default "1.0.0") and app.identifier (default "com.morvik.gorgostomp") give
//   AppVersion() and PackageIdentifier().
// - UniqueIdentifier(): 32 lowercase hex characters, stable per machine. It is a salted SHA-256
//   of /etc/machine-id (or /var/lib/dbus/machine-id), never the raw id; without either file, a
//   random id kept in the persistent data folder ("device_id"). Computed once per process.
// - SystemLanguage(): the English name of the locale's language as the engine's language
//   enumeration spells it ("English", "German", "ChineseSimplified", ...), from LC_ALL,
//   LC_MESSAGES, then LANG; "C", "POSIX" or nothing is "English", an unknown code "Unknown".
// - CountryCode(): device.country, else the locale's territory ("en_US.UTF-8" -> "US"), else "".
// - Reachability: the override, else LAN when a non-loopback interface is up, else NotReachable.
// - OpenURL(url): only http://, https:// and market:// URLs without spaces or control
//   characters; anything else is refused with a log line and false. Accepted URLs are traced
//   as kind "open_url" and handed to xdg-open (no shell, never leaves a zombie), or only
//   logged when device.open_url is "log".
// - Answers that read the OS are thread-safe; SetPersistentDataPath is meant for start-up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class NetworkReachability : int {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2,
};

struct Device {
  static std::string UniqueIdentifier();
  static std::string OperatingSystem();
  static std::string DeviceModel();
  static std::string ProcessorType();
  static std::string SystemLanguage();
  static std::string AppVersion();
  static std::string PackageIdentifier();

  static std::string PersistentDataPath();  // empty until the app sets it
  static void SetPersistentDataPath(const std::string& dir);

  static NetworkReachability Reachability();

  // True when the URL was accepted (and, unless in log mode, xdg-open was started).
  static bool OpenURL(const std::string& url);
  // The filter OpenURL applies, without opening anything.
  static bool IsOpenableURL(std::string_view url);

  // The country-code plug-in: answers "" when it cannot tell.
  static std::string CountryCode();

  // The pieces behind the answers above, public so they can be checked against fixed input.
  // The identifier derived from the first readable, non-empty file of `machineIdFiles`, else
  // from a random id stored as `dataDir`/device_id (created when missing).
  static std::string IdentifierFrom(const std::vector<std::string>& machineIdFiles,
                                    const std::string& dataDir);
  static std::string LanguageFromLocale(std::string_view locale);
  static std::string CountryFromLocale(std::string_view locale);
};

}  // namespace plat
