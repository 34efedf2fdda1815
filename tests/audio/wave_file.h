// PCM wave files made by tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fixture {

// Writes a PCM wave file; samples are interleaved, 8-bit ones unsigned.
inline void write_wave(const std::string& path, int32_t rate, int32_t channels, int32_t bits,
                       const std::vector<int32_t>& samples) {
  // The samples are packed first because the header in front of them needs their total size twice.
  // Any width other than 8 is written as two bytes, low one first, so -2 becomes 0xFE 0xFF.
  std::vector<uint8_t> data;
  for (int32_t s : samples) {
    if (bits == 8) {
      data.push_back(static_cast<uint8_t>(s));
    } else {
      data.push_back(static_cast<uint8_t>(s));
      data.push_back(static_cast<uint8_t>(s >> 8));
    }
  }
  std::vector<uint8_t> file;
  auto text = [&](const char* t) { file.insert(file.end(), t, t + 4); };
  auto le = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) file.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  // Bytes in one frame: 16-bit stereo gives 2 x 16 / 8 = 4.
  int32_t block = channels * bits / 8;
  text("RIFF");
  // The RIFF size leaves out its own first 8 bytes, so the 44 header bytes count as 36; 4 bytes of
  // samples give 40.
  le(static_cast<uint32_t>(36 + data.size()), 4);
  text("WAVE");
  text("fmt ");
  le(16, 4);
  le(1, 2);
  le(static_cast<uint32_t>(channels), 2);
  le(static_cast<uint32_t>(rate), 4);
  le(static_cast<uint32_t>(rate * block), 4);
  le(static_cast<uint32_t>(block), 2);
  le(static_cast<uint32_t>(bits), 2);
  text("data");
  le(static_cast<uint32_t>(data.size()), 4);
  file.insert(file.end(), data.begin(), data.end());
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
}

}  // namespace fixture
