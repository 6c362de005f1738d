// engine/core/file_read: reading a whole small file that comes from outside the program.
//
// Contract
// - ReadRegularFile(path, out, maxBytes, error) reads the file at `path` into `out` and returns
//   FileRead::Ok. It opens regular files only (links are followed): a directory, a FIFO, a
//   socket, a device or a dangling link is refused before anything is opened, so a read never
//   blocks on a pipe nor streams from a device such as /dev/zero.
// - A file larger than `maxBytes` is refused (TooLarge) without being read into memory; one that
//   grows past `maxBytes` while it is read is refused too.
// - Missing means nothing is at the path (not even a link), for callers that treat a first
//   launch quietly. Every other failure is NotAFile, TooLarge or Unreadable.
// - On any failure `out` is left empty and `*why` (when given) holds the reason, worded to
//   follow the path: "it is a directory", "it is a FIFO", "it is a link to nothing", "it is
//   larger than N bytes" or the system's message (for a missing file, "No such file or
//   directory"). ReadError(path, why) makes the
//   usual line of it. Never throws.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace eng {

enum class FileRead { Ok, Missing, NotAFile, TooLarge, Unreadable };

// The kind of a non-regular file, for messages.
inline const char* FileKindName(std::filesystem::file_type type) {
  using std::filesystem::file_type;
  switch (type) {
    case file_type::directory: return "a directory";
    case file_type::fifo: return "a FIFO";
    case file_type::socket: return "a socket";
    case file_type::character: return "a character device";
    case file_type::block: return "a block device";
    case file_type::symlink: return "a link";
    default: return "not a regular file";
  }
}

inline FileRead ReadRegularFile(const std::string& path, std::string& out, std::uintmax_t maxBytes,
                                std::string* why = nullptr) {
  namespace fs = std::filesystem;
  out.clear();
  auto fail = [&](FileRead result, const std::string& reason) {
    out.clear();
    if (why) *why = reason;
    return result;
  };
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (st.type() == fs::file_type::not_found) {
    std::error_code linkEc;
    if (fs::symlink_status(path, linkEc).type() == fs::file_type::symlink) {
      return fail(FileRead::NotAFile, "it is a link to nothing");
    }
    return fail(FileRead::Missing, std::strerror(ENOENT));
  }
  if (ec) return fail(FileRead::Unreadable, ec.message());
  if (st.type() != fs::file_type::regular) {
    return fail(FileRead::NotAFile, std::string("it is ") + FileKindName(st.type()));
  }
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return fail(FileRead::Unreadable, ec.message());
  if (size > maxBytes) {
    return fail(FileRead::TooLarge, "it is larger than " + std::to_string(maxBytes) + " bytes");
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return fail(FileRead::Unreadable, std::strerror(errno));
  char buf[8192];
  size_t n = 0;
  bool tooLarge = false;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    out.append(buf, n);
    if (out.size() > maxBytes) {
      tooLarge = true;
      break;
    }
  }
  const bool readError = std::ferror(f) != 0;
  const int readErrno = errno;
  std::fclose(f);
  if (readError) return fail(FileRead::Unreadable, std::strerror(readErrno));
  if (tooLarge) {
    return fail(FileRead::TooLarge, "it is larger than " + std::to_string(maxBytes) + " bytes");
  }
  return FileRead::Ok;
}

// "cannot read '<path>': <why>".
inline std::string ReadError(const std::string& path, const std::string& why) {
  return "cannot read '" + path + "': " + why;
}

}  // namespace eng
