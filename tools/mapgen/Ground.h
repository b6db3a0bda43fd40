#pragma once
// The battlefield's description (data/battlefield/dunsmarrow.ground) and the geometry that both
// pictures are drawn from: the player's map and the terrain picture whose green channel is the
// terrain measure. Both renderers build the same GroundScene, so what the player sees is what
// slows units and gives them cover.
//
// Header-only so that the tests can read the same description and check the pictures against it.

#include <QFile>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace ground {

struct GeoPoint {
    double lat = 0;
    double lon = 0;
};

// One line of the description: kind [class] "name" [key value ...] : lat lon, lat lon, ...
struct Feature {
    std::string kind;
    std::string cls;
    std::string name;
    std::map<std::string, double> values;
    std::vector<GeoPoint> points;
    int line = 0;

    double value(const std::string& key, double fallback) const
    {
        auto it = values.find(key);
        return it == values.end() ? fallback : it->second;
    }
};

struct Ground {
    GeoPoint upperLeft;
    GeoPoint lowerRight;
    GeoPoint objective;
    std::uint64_t farmlandSeed = 1;
    double farmlandSize = 0.2; // miles
    std::vector<Feature> features;

    std::vector<const Feature*> ofKind(const std::string& kind) const
    {
        std::vector<const Feature*> found;
        for (const Feature& f : features)
            if (f.kind == kind)
                found.push_back(&f);
        return found;
    }
    const Feature* named(const std::string& name) const
    {
        for (const Feature& f : features)
            if (f.name == name)
                return &f;
        return nullptr;
    }
};

// Every kind of feature the renderers know, with the number of points it needs (0: any number
// of at least two; 1: exactly one; -1: none).
inline int PointsNeeded(const std::string& kind)
{
    static const std::map<std::string, int> kinds = {
        {"frame", 2}, {"objective", 1}, {"farmland", -1}, {"hill", 1}, {"ridge", 0}, {"stream", 0},
        {"woods", 3}, {"orchard", 3}, {"rocks", 3}, {"road", 0}, {"railway", 0}, {"street", 0},
        {"block", 3}, {"square", 3}, {"building", 3}, {"cemetery", 3}, {"town", 1}, {"farm", 1},
        {"label", 1}};
    auto it = kinds.find(kind);
    return it == kinds.end() ? -2 : it->second;
}

// Reads the description. On a fault, returns false with a message naming the line.
inline bool ParseGround(const std::string& text, Ground& g, std::string& error)
{
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    bool haveFrame = false;
    bool haveObjective = false;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = raw;
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        Feature f;
        f.line = lineNo;
        std::string head = line;
        std::string body;
        auto colon = line.find(" : ");
        if (colon != std::string::npos) {
            head = line.substr(0, colon);
            body = line.substr(colon + 3);
        }
        // head: words, with one optional quoted name
        std::vector<std::string> words;
        for (size_t i = 0; i < head.size();) {
            if (head[i] == ' ' || head[i] == '\t' || head[i] == '\r') {
                ++i;
            } else if (head[i] == '"') {
                auto end = head.find('"', i + 1);
                if (end == std::string::npos)
                    return fail("unterminated name");
                f.name = head.substr(i + 1, end - i - 1);
                i = end + 1;
            } else {
                auto end = head.find_first_of(" \t\r", i);
                if (end == std::string::npos)
                    end = head.size();
                words.push_back(head.substr(i, end - i));
                i = end;
            }
        }
        if (words.empty())
            return fail("no kind");
        f.kind = words[0];
        size_t w = 1;
        const int needed = PointsNeeded(f.kind);
        if (needed == -2)
            return fail("unknown kind '" + f.kind + "'");
        // a class is a word not followed by a number
        if (w < words.size() && (w + 1 >= words.size() || words.size() % 2 == 0)) {
            f.cls = words[w++];
        }
        for (; w + 1 < words.size(); w += 2) {
            try {
                size_t used = 0;
                f.values[words[w]] = std::stod(words[w + 1], &used);
                if (used != words[w + 1].size())
                    return fail("bad number '" + words[w + 1] + "'");
            } catch (...) {
                return fail("bad number '" + words[w + 1] + "'");
            }
        }
        if (w < words.size())
            return fail("stray word '" + words[w] + "'");
        std::istringstream pts(body);
        std::string item;
        while (std::getline(pts, item, ',')) {
            std::istringstream one(item);
            GeoPoint p;
            std::string extra;
            if (!(one >> p.lat >> p.lon) || (one >> extra))
                return fail("bad point '" + item + "'");
            f.points.push_back(p);
        }
        const int n = static_cast<int>(f.points.size());
        if ((needed == -1 && n != 0) || (needed == 0 && n < 2) || (needed == 1 && n != 1) ||
            (needed == 2 && n != 2) || (needed == 3 && n < 3))
            return fail("wrong number of points for '" + f.kind + "'");
        if (f.kind == "frame") {
            g.upperLeft = f.points[0];
            g.lowerRight = f.points[1];
            haveFrame = true;
            continue;
        }
        if (f.kind == "objective") {
            g.objective = f.points[0];
            haveObjective = true;
            continue;
        }
        if (f.kind == "farmland") {
            g.farmlandSeed = static_cast<std::uint64_t>(f.value("seed", 1));
            g.farmlandSize = f.value("size", 0.2);
            continue;
        }
        g.features.push_back(f);
    }
    if (!haveFrame || !haveObjective) {
        lineNo = 0;
        return fail("the frame and the objective are required");
    }
    if (!(g.upperLeft.lat > g.lowerRight.lat && g.upperLeft.lon < g.lowerRight.lon)) {
        lineNo = 0;
        return fail("the frame must have north up and west left");
    }
    for (const Feature& f : g.features)
        for (const GeoPoint& p : f.points)
            if (p.lat > g.upperLeft.lat + 1e-9 || p.lat < g.lowerRight.lat - 1e-9 ||
                p.lon < g.upperLeft.lon - 1e-9 || p.lon > g.lowerRight.lon + 1e-9) {
                lineNo = f.line;
                return fail("point outside the frame");
            }
    return true;
}

// Reads and parses the description file at `path` for the generator programs; says on standard
// error what is wrong.
inline bool ReadGroundFile(const char* path, Ground& g)
{
    QFile in(QString::fromLocal8Bit(path));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return false;
    }
    std::string error;
    if (!ParseGround(in.readAll().toStdString(), g, error)) {
        std::fprintf(stderr, "%s: %s\n", path, error.c_str());
        return false;
    }
    return true;
}

// Equirectangular projection of the frame onto a picture of the given size, north up: the
// picture's edges are the frame's edges.
struct Projection {
    GeoPoint upperLeft;
    GeoPoint lowerRight;
    double width = 1;
    double height = 1;

    QPointF toPixel(const GeoPoint& p) const
    {
        return {(p.lon - upperLeft.lon) / (lowerRight.lon - upperLeft.lon) * width,
                (upperLeft.lat - p.lat) / (upperLeft.lat - lowerRight.lat) * height};
    }
    // Pixels per statute mile, east-west, at the middle of the frame (sphere of 6378.135 km).
    double pixelsPerMile() const
    {
        const double pi = 3.14159265358979323846;
        const double radiusMiles = 6378.135 * 0.621371;
        const double midLat = (upperLeft.lat + lowerRight.lat) / 2 * pi / 180;
        const double miles = (lowerRight.lon - upperLeft.lon) * pi / 180 * radiusMiles * std::cos(midLat);
        return width / miles;
    }
};

// A deterministic random source for the farmland and the map's ornaments: the same seed gives
// the same fields on every machine (SplitMix64 with an explicit formula for reals).
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    std::uint64_t m_state;
};

// Kinds of open ground of the farmland's fields.
enum class FieldKind { Pasture, Meadow, Wheat, Corn };

struct Field {
    QPolygonF outline;
    FieldKind kind;
};

// The geometry of the ground at one picture size, in pixels.
struct Line {
    const Feature* feature;
    QPolygonF path;
};
struct Area {
    const Feature* feature;
    QPolygonF outline;
};

struct GroundScene {
    Projection proj;
    double pxPerMile = 1;
    std::vector<Field> fields;
    std::vector<Area> areas;   // woods, orchards, rocks, blocks, squares, buildings, cemeteries
    std::vector<Line> lines;   // roads, streets, streams, railways, ridges
    std::vector<const Feature*> points; // hills, farms, town and other labels

    QPolygonF polygonOf(const Feature& f) const
    {
        QPolygonF poly;
        for (const GeoPoint& p : f.points)
            poly << proj.toPixel(p);
        return poly;
    }
};

// Widths in pixels (at 1488 pixels across) of the line features, the same in both pictures.
inline double LineWidth(const Feature& f, double scale)
{
    double w = 0;
    if (f.kind == "road")
        w = f.cls == "pike" ? 11 : f.cls == "road" ? 9 : 6;
    else if (f.kind == "street")
        w = 7;
    else if (f.kind == "stream")
        w = f.cls == "creek" ? 6 : 4;
    else if (f.kind == "railway")
        w = 5;
    return w * scale;
}

inline GroundScene BuildScene(const Ground& g, int width, int height)
{
    GroundScene s;
    s.proj = Projection{g.upperLeft, g.lowerRight, double(width), double(height)};
    s.pxPerMile = s.proj.pixelsPerMile();
    // Fields: a jittered grid of fenced parcels over the whole frame.
    const double cell = g.farmlandSize * s.pxPerMile;
    const int nx = static_cast<int>(std::ceil(width / cell)) + 2;
    const int ny = static_cast<int>(std::ceil(height / cell)) + 2;
    Rng rng(g.farmlandSeed);
    std::vector<QPointF> grid(static_cast<size_t>(nx * ny));
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            grid[static_cast<size_t>(j * nx + i)] =
                QPointF((i - 1) * cell + rng.range(-0.3, 0.3) * cell, (j - 1) * cell + rng.range(-0.3, 0.3) * cell);
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            QPolygonF q;
            q << grid[static_cast<size_t>(j * nx + i)] << grid[static_cast<size_t>(j * nx + i + 1)]
              << grid[static_cast<size_t>((j + 1) * nx + i + 1)] << grid[static_cast<size_t>((j + 1) * nx + i)];
            const double r = rng.uniform();
            FieldKind k = r < 0.30 ? FieldKind::Pasture : r < 0.45 ? FieldKind::Meadow : r < 0.75 ? FieldKind::Wheat : FieldKind::Corn;
            // Some parcels are split in two long strips, as farms were.
            if (rng.uniform() < 0.35) {
                QPointF a = (q[0] + q[1]) / 2, b = (q[3] + q[2]) / 2;
                QPolygonF left, right;
                left << q[0] << a << b << q[3];
                right << a << q[1] << q[2] << b;
                FieldKind k2 = rng.uniform() < 0.5 ? FieldKind::Wheat : FieldKind::Pasture;
                s.fields.push_back({left, k});
                s.fields.push_back({right, k2});
            } else {
                s.fields.push_back({q, k});
            }
        }
    for (const Feature& f : g.features) {
        const int needed = PointsNeeded(f.kind);
        if (f.kind == "hill" || f.kind == "farm" || f.kind == "town" || f.kind == "label")
            s.points.push_back(&f);
        else if (needed == 3)
            s.areas.push_back({&f, s.polygonOf(f)});
        else
            s.lines.push_back({&f, s.polygonOf(f)});
    }
    return s;
}

// The terrain measure (green channel) of each kind of ground. Classes as the combat reads them:
// 0-64 open field, 65-128 light cover, 129-255 heavy cover; movement slows as green rises.
namespace green {
constexpr int Pike = 4;
constexpr int Road = 8;
constexpr int Street = 8;
constexpr int Lane = 12;
constexpr int Railway = 16;
constexpr int Pasture = 20;
constexpr int Meadow = 26;
constexpr int Wheat = 42;
constexpr int Corn = 52;
constexpr int Fence = 58;
constexpr int Stream = 62;
constexpr int Orchard = 80;
constexpr int LightWoods = 100;
constexpr int Cemetery = 112;
constexpr int HeavyWoods = 150;
constexpr int TownBlock = 170;
constexpr int Rocks = 190;
constexpr int Building = 220;
} // namespace green

// The house and barn of a farmstead, beside its point.
inline std::vector<QRectF> FarmBuildings(const QPointF& at, double scale)
{
    return {QRectF(at.x() - 4 * scale, at.y() - 3 * scale, 8 * scale, 6 * scale),
            QRectF(at.x() + 6 * scale, at.y() - 8 * scale, 11 * scale, 7 * scale)};
}

inline int FieldGreen(FieldKind k)
{
    switch (k) {
    case FieldKind::Pasture: return green::Pasture;
    case FieldKind::Meadow: return green::Meadow;
    case FieldKind::Wheat: return green::Wheat;
    case FieldKind::Corn: return green::Corn;
    }
    return green::Pasture;
}

inline int AreaGreen(const Feature& f)
{
    if (f.kind == "woods")
        return f.cls == "heavy" ? green::HeavyWoods : green::LightWoods;
    if (f.kind == "orchard")
        return green::Orchard;
    if (f.kind == "rocks")
        return green::Rocks;
    if (f.kind == "block")
        return green::TownBlock;
    if (f.kind == "building")
        return green::Building;
    if (f.kind == "cemetery")
        return green::Cemetery;
    return green::Street; // square
}

inline int LineGreen(const Feature& f)
{
    if (f.kind == "road")
        return f.cls == "pike" ? green::Pike : f.cls == "road" ? green::Road : green::Lane;
    if (f.kind == "street")
        return green::Street;
    if (f.kind == "stream")
        return green::Stream;
    if (f.kind == "railway")
        return green::Railway;
    return -1; // ridges are relief only
}

} // namespace ground
