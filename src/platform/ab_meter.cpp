/*
 * Draws a half-circle meter: a bevelled face, a 180-degree scale arc with major and minor marks,
 * labels around the arc, and a pointer from a hub. The centre sits half a text line above the
 * bottom frame. The radius is the smaller of what the width and the height leave once room is kept
 * for the widest label and a line of text, and it is never below 4. The pointer angle comes from
 * dial_angle in degrees and is turned into radians here.
 */
#include "platform/ab_meter.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "platform/instrument_paint.h"
#include "platform/instrument_scale.h"

namespace {
constexpr double pi = 3.14159265358979323846;
constexpr int frame = 3;
}  // namespace

TAb180Meter::TAb180Meter(QWidget* parent) : ab_scaled_t(parent, 100, 10, false) {}

void TAb180Meter::setPointerColor(TColor c) {
    pointer_ = c;
    update();
}

// Labels stand outside the arc, each pushed out by its own extent along the radius, so the
// widest end labels decide how large the arc may be.
int TAb180Meter::widest_label() const {
    const QFontMetrics fm = fontMetrics();
    int w = 0;
    for (const QString& label : ScaleLabels()) w = std::max(w, fm.horizontalAdvance(label));
    return w;
}

QPointF TAb180Meter::centre() const {
    return QPointF(width() / 2.0, height() - frame - 4 - fontMetrics().height() / 2.0);
}

double TAb180Meter::radius() const {
    const double fh = fontMetrics().height();
    const double by_width = width() / 2.0 - frame - 7 - widest_label();
    const double by_height = centre().y() - frame - 7 - fh;
    // Example: width 200 with a widest label of 30 gives a by_width of 200 / 2 - 3 - 7 - 30 = 60,
    // and the smaller of that and by_height is used.
    return std::max(4.0, std::min(by_width, by_height));
}

void TAb180Meter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor face = palette().color(QPalette::Window);
    p.fillRect(rect(), face);
    draw_bevel(p, rect(), 2, true, face);
    const QRect dial = rect().adjusted(frame, frame, -frame, -frame);
    p.fillRect(dial, QColor(250, 250, 246));
    draw_bevel(p, dial, 1, false, face);

    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c = centre();
    const double r = radius();
    const QColor ink = palette().color(QPalette::WindowText);

    // Scale arc and marks.
    p.setPen(QPen(ink, 1.5));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree, so 0 to 180 * 16 draws the upper half starting
    // at three o'clock.
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 0, 180 * 16);
    const int minor = ScaleSteps() * 2;
    for (int i = 0; i <= minor; ++i) {
        // Angles run from pi at the left end to 0 at the right. Screen y grows downward, so the
        // sine is subtracted.
        const double a = pi * (1.0 - double(i) / minor);
        // Even indices fall on scale steps and get the longer, thicker mark; odd indices split
        // each step in half.
        const double len = i % 2 == 0 ? r * 0.14 : r * 0.07;
        const QPointF out(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
        const QPointF in(c.x() + (r - len) * std::cos(a), c.y() - (r - len) * std::sin(a));
        p.setPen(QPen(ink, i % 2 == 0 ? 1.8 : 1.0));
        p.drawLine(in, out);
    }
    p.setFont(font());
    const QFontMetricsF fm(font());
    const QStringList labels = ScaleLabels();
    // Label every step when they fit, else every other one.
    const double arc_per_step = pi * r / ScaleSteps();
    // Example: r 60 with 10 steps gives about 18.8 pixels of arc per step. A widest label of 20
    // needs 22, so only every other label is drawn.
    const int every = arc_per_step < widest_label() * 1.1 ? 2 : 1;
    p.setPen(ink);
    for (int i = 0; i <= ScaleSteps(); i += every) {
        const double a = pi * (1.0 - double(i) / ScaleSteps());
        const QString& label = labels[i];
        const double w = fm.horizontalAdvance(label);
        // Each label is pushed out by about half its width near the ends and half its height near
        // the top. This keeps its nearest edge about 3 pixels off the arc.
        const double lr = r + 3 + std::fabs(std::cos(a)) * w / 2 + std::sin(a) * fm.height() / 2;
        const QPointF at(c.x() + lr * std::cos(a), c.y() - lr * std::sin(a));
        p.drawText(QRectF(at.x() - w / 2, at.y() - fm.height() / 2, w, fm.height()),
                   Qt::AlignCenter, label);
    }

    // Pointer.
    const double a = dial_angle(ValueFrom(), ValueTo(), Value()) * pi / 180.0;
    const QPointF tip(c.x() + r * 0.92 * std::cos(a), c.y() - r * 0.92 * std::sin(a));
    // The pointer width and hub size grow with the radius, but never fall below 2 and 3 pixels.
    p.setPen(QPen(to_qcolor(pointer_), std::max(2.0, r / 30), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, tip);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    const double hub = std::max(3.0, r / 10);
    p.drawEllipse(c, hub, hub);
}
