/*
 * Forwards each drawing request to an icon fetched anew from the icon manager. The engine stores
 * just a kind and an id, and every call goes through current(), so keeping a fetched icon in a
 * member would freeze the old scheme. Without a manager the icon is null and nothing is drawn.
 */
#include "common/zschemeiconengine.h"

#include "common/ziconsmanager.h"

#include <QPainter>

ZSchemeIconEngine::ZSchemeIconEngine(Kind kind, int id)
    : kind_(kind)
    , id_(id)
{
}

QIcon ZSchemeIconEngine::current() const
{
    return ZIconsManager::me ? ZIconsManager::me->currentSetIcon(kind_, id_) : QIcon();
}

void ZSchemeIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    current().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QPixmap ZSchemeIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return current().pixmap(size, mode, state);
}

QSize ZSchemeIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return current().actualSize(size, mode, state);
}

QIconEngine* ZSchemeIconEngine::clone() const
{
    return new ZSchemeIconEngine(kind_, id_);
}

QString ZSchemeIconEngine::key() const
{
    return QStringLiteral("ZSchemeIconEngine");
}

// The type behind data depends on the hook id. For the sizes hook, mode and state come in and
// sizes goes out. Ids not answered here must reach the base class, which supplies Qt's own
// behaviour.
void ZSchemeIconEngine::virtual_hook(int id, void* data)
{
    switch (id) {
    case QIconEngine::AvailableSizesHook: {
        auto& argument = *reinterpret_cast<QIconEngine::AvailableSizesArgument*>(data);
        argument.sizes = current().availableSizes(argument.mode, argument.state);
        break;
    }
    case QIconEngine::IsNullHook:
        *reinterpret_cast<bool*>(data) = current().isNull();
        break;
    default:
        QIconEngine::virtual_hook(id, data);
        break;
    }
}
