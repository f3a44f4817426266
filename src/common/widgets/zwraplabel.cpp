#include "common/widgets/zwraplabel.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QtMath>

namespace {
// The room the label keeps at least across: a few characters.
const QString kShortestLine = QStringLiteral("xxxxxxxx");
// The width the label would like at most, in average characters.
constexpr int kWidestLine = 80;

// The lines of text laid out in lines of at most width pixels with mode; an
// explicit line break ends a line.
QStringList layOut(const QString& text, const QFont& font, int width, QTextOption::WrapMode mode, int* widest)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(lines, font);
    QTextOption option;
    option.setWrapMode(mode);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    QStringList out;
    *widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        *widest = qMax(*widest, qCeil(line.naturalTextWidth()));
        QString piece = lines.mid(line.textStart(), line.textLength());
        if (piece.endsWith(QChar::LineSeparator))
            piece.chop(1);
        out << piece;
    }
    layout.endLayout();
    return out;
}

// QLabel's indent of the text: its own, or beside a frame without one the
// part of an 'x' QLabel reckons (a whole one for its size, half of one where
// it draws).
int indentOf(const QLabel* label, int xParts)
{
    if (label->indent() >= 0 || label->frameWidth() <= 0)
        return label->indent();
    return label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / xParts - 2 * label->margin() / xParts;
}
} // namespace

ZWrapLabel::ZWrapLabel(QWidget* parent)
    : ZWrapLabel(QString(), parent)
{
}

ZWrapLabel::ZWrapLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(text);
}

QSize ZWrapLabel::extra() const
{
    const QMargins margins = contentsMargins();
    int across = margins.left() + margins.right() + 2 * margin();
    int down = margins.top() + margins.bottom() + 2 * margin();
    const int indented = indentOf(this, 1);
    if (indented > 0) {
        const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
        if (align & (Qt::AlignLeft | Qt::AlignRight))
            across += indented;
        if (align & (Qt::AlignTop | Qt::AlignBottom))
            down += indented;
    }
    return QSize(across, down);
}

const ZWrapLabel::Lines& ZWrapLabel::linesFor(int textWidth) const
{
    const int width = qMax(1, textWidth);
    if (lines_.width == width && lines_.text == text() && lines_.font == font())
        return lines_;
    lines_.text = text();
    lines_.font = font();
    lines_.width = width;
    // Broken within a word only where words alone do not fit.
    int widest = 0;
    layOut(lines_.text, lines_.font, width, QTextOption::WordWrap, &widest);
    lines_.wordsBroken = widest > width;
    lines_.lines = layOut(lines_.text, lines_.font, width, QTextOption::WrapAtWordBoundaryOrAnywhere, &widest);
    lines_.height = lines_.text.isEmpty()
        ? 0
        : QFontMetrics(lines_.font)
              .boundingRect(QRect(0, 0, width, QWIDGETSIZE_MAX), Qt::AlignLeft | Qt::AlignTop,
                            lines_.lines.join(QLatin1Char('\n')))
              .height();
    return lines_;
}

QStringList ZWrapLabel::shownLines() const
{
    return linesFor(width() - extra().width()).lines;
}

int ZWrapLabel::heightForWidth(int width) const
{
    const QSize around = extra();
    return qMax(QLabel::heightForWidth(width), linesFor(width - around.width()).height + around.height());
}

QSize ZWrapLabel::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    size.setWidth(qMin(size.width(), extra().width() + fontMetrics().horizontalAdvance(kShortestLine)));
    return size;
}

QSize ZWrapLabel::sizeHint() const
{
    const QSize hint = QLabel::sizeHint();
    const int widest = extra().width() + kWidestLine * fontMetrics().averageCharWidth();
    if (hint.width() <= widest)
        return hint;
    // A word longer than a line set the width QLabel asks for.
    return QSize(widest, heightForWidth(widest));
}

void ZWrapLabel::paintEvent(QPaintEvent* event)
{
    const Lines& lines = linesFor(width() - extra().width());
    if (!lines.wordsBroken) {
        QLabel::paintEvent(event);
        return;
    }
    // A word longer than a line: drawn broken within it, where QLabel would
    // cut it off at the edge.
    QPainter painter(this);
    drawFrame(&painter);
    QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    const int indented = indentOf(this, 2);
    if (indented > 0) {
        if (align & Qt::AlignLeft)
            room.setLeft(room.left() + indented);
        if (align & Qt::AlignRight)
            room.setRight(room.right() - indented);
        if (align & Qt::AlignTop)
            room.setTop(room.top() + indented);
        if (align & Qt::AlignBottom)
            room.setBottom(room.bottom() - indented);
    }
    style()->drawItemText(&painter, room, int(align), palette(), isEnabled(), lines.lines.join(QLatin1Char('\n')),
                          foregroundRole());
}
