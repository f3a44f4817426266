#pragma once

#include <QIcon>
#include <QWidget>

class QHBoxLayout;
class QStackedWidget;
class QTabBar;

// A tab widget built from a tab bar and a stack of pages that are always
// changed together, with a corner layout at the right end of the tab row
// for its owner's widgets. A click on a tab tells the tab's text.
class CustomTabWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CustomTabWidget(QWidget* parent = nullptr);

    // Inserts the page and its tab at index; an index outside the range
    // appends.
    void insertTab(QWidget* page, const QString& text, int index = -1);
    void insertTab(QWidget* page, const QIcon& icon, const QString& text, int index = -1);
    // Removes the page's tab and the page; the page is not deleted.
    void removeTab(QWidget* page);
    // Makes the page's tab current; nothing for a page not in the stack.
    void setCurrentWidget(QWidget* page);
    void setIcon(QWidget* page, const QIcon& icon);

    int count() const;
    int indexOf(QWidget* page) const;
    QWidget* widget(int index) const;
    QWidget* currentWidget() const;

    QTabBar* tabBar() const { return tabBar_; }
    QStackedWidget* stack() const { return stack_; }
    QHBoxLayout* cornerLayout() const { return cornerLayout_; }

signals:
    // The text of the tab the user clicked.
    void activated(QString name);

private:
    QTabBar* tabBar_;
    QStackedWidget* stack_;
    QHBoxLayout* cornerLayout_;
};
