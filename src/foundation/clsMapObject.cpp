/*
 * Keeps a map object's geographic point and its design pixels in step through the ground's frame,
 * and measures its square from the normal picture. The four position setters here store their own
 * value first, then need the ground to derive the other form; the measurements need the normal
 * picture.
 */
#include "foundation/clsMapObject.h"

#include "foundation/BattleGround.h"
#include "platform/NilObjectError.h"
#include "platform/ToInt32.h"

clsMapObject::clsMapObject(BattleGround* ground, const QImage& picture, const QImage& pictureSelected,
                           double longitude, double latitude)
{
    // Constructor is virtual, but called from a constructor it runs this class's own version and
    // setters, not a subclass's overrides.
    Constructor(ground, picture, pictureSelected, longitude, latitude);
}

void clsMapObject::Constructor(BattleGround* ground, const QImage& picture,
                               const QImage& pictureSelected, double longitude, double latitude)
{
    m_ground = ground;
    SetPictures(picture, pictureSelected);
    // Each setter needs the ground just stored; with a null ground SetLatitude stores the latitude
    // and then throws, so the longitude is never set.
    SetLatitude(latitude);
    SetLongitude(longitude);
}

void clsMapObject::SetPictures(const QImage& picture, const QImage& pictureSelected)
{
    m_Picture = picture;
    m_PictureSelected = pictureSelected;
}

BattleGround& clsMapObject::RequireGround() const
{
    if (!m_ground)
        throw NilObjectError("The map object lies on no map.");
    return *m_ground;
}

const QImage& clsMapObject::RequirePicture() const
{
    if (m_Picture.isNull())
        throw NilObjectError("The map object has no picture.");
    return m_Picture;
}

const QImage& clsMapObject::Picture(bool selected) const
{
    return selected ? m_PictureSelected : m_Picture;
}

int32_t clsMapObject::Radius() const
{
    // Example: a picture 32 pixels wide gives a radius of 16, so Left is X less 16.
    return ToInt32(RequirePicture().width() / 2.0);
}

int32_t clsMapObject::Width() const
{
    return RequirePicture().width();
}

int32_t clsMapObject::Height() const
{
    return RequirePicture().height();
}

int32_t clsMapObject::Left() const
{
    return X() - Radius();
}

int32_t clsMapObject::Top() const
{
    return Y() - Radius();
}

void clsMapObject::SetLongitude(double longitude)
{
    m_PolarCoordinate.Longitude = longitude;
    const BattleGround& map = RequireGround();
    m_X = ToInt32(map.LongitudeAsX(longitude));
}

void clsMapObject::SetLatitude(double latitude)
{
    m_PolarCoordinate.Latitude = latitude;
    const BattleGround& map = RequireGround();
    m_Y = ToInt32(map.LatitudeAsY(latitude));
}

void clsMapObject::SetX(int32_t x)
{
    m_X = x;
    const BattleGround& map = RequireGround();
    // Reads back through X(), so a subclass's override of X decides the longitude.
    m_PolarCoordinate.Longitude = map.XAsLongitude(X());
}

void clsMapObject::SetY(int32_t y)
{
    m_Y = y;
    const BattleGround& map = RequireGround();
    m_PolarCoordinate.Latitude = map.YAsLatitude(Y());
}
