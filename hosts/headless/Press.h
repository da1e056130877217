#pragma once
// A key or pad line of a script, delivered to the game: the back key to the
// key listeners, everything else to the focus navigator. The headless driver,
// the window's --script and the monkey share it.

#include "hosts/headless/Script.h"

namespace headless {

void deliverPress(Press press, char shortcut = 0);

}  // namespace headless
