#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class ModelManager;
class QWidget;
namespace CustomizeProtocol {
class GeneralProtocol;
class WidgetGeneralProtocol;
}

// A set of customized protocols that together hold every kind of item
// (reserved bytes, flags, hex arrays, values of every element type, scaled
// and in arrays, lines, groups and id-tagged blocks with integer and
// role-and-id ids, nested) and every kind of check (fixed closing bytes,
// sums of one to eight bytes, XOR, CRC-8/16/32/64 reflected and not), with
// and without a length field. The fuzz targets of decoding and composing
// share it; the seed maker composes its frames.
namespace ZFuzz {

// What the program needs of a frame the protocol composed: as many bytes
// as its items take (more only with items of variable size), and, when its
// length field can tell the size and its check stands last, a length field
// that tells the frame's size and a check that passes. Fails otherwise.
void checkComposedFrame(CustomizeProtocol::GeneralProtocol* protocol, const QByteArray& composed);

// Every id-tagged item of the protocol's tree keeps at most its limit of
// blocks, and the tree at most its own. Fails otherwise.
void checkIdBlocks(CustomizeProtocol::GeneralProtocol* protocol);

// The widgets of a protocol's window that a user edits to compose a frame
// (edit fields, hex editors, the flags' boxes), in the window's order.
QList<QWidget*> writeWidgets(CustomizeProtocol::WidgetGeneralProtocol* window);

// The descriptions, one protocol each, as a protocol file holds them.
const QList<QString>& customizedDescriptions();

// The protocols of the set with their windows, in a model of their own that
// is current while the set lives.
class CustomizedSet
{
public:
    CustomizedSet();
    ~CustomizedSet();

    CustomizedSet(const CustomizedSet&) = delete;
    CustomizedSet& operator=(const CustomizedSet&) = delete;

    int size() const { return int(protocols_.size()); }
    CustomizeProtocol::GeneralProtocol* protocol(int index) const { return protocols_.at(size_t(index)).get(); }
    // Null for a protocol that neither reads nor writes a window's frames.
    CustomizeProtocol::WidgetGeneralProtocol* window(int index) const { return windows_.at(size_t(index)).get(); }

private:
    std::unique_ptr<ModelManager> model_;
    std::vector<std::unique_ptr<CustomizeProtocol::GeneralProtocol>> protocols_;
    std::vector<std::unique_ptr<CustomizeProtocol::WidgetGeneralProtocol>> windows_;
};

} // namespace ZFuzz
