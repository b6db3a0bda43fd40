#pragma once
// What the battle asks of the screen. The battle never touches a widget: it queues requests and
// the user-interface thread drains them, playing sounds and animations.

#include <cstdint>
#include <vector>

struct ScreenRequest {
    enum class Kind { Sound, Explosion, Gunsmoke, Repaint };
    Kind kind = Kind::Repaint;
    int32_t soundKind = 0; // Sound: 1 musketry, 2 cheers, 3 cannons, 4 infantry, 5 cavalry marching
    int32_t x = 0;         // Explosion, Gunsmoke: centre in the battle's pixels (design size)
    int32_t y = 0;
};

namespace ScreenRequests {

void Push(const ScreenRequest& request);
// Takes every queued request, oldest first.
std::vector<ScreenRequest> Drain();
void Clear();

} // namespace ScreenRequests

namespace modSound {

// Asks for the sound of that kind; returns at once.
void StartSoundThread(int32_t kind);

} // namespace modSound

namespace modGraphics {

// Asks for an explosion or a puff of gun smoke centred on (x, y) in the battle's pixels, the
// map's design size; the view shows it at its own size.
void StartExplosionThread(int32_t x, int32_t y);
void StartGunsmokeThread(int32_t x, int32_t y);

} // namespace modGraphics
