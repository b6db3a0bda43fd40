#include "mainwindow/UnitRowPainter.h"

#include "foundation/modDatabase.h"
#include "foundation/modLog.h"
#include "platform/Database.h"
#include "platform/GameFiles.h"
#include "platform/ToInt32.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"
#include "units/modUnitObject.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

namespace modUnitListbox {

namespace {

const QColor Black(0, 0, 0);
const QColor Brown(165, 42, 42);
const QColor Green(0, 255, 0);
const QColor Red(255, 0, 0);

QString Number(int32_t value) { return QString::number(value); }

// The list's own font family at a size (one point a pixel, as the rest of the window), bold or not.
void SetFont(QPainter& g, int size, bool bold)
{
    QFont font = g.font();
    font.setPixelSize(size);
    font.setBold(bold);
    g.setFont(font);
}

// A text with its baseline at (a, b), held to one line and cut with an ellipsis to fit the width.
void DrawShortened(QPainter& g, int32_t a, int32_t b, int32_t width, const QString& text)
{
    const QFontMetrics metrics(g.font(), g.device());
    g.drawText(QPoint(a, b), metrics.elidedText(text, Qt::ElideRight, std::max(width, 0)));
}

// A text whose first line has its baseline at (a, b), broken onto further lines at the width.
void DrawWrapped(QPainter& g, int32_t a, int32_t b, int32_t width, const QString& text)
{
    QTextLayout layout(text, g.font(), g.device());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal top = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1));
        line.setPosition(QPointF(0, top));
        top += line.height();
    }
    layout.endLayout();
    if (layout.lineCount() == 0) {
        return;
    }
    layout.draw(&g, QPointF(a, b - layout.lineAt(0).ascent()));
}

// A line from (from, y) to (to, y) drawn with a pen 2 pixels wide and 10 high, which hangs below
// and to the right of the line: the band from the left end to 2 pixels past the right end, from
// y down 10 pixels.
void DrawBarLine(QPainter& g, int32_t from, int32_t to, int32_t y, const QColor& colour)
{
    const int32_t left = std::min(from, to);
    const int32_t right = std::max(from, to);
    g.fillRect(QRect(left, y, right - left + 2, 10), colour);
}

} // namespace

int32_t ListedSide(int32_t displayOption, int32_t side, bool selected, bool dead)
{
    if (selected && !dead) {
        if (side == 1 && (displayOption == 0 || displayOption == 1 || displayOption == 2)) {
            return 1;
        }
        if (side == 2 && (displayOption == 0 || displayOption == 4 || displayOption == 5)) {
            return 2;
        }
    }
    if (dead) {
        if (side == 1 && displayOption == 3) {
            return 1;
        }
        if (side == 2 && displayOption == 6) {
            return 2;
        }
    }
    return 0;
}

UnitRow RowOf(clsUnitObject& unit)
{
    UnitRow row;
    row.ID = unit.ID();
    row.Side = unit.GeoEntityID();
    row.CommanderName = QString::fromStdString(unit.CommanderName());
    row.Name = QString::fromStdString(unit.Name());
    row.Type = unit.Type();
    row.Guns = unit.ArtilleryPieces();
    row.Present = unit.Present();
    row.Casualties = unit.Casualties();
    row.Active = unit.Active();
    row.CombatStrength = unit.CombatStrength();
    row.Fatigue = unit.Fatigue();
    row.Supply = unit.Supply();
    row.Morale = unit.Morale();
    row.Posture = unit.Posture();
    row.ROE = unit.ROE();
    return row;
}

bool ListedBefore(const UnitRow& a, const UnitRow& b)
{
    // The IDs' decimal texts compared as texts, without making strings.
    char textA[12];
    char textB[12];
    const char* endA = std::to_chars(std::begin(textA), std::end(textA), a.ID).ptr;
    const char* endB = std::to_chars(std::begin(textB), std::end(textB), b.ID).ptr;
    return std::lexicographical_compare(static_cast<const char*>(textA), endA, static_cast<const char*>(textB), endB);
}

void DrawSummary(CellGraphics& cell, UnitRowPictures& pictures, int32_t x, int32_t /*y*/, const UnitRow& row)
{
    QPainter& g = cell.g;
    // The portrait, cropped by 20 columns on the left and 10 rows top and bottom, fills 50 x 60;
    // what passes the cell's right edge does not show.
    const QImage portrait = pictures.CommanderAsPicture(row.CommanderName);
    if (!portrait.isNull()) {
        g.drawImage(QRect(0, 0, 50, 60), portrait, QRect(20, 10, portrait.width() - 20, portrait.height() - 20));
    }
    // The flag over the portrait's lower edge.
    if (row.Side == 1) {
        g.drawImage(QPoint(5, 50),
                    pictures.Picture("army-potomac-battleflag_32x20.bmp", "army-potomac-battleflag_32x20_mask.bmp"));
    } else if (row.Side == 2) {
        g.drawImage(QPoint(5, 50), pictures.Picture("army-northernvirginia-battleflag_32x20.bmp",
                                                    "army-northernvirginia-battleflag_32x20_mask.bmp"));
    }

    g.setPen(Brown);
    SetFont(g, 14, true);
    const int32_t type = row.Type;
    const int32_t width = cell.Width - x;
    if (type == UnitType::Infantry) {
        g.drawImage(QPoint(17, 73), pictures.Picture("infantry_icon.jpg", "infantry_icon_mask.jpg"));
    } else if (type == UnitType::Cavalry) {
        // Horse artillery rides with the cavalry: both icons and the guns.
        g.drawImage(QPoint(5, 68), pictures.Picture("cavalry_icon.jpg", "cavalry_icon_mask.jpg"));
        g.drawImage(QPoint(5, 105), pictures.Picture("artillery_icon.jpg", "artillery_icon_mask.jpg"));
        DrawShortened(g, 5, 133, width, Number(row.Guns));
    } else if (type == UnitType::Headquarters) {
        g.drawImage(QPoint(5, 70), pictures.Picture("hq_icon.jpg", "hq_icon_mask.jpg"));
    } else if (type == UnitType::Artillery) {
        g.drawImage(QPoint(5, 73), pictures.Picture("artillery_icon.jpg", "artillery_icon_mask.jpg"));
        DrawShortened(g, 5, 101, width, Number(row.Guns));
    }
}

void DrawDetail(CellGraphics& cell, int32_t x, int32_t /*y*/, const UnitRow& row)
{
    QPainter& g = cell.g;
    const int32_t W = cell.Width;
    const int32_t width = W - x;
    g.setPen(Black);

    SetFont(g, 12, true);
    DrawShortened(g, x, 16, width, row.CommanderName);
    SetFont(g, 10, false);
    DrawWrapped(g, x, 30, width, row.Name);
    DrawWrapped(g, x, 42, width,
                QStringLiteral("Active: ") + Number(row.Present) + QStringLiteral(", Casualties: ") +
                    Number(row.Casualties));

    // Five bars, each its value's share of 100 pixels: green up to the value, red beyond it.
    const int32_t start = ToInt32(W / 2.0 - 32);
    const int32_t end = start + 100;
    const std::pair<const char*, double> bars[] = {
        {"Active %:", row.Active},
        {"Strength:", row.CombatStrength},
        {"Fatigue:", 1 - row.Fatigue}, // freshness in green
        {"Supply:", row.Supply},
        {"Morale:", row.Morale},
    };
    for (int i = 0; i < 5; ++i) {
        const int32_t line = 46 + 12 * i;
        g.setPen(Black);
        DrawWrapped(g, x, 54 + 12 * i, width, QString::fromLatin1(bars[i].first));
        DrawBarLine(g, start, end, line, Green);
        DrawBarLine(g, ToInt32(start + 100 * bars[i].second), end, line, Red);
    }

    // The value texts begin at the bars' start but hold to the labels' width.
    g.setPen(Black);
    DrawWrapped(g, x, 114, width, QStringLiteral("Posture: "));
    DrawWrapped(g, start, 114, width, QString::fromStdString(modUnitObject::PostureAsString(row.Posture)));
    DrawWrapped(g, x, 126, width, QStringLiteral("ROE: "));
    DrawWrapped(g, start, 126, width, QString::fromStdString(modUnitObject::ROEAsString(row.ROE)));
}

QString PortraitFileFor(const std::vector<PortraitEntry>& table, const QString& name)
{
    for (const PortraitEntry& entry : table) {
        if (entry.CommanderName.compare(name, Qt::CaseInsensitive) == 0) {
            return entry.PortraitFile;
        }
    }
    return QString::fromLatin1(PlaceholderPortrait);
}

bool ReadPortraitTable(Database& database, std::vector<PortraitEntry>& table)
{
    table.clear();
    try {
        auto rows = database.SQLSelect("SELECT CommanderName, PortraitFile FROM Portraits ORDER BY rowid");
        if (!rows) {
            return false;
        }
        for (; !rows->AtEnd(); rows->MoveNext()) {
            table.push_back({QString::fromStdString(rows->IdxField(0).StringValue()),
                             QString::fromStdString(rows->IdxField(1).StringValue())});
        }
    } catch (const ReadError& error) {
        // A damaged table is not half a table: every commander shows the placeholder, and the
        // list is drawn all the same.
        modLog::Log(std::string("Portraits not read, ") + error.what());
        table.clear();
        return false;
    }
    return true;
}

UnitRowPictures::UnitRowPictures(std::shared_ptr<GameFiles> files) : m_files(std::move(files)) {}

QImage UnitRowPictures::Picture(const char* file, const char* mask)
{
    return m_files->LoadPictureWithMask(QString::fromLatin1(file), QString::fromLatin1(mask));
}

QImage UnitRowPictures::CommanderAsPicture(const QString& name)
{
    if (!m_portraitsRead) {
        if (const auto database = modDatabase::GameDatabase()) {
            m_portraitsRead = ReadPortraitTable(*database, m_portraits);
        }
    }
    QString file = PortraitFileFor(m_portraits, name);
    // Portraits lie in the resources folder itself: a stored name that reaches elsewhere is
    // not opened.
    if (file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')) || file.startsWith(QLatin1Char('.'))) {
        file = QString::fromLatin1(PlaceholderPortrait);
    }
    return m_files->LoadPictureWithMask(file, QString::fromLatin1(PortraitMask));
}

} // namespace modUnitListbox

// --- Painting a list's cells through the window's handlers ------------------------------------------

ListCellDelegate::ListCellDelegate(BackgroundHandler background, TextHandler text, QObject* parent)
    : QStyledItemDelegate(parent), m_background(std::move(background)), m_text(std::move(text))
{
}

QPoint ListCellDelegate::TextOffset(const QStyleOptionViewItem& option)
{
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The list's own text stands one pixel inside the focus frame's margin.
    return QPoint(style->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, widget) + 1, 0);
}

void ListCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int32_t row = index.row();
    const int32_t column = index.column();
    bool background = false;
    bool text = false;
    painter->save();
    painter->translate(option.rect.topLeft());
    painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()), Qt::IntersectClip);
    painter->setFont(option.font);
    modUnitListbox::CellGraphics cell{*painter, option.rect.width(), option.rect.height()};
    if (m_background) {
        background = m_background(cell, row, column);
    }
    if (m_text) {
        const QPoint offset = TextOffset(option);
        text = m_text(cell, row, column, offset.x(), offset.y());
    }
    painter->restore();
    if (text) {
        return;
    }
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    if (background) {
        // The list draws its text over the painted background, in the colours of its selection.
        if (item.state & QStyle::State_Selected) {
            item.palette.setColor(QPalette::Text, item.palette.color(QPalette::HighlightedText));
        }
        item.state &= ~QStyle::State_Selected;
        item.backgroundBrush = Qt::NoBrush;
    }
    QStyledItemDelegate::paint(painter, item, index);
}
