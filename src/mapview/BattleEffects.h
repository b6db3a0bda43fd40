#pragma once
// The effects of the battle on the screen: the sounds, and the explosions and puffs of gun smoke
// over the map. The window hands it what the battle queued (BattleState) on the
// user-interface thread; the animations are drawn by a see-through layer laid over the map,
// which follows the map's size and lets the mouse through to it. A frame shown has the map copy
// its buffer over the frame's rectangle, and an animation that ends over the rectangle of its
// first frame (BufferToScreenRect); the layer then draws what still runs there.
//
//     effects.Handle(request);   // for each queued request; repaints are left to the caller
//     effects.StopSounds();      // when the window closes

#include "foundation/BattleState.h"
#include "mapview/Animations.h"
#include "mapview/BattleSounds.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class MapCanvas;
class QPainter;

class BattleEffects {
public:
    // The pictures come from the map's files, and so do the sounds unless another output is
    // given. random: the effects' one source, shared by the sounds and the animations
    // (user-interface thread only); a source of the effects' own seed when not given.
    explicit BattleEffects(MapCanvas& map, std::shared_ptr<SoundOutput> output = nullptr,
                           MillisecondClock clock = SteadyMilliseconds,
                           std::shared_ptr<RandomSource> random = nullptr);
    ~BattleEffects();
    BattleEffects(const BattleEffects&) = delete;
    BattleEffects& operator=(const BattleEffects&) = delete;

    // Plays a sound or starts an animation. Answers false for the requests it leaves to its
    // caller (repaints) and for animations that cannot be shown.
    bool Handle(const ScreenRequest& request);
    // Draws the running animations; the layer over the map calls it after the map's own paint.
    void Paint(QPainter& g) const;
    // Stops the sound players (the sounds already playing play to their ends).
    void StopSounds();

    BattleSounds& Sounds() { return m_sounds; }
    Animations& Overlays() { return m_animations; }
    // The see-through layer over the map.
    QWidget* Layer() const { return m_layer.data(); }

private:
    // Made before the sounds and the animations, which draw from it.
    std::shared_ptr<RandomSource> m_random;
    BattleSounds m_sounds;
    Animations m_animations;
    QPointer<QWidget> m_layer;
};
