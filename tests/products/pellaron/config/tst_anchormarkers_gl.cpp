// The anchor markers of the coordinate item in the 2-D and 3-D scatter views
// on a real OpenGL context: after a read of an anchor with its group, each
// anchor of the group stands as the blue anchor picture in the 2-D chart and
// as a blue pyramid in the 3-D graph; an empty slot shows nothing. Writes
// pictures into the folder named by ZARVOLIN_VIEW_PICTURES when that is set.
#include "../../../ModelView/View/viewfixture.h"
#include "settingpagerig.h"
#include "testenvironment.h"

#include "ModelView/Model/Container/scatter3dcontaineritem.h"
#include "ModelView/Model/Container/scattercontaineritem.h"
#include "ModelView/Model/Resource/scatter3dresourceitem.h"
#include "ModelView/Model/Resource/scatterresourceitem.h"
#include "ModelView/View/Container/scatter3dcontainer.h"
#include "ModelView/View/Container/scattercontainer.h"
#include "ModelView/View/Container/z3dscatter.h"
#include "ModelView/View/Resource/scatter3dresource.h"
#include "ModelView/View/Resource/scatterresource.h"
#include "ModelView/View/currentmodelmanager.h"
#include "common/zcolorschememanager.h"
#include "common/zpathlocal.h"

#include <QLoggingCategory>
#include <QtDataVisualization/QScatterDataProxy>
#include <QtTest>

#include <memory>
#include <vector>

using namespace Pellaron;

// Drives anchors from a scripted node through a settings read into the model's marker items, then
// into live 2-D and 3-D chart widgets, and checks what the charts hold. Setup runs once; the
// single test builds the views after the first read, so it pushes the data into each marker
// resource by hand. It then shows and pictures both windows, removes one anchor, reads again and
// expects only that slot to empty. The model provider refers to a local fixture and must be
// cleared before the test ends.
class TestAnchorMarkers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        ZPathLocal::init();
        ZColorSchemeManager::createInstance(ZPathLocal::kColorScheme, this)->applyColorScheme(QString());
    }

    void markersInTheScatterViews()
    {
        ViewFixture fixture("Zolta_Pellaron_Anchor_Frame0");
        // The lambda holds the fixture by reference, so it may be called only while this
        // function's locals live.
        setCurrentModelManagerProvider([&fixture] { return fixture.manager(); });
        SettingPageRig rig;
        QVERIFY(rig.open());
        // The node is in local mode 0, whose single page has eight rows; this is why the loops
        // below run over anchors 0 to 7. Positions are in millimetres.
        ScriptableDevice::Node& node = rig.resetNode(kRoleConsole, 0, 0, 0);
        node.anchors.insert(0, {0, 0, 0});
        node.anchors.insert(1, {8000, 0, 0});
        node.anchors.insert(2, {8000, 6000, 0});
        node.anchors.insert(3, {0, 6000, 2500});
        QVERIFY(rig.read());

        auto* flatItem = fixture.containerItem<ScatterContainerItem>(ResourceType::Scatter);
        ScatterContainer flat(flatItem, nullptr);
        flat.initSettings();
        auto* spaceItem = fixture.containerItem<Scatter3DContainerItem>(ResourceType::Scatter3D);
        Scatter3DContainer space(spaceItem, nullptr);
        space.initSettings();

        // Declared after the views, so on an early return from a failed check the markers are
        // destroyed before the views.
        std::vector<std::unique_ptr<ScatterResource>> flatMarkers;
        std::vector<std::unique_ptr<Scatter3DResource>> spaceMarkers;
        for (int n = 0; n < 8; ++n) {
            const ZCoordinateItem::Markers markers = rig.coordinate->markers(fixture.manager(), quint64(n));
            auto* flatMarker = qobject_cast<ScatterResourceItem*>(markers.first.data());
            auto* spaceMarker = qobject_cast<Scatter3DResourceItem*>(markers.second.data());
            QVERIFY(flatMarker && spaceMarker);
            flatMarkers.emplace_back(new ScatterResource(flatMarker, nullptr));
            spaceMarkers.emplace_back(new Scatter3DResource(spaceMarker, nullptr));
            flatMarkers.back()->initSettings();
            spaceMarkers.back()->initSettings();
            flat.addResource(flatMarkers.back().get());
            space.addResource(spaceMarkers.back().get());
            // The read took place before these resources existed, so they are told to take over
            // the items' present values.
            flatMarkers.back()->handleDataChanged();
            spaceMarkers.back()->handleDataChanged();
        }
        // Anchors 0 to 3 stand at their places; 4 to 7 are empty slots.
        for (int n = 0; n < 8; ++n) {
            // Retries while events run, since the series may fill later than the call above.
            QTRY_COMPARE(flatMarkers[size_t(n)]->markerSeries()->count(), n < 4 ? 1 : 0);
            QTRY_COMPARE(spaceMarkers[size_t(n)]->marker()->dataProxy()->itemCount(), n < 4 ? 1 : 0);
            // Picture, colour and hidden track are checked for the empty slots too: they don't
            // depend on a position.
            QVERIFY(!flatMarkers[size_t(n)]->markerPixmap().isNull());
            QCOMPARE(spaceMarkers[size_t(n)]->marker()->baseColor(), QColor(Qt::blue));
            QVERIFY(!flatMarkers[size_t(n)]->lineTrackSeries()->isVisible());
        }
        // Millimetres become metres: (8000, 6000) gives (8.0, 6.0).
        QCOMPARE(flatMarkers[2]->markerSeries()->at(0), QPointF(8.0, 6.0));
        // The graph's y axis points up, so it carries the anchor's z: 2500 mm gives 2.5.
        QCOMPARE(spaceMarkers[3]->marker()->dataProxy()->itemAt(0)->position().y(), 2.5f);

        flat.resize(640, 520);
        flat.show();
        QVERIFY(QTest::qWaitForWindowExposed(&flat));
        space.resize(760, 560);
        space.show();
        QVERIFY(QTest::qWaitForWindowExposed(&space));
        // Exposure doesn't mean the scene is fully drawn, so the event loop runs a little longer
        // before the pictures.
        QTest::qWait(300);
        savePicture(flat.grab().toImage(), "anchor_markers_2d.png");
        savePicture(space.renderScreenShot(), "anchor_markers_3d.png");

        // An anchor removed from the node: its markers go at the next read.
        node.anchors.remove(2);
        // Removing the anchor changes only the scripted node; the model learns of it through this
        // read.
        QVERIFY(rig.read());
        flatMarkers[2]->handleDataChanged();
        spaceMarkers[2]->handleDataChanged();
        QTRY_COMPARE(flatMarkers[2]->markerSeries()->count(), 0);
        QTRY_COMPARE(spaceMarkers[2]->marker()->dataProxy()->itemCount(), 0);

        // The views were given raw pointers, so each resource is taken out while its unique_ptr
        // still keeps it alive.
        for (auto& marker : flatMarkers)
            flat.removeResource(marker.get());
        for (auto& marker : spaceMarkers)
            space.removeResource(marker.get());
        setCurrentModelManagerProvider(nullptr);
    }
};

ZTEST_MAIN(TestAnchorMarkers)
#include "tst_anchormarkers_gl.moc"
