// Draws the pictures that ship with Tessaly: the built-in logos, the colour
// bars, the About window's banner and donation pictures and the preferences
// window's drop target. Run it once and commit what it writes:
//
//   build/tools/makepictures src/resources/pictures
//
// Every logo is an original emblem; logo 1 is the program's own word mark.

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <cmath>

namespace {

// Set once in main() before anything is drawn; save() builds each path from it, so no picture
// function may run earlier.
QString g_outDir;

// The alpha choice carries through to the written file: with alpha the canvas starts fully
// transparent, without it opaque black, and save() tells the two apart by the image's format.
QImage blank(int w, int h, bool alpha = true)
{
    QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // A new QImage's pixels are uninitialised, so the fill is needed even where the drawing covers
    // most of the picture.
    img.fill(alpha ? Qt::transparent : Qt::black);
    return img;
}

// Writes one finished picture as a PNG in the output folder, replacing a file of that name, and
// lists its name and size on stdout. The painter on the image must have ended before this is
// called.
void save(const QImage &img, const QString &name)
{
    QImage out = img;
    // Opaque pictures go out as plain 24-bit RGB; those with an alpha channel are written as they
    // are and keep their transparency.
    if (!img.hasAlphaChannel())
        out = img.convertToFormat(QImage::Format_RGB888);
    const QString path = QDir(g_outDir).filePath(name);
    if (!out.save(path, "PNG"))
        qFatal("could not write %s", qPrintable(path));
    QTextStream(stdout) << name << " " << img.width() << "x" << img.height() << "\n";
}

// Qt takes the closest match where Helvetica is not installed, so letter shapes, and the sizes
// fitText() works out, depend on the fonts of the machine that draws the pictures.
QFont sans(bool bold = false, bool italic = false)
{
    QFont f(QStringLiteral("Helvetica"));
    f.setBold(bold);
    f.setItalic(italic);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Draws text centred in box, its pixel size chosen so that it fills the box's
// width or height, whichever is reached first.
void fitText(QPainter &p, const QRectF &box, const QString &text, QFont font, const QColor &colour)
{
    // The text is measured at a trial size of 100 pixels and scaled from there. Text that measures
    // 300 by 120 at that size, in a box of 260 by 150, gives min(0.867, 1.25), so it is drawn at
    // 86 pixels and the width is the limit.
    font.setPixelSize(100);
    const QFontMetricsF fm(font);
    const double scale = std::min(box.width() / fm.horizontalAdvance(text),
                                  box.height() / (fm.ascent() + fm.descent()));
    // Rounding down keeps the text from outgrowing the box, and the floor of 1 is there because
    // setPixelSize() needs a size above zero.
    font.setPixelSize(std::max(1, int(100 * scale)));
    // The position is worked out from fresh metrics at the final size, because whole-pixel sizes
    // and font hinting mean the widths need not scale exactly from the trial size.
    const QFontMetricsF fm2(font);
    const double w = fm2.horizontalAdvance(text);
    const double x = box.center().x() - w / 2;
    // This is the baseline, not the top of the text. With the box centre at 100, an ascent of 80
    // and a descent of 20 it is 130, so the line runs from 50 to 150. The full ascent and descent
    // count, whichever letters the text has.
    const double y = box.center().y() + (fm2.ascent() - fm2.descent()) / 2;
    QPainterPath path;
    // As an outline the text is filled like any other shape: it follows the painter's scaling,
    // which dropLogo() relies on, and may have a translucent colour, as in logo17().
    path.addText(QPointF(x, y), font, text);
    // Saving and restoring leaves the caller's pen and brush as they were before the text.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
    p.restore();
}

// Render hints belong to the painter, not the image, so each new painter needs this call before it
// draws curves, slanted edges or text.
void begin(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}

// ---- the built-in logos --------------------------------------------------

void logo1()
{
    QImage img = blank(1141, 1142);
    QPainter p(&img);
    begin(p);
    fitText(p, QRectF(60, 420, 1021, 300), QStringLiteral("Tessaly"), sans(true), Qt::white);
    // Ending the painter finishes all drawing on the image before save() reads it; the other
    // pictures keep the same order.
    p.end();
    save(img, QStringLiteral("logo01.png"));
}

void logo2()
{
    QImage img = blank(620, 540);
    QPainter p(&img);
    begin(p);
    // A diamond whose upper-right corner runs out into an arrow head.
    QPolygonF shape;
    // drawPolygon() closes the outline itself, joining the last point (310, 520) back to the first
    // (60, 290).
    shape << QPointF(60, 290) << QPointF(280, 70) << QPointF(390, 70) << QPointF(390, 20)
          << QPointF(580, 20) << QPointF(580, 210) << QPointF(530, 210) << QPointF(530, 320)
          << QPointF(310, 520);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD2, 0x1F, 0x26));
    p.drawPolygon(shape);
    fitText(p, QRectF(170, 200, 260, 150), QStringLiteral("TP"), sans(true), Qt::white);
    p.end();
    save(img, QStringLiteral("logo02.png"));
}

void logo3()
{
    QImage img = blank(500, 500);
    QPainter p(&img);
    begin(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xBF, 0xDF, 0xF5));
    p.drawEllipse(QRectF(100, 20, 300, 300));
    fitText(p, QRectF(140, 100, 220, 140), QStringLiteral("LW"), sans(true), QColor(0xD0, 0x10, 0x20));
    fitText(p, QRectF(30, 350, 440, 110), QStringLiteral("Lumen Works"), sans(true), QColor(0x40, 0x48, 0x50));
    p.end();
    save(img, QStringLiteral("logo03.png"));
}

void logo4()
{
    QImage img = blank(550, 550);
    QPainter p(&img);
    begin(p);
    const QColor red(0xE0, 0x20, 0x20);
    // A cheerful round creature with two feelers.
    p.setPen(QPen(red, 14, Qt::SolidLine, Qt::RoundCap));
    // The feelers come before the body, whose ellipse covers their lower ends, so they seem to
    // grow out of it.
    p.drawLine(QPointF(225, 120), QPointF(190, 40));
    p.drawLine(QPointF(325, 120), QPointF(360, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawEllipse(QPointF(190, 40), 18, 18);
    p.drawEllipse(QPointF(360, 40), 18, 18);
    p.drawEllipse(QRectF(135, 90, 280, 250));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(200, 160, 55, 70));
    p.drawEllipse(QRectF(295, 160, 55, 70));
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(220, 185, 25, 35));
    p.drawEllipse(QRectF(315, 185, 25, 35));
    p.setPen(QPen(Qt::white, 12, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // drawArc() takes sixteenths of a degree, counted anticlockwise from three o'clock. Starting
    // at 200 degrees and sweeping 140 ends at 340, by way of the lowest point at 270, which makes
    // a smile.
    p.drawArc(QRectF(220, 210, 110, 90), 200 * 16, 140 * 16);
    fitText(p, QRectF(40, 380, 470, 120), QStringLiteral("Nembrook"), sans(true), red);
    p.end();
    save(img, QStringLiteral("logo04.png"));
}

void logo5()
{
    QImage img = blank(600, 165);
    QPainter p(&img);
    begin(p);
    fitText(p, QRectF(20, 10, 560, 100), QStringLiteral("Pixel Forge"), sans(true), Qt::white);
    // Three bars of 186 with gaps of 1 add up to 560, the width of the text box above, so they run
    // from 20 to 580 in line with it.
    p.fillRect(QRectF(20, 125, 186, 26), Qt::white);
    p.fillRect(QRectF(207, 125, 186, 26), QColor(0x7B, 0x2F, 0xBE));
    p.fillRect(QRectF(394, 125, 186, 26), QColor(0x00, 0x9C, 0x9A));
    p.end();
    save(img, QStringLiteral("logo05.png"));
}

void logo6()
{
    QImage img = blank(350, 80);
    QPainter p(&img);
    begin(p);
    QPolygonF para;
    // The top edge sits 25 pixels to the right of the bottom one, so the shape leans the same way
    // as the italic text beside it.
    para << QPointF(30, 8) << QPointF(95, 8) << QPointF(70, 72) << QPointF(5, 72);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1E, 0x5A, 0xC8));
    p.drawPolygon(para);
    fitText(p, QRectF(105, 6, 240, 68), QStringLiteral("VIVID"), sans(true, true), QColor(0x8C, 0x8C, 0x8C));
    p.end();
    save(img, QStringLiteral("logo06.png"));
}

void logo7()
{
    QImage img = blank(473, 480);
    QPainter p(&img);
    begin(p);
    p.setPen(QPen(Qt::white, 40));
    p.setBrush(Qt::NoBrush);
    // The 40-pixel pen is centred on the outline and reaches 20 pixels beyond the rectangle on
    // each side: from 20 to 453 across, inside the width of 473. A wider pen or a larger circle
    // has to keep within that margin.
    p.drawEllipse(QRectF(40, 44, 393, 393));
    fitText(p, QRectF(130, 120, 213, 240), QStringLiteral("R"), sans(true), QColor(0xF0, 0x4A, 0x1A));
    p.end();
    save(img, QStringLiteral("logo07.png"));
}

void logo8()
{
    // No alpha here: the red fill is the logo's own background, and the file is written without
    // transparency.
    QImage img = blank(217, 144, false);
    img.fill(QColor(0xC8, 0x10, 0x1E));
    QPainter p(&img);
    begin(p);
    fitText(p, QRectF(15, 30, 187, 84), QStringLiteral("BRITE"), sans(true), Qt::white);
    p.end();
    save(img, QStringLiteral("logo08.png"));
}

void logo9()
{
    QImage img = blank(615, 738);
    QPainter p(&img);
    begin(p);
    p.setPen(QPen(QColor(0xF5, 0x8A, 0x1F), 46, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Both arcs share the centre (307.5, 237.5) and run from 20 to 160 degrees over the top. With
    // radii of 177.5 and 107.5 and pens of 46 and 30, a clear gap of 32 pixels stays between them.
    p.drawArc(QRectF(130, 60, 355, 355), 20 * 16, 140 * 16);
    p.setPen(QPen(QColor(0xF5, 0x8A, 0x1F), 30, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(200, 130, 215, 215), 20 * 16, 140 * 16);
    fitText(p, QRectF(40, 330, 535, 130), QStringLiteral("STAGE"), sans(true), Qt::white);
    fitText(p, QRectF(40, 470, 535, 130), QStringLiteral("LIGHT"), sans(true), Qt::white);
    fitText(p, QRectF(60, 620, 495, 60), QStringLiteral("production services"), sans(), Qt::white);
    p.end();
    save(img, QStringLiteral("logo09.png"));
}

void logo10()
{
    QImage img = blank(480, 480);
    QPainter p(&img);
    begin(p);
    p.setPen(QPen(Qt::white, 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without a brush only outlines are drawn, so the ears and the head show through each other
    // where they overlap.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(20, 150, 110, 130));  // ears
    p.drawEllipse(QRectF(350, 150, 110, 130));
    p.drawEllipse(QRectF(95, 60, 290, 340));   // head
    p.drawEllipse(QRectF(140, 240, 200, 140)); // muzzle
    p.drawEllipse(QRectF(165, 160, 50, 60));   // eyes
    p.drawEllipse(QRectF(265, 160, 50, 60));
    p.drawEllipse(QRectF(215, 270, 14, 10));   // nostrils
    p.drawEllipse(QRectF(251, 270, 14, 10));
    p.drawArc(QRectF(190, 280, 100, 70), 210 * 16, 120 * 16);
    p.end();
    save(img, QStringLiteral("logo10.png"));
}

void logo11()
{
    QImage img = blank(800, 862);
    QPainter p(&img);
    begin(p);
    // A light bulb: glass, base and rays.
    const QColor yellow(0xFF, 0xD4, 0x00);
    p.setPen(Qt::NoPen);
    p.setBrush(yellow);
    p.drawEllipse(QRectF(270, 60, 260, 260));
    QPolygonF neck;
    // The neck starts at y 270, inside the glass, which reaches down to 320. The overlap hides the
    // join between the two shapes.
    neck << QPointF(320, 270) << QPointF(480, 270) << QPointF(450, 370) << QPointF(350, 370);
    p.drawPolygon(neck);
    p.setBrush(QColor(0x60, 0x60, 0x60));
    p.drawRoundedRect(QRectF(345, 375, 110, 22), 8, 8);
    p.drawRoundedRect(QRectF(350, 402, 100, 22), 8, 8);
    p.setPen(QPen(yellow, 16, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 7; ++i) {
        // Unlike drawArc(), this works in picture coordinates, where y grows downwards, so angles
        // from 200 to 339.8 degrees point upwards. The first ray, at 200 degrees, runs from about
        // (236, 130) to (189, 113), up and to the left of the bulb.
        const double a = (200 + i * 23.3) * M_PI / 180.0;
        const QPointF c(400, 190);
        p.drawLine(c + QPointF(175 * std::cos(a), 175 * std::sin(a)),
                   c + QPointF(225 * std::cos(a), 225 * std::sin(a)));
    }
    fitText(p, QRectF(60, 470, 680, 170), QStringLiteral("BRIGHT"), sans(true), Qt::black);
    fitText(p, QRectF(60, 660, 680, 170), QStringLiteral("IDEAS"), sans(true), Qt::black);
    p.end();
    save(img, QStringLiteral("logo11.png"));
}

void logo12()
{
    QImage img = blank(152, 77);
    QPainter p(&img);
    begin(p);
    const QColor grey(0x9A, 0x9A, 0x9A);
    p.setPen(QPen(grey, 2));
    p.setBrush(Qt::NoBrush);
    const QRectF globe(52, 3, 48, 48);
    p.drawEllipse(globe);
    p.drawEllipse(QRectF(64, 3, 24, 48));
    p.drawLine(QPointF(76, 3), QPointF(76, 51));
    p.drawLine(QPointF(52, 27), QPointF(100, 27));
    // At 12 pixels above or below the centre the globe is about 41.6 wide, so lines from 56 to 96
    // end just inside its outline. Resizing the globe means working these ends out again.
    p.drawLine(QPointF(56, 15), QPointF(96, 15));
    p.drawLine(QPointF(56, 39), QPointF(96, 39));
    fitText(p, QRectF(6, 53, 140, 22), QStringLiteral("GLOBAL"), sans(true), grey);
    p.end();
    save(img, QStringLiteral("logo12.png"));
}

void logo14()
{
    QImage img = blank(520, 165);
    QPainter p(&img);
    begin(p);
    // A ribbon folded back on itself: two bands, the back one darker.
    p.setPen(Qt::NoPen);
    QPolygonF back;
    back << QPointF(20, 130) << QPointF(70, 30) << QPointF(110, 30) << QPointF(60, 130);
    p.setBrush(QColor(0x0B, 0x4F, 0x9C));
    p.drawPolygon(back);
    QPolygonF front;
    // Drawn after the back band so that it covers it where they meet; the two share the corners
    // (70, 30) and (60, 130).
    front << QPointF(70, 30) << QPointF(150, 30) << QPointF(100, 130) << QPointF(60, 130)
          << QPointF(100, 60) << QPointF(85, 60);
    p.setBrush(QColor(0x2E, 0x86, 0xDE));
    p.drawPolygon(front);
    fitText(p, QRectF(170, 20, 330, 90), QStringLiteral("Ribbon"), sans(true), Qt::white);
    fitText(p, QRectF(175, 112, 320, 36), QStringLiteral("video systems"), sans(), Qt::white);
    p.end();
    save(img, QStringLiteral("logo14.png"));
}

void logo15()
{
    QImage img = blank(188, 66);
    QPainter p(&img);
    begin(p);
    fitText(p, QRectF(8, 6, 172, 54), QStringLiteral("Lumo"), sans(true), Qt::white);
    p.end();
    save(img, QStringLiteral("logo15.png"));
}

// The word is laid out by hand instead of through fitText(), because its last letter has another
// colour and the shadow needs the outline of the whole word.
void logo16()
{
    QImage img = blank(420, 421);
    QPainter p(&img);
    begin(p);
    QFont f = sans(true);
    f.setPixelSize(130);
    const QFontMetricsF fm(f);
    const QString head = QStringLiteral("led");
    const QString last = QStringLiteral("z");
    // Measured over the whole word, so that both parts together are centred in the width of 420.
    const double total = fm.horizontalAdvance(head + last);
    const double x = (420 - total) / 2;
    const double y = 250;
    QPainterPath all;
    all.addText(QPointF(x, y), f, head + last);
    // Soft shadow: the letters spread out in faint layers below and right.
    for (int r = 12; r >= 1; --r) {
        p.setPen(QPen(QColor(0, 0, 0, 10), r * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(0, 0, 0, 10));
        p.drawPath(all.translated(8, 10));
    }
    QPainterPath first;
    first.addText(QPointF(x, y), f, head);
    QPainterPath lastPath;
    // The last letter starts where the advance of the first part ends, on the same baseline.
    lastPath.addText(QPointF(x + fm.horizontalAdvance(head), y), f, last);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(first);
    p.setBrush(QColor(0xE0, 0x12, 0x12));
    p.drawPath(lastPath);
    p.end();
    save(img, QStringLiteral("logo16.png"));
}

void logo17()
{
    QImage img = blank(1330, 1099);
    QPainter p(&img);
    begin(p);
    // The two letters are translucent and their boxes overlap from x 480 to 820. Where the shapes
    // cross, the first shows through the second, so swapping the calls would change the colours
    // there.
    fitText(p, QRectF(200, 60, 620, 680), QStringLiteral("V"), sans(true), QColor(0x1F, 0x4E, 0xD8, 220));
    fitText(p, QRectF(480, 60, 680, 680), QStringLiteral("W"), sans(true), QColor(0x00, 0xA8, 0xA0, 200));
    fitText(p, QRectF(100, 800, 1130, 220), QStringLiteral("Video Wall"), sans(true), QColor(0x80, 0x80, 0x80));
    p.end();
    save(img, QStringLiteral("logo17.png"));
}

void logo18()
{
    QImage img = blank(800, 303);
    QPainter p(&img);
    begin(p);
    fitText(p, QRectF(30, 30, 740, 170), QStringLiteral("NORTHLIGHT"), sans(true), Qt::white);
    fitText(p, QRectF(120, 215, 560, 60), QStringLiteral("screens & staging"), sans(), Qt::white);
    p.end();
    save(img, QStringLiteral("logo18.png"));
}

void logo19()
{
    QImage img = blank(2053, 1848);
    QPainter p(&img);
    begin(p);
    const QColor faint(255, 255, 255, 140);
    fitText(p, QRectF(150, 150, 1753, 560), QStringLiteral("TEST"), sans(true), faint);
    fitText(p, QRectF(150, 760, 1753, 560), QStringLiteral("CARD"), sans(true), faint);
    fitText(p, QRectF(250, 1420, 1553, 280), QStringLiteral("0123456789"), sans(), faint);
    p.end();
    save(img, QStringLiteral("logo19.png"));
}

void logo20()
{
    QImage img = blank(544, 482);
    QPainter p(&img);
    begin(p);
    // The boxes of the two letters mirror each other about x 272, the middle of the picture, and
    // the arc below is centred on the same line.
    fitText(p, QRectF(60, 30, 200, 260), QStringLiteral("q"), sans(true), QColor(0x7A, 0x2C, 0xB8));
    fitText(p, QRectF(284, 30, 200, 260), QStringLiteral("g"), sans(true), QColor(0x88, 0x88, 0x88));
    p.setPen(QPen(QColor(0x7A, 0x2C, 0xB8), 34, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(110, 180, 324, 250), 200 * 16, 140 * 16);
    p.end();
    save(img, QStringLiteral("logo20.png"));
}

// ---- the project pictures ------------------------------------------------

// Colour bars after the SMPTE layout: seven 75% bars, the reversed castellation
// strip, then -I, 100% white, +Q, black and the PLUGE steps.
void colorbars()
{
    const int W = 1920, H = 330;
    QImage img = blank(W, H, false);
    QPainter p(&img);
    // Rounds the position of an edge, not the width of a bar, so neighbours share the same edge
    // and leave no gap or overlap. In sevenths, the first edges are 0, 274 and 549, giving bars of
    // 274 and 275 pixels, and the last is exactly 1920.
    auto edge = [W](double bars, double total) { return int(std::lround(bars * W / total)); };
    const int top = int(std::lround(H * 2.0 / 3.0));  // 220
    // The exact value is 247.5; lround() takes halves away from zero, which gives 248.
    const int mid = int(std::lround(H * 0.75));       // 248
    const QColor bars[7] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                            {191, 0, 191},   {191, 0, 0},   {0, 0, 191}};
    // The even places hold the bars in reverse order, strip[i] being bars[6 - i], with near-black
    // between them: blue stands under grey and grey under blue.
    const QColor strip[7] = {{0, 0, 191}, {19, 19, 19}, {191, 0, 191}, {19, 19, 19},
                             {0, 191, 191}, {19, 19, 19}, {191, 191, 191}};
    for (int i = 0; i < 7; ++i) {
        const int x0 = edge(i, 7), x1 = edge(i + 1, 7);
        p.fillRect(QRect(x0, 0, x1 - x0, top), bars[i]);
        p.fillRect(QRect(x0, top, x1 - x0, mid - top), strip[i]);
    }
    // Bottom row in 28ths of the width: four blocks of 5 (-I, white, +Q, black),
    // PLUGE of three 4/3 steps, then black for the last bar.
    struct Block { double from, to; QColor c; };
    // Each block starts where the one before it ends, so the row has no holes. One bar above is 4
    // units, so the last block starts at 24, pixel 1646, right under the edge of the seventh bar.
    // The thirds need 4.0, since 4 / 3 in whole numbers would be 1. The three steps are 10 below
    // the black level, level with it and 10 above.
    const Block bottom[] = {
        {0, 5, QColor(0, 33, 76)},      {5, 10, QColor(255, 255, 255)},
        {10, 15, QColor(50, 0, 106)},   {15, 20, QColor(19, 19, 19)},
        {20, 20 + 4.0 / 3, QColor(9, 9, 9)},
        {20 + 4.0 / 3, 20 + 8.0 / 3, QColor(19, 19, 19)},
        {20 + 8.0 / 3, 24, QColor(29, 29, 29)},
        {24, 28, QColor(19, 19, 19)},
    };
    for (const Block &b : bottom) {
        const int x0 = edge(b.from, 28), x1 = edge(b.to, 28);
        p.fillRect(QRect(x0, mid, x1 - x0, H - mid), b.c);
    }
    p.end();
    save(img, QStringLiteral("colorbars.png"));
}

void appStrap()
{
    QImage img = blank(348, 94, false);
    img.fill(QColor(0x51, 0x53, 0x52));
    QPainter p(&img);
    begin(p);
    const QColor tiles[] = {QColor(0xE0, 0x20, 0x20), QColor(0x20, 0xC0, 0x40), QColor(0x20, 0x60, 0xE0),
                            QColor(0x20, 0xC0, 0xC0), QColor(0xC0, 0x20, 0xC0), QColor(0xE0, 0xD0, 0x20)};
    // Two rows of three: i % 3 picks the column and i / 3 the row. Steps of 22 and 34 around tiles
    // of 20 by 32 leave gaps of 2 pixels. The last tile, i = 5, lands at (58, 48). The bound has
    // to match the number of colours.
    for (int i = 0; i < 6; ++i)
        p.fillRect(QRect(14 + (i % 3) * 22, 14 + (i / 3) * 34, 20, 32), tiles[i]);
    // The About window lays its name, version and year labels over the
    // middle of the banner (x 130 to 247, y 12 to 70): leave that free and
    // keep the line below them.
    fitText(p, QRectF(130, 72, 206, 18), QStringLiteral("LED screen test pattern generator"), sans(),
            QColor(0xDC, 0xB4, 0x22));
    p.end();
    save(img, QStringLiteral("AppStrap.png"));
}

// Draws the same picture at a whole-number scale of 1 or more. All coordinates below are those of
// the 164-pixel version; only the painter's transform changes.
void dropLogo(int scale)
{
    const int S = 164 * scale;
    QImage img = blank(S, S);
    QPainter p(&img);
    begin(p);
    // Has to come before any drawing. fitText() still chooses its size in unscaled units, so the
    // text takes the same place at every scale, while its outline is drawn sharply at the larger
    // size.
    p.scale(scale, scale);
    p.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(4, 4, 156, 156), 12, 12);
    // A downward arrow into a tray.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC8, 0xC8, 0xC8));
    QPolygonF arrow;
    arrow << QPointF(72, 28) << QPointF(92, 28) << QPointF(92, 62) << QPointF(108, 62)
          << QPointF(82, 92) << QPointF(56, 62) << QPointF(72, 62);
    p.drawPolygon(arrow);
    p.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF() << QPointF(44, 84) << QPointF(44, 104) << QPointF(120, 104) << QPointF(120, 84));
    fitText(p, QRectF(24, 116, 116, 26), QStringLiteral("Drop PNG logo"), sans(true), QColor(0xC8, 0xC8, 0xC8));
    p.end();
    save(img, scale == 1 ? QStringLiteral("DropLogo.png")
                         : QStringLiteral("DropLogo@%1x.png").arg(scale));
}

void charity()
{
    QImage img = blank(354, 100, false);
    img.fill(QColor(0xF4, 0xF1, 0xEA));
    QPainter p(&img);
    begin(p);
    QPainterPath heart;
    // Four curves drawn from the bottom tip up the left side, into the notch at (50, 32) and down
    // the right side back to the tip. The halves mirror each other about x 50, so each point at x
    // has a partner at 100 - x; move both together to keep the heart even.
    heart.moveTo(50, 82);
    heart.cubicTo(10, 55, 14, 18, 36, 18);
    heart.cubicTo(44, 18, 50, 24, 50, 32);
    heart.cubicTo(50, 24, 56, 18, 64, 18);
    heart.cubicTo(86, 18, 90, 55, 50, 82);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD8, 0x2B, 0x4A));
    p.drawPath(heart);
    fitText(p, QRectF(100, 16, 240, 44), QStringLiteral("Give a little"), sans(true), QColor(0x30, 0x30, 0x30));
    fitText(p, QRectF(104, 62, 232, 24), QStringLiteral("support a good cause"), sans(), QColor(0x50, 0x50, 0x50));
    p.end();
    save(img, QStringLiteral("Charity.png"));
}

} // namespace

int main(int argc, char *argv[])
{
    // Must be set before the application object is made, because that is when Qt loads its
    // platform plugin. Offscreen lets the program run without a display, and replaces any platform
    // set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts and their metrics need a live QGuiApplication, so it is created before any drawing. It
    // also takes Qt's own options out of argc and argv, which is why the arguments are checked
    // only afterwards.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: makepictures <output folder>\n";
        return 2;
    }
    g_outDir = QString::fromLocal8Bit(argv[1]);
    // Creates missing parent folders too, and an existing folder is fine. If the folder cannot be
    // made, the run ends at the first save().
    QDir().mkpath(g_outDir);
    // Each function builds and saves its own image, so their order matters only for the listing on
    // stdout and for what is already written if a save fails.
    logo1(); logo2(); logo3(); logo4(); logo5(); logo6(); logo7(); logo8(); logo9(); logo10();
    logo11(); logo12(); logo14(); logo15(); logo16(); logo17(); logo18(); logo19(); logo20();
    colorbars();
    appStrap();
    dropLogo(1);
    dropLogo(2);
    dropLogo(3);
    charity();
    // Reached only when every picture was written, since save() does not return after a failure.
    return 0;
}
