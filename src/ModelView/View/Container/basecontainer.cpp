/*
 * Puts a header with icon, title, window box and tool bar above an empty content layout and keeps
 * it in step with the container's item. The constructor only builds and connects; initSettings has
 * to follow to fill in the values. After that, the item's dataChanged signal brings each changed
 * column to updateSetting, and a choice in the window box is written to the item. Resources on the
 * list are told whenever the container is shown or hidden.
 */
#include "ModelView/View/Container/basecontainer.h"

#include "ModelView/Model/Container/basecontaineritem.h"
#include "ModelView/Model/Container/basecontainermodel.h"
#include "ModelView/Model/Resource/baseresourceitem.h"
#include "ModelView/View/Container/volatilecombobox.h"
#include "ModelView/View/Resource/baseresource.h"
#include "ModelView/View/viewlook.h"
#include "common/widgets/separatorlines.h"
#include "common/zlog.h"
#include "common/zmessagemanager.h"
#include "common/zpathlocal.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Data shares its branch with default, so an unknown value still gets an icon.
EIconGeneral::EIconGeneral kindIconId(ResourceType type)
{
    switch (type) {
    case ResourceType::Line:
        return EIconGeneral::kLineChart;
    case ResourceType::Scatter:
        return EIconGeneral::kScatterChart;
    case ResourceType::Attitude:
        return EIconGeneral::kAirplane;
    case ResourceType::Scatter3D:
        return EIconGeneral::kScatter3DChart;
    case ResourceType::Data:
    default:
        return EIconGeneral::kData;
    }
}

// A title as part of a file name: characters that Windows, macOS or Linux
// refuse in a file name (and control characters) become "_".
QString fileNamePart(const QString& title)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString part = title;
    // Works on a copy and swaps one character for one, so the length stays: "Roll: 1/2" becomes
    // "Roll_ 1_2".
    for (QChar& c : part) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || forbidden.contains(c))
            c = QLatin1Char('_');
    }
    return part;
}
// The header's height at the usual desktop font, and the kind icon's side.
constexpr int kHeaderHeight = 28;
} // namespace

BaseContainer::BaseContainer(BaseContainerItem* item, QWidget* parent)
    : QWidget(parent)
    , item_(item)
{
    // The static makes the registration run once, with the first container; it lets a
    // BaseContainer pointer travel through queued connections.
    static const int metaTypeId = qRegisterMetaType<BaseContainer*>("BaseContainer*");
    Q_UNUSED(metaTypeId)

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* header = new QWidget(this);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    iconLabel_ = new QLabel(header);
    iconLabel_->setFixedSize(kHeaderHeight, kHeaderHeight);
    titleLabel_ = new QLabel(header);
    // The box gets a function instead of a list, so it can ask the item for the current window
    // names whenever it refills.
    windowBox_ = new VolatileCombobox([item] { return item->availableWindowNames(); }, header);
    windowBox_->setAccessibleName(tr("Window"));
    toolBar_ = new QToolBar(header);
    headerExtraLayout_ = new QHBoxLayout();
    headerExtraLayout_->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(iconLabel_);
    headerLayout->addWidget(titleLabel_);
    headerLayout->addWidget(generateVerticalLine(header));
    headerLayout->addWidget(windowBox_);
    headerLayout->addWidget(toolBar_);
    headerLayout->addStretch(1);
    headerLayout->addLayout(headerExtraLayout_);

    // Compact, but never lower than the texts of the title and the window
    // box in the font in use (a large desktop font).
    windowBox_->ensurePolished();
    titleLabel_->ensurePolished();
    // Both widgets are polished first so that their size hints reflect the final style and font.
    // Hints of 24 and 20 leave the limit at 28; a hint of 36 raises it to 36.
    header->setMaximumHeight(
        qMax(kHeaderHeight, qMax(windowBox_->sizeHint().height(), titleLabel_->sizeHint().height())));

    contentLayout_ = new QVBoxLayout();
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    layout->addLayout(contentLayout_, 1);

    // Kept as an icon, not a pixmap, because updateIconPicture draws from it again for each change
    // of the default state or icon set.
    kindIcon_ = viewIcon(kindIconId(item_->resourceType()));

    screenShotButton_ = new QToolButton(toolBar_);
    screenShotButton_->setIcon(viewIcon(EIconGeneral::kScreenshot));
    screenShotButton_->setToolTip(tr("Screenshot"));
    toolBar_->addWidget(screenShotButton_);
    clearButton_ = new QToolButton(toolBar_);
    clearButton_->setAutoRaise(true);
    clearButton_->setCheckable(false);
    clearButton_->setIcon(viewIcon(EIconGeneral::kClear));
    clearButton_->setToolTip(tr("Clear chart area"));
    toolBar_->addWidget(clearButton_);

    // textActivated comes only from a choice by the user, not from setCurrentText. updateSetting
    // can therefore set the box without writing back to the item.
    connect(windowBox_, &QComboBox::textActivated, this,
            [this](const QString& text) { item_->setData(BaseContainerItem::WindowColumn, text); });
    connect(screenShotButton_, &QToolButton::clicked, this, [this] { handleScreenShot(); });
    connect(clearButton_, &QToolButton::clicked, this, &BaseContainer::clearResource);
    connect(item_, &BaseItem::dataChanged, this, &BaseContainer::updateSetting);
    // The kind icon's picture is made again in the colours of a new scheme.
    if (ZIconsManager::me)
        connect(ZIconsManager::me, &ZIconsManager::iconSetChanged, this, &BaseContainer::updateIconPicture);
}

BaseContainer::~BaseContainer() = default;

QString BaseContainer::title() const
{
    return titleLabel_->text();
}

void BaseContainer::initSettings()
{
    // dataChanged reports only later changes, so every column is applied once by hand.
    for (int column = 0; column < item_->columns(); ++column)
        updateSetting(column);
    // Set before the hook is called, so code in handleInitFinished already sees the flag as true.
    isInitFinished_ = true;
    handleInitFinished();
}

void BaseContainer::handleInitFinished()
{
}

void BaseContainer::addResource(BaseResource* resource)
{
    // A resource added to a hidden container, such as one on a background tab, must start as not
    // shown, because no hide event will follow to tell it.
    resource->setContainerShown(isVisible());
    resources_.append(resource);
    handleResourceAdded(resource);
    item_->appendResourceItem(resource->item());
    // A resource deleted without being removed first (its series and row
    // have gone with it) must not stay listed.
    connect(resource, &QObject::destroyed, this, [this, resource] { resources_.removeOne(resource); });
}

void BaseContainer::removeResource(BaseResource* resource)
{
    // Drops the connection made by addResource. Otherwise a resource added here again would
    // collect one more each time, and its deletion would still call into a container it has left.
    disconnect(resource, &QObject::destroyed, this, nullptr);
    resources_.removeOne(resource);
    handleResourceRemoved(resource);
    item_->removeResourceItem(resource->item());
    // Clears the hidden state the old container may have set; the next addResource sets it anew.
    resource->setContainerShown(true);
}

void BaseContainer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setResourcesShown(true);
}

// Qt also sends this event when a parent is hidden, so switching away from a tab reaches the
// resources too.
void BaseContainer::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    setResourcesShown(false);
}

void BaseContainer::setResourcesShown(bool shown)
{
    for (BaseResource* resource : qAsConst(resources_))
        resource->setContainerShown(shown);
}

void BaseContainer::clearResource()
{
    for (BaseResource* resource : qAsConst(resources_)) {
        BaseResourceItem* resourceItem = resource->item();
        // Fixed resources keep their data; getResourceItem sets this mark from its fixed argument.
        if (resourceItem->isFixed())
            continue;
        resourceItem->handleDataCleared();
        // Marked after the clearing, so that the emptied state counts as new data.
        resourceItem->setUpdated(true);
    }
}

void BaseContainer::updateSetting(int column)
{
    switch (column) {
    case BaseContainerItem::NameColumn:
        titleLabel_->setText(item_->name());
        break;
    case BaseContainerItem::WindowColumn:
        // The window may be newer than the box's entries.
        windowBox_->refill();
        // A box that is not editable can only select an entry it has, and an unknown text leaves
        // the selection as it was; hence the refill first.
        windowBox_->setCurrentText(item_->windowName());
        break;
    case BaseContainerItem::AsDefaultColumn:
        updateIconPicture();
        break;
    default:
        break;
    }
}

void BaseContainer::updateIconPicture()
{
    // The Active picture marks the default container, the Normal one all others.
    iconPixmap_ = kindIcon_.pixmap(iconSize_, item_->isDefault() ? QIcon::Active : QIcon::Normal, QIcon::Off);
    iconLabel_->setPixmap(iconPixmap_);
    // Sent after iconPixmap_ is replaced, so a listener that reads it gets the new picture.
    emit iconChanged(this);
}

// The time goes down to the second, so two shots of the same title within one second get the same
// file name.
QString BaseContainer::screenShotFileName() const
{
    return ZPathLocal::kScreenShot + QStringLiteral("/[%1]ScreenShot_").arg(fileNamePart(title()))
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".png");
}

bool BaseContainer::saveScreenShot(const QImage& image, int quality)
{
    // Made absolute because the folder is also turned into a file URL below, which needs a full
    // path.
    const QString folder = QFileInfo(ZPathLocal::kScreenShot).absoluteFilePath();
    QDir().mkpath(folder);
    const QString fileName = screenShotFileName();
    QImageWriter writer(fileName, "PNG");
    writer.setQuality(quality);
    // The null test comes first, so an empty picture never reaches the writer. The writer then has
    // no error to report, which is why the reason is chosen separately.
    if (image.isNull() || !writer.write(image)) {
        const QString reason = image.isNull() ? QStringLiteral("empty picture") : writer.errorString();
        zWarning().noquote() << "screenshot save failed:" << fileName << reason;
        ZMessageManager::showMessageBox(tr("Screenshot save failed: %1").arg(fileName));
        return false;
    }
    // Opens the folder, not the picture, and only after a successful write.
    openPath(QUrl::fromLocalFile(folder).toString());
    return true;
}
