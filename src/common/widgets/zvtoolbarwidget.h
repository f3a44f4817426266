#pragma once

#include <QList>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

// A vertical column of auto-raise tool buttons kept at the top.
class ZVToolBarWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ZVToolBarWidget(QWidget* parent = nullptr);

    void addToolButton(QToolButton* button);
    QToolButton* addToolButton(const QIcon& icon, const QString& text);
    void addWidget(QWidget* widget);
    // With the icons alone (Qt::ToolButtonIconOnly) a button that has no
    // tool tip of its own tells its text as its tool tip.
    void setToolButtonStyle(Qt::ToolButtonStyle style);
    Qt::ToolButtonStyle toolButtonStyle() const { return style_; }
    const QList<QToolButton*>& toolButtons() const { return buttons_; }

private:
    void applyStyle(QToolButton* button);

    QList<QToolButton*> buttons_;
    // The buttons whose tool tip is their text for the icon-only style.
    QList<QToolButton*> textTips_;
    Qt::ToolButtonStyle style_ = Qt::ToolButtonTextBesideIcon;
    QVBoxLayout* layout_;
    QWidget* filler_;
};
