// The last error and its text: what a failing call leaves for its caller to say.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "win/errors.h"

namespace {

// The last error belongs to the thread that set it: a second thread reads ERROR_SUCCESS while this
// one still holds its code, and reading the code does not clear it.
TEST(LastError, IsKeptPerThreadUntilSetAgain)
{
    SetLastError(ERROR_SCREEN_NOT_READABLE);
    // Starts at 1, not ERROR_SUCCESS, so the check below passes only if the thread stored what it
    // read. The join comes before that check, so the write is finished by then.
    DWORD seenByOtherThread = 1;
    std::thread([&] { seenByOtherThread = GetLastError(); }).join();
    EXPECT_EQ(seenByOtherThread, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_SCREEN_NOT_READABLE);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
}

constexpr DWORD kFromSystem = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
constexpr char kNotReadable[] = "This desktop does not let programs read the screen.";

TEST(FormatMessage, GivesThePlatformsTextForItsCode)
{
    char text[128];
    // Filled with x, so the terminator that the string comparison needs has to come from the call.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(FormatMessageA(kFromSystem, nullptr, ERROR_SCREEN_NOT_READABLE, 0, text, sizeof text, nullptr),
              std::strlen(kNotReadable));
    EXPECT_STREQ(text, kNotReadable);
    // Without FORMAT_MESSAGE_IGNORE_INSERTS the answer has the same length: the flag is accepted
    // but not required.
    EXPECT_EQ(
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_SCREEN_NOT_READABLE, 0, text, sizeof text, nullptr),
        std::strlen(kNotReadable));
}

// Each reason the screen could not be read has its own sentence, for the second line of the
// press's message box.
TEST(FormatMessage, GivesEveryScreenReasonASentenceOfItsOwn)
{
    const DWORD codes[] = {
        ERROR_SCREEN_NOT_READABLE,      ERROR_SCREEN_NO_SESSION_BUS,   ERROR_SCREEN_BUS_SILENT,
        ERROR_SCREEN_BUS_LOST,          ERROR_SCREEN_NO_PORTAL,        ERROR_SCREEN_PORTAL_LEFT,
        ERROR_SCREEN_PORTAL_FAILED,     ERROR_SCREEN_READ_REFUSED,     ERROR_SCREEN_READ_CANCELLED,
        ERROR_SCREEN_READ_TIMEOUT,      ERROR_SCREEN_READ_STOPPED,     ERROR_SCREEN_PICTURE_UNREADABLE,
        ERROR_SCREEN_PICTURE_TOO_LARGE, ERROR_SCREEN_PICTURE_TOO_SMALL};
    std::vector<std::string> texts;
    for (const DWORD code : codes) {
        char text[256];
        const DWORD length = FormatMessageA(kFromSystem, nullptr, code, 0, text, sizeof text, nullptr);
        ASSERT_GT(length, 0u) << std::hex << code;
        // A length of 255 would fill the buffer and could be a cut sentence, so only a shorter one
        // counts as whole.
        ASSERT_LT(length, sizeof text - 1) << std::hex << code;
        EXPECT_EQ(text[length - 1], '.') << text;
        EXPECT_EQ(std::strchr(text, '\n'), nullptr) << text;
        // Looked up before it is added, so a text is compared only with those of earlier codes.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), text), 0) << "two reasons say: " << text;
        texts.push_back(text);
    }
}

TEST(FormatMessage, CutsTheTextToTheBuffer)
{
    char text[8];
    std::memset(text, 'x', sizeof text);
    // Eight bytes hold seven characters and the terminator; the result counts the characters
    // stored, not the length of the full sentence.
    EXPECT_EQ(FormatMessageA(kFromSystem, nullptr, ERROR_SCREEN_NOT_READABLE, 0, text, sizeof text, nullptr), 7u);
    EXPECT_STREQ(text, "This de");
}

TEST(FormatMessage, GivesNothingForWhatItDoesNotKnow)
{
    struct Case {
        const char* name;
        DWORD flags;
        DWORD code;
        DWORD size;
    };
    // Each case differs from a working call in one argument. The 51-character sentence fits in 64
    // bytes, so only NoRoom fails for its size.
    const Case cases[] = {
        {"NoCodeAtAll", kFromSystem, ERROR_SUCCESS, 64},
        {"UnknownCode", kFromSystem, 0x20000FFF, 64},
        {"NotFromTheSystem", FORMAT_MESSAGE_IGNORE_INSERTS, ERROR_SCREEN_NOT_READABLE, 64},
        {"OtherFlags", kFromSystem | 0x00000100, ERROR_SCREEN_NOT_READABLE, 64},
        {"NoRoom", kFromSystem, ERROR_SCREEN_NOT_READABLE, 0},
    };
    for (const Case& c : cases) {
        char text[64];
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(FormatMessageA(c.flags, nullptr, c.code, 0, text, c.size, nullptr), 0u) << c.name;
        // With room, a failure leaves an empty string; with size 0 not even the terminator may be
        // written, so the x must survive.
        if (c.size > 0)
            EXPECT_EQ(text[0], '\0') << c.name;
        else
            EXPECT_EQ(text[0], 'x') << c.name << ": wrote into a buffer of no size";
    }
}

}  // namespace
