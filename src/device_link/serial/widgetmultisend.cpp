#include "device_link/serial/widgetmultisend.h"

#include "common/widgets/zflowlayout.h"
#include "device_link/serial/widgetsinglesend.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTextCodec>
#include <QVBoxLayout>

WidgetMultiSend::WidgetMultiSend(ZSerialPort* port, QWidget* parent)
    : QWidget(parent)
    , port_(port)
{
    auto* addButton = new QPushButton(tr("Add New Item"), this);
    addButton->setObjectName(QStringLiteral("addNewItemButton"));
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setWidgetResizable(true);
    auto* content = new QWidget(scrollArea_);
    flowLayout_ = new ZFlowLayout(content);
    scrollArea_->setWidget(content);

    auto* row = new QHBoxLayout;
    row->addWidget(addButton);
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(scrollArea_, 1);

    connect(addButton, &QPushButton::clicked, this, &WidgetMultiSend::addNewItem);

    QSettings settings;
    settings.setIniCodec(QTextCodec::codecForLocale());
    settings.beginGroup(WidgetSingleSend::kGroup);
    const QStringList names = settings.childGroups();
    for (const QString& name : names) {
        settings.beginGroup(name);
        WidgetSingleSend::Data data;
        data.name = name;
        data.content = settings.value(QStringLiteral("Content"), QString()).toString();
        data.hex = settings.value(QStringLiteral("Hex"), true).toBool();
        data.period = settings.value(QStringLiteral("Peried"), 10).toInt();
        data.showDetails = settings.value(QStringLiteral("ShowDetails"), true).toBool();
        settings.endGroup();
        appendItem(new WidgetSingleSend(port_, data, content));
    }
}

WidgetMultiSend::~WidgetMultiSend()
{
    QSettings settings;
    settings.setIniCodec(QTextCodec::codecForLocale());
    settings.beginGroup(WidgetSingleSend::kGroup);
    for (const WidgetSingleSend* item : qAsConst(items_)) {
        const WidgetSingleSend::Data data = item->data();
        settings.beginGroup(data.name);
        settings.setValue(QStringLiteral("Content"), data.content);
        settings.setValue(QStringLiteral("Hex"), data.hex);
        settings.setValue(QStringLiteral("Peried"), data.period);
        settings.setValue(QStringLiteral("ShowDetails"), data.showDetails);
        settings.endGroup();
    }
}

WidgetSingleSend* WidgetMultiSend::addNewItem()
{
    // Items share nothing: a second "unnamed" would share the first one's
    // settings group and one of them would be lost at the next start.
    const QString base = QStringLiteral("unnamed");
    QString name = base;
    for (int n = 2; isNameTaken(nullptr, name); ++n)
        name = base + QLatin1Char(' ') + QString::number(n);
    WidgetSingleSend::Data data;
    data.name = name;
    auto* item = new WidgetSingleSend(port_, data, flowLayout_->parentWidget());
    appendItem(item);
    item->show();
    item->editName();
    return item;
}

void WidgetMultiSend::appendItem(WidgetSingleSend* item)
{
    item->setNameTaken([this](const WidgetSingleSend* self, const QString& name) { return isNameTaken(self, name); });
    connect(item, &WidgetSingleSend::removed, this, [this](WidgetSingleSend* gone) {
        items_.removeOne(gone);
        flowLayout_->removeWidget(gone);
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
