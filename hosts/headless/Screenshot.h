#pragma once
// Draws the current frame into an offscreen 1136 x 640 target and saves it as PNG.
#include <string>
namespace headless {
bool saveScreenshot(const std::string& file, std::string* error);
}
