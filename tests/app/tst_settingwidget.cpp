// The settings page: stored rates and memory budget are clamped, applied and
// written back at construction; an edit takes effect and persists at once.
#include "app/settingwidget.h"
#include "common/widgets/plaintexteditwithfilemanager.h"
#include "testenvironment.h"

#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

// Builds settings pages over stored values and checks that the spin boxes, the page's getters,
// QSettings and the text views' memory budget agree. The cases share the application's QSettings
// and the PlainTextEditWithFileManager singleton; init() empties the settings before each case and
// each data row. One case covers construction, one covers finished edits, and the last deletes a
// page in the middle of an edit.
class TestSettingWidget : public QObject
{
    Q_OBJECT
private slots:
    // The page hands the memory budget to this singleton, so it must exist before the first page
    // is built.
    void initTestCase() { PlainTextEditWithFileManager::createInstance(this); }
    void init() { QSettings().clear(); }

    void storedValuesAreClampedAppliedAndWrittenBack_data()
    {
        QTest::addColumn<QVariantList>("stored"); // data, chart, memory; invalid = absent
        QTest::addColumn<QList<int>>("effective");
        // The interval is 1000 divided by the rate with the fraction dropped: 30 gives 33, 60
        // gives 16 and 120 gives 8.
        QTest::addColumn<QList<int>>("intervals"); // data, chart
        // An invalid variant is not stored at all, so this row shows the defaults: 10, 30 and 200.
        QTest::newRow("empty settings") << QVariantList {QVariant(), QVariant(), QVariant()}
                                        << QList<int> {10, 30, 200} << QList<int> {100, 33};
        QTest::newRow("in range") << QVariantList {60, 1, 4096} << QList<int> {60, 1, 4096}
                                  << QList<int> {16, 1000};
        // Rates are held to 1 to 120 and memory to 50 to 10240, so even 121, one past the end,
        // comes back as 120.
        QTest::newRow("above range") << QVariantList {500, 121, 20000} << QList<int> {120, 120, 10240}
                                     << QList<int> {8, 8};
        QTest::newRow("below range") << QVariantList {0, -3, 20} << QList<int> {1, 1, 50}
                                     << QList<int> {1000, 1000};
        // A key that is present but holds no number gives the lower limit, not the default used
        // for an absent key.
        QTest::newRow("not numbers") << QVariantList {"fast", "", "lots"} << QList<int> {1, 1, 50}
                                     << QList<int> {1000, 1000};
    }
    void storedValuesAreClampedAppliedAndWrittenBack()
    {
        QFETCH(QVariantList, stored);
        QFETCH(QList<int>, effective);
        QFETCH(QList<int>, intervals);
        const QStringList keys {"DataRefreshFPS", "ChartRefreshFPS", "MaximumMemory"};
        {
            QSettings settings;
            for (int i = 0; i < keys.size(); ++i) {
                if (stored.at(i).isValid())
                    settings.setValue(keys.at(i), stored.at(i));
            }
        }
        // 1 lies below the smallest allowed budget, so the value found after construction can only
        // have been put there by the page.
        PlainTextEditWithFileManager::me->maximumMemory_ = 1;

        SettingWidget page;
        QVERIFY(page.windowFlags() & Qt::Window);
        const QList<QSpinBox*> boxes {page.dataFpsBox(), page.chartFpsBox(), page.maximumMemoryBox()};
        const QList<int> inEffect {page.dataRefreshFps(), page.chartRefreshFps(), page.maximumMemoryMb()};
        QSettings settings;
        for (int i = 0; i < keys.size(); ++i) {
            // The same number must be in three places: the box, the getter and the stored key,
            // which was rewritten if it was out of range.
            QCOMPARE(boxes.at(i)->value(), effective.at(i));
            QCOMPARE(inEffect.at(i), effective.at(i));
            QCOMPARE(settings.value(keys.at(i)).toInt(), effective.at(i));
        }
        QCOMPARE(PlainTextEditWithFileManager::me->maximumMemory_, double(effective.at(2)));
        QCOMPARE(SettingWidget::refreshIntervalMs(page.dataRefreshFps()), intervals.at(0));
        QCOMPARE(SettingWidget::refreshIntervalMs(page.chartRefreshFps()), intervals.at(1));

        QCOMPARE(page.dataFpsBox()->prefix(), QString("Data FPS: "));
        QCOMPARE(page.chartFpsBox()->prefix(), QString("Chart FPS: "));
        QCOMPARE(page.maximumMemoryBox()->prefix(), QString("Maximum Memory: "));
        QCOMPARE(page.maximumMemoryBox()->suffix(), QString(" MB"));
        QVERIFY(page.maximumMemoryBox()->toolTip().startsWith("When memory usage is overflow"));
    }

    void editsTakeEffectAndPersist()
    {
        SettingWidget page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The values before are the defaults, which the page has already written back to the
        // emptied settings.
        const struct
        {
            QSpinBox* box;
            QString key;
            int before;
            int typed;
        } edits[] = {{page.dataFpsBox(), "DataRefreshFPS", 10, 25},
                     {page.chartFpsBox(), "ChartRefreshFPS", 30, 90},
                     {page.maximumMemoryBox(), "MaximumMemory", 200, 300}};
        for (const auto& edit : edits) {
            edit.box->setFocus();
            // The selection makes the typed digits replace the old number instead of being added
            // to it.
            edit.box->selectAll();
            QTest::keyClicks(edit.box, QString::number(edit.typed));
            // Typing 25 passes through 2, and such a half-typed number must not be stored.
            QCOMPARE(QSettings().value(edit.key).toInt(), edit.before); // not before the edit ends
            QTest::keyClick(edit.box, Qt::Key_Return);
            QCOMPARE(QSettings().value(edit.key).toInt(), edit.typed);
        }
        QCOMPARE(page.dataRefreshFps(), 25);
        QCOMPARE(page.chartRefreshFps(), 90);
        QCOMPARE(page.maximumMemoryMb(), 300);
        QCOMPARE(PlainTextEditWithFileManager::me->maximumMemory_, 300.0);

        SettingWidget next; // the next start takes the stored values
        QCOMPARE(next.dataFpsBox()->value(), 25);
        QCOMPARE(next.chartFpsBox()->value(), 90);
        QCOMPARE(next.maximumMemoryBox()->value(), 300);
    }

    // A page closed while a box is being edited: the box's editing ends as
    // the page goes, and no handler may run on what is left of the page.
    void editGoingOnWhenThePageGoes()
    {
        // Made on the heap so that it can be deleted while the box is still being edited.
        auto* page = new SettingWidget;
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page));
        QSpinBox* box = page->maximumMemoryBox();
        box->setFocus();
        // The deletion ends the editing only if the box really has the focus; without it the case
        // would pass without testing anything.
        QTRY_VERIFY(box->hasFocus());
        box->selectAll();
        QTest::keyClicks(box, "400");
        delete page;
        // The typed 400 is dropped, and the default of 200 written at construction stays.
        QCOMPARE(QSettings().value("MaximumMemory").toInt(), 200);
        QCOMPARE(PlainTextEditWithFileManager::me->maximumMemory_, 200.0);
    }
};

ZTEST_MAIN(TestSettingWidget)
#include "tst_settingwidget.moc"
