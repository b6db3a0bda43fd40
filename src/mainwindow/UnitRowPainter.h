#pragma once
// The rows of the order-of-battle list: which units a filter lists, the values of a unit that a
// row keeps, and the painting of a row's two visible cells from those values.
//
// A row keeps the unit's ID, its side, its commander's name and the values the cells show, each
// as a field of its own (a name may hold any character at all without moving another value).
// The painters read the row only, never the unit, so a row shows the unit as it stood when the
// list was last refreshed.
//
// The summary cell (40 pixels wide) shows the commander's portrait, the side's flag, the icon of
// the unit's type and, for artillery and cavalry, the guns. The detail cell shows the names, men
// and casualties, five bars (green the value's share of 100 pixels, red the rest), the posture
// and the rules of engagement.
//
// Everything here runs on the user-interface thread.

#include "foundation/BattleMutex.h"

#include <QImage>
#include <QString>
#include <QStyledItemDelegate>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class clsUnitObject;
class Database;
class GameFiles;
class QPainter;

namespace modUnitListbox {

// The side whose list a unit joins under the filter value (0 to 6): 1 Union, 2 Confederate, 0
// not listed. Values 0, 1, 2, 4 and 5 list selected live units (0 both sides, 1 and 2 the
// Union, 4 and 5 the Confederacy); 3 and 6 every dead unit of the Union or the Confederacy,
// selected or not. Any other value, or a side other than 1 and 2, lists nothing.
int32_t ListedSide(int32_t displayOption, int32_t side, bool selected, bool dead);

// One unit as its row shows it.
struct UnitRow {
    int32_t ID = 0;
    int32_t Side = 0; // GeoEntityID: 1 Union, 2 Confederate
    QString CommanderName;
    QString Name;
    int32_t Type = 0;
    int32_t Guns = 0; // guns present
    int32_t Present = 0;
    int32_t Casualties = 0;
    double Active = 0; // share of the men still present
    double CombatStrength = 0;
    double Fatigue = 0;
    double Supply = 0;
    double Morale = 0;
    int32_t Posture = 0;
    int32_t ROE = 0;

    bool operator==(const UnitRow&) const = default;
};

// The unit's row as it stands now; the unit's supply ratio is recomputed as it is read.
UnitRow RowOf(clsUnitObject& unit) REQUIRES(BattleData);
// Whether a row comes before another in the list: the rows are sorted on the ID as text, so 105
// comes before 12, and 12 before 7.
bool ListedBefore(const UnitRow& a, const UnitRow& b);

// A cell's graphics: the painter with its origin at the cell's top-left corner, and the cell's
// size. The painters set every pen, colour and font they draw with.
struct CellGraphics {
    QPainter& g;
    int32_t Width = 0;
    int32_t Height = 0;
};

class UnitRowPictures;

// The summary cell, its pictures from `pictures`. x is where the list would begin the cell's
// text (it sets the width of the gun count, Width - x); y has no effect. The row's side 1 shows
// the Union flag, 2 the Confederate flag, any other none.
void DrawSummary(CellGraphics& g, UnitRowPictures& pictures, int32_t x, int32_t y, const UnitRow& row);
// The detail cell. Texts begin at x and hold to the width Width - x; y has no effect.
void DrawDetail(CellGraphics& g, int32_t x, int32_t y, const UnitRow& row);

// The portrait table: commanders' display names with their portrait files, in the table's order.
struct PortraitEntry {
    QString CommanderName;
    QString PortraitFile;
};
inline constexpr const char* PlaceholderPortrait = "UNDEFINED.BMP";
inline constexpr const char* PortraitMask = "MASK.BMP";

// The portrait file for a display name: the first entry whose name equals it, letter case
// ignored and nothing trimmed; the placeholder when no entry does.
QString PortraitFileFor(const std::vector<PortraitEntry>& table, const QString& name);
// Reads the table "Portraits" in its stored order; false, with the table empty, when it cannot
// be read.
bool ReadPortraitTable(Database& database, std::vector<PortraitEntry>& table);

// The pictures of the summary cells of one list: the program's files they are read from (shared
// with the program) and the portrait table that chooses a commander's portrait, read from the
// game database once for the list that owns this, at the first portrait asked for.
class UnitRowPictures {
public:
    explicit UnitRowPictures(std::shared_ptr<GameFiles> files);

    // The portrait of a display name, drawn through the portraits' mask: the portrait table,
    // read on first use (again later while it cannot be read), chooses the file. One shared
    // picture per file; a null picture while the file cannot be read.
    QImage CommanderAsPicture(const QString& name);
    // A picture of the files through its mask (GameFiles::LoadPictureWithMask).
    QImage Picture(const char* file, const char* mask);

private:
    std::shared_ptr<GameFiles> m_files;
    std::vector<PortraitEntry> m_portraits;
    bool m_portraitsRead = false;
};

} // namespace modUnitListbox

// Paints the cells of a list through the window's handlers: first the cell's background, then
// its text. The handlers get the cell's graphics with the cell's row and column; a text handler
// that answers false leaves the text to the list's own drawing (over the painted background).
class ListCellDelegate : public QStyledItemDelegate {
public:
    using BackgroundHandler = std::function<bool(modUnitListbox::CellGraphics& g, int32_t row, int32_t column)>;
    using TextHandler =
        std::function<bool(modUnitListbox::CellGraphics& g, int32_t row, int32_t column, int32_t x, int32_t y)>;

    ListCellDelegate(BackgroundHandler background, TextHandler text, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the list begins a cell's text, measured from the cell's left and top edges.
    static QPoint TextOffset(const QStyleOptionViewItem& option);

private:
    BackgroundHandler m_background;
    TextHandler m_text;
};
