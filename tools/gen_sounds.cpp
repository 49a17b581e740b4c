// Writes the program's two notification sounds as short 16-bit mono WAV tones.
//   SoundGenerator <sound folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;

// WAV numbers are little-endian. Writing the low byte first by hand, and the low half first in
// put32, gives the same file whatever the machine's byte order.
void put16(std::ofstream& AOut, std::uint16_t AValue) {
    AOut.put(static_cast<char>(AValue & 0xFF)).put(static_cast<char>(AValue >> 8));
}
void put32(std::ofstream& AOut, std::uint32_t AValue) {
    put16(AOut, static_cast<std::uint16_t>(AValue & 0xFFFF));
    put16(AOut, static_cast<std::uint16_t>(AValue >> 16));
}

/// One tone per entry (frequency in Hz, length in ms), each faded in and out so it does not click.
bool writeTones(const std::string& APath, const std::vector<std::pair<double, int>>& ATones) {
    std::vector<std::int16_t> samples;
    for (const auto& [frequency, ms] : ATones) {
        // Whole-number arithmetic: 120 ms gives 22050 * 120 / 1000 = 2646 samples.
        const int count = kRate * ms / 1000;
        // A two-hundredth of the rate is 110 samples, about 5 ms at each end. A tone should last
        // longer than both fades together.
        const int fade = kRate / 200;
        for (int i = 0; i < count; ++i) {
            double envelope = 1.0;
            if (i < fade)
                envelope = static_cast<double>(i) / fade;
            else if (i > count - fade)
                envelope = static_cast<double>(count - i) / fade;
            // The factor 0.35 keeps peaks near 11468, well inside the 16-bit range of the cast
            // below.
            const double value = std::sin(2.0 * M_PI * frequency * i / kRate) * envelope * 0.35;
            samples.push_back(static_cast<std::int16_t>(value * 32767));
        }
    }
    std::ofstream out(APath, std::ios::binary);
    if (!out)
        return false;
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the format chunk and 8 for
    // the data header, then the samples.
    put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, kRate);
    // Bytes per second: each mono sample takes two bytes. The rate, this value and the two fields
    // below must change together.
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, bytes);
    for (const std::int16_t sample : samples)
        put16(out, static_cast<std::uint16_t>(sample));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: SoundGenerator <sound folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = writeTones(folder + "/Nodity.wav", {{880.0, 120}, {1175.0, 160}});
    ok = writeTones(folder + "/ShowMsgForm.wav", {{660.0, 90}, {990.0, 90}, {1320.0, 140}}) && ok;
    return ok ? 0 : 1;
}
