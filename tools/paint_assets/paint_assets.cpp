// Paints every bitmap the app screens load, so the art lives as code in the
// repo and can be re-tuned and regenerated instead of hand-edited.
// Everything is drawn at 3x for a ~320-360 unit wide phone screen.

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <tuple>
#include <vector>

namespace {

// The palette the painters share. The colours are opaque; a painter that wants one translucent
// passes it through withAlpha, which changes a copy.
const QColor kTeal(0x2A, 0x9D, 0x8F);
const QColor kTealDark(0x1F, 0x7D, 0x72);
const QColor kTealLight(0x4F, 0xBD, 0xAE);
const QColor kBlue(0x6F, 0xB7, 0xE9);
const QColor kBlueDeep(0x4A, 0x90, 0xD9);
const QColor kCoral(0xF2, 0x7D, 0x62);
const QColor kCoralDeep(0xE0, 0x5A, 0x47);
const QColor kSlate(0x26, 0x46, 0x53);
const QColor kSun(0xF6, 0xC8, 0x5F);

QColor withAlpha(QColor c, int a)
{
    c.setAlpha(a);
    return c;
}

// A new QImage holds undefined pixels, so it is cleared before anything is blended onto it. The
// premultiplied format is also what boxBlurPass needs to average the channels.
QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

void smooth(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

QPainterPath roundRect(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QPainterPath circle(QPointF c, qreal r)
{
    QPainterPath path;
    path.addEllipse(c, r, r);
    return path;
}

// Walks 2 * points corners, alternating between the outer and the inner radius, in steps of 180 /
// points degrees. It starts at -90 degrees, which is up because y grows downwards: star({48, 42},
// 21, 9) begins at (48, 21) and turns 36 degrees per corner.
QPainterPath star(QPointF c, qreal outer, qreal inner, int points = 5)
{
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const qreal a = -M_PI / 2 + i * M_PI / points;
        const qreal r = (i % 2) ? inner : outer;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        i == 0 ? path.moveTo(pt) : path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

// The size is in pixels, not points, so the lettering keeps its size whatever resolution the
// platform reports. The style hint picks another sans serif where DejaVu Sans is not installed.
QFont boldFont(int px)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setBold(true);
    f.setPixelSize(px);
    return f;
}

// Premultiplied channels average correctly, and pixels outside the image
// count as transparent, which is what a shadow on an empty canvas wants.
void boxBlurPass(QImage &img, int r, bool horizontal)
{
    const int w = img.width(), h = img.height();
    const int lines = horizontal ? h : w, len = horizontal ? w : h;
    // The window covers the pixel itself and r neighbours on each side: r = 3 gives 7.
    const int n = 2 * r + 1;
    // Results overwrite the line while later windows still need its old values, so the sums are
    // taken from this copy.
    std::vector<QRgb> src(len);
    for (int l = 0; l < lines; ++l) {
        // Pixel i of the current line, whether that line is a row or a column; the same loop below
        // then serves both directions. The cast needs an image of 32 bits per pixel.
        auto at = [&](int i) -> QRgb & {
            return horizontal ? reinterpret_cast<QRgb *>(img.scanLine(l))[i]
                              : reinterpret_cast<QRgb *>(img.scanLine(i))[l];
        };
        for (int i = 0; i < len; ++i)
            src[i] = at(i);
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            if (i < 0 || i >= len)
                return;
            const QRgb c = src[i];
            sum[0] += sign * qAlpha(c);
            sum[1] += sign * qRed(c);
            sum[2] += sign * qGreen(c);
            sum[3] += sign * qBlue(c);
        };
        // Fills the window around pixel 0. The part left of the image adds nothing, yet the
        // division is still by n, so colour fades towards the border.
        for (int i = -r; i <= r; ++i)
            add(i, 1);
        for (int i = 0; i < len; ++i) {
            at(i) = qRgba(sum[1] / n, sum[2] / n, sum[3] / n, sum[0] / n);
            // Slides the window by one pixel, so the cost does not grow with r. With r = 3 and i =
            // 10 it held 7 to 13; dropping 7 and adding 14 makes it right for pixel 11.
            add(i - r, -1);
            add(i + r + 1, 1);
        }
    }
}

// Three box passes approximate a gaussian closely enough for soft shadows.
void blur(QImage &img, int radius)
{
    // Half the radius for each pass, as three passes add up: a radius of 26 gives r = 13 and
    // spreads colour up to 39 pixels. The lower bound of 1 means that even a radius of 0 blurs a
    // little.
    const int r = std::max(1, radius / 2);
    for (int i = 0; i < 3; ++i) {
        boxBlurPass(img, r, true);
        boxBlurPass(img, r, false);
    }
}

// `knockout` removes the shadow under the shape itself; translucent panels
// would otherwise look dirty grey in the middle.
void shadow(QPainter &p, const QPainterPath &path, int blurRadius, QPointF offset,
            QColor color, bool knockout = false)
{
    // The layer has the size of the whole target, so the path keeps its coordinates and the blur
    // has room around the shape.
    QImage s = canvas(p.device()->width(), p.device()->height());
    {
        // The block ends this painter before blur writes to the pixels directly.
        QPainter sp(&s);
        smooth(sp);
        sp.fillPath(path.translated(offset), color);
    }
    blur(s, blurRadius);
    if (knockout) {
        QPainter sp(&s);
        smooth(sp);
        // DestinationOut erases by the alpha of what is painted, so black matters here only for
        // being opaque. The path is filled without the offset, which leaves just the part of the
        // shadow that shows beyond the shape.
        sp.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        sp.fillPath(path, Qt::black);
    }
    p.save();
    // The layer is in device pixels, so a transform on p must not move it a second time. That also
    // means `path` is taken in device coordinates. A clip set on p still applies, which boxInFrame
    // relies on.
    p.resetTransform();
    p.drawImage(0, 0, s);
    p.restore();
}

// y0 and y1 are positions in the image, not relative to a shape, so callers pass the top and
// bottom of what they fill. Beyond them the end colours continue.
QLinearGradient vertical(qreal y0, qreal y1, QColor top, QColor bottom)
{
    QLinearGradient g(0, y0, 0, y1);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// The alpha drops slowly to three quarters at 75% of the radius and then quickly to nothing, so no
// rim shows: 110 becomes 82 and then 0. The painter is left without a pen and with the gradient as
// its brush.
void softBlob(QPainter &p, QPointF c, qreal r, QColor color, int alpha)
{
    QRadialGradient g(c, r);
    g.setColorAt(0, withAlpha(color, alpha));
    g.setColorAt(0.75, withAlpha(color, alpha * 3 / 4));
    g.setColorAt(1, withAlpha(color, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

// A closed area from a sine line down to `bottom`, sampled every 6 pixels. The line swings between
// baseY - amp and baseY + amp; `periods` is the number of full swings across the width and `phase`
// shifts the start in radians.
QPainterPath wave(qreal width, qreal baseY, qreal amp, qreal periods, qreal phase, qreal bottom)
{
    QPainterPath path(QPointF(0, bottom));
    for (int x = 0; x <= int(width); x += 6)
        path.lineTo(x, baseY + amp * std::sin(phase + x / width * periods * 2 * M_PI));
    path.lineTo(width, bottom);
    path.closeSubpath();
    return path;
}

QPen roundPen(QColor c, qreal w)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// `half` is the distance from the centre to a line's end along each axis; the round caps of
// roundPen add half the pen's width beyond that.
void drawCross(QPainter &p, QPointF c, qreal half, QPen pen)
{
    p.setPen(pen);
    p.drawLine(c + QPointF(-half, -half), c + QPointF(half, half));
    p.drawLine(c + QPointF(half, -half), c + QPointF(-half, half));
}

// ---------------------------------------------------------------------------

QImage paintBackground()
{
    // Three times a screen of 360 x 780 units.
    const int W = 1080, H = 2340;
    // No alpha channel: the picture is saved as a JPEG, which has none. The gradient covers every
    // pixel, so the image needs no clearing first.
    QImage img(W, H, QImage::Format_RGB32);
    QPainter p(&img);
    smooth(p);
    // The end point lies 378 pixels to the right of the start, which tilts the colour bands
    // slightly instead of laying them level.
    QLinearGradient g(0, 0, W * 0.35, H);
    g.setColorAt(0, QColor(0xC9, 0xE6, 0xF2));
    g.setColorAt(0.45, QColor(0xDC, 0xF1, 0xEE));
    g.setColorAt(1, QColor(0xFA, 0xFD, 0xFD));
    p.fillRect(img.rect(), g);

    softBlob(p, {930, 250}, 420, Qt::white, 110);
    softBlob(p, {90, 760}, 330, kTeal, 26);
    softBlob(p, {1010, 1320}, 280, kBlue, 34);
    softBlob(p, {180, 1760}, 380, Qt::white, 120);
    softBlob(p, {820, 2080}, 240, kCoral, 16);
    softBlob(p, {470, 1150}, 170, Qt::white, 60);

    // The rings share their centres with three of the blobs above but have smaller radii, so each
    // lies inside its blob. Moving a blob means moving its ring.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(Qt::white, 90), 6));
    p.drawEllipse(QPointF(930, 250), 250, 250);
    p.setPen(QPen(withAlpha(kTeal, 22), 5));
    p.drawEllipse(QPointF(90, 760), 190, 190);
    p.setPen(QPen(withAlpha(kBlue, 30), 4));
    p.drawEllipse(QPointF(1010, 1320), 150, 150);

    // Each wave reaches down to the bottom edge, so the three overlap and their tints build up
    // towards it. The one with the lowest crest is painted last.
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(kBlue, 16));
    p.drawPath(wave(W, 1990, 40, 1.2, 0.6, H));
    p.setBrush(withAlpha(kTeal, 18));
    p.drawPath(wave(W, 2090, 34, 1.6, 2.4, H));
    p.setBrush(withAlpha(Qt::white, 110));
    p.drawPath(wave(W, 2200, 26, 1.0, 4.0, H));
    return img;
}

QImage paintBacksplash()
{
    QImage img = canvas(900, 600);
    QPainter p(&img);
    smooth(p);
    const QPainterPath panel = roundRect(QRectF(30, 22, 840, 540), 56);
    // The panel is only 217 / 255 opaque, so the shadow has to be knocked out beneath it.
    shadow(p, panel, 26, {0, 12}, withAlpha(kSlate, 70), true);
    p.fillPath(panel, withAlpha(Qt::white, 217));
    p.setPen(QPen(withAlpha(Qt::white, 235), 3));
    // Inset by 1.5, half the pen's width, with the radius reduced to suit, so the stroke's outer
    // edge falls on the panel's edge.
    p.drawPath(roundRect(QRectF(31.5, 23.5, 837, 537), 55));
    return img;
}

QImage paintClearButton()
{
    QImage img = canvas(90, 90);
    QPainter p(&img);
    smooth(p);
    // The gradient runs from 9 to 81, the circle's top and bottom at 45 - 36 and 45 + 36.
    p.fillPath(circle({45, 45}, 36), vertical(9, 81, QColor(0xA9, 0xB6, 0xBF), QColor(0x8E, 0x9C, 0xA6)));
    drawCross(p, {45, 45}, 12.5, roundPen(Qt::white, 7));
    return img;
}

// The dot's place follows from the width, so the mark keeps its proportions. With length 20 and
// width 8 the dot's centre is 32.8 below the top and its radius 4.96; the stroke's round cap ends
// at 24, which leaves a gap of 3.84.
void exclamation(QPainter &p, QPointF top, qreal length, qreal width, QColor c)
{
    p.setPen(roundPen(c, width));
    p.drawLine(top, top + QPointF(0, length));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(top + QPointF(0, length + width * 1.6), width * 0.62, width * 0.62);
}

QImage paintErrorSplash()
{
    QImage img = canvas(900, 240);
    QPainter p(&img);
    smooth(p);
    const QRectF box(16, 12, 868, 204);
    const QPainterPath panel = roundRect(box, 36);
    shadow(p, panel, 14, {0, 6}, withAlpha(kCoralDeep, 60));
    p.fillPath(panel, vertical(box.top(), box.bottom(), QColor(0xFF, 0xEC, 0xE7), QColor(0xFF, 0xD9, 0xD0)));
    p.setPen(QPen(withAlpha(kCoral, 170), 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(roundRect(box.adjusted(1.5, 1.5, -1.5, -1.5), 34.5));

    const QPointF c(110, 114);
    p.fillPath(circle(c, 60), vertical(54, 174, kCoral, kCoralDeep));
    QPainterPath tri;
    tri.moveTo(c + QPointF(0, -36));
    tri.lineTo(c + QPointF(38, 30));
    tri.lineTo(c + QPointF(-38, 30));
    tri.closeSubpath();
    // The pen in the fill's colour rounds the triangle's corners and widens it by 6 pixels on
    // every side, so the points above describe a smaller triangle than the one seen.
    p.setPen(roundPen(Qt::white, 12));
    p.setBrush(Qt::white);
    p.drawPath(tri);
    exclamation(p, c + QPointF(0, -14), 20, 8, kCoralDeep);
    return img;
}

QImage paintAppsButton()
{
    QImage img = canvas(132, 132);
    QPainter p(&img);
    smooth(p);
    const QPainterPath back = roundRect(QRectF(10, 8, 112, 112), 30);
    shadow(p, back, 6, {0, 3}, withAlpha(kSlate, 60));
    p.fillPath(back, Qt::white);
    const QColor colors[4] = {kTeal, kBlue, kCoral, kSun};
    // The remainder gives the column and the quotient the row: i = 2 is column 0 of row 1, at (23,
    // 69). The step of 48 is a tile of 38 and a gap of 10.
    for (int i = 0; i < 4; ++i) {
        const QRectF r(23 + (i % 2) * 48, 21 + (i / 2) * 48, 38, 38);
        p.fillPath(roundRect(r, 11), vertical(r.top(), r.bottom(), colors[i].lighter(112), colors[i]));
    }
    return img;
}

QImage paintBadge()
{
    QImage img = canvas(72, 72);
    QPainter p(&img);
    smooth(p);
    // Near-white, so the tint the screens give it becomes its colour; the ring stays a shade darker.
    p.fillPath(circle({36, 36}, 34), QColor(0xD2, 0xD6, 0xD8));
    p.fillPath(circle({36, 36}, 30), vertical(6, 66, Qt::white, QColor(0xEC, 0xEE, 0xEF)));
    QPainterPath gloss;
    gloss.addEllipse(QRectF(16, 11, 40, 20));
    p.fillPath(gloss, withAlpha(Qt::white, 60));
    return img;
}

QImage paintSendButton()
{
    QImage img = canvas(120, 120);
    QPainter p(&img);
    smooth(p);
    // The centre sits 2 pixels above the image's middle to leave room for the shadow below. The
    // gradient's 4 and 112 are this disc's top and bottom and move with it.
    const QPainterPath disc = circle({60, 58}, 54);
    shadow(p, disc, 5, {0, 3}, withAlpha(kTealDark, 90));
    p.fillPath(disc, vertical(4, 112, kTealLight, kTealDark));
    QPainterPath plane;
    plane.moveTo(36, 32);
    plane.lineTo(94, 58);
    plane.lineTo(36, 84);
    // This point lies inside the line between the two tail corners and makes the notch at the
    // back.
    plane.lineTo(46, 58);
    plane.closeSubpath();
    p.setPen(roundPen(Qt::white, 4));
    p.setBrush(Qt::white);
    p.drawPath(plane);
    // The fold line is what turns a play arrow into a paper plane.
    p.setPen(roundPen(withAlpha(kTealDark, 150), 3));
    p.drawLine(QPointF(50, 58), QPointF(78, 58));
    return img;
}

QImage paintSolidButton()
{
    QImage img = canvas(600, 132);
    QPainter p(&img);
    smooth(p);
    const QRectF r(3, 2, 594, 122);
    const QPainterPath body = roundRect(r, 40);
    shadow(p, body, 4, {0, 4}, withAlpha(kTealDark, 110));
    p.fillPath(body, vertical(r.top(), r.bottom(), QColor(0x3E, 0xB4, 0xA5), QColor(0x23, 0x8C, 0x80)));
    // The pen itself is a gradient that fades out 44 pixels below the top and stays transparent
    // from there on, so only the upper rim gets a highlight.
    p.setPen(QPen(vertical(r.top(), r.top() + 44, withAlpha(Qt::white, 70), withAlpha(Qt::white, 0)), 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(roundRect(r.adjusted(2, 2, -2, -2), 38));
    return img;
}

// The answer rows' button: nearly white with a teal hairline, so that the labels' green, blue and
// red read on it as they do on a page.
QImage paintAnswerButton()
{
    QImage img = canvas(600, 132);
    QPainter p(&img);
    smooth(p);
    // The body has the same rectangle and radius as in paintSolidButton, so both kinds of button
    // have one outline in their images.
    const QRectF r(3, 2, 594, 122);
    const QPainterPath body = roundRect(r, 40);
    shadow(p, body, 4, {0, 3}, withAlpha(kSlate, 70));
    p.fillPath(body, vertical(r.top(), r.bottom(), QColor(0xFF, 0xFF, 0xFF), QColor(0xEE, 0xF3, 0xF2)));
    p.setPen(QPen(kTeal, 4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(roundRect(r.adjusted(2, 2, -2, -2), 38));
    return img;
}

// One shadow for the reminder, visit and survey icons, so that they look lit alike.
void iconShadow(QPainter &p, const QPainterPath &path)
{
    shadow(p, path, 4, {0, 2}, withAlpha(kSlate, 55));
}

QImage paintReminderIcon()
{
    QImage img = canvas(96, 96);
    QPainter p(&img);
    smooth(p);
    const QRectF cal(6, 14, 68, 64);
    const QPainterPath body = roundRect(cal, 11);
    iconShadow(p, body);
    p.fillPath(body, Qt::white);
    p.save();
    // The header strip is a plain rectangle; the clip gives it the calendar's rounded upper
    // corners.
    p.setClipPath(body);
    p.fillRect(QRectF(cal.left(), cal.top(), cal.width(), 19), vertical(14, 33, kCoral, kCoralDeep));
    // This replaces the clip above instead of narrowing it. It starts at 33, where the header ends
    // (14 + 19), so the grey outline is drawn only around the white part. The restore below lifts
    // it for the rings and the clock, which reach outside the body.
    p.setClipRect(QRectF(0, 33, 96, 63));
    p.setPen(QPen(QColor(0xD5, 0xE0, 0xE4), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(roundRect(cal.adjusted(1, 1, -1, -1), 10));
    p.restore();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            if (row == 2 && col >= 2)
                continue; // the clock covers this corner
            p.fillPath(roundRect(QRectF(14 + col * 14, 39 + row * 12, 9, 8), 2.5),
                       (row == 0 && col == 1) ? kCoral : withAlpha(kTeal, 110));
        }
    // The two binder rings stand 16 pixels left and right of the calendar's middle at x = 40 and
    // run from 8 to 23, across its top edge at 14.
    for (qreal x : {24.0, 56.0})
        p.fillPath(roundRect(QRectF(x - 3.5, 8, 7, 15), 3.5), kSlate);

    const QPointF c(70, 70);
    // The white disc is 3.5 pixels larger than the clock face and so sets it apart from the
    // calendar.
    p.fillPath(circle(c, 23), Qt::white);
    p.fillPath(circle(c, 19.5), vertical(50, 90, kTealLight, kTealDark));
    p.setPen(roundPen(Qt::white, 4));
    p.drawLine(c, c + QPointF(0, -11));
    p.drawLine(c, c + QPointF(8, 4));
    return img;
}

QImage paintVisitIcon()
{
    QImage img = canvas(96, 96);
    QPainter p(&img);
    smooth(p);
    const QRectF board(16, 12, 64, 78);
    const QPainterPath boardPath = roundRect(board, 11);
    iconShadow(p, boardPath);
    p.fillPath(boardPath, vertical(board.top(), board.bottom(), kBlue, kBlueDeep));
    p.fillPath(roundRect(QRectF(23, 22, 50, 61), 6), Qt::white);
    // Painted after the board and the paper because it lies over both; its upper part stands out
    // above the board, whose top is at 12.
    const QPainterPath clip = roundRect(QRectF(33, 5, 30, 16), 6);
    p.fillPath(clip, kSlate);
    p.fillPath(circle({48, 11}, 3.2), kBlue);
    p.setPen(roundPen(QColor(0xD3, 0xDD, 0xE2), 4));
    p.drawLine(QPointF(31, 33), QPointF(65, 33));
    p.drawLine(QPointF(31, 42), QPointF(54, 42));
    p.setPen(roundPen(kTeal, 9));
    p.setBrush(Qt::NoBrush);
    QPainterPath check;
    check.moveTo(33, 62);
    check.lineTo(44, 72);
    check.lineTo(64, 50);
    p.drawPath(check);
    return img;
}

QImage paintSurveyIcon()
{
    QImage img = canvas(96, 96);
    QPainter p(&img);
    smooth(p);
    QPainterPath bubble = roundRect(QRectF(8, 10, 80, 62), 22);
    QPainterPath tail;
    tail.moveTo(22, 64);
    tail.lineTo(16, 88);
    tail.lineTo(44, 68);
    tail.closeSubpath();
    // The union gives one outline, so shadow and gradient treat bubble and tail as one shape.
    // Merely adding the tail as a second subpath would leave a hole where the two overlap, since a
    // path is filled by the odd-even rule.
    bubble = bubble.united(tail).simplified();
    iconShadow(p, bubble);
    QLinearGradient g(8, 10, 88, 88);
    g.setColorAt(0, kBlue);
    g.setColorAt(1, kTeal);
    p.fillPath(bubble, g);
    p.setPen(roundPen(Qt::white, 3));
    p.setBrush(Qt::white);
    p.drawPath(star({48, 42}, 21, 9));
    return img;
}

QImage paintCloseButton()
{
    QImage img = canvas(96, 96);
    QPainter p(&img);
    smooth(p);
    const QPainterPath disc = circle({48, 46}, 40);
    shadow(p, disc, 6, {0, 3}, withAlpha(kSlate, 70));
    p.fillPath(disc, Qt::white);
    p.setPen(QPen(QColor(0xD8, 0xE2, 0xE7), 2));
    p.setBrush(Qt::NoBrush);
    // A radius of 39 and a pen of 2 put the hairline's outer edge at 40, the edge of the disc.
    p.drawEllipse(QPointF(48, 46), 39, 39);
    drawCross(p, {48, 46}, 14, roundPen(kSlate, 8));
    return img;
}

// Places everything relative to c, the middle of the body, and works from back to front: feelers,
// arms and feet come first so that the body hides their inner ends, then the face goes on top. It
// leaves its own pen and brush set on the painter.
void mascot(QPainter &p, QPointF c)
{
    p.setPen(Qt::NoPen);
    // `side` mirrors the x offsets: -1 paints the left half, 1 the right.
    for (int side : {-1, 1}) {
        p.setPen(roundPen(kSlate, 7));
        p.drawLine(c + QPointF(side * 34, -96), c + QPointF(side * 52, -142));
        p.setPen(Qt::NoPen);
        p.setBrush(kSun);
        p.drawEllipse(c + QPointF(side * 52, -146), 15, 15);
        p.setBrush(kCoralDeep);
        p.save();
        // drawEllipse only makes upright ellipses, so the arm is drawn at the origin of a moved
        // and turned painter. Save and restore keep the turn from reaching the foot and the other
        // side.
        p.translate(c + QPointF(side * 108, -10));
        p.rotate(side * -35);
        p.drawEllipse(QPointF(0, 0), 22, 44);
        p.restore();
        p.setBrush(kSlate);
        p.drawEllipse(c + QPointF(side * 50, 112), 38, 20);
    }
    const QRectF bodyRect(c.x() - 110, c.y() - 112, 220, 226);
    QRadialGradient body(c + QPointF(-40, -60), 260);
    body.setColorAt(0, QColor(0xFF, 0xA4, 0x86));
    body.setColorAt(1, kCoralDeep);
    p.setBrush(body);
    p.drawRoundedRect(bodyRect, 100, 110);
    p.setBrush(withAlpha(Qt::white, 60));
    p.drawEllipse(c + QPointF(0, 76), 56, 30);
    for (int side : {-1, 1}) {
        const QPointF eye = c + QPointF(side * 42, -30);
        p.setBrush(Qt::white);
        p.drawEllipse(eye, 30, 33);
        p.setBrush(kSlate);
        // The pupils move 4 pixels towards the middle, so the offset changes sign with the side.
        // The glint below adds the same 5 to both, as the light falls on both eyes from one
        // direction.
        p.drawEllipse(eye + QPointF(side * -4, 5), 15, 16);
        p.setBrush(Qt::white);
        p.drawEllipse(eye + QPointF(side * -4 + 5, -2), 5, 5);
        p.setBrush(withAlpha(QColor(0xFF, 0x6F, 0x91), 90));
        p.drawEllipse(c + QPointF(side * 74, 22), 16, 10);
    }
    p.setPen(roundPen(kSlate, 8));
    p.setBrush(Qt::NoBrush);
    // Angles count in sixteenths of a degree, counterclockwise from three o'clock. From 200
    // degrees over 140 more is the lower part of the ellipse, a smile.
    p.drawArc(QRectF(c.x() - 34, c.y() - 8, 68, 50), 200 * 16, 140 * 16);
}

void block(QPainter &p, const QRectF &r, QColor color, const QString &letter)
{
    p.fillPath(roundRect(r, 14), vertical(r.top(), r.bottom(), color.lighter(110), color.darker(108)));
    p.setPen(Qt::white);
    // The letter scales with the block: a height of 92 gives a font of 55 pixels.
    p.setFont(boldFont(int(r.height() * 0.6)));
    p.drawText(r, Qt::AlignCenter, letter);
}

QImage paintDrovikFeature()
{
    const int W = 1024, H = 500;
    QImage img(W, H, QImage::Format_RGB32);
    QPainter p(&img);
    smooth(p);
    QLinearGradient sky(0, 0, W, H);
    sky.setColorAt(0, QColor(0x5B, 0x8D, 0xEF));
    sky.setColorAt(1, QColor(0x3F, 0xC1, 0xB0));
    p.fillRect(img.rect(), sky);
    softBlob(p, {900, 60}, 260, Qt::white, 50);
    softBlob(p, {120, 460}, 220, Qt::white, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::white, 34));
    p.drawPath(wave(W, 400, 22, 1.3, 0.4, H));
    p.setBrush(QColor(0x9B, 0xE0, 0x9A));
    p.drawPath(wave(W, 440, 16, 1.8, 2.2, H));
    // Centre and outer radius of each star. The first entry names the tuple type and the others
    // take it over.
    for (auto [x, y, r] : {std::tuple{560.0, 70.0, 16.0}, {610.0, 150.0, 9.0}, {990.0, 230.0, 12.0},
                           {470.0, 40.0, 8.0}, {50.0, 60.0, 11.0}, {660.0, 250.0, 7.0}})
        p.fillPath(star({x, y}, r, r * 0.45), withAlpha(Qt::white, 200));

    block(p, QRectF(884, 338, 92, 92), kSun, QStringLiteral("A"));
    block(p, QRectF(898, 242, 92, 92), kTeal, QStringLiteral("B"));
    const QPointF ball(600, 420);
    p.fillPath(circle(ball, 30), vertical(390, 450, QColor(0x8C, 0xC8, 0xF5), kBlueDeep));
    p.save();
    // The stripe is as wide as the ball, so without the clip its corners would stick out of the
    // circle.
    p.setClipPath(circle(ball, 30));
    p.fillRect(QRectF(ball.x() - 30, ball.y() - 7, 60, 14), Qt::white);
    p.restore();
    mascot(p, {735, 296});

    const QString title = QStringLiteral("Drovik");
    const QFont titleFont = boldFont(140);
    QPainterPath titlePath;
    // The title is a path because shadow takes one, and shadow and letters then match exactly. The
    // y of 236 is the baseline, not the top of the text.
    titlePath.addText(64, 236, titleFont, title);
    shadow(p, titlePath, 10, {0, 6}, withAlpha(kSlate, 90));
    p.fillPath(titlePath, Qt::white);

    const QString tagline = QStringLiteral("Therapy games for kids");
    const QFont tagFont = boldFont(32);
    // Measured, because the width depends on the font that is found; the pill adds 28 pixels on
    // each side. Its radius of 33 is half its height, which makes the ends half circles.
    const qreal tagW = QFontMetricsF(tagFont).horizontalAdvance(tagline);
    const QRectF pill(64, 272, tagW + 56, 66);
    shadow(p, roundRect(pill, 33), 8, {0, 4}, withAlpha(kSlate, 70));
    p.fillPath(roundRect(pill, 33), Qt::white);
    p.setFont(tagFont);
    p.setPen(kSlate);
    p.drawText(pill, Qt::AlignCenter, tagline);
    return img;
}

// Value noise on a lattice that wraps every `period` cells, so the tile
// repeats without a seam.
double latticeHash(int x, int y, uint32_t seed)
{
    // Unsigned arithmetic wraps by definition, so the same cell and seed give the same value on
    // each run and the tile can be painted again unchanged.
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    // Keeps the low 24 bits and divides by 2^24, so the result is at least 0 and below 1.
    return (h & 0xFFFFFF) / double(0x1000000);
}

// Blends the values of the four lattice points around (x, y), first along x on both rows and then
// between the rows. px and py are the periods in cells and must be above 0, since they divide.
double periodicNoise(double x, double y, int px, int py, uint32_t seed)
{
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    // The eased weight is flat at both ends, so no creases show along the lattice lines: a quarter
    // of the way gives 0.15625 instead of 0.25.
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    auto v = [&](int ix, int iy) {
        // The added period keeps the index in range below zero too: with px = 4, -1 becomes 3, and
        // 4 becomes 0, which joins the right edge to the left.
        return latticeHash(((ix % px) + px) % px, ((iy % py) + py) % py, seed);
    };
    const double a = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * sx;
    const double b = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

QImage paintPenPattern()
{
    const int S = 64;
    QImage img(S, S, QImage::Format_ARGB32);
    for (int y = 0; y < S; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < S; ++x) {
            // The period has to be the tile's size over the divisor, here 64 / 16 = 4, and
            // likewise 16 and 32 below. If S or a divisor changes without its period, the tile
            // shows a seam.
            const double blotch = periodicNoise(x / 16.0, y / 16.0, 4, 4, 11);
            const double grain = periodicNoise(x / 4.0, y / 4.0, 16, 16, 23);
            // Fibres run along the stroke: long in x, thin in y.
            const double fibre = periodicNoise(x / 16.0, y / 2.0, 4, 32, 37);
            // One value per pixel with no blending, for the finest roughness.
            const double speck = latticeHash(x, y, 51);
            // The weights add up to 1, so taking away 0.5 centres v on zero and the texture
            // lightens as much as it darkens. Times 90 it could reach 45 either way, which the
            // clamp holds at 40.
            const double v = 0.3 * blotch + 0.2 * grain + 0.4 * fibre + 0.1 * speck - 0.5;
            const int shade = std::clamp(int(std::lround(v * 90)), -40, 40);
            const int alpha = std::clamp(int(std::lround(236 + 22 * (fibre - 0.5) + 14 * (grain - 0.5))), 200, 255);
            // This format is not premultiplied, so the colours are stored without scaling them by
            // alpha. The clamps matter in the dark: at shade -40 red and green would fall below 0,
            // while blue ends at 8.
            line[x] = qRgba(std::clamp(0x1C + shade, 0, 255), std::clamp(0x21 + shade, 0, 255),
                            std::clamp(0x30 + shade, 0, 255), alpha);
        }
    }
    return img;
}

// A frame gets a small inset so its shadow stays inside it and never bleeds
// into the neighbouring sprite.
QRectF boxInFrame(QPainter &p, const QRectF &frame, QColor shadowColor)
{
    // The clip stays set after the return, so what the caller paints into the box is held inside
    // the frame as well; the next call replaces it.
    p.setClipRect(frame);
    // A frame of 200 leaves a box of 176 x 176. The blur spreads 9 pixels and the shadow is moved
    // down by 4, so it needs 9 at the sides and 13 below, within the margins of 12 and 14.
    const QRectF box = frame.adjusted(12, 10, -12, -14);
    shadow(p, roundRect(box, 38), 6, {0, 4}, shadowColor);
    return box;
}

QImage paintBoxes()
{
    QImage img = canvas(234, 638);
    QPainter p(&img);
    smooth(p);
    // Frame rectangles are the ones the `boxes` sprite table looks up.
    const QRectF on = boxInFrame(p, QRectF(2, 232, 200, 200), withAlpha(kTealDark, 90));
    p.fillPath(roundRect(on, 38), vertical(on.top(), on.bottom(), kTealLight, kTealDark));
    QPainterPath tick;
    // The tick's corners are fractions of the box, so they follow it if the inset changes.
    tick.moveTo(on.left() + 0.24 * on.width(), on.top() + 0.52 * on.height());
    tick.lineTo(on.left() + 0.43 * on.width(), on.top() + 0.70 * on.height());
    tick.lineTo(on.left() + 0.77 * on.width(), on.top() + 0.32 * on.height());
    p.setPen(roundPen(Qt::white, 22));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);

    const QRectF off = boxInFrame(p, QRectF(2, 434, 200, 200), withAlpha(kSlate, 60));
    p.fillPath(roundRect(off, 38), Qt::white);
    p.setPen(QPen(QColor(0xB3, 0xC0, 0xC8), 8));
    // The brush is still empty from the tick, so this only strokes. The inset of 4 is half the
    // pen's width and keeps the outline inside the white box.
    p.drawPath(roundRect(off.adjusted(4, 4, -4, -4), 34));
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    // Lets the tool run without a display, while a platform chosen by the user stays in force. It
    // has to come before QGuiApplication, which reads the variable when it is constructed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Needed for the fonts of the painters that draw text. It takes the options Qt knows out of
    // argc and argv, so the arguments are counted only afterwards.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: paint_assets OUTPUT_DIR\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    // Creates the folder with its missing parents, and succeeds as well when it is already there.
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    // File name and painter of each picture; a new bitmap needs a painter above and an entry here.
    // The ending of the name chooses the format.
    const std::pair<const char *, std::function<QImage()>> jobs[] = {
        {"background.jpg", paintBackground},     {"backsplash.png", paintBacksplash},
        {"clear_btn.png", paintClearButton},     {"errorSplash.png", paintErrorSplash},
        {"apps_btn.png", paintAppsButton},       {"badge.png", paintBadge},
        {"send_button.png", paintSendButton},    {"solid_button.png", paintSolidButton},
        {"answer_button.png", paintAnswerButton},
        {"reminder_icon.png", paintReminderIcon}, {"visit_icon.png", paintVisitIcon},
        {"survey_icon2.png", paintSurveyIcon},   {"x_btn.png", paintCloseButton},
        {"empty.png", [] { return canvas(4, 4); }},               {"DrovikFeature.png", paintDrovikFeature},
        {"pen_pattern.png", paintPenPattern},    {"boxes.png", paintBoxes},
    };
    int failures = 0;
    for (const auto &[name, paint] : jobs) {
        const QString file = QString::fromLatin1(name);
        const QImage img = paint();
        const bool jpg = file.endsWith(QLatin1String(".jpg"));
        // Quality 92 is for the JPEG; -1 leaves PNG at its default.
        const bool ok = img.save(out.filePath(file), jpg ? "JPG" : "PNG", jpg ? 92 : -1);
        std::printf("%-20s %5d x %-5d %s\n", name, img.width(), img.height(), ok ? "ok" : "FAILED");
        // A failed save is counted and the rest are still painted, so one run reports every file
        // that could not be written; the exit status then becomes 1.
        failures += ok ? 0 : 1;
    }
    return failures ? 1 : 0;
}
