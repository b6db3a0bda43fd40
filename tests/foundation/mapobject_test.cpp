// Map objects: the position kept as a point and as design pixels, shown by a view at any zoom,
// and the pictures that measure the object.
#include "foundation/BattleGround.h"
#include "foundation/ViewFrame.h"
#include "foundation/clsMapObject.h"
#include "platform/NilObjectError.h"
#include "platform/ToInt32.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QImage Square(int size)
{
    QImage picture(size, size, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    return picture;
}

TEST(MapObject, PositionsInTheBattleAndInAView)
{
    const struct {
        double longitude, latitude;
    } points[] = {
        {BattleGround::UpperLeftLongitude, BattleGround::UpperLeftLatitude},
        {-77.2301, 39.8123},
        {BattleGround::LowerRightLongitude, BattleGround::LowerRightLatitude},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.longitude << ", " << p.latitude);
        BattleGround map;
        clsMapObject object(&map, Square(20), Square(30), p.longitude, p.latitude);
        const int32_t x = ToInt32(map.LongitudeAsX(p.longitude));
        const int32_t y = ToInt32(map.LatitudeAsY(p.latitude));
        EXPECT_EQ(object.X(), x);
        EXPECT_EQ(object.Y(), y);
        EXPECT_EQ(object.Left(), x - 10);
        EXPECT_EQ(object.Top(), y - 10);

        // A view at the design size shows the object at its design pixels.
        ViewFrame view;
        EXPECT_EQ(view.XZoomed(object), x);
        EXPECT_EQ(view.YZoomed(object), y);
        EXPECT_EQ(view.Left(object), x - 10);

        // Twice as wide, one and a half times as high: design pixels stay, the view's scale and
        // the square keeps its picture's size.
        view.Resized(1150, 862);
        EXPECT_EQ(object.X(), x);
        EXPECT_EQ(object.Y(), y);
        EXPECT_EQ(view.XZoomed(object), 2 * x);
        EXPECT_EQ(view.YZoomed(object), ToInt32(y * (862.0 / 575)));
        EXPECT_EQ(view.Left(object), 2 * x - 10);
        EXPECT_EQ(view.Top(object), ToInt32(y * (862.0 / 575)) - 10);
    }
}

TEST(MapObject, DesignPixelRoundTrip)
{
    BattleGround map;
    clsMapObject object(&map, Square(20), Square(20), -77.25, 39.83);
    for (const int32_t v : {0, 1, 123, 574}) {
        object.SetX(v);
        object.SetLongitude(object.Longitude());
        EXPECT_LE(std::abs(object.X() - v), 1) << " x " << v;
        object.SetY(v);
        object.SetLatitude(object.Latitude());
        EXPECT_LE(std::abs(object.Y() - v), 1) << " y " << v;
    }
}

TEST(MapObject, PointAloneLeavesThePixels)
{
    BattleGround map;
    clsMapObject object(&map, Square(20), Square(20), -77.25, 39.83);
    const int32_t x = object.X(), y = object.Y();
    object.SetPolarCoordinate({39.80, -77.20});
    EXPECT_EQ(object.Latitude(), 39.80);
    EXPECT_EQ(object.Longitude(), -77.20);
    EXPECT_EQ(object.X(), x);
    EXPECT_EQ(object.Y(), y);
}

TEST(MapObject, PicturesAndSelection)
{
    BattleGround map;
    const QImage normal = Square(20);
    const QImage selected = Square(30);
    clsMapObject object(&map, normal, selected, -77.25, 39.83);
    EXPECT_EQ(object.Picture(false).width(), 20);
    EXPECT_EQ(object.Picture(true).width(), 30);
    // The normal picture measures the object, selected or not.
    EXPECT_EQ(object.Radius(), 10);
    EXPECT_EQ(object.Width(), 20);
    EXPECT_EQ(object.Left(), object.X() - 10);
}

TEST(MapObject, MissingMapOrPictureIsAnError)
{
    clsMapObject lost;
    EXPECT_THROW(lost.SetLongitude(-77.2), NilObjectError);
    EXPECT_EQ(lost.Longitude(), -77.2) << "the setter stores its own value first";
    EXPECT_THROW(lost.SetY(5), NilObjectError);
    EXPECT_EQ(lost.Y(), 5);

    BattleGround map;
    clsMapObject bare(&map, QImage(), QImage(), -77.25, 39.83);
    EXPECT_THROW(bare.Radius(), NilObjectError);
    EXPECT_THROW(bare.Left(), NilObjectError);
    EXPECT_NO_THROW(ViewFrame().XZoomed(bare));
}

// A subclass places itself once its own pictures are made; its overrides take part.
class Marker : public clsMapObject {
public:
    explicit Marker(BattleGround* map)
    {
        Constructor(map, Square(8), Square(8), BattleGround::UpperLeftLongitude,
                    BattleGround::UpperLeftLatitude);
    }
    void SetLatitude(double latitude) override
    {
        ++latitudeSets;
        clsMapObject::SetLatitude(latitude);
    }
    int32_t Radius() const override { return 3; }
    int latitudeSets = 0;
};

TEST(MapObject, SubclassOverridesTakePart)
{
    BattleGround map;
    Marker marker(&map);
    EXPECT_EQ(marker.latitudeSets, 1);
    EXPECT_EQ(marker.Left(), -3);
    EXPECT_EQ(marker.Top(), -3);
}

} // namespace
