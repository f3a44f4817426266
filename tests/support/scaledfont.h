#pragma once

#include <QFont>
#include <QGuiApplication>

// The program's font made larger (1.5: a 144-dpi desktop) while this lives;
// the font it had comes back when it goes.
class ScaledFont
{
public:
    explicit ScaledFont(qreal scale)
        : original_(QGuiApplication::font())
    {
        if (scale == 1)
            return;
        QFont larger = original_;
        larger.setPointSizeF(original_.pointSizeF() * scale);
        QGuiApplication::setFont(larger);
    }
    ~ScaledFont() { QGuiApplication::setFont(original_); }
    ScaledFont(const ScaledFont&) = delete;
    ScaledFont& operator=(const ScaledFont&) = delete;

private:
    QFont original_;
};
