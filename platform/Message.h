/*
 * Windows-style message types, plus helpers that pack two 16-bit values into one parameter.
 */
#pragma once

#include <cstdint>

// The window-message vocabulary the programs speak between their windows and threads.
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;

constexpr UINT WM_USER = 0x400;

struct Message {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// MakeParam(2, 5) gives 0x20005, and HighWord and LowWord give back 2 and 5; input bits above 16
// are dropped.
constexpr WPARAM MakeParam(unsigned high, unsigned low) {
    return (static_cast<WPARAM>(high & 0xFFFF) << 16) | (low & 0xFFFF);
}
constexpr unsigned HighWord(std::uintptr_t value) { return static_cast<unsigned>((value >> 16) & 0xFFFF); }
constexpr unsigned LowWord(std::uintptr_t value) { return static_cast<unsigned>(value & 0xFFFF); }
