#pragma once

#include <array>

// Rows of the displacement table as loaded at start-up. Nothing reads them
// yet; the room for 301 rows is what the table was laid out for, and rows
// beyond it are not kept.
struct DisplacementRow
{
    long double size_min = 0;
    long double size_max = 0;
    long double displac = 0;
};

struct DisplacementTable
{
    static constexpr int Capacity = 301;
    std::array<DisplacementRow, Capacity> rows{};
    int DisplacementCount = 0;
};
