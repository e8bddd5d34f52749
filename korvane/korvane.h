// KORVANE, the main program: start-up, the credits and the main menu.
#pragma once

#include <cstdint>
#include <vector>

// The PCX kit's work memory for every picture: 10001 16-bit integers, handed over at start.
extern std::vector<int16_t> PictureWorkBuffer;

// The whole program; returns its exit code.
int KorvaneMain();
// The main menu, entered again after every screen it leads to; never returns.
[[noreturn]] void MainMenu();
