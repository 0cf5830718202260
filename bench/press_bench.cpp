// Times one press of Test (the overlay test command) on a private Xvfb, whole and step by step,
// beside the floor measured in the same process on the same server: the least any press must do,
//
//   with shared memory:  one segment made once; per press XShmGetImage, BlendPixelsMmx in place,
//                        XShmPutImage, XSync;
//   without it:          per press XGetImage, BlendPixelsMmx in place, XPutImage, XSync.
//
// One child process runs on a server with MIT-SHM and one on a server started without it. In
// each, the press, its steps and the floor take turns within every round, and each figure is the
// fastest turn it had, so that the ratios compare like with like on a shared machine whose speed
// drifts. Peak memory is the resident memory a first press at a size adds at its peak, over the
// image's bytes, after a press of a smaller image has set up what lasts.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "afx/wnd.h"
#include "blend_pixels_mmx.h"
#include "overlay_test_command.h"
#include "read_tga_image.h"
#include "tga_file.h"
#include "memory_bitmap.h"
#include "win/gdi.h"
#include "xvfb_server.h"

namespace {

struct Size {
    int width, height;
};
constexpr Size kSizes[] = {{256, 256}, {1024, 1024}, {1920, 1080}};
constexpr int kSizeCount = sizeof(kSizes) / sizeof(kSizes[0]);
constexpr int kRounds = 40;

// The steps of a press, as the command takes them.
enum Step { kRead, kSetUp, kToMemory, kBlend, kToScreen, kRelease, kStepCount };
const char* const kStepNames[kStepCount] = {"read", "set up", "to memory", "blend", "to screen", "release"};

struct Figures {
    double press = std::numeric_limits<double>::max();
    double floor = std::numeric_limits<double>::max();
    double steps[kStepCount];
    double peakRatio = 0;
    bool measured = false;
};

// What the two children found, in memory they share with the parent.
struct Results {
    Figures shared[kSizeCount];
    Figures plain[kSizeCount];
};

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Mixed alpha, as a real overlay has: a quarter transparent in runs, a quarter opaque, the rest
// between.
std::vector<std::uint32_t> Picture(const Size& size)
{
    std::mt19937 random(20261222);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.width) * size.height);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::size_t run = i / 64;
        std::uint32_t a = run % 4 == 0 ? 0u : run % 4 == 1 ? 255u : 1u + static_cast<std::uint32_t>(random() % 254);
        pixels[i] = (static_cast<std::uint32_t>(random()) & 0x00FFFFFFu) | (a << 24);
    }
    return pixels;
}

long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

// Lets VmHWM start again from the resident size now.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// One press, step by step, as the command does it (its refusals aside).
void TimedSteps(TgaHeader& header, double* steps)
{
    auto t0 = Clock::now();
    TgaImage image = ReadTgaImage(header);
    auto t1 = Clock::now();
    const LONG width = static_cast<LONG>(image.width), height = static_cast<LONG>(image.height);
    BITMAPINFO info = testing_gdi::DibInfo(width, height);
    info.bmiHeader.biSizeImage = image.width * image.height * 4;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    SelectObject(memory, bitmap);
    auto t2 = Clock::now();
    BitBlt(memory, 0, 0, width, height, screen, 100, 100, SRCCOPY);
    auto t3 = Clock::now();
    BlendPixelsMmx(width, height, width, height, static_cast<Pixel32*>(bits), image.pixels.get());
    auto t4 = Clock::now();
    BitBlt(screen, 100, 100, width, height, memory, 0, 0, SRCCOPY);
    auto t5 = Clock::now();
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);
    image.pixels.reset();
    auto t6 = Clock::now();
    const double times[kStepCount] = {Milliseconds(t0, t1), Milliseconds(t1, t2), Milliseconds(t2, t3),
                                      Milliseconds(t3, t4), Milliseconds(t4, t5), Milliseconds(t5, t6)};
    for (int i = 0; i < kStepCount; ++i)
        steps[i] = std::min(steps[i], times[i]);
}

// The floor, on a connection of its own.
class Floor {
public:
    Floor(Display* display, const Size& size, const std::vector<std::uint32_t>& picture, bool shared)
        : m_display(display), m_size(size), m_picture(picture), m_shared(shared)
    {
        const int screen = DefaultScreen(display);
        XGCValues values{};
        values.subwindow_mode = IncludeInferiors;
        values.graphics_exposures = False;
        m_root = RootWindow(display, screen);
        m_gc = XCreateGC(display, m_root, GCSubwindowMode | GCGraphicsExposures, &values);
        if (!shared)
            return;
        m_image = XShmCreateImage(display, DefaultVisual(display, screen),
                                  static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr, &m_segment,
                                  static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
        m_segment.shmid =
            shmget(IPC_PRIVATE, static_cast<std::size_t>(m_image->bytes_per_line) * size.height, IPC_CREAT | 0600);
        m_segment.shmaddr = m_image->data = static_cast<char*>(shmat(m_segment.shmid, nullptr, 0));
        shmctl(m_segment.shmid, IPC_RMID, nullptr);
        m_segment.readOnly = False;
        XShmAttach(display, &m_segment);
        XSync(display, False);
    }
    ~Floor()
    {
        if (m_image != nullptr) {
            XShmDetach(m_display, &m_segment);
            XSync(m_display, False);
            shmdt(m_segment.shmaddr);
            m_image->data = nullptr;
            XDestroyImage(m_image);
        }
        XFreeGC(m_display, m_gc);
    }

    double Press()
    {
        const auto* source = reinterpret_cast<const std::uint8_t*>(m_picture.data());
        const auto start = Clock::now();
        if (m_shared) {
            XShmGetImage(m_display, m_root, m_image, 100, 100, AllPlanes);
            BlendPixelsMmx(m_size.width, m_size.height, m_size.width, m_size.height,
                           reinterpret_cast<Pixel32*>(m_image->data), source);
            XShmPutImage(m_display, m_root, m_gc, m_image, 0, 0, 100, 100, static_cast<unsigned>(m_size.width),
                         static_cast<unsigned>(m_size.height), False);
            XSync(m_display, False);
        } else {
            XImage* image = XGetImage(m_display, m_root, 100, 100, static_cast<unsigned>(m_size.width),
                                      static_cast<unsigned>(m_size.height), AllPlanes, ZPixmap);
            BlendPixelsMmx(m_size.width, m_size.height, m_size.width, m_size.height,
                           reinterpret_cast<Pixel32*>(image->data), source);
            XPutImage(m_display, m_root, m_gc, image, 0, 0, 100, 100, static_cast<unsigned>(m_size.width),
                      static_cast<unsigned>(m_size.height));
            XSync(m_display, False);
            XDestroyImage(image);
        }
        return Milliseconds(start, Clock::now());
    }

private:
    Display* m_display;
    Size m_size;
    const std::vector<std::uint32_t>& m_picture;
    bool m_shared;
    Window m_root = 0;
    GC m_gc = nullptr;
    XImage* m_image = nullptr;
    XShmSegmentInfo m_segment{};
};

// A folder per size with its test.tga, written before the children start, so that nothing of
// the bench's own is in memory when a first press measures its peak.
std::string FolderOf(const std::string& base, const Size& size)
{
    return base + "/" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

// Everything one server gives, in a child process of its own; false when it could not run.
bool MeasureOn(bool sharedMemory, const std::string& base, Figures* figures)
{
    std::string why;
    testing_x11::ServerOptions options;
    options.width = 2048;
    options.height = 1536;
    options.sharedMemory = sharedMemory;
    std::unique_ptr<testing_x11::XvfbServer> server = testing_x11::XvfbServer::Start(options, why);
    if (server == nullptr) {
        std::fprintf(stderr, "press bench: %s\n", why.c_str());
        return false;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    CWnd owner;
    TgaHeader header{};
    // A first press at a small size sets up what lasts for the program's life (the connection's
    // buffers, graphics contexts, the extension's answers), which is no press's own memory; its
    // blocks are too small for the sizes measured to use again.
    if (chdir((base + "/warm-up").c_str()) != 0)
        return false;
    RunOverlayTestCommand(owner, header);
    for (int s = 0; s < kSizeCount; ++s) {
        const Size& size = kSizes[s];
        if (chdir(FolderOf(base, size).c_str()) != 0)
            return false;
        Figures& f = figures[s];
        std::fill(std::begin(f.steps), std::end(f.steps), std::numeric_limits<double>::max());

        // The first press at this size takes its memory afresh: its peak is the one that counts.
        ResetPeak();
        const long before = StatusKilobytes("VmRSS:");
        RunOverlayTestCommand(owner, header);
        const long peak = StatusKilobytes("VmHWM:");
        f.peakRatio = static_cast<double>(peak - before) * 1024.0 / (static_cast<double>(size.width) * size.height * 4);

        const std::vector<std::uint32_t> picture = Picture(size);
        Floor floor(display, size, picture, sharedMemory);
        floor.Press();
        for (int round = 0; round < kRounds; ++round) {
            const auto start = Clock::now();
            RunOverlayTestCommand(owner, header);
            f.press = std::min(f.press, Milliseconds(start, Clock::now()));
            f.floor = std::min(f.floor, floor.Press());
            TimedSteps(header, f.steps);
        }
        f.measured = true;
    }
    XCloseDisplay(display);
    return true;
}

void PrintTable(const char* title, const Figures* figures)
{
    std::printf("\n%s\n", title);
    std::printf("%-10s %9s %9s %8s %8s", "block", "press ms", "floor ms", "p/floor", "peak mem");
    for (const char* name : kStepNames)
        std::printf(" %9s", name);
    std::printf("\n");
    for (int s = 0; s < kSizeCount; ++s) {
        const Figures& f = figures[s];
        if (!f.measured)
            continue;
        std::printf("%4dx%-5d %9.3f %9.3f %7.2fx %7.2fx", kSizes[s].width, kSizes[s].height, f.press, f.floor,
                    f.press / f.floor, f.peakRatio);
        for (double step : f.steps)
            std::printf(" %9.3f", step);
        std::printf("\n");
    }
}

}  // namespace

int main()
{
    auto* results = static_cast<Results*>(
        mmap(nullptr, sizeof(Results), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (results == MAP_FAILED)
        return 1;
    new (results) Results{};
    char base[] = "/tmp/quarrin-press-bench-XXXXXX";
    if (mkdtemp(base) == nullptr)
        return 1;
    // Written by a child of its own: the blocks it takes and frees would otherwise be kept for
    // reuse, and a first press would find its memory already there.
    const pid_t writer = fork();
    if (writer == 0) {
        const Size warmUp{128, 128};
        if (mkdir((std::string(base) + "/warm-up").c_str(), 0700) != 0 ||
            !testing_tga::WriteFile(std::string(base) + "/warm-up/test.tga",
                                    testing_tga::Tga32Bytes(2, warmUp.width, warmUp.height, Picture(warmUp))))
            _exit(1);
        for (const Size& size : kSizes) {
            const std::string folder = FolderOf(base, size);
            if (mkdir(folder.c_str(), 0700) != 0 ||
                !testing_tga::WriteFile(folder + "/test.tga",
                                        testing_tga::Tga32Bytes(2, size.width, size.height, Picture(size))))
                _exit(1);
        }
        _exit(0);
    }
    int written = 0;
    if (waitpid(writer, &written, 0) != writer || !WIFEXITED(written) || WEXITSTATUS(written) != 0)
        return 1;
    for (bool sharedMemory : {true, false}) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0)
            _exit(MeasureOn(sharedMemory, base, sharedMemory ? results->shared : results->plain) ? 0 : 1);
        int status = 0;
        waitpid(child, &status, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
    std::printf(
        "One press of Test on Xvfb 2048x1536x24, fastest of %d turns each; ms, the press over the floor,\n"
        "peak memory over the image's bytes, and the press's steps (ms).",
        kRounds);
    PrintTable("With shared memory (floor: XShmGetImage, blend, XShmPutImage, XSync on one segment made once):",
               results->shared);
    PrintTable("Without it, Xvfb -extension MIT-SHM (floor: XGetImage, blend, XPutImage, XSync):", results->plain);
    std::printf("\n%-10s %14s\n", "block", "shm / plain");
    for (int s = 0; s < kSizeCount; ++s)
        if (results->shared[s].measured && results->plain[s].measured)
            std::printf("%4dx%-5d %13.2fx\n", kSizes[s].width, kSizes[s].height,
                        results->shared[s].press / results->plain[s].press);
    return 0;
}
