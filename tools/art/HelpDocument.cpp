// "Getting Started.pdf": the player's guide. Its text is the readable source
// data/art/getting_started.md, in a small part of Markdown (headings, paragraphs, lists, tables,
// notes, bold, italic, keys and pictures); the pictures are the game's own, drawn here. A title
// page and a page of contents come first; every page after them has a running head and a folio.
#include "Art.h"
#include "ArtCommon.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <cctype>
#include <map>
#include <stdexcept>

namespace art {

namespace {

const QString kTextInk = QStringLiteral("#2b2118");
const QString kAccent = QStringLiteral("#7a1d16");

// A unit's map picture as the game composes it, for the pictures of the guide.
QImage UnitPicture(bool unionSide, int type, int echelon, bool dead)
{
    // The tile is filled with the side's colour first, then the echelon mark goes on its top half
    // and the type emblem on its bottom half, from y = 10.
    QImage tile(20, 20, QImage::Format_ARGB32_Premultiplied);
    tile.fill(unionSide ? QColor(0, 0, 255) : QColor(76, 76, 76));
    QPainter p(&tile);
    p.drawImage(0, 0, EchelonMark(echelon));
    // Type 100 gets the side's army badge, drawn two pixels in, instead of an insignia;
    // GuidePictures uses it for the headquarters and the higher echelons.
    if (type == 100) {
        p.drawImage(2, 10, ArmyBadge(unionSide ? Side::Union : Side::Confederate));
    } else {
        p.drawImage(0, 10, Insignia(type));
    }
    p.setPen(Qt::white);
    // With an unantialiased one-pixel pen, a 19 by 19 rectangle from the origin outlines the
    // outermost ring of the 20-pixel tile.
    p.drawRect(0, 0, 19, 19);
    // The death marker is drawn last, so it lies over the emblem and the border.
    if (dead) {
        p.drawImage(1, 1, DeathMarker());
    }
    return tile;
}

// Pixel pictures are enlarged without smoothing so they print crisp.
QImage Enlarge(const QImage& image, int factor) { return image.scaled(image.width() * factor, image.height() * factor); }

// The width adds each image plus one gap and then drops the trailing gap, so two 120-pixel tiles
// with a gap of 12 give 120 + 12 + 120 = 252. The height is the tallest image, and shorter images
// are centred vertically in it. std::max keeps the canvas at least one pixel wide when the list is
// empty.
QImage Row(const std::vector<QImage>& images, int gap)
{
    int w = 0;
    int h = 0;
    for (const QImage& i : images) {
        w += i.width() + gap;
        h = std::max(h, i.height());
    }
    QImage row = NewCanvas(std::max(1, w - gap), h);
    QPainter p(&row);
    int x = 0;
    for (const QImage& i : images) {
        p.drawImage(x, (h - i.height()) / 2, i);
        x += i.width() + gap;
    }
    return row;
}

// The canvas keeps the given width and adds 60 pixels under the image. The image is centred across
// the width, and the label is centred in a 56-pixel band that starts 4 pixels below the image.
QImage Labelled(const QImage& image, const QString& label, int width)
{
    QImage out = NewCanvas(width, image.height() + 60);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.drawImage((width - image.width()) / 2, 0, image);
    p.setFont(SerifFont(40, false, true));
    p.setPen(QColor(43, 33, 24));
    p.drawText(QRect(0, image.height() + 4, width, 56), Qt::AlignCenter, label);
    return out;
}

// The image is kept at its full pixel size. Only the width on the page is stored; Inline derives
// the height from it so the picture keeps its aspect ratio.
struct Picture {
    QImage image;
    // For example, 56 here lays the 252-pixel-wide pair of tiles out 56 document pixels wide,
    // which packs its pixels densely for print.
    int width; // on the page, in the document's pixels (a 96th of an inch)
};

// The map keys are the names the guide writes after "pic:". They must consist only of lower-case
// letters and hyphens to match Inline's pattern. WriteHelpDocument registers each image as a
// resource under the same name.
std::map<QString, Picture> GuidePictures()
{
    std::map<QString, Picture> pictures;
    // Each 20-pixel tile is enlarged 6 times to 120 pixels, before any fixed page width scales it
    // down.
    const int s = 6;
    // Puts the Union and Confederate versions of one unit side by side, Union on the left, 12
    // pixels apart.
    const auto pair = [&](int type, int echelon, bool dead) {
        return Row({Enlarge(UnitPicture(true, type, echelon, dead), s), Enlarge(UnitPicture(false, type, echelon, dead), s)}, 12);
    };
    pictures[QStringLiteral("mark-infantry")] = {pair(1, 2, false), 56};
    pictures[QStringLiteral("mark-cavalry")] = {pair(2, 2, false), 56};
    pictures[QStringLiteral("mark-artillery")] = {pair(3, 1, false), 56};
    pictures[QStringLiteral("mark-hq")] = {pair(100, 3, false), 56};
    pictures[QStringLiteral("mark-dead")] = {pair(1, 2, true), 56};
    // Five Union infantry tiles at echelons 1 to 5; types 1 and 100 alternate as UnitPicture
    // expects. The row is 5 × 120 + 4 × 12 = 648 pixels wide and printed 140 wide.
    pictures[QStringLiteral("mark-echelons")] = {Row({Enlarge(UnitPicture(true, 1, 1, false), s), Enlarge(UnitPicture(true, 1, 2, false), s),
                                                       Enlarge(UnitPicture(true, 100, 3, false), s), Enlarge(UnitPicture(true, 100, 4, false), s),
                                                       Enlarge(UnitPicture(true, 100, 5, false), s)}, 12), 140};
    // Each 17-pixel ball becomes 136 pixels. Each ball sits in a labelled cell 240 pixels wide.
    const int ball = 8;
    pictures[QStringLiteral("screen-lamps")] = {Row({Labelled(Enlarge(StatusBall(BallColour::Red), ball), QStringLiteral("stopped"), 240),
                                                      Labelled(Enlarge(StatusBall(BallColour::Green), ball), QStringLiteral("running"), 240),
                                                      Labelled(Enlarge(SmallFlag(Side::Union), 5), QStringLiteral("Union"), 240),
                                                      Labelled(Enlarge(SmallFlag(Side::Confederate), 5), QStringLiteral("Confederate"), 240),
                                                      Labelled(Enlarge(UnitTypeIcon(TypeIcon::Artillery), 5), QStringLiteral("guns"), 240)}, 10), 380};
    pictures[QStringLiteral("status-balls")] = {Row({Labelled(Enlarge(StatusBall(BallColour::Green), ball), QStringLiteral("winning"), 240),
                                                      Labelled(Enlarge(StatusBall(BallColour::Red), ball), QStringLiteral("losing"), 240),
                                                      Labelled(Enlarge(StatusBall(BallColour::Yellow), ball), QStringLiteral("standoff"), 240)}, 10), 240};
    pictures[QStringLiteral("cursors")] = {Row({Labelled(Enlarge(CompassCursor(), 5), QStringLiteral("heading"), 260),
                                                 Labelled(Enlarge(GunSightCursor(), 5), QStringLiteral("aim"), 260)}, 30), 170};
    return pictures;
}

// Escaping comes before any markup is added, so <, > and & in the guide print as text. The tags
// that Inline and ToHtml insert afterwards are left as written.
QString Escape(const QString& text) { return text.toHtmlEscaped(); }

// Bold, italic, keys and inline pictures.
QString Inline(const QString& raw, const std::map<QString, Picture>& pictures)
{
    // The order matters. Pictures are matched on the escaped text, since brackets and parentheses
    // survive escaping. Keys come next. Bold runs before italic so that ** is consumed before the
    // single-asterisk pattern could split it.
    QString text = Escape(raw);
    static const QRegularExpression image(QStringLiteral("!\\[[^\\]]*\\]\\(pic:([a-z-]+)\\)"));
    QString out;
    qsizetype last = 0;
    for (auto it = image.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const auto found = pictures.find(m.captured(1));
        // A picture name with no entry in the map stops the whole build with an exception instead
        // of leaving a broken image.
        if (found == pictures.end()) {
            throw std::runtime_error("the guide names an unknown picture " + m.captured(1).toStdString());
        }
        const Picture& pic = found->second;
        // Integer height that keeps the aspect ratio. For mark-infantry, 56 × 120 / 252 = 26.
        const int height = pic.width * pic.image.height() / pic.image.width();
        out += QStringLiteral("<img src=\"pic:%1\" width=\"%2\" height=\"%3\">").arg(m.captured(1)).arg(pic.width).arg(height);
        last = m.capturedEnd();
    }
    out += text.mid(last);
    static const QRegularExpression key(QStringLiteral("`([^`]+)`"));
    // A backticked key becomes a bold monospace chip on a tinted ground, padded with a
    // non-breaking space on each side.
    out.replace(key, QStringLiteral("<span style=\"font-family:'DejaVu Sans Mono'; font-weight:bold; color:%1; background-color:#efe6d2;\">&nbsp;\\1&nbsp;</span>").arg(kAccent));
    static const QRegularExpression bold(QStringLiteral("\\*\\*([^*]+)\\*\\*"));
    out.replace(bold, QStringLiteral("<b>\\1</b>"));
    static const QRegularExpression italic(QStringLiteral("\\*([^*]+)\\*"));
    out.replace(italic, QStringLiteral("<i>\\1</i>"));
    return out;
}

QStringList Cells(const QString& line)
{
    // Trimming first means the leading and trailing pipes are the first and last characters.
    // Dropping them turns "| a | b |" into " a | b ", which splits and trims to ["a", "b"].
    QString inner = line.trimmed();
    inner = inner.mid(1, inner.size() - 2);
    QStringList cells = inner.split(QLatin1Char('|'));
    for (QString& c : cells) {
        c = c.trimmed();
    }
    return cells;
}

// Works one line at a time. Blank lines end a paragraph. Consecutive plain lines join with spaces
// into one justified paragraph. Every other kind of block flushes any pending paragraph first, so
// text never runs into a heading, list or table.
QString ToHtml(const QString& source, const std::map<QString, Picture>& pictures)
{
    QString html = QStringLiteral("<html><body style=\"font-family:'DejaVu Serif'; font-size:10.5pt; color:%1;\">").arg(kTextInk);
    const QStringList lines = source.split(QLatin1Char('\n'));
    QStringList paragraph;
    bool firstSection = true;
    const auto flush = [&] {
        if (!paragraph.isEmpty()) {
            html += QStringLiteral("<p style=\"margin-top:0; margin-bottom:7px; line-height:125%;\" align=\"justify\">") + Inline(paragraph.join(QLatin1Char(' ')), pictures) + QStringLiteral("</p>");
            paragraph.clear();
        }
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i];
        if (line.trimmed().isEmpty()) {
            flush();
        } else if (line.startsWith(QLatin1String("# "))) {
            flush();
            html += QStringLiteral("<h1 style=\"font-size:17pt; color:%1; margin-top:%2px; margin-bottom:8px;\">%3</h1>")
                        .arg(kAccent).arg(firstSection ? 0 : 20).arg(Escape(line.mid(2)));
            firstSection = false;
        } else if (line.startsWith(QLatin1String("## "))) {
            flush();
            html += QStringLiteral("<h2 style=\"font-size:12.5pt; color:%1; margin-top:10px; margin-bottom:5px;\">%2</h2>").arg(kAccent, Escape(line.mid(3)));
        } else if (line.startsWith(QLatin1String("- "))) {
            flush();
            html += QStringLiteral("<ul style=\"margin-top:0; margin-bottom:6px;\">");
            // The inner loop takes every consecutive "- " line into one list.
            while (i < lines.size() && lines[i].startsWith(QLatin1String("- "))) {
                html += QStringLiteral("<li style=\"margin-bottom:3px;\">") + Inline(lines[i].mid(2), pictures) + QStringLiteral("</li>");
                ++i;
            }
            // The inner loop leaves i on the first line after the block. Stepping back one lets
            // the outer ++i land there, instead of skipping that line.
            --i;
            html += QStringLiteral("</ul>");
        } else if (line.startsWith(QLatin1String("|"))) {
            flush();
            html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\" style=\"margin-top:4px; margin-bottom:10px; border-collapse:collapse;\" border=\"0\">");
            bool header = true;
            int row = 0;
            while (i < lines.size() && lines[i].startsWith(QLatin1String("|"))) {
                const QStringList cells = Cells(lines[i]);
                ++i;
                // A separator row whose first cell starts with --- is dropped. It counts neither
                // as the header nor as a body row.
                if (cells.value(0).startsWith(QLatin1String("---"))) {
                    continue;
                }
                html += QStringLiteral("<tr>");
                for (int c = 0; c < cells.size(); ++c) {
                    if (header) {
                        html += QStringLiteral("<th align=\"left\" style=\"background-color:#7a1d16; color:#ffffff; font-family:'DejaVu Sans'; font-size:9.5pt;\">") + Inline(cells[c], pictures) + QStringLiteral("</th>");
                    } else {
                        // The row count only grows on body rows, so the first body row always
                        // takes the first shade and the shades alternate from there.
                        const QString shade = row % 2 == 0 ? QStringLiteral("#f6efe0") : QStringLiteral("#fffdf8");
                        html += QStringLiteral("<td valign=\"middle\" style=\"background-color:%1;\">").arg(shade) + Inline(cells[c], pictures) + QStringLiteral("</td>");
                    }
                }
                html += QStringLiteral("</tr>");
                if (!header) {
                    ++row;
                }
                header = false;
            }
            // Same step back as for lists, so the line after the table is not lost.
            --i;
            html += QStringLiteral("</table>");
        } else if (line.startsWith(QLatin1String("> "))) {
            flush();
            html += QStringLiteral("<table width=\"100%\" cellpadding=\"8\" style=\"margin-top:6px; margin-bottom:10px;\"><tr><td style=\"background-color:#efe6d2;\">")
                    + Inline(line.mid(2), pictures) + QStringLiteral("</td></tr></table>");
        } else if (line.trimmed().startsWith(QLatin1String("![]"))) {
            flush();
            html += QStringLiteral("<p align=\"center\" style=\"margin-top:4px; margin-bottom:10px;\">") + Inline(line.trimmed(), pictures) + QStringLiteral("</p>");
        } else {
            paragraph << line.trimmed();
        }
    }
    // Flushes a paragraph that runs to the end of the source without a closing blank line.
    flush();
    html += QStringLiteral("</body></html>");
    return html;
}

// The writer stamps the document with the time it was made; the guide carries a fixed date
// instead, so that every build makes the same file. The digits are replaced in place, keeping
// every offset of the file.
void FixCreationDate(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        throw std::runtime_error("cannot reopen " + path.toStdString());
    }
    QByteArray bytes = file.readAll();
    // Without this marker the file is left unchanged.
    const QByteArray key("/CreationDate (D:");
    const qsizetype at = bytes.indexOf(key);
    if (at < 0) {
        return;
    }
    const QByteArray fixed("18630701080000");
    // Overwrites at most as many characters as the fixed string holds. It stops early at the first
    // non-digit or at the end of the data, so only the stamp's digits change and the file's length
    // stays the same.
    for (qsizetype i = 0; i < fixed.size() && at + key.size() + i < bytes.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(bytes[at + key.size() + i]))) {
            break;
        }
        bytes[at + key.size() + i] = fixed[i];
    }
    // The bytes have the same length, so writing them over the file from the start replaces it
    // exactly and needs no truncation.
    file.seek(0);
    file.write(bytes);
}

void DrawTitlePage(QPainter& p, const QRectF& page)
{
    // A4 is 210 mm wide, so every position below is given in millimetres and scales with the
    // writer's resolution.
    const double u = page.width() / 210.0; // device pixels per millimetre
    p.fillRect(page, QColor(250, 246, 236));
    p.setPen(QPen(QColor(122, 29, 22), 0.8 * u));
    // Two frames, a heavier one 12 mm in and a fine one 14 mm in, both drawn in the accent colour.
    p.drawRect(page.adjusted(12 * u, 12 * u, -12 * u, -12 * u));
    p.setPen(QPen(QColor(122, 29, 22), 0.3 * u));
    p.drawRect(page.adjusted(14 * u, 14 * u, -14 * u, -14 * u));
    const QImage name = GameNamePicture();
    const QImage flags = CrossedFlags(512);
    const double nameWidth = 150 * u;
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The name, drawn large from the same lettering as the about box.
    p.drawImage(QRectF(page.center().x() - nameWidth / 2, 48 * u, nameWidth, nameWidth * name.height() / name.width()), name);
    p.setPen(QColor(43, 33, 24));
    p.setFont(SerifFont(9 * u, false, true));
    p.drawText(QRectF(page.left(), 82 * u, page.width(), 12 * u), Qt::AlignCenter, QStringLiteral("Three days of battle, July 1863"));
    // The crossed flags are drawn as a 90 mm square centred across the page.
    p.drawImage(QRectF(page.center().x() - 45 * u, 105 * u, 90 * u, 90 * u), flags);
    p.setFont(SerifFont(16 * u, true));
    p.setPen(QColor(122, 29, 22));
    p.drawText(QRectF(page.left(), 212 * u, page.width(), 20 * u), Qt::AlignCenter, QStringLiteral("Getting Started"));
    p.setFont(SerifFont(5 * u, false, true));
    p.setPen(QColor(43, 33, 24));
    p.drawText(QRectF(page.left(), 232 * u, page.width(), 10 * u), Qt::AlignCenter, QStringLiteral("A guide for the new commander"));
}

} // namespace

void WriteHelpDocument(const QString& sourcePath, const QString& pdfPath)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        throw std::runtime_error("cannot read " + sourcePath.toStdString());
    }
    const QString text = QString::fromUtf8(source.readAll());
    const std::map<QString, Picture> pictures = GuidePictures();

    QPdfWriter writer(pdfPath);
    // With zero margins the writer's area is the whole sheet, so page covers all of it and the
    // title page can be drawn edge to edge.
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    writer.setTitle(QStringLiteral("Dunsmarrow: Getting Started"));
    writer.setCreator(QStringLiteral("Dunsmarrow"));
    const QRectF page(0, 0, writer.width(), writer.height());
    const double mm = page.width() / 210.0;
    // The text box is inset 24 mm on each side, 26 mm at the top and 24 mm at the bottom, which
    // leaves room for the running head and the folio.
    const QRectF body(page.left() + 24 * mm, page.top() + 26 * mm, page.width() - 48 * mm, page.height() - 50 * mm);

    QTextDocument document;
    // Laying the text out against the writer means the fonts are measured at its 300 dpi.
    document.documentLayout()->setPaintDevice(&writer);
    document.setDocumentMargin(0);
    // The page size equals the text box, so the layout splits the text into pages of exactly one
    // body height. Page i then spans i × body.height() to (i + 1) × body.height().
    document.setPageSize(body.size());
    for (const auto& [name, picture] : pictures) {
        // The pic: URLs match the src values that Inline writes into each img tag.
        document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic:") + name), QVariant(picture.image));
    }
    document.setHtml(ToHtml(text, pictures));
    const int bodyPages = document.pageCount();

    // The sections and the pages they begin on, for the contents and the running heads.
    struct Heading {
        QString title;
        int page;
        double top;
    };
    std::vector<Heading> headings;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Only h1 blocks count, and the HTML import marks them as heading level 1. Level-two
        // headings appear in neither the contents nor the running heads.
        if (block.blockFormat().headingLevel() == 1) {
            const QRectF r = document.documentLayout()->blockBoundingRect(block);
            // Dividing the block's top by the body height gives its zero-based body page. For a
            // body 800 pixels tall, a heading at 1700 is on body page 2.
            headings.push_back({block.text(), static_cast<int>(r.top() / body.height()), r.top()});
        }
    }

    QPainter p(&writer);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // The title page is the writer's first page, and no newPage is needed before it.
    DrawTitlePage(p, page);

    // Page 1 is the title and page 2 the contents, so body page i is numbered 3 + i in the
    // contents and in the folios.
    const int firstBodyPage = 3;
    writer.newPage();
    p.setPen(QColor(122, 29, 22));
    p.setFont(SerifFont(8 * mm, true));
    p.drawText(QRectF(body.left(), body.top(), body.width(), 14 * mm), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Contents"));
    double y = body.top() + 22 * mm;
    for (const Heading& h : headings) {
        p.setPen(QColor(43, 33, 24));
        p.setFont(SerifFont(4.3 * mm));
        const QRectF line(body.left(), y, body.width(), 8 * mm);
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, h.title);
        // The page number is right-aligned in the same box as the left-aligned title.
        p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, QString::number(firstBodyPage + h.page));
        p.setPen(QPen(QColor(180, 160, 130), 0.2 * mm, Qt::DotLine));
        // The dotted leader starts 3 mm past the end of the title and stops 10 mm short of the
        // right edge, which leaves room for the number.
        const double textEnd = body.left() + QFontMetricsF(p.font()).horizontalAdvance(h.title) + 3 * mm;
        p.drawLine(QPointF(textEnd, y + 6 * mm), QPointF(body.right() - 10 * mm, y + 6 * mm));
        y += 10 * mm;
    }

    for (int i = 0; i < bodyPages; ++i) {
        writer.newPage();
        // The running head names the section under way at the top of the page.
        QString section = headings.empty() ? QString() : headings.front().title;
        for (const Heading& h : headings) {
            // The section is the last heading whose top lies no lower than 10 mm below the top of
            // this page. A heading that opens a few millimetres into the page therefore already
            // names it. Pages before the first heading use the first heading's title.
            if (h.top <= i * body.height() + 10 * mm) {
                section = h.title;
            }
        }
        p.setPen(QColor(120, 100, 80));
        p.setFont(SerifFont(3.2 * mm, false, true));
        p.drawText(QRectF(body.left(), 12 * mm, body.width(), 8 * mm), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Dunsmarrow: Getting Started"));
        p.drawText(QRectF(body.left(), 12 * mm, body.width(), 8 * mm), Qt::AlignRight | Qt::AlignVCenter, section);
        p.setPen(QPen(QColor(180, 160, 130), 0.25 * mm));
        p.drawLine(QPointF(body.left(), 20 * mm), QPointF(body.right(), 20 * mm));
        p.setPen(QColor(43, 33, 24));
        p.setFont(SerifFont(3.6 * mm));
        p.drawText(QRectF(body.left(), page.height() - 18 * mm, body.width(), 8 * mm), Qt::AlignCenter, QString::number(firstBodyPage + i));
        p.save();
        // Shifts the layout up so that this page's slice, i × body.height() down in the document,
        // lands at the top of the text box.
        p.translate(body.left(), body.top() - i * body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        // The clip is given in document coordinates, after the translation, so only this page's
        // slice is drawn and text from the pages next to it cannot bleed over the heads.
        context.clip = QRectF(0, i * body.height(), body.width(), body.height());
        context.palette.setColor(QPalette::Text, QColor(43, 33, 24));
        p.setClipRect(context.clip);
        document.documentLayout()->draw(&p, context);
        p.restore();
    }
    // The painter is ended before the date is patched, so the patch works on the finished file.
    p.end();
    FixCreationDate(pdfPath);
}

} // namespace art
