#pragma once

#include "ModelView/Model/resourcetype.h"

#include <QMap>
#include <QString>
#include <QWidget>

class BaseContainer;
class RootLayout;
class SplitableWindow;
class WindowItem;
class WindowItemInterface;
class WindowModel;

// The widget side of one window tree: nested splitters and windows that
// follow the window model's announcements (a node created, moved under a
// parent at a place, deleted). Structural wishes of the windows (split,
// close) go to the model; a new container is asked for by a signal.
class WindowView : public QWidget
{
    Q_OBJECT
public:
    explicit WindowView(WindowModel* model, QWidget* parent = nullptr);
    ~WindowView() override;

    WindowModel* model() const { return model_; }
    RootLayout* rootLayout() const { return rootLayout_; }
    // The object showing each node, by node name.
    QMap<QString, WindowItemInterface*> items() const { return items_; }
    // The window widgets, by window node name.
    QMap<QString, SplitableWindow*> windows() const { return windows_; }
    SplitableWindow* window(const QString& name) const { return windows_.value(name, nullptr); }

signals:
    void newContainerNeeded(ResourceType type, QString windowName);

public slots:
    void handleWindowCreated(WindowItem* item);
    void handleWindowDeleted(QString uniqueName);
    void handleWindowMoved(QString name, QString oldParentName, QString newParentName, int placeIndex);
    // Moves the container between windows; an empty name stands for no
    // window.
    void handleContainerMoved(BaseContainer* container, QString oldWindowName, QString newWindowName);

private:
    void handleCloseNeeded(WindowItem* item);

    WindowModel* model_;
    RootLayout* rootLayout_;
    QMap<QString, WindowItemInterface*> items_;
    QMap<QString, SplitableWindow*> windows_;
};
