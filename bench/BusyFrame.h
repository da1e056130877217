#pragma once
// The busiest play-screen frame: a question with all its frames in place,
// the prize list sliding in and particle bursts, built by playing the game
// in-process and then held still.

#include <string>
#include <vector>

namespace engine {
class Scene;
}

// Starts a session and plays to that frame; the running scene is it.
// `assetFolders`: where the assets are (empty: the installed or in-tree ones).
engine::Scene* buildBusiestFrame(const std::vector<std::string>& assetFolders = {});
void endBusiestFrame();
