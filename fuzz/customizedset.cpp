/*
 * Builds a fixed set of protocols from JSON descriptions, with a window for those that have a data
 * resource, and checks what such protocols hold and compose. The constructor loads a layout model
 * and installs it as the current one before it makes the first protocol, then makes each
 * protocol's window right after the protocol; the destructor drops windows, protocols and the
 * provider, in that order. The check functions keep no state of their own: they take a protocol,
 * walk its item tree or read a composed frame back through it, and report a broken rule through
 * fail. The index of a description is also the index of its protocol and window.
 */
#include "customizedset.h"

#include "fuzzsupport.h"

#include "ModelView/Model/Resource/dataresourceitem.h"
#include "ModelView/Model/Resource/datawidgetbasefactory.h"
#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/currentmodelmanager.h"
#include "customize_protocol/framelengthitem.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/idblockcontaineritem.h"
#include "customize_protocol/idblockitem.h"
#include "customize_protocol/protocolitembase.h"
#include "customize_protocol/rootitem.h"
#include "customize_protocol/verifyitem.h"
#include "customize_protocol/widgetgeneralprotocol.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <exception>

namespace ZFuzz {

namespace {

// The id blocks below the items, each item's within its limit.
int idBlocksBelow(const QList<CustomizeProtocol::ProtocolItemBase*>& items)
{
    using namespace CustomizeProtocol;
    // Counts depth first: the blocks of each container here plus everything below them. An empty
    // list gives 0, which ends the recursion.
    int count = 0;
    for (const ProtocolItemBase* item : items) {
        // Only containers hold id blocks; for other items the cast gives null and they add nothing
        // to the count.
        const auto* holder = dynamic_cast<const IdBlockContainerItem*>(item);
        if (!holder)
            continue;
        // This limit is for one container alone and is tested at every depth. Exactly kBlocksLimit
        // blocks still pass.
        if (holder->blocks().size() > IdBlockContainerItem::kBlocksLimit)
            fail(QStringLiteral("an item keeps %1 blocks").arg(holder->blocks().size()));
        // A container's own blocks count as well as those nested in them: 2 blocks that each hold
        // a container of 3 blocks give 2 + 3 + 3 = 8.
        count += holder->blocks().size();
        for (const IdBlockItem* block : holder->blocks())
            count += idBlocksBelow(block->items());
    }
    return count;
}

} // namespace

// Checks both limits in one walk: idBlocksBelow tests each container against its own limit while
// it adds up the total, which is compared here with the limit for the whole tree. Many containers
// can each be within their limit and still exceed the total together.
void checkIdBlocks(CustomizeProtocol::GeneralProtocol* protocol)
{
    if (idBlocksBelow(protocol->rootItem()->items()) > CustomizeProtocol::RootItem::kIdBlocksLimit)
        fail(QStringLiteral("the tree of %1 keeps more id blocks than its limit").arg(protocol->name()));
}

// Not a read-only check: updateLength runs on the protocol itself, so a caller must not count on
// the length the protocol held before the call.
void checkComposedFrame(CustomizeProtocol::GeneralProtocol* protocol, const QByteArray& composed)
{
    using namespace CustomizeProtocol;
    // Items of variable size compose what their write widgets hold (a sent
    // frame shown there, for instance), the others exactly their bytes.
    const int expected = protocol->rootItem()->minimumLength();
    // The size rule depends on the items. With a minimum of 12 bytes, a frame of variable items
    // may have 12 or 30 bytes but not 11, while one of fixed items must have exactly 12.
    if (protocol->rootItem()->hasVariableSize() ? composed.size() < expected : composed.size() != expected)
        fail(QStringLiteral("composed %1 bytes of a %2-byte frame").arg(composed.size()).arg(expected));
    // The program reads the frames it composes: their length field tells
    // their size (a frame longer than its field can tell is refused, never
    // composed; without a length field frames are as long as the items'
    // minimum, so only frames of items of fixed size are read back) and
    // their check passes (a check that stands last; one placed earlier
    // shares the last bytes with the items after it).
    if (protocol->frameLengthItem() && composed.size() > protocol->frameLengthItem()->largestLength())
        fail(QStringLiteral("composed a frame of %1 bytes, longer than its length field can tell").arg(composed.size()));
    const QList<ProtocolItemBase*>& items = protocol->rootItem()->items();
    // Without a length field only a frame of the minimum size can be read back. The description
    // Sum8 has none: 1 header byte, 1 reserved, 2 of the value and 8 of the sum make 12, and a
    // frame of that size goes on to the checks below.
    const bool lengthTold = protocol->frameLengthItem() || composed.size() == expected;
    // A protocol without a check item is read back too. The test for an empty list comes before
    // last(), which must not be called on one.
    if (lengthTold && (!protocol->verifyItem() || (!items.isEmpty() && items.last() == protocol->verifyItem()))) {
        // The order matters: updateLength has to accept the bytes before length() says anything
        // about this frame, and verify below is given only a pointer, so the length must be
        // settled first.
        if (!protocol->updateLength(composed.constData(), static_cast<unsigned long>(composed.size()))
            || protocol->length() != composed.size())
            fail(QStringLiteral("a composed frame of %1 bytes tells another length").arg(composed.size()));
        if (!protocol->verify(composed.constData()))
            fail(QStringLiteral("a composed frame fails its own check"));
    }
}

// Gathers the widgets of a window that take input, at any depth below it. The window must not be
// null, though the set keeps a null window for a protocol without a data resource. The pointers
// are borrowed and last only as long as the widgets do.
QList<QWidget*> writeWidgets(CustomizeProtocol::WidgetGeneralProtocol* window)
{
    QList<QWidget*> widgets;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // An editable combo box has a line edit as its child. That edit is skipped because the
            // box itself is listed below; otherwise one input would appear twice. Read-only edits
            // take no input.
            if (!edit->isReadOnly() && !qobject_cast<QComboBox*>(edit->parentWidget()))
                widgets << edit;
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
            if (!text->isReadOnly())
                widgets << text;
        } else if (qobject_cast<QComboBox*>(widget)) {
            // Combo boxes are listed whether or not their text can be edited, since a choice is
            // input too.
            widgets << widget;
        }
    }
    return widgets;
}

// The list is built on the first call and the same one is returned from then on, so references to
// its texts stay valid. New descriptions belong at the end if the indexes of the present ones are
// to stay the same.
const QList<QString>& customizedDescriptions()
{
    // Neighbouring raw strings join into one JSON text. Escapes such as \r\n stay as written in
    // the source and are resolved by the JSON parser, and a text must not contain a closing
    // parenthesis followed by a quote, which would end the raw string. The CRC parameters are
    // decimal numbers in strings: 32773 is 0x8005 and 65535 is 0xFFFF.
    static const QList<QString> all{
        // values of every element type, a line, a flag, reserved bytes,
        // CRC-16 reflected
        QStringLiteral(
            R"({"name":"Sensor","mode":"read_write","block":[{"use":"frame_header","hex":"AA 55"},)"
            R"({"use":"frame_length","data_type":"uint16_t"},{"use":"line","name":"t","data_type":"int16_t/100"},)"
            R"({"use":"value","name":"acc","data_type":"int16_t[3]"},{"use":"value","name":"f","data_type":"float"},)"
            R"({"use":"value","name":"d","data_type":"double/0.5"},{"use":"value","name":"u8","data_type":"uint8_t"},)"
            R"({"use":"value","name":"u16","data_type":"uint16_t/10"},{"use":"value","name":"u24","data_type":"uint24_t"},)"
            R"({"use":"value","name":"u32","data_type":"uint32_t"},{"use":"value","name":"i8","data_type":"int8_t"},)"
            R"({"use":"value","name":"i24","data_type":"int24_t/-10"},{"use":"value","name":"i32","data_type":"int32_t"},)"
            R"({"use":"value","name":"u64","data_type":"uint64_t"},{"use":"value","name":"i64","data_type":"int64_t/1000"},)"
            R"({"use":"flag","name":"st","bit_field":[{"name":"power","bits":1,"elements":["off","on"]},{"bits":2},)"
            R"({"name":"mode","bits":3,"elements":["idle=2","run","fault=7"]}]},)"
            R"({"use":"reserved","bytes":2,"placeholder":"0x7f"},)"
            R"({"use":"frame_tail","check_type":"crc","bytes":2,"polynomial":"32773","initial_value":"65535",)"
            R"("final_xor":"0","reflect_input":true,"reflect_output":true}]})"),
        // a hex array with its count, closed by fixed bytes
        QStringLiteral(R"({"name":"Raw","mode":"read_write","block":[{"use":"frame_header","hex":"7E"},)"
                       R"({"use":"frame_length","data_type":"int16_t"},{"use":"value","name":"n","data_type":"uint32_t"},)"
                       R"({"use":"hex_array","name":"raw","length":{"data_type":"uint8_t"}},)"
                       R"({"use":"frame_tail","check_type":"fixed","hex":"0D0A"}]})"),
        // a group of integer ids, a group of float ids, a one-byte sum
        QStringLiteral(
            R"({"name":"Ids","mode":"read","block":[{"use":"frame_header","hex":"A5"},)"
            R"({"use":"frame_length","data_type":"uint8_t"},)"
            R"({"use":"group","name":"g","block_count":{"data_type":"uint8_t"},"block_id":{"data_type":"uint16_t"},)"
            R"("block":[{"use":"line","name":"d","data_type":"uint16_t/1000"},{"use":"value","name":"q","data_type":"int8_t"}]},)"
            R"({"use":"group","block_count":{"data_type":"int8_t"},"block_id":{"type":"integer_id","data_type":"float"},)"
            R"("block":[{"use":"reserved","bytes":1}]},)"
            R"({"use":"frame_tail","check_type":"sum","bytes":1}]})"),
        // an id-tagged block of role and id holding a nested group with a
        // hex array and a 24-bit flag; XOR check; the block as an object
        QStringLiteral(
            R"({"name":"Roles","mode":"read_write","block":[{"use":"frame_header","string":"$R"},)"
            R"({"use":"frame_length","data_type":"uint16_t"},)"
            R"({"use":"block_with_id","block_id":{"type":"pellaron_role_id","role":{"elements":["N","A","T"],"data_type":"uint8_t"},)"
            R"("id":{"data_type":"uint8_t"}},)"
            R"("block":{"a":{"use":"value","name":"a","data_type":"uint8_t[2]"},)"
            R"("g":{"use":"group","block_count":{"data_type":"uint8_t"},"block_id":{"data_type":"uint8_t"},)"
            R"("block":[{"use":"hex_array","length":{"data_type":"uint8_t"}},)"
            R"({"use":"flag","name":"x","bit_field":[{"bits":8},{"name":"y","bits":16,"elements":["a=5","b","c=65535"]}]}]}}},)"
            R"({"use":"frame_tail","check_type":"bcc"}]})"),
        // CRC-8, not reflected
        QStringLiteral(R"({"name":"Crc8","mode":"read_write","block":[{"use":"frame_header","hex":"C3"},)"
                       R"({"use":"frame_length","data_type":"uint8_t"},{"use":"value","name":"v","data_type":"uint8_t"},)"
                       R"({"use":"frame_tail","check_type":"crc","bytes":1,"polynomial":"7","initial_value":"0",)"
                       R"("final_xor":"0","reflect_input":false,"reflect_output":false}]})"),
        // CRC-32, reflected input only, 32-bit length field
        QStringLiteral(R"({"name":"Crc32","mode":"read_write","block":[{"use":"frame_header","hex":"C4 C4"},)"
                       R"({"use":"frame_length","data_type":"uint32_t"},{"use":"value","name":"v","data_type":"int32_t[2]"},)"
                       R"({"use":"frame_tail","check_type":"crc","bytes":4,"polynomial":"79764919",)"
                       R"("initial_value":"4294967295","final_xor":"4294967295","reflect_input":true,"reflect_output":false}]})"),
        // CRC-64, reflected output only, length in a float
        QStringLiteral(R"({"name":"Crc64","mode":"read_write","block":[{"use":"frame_header","hex":"C5"},)"
                       R"({"use":"frame_length","data_type":"float"},{"use":"value","name":"v","data_type":"uint16_t"},)"
                       R"({"use":"frame_tail","check_type":"crc","bytes":8,"polynomial":"4823603603198064275",)"
                       R"("initial_value":"18446744073709551615","final_xor":"0","reflect_input":false,"reflect_output":true}]})"),
        // no length field; an eight-byte sum
        QStringLiteral(R"({"name":"Sum8","mode":"read_write","block":[{"use":"frame_header","hex":"5A"},)"
                       R"({"use":"reserved","bytes":1},{"use":"value","name":"v","data_type":"int16_t"},)"
                       R"({"use":"frame_tail","check_type":"sum","bytes":8}]})"),
        // the header after a reserved byte, a five-byte sum, a minimum length
        QStringLiteral(R"({"name":"Mid","mode":"read","minimum_length":9,"block":[{"use":"reserved","bytes":1},)"
                       R"({"use":"frame_header","string":"M"},{"use":"value","name":"m","data_type":"uint16_t"},)"
                       R"({"use":"frame_tail","check_type":"sum","bytes":5}]})"),
        // written only: a two-byte sum, fixed text bytes and an id-tagged
        // block of integer ids
        QStringLiteral(R"({"name":"Command","mode":"write","block":[{"use":"frame_header","hex":"E1"},)"
                       R"({"use":"frame_length","data_type":"uint8_t"},)"
                       R"({"use":"block_with_id","block_id":{"data_type":"uint8_t"},)"
                       R"("block":[{"use":"value","name":"c","data_type":"uint8_t"}]},)"
                       R"({"use":"frame_tail","check_type":"sum","bytes":2}]})"),
        QStringLiteral(R"({"name":"Text","mode":"read_write","block":[{"use":"frame_header","string":"#T"},)"
                       R"({"use":"hex_array","name":"body","length":{"data_type":"uint16_t"}},)"
                       R"({"use":"frame_tail","check_type":"fixed","string":"\r\n"}]})"),
        // the pose items: attitude, position and both in one item
        QStringLiteral(R"({"name":"Pose","mode":"read_write","block":[{"use":"frame_header","hex":"AA 57"},)"
                       R"({"use":"frame_length","data_type":"uint8_t"},)"
                       R"({"use":"attitude","name":"att","data_type":"float[3]"},)"
                       R"({"use":"position","name":"p","data_type":"int16_t/100[3]"},)"
                       R"({"use":"position_attitude","position":{"data_type":"float[3]"},)"
                       R"("attitude":{"data_type":"int16_t/10[3]"}},)"
                       R"({"use":"frame_tail","check_type":"sum","bytes":1}]})"),
    };
    return all;
}

CustomizedSet::CustomizedSet()
    : model_(new ModelManager(scratchDir() + QStringLiteral("/customized_layout.ini"),
                              {ResourceType::Data, ResourceType::Line}))
{
    model_->load();
    // The provider captures this plain pointer, not the set, and does not keep the model alive. It
    // must therefore be removed before model_ goes away, which the destructor sees to.
    ModelManager* model = model_.get();
    // Installed before the loop so that whatever asks for the current model while protocols and
    // windows are made gets this one.
    setCurrentModelManagerProvider([model] { return model; });
    for (const QString& text : customizedDescriptions()) {
        try {
            // Kept in a variable because parse takes two iterators, which must come from the same
            // string; two separate conversions would give iterators of unrelated strings.
            const std::string description = text.toStdString();
            // Parsing and construction both finish before an element is added, so a description
            // that throws in either leaves no entry in protocols_.
            protocols_.emplace_back(new CustomizeProtocol::GeneralProtocol(
                CustomizeProtocol::Json::parse(description.begin(), description.end()), nullptr));
        } catch (const std::exception& e) {
            fail(QStringLiteral("the description of the set was refused: ") + QString::fromUtf8(e.what()));
        }
        CustomizeProtocol::GeneralProtocol* protocol = protocols_.back().get();
        // Comes before the data resource is asked for, as the window below is made from that
        // resource.
        protocol->generateGui();
        // The cast is unchecked: it relies on the data resource of a protocol being a
        // DataResourceItem or null.
        auto* data = static_cast<DataResourceItem*>(protocol->dataResource());
        // A protocol without a data resource still gets an entry, a null one, so that windows_ and
        // protocols_ keep matching indexes. Code that goes through the windows has to test for
        // null.
        windows_.emplace_back(data ? static_cast<CustomizeProtocol::WidgetGeneralProtocol*>(
                                         data->widgetFactory()->createWidget(data, nullptr))
                                   : nullptr);
    }
}

CustomizedSet::~CustomizedSet()
{
    // Windows go first because they were made from data resources obtained from the protocols,
    // which must still exist while the windows are torn down.
    windows_.clear();
    protocols_.clear();
    // Runs while model_ is still alive, since members are destroyed after this body. The current
    // model thus stays available while windows and protocols go, and no provider is left holding a
    // pointer to a deleted model.
    setCurrentModelManagerProvider(nullptr);
}

} // namespace ZFuzz
