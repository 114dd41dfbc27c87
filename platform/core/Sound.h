// Sound: WAV files played synchronously. The program plays through ALSA; tests install a
// player that records. A missing or unreadable file plays nothing and is no error, and
// neither is a machine without a sound device.
#pragma once

#include <string>

class TSoundPlayer {
public:
    virtual ~TSoundPlayer() = default;
    // Plays the whole file before answering; false when nothing was played.
    virtual bool PlaySoundSync(const std::string& fileName) = 0;
};

// Reads the file with libsndfile (any PCM it knows, 1 to 8 channels, 1 Hz to 384 kHz) and
// writes it as 16-bit samples to the ALSA device ("default" unless another is named).
class TAlsaSoundPlayer : public TSoundPlayer {
public:
    explicit TAlsaSoundPlayer(std::string device = "default") : FDevice(std::move(device)) {}
    bool PlaySoundSync(const std::string& fileName) override;

private:
    std::string FDevice;
};

// The ALSA player on "default" unless another is installed.
TSoundPlayer& SoundPlayer();
// Installs p (nullptr: the ALSA player again) and answers the one it replaces.
TSoundPlayer* SetSoundPlayer(TSoundPlayer* p);

inline bool PlaySoundSync(const std::string& fileName) { return SoundPlayer().PlaySoundSync(fileName); }
