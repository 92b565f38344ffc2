// libFuzzer target for the WAVE loader: the input is a sound file as it may
// lie in the sound folders. Checks beyond the sanitizers: a decoded sound
// holds whole frames of the mix format, at least one, every sample a
// finite number (the resampler may overshoot 1 a little; the mixer clamps).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/sound_device.h"
#include "support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = tess::test::MakeTempDir("fuzz-wave") + "/sound.wav";
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::optional<std::vector<float>> pcm = tess::DecodeWave(path);
  if (!pcm) return 0;
  if (pcm->empty() || pcm->size() % tess::kMixChannels != 0) std::abort();
  for (float s : *pcm)
    if (!std::isfinite(s)) std::abort();
  return 0;
}
