// The container widgets: header, data windows, screenshots, clearing, the
// chart body with its series panel, the line chart's zoom and the 2-D
// scatter chart with its equal ratio and background map.
#include "ModelView/Model/Container/datacontaineritem.h"
#include "scaledfont.h"
#include "ModelView/Model/Container/linecontaineritem.h"
#include "ModelView/Model/Container/scatter3dcontaineritem.h"
#include "ModelView/Model/Container/scattercontaineritem.h"
#include "ModelView/Model/Resource/dataresourceitem.h"
#include "ModelView/Model/Resource/datawidgetbasefactory.h"
#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/Model/Resource/scatter3dresourceitem.h"
#include "ModelView/Model/Resource/scatterresourceitem.h"
#include "ModelView/Model/Window/windowmodel.h"
#include "ModelView/View/Container/chartcontainersplitter.h"
#include "ModelView/View/Container/datacontainer.h"
#include "ModelView/View/Container/linecontainer.h"
#include "ModelView/View/Container/scatter3dcontainer.h"
#include "ModelView/View/Container/scattercontainer.h"
#include "ModelView/View/Container/volatilecombobox.h"
#include "ModelView/View/Container/zchartview.h"
#include "ModelView/View/Container/zlineseriesitem.h"
#include "ModelView/View/Resource/dataresource.h"
#include "ModelView/View/Resource/datawidgetbase.h"
#include "ModelView/View/Resource/lineresource.h"
#include "ModelView/View/Resource/scatter3dresource.h"
#include "ModelView/View/Resource/scatterresource.h"
#include "common/widgets/zcolorlabel.h"
#include "common/widgets/zcolortextlabel.h"
#include "common/zcolorschememanager.h"
#include "common/ziconsmanager.h"
#include "common/zmessagemanager.h"
#include "ModelView/View/viewlook.h"
#include "dialoganswerer.h"
#include "graphlooktest.h"
#include "testenvironment.h"
#include "viewfixture.h"

#include <QCheckBox>
#include <QPointer>
#include <QtCharts/QChartView>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QScrollArea>
#include <QSignalSpy>
#include <QApplication>
#include <QStyleOptionComboBox>
#include <QSpinBox>
#include <QSplitterHandle>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <limits>

using namespace QtCharts;

namespace {
// Shared by the tests through recordOpened() and emptied by init() before each one. A test that
// looks at two openings in a row, as the screenshot test does, has to clear it in between as well.
QStringList openedUrls;
// Handed to setUrlOpener() in initTestCase(), so an address the code wants opened lands in
// openedUrls and no desktop program starts. It returns true, the answer for an opened address.
bool recordOpened(const QString& url)
{
    openedUrls << url;
    return true;
}

// The series a 2-D chart draws: its own and those its line items draw.
int drawnSeries(ChartContainer2D& container)
{
    // The chart's own list includes the empty series that holds the axes, so an empty container
    // already counts 1. Two scatter resources with three series each make it 1 + 2 * 3 = 7.
    int count = container.chart()->series().size();
    // Looks at the chart's direct children. toGraphicsObject() gives null for an item that is no
    // QGraphicsObject, and qobject_cast passes null through, so such a child adds 0 and a line
    // item adds 1.
    for (QGraphicsItem* child : container.chart()->childItems())
        count += qobject_cast<ZLineSeriesItem*>(child->toGraphicsObject()) != nullptr;
    return count;
}

// One counter for all CountingWindow objects, because the factory makes them out of the test's
// reach. A test sets it to 0 right before the step it measures, so updates from the setup do not
// count.
int updates = 0;
class CountingWindow : public DataWidgetBase
{
public:
    using DataWidgetBase::DataWidgetBase;
    void updateData() override { ++updates; }
};
class CountingFactory : public DataWidgetBaseFactory
{
public:
    // The item is ignored, since the window only counts. The new widget belongs to the given
    // parent.
    DataWidgetBase* createWidget(DataResourceItem*, QWidget* parent) override { return new CountingWindow(parent); }
};

// The cast gives null if the manager's item is no DataResourceItem. In the tab texts belong and
// name come out joined: "P" and "A" make "PA".
DataResourceItem* dataItem(ViewFixture& fixture, const QString& belong, const QString& name)
{
    return qobject_cast<DataResourceItem*>(
        fixture.manager()->getResourceItem(ResourceType::Data, belong, name, true, new CountingFactory));
}

// The CRC-32 that PNG chunks carry, worked out bit by bit without a table: the register starts
// with all bits set, takes in the bytes with the lowest bit first and is inverted at the end.
// Empty input therefore gives ~0xffffffff = 0.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (char c : bytes) {
        // The cast to quint8 matters where char is signed: a byte such as 0x89 would otherwise be
        // extended with ones and flip the upper 24 bits of the register too.
        crc ^= quint8(c);
        // Eight steps, one for each bit of the byte. 0u - (crc & 1u) is a mask: all ones when the
        // lowest bit is 1, zero when it is 0. So the polynomial is mixed in exactly when a 1 is
        // shifted out, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header claims a picture of the given size, with hardly any
// pixel data.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    // Builds one PNG chunk: length, type, data, checksum. QDataStream writes big-endian unless
    // told otherwise, which is the byte order PNG asks for; a change of the stream's byte order
    // would break both numbers.
    const auto chunk = [](const QByteArray& type, const QByteArray& data) {
        QByteArray out;
        QDataStream stream(&out, QIODevice::WriteOnly);
        // The length counts the data alone, without type and checksum: 13 for the header chunk
        // below, 0 for the end chunk, which is thus 12 bytes long in all.
        stream << quint32(data.size());
        out += type + data;
        QByteArray crc;
        QDataStream crcStream(&crc, QIODevice::WriteOnly);
        // The checksum covers type and data but not the length. It has to be right, or a reader
        // may turn the file down for a broken chunk before it ever looks at the claimed size.
        crcStream << crc32(type + data);
        return out + crc;
    };
    QByteArray header;
    QDataStream stream(&header, QIODevice::WriteOnly);
    // Width and height, then bit depth 8, colour type 6 (RGBA) and zeros for compression, filter
    // and interlace: 4 + 4 + 5 = 13 bytes. At four bytes a pixel, a claim of 40000 x 30000 means
    // 4.8 GB once decoded, while the file itself stays tiny.
    stream << width << height << quint8(8) << quint8(6) << quint8(0) << quint8(0) << quint8(0);
    // qCompress puts the length before the zlib stream.
    const QByteArray pixels = qCompress(QByteArray(16, '\0')).mid(4);
    // The signature comes first, then header, pixels and end in the order PNG requires. The pixel
    // chunk is a valid zlib stream of 16 zero bytes, far too little for any large picture.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", pixels)
        + chunk("IEND", QByteArray());
}

// Presses the left button on a splitter handle, drags it by dx and releases.
void dragHandle(QSplitterHandle* handle, int dx)
{
    // The events are made by hand and sent with sendEvent(), which returns after they are handled.
    // The drag is therefore complete when this function returns, and the real mouse pointer plays
    // no part.
    const QPoint start = handle->rect().center();
    const QPoint globalStart = handle->mapToGlobal(start);
    QMouseEvent press(QEvent::MouseButtonPress, start, globalStart, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    // No button changes during a move, so the button argument is NoButton and the held left button
    // stands in the buttons argument. Local and global position move by the same dx, so it does
    // not matter which of them the handle reads.
    QMouseEvent move(QEvent::MouseMove, start + QPoint(dx, 0), globalStart + QPoint(dx, 0), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    // In a release the button argument names the one let go, and the buttons argument no longer
    // contains it. Without this event the handle would still count as pressed.
    QMouseEvent release(QEvent::MouseButtonRelease, start + QPoint(dx, 0), globalStart + QPoint(dx, 0),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
}
} // namespace

// Qt Test runs the private slots: initTestCase() once, init() before each test and each of its
// data rows, and a slot ending in _data to supply the rows. Paths, colour scheme, message hook and
// QSettings are process-wide, so a test that changes one puts it back. The class with Q_OBJECT
// stands in a .cpp file, which is why the moc output is included at the end.
class TestContainers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Silences debug and info output of the default category. Warnings and critical messages
        // still come through, and the tests that expect them with ignoreMessage() depend on that.
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\ndefault.info=false"));
        // The paths come first, since the next line already passes one of them to the colour
        // scheme manager.
        ZPathLocal::init();
        ZColorSchemeManager::createInstance(ZPathLocal::kColorScheme, this)->applyColorScheme(QString());
        setUrlOpener(recordOpened);
    }

    void init() { openedUrls.clear(); }

    void headerFollowsTheItem()
    {
        ViewFixture fixture("Header");
        auto* item = fixture.containerItem<LineContainerItem>(ResourceType::Line);
        LineContainer container(item, nullptr);
        // The spy has to exist before initSettings(), because the one signal counted below is
        // emitted during that call.
        QSignalSpy iconChanged(&container, &BaseContainer::iconChanged);
        container.initSettings();
        QVERIFY(container.isInitFinished());
        QCOMPARE(container.title(), item->name());
        QCOMPARE(container.windowBox()->currentText(), item->windowName());
        QCOMPARE(iconChanged.count(), 1);
        QCOMPARE(iconChanged.first().first().value<BaseContainer*>(), &container);
        QVERIFY(item->isDefault());
        // A default container shows its icon in the Active mode, any other in the Normal mode. The
        // pixmaps are compared as images, because QPixmap offers no comparison of contents.
        const QIcon kind = ZIconsManager::me->icon(EIconGeneral::kLineChart);
        QCOMPARE(container.iconPixmap().toImage(), kind.pixmap(QSize(26, 26), QIcon::Active).toImage());

        item->setData(BaseContainerItem::AsDefaultColumn, false);
        QCOMPARE(iconChanged.count(), 2);
        QCOMPARE(container.iconPixmap().toImage(), kind.pixmap(QSize(26, 26), QIcon::Normal).toImage());
        // Guards the two comparisons above: if the icon looked alike in both modes, they would
        // pass without showing that the container changed anything.
        QVERIFY(container.iconPixmap().toImage() != kind.pixmap(QSize(26, 26), QIcon::Active).toImage());
    }

    // The header is compact, but a large desktop font (144 dpi) makes it as
    // high as its texts need: the window box (a protocol's window name, with
    // its underscores) is not cut.
    void headerBoxesKeepTheirTextAtALargeFont_data()
    {
        // The scale is relative to the usual 96 dpi: 144 / 96 = 1.5.
        QTest::addColumn<qreal>("fontScale");
        QTest::newRow("default font") << 1.0;
        QTest::newRow("144 dpi") << 1.5;
        QTest::newRow("larger still") << 2.0;
    }
    void headerBoxesKeepTheirTextAtALargeFont()
    {
        QFETCH(qreal, fontScale);
        // Made before the fixture and the container, so that the widgets are built with the scaled
        // font. As locals go in reverse order, it also outlives them.
        const ScaledFont font(fontScale);
        ViewFixture fixture("LargeFont");
        auto* item = fixture.containerItem<LineContainerItem>(ResourceType::Line);
        LineContainer container(item, nullptr);
        container.initSettings();
        container.resize(800, 400);
        container.show();
        // The layout gives the box its final height once the window is shown, so it is measured
        // after that.
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        VolatileCombobox* box = container.windowBox();
        QVERIFY2(box->height() >= box->sizeHint().height(),
                 qPrintable(QString("%1 < %2").arg(box->height()).arg(box->sizeHint().height())));
        // the text's descenders (the underscore) lie inside the box's field
        QStyleOptionComboBox option;
        // A box that is high enough can still cut its text, as frame and margins take their share.
        // The style is therefore asked for the part of the box left to the text, and the height of
        // the font has to fit into that.
        option.initFrom(box);
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        QVERIFY2(field.height() >= box->fontMetrics().height(),
                 qPrintable(QString("%1 < %2").arg(field.height()).arg(box->fontMetrics().height())));
    }

    void windowBoxOffersTheWindowsAndWritesTheChoice()
    {
        ViewFixture fixture("WindowBox");
        auto* item = fixture.containerItem<DataContainerItem>(ResourceType::Data);
        DataContainer container(item, nullptr);
        container.initSettings();
        const QString first = item->windowName();
        WindowModel* windows = fixture.manager()->windowModel();
        windows->addNew(nullptr, WindowItem::Window);
        // The order of the names is not relied on: with the first window's name taken out of the
        // two, the one left is the new window.
        QStringList names = windows->windowNames();
        QCOMPARE(names.size(), 2);
        names.removeOne(first);
        const QString second = names.first();

        // Offered from the next time the mouse enters.
        QCOMPARE(container.windowBox()->count(), 1);
        // The enter event is sent by hand, since a test cannot count on the real pointer. The box
        // is refilled in response; until then it still offers the single window it was filled with
        // at the start.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(container.windowBox(), &enter);
        QCOMPARE(container.windowBox()->count(), 2);
        QCOMPARE(container.windowBox()->currentText(), first);

        QSignalSpy changed(item, &BaseItem::dataChanged);
        // Emitting textActivated stands for a choice by the user. Choosing the window the
        // container already belongs to must write nothing, so the item reports no change; the
        // other choice reaches the item and the box.
        emit container.windowBox()->textActivated(first);
        QCOMPARE(changed.count(), 0);
        emit container.windowBox()->textActivated(second);
        QCOMPARE(item->windowName(), second);
        QCOMPARE(container.windowBox()->currentText(), second);
    }

    void volatileComboboxKeepsItsTextWhenStillOffered()
    {
        QStringList entries{"a", "b", "c"};
        // The box takes a function, not a list. The lambda refers to entries by reference, so each
        // refill() below sees what the list holds at that moment.
        VolatileCombobox box([&entries] { return entries; });
        box.setCurrentText("b");
        // QComboBox has more than one activated signal in Qt 5, so QOverload picks the one with
        // the index. It must stay silent here: a refill is no choice by the user and must not be
        // written anywhere as one.
        QSignalSpy activated(&box, QOverload<int>::of(&QComboBox::activated));
        entries = QStringList{"c", "b"};
        box.refill();
        QCOMPARE(box.currentText(), QString("b"));
        // "b" is no longer offered, so the first entry, "x", becomes current. With an empty list
        // there is nothing to select and the box is simply empty.
        entries = QStringList{"x", "y"};
        box.refill();
        QCOMPARE(box.currentText(), QString("x"));
        entries.clear();
        box.refill();
        QCOMPARE(box.count(), 0);
        QCOMPARE(activated.count(), 0);
        // The constructor already calls the function to fill the box. An empty std::function
        // therefore fails right there with bad_function_call, not later at the first refill.
        QVERIFY_EXCEPTION_THROWN(VolatileCombobox(std::function<QStringList()>()), std::bad_function_call);
    }

    void dataContainerShowsWindowsAsTabs()
    {
        ViewFixture fixture("DataTabs");
        auto* item = fixture.containerItem<DataContainerItem>(ResourceType::Data);
        // Held by a pointer so that the test can destroy the container before the resources, which
        // are declared after it and would otherwise go first.
        auto container = std::make_unique<DataContainer>(item, nullptr);
        container->initSettings();
        // Before a container places them (and with no container of the kind
        // at all) the windows stay hidden in their owner, the settings
        // window, also when it is shown.
        QWidget owner;
        owner.show();
        DataResource a(dataItem(fixture, "P", "A"), &owner);
        DataResource b(dataItem(fixture, "P", "B"), &owner);
        a.initSettings();
        b.initSettings();
        // The item's visible flag and the widget's real visibility are separate things: the flag
        // is on, yet the window has no place to be shown in. Even handleVisibleChanged(true) must
        // not make it appear on top of its owner.
        QVERIFY(a.item()->isVisible());
        QVERIFY(!a.widget()->isVisible());
        a.handleVisibleChanged(true);
        QVERIFY(!a.widget()->isVisible());
        // The other order: the owner is shown after the window was made. Qt shows children along
        // with their parent unless they were hidden explicitly, so the window must have been
        // hidden on purpose and not merely left unshown.
        QWidget laterShown;
        DataResource c(dataItem(fixture, "P", "C"), &laterShown);
        c.initSettings();
        laterShown.show();
        QVERIFY(!c.widget()->isVisible());
        // The order of adding decides both the order of the tabs and the order of the resource
        // items in the container's item.
        container->addResource(&a);
        container->addResource(&b);
        QCOMPARE(container->tabWidget()->count(), 2);
        QCOMPARE(container->tabWidget()->tabText(0), QString("PA"));
        QCOMPARE(container->tabWidget()->tabText(1), QString("PB"));
        QCOMPARE(item->resourceItems(), QList<BaseResourceItem*>({a.item(), b.item()}));
        // The page in the tab is a QScrollArea. With widgetResizable it stretches its contents to
        // the tab and scrolls when there is too little room.
        QVERIFY(qobject_cast<QScrollArea*>(a.widget())->widgetResizable());

        updates = 0;
        // One data change has to lead to exactly one updateData() of the window the factory made.
        a.handleDataChanged();
        QCOMPARE(updates, 1);

        container->removeResource(&a);
        QCOMPARE(container->tabWidget()->count(), 1);
        // Removing a resource takes its tab away and gives the window back to its former owner,
        // hidden again, so it can be added to a container later.
        QVERIFY(a.widget()->isHidden());
        QCOMPARE(a.widget()->parent(), &owner);
        QCOMPARE(item->resourceItems(), QList<BaseResourceItem*>({b.item()}));

        // A container that goes first leaves the windows to their resources.
        container.reset();
        QVERIFY(b.widget());
        // Here b was still in a tab. Had the window stayed a child of the tab widget, it would
        // have been deleted along with the container and the resource would be left without it.
        QCOMPARE(b.widget()->parent(), &owner);
    }

    void clearEmptiesAllButFixedResources()
    {
        ViewFixture fixture("Clear");
        auto* item = fixture.containerItem<LineContainerItem>(ResourceType::Line);
        LineContainer container(item, nullptr);
        container.initSettings();
        // The last argument makes this resource a fixed one. The second item is made without it,
        // so the two can be compared after the clearing.
        auto* kept = fixture.resourceItem<LineResourceItem>(ResourceType::Line, "P", "Fixed", true);
        auto* cleared = fixture.resourceItem<LineResourceItem>(ResourceType::Line, "P", "Free");
        LineResource fixedResource(kept, nullptr);
        LineResource freeResource(cleared, nullptr);
        fixedResource.initSettings();
        freeResource.initSettings();
        container.addResource(&fixedResource);
        container.addResource(&freeResource);
        // A fixed resource has no row, but its series are drawn.
        QCOMPARE(container.seriesRowCount(), 1);
        QVERIFY(container.showsSeries(fixedResource.lineSeries()));
        // Both lines start with one value and a lowered updated flag. After the click the flag
        // tells which of them was touched, and the number of values tells which was emptied.
        for (LineResourceItem* line : {kept, cleared}) {
            line->setData(LineResourceItem::ValueColumn, 1.);
            line->setUpdated(false);
        }

        container.clearButton()->click();
        QCOMPARE(kept->values().size(), 1);
        QVERIFY(!kept->isUpdated());
        QCOMPARE(cleared->values().size(), 0);
        QVERIFY(cleared->isUpdated());
        container.removeResource(&fixedResource);
        // A resource deleted while its container still shows it takes its
        // series out of the chart first.
        {
            LineResource goner(fixture.resourceItem<LineResourceItem>(ResourceType::Line, "P", "Goner"), nullptr);
            goner.initSettings();
            // Counts 3: the series of the axes, the free resource and this one. The fixed resource
            // was removed before. When the block ends, the resource's destructor takes its series
            // out and 2 remain.
            container.addResource(&goner);
            QCOMPARE(drawnSeries(container), 3);
        }
        QCOMPARE(drawnSeries(container), 2);
        container.removeResource(&freeResource);
    }

    void screenshotFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("part");
        QTest::newRow("plain") << "Track 1" << "[Track 1]";
        // Nine characters that file names may not contain on Windows, each replaced by one
        // underscore, so the letters between them keep their places.
        QTest::newRow("not allowed") << "a/b\\c:d*e?f\"g<h>i|j" << "[a_b_c_d_e_f_g_h_i_j]";
    }

    void screenshotFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, part);
        ViewFixture fixture("ShotName");
        auto* item = fixture.appendContainer<DataContainerItem>(ResourceType::Data, name);
        // The rows use unusual names, and the item is needed for all that follows, so a null here
        // ends the test at once.
        QVERIFY(item);
        DataContainer container(item, nullptr);
        container.initSettings();
        const QString fileName = container.screenShotFileName();
        // Path and name are escaped, because brackets and dots would act as operators in the
        // expression. Only the time stamp is left open: eight digits for the date and six for the
        // time.
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(ZPathLocal::kScreenShot + "/" + part)
                                    + "ScreenShot_\\d{8}_\\d{6}\\.png$")
                     .match(fileName)
                     .hasMatch(),
                 qPrintable(fileName));
    }

    void screenshotIsSavedOrItsFailureReported()
    {
        ViewFixture fixture("Shot");
        auto* item = fixture.appendContainer<DataContainerItem>(ResourceType::Data, "Data: x/y");
        DataContainer container(item, nullptr);
        container.initSettings();
        container.resize(400, 300);
        // With the folder gone, exactly one file can be found after the click, and the handler has
        // to make the folder itself.
        QDir(ZPathLocal::kScreenShot).removeRecursively();

        container.screenShotButton()->click();
        const QStringList files = QDir(ZPathLocal::kScreenShot).entryList({"*.png"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(files.first().startsWith("[Data_ x_y]ScreenShot_"));
        // The picture has the size given to the container above, so the whole widget is captured
        // and not just a part of it.
        QCOMPARE(QImage(ZPathLocal::kScreenShot + "/" + files.first()).size(), QSize(400, 300));
        QCOMPARE(openedUrls, QStringList({QUrl::fromLocalFile(ZPathLocal::kScreenShot).toString()}));

        // The screenshot folder cannot be made: reported, nothing opened.
        const QString folder = ZPathLocal::kScreenShot;
        // A plain file stands where a folder would be needed. No folder can be made beneath a
        // file, whatever rights the user has, so the failure comes reliably.
        const QString blocker = ZPathLocal::kUserData + "/not_a_folder";
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        ZPathLocal::kScreenShot = blocker + "/screenshot";
        QStringList told;
        // Takes the place of the message box, which would wait for a click. The lambda holds a
        // reference to told, so the hook must be back at nullptr before told goes out of scope.
        ZMessageManager::showOnMessageBox_ = [&told](const QString& text) { told << text; };
        openedUrls.clear();
        // Has to be announced before the call. Qt Test then leaves the warning out of the log, and
        // fails the test if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("screenshot save failed:"));
        container.handleScreenShot();
        // Hook and path are restored before the checks: a failing QCOMPARE returns from the slot
        // at once, and the tests after it would go on with the broken folder and a dangling
        // reference.
        ZMessageManager::showOnMessageBox_ = nullptr;
        ZPathLocal::kScreenShot = folder;
        QCOMPARE(told.size(), 1);
        QVERIFY(told.first().startsWith("Screenshot save failed: "));
        QVERIFY(openedUrls.isEmpty());
    }

    void seriesPanelSplitterAndSelectAll()
    {
        ViewFixture fixture("Splitter");
        auto* item = fixture.containerItem<LineContainerItem>(ResourceType::Line);
        auto container = std::make_unique<LineContainer>(item, nullptr);
        container->initSettings();
        container->resize(900, 400);
        container->show();
        QVERIFY(QTest::qWaitForWindowExposed(container.get()));
        QCOMPARE(container->seriesPanel()->width(), 300);

        // Handle 1 lies between panel and chart; a QSplitter keeps its handle 0 hidden. The panel
        // starts at 300, so a drag by 80 should end at 380, with two pixels allowed for rounding
        // and for the handle itself.
        dragHandle(container->splitter()->handle(1), 80);
        const int dragged = item->data(ChartContainerItem::SeriesWidgetWidthColumn, Qt::DisplayRole).toInt();
        QVERIFY2(qAbs(dragged - 380) <= 2, qPrintable(QString::number(dragged)));
        // Minimum and maximum both equal the stored width. That pins the panel, so a wider window
        // gives its extra room to the chart.
        QCOMPARE(container->seriesPanel()->minimumWidth(), dragged);
        QCOMPARE(container->seriesPanel()->maximumWidth(), dragged);

        // In a narrow window the chart keeps half the room; the stored width
        // comes back with the room.
        container->resize(420, 400);
        QTRY_VERIFY(container->seriesPanel()->width() <= 210);
        QTRY_VERIFY(container->splitter()->widget(1)->width() >= 190);
        QCOMPARE(item->data(ChartContainerItem::SeriesWidgetWidthColumn, Qt::DisplayRole).toInt(), dragged);
        container->resize(900, 400);
        QTRY_COMPARE(container->seriesPanel()->width(), dragged);

        // Select all: every resource hidden, then every one shown.
        auto* one = fixture.resourceItem<LineResourceItem>(ResourceType::Line, "P", "1");
        auto* two = fixture.resourceItem<LineResourceItem>(ResourceType::Line, "P", "2");
        LineResource first(one, nullptr);
        LineResource second(two, nullptr);
        first.initSettings();
        second.initSettings();
        // One line hidden and one shown is the mixed start. The first click must bring both to the
        // same state, hidden, instead of flipping each one; the second then shows them both.
        two->setData(BaseResourceItem::VisibleColumn, false);
        container->addResource(&first);
        container->addResource(&second);
        QCOMPARE(container->seriesRowCount(), 2);
        QVERIFY(first.settingWidget()->isVisible());
        container->selectAllButton()->click();
        QVERIFY(!one->isVisible() && !two->isVisible());
        container->selectAllButton()->click();
        QVERIFY(one->isVisible() && two->isVisible());
        QVERIFY(second.lineSeries()->isVisible());

        // The width survives a reload of the layout.
        fixture.saveAndReload();
        auto* reloaded = fixture.containerItem<LineContainerItem>(ResourceType::Line);
        QCOMPARE(reloaded->data(ChartContainerItem::SeriesWidgetWidthColumn, Qt::DisplayRole).toInt(), dragged);

        // Rows and series outlive a container that goes before them.
        container.reset();
        QVERIFY(first.settingWidget());
        QVERIFY(first.settingWidget()->parent() == nullptr);
        QVERIFY(first.lineSeries()->chart() == nullptr);
    }

    // Every series and marker stands out from the scheme's background by
    // at least 3:1, whatever colour it was given (the palette of new
    // resources, the anchors' blue, black, white): a colour that does keeps
    // its own, one that does not is drawn lighter on a dark scheme and darker
    // on a light one. The chosen colour itself stays in the item; a scheme
    // change redraws with the variants for the new background.
    void seriesColoursStandOutFromTheBackground_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("light") << QString("PaperLike");
        QTest::newRow("dark") << QString("Night");
    }
    void seriesColoursStandOutFromTheBackground()
    {
        QFETCH(QString, scheme);
        if (scheme == "Night")
            applyDarkScheme();
        ZColorSchemeManager* schemes = ZColorSchemeManager::me;
        schemes->applyColorScheme(scheme);
        const QColor background = schemes->color(ZColorSchemeManager::kBackgroundColorNormal);
        ViewFixture fixture("SeriesContrast");
        LineContainer lines(fixture.containerItem<LineContainerItem>(ResourceType::Line), nullptr);
        ScatterContainer plane(fixture.containerItem<ScatterContainerItem>(ResourceType::Scatter), nullptr);
        auto* lineItem = fixture.resourceItem<LineResourceItem>(ResourceType::Line, "P", "L");
        auto* scatterItem = fixture.resourceItem<ScatterResourceItem>(ResourceType::Scatter, "P", "S");
        auto* spaceItem = fixture.resourceItem<Scatter3DResourceItem>(ResourceType::Scatter3D, "P", "A1");
        LineResource line(lineItem, nullptr);
        ScatterResource scatter(scatterItem, nullptr);
        Scatter3DResource space(spaceItem, nullptr);
        // The casts give the list a single element type. The 3-D resource is set up but never put
        // into a container, as its colours can be read from marker and track without one.
        for (BaseResource* resource : {static_cast<BaseResource*>(&line), static_cast<BaseResource*>(&scatter),
                                       static_cast<BaseResource*>(&space)})
            resource->initSettings();
        lines.addResource(&line);
        plane.addResource(&scatter);
        lines.show();
        plane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plane));

        // Collects the colours afresh at each call: line, both scatter tracks, the 3-D marker and
        // track, and the name label in the line's row. The checks below thus cover 2-D, 3-D and
        // the panel alike.
        const auto drawn = [&] {
            return QList<QColor>{line.lineSeries()->color(),
                                 line.lineSeries()->pen().color(),
                                 scatter.lineTrackSeries()->pen().color(),
                                 scatter.scatterTrackSeries()->pen().color(),
                                 space.marker()->baseColor(),
                                 space.trackSeries()->baseColor(),
                                 line.settingWidget()->nameLabel()->color()};
        };
        const QList<QColor> given{QColor(109, 95, 213), QColor(191, 89, 62), QColor(32, 159, 223),
                                  QColor(153, 202, 83), QColor(246, 166, 37), QColor(255, 85, 0),
                                  QColor(Qt::blue), QColor(Qt::black), QColor(Qt::white), QColor(Qt::yellow)};
        for (const QColor& color : given) {
            for (BaseResourceItem* item : {static_cast<BaseResourceItem*>(lineItem), static_cast<BaseResourceItem*>(scatterItem),
                                           static_cast<BaseResourceItem*>(spaceItem)})
                item->setData(ChartResourceItem::ColorColumn, color);
            const QString name = color.name();
            for (const QColor& shown : drawn()) {
                // The ratio is asked of the colour as drawn, not of the chosen one. Which branch
                // follows depends on whether the chosen colour reaches 3.0 by itself.
                QVERIFY2(contrastRatio(shown, background) >= 3.0,
                         qPrintable(name + " drawn " + shown.name() + " on " + background.name()));
                if (contrastRatio(color, background) >= 3.0)
                    QCOMPARE(shown.name(), name);
                else if (scheme == "Night")
                    QVERIFY2(shown.lightnessF() > color.lightnessF(), qPrintable(name + " " + shown.name()));
                else
                    QVERIFY2(shown.lightnessF() < color.lightnessF(), qPrintable(name + " " + shown.name()));
            }
            QCOMPARE(lineItem->color(), color);
            // The two labels of a row differ on purpose: the colour label shows the colour that
            // was chosen, the name label the variant that is drawn.
            QCOMPARE(line.settingWidget()->colorLabel()->color(), color);
        }

        // The other scheme: the resources in a container follow it.
        const QString other = scheme == "Night" ? QString("PaperLike") : QString("Night");
        if (other == "Night")
            applyDarkScheme();
        schemes->applyColorScheme(other);
        const QColor otherBackground = schemes->color(ZColorSchemeManager::kBackgroundColorNormal);
        // No colour is set again after the change of scheme, so the series and the label must have
        // been redrawn by the change itself. The colour in use is still the last of the list,
        // yellow.
        QVERIFY(contrastRatio(line.lineSeries()->color(), otherBackground) >= 3.0);
        QVERIFY(contrastRatio(scatter.lineTrackSeries()->pen().color(), otherBackground) >= 3.0);
        QVERIFY(contrastRatio(line.settingWidget()->nameLabel()->color(), otherBackground) >= 3.0);
        // The resources leave their containers before either is destroyed. The scheme then goes
        // back to the light one, since the manager is shared with the tests that follow.
        lines.removeResource(&line);
        plane.removeResource(&scatter);
        schemes->applyColorScheme("PaperLike");
    }

    void lineZoomIsWrittenIntoTheItem()
    {
        ViewFixture fixture("Zoom");
        auto* item = fixture.containerItem<LineContainerItem>(ResourceType::Line);
        item->setData(LineContainerItem::PointsColumn, 200);
        LineContainer container(item, nullptr);
        container.initSettings();
        QCOMPARE(container.axisX()->min(), 0.);
        QCOMPARE(container.axisX()->max(), 200.);
        QCOMPARE(container.axisY()->min(), -1.);
        QCOMPARE(container.axisY()->max(), 11.);
        // Ten grid intervals need eleven ticks, as both ends carry one. The grid box further down
        // counts intervals: 4 there gives 5 ticks.
        QCOMPARE(container.axisX()->tickCount(), 11);
        // The Y minimum box cannot go beyond the Y maximum.
        QCOMPARE(container.yMinBox()->maximum(), 11.);

        // A zoom into the kept points shows the stretch chosen and keeps them
        // all; one reaching below 0 keeps as many as it spans and starts at 0.
        container.axisX()->setRange(50, 150);
        QCOMPARE(item->data(LineContainerItem::PointsColumn, Qt::DisplayRole).toInt(), 200);
        QCOMPARE(container.axisX()->min(), 50.);
        QCOMPARE(container.axisX()->max(), 150.);
        container.axisX()->setRange(-50, 150);
        QCOMPARE(item->data(LineContainerItem::PointsColumn, Qt::DisplayRole).toInt(), 150);
        QCOMPARE(container.axisX()->min(), 0.);
        QCOMPARE(container.axisX()->max(), 150.);

        // A rubber-band zoom on the shown chart: the middle of the plot.
        container.resize(800, 500);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        const QRectF plot = container.chart()->plotArea();
        // The rectangle leaves out a quarter on each side. X runs from 0 to 150, so 37.5 to 112.5
        // is left; Y runs from -1 to 11, so 12 / 4 = 3 is taken off each end and 2 to 8 is left.
        // The plot area is right only after the window is shown.
        container.chart()->zoomIn(QRectF(plot.left() + plot.width() / 4, plot.top() + plot.height() / 4,
                                         plot.width() / 2, plot.height() / 2));
        QCOMPARE(item->data(LineContainerItem::PointsColumn, Qt::DisplayRole).toInt(), 150);
        QCOMPARE(container.axisX()->min(), 37.5);
        QCOMPARE(container.axisX()->max(), 112.5);
        // The zoomed Y range goes into the item, while the stretch in X stays with the axis and
        // the item keeps its number of points.
        QCOMPARE(item->data(LineContainerItem::YMinColumn, Qt::DisplayRole).toDouble(), 2.);
        QCOMPARE(item->data(LineContainerItem::YMaxColumn, Qt::DisplayRole).toDouble(), 8.);

        // The lines of the container keep as many values as it spans.
        auto* line = fixture.resourceItem<LineResourceItem>(ResourceType::Line, "P", "L");
        LineResource resource(line, nullptr);
        resource.initSettings();
        container.addResource(&resource);
        QCOMPARE(line->length(), 150);
        container.removeResource(&resource);

        container.xGridBox()->setValue(4);
        // setValue() does not send editingFinished, so the test emits it to stand for the user
        // leaving the box.
        emit container.xGridBox()->editingFinished();
        QCOMPARE(container.axisX()->tickCount(), 5);

        fixture.saveAndReload();
        auto* reloaded = fixture.containerItem<LineContainerItem>(ResourceType::Line);
        LineContainer again(reloaded, nullptr);
        again.initSettings();
        // After the reload X ends at 150, the number of kept points, and not at the zoomed 112.5.
        // The Y range and the grid come back as they were left.
        QCOMPARE(again.axisX()->max(), 150.);
        QCOMPARE(again.axisY()->min(), 2.);
        QCOMPARE(again.axisY()->max(), 8.);
        QCOMPARE(again.axisX()->tickCount(), 5);
    }

    void chartViewReportsTheCursor()
    {
        ViewFixture fixture("Cursor");
        auto* item = fixture.containerItem<LineContainerItem>(ResourceType::Line);
        LineContainer container(item, nullptr);
        container.initSettings();
        container.resize(800, 500);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        const QRectF plot = container.chart()->plotArea();
        // The plot area is in scene coordinates and the cursor position in those of the view,
        // hence the mapping. At the bottom left corner X should be near 0 and Y near -1; the
        // tolerances cover the rounding to whole pixels.
        const QPoint bottomLeft = container.view()->mapFromScene(plot.bottomLeft());
        container.updateCoordinate(bottomLeft);
        QVERIFY2(container.xLabel()->text().startsWith("X:"), qPrintable(container.xLabel()->text()));
        // Two characters for "X:" and twelve for the number, padded. The fixed length keeps the
        // label from changing its width while the cursor moves.
        QCOMPARE(container.xLabel()->text().size(), 2 + 12);
        QVERIFY(qAbs(container.xLabel()->text().mid(2).trimmed().toDouble()) < 2);
        QVERIFY(qAbs(container.yLabel()->text().mid(2).trimmed().toDouble() + 1) < 0.1);

        // A left double click does not reset the zoom.
        container.axisX()->setRange(10, 60);
        QSignalSpy doubled(container.view(), &ZChartView::mouseDoubleClicked);
        // The click goes to the viewport, as that is the widget that receives a QGraphicsView's
        // mouse events. The offset moves it from the corner into the plot.
        QTest::mouseDClick(container.view()->viewport(), Qt::LeftButton, Qt::NoModifier, bottomLeft + QPoint(20, -20));
        QCOMPARE(doubled.count(), 1);
        QCOMPARE(container.axisX()->min(), 10.);
        QCOMPARE(container.axisX()->max(), 60.);
    }

    // A line series drawn by the program's own item looks as the chart's
    // own item draws it: inside the plot, cut at its edges and after a zoom.
    // A point that is no number leaves a gap, a huge one a line to the edge,
    // and a hidden series nothing.
    void lineItemDrawsAsTheChartDoes()
    {
        // One chart in its own window. The view takes over the chart, and the chart its axes; the
        // series belongs to the chart only if it is added there. chart has to be declared before
        // view, which is built from it. view is mutable because grab() is not const, though the
        // reading methods here are.
        struct Plot {
            QChart* chart = new QChart();
            mutable QChartView view{chart};
            QValueAxis* axisX = new QValueAxis();
            QValueAxis* axisY = new QValueAxis();
            QLineSeries* series = new QLineSeries();
            Plot()
            {
                chart->legend()->hide();
                chart->addAxis(axisX, Qt::AlignBottom);
                chart->addAxis(axisY, Qt::AlignLeft);
                axisX->setRange(0, 100);
                axisY->setRange(-1.2, 1.2);
                QPen pen(QColor(220, 0, 0));
                // A cosmetic pen keeps its two pixels at any scale, so both ways of drawing can be
                // compared at each zoom.
                pen.setCosmetic(true);
                pen.setWidthF(2);
                series->setPen(pen);
                view.setRenderHint(QPainter::Antialiasing);
                view.resize(500, 320);
                view.show();
            }
            QImage plotImage() const
            {
                // Cut down to the plot, so that axis labels and margins do not take part in the
                // comparison.
                return view.grab(view.mapFromScene(chart->plotArea()).boundingRect()).toImage();
            }
            int redPixels() const
            {
                const QImage image = plotImage().convertToFormat(QImage::Format_RGB32);
                int count = 0;
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        const QColor c = image.pixelColor(x, y);
                        // The limits are wide because antialiasing blends the line's edge with the
                        // background. The comparison yields 0 or 1 and is added as such.
                        count += c.red() > 180 && c.green() < 80 && c.blue() < 80;
                    }
                }
                return count;
            }
        };
        Plot chartDrawn;
        chartDrawn.chart->addSeries(chartDrawn.series);
        chartDrawn.series->attachAxis(chartDrawn.axisX);
        chartDrawn.series->attachAxis(chartDrawn.axisY);
        Plot itemDrawn;
        // The chart of the item keeps an empty series on the axes, as the
        // containers do.
        auto* axesSeries = new QLineSeries();
        itemDrawn.chart->addSeries(axesSeries);
        axesSeries->attachAxis(itemDrawn.axisX);
        axesSeries->attachAxis(itemDrawn.axisY);
        // The item draws a series that is not added to the chart. QPointer turns null when the
        // item is deleted, and the last check of the test relies on that.
        QPointer<ZLineSeriesItem> item =
            new ZLineSeriesItem(itemDrawn.series, itemDrawn.chart, itemDrawn.axisX, itemDrawn.axisY);
        QVERIFY(QTest::qWaitForWindowExposed(&itemDrawn.view));
        QVERIFY(QTest::qWaitForWindowExposed(&chartDrawn.view));

        QVector<QPointF> points;
        // 201 points from x = 0 to 100. Points 60 to 63, x = 30 to 31.5, jump to 3.0, above the
        // axis end at 1.2, so the line has to be cut at the top edge twice. The rest stays within
        // 1.1 and so inside the plot.
        for (int i = 0; i <= 200; ++i)
            points << QPointF(i * 0.5, (i >= 60 && i < 64) ? 3.0 : 1.1 * std::sin(i / 14.0));
        const auto compare = [&](const char* what) {
            const QImage expected = chartDrawn.plotImage().convertToFormat(QImage::Format_RGB32);
            const QImage drawn = itemDrawn.plotImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(drawn.size(), expected.size());
            int differing = 0;
            for (int y = 0; y < drawn.height(); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    const QColor a = drawn.pixelColor(x, y);
                    const QColor b = expected.pixelColor(x, y);
                    // The largest difference of the three colour channels decides. Up to 24 of 255
                    // passes as a matter of antialiasing, but beyond that not one pixel may
                    // differ.
                    differing += qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue()))) > 24;
                }
            }
            QVERIFY2(differing == 0, qPrintable(QString("%1: %2 pixels differ").arg(what).arg(differing)));
            // Two empty plots would also be equal, so a minimum of red makes sure that a line was
            // drawn at all.
            QVERIFY2(itemDrawn.redPixels() > 300, what);
        };
        chartDrawn.series->replace(points);
        itemDrawn.series->replace(points);
        compare("whole line");
        for (Plot* plot : {&chartDrawn, &itemDrawn})
            plot->axisX->setRange(25, 45);
        compare("zoomed");
        for (Plot* plot : {&chartDrawn, &itemDrawn}) {
            plot->axisX->setRange(0, 100);
            plot->view.resize(640, 360);
        }
        // The resize reaches the two charts through events. The pictures can be compared once both
        // plots have the same size again.
        QTRY_COMPARE(itemDrawn.plotImage().size(), chartDrawn.plotImage().size());
        compare("resized");

        // A gap at the point that is no number: the flat line at 0 misses
        // the columns between its neighbours.
        const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
        itemDrawn.series->replace(QVector<QPointF>{{0, 0}, {40, 0}, {50, nan}, {60, 0}, {100, 0}});
        // Tells whether there is red at an axis position. Looks at 3 x 3 pixels to allow for
        // rounding; qBound keeps a position at the plot's edge inside the image.
        const auto redAt = [&itemDrawn](qreal x, qreal y) {
            const QImage image = itemDrawn.plotImage();
            const QRectF plot = itemDrawn.chart->plotArea();
            // mapToPosition() needs a series attached to the axes, and the empty one in the chart
            // serves for that. The image starts at the plot's corner, so the corner is subtracted.
            const QPointF at = itemDrawn.chart->mapToPosition(QPointF(x, y), itemDrawn.chart->series().first()) -
                               plot.topLeft();
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const QColor c = image.pixelColor(qBound(0, int(at.x()) + dx, image.width() - 1),
                                                      qBound(0, int(at.y()) + dy, image.height() - 1));
                    if (c.red() > 180 && c.green() < 80)
                        return true;
                }
            }
            return false;
        };
        QVERIFY(redAt(20, 0));
        // Both segments that touch the point at 50 are gone, from 40 to 50 and from 50 to 60. The
        // checks at 20 and 80 show that the line on either side of the gap is still there.
        QVERIFY(!redAt(50, 0));
        QVERIFY(redAt(80, 0));
        // A value far beyond the axis: a line up to the plot's top edge.
        itemDrawn.series->replace(QVector<QPointF>{{0, 0}, {50, 0}, {50, 1e300}, {100, 0}});
        // The previous point has the same x, so the line to the huge value is vertical and must
        // pass 1.1, just below the axis end at 1.2. Scaled to pixels, 1e300 is beyond what can be
        // drawn, so the line has to be cut first.
        QVERIFY(redAt(50, 1.1));
        QVERIFY(redAt(25, 0));
        itemDrawn.series->setVisible(false);
        QCOMPARE(itemDrawn.redPixels(), 0);
        itemDrawn.series->setVisible(true);
        QVERIFY(itemDrawn.redPixels() > 0);
        // The item goes with its series.
        delete itemDrawn.series;
        QVERIFY(!item);
    }

    void axisLabelsLieInsideTheView_data()
    {
        // The kind travels as an int and is turned back into a ResourceType in the test. The sizes
        // differ because the room for a label depends on the width and on its number of digits.
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("xMax");
        QTest::addColumn<QSize>("size");
        QTest::newRow("line 500") << int(ResourceType::Line) << 500. << QSize(1100, 420);
        QTest::newRow("line 20000") << int(ResourceType::Line) << 20000. << QSize(1200, 420);
        QTest::newRow("line 3") << int(ResourceType::Line) << 3. << QSize(900, 420);
        QTest::newRow("2-D -10 to 1234") << int(ResourceType::Scatter) << 1234. << QSize(1100, 500);
    }

    // Every axis label of a 2-D chart is drawn whole inside the chart view,
    // the last one of the X axis at the right edge included.
    void axisLabelsLieInsideTheView()
    {
        QFETCH(int, kind);
        QFETCH(double, xMax);
        QFETCH(QSize, size);
        ViewFixture fixture("Labels");
        std::unique_ptr<ChartContainer2D> container;
        if (ResourceType(kind) == ResourceType::Line) {
            auto* item = fixture.containerItem<LineContainerItem>(ResourceType::Line);
            item->setData(LineContainerItem::PointsColumn, xMax);
            container = std::make_unique<LineContainer>(item, nullptr);
        } else {
            auto* item = fixture.containerItem<ScatterContainerItem>(ResourceType::Scatter);
            item->setData(ScatterContainerItem::XMinColumn, -10.);
            item->setData(ScatterContainerItem::XMaxColumn, xMax);
            container = std::make_unique<ScatterContainer>(item, nullptr);
        }
        container->initSettings();
        container->resize(size);
        container->show();
        QVERIFY(QTest::qWaitForWindowExposed(container.get()));
        // Gives the chart time to place its labels after the window has appeared.
        QTest::qWait(50);
        // The axis must end exactly at the given value and not at a rounded one, since the last
        // label is compared with it at the end.
        QCOMPARE(container->axisX()->max(), xMax);

        QChartView* view = container->view();
        const QRect inside = view->viewport()->rect();
        int labels = 0;
        QString last;
        QRect lastDrawn;
        for (QGraphicsItem* graphicsItem : view->scene()->items()) {
            // The axis labels are text items in the scene. Hidden and empty ones are passed over,
            // as nothing of them is drawn.
            auto* label = dynamic_cast<QGraphicsTextItem*>(graphicsItem);
            if (!label || !label->isVisible() || label->toPlainText().isEmpty())
                continue;
            ++labels;
            const QRect drawn = view->mapFromScene(label->sceneBoundingRect()).boundingRect();
            QVERIFY2(inside.contains(drawn), qPrintable(QString("\"%1\" at %2,%3 %4 x %5 in %6 x %7")
                                                            .arg(label->toPlainText())
                                                            .arg(drawn.x())
                                                            .arg(drawn.y())
                                                            .arg(drawn.width())
                                                            .arg(drawn.height())
                                                            .arg(inside.width())
                                                            .arg(inside.height())));
            // Keeps the label whose right edge reaches furthest. The order in which the scene
            // lists its items therefore does not matter.
            if (lastDrawn.isNull() || drawn.right() > lastDrawn.right()) {
                lastDrawn = drawn;
                last = label->toPlainText();
            }
        }
        // Makes sure that the loop has seen labels at all; with none found, the checks inside it
        // would have passed unnoticed.
        QVERIFY(labels > 10);
        // The label furthest right is the X axis's last, whole, under the
        // right end of the plot.
        const QPoint plotEnd = view->mapFromScene(view->chart()->mapToScene(view->chart()->plotArea().bottomRight()));
        // The label is centred under its tick, so its middle has to match the right end of the
        // plot. A label pushed inwards to fit into the view would fail here.
        QVERIFY2(qAbs(lastDrawn.center().x() - plotEnd.x()) <= 2, qPrintable(last));
        QCOMPARE(last.toDouble(), xMax);
    }

    void scatterContainerDefaultsAndShowAll()
    {
        ViewFixture fixture("ScatterDefaults");
        auto* item = fixture.containerItem<ScatterContainerItem>(ResourceType::Scatter);
        ScatterContainer container(item, nullptr);
        container.initSettings();
        QCOMPARE(container.axisX()->min(), -1.);
        QCOMPARE(container.axisX()->max(), 11.);
        QCOMPARE(container.axisY()->min(), -1.);
        QCOMPARE(container.axisY()->max(), 11.);
        QCOMPARE(container.axisX()->tickCount(), 11);
        QCOMPARE(container.axisY()->tickCount(), 11);
        QVERIFY(!container.useMapBox()->isChecked());
        QVERIFY(!container.mapButton()->isEnabled());
        QCOMPARE(container.trackLengthBox()->value(), 500);

        auto* one = fixture.resourceItem<ScatterResourceItem>(ResourceType::Scatter, "P", "1");
        auto* two = fixture.resourceItem<ScatterResourceItem>(ResourceType::Scatter, "P", "2");
        ScatterResource first(one, nullptr);
        ScatterResource second(two, nullptr);
        first.initSettings();
        second.initSettings();
        container.addResource(&first);
        container.addResource(&second);
        for (QAbstractSeries* series : first.series())
            QVERIFY(container.showsSeries(series));
        // One series for the axes and three for each of the two resources.
        QCOMPARE(drawnSeries(container), 7);
        // The line tracks are on at the start, so the click hides them in both resources. The
        // scatter tracks are off, so their click shows them.
        container.showLineTrackBox()->click();
        QVERIFY(!first.lineTrackSeries()->isVisible() && !second.lineTrackSeries()->isVisible());
        container.showScatterTrackBox()->click();
        QVERIFY(first.scatterTrackSeries()->isVisible() && second.scatterTrackSeries()->isVisible());

        // The track length goes into every resource, also those added later.
        container.trackLengthBox()->setValue(20);
        emit container.trackLengthBox()->editingFinished();
        QCOMPARE(one->data(ScatterResourceItem::TrackLengthColumn, Qt::DisplayRole).toInt(), 20);
        container.removeResource(&first);
        container.removeResource(&second);
        // All series of the resources have left with them, and the one that holds the axes stays.
        QCOMPARE(drawnSeries(container), 1);

        // A zoom lands in the item and survives a reload.
        container.axisX()->setRange(2, 4);
        container.axisY()->setRange(3, 7);
        fixture.saveAndReload();
        auto* reloaded = fixture.containerItem<ScatterContainerItem>(ResourceType::Scatter);
        ScatterContainer again(reloaded, nullptr);
        again.initSettings();
        QCOMPARE(again.axisX()->min(), 2.);
        QCOMPARE(again.axisX()->max(), 4.);
        QCOMPARE(again.axisY()->min(), 3.);
        QCOMPARE(again.axisY()->max(), 7.);
    }

    void equalRatioFollowsThePlotArea()
    {
        ViewFixture fixture("Ratio");
        auto* item = fixture.containerItem<ScatterContainerItem>(ResourceType::Scatter);
        ScatterContainer container(item, nullptr);
        container.initSettings();
        container.resize(900, 500);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        container.keepRatioBox()->click();
        QVERIFY(item->data(ScatterContainerItem::EqualRatioColumn, Qt::DisplayRole).toBool());

        // Measures axis units per pixel in both directions and allows a relative error of one
        // millionth. It reads the chart at each call, so QTRY_VERIFY can repeat it until the
        // layout has settled.
        const auto ratioHolds = [&container] {
            const QRectF plot = container.chart()->plotArea();
            const double xPerPixel = (container.axisX()->max() - container.axisX()->min()) / plot.width();
            const double yPerPixel = (container.axisY()->max() - container.axisY()->min()) / plot.height();
            return qAbs(xPerPixel - yPerPixel) < 1e-6 * xPerPixel;
        };
        QTRY_VERIFY(ratioHolds());
        // X keeps its range and Y gives way, growing or shrinking around its middle: (-1 + 11) / 2
        // = 5 stays the centre. The new Y range is also written into the item.
        QCOMPARE(container.axisX()->min(), -1.);
        QCOMPARE(container.axisX()->max(), 11.);
        QCOMPARE((container.axisY()->min() + container.axisY()->max()) / 2, 5.);
        QCOMPARE(item->data(ScatterContainerItem::YMaxColumn, Qt::DisplayRole).toDouble(), container.axisY()->max());

        container.resize(600, 700);
        QTRY_VERIFY(ratioHolds());
        QCOMPARE(container.axisX()->max(), 11.);

        container.keepRatioBox()->click();
        const double yMax = container.axisY()->max();
        container.resize(900, 300);
        // That nothing happens cannot be polled for, so the test waits a fixed time in which a
        // late adjustment would have come.
        QTest::qWait(200);
        QCOMPARE(container.axisY()->max(), yMax);
    }

    void backgroundMapIsPlacedByItsBounds()
    {
        ViewFixture fixture("Map");
        auto* item = fixture.containerItem<ScatterContainerItem>(ResourceType::Scatter);
        // Left half red, right half blue.
        QImage picture(100, 50, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        for (int y = 0; y < 50; ++y)
            for (int x = 50; x < 100; ++x)
                picture.setPixelColor(x, y, Qt::blue);
        const QString file = ZPathLocal::kPicture + "/map.png";
        QVERIFY(picture.save(file));
        // The map covers 10 x 5 units with 100 x 50 pixels, that is 10 pixels a unit. The axes
        // show x from 5 to 15, so the map's blue half, 5 to 10, fills the left half of the plot
        // and the rest lies beyond the map.
        item->setData(ScatterContainerItem::MapXMinColumn, 0.);
        item->setData(ScatterContainerItem::MapXMaxColumn, 10.);
        item->setData(ScatterContainerItem::MapYMinColumn, 0.);
        item->setData(ScatterContainerItem::MapYMaxColumn, 5.);
        item->setData(ScatterContainerItem::MapFilePathColumn, file);
        item->setData(ScatterContainerItem::UseMapColumn, true);
        item->setData(ScatterContainerItem::XMinColumn, 5.);
        item->setData(ScatterContainerItem::XMaxColumn, 15.);
        item->setData(ScatterContainerItem::YMinColumn, 0.);
        item->setData(ScatterContainerItem::YMaxColumn, 5.);

        ScatterContainer container(item, nullptr);
        container.initSettings();
        container.resize(800, 500);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        QVERIFY(container.mapButton()->isEnabled());
        // The right half of the picture in the left half of the view.
        const QImage view = container.mapView().toImage();
        // Ten units at 10 pixels each plus one make 101, five units plus one make 51. Column 10
        // stands for x = 6 and column 45 for 9.5, both blue; column 60 is x = 11, past the map's
        // end at 10, and so transparent.
        QCOMPARE(view.size(), QSize(101, 51));
        QCOMPARE(view.pixelColor(10, 25), QColor(Qt::blue));
        QCOMPARE(view.pixelColor(45, 10), QColor(Qt::blue));
        QCOMPARE(view.pixelColor(60, 25).alpha(), 0);
        QCOMPARE(view.pixelColor(95, 40).alpha(), 0);
        QCOMPARE(container.chart()->plotAreaBackgroundBrush().style(), Qt::TexturePattern);

        // Panning follows: axes 0 to 10 show the whole picture.
        container.axisX()->setRange(0, 10);
        const QImage whole = container.mapView().toImage();
        // Now column 10 is x = 1 in the red half and column 90 is x = 9 in the blue one.
        QCOMPARE(whole.pixelColor(10, 25), QColor(Qt::red));
        QCOMPARE(whole.pixelColor(90, 25), QColor(Qt::blue));

        // Axes far out over the small map: drawn at a bounded scale.
        container.axisX()->setRange(-1e7, 1e7);
        container.axisY()->setRange(-1e7, 1e7);
        const QSize far = container.mapView().size();
        // One is taken off each side, as the view is one pixel larger than the area it covers. The
        // product is formed in 64 bits so that it cannot overflow an int.
        QVERIFY2(qint64(far.width() - 1) * (far.height() - 1) <= ScatterContainer::kMaximumMapPixels,
                 qPrintable(QString("%1x%2").arg(far.width()).arg(far.height())));

        // An empty map rectangle is refused with a warning.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("mapAxisXMin_ >= mapAxisXMax_"));
        // The upper bound is 10 as well, so the map would have no width. The warning is announced
        // beforehand because setting the value triggers the check at once.
        item->setData(ScatterContainerItem::MapXMinColumn, 10.);

        // Off: the plot background is plain again.
        item->setData(ScatterContainerItem::UseMapColumn, false);
        QVERIFY(!container.mapButton()->isEnabled());
        QCOMPARE(container.chart()->plotAreaBackgroundBrush().color(), QColor(Qt::transparent));
    }

    void badOrHugeMapFilesAreRefused()
    {
        ViewFixture fixture("MapRefused");
        auto* item = fixture.containerItem<ScatterContainerItem>(ResourceType::Scatter);
        ScatterContainer container(item, nullptr);
        container.initSettings();
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::green);
        const QString good = ZPathLocal::kPicture + "/good.png";
        QVERIFY(picture.save(good));
        QVERIFY(container.setMapFile(good));
        // Setting the same file a second time has to succeed too, and not be taken for a failure
        // because nothing changes.
        QVERIFY(container.setMapFile(good));

        const QString notPicture = ZPathLocal::kPicture + "/notes.png";
        QFile text(notPicture);
        QVERIFY(text.open(QIODevice::WriteOnly));
        // The name ends in .png but the content is text, so the refusal must come from reading the
        // file and not from its name.
        text.write("not a picture");
        text.close();
        const QString huge = ZPathLocal::kPicture + "/huge.png";
        QFile bomb(huge);
        QVERIFY(bomb.open(QIODevice::WriteOnly));
        bomb.write(pngHeaderOnly(40000, 30000));
        bomb.close();

        QStringList told;
        ZMessageManager::showOnMessageBox_ = [&told](const QString& text) { told << text; };
        // The order matters for told: first the file that does not read, then the one that is too
        // large. Each attempt gives one critical and one warning message.
        for (const QString& file : {notPicture, huge}) {
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("set map file failed"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("The map picture"));
            QVERIFY(!container.setMapFile(file));
            // A refused file leaves the earlier picture, 20 x 10, in place.
            QCOMPARE(container.mapPicture().size(), QSize(20, 10));
        }
        ZMessageManager::showOnMessageBox_ = nullptr;
        QCOMPARE(told.size(), 2);
        QVERIFY(told.at(0).startsWith("The map picture cannot be read"));
        QVERIFY(told.at(1).startsWith("The map picture is too large"));
    }

    // A layout whose map no longer reads only logs it while it loads; a modal
    // box there would run an event loop in the middle of loading. The user's
    // own choice of a file that does not read is answered with the box.
    void unreadableMapOfALoadedLayoutIsOnlyLogged()
    {
        ViewFixture fixture("MapGone");
        auto* item = fixture.containerItem<ScatterContainerItem>(ResourceType::Scatter);
        // No such file is ever made. The path goes through the saved layout, so the container
        // meets it as it would at a program start.
        item->setData(ScatterContainerItem::MapFilePathColumn, ZPathLocal::kPicture + "/gone.png");
        item->setData(ScatterContainerItem::UseMapColumn, true);
        fixture.saveAndReload();
        item = fixture.containerItem<ScatterContainerItem>(ResourceType::Scatter);

        QStringList told;
        // The hook is set before the container exists, so a box opened by the constructor or by
        // initSettings() would be noticed as well.
        ZMessageManager::showOnMessageBox_ = [&told](const QString& text) { told << text; };
        ScatterContainer container(item, nullptr);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("set map file failed$"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("The map picture cannot be read: .*gone.png$"));
        container.initSettings();
        QCOMPARE(told.size(), 0);
        QVERIFY(container.mapPicture().isNull());
        // The map stays switched on without a picture, so the button still works and the user can
        // pick another file. The click further down uses it.
        QVERIFY(container.mapButton()->isEnabled());

        const QString notPicture = ZPathLocal::kPicture + "/notes.png";
        QFile text(notPicture);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("set map file failed$"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("The map picture cannot be read: .*notes.png$"));
        {
            // Has to exist before the click, since the dialog's own event loop keeps click() from
            // returning until the dialog is answered. The block ends the answerer's life before
            // the checks that follow.
            DialogAnswerer<QFileDialog> choose([notPicture](QFileDialog* dialog) {
                dialog->selectFile(notPicture);
                // accept() is protected in QFileDialog but public in QDialog. The call through the
                // base class is still virtual, so the file dialog's own version runs.
                static_cast<QDialog*>(dialog)->accept();
            });
            container.mapButton()->click();
            QCOMPARE(choose.seen(), 1);
        }
        ZMessageManager::showOnMessageBox_ = nullptr;
        QCOMPARE(told.size(), 1);
        QVERIFY(told.first().startsWith("The map picture cannot be read"));
    }

    void useMapWithoutAFileAsksForOne()
    {
        ViewFixture fixture("UseMap");
        auto* item = fixture.containerItem<ScatterContainerItem>(ResourceType::Scatter);
        ScatterContainer container(item, nullptr);
        container.initSettings();
        {
            DialogAnswerer<QFileDialog> cancel([](QFileDialog* dialog) { dialog->reject(); });
            container.useMapBox()->click();
            QCOMPARE(cancel.seen(), 1);
        }
        // A cancelled dialog undoes the whole step: the item, the check box and the button are all
        // back to off.
        QVERIFY(!item->data(ScatterContainerItem::UseMapColumn, Qt::DisplayRole).toBool());
        QVERIFY(!container.useMapBox()->isChecked());
        QVERIFY(!container.mapButton()->isEnabled());

        // Chosen while the bounds are no rectangle: they take the axes.
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::green);
        const QString file = ZPathLocal::kPicture + "/chosen.png";
        QVERIFY(picture.save(file));
        // Maximum equal to minimum makes the map bounds empty before the file is chosen, which
        // leads to the warning announced next.
        container.mapXMaxBox()->setValue(container.mapXMinBox()->value());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("map parameter is invalid,use default instead"));
        {
            DialogAnswerer<QFileDialog> choose([file](QFileDialog* dialog) {
                dialog->selectFile(file);
                static_cast<QDialog*>(dialog)->accept();
            });
            container.useMapBox()->click();
            QCOMPARE(choose.seen(), 1);
        }
        QCOMPARE(item->data(ScatterContainerItem::MapFilePathColumn, Qt::DisplayRole).toString(), file);
        QVERIFY(item->data(ScatterContainerItem::UseMapColumn, Qt::DisplayRole).toBool());
        QVERIFY(container.mapButton()->isEnabled());
        // The X axis runs from -1 to 11 in a new container, and the map's X bounds have taken over
        // exactly that.
        QCOMPARE(container.mapXMinBox()->value(), -1.);
        QCOMPARE(container.mapXMaxBox()->value(), 11.);
        QCOMPARE(container.mapPicture().size(), QSize(20, 10));
    }

    void withoutOpenGLThe3DKindsAreSwitchedOff()
    {
        // A platform without OpenGL gives a 3-D graph no context. The test
        // runs itself on the minimal platform, which has none whatever
        // display there is.
        if (qEnvironmentVariableIsEmpty("ZARVOLIN_NO_OPENGL_RUN")) {
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("ZARVOLIN_NO_OPENGL_RUN", "1");
            environment.insert("QT_QPA_PLATFORM", "minimal");
            child.setProcessEnvironment(environment);
            // Error output is merged into the normal output, so a failure in the child is shown in
            // full by the parent's message.
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(), {"withoutOpenGLThe3DKindsAreSwitchedOff"});
            QVERIFY(child.waitForFinished(120000));
            const QString output = QString::fromLocal8Bit(child.readAll());
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
            // An exit code of 0 alone does not prove much, as a skipped test gives it too. The
            // PASS line shows that this very test ran to its end.
            QVERIFY2(output.contains("PASS   : TestContainers::withoutOpenGLThe3DKindsAreSwitchedOff()"),
                     qPrintable(output));
            return;
        }
        // Stands for the program's main window: it is visible now and has to be closed once the
        // 3-D container has failed.
        QWidget mainWindow;
        mainWindow.show();
        QSettings().setValue("Is3DEnabled", true);
        ViewFixture fixture("NoContext");
        auto* item = fixture.containerItem<Scatter3DContainerItem>(ResourceType::Scatter3D);
        QString text;
        // Must be in place before the container is made, because the message box opens inside the
        // constructor. The text is copied while the box is open, for the check after the block.
        DialogAnswerer<QMessageBox> answer([&text](QMessageBox* box) {
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        {
            Scatter3DContainer container(item, nullptr);
            QCOMPARE(answer.seen(), 1);
            // Until the application has closed the container works on
            // without its graph.
            QVERIFY(!container.isGraphReady());
            // Without a graph, setting up, adding and removing have no visible effect to check;
            // the point is that these calls do not crash.
            container.initSettings();
            auto* resourceItem = fixture.resourceItem<Scatter3DResourceItem>(ResourceType::Scatter3D, "P", "T");
            Scatter3DResource resource(resourceItem, nullptr);
            resource.initSettings();
            container.addResource(&resource);
            container.removeResource(&resource);
        }
        QCOMPARE(answer.title(), QString("3D context initialization failed"));
        QCOMPARE(text, QString("context initialization failed,lack of sufficient platform support for OpenGL."
                               "The current graphics card does not support 3D rendering of this application. "
                               "The program will be closed. Please restart later"));
        // The failure is remembered in the settings, which were set to true above so that the
        // change can be seen. The next model is made from that value.
        QCOMPARE(QSettings().value("Is3DEnabled").toBool(), false);
        QVERIFY(!mainWindow.isVisible());

        // The next model has no 3-D kinds.
        ModelManager next(ZPathLocal::kModels + "/Next.ini",
                          {ResourceType::Data, ResourceType::Line, ResourceType::Attitude, ResourceType::Scatter3D});
        // Four kinds are asked for and two remain, in their order: both 3-D kinds, Attitude and
        // Scatter3D, are dropped.
        QCOMPARE(next.resourceTypes(), QList<ResourceType>({ResourceType::Data, ResourceType::Line}));
        // QSettings outlives the process, so the value is put back for later runs.
        QSettings().setValue("Is3DEnabled", true);
    }
};

ZTEST_MAIN(TestContainers)
#include "tst_containers.moc"
