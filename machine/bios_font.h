// The 8x8 character set of the video BIOS for codes 0-127.
#pragma once
#include <cstdint>
namespace platform {
extern const uint8_t biosFont[128][8];
}
