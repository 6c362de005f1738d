// RIFF/WAVE reader: PCM 8/16/24/32-bit integer and 32/64-bit float, plain or "extensible".
// Samples are converted to interleaved int16. A data chunk that claims more bytes than the file
// holds (streaming writers leave 0xFFFFFFFF there) is cut to what is present.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/resources/resources.h"

namespace eng {

namespace {

// Builds the value from single bytes, low byte first, so neither host byte order nor alignment
// matters: 0x34 0x12 reads as 0x1234.
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift, because a top byte of 0x80 or more would not fit a signed
// int once shifted by 24.
uint32_t U32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Returns false so that a check can store its message and leave in one statement.
bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// Clamps to [-1, 1] and scales by 32767, so -32768 does not occur; 0.5 becomes 16383.5 and rounds
// to 16384.
int16_t FromFloat(double v) {
  if (!(v == v)) return 0;  // NaN
  v = std::max(-1.0, std::min(1.0, v));
  return static_cast<int16_t>(std::lround(v * 32767.0));
}

}  // namespace

// Walks the chunks to find the format and the data, then checks the format, then converts. Nothing
// is written to out until the checks have passed, so a rejected file leaves it as it was.
bool AudioClip::ParseWav(std::string_view bytes, AudioClip& out, std::string* error) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
    return Fail(error, "not a RIFF/WAVE file");
  }
  bool haveFmt = false;
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  size_t dataOffset = 0, dataSize = 0;
  bool haveData = false;
  size_t pos = 12;
  // A whole chunk header must fit, which also keeps the subtraction for available from wrapping
  // below zero.
  while (pos + 8 <= n) {
    const unsigned char* chunk = b + pos;
    const size_t size = U32(chunk + 4);
    const size_t body = pos + 8;
    const size_t available = n - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || size > available) return Fail(error, "truncated fmt chunk");
      format = U16(b + body);
      channels = U16(b + body + 2);
      rate = U32(b + body + 4);
      bits = U16(b + body + 14);
      if (format == 0xFFFE) {
        if (size < 40) return Fail(error, "truncated extensible fmt chunk");
        format = U16(b + body + 24);  // the sub-format GUID starts with the format code
      }
      haveFmt = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      dataOffset = body;
      dataSize = std::min(size, available);
      haveData = true;
      // When data comes before fmt the walk goes on, so the two may appear in either order.
      if (haveFmt) break;
    }
    // A chunk running past the end leaves no room for another header.
    if (size > available) break;
    pos = body + size + (size & 1);  // chunks are padded to an even size
  }
  if (!haveFmt) return Fail(error, "no fmt chunk");
  if (!haveData) return Fail(error, "no data chunk");
  if (channels < 1 || channels > 16) {
    return Fail(error, "bad channel count " + std::to_string(channels));
  }
  if (rate < 1 || rate > 1000000) return Fail(error, "bad sample rate " + std::to_string(rate));
  // Format codes 1 and 3 are integer PCM and IEEE float.
  const bool isInt = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool isFloat = format == 3 && (bits == 32 || bits == 64);
  if (!isInt && !isFloat) {
    return Fail(error, "unsupported sample format " + std::to_string(format) + " with " +
                           std::to_string(bits) + " bits (PCM or float only)");
  }
  const size_t bytesPerSample = bits / 8;
  const size_t frameBytes = bytesPerSample * channels;
  // The checks above keep frameBytes from being zero. An incomplete last frame is dropped: 10
  // bytes of 16-bit stereo make 2 frames and 4 samples.
  const size_t frames = dataSize / frameBytes;
  const size_t count = frames * channels;

  out.channels = channels;
  out.frequency = static_cast<int>(rate);
  out.samples.resize(count);
  const unsigned char* s = b + dataOffset;
  for (size_t i = 0; i < count; ++i, s += bytesPerSample) {
    int16_t v = 0;
    if (isInt) {
      switch (bits) {
        // 8-bit samples are unsigned with silence at 128, so 0 becomes -32768, 128 becomes 0 and
        // 255 becomes 32512.
        case 8: v = static_cast<int16_t>((static_cast<int>(s[0]) - 128) * 256); break;
        case 16: v = static_cast<int16_t>(U16(s)); break;
        // Skips the lowest byte and keeps the upper 16 bits without rounding; the 32-bit case
        // skips two.
        case 24: v = static_cast<int16_t>(U16(s + 1)); break;
        default: v = static_cast<int16_t>(U16(s + 2)); break;
      }
    } else if (bits == 32) {
      float f;
      // Copied rather than cast, as s may not be aligned for a float.
      std::memcpy(&f, s, 4);
      v = FromFloat(f);
    } else {
      double d;
      std::memcpy(&d, s, 8);
      v = FromFloat(d);
    }
    out.samples[i] = v;
  }
  out.length = static_cast<float>(static_cast<double>(frames) / rate);
  return true;
}

}  // namespace eng
