// Draws the terrain picture "dunsmarrow_topo_1488x1488.bmp" from the battlefield's description.
// Its green channel is the terrain measure that slows units and gives them cover; red and blue
// give a false colour that a person can read. No antialiasing: every pixel carries the exact
// measure of the ground under it.
//
// Usage: dunsmarrow_mapgen_terrain <description> <output.bmp>

#include "Ground.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

QColor Falsecolour(int greenValue, int red, int blue)
{
    return QColor(red, greenValue, blue);
}

void DrawTerrain(const ground::GroundScene& s, QImage& img)
{
    using namespace ground;
    const double scale = img.width() / 1488.0;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    img.fill(Falsecolour(green::Pasture, 200, 110));
    for (const Field& f : s.fields) {
        const int g = FieldGreen(f.kind);
        p.setBrush(Falsecolour(g, f.kind == FieldKind::Corn ? 235 : f.kind == FieldKind::Wheat ? 225 : 195, 110));
        p.drawPolygon(f.outline);
    }
    // Fences along every field's edge.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Falsecolour(green::Fence, 150, 90), std::max(1.0, 2 * scale)));
    for (const Field& f : s.fields)
        p.drawPolygon(f.outline);
    p.setPen(Qt::NoPen);
    for (const Area& a : s.areas) {
        const int g = AreaGreen(*a.feature);
        const bool built = a.feature->kind == "block" || a.feature->kind == "building";
        p.setBrush(Falsecolour(g, built ? 210 : g >= 129 ? 20 : 60, built ? 40 : g >= 129 ? 30 : 50));
        p.drawPolygon(a.outline);
    }
    // Streams, then the railway, streets and roads above them (bridges and fords).
    const char* order[] = {"stream", "railway", "street", "road"};
    for (const char* kind : order)
        for (const Line& l : s.lines) {
            if (l.feature->kind != kind)
                continue;
            const int g = LineGreen(*l.feature);
            const bool water = l.feature->kind == std::string("stream");
            QPen pen(Falsecolour(g, water ? 0 : 250, water ? 255 : 200), LineWidth(*l.feature, scale));
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            p.setPen(pen);
            p.drawPolyline(l.path);
        }
    p.setPen(Qt::NoPen);
    p.setBrush(Falsecolour(green::Building, 255, 0));
    for (const Feature* f : s.points)
        if (f->kind == "farm")
            for (const QRectF& r : FarmBuildings(s.proj.toPixel(f->points[0]), scale))
                p.drawRect(r);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <description> <output.bmp>\n", argv[0]);
        return 2;
    }
    ground::Ground g;
    if (!ground::ReadGroundFile(argv[1], g)) {
        return 1;
    }
    QImage img(1488, 1488, QImage::Format_RGB32);
    DrawTerrain(ground::BuildScene(g, img.width(), img.height()), img);
    if (!img.convertToFormat(QImage::Format_RGB888).save(QString::fromLocal8Bit(argv[2]), "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
