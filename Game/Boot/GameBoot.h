#pragma once
// What the boot owns at start-up: the script host's asset access over the
// asset pipeline, the server connection, and the hooks that join the update
// flow, the SDK manager and the connection to the scene loader.
#include <string>

namespace game {

class GameBoot {
public:
    // Installs the pipeline's assets for the script host (resource folder:
    // where loose script resources live), creates the server connection and
    // joins the flows. Idempotent; asset access already installed is kept.
    static void Install(const std::string& resourceFolder);
};

} // namespace game
