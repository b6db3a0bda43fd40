#pragma once
// An axis-aligned rectangle of map pixels for hit tests and the rubber band.
// Every change of an edge goes through its setter, which raises the dirty flag when the value
// changes.

class clsMapRectangle {
public:
    // All edges 0, not dirty.
    clsMapRectangle();
    clsMapRectangle(const clsMapRectangle& other);
    // Opposite corners; the edges are turned into integers and ordered.
    clsMapRectangle(double x1, double y1, double x2, double y2);
    // The square of that side with its upper-left corner at (left, top).
    clsMapRectangle(double left, double top, double side);
    clsMapRectangle& operator=(const clsMapRectangle& other);
    virtual ~clsMapRectangle() = default;

    virtual void SetBottom(double value);
    virtual double Bottom() const;
    virtual void SetRight(double value);
    virtual double Right() const;
    virtual void SetTop(double value);
    virtual double Top() const;
    virtual void SetLeft(double value);
    virtual double Left() const;
    virtual double Height() const;
    virtual double Width() const;
    // Inside or on an edge.
    virtual bool Contains(double x, double y) const;
    virtual bool Dirty() const;
    virtual void SetDirty(bool value);
    // Shifts every edge by -dx and -dy.
    virtual void Move(double dx, double dy);
    virtual void Copy(const clsMapRectangle& other);
    // True when this rectangle contains a corner or the centre of the other (one-sided).
    virtual bool Intersects(const clsMapRectangle& other) const;
    virtual void Initialize();
    virtual bool IsEqual(const clsMapRectangle& other) const;
    // Grows or shrinks about the centre; a factor of 0 changes nothing.
    virtual void Scale(double factor);

private:
    double m_dblTop = 0;
    double m_dblLeft = 0;
    double m_dblRight = 0;
    double m_dblBottom = 0;
    bool m_bDirty = false;
};
