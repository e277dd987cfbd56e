// The ad kit's persistent objects, created the way the launcher scene carries them. The launcher's
// builder creates them, and so does a run that starts directly on another scene.
#pragma once

namespace content {

/// Creates the kit's persistent objects as scene data of the scene being built: "QX_ADManager"
/// (host ad bridge and button router) and the kit's other single-instance managers. Each manager
/// keeps one instance for the whole program: the first created survives scene loads and a later
/// duplicate destroys its own object at creation, so building a scene that carries them again
/// leaves the running ones in place.
void CreateKitObjects();

/// The overlay's part of CreateKitObjects: "QX_BGM Manager" (the background music) and
/// "QX_PausePanelManager" (the health notice and tips).
void CreateOverlayKitObjects();

/// Whether the kit's objects already run (a launcher or an earlier scene created them). A scene
/// other than the launcher calls CreateKitObjects only when they do not, so a run started
/// directly on it gets the same objects the launcher would have made.
bool KitObjectsRunning();

/// An editing aid for integrators: writes the button router's in-memory lists (with the key-pair
/// edits of this run) back to the "btnManager" asset file, atomically. False (with an error line)
/// when there is no router or writing failed. The running game never calls it on its own.
bool SaveBtnLists();

}  // namespace content
