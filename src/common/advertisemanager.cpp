/*
 * Fetches a list of messages and hands them out in turn through advertisementChanged.
 * pullMessages() drops the old list, downloads the file and lets readMessages() fill messages_ and
 * displayTimes_, two lists that share one index. A single message is sent once; with several, a
 * timer calls handleRotation(), which sends the next one and sets how long it stays.
 */
#include "common/advertisemanager.h"

#include "common/zdownloadmanager.h"
#include "common/zlog.h"
#include "common/zpathlocal.h"
#include "common/ztranslatormanager.h"

#include <QRegularExpression>
#include <QSettings>
#include <QTextCodec>
#include <QTimer>
#include <QUrl>

AdvertiseManager::AdvertiseManager(QObject* parent)
    : QObject(parent)
{
}

QString AdvertiseManager::messagesUrl()
{
    return ZPathFtp::kNews + QStringLiteral("/messages.txt");
}

bool AdvertiseManager::pullMessages()
{
    // Stopped before the lists are emptied, so that the old rotation does not run on while the new
    // file is fetched.
    if (rotationTimer_)
        rotationTimer_->stop();
    displayTimes_.clear();
    messages_.clear();
    currentIndex_ = -1;

    if (!ZDownloadManager::me) {
        zDebug().noquote() << "!ZDownloadManager::me";
        return false;
    }
    const QString fileName = ZDownloadManager::me->download(QUrl(messagesUrl()), ZPathLocal::kTemp, true);
    if (fileName.isEmpty())
        return false;
    readMessages(fileName);

    if (messages_.size() == 1) {
        emit advertisementChanged(messages_.first());
    } else if (messages_.size() > 1) {
        if (!rotationTimer_) {
            rotationTimer_ = new QTimer(this);
            connect(rotationTimer_, &QTimer::timeout, this, &AdvertiseManager::handleRotation);
        }
        // The zero interval brings the first message as soon as the event loop runs;
        // handleRotation() then sets the real display time.
        rotationTimer_->start(0);
    }
    return true;
}

void AdvertiseManager::readMessages(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("\\d+.(?<ms>\\d+)"));
    QSettings file(fileName, QSettings::IniFormat);
    file.setIniCodec(QTextCodec::codecForLocale());
    const QString group = ZTranslatorManager::pickLanguageName(file.childGroups());
    if (group.isEmpty())
        return;
    file.beginGroup(group);
    const QStringList keys = file.childKeys();
    for (const QString& key : keys) {
        const QRegularExpressionMatch match = pattern.match(key);
        if (!match.hasMatch())
            continue;
        // The key 1.5000 gives 5000 ms. A number too large for an int becomes 0 and is skipped
        // below, before either list grows, which keeps the two lists equally long.
        const int ms = match.captured(QStringLiteral("ms")).toInt();
        if (ms <= 0)
            continue;
        displayTimes_.append(ms);
        messages_.append(file.value(key).toString());
    }
    file.endGroup();
}

void AdvertiseManager::handleRotation()
{
    if (messages_.isEmpty())
        return;
    // The first step goes from -1 to 0; with three messages, index 2 is followed by 0.
    currentIndex_ = (currentIndex_ + 1) % messages_.size();
    emit advertisementChanged(messages_.at(currentIndex_));
    rotationTimer_->setInterval(displayTimes_.at(currentIndex_));
}
