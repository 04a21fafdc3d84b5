#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

/// A sound file (WAV or OGG Vorbis) as an asset. Only its header is read here: the name and
/// duration serve every back end, and the mixer decodes the samples itself from `file`.
class AudioClip {
  public:
    enum class Format { Wav, Ogg };

    AudioClip(std::string name, std::filesystem::path file, Format format, float duration, int sampleRate,
              int channels);

    /// Reads a clip's header. Throws DataError ("file: header: what is wrong") for a missing,
    /// truncated or unknown file.
    static std::shared_ptr<AudioClip> load(const std::filesystem::path& file);

    /// A clip made in code with no file behind it (tests, tools): it has a name and a length only.
    static std::shared_ptr<AudioClip> silent(std::string name, float duration);

    /// The file name without its extension ("tyre_hit").
    const std::string& name() const { return name_; }
    /// The file the samples come from (empty for a clip made in code).
    const std::filesystem::path& file() const { return file_; }
    Format format() const { return format_; }
    /// Length of one pass, s.
    float duration() const { return duration_; }
    /// Sample frames per second, Hz.
    int sampleRate() const { return sampleRate_; }
    /// Interleaved channels (1 mono, 2 stereo).
    int channels() const { return channels_; }
    /// A number no other clip of this run has (back ends key their decoded data by it).
    uint64_t serial() const { return serial_; }

  private:
    std::string name_;
    std::filesystem::path file_;
    Format format_;
    float duration_;
    int sampleRate_;
    int channels_;
    uint64_t serial_;
};

} // namespace engine
