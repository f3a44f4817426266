// NMEA-0183 sentences from a device on a pseudo-terminal: which sentences
// the three decoders take, the records they queue and the window of each.
#include "framewindowtestsupport.h"

#include "ModelView/Model/Resource/datawidgetbasefactory.h"
#include "ModelView/View/Resource/dataresource.h"
#include "common/zpathlocal.h"
#include "products/pellaron/displays/protocolnmea0183base.h"
#include "products/pellaron/displays/protocolnmea0183manager.h"
#include "products/pellaron/displays/widgetnmea0183base.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>

#include <memory>

using namespace Pellaron;

namespace {

const QString kGga = QStringLiteral("Pellaron_NMEA0183_GPGGA");
const QString kGsa = QStringLiteral("Pellaron_NMEA0183_GPGSA");
const QString kRmc = QStringLiteral("Pellaron_NMEA0183_GPRMC");

// No fix: the last two fields are empty.
const QByteArray kGgaBody = "GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,";

QStringList emptyValues(int count)
{
    QStringList values;
    for (int i = 0; i < count; ++i)
        values << QString();
    return values;
}

ProtocolNmea0183Base* decoder(int index)
{
    return static_cast<ProtocolNmea0183Base*>(ProtocolNmea0183Manager::me->protocols().at(index));
}

} // namespace

class TestNmea0183 : public QObject
{
    Q_OBJECT

private:
    UwbPipeline* pipeline_ = nullptr;
    std::unique_ptr<FrameCounter> gga_, gsa_, rmc_;

    ModelManager* model() const { return pipeline_->model(); }

    std::unique_ptr<WidgetNmea0183Base> makeWindow(const QString& protocol)
    {
        return std::unique_ptr<WidgetNmea0183Base>(makeFrameWindow<WidgetNmea0183Base>(model(), protocol));
    }

    void drain()
    {
        for (int i = 0; i < 3; ++i)
            decoder(i)->takeAllDatas();
    }

private slots:
    void initTestCase()
    {
        ZPathLocal::init();
        pipeline_ = new UwbPipeline({ResourceType::Data});
        QVERIFY(pipeline_->isOpen());
        const QList<ProtocolBase*> decoders = ProtocolNmea0183Manager::createInstance(nullptr);
        QCOMPARE(ProtocolNmea0183Manager::createInstance(this), decoders);
        ProtocolNmea0183Manager::me->setIsUsingForRead(true);
        gga_ = std::make_unique<FrameCounter>(decoder(0));
        gsa_ = std::make_unique<FrameCounter>(decoder(1));
        rmc_ = std::make_unique<FrameCounter>(decoder(2));
    }

    void cleanupTestCase()
    {
        delete pipeline_;
        gga_.reset(), gsa_.reset(), rmc_.reset();
        delete ProtocolNmea0183Manager::me;
        QVERIFY(!ProtocolNmea0183Manager::me);
    }

    // Three decoders in the order GPGGA, GPGSA, GPRMC, each found by "$<id>,"
    // up to "\r\n", with its names.
    void decodersAndNames()
    {
        const QList<ProtocolBase*> decoders = ProtocolNmea0183Manager::me->protocols();
        QCOMPARE(decoders.size(), 3);
        QStringList names;
        for (ProtocolBase* each : decoders) {
            names << each->name();
            QCOMPARE(each->parent(), static_cast<QObject*>(ProtocolNmea0183Manager::me));
            QVERIFY(!each->isFixedLength());
            QCOMPARE(each->minLength(), 0);
            QCOMPARE(each->tail(), QByteArray("\r\n"));
            QVERIFY(each->isUsingForRead());
            QVERIFY(each->exportHeaders().isEmpty());
            QVERIFY(!each->qt_metacast("DataExportObserver"));
        }
        QCOMPARE(names, (QStringList{kGga, kGsa, kRmc}));
        QCOMPARE(decoders.at(0)->header(), QByteArray("$GPGGA,"));
        QCOMPARE(decoders.at(2)->header(), QByteArray("$GPRMC,"));
        QCOMPARE(decoder(0)->fieldNames(),
                 (QStringList{"MessageType", "UTC", "Latitude", "LatitudeIndicator", "Longitude", "LongitudeIndicator",
                              "GPSQualityIndicator", "ViewableSatellites", "HDOP", "Altitude", "AltitudeUnit", "GEOID",
                              "GEOIDUnit", "RTCMSC", "DRSID"}));
        QCOMPARE(decoder(1)->fieldNames(),
                 (QStringList{"MessageType", "LocationMode", "LocationType", "PRN0", "PRN1", "PRN2", "PRN3", "PRN4",
                              "PRN5", "PRN6", "PRN7", "PRN8", "PRN9", "PRN10", "PRN11", "PDOP", "HDOP", "VDOP"}));
        QCOMPARE(decoder(2)->fieldNames(),
                 (QStringList{"MessageType", "UTC", "NavigationStatus", "Latitude", "LatitudeIndicator", "Longitude",
                              "LongitudeIndicator", "SpeedOverGround", " TrackAngle", "DateOfFix", "MagneticVariation",
                              "MagneticVariation E/W", "ModeIndicator"}));
    }

    // The checksum test, on frames as the extraction cuts them.
    void checksum_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("accepted");
        const QByteArray good = nmeaSentence(kGgaBody);
        QTest::newRow("upper-case digits") << good << true;
        QTest::newRow("lower-case digits") << nmeaSentence("GPGGA,1,a,,", true) << true;
        QByteArray wrong = good;
        wrong.replace(good.size() - 4, 2, good.mid(good.size() - 4, 2) == "46" ? "47" : "46");
        QTest::newRow("*46, a wrong sum") << wrong << false;
        QTest::newRow("not hexadecimal") << QByteArray("$GPGGA,1,2*G1\r\n") << false;
        QTest::newRow("no checksum field") << QByteArray("$GPGGA,1,2,3,4\r\n") << false;
        QTest::newRow("the byte before the digits is not looked at")
            << QByteArray(nmeaSentence("GPGGA,1,2").replace('*', '#')) << true;
    }
    void checksum()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, accepted);
        QCOMPARE(ProtocolNmea0183Base::checkSentence(frame.constData(), frame.size()), accepted);
    }

    // Sentences of every kind between noise: the three types reach their own
    // decoder, split into parts; other talkers and types, and sentences with
    // a bad sum, reach none.
    void sentencesThroughThePipeline()
    {
        drain();
        const QByteArray gga = nmeaSentence(kGgaBody);
        const QByteArray gsa = nmeaSentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");
        const QByteArray rmc = nmeaSentence("GPRMC,092750.000,A,5321.6802,N,00630.3372,W,0.02,31.66,280511,,,A", true);
        QByteArray badGga = nmeaSentence("GPGGA,1,2,3");
        badGga[badGga.size() - 3] = badGga.at(badGga.size() - 3) == '0' ? '1' : '0';
        const QByteArray noise = nmeaSentence("GNGGA,092750.000,5321.6802,N") + nmeaSentence("GPGSV,3,1,11,03,03,111,00")
            + "$GPGGA,no tail" + QByteArray("\x00\xff", 2);
        const int ggaBefore = gga_->count();
        const int rmcBefore = rmc_->count();
        QVERIFY(pipeline_->send(noise.left(20)));
        QVERIFY(pipeline_->send(noise.mid(20) + gga.left(9)));
        QVERIFY(pipeline_->send(gga.mid(9) + badGga + gsa + rmc + nmeaSentence("GPGSV,1,1,01")));
        QVERIFY(rmc_->waitFor(rmcBefore + 1));
        QVERIFY(gsa_->count() >= 1);

        // "$GPGGA,no tail..." runs up to the next sentence's "\r\n" and fails
        // its check, the bad one fails; only the good GPGGA is taken
        QCOMPARE(gga_->count(), ggaBefore + 1);
        const auto ggaRecords = decoder(0)->takeAllDatas();
        QCOMPARE(ggaRecords.size(), 1);
        QCOMPARE(*ggaRecords.first(), (QStringList{"GPGGA", "092750.000", "5321.6802", "N", "00630.3372", "W", "1",
                                                   "8", "1.03", "61.7", "M", "55.2", "M", "", ""}));
        const auto gsaRecords = decoder(1)->takeAllDatas();
        QCOMPARE(gsaRecords.size(), 1);
        QCOMPARE(gsaRecords.first()->size(), 18);
        QCOMPARE(gsaRecords.first()->at(3), QString("04"));
        QCOMPARE(gsaRecords.first()->at(5), QString());
        QCOMPARE(gsaRecords.first()->at(17), QString("2.1"));
        const auto rmcRecords = decoder(2)->takeAllDatas();
        QCOMPARE(rmcRecords.size(), 1);
        QCOMPARE(rmcRecords.first()->size(), 13);
        QCOMPARE(rmcRecords.first()->at(8), QString("31.66"));

        // one Data resource "data" per sentence type, made at its first
        // sentence
        for (const QString& owner : {kGga, kGsa, kRmc}) {
            DataResourceItem* item = dataItem(model(), owner);
            QVERIFY2(item && item->isUsed() && item->widgetFactory(), qPrintable(owner));
        }
        QVERIFY(!dataItem(model(), "Pellaron_NMEA0183_GNGGA"));
    }

    // A part ends at a NUL byte.
    void nulEndsAPart()
    {
        const char body[] = "GPRMC,12\0" "34,X";
        const QByteArray frame = nmeaSentence(QByteArray(body, sizeof body - 1));
        QVERIFY(ProtocolNmea0183Base::checkSentence(frame.constData(), frame.size()));
        QCOMPARE(ProtocolNmea0183Base::splitSentence(frame), (QStringList{"GPRMC", "12", "X"}));
    }

    // The window: names beside the newest sentence's parts.
    void window()
    {
        drain();
        QVERIFY(streamFrames(pipeline_, gga_.get(), {nmeaSentence(kGgaBody)}));
        std::unique_ptr<WidgetNmea0183Base> gga = makeWindow(kGga);
        QVERIFY(gga);
        // the rows scroll inside the window
        auto* area = gga->findChild<QScrollArea*>();
        QVERIFY(area && area->widget());
        auto* grid = qobject_cast<QGridLayout*>(area->widget()->layout());
        QVERIFY(grid);
        QCOMPARE(static_cast<QLabel*>(grid->itemAtPosition(0, 0)->widget())->text(), QString("MessageType"));
        QCOMPARE(static_cast<QLabel*>(grid->itemAtPosition(14, 0)->widget())->text(), QString("DRSID"));
        QCOMPARE(gga->valueLabels().size(), 15);
        QCOMPARE(gga->values(), emptyValues(15));
        gga->updateData();
        QCOMPARE(gga->values(), (QStringList{"GPGGA", "092750.000", "5321.6802", "N", "00630.3372", "W", "1", "8",
                                             "1.03", "61.7", "M", "55.2", "M", "", ""}));
        QVERIFY(decoder(0)->takeAllDatas().isEmpty());

        // a shorter sentence fills the first labels; the others are emptied,
        // no value of the sentence before stays behind
        QVERIFY(streamFrames(pipeline_, gga_.get(), {nmeaSentence("GPGGA,101010.000,,")}));
        gga->updateData();
        QCOMPARE(gga->values(), QStringList({"GPGGA", "101010.000"}) + emptyValues(13));

        // two GPRMC between refreshes: the second is shown; a sentence with
        // more parts than names fills the labels there are
        QVERIFY(streamFrames(pipeline_, rmc_.get(), {nmeaSentence("GPRMC,1,A,2,N,3,E,4,5,6,7,8,A")}));
        std::unique_ptr<WidgetNmea0183Base> rmc = makeWindow(kRmc);
        QVERIFY(rmc);
        QVERIFY(streamFrames(pipeline_, rmc_.get(),
                             {nmeaSentence("GPRMC,11,V,12,S,13,W,14,15,16,17,18,N,EXTRA,MORE")}));
        rmc->updateData();
        QCOMPARE(rmc->values(), (QStringList{"GPRMC", "11", "V", "12", "S", "13", "W", "14", "15", "16", "17", "18",
                                             "N"}));
        // a receiver of the older standard sends no mode: the last mode shown
        // does not pass for this sentence's
        QVERIFY(streamFrames(pipeline_, rmc_.get(), {nmeaSentence("GPRMC,21,A,22,N,23,E,24,25,26,,")}));
        rmc->updateData();
        QCOMPARE(rmc->values(), (QStringList{"GPRMC", "21", "A", "22", "N", "23", "E", "24", "25", "26", "", "", ""}));

        // cleared: every value goes and the sentences taken with it are not
        // shown; the next one is
        QVERIFY(streamFrames(pipeline_, gga_.get(), {nmeaSentence(kGgaBody)}));
        DataResourceItem* item = dataItem(model(), kGga);
        item->handleDataCleared();
        gga->updateData();
        QVERIFY(!item->isDataCleared());
        QCOMPARE(gga->values(), emptyValues(15));
        QVERIFY(decoder(0)->takeAllDatas().isEmpty());
        QVERIFY(streamFrames(pipeline_, gga_.get(), {nmeaSentence("GPGGA,7")}));
        gga->updateData();
        QCOMPARE(gga->values().mid(0, 3), (QStringList{"GPGGA", "7", ""}));

        // the data view builds the window through the factory
        DataResource resource(dataItem(model(), kGsa), nullptr);
        QVERIFY(qobject_cast<WidgetNmea0183Base*>(resource.dataWidget()));
    }
};

ZTEST_MAIN(TestNmea0183)
#include "tst_nmea0183.moc"
