/*
 * Keeps what a product module knows about its connected device and its tool-bar actions and pages,
 * and looks up firmware on the download server. Actions and pages are collected in lists that
 * handleActivated() walks; objects that die drop out of the lists by themselves.
 * updateSystemInfo() copies the identity out of the system frame, and its firmware version bounds
 * the new release notes, so it has to run before checkFirmwareUpdate(). That check builds the
 * notes link, downloads the notes, reads the image name from them and downloads the image.
 */
#include "device_link/system/producthandlebase.h"

#include "common/zalgo.h"
#include "common/zdownloadmanager.h"
#include "common/zlog.h"
#include "common/zpathlocal.h"
#include "device_link/system/protocolsystem.h"
#include "device_link/system/ziproductregistry.h"

#include <QAction>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTextCodec>
#include <QToolBar>
#include <QUrl>
#include <QWidget>

const QString ProductHandleBase::kReleaseNotesFileName = QStringLiteral("release-notes.txt");
const QString ProductHandleBase::kFirmwareFileNameKey = QStringLiteral("FirmwareFileName");
const QString ProductHandleBase::kUserCodePlaceholder = QStringLiteral("userCode");
const QString ProductHandleBase::kFirmwareSha256Key = QStringLiteral("FirmwareSHA256");

ProductHandleBase::ProductHandleBase(ProductType type, QObject* parent)
    : QObject(parent)
    , productType_(type)
{
}

ProductHandleBase::~ProductHandleBase() = default;

void ProductHandleBase::appendActionToToolBar(QAction* action)
{
    if (!action)
        return;
    actions_.append(action);
    // The action belongs to its parent; a list entry must not outlive it.
    connect(action, &QObject::destroyed, this, [this, action] { actions_.removeAll(action); });
    // Without a registry or tool bar the action is still listed, so it follows the activation all
    // the same.
    if (ZIProductRegistry::me && ZIProductRegistry::me->productToolBar())
        ZIProductRegistry::me->productToolBar()->addAction(action);
}

// Unlike an action, a widget is not recorded when there is no tool bar: the action that stands for
// it is made by addWidget(). The caller then gets null.
QAction* ProductHandleBase::appendWidgetToToolBar(QWidget* widget)
{
    if (!widget || !ZIProductRegistry::me || !ZIProductRegistry::me->productToolBar())
        return nullptr;
    QAction* action = ZIProductRegistry::me->productToolBar()->addWidget(widget);
    actions_.append(action);
    connect(action, &QObject::destroyed, this, [this, action] { actions_.removeAll(action); });
    return action;
}

void ProductHandleBase::appendPage(QWidget* page)
{
    if (!page)
        return;
    pages_.append(page);
    // The page is being destroyed when this runs, so its address is compared and nothing more.
    // With the handle as context, the connection ends if the handle goes first.
    connect(page, &QObject::destroyed, this, [this, page] { pages_.removeAll(page); });
}

void ProductHandleBase::handleActivated(bool activated)
{
    activated_ = activated;
    for (QAction* action : qAsConst(actions_))
        action->setVisible(activated);
    if (activated)
        return;
    // Activation does not bring pages back; they stay hidden until something else shows them.
    for (QWidget* page : qAsConst(pages_))
        page->hide();
}

void ProductHandleBase::updateSystemInfo()
{
    const ProtocolSystem::Frame_t frame = ProtocolSystem::me ? ProtocolSystem::me->frame() : ProtocolSystem::Frame_t();
    baudrate_ = int(frame.baudRateValue());
    firmwareVersion_ = frame.firmwareVersionNumber();
    // The major number is in the second byte: the bytes 0, 1 make version 1.0.
    hardwareVersion_ = QVersionNumber(frame.hardwareVersion[1], frame.hardwareVersion[0]);
    // An unknown series leaves the name empty; the warning below is the only other effect.
    seriesName_ = seriesNames_.value(frame.series);
    if (!seriesNames_.contains(frame.series))
        zWarning().noquote() << tr("Product series is illegal:") << frame.series;
}

QString ProductHandleBase::releaseNotesFolder(ReleaseNotesType type)
{
    // The release channel shares the final return with a value outside the enum, so the result is
    // not empty in either case.
    switch (type) {
    case kReleaseNotesBeta:
        return QStringLiteral("beta");
    case kReleaseNotesUser:
        return QStringLiteral("user/") + kUserCodePlaceholder;
    case kReleaseNotesRelease:
        break;
    }
    return QStringLiteral("release");
}

QString ProductHandleBase::getFirmwareReleaseNotesLink(ReleaseNotesType type, const QString& userCode) const
{
    QString folder = releaseNotesFolder(type);
    // The code is the user's text: encoded, it stays one segment of the path
    // whatever it holds (slashes, '?', '#', blanks).
    if (type == kReleaseNotesUser)
        folder.replace(kUserCodePlaceholder, QString::fromLatin1(QUrl::toPercentEncoding(userCode)), Qt::CaseSensitive);
    // The four-text form of arg() fills the places in one pass. Chained calls would take a percent
    // sequence of the encoded user code, such as the %2F of a slash, for another place marker.
    return QStringLiteral("%1/%2/firmware/%3/%4").arg(ZPathFtp::kProducts, productKey_, folder, kReleaseNotesFileName);
}

QString ProductHandleBase::getFirmwareFileLink(const QString& notesFile, const QString& notesLink)
{
    QSettings notes(notesFile, QSettings::IniFormat);
    // Set before the first value is read, since the codec decides how the file's text is decoded.
    notes.setIniCodec(QTextCodec::codecForLocale());
    firmwareFile_ = notes.value(kFirmwareFileNameKey).toString().trimmed();
    firmwareSha256_ = notes.value(kFirmwareSha256Key).toString().trimmed().toLower();
    if (firmwareFile_.isEmpty())
        return QString();
    // The name comes from the server and becomes part of a link and a local
    // path: only a plain file name is taken.
    if (!ZDownloadManager::isConfinedFileName(firmwareFile_)) {
        zWarning().noquote() << "FirmwareFileName is no plain file name:" << firmwareFile_;
        // Cleared so that the refused name cannot be used later as a file name or path.
        firmwareFile_.clear();
        return QString();
    }
    // This version is the upper bound of the new notes below, so it has to be set first.
    latestFirmwareVersion_ = getVersionNumber(firmwareFile_);
    newReleaseNotes_ = ZAlgo::extraReleaseNotes(notes, firmwareVersion_, latestFirmwareVersion_);
    allReleaseNotes_ = ZAlgo::extraReleaseNotes(notes, QVersionNumber(), QVersionNumber());
    // The image lies in the notes' folder: the last segment of the link is
    // the notes file's name.
    return notesLink.left(notesLink.lastIndexOf(QLatin1Char('/')) + 1)
        + QString::fromLatin1(QUrl::toPercentEncoding(firmwareFile_));
}

QVersionNumber ProductHandleBase::getVersionNumber(const QString& fileName)
{
    // At least one dot is required, so a lone number is passed over: fw2_v3.1.2.bin gives 3.1.2.
    // The match stops before .bin because a dot counts only with digits after it.
    static const QRegularExpression pattern(QStringLiteral("(?<version>\\d+(\\.\\d+)+)"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return QVersionNumber();
    return QVersionNumber::fromString(match.captured(QStringLiteral("version")));
}

QString ProductHandleBase::checkFirmwareUpdate(ReleaseNotesType type, const QString& userCode)
{
    downloadFailure_.clear();
    // Used for both the notes and the image. An empty path means failure, and the reason is then
    // in downloadFailure_, which was cleared above so that no earlier reason remains.
    const auto download = [this](const QString& link) {
        if (!ZDownloadManager::me) {
            downloadFailure_ = tr("no download manager");
            return QString();
        }
        return ZDownloadManager::me->download(QUrl(link), ZPathLocal::kTemp, true, &downloadFailure_);
    };
    const QString notesLink = getFirmwareReleaseNotesLink(type, userCode);
    const QString notesFile = download(notesLink);
    if (notesFile.isEmpty())
        return tr("Download release notes failed.");
    const QString imageLink = getFirmwareFileLink(notesFile, notesLink);
    if (imageLink.isEmpty())
        return tr("Read release notes failed.");
    const QString imageFile = download(imageLink);
    if (imageFile.isEmpty())
        return tr("Download firmware file failed.");
    // From here on the member holds a local path instead of the bare name. When the image download
    // fails it keeps the name from the notes.
    firmwareFile_ = imageFile;
    return QString();
}
