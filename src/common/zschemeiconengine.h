#pragma once

#include <QIconEngine>

// The engine behind every recoloured icon: it draws the icon from the icon
// set of the colour scheme that is current when it is drawn, so an icon
// handed out once (to a tool bar, a button, a menu) follows every scheme
// applied later. The pictures come from ZIconsManager.
class ZSchemeIconEngine : public QIconEngine
{
public:
    enum class Kind { General, Switch };

    ZSchemeIconEngine(Kind kind, int id);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;
    void virtual_hook(int id, void* data) override;

private:
    // The icon of the current icon set (none without an icon manager).
    QIcon current() const;

    Kind kind_;
    int id_;
};
