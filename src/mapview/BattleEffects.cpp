#include "mapview/BattleEffects.h"

#include "mapview/MapCanvas.h"
#include "platform/Random.h"

#include <QEvent>
#include <QPainter>

namespace {

// A layer the size of the map, over it, drawing the animations: it has no background of its own
// and takes no mouse events and no focus, so the map looks and behaves as if it were not there.
class EffectsLayer : public QWidget {
public:
    EffectsLayer(QWidget& map, const BattleEffects& effects) : QWidget(&map), m_effects(effects)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAutoFillBackground(false);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(map.rect());
        map.installEventFilter(this);
        raise();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter g(this);
        m_effects.Paint(g);
    }

private:
    const BattleEffects& m_effects;
};

} // namespace

BattleEffects::BattleEffects(MapCanvas& map, std::shared_ptr<SoundOutput> output, MillisecondClock clock,
                             std::shared_ptr<RandomSource> random)
    : m_random(random ? std::move(random) : std::make_shared<RandomSource>(EffectsSeed)),
      m_sounds(output ? std::move(output) : GameSoundOutput(map.Files()), clock, m_random),
      m_animations(
          map.SharedFiles(),
          [map = QPointer<MapCanvas>(&map)](const QRect& area) {
              // The map shows its ground again, and the layer over it what still runs.
              if (map) {
                  map->BufferToScreenRect(area.x(), area.y(), area.width(), area.height());
              }
          },
          [map = QPointer<MapCanvas>(&map)](const QRect& area) {
              if (map) {
                  map->BufferToScreenRect(area.x(), area.y(), area.width(), area.height());
              }
          },
          clock, m_random)
{
    m_layer = new EffectsLayer(map, *this);
}

BattleEffects::~BattleEffects()
{
    delete m_layer.data();
}

bool BattleEffects::Handle(const ScreenRequest& request)
{
    switch (request.kind) {
    case ScreenRequest::Kind::Sound:
        m_sounds.StartSoundThread(request.soundKind);
        return true;
    case ScreenRequest::Kind::Explosion:
        return m_animations.StartExplosionThread(request.x, request.y);
    case ScreenRequest::Kind::Gunsmoke:
        return m_animations.StartGunsmokeThread(request.x, request.y);
    case ScreenRequest::Kind::Repaint:
        break;
    }
    return false;
}

void BattleEffects::Paint(QPainter& g) const
{
    m_animations.Paint(g);
}

void BattleEffects::StopSounds()
{
    m_sounds.KillSoundThreads();
}
