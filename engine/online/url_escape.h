// Percent-encoding of form values for the HTTP client.
#pragma once
#include "engine/core/string.h"

// Replaces the characters with a meaning in URLs, control bytes and bytes above 127 by their
// percent codes (upper-case hexadecimal); letters, digits and - . _ ~ ! * ' ( ) stay.
TString UrlEscape(const char* text);
