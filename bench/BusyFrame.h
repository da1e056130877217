#pragma once
// The busiest play-screen frame: a question with all its frames in place,
// the prize list sliding in and particle bursts, built by playing the game
// in-process and then held still.

namespace engine {
class Scene;
}

// Starts a session and plays to that frame; the running scene is it.
engine::Scene* buildBusiestFrame();
void endBusiestFrame();
