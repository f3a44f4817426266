#pragma once

#include "customize_protocol/customizejson.h"
#include "customize_protocol/iaddchildblockwidget.h"
#include "customize_protocol/id_t.h"
#include "customize_protocol/protocolitembase.h"

#include <QList>

class FixedSplitter;
class QWidget;
class ZFlowLayout;

namespace CustomizeProtocol {

// An ordered block of items: the parser that makes items from their
// descriptions by their "use", the container that walks them in order, and
// the box that holds their widgets (a splitter whose first pane is a flow of
// the simple items' boxes; id-tagged containers add panes of their own).
// The block owns its items; widgets belong to their Qt parents.
class PureBlockItem : public ProtocolItemBase, public IAddChildBlockWidget
{
public:
    // Parses every element of the description list in order (the values of
    // an object in its member order), then takes id's text as its name.
    // parent is null for a block that is only measured.
    PureBlockItem(const Json& description, const Id_t& id, ProtocolItemBase* parent);
    ~PureBlockItem() override;

    // Makes one item from its description (resolved through the items
    // library) and appends it. Throws ParseException for a "use" that names
    // no item kind, and whatever the item's constructor throws.
    void parse(const Json& description);
    // Appends a ready item; the block takes it over. Throws ParseException
    // (the item is the block's all the same) when the items would lay out
    // more than kLargestFrameLayout bytes.
    void addItem(ProtocolItemBase* item);

    void updateValue(const char* data, int* position, QHash<QString, QVariant>* namedValues,
                     QList<QVariant>* values) override;
    void updateGuiFromReceived() override;
    void generateGui() override;
    void updateDataFromGui(QByteArray* out) override;
    void updateGuiForWrite(const char* data, int* position) override;

    // Places a child block's box in the flow, like addSubItem; key unused.
    void insertChildBlockWidget(int key, QWidget* widget) override;
    // Makes the splitter inside the block's box.
    virtual void initWidget();
    // Told after each refresh whether the block was decoded since the one
    // before. Nothing here.
    virtual void updateNotice(bool updated);

    // Places the box of a simple item in the block's flow (made on first use).
    void addSubItem(QWidget* widget);
    // Appends a widget to the block's splitter as a further pane.
    void addSubComplexItem(QWidget* widget);

    const QList<ProtocolItemBase*>& items() const { return items_; }
    QWidget* widget() const { return widget_; }
    const Id_t& id() const { return id_; }
    bool isUpdated() const { return updated_; }

protected:
    QWidget* widget_ = nullptr;
    QList<ProtocolItemBase*> items_;
    FixedSplitter* splitter_ = nullptr;
    Id_t id_;
    ZFlowLayout* flowLayout_ = nullptr;
    bool updated_ = false;
};

} // namespace CustomizeProtocol
