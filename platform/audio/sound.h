#pragma once
// A sound: PCM samples, float, mono or stereo (interleaved), at a sample rate. Sounds are
// immutable once made and shared between sources and the mixer (SoundRef). A sound made in code
// makes its samples when they are first read: a run without a sound device only ever needs its
// length.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ff {

class Sound {
 public:
  // samples holds frames * channels values; channels is 1 or 2 (other counts are taken as 1).
  Sound(std::string name, std::vector<float> samples, int channels, int sampleRate);
  // A sound of `frames` frames whose samples make() returns when they are first read; make must
  // depend on nothing that changes (its result is cut or padded with silence to the length).
  Sound(std::string name, size_t frames, int channels, int sampleRate,
        std::function<std::vector<float>()> make);

  const std::string& Name() const { return name_; }
  int Channels() const { return channels_; }
  int SampleRate() const { return sampleRate_; }
  size_t Frames() const { return frames_; }
  float Length() const;  // seconds
  const std::vector<float>& Samples() const {
    if (!made_.load(std::memory_order_acquire)) MakeSamples();
    return samples_;
  }
  // Left and right value of a frame (mono: the same on both).
  float Left(size_t frame) const { return Samples()[frame * static_cast<size_t>(channels_)]; }
  float Right(size_t frame) const {
    return Samples()[frame * static_cast<size_t>(channels_) + (channels_ - 1)];
  }

 private:
  void MakeSamples() const;

  std::string name_;
  mutable std::vector<float> samples_;
  int channels_;
  int sampleRate_;
  size_t frames_ = 0;
  mutable std::atomic<bool> made_{true};
  mutable std::mutex making_;
  mutable std::function<std::vector<float>()> make_;  // until the samples are made
};

using SoundRef = std::shared_ptr<const Sound>;

// A small sound made in code: a sine tone of `frequency` Hz for `seconds`, fading in and out over
// a few milliseconds so it does not click.
SoundRef MakeTone(std::string name, float frequency, float seconds, float volume = 0.5f,
                  int sampleRate = 22050);
// Silence of the given length (for tests and placeholders).
SoundRef MakeSilence(std::string name, float seconds, int sampleRate = 22050);

}  // namespace ff
