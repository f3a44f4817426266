// The Chinese translation of the program's texts: every text that lupdate
// finds in src/ is translated, and the translations reach the windows, whose
// translation contexts (class names with their namespaces) match those of
// the translation file.
#include "testenvironment.h"

#include "app/mainwindow.h"
#include "customize_protocol/groupitem.h"
#include "customize_protocol/widgetprotocolmanager.h"
#include "device_link/serial/zuiserialportassistant.h"
#include "products/aoa/aoawidgetsetting.h"
#include "products/pellaron/config/widgetsetting.h"
#include "products/pellaron/config/zappmodeitem.h"
#include "products/pellaron/displays/dopvisualization.h"
#include "products/pellaron/displays/framelabels.h"
#include "products/pellaron/displays/widgetnodeframecommon.h"
#include "products/pellaron/firmware/widgetfirmwareupdate.h"
#include "products/quenvira/widgetsetting.h"

#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

// The forms of a count's translation, joined; empty when none is written.
QString forms(QXmlStreamReader& xml)
{
    QStringList texts;
    while (xml.readNextStartElement()) {
        const QString text = xml.readElementText();
        if (!text.isEmpty())
            texts << text;
    }
    return texts.join(QLatin1Char('|'));
}

// The messages of a .ts file, as "context: source", each with its
// translation: empty where it is unfinished.
QHash<QString, QString> messagesOf(const QString& tsFile, QString* error)
{
    QHash<QString, QString> messages;
    QFile file(tsFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(tsFile);
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context, source;
    bool plural = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("message")) {
            // a count's text has its forms in <numerusform> elements
            plural = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
        } else if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const bool open = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            const QString text = plural ? forms(xml) : xml.readElementText();
            messages.insert(context + QStringLiteral(": ") + source, open ? QString() : text);
        }
    }
    if (xml.hasError())
        *error = QStringLiteral("%1: %2").arg(tsFile, xml.errorString());
    return messages;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT
private slots:
    // lupdate run over src/ as the target update_translations runs it, on a
    // copy of the Chinese file, adds nothing untranslated: a new text in the
    // code shows up here until it is translated.
    void everyTextOfTheCodeIsTranslated()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString source = QStringLiteral(ZARVOLIN_SOURCE_DIR);
        const QString copy = dir.filePath(QStringLiteral("language_zh.ts"));
        QVERIFY(QFile::copy(source + QStringLiteral("/resources/translations/language_zh.ts"), copy));
        QProcess lupdate;
        lupdate.setWorkingDirectory(source);
        lupdate.start(QStringLiteral(ZARVOLIN_LUPDATE),
                      {"-no-obsolete", "-locations", "none", "-silent", source + "/src", "-I", source + "/src",
                       "-source-language", "en", "-target-language", "zh_CN", "-ts", copy});
        QVERIFY(lupdate.waitForFinished(120000));
        QCOMPARE(lupdate.exitStatus(), QProcess::NormalExit);
        QCOMPARE(lupdate.exitCode(), 0);
        // lupdate warns of texts whose context it cannot tell
        const QString warnings = QString::fromLocal8Bit(lupdate.readAllStandardError()).trimmed();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
        QString error;
        const QHash<QString, QString> messages = messagesOf(copy, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // lupdate found the texts of every part of the program (a run that
        // finds nothing leaves nothing untranslated either)
        const QStringList known = {
            "MainWindow: Menu",
            "SettingWidget: Data FPS: ",
            "PlainTextEditWithFile: Save to File",
            "Pellaron::WidgetSetting: Pellaron Setting",
            "Pellaron::WidgetNodeFrameCommon: Node Height: ",
            "WidgetFirmwareUpdate: Update Firmware",
            "Quenvira::WidgetSetting: Quenvira Setting",
            "CustomizeProtocol::GroupItem: Nodes of current frame",
            "QPlatformTheme: OK",
        };
        for (const QString& text : known)
            QVERIFY2(messages.contains(text), qPrintable("lupdate did not find " + text));
        QStringList unfinished;
        for (auto it = messages.cbegin(); it != messages.cend(); ++it) {
            if (it.value().isEmpty())
                unfinished << it.key();
        }
        unfinished.sort();
        QVERIFY2(unfinished.isEmpty(),
                 qPrintable(QStringLiteral("%1 texts without a Chinese translation (build the target "
                                           "update_translations and translate them):\n")
                                .arg(unfinished.size())
                            + unfinished.join(QLatin1Char('\n'))));
    }

    // The compiled translation reaches classes in namespaces and classes
    // without a meta-object under the contexts their tr() uses.
    void windowsFindTheirTranslations()
    {
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/translations/language_zh.qm")));
        QVERIFY(QCoreApplication::installTranslator(&translator));
        struct Case
        {
            const QMetaObject* meta;
            const char* source;
            QString chinese;
        };
        const Case cases[] = {
            {&MainWindow::staticMetaObject, "Menu", QStringLiteral("菜单")},
            {&Pellaron::WidgetSetting::staticMetaObject, "Pellaron Setting", QStringLiteral("Pellaron 设置")},
            {&Pellaron::ZAppModeItem::staticMetaObject, "Mode", QStringLiteral("模式")},
            {&Pellaron::WidgetNodeFrameCommon::staticMetaObject, "Node Height: ", QStringLiteral("节点高度：")},
            {&Pellaron::AoaWidgetSetting::staticMetaObject, "AOA Setting", QStringLiteral("AOA 设置")},
            {&Quenvira::WidgetSetting::staticMetaObject, "Quenvira Setting", QStringLiteral("Quenvira 设置")},
            {&WidgetFirmwareUpdate::staticMetaObject, "Update Firmware", QStringLiteral("更新固件")},
            {&CustomizeProtocol::WidgetProtocolManager::staticMetaObject, "question", QStringLiteral("询问")},
            {&DopVisualization::staticMetaObject, "Mean", QStringLiteral("平均值")},
            {&ZUiSerialPortAssistant::staticMetaObject, "NoParity", QStringLiteral("无校验")},
            {&ZUiSerialPortAssistant::staticMetaObject, "NoControl", QStringLiteral("无流控")},
        };
        for (const Case& each : cases)
            QCOMPARE(each.meta->tr(each.source, nullptr), each.chinese);
        QCOMPARE(CustomizeProtocol::GroupItem::tr("Nodes of current frame"), QStringLiteral("当前帧节点数"));
        // the setting items' captions, one table by item id
        QCOMPARE(QCoreApplication::translate("Pellaron::ConfigItem", "Baudrate"), QStringLiteral("波特率"));
        QCOMPARE(CustomizeProtocol::IdBlockContainerItem::tr("Node Width: "), QStringLiteral("节点宽度："));
        // The time line of the frame windows' raw panes and tiles.
        QCOMPARE(Pellaron::timeLine(3723004, 45296789), QStringLiteral("系统：01:02:03.004, 电脑：12:34:56.789"));
        // Qt's own dialogs take their button captions from the same file.
        QMessageBox question(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question.button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
        QCOMPARE(question.button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));
        QVERIFY(QCoreApplication::removeTranslator(&translator));
    }
};

ZTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
