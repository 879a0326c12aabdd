// The one conversion of a script's number into an int.
#include "engine/script/script_number.h"

#include "engine/core/log.h"

#include <climits>

bool ScriptNumberToInt(double number, int* out, const char* caller) {
    // Both bounds are exact doubles; NaN fails either comparison.
    if (!(number > double(INT_MIN) - 1.0 && number < double(INT_MAX) + 1.0)) {
        LogPrintf("%s: %g is no number an int holds", caller, number);
        return false;
    }
    *out = int(number);
    return true;
}
