/*
 * Supplies a fixed-pitch font and measures a run of zeros in pixels.
 */
#include "common/widgets/zfont.h"

#include <QFontMetrics>
#include <QString>

QFont monospaceFont()
{
    static const QFont font = [] {
        QFont f;
        f.setFamily(QStringLiteral("monospace"));
        f.setStyleHint(QFont::Monospace, QFont::PreferDefault);
        return f;
    }();
    return font;
}

int fontWidth(const QFont& font, int n)
{
    // A negative n counts as 0, giving an empty string.
    const QRect rect = QFontMetrics(font).boundingRect(QString(qMax(0, n), QLatin1Char('0')));
    return rect.right() - rect.left() + 1;
}
