// Levels for the gallery's tests: as many different small winnable levels as a test needs, and the
// level pack's files.
#pragma once

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>

#include "server/protocol/base64url.h"

// The n-th level of its kind: Corvel one cell from the left end of a corridor, the exit just past
// that end, the Brugak shut in a cell at the right end; rows of closed cells below make each n a
// board of its own. "aa" wins (par 2), "daaa" wins in 4, and walking right into the Brugak ("d" for
// each cell between) loses.
inline std::string corridorLevel(int n) {
    const int width = 4 + n % 60, height = 1 + n / 60;
    std::string text = std::to_string(width) + " " + std::to_string(height) + "\n1 0\n" + std::to_string(width - 1) + " 0\n-1 0\n";
    for (int x = 0; x < width; ++x) text += x < width - 1 ? "12\n" : "0\n";
    for (int i = width; i < width * height; ++i) text += "0\n";
    return text;
}

// The keys that walk Corvel into the Brugak in corridorLevel(n).
inline std::string corridorLoss(int n) { return std::string(static_cast<std::size_t>(2 + n % 60), 'd'); }

// A fresh corridor level for each call in this test program.
inline std::string freshCorridor(int* number = nullptr) {
    static std::atomic<int> next{0};
    const int n = next++;
    if (number) *number = n;
    return corridorLevel(n);
}

// A side x side board of open cells, Corvel in one corner and the Brugak shut in a closed cell in
// the other, the exit beside Corvel's row: winnable in `side` keys, and over 1024 cells from 33 on,
// where the analysis counts no traps and measures no depth.
inline std::string openBoardLevel(int side) {
    const std::string last = std::to_string(side - 1);
    std::string text = std::to_string(side) + " " + std::to_string(side) + "\n0 0\n" + last + " " + last + "\n" + std::to_string(side) + " 0\n";
    for (int i = 0; i < side * side; ++i) text += i == side * side - 1 ? "0\n" : "15\n";
    return text;
}

inline std::string packLevel(const std::string& name) {
    std::ifstream in(std::string(CORVEL_SOURCE_DIR) + "/levels/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
