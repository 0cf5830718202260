/*
 * Uses a relative name, so the current directory decides where the file lands.
 */
#include "test_tga_file.h"

#include "tga_file.h"

bool WriteTestTga(std::uint8_t imageType, int width, int height, const std::vector<std::uint32_t>& pixels)
{
    return testing_tga::WriteFile("test.tga", testing_tga::Tga32Bytes(imageType, width, height, pixels));
}
