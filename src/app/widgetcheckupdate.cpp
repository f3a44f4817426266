/*
 * Looks for a newer release of the program and shows the release notes in a window with three
 * choices. checkUpdates() downloads the notes file, reads it as INI, finds the newest public
 * version and decides whether the window comes up. latestVersion_ carries that version to the
 * ignore button, which stores it in the settings, where the next silent check compares against it.
 */
#include "app/widgetcheckupdate.h"

#include "app/softwareinfo.h"
#include "common/zalgo.h"
#include "common/zdownloadmanager.h"
#include "common/zlog.h"
#include "common/zmakerinfo.h"
#include "common/zpathlocal.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTextCodec>
#include <QUrl>
#include <QVBoxLayout>

const QString WidgetCheckUpdate::kIgnoredVersionKey = QStringLiteral("IgnoredVersion");
const QString WidgetCheckUpdate::kReleaseNotesFile = QStringLiteral("/releasenotes_zh.txt");

WidgetCheckUpdate::WidgetCheckUpdate(QWidget* parent)
    : QWidget(parent)
    , releaseNotesEdit_(new QPlainTextEdit(this))
    , later_(new QPushButton(tr("Later"), this))
    , ignore_(new QPushButton(tr("Ignore this Version"), this))
    , getUpdate_(new QPushButton(tr("Get Update"), this))
{
    releaseNotesEdit_->setReadOnly(true);
    releaseNotesEdit_->setAccessibleName(tr("Release notes"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(releaseNotesEdit_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(later_);
    buttons->addWidget(ignore_);
    buttons->addWidget(getUpdate_);
    layout->addLayout(buttons);
    resize(640, 420);

    connect(later_, &QPushButton::clicked, this, &QWidget::close);
    // The setting holds a single version: ignoring 2.2.0 keeps the silent check quiet about 2.2.0,
    // while a later 2.3.0 is offered again.
    connect(ignore_, &QPushButton::clicked, this, [this] {
        QSettings().setValue(kIgnoredVersionKey, latestVersion_.toString());
        close();
    });
    connect(getUpdate_, &QPushButton::clicked, this,
            [] { openPath(QString::fromLatin1(ZMakerInfo::kToolWebPage)); });
}

bool WidgetCheckUpdate::checkUpdates(bool userCheck)
{
    // Reset first, so that a failed download leaves null and not the result of an earlier check.
    latestVersion_ = QVersionNumber();
    // Without a download manager the path stays empty and takes the same way out as a failed
    // download.
    const QString path = ZDownloadManager::me
        ? ZDownloadManager::me->download(QUrl(ZPathFtp::kRepository + kReleaseNotesFile), ZPathLocal::kTemp, true)
        : QString();
    if (path.isEmpty()) {
        zDebug().noquote() << "Download release notes failed.";
        return false;
    }

    QSettings notes(path, QSettings::IniFormat);
    notes.setFallbacksEnabled(false);
    notes.setIniCodec(QTextCodec::codecForLocale());
    // The notes of the public channel, from the running version up to its
    // newest release; that release is the latest version of this check.
    const QString text = ZAlgo::extraSoftwareReleaseNotes(notes, SoftwareInfo::version(), latestVersion_);
    latestVersion_ = QVersionNumber::fromString(ZAlgo::greatestVersionKey(notes, QStringLiteral("public")));
    const QVersionNumber ignored = QVersionNumber::fromString(QSettings().value(kIgnoredVersionKey).toString());

    // With 2.1.0 running and 2.2.0 newest, a silent check shows the window unless 2.2.0 is the
    // ignored version. A check by the user skips this test, so the window comes up even when
    // nothing newer exists.
    if (!userCheck) {
        const bool offered = !latestVersion_.isNull() && latestVersion_ > SoftwareInfo::version();
        if (!offered || latestVersion_ == ignored)
            return false;
    }
    releaseNotesEdit_->setPlainText(text);
    show();
    raise();
    activateWindow();
    return true;
}
