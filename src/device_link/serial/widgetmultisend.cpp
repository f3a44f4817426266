#include "device_link/serial/widgetmultisend.h"

#include "common/widgets/zflowlayout.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStyle>
#include <QTextCodec>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

WidgetMultiSend::WidgetMultiSend(ZSerialPort* port, QWidget* parent)
    : WidgetMultiSend(port, WidgetSingleSend::kGroup, true, parent)
{
    restoreItems();
}

WidgetMultiSend::WidgetMultiSend(ZSerialPort* port, const QString& group, bool withAddButton, QWidget* parent)
    : QWidget(parent)
    , port_(port)
    , group_(group)
{
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setWidgetResizable(true);
    auto* content = new QWidget(scrollArea_);
    flowLayout_ = new ZFlowLayout(content);
    scrollArea_->setWidget(content);

    auto* layout = new QVBoxLayout(this);
    if (withAddButton) {
        auto* addButton = new QPushButton(tr("Add New Item"), this);
        addButton->setObjectName(QStringLiteral("addNewItemButton"));
        auto* row = new QHBoxLayout;
        row->addWidget(addButton);
        row->addStretch();
        layout->addLayout(row);
        connect(addButton, &QPushButton::clicked, this, [this] { addNewItem(); });
    }
    layout->addWidget(scrollArea_, 1);

    // One item is always seen whole across, however narrow the list is
    // made: as wide as an item, the margins and a vertical scroll bar.
    const WidgetSingleSend sample(nullptr, WidgetSingleSend::Data());
    const QMargins margins = flowLayout_->contentsMargins();
    scrollArea_->setMinimumWidth(sample.sizeHint().width() + margins.left() + margins.right() +
                                 2 * scrollArea_->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void WidgetMultiSend::restoreItems()
{
    QSettings settings;
    settings.setIniCodec(QTextCodec::codecForLocale());
    settings.beginGroup(group_);
    const QStringList names = settings.childGroups();
    for (const QString& name : names) {
        settings.beginGroup(name);
        WidgetSingleSend::Data data;
        data.name = name;
        // "a, b" written by hand reads as a list of texts: it is the text
        // that was written, not an empty one to be saved over it.
        const QVariant content = settings.value(QStringLiteral("Content"), QString());
        data.content = content.type() == QVariant::StringList ? content.toStringList().join(QStringLiteral(", "))
                                                              : content.toString();
        data.hex = settings.value(QStringLiteral("Hex"), true).toBool();
        data.period = settings.value(QStringLiteral("Peried"), 10).toInt();
        data.showDetails = settings.value(QStringLiteral("ShowDetails"), true).toBool();
        settings.endGroup();
        appendItem(createItem(data, flowLayout_->parentWidget()));
    }
}

WidgetMultiSend::~WidgetMultiSend()
{
    // Items that went before (an emptied name) have left the list already.
    QSettings settings;
    settings.setIniCodec(QTextCodec::codecForLocale());
    settings.beginGroup(group_);
    for (const WidgetSingleSend* item : qAsConst(items_)) {
        const WidgetSingleSend::Data data = item->data();
        settings.beginGroup(data.name);
        settings.setValue(QStringLiteral("Content"), data.content);
        settings.setValue(QStringLiteral("Hex"), data.hex);
        settings.setValue(QStringLiteral("Peried"), data.period);
        settings.setValue(QStringLiteral("ShowDetails"), data.showDetails);
        settings.endGroup();
    }
    // The items go after the list's members: they must not reach the list
    // any more.
    for (WidgetSingleSend* item : qAsConst(items_))
        item->disconnect(this);
}

WidgetSingleSend* WidgetMultiSend::addNewItem()
{
    WidgetSingleSend::Data data;
    data.name = QStringLiteral("unnamed");
    return addNewItem(data);
}

WidgetSingleSend* WidgetMultiSend::addNewItem(WidgetSingleSend::Data data)
{
    // Items share nothing: a second item of a name would share the first
    // one's settings group and one of them would be lost at the next start.
    const QString base = data.name;
    for (int n = 2; isNameTaken(nullptr, data.name); ++n)
        data.name = base + QLatin1Char(' ') + QString::number(n);
    WidgetSingleSend* item = createItem(data, flowLayout_->parentWidget());
    appendItem(item);
    item->show();
    item->editName();
    // The list may end below what the area shows: the new item is scrolled
    // to once it has its place.
    QTimer::singleShot(0, item, [this, item] { scrollArea_->ensureWidgetVisible(item); });
    return item;
}

WidgetSingleSend* WidgetMultiSend::createItem(const WidgetSingleSend::Data& data, QWidget* parent)
{
    return new WidgetSingleSend(port_, data, parent);
}

void WidgetMultiSend::appendItem(WidgetSingleSend* item)
{
    item->setNameTaken([this](const WidgetSingleSend* self, const QString& name) { return isNameTaken(self, name); });
    // An item leaves the list when it gives itself up and, whatever else
    // deletes it, when it is destroyed: the list saves only live items.
    connect(item, &WidgetSingleSend::removed, this, [this](WidgetSingleSend* gone) {
        items_.removeOne(gone);
        flowLayout_->removeWidget(gone);
        gone->disconnect(this);
    });
    connect(item, &QObject::destroyed, this, [this](QObject* gone) {
        items_.erase(std::remove_if(items_.begin(), items_.end(),
                                    [gone](const WidgetSingleSend* live) { return live == gone; }),
                     items_.end());
    });
    items_.append(item);
    flowLayout_->addWidget(item);
    // One item is always seen whole, however small the send area is made.
    const QMargins margins = flowLayout_->contentsMargins();
    const int height = item->sizeHint().height() + margins.top() + margins.bottom() + 2 * scrollArea_->frameWidth();
    scrollArea_->setMinimumHeight(qMax(scrollArea_->minimumHeight(), height));
}

bool WidgetMultiSend::isNameTaken(const WidgetSingleSend* item, const QString& name) const
{
    for (const WidgetSingleSend* other : items_) {
        if (other != item && other->name() == name)
            return true;
    }
    return false;
}
