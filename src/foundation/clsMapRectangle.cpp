/*
 * A rectangle kept as four edges, with one dirty flag for all of them. Constructors, Copy,
 * Initialize, Move and Scale all write edges through the setters, so the flag rises once any edge
 * takes a new value and stays up until SetDirty clears it.
 */
#include "foundation/clsMapRectangle.h"

#include "platform/ToInt32.h"

clsMapRectangle::clsMapRectangle() { Initialize(); }

clsMapRectangle::clsMapRectangle(const clsMapRectangle& other) { Copy(other); }

clsMapRectangle::clsMapRectangle(double x1, double y1, double x2, double y2)
{
    // Each edge goes through ToInt32 and the swaps below order them, so (5, 1, 2, 4) gives left 2,
    // top 1, right 5, bottom 4.
    double left = ToInt32(x1);
    double top = ToInt32(y1);
    double right = ToInt32(x2);
    double bottom = ToInt32(y2);
    if (y2 < y1) {
        top = ToInt32(y2);
        bottom = ToInt32(y1);
    }
    if (x2 < x1) {
        left = ToInt32(x2);
        right = ToInt32(x1);
    }
    SetLeft(left);
    SetTop(top);
    SetRight(right);
    SetBottom(bottom);
}

// Here the edges are kept as given, neither turned into integers nor ordered.
clsMapRectangle::clsMapRectangle(double left, double top, double side)
{
    SetLeft(left);
    SetTop(top);
    SetRight(left + side);
    SetBottom(top + side);
}

clsMapRectangle& clsMapRectangle::operator=(const clsMapRectangle& other)
{
    if (this != &other) {
        // The other's dirty flag is not copied; this one rises only when an edge differs.
        Copy(other);
    }
    return *this;
}

namespace {

// An edge setter raises the dirty flag only when the value really changes.
void SetEdge(double& edge, bool& dirty, double value)
{
    if (value != edge) {
        dirty = true;
    }
    edge = value;
}

} // namespace

void clsMapRectangle::SetBottom(double value) { SetEdge(m_dblBottom, m_bDirty, value); }

double clsMapRectangle::Bottom() const { return m_dblBottom; }

void clsMapRectangle::SetRight(double value) { SetEdge(m_dblRight, m_bDirty, value); }

double clsMapRectangle::Right() const { return m_dblRight; }

void clsMapRectangle::SetTop(double value) { SetEdge(m_dblTop, m_bDirty, value); }

double clsMapRectangle::Top() const { return m_dblTop; }

void clsMapRectangle::SetLeft(double value) { SetEdge(m_dblLeft, m_bDirty, value); }

double clsMapRectangle::Left() const { return m_dblLeft; }

double clsMapRectangle::Height() const { return Bottom() - Top(); }

double clsMapRectangle::Width() const { return Right() - Left(); }

bool clsMapRectangle::Contains(double x, double y) const
{
    // Left() + Width() is Right(), so with edges 0 and 10 both x = 0 and x = 10 count as inside.
    if (x < Left() || Left() + Width() < x) {
        return false;
    }
    if (y < Top() || Top() + Height() < y) {
        return false;
    }
    return true;
}

bool clsMapRectangle::Dirty() const { return m_bDirty; }

void clsMapRectangle::SetDirty(bool value) { m_bDirty = value; }

void clsMapRectangle::Move(double dx, double dy)
{
    SetLeft(Left() - dx);
    SetTop(Top() - dy);
    SetRight(Right() - dx);
    SetBottom(Bottom() - dy);
}

void clsMapRectangle::Copy(const clsMapRectangle& other)
{
    SetTop(other.Top());
    SetLeft(other.Left());
    SetBottom(other.Bottom());
    SetRight(other.Right());
}

bool clsMapRectangle::Intersects(const clsMapRectangle& other) const
{
    // A rectangle from -5 to 15 around this one from 0 to 10 has no corner inside, but its centre
    // (5, 5) is, so this holds.
    return Contains(other.Left(), other.Top()) || Contains(other.Right(), other.Top()) ||
           Contains(other.Left(), other.Bottom()) || Contains(other.Right(), other.Bottom()) ||
           Contains(other.Left() + other.Width() / 2, other.Top() + other.Height() / 2);
}

void clsMapRectangle::Initialize()
{
    SetTop(0);
    SetLeft(0);
    SetBottom(0);
    SetRight(0);
}

bool clsMapRectangle::IsEqual(const clsMapRectangle& other) const
{
    return Top() == other.Top() && Left() == other.Left() && Bottom() == other.Bottom() &&
           Right() == other.Right();
}

void clsMapRectangle::Scale(double factor)
{
    if (factor == 0) {
        return;
    }
    // Each side moves out by half the growth: width 10 and factor 2 give dw = 10 - 5 = 5, so left
    // 0 and right 10 become -5 and 15.
    const double dw = factor * Width() / 2 - Width() / 2;
    const double dh = factor * Height() / 2 - Height() / 2;
    const double top = Top();
    const double left = Left();
    const double bottom = Bottom();
    const double right = Right();
    SetTop(top - dh);
    SetLeft(left - dw);
    SetBottom(bottom + dh);
    SetRight(right + dw);
}
