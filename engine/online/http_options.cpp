// The process-wide HTTP options.
#include "engine/online/http_options.h"

THttpOptions& HttpOptions() {
    static THttpOptions options;
    return options;
}
