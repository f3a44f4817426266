#pragma once

// One protocol's model/view pair on a fresh layout file in the throwaway
// home, its window view shown, and ways to read the window tree as the user
// sees it (widgets) and as the model keeps it.

#include "ModelView/Model/Container/basecontaineritem.h"
#include "ModelView/Model/Container/basecontainermodel.h"
#include "ModelView/Model/Window/windowmodel.h"
#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/Container/basecontainer.h"
#include "ModelView/View/Window/customtabwidget.h"
#include "ModelView/View/Window/rootlayout.h"
#include "ModelView/View/Window/splitablewindow.h"
#include "ModelView/View/Window/splitterwidget.h"
#include "ModelView/View/Window/windowview.h"
#include "ModelView/View/modelviewmanager.h"
#include "ModelView/View/viewmanager.h"
#include "common/zpathlocal.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>

#include <memory>

inline QString layoutFile(const QString& protocol)
{
    return ZPathLocal::kModels + "/" + protocol + ".ini";
}

// A layout file that does not exist yet has no resource tables to read.
inline void expectMissingTables(int count)
{
    for (int i = 0; i < count; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("model version is different"));
}

// A splitter as H(...) or V(...) of its parts, a window as its name.
inline QString shapeOf(QWidget* widget)
{
    if (auto* splitter = qobject_cast<SplitterWidget*>(widget)) {
        QStringList parts;
        for (int i = 0; i < splitter->count(); ++i)
            parts << shapeOf(splitter->widget(i));
        return QString(splitter->orientation() == Qt::Horizontal ? "H(" : "V(") + parts.join(",") + ")";
    }
    if (auto* window = qobject_cast<SplitableWindow*>(widget))
        return window->nameLabel()->text();
    return "?";
}

inline QString viewShape(WindowView* view)
{
    QStringList parts;
    for (int i = 0; i < view->rootLayout()->count(); ++i)
        parts << shapeOf(view->rootLayout()->itemAt(i)->widget());
    return parts.join(",");
}

inline QString modelShape(WindowItem* item)
{
    QStringList parts;
    for (WindowItem* child : item->childItems())
        parts << modelShape(child);
    switch (item->type()) {
    case WindowItem::Splitter:
        return QString(item->orientation() == Qt::Horizontal ? "H(" : "V(") + parts.join(",") + ")";
    case WindowItem::Window:
        return item->name();
    default:
        return parts.join(",");
    }
}

// The shape with every generated window name written as W.
inline QString anonymous(QString shape)
{
    return shape.replace(QRegularExpression("Window  \\[\\d\\d\\]"), "W");
}

inline QStringList tabTexts(SplitableWindow* window)
{
    QStringList texts;
    for (int i = 0; i < window->tabWidget()->tabBar()->count(); ++i)
        texts << window->tabWidget()->tabBar()->tabText(i);
    return texts;
}

class LayoutFixture
{
public:
    explicit LayoutFixture(const QString& protocol,
                           QList<ResourceType> types = {ResourceType::Data, ResourceType::Line,
                                                        ResourceType::Scatter})
    {
        QFile::remove(layoutFile(protocol));
        expectMissingTables(types.size());
        pair_ = std::make_unique<ModelViewManager>(layoutFile(protocol), types);
        view()->resize(900, 600);
        view()->show();
    }

    ModelViewManager* pair() const { return pair_.get(); }
    ModelManager* model() const { return pair_->modelManager(); }
    ViewManager* viewManager() const { return pair_->viewManager(); }
    WindowView* view() const { return pair_->viewManager()->windowView(); }
    WindowModel* windows() const { return model()->windowModel(); }

    BaseContainerModel* containers(ResourceType type) const { return model()->containerModels().value(type); }
    BaseContainerItem* containerItem(ResourceType type, int index = 0) const
    {
        return qobject_cast<BaseContainerItem*>(containers(type)->items().value(index));
    }
    BaseContainer* container(ResourceType type, int index = 0) const
    {
        BaseContainerItem* item = containerItem(type, index);
        return item ? viewManager()->container(type, item->name()) : nullptr;
    }
    // The window widget of the window node named so.
    SplitableWindow* window(const QString& name) const { return view()->window(name); }
    SplitableWindow* onlyWindow() const
    {
        return view()->windows().size() == 1 ? view()->windows().first() : nullptr;
    }

    // The view's tree matches the model's; returns the shape.
    QString checkedShape() const
    {
        const QString shape = viewShape(view());
        if (shape != modelShape(windows()->root()))
            qWarning() << "view" << shape << "model" << modelShape(windows()->root());
        return shape == modelShape(windows()->root()) ? anonymous(shape) : QString("mismatch");
    }

private:
    std::unique_ptr<ModelViewManager> pair_;
};
