// eggrace sound synthesiser.
//
// Writes every sound the game plays as a 16-bit PCM WAV file (44.1 kHz) into the folder given
// as the only argument. Nothing is sampled: every sound is built here from oscillators,
// envelopes, filters and noise. The output is identical on every run (all randomness comes
// from fixed seeds), so the build can regenerate the sounds at will.
//
// Reading order: DSP building blocks, instruments (one function renders one note), effects,
// the two music loops, the one-shot effects, then mastering, checks and WAV output.
//
// Music loops are rendered "on a circle": a note that rings past the end of the loop wraps
// around and is added to the start, and effects (echo, reverb, DC filter) are run over the
// loop several times with only the last period kept. The end of the file therefore continues
// seamlessly into its start, exactly as the mixer plays it when looping.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
double DbToGain(double db) { return std::pow(10.0, db / 20.0); }
double Clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
// Smooth 0..1 ramp with zero slope at both ends: used for attacks so notes never click.
double SmoothStep(double x) {
  x = Clamp01(x);
  return x * x * (3.0 - 2.0 * x);
}

// ---------------------------------------------------------------------------------------------
// DSP building blocks
// ---------------------------------------------------------------------------------------------

// Small fast PRNG (xorshift32). Our own rather than <random> distributions, whose output is
// allowed to differ between standard libraries: the sounds must come out byte-identical.
class Noise {
 public:
  explicit Noise(uint32_t seed) : s_(seed ? seed : 0x9E3779B9u) {}
  // Uniform in [-1, 1).
  double Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return static_cast<double>(s_ >> 8) * (2.0 / 16777216.0) - 1.0;
  }
  double Uniform(double lo, double hi) { return lo + (hi - lo) * (Next() * 0.5 + 0.5); }

 private:
  uint32_t s_;
};

// Sine by table lookup with linear interpolation (error around -130 dB). The loops evaluate
// tens of millions of sines, and std::sin would dominate the run time.
class SineTable {
 public:
  static constexpr int kSize = 4096;
  SineTable() {
    for (int i = 0; i <= kSize; ++i) table_[i] = static_cast<float>(std::sin(kTwoPi * i / kSize));
  }
  // phase in cycles; any real value.
  double operator()(double phase) const {
    double p = phase - std::floor(phase);
    double x = p * kSize;
    int i = static_cast<int>(x);
    if (i >= kSize) i = kSize - 1;
    double f = x - i;
    return table_[i] + f * (table_[i + 1] - table_[i]);
  }

 private:
  std::array<float, kSize + 1> table_{};
};
const SineTable Sin01;

// Correction that removes most aliasing from the jumps of saw and square waves.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Phase-accumulator oscillator. Each Next*() returns the current value and advances.
struct Osc {
  double phase = 0.0;  // cycles, [0, 1)
  double inc = 0.0;    // cycles per sample

  void SetFreq(double hz) { inc = hz / kRate; }
  void Advance() {
    phase += inc;  // 0 <= inc < 1 for every pitch used here
    if (phase >= 1.0) phase -= 1.0;
  }
  double NextSine() {
    double v = Sin01(phase);
    Advance();
    return v;
  }
  double NextSaw() {
    double v = 2.0 * phase - 1.0 - PolyBlep(phase, inc);
    Advance();
    return v;
  }
  double NextSquare() {
    double v = phase < 0.5 ? 1.0 : -1.0;
    v += PolyBlep(phase, inc);
    double half = phase + 0.5;
    half -= std::floor(half);
    v -= PolyBlep(half, inc);
    Advance();
    return v;
  }
};

// Attack / decay / sustain / release envelope, evaluated in closed form from the time since
// note-on, so it needs no state and any note can be rendered on its own.
struct Adsr {
  double attack;   // s, smooth rise to 1
  double decay;    // s, time constant of the fall towards sustain
  double sustain;  // level held while the note is down
  double release;  // s, fall to exactly 0 after the note is let go

  double Held(double t) const {
    if (t < attack) return SmoothStep(t / attack);
    return sustain + (1.0 - sustain) * std::exp(-(t - attack) / decay);
  }
  // Level t seconds after note-on of a note released after `hold` seconds.
  double operator()(double t, double hold) const {
    if (t < 0.0) return 0.0;
    if (t < hold) return Held(t);
    double x = (t - hold) / release;
    if (x >= 1.0) return 0.0;
    double k = 1.0 - x;
    return Held(hold) * k * k;  // quadratic: fast at first, lands softly on zero
  }
  double Length(double hold) const { return hold + release; }
};

// Two-pole state-variable filter (trapezoidal integration): stable under fast cutoff sweeps,
// which the whooshes and filter envelopes rely on. Gives low, band and high pass at once.
class Svf {
 public:
  void Set(double hz, double q) {
    hz = std::clamp(hz, 10.0, 0.45 * kRate);
    double g = std::tan(kPi * hz / kRate);
    k_ = 1.0 / q;
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }
  void Process(double v0) {
    double v3 = v0 - ic2_;
    double v1 = a1_ * ic1_ + a2_ * v3;
    double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    low = v2;
    band = v1;
    high = v0 - k_ * v1 - v2;
  }
  double Low(double x) {
    Process(x);
    return low;
  }
  double Band(double x) {
    Process(x);
    return band;
  }
  double High(double x) {
    Process(x);
    return high;
  }
  double low = 0.0, band = 0.0, high = 0.0;

 private:
  double k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
  double ic1_ = 0.0, ic2_ = 0.0;
};

// One-pole low pass: cheap smoothing for noise clicks and for the damping inside feedback.
class OnePole {
 public:
  void Set(double hz) { a_ = 1.0 - std::exp(-kTwoPi * hz / kRate); }
  double Low(double x) {
    y_ += a_ * (x - y_);
    return y_;
  }

 private:
  double a_ = 1.0, y_ = 0.0;
};

// A stereo float buffer. A looping buffer wraps writes past its end back to its start.
struct Buffer {
  std::vector<float> l, r;
  bool loop = false;

  Buffer(size_t n, bool looping) : l(n, 0.0f), r(n, 0.0f), loop(looping) {}
  size_t Size() const { return l.size(); }
  void Add(long long i, double left, double right) {
    const long long n = static_cast<long long>(l.size());
    if (loop) {
      i %= n;
      if (i < 0) i += n;
    } else if (i < 0 || i >= n) {
      return;
    }
    l[i] += static_cast<float>(left);
    r[i] += static_cast<float>(right);
  }
  void Mix(const Buffer& o, double gain) {
    for (size_t i = 0; i < Size() && i < o.Size(); ++i) {
      l[i] += static_cast<float>(o.l[i] * gain);
      r[i] += static_cast<float>(o.r[i] * gain);
    }
  }
};

// Constant-power pan: -1 left, 0 centre, +1 right.
std::pair<double, double> PanGains(double pan) {
  double a = (Clamp01((pan + 1.0) * 0.5)) * kPi * 0.5;
  return {std::cos(a), std::sin(a)};
}

long long StartSample(double t0) { return std::llround(t0 * kRate); }
// Index of the sample at t seconds into a note (for "every N samples" coefficient updates).
long long SampleIndex(double t) { return std::llround(t * kRate); }

// Renders one mono note of `len` seconds starting at t0: `sample(t)` is called once per
// sample in order (so it may keep oscillator/filter state). The last 4 ms are faded so the
// note always ends on exact silence, whatever its envelope was doing.
template <class F>
void RenderNote(Buffer& out, double t0, double len, double pan, F&& sample) {
  const long long start = StartSample(t0);
  const int n = static_cast<int>(std::ceil(len * kRate));
  const int fade = std::max(1, std::min(n, static_cast<int>(0.004 * kRate)));
  auto [gl, gr] = PanGains(pan);
  for (int i = 0; i < n; ++i) {
    double v = sample(static_cast<double>(i) / kRate);
    if (i >= n - fade) v *= static_cast<double>(n - 1 - i) / fade;
    out.Add(start + i, v * gl, v * gr);
  }
}

// As RenderNote, for a note with its own stereo image: `sample(t)` returns {left, right}.
template <class F>
void RenderNoteStereo(Buffer& out, double t0, double len, F&& sample) {
  const long long start = StartSample(t0);
  const int n = static_cast<int>(std::ceil(len * kRate));
  const int fade = std::max(1, std::min(n, static_cast<int>(0.004 * kRate)));
  for (int i = 0; i < n; ++i) {
    auto [a, b] = sample(static_cast<double>(i) / kRate);
    double g = i >= n - fade ? static_cast<double>(n - 1 - i) / fade : 1.0;
    out.Add(start + i, a * g, b * g);
  }
}

// ---------------------------------------------------------------------------------------------
// Instruments: each renders one note into a buffer.
// ---------------------------------------------------------------------------------------------

struct Partial {
  double ratio;  // frequency relative to the note
  double amp;
  double tau;  // s, decay time constant
};

// Struck, freely ringing partials (mallets, bells, chimes). Partials above 18 kHz are dropped.
// Each partial is a decaying complex phasor turned by a fixed step every sample: a decaying
// sine for four multiplies, much cheaper than evaluating a sine, and these are the bulk of
// the music's notes.
void Struck(Buffer& out, double t0, double hz, double vel, double pan, const Partial* parts, int count,
            double attack) {
  double longest = 0.0;
  std::array<double, 8> re{}, im{}, stepRe{}, stepIm{};
  int used = 0;
  for (int i = 0; i < count && used < 8; ++i) {
    if (hz * parts[i].ratio > 18000.0) continue;
    const double w = kTwoPi * hz * parts[i].ratio / kRate;
    const double decay = std::exp(-1.0 / (parts[i].tau * kRate));  // per-sample decay factor
    stepRe[used] = decay * std::cos(w);
    stepIm[used] = decay * std::sin(w);
    re[used] = parts[i].amp;  // starts at phase 0: the sine part starts at zero, no click
    im[used] = 0.0;
    longest = std::max(longest, parts[i].tau);
    ++used;
  }
  // 5 time constants is -43 dB, quiet enough to cut (the last 4 ms are faded anyway).
  RenderNote(out, t0, 5.0 * longest + attack, pan, [&, used](double t) {
    double v = 0.0;
    for (int i = 0; i < used; ++i) {
      v += im[i];
      const double r = re[i] * stepRe[i] - im[i] * stepIm[i];
      im[i] = re[i] * stepIm[i] + im[i] * stepRe[i];
      re[i] = r;
    }
    return v * vel * SmoothStep(t / attack);
  });
}

// Marimba-like mallet: the fundamental rings, the bar's 4th and 10th partials die away fast;
// that quickly fading brightness is what reads as "wooden mallet". A slightly detuned second
// fundamental beats slowly against the first and gives the soft, dreamy wobble.
void Marimba(Buffer& out, double t0, double hz, double vel, double pan, double ring) {
  const Partial parts[] = {
      {1.0, 1.0, 0.33 * ring}, {1.0021, 0.25, 0.40 * ring}, {4.0, 0.30, 0.065}, {9.9, 0.07, 0.02}};
  Struck(out, t0, hz, vel, pan, parts, 4, 0.0015);
}

// Glassy chime: partials of a free bar (2.76, 5.40, 8.93) over a fundamental and octave.
void Chime(Buffer& out, double t0, double hz, double vel, double pan, double tau) {
  const Partial parts[] = {{1.0, 1.0, tau},
                           {2.0, 0.30, tau * 0.55},
                           {2.76, 0.22, tau * 0.35},
                           {5.40, 0.12, tau * 0.2},
                           {8.93, 0.05, tau * 0.12}};
  Struck(out, t0, hz, vel, pan, parts, 5, 0.001);
}

// Soft plucked string: harmonics rolling off as 1/k^1.4, the upper ones decaying faster, so the
// note starts bright and mellows, like a harp or nylon string.
void Pluck(Buffer& out, double t0, double hz, double vel, double pan, double tau) {
  std::array<Partial, 8> parts{};
  for (int k = 1; k <= 8; ++k)
    parts[k - 1] = {static_cast<double>(k), std::pow(k, -1.4), tau / (1.0 + 0.7 * (k - 1))};
  Struck(out, t0, hz, vel, pan, parts.data(), 8, 0.002);
}

// Warm pad: two detuned saws (one per side, for width) plus a sine for body, through a gentle
// low pass whose cutoff drifts slowly so the chord breathes. Slow attack, long release.
// The drift's phase follows absolute time (`lfoPeriod` divides the loop), so it stays in step
// across the loop seam.
void Pad(Buffer& out, double t0, double hold, double hz, double vel, double cutoff, double lfoPeriod,
         uint32_t seed) {
  const Adsr env{0.7, 1.2, 0.75, 1.6};
  Noise rng(seed);
  Osc a, b, c;
  a.SetFreq(hz * 1.0035);
  b.SetFreq(hz / 1.0035);
  c.SetFreq(hz);
  a.phase = rng.Uniform(0, 1);
  b.phase = rng.Uniform(0, 1);
  Svf fl, fr;
  RenderNoteStereo(out, t0, env.Length(hold), [&](double t) {
    if ((SampleIndex(t) & 31) == 0) {
      double f = cutoff * (1.0 + 0.25 * Sin01((t0 + t) / lfoPeriod));
      fl.Set(f, 0.8);
      fr.Set(f, 0.8);
    }
    double body = 0.5 * c.NextSine();
    double e = env(t, hold) * vel;
    return std::pair{fl.Low(a.NextSaw() * 0.6 + body) * e, fr.Low(b.NextSaw() * 0.6 + body) * e};
  });
}

// Round, light bass: sine plus a little 2nd and 3rd harmonic (so small speakers can still
// suggest the note), a touch of saturation for warmth.
void SoftBass(Buffer& out, double t0, double hold, double hz, double vel) {
  const Adsr env{0.006, 0.35, 0.55, 0.09};
  Osc o;
  o.SetFreq(hz);
  RenderNote(out, t0, env.Length(hold), 0.0, [&](double t) {
    double p = o.phase;
    o.Advance();
    double v = Sin01(p) + 0.35 * Sin01(2.0 * p) + 0.12 * Sin01(3.0 * p);
    return std::tanh(1.2 * v) * env(t, hold) * vel;
  });
}

// Driving arpeggio voice: saw plus a slightly detuned square through a low pass that snaps
// shut after each attack ("pluck" filter envelope).
void ArpSynth(Buffer& out, double t0, double hold, double hz, double vel, double pan) {
  const Adsr env{0.002, 0.11, 0.3, 0.06};
  Osc saw, sq;
  saw.SetFreq(hz);
  sq.SetFreq(hz * 1.003);
  Svf f;
  RenderNote(out, t0, env.Length(hold), pan, [&](double t) {
    if ((SampleIndex(t) & 15) == 0) f.Set(650.0 + 3600.0 * std::exp(-t / 0.05), 1.3);
    double v = saw.NextSaw() * 0.6 + sq.NextSquare() * 0.3;
    return f.Low(v) * env(t, hold) * vel;
  });
}

// Punchy bass: saw with a fast filter envelope for the "thock", plus a sine at the same pitch
// for weight, lightly driven.
void PunchBass(Buffer& out, double t0, double hold, double hz, double vel) {
  const Adsr env{0.002, 0.12, 0.6, 0.04};
  Osc saw, sub;
  saw.SetFreq(hz);
  sub.SetFreq(hz);
  Svf f;
  RenderNote(out, t0, env.Length(hold), 0.0, [&](double t) {
    if ((SampleIndex(t) & 15) == 0) f.Set(260.0 + 1500.0 * std::exp(-t / 0.04), 1.1);
    double v = f.Low(saw.NextSaw()) * 0.8 + sub.NextSine() * 0.6;
    return std::tanh(1.4 * v) * env(t, hold) * vel;
  });
}

// Singing lead: square plus saw, softened by a low pass, with a vibrato that fades in on
// longer notes.
void Lead(Buffer& out, double t0, double hold, double hz, double vel, double pan) {
  const Adsr env{0.01, 0.25, 0.7, 0.12};
  Osc sq, saw, lfo;
  lfo.SetFreq(5.5);
  Svf f;
  f.Set(2800.0, 0.9);
  RenderNote(out, t0, env.Length(hold), pan, [&](double t) {
    double vib = 1.0 + 0.005 * SmoothStep((t - 0.12) / 0.2) * lfo.NextSine();
    sq.SetFreq(hz * vib);
    saw.SetFreq(hz * vib * 1.002);
    double v = sq.NextSquare() * 0.45 + saw.NextSaw() * 0.35;
    return f.Low(v) * env(t, hold) * vel;
  });
}

// Brass: additive harmonics whose spread follows the loudness (a brass note gets brighter as
// it is blown harder): amplitude of harmonic k is q^(k-1), q rising with the envelope.
// The harmonics come from the fundamental's sine and cosine by the Chebyshev recurrence
// sin((k+1)x) = 2 cos(x) sin(kx) - sin((k-1)x), so each costs a multiply and a subtract.
void Brass(Buffer& out, double t0, double hold, double hz, double vel, double pan, double bright) {
  const Adsr env{0.035, 0.25, 0.8, 0.18};
  const int harmonics = std::clamp(static_cast<int>(15000.0 / hz), 1, 24);
  Osc lfo, osc;
  lfo.SetFreq(5.2);
  RenderNote(out, t0, env.Length(hold), pan, [&](double t) {
    double e = env(t, hold);
    double spread = 0.6 + 5.0 * bright * e;  // "number of audible harmonics"
    double q = std::exp(-1.0 / spread);
    double vib = 1.0 + 0.004 * SmoothStep((t - 0.15) / 0.25) * lfo.NextSine();
    osc.SetFreq(hz * vib);
    const double s1 = Sin01(osc.phase), c2 = 2.0 * Sin01(osc.phase + 0.25);
    osc.Advance();
    double prev = 0.0, cur = s1, v = 0.0, a = 1.0;
    for (int k = 0; k < harmonics; ++k) {
      v += a * cur;
      const double next = c2 * cur - prev;
      prev = cur;
      cur = next;
      a *= q;
    }
    return v * e * vel * (1.0 - q);  // (1 - q) keeps loudness roughly level as it brightens
  });
}

// Soft kick: a sine whose pitch drops quickly from about 160 Hz to 48 Hz, with a tiny
// filtered click on top so it is felt on small speakers too.
void Kick(Buffer& out, double t0, double vel, uint32_t seed) {
  Osc o;
  Noise rng(seed);
  OnePole click;
  click.Set(3000.0);
  RenderNote(out, t0, 0.38, 0.0, [&](double t) {
    o.SetFreq(48.0 + 115.0 * std::exp(-t / 0.035));
    double body = o.NextSine() * SmoothStep(t / 0.0008) * std::exp(-t / 0.17);
    double tick = click.Low(rng.Next()) * SmoothStep(t / 0.0004) * std::exp(-t / 0.003) * 0.35;
    return std::tanh(1.3 * (body + tick)) * vel;
  });
}

// Hi-hat: high-passed noise with a short decay (longer for an "open" hat).
void Hat(Buffer& out, double t0, double vel, double pan, double decay, uint32_t seed) {
  Noise rng(seed);
  Svf hp;
  hp.Set(7500.0, 0.7);
  Svf lp;
  lp.Set(12000.0, 0.7);  // takes the harsh top off
  RenderNote(out, t0, 6.0 * decay + 0.002, pan, [&](double t) {
    double n = lp.Low(hp.High(rng.Next()));
    return n * SmoothStep(t / 0.001) * std::exp(-t / decay) * vel;
  });
}

// Shaker: band-passed noise with a soft (not instant) attack, for the calm loop.
void Shaker(Buffer& out, double t0, double vel, double pan, uint32_t seed) {
  Noise rng(seed);
  Svf bp;
  bp.Set(6500.0, 0.9);
  RenderNote(out, t0, 0.16, pan, [&](double t) {
    return bp.Band(rng.Next()) * SmoothStep(t / 0.006) * std::exp(-t / 0.03) * vel;
  });
}

// Clap: band-passed noise in three quick bursts and a short tail.
void Clap(Buffer& out, double t0, double vel, double pan, uint32_t seed) {
  Noise rng(seed);
  Svf bp;
  bp.Set(1500.0, 1.4);
  RenderNote(out, t0, 0.32, pan, [&](double t) {
    double e = 0.0;
    for (double b : {0.0, 0.009, 0.018})
      if (t >= b) e += std::exp(-(t - b) / 0.004) * SmoothStep((t - b) / 0.0006);
    if (t >= 0.02) e += 0.8 * std::exp(-(t - 0.02) / 0.07);
    return bp.Band(rng.Next()) * e * vel;
  });
}

// Cymbal wash: high noise with a slow decay, for the big endings.
void Cymbal(Buffer& out, double t0, double vel, double decay, uint32_t seed) {
  Noise rngL(seed), rngR(seed * 2654435761u);
  Svf hl, hr, ll, lr;
  hl.Set(4500.0, 0.7);
  hr.Set(4500.0, 0.7);
  ll.Set(11000.0, 0.7);
  lr.Set(11000.0, 0.7);
  RenderNoteStereo(out, t0, 5.0 * decay, [&](double t) {
    double e = SmoothStep(t / 0.004) * std::exp(-t / decay) * vel;
    return std::pair{ll.Low(hl.High(rngL.Next())) * e, lr.Low(hr.High(rngR.Next())) * e};
  });
}

// Timpani-like boom: a low drum with its slightly inharmonic overtones and a felt-mallet thump.
void Timpani(Buffer& out, double t0, double hz, double vel, uint32_t seed) {
  const Partial parts[] = {{1.0, 1.0, 0.45}, {1.5, 0.45, 0.3}, {1.98, 0.3, 0.22}, {2.44, 0.12, 0.15}};
  Struck(out, t0, hz, vel, 0.0, parts, 4, 0.003);
  Noise rng(seed);
  OnePole lp;
  lp.Set(500.0);
  RenderNote(out, t0, 0.08, 0.0, [&](double t) { return lp.Low(rng.Next()) * std::exp(-t / 0.015) * vel; });
}

// Bubble: a sine whose pitch rises as it rings, which is how a small air bubble in water sounds.
// `rise` is the fractional pitch rise, `tau` the decay.
void Bubble(Buffer& out, double t0, double hz, double vel, double pan, double rise, double tau) {
  Osc o;
  RenderNote(out, t0, 6.0 * tau + 0.003, pan, [&](double t) {
    o.SetFreq(hz * (1.0 + rise * (1.0 - std::exp(-t / (1.5 * tau)))));
    return o.NextSine() * SmoothStep(t / 0.003) * std::exp(-t / tau) * vel;
  });
}

// Sparkle: a tiny high ping. Scattered in dozens, it is the glitter on top of the magic sounds.
void Sparkle(Buffer& out, double t0, double hz, double vel, double pan) {
  Osc a, b;
  a.SetFreq(hz);
  b.SetFreq(hz * 2.76);
  const double glint = hz * 2.76 < 18000.0 ? 0.3 : 0.0;  // keep the overtone below Nyquist
  RenderNote(out, t0, 0.12, pan, [&](double t) {
    double v = a.NextSine() + glint * b.NextSine() * std::exp(-t / 0.01);
    return v * SmoothStep(t / 0.0015) * std::exp(-t / 0.025) * vel;
  });
}

// ---------------------------------------------------------------------------------------------
// Effects
// ---------------------------------------------------------------------------------------------

// Runs a stateful stereo effect over a buffer. A looping buffer is processed for two periods
// and only the second is kept: the effect's state at the loop start is then exactly what the
// loop's end leaves behind, so echoes and reverb tails wrap around the seam.
template <class Fx>
Buffer ApplyFx(const Buffer& in, Fx fx) {
  Buffer out(in.Size(), in.loop);
  const int passes = in.loop ? 2 : 1;
  for (int p = 0; p < passes; ++p) {
    const bool keep = p == passes - 1;
    for (size_t i = 0; i < in.Size(); ++i) {
      double l, r;
      fx.Process(in.l[i], in.r[i], l, r);
      if (keep) {
        out.l[i] = static_cast<float>(l);
        out.r[i] = static_cast<float>(r);
      }
    }
  }
  return out;
}

// Cheap room: parallel damped comb filters into series all-passes, one network per side with
// slightly different lengths so the tail is wide. Delay lengths are primes so the combs'
// echoes rarely coincide (no metallic ringing).
class Reverb {
 public:
  // size scales the room (1 = about 30 ms combs), feedback sets the tail length,
  // damping (0..1) how quickly the highs die away.
  Reverb(double size, double feedback, double damping) : fb_(feedback), damp_(damping) {
    static constexpr int kCombs[] = {1123, 1201, 1279, 1361, 1427, 1493, 1559, 1621};
    static constexpr int kAllpasses[] = {563, 439, 347, 227};
    static constexpr int kSpread = 29;
    for (int c : kCombs) {
      left_.combs.push_back(Line(static_cast<size_t>(c * size)));
      right_.combs.push_back(Line(static_cast<size_t>((c + kSpread) * size)));
    }
    for (int a : kAllpasses) {
      left_.allpasses.push_back(Line(static_cast<size_t>(a)));
      right_.allpasses.push_back(Line(static_cast<size_t>(a + kSpread)));
    }
  }
  void Process(double inL, double inR, double& outL, double& outR) {
    double in = (inL + inR) * 0.5 * 0.06;
    outL = Run(left_, in);
    outR = Run(right_, in);
  }

 private:
  struct Line {
    explicit Line(size_t n) : buf(std::max<size_t>(n, 1), 0.0f) {}
    std::vector<float> buf;
    size_t pos = 0;
    double store = 0.0;  // comb damping state
  };
  struct Side {
    std::vector<Line> combs, allpasses;
  };
  double Run(Side& s, double in) {
    double sum = 0.0;
    for (Line& c : s.combs) {
      double y = c.buf[c.pos];
      c.store = y * (1.0 - damp_) + c.store * damp_;
      c.buf[c.pos] = static_cast<float>(in + c.store * fb_);
      if (++c.pos == c.buf.size()) c.pos = 0;
      sum += y;
    }
    for (Line& a : s.allpasses) {
      double b = a.buf[a.pos];
      a.buf[a.pos] = static_cast<float>(sum + b * 0.5);
      if (++a.pos == a.buf.size()) a.pos = 0;
      sum = b - sum;
    }
    return sum;
  }
  double fb_, damp_;
  Side left_, right_;
};

// Ping-pong echo: repeats bounce left-right-left, each one a little darker than the last.
class PingPong {
 public:
  PingPong(double seconds, double feedback, double dampHz)
      : dl_(static_cast<size_t>(std::llround(seconds * kRate)), 0.0f),
        dr_(dl_.size(), 0.0f),
        fb_(feedback) {
    lpl_.Set(dampHz);
    lpr_.Set(dampHz);
  }
  void Process(double inL, double inR, double& outL, double& outR) {
    double yl = dl_[pos_], yr = dr_[pos_];
    dl_[pos_] = static_cast<float>(lpl_.Low((inL + inR) * 0.5 + yr * fb_));
    dr_[pos_] = static_cast<float>(lpr_.Low(yl * fb_));
    if (++pos_ == dl_.size()) pos_ = 0;
    outL = yl;
    outR = yr;
  }

 private:
  std::vector<float> dl_, dr_;
  size_t pos_ = 0;
  double fb_;
  OnePole lpl_, lpr_;
};

// High pass at 20 Hz: removes any DC offset the asymmetric waveforms leave behind.
class DcBlock {
 public:
  void Process(double inL, double inR, double& outL, double& outR) {
    const double r = 1.0 - kTwoPi * 20.0 / kRate;
    outL = inL - xl_ + r * yl_;
    outR = inR - xr_ + r * yr_;
    xl_ = inL;
    xr_ = inR;
    yl_ = outL;
    yr_ = outR;
  }

 private:
  double xl_ = 0, xr_ = 0, yl_ = 0, yr_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Music
// ---------------------------------------------------------------------------------------------

struct Note {
  int bar;
  double beat;  // within the bar
  int midi;
  double beats;  // length
};

// Calm race music: C major, 100 BPM, 8 bars of 4/4 = 19.2 s (exactly 846720 samples).
// Progression Cmaj7 Am7 Fmaj7 G6 | Cmaj7 Em7 Fmaj7 G7; the G7 leads back into the start.
// Marimba melody with a ping-pong echo, a breathing pad, a light bouncing bass, a soft
// shaker and a few bubbles, all in a shared reverb. A harp touches the off-beats in bars 1-4
// and rolls through every eighth in bars 5-8, where a chime also doubles the tune an octave
// up, so the loop's two halves differ.
Buffer MakeBgmNormal() {
  constexpr double kBeat = 60.0 / 100.0;
  constexpr int kBars = 8;
  const size_t n = static_cast<size_t>(std::llround(kBars * 4 * kBeat * kRate));
  const double loopLen = kBars * 4 * kBeat;
  auto at = [&](int bar, double beat) { return (bar * 4 + beat) * kBeat; };

  struct Chord {
    std::array<int, 4> pad;  // close voicing around middle C, smooth voice leading
    int root;                // bass
  };
  const Chord chords[kBars] = {
      {{60, 64, 67, 71}, 48},  // Cmaj7
      {{60, 64, 67, 69}, 45},  // Am7
      {{60, 64, 65, 69}, 41},  // Fmaj7
      {{59, 62, 64, 67}, 43},  // G6
      {{60, 64, 67, 71}, 48},  // Cmaj7
      {{59, 62, 64, 67}, 40},  // Em7
      {{60, 64, 65, 69}, 41},  // Fmaj7
      {{59, 62, 65, 67}, 43},  // G7
  };
  // The tune: chord tones on the strong beats, steps in between; bar 8 ends on D, a step
  // below the E that starts the loop again.
  const Note melody[] = {
      {0, 0, 76, 1},   {0, 1, 79, .5},  {0, 1.5, 81, .5}, {0, 2, 79, 1},    {0, 3, 76, 1},
      {1, 0, 81, .5},  {1, .5, 79, .5}, {1, 1, 76, 1},    {1, 2, 72, 1},    {1, 3, 74, .5},
      {1, 3.5, 76, .5}, {2, 0, 77, 1},  {2, 1, 81, .5},   {2, 1.5, 84, .5}, {2, 2, 81, 1},
      {2, 3, 79, .5},  {2, 3.5, 77, .5}, {3, 0, 76, 1},   {3, 1, 74, .5},   {3, 1.5, 76, .5},
      {3, 2, 79, 2},   {4, 0, 76, 1},   {4, 1, 79, .5},   {4, 1.5, 81, .5}, {4, 2, 79, 1},
      {4, 3, 84, 1},   {5, 0, 83, 1},   {5, 1, 79, .5},   {5, 1.5, 76, .5}, {5, 2, 74, 1},
      {5, 3, 76, 1},   {6, 0, 77, .5},  {6, .5, 79, .5},  {6, 1, 81, .5},   {6, 1.5, 84, .5},
      {6, 2, 86, 1},   {6, 3, 84, .5},  {6, 3.5, 81, .5}, {7, 0, 79, 1.5},  {7, 1.5, 77, .5},
      {7, 2, 74, 1},   {7, 3, 71, .5},  {7, 3.5, 74, .5},
  };

  Buffer pad(n, true), keys(n, true), chime(n, true), bass(n, true), harp(n, true), shaker(n, true),
      bubbles(n, true);
  Noise human(1001);  // small velocity variations so repeated notes are not machine-identical

  for (int bar = 0; bar < kBars; ++bar) {
    const Chord& c = chords[bar];
    for (int v = 0; v < 4; ++v)
      Pad(pad, at(bar, 0), 4 * kBeat, MidiHz(c.pad[v]), 0.22, 950.0, loopLen / 4, 77u + bar * 4 + v);

    // Bass: root, a pushed root, the fifth, root, and an octave pickup. Bouncy but light.
    struct Step {
      double beat, len;
      int interval;
      double vel;
    };
    const Step steps[] = {{0, 1.2, 0, 0.9}, {1.5, 0.4, 0, 0.55}, {2, 0.9, 7, 0.75}, {3, 0.45, 0, 0.65},
                          {3.5, 0.4, 12, 0.5}};
    for (const Step& s : steps)
      SoftBass(bass, at(bar, s.beat), s.len * kBeat, MidiHz(c.root + s.interval),
               s.vel * (1.0 + 0.05 * human.Next()));

    // Harp: bars 1-4 only touch the off-beats, bars 5-8 roll through every eighth.
    static constexpr int kRoll[8] = {0, 2, 1, 3, 0, 2, 1, 3};
    for (int e = 0; e < 8; ++e) {
      if (bar < 4 && e % 2 == 0) continue;
      double vel = (e % 2 ? 0.2 : 0.26) * (1.0 + 0.08 * human.Next());
      Pluck(harp, at(bar, e * 0.5), MidiHz(c.pad[kRoll[e]]), vel, (e % 2 ? 0.35 : -0.35), 0.5);
    }

    // Shaker on every eighth, the off-beats leaning forward.
    for (int e = 0; e < 8; ++e) {
      double vel = (e % 2 ? 0.55 : 0.3) * (1.0 + 0.1 * human.Next());
      Shaker(shaker, at(bar, e * 0.5), vel, 0.3, 5000u + bar * 8 + e);
    }
  }

  for (const Note& m : melody) {
    bool strong = std::fmod(m.beat, 1.0) == 0.0;
    double vel = (strong ? 0.9 : 0.72) * (1.0 + 0.05 * human.Next());
    double ring = 0.8 + 0.3 * m.beats;  // longer notes are struck to ring longer
    double pan = -0.15 + 0.3 * ((m.midi - 72) / 14.0);  // higher notes slightly right
    Marimba(keys, at(m.bar, m.beat), MidiHz(m.midi), vel, pan, ring);
    if (m.bar >= 4) Chime(chime, at(m.bar, m.beat), MidiHz(m.midi + 12), vel * 0.5, -pan, 0.35);
  }

  // Bubbles drifting past now and then, spread across the stereo field.
  Noise bubbleRng(4242);
  for (int i = 0; i < 14; ++i) {
    double t = bubbleRng.Uniform(0.0, loopLen);
    double hz = bubbleRng.Uniform(500.0, 1300.0);
    double vel = bubbleRng.Uniform(0.25, 0.6);
    Bubble(bubbles, t, hz, vel, bubbleRng.Uniform(-0.8, 0.8), 0.6, bubbleRng.Uniform(0.02, 0.04));
  }

  Buffer mix(n, true), echoSend(n, true), verbSend(n, true);
  mix.Mix(pad, 0.6);
  mix.Mix(keys, 0.55);
  mix.Mix(chime, 0.32);
  mix.Mix(bass, 0.32);
  mix.Mix(harp, 0.6);
  mix.Mix(shaker, 0.5);
  mix.Mix(bubbles, 0.28);

  echoSend.Mix(keys, 1.0);
  echoSend.Mix(chime, 0.5);
  Buffer echo = ApplyFx(echoSend, PingPong(0.75 * kBeat, 0.35, 2500.0));  // dotted-eighth echo
  mix.Mix(echo, 0.2);

  verbSend.Mix(pad, 0.8);
  verbSend.Mix(keys, 0.5);
  verbSend.Mix(chime, 0.4);
  verbSend.Mix(harp, 0.6);
  verbSend.Mix(bubbles, 0.8);
  verbSend.Mix(shaker, 0.3);
  verbSend.Mix(echo, 0.3);
  verbSend.Mix(bass, 0.05);
  Buffer verb = ApplyFx(verbSend, Reverb(1.15, 0.86, 0.35));
  mix.Mix(verb, 0.35);  // about 6 dB under the dry mix: generous, "underwater" space
  return mix;
}

// Multiplies a looping bus by a "pump" that dips on every beat, the way a kick pushes the rest
// of the mix down. The dip eases in over 6 ms and recovers to exactly 1 by the next beat, so
// the gain curve is continuous.
void Pump(Buffer& b, double beatSeconds, double depth) {
  for (size_t i = 0; i < b.Size(); ++i) {
    double x = std::fmod(static_cast<double>(i) / kRate, beatSeconds);
    double recover = 1.0 - x / beatSeconds;
    double g = 1.0 - depth * Clamp01(x / 0.006) * recover * recover * recover;
    b.l[i] = static_cast<float>(b.l[i] * g);
    b.r[i] = static_cast<float>(b.r[i] * g);
  }
}

// Fever music: C major like the calm loop, 160 BPM, 8 bars = 12.0 s (exactly 529200 samples).
// C G Am F | C G F G. Four-on-the-floor soft kick, claps on 2 and 4, off-beat hats, octave
// bass on eighths, a sixteenth-note arpeggio with a ping-pong echo, a pumping pad; a lead
// tune joins in bars 5-8 and a clap roll at the very end lifts back into the start.
Buffer MakeBgmFever() {
  constexpr double kBeat = 60.0 / 160.0;
  constexpr int kBars = 8;
  const size_t n = static_cast<size_t>(std::llround(kBars * 4 * kBeat * kRate));
  auto at = [&](int bar, double beat) { return (bar * 4 + beat) * kBeat; };

  struct Chord {
    std::array<int, 5> arp;  // arpeggio tones, low to high
    std::array<int, 3> pad;
    int root;
  };
  const Chord kC{{60, 64, 67, 72, 76}, {60, 64, 67}, 36};
  const Chord kG{{59, 62, 67, 71, 74}, {59, 62, 67}, 43};
  const Chord kAm{{60, 64, 69, 72, 76}, {60, 64, 69}, 45};
  const Chord kF{{60, 65, 69, 72, 77}, {60, 65, 69}, 41};
  const Chord* chords[kBars] = {&kC, &kG, &kAm, &kF, &kC, &kG, &kF, &kG};

  const Note lead[] = {
      {4, 0, 79, .5},  {4, .5, 84, .5},   {4, 1, 88, 1},   {4, 2, 86, .5},  {4, 2.5, 84, .5},
      {4, 3, 86, 1},   {5, 0, 86, 1.5},   {5, 1.5, 83, .5}, {5, 2, 79, 1},   {5, 3, 81, .5},
      {5, 3.5, 83, .5}, {6, 0, 84, 1},    {6, 1, 81, .5},  {6, 1.5, 84, .5}, {6, 2, 89, 1},
      {6, 3, 88, .5},  {6, 3.5, 86, .5},  {7, 0, 86, 1.5}, {7, 1.5, 83, .5}, {7, 2, 79, 1.5},
  };

  Buffer drums(n, true), hats(n, true), bass(n, true), arp(n, true), pad(n, true), leadBus(n, true);
  Noise human(2002);

  for (int bar = 0; bar < kBars; ++bar) {
    const Chord& c = *chords[bar];
    for (int beat = 0; beat < 4; ++beat) {
      Kick(drums, at(bar, beat), 0.95, 100u + bar * 4 + beat);
      if (beat % 2 == 1) Clap(drums, at(bar, beat), 0.45, 0.0, 300u + bar * 4 + beat);
      Hat(hats, at(bar, beat + 0.5), 0.5 * (1.0 + 0.1 * human.Next()), 0.25, 0.06, 600u + bar * 4 + beat);
      Hat(hats, at(bar, beat + 0.25), 0.2, -0.25, 0.02, 700u + bar * 4 + beat);
      Hat(hats, at(bar, beat + 0.75), 0.24, -0.25, 0.02, 800u + bar * 4 + beat);
    }
    // Octave bass: low root on the beat, the octave above on the off-beat.
    for (int e = 0; e < 8; ++e) {
      int note = c.root + (e % 2 ? 12 : 0);
      PunchBass(bass, at(bar, e * 0.5), 0.32 * kBeat, MidiHz(note), (e % 2 ? 0.8 : 0.95));
    }
    // Sixteenth arpeggio, up and down through the chord, accents on the beats.
    static constexpr int kPattern[16] = {0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 4, 3, 2, 1};
    for (int s = 0; s < 16; ++s) {
      double vel = (s % 4 == 0 ? 1.0 : 0.7) * (1.0 + 0.06 * human.Next());
      ArpSynth(arp, at(bar, s * 0.25), 0.18 * kBeat, MidiHz(c.arp[kPattern[s]]), vel, s % 2 ? 0.2 : -0.2);
    }
    for (int v = 0; v < 3; ++v)
      Pad(pad, at(bar, 0), 4 * kBeat - 0.2, MidiHz(c.pad[v]), 0.2, 1700.0, 4 * kBeat * kBars / 2,
          900u + bar * 3 + v);
  }
  // Clap roll on the last beat, rising into the loop start.
  for (int s = 0; s < 4; ++s) Clap(drums, at(7, 3 + s * 0.25), 0.15 + 0.1 * s, 0.0, 1200u + s);

  for (const Note& m : lead) {
    bool strong = std::fmod(m.beat, 1.0) == 0.0;
    Lead(leadBus, at(m.bar, m.beat), m.beats * kBeat * 0.9, MidiHz(m.midi), strong ? 0.9 : 0.75, 0.1);
  }

  Pump(pad, kBeat, 0.55);
  Pump(bass, kBeat, 0.35);
  Pump(arp, kBeat, 0.2);

  Buffer mix(n, true), echoSend(n, true), verbSend(n, true);
  mix.Mix(drums, 0.4);
  mix.Mix(hats, 0.56);
  mix.Mix(bass, 0.57);
  mix.Mix(arp, 0.58);
  mix.Mix(pad, 0.35);
  mix.Mix(leadBus, 0.38);

  echoSend.Mix(arp, 1.0);
  echoSend.Mix(leadBus, 0.6);
  Buffer echo = ApplyFx(echoSend, PingPong(0.75 * kBeat, 0.3, 3000.0));
  mix.Mix(echo, 0.24);

  verbSend.Mix(pad, 0.5);
  verbSend.Mix(arp, 0.4);
  verbSend.Mix(leadBus, 0.6);
  verbSend.Mix(drums, 0.08);
  verbSend.Mix(hats, 0.2);
  Buffer verb = ApplyFx(verbSend, Reverb(0.8, 0.8, 0.45));
  mix.Mix(verb, 0.28);  // a smaller, drier room than the calm loop: keeps the beat tight
  return mix;
}

// ---------------------------------------------------------------------------------------------
// One-shot effects
// ---------------------------------------------------------------------------------------------

// Adds a reverb of `in` to itself (for one-shots: the tail is cut by the buffer's end fade).
void AddRoom(Buffer& in, double wet, double size, double feedback) {
  Buffer verb = ApplyFx(in, Reverb(size, feedback, 0.4));
  in.Mix(verb, wet);
}

// Tap: a soft rising "bloop". Pure sine, rounded attack, quick decay: pleasant even ten
// times a second.
Buffer MakeTap() {
  Buffer b(static_cast<size_t>(0.10 * kRate), false);
  Osc o, o2;
  RenderNote(b, 0.0, 0.10, 0.0, [&](double t) {
    double hz = 480.0 * (1.0 + 0.9 * (1.0 - std::exp(-t / 0.025)));
    o.SetFreq(hz);
    o2.SetFreq(hz * 2.0);
    double v = o.NextSine() + 0.08 * o2.NextSine();
    return v * SmoothStep(t / 0.004) * std::exp(-t / 0.026);
  });
  return b;
}

// Button: a small soft pop, pitch falling (the opposite motion to the tap so the two differ).
Buffer MakeButton() {
  Buffer b(static_cast<size_t>(0.06 * kRate), false);
  Osc o;
  Noise rng(11);
  Svf bp;
  bp.Set(3200.0, 1.2);
  RenderNote(b, 0.0, 0.06, 0.0, [&](double t) {
    o.SetFreq(650.0 + 500.0 * std::exp(-t / 0.008));
    double tone = o.NextSine() * SmoothStep(t / 0.0015) * std::exp(-t / 0.012);
    double click = bp.Band(rng.Next()) * std::exp(-t / 0.0015) * 0.25;
    return tone + click;
  });
  return b;
}

// Purchase: a metallic "ka" tick, then two bright coin chimes a fourth apart (B6 then E7)
// with a little glitter.
Buffer MakeBuy() {
  Buffer b(static_cast<size_t>(0.40 * kRate), false);
  Noise rng(21);
  Svf bp;
  bp.Set(5000.0, 2.0);
  RenderNote(b, 0.0, 0.02, 0.0, [&](double t) { return bp.Band(rng.Next()) * std::exp(-t / 0.004) * 0.6; });
  const Partial coin[] = {{1.0, 1.0, 0.16}, {2.0, 0.25, 0.08}, {2.92, 0.3, 0.06}, {4.1, 0.15, 0.04}};
  Struck(b, 0.005, MidiHz(95), 0.55, 0.0, coin, 4, 0.001);  // B6
  Struck(b, 0.075, MidiHz(100), 0.8, 0.0, coin, 4, 0.001);  // E7
  Noise glitter(22);
  for (int i = 0; i < 6; ++i)
    Sparkle(b, 0.09 + 0.035 * i, glitter.Uniform(5000.0, 8000.0), 0.12, 0.0);
  return b;
}

// Refused: a soft low "bonk", a hollow wooden tone sagging in pitch.
Buffer MakeDenied() {
  Buffer b(static_cast<size_t>(0.20 * kRate), false);
  Osc o;
  Noise rng(31);
  OnePole lp;
  lp.Set(900.0);
  RenderNote(b, 0.0, 0.20, 0.0, [&](double t) {
    o.SetFreq(150.0 + 70.0 * std::exp(-t / 0.05));
    double p = o.phase;
    o.Advance();
    double tone = Sin01(p) + 0.4 * Sin01(2.0 * p) + 0.15 * Sin01(3.0 * p);
    double thump = lp.Low(rng.Next()) * std::exp(-t / 0.008) * 0.5;
    return (tone * SmoothStep(t / 0.003) * std::exp(-t / 0.055) + thump);
  });
  return b;
}

// Virus popped: a wet "squish" (noise through a resonant band sweeping down, wobbling)
// under a falling pop, and a little bubble escaping at the end.
Buffer MakeVirusPop() {
  Buffer b(static_cast<size_t>(0.20 * kRate), false);
  Noise rng(41);
  Svf bp, lp;
  lp.Set(3500.0, 0.7);  // keeps the squish wet and round rather than hissy
  Osc pop, wobble;
  wobble.SetFreq(38.0);
  RenderNote(b, 0.0, 0.20, 0.0, [&](double t) {
    if ((SampleIndex(t) & 7) == 0) bp.Set(400.0 + 2200.0 * std::exp(-t / 0.05), 3.0);
    double squish = lp.Low(bp.Band(rng.Next())) * (0.75 + 0.25 * wobble.NextSine());
    squish *= SmoothStep(t / 0.004) * std::exp(-t / 0.05) * 1.6;
    pop.SetFreq(220.0 + 700.0 * std::exp(-t / 0.018));
    double tone = pop.NextSine() * SmoothStep(t / 0.002) * std::exp(-t / 0.035);
    return squish + tone;
  });
  Bubble(b, 0.07, 700.0, 0.35, 0.0, 0.7, 0.025);
  return b;
}

// Hurt: a dull body thud, low sine dropping in pitch with a muffled noise hit; driven a little
// so small speakers show its weight.
Buffer MakeHurt() {
  Buffer b(static_cast<size_t>(0.20 * kRate), false);
  Osc o;
  Noise rng(51);
  Svf lp;
  lp.Set(550.0, 0.7);
  RenderNote(b, 0.0, 0.20, 0.0, [&](double t) {
    o.SetFreq(55.0 + 75.0 * std::exp(-t / 0.04));
    double p = o.phase;
    o.Advance();
    double body = (Sin01(p) + 0.3 * Sin01(2.0 * p)) * SmoothStep(t / 0.002) * std::exp(-t / 0.06);
    double hit = lp.Low(rng.Next()) * std::exp(-t / 0.025) * 1.2;
    return std::tanh(1.6 * (body + hit));
  });
  return b;
}

// Magic (revival): a rising arpeggio of chimes through C major over two octaves, a glowing
// chord swelling underneath, and glitter scattered on top, all in a roomy reverb.
Buffer MakeMagic() {
  Buffer b(static_cast<size_t>(1.2 * kRate), false);
  const int notes[] = {79, 84, 88, 91, 96, 100, 103};  // G5 C6 E6 G6 C7 E7 G7
  for (int i = 0; i < 7; ++i)
    Chime(b, 0.01 + 0.06 * i, MidiHz(notes[i]), 0.7 - 0.04 * i, (i % 2 ? 0.45 : -0.45), 0.3);
  // Glow: C major triad of sines with a gentle tremolo, swelling in then fading.
  for (int m : {72, 76, 79, 84}) {
    Osc o, trem;
    o.SetFreq(MidiHz(m));
    trem.SetFreq(6.0 + 0.5 * (m - 72) / 12.0);
    RenderNote(b, 0.0, 1.2, (m - 78) / 12.0, [&](double t) {
      double e = SmoothStep(t / 0.35) * std::exp(-std::max(0.0, t - 0.35) / 0.3);
      return o.NextSine() * (0.85 + 0.15 * trem.NextSine()) * e * 0.12;
    });
  }
  Noise rng(61);
  for (int i = 0; i < 40; ++i) {
    double t = 0.05 + 0.8 * std::pow(rng.Uniform(0, 1), 1.3);
    Sparkle(b, t, rng.Uniform(3000.0, 9000.0), rng.Uniform(0.05, 0.16), rng.Uniform(-0.9, 0.9));
  }
  AddRoom(b, 0.9, 1.1, 0.84);
  return b;
}

// Trivia unlocked: a quick brass pickup G A B into a held C major chord, chimes and a cymbal
// sparkling on the arrival.
Buffer MakeUnlock() {
  Buffer b(static_cast<size_t>(1.5 * kRate), false);
  const int pickup[] = {79, 81, 83};  // G5 A5 B5
  for (int i = 0; i < 3; ++i) {
    Brass(b, 0.11 * i, 0.07, MidiHz(pickup[i]), 0.6, -0.1, 0.8);
    Chime(b, 0.11 * i, MidiHz(pickup[i] + 12), 0.18, 0.3, 0.12);
  }
  const double hit = 0.33;
  Brass(b, hit, 0.7, MidiHz(84), 0.8, 0.0, 0.9);  // C6 on top
  for (int m : {72, 76, 79}) Brass(b, hit, 0.7, MidiHz(m), 0.42, (m - 76) / 8.0, 0.7);
  Brass(b, hit, 0.7, MidiHz(60), 0.35, 0.0, 0.5);
  const int bells[] = {96, 100, 103, 108};  // C7 E7 G7 C8
  for (int i = 0; i < 4; ++i) Chime(b, hit + 0.05 * i, MidiHz(bells[i]), 0.22, (i % 2 ? 0.5 : -0.5), 0.25);
  Cymbal(b, hit, 0.05, 0.35, 71);
  AddRoom(b, 0.6, 1.0, 0.8);
  return b;
}

// Fever start: a whoosh rising from low to high with a synth riser, landing on a bright
// C major stab with a kick under it at 0.5 s.
Buffer MakeFeverStart() {
  Buffer b(static_cast<size_t>(1.0 * kRate), false);
  const double land = 0.5;
  {
    Noise rngL(81), rngR(82);
    Svf fl, fr;
    RenderNoteStereo(b, 0.0, 0.75, [&](double t) {
      if ((SampleIndex(t) & 7) == 0) {
        double f = 300.0 * std::pow(6000.0 / 300.0, Clamp01(t / land));
        fl.Set(f, 2.0);
        fr.Set(f * 1.05, 2.0);
      }
      double e = t < land ? std::pow(t / land, 2.0) : std::exp(-(t - land) / 0.06);
      return std::pair{fl.Band(rngL.Next()) * e * 0.9, fr.Band(rngR.Next()) * e * 0.9};
    });
    Osc riser;
    RenderNote(b, 0.0, land + 0.02, 0.0, [&](double t) {
      riser.SetFreq(MidiHz(48.0 + 36.0 * Clamp01(t / land)));
      return riser.NextSaw() * SmoothStep(t / land) * 0.08;
    });
  }
  for (int m : {72, 76, 79, 84}) {
    Brass(b, land, 0.25, MidiHz(m), 0.6, (m - 78) / 8.0, 1.0);
    ArpSynth(b, land, 0.15, MidiHz(m + 12), 0.35, (78 - m) / 8.0);
  }
  Brass(b, land, 0.25, MidiHz(48), 0.5, 0.0, 0.6);  // C3 underneath for weight
  Kick(b, land, 0.6, 83);
  Cymbal(b, land, 0.06, 0.18, 84);
  AddRoom(b, 0.5, 0.9, 0.78);
  return b;
}

// Race won: brass fanfare on a triplet grid (0.13 s): G G G C - E G | A (over F) | B (over G)
// | C held over C major, with timpani on the chord changes, a cymbal and a shower of chimes on
// the final chord.
Buffer MakeFanfare() {
  Buffer b(static_cast<size_t>(3.0 * kRate), false);
  constexpr double u = 0.13;
  struct Tone {
    double at, len;
    int midi;
  };
  const Tone tune[] = {{0, 0.8, 67}, {1, 0.8, 67}, {2, 0.8, 67}, {3, 2.6, 72}, {6, 1.6, 76},
                       {8, 0.8, 79}, {9, 2.6, 81}, {12, 2.6, 83}, {15, 7.0, 84}};
  for (const Tone& n : tune) {
    // Two slightly detuned players for an ensemble sound; the unaccompanied pickup is
    // played harder so it is not lost before the chords come in.
    const double vel = n.at < 3 ? 1.05 : 0.75;
    Brass(b, n.at * u, n.len * u, MidiHz(n.midi) * 1.0015, vel, -0.2, 0.9);
    Brass(b, n.at * u + 0.006, n.len * u, MidiHz(n.midi) / 1.0015, vel * 0.73, 0.2, 0.8);
  }
  struct Harmony {
    double at, len;
    std::array<int, 4> notes;  // 0 = unused
    int bass;
  };
  const Harmony chords[] = {{3, 5.6, {60, 64, 67, 0}, 48},
                            {9, 2.6, {60, 65, 69, 0}, 41},
                            {12, 2.6, {59, 62, 67, 0}, 43},
                            {15, 7.0, {60, 64, 67, 72}, 36}};
  uint32_t seed = 90;
  for (const Harmony& h : chords) {
    for (int m : h.notes)
      if (m) Brass(b, h.at * u, h.len * u, MidiHz(m), 0.3, (m - 66) / 12.0, 0.6);
    Brass(b, h.at * u, h.len * u, MidiHz(h.bass + 12), 0.3, 0.0, 0.5);
    Timpani(b, h.at * u, MidiHz(h.bass), 0.55, seed++);
  }
  const double fin = 15 * u;
  Cymbal(b, fin, 0.07, 0.5, 95);
  const int shower[] = {84, 88, 91, 96, 100, 103, 108, 103, 100, 96};
  for (int i = 0; i < 10; ++i)
    Chime(b, fin + 0.05 + 0.07 * i, MidiHz(shower[i]), 0.16, (i % 2 ? 0.6 : -0.6), 0.25);
  AddRoom(b, 0.5, 1.1, 0.82);
  return b;
}

// The ending: the egg, the statistics and the credits. F major, 72 BPM, 8 bars of 4/4 =
// 26.67 s, looping. Progression F C/E Dm Bb | F/A Gm7 Bbmaj7 C(sus4 to C): slow and hopeful.
// Warm pads hold each chord, a harp rolls up through it in eighths, a chime sings a long-note
// tune over the top, and a soft bass walks the roots; the second half doubles the tune an
// octave lower on the marimba so it swells as the stage's music rises.
Buffer MakeBgmEnding() {
  constexpr double kBeat = 60.0 / 72.0;
  constexpr int kBars = 8;
  const size_t n = static_cast<size_t>(std::llround(kBars * 4 * kBeat * kRate));
  const double loopLen = kBars * 4 * kBeat;
  auto at = [&](int bar, double beat) { return (bar * 4 + beat) * kBeat; };
  struct Chord {
    std::array<int, 4> pad;
    int root;
  };
  const Chord chords[kBars] = {
      {{60, 65, 69, 72}, 41},  // F
      {{60, 64, 67, 72}, 40},  // C/E
      {{62, 65, 69, 74}, 38},  // Dm
      {{62, 65, 70, 74}, 46},  // Bb
      {{60, 65, 69, 72}, 45},  // F/A
      {{62, 65, 67, 70}, 43},  // Gm7
      {{62, 65, 69, 70}, 46},  // Bbmaj7
      {{60, 65, 67, 72}, 48},  // Csus4 (resolving to C on beat 3)
  };
  const Note melody[] = {
      {0, 0, 81, 2},   {0, 2, 79, 1},   {0, 3, 77, 1},   {1, 0, 79, 3},   {1, 3, 76, 1},
      {2, 0, 77, 2},   {2, 2, 81, 2},   {3, 0, 82, 3},   {3, 3, 81, 1},   {4, 0, 84, 2},
      {4, 2, 81, 1},   {4, 3, 77, 1},   {5, 0, 79, 2},   {5, 2, 82, 2},   {6, 0, 81, 2},
      {6, 2, 77, 1},   {6, 3, 79, 1},   {7, 0, 77, 2},   {7, 2, 76, 2},
  };
  Buffer pad(n, true), harp(n, true), chime(n, true), keys(n, true), bass(n, true);
  Noise human(2024);
  for (int bar = 0; bar < kBars; ++bar) {
    const Chord& c = chords[bar];
    for (int v = 0; v < 4; ++v) {
      int m = c.pad[v];
      Pad(pad, at(bar, 0), (bar == 7 ? 2 : 4) * kBeat, MidiHz(m), 0.2, 900.0, loopLen / 2, 311u + bar * 4 + v);
      if (bar == 7) Pad(pad, at(bar, 2), 2 * kBeat, MidiHz(m == 65 ? 64 : m), 0.2, 900.0, loopLen / 2, 353u + v);
    }
    SoftBass(bass, at(bar, 0), 2.6 * kBeat, MidiHz(c.root), 0.8 * (1.0 + 0.04 * human.Next()));
    SoftBass(bass, at(bar, 3), 0.8 * kBeat, MidiHz(c.root + 7), 0.5);
    static constexpr int kRoll[8] = {0, 1, 2, 3, 2, 1, 2, 3};
    for (int e = 0; e < 8; ++e) {
      int m = c.pad[kRoll[e]] + (e >= 4 && kRoll[e] == 3 ? 12 : 0);
      double vel = (e == 0 ? 0.3 : 0.2) * (1.0 + 0.08 * human.Next());
      Pluck(harp, at(bar, e * 0.5), MidiHz(m), vel, e % 2 ? 0.4 : -0.4, 0.8);
    }
  }
  for (const Note& m : melody) {
    double vel = 0.8 * (1.0 + 0.05 * human.Next());
    Chime(chime, at(m.bar, m.beat), MidiHz(m.midi), vel, 0.15, 0.5 + 0.25 * m.beats);
    if (m.bar >= 4) Marimba(keys, at(m.bar, m.beat), MidiHz(m.midi - 12), vel * 0.7, -0.15, 1.2);
  }
  Buffer mix(n, true), verbSend(n, true);
  mix.Mix(pad, 0.7);
  mix.Mix(harp, 0.6);
  mix.Mix(chime, 0.45);
  mix.Mix(keys, 0.4);
  mix.Mix(bass, 0.3);
  verbSend.Mix(pad, 0.8);
  verbSend.Mix(harp, 0.7);
  verbSend.Mix(chime, 0.8);
  verbSend.Mix(keys, 0.5);
  Buffer verb = ApplyFx(verbSend, Reverb(1.3, 0.88, 0.3));
  mix.Mix(verb, 0.45);
  return mix;
}

// ---------------------------------------------------------------------------------------------
// Mastering, checks and output
// ---------------------------------------------------------------------------------------------

struct Stats {
  double peakDb = 0, rmsDb = 0, dc = 0;
};

Stats Measure(const Buffer& b, int channels) {
  double peak = 0, sum2 = 0, sum = 0;
  const size_t n = b.Size();
  for (size_t i = 0; i < n; ++i) {
    double l = b.l[i], r = b.r[i];
    if (channels == 1) l = r = (l + r) * 0.5;
    peak = std::max({peak, std::fabs(l), std::fabs(r)});
    sum2 += l * l + r * r;
    sum += l + r;
  }
  Stats s;
  s.peakDb = 20.0 * std::log10(std::max(peak, 1e-12));
  s.rmsDb = 10.0 * std::log10(std::max(sum2 / (2.0 * n), 1e-24));
  s.dc = sum / (2.0 * n);
  return s;
}

// DC filter, end fades for one-shots, then scale so the loudest sample sits at `peakDb`.
// Mono sounds are folded to the centre before measuring.
void Master(Buffer& b, int channels, double peakDb, double fadeOut) {
  b = ApplyFx(b, DcBlock());
  const size_t n = b.Size();
  if (channels == 1) {
    for (size_t i = 0; i < n; ++i) b.l[i] = b.r[i] = (b.l[i] + b.r[i]) * 0.5f;
  }
  if (!b.loop) {
    // Raised-cosine fades: 1 ms in, `fadeOut` seconds out, landing on exactly zero.
    const size_t in = static_cast<size_t>(0.001 * kRate);
    const size_t out = std::min(n, static_cast<size_t>(fadeOut * kRate));
    for (size_t i = 0; i < in && i < n; ++i) {
      float g = static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / in));
      b.l[i] *= g;
      b.r[i] *= g;
    }
    for (size_t i = 0; i < out; ++i) {
      size_t j = n - 1 - i;
      float g = static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / out));
      b.l[j] *= g;
      b.r[j] *= g;
    }
  }
  double peak = 0;
  for (size_t i = 0; i < n; ++i) peak = std::max({peak, std::fabs(double(b.l[i])), std::fabs(double(b.r[i]))});
  if (peak <= 0) return;
  const float gain = static_cast<float>(DbToGain(peakDb) / peak);
  for (size_t i = 0; i < n; ++i) {
    b.l[i] *= gain;
    b.r[i] *= gain;
  }
}

// Real checks on a finished sound; returns an empty string when it is fine.
std::string Check(const Buffer& b, int channels, bool loop) {
  for (size_t i = 0; i < b.Size(); ++i)
    if (!std::isfinite(b.l[i]) || !std::isfinite(b.r[i])) return "non-finite sample";
  Stats s = Measure(b, channels);
  if (s.peakDb > -0.5) return "peak too close to full scale";
  if (s.peakDb < -40) return "silent";
  if (std::fabs(s.dc) > 1e-3) return "DC offset";
  if (loop) {
    // The seam (last sample -> first) must be no bigger a step than the music takes anyway.
    std::vector<float> steps;
    steps.reserve(b.Size());
    for (size_t i = 1; i < b.Size(); ++i) steps.push_back(std::fabs(b.l[i] - b.l[i - 1]));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
    float limit = steps[steps.size() * 999 / 1000];
    float seamL = std::fabs(b.l.front() - b.l.back()), seamR = std::fabs(b.r.front() - b.r.back());
    if (std::max(seamL, seamR) > limit) return "loop seam clicks";
  } else {
    const float lastL = std::fabs(b.l.back()), lastR = std::fabs(b.r.back());
    if (std::fabs(b.l.front()) > 1e-4f || std::fabs(b.r.front()) > 1e-4f || lastL > 1e-4f || lastR > 1e-4f)
      return "does not start and end on silence";
  }
  return "";
}

void Put16(std::vector<unsigned char>& v, uint32_t x) {
  v.push_back(static_cast<unsigned char>(x & 0xFF));
  v.push_back(static_cast<unsigned char>((x >> 8) & 0xFF));
}
void Put32(std::vector<unsigned char>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// 16-bit PCM WAV, little-endian written byte by byte so the file is the same on any host.
bool WriteWav(const std::filesystem::path& path, const Buffer& b, int channels) {
  const uint32_t frames = static_cast<uint32_t>(b.Size());
  const uint32_t dataBytes = frames * channels * 2;
  std::vector<unsigned char> out;
  out.reserve(44 + dataBytes);
  for (char c : std::string("RIFF")) out.push_back(static_cast<unsigned char>(c));
  Put32(out, 36 + dataBytes);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<unsigned char>(c));
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, static_cast<uint32_t>(channels));
  Put32(out, kRate);
  Put32(out, kRate * channels * 2);
  Put16(out, static_cast<uint32_t>(channels * 2));
  Put16(out, 16);
  for (char c : std::string("data")) out.push_back(static_cast<unsigned char>(c));
  Put32(out, dataBytes);
  auto quantise = [](float x) {
    long v = std::lround(static_cast<double>(x) * 32767.0);
    return static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768L, 32767L))));
  };
  for (uint32_t i = 0; i < frames; ++i) {
    Put16(out, quantise(b.l[i]));
    if (channels == 2) Put16(out, quantise(b.r[i]));
  }
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  f.close();
  return static_cast<bool>(f);
}

struct Job {
  const char* name;
  Buffer (*make)();
  int channels;
  double peakDb;   // loudest sample after mastering
  double fadeOut;  // s, one-shots only
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argc > 0 ? argv[0] : "eggrace_synth");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    std::fprintf(stderr, "eggrace_synth: cannot create folder %s: %s\n", dir.string().c_str(),
                 ec ? ec.message().c_str() : "not a folder");
    return 1;
  }

  // Music sits lower than the effects so taps and chimes read clearly over it; the tap and
  // button are a little quieter again because they are heard so often.
  const Job jobs[] = {
      {"bgm_normal", MakeBgmNormal, 2, -6.0, 0.0},  {"bgm_fever", MakeBgmFever, 2, -6.0, 0.0},
      {"magic", MakeMagic, 2, -3.0, 0.25},          {"tap", MakeTap, 1, -5.0, 0.02},
      {"button", MakeButton, 1, -6.0, 0.015},       {"buy", MakeBuy, 1, -3.0, 0.08},
      {"denied", MakeDenied, 1, -3.0, 0.04},        {"virus_pop", MakeVirusPop, 1, -3.0, 0.04},
      {"hurt", MakeHurt, 1, -3.0, 0.05},            {"unlock", MakeUnlock, 2, -3.0, 0.3},
      {"fever_start", MakeFeverStart, 2, -3.0, 0.2}, {"fanfare", MakeFanfare, 2, -3.0, 0.5},
      {"bgm_ending", MakeBgmEnding, 2, -6.0, 0.0},
  };

  // Every sound is independent, so they are rendered side by side, one thread each; the
  // results do not depend on the scheduling. Files are then checked and written in order.
  constexpr size_t kJobs = std::size(jobs);
  std::vector<Buffer> rendered(kJobs, Buffer(0, false));
  {
    std::vector<std::thread> workers;
    for (size_t i = 0; i < kJobs; ++i)
      workers.emplace_back([&, i] {
        rendered[i] = jobs[i].make();
        Master(rendered[i], jobs[i].channels, jobs[i].peakDb, jobs[i].fadeOut);
      });
    for (std::thread& w : workers) w.join();
  }

  int failures = 0;
  for (size_t i = 0; i < kJobs; ++i) {
    const Job& job = jobs[i];
    const Buffer& b = rendered[i];
    const std::string problem = Check(b, job.channels, b.loop);
    if (!problem.empty()) {
      std::fprintf(stderr, "eggrace_synth: %s: %s\n", job.name, problem.c_str());
      ++failures;
      continue;
    }
    const std::filesystem::path path = dir / (std::string(job.name) + ".wav");
    if (!WriteWav(path, b, job.channels)) {
      std::fprintf(stderr, "eggrace_synth: cannot write %s\n", path.string().c_str());
      return 1;
    }
    const Stats s = Measure(b, job.channels);
    std::printf("%-12s %6.3f s  %s  peak %5.1f dBFS  rms %5.1f dBFS\n", job.name,
                static_cast<double>(b.Size()) / kRate, job.channels == 2 ? "stereo" : "mono  ", s.peakDb,
                s.rmsDb);
  }
  return failures ? 1 : 0;
}
