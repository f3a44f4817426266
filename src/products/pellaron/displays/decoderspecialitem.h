#pragma once

#include "ModelView/View/specialdataresourceitem.h"
#include "products/pellaron/protocols/decoderwindowitem.h"

#include <QPointer>

#include <functional>

class ProductHandleBase;
class QAction;

namespace Pellaron {

// The window side of a decoder that owns its window (node frame 0, the
// error frame): a special data item, refreshed by the common refresh while
// the decoder marks it, that the decoder reaches through DecoderWindowItem.
// The subclass builds its window in handleResourceGenerated and refreshes it
// in handleResourceUpdated. The window goes (deleteLater) with the item.
class DecoderSpecialItem : public SpecialDataResourceItem, public DecoderWindowItem
{
    Q_OBJECT
public:
    explicit DecoderSpecialItem(QObject* parent);
    ~DecoderSpecialItem() override;

    // DecoderWindowItem, for the decoder's thread.
    void generateResource() override;
    void setUpdated() override;
    using SpecialDataResourceItem::setUpdated;

    // Where the windows made here find the UWB product handle (null while
    // there is none): set once at start by whoever knows the handle.
    static void setProductHandleProvider(const std::function<ProductHandleBase*()>& provider);

protected:
    // Takes the window for deletion with the item, and places it: with a
    // UWB product handle the window becomes one of its pages and the action
    // one of its tool-bar actions (both follow the product's activation);
    // without one the action goes straight onto the product tool bar.
    // The records queued while the window was being made are shown at the
    // next refresh.
    void adoptWindow(QWidget* window, QAction* action);

private:
    QPointer<QWidget> window_;
};

} // namespace Pellaron
