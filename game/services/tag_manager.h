// game/services: TagManager, the names and built-in defaults of every remote-config key.
//
// Contract
// - Static only, global namespace. Each key has KEY_<suffix> (its name) and VALUE_<suffix> (its
//   built-in default); Defaults() lists all seventeen in registration order.
// - Every getter except GetAdSequence answers from the built-in default while Unsafe() (no
//   FirebaseManager instance, or not initialised), else from remote config as a string; integer
//   keys parse it as a decimal 32-bit integer. A remote value that does not parse falls back to
//   the built-in default, with one warning per key and value. Boolean getters compare with 1.
// - GetAdSequence parses the held ad order, the setting "ads.search_order" (default
//   VALUE_AD_SEQUENCE), read afresh on every call; a value that does not parse is one warning
//   (per value) and VALUE_AD_SEQUENCE. The remote "adSearchOrder2" has no effect. It stores the
//   result in adOrderList.
// - Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class TagManager {
 public:
  TagManager() = delete;

  static constexpr const char* KEY_ENABLE_TENJIN = "EnableTenjin";
  static constexpr int32_t VALUE_ENABLE_TENJIN = 1;
  static constexpr const char* KEY_INITIAL_CV_IMPRESSION = "InitialCVThresholdForImpression";
  static constexpr int32_t VALUE_INITIAL_CV_IMPRESSION = 20;
  static constexpr const char* KEY_CV_STEP_IMPRESSION = "CVStepForImpression";
  static constexpr int32_t VALUE_CV_STEP_IMPRESSION = 5;
  static constexpr const char* KEY_INITIAL_CV_PURCHASE = "InitialCVThresholdForPurchase";
  static constexpr int32_t VALUE_INITIAL_CV_PURCHASE = 25;
  static constexpr const char* KEY_CV_STEP_PURCHASE = "CVStepForPurchase";
  static constexpr int32_t VALUE_CV_STEP_PURCHASE = 5;
  static constexpr const char* KEY_CONVERSION_VALUE_LIFETIME_HOUR = "ConversionValueLifetimeInHour";
  static constexpr int32_t VALUE_CONVERSION_VALUE_LIFETIME_HOUR = 24;
  static constexpr const char* KEY_IDFA_LEVELS = "IDFAPromptlevels";
  static constexpr const char* VALUE_IDFA_LEVELS = "0,2,7";
  static constexpr const char* KEY_IDFA_POPUP_TYPE = "IDFAPopupType";
  static constexpr int32_t VALUE_IDFA_POPUP_TYPE = 0;
  static constexpr const char* KEY_IDFA_MESSSAGE = "IDFAMsg";
  static constexpr const char* VALUE_IDFA_MESSSAGE =
      "Because of privacy regulations we need to ask your permission for using your data to "
      "serve personalised ads. If you don't allow tracking, we won't be able to serve more "
      "relevant ads to you.";
  static constexpr const char* KEY_AD_SEQUENCE = "adSearchOrder2";
  static constexpr const char* VALUE_AD_SEQUENCE = "701";
  static constexpr const char* KEY_BANNER_ENABLED = "BannerStatus";
  static constexpr int32_t VALUE_BANNER_ENABLED = 0;
  static constexpr const char* KEY_CROSSPROMOMINIRECT_POSITION = "CrossPromoMiniRectPosition";
  static constexpr int32_t VALUE_CROSSPROMOMINIRECT_POSITION = 1;
  static constexpr const char* KEY_APPLE_STORE_OPEN_TYPE = "AppleStorePopupType";
  static constexpr int32_t VALUE_APPLE_STORE_OPEN_TYPE = 2;
  static constexpr const char* m_KEY_UNLOCK_ITEM_WITH_PERCENTAGE_START_LEVEL =
      "UnlockWithPercentageStartLevel";
  static constexpr int32_t m_VALUE_UNLOCK_ITEM_WITH_PERCENTAGE_START_LEVEL = 1;
  static constexpr const char* KEY_LOCAL_NOTIFICATION_ENABLED = "LocalNotificationEnabled";
  static constexpr int32_t VALUE_LOCAL_NOTIFICATION_ENABLED = 1;
  static constexpr const char* KEY_LOCAL_NOTIFICATION_ORDINAL_DAYS = "NotificationDays";
  static constexpr const char* VALUE_LOCAL_NOTIFICATION_ORDINAL_DAYS = "1,2,5,7";
  static constexpr const char* KEY_PLAYER_PROGRESSION_MAX_SESSION_ID = "playerProgressMaxSessionId";
  static constexpr int32_t VALUE_PLAYER_PROGRESSION_MAX_SESSION_ID = 5;

  // The last ad order GetAdSequence parsed.
  static inline std::vector<int32_t> adOrderList;

  struct Default {
    const char* key = "";
    std::variant<int32_t, const char*> value;
  };
  // All seventeen keys with their built-in defaults, in registration order.
  static std::vector<Default> Defaults();

  static bool IsNull();
  static bool IsInitiated();
  static bool Unsafe();

  static bool IsTenjinEnabled();
  static int32_t GetInitialCVThresholdForImpression();
  static int32_t GetCVStepForImpression();
  static int32_t GetInitialCVThresholdForPurchase();
  static int32_t GetCVStepForPurchase();
  static int32_t GetConversionValueLifetime();
  static std::vector<int32_t> GetIDFAPromptShowLevels();
  static int32_t GetIDFAPromptType();
  static std::string GetIDFAPromptMessage();
  static std::vector<int32_t> GetAdSequence();
  static bool IsBannerActivated();
  static int32_t GetCrossPromoMiniRectPosition();
  static int32_t GetAppleStoreOpenType();
  static int32_t IsUnlockWithPercentageStartLevel();
  static bool LocalNotificationEnabled();
  static std::string LocalNotificationOrdinalDays();
  static int32_t GetPlayerProgressMaxSessionId();

  // Decimal 32-bit integer with optional sign and surrounding blanks; nullopt otherwise.
  static std::optional<int32_t> ParseInt(std::string_view text);
  // Integers joined by ","; nullopt when any piece does not parse.
  static std::optional<std::vector<int32_t>> ParseIntList(std::string_view text);

 private:
  static int32_t GetInt(const char* key, int32_t builtIn);
  static std::string GetString(const char* key, const char* builtIn);
};
