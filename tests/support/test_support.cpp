#include "test_support.h"

#include "foundation/BattleMutex.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <QCryptographicHash>
#include <QFile>

namespace testsupport {

QString RunDir() { return QStringLiteral(DUNSMARROW_RUN_DIR); }
QString SourceDir() { return QStringLiteral(DUNSMARROW_SOURCE_DIR); }
QString ResourcePath(const QString& name) { return RunDir() + QStringLiteral("/resources/") + name; }

bool HasInk(const QImage& image, const QRect& area, const QColor& ink, double share)
{
    // Over white, ink covering a share t of a pixel darkens each channel by t times the ink's
    // own distance from white; the channel farthest from white measures t, the others must agree.
    const double inkDepth[3] = {255.0 - ink.red(), 255.0 - ink.green(), 255.0 - ink.blue()};
    const int deepest = static_cast<int>(std::max_element(inkDepth, inkDepth + 3) - inkDepth);
    if (inkDepth[deepest] <= 0) {
        return false; // white ink never shows over white
    }
    constexpr double kTolerance = 24; // rounding of the see-through layer and of the blending
    const QRect within = area.intersected(image.rect());
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const double alpha = c.alphaF();
            const double depth[3] = {(255.0 - c.red()) * alpha, (255.0 - c.green()) * alpha,
                                     (255.0 - c.blue()) * alpha};
            const double covered = depth[deepest] / inkDepth[deepest];
            if (covered < share) {
                continue;
            }
            bool sameInk = true;
            for (int k = 0; k < 3; ++k) {
                sameInk = sameInk && std::abs(depth[k] - covered * inkDepth[k]) <= kTolerance;
            }
            if (sameInk) {
                return true;
            }
        }
    }
    return false;
}

QByteArray FileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

bool FreeForOthers(BattleMutex& mutex)
{
    bool taken = false;
    std::thread([&] {
        taken = mutex.try_lock();
        if (taken) {
            mutex.unlock();
        }
    }).join();
    return taken;
}

} // namespace testsupport
