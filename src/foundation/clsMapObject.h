#pragma once
// Anything placed on the battlefield map: a position kept both as a geographic point and as
// design pixels (pixels of the battle's frame, at the map's design size, which do not change
// when the window is resized), its normal and selected pictures, and the ground it lies on, whose
// frame converts between the two. Where a view shows it, at the view's own size, and whether the
// view's selection holds it, are the view's matters (ViewFrame, the map's selection).
//
// The position setters keep the two forms in step: setting the latitude or longitude recomputes
// the design pixel, setting a design pixel recomputes the latitude or longitude. SetPolarCoordinate
// alone moves the point without touching the pixels.
//
// Operations that need the ground throw NilObjectError when the object has none, after the setter
// stored its own value; operations that measure the picture throw it when there is none.
// Threads: under the battle mutex, like the rest of the battlefield; the pictures and the ground,
// given once at construction, read without it.

#include "foundation/BattleMutex.h"
#include "foundation/modGIS.h"

#include <QImage>

#include <cstdint>

class BattleGround;

class clsMapObject {
public:
    clsMapObject() = default;
    // Places a new object (see Constructor).
    clsMapObject(BattleGround* ground, const QImage& picture, const QImage& pictureSelected,
                 double longitude, double latitude);
    virtual ~clsMapObject() = default;

    // Stores the ground and the two pictures, then sets the latitude and the longitude (longitude
    // comes first in the arguments). Subclasses call it once their pictures are made, so that
    // their own overrides of the setters take part.
    virtual void Constructor(BattleGround* ground, const QImage& picture, const QImage& pictureSelected,
                             double longitude, double latitude) REQUIRES(BattleData);

    // The selected picture, or the normal one.
    virtual const QImage& Picture(bool selected) const;
    // Upper-left corner of the object's square in design pixels: the position less the radius.
    virtual int32_t Top() const REQUIRES(BattleData);
    virtual int32_t Left() const REQUIRES(BattleData);
    // Half the normal picture's width.
    virtual int32_t Radius() const;
    // The normal picture's size.
    virtual int32_t Width() const;
    virtual int32_t Height() const;
    // Design pixels.
    virtual void SetX(int32_t x) REQUIRES(BattleData);
    virtual void SetY(int32_t y) REQUIRES(BattleData);
    virtual int32_t X() const REQUIRES(BattleData) { return m_X; }
    virtual int32_t Y() const REQUIRES(BattleData) { return m_Y; }
    virtual void SetLongitude(double longitude) REQUIRES(BattleData);
    virtual double Longitude() const REQUIRES(BattleData) { return m_PolarCoordinate.Longitude; }
    virtual void SetLatitude(double latitude) REQUIRES(BattleData);
    virtual double Latitude() const REQUIRES(BattleData) { return m_PolarCoordinate.Latitude; }
    virtual void SetPolarCoordinate(const modGIS::PolarCoordinate& point) REQUIRES(BattleData)
    {
        m_PolarCoordinate = point;
    }
    virtual modGIS::PolarCoordinate PolarCoordinate() const REQUIRES(BattleData) { return m_PolarCoordinate; }

    // The ground the object lies on, or nullptr.
    BattleGround* Ground() const { return m_ground; }

protected:
    // The ground, checked: throws NilObjectError when there is none.
    BattleGround& RequireGround() const;
    void SetPictures(const QImage& picture, const QImage& pictureSelected);

    BattleGround* m_ground = nullptr; // not owned: the ground outlives what lies on it

private:
    const QImage& RequirePicture() const;

    int32_t m_X GUARDED_BY(BattleData) = 0;
    int32_t m_Y GUARDED_BY(BattleData) = 0;
    QImage m_Picture;
    QImage m_PictureSelected;
    modGIS::PolarCoordinate m_PolarCoordinate GUARDED_BY(BattleData);
};
