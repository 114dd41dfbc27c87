/*
 * Decodes a sound file in chunks with libsndfile and pushes the samples to an ALSA device,
 * blocking until they have been played. Owning pointers close the file and the device on every
 * return path. SoundPlayer() chooses between an installed player and a built-in ALSA one.
 */
#include "platform/core/Sound.h"

#include <alsa/asoundlib.h>
#include <sndfile.h>

#include <cstdarg>
#include <memory>
#include <vector>

namespace {

// Without a sound card alsa-lib would print its failures on stderr; they are answered here.
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

struct TSndFileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
struct TPcmCloser {
    void operator()(snd_pcm_t* p) const { snd_pcm_close(p); }
};

constexpr int MaxChannels = 8;
constexpr int MaxRate = 384000;
constexpr sf_count_t ChunkFrames = 4096;

}  // namespace

bool TAlsaSoundPlayer::PlaySoundSync(const std::string& fileName) {
    SF_INFO info{};
    std::unique_ptr<SNDFILE, TSndFileCloser> file(sf_open(fileName.c_str(), SFM_READ, &info));
    if (!file) return false;
    // Checked before these values size the buffer or configure the device.
    if (info.channels < 1 || info.channels > MaxChannels || info.samplerate < 1 || info.samplerate > MaxRate ||
        info.frames <= 0)
        return false;

    // The static's initialiser runs once per process, ahead of the first open, because alsa-lib's
    // error handler is global.
    static const bool silenced = (snd_lib_error_set_handler(silentAlsaError), true);
    (void)silenced;
    snd_pcm_t* raw = nullptr;
    if (snd_pcm_open(&raw, FDevice.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) return false;
    std::unique_ptr<snd_pcm_t, TPcmCloser> pcm(raw);
    // The last two arguments let ALSA resample when the device lacks the rate, and ask for a
    // latency of 500000 microseconds, half a second.
    if (snd_pcm_set_params(pcm.get(), SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,  // host order, as sf_readf_short gives
                           static_cast<unsigned>(info.channels), static_cast<unsigned>(info.samplerate), 1, 500000) < 0)
        return false;

    // One short per channel and frame: a stereo file needs 4096 * 2 = 8192.
    std::vector<short> samples(static_cast<std::size_t>(ChunkFrames * info.channels));
    for (;;) {
        const sf_count_t frames = sf_readf_short(file.get(), samples.data(), ChunkFrames);
        if (frames <= 0) break;
        sf_count_t done = 0;
        // Counted per chunk: the 101st write that takes nothing ends playback.
        int stalls = 0;
        while (done < frames) {
            snd_pcm_sframes_t n = snd_pcm_writei(pcm.get(), samples.data() + done * info.channels,
                                                 static_cast<snd_pcm_uframes_t>(frames - done));
            if (n < 0) n = snd_pcm_recover(pcm.get(), static_cast<int>(n), 1);
            if (n < 0) return false;
            // 0 after a recovered underrun: write again, but a device that takes nothing is given up.
            if (n == 0 && ++stalls > 100) return false;
            done += n;
        }
    }
    // Waits for the queued samples; closing at once would cut off the end of the sound.
    snd_pcm_drain(pcm.get());
    return true;
}

namespace {
// Not owned: whoever installs a player keeps it alive until it is replaced.
TSoundPlayer* installed = nullptr;
}

TSoundPlayer& SoundPlayer() {
    static TAlsaSoundPlayer alsa;
    return installed ? *installed : alsa;
}

TSoundPlayer* SetSoundPlayer(TSoundPlayer* p) {
    TSoundPlayer* old = installed;
    installed = p;
    return old;
}
