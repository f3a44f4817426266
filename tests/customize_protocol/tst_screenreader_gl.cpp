// The data window of a customized protocol read by a screen reader over the
// accessibility bus while a device streams frames whose values change: the
// user types values and presses Send, and after each press the reader walks
// the window, as a screen reader does when the focus or a text changes,
// asking each object for its children by index (see ScreenReader); every
// fifth walk asks everything a reader can ask at and past an end.
#include "customizetestsupport.h"
#include "screenreader.h"
#include "seriallinkrig.h"
#include "testenvironment.h"
#include "virtualserialdevice.h"

#include "common/widgets/zkeyboardaccess.h"
#include "common/zpathlocal.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/widgetgeneralprotocol.h"
#include "device_link/export/dataexportmanager.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <memory>

using namespace CustomizeProtocol;
using CustomizeTest::make;
using CustomizeTest::windowOf;

namespace {

// Floating values plain and scaled, read and written.
const char kFloats[] = R"({"name":"Floats","mode":"read_write","block":[{"use":"frame_header","hex":"AB 56"},
    {"use":"value","name":"f","data_type":"float"},
    {"use":"value","name":"d","data_type":"double"},
    {"use":"value","name":"fs","data_type":"float/100"},
    {"use":"value","name":"ds","data_type":"double/0.5"},
    {"use":"value","name":"pair","data_type":"float[2]"}]})";

template <typename T>
QByteArray bytesOf(T value)
{
    QByteArray bytes(sizeof value, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The frame of the n-th tick: every value another.
QByteArray floatsFrame(int n)
{
    return QByteArray::fromHex("ab56") + bytesOf<float>(1.5f + n) + bytesOf<double>(0.25 * n) +
           bytesOf<float>(-3.75f * n) + bytesOf<double>(1e6 + n) + bytesOf<float>(0.5f * n) +
           bytesOf<float>(2.0f - n);
}

} // namespace

class TestScreenReader : public QObject
{
    Q_OBJECT

    std::unique_ptr<SerialLinkRig> rig_;
    std::unique_ptr<CustomizeTest::CurrentModel> model_;
    std::unique_ptr<VirtualSerialDevice> device_;

private slots:
    void initTestCase()
    {
        ZPathLocal::init();
        // the program's own interfaces, as its main window installs them
        ZKeyboardAccess::install();
        rig_ = std::make_unique<SerialLinkRig>();
        model_ = std::make_unique<CustomizeTest::CurrentModel>();
        device_ = std::make_unique<VirtualSerialDevice>();
    }

    void cleanupTestCase()
    {
        rig_.reset();
        model_.reset();
        device_.reset();
        delete DataExportManager::me;
    }

    // Sends typed into the value fields, a changing stream, and the reader
    // walking the whole window after each Send: every walk ends with the
    // window's names and frames read, no object tells a child past its last
    // (the panes' scroll bars come and go meanwhile), and the program goes
    // on.
    void readAfterEverySendWhileValuesChange()
    {
        auto protocol = make(kFloats);
        protocol->setIsUsingForRead(true);
        auto window = windowOf(protocol.get());
        // small: its panes scroll, and their scroll bars come and go as the
        // values shown get wider and narrower
        window->resize(700, 450);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(rig_->open(device_->portPath()));

        // The device streams; the window refreshes as the data view does.
        int tick = 0;
        QTimer stream;
        connect(&stream, &QTimer::timeout, this, [&] { device_->write(floatsFrame(++tick)); });
        stream.start(20);
        QTimer refresh;
        connect(&refresh, &QTimer::timeout, window.get(), &WidgetGeneralProtocol::updateData);
        refresh.start(50);

        const QList<QLineEdit*> edits = window->findChildren<QLineEdit*>();
        QVERIFY(!edits.isEmpty());
        for (int send = 0; send < 30; ++send) {
            for (QLineEdit* edit : edits) {
                edit->setFocus();
                edit->clear();
                QTest::keyClicks(edit, QString::number(0.5 * (send + 1)));
                QTest::keyClick(edit, Qt::Key_Return);
            }
            QTest::mouseClick(window->sendButton(), Qt::LeftButton);
            // smaller and larger in turn: the panes' scroll bars come and go
            // as they do when the values get wider
            window->resize(send % 2 ? QSize(700, 450) : QSize(520, 360));
            // every fifth walk asks everything a reader can ask at and past
            // an end (the value fields' words at their ends included)
            const ScreenReader::Reading reading = ScreenReader::readAll(
                send % 5 == 4 ? ScreenReader::Asking::Everything : ScreenReader::Asking::AsItReads);
            QVERIFY2(reading.failure.isEmpty(), qPrintable(reading.failure));
            QVERIFY(reading.objects > 10);
            QVERIFY2(reading.texts.contains(QStringLiteral("Send")), qPrintable(reading.texts.join(" | ")));
            QVERIFY2(reading.texts.join(QLatin1Char('\n')).contains(QStringLiteral("ab 56")),
                     qPrintable(reading.texts.join(" | ")));
        }
        stream.stop();
        refresh.stop();
        rig_->close();
    }
};

ZTEST_SCREENREADER_MAIN(TestScreenReader)
#include "tst_screenreader_gl.moc"
