// Writes the sample test.tga that `make run` blends: an uncompressed 32-bit TGA whose alpha varies
// across the picture, fully transparent at the left, opaque at the right and half and partly
// transparent between, so that one press of Test shows the blend and each further press makes
// the half-transparent parts stronger.
//
// Usage: quarrin_make_sample_tga [output file]   (default: test.tga)

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 300;

void PutLe16(std::vector<std::uint8_t>& bytes, std::size_t at, int value)
{
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// Six vertical bands of alpha, left to right: 0, a ramp up to 128, 128, a ramp up to 255, 255 and
// 255 with a transparent ring, so every kind of pixel the blend treats differently is there.
std::uint8_t AlphaAt(int x, int y)
{
    const int band = x * 6 / kWidth;
    const int within = x - band * kWidth / 6;
    const int bandWidth = kWidth / 6;
    switch (band) {
    case 0: return 0;
    case 1: return static_cast<std::uint8_t>(1 + within * 127 / bandWidth);
    case 2: return 128;
    case 3: return static_cast<std::uint8_t>(128 + within * 127 / bandWidth);
    case 4: return 255;
    default: {
        const double dx = x - (kWidth - bandWidth / 2.0), dy = y - kHeight / 2.0;
        const double r = std::sqrt(dx * dx + dy * dy);
        return r > 24 && r < 34 ? 0 : 255;
    }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : "test.tga";
    std::vector<std::uint8_t> bytes(18 + static_cast<std::size_t>(kWidth) * kHeight * 4, 0);
    bytes[2] = 2;  // uncompressed true-colour
    PutLe16(bytes, 12, kWidth);
    PutLe16(bytes, 14, kHeight);
    bytes[16] = 32;
    bytes[17] = 8;  // 8 alpha bits, lower-left origin: the first row stored is the bottom one

    for (int row = 0; row < kHeight; ++row) {
        const int y = kHeight - 1 - row;  // picture row, top = 0
        for (int x = 0; x < kWidth; ++x) {
            // A warm-to-cool diagonal gradient with horizontal stripes.
            const double t = (x + y) / static_cast<double>(kWidth + kHeight);
            const bool stripe = (y / 20) % 2 == 0;
            const auto red = static_cast<std::uint8_t>(255 * (1 - t));
            const auto green = static_cast<std::uint8_t>(stripe ? 200 * t : 60);
            const auto blue = static_cast<std::uint8_t>(255 * t);
            std::uint8_t* pixel = &bytes[18 + (static_cast<std::size_t>(row) * kWidth + x) * 4];
            pixel[0] = blue;
            pixel[1] = green;
            pixel[2] = red;
            pixel[3] = AlphaAt(x, y);
        }
    }

    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::perror(path);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "%s: cannot write the image\n", path);
        return 1;
    }
    std::printf("%s: %d x %d, 32 bits per pixel\n", path, kWidth, kHeight);
    return 0;
}
