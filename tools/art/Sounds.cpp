// The battle's sounds, synthesised: musketry volleys, cannon shots, a cheer, the tramp of
// infantry, the hoofbeats of cavalry and the opening drums. Every sound is built from filtered
// noise bursts and simple tones placed in time by a seeded random source, given an outdoor echo,
// faded in and out and scaled to a peak below full scale, then written as 16-bit PCM WAV.
#include "Art.h"
#include "ArtCommon.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace art {

namespace {

constexpr int kRate = 44100;

using Buffer = std::vector<double>;

// A second-order filter (the audio cookbook's forms).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;

    double Process(double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    static Biquad Make(double b0, double b1, double b2, double a0, double a1, double a2)
    {
        Biquad f;
        f.b0 = b0 / a0;
        f.b1 = b1 / a0;
        f.b2 = b2 / a0;
        f.a1 = a1 / a0;
        f.a2 = a2 / a0;
        return f;
    }
    static Biquad LowPass(double freq, double q = 0.707)
    {
        const double w = 2 * kPi * freq / kRate;
        const double alpha = std::sin(w) / (2 * q);
        const double c = std::cos(w);
        return Make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    static Biquad HighPass(double freq, double q = 0.707)
    {
        const double w = 2 * kPi * freq / kRate;
        const double alpha = std::sin(w) / (2 * q);
        const double c = std::cos(w);
        return Make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    static Biquad BandPass(double freq, double q)
    {
        const double w = 2 * kPi * freq / kRate;
        const double alpha = std::sin(w) / (2 * q);
        const double c = std::cos(w);
        return Make(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
    }
};

Buffer Silence(double seconds) { return Buffer(static_cast<size_t>(seconds * kRate), 0.0); }

// Adds a burst of noise that dies away with time constant tau, through a filter.
void AddBurst(Buffer& out, Rng& rng, double start, double tau, double gain, Biquad filter, double attack = 0.0005)
{
    const size_t first = static_cast<size_t>(std::max(0.0, start) * kRate);
    const size_t count = static_cast<size_t>((attack + tau * 7) * kRate);
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = t < attack ? t / attack : std::exp(-(t - attack) / tau);
        out[first + i] += gain * filter.Process((rng.Uniform() * 2 - 1) * env);
    }
}

// Adds a decaying tone whose pitch glides exponentially from f0 toward f1.
void AddTone(Buffer& out, double start, double f0, double f1, double glide, double tau, double gain)
{
    const size_t first = static_cast<size_t>(std::max(0.0, start) * kRate);
    const size_t count = static_cast<size_t>(tau * 7 * kRate);
    double phase = 0;
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = f1 + (f0 - f1) * std::exp(-t / glide);
        phase += 2 * kPi * f / kRate;
        const double attack = std::min(1.0, t / 0.002);
        out[first + i] += gain * attack * std::exp(-t / tau) * std::sin(phase);
    }
}

// An outdoor echo: a small reverberator (four combs and two all-passes) mixed in.
void Reverb(Buffer& buffer, double wet, double feedback, double damping)
{
    const double delays[4] = {0.0297, 0.0371, 0.0411, 0.0437};
    Buffer sum(buffer.size(), 0.0);
    for (const double d : delays) {
        const size_t n = static_cast<size_t>(d * 2.3 * kRate);
        Buffer line(n, 0.0);
        size_t pos = 0;
        double low = 0;
        for (size_t i = 0; i < buffer.size(); ++i) {
            const double y = line[pos];
            low = y * (1 - damping) + low * damping;
            line[pos] = buffer[i] + low * feedback;
            pos = (pos + 1) % n;
            sum[i] += y * 0.25;
        }
    }
    for (const double d : {0.005, 0.0017}) {
        const size_t n = static_cast<size_t>(d * kRate);
        Buffer line(n, 0.0);
        size_t pos = 0;
        for (double& s : sum) {
            const double delayed = line[pos];
            const double v = s + delayed * 0.5;
            line[pos] = v;
            s = delayed - v * 0.5;
            pos = (pos + 1) % n;
        }
    }
    for (size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = buffer[i] * (1 - wet * 0.5) + sum[i] * wet;
    }
}

// A distant echo off the hills: a delayed, dulled copy.
void HillEcho(Buffer& buffer, double delay, double gain, double cutoff)
{
    const size_t shift = static_cast<size_t>(delay * kRate);
    Biquad dull = Biquad::LowPass(cutoff);
    Buffer copy(buffer);
    for (size_t i = shift; i < buffer.size(); ++i) {
        buffer[i] += gain * dull.Process(copy[i - shift]);
    }
}

// Removes any offset, scales to a peak of -1 dB and fades in and out.
void Finish(Buffer& buffer, double fadeIn, double fadeOut)
{
    Biquad dc = Biquad::HighPass(25.0);
    for (double& s : buffer) {
        s = dc.Process(s);
    }
    const size_t in = static_cast<size_t>(fadeIn * kRate);
    const size_t out = static_cast<size_t>(fadeOut * kRate);
    for (size_t i = 0; i < buffer.size(); ++i) {
        double g = 1;
        if (i < in) {
            g *= 0.5 - 0.5 * std::cos(kPi * i / in);
        }
        const size_t left = buffer.size() - 1 - i;
        if (left < out) {
            g *= 0.5 - 0.5 * std::cos(kPi * left / out);
        }
        buffer[i] *= g;
    }
    double peak = 0;
    for (const double s : buffer) {
        peak = std::max(peak, std::abs(s));
    }
    const double scale = peak > 0 ? 0.891 / peak : 0;
    for (double& s : buffer) {
        s *= scale;
    }
}

void WriteWav(const Buffer& buffer, const QString& folder, const QString& name)
{
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("cannot write " + file.fileName().toStdString());
    }
    const uint32_t dataBytes = static_cast<uint32_t>(buffer.size() * 2);
    QByteArray bytes;
    const auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) bytes.append(static_cast<char>((v >> (8 * i)) & 0xFF)); };
    const auto u16 = [&](uint16_t v) { bytes.append(static_cast<char>(v & 0xFF)); bytes.append(static_cast<char>(v >> 8)); };
    bytes.append("RIFF");
    u32(36 + dataBytes);
    bytes.append("WAVEfmt ");
    u32(16);
    u16(1);          // PCM
    u16(1);          // mono
    u32(kRate);
    u32(kRate * 2);  // bytes per second
    u16(2);          // block align
    u16(16);         // bits per sample
    bytes.append("data");
    u32(dataBytes);
    for (const double s : buffer) {
        const int v = static_cast<int>(std::lround(std::clamp(s, -1.0, 1.0) * 32767.0));
        u16(static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    if (file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write " + file.fileName().toStdString());
    }
}

// One musket shot: the crack of the charge and the body of the report, duller when far off.
void Shot(Buffer& out, Rng& rng, double t, double distance)
{
    const double near = 1.0 - distance;
    const double gain = 0.25 + 0.75 * near;
    AddBurst(out, rng, t, rng.Range(0.003, 0.007), gain * 0.9 * near, Biquad::HighPass(1400));
    AddBurst(out, rng, t, rng.Range(0.025, 0.05), gain, Biquad::LowPass(500 + 1100 * near));
    AddTone(out, t, rng.Range(90, 120), 60, 0.03, 0.04, gain * 0.35);
}

Buffer Musketry(int variant)
{
    Rng rng(1000 + variant);
    Buffer out = Silence(3.4);
    std::vector<double> times;
    if (variant == 1) { // a company volley, crisp, with a few late shots
        for (int i = 0; i < 38; ++i) times.push_back(0.06 + std::abs(rng.Gauss()) * 0.09);
        for (int i = 0; i < 9; ++i) times.push_back(rng.Range(0.3, 1.9));
    } else if (variant == 2) { // ragged fire at will along the line
        double t = 0.05;
        while (t < 2.4) {
            times.push_back(t);
            t += rng.Range(0.005, 0.11);
        }
    } else { // two volleys, front rank then rear rank
        for (const double start : {0.06, 1.25}) {
            for (int i = 0; i < 26; ++i) times.push_back(start + std::abs(rng.Gauss()) * 0.07);
        }
        for (int i = 0; i < 6; ++i) times.push_back(rng.Range(0.4, 2.2));
    }
    for (const double t : times) {
        Shot(out, rng, t, rng.Range(0.0, 0.85));
    }
    Reverb(out, 0.45, 0.72, 0.45);
    HillEcho(out, 0.42, 0.25, 900);
    HillEcho(out, 0.83, 0.12, 600);
    Finish(out, 0.002, 0.7);
    return out;
}

void CannonBlast(Buffer& out, Rng& rng, double t, double gain)
{
    AddBurst(out, rng, t, 0.012, gain * 0.8, Biquad::HighPass(300));
    AddBurst(out, rng, t, 0.13, gain * 0.8, Biquad::LowPass(1100));
    AddBurst(out, rng, t, 0.7, gain * 0.9, Biquad::LowPass(180), 0.004);
    AddTone(out, t, rng.Range(80, 95), 36, 0.12, 0.38, gain * 0.9);
}

Buffer Cannon(int variant)
{
    Rng rng(2000 + variant);
    Buffer out = Silence(4.2);
    CannonBlast(out, rng, 0.02, 1.0);
    if (variant == 2) {
        CannonBlast(out, rng, 1.15, 0.75); // the section's second gun
    }
    Reverb(out, 0.35, 0.75, 0.6);
    HillEcho(out, 0.48, 0.32, 450);
    HillEcho(out, 1.12, 0.16, 300);
    Finish(out, 0.001, 1.0);
    return out;
}

// A crowd's hurrah: many voices, each a buzzing source through a mouth that moves from "hu" to
// "rah", rising in pitch as the shout swells.
Buffer Cheer()
{
    Rng rng(3001);
    Buffer out = Silence(3.4);
    for (int v = 0; v < 40; ++v) {
        const double start = rng.Range(0.0, 0.6);
        const double length = rng.Range(1.3, 2.5);
        const double f0 = rng.Range(130, 250);
        const double vibRate = rng.Range(4.5, 6.5);
        const double gain = rng.Range(0.4, 1.0);
        const double change = rng.Range(0.18, 0.32);
        Biquad f1, f2, f3;
        double phase = 0;
        const size_t first = static_cast<size_t>(start * kRate);
        const size_t count = static_cast<size_t>(length * kRate);
        for (size_t i = 0; i < count && first + i < out.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double u = t / length;
            if (i % 64 == 0) {
                const double k = std::clamp((u - change) / 0.08, 0.0, 1.0);
                const auto keep = [](Biquad& f, Biquad fresh) { fresh.z1 = f.z1; fresh.z2 = f.z2; f = fresh; };
                keep(f1, Biquad::BandPass(420 + (760 - 420) * k, 5));
                keep(f2, Biquad::BandPass(950 + (1250 - 950) * k, 6));
                keep(f3, Biquad::BandPass(2500, 7));
            }
            const double contour = u < 0.3 ? 0.85 + 0.3 * (u / 0.3) : 1.15 - 0.25 * (u - 0.3) / 0.7;
            const double f = f0 * contour * (1 + 0.025 * std::sin(2 * kPi * vibRate * t));
            phase += f / kRate;
            phase -= std::floor(phase);
            const double source = (2 * phase - 1) + 0.25 * (rng.Uniform() * 2 - 1);
            const double env = std::min(1.0, t / 0.07) * std::min(1.0, (length - t) / 0.3);
            out[first + i] += gain * env * (f1.Process(source) + 0.6 * f2.Process(source) + 0.25 * f3.Process(source));
        }
    }
    Reverb(out, 0.5, 0.7, 0.5);
    Finish(out, 0.02, 0.8);
    return out;
}

// A column on the march: each pace is the footfalls of many men a little out of step, the
// crunch of the road, and the rattle of cups, canteens and bayonet scabbards.
Buffer InfantryMarching(int variant)
{
    Rng rng(4000 + variant);
    Buffer out = Silence(3.6);
    const double pace = variant == 1 ? 1.8 : variant == 2 ? 1.62 : 2.0;
    const double crunch = variant == 3 ? 0.5 : variant == 2 ? 0.18 : 0.3;
    for (double t = 0.05; t < 3.5; t += 1.0 / pace) {
        for (int man = 0; man < 14; ++man) {
            const double at = t + rng.Gauss() * 0.03;
            const double g = rng.Range(0.35, 1.0);
            AddBurst(out, rng, at, 0.025, g * 0.5, Biquad::LowPass(320), 0.003);
            AddBurst(out, rng, at + 0.005, rng.Range(0.012, 0.025), g * crunch, Biquad::BandPass(rng.Range(2200, 3800), 0.8));
            AddTone(out, at, 75, 55, 0.02, 0.03, g * 0.2);
        }
    }
    for (int i = 0; i < 24; ++i) {
        const double at = rng.Range(0.0, 3.4);
        const double f = rng.Range(1800, 4200);
        AddTone(out, at, f, f, 1.0, rng.Range(0.015, 0.04), rng.Range(0.03, 0.09));
        AddTone(out, at, f * 2.7, f * 2.7, 1.0, 0.012, rng.Range(0.01, 0.03));
    }
    Reverb(out, 0.3, 0.6, 0.5);
    Finish(out, 0.05, 0.7);
    return out;
}

void Hoof(Buffer& out, Rng& rng, double t, double gain)
{
    AddBurst(out, rng, t, 0.005, gain * 0.55, Biquad::BandPass(rng.Range(1500, 2300), 1.2));
    AddBurst(out, rng, t, 0.022, gain * 0.6, Biquad::LowPass(260), 0.002);
    AddTone(out, t, 120, 90, 0.02, 0.025, gain * 0.3);
}

// A troop of horse: at the trot (two beats to the stride) or at the gallop (four), with the
// jingle of bits and sabre chains.
Buffer CavalryMarching(int variant)
{
    Rng rng(5000 + variant);
    Buffer out = Silence(3.6);
    const bool gallop = variant == 2;
    for (int horse = 0; horse < 7; ++horse) {
        const double stride = (gallop ? 0.42 : 0.38) * rng.Range(0.95, 1.05);
        const double gain = rng.Range(0.4, 1.0);
        const std::vector<double> beats = gallop ? std::vector<double>{0.0, 0.07, 0.16, 0.22} : std::vector<double>{0.0, 0.008, 0.19, 0.198};
        for (double t = rng.Range(0.0, stride); t < 3.5; t += stride) {
            for (const double b : beats) {
                Hoof(out, rng, t + b + rng.Gauss() * 0.004, gain * rng.Range(0.7, 1.0));
            }
        }
    }
    for (int i = 0; i < 30; ++i) {
        const double f = rng.Range(3000, 6000);
        AddTone(out, rng.Range(0.0, 3.4), f, f, 1.0, rng.Range(0.02, 0.05), rng.Range(0.02, 0.05));
    }
    Reverb(out, 0.3, 0.6, 0.5);
    Finish(out, 0.05, 0.7);
    return out;
}

void SnareStroke(Buffer& out, Rng& rng, double t, double gain, double pitch)
{
    AddBurst(out, rng, t, 0.06, gain * 0.7, Biquad::BandPass(3400, 0.5));
    AddBurst(out, rng, t, 0.003, gain * 0.35, Biquad::HighPass(2000));
    AddTone(out, t, 205 * pitch, 175 * pitch, 0.02, 0.05, gain * 0.55);
}

void BassStroke(Buffer& out, Rng& rng, double t, double gain)
{
    AddTone(out, t, 64, 48, 0.06, 0.3, gain);
    AddBurst(out, rng, t, 0.09, gain * 0.5, Biquad::LowPass(160), 0.002);
}

// The field drums: a long roll swelling up, a marching cadence of flams, rolls and accents over
// the bass drum, and a final roll and stroke.
Buffer OpeningDrums()
{
    Buffer out = Silence(10.5);
    for (int drummer = 0; drummer < 2; ++drummer) {
        Rng rng(6000 + drummer);
        const double lag = drummer * 0.009;
        const double pitch = drummer == 0 ? 1.0 : 0.94;
        const double level = drummer == 0 ? 1.0 : 0.7;
        const auto stroke = [&](double t, double g) { SnareStroke(out, rng, t + lag + rng.Gauss() * 0.002, level * g * rng.Range(0.9, 1.0), pitch); };
        const auto roll = [&](double from, double to, double g0, double g1) {
            int hand = 0;
            for (double t = from; t < to; t += 1.0 / 26.0) {
                const double u = (t - from) / (to - from);
                stroke(t, (g0 + (g1 - g0) * u) * (hand++ % 2 == 0 ? 1.0 : 0.85));
            }
        };
        // The long roll.
        roll(0.0, 2.2, 0.12, 0.75);
        stroke(2.2, 1.0);
        // The cadence, 2/4 at 110 paces a minute.
        const double beat = 60.0 / 110.0;
        double t = 2.2 + beat;
        for (int bar = 0; bar < 10; ++bar) {
            stroke(t - 0.03, 0.4);  // flam
            stroke(t, 1.0);
            stroke(t + beat / 2, 0.6);
            if (bar % 2 == 1) {
                roll(t + beat * 0.62, t + beat * 0.95, 0.35, 0.55); // a five-stroke roll into the beat
            }
            stroke(t + beat, bar % 2 == 1 ? 1.0 : 0.7);
            stroke(t + beat * 1.5, 0.55);
            t += 2 * beat;
        }
        roll(t - beat * 0.5, t, 0.4, 0.8);
        stroke(t, 1.0);
    }
    Rng rng(6100);
    const double beat = 60.0 / 110.0;
    BassStroke(out, rng, 2.2, 1.0);
    double t = 2.2 + beat;
    for (int bar = 0; bar < 10; ++bar) {
        BassStroke(out, rng, t, 0.8);
        BassStroke(out, rng, t + beat, 0.55);
        t += 2 * beat;
    }
    BassStroke(out, rng, t, 1.0);
    Reverb(out, 0.3, 0.65, 0.45);
    Finish(out, 0.02, 1.0);
    return out;
}

} // namespace

void WriteSounds(const QString& folder)
{
    for (int v = 1; v <= 3; ++v) {
        WriteWav(Musketry(v), folder, QStringLiteral("musketry%1.wav").arg(v));
        WriteWav(InfantryMarching(v), folder, QStringLiteral("infantrymarching%1.wav").arg(v));
    }
    for (int v = 1; v <= 2; ++v) {
        WriteWav(Cannon(v), folder, QStringLiteral("cannon%1.wav").arg(v));
        WriteWav(CavalryMarching(v), folder, QStringLiteral("cavalrymarching%1.wav").arg(v));
    }
    WriteWav(Cheer(), folder, QStringLiteral("cheers1.wav"));
    WriteWav(OpeningDrums(), folder, QStringLiteral("drums_opening.wav"));
}

} // namespace art
