/*
 * Decodes a length field with the bytes after it, and composes the same pair from typed
 * hexadecimal text. Decoding only queues each array in receivedArrays_; a refresh writes the queue
 * to the log and empties it. Decoding and composing each have a codec of the same type, so neither
 * path overwrites the other's last value. The widgets appear with the first generateGui call that
 * finds a block as parent, and later code tests them for null before use.
 */
#include "customize_protocol/hexarrayitem.h"

#include "common/widgets/zfont.h"
#include "common/zalgo.h"
#include "customize_protocol/protocolglobals.h"
#include "customize_protocol/pureblockitem.h"
#include "customize_protocol/rootitem.h"
#include "customize_protocol/valueitem.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace CustomizeProtocol {

namespace {

// Room for sixteen bytes a line.
constexpr int kLineCharacters = 50;
// Heights that keep the write text in sight below the log.
constexpr int kLogLines = 10;
constexpr int kWriteLines = 4;

// Adds the frame and the document margin on both sides to the height of the text, since a height
// of the bare lines would cut off the last one.
int linesHeight(const QPlainTextEdit* edit, int lines)
{
    return QFontMetrics(edit->font()).lineSpacing() * lines + 2 * edit->frameWidth() +
           2 * int(edit->document()->documentMargin());
}

QString hexText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

} // namespace

HexArrayItem::HexArrayItem(const Json& description, ProtocolItemBase* parent)
    : ProtocolItemBase(parent)
{
    if (description.contains(kName))
        name_ = QString::fromStdString(description.at(kName).get<std::string>());
    lengthCodec_.parse(description.at("length").at(kDataType).get<std::string>(), 1.0);
    writeLengthCodec_.init(ZcVariantSimple::DataType(lengthCodec_.type), lengthCodec_.multiply);
    // An empty array is the shortest valid item, so the least length is that of the length field
    // alone.
    minimumLength_ = lengthCodec_.size;
    variableSize_ = true;
    // The names stand in the order in which updateValue appends its two values; the two orders
    // must change together.
    appendVariantName(QStringLiteral("data_length"));
    appendVariantName(QStringLiteral("hex_array"));
}

// Text such as "12.7" is no integer, so it goes through double and is cut to 12. Text that is no
// number gives -1, which requireArray rejects as negative.
qint64 HexArrayItem::countOf(const QVariant& field)
{
    // Capped because a value above the signed range would turn negative in a plain conversion.
    if (field.userType() == QMetaType::ULongLong)
        return qint64(qMin<qulonglong>(field.toULongLong(), qulonglong(std::numeric_limits<qint64>::max())));
    bool ok = false;
    const qint64 count = field.toLongLong(&ok);
    if (ok)
        return count;
    // A floating field decodes to text.
    const double value = field.toDouble(&ok);
    if (!ok || std::isnan(value))
        return -1;
    // Converting a double outside the range of qint64 is undefined. The range ends near 9.22e18,
    // so this bound lies just inside it and also catches plus infinity.
    if (value >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2e18) // also minus infinity, which has no integer
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

void HexArrayItem::requireArray(qint64 count, int position, bool received) const
{
    if (count < 0)
        throw std::runtime_error("hex_array count " + std::to_string(count) + " is negative");
    // The cap comes before the narrowing: 4294967297 cast straight to int would become 1 and pass
    // as a one-byte array.
    const int bytes = int(qMin<qint64>(count, std::numeric_limits<int>::max()));
    if (received)
        requireReceivedBytes(position, bytes);
    else
        requireSentBytes(position, bytes);
}

void HexArrayItem::updateValue(const char* data, int* position, QHash<QString, QVariant>* namedValues,
                               QList<QVariant>* values)
{
    Q_UNUSED(namedValues)
    const qint64 count = countOf(lengthCodec_.update(data, position));
    // Has to precede the copy, because QByteArray reads count bytes from the pointer without
    // knowing where the frame ends.
    requireArray(count, *position, true);
    const QByteArray array(data + *position, int(count));
    *position += int(count);
    // Making room before adding keeps the queue within the limit however long no refresh comes.
    if (int(receivedArrays_.size()) >= kReceivedArraysLimit)
        receivedArrays_.pop_front();
    // The time is stored with the array because the refresh may come many frames later.
    const RootItem* root = rootItem();
    receivedArrays_.push_back(ReceivedFrame{root ? root->receivedFrameTime() : QString(), array});
    values->append(array.size());
    values->append(hexText(array));
}

void HexArrayItem::updateGuiFromReceived()
{
    // Called before the empty test, so the box is there after the first refresh even when no array
    // has arrived.
    generateGui();
    if (receivedArrays_.empty())
        return;
    if (readEdit_) {
        // One paragraph per array: its time line, then its bytes.
        QString text;
        for (const ReceivedFrame& received : receivedArrays_) {
            if (!text.isEmpty())
                text += QLatin1Char('\n');
            text += received.time + QLatin1Char('\n') + hexText(received.frame);
        }
        // One append for the whole queue; the block limit set in generateGui then drops the oldest
        // paragraphs.
        readEdit_->appendPlainText(text);
    }
    receivedArrays_.clear();
}

void HexArrayItem::generateGui()
{
    // Without a block as parent there is nowhere to place the box, so it stays null. Once built,
    // further calls return here, which lets every refresh call this method.
    auto* block = dynamic_cast<PureBlockItem*>(parent_);
    if (!block || box_)
        return;
    box_ = new QGroupBox(name_);
    block->addSubItem(box_);
    auto* layout = new QVBoxLayout(box_);
    layout->setContentsMargins(0, 8, 0, 0);
    const RootItem* root = rootItem();
    if (root && root->isForRead()) {
        readEdit_ = new QPlainTextEdit(box_);
        readEdit_->setReadOnly(true);
        readEdit_->setFont(monospaceFont());
        // Two lines an array.
        readEdit_->setMaximumBlockCount(2 * kReceivedArraysLimit);
        // Width and height are both measured from the edit's own font, so the font must be set
        // before them.
        readEdit_->setMinimumWidth(fontWidth(readEdit_->font(), kLineCharacters));
        readEdit_->setMaximumHeight(linesHeight(readEdit_, kLogLines));
        layout->addWidget(readEdit_);
    }
    if (root && root->isForWrite()) {
        writeEdit_ = new QPlainTextEdit(box_);
        writeEdit_->setFont(monospaceFont());
        writeEdit_->setMinimumWidth(fontWidth(writeEdit_->font(), kLineCharacters));
        writeEdit_->setMaximumHeight(linesHeight(writeEdit_, kWriteLines));
        layout->addWidget(writeEdit_);
        refusalLabel_ = ValueItem::makeRefusalLabel(box_);
        layout->addWidget(refusalLabel_);
    }
}

void HexArrayItem::updateDataFromGui(QByteArray* out)
{
    const QByteArray bytes = writeEdit_ ? ZAlgo::StringToHex(writeEdit_->toPlainText()) : QByteArray();
    const double largest = writeLengthCodec_.largestCount();
    QString refusal;
    // If the largest count is 255, 255 bytes still pass and 300 are refused.
    if (bytes.size() > largest) {
        // Zeros hold the count's place: the frame keeps its size.
        refusal = tr("%1: %2 bytes do not fit, the length field (%3) takes counts up to %4")
                      .arg(name_.isEmpty() ? QStringLiteral("hex_array") : name_, QString::number(bytes.size()),
                           ZcVariantSimple::typeNames().value(writeLengthCodec_.type),
                           QString::number(qint64(largest)));
        out->append(QByteArray(writeLengthCodec_.size, '\0'));
    } else {
        writeLengthCodec_.updateRawData(QVariant(bytes.size()), out);
    }
    out->append(bytes);
    // Set on every call, so an earlier refusal disappears once the text fits again.
    if (writeEdit_)
        writeEdit_->setToolTip(refusal);
    if (refusalLabel_)
        ValueItem::showRefusals(refusalLabel_, refusal.isEmpty() ? QStringList() : QStringList{refusal});
    if (RootItem* root = rootItem(); root && !refusal.isEmpty())
        root->refuseValues({refusal});
}

void HexArrayItem::updateGuiForWrite(const char* data, int* position)
{
    // Uses the composing codec and the check for sent bytes; nothing is queued or exported here.
    const qint64 count = countOf(writeLengthCodec_.update(data, position));
    requireArray(count, *position, false);
    const QByteArray array(data + *position, int(count));
    *position += int(count);
    if (writeEdit_)
        writeEdit_->setPlainText(hexText(array));
}

} // namespace CustomizeProtocol
