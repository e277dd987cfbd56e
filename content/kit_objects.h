// The ad kit's persistent objects, created the way the launcher scene carries them. The launcher's
// builder creates them, and so does a run that starts directly on another scene.
#pragma once

namespace content {

/// Creates the kit's persistent objects as scene data of the scene being built: "QX_ADManager"
/// (host ad bridge and button router) and the kit's other single-instance managers, and the
/// test objects when the test panels are in play (`CreateKitTestObjects`). Each manager
/// keeps one instance for the whole program: the first created survives scene loads and a later
/// duplicate destroys its own object at creation, so building a scene that carries them again
/// leaves the running ones in place.
void CreateKitObjects();

/// The overlay's part of CreateKitObjects: "QX_BGM Manager" (the background music) and
/// "QX_PausePanelManager" (the health notice and tips).
void CreateOverlayKitObjects();

/// The stored setting that puts the kit's test panels into play: the touch diagnostics (every
/// new touch listed on the simulated native-ad card and handed to the button router), and in the
/// game scene the pop-out drawer and the timed rest notice. An integer, 1 for on; absent or any
/// other value leaves them out, as a player's game has them. The host (or `--pref kitTest=1`)
/// stores it; it is read whenever a scene is built, so it takes effect from the next load.
inline constexpr const char* kKitTestKey = "kitTest";

/// Puts the test panels into play for this process whatever is stored (the executables'
/// `--kit-test`); false leaves it to the stored setting again.
void SetKitTestSwitch(bool on);

/// Whether the kit's test panels are in play: the process switch or the stored setting.
bool KitTestOn();

/// Creates the touch diagnostics ("TouchDetection") when the test panels are in play and none
/// runs yet. The diagnostics keep one instance for the whole program once made.
void CreateKitTestObjects();

/// Whether the kit's objects already run (a launcher or an earlier scene created them). A scene
/// other than the launcher calls CreateKitObjects only when they do not, so a run started
/// directly on it gets the same objects the launcher would have made.
bool KitObjectsRunning();

/// An editing aid for integrators: writes the button router's in-memory lists (with the key-pair
/// edits of this run) back to the "btnManager" asset file, atomically. False (with an error line)
/// when there is no router or writing failed. The running game never calls it on its own.
bool SaveBtnLists();

}  // namespace content
