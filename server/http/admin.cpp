/*
 * Decides whether a request carries the admin token. IsAdminRequest tries the bearer header first
 * and the cookies after it, and hands each candidate to TokenMatches, which compares SHA-256
 * digests. An empty configured token refuses every request.
 */
#include "server/http/admin.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cassert>

namespace gds {

std::array<uint8_t, 32> Sha256(std::string_view text) {
  std::array<uint8_t, 32> out{};
  unsigned int size = 0;
  const bool ok = EVP_Digest(text.data(), text.size(), out.data(), &size, EVP_sha256(), nullptr);
  assert(ok && size == out.size());
  (void)ok;
  return out;
}

std::string Sha256Hex(std::string_view text) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (uint8_t b : Sha256(text)) {
    // High nibble first: the byte 0xAF appends "a", then "f".
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

bool TokenMatches(std::string_view given, std::string_view token) {
  const std::array<uint8_t, 32> a = Sha256(given);
  const std::array<uint8_t, 32> b = Sha256(token);
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0 && !token.empty();
}

bool IsAdminRequest(const httplib::Request& req, std::string_view token) {
  if (token.empty()) return false;
  const std::string auth = req.get_header_value("Authorization");
  constexpr std::string_view kBearer = "Bearer ";
  // A wrong or empty bearer value does not end the check: the cookie is still tried.
  if (auth.size() > kBearer.size() && auth.compare(0, kBearer.size(), kBearer) == 0 &&
      TokenMatches(std::string_view(auth).substr(kBearer.size()), token)) {
    return true;
  }
  // Cookie: "a=1; gds_admin=<token>; b=2"
  const std::string cookies = req.get_header_value("Cookie");
  size_t pos = 0;
  while (pos < cookies.size()) {
    size_t end = cookies.find(';', pos);
    if (end == std::string::npos) end = cookies.size();
    std::string_view part = std::string_view(cookies).substr(pos, end - pos);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    const size_t eq = part.find('=');
    // The split is at the first '=', so a token that itself holds '=' is compared whole.
    if (eq != std::string_view::npos && part.substr(0, eq) == kAdminCookie &&
        TokenMatches(part.substr(eq + 1), token)) {
      return true;
    }
    pos = end + 1;
  }
  return false;
}

}  // namespace gds
