// server/http: who may use the admin routes (the dashboard and the remote-config writes).
//
// Contract
// - TokenMatches(given, token) compares the SHA-256 digests of both (OpenSSL's libcrypto) with
//   CRYPTO_memcmp, so the time taken depends on neither the token's length nor where they differ
//   (beyond hashing the given text). An empty token matches nothing.
// - IsAdminRequest(req, token) is true when the request carries the token as
//   "Authorization: Bearer <token>" or as the cookie "gds_admin=<token>".
// - Sha256Hex(text): the lower-case hex digest, for tests and for the token file's log line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace httplib {
struct Request;
}  // namespace httplib

namespace gds {

std::array<uint8_t, 32> Sha256(std::string_view text);
std::string Sha256Hex(std::string_view text);

bool TokenMatches(std::string_view given, std::string_view token);
bool IsAdminRequest(const httplib::Request& req, std::string_view token);

// The cookie that carries the admin token in the browser.
inline constexpr std::string_view kAdminCookie = "gds_admin";

}  // namespace gds
