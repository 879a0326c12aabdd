// Blowfish's initial tables are the hexadecimal fraction of pi. We compute them rather than
// carry a table: a Rabinowitz-Wagon spigot run in base 2^32 yields one word per pass.
#include "engine/core/gen/pi_spigot.h"

#include <vector>

// pi = 2 + 1/3 (2 + 2/5 (2 + 3/7 (2 + ...))). Cell j of the array holds the digit whose
// radix is j / (2j + 1); each pass multiplies the whole number by 2^32 and carries right to
// left, leaving the next word of the fraction in cell 0.
void ComputePiFractionWords(uint32_t* out) {
    const int guardWords = 4;  // absorb carries into the last words kept
    const int wordsWanted = kPiWordCount + guardWords;
    const int termsPerWord = 32;  // each term adds about one bit
    const int totalTerms = (wordsWanted + 2) * termsPerWord;

    std::vector<uint64_t> cells(totalTerms, 2);
    // Word 0 is the integer part (3); words 1.. are the fraction. Values may briefly exceed
    // 32 bits because cell 0 can carry into the previous word, resolved below.
    std::vector<uint64_t> words(wordsWanted + 1, 0);

    for (int pass = 0; pass <= wordsWanted; ++pass) {
        // Terms far to the right no longer reach the words still to come.
        int terms = (wordsWanted - pass + 2) * termsPerWord;
        if (terms > totalTerms)
            terms = totalTerms;
        if (pass > 0) {
            for (int j = 0; j < terms; ++j)
                cells[j] <<= 32;
        }
        for (int j = terms - 1; j >= 1; --j) {
            const uint64_t radix = 2 * static_cast<uint64_t>(j) + 1;
            const uint64_t quotient = cells[j] / radix;
            cells[j] -= quotient * radix;
            cells[j - 1] += quotient * static_cast<uint64_t>(j);
        }
        words[pass] = cells[0];
        cells[0] = 0;
        // The remainder left in the series can exceed one unit, so a word may come out one
        // too small; the next word then exceeds 2^32 and carries back.
        for (int k = pass; k > 0 && words[k] >> 32; --k) {
            words[k - 1] += words[k] >> 32;
            words[k] &= 0xFFFFFFFFu;
        }
    }
    for (int i = 0; i < kPiWordCount; ++i)
        out[i] = static_cast<uint32_t>(words[i + 1]);
}
