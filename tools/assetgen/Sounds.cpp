#include "AssetLayout.h"
#include "Generator.h"

namespace assetgen {

namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr double RATE = SAMPLE_RATE;

double MidiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// A sound being built: samples added at any position; a looping buffer
// wraps positions past its end round to its start, so a note that rings over
// the end of the loop continues at its beginning.
class Track {
  public:
    Track(size_t length, bool looping) : _samples(length, 0.0), _looping(looping) {}

    void Add(long position, double value) {
        long n = static_cast<long>(_samples.size());
        if (_looping) {
            position %= n;
            if (position < 0) {
                position += n;
            }
        } else if (position < 0 || position >= n) {
            return;
        }
        _samples[static_cast<size_t>(position)] += value;
    }
    size_t Length() const { return _samples.size(); }
    const std::vector<double>& Samples() const { return _samples; }

    // Scales to the given peak (dB below full scale).
    std::vector<float> Normalised(double peakDb) const {
        double peak = 0.0;
        for (double s : _samples) {
            peak = std::max(peak, std::fabs(s));
        }
        double gain = peak > 0.0 ? std::pow(10.0, peakDb / 20.0) / peak : 0.0;
        std::vector<float> out(_samples.size());
        for (size_t i = 0; i < out.size(); ++i) {
            out[i] = static_cast<float>(_samples[i] * gain);
        }
        return out;
    }

  private:
    std::vector<double> _samples;
    bool _looping;
};

// Amplitude envelope that rises over attack seconds, holds, and falls to
// exactly zero over release seconds at the note's end, with smooth (raised
// cosine) corners so no step is heard.
double Envelope(double t, double length, double attack, double release) {
    if (t < 0.0 || t >= length) {
        return 0.0;
    }
    double a = t < attack ? 0.5 - 0.5 * std::cos(TWO_PI * 0.5 * t / attack) : 1.0;
    double left = length - t;
    double r = left < release ? 0.5 - 0.5 * std::cos(TWO_PI * 0.5 * left / release) : 1.0;
    return a * r;
}

struct Partial {
    double ratio;
    double amplitude;
    double decay;  // seconds for the partial to fall to 1/e; 0 means it holds
};

// Adds one note of a sum of sine partials, starting at start seconds and
// lasting length seconds (the release included).
void AddNote(Track& track, double start, double hz, double length, double gain,
             const std::vector<Partial>& partials, double attack, double release,
             double vibrato = 0.0) {
    long first = std::lround(start * RATE);
    long count = std::lround(length * RATE);
    // Each partial's decay, applied one sample at a time, and its oscillator:
    // a unit vector turned by a fixed angle every sample.
    size_t n = partials.size();
    std::vector<double> amp(n), fall(n), re(n, 1.0), im(n, 0.0), turnRe(n), turnIm(n);
    for (size_t k = 0; k < n; ++k) {
        amp[k] = partials[k].amplitude;
        fall[k] = partials[k].decay > 0.0 ? std::exp(-1.0 / (partials[k].decay * RATE)) : 1.0;
        double step = TWO_PI * hz * partials[k].ratio / RATE;
        turnRe[k] = std::cos(step);
        turnIm[k] = std::sin(step);
    }
    for (long i = 0; i < count; ++i) {
        double t = i / RATE;
        double env = Envelope(t, length, attack, release);
        double sum = 0.0;
        if (vibrato > 0.0) {
            // Vibrato eases in after a fifth of a second.
            double wobble = vibrato * SmoothStep(0.15f, 0.35f, static_cast<float>(t)) *
                            std::sin(TWO_PI * 5.5 * t) / (TWO_PI * 5.5);
            double phase = TWO_PI * hz * (t + wobble);
            for (size_t k = 0; k < n; ++k) {
                sum += amp[k] * std::sin(phase * partials[k].ratio);
            }
        } else {
            for (size_t k = 0; k < n; ++k) {
                sum += amp[k] * im[k];
            }
        }
        if (env > 0.0) {
            track.Add(first + i, sum * env * gain);
        }
        for (size_t k = 0; k < n; ++k) {
            amp[k] *= fall[k];
            double r = re[k] * turnRe[k] - im[k] * turnIm[k];
            im[k] = re[k] * turnIm[k] + im[k] * turnRe[k];
            re[k] = r;
        }
        if ((i & 1023) == 1023) {
            // Keep the oscillators on the unit circle.
            for (size_t k = 0; k < n; ++k) {
                double len = std::sqrt(re[k] * re[k] + im[k] * im[k]);
                re[k] /= len;
                im[k] /= len;
            }
        }
    }
}

// The background tune: 8 bars in C major, a soft pad, a round bass, a quiet
// arpeggio and a bell melody with an echo. The loop is an exact number of
// beats and every note is written into the looping track, so the tune joins
// its own start without a seam.
std::vector<float> Music() {
    const double beat = static_cast<double>(MUSIC_BEAT_SAMPLES) / RATE;
    const double bar = beat * 4.0;
    Track track(MUSIC_LOOP_SAMPLES, true);

    struct Chord {
        int bass;
        int tones[3];
    };
    // C, Am, F, G, C, Em, F, G
    const Chord chords[8] = {
        {48, {60, 64, 67}}, {45, {57, 60, 64}}, {41, {57, 60, 65}}, {43, {55, 59, 62}},
        {48, {60, 64, 67}}, {40, {55, 59, 64}}, {41, {57, 60, 65}}, {43, {55, 59, 62}},
    };
    const std::vector<Partial> pad = {{1.0, 1.0, 0.0}, {1.003, 0.6, 0.0}, {2.0, 0.18, 0.0}};
    const std::vector<Partial> bass = {{1.0, 1.0, 1.6}, {2.0, 0.28, 0.6}, {3.0, 0.08, 0.3}};
    const std::vector<Partial> marimba = {{1.0, 1.0, 0.35}, {4.0, 0.22, 0.06}};
    const std::vector<Partial> bell = {
        {1.0, 1.0, 1.1}, {2.0, 0.35, 0.5}, {3.0, 0.12, 0.25}, {4.2, 0.05, 0.12}};

    for (int b = 0; b < 8; ++b) {
        double t0 = b * bar;
        const Chord& ch = chords[b];
        for (int tone : ch.tones) {
            AddNote(track, t0, MidiHz(tone), bar + 0.5, 0.075, pad, 0.45, 0.7);
        }
        AddNote(track, t0, MidiHz(ch.bass), beat * 1.9, 0.30, bass, 0.012, 0.12);
        AddNote(track, t0 + 2.0 * beat, MidiHz(ch.bass + 7), beat * 1.9, 0.24, bass, 0.012, 0.12);
        const int pattern[8] = {0, 1, 2, 1, 0, 1, 2, 1};
        for (int e = 0; e < 8; ++e) {
            AddNote(track, t0 + e * beat * 0.5, MidiHz(ch.tones[pattern[e]] + 12), 0.6, 0.07,
                    marimba, 0.004, 0.08);
        }
    }

    struct Note {
        double beat;
        int midi;
        double length;  // in beats
    };
    const Note melody[] = {
        // bar 1, C
        {0, 76, 1},
        {1, 79, 1},
        {2, 84, 2},
        // bar 2, Am
        {4, 81, 1.5},
        {5.5, 79, 0.5},
        {6, 76, 2},
        // bar 3, F
        {8, 77, 1},
        {9, 81, 1},
        {10, 84, 1},
        {11, 81, 1},
        // bar 4, G
        {12, 79, 2},
        {14, 74, 1},
        {15, 71, 1},
        // bar 5, C
        {16, 76, 1},
        {17, 79, 1},
        {18, 81, 1},
        {19, 79, 1},
        // bar 6, Em
        {20, 79, 1.5},
        {21.5, 76, 0.5},
        {22, 71, 2},
        // bar 7, F
        {24, 72, 1},
        {25, 77, 1},
        {26, 81, 2},
        // bar 8, G
        {28, 79, 1},
        {29, 74, 1},
        {30, 71, 1},
        {31, 74, 1},
    };
    Track bells(MUSIC_LOOP_SAMPLES, true);
    for (const Note& n : melody) {
        AddNote(bells, n.beat * beat, MidiHz(n.midi), n.length * beat + 1.2, 1.0, bell, 0.006,
                0.25);
    }
    // The melody and two softer echoes, three quarters of a beat apart.
    const double echoes[3][2] = {{0.0, 0.22}, {0.75, 0.07}, {1.5, 0.025}};
    for (const auto& echo : echoes) {
        long delay = std::lround(echo[0] * MUSIC_BEAT_SAMPLES);
        for (size_t i = 0; i < bells.Length(); ++i) {
            track.Add(static_cast<long>(i) + delay, bells.Samples()[i] * echo[1]);
        }
    }
    return track.Normalised(SOUND_PEAK_DB);
}

// A short soft tick: a quickly damped high tone over a breath of noise.
std::vector<float> Click() {
    const double length = 0.05;
    Track track(static_cast<size_t>(std::lround(length * RATE)), false);
    AddNote(track, 0.0, 1850.0, length, 0.7, {{1.0, 1.0, 0.008}, {1.7, 0.3, 0.004}}, 0.0008, 0.015);
    Random random(7);
    double low = 0.0;
    for (size_t i = 0; i < track.Length(); ++i) {
        double t = i / RATE;
        low += 0.35 * ((random.Unit() * 2.0 - 1.0) - low);
        track.Add(static_cast<long>(i),
                  low * 0.18 * Envelope(t, length, 0.0008, 0.03) * std::exp(-t / 0.006));
    }
    return track.Normalised(SOUND_PEAK_DB);
}

// A bright two-note chime: C6 then G6, bell partials.
std::vector<float> Clear() {
    const double length = 0.8;
    Track track(static_cast<size_t>(std::lround(length * RATE)), false);
    const std::vector<Partial> chime = {
        {1.0, 1.0, 0.35}, {2.0, 0.45, 0.18}, {3.01, 0.2, 0.1}, {5.4, 0.08, 0.05}};
    AddNote(track, 0.0, MidiHz(84), 0.55, 0.5, chime, 0.002, 0.2);
    AddNote(track, 0.09, MidiHz(91), length - 0.09, 0.55, chime, 0.002, 0.3);
    return track.Normalised(SOUND_PEAK_DB);
}

// A short fanfare: a rising brass arpeggio to a held chord with a sparkle.
std::vector<float> Fanfare() {
    const double length = 2.0;
    Track track(static_cast<size_t>(std::lround(length * RATE)), false);
    std::vector<Partial> brass;
    for (int h = 1; h <= 8; ++h) {
        brass.push_back({static_cast<double>(h), 1.0 / std::pow(h, 1.3), 0.0});
    }
    const double step = 0.13;
    const int rise[3] = {67, 72, 76};  // G4 C5 E5
    for (int i = 0; i < 3; ++i) {
        AddNote(track, i * step, MidiHz(rise[i]), step * 1.1, 0.26, brass, 0.012, 0.04);
    }
    const double hold = 3 * step;
    const double holdLength = length - hold - 0.02;
    AddNote(track, hold, MidiHz(79), holdLength, 0.30, brass, 0.02, 0.7, 0.004);  // G5
    AddNote(track, hold, MidiHz(72), holdLength, 0.16, brass, 0.03, 0.7);         // C5
    AddNote(track, hold, MidiHz(76), holdLength, 0.14, brass, 0.03, 0.7);         // E5
    AddNote(track, hold, MidiHz(60), holdLength, 0.16, brass, 0.03, 0.7);         // C4
    const std::vector<Partial> sparkle = {{1.0, 1.0, 0.25}, {2.0, 0.3, 0.1}};
    const int sparkles[4] = {96, 100, 103, 108};
    for (int i = 0; i < 4; ++i) {
        AddNote(track, hold + 0.05 + i * 0.07, MidiHz(sparkles[i]), 0.6, 0.05, sparkle, 0.002, 0.2);
    }
    return track.Normalised(SOUND_PEAK_DB);
}

}  // namespace

void AddSoundJobs(Output& out, std::vector<Job>& jobs) {
    const std::pair<const char*, std::vector<float> (*)()> sounds[] = {
        {"bg", Music}, {"click", Click}, {"clear", Clear}, {"gameFinish", Fanfare}};
    for (const auto& [name, make] : sounds) {
        std::string file = name;
        auto synth = make;
        jobs.push_back([&out, file, synth](std::string& error) {
            return out.SaveSound(file, synth(), error);
        });
    }
}

}  // namespace assetgen
