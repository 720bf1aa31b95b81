#pragma once
// Fixed-point texts of floats as printf writes them, without printf: a year's
// report and activity log print millions of quantities and values, and
// printf itself is the slow part of writing them.

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

/// printf of the float's value as a double with "%.2f" (nPlaces 2) or "%f"
/// (6), byte for byte: the exact binary value rounded to the nearest, an
/// exact half to the even digit, as the C library rounds.
inline void AppendFixed(std::string& out, float fValue, int nPlaces)
{
    static const uint64_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    uint32_t nBits;
    memcpy(&nBits, &fValue, sizeof nBits);
    const int nExponent = static_cast<int>((nBits >> 23) & 0xFF);
    uint64_t nMantissa = nBits & 0x7FFFFF;
    if (nExponent == 0xFF || nExponent > 127 + 39) {
        // Infinities, NaNs and values past 2^40 (never a quantity or cost).
        char szText[512];
        snprintf(szText, sizeof szText, nPlaces == 2 ? "%.2f" : "%f", static_cast<double>(fValue));
        out += szText;
        return;
    }
    // The value is nMantissa * 2^nShift exactly.
    int nShift = 1 - 127 - 23;
    if (nExponent != 0) {
        nMantissa |= 0x800000;
        nShift = nExponent - 127 - 23;
    }
    const unsigned __int128 nScaled = static_cast<unsigned __int128>(nMantissa) * kPowers[nPlaces];
    uint64_t nDigits = 0;
    if (nShift >= 0) {
        nDigits = static_cast<uint64_t>(nScaled << nShift);
    } else if (-nShift < 100) {
        const int k = -nShift;
        const unsigned __int128 nQuotient = nScaled >> k;
        const unsigned __int128 nRest = nScaled - (nQuotient << k);
        const unsigned __int128 nHalf = static_cast<unsigned __int128>(1) << (k - 1);
        nDigits = static_cast<uint64_t>(nQuotient);
        if (nRest > nHalf || (nRest == nHalf && (nDigits & 1) != 0))
            nDigits++;
    }
    char szText[64];
    char* p = szText + sizeof szText;
    *--p = '\0';
    uint64_t nWhole = nDigits / kPowers[nPlaces];
    uint64_t nFraction = nDigits % kPowers[nPlaces];
    for (int i = 0; i < nPlaces; i++) {
        *--p = static_cast<char>('0' + nFraction % 10);
        nFraction /= 10;
    }
    *--p = '.';
    do {
        *--p = static_cast<char>('0' + nWhole % 10);
        nWhole /= 10;
    } while (nWhole != 0);
    if ((nBits >> 31) != 0)  // also -0.00, as printf writes it
        *--p = '-';
    out += p;
}
