// The display layout as a user meets it: windows split, tab and close with
// their notices, containers are created, moved and closed from the windows,
// the settings window with its tables, and the widgets following every
// announcement of the model.
#include "ModelView/Model/Container/linecontaineritem.h"
#include "ModelView/Model/Resource/baseresourcemodel.h"
#include "ModelView/Model/Resource/datawidgetbasefactory.h"
#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/View/Container/volatilecombobox.h"
#include "ModelView/View/Resource/baseresource.h"
#include "ModelView/View/Resource/datawidgetbase.h"
#include "common/widgets/ztabbar.h"
#include "common/zcolorschememanager.h"
#include "dialoganswerer.h"
#include "layoutfixture.h"
#include "testenvironment.h"

#include <QAction>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace {
QStringList actionTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

QStringList tabTitles(QTabWidget* tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

// Answers the next information box and keeps its title and text.
struct BoxAnswer
{
    QString text;
    DialogAnswerer<QMessageBox> answerer{[this](QMessageBox* box) {
        text = box->text();
        box->accept();
    }};
    QString seen() const { return answerer.seen() ? answerer.title() + " / " + text : QString(); }
};

class PlainFactory : public DataWidgetBaseFactory
{
public:
    DataWidgetBase* createWidget(DataResourceItem*, QWidget* parent) override { return new DataWidgetBase(parent); }
};

QString otherWindowName(LayoutFixture& f, const QString& name)
{
    for (const QString& candidate : f.windows()->windowNames()) {
        if (candidate != name)
            return candidate;
    }
    return QString();
}
} // namespace

class TestWindowLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\ndefault.info=false"));
        ZPathLocal::init();
        ZColorSchemeManager::createInstance(ZPathLocal::kColorScheme, this)->applyColorScheme(QString());
    }

    void init() { QSettings().remove("Is3DEnabled"); }

    // A new layout: one window holding one container of each kind as tabs;
    // splits put a splitter in the window's place with a new window after
    // it; the view always shows the model's tree.
    void splitsFollowTheModel()
    {
        LayoutFixture f("Split");
        SplitableWindow* first = f.onlyWindow();
        QVERIFY(first);
        QCOMPARE(f.checkedShape(), QString("W"));
        const QStringList names {f.containerItem(ResourceType::Data)->name(),
                                 f.containerItem(ResourceType::Line)->name(),
                                 f.containerItem(ResourceType::Scatter)->name()};
        QCOMPARE(tabTexts(first), names);
        QCOMPARE(first->containers().size(), 3);
        QCOMPARE(first->tabWidget()->count(), 3);
        QCOMPARE(actionTexts(first->newContainerMenu()), QStringList({"Data", "Line", "2D"}));
        QCOMPARE(first->newContainerButton()->objectName(), QString("QToolButton_Without_menu_indicator"));
        QCOMPARE(first->newContainerButton()->toolTip(), QString("Create new resource container in this window"));
        QCOMPARE(first->newContainerButton()->popupMode(), QToolButton::InstantPopup);
        QCOMPARE(actionTexts(first->tabMenu()), QStringList({"Set As Default", "Close"}));

        first->horizontalSplitAction()->trigger();
        QCOMPARE(f.checkedShape(), QString("H(W,W)"));
        const QString secondName = otherWindowName(f, first->nameLabel()->text());
        SplitableWindow* second = f.window(secondName);
        QVERIFY(second && second->isVisible());
        QCOMPARE(second->tabWidget()->count(), 0);
        QCOMPARE(tabTexts(first), names);

        second->verticalSplitAction()->trigger();
        QCOMPARE(f.checkedShape(), QString("H(W,V(W,W))"));
        QCOMPARE(f.view()->windows().size(), 3);

        // closing the new empty window gives its splitter's place back
        const QStringList three = f.windows()->windowNames();
        SplitableWindow* third = nullptr;
        for (const QString& name : three) {
            if (name != secondName && name != first->nameLabel()->text())
                third = f.window(name);
        }
        QVERIFY(third);
        third->closeAction()->trigger();
        QCOMPARE(f.checkedShape(), QString("H(W,W)"));
        QTRY_COMPARE(f.view()->windows().size(), 2);
        QCOMPARE(f.view()->items().size(), 4); // root, splitter, two windows

        second->closeAction()->trigger();
        QCOMPARE(f.checkedShape(), QString("W"));
        QTRY_COMPARE(f.view()->windows().size(), 1);
        QCOMPARE(f.view()->items().size(), 2);
        QCOMPARE(f.onlyWindow(), first);
        QVERIFY(first->isVisible());
        QCOMPARE(tabTexts(first), names);

        // a top-level window from the settings' "New Window" joins the row
        f.viewManager()->createFirstWindow();
        QCOMPARE(f.checkedShape(), QString("W,W"));
        // the row appends a split of its first window at its end; the model
        // keeps the window's place
        first->horizontalSplitAction()->trigger();
        QCOMPARE(anonymous(viewShape(f.view())), QString("W,H(W,W)"));
        QCOMPARE(anonymous(modelShape(f.windows()->root())), QString("H(W,W),W"));
    }

    // Closing a window closes its containers first; a default container
    // hands its resources and its default role to another container of its
    // kind; the last container of a kind that holds resources refuses.
    void closingWindowsAndContainers()
    {
        LayoutFixture f("Close");
        auto* line = f.model()->getResourceItem(ResourceType::Line, "P", "speed");
        QTRY_VERIFY(f.viewManager()->resource(ResourceType::Line, "Pspeed"));
        BaseResource* resource = f.viewManager()->resource(ResourceType::Line, "Pspeed");
        QTRY_VERIFY(f.container(ResourceType::Line)->resources().contains(resource));
        SplitableWindow* first = f.onlyWindow();

        first->horizontalSplitAction()->trigger();
        SplitableWindow* second = f.window(otherWindowName(f, first->nameLabel()->text()));
        QSignalSpy created(f.model(), &ModelManager::containerCreated);
        second->newContainerMenu()->actions().at(1)->trigger(); // "Line"
        QCOMPARE(created.count(), 1);
        auto* added = qvariant_cast<BaseContainerItem*>(created.first().at(1));
        QCOMPARE(added->windowName(), second->nameLabel()->text());
        QVERIFY(!added->isDefault()); // the kind had a container already
        BaseContainer* addedWidget = f.viewManager()->container(ResourceType::Line, added->name());
        QCOMPARE(second->containers(), QList<BaseContainer*>({addedWidget}));
        QCOMPARE(tabTexts(second), QStringList({added->name()}));

        const QString oldDefault = f.containerItem(ResourceType::Line)->name();
        first->closeAction()->trigger();
        QCOMPARE(f.checkedShape(), QString("W"));
        QTRY_COMPARE(f.view()->windows().size(), 1);
        QCOMPARE(f.onlyWindow(), second);
        QVERIFY(added->isDefault());
        QCOMPARE(line->containerName(), added->name());
        QCOMPARE(addedWidget->resources(), QList<BaseResource*>({resource}));
        QVERIFY(!f.viewManager()->container(ResourceType::Line, oldDefault));
        QVERIFY(f.viewManager()->containers().value(ResourceType::Data).isEmpty());
        QCOMPARE(f.containers(ResourceType::Data)->rowCount(), 0);
        QCOMPARE(f.containers(ResourceType::Line)->rowCount(), 1);
        // the tab icon follows the default mark
        QCOMPARE(second->tabWidget()->tabBar()->tabIcon(0).pixmap(26, 26).toImage(),
                 QIcon(addedWidget->iconPixmap()).pixmap(26, 26).toImage());

        // the last line container holds a resource: it stays, so does the window
        BoxAnswer box;
        second->closeAction()->trigger();
        QCOMPARE(box.seen(), QString("The container cannot be closed / It has already been the last container "
                                     "for Line, and Line resources have been allocated"));
        QCOMPARE(second->containers(), QList<BaseContainer*>({addedWidget}));
        QCOMPARE(f.checkedShape(), QString("W"));

        // a kind left without containers gets a default again from the menu
        second->newContainerMenu()->actions().at(0)->trigger(); // "Data"
        QCOMPARE(f.containers(ResourceType::Data)->rowCount(), 1);
        QVERIFY(f.containerItem(ResourceType::Data)->isDefault());
        QCOMPARE(second->containers().size(), 2);
    }

    // A window as wide as half the main window at its default size, or
    // narrower, keeps a usable tab row: nothing overlaps, every tool button
    // stays in reach, the tabs shorten their texts before they scroll, and
    // the window's name stays whole while the tabs fit beside it.
    void aNarrowWindowKeepsItsTabRow_data()
    {
        QTest::addColumn<int>("width"); // 0: the narrowest the window gets
        QTest::newRow("half the default main window") << 611;
        QTest::newRow("a third of it") << 420;
        QTest::newRow("narrowest") << 0;
    }
    void aNarrowWindowKeepsItsTabRow()
    {
        QFETCH(int, width);
        LayoutFixture f("Narrow");
        SplitableWindow* window = f.onlyWindow();
        window->newContainerMenu()->actions().at(1)->trigger(); // "Line"
        window->newContainerMenu()->actions().at(1)->trigger();
        auto* bar = qobject_cast<ZTabBar*>(window->tabWidget()->tabBar());
        QVERIFY(bar);
        QCOMPARE(bar->count(), 5);
        if (width == 0)
            width = window->minimumSizeHint().width();
        f.view()->resize(width, 500);
        QTRY_COMPARE(window->width(), width);
        QApplication::processEvents();

        const QRect tabs = bar->geometry();
        const QRect name = window->nameLabel()->geometry();
        const QRect tools = window->toolBar()->geometry();
        QCOMPARE(window->nameLabel()->parentWidget(), bar->parentWidget());
        QVERIFY2(!tabs.intersects(name) && !name.intersects(tools) && !tabs.intersects(tools),
                 qPrintable(QString("tabs %1 name %2 tools %3").arg(tabs.right()).arg(name.x()).arg(tools.x())));
        QVERIFY(tools.right() < window->width());
        QVERIFY(window->toolBar()->width() >= window->toolBar()->sizeHint().width());
        QVERIFY(name.width() >= window->nameLabel()->minimumSizeHint().width());
        for (int i = 0; i < bar->count(); ++i)
            QCOMPARE(bar->tabToolTip(i), bar->tabText(i));

        // What the row needs beside the tool bar, with some room for spacing.
        const int slack = 24;
        const int besideTools = width - window->toolBar()->sizeHint().width() - slack;
        const int wholeName = window->nameLabel()->sizeHint().width();
        const int shortName = window->nameLabel()->minimumSizeHint().width();
        if (besideTools >= bar->compactWidth() + wholeName)
            QVERIFY(name.width() >= wholeName);
        if (besideTools >= bar->compactWidth() + shortName) {
            for (int i = 0; i < bar->count(); ++i)
                QVERIFY2(bar->rect().contains(bar->tabRect(i)), qPrintable(QString::number(i)));
        }
        if (width == 611) // the case of the default size: every tab in sight
            QVERIFY(besideTools >= bar->compactWidth() + shortName);
    }

    // A scheme with other foreground colours reaches every icon shown: the
    // window's tool bar, the tabs and the containers' kind icons.
    void iconsFollowTheColourScheme()
    {
        ZColorSchemeManager* schemes = ZColorSchemeManager::me;
        schemes->copyColorScheme("PaperLike", "Ink");
        QVector<QColor> colours = schemes->schemes().at(schemes->getSchemeIndex("Ink")).colors;
        const QList<QColor> before = {colours.at(0), colours.at(2)};
        const QList<QColor> after = {QColor("#aa0000"), QColor("#00aa00")};
        colours[ZColorSchemeManager::kForegroundColorNormal] = after.at(0);
        colours[ZColorSchemeManager::kForegroundColorHover] = after.at(1);
        schemes->saveCustomizedSchemes("Ink", colours);

        LayoutFixture f("Icons");
        SplitableWindow* window = f.onlyWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Which of the colours the picture holds.
        const auto holds = [](const QImage& picture, const QList<QColor>& wanted) {
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (qAlpha(picture.pixel(x, y)) == 255 && wanted.contains(QColor(picture.pixel(x, y))))
                        return true;
            return false;
        };
        const auto pictures = [window] {
            QList<QImage> list {window->toolBar()->grab().toImage()};
            for (int i = 0; i < window->tabWidget()->tabBar()->count(); ++i)
                list << window->tabWidget()->tabBar()->tabIcon(i).pixmap(26, 26).toImage();
            for (BaseContainer* container : window->containers())
                list << container->iconLabel()->pixmap(Qt::ReturnByValue).toImage();
            return list;
        };
        QVERIFY(pictures().size() > 4);
        for (const QImage& picture : pictures())
            QVERIFY(holds(picture, before) && !holds(picture, after));

        schemes->applyColorScheme("Ink");
        QApplication::processEvents();
        for (const QImage& picture : pictures())
            QVERIFY(holds(picture, after) && !holds(picture, before));

        schemes->applyColorScheme("PaperLike");
        schemes->deleteColorScheme("Ink");
        QApplication::processEvents();
        for (const QImage& picture : pictures())
            QVERIFY(holds(picture, before));
    }

    // Closing the only window: its closable containers are closed, then the
    // notice, and the window stays.
    void theFinalWindowStays()
    {
        LayoutFixture f("Final");
        SplitableWindow* window = f.onlyWindow();
        BoxAnswer box;
        window->closeAction()->trigger();
        QCOMPARE(box.seen(), QString("Notice / It is not allowed to close the final window"));
        QCOMPARE(f.onlyWindow(), window);
        QCOMPARE(window->tabWidget()->count(), 0);
        QVERIFY(window->containers().isEmpty());
        QCOMPARE(f.checkedShape(), QString("W"));
    }

    // A container moves between windows through its window chooser; the tab
    // menu sets the default; a tab click remembers the window's current
    // container.
    void containersMoveAndTabs()
    {
        LayoutFixture f("Tabs");
        SplitableWindow* first = f.onlyWindow();
        first->horizontalSplitAction()->trigger();
        const QString secondName = otherWindowName(f, first->nameLabel()->text());
        SplitableWindow* second = f.window(secondName);

        BaseContainer* lineWidget = f.container(ResourceType::Line);
        emit lineWidget->windowBox()->textActivated(secondName);
        QCOMPARE(f.containerItem(ResourceType::Line)->windowName(), secondName);
        // the chooser shows the window, newer than the container
        QCOMPARE(lineWidget->windowBox()->currentText(), secondName);
        QCOMPARE(second->containers(), QList<BaseContainer*>({lineWidget}));
        QCOMPARE(first->containers().size(), 2);
        QVERIFY(!first->containers().contains(lineWidget));
        QCOMPARE(lineWidget->parentWidget()->parentWidget(), second->tabWidget());
        QVERIFY(lineWidget->isVisible());

        // a second line container in the second window, then the tab menu
        second->newContainerMenu()->actions().at(1)->trigger();
        BaseContainer* other = second->containers().at(1);
        QTabBar* bar = second->tabWidget()->tabBar();
        bar->customContextMenuRequested(QPoint(0, 0));
        QVERIFY(!second->tabMenu()->isVisible());
        bar->customContextMenuRequested(bar->tabRect(1).center());
        QVERIFY(second->tabMenu()->isVisible());
        QCOMPARE(second->currentContainer(), other);
        QVERIFY(!second->setAsDefaultAction()->isChecked());
        second->setAsDefaultAction()->trigger();
        QVERIFY(other->containerItem()->isDefault());
        QVERIFY(!lineWidget->containerItem()->isDefault());
        second->tabMenu()->hide();
        // unchecking a default changes nothing
        bar->customContextMenuRequested(bar->tabRect(1).center());
        QVERIFY(second->setAsDefaultAction()->isChecked());
        second->setAsDefaultAction()->trigger();
        QVERIFY(second->setAsDefaultAction()->isChecked());
        QVERIFY(other->containerItem()->isDefault());
        // "Close" of the tab menu closes the container under the click
        second->closeContainerAction()->trigger();
        QCOMPARE(second->containers(), QList<BaseContainer*>({lineWidget}));
        QVERIFY(lineWidget->containerItem()->isDefault());

        // a click on a tab writes the window's current container
        BaseContainer* scatter = f.container(ResourceType::Scatter);
        QTabBar* firstBar = first->tabWidget()->tabBar();
        const int scatterTab = first->containers().indexOf(scatter);
        QTest::mouseClick(firstBar, Qt::LeftButton, {}, firstBar->tabRect(scatterTab).center());
        QCOMPARE(f.windows()->item(first->nameLabel()->text())->currentContainer(), scatter->title());
        QCOMPARE(first->tabWidget()->currentWidget(), scatter);
    }

    // The settings window: its three tabs with one table per kind, the
    // "Activate" button and the container widgets following the model.
    void settingsWindow_data()
    {
        QTest::addColumn<bool>("enabled3D");
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("3D on") << true << QStringList({"Data", "Line", "2D", "Altitude", "3D"});
        QTest::newRow("3D off") << false << QStringList({"Data", "Line", "2D"});
    }
    void settingsWindow()
    {
        QFETCH(bool, enabled3D);
        QFETCH(QStringList, kinds);
        QSettings().setValue("Is3DEnabled", enabled3D);
        // the kinds asked for out of order: the tables come in type order
        const QList<ResourceType> asked {ResourceType::Scatter3D, ResourceType::Line, ResourceType::Attitude,
                                         ResourceType::Data, ResourceType::Scatter};
        QFile::remove(layoutFile("Settings"));
        ModelManager model(layoutFile("Settings"), asked);
        ViewManager settings(&model, nullptr);
        QVERIFY(settings.containers().isEmpty() && settings.resources().isEmpty());
        QCOMPARE(settings.tabWidget()->count(), 3);
        QCOMPARE(settings.tabWidget()->tabBar()->tabText(0), QString("Window"));
        QCOMPARE(settings.tabWidget()->tabBar()->tabText(1), QString("Container"));
        QCOMPARE(settings.tabWidget()->tabBar()->tabText(2), QString("Resource"));
        QCOMPARE(settings.windowTree()->model(), model.windowModel());
        QCOMPARE(settings.activateButton()->text(), QString("Activate"));
        QCOMPARE(tabTitles(settings.containerTabs()), kinds);
        QCOMPARE(tabTitles(settings.resourceTabs()), kinds);
        QVERIFY(settings.windowTitle().isEmpty());

        // no 3-D container widgets here: load only the 2-D kinds' tables
        if (enabled3D)
            return;
        expectMissingTables(kinds.size());
        model.load();
        for (ResourceType type : {ResourceType::Data, ResourceType::Line, ResourceType::Scatter})
            QCOMPARE(settings.containers().value(type).size(), 1);
        SplitableWindow* window = settings.windowView()->windows().first();
        // the menu keeps the order the kinds were asked in
        QCOMPARE(actionTexts(window->newContainerMenu()), QStringList({"Line", "Data", "2D"}));
        QCOMPARE(window->containers().size(), 3);

        // "Activate" places an activated resource that has no container
        BaseResourceItem* line = model.getResourceItem(ResourceType::Line, "P", "x");
        BaseResource* resource = settings.resource(ResourceType::Line, "Px");
        BaseContainer* lines = settings.containers().value(ResourceType::Line).first();
        QCOMPARE(lines->resources(), QList<BaseResource*>({resource}));
        line->setData(BaseResourceItem::ContainerNameColumn, QString());
        QVERIFY(lines->resources().isEmpty());
        window->newContainerMenu()->actions().at(0)->trigger(); // "Line", the first by name
        BaseContainer* added = window->containers().last();
        settings.activateButton()->click();
        BaseContainer* first = added->title() < lines->title() ? added : lines;
        QCOMPARE(line->containerName(), first->title());
        QCOMPARE(first->resources(), QList<BaseResource*>({resource}));
    }

    // Announcements the view manager cannot follow are reported or ignored;
    // a resource announced again keeps its one object; equal unique names of
    // two kinds do not collide.
    void announcementsOfTheModel()
    {
        LayoutFixture f("Announce");
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("try to delete container not existed: 1 \"?Nowhere"));
        f.viewManager()->handleContainerDeleted(ResourceType::Line, "Nowhere");
        QCOMPARE(f.viewManager()->containers().value(ResourceType::Line).size(), 1);
        f.viewManager()->handleResourceDeleted(ResourceType::Line, "Nobody");

        BaseResourceItem* line = f.model()->getResourceItem(ResourceType::Line, "P", "X");
        BaseResourceItem* data = f.model()->getResourceItem(ResourceType::Data, "P", "X", true, new PlainFactory);
        QVERIFY(line && data);
        QTRY_VERIFY(f.viewManager()->resource(ResourceType::Line, "PX"));
        QTRY_VERIFY(f.viewManager()->resource(ResourceType::Data, "PX"));
        BaseResource* shown = f.viewManager()->resource(ResourceType::Line, "PX");
        QCOMPARE(shown->item(), line);
        QVERIFY(shown->isInitFinished());
        QCOMPARE(f.viewManager()->resource(ResourceType::Data, "PX")->parent(), f.viewManager());
        QVERIFY(!shown->parent());

        // the producer asks again: the same object, still shown
        QSignalSpy announced(f.model(), &ModelManager::resourceCreated);
        QCOMPARE(f.model()->getResourceItem(ResourceType::Line, "P", "X"), line);
        QTRY_COMPARE(announced.count(), 1);
        QCOMPARE(f.viewManager()->resources().value(ResourceType::Line).size(), 1);
        QCOMPARE(f.viewManager()->resource(ResourceType::Line, "PX"), shown);
        QCOMPARE(f.container(ResourceType::Line)->resources(), QList<BaseResource*>({shown}));
    }
};

ZTEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
