// Opening a web page in a browser program, without a shell in between.
#pragma once
#include <string>

namespace tw::platform {

// True for an http or https URL without white space or control characters.
bool IsWebUrl(const std::string& url);

// Starts `program` (default "xdg-open") with the URL as its one argument; refuses anything but
// web URLs. True when the program was started.
bool OpenWebUrl(const std::string& url, const std::string& program = std::string());

}  // namespace tw::platform
