// The two pictures of the battlefield drawn by the build: the player's map and the terrain picture
// whose green channel is the terrain measure, checked against the ground's description.

#include "../../tools/mapgen/Ground.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

namespace {

// Parses the ground description from the source tree. Failures are non-fatal, so the calling test
// goes on with whatever ParseGround left in g.
ground::Ground ReadGround()
{
    ground::Ground g;
    QFile f(testsupport::SourceDir() + QStringLiteral("/data/battlefield/dunsmarrow.ground"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    std::string error;
    EXPECT_TRUE(ground::ParseGround(f.readAll().toStdString(), g, error)) << error;
    return g;
}

// Gives a null image when the file is missing; callers check isNull.
QImage ResourcePicture(const char* name)
{
    return QImage(testsupport::ResourcePath(QString::fromLatin1(name)));
}

// The mean of the outline's vertices rather than the area centroid. For a convex outline it still
// lies inside, which is where the samples must fall.
QPointF Centroid(const QPolygonF& p)
{
    QPointF sum;
    for (const QPointF& q : p)
        sum += q;
    return sum / p.size();
}

// The middle of a line's longest leg.
QPointF MiddleOfLongestLeg(const QPolygonF& p)
{
    // A path of a single point has no leg and returns that point.
    QPointF best = p[0];
    // Starting below zero lets the first leg win even if it has zero length.
    double bestLen = -1;
    for (int i = 0; i + 1 < p.size(); ++i) {
        const QPointF d = p[i + 1] - p[i];
        const double len = std::hypot(d.x(), d.y());
        if (len > bestLen) {
            bestLen = len;
            best = (p[i] + p[i + 1]) / 2;
        }
    }
    return best;
}

TEST(BattlefieldPictures, BothCoverTheFrameAt1488Pixels)
{
    for (const char* name : {"dunsmarrow_1488x1488.bmp", "dunsmarrow_topo_1488x1488.bmp"}) {
        const QImage img = ResourcePicture(name);
        ASSERT_FALSE(img.isNull()) << name;
        EXPECT_EQ(img.size(), QSize(1488, 1488)) << name;
    }
}

TEST(BattlefieldPictures, TerrainGreenMatchesTheGround)
{
    const ground::Ground g = ReadGround();
    const QImage topo = ResourcePicture("dunsmarrow_topo_1488x1488.bmp");
    ASSERT_FALSE(topo.isNull());
    // The scene projects the ground to the picture's own pixel size, so sample points line up with
    // topo pixels.
    const ground::GroundScene scene = ground::BuildScene(g, topo.width(), topo.height());
    // Coordinates are truncated to whole pixels.
    auto greenAt = [&](QPointF p) { return qGreen(topo.pixel(int(p.x()), int(p.y()))); };
    // An empty name matches the first area of the given kind.
    auto areaOf = [&](const std::string& kind, const std::string& name) -> const ground::Area* {
        for (const ground::Area& a : scene.areas)
            if (a.feature->kind == kind && (name.empty() || a.feature->name == name))
                return &a;
        return nullptr;
    };
    auto lineOf = [&](const std::string& name) -> const ground::Line* {
        for (const ground::Line& l : scene.lines)
            if (l.feature->name == name)
                return &l;
        return nullptr;
    };
    struct Sample {
        const char* what;
        QPointF at;
        int low, high;
    };
    std::vector<Sample> samples;
    for (const char* road : {"Caldwater Pike", "Baltown Pike", "Harrowgate Road", "Hagen's Lane"}) {
        const ground::Line* l = lineOf(road);
        ASSERT_TRUE(l) << road;
        // Road samples must read green 0 to 12.
        samples.push_back({road, MiddleOfLongestLeg(l->path), 0, 12});
    }
    const ground::Area* light = areaOf("woods", "Ardell Woods");
    const ground::Area* heavy = areaOf("woods", "Stony Creek Timber");
    const ground::Area* orchard = areaOf("orchard", "Sherrod's Orchard");
    const ground::Area* block = areaOf("block", "");
    const ground::Area* rocks = areaOf("rocks", "Raven Rocks");
    ASSERT_TRUE(light && heavy && orchard && block && rocks);
    // Green bands: light woods and orchards 65 to 128; heavy woods, town blocks and rocks 129 to
    // 255; creeks and open fields 0 to 64.
    samples.push_back({"light woods", Centroid(light->outline), 65, 128});
    samples.push_back({"orchard", Centroid(orchard->outline), 65, 128});
    samples.push_back({"heavy woods", Centroid(heavy->outline), 129, 255});
    samples.push_back({"a block of the town", Centroid(block->outline), 129, 255});
    samples.push_back({"rocks", Centroid(rocks->outline), 129, 255});
    const ground::Line* creek = lineOf("Conewell Creek");
    ASSERT_TRUE(creek);
    samples.push_back({"a creek", MiddleOfLongestLeg(creek->path), 0, 64});
    // Open farmland far from any feature.
    samples.push_back({"open fields", scene.proj.toPixel({39.8130, -77.2735}), 0, 64});
    for (const Sample& s : samples) {
        const int green = greenAt(s.at);
        EXPECT_GE(green, s.low) << s.what;
        EXPECT_LE(green, s.high) << s.what;
    }
}

TEST(BattlefieldPictures, TheMapShowsRoadsAndWoodsInTheirOwnColours)
{
    const ground::Ground g = ReadGround();
    const QImage map = ResourcePicture("dunsmarrow_1488x1488.bmp");
    ASSERT_FALSE(map.isNull());
    const ground::GroundScene scene = ground::BuildScene(g, map.width(), map.height());
    // The frame is the picture's edge: the objective falls where the projection puts it, inside.
    const QPointF objective = scene.proj.toPixel(g.objective);
    EXPECT_GT(objective.x(), 1000);
    EXPECT_LT(objective.x(), 1488);
    EXPECT_GT(objective.y(), 1000);
    EXPECT_LT(objective.y(), 1488);
    // A pike's light fill against the green of a heavy wood.
    QPointF road;
    // Midpoint of the pike's third leg, between path points 2 and 3. If no line has that name,
    // road stays at (0, 0).
    for (const ground::Line& l : scene.lines)
        if (l.feature->name == "Caldwater Pike")
            road = (l.path[2] + l.path[3]) / 2;
    const QRgb onRoad = map.pixel(int(road.x()), int(road.y()));
    // Red above 200 and blue above 150 tell the pike's light fill from a wood's green.
    EXPECT_GT(qRed(onRoad), 200);
    EXPECT_GT(qBlue(onRoad), 150);
    // Woods are drawn green: most points inside them, roads, streams and names aside.
    int inside = 0, greener = 0;
    for (const ground::Area& a : scene.areas) {
        if (a.feature->kind != "woods")
            continue;
        const QRectF b = a.outline.boundingRect();
        // A 7-pixel grid over each wood's bounding box, kept to points inside the outline under
        // odd-even filling.
        for (double y = b.top(); y < b.bottom(); y += 7)
            for (double x = b.left(); x < b.right(); x += 7)
                if (a.outline.containsPoint(QPointF(x, y), Qt::OddEvenFill)) {
                    const QRgb px = map.pixel(int(x), int(y));
                    ++inside;
                    // The comparison adds 1 only when green beats both red and blue.
                    greener += qGreen(px) > qRed(px) && qGreen(px) > qBlue(px);
                }
    }
    ASSERT_GT(inside, 1000);
    // More than 70 percent must be green; with 1400 inside points that means more than 980.
    EXPECT_GT(greener, inside * 7 / 10);
}

TEST(GroundDescription, RejectsFaultsWithTheirLine)
{
    const std::string frame = "frame : 39.85 -77.27, 39.78 -77.18\nobjective : 39.80 -77.20\n";
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"hill \"A\" height 9 : 39.80 -77.20\n", nullptr},
        {"marsh \"A\" : 39.80 -77.20\n", "line 3: unknown kind"},
        {"hill \"A\" : 39.80 -77.30\n", "line 3: point outside the frame"},
        {"road pike \"A\" : 39.80 -77.20\n", "line 3: wrong number of points"},
        {"hill \"A\" height nine : 39.80 -77.20\n", "line 3: bad number"},
        {"woods light \"A\" : 39.80 -77.20, 39.81, 39.82 -77.21\n", "line 3: bad point"},
    };
    for (const Case& c : cases) {
        ground::Ground g;
        std::string error;
        const bool ok = ground::ParseGround(frame + c.text, g, error);
        // A null error marks the one case that must parse.
        if (!c.error) {
            EXPECT_TRUE(ok) << error;
        } else {
            EXPECT_FALSE(ok) << c.text;
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    ground::Ground g;
    std::string error;
    // Without the frame and objective lines, the same hill is refused.
    EXPECT_FALSE(ground::ParseGround("hill \"A\" : 39.80 -77.20\n", g, error));
}

} // namespace
