#pragma once

#include "ModelView/Model/Resource/baseresourceitem.h"
#include "ModelView/Model/resourcetype.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

class DataWidgetBaseFactory;
class ModelManager;
class ProtocolBase;
class QObject;

// What the UWB frame decoders share: the length rule of the variable-length
// frames, the check that a frame's blocks lie inside it, publishing into the
// model and their log lines.
namespace Pellaron {

// The column every decoder writes its live values into.
constexpr int kValueColumn = 6;

// The length rule of the variable-length node frames, run by the frame
// extraction: undecided (false) with fewer than 4 bytes; else the unsigned
// 16-bit little-endian length at offset 2 becomes the protocol's length_
// when it is at least minLength_ (a smaller value keeps the previous length),
// and the length is known (true).
bool updateVariableLength(ProtocolBase& protocol, const char* data, unsigned long available);

// Whether count blocks of blockSize bytes, following a head of headSize
// bytes, lie wholly before the checksum byte of a frame of frameSize bytes.
bool blocksFit(int frameSize, int headSize, int blockSize, int count);

// The resource of the model, made on first use (ModelManager::getResourceItem)
// and never fixed; null when there is no model or it does not offer the
// kind. The factory goes to the model, or is deleted when there is no item.
BaseResourceItem* requestResource(ModelManager* model, ResourceType type, const QString& belong, const QString& name,
                                  bool isUsed = true, DataWidgetBaseFactory* factory = nullptr);

// Writes a live value; an absent item (a kind the model does not offer) is
// skipped.
inline void writeValue(BaseResourceItem* item, const QVariant& value)
{
    if (item)
        item->setData(kValueColumn, value);
}

// The computer's local time in ms since midnight, 0 when it is invalid.
qint32 localTimeOfDay();

// The bytes as lower-case hexadecimal pairs separated by one blank.
QString hexText(const QByteArray& bytes);

// Debug line of a node whose role the frame does not expect (only while the
// debug output is switched on, as the next one).
void logInvalidRole(qint8 role, quint8 id, const QByteArray& frame);

// Debug line of a frame that passed its checksum but whose blocks do not fit
// in it; the frame is dropped.
void logIncompleteFrame(const QString& protocolName, const QByteArray& frame);

// The one instance of a decoder class: made on the first createInstance
// call (once, in the GUI thread, by the protocol switch), returned by every
// later one. The decoder's constructor is private and this class its friend,
// so the decoder being destroyed is always the instance.
template <typename Decoder>
class DecoderInstance
{
public:
    static Decoder* me;
    static Decoder* createInstance(QObject* parent = nullptr)
    {
        if (!me)
            me = new Decoder(parent);
        return me;
    }

protected:
    DecoderInstance() = default;
    ~DecoderInstance() { me = nullptr; }
};

template <typename Decoder>
Decoder* DecoderInstance<Decoder>::me = nullptr;

} // namespace Pellaron
