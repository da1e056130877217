#include "hosts/headless/Screenshot.h"

namespace headless {
bool saveScreenshot(const std::string&, std::string* error)
{
    if (error) *error = "drawing is not available in this build";
    return false;
}
}  // namespace headless
