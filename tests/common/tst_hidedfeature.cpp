// Hidden features: registration, codes typed by the user, persistence.
#include "common/hidedfeature.h"
#include "common/zhidedfeaturesmanager.h"
#include "testenvironment.h"

#include <QSettings>
#include <QTest>

#include <stdexcept>

namespace {
const QString kCode = QStringLiteral("3f2b8c1e-9d4a-4e7b-a1c2-5d6e7f8a9b0c");
const QString kOtherCode = QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");

QStringList storedCodes()
{
    return QSettings().value(QStringLiteral("HidedFeatures")).toStringList();
}

// What a component's callback saw.
struct Component
{
    QList<bool> calls;
    // The returned function keeps a pointer to this Component, which must therefore stay alive and
    // in place while calls can come.
    HidedFeature::Callback callback()
    {
        return [this](bool on) { calls << on; };
    }
};
} // namespace

// Each test starts with no stored codes and no registry. Constructing a HidedFeature registers it,
// and the tests then reach it through ZHidedFeaturesManager::instance().
class TestHidedFeature : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QSettings().remove(QStringLiteral("HidedFeatures"));
        // Runs even after cleanup has already deleted the registry, so it relies on me being null
        // again once the registry is gone.
        delete ZHidedFeaturesManager::me;
    }
    void cleanup() { delete ZHidedFeaturesManager::me; }

    void registeredFeatureStartsOffAndIsSwitchedOnByItsCode()
    {
        Component component;
        auto* feature = new HidedFeature(kCode, component.callback());
        // The constructor itself reports the starting state, here false, before any code is
        // entered.
        QCOMPARE(component.calls, QList<bool>({false}));
        QVERIFY(!feature->isEnabled());
        QCOMPARE(ZHidedFeaturesManager::instance()->feature(kCode), feature);

        QVERIFY(ZHidedFeaturesManager::instance()->handleFeatureKey(kCode));
        QVERIFY(feature->isEnabled());
        QCOMPARE(component.calls, QList<bool>({false, true}));
        // Entering it again calls back again but stores the code once.
        QVERIFY(ZHidedFeaturesManager::instance()->handleFeatureKey(kCode));
        QCOMPARE(component.calls, QList<bool>({false, true, true}));
        QCOMPARE(storedCodes(), QStringList({kCode}));
    }

    void codesAreWholeCaseSensitiveTexts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("upper case") << kCode.toUpper();
        QTest::newRow("trailing blank") << kCode + QLatin1Char(' ');
        // The first 20 of 36 characters: a partial match must not unlock.
        QTest::newRow("prefix") << kCode.left(20);
    }
    void codesAreWholeCaseSensitiveTexts()
    {
        QFETCH(QString, typed);
        Component component;
        auto* feature = new HidedFeature(kCode, component.callback());
        QVERIFY(!ZHidedFeaturesManager::instance()->handleFeatureKey(typed));
        QVERIFY(!feature->isEnabled());
        QCOMPARE(component.calls, QList<bool>({false}));
        // Stored as typed all the same.
        QCOMPARE(storedCodes(), QStringList({typed}));
        // An empty code is refused too, but unlike the others it is not stored: the list still
        // holds just the typed text.
        QVERIFY(!ZHidedFeaturesManager::instance()->handleFeatureKey(QString()));
        QCOMPARE(storedCodes(), QStringList({typed}));
    }

    void anUnlockedFeatureSurvivesARestart()
    {
        // A code typed before its component exists, and one for a feature
        // that is already there.
        QVERIFY(!ZHidedFeaturesManager::instance()->handleFeatureKey(kOtherCode));
        Component first;
        new HidedFeature(kCode, first.callback());
        QVERIFY(ZHidedFeaturesManager::instance()->handleFeatureKey(kCode));
        // Codes are kept in the order they were entered, including the one that no feature had
        // claimed yet.
        QCOMPARE(storedCodes(), QStringList({kOtherCode, kCode}));

        // The registry goes with the main window; the settings file stays.
        delete ZHidedFeaturesManager::me;
        // Writes pending changes out, so that the ini file opened by its path below has them.
        QSettings().sync();
        QSettings file(TestEnvironment::instance()->settingsFile(), QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("HidedFeatures")).toStringList(), QStringList({kOtherCode, kCode}));

        Component again, later;
        auto* feature = new HidedFeature(kCode, again.callback());
        auto* registeredLater = new HidedFeature(kOtherCode, later.callback());
        QVERIFY(feature->isEnabled());
        QVERIFY(registeredLater->isEnabled());
        // A feature whose code is already stored starts enabled: its callback gets a single true,
        // with no false before it.
        QCOMPARE(again.calls, QList<bool>({true}));
        QCOMPARE(later.calls, QList<bool>({true}));
    }

    void failedRegistrationsLeaveNothingBehind()
    {
        // The constructor calls the callback, so an empty one throws std::bad_function_call, and
        // the code must not stay registered.
        QVERIFY_EXCEPTION_THROWN(new HidedFeature(kCode, HidedFeature::Callback()), std::bad_function_call);
        QCOMPARE(ZHidedFeaturesManager::instance()->feature(kCode), nullptr);

        Component component;
        auto* first = new HidedFeature(kCode, component.callback());
        // This callback throws while the constructor runs. The earlier feature must remain the
        // registered one and still react to its code.
        QVERIFY_EXCEPTION_THROWN(new HidedFeature(kCode, [](bool) { throw std::runtime_error("not ready"); }),
                                 std::runtime_error);
        QCOMPARE(ZHidedFeaturesManager::instance()->feature(kCode), first);
        QVERIFY(ZHidedFeaturesManager::instance()->handleFeatureKey(kCode));
        QVERIFY(first->isEnabled());

        // A second registration of a code takes the place of the first; the
        // first stays valid for whoever still holds it.
        Component replacement;
        // The code was stored when first was unlocked, so second starts enabled without the code
        // being entered again.
        auto* second = new HidedFeature(kCode, replacement.callback());
        QCOMPARE(ZHidedFeaturesManager::instance()->feature(kCode), second);
        QVERIFY(second->isEnabled());
        QVERIFY(first->isEnabled());
    }
};

ZTEST_GUILESS_MAIN(TestHidedFeature)
#include "tst_hidedfeature.moc"
