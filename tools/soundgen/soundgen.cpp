// soundgen: writes the game's sound clips as small WAV files (mono, 22050 Hz, 16-bit).
//
//   soundgen <output folder>     writes every clip, one <Name>.wav each
//   soundgen --check <folder>    exits 1 if a clip there is missing or differs from its recipe
//   soundgen --list              prints the clip names, one a line
//
// Every clip is built from a few plain voices (sine tones with a frequency glide and optional
// harmonics, and filtered noise from a fixed seed), so the output is the same on every run and
// every machine. Effects are faded in and out over 5 ms, then normalised to -3 dBFS. Background
// loops are little tunes of 16 bars (30 to 40 s: drums, bass, chords, melody), quieter
// (-12 dBFS) and not faded: the notes ringing past the end are folded back onto the start, so
// they repeat without a seam.
//
// docs/sounds.md describes each clip; `cmake --build <dir> --target sounds` rewrites
// assets/sounds with the output of this tool.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
constexpr double kEffectPeak = 0.7079;  // -3 dBFS
constexpr double kLoopPeak = 0.2512;    // -12 dBFS
constexpr double kFadeSeconds = 0.005;

// ---------------------------------------------------------------------------------------------
// Building blocks.

struct Buffer {
  std::vector<double> s;
  explicit Buffer(double seconds) : s(static_cast<size_t>(std::lround(seconds * kRate)), 0.0) {}
  int size() const { return static_cast<int>(s.size()); }
};

// Small deterministic generator (xorshift32); every noise voice takes its own seed.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
  double Next() {  // uniform in [-1, 1)
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  uint32_t state_;
};

// An attack-then-exponential-decay envelope: rises linearly over `attack`, then falls with time
// constant `decay` (a large value holds the level). `t` is seconds from the voice's start.
double Envelope(double t, double attack, double decay) {
  if (t < 0.0) return 0.0;
  if (attack > 0.0 && t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

enum class Glide { Exponential, Linear };

struct Tone {
  double start = 0.0;       // seconds into the clip
  double length = 0.1;      // seconds
  double from = 440.0;      // Hz at the start
  double to = 440.0;        // Hz at the end
  Glide glide = Glide::Exponential;
  double amp = 1.0;
  double attack = 0.004;
  double decay = 1e9;       // envelope time constant after the attack
  std::vector<double> harmonics;  // amplitudes of partials 2, 3, ... relative to the fundamental
  double vibratoHz = 0.0;   // frequency wobble
  double vibratoDepth = 0.0;  // as a fraction of the frequency
  double tremoloHz = 0.0;   // amplitude wobble
  double tremoloDepth = 0.0;
};

void AddTone(Buffer& b, const Tone& v) {
  const int first = static_cast<int>(std::lround(v.start * kRate));
  const int count = static_cast<int>(std::lround(v.length * kRate));
  double phase = 0.0;
  for (int i = 0; i < count && first + i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double u = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
    double f = v.glide == Glide::Exponential ? v.from * std::pow(v.to / v.from, u)
                                             : v.from + (v.to - v.from) * u;
    if (v.vibratoHz > 0.0) f *= 1.0 + v.vibratoDepth * std::sin(2.0 * kPi * v.vibratoHz * t);
    phase += 2.0 * kPi * f / kRate;
    double x = std::sin(phase);
    for (size_t h = 0; h < v.harmonics.size(); ++h) {
      const double n = static_cast<double>(h + 2);
      if (f * n < kRate * 0.45) x += v.harmonics[h] * std::sin(phase * n);
    }
    double a = v.amp * Envelope(t, v.attack, v.decay);
    if (v.tremoloHz > 0.0) {
      a *= 1.0 - v.tremoloDepth * 0.5 * (1.0 - std::cos(2.0 * kPi * v.tremoloHz * t));
    }
    b.s[static_cast<size_t>(first + i)] += a * x;
  }
}

struct Hiss {
  double start = 0.0;
  double length = 0.1;
  double amp = 1.0;
  double attack = 0.002;
  double decay = 0.05;
  double lowFrom = 8000.0;   // low-pass corner at the start (Hz)
  double lowTo = 8000.0;     // ... and at the end
  double high = 0.0;         // high-pass corner (Hz, 0 = none)
  uint32_t seed = 1;
};

// One-pole filtered noise; sweeping the low-pass corner gives swooshes and falling shots.
void AddHiss(Buffer& b, const Hiss& v) {
  Noise noise(v.seed);
  const int first = static_cast<int>(std::lround(v.start * kRate));
  const int count = static_cast<int>(std::lround(v.length * kRate));
  double low = 0.0, lowForHigh = 0.0;
  const double hp = v.high > 0.0 ? 1.0 - std::exp(-2.0 * kPi * v.high / kRate) : 0.0;
  for (int i = 0; i < count && first + i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double u = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
    const double corner = v.lowFrom * std::pow(v.lowTo / v.lowFrom, u);
    const double lp = 1.0 - std::exp(-2.0 * kPi * corner / kRate);
    low += lp * (noise.Next() - low);
    double x = low;
    if (hp > 0.0) {
      lowForHigh += hp * (x - lowForHigh);
      x -= lowForHigh;
    }
    b.s[static_cast<size_t>(first + i)] += v.amp * Envelope(t, v.attack, v.decay) * x;
  }
}

// A low "thud": a sine that drops in pitch with a fast decay, plus a short dull noise burst.
void AddThud(Buffer& b, double start, double from, double to, double decay, double noiseAmp,
             uint32_t seed, double noiseCorner = 700.0) {
  AddTone(b, {.start = start, .length = std::min(decay * 8.0, b.size() / double(kRate) - start),
              .from = from, .to = to, .amp = 1.0, .attack = 0.002, .decay = decay,
              .harmonics = {0.25}});
  AddHiss(b, {.start = start, .length = 0.06, .amp = noiseAmp, .attack = 0.001, .decay = 0.012,
              .lowFrom = noiseCorner, .lowTo = noiseCorner * 0.5, .seed = seed});
}

// A short sine "blip" with a small upward glide and a bright second partial.
void AddBlip(Buffer& b, double start, double length, double from, double to, double amp = 1.0) {
  AddTone(b, {.start = start, .length = length, .from = from, .to = to, .amp = amp,
              .attack = 0.003, .decay = length * 0.6, .harmonics = {0.3, 0.1}});
}

// Semitone steps from A4.
double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }


void Normalise(Buffer& b, double peak) {
  double m = 0.0;
  for (double x : b.s) m = std::max(m, std::fabs(x));
  if (m <= 0.0) return;
  for (double& x : b.s) x *= peak / m;
}

void Fade(Buffer& b) {
  const int n = std::min(b.size() / 2, static_cast<int>(kFadeSeconds * kRate));
  for (int i = 0; i < n; ++i) {
    const double g = static_cast<double>(i) / n;
    b.s[static_cast<size_t>(i)] *= g;
    b.s[static_cast<size_t>(b.size() - 1 - i)] *= g;
  }
}

// ---------------------------------------------------------------------------------------------
// The clips.

// Collecting: quick rising blips.
Buffer FruitCollect() {
  Buffer b(0.16);
  AddBlip(b, 0.0, 0.07, Note(3), Note(5));      // C5 -> D5
  AddBlip(b, 0.07, 0.09, Note(10), Note(12));   // G5 -> A5
  return b;
}
Buffer DiamondCollect() {
  Buffer b(0.26);
  AddBlip(b, 0.0, 0.07, Note(15), Note(16));    // C6
  AddBlip(b, 0.07, 0.07, Note(19), Note(20));   // E6
  AddBlip(b, 0.14, 0.12, Note(22), Note(24));   // G6 -> A6
  return b;
}
Buffer Colleactable1() {  // a bird: two fast chirps up
  Buffer b(0.18);
  AddTone(b, {.start = 0.0, .length = 0.07, .from = 1400, .to = 2300, .attack = 0.003,
              .decay = 0.05});
  AddTone(b, {.start = 0.08, .length = 0.1, .from = 1800, .to = 3000, .attack = 0.003,
              .decay = 0.06});
  return b;
}
Buffer Colleactable2() {  // a dinosaur: lower, rounder blips up a fifth
  Buffer b(0.22);
  AddBlip(b, 0.0, 0.09, Note(-9), Note(-7));    // C4 -> D4
  AddBlip(b, 0.09, 0.13, Note(-2), Note(0));    // G4 -> A4
  return b;
}
Buffer Gem() {  // a bell-like pair, a fifth up
  Buffer b(0.24);
  AddTone(b, {.start = 0.0, .length = 0.08, .from = Note(19), .to = Note(19), .attack = 0.002,
              .decay = 0.05, .harmonics = {0.0, 0.2}});
  AddTone(b, {.start = 0.08, .length = 0.16, .from = Note(26), .to = Note(26), .attack = 0.002,
              .decay = 0.08, .harmonics = {0.0, 0.2}});
  return b;
}

// Hits: low thuds with most of their energy in the first moments.
Buffer WallHit() {
  Buffer b(0.35);
  AddThud(b, 0.0, 150, 45, 0.06, 0.5, 11);
  return b;
}
Buffer EnemyHitPlayer() {
  Buffer b(0.3);
  AddThud(b, 0.0, 190, 60, 0.05, 0.45, 12);
  AddTone(b, {.start = 0.01, .length = 0.12, .from = 260, .to = 180, .amp = 0.2, .decay = 0.04});
  return b;
}
Buffer HitByEnemySFX() {
  Buffer b(0.3);
  AddThud(b, 0.0, 170, 50, 0.05, 0.55, 13, 900.0);
  return b;
}
Buffer ObsticleHit() {  // a dull knock on wood
  Buffer b(0.3);
  AddThud(b, 0.0, 210, 70, 0.045, 0.4, 14);
  AddTone(b, {.start = 0.0, .length = 0.05, .from = 620, .to = 560, .amp = 0.12, .decay = 0.012});
  return b;
}
Buffer TankHit() {  // a thud with a short metal clang
  Buffer b(0.4);
  AddThud(b, 0.0, 130, 45, 0.07, 0.45, 15);
  AddTone(b, {.start = 0.0, .length = 0.3, .from = 720, .to = 700, .amp = 0.3, .decay = 0.05,
              .harmonics = {0.0, 0.5}});
  return b;
}
Buffer TowerHit(double from, uint32_t seed) {
  Buffer b(0.3);
  AddThud(b, 0.0, from, from * 0.35, 0.05, 0.5, seed);
  return b;
}
Buffer Punch() {  // a short smack
  Buffer b(0.2);
  AddThud(b, 0.0, 200, 70, 0.035, 0.6, 17, 1200.0);
  return b;
}
Buffer Kill() {  // a squashing thud
  Buffer b(0.3);
  AddThud(b, 0.0, 240, 55, 0.05, 0.5, 18);
  return b;
}
Buffer DefenseKill() {
  Buffer b(0.25);
  AddThud(b, 0.0, 220, 65, 0.04, 0.5, 19, 900.0);
  return b;
}
Buffer Stone() {  // rock breaking: a heavy thud and a gravelly tail
  Buffer b(0.45);
  AddThud(b, 0.0, 120, 40, 0.07, 0.5, 20);
  AddHiss(b, {.start = 0.01, .length = 0.3, .amp = 1.5, .attack = 0.005, .decay = 0.06,
              .lowFrom = 1200, .lowTo = 400, .high = 150, .seed = 21});
  return b;
}
Buffer TowerDestroy() {  // a long crash: two thuds and a rumbling noise tail
  Buffer b(0.8);
  AddThud(b, 0.0, 110, 35, 0.12, 0.6, 22);
  AddThud(b, 0.12, 90, 30, 0.15, 0.4, 23);
  AddHiss(b, {.start = 0.0, .length = 0.8, .amp = 1.5, .attack = 0.01, .decay = 0.2,
              .lowFrom = 600, .lowTo = 150, .seed = 24});
  return b;
}

// Rising sweeps.
Buffer Evolve() {
  Buffer b(0.6);
  AddTone(b, {.start = 0.0, .length = 0.6, .from = 220, .to = 880, .attack = 0.05, .decay = 1e9,
              .harmonics = {0.5, 0.25, 0.12}, .vibratoHz = 9.0, .vibratoDepth = 0.015});
  AddTone(b, {.start = 0.0, .length = 0.6, .from = 330, .to = 1320, .amp = 0.3, .attack = 0.1,
              .decay = 1e9});
  return b;
}
Buffer SizeUp() {
  Buffer b(0.4);
  AddTone(b, {.start = 0.0, .length = 0.4, .from = 300, .to = 900, .attack = 0.02,
              .decay = 0.5, .harmonics = {0.4, 0.2}});
  return b;
}
Buffer Booost() {  // a whoosh that rises with a tone under it
  Buffer b(0.45);
  AddHiss(b, {.start = 0.0, .length = 0.45, .amp = 0.5, .attack = 0.15, .decay = 0.2,
              .lowFrom = 800, .lowTo = 5000, .seed = 31});
  AddTone(b, {.start = 0.0, .length = 0.45, .from = 200, .to = 1200, .attack = 0.08,
              .decay = 0.6, .harmonics = {0.3}});
  return b;
}
Buffer FinalPortal() {  // a shimmering sweep: detuned voices with tremolo, rising
  Buffer b(0.9);
  for (int k = 0; k < 3; ++k) {
    const double detune = 1.0 + 0.006 * (k - 1);
    AddTone(b, {.start = 0.0, .length = 0.9, .from = 300 * detune, .to = 1200 * detune,
                .amp = 0.5, .attack = 0.15, .decay = 1.0, .harmonics = {0.0, 0.2},
                .tremoloHz = 14.0 + 3.0 * k, .tremoloDepth = 0.6});
  }
  return b;
}
Buffer GateOpenSFX() {  // a bright "open" swish up
  Buffer b(0.35);
  AddTone(b, {.start = 0.0, .length = 0.35, .from = 400, .to = 1000, .attack = 0.01,
              .decay = 0.25, .harmonics = {0.3}});
  AddHiss(b, {.start = 0.0, .length = 0.25, .amp = 0.2, .attack = 0.02, .decay = 0.08,
              .lowFrom = 2000, .lowTo = 6000, .high = 800, .seed = 32});
  return b;
}
Buffer Jump() {  // a springy boing up
  Buffer b(0.25);
  AddTone(b, {.start = 0.0, .length = 0.25, .from = 220, .to = 660, .attack = 0.005,
              .decay = 0.15, .harmonics = {0.2}, .vibratoHz = 30.0, .vibratoDepth = 0.02});
  return b;
}
Buffer ClimbSound() {  // three scratchy steps up
  Buffer b(0.36);
  const double notes[] = {Note(-5), Note(-2), Note(2)};  // E4, G4, B4
  for (int k = 0; k < 3; ++k) {
    AddTone(b, {.start = 0.12 * k, .length = 0.11, .from = notes[k], .to = notes[k] * 1.03,
                .attack = 0.003, .decay = 0.05, .harmonics = {0.4, 0.2}});
    AddHiss(b, {.start = 0.12 * k, .length = 0.04, .amp = 0.2, .decay = 0.01, .lowFrom = 3000,
                .lowTo = 2000, .high = 1000, .seed = 40u + static_cast<uint32_t>(k)});
  }
  return b;
}
Buffer PlusGlass() {  // a major-third arpeggio up (C E G), glassy
  Buffer b(0.36);
  const double notes[] = {Note(3), Note(7), Note(10)};
  for (int k = 0; k < 3; ++k) {
    AddTone(b, {.start = 0.1 * k, .length = k == 2 ? 0.16 : 0.1, .from = notes[k],
                .to = notes[k], .attack = 0.003, .decay = 0.08, .harmonics = {0.0, 0.25, 0.0,
                0.1}});
  }
  return b;
}
Buffer Deploy(double from, double to, uint32_t seed) {  // a release: a puff and a rising pop
  Buffer b(0.25);
  AddHiss(b, {.start = 0.0, .length = 0.12, .amp = 0.35, .attack = 0.01, .decay = 0.04,
              .lowFrom = 1500, .lowTo = 3000, .seed = seed});
  AddTone(b, {.start = 0.02, .length = 0.2, .from = from, .to = to, .attack = 0.005,
              .decay = 0.08, .harmonics = {0.3}});
  return b;
}
Buffer Gate() {  // the defence gate: a sparkling fifth up
  Buffer b(0.3);
  AddBlip(b, 0.0, 0.1, Note(10), Note(10));
  AddBlip(b, 0.1, 0.2, Note(17), Note(17));
  AddHiss(b, {.start = 0.1, .length = 0.2, .amp = 0.1, .decay = 0.06, .lowFrom = 9000,
              .lowTo = 9000, .high = 4000, .seed = 50});
  return b;
}

// Falling tones.
Buffer MinusGate() {  // a falling minor third (E5 -> C#5)
  Buffer b(0.36);
  AddTone(b, {.start = 0.0, .length = 0.16, .from = Note(7), .to = Note(7), .attack = 0.004,
              .decay = 0.15, .harmonics = {0.35, 0.15}});
  AddTone(b, {.start = 0.16, .length = 0.2, .from = Note(4), .to = Note(4) * 0.97,
              .attack = 0.004, .decay = 0.12, .harmonics = {0.35, 0.15}});
  return b;
}
Buffer Death() {  // a long falling tone
  Buffer b(0.9);
  AddTone(b, {.start = 0.0, .length = 0.9, .from = 600, .to = 80, .attack = 0.01, .decay = 0.5,
              .harmonics = {0.4, 0.2, 0.1}, .vibratoHz = 6.0, .vibratoDepth = 0.02});
  return b;
}
Buffer LavaDead() {  // falling tone in a sizzle
  Buffer b(0.8);
  AddTone(b, {.start = 0.0, .length = 0.8, .from = 500, .to = 90, .attack = 0.01, .decay = 0.45,
              .harmonics = {0.3, 0.15}});
  AddHiss(b, {.start = 0.0, .length = 0.8, .amp = 0.25, .attack = 0.05, .decay = 0.3,
              .lowFrom = 7000, .lowTo = 3000, .high = 2500, .seed = 60});
  return b;
}
Buffer SpikeDead() {  // a stab and a fall
  Buffer b(0.6);
  AddHiss(b, {.start = 0.0, .length = 0.05, .amp = 0.5, .attack = 0.001, .decay = 0.01,
              .lowFrom = 6000, .lowTo = 3000, .seed = 61});
  AddTone(b, {.start = 0.0, .length = 0.6, .from = 800, .to = 150, .attack = 0.005,
              .decay = 0.3, .harmonics = {0.3, 0.1}});
  return b;
}
Buffer EOL() {  // the finish line: a deep boom sliding down in slow motion
  Buffer b(0.6);
  AddTone(b, {.start = 0.0, .length = 0.6, .from = 260, .to = 70, .attack = 0.01, .decay = 0.3,
              .harmonics = {0.5, 0.25}});
  AddHiss(b, {.start = 0.0, .length = 0.5, .amp = 0.3, .attack = 0.02, .decay = 0.15,
              .lowFrom = 3000, .lowTo = 300, .seed = 62});
  return b;
}
Buffer End() {  // a gong for the final fight
  Buffer b(0.9);
  AddTone(b, {.start = 0.0, .length = 0.9, .from = 110, .to = 108, .attack = 0.005,
              .decay = 0.35, .harmonics = {0.6, 0.4, 0.3, 0.2}, .vibratoHz = 4.0,
              .vibratoDepth = 0.004});
  AddTone(b, {.start = 0.0, .length = 0.9, .from = 277, .to = 275, .amp = 0.25, .attack = 0.005,
              .decay = 0.25});
  return b;
}

// Shots and swings.
Buffer GunShot() {  // a noise burst with a falling pitch
  Buffer b(0.18);
  AddHiss(b, {.start = 0.0, .length = 0.18, .amp = 0.8, .attack = 0.001, .decay = 0.035,
              .lowFrom = 6000, .lowTo = 800, .seed = 70});
  AddTone(b, {.start = 0.0, .length = 0.15, .from = 900, .to = 200, .amp = 0.5, .attack = 0.001,
              .decay = 0.04});
  return b;
}
Buffer SuperLaser() {  // a buzzing laser zap that falls
  Buffer b(0.5);
  AddTone(b, {.start = 0.0, .length = 0.5, .from = 1800, .to = 300, .attack = 0.003,
              .decay = 0.3, .harmonics = {0.0, 0.33, 0.0, 0.2, 0.0, 0.14}, .vibratoHz = 40.0,
              .vibratoDepth = 0.05});
  return b;
}
Buffer Webshoot() {  // a "thwip"
  Buffer b(0.28);
  AddHiss(b, {.start = 0.0, .length = 0.2, .amp = 0.6, .attack = 0.003, .decay = 0.05,
              .lowFrom = 5000, .lowTo = 1500, .high = 700, .seed = 71});
  AddTone(b, {.start = 0.0, .length = 0.2, .from = 1500, .to = 600, .amp = 0.5, .attack = 0.002,
              .decay = 0.05});
  return b;
}
Buffer DragonFire() {  // a roar: low rumble and crackling noise
  Buffer b(0.6);
  AddHiss(b, {.start = 0.0, .length = 0.6, .amp = 0.9, .attack = 0.05, .decay = 0.3,
              .lowFrom = 1200, .lowTo = 500, .seed = 72});
  AddTone(b, {.start = 0.0, .length = 0.6, .from = 95, .to = 70, .amp = 0.4, .attack = 0.04,
              .decay = 0.35, .harmonics = {0.5, 0.3}, .vibratoHz = 11.0, .vibratoDepth = 0.08});
  return b;
}
Buffer BatBlade() {  // a blade swoosh: band noise that swells and falls
  Buffer b(0.3);
  AddHiss(b, {.start = 0.0, .length = 0.3, .amp = 1.0, .attack = 0.1, .decay = 0.06,
              .lowFrom = 1500, .lowTo = 4000, .high = 600, .seed = 73});
  AddTone(b, {.start = 0.05, .length = 0.2, .from = 1100, .to = 700, .amp = 0.15, .attack = 0.05,
              .decay = 0.06});
  return b;
}
Buffer Attack() {  // a swing and a whack
  Buffer b(0.26);
  AddHiss(b, {.start = 0.0, .length = 0.12, .amp = 0.5, .attack = 0.05, .decay = 0.03,
              .lowFrom = 1500, .lowTo = 4000, .high = 500, .seed = 74});
  AddThud(b, 0.1, 200, 70, 0.04, 0.5, 75);
  return b;
}
Buffer Gungate() {  // a reload: click, click and a clunk
  Buffer b(0.36);
  AddHiss(b, {.start = 0.0, .length = 0.03, .amp = 0.6, .decay = 0.006, .lowFrom = 7000,
              .lowTo = 7000, .high = 2000, .seed = 76});
  AddHiss(b, {.start = 0.1, .length = 0.03, .amp = 0.6, .decay = 0.006, .lowFrom = 6000,
              .lowTo = 6000, .high = 1500, .seed = 77});
  AddThud(b, 0.2, 300, 120, 0.04, 0.4, 78, 2000.0);
  AddTone(b, {.start = 0.2, .length = 0.12, .from = 1200, .to = 1190, .amp = 0.15,
              .decay = 0.03});
  return b;
}

// Buttons and taps: short clicks.
Buffer Click(double seconds, double hz, double decay, uint32_t seed, double second = 0.0) {
  Buffer b(seconds);
  AddTone(b, {.start = 0.0, .length = seconds, .from = hz, .to = hz * 0.9, .attack = 0.0005,
              .decay = decay});
  AddHiss(b, {.start = 0.0, .length = 0.01, .amp = 0.4, .attack = 0.0005, .decay = 0.002,
              .lowFrom = 8000, .lowTo = 8000, .high = 2000, .seed = seed});
  if (second > 0.0) {
    AddTone(b, {.start = seconds * 0.4, .length = seconds * 0.6, .from = second,
                .to = second, .amp = 0.6, .attack = 0.0005, .decay = decay});
  }
  return b;
}

// Background loops: little tunes of 16 bars in 4/4 (a drum pattern, a bass line, chords and a
// melody), 30 to 40 s long. Every voice is written into a buffer with room for the last notes'
// tails, and what rings past the loop's end is folded back onto its start, so the last sample
// runs into the first as it does inside the loop.
struct Tune {
  double bpm = 120.0;
  int key = -9;                  // the tonic, in semitones from A4
  bool minor = false;
  std::vector<int> chords;       // scale degree (0-based) of each bar's chord, repeated
  std::vector<std::string> melody;  // one string per bar, 8 eighths: '0'..'9' a scale degree
                                    // (0 the tonic), '.' a rest, '-' holds the note before
  std::string bass = "0.0.0.0.";    // eighths: '0' the chord's root, '5' its fifth, '8' the
                                    // octave, '.' a rest
  std::string kick = "x...x...";    // eighths of each bar
  std::string snare = "..x...x.";
  std::string hat = "xxxxxxxx";
  uint32_t seed = 1;
};

constexpr int kTuneBars = 16;

int ScaleStep(int degree, bool minor) {
  static constexpr int kMajor[] = {0, 2, 4, 5, 7, 9, 11};
  static constexpr int kMinor[] = {0, 2, 3, 5, 7, 8, 10};
  const int octave = degree >= 0 ? degree / 7 : (degree - 6) / 7;
  const int step = degree - octave * 7;
  return (minor ? kMinor : kMajor)[step] + 12 * octave;
}

Buffer TuneLoop(const Tune& tune) {
  const double beat = 60.0 / tune.bpm;
  const double eighth = beat * 0.5;
  const double bar = beat * 4.0;
  const double loop = bar * kTuneBars;
  Buffer b(loop + 2.0);  // room for the tails, folded back below
  uint32_t seed = tune.seed * 1000u;
  auto note = [&](int degree, int octaveShift) {
    return Note(tune.key + ScaleStep(degree, tune.minor) + 12 * octaveShift);
  };
  for (int barIndex = 0; barIndex < kTuneBars; ++barIndex) {
    const double t0 = bar * barIndex;
    const int chord = tune.chords[static_cast<size_t>(barIndex) % tune.chords.size()];
    // Chords: a soft pad of the triad, an octave below the melody, with a little vibrato.
    for (int k = 0; k < 3; ++k) {
      AddTone(b, {.start = t0, .length = bar + 0.3, .from = note(chord + 2 * k, -1),
                  .to = note(chord + 2 * k, -1), .amp = 0.16, .attack = 0.08, .decay = 1.6,
                  .harmonics = {0.3, 0.1}, .vibratoHz = 5.0, .vibratoDepth = 0.002});
    }
    for (int e = 0; e < 8; ++e) {
      const double t = t0 + eighth * e;
      const auto at = [&](const std::string& pattern) {
        return pattern.size() == 8 ? pattern[static_cast<size_t>(e)] : '.';
      };
      // Drums.
      if (at(tune.kick) == 'x') AddThud(b, t, 130.0, 45.0, 0.07, 0.3, ++seed);
      if (at(tune.snare) == 'x') {
        AddHiss(b, {.start = t, .length = 0.18, .amp = 0.55, .attack = 0.001, .decay = 0.05,
                    .lowFrom = 7000, .lowTo = 4000, .high = 900, .seed = ++seed});
        AddTone(b, {.start = t, .length = 0.08, .from = 220, .to = 160, .amp = 0.35,
                    .attack = 0.001, .decay = 0.03});
      }
      if (at(tune.hat) == 'x') {
        AddHiss(b, {.start = t, .length = 0.05, .amp = e % 2 == 0 ? 0.22 : 0.14, .attack = 0.0005,
                    .decay = 0.012, .lowFrom = 11000, .lowTo = 11000, .high = 6000,
                    .seed = ++seed});
      }
      // Bass: the chord's root, fifth or octave, two octaves down, plucked.
      const char bassNote = at(tune.bass);
      if (bassNote != '.') {
        const int offset = bassNote == '5' ? 4 : (bassNote == '8' ? 7 : 0);
        const double f = note(chord + offset, -2);
        AddTone(b, {.start = t, .length = eighth * 0.95, .from = f, .to = f, .amp = 0.55,
                    .attack = 0.004, .decay = 0.18, .harmonics = {0.5, 0.25, 0.1}});
      }
    }
    // Melody: a bright pluck, held over '-' eighths.
    const std::string& line = tune.melody[static_cast<size_t>(barIndex) % tune.melody.size()];
    for (int e = 0; e < 8 && e < static_cast<int>(line.size()); ++e) {
      const char c = line[static_cast<size_t>(e)];
      if (c < '0' || c > '9') continue;
      int held = 1;
      while (e + held < 8 && e + held < static_cast<int>(line.size()) &&
             line[static_cast<size_t>(e + held)] == '-')
        ++held;
      const double f = note(c - '0', 0);
      AddTone(b, {.start = t0 + eighth * e, .length = eighth * held + 0.15, .from = f, .to = f,
                  .amp = 0.42, .attack = 0.006, .decay = 0.12 + 0.12 * held,
                  .harmonics = {0.45, 0.2, 0.1}, .vibratoHz = 5.5, .vibratoDepth = 0.003});
    }
  }
  // Fold the tails past the loop's end back onto its start.
  const size_t n = static_cast<size_t>(std::lround(loop * kRate));
  for (size_t i = n; i < b.s.size(); ++i) b.s[i - n] += b.s[i];
  b.s.resize(n);
  return b;
}

// The four tunes. Melodies are 8 bars (a phrase and its answer), played twice.
Tune RunnerTune() {
  return {.bpm = 128, .key = 3, .minor = false, .chords = {0, 4, 5, 3},
          .melody = {"4-2-4-57", "6-5-4---", "5-3-5-64", "3-2-1---",
                     "4-2-4-57", "9-8-7-5-", "6-5-4-3-", "2-1-0---"},
          .bass = "0.08.05.", .kick = "x...x...", .snare = "..x...x.", .hat = "xxxxxxxx",
          .seed = 1};
}
Tune TransformTune() {
  return {.bpm = 112, .key = 0, .minor = true, .chords = {0, 5, 2, 6},
          .melody = {"4--3-2-0", "2-----..", "4--5-7-5", "4-----..",
                     "7--6-5-4", "5-4-2---", "4-3-2-1-", "0-----.."},
          .bass = "0..0.5..", .kick = "x..x..x.", .snare = "....x...", .hat = "x.x.x.x.",
          .seed = 2};
}
Tune DefenseTune() {
  return {.bpm = 120, .key = -7, .minor = true, .chords = {0, 0, 5, 4},
          .melody = {"0-0-2-34", "4-3-2---", "0-0-2-34", "5-4-3---",
                     "7-7-6-54", "5-4-3-2-", "3-2-1-2-", "0-------"},
          .bass = "00050005", .kick = "x.x.x.x.", .snare = "..x...x.", .hat = "xxxxxxxx",
          .seed = 3};
}
Tune SwapTune() {
  return {.bpm = 100, .key = -4, .minor = false, .chords = {0, 3, 4, 0},
          .melody = {"2-4-7---", "5-4-3-2-", "3-5-8---", "7-5-4---",
                     "2-4-7-9-", "8-7-5-4-", "3-4-5-1-", "0-------"},
          .bass = "0.5.8.5.", .kick = "x...x...", .snare = "..x...xx", .hat = "x.xxx.xx",
          .seed = 4};
}

struct Clip {
  const char* name;
  std::function<Buffer()> make;
  bool loop = false;
};

std::vector<Clip> Clips() {
  return {
      // Collecting.
      {"FruitCollect", FruitCollect},
      {"DiamondCollect", DiamondCollect},
      {"Colleactable1", Colleactable1},
      {"Colleactable2", Colleactable2},
      {"Gem", Gem},
      // Hits.
      {"WallHit", WallHit},
      {"EnemyHitPlayer", EnemyHitPlayer},
      {"HitByEnemySFX", HitByEnemySFX},
      {"ObsticleHit", ObsticleHit},
      {"TankHit", TankHit},
      {"TowerHit1", [] { return TowerHit(180, 16); }},
      {"TowerHit2", [] { return TowerHit(140, 26); }},
      {"Punch", Punch},
      {"Kill", Kill},
      {"DefenseKill", DefenseKill},
      {"Stone", Stone},
      {"TowerDestroy", TowerDestroy},
      // Rising.
      {"Evolve", Evolve},
      {"SizeUp", SizeUp},
      {"Booost", Booost},
      {"FinalPortal", FinalPortal},
      {"GateOpenSFX", GateOpenSFX},
      {"Jump", Jump},
      {"ClimbSound", ClimbSound},
      {"PlusGlass", PlusGlass},
      {"Deploy1", [] { return Deploy(300, 520, 81); }},
      {"Deploy2", [] { return Deploy(380, 650, 82); }},
      {"Deploy3", [] { return Deploy(460, 800, 83); }},
      {"Gate", Gate},
      // Falling.
      {"MinusGate", MinusGate},
      {"Death", Death},
      {"LavaDead", LavaDead},
      {"SpikeDead", SpikeDead},
      {"EOL", EOL},
      {"End", End},
      // Shots and swings.
      {"GunShot", GunShot},
      {"SuperLaser", SuperLaser},
      {"Webshoot", Webshoot},
      {"DragonFire", DragonFire},
      {"BatBlade", BatBlade},
      {"Attack", Attack},
      {"Gungate", Gungate},
      // Buttons.
      {"ButtonSFX", [] { return Click(0.06, 2000, 0.012, 91); }},
      {"pgBoardBtnSFX", [] { return Click(0.08, 1500, 0.015, 92, 2250); }},
      {"shopBtnSFX", [] { return Click(0.1, 2500, 0.02, 93, 3750); }},
      {"Tap", [] { return Click(0.05, 1200, 0.01, 94); }},
      // Background loops (semitones from A4).
      {"BackgroundRunner", [] { return TuneLoop(RunnerTune()); }, true},
      {"BackgroundTransform", [] { return TuneLoop(TransformTune()); }, true},
      {"BackgroundDefense", [] { return TuneLoop(DefenseTune()); }, true},
      {"BackgroundSwap", [] { return TuneLoop(SwapTune()); }, true},
  };
}

// ---------------------------------------------------------------------------------------------
// Output.

void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string EncodeWav(const Buffer& b) {
  std::string data;
  data.reserve(b.s.size() * 2);
  for (double x : b.s) {
    const long v = std::lround(std::clamp(x, -1.0, 1.0) * 32767.0);
    Put16(data, static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  std::string out = "RIFF";
  Put32(out, static_cast<uint32_t>(36 + data.size()));
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);                // PCM
  Put16(out, 1);                // mono
  Put32(out, kRate);
  Put32(out, kRate * 2);        // bytes per second
  Put16(out, 2);                // bytes per frame
  Put16(out, 16);               // bits per sample
  out += "data";
  Put32(out, static_cast<uint32_t>(data.size()));
  return out + data;
}

// The finished file of one clip.
std::string Render(const Clip& c) {
  Buffer b = c.make();
  if (!c.loop) Fade(b);  // before levelling, so a fast attack still peaks at the target
  Normalise(b, c.loop ? kLoopPeak : kEffectPeak);
  return EncodeWav(b);
}

std::string ReadFile(const std::filesystem::path& file, bool* ok) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  *ok = static_cast<bool>(in) || in.eof();
  return bytes;
}

// True when `have` is `want` give or take one step per sample: another C library may round a
// sine differently in the last bit, which must not count as a changed sound.
bool SameSound(const std::string& want, const std::string& have) {
  constexpr size_t kHeader = 44;
  if (want.size() != have.size() || want.compare(0, kHeader, have, 0, kHeader) != 0) return false;
  for (size_t i = kHeader; i + 1 < want.size(); i += 2) {
    const auto a = static_cast<int16_t>(static_cast<uint8_t>(want[i]) |
                                        (static_cast<uint8_t>(want[i + 1]) << 8));
    const auto b = static_cast<int16_t>(static_cast<uint8_t>(have[i]) |
                                        (static_cast<uint8_t>(have[i + 1]) << 8));
    if (std::abs(a - b) > 1) return false;
  }
  return true;
}

int Write(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "soundgen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  size_t total = 0;
  for (const Clip& c : Clips()) {
    const std::string bytes = Render(c);
    const std::filesystem::path file = dir / (std::string(c.name) + ".wav");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "soundgen: cannot write %s\n", file.c_str());
      return 1;
    }
    total += bytes.size();
  }
  std::printf("soundgen: wrote %zu clips (%zu KB) to %s\n", Clips().size(), total / 1024,
              dir.c_str());
  return 0;
}

// Compares the committed clips with what the generator makes now.
int Check(const std::filesystem::path& dir) {
  int stale = 0;
  for (const Clip& c : Clips()) {
    const std::filesystem::path file = dir / (std::string(c.name) + ".wav");
    bool ok = false;
    const std::string have = ReadFile(file, &ok);
    if (!ok || have.empty()) {
      std::fprintf(stderr, "soundgen: %s is missing\n", file.c_str());
      ++stale;
    } else if (!SameSound(Render(c), have)) {
      std::fprintf(stderr, "soundgen: %s differs from its recipe\n", file.c_str());
      ++stale;
    }
  }
  if (stale > 0) {
    std::fprintf(stderr, "soundgen: %d clip(s) out of date; run the `sounds` target and commit\n",
                 stale);
    return 1;
  }
  std::printf("soundgen: all %zu clips in %s match their recipes\n", Clips().size(), dir.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const Clip& c : Clips()) std::printf("%s\n", c.name);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return Check(argv[2]);
  if (argc == 2 && argv[1][0] != '-') return Write(argv[1]);
  std::fprintf(stderr,
               "usage: soundgen <output folder>     write every clip\n"
               "       soundgen --check <folder>    exit 1 if a clip there is missing or stale\n"
               "       soundgen --list              print the clip names\n");
  return 2;
}
