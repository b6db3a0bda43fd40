// Rectangles of the map: hit tests, construction from corners and squares, moving, scaling and
// the change flag.
#include "foundation/clsMapRectangle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Sets the four edges one at a time rather than through a constructor, so fractional values stay
// as given; ChangeFlag shows that a rectangle built this way with any non-zero edge comes back
// marked as changed.
clsMapRectangle Edges(double left, double top, double right, double bottom)
{
    clsMapRectangle r;
    r.SetLeft(left);
    r.SetTop(top);
    r.SetRight(right);
    r.SetBottom(bottom);
    return r;
}

// EXPECT_DOUBLE_EQ allows a few units in the last place, so edges produced by arithmetic such as
// scaling still compare equal to the written values.
void ExpectEdges(const clsMapRectangle& r, double left, double top, double right, double bottom)
{
    EXPECT_DOUBLE_EQ(r.Left(), left);
    EXPECT_DOUBLE_EQ(r.Top(), top);
    EXPECT_DOUBLE_EQ(r.Right(), right);
    EXPECT_DOUBLE_EQ(r.Bottom(), bottom);
}

} // namespace

TEST(MapRectangle, ContainsItsEdgesAndCornersOnly)
{
    const clsMapRectangle r = Edges(10, 20, 30, 50);
    // Points at distance e beyond each edge must fall outside, while points exactly on the edges
    // fall inside: the edges are inclusive and nothing past them is.
    const double e = 1e-6;
    struct Case {
        double x, y;
        bool inside;
    } cases[] = {
        {10, 20, true},      {30, 20, true},      {10, 50, true},      {30, 50, true},
        {20, 20, true},      {20, 50, true},      {10, 35, true},      {30, 35, true},
        {20, 35, true},      {10 - e, 35, false}, {30 + e, 35, false}, {20, 20 - e, false},
        {20, 50 + e, false}, {0, 0, false},       {31, 51, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.Contains(c.x, c.y), c.inside) << c.x << ", " << c.y;
    }
}

TEST(MapRectangle, SquaresOfAnySide)
{
    // The third argument is the side: the corner (100.5, 200.25) with side 20 gives right 120.5
    // and bottom 220.25.
    const clsMapRectangle unit(100.5, 200.25, 20);
    ExpectEdges(unit, 100.5, 200.25, 120.5, 220.25); // no rounding to whole pixels
    const clsMapRectangle point(5, 6, 0);
    EXPECT_TRUE(point.Contains(5, 6));
    EXPECT_FALSE(point.Contains(5.001, 6));
    // A negative side does not become a square reaching the other way: neither the corner nor (3,
    // 4), which such a square would hold, is contained.
    const clsMapRectangle negative(5, 6, -3);
    EXPECT_FALSE(negative.Contains(5, 6));
    EXPECT_FALSE(negative.Contains(3, 4));
    EXPECT_FALSE(Edges(10, 10, 0, 20).Contains(5, 15)); // inverted edges hold no point
}

TEST(MapRectangle, CornersInEitherOrderGiveWholeEdges)
{
    // The corners are sorted into edges and truncated toward zero, not floored: 10.7 becomes 10,
    // 3.9 becomes 3 and -4.6 becomes -4.
    const clsMapRectangle a(10.7, 20.2, 3.9, -4.6);
    const clsMapRectangle b(3.9, -4.6, 10.7, 20.2);
    ExpectEdges(a, 3, -4, 10, 20); // truncated toward zero
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_TRUE(a.Dirty());
}

// The answers depend on which points of the argument, its corners or its centre, lie in the
// receiver, not on whether the areas overlap: flat and tall cross, yet both answers are false.
TEST(MapRectangle, IntersectsIsOneSided)
{
    const clsMapRectangle large = Edges(0, 0, 100, 100);
    const clsMapRectangle small = Edges(10, 10, 20, 20);
    EXPECT_TRUE(large.Intersects(small));
    EXPECT_FALSE(small.Intersects(large));
    EXPECT_TRUE(Edges(40, 40, 60, 60).Intersects(large)); // holds the large one's centre
    const clsMapRectangle flat = Edges(0, 4, 10, 6);
    const clsMapRectangle tall = Edges(1, -20, 2, 10);
    EXPECT_FALSE(flat.Intersects(tall));
    EXPECT_FALSE(tall.Intersects(flat));
    EXPECT_TRUE(large.Intersects(Edges(90, 90, 150, 150))); // one corner inside
}

TEST(MapRectangle, MoveGoesAgainstTheOffsets)
{
    clsMapRectangle r = Edges(10, 20, 30, 40);
    // The offsets are subtracted, so Move(5, 0) takes the left edge from 10 to 5.
    r.Move(5, 0);
    ExpectEdges(r, 5, 20, 25, 40);
    // A move and its inverse cancel only to within floating-point rounding, hence EXPECT_NEAR
    // rather than exact comparison.
    r.Move(0.1, -7.3);
    r.Move(-0.1, 7.3);
    EXPECT_NEAR(r.Left(), 5, 1e-12);
    EXPECT_NEAR(r.Top(), 20, 1e-12);
    EXPECT_NEAR(r.Right(), 25, 1e-12);
    EXPECT_NEAR(r.Bottom(), 40, 1e-12);
}

TEST(MapRectangle, ScaleAboutTheCentre)
{
    // The centre (5, 2) stays put and the half-sizes 5 and 2 are multiplied: factor 2 gives -5..15
    // and -2..6, while -1 swaps the edges and 0 leaves the rectangle as it was.
    struct Case {
        double factor, left, top, right, bottom;
    } cases[] = {
        {2, -5, -2, 15, 6},
        {0.5, 2.5, 1, 7.5, 3},
        {-1, 10, 4, 0, 0}, // turns it inside out
        {0, 0, 0, 10, 4},
    };
    for (const Case& c : cases) {
        clsMapRectangle r = Edges(0, 0, 10, 4);
        r.Scale(c.factor);
        ExpectEdges(r, c.left, c.top, c.right, c.bottom);
    }
    // Scaling by 1 leaves both the edges and a cleared change flag untouched.
    clsMapRectangle same = Edges(0, 0, 10, 4);
    same.SetDirty(false);
    same.Scale(1);
    ExpectEdges(same, 0, 0, 10, 4);
    EXPECT_FALSE(same.Dirty());
}

TEST(MapRectangle, ChangeFlag)
{
    clsMapRectangle empty;
    EXPECT_FALSE(empty.Dirty());
    EXPECT_FALSE(clsMapRectangle(0, 0, 0).Dirty());
    EXPECT_FALSE(clsMapRectangle(0.4, 0.9, -0.2, 0).Dirty()); // all edges truncate to 0

    clsMapRectangle r = Edges(1, 2, 3, 4);
    EXPECT_TRUE(r.Dirty());
    r.SetDirty(false);
    // Setting an edge to the value it already holds, or moving by zero, does not raise the flag.
    r.SetLeft(1); // same value: no change
    r.Move(0, 0);
    EXPECT_FALSE(r.Dirty());
    r.SetBottom(5);
    EXPECT_TRUE(r.Dirty());

    // A copy carries the change flag along with the edges.
    const clsMapRectangle copy(r);
    EXPECT_TRUE(copy.IsEqual(r));
    EXPECT_TRUE(copy.Dirty());
    clsMapRectangle other = Edges(1, 2, 3, 5);
    // IsEqual compares exactly: bottoms one unit in the last place apart are unequal.
    EXPECT_FALSE(other.IsEqual(Edges(1, 2, 3, std::nextafter(5.0, 6.0))));
}
