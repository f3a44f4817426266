// Writes the seed inputs of the fuzz targets from the real formats:
//   fuzz_seeds <folder>   makes <folder>/fuzz_<target>/seed_* for every target.
// The committed corpora under fuzz/corpus/ began as its output; inputs the
// fuzzers found to fail stay there beside them.
#include "customizedset.h"
#include "damagedjournals.h"
#include "fuzzsupport.h"
#include "recordingfile.h"
#include "scriptabledevice.h"
#include "uwbtestsupport.h"

#include "ModelView/Model/Container/basecontainermodel.h"
#include "ModelView/Model/Resource/datawidgetbasefactory.h"
#include "ModelView/Model/Window/windowmodel.h"
#include "ModelView/Model/modelmanager.h"
#include "common/zalgo.h"
#include "common/zcolorschememanager.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/widgetgeneralprotocol.h"
#include "device_link/export/exportjournal.h"
#include "device_link/system/pellaronrole.h"
#include "products/aoa/aoaprotocolparameter.h"
#include "products/pellaron/config/protocolparameter.h"
#include "products/quenvira/protocolparameter.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdio>
#include <tuple>

using namespace Pellaron;

namespace {

// Set once by main() before the first put(). Left empty, it would make put() build paths from the
// file system's root, such as "/fuzz_layout_file".
QString outFolder;

// Makes the target's folder on demand and replaces a seed of the same name, so two seeds of one
// target need different names or the later one wins. An unopened file or a short write ends the
// process, leaving the seeds written before it in place.
void put(const QString& target, const QString& name, const QByteArray& bytes)
{
    const QString dir = outFolder + QStringLiteral("/fuzz_") + target;
    QDir().mkpath(dir);
    QFile file(dir + QStringLiteral("/seed_") + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        ZFuzz::fail(QStringLiteral("cannot write ") + file.fileName());
}

// A file that cannot be opened gives the same empty bytes as an empty one. A caller that passes
// the result straight to put() therefore writes an empty seed and gets no error.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The values are computed from i, so no two nodes of a frame are alike: node 0 carries 1000, 150
// and 160, node 2 carries 1074, 152 and 162. A count of 0 gives an empty list.
QList<RangeNode> rangeNodes(int count)
{
    QList<RangeNode> nodes;
    for (int i = 0; i < count; ++i)
        nodes << RangeNode{kRoleAnchor, i, 1000 + 37 * i, 150 + i, 160 + i};
    return nodes;
}

// The node count is all that differs between calls: 4 for the common sample, 10 for the extraction
// seed with two frames back to back, 30 for the fullest decoder seed.
QByteArray sampleNodeFrame2(int nodes)
{
    NodeFrame2Head h;
    h.systemTime = 123456;
    h.pos[0] = 1500, h.pos[1] = -2500, h.pos[2] = 800;
    h.angle[0] = 9000, h.angle[2] = -4500;
    h.q[0] = 1.0f;
    h.gyro[1] = 0.25f;
    h.millivolts = 3700;
    return nodeFrame2(h, rangeNodes(nodes));
}

QByteArray sampleTagFrame()
{
    TagFrame t;
    t.id = 3;
    t.pos[0] = 1200, t.dis[0] = 4000, t.dis[7] = 80;
    t.q[0] = 1.0f, t.millivolts = 3600;
    return tagFrame0(t);
}

QByteArray sampleAnchorFrame()
{
    return anchorFrame0({{0, 0, 0, 0, {100, 200, 300, 400, 0, 0, 0, 0}}, {1, 5000, 0, 1200, {1, 2, 3, 4, 5, 6, 7, 8}}},
                        1000, 10, 3300, 98765, 0, kRoleAnchor);
}

// Both the order and the names matter to the callers. frameExtractionSeeds() picks frames by
// position (1 to 4 and 6), while decoderSeeds() looks up the decoder number by name. A frame
// inserted in the middle shifts the positions, and a renamed one loses its number.
QList<QPair<QString, QByteArray>> sampleFrames()
{
    return {{"node0", nodeFrame0({{kRoleTag, 1, "hello"}, {kRoleAnchor, 2, QByteArray(40, '\x7f')}})},
            {"node1", nodeFrame1(kRoleTag, 1, 1000, 2000, 3300, {{kRoleAnchor, 0, 100, 200, 300}, {kRoleAnchor, 1, -5, 0, 7}})},
            {"node2", sampleNodeFrame2(4)},
            {"node3", nodeFrame3(500, 600, 3400, rangeNodes(3))},
            {"anchor0", sampleAnchorFrame()},
            {"tag0", sampleTagFrame()},
            {"error0", errorFrame0(kRoleTag, 9, 4242, 0x05, 1, 0, 2)}};
}

void frameExtractionSeeds()
{
    const auto frames = sampleFrames();
    QByteArray all;
    for (const auto& f : frames)
        all += f.second;
    put("frame_extraction", "all_frames", char(0x80) + all);
    put("frame_extraction", "all_frames_uncut", char(0xFF) + all);
    put("frame_extraction", "node2_ten_nodes", char(0x40) + sampleNodeFrame2(10) + sampleNodeFrame2(10));
    // The explicit lengths matter: the first literal starts with a zero byte, and without its
    // length of 4 QByteArray would take it for an empty string.
    put("frame_extraction", "garbage_around", char(0x10) + QByteArray("\x00\x55\x13\x55", 4) + frames.at(1).second
                                                   + QByteArray("\x55\x04\x10", 3));
    QByteArray badSum = frames.at(3).second;
    // Adding one breaks the checksum whatever it was, since 0xFF wraps to 0x00 and still differs.
    // The intact copy of the same frame comes right after it, so the stream holds a frame to
    // recover to.
    badSum[badSum.size() - 1] = char(badSum.at(badSum.size() - 1) + 1);
    put("frame_extraction", "bad_sum_then_good", char(0x60) + badSum + frames.at(3).second);
    QByteArray longDeclared = frames.at(3).second;
    // Bytes 2 and 3 are the length field, low byte first, so the frame now declares 65535 bytes,
    // far more than the seed holds. The node frame 2 appended below lies wholly inside that
    // declared range.
    longDeclared[2] = char(0xFF), longDeclared[3] = char(0xFF);
    put("frame_extraction", "long_declared_length", char(0x30) + longDeclared + frames.at(2).second);
    put("frame_extraction", "headers_only", char(0x80) + QByteArray("\x55\x04\x55\x04\x54\xFA\x55", 7));
    put("frame_extraction", "anchor_split", char(0x7F) + frames.at(4).second + frames.at(6).second);
}

// Writes seeds in the input layout of fuzz_uwb_decoders.cpp: a chooser byte, then the frame
// without the header, which the target puts back itself. The low four bits of the chooser are
// positions in its subjects() list: 0 to 3 for node frames 0 to 3, then anchor 4, tag 5, error 6,
// angle of arrival 7, node frame 4 8, and the sentences 9 to 11. Reordering that list sends these
// seeds to other decoders without any error.
void decoderSeeds()
{
    const auto frames = sampleFrames();
    const QMap<QString, int> selector{{"node0", 0}, {"node1", 1}, {"node2", 2}, {"node3", 3},
                                      {"anchor0", 4}, {"tag0", 5},  {"error0", 6}};
    for (const auto& f : frames) {
        // value() returns 0 for a name that selector does not hold, so a sample frame added
        // without an entry here would go to the decoder of node frame 0.
        const int choice = selector.value(f.first);
        // mid(2) drops the two header bytes that the target prepends; left in, they would stand
        // twice and push each field two places on.
        put("uwb_decoders", f.first, char(choice) + f.second.mid(2));
        // With bit 7 set the target uses the length field as it stands; otherwise it writes the
        // input's size there. The bit makes a difference for the variable-length frames alone: the
        // anchor, tag and error frames have a fixed length, so their two seeds decode alike.
        put("uwb_decoders", f.first + "_length_kept", char(choice | 0x80) + f.second.mid(2));
    }
    put("uwb_decoders", "node2_full", char(2) + sampleNodeFrame2(30).mid(2));
    put("uwb_decoders", "node0_empty", char(0) + nodeFrame0({}).mid(2));
    // The target computes the checksum itself after cutting the frame, so an odd value inside a
    // frame is not stopped by the sum.
    put("uwb_decoders", "node3_count_too_big", char(3) + nodeFrame3(1, 2, 3, rangeNodes(2), 9).mid(2));
    const QByteArray aoa = ScriptableDevice::aoaNodeFrame(kRoleAnchor, 1, 1000, 2000, 3700,
                                                          {{kRoleTag, 5, 10000, -200, 200, 181}, {kRoleTag, 7, -1, -32768, 0, 255}});
    put("uwb_decoders", "aoa0", char(7) + aoa.mid(2));
    put("uwb_decoders", "aoa0_length_kept", char(7 | 0x80) + aoa.mid(2));
    put("uwb_decoders", "aoa0_empty", char(7) + ScriptableDevice::aoaNodeFrame(kRoleTag, 2, 0, 0, 0, {}).mid(2));
    // The length field is kept here, so the decoder sees the length the frame was built with
    // rather than one the target derives from the input's size.
    put("uwb_decoders", "aoa0_count_too_big",
        char(7 | 0x80) + ScriptableDevice::aoaNodeFrame(kRoleTag, 2, 0, 0, 0, {{kRoleAnchor, 1, 5, 5, 5, 5}}, 9).mid(2));

    const QByteArray node4 = nodeFrame4(kRoleAnchor, 5, 123456, 987654, 3300,
                                        {{5, 66, {{3, 0xFFFFFF}, {1, 1000}}}, {9, 70, {}}, {2, 60, {{7, 12}}}});
    put("uwb_decoders", "node4", char(8) + node4.mid(2));
    put("uwb_decoders", "node4_length_kept", char(8 | 0x80) + node4.mid(2));
    put("uwb_decoders", "node4_empty", char(8) + nodeFrame4(kRoleAnchor, 5, 1, 2, 3300, {}).mid(2));
    put("uwb_decoders", "node4_anchor_count_too_big",
        char(8) + nodeFrame4(kRoleAnchor, 5, 1, 2, 3300, {{5, 66, {{3, 10}}, 200}}).mid(2));
    // sentences: what follows "$<id>,"
    const QList<QPair<QString, QByteArray>> sentences{
        {"gpgga", "GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,"},
        {"gpgsa", "GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"},
        {"gprmc", "GPRMC,092750.000,A,5321.6802,N,00630.3372,W,0.02,31.66,280511,,,A,EXTRA"}};
    for (int i = 0; i < sentences.size(); ++i) {
        // A sentence's header is seven characters, "$GPGGA," for one, hence mid(7) where the
        // binary frames use mid(2).
        const QByteArray sentence = nmeaSentence(sentences.at(i).second);
        put("uwb_decoders", sentences.at(i).first, char(9 + i) + sentence.mid(7));
        // Bit 6 asks the target for lower-case digits in the closing XOR, which it writes over the
        // two given. For the third sentence the chooser is 11 | 0x40, that is 0x4B, whose low four
        // bits still select decoder 11.
        put("uwb_decoders", sentences.at(i).first + "_lower_case", char((9 + i) | 0x40) + sentence.mid(7));
    }
    // Without "\r\n" the target's cut finds no end and returns before any decoding, as for a
    // sentence that is still arriving.
    put("uwb_decoders", "gpgga_no_tail", char(9) + QByteArray("1,2,3*00"));
    // Fuller frames: many tag blocks, many angle-of-arrival tags, sentences
    // of the other hemispheres, empty parts and every satellite.
    QList<TagBlock> tags;
    // Twelve tags with ids 0 to 11 carry four ranges each. Among them are 0 and 0xFFFFFF, the
    // lowest and highest values that 24 bits can hold.
    for (int t = 0; t < 12; ++t)
        tags << TagBlock{t, 60 + t, {{0, 1000u + quint32(t)}, {1, 2000u}, {2, 0xFFFFFFu}, {3, 0u}}};
    put("uwb_decoders", "node4_many_tags", char(8) + nodeFrame4(kRoleTag, 250, 1, 2, 3700, tags).mid(2));
    QList<ScriptableDevice::AoaBlock> aoaTags;
    // The angle runs from -9000 to 9000 in steps of 2000, which fits in qint16. More tags would
    // soon leave that range: t = 21 gives 33000, above the limit of 32767.
    for (int t = 0; t < 10; ++t)
        aoaTags << ScriptableDevice::AoaBlock{quint8(kRoleTag), quint8(t), 1000 * t, qint16(-9000 + 2000 * t),
                                              quint8(100 + t), quint8(150 + t)};
    put("uwb_decoders", "aoa0_many",
        char(7) + ScriptableDevice::aoaNodeFrame(kRoleAnchor, 0, 5, 6, 3300, aoaTags).mid(2));
    const QList<QPair<QString, QByteArray>> moreSentences{
        {"gpgga_south_east", "GPGGA,235959.999,3352.1280,S,15112.5570,E,2,12,0.8,-12.5,M,-20.1,M,1.2,0001"},
        {"gpgga_empty_parts", "GPGGA,,,,,,0,,,,,,,,"},
        {"gpgsa_all_satellites", "GPGSA,M,2,01,02,03,04,05,06,07,08,09,10,11,12,1.0,0.9,0.5"},
        {"gprmc_void", "GPRMC,000000.00,V,,,,,,,010100,,,N"}};
    for (int i = 0; i < moreSentences.size(); ++i) {
        // The first two sentences are both GPGGA, so the decoder number trails the index by one
        // from there on: i = 0 and 1 give 9, i = 2 gives 10, i = 3 gives 11. The formula holds
        // just for this order of the list.
        const int decoder = i < 2 ? 9 : 9 + i - 1;
        put("uwb_decoders", moreSentences.at(i).first, char(decoder) + nmeaSentence(moreSentences.at(i).second).mid(7));
    }
    // With nothing between the header and "\r\n", this is the shortest sentence the target's cut
    // lets through.
    put("uwb_decoders", "gpgga_short", char(9) + QByteArray("\r\n"));
}

// Lets a real ModelManager write the layouts, one untouched after loading and one with windows,
// containers and resources added. Both use the same path, and each manager lives in its own block,
// so it is destroyed before the file is read and before the next one starts.
void layoutSeeds()
{
    const QString file = ZFuzz::scratchDir() + QStringLiteral("/seed_layout.ini");
    const QList<ResourceType> types{ResourceType::Data, ResourceType::Line, ResourceType::Scatter,
                                    ResourceType::Attitude, ResourceType::Scatter3D};
    {
        QFile::remove(file);
        ModelManager manager(file, types);
        manager.load();
        manager.save();
    }
    put("layout_file", "defaults", readFile(file));
    {
        // Without this the second manager would load the layout that the first one saved, instead
        // of starting from no file at all.
        QFile::remove(file);
        ModelManager manager(file, types);
        manager.load();
        WindowModel* windows = manager.windowModel();
        // first() needs a non-empty list, so this counts on load() having set up at least one
        // window even without a file. The next line passes null instead of an existing window to
        // start from.
        windows->addNew(windows->item(windows->windowNames().first()));
        windows->addNew(nullptr);
        manager.containerModels().value(ResourceType::Line)->appendNewItem(nullptr);
        manager.containerModels().value(ResourceType::Scatter)->appendNewItem(nullptr);
        // The names carry characters that need care in an INI file or in a list: comma, semicolon,
        // percent sign, both kinds of quote, brackets and a micro sign outside ASCII.
        const QStringList names{"pos_x(m)", "a,b;c%d", "quote\"and'apostrophe", QString::fromUtf8("Entfernung \xc2\xb5m")};
        // Each of the five types gets the same four names, twenty requests in all, so a name on
        // its own does not tell the resources apart; the type is needed too.
        for (ResourceType type : types) {
            for (const QString& name : names)
                manager.getResourceItem(type, QStringLiteral("Zolta_Pellaron_Node_Frame2"), name);
        }
        manager.tryActivateResource();
        manager.save();
    }
    put("layout_file", "rich", readFile(file));
    put("layout_file", "empty", QByteArray());
}

void recordingSeeds()
{
    const auto frames = sampleFrames();
    QList<recfile::Chunk> chunks;
    qint64 ms = 0;
    for (const auto& f : frames) {
        // Each frame is split after its tenth byte into two chunks with the same time, so a reader
        // has to join chunks to get a frame back. Seven frames make fourteen chunks at 0, 0, 7, 7
        // and so on up to 42.
        chunks << recfile::Chunk{ms, f.second.left(10)} << recfile::Chunk{ms, f.second.mid(10)};
        ms += 7;
    }
    const QByteArray plain = recfile::build(chunks);
    put("recording_file", "frames", char(0) + plain);
    put("recording_file", "frames_fitted", char(1) + plain);
    // The first four chunks are two whole frames, at times 0 and 7. Two of the stamps share the
    // time 7, one with text outside ASCII and one with a null string.
    put("recording_file", "stamps", char(0) + recfile::build(chunks.mid(0, 4), {{0, "start"}, {7, QString::fromUtf8("\xe6\xa0\x87")}, {7, QString()}}));
    QByteArray nullChunk = recfile::build({{0, "ab"}, {5, QByteArray()}, {9, "cd"}});
    // The second chunk's length as "none".
    const qint64 dataOffset = recfile::field(nullChunk, recfile::DataOffset);
    // The first chunk is stored as four length bytes and the two bytes "ab", so the second chunk's
    // length starts six bytes after the data offset. Changing the first chunk's text means
    // changing the 2 here.
    qToLittleEndian<quint32>(0xFFFFFFFFu, nullChunk.data() + dataOffset + 4 + 2);
    recfile::seal(nullChunk);
    put("recording_file", "null_chunk", char(0) + nullChunk);
    put("recording_file", "empty_recording", char(0) + QByteArray(81, '\0'));
}

// fuzz_recording_recovery.cpp: the chunks a recorder wrote (their sizes and
// times), and damages done to its journal afterwards: whole, and damaged
// once in each way (ranges moved and copied before their place too), and in
// a few ways together.
void recordingRecoverySeeds()
{
    // The first byte is the number of chunks, one byte each after it. Whatever follows those 40
    // bytes is read as damage, so the count and the loop's limit have to change together.
    QByteArray chunks(1, char(40));
    // The top two bits cycle through 0 to 3 and the low six hold a size code. Taking the remainder
    // by 63 keeps the usual codes within 0 to 62, so code 63 occurs for i = 7 alone. Examples: i =
    // 0 gives 0x05, i = 1 gives 0x4C, i = 7 gives 0xFF.
    for (int i = 0; i < 40; ++i)
        chunks += char(((i % 4) << 6) | (i == 7 ? 0x3f : (5 + 7 * i) % 63));
    // Builds one damage of six bytes: the kind, the place in two bytes, the length in two bytes
    // and a value. The place is a fraction of 65536, so 0.5 becomes 32768. It has to stay below 1,
    // because 1.0 gives 65536, whose low two bytes are zero, the same as place 0.
    const auto damage = [](int what, double where, int bytes, int value) {
        QByteArray d(1, char(what));
        d += recfile::le32(quint32(where * 65536)).left(2);
        d += recfile::le32(quint32(bytes)).left(2);
        return d + char(value);
    };
    put("recording_recovery", "whole", chunks);
    // Each entry is a seed name, the kind of damage and its length. The loop below applies each
    // one halfway through the journal with the value 3, so the seeds differ in nothing but kind
    // and length.
    const QList<std::tuple<const char*, int, int>> ways{
        {"noise", 0, 200},  {"zeros", 1, 512},   {"deleted", 2, 150}, {"put_in", 3, 3},
        {"written_twice", 4, 300}, {"another_run", 5, 0}, {"cut", 6, 0}, {"bit_flipped", 7, 0},
        {"length_swallowing", 8, 400}, {"zeros_at_end", 9, 4096}, {"moved_before", 10, 300},
        {"copied_before", 11, 300}};
    for (const auto& way : ways)
        put("recording_recovery", std::get<0>(way), chunks + damage(std::get<1>(way), 0.5, std::get<2>(way), 3));
    put("recording_recovery", "head_zeroed", chunks + damage(1, 0, 16, 0));
    // Two damages in a row, a long run of zeros at 0.8 and another kind near the end, since
    // damages are simply appended one after the other.
    put("recording_recovery", "power_loss",
        chunks + damage(1, 0.8, 8192, 0) + damage(9, 0.99, 4096, 0));
    put("recording_recovery", "three_damages",
        chunks + damage(2, 0.3, 90, 0) + damage(4, 0.6, 200, 40) + damage(0, 0.9, 33, 0));
    put("recording_recovery", "two_ranges_moved", chunks + damage(10, 0.6, 250, 64) + damage(10, 0.2, 250, 180));
    put("recording_recovery", "head_zeroed_copy_placed_first", chunks + damage(1, 0, 16, 0) + damage(11, 0.7, 120, 0));
    put("recording_recovery", "empty", QByteArray(1, '\0'));
    // A byte after the last damage: what became of the run's folder besides
    // (1 a description naming an export, 2 an export's own, 3 none, 4
    // garbage, 5 an export's sheet journal beside).
    for (const auto& folder : QList<std::pair<const char*, char>>{{"described_as_an_export", 1},
                                                                 {"an_exports_description", 2},
                                                                 {"description_lost", 3},
                                                                 {"description_garbage", 4},
                                                                 {"sheet_journal_beside", 5}})
        put("recording_recovery", folder.first, chunks + damage(2, 0.3, 90, 0) + folder.second);
    // That byte / 6: the names the run is started with and described with,
    // and what its folder reaches outside (savedrun.cpp), with its
    // description intact and lost.
    for (int naming = 1; naming < 19; ++naming) {
        // One byte carries both choices as 6 * naming + folder, so folder has to stay below 6 to
        // be split off again: naming 17 with folder 3 gives 105, and 105 / 6 is 17 with 3 left
        // over. The highest value is 111, which fits in a char even where it is signed.
        for (const int folder : {0, 3})
            put("recording_recovery", QStringLiteral("naming_%1_folder_%2").arg(naming).arg(folder),
                chunks + damage(2, 0.3, 90, 0) + char(6 * naming + folder));
    }
    // Links under the names of the work files of a journal out of order.
    put("recording_recovery", "naming_17_records_moved", chunks + damage(10, 0.6, 250, 64) + char(6 * 17));
}

// fuzz_export_recovery.cpp: the numbers of fields the description tells,
// then a sheet's row journal.
void exportRecoverySeeds()
{
    // Layout of an unchecked seed: the number of widths, each width in one byte, the rows as
    // ExportJournal encodes them, then the tail as raw bytes. The tail is where hand-written or
    // cut lines go, which encodeRow() would not produce. A width above 255 would not fit its byte.
    const auto seed = [](const QList<int>& widths, const QList<QList<QVariant>>& rows, const QByteArray& tail) {
        QByteArray bytes(1, char(widths.size()));
        for (const int width : widths)
            bytes += char(width);
        for (const QList<QVariant>& row : rows)
            bytes += ExportJournal::encodeRow(row);
        return bytes + tail;
    };
    // Node frame 2's rows: 26 fields up to the node count, 5 a node.
    QList<QVariant> titles;
    for (int i = 0; i < 25; ++i)
        titles << QStringLiteral("t%1").arg(i);
    titles << QStringLiteral("nodeCount") << QStringLiteral("role") << QStringLiteral("id") << QStringLiteral("dis(m)")
           << QStringLiteral("fpRssi(dB)") << QStringLiteral("rxRssi(dB)");
    QList<QList<QVariant>> nodeRows{titles};
    // The node counts differ from row to row, so the rows differ in their number of fields, down
    // to a row with no node at all.
    for (const int nodes : {3, 3, 4, 3, 2, 0}) {
        QList<QVariant> row;
        for (int i = 0; i < 25; ++i)
            row << 1000 + i * 0.25;
        row << nodes;
        for (int k = 0; k < nodes * 5; ++k)
            row << k - 3;
        nodeRows << row;
    }
    // The widths follow from 26 + 5 * nodes: 3 nodes give 41, 4 give 46, 2 give 36 and 0 gives 26.
    // A new node count in the list above needs its width added here.
    put("export_recovery", "node_frame_2", seed({41, 46, 36, 26}, nodeRows, QByteArray()));
    // No widths are told here, so the seed starts with a zero byte. The tail ends inside a quoted
    // field, like a line cut off while it was being written.
    put("export_recovery", "node_frame_2_earlier_version", seed({}, nodeRows, "1000,1000.25,\"cut"));
    // Values that are awkward in CSV or in a spreadsheet's XML: quotes and a line break inside a
    // field, text that looks like an _x0041_ escape, control characters, a leading byte order
    // mark, U+FFFF, a NUL, an invalid QVariant and doubles near both ends of the range. Every row
    // has three fields, matching the width 3 in the seeds below.
    const QList<QList<QVariant>> texts{
        {QStringLiteral("n"), QStringLiteral("name"), QStringLiteral("odd")},
        {1, QStringLiteral("a,b \"quoted\"\r\n"), true},
        {2, QStringLiteral("_x0041_ \x01\x0b"), false},
        {3, QString(QChar(0xFEFF)) + QStringLiteral("first") + QChar(0xFFFF), QVariant()},
        {4, QStringLiteral("nul").append(QChar(0)), 1e300},
        {5, QString::fromUtf8("\xe8\xb7\x9d\xe7\xa6\xbb(m)"), -2.5e-308}};
    // The tail adds lines by hand: one with the byte 0xFF, which never occurs in valid UTF-8, one
    // with a quote in the middle of a quoted field, and a plain one after them.
    put("export_recovery", "texts", seed({3}, texts, "6,\"r\xffw\",TRUE\r\n7,\"stray\"quote\",\r\n8,x,FALSE\r\n"));
    // The tail is 65536 bytes of "1," without a line end, after a title row and one intact row.
    put("export_recovery", "line_without_end", seed({3}, texts.mid(0, 2), QByteArray("1,").repeated(32768)));

    // Checked journals: 0x80 (with what became of the run's folder in bits
    // 4 and 5), the rows (a byte each: fields and their kinds), then damage
    // of six bytes each (kind, place, length, extra).
    const auto checked = [](const QByteArray& rows, const QList<QByteArray>& damage, char first = char(0x80)) {
        // The row count takes one byte, and each damage is padded or cut to exactly six, so that
        // the next one starts where a reader stepping by six expects it. A shorter record left
        // unpadded would shift the ones after it.
        QByteArray bytes(1, first);
        bytes += char(rows.size()) + rows;
        for (const QByteArray& d : damage)
            bytes += d.leftJustified(6, '\0', true);
        return bytes;
    };
    // Place and length are two bytes each, low byte first: place 500 becomes F4 01. Together with
    // the kind and the extra byte that makes the six bytes checked() writes for each damage.
    const auto damage = [](int kind, int place, int length, int extra) {
        return QByteArray() + char(kind) + char(place & 0xff) + char(place >> 8) + char(length & 0xff)
            + char(length >> 8) + char(extra);
    };
    const QByteArray rows("\x05\x2d\x43\x15\x0c\xc2\x05\x3b\x29\x11\x05\x05", 12);
    put("export_recovery", "checked_intact", checked(rows, {}));
    put("export_recovery", "checked_lines_repeated_and_deleted",
        checked(rows, {damage(0x82, 200, 150, 200), damage(0x80, 500, 100, 0)}));
    put("export_recovery", "checked_zeros_and_a_cut", checked(rows, {damage(1, 333, 77, 0), damage(5, 900, 1, 0)}));
    put("export_recovery", "checked_other_export_and_noise",
        checked(rows, {damage(6, 300, 1, 5), damage(3, 120, 40, 9), damage(4, 50, 1, 3)}));
    put("export_recovery", "checked_fields_deleted", checked(rows, {damage(0, 250, 66, 0)}));
    // Bits 4 and 5 of the first byte carry the folder's state: 0x80 leaves them 0, while 0x90,
    // 0xa0 and 0xb0 set 1, 2 and 3. Bit 7 stays set in each, as it marks a checked journal.
    put("export_recovery", "checked_described_as_a_recording", checked(rows, {damage(0x82, 200, 150, 200)}, char(0x90)));
    put("export_recovery", "checked_description_lost", checked(rows, {damage(1, 333, 77, 0)}, char(0xa0)));
    put("export_recovery", "checked_data_journal_beside", checked(rows, {}, char(0xb0)));
    // Bits 0 to 3 (earlier versions: byte 0 / 9): the names the run is
    // started with and described with, and what its folder reaches outside
    // (savedrun.cpp), with its description intact and lost, and cut to
    // leave a rest file alone.
    for (int naming = 1; naming < 16; ++naming) {
        // Namings up to 15 fit in bits 0 to 3, so they can be combined with 0x80 or 0xa0 without
        // touching the folder's state.
        put("export_recovery", QStringLiteral("checked_naming_%1").arg(naming),
            checked(rows, {damage(1, 333, 77, 0)}, char(0x80 | naming)));
        put("export_recovery", QStringLiteral("checked_naming_%1_description_lost").arg(naming),
            checked(rows, {damage(5, 20, 1, 0)}, char(0xa0 | naming)));
        // Naming 15 would give 1 + 9 * 15 = 136, which has bit 7 set and would be read as a
        // checked journal. Naming 14 gives 127, the last that stays below it.
        if (naming >= 15)
            continue;
        QByteArray earlier = seed({3}, texts, "6,\"r\xffw\",TRUE\r\n");
        // Replaces the plain width count 1 by count + 9 * naming. A reader gets both back by
        // dividing by 9: for naming 2 the byte is 19, which is 2 with 1 left over. The count has
        // to stay below 9 for this.
        earlier[0] = char(1 + 9 * naming);
        put("export_recovery", QStringLiteral("naming_%1_earlier_version").arg(naming), earlier);
    }
    // Byte 1 / 48 above bits 0 to 3: the namings from 16 on.
    for (int naming = 16; naming < 19; ++naming) {
        for (const bool lost : {false, true}) {
            QByteArray bytes = checked(rows, {damage(lost ? 5 : 1, lost ? 20 : 333, lost ? 1 : 77, 0)},
                                       char((lost ? 0xa0 : 0x80) | (naming - 16)));
            // Adding 48 to the row count lifts the naming by 16 while bits 0 to 3 of the first
            // byte hold the rest: naming 17 is 0x81 or 0xa1, then 12 + 48 = 60. The number of rows
            // has to stay below 48, or it would spill into the naming.
            bytes[1] = char(bytes.at(1) + 48);
            put("export_recovery",
                QStringLiteral("checked_naming_%1%2").arg(naming).arg(lost ? "_description_lost" : ""), bytes);
        }
    }
}

// Takes the built-in schemes from the program's resources and a user's file from a real manager,
// and adds one broken text by hand. readFile() gives empty bytes if the resource is not linked in,
// and the seed is then empty.
void colourSchemeSeeds()
{
    put("color_scheme", "built_in", readFile(QStringLiteral(":/color_scheme/internal_colorscheme.ini")));
    const QString folder = ZFuzz::scratchDir() + QStringLiteral("/seed_colors");
    QDir().mkpath(folder + QStringLiteral("/color_scheme"));
    ZColorSchemeManager* manager = ZColorSchemeManager::createInstance(folder, nullptr);
    // The copy has to exist before saveCustomizedSchemes() below changes the scheme named "Mine".
    // first() and last() need the manager to know at least one scheme.
    manager->copyColorScheme(manager->schemes().first().name, QStringLiteral("Mine"));
    manager->copyColorScheme(manager->schemes().last().name, QString::fromUtf8("Dunkel \xc3\xa4"));
    QVector<QColor> colours(ZColorSchemeManager::kColorTypeCount, QColor(10, 20, 30));
    // Qt reads eight digits as alpha, red, green and blue, so this one colour is half transparent
    // (alpha 0x80, that is 128) while the others are opaque.
    colours[3] = QColor(QStringLiteral("#80ff00ff"));
    manager->saveCustomizedSchemes(QStringLiteral("Mine"), colours);
    put("color_scheme", "user_file", readFile(manager->userSchemeFile()));
    delete manager;
    // Three faults in one scheme: a colour it cannot be expected to list, a role that does not
    // exist and a value that is no colour. The backslash is how an INI file of QSettings writes a
    // key inside a subgroup.
    put("color_scheme", "unknown_key", "[Odd]\ncolors\\foreground_color_normal=#123456\ncolors\\no_such_role=#000000\n"
                                       "colors\\border_color_focus=not a colour\n");
}

// A customized protocol's description, a zero byte, then the stream.
void customizedSeed(const QString& name, const QByteArray& description, const QByteArray& stream)
{
    // The separator is a char, which adds one byte; as a string literal it would add nothing. The
    // description ends at that byte, so it cannot hold a zero itself.
    put("customized_protocol", name, description + '\0' + stream);
}

// Poses and scripts: the attitude, position and position-attitude items,
// and descriptions with "scripts" sections, which load with the protocol
// (their kinds are checked then; they run once a window sets them up).
void customizedPoseAndScriptSeeds()
{
    // Ends after a comma and is not complete JSON by itself. Whatever is appended has to supply
    // the "scripts" member and the closing brace, as both uses below do.
    const QByteArray poses =
        R"({"name":"Pose","mode":"read_write","block":[{"use":"frame_header","hex":"AA 57"},)"
        R"({"use":"attitude","name":"att","data_type":"float[3]"},)"
        R"({"use":"position","name":"p","data_type":"int16_t/100[3]"},)"
        R"({"use":"position_attitude","position":{"data_type":"float[3]"},"attitude":{"data_type":"int16_t/10[3]"}},)"
        R"({"use":"frame_tail","check_type":"sum","bytes":1}],)";
    const QByteArray scripts =
        R"("scripts":{"global_properties":["g"],"import":["lib/sum.mjs"],"items":[)"
        R"({"use":"line","name":"S","function":"function (a, b) { return a + b; }",)"
        R"("args":{"from_frame_data":["p_0","pos_1"],"from_global_properties":"g"},"outputs":["sum"]},)"
        R"({"use":"attitude","name":"A","function":"function (r) { return [r, 2 * r, 3 * r]; }",)"
        R"("args":{"from_frame_data":"att_0","from_user_input":["k"]},"outputs":["r","p","h"]},)"
        R"({"use":"position","name":"P","function":"sum","outputs":["x","y","z"]},)"
        R"({"use":"position_attitude","name":"PA","function":"function () { return [1, 2, 3, 4, 5, 6]; }"},)"
        R"({"name":"Plain","function":"function () { console.log('frame'); }","args":null,"outputs":null}]}})";
    QByteArray frame = QByteArray::fromHex("aa57");
    const auto appendFloat = [&frame](float value) {
        // Copies the float as it lies in memory, so its byte order is the host's, while
        // appendInt16 below writes the low byte first on any machine.
        frame.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    const auto appendInt16 = [&frame](qint16 value) {
        frame.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
    };
    for (float value : {10.f, 20.f, 30.f})
        appendFloat(value);
    for (qint16 value : {100, 200, 300})
        appendInt16(value);
    for (float value : {1.f, 2.f, 3.f})
        appendFloat(value);
    for (qint16 value : {100, 200, 300})
        appendInt16(value);
    char sum = 0;
    // Runs over the whole frame so far, header included, and keeps the low eight bits, matching
    // the one-byte sum in the description's frame tail.
    for (const char byte : frame)
        sum = char(sum + byte);
    frame.append(sum);
    // The frame is 39 bytes: 2 of header, 12 and 6 for the first two items, 12 and 6 for the
    // combined one, 1 of sum. The copy cut to 20 bytes thus ends right after the position item,
    // and a whole frame follows it.
    customizedSeed("poses_and_scripts", poses + scripts, frame + frame.left(20) + frame);
    customizedSeed("poses_without_scripts", poses + R"("scripts":null})", frame);
    customizedSeed("script_use_refused",
                   R"({"name":"R","block":[{"use":"frame_header","hex":"55"},{"use":"value","name":"x",)"
                   R"("data_type":"uint8_t"}],"scripts":{"global_properties":null,"import":null,"items":[)"
                   R"({"use":"Line","name":"S","function":"f"}]}})",
                   QByteArray::fromHex("5501"));
    // Values of the wrong JSON type throughout: texts where arrays belong, a number as "use", and
    // a text and a null among the items. The stream is one frame and then a lone header byte.
    customizedSeed("script_section_odd_types",
                   R"({"name":"O","block":[{"use":"frame_header","hex":"55"},{"use":"value","name":"x",)"
                   R"("data_type":"uint8_t"}],"scripts":{"global_properties":"g","import":"m.mjs","items":[)"
                   R"({"use":7,"name":"S"},"text",null,{"name":"T","function":"function () {}","use":""}]}})",
                   QByteArray::fromHex("550255"));
    // The attitude has two floats where the descriptions above give it three. The stream holds the
    // header and the floats 1.0 and 2.0, low byte first.
    customizedSeed("pose_too_short",
                   R"({"name":"T","block":[{"use":"frame_header","hex":"55"},)"
                   R"({"use":"attitude","name":"a","data_type":"float[2]"}]})",
                   QByteArray::fromHex("550000803f00000040"));
}

// A frame of a customized protocol of the set: the header, the bytes after
// the length field, the length field (lengthBytes wide, low byte first, 0
// without one) and the check closing it (a sum of sumBytes bytes, or the
// XOR byte with bcc).
QByteArray customizedFrame(const QByteArray& header, int lengthBytes, const QByteArray& body, int sumBytes, bool bcc)
{
    QByteArray frame = header;
    // The length counts the whole frame, its own field and the check included. For the integer and
    // float ids below that is 1 + 1 + 22 + 1 = 25, so the length byte is 0x19. With bcc the check
    // is one byte and sumBytes is ignored.
    const int size = header.size() + lengthBytes + body.size() + (bcc ? 1 : sumBytes);
    for (int i = 0; i < lengthBytes; ++i)
        frame += char((size >> (8 * i)) & 0xFF);
    frame += body;
    if (bcc) {
        quint8 x = 0;
        for (char c : frame)
            x ^= quint8(c);
        frame += char(x);
    } else {
        quint32 sum = 0;
        for (char c : frame)
            sum += quint8(c);
        // The sum has 32 bits, so bytes from the fifth on are zero; shifting by 32 or more would
        // be undefined. The frame "MM" 34 12 sums to 0xE0 and ends in E0 00 00 00 00.
        for (int i = 0; i < sumBytes; ++i)
            frame += char(i < 4 ? (sum >> (8 * i)) & 0xFF : 0);
    }
    return frame;
}

// The length takes one byte, so the text should stay within 255 bytes; of a larger size just the
// low byte would be written.
QByteArray editRecord(quint8 target, const QByteArray& text)
{
    return QByteArray(1, char(target)) + char(text.size()) + text;
}

// Frames of every protocol of the set composed from typed values (the
// decoding target's seeds), and the edits that typed them (the composing
// target's).
void customizedSeeds()
{
    using namespace CustomizeProtocol;
    ZFuzz::CustomizedSet set;
    QByteArray all;
    int writer = 0;
    const QList<QByteArray> typed{"12.5", "-3", "255", "1e3", "0x10", "7", "-128", "65535", "3.25", "-0.5",
                                  "123456789", "-8388608", "18446744073709551615", "-9.223372036854775e15"};
    // Types into each writing protocol's window, records the same edits for the composing target
    // and takes the composed frame for the decoding target, so both sets of seeds describe the
    // same frames. The frames are also collected in all for the mixed streams further down.
    for (int i = 0; i < set.size(); ++i) {
        GeneralProtocol* protocol = set.protocol(i);
        WidgetGeneralProtocol* window = set.window(i);
        const QString name = protocol->name().toLower();
        // Skipped before writer is raised, so the numbers in the composing seeds count the writing
        // protocols alone and are not positions in the set.
        if (protocol->mode() == GeneralProtocol::kRead || !window)
            continue;
        QByteArray edits(1, char(writer++));
        const QList<QWidget*> widgets = ZFuzz::writeWidgets(window);
        for (int w = 0; w < widgets.size(); ++w) {
            // The list is reused from its start when a window has more than fourteen fields. It
            // mixes fractions, exponents, hexadecimal text and numbers too large for small types,
            // so a field often gets a value its type cannot hold.
            QByteArray text = typed.at(w % typed.size());
            if (auto* line = qobject_cast<QLineEdit*>(widgets.at(w))) {
                line->setText(QString::fromUtf8(text));
                // setText() does not emit editingFinished by itself, so it is emitted by hand for
                // what is connected to it.
                emit line->editingFinished();
            } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widgets.at(w))) {
                text = "01 02 A5 55 0d 0a";
                plain->setPlainText(QString::fromUtf8(text));
            } else if (auto* combo = qobject_cast<QComboBox*>(widgets.at(w))) {
                // The record holds the number of entries in one byte, while the window goes to the
                // last entry: with three entries the byte is 3 and the index 2.
                text = QByteArray(1, char(combo->count()));
                combo->setCurrentIndex(combo->count() - 1);
            }
            edits += editRecord(quint8(w), text);
        }
        // Has to come before writeView() is read, since the seeds below take the composed frame
        // from that view.
        window->updateDataForWriteFromUi();
        const QByteArray frame = ZAlgo::StringToHex(window->writeView()->toPlainText());
        put("customized_composing", name + "_typed", edits);
        // 0xC0 and 0x80 stand where the other records have a widget's number. The first carries
        // the text of the view, the second the frame's bytes. writer was already raised for this
        // protocol, hence writer - 1.
        put("customized_composing", name + "_sent_hex",
            QByteArray(1, char(writer - 1)) + editRecord(0xC0, window->writeView()->toPlainText().toUtf8()));
        put("customized_composing", name + "_sent_text", QByteArray(1, char(writer - 1)) + editRecord(0x80, frame));
        put("customized_decoding", name, char(0x80) + frame + frame);
        all += frame;
    }
    // The protocols that only read: groups of integer and float ids, and the
    // header after a reserved byte.
    const QByteArray ids = customizedFrame(QByteArray::fromHex("A5"), 1,
                                           QByteArray::fromHex("02" "0100E803FF" "0200D00705"
                                                               "02" "0000803F00" "0000C07F01"),
                                           1, false);
    // Frames start at their header: the reserved byte before it takes the
    // header's place, the header the next byte's.
    const QByteArray mid = customizedFrame("MM", 0, QByteArray::fromHex("3412"), 5, false);
    // A role-and-id block holding a group of two blocks (a 24-bit flag
    // takes four bytes).
    const QByteArray roles = customizedFrame("$R", 2,
                                             QByteArray::fromHex("0203" "0A0B" "02" "01" "03AABBCC" "0005FF00"
                                                                 "02" "00" "00010000"),
                                             0, true);
    put("customized_decoding", "ids", char(0x40) + ids + ids);
    put("customized_decoding", "mid", char(0x40) + mid);
    put("customized_decoding", "roles", char(0x40) + roles);
    all += ids + mid + roles;
    put("customized_decoding", "all_frames", char(0x80) + all);
    put("customized_decoding", "all_frames_uncut", char(0xFF) + all);
    QByteArray manyIds;
    for (int id = 0; id < 40; ++id)
        manyIds += customizedFrame(QByteArray::fromHex("A5"), 1,
                                   QByteArray(1, char(1)) + char(id * 7) + char(id) + QByteArray::fromHex("1000FF00"),
                                   1, false);
    put("customized_decoding", "ids_many", char(0x30) + manyIds);
}

// Protocol files with imports and an items library (see
// fuzz_protocol_files.cpp: files apart at zero bytes, main.json first).
void protocolFileSeeds()
{
    const QByteArray sensor = ZFuzz::customizedDescriptions().first().toUtf8();
    // A library of items without protocols. Its group "ids" itself imports "t", so resolving one
    // item can lead to another.
    const QByteArray common =
        R"({"items":{"head":{"use":"frame_header","hex":"A5"},"len":{"use":"frame_length","data_type":"uint8_t"},)"
        R"("t":{"use":"line","name":"t","data_type":"int16_t/100"},"sum":{"use":"frame_tail","check_type":"sum","bytes":1},)"
        R"("ids":{"use":"group","block_count":{"data_type":"uint8_t"},"block_id":{"data_type":"uint8_t"},)"
        R"("block":[{"import":"t"}]},"gone":{"use":"reserved","bytes":1}}})";
    // Imports both other parts, adds the item "st" and sets "gone" to null over the library's
    // definition. One protocol takes nearly all its blocks from the library, the other mixes its
    // own with an imported one.
    const QByteArray main =
        R"({"import":["f1.json","f2.json"],"items":{"gone":null,"st":{"use":"flag","name":"st","bit_field":[{"name":"on","bits":1,"elements":["off","on"]}]}},)"
        R"("protocols":[{"name":"Lib","mode":"read_write","block":[{"import":"head"},{"import":"len"},{"import":"t"},)"
        R"({"import":"ids"},{"import":"st"},{"import":"sum"}]},)"
        R"({"name":"Cmd","mode":"write","block":[{"use":"frame_header","hex":"E1"},{"import":"t"},)"
        R"({"use":"frame_tail","check_type":"bcc"}]}]})";
    // Imports main.json, which imports this one in turn, so even the seed of a working library
    // holds a circle of imports.
    const QByteArray second = R"({"import":["main.json"],"protocols":[)" + sensor + "]}";
    put("protocol_files", "imports_and_library", main + '\0' + common + '\0' + second);
    put("protocol_files", "one_protocol", R"({"protocols":[)" + sensor + "]}");
    put("protocol_files", "every_protocol_of_the_set", [] {
        QByteArray file = R"({"protocols":[)";
        for (const QString& description : ZFuzz::customizedDescriptions())
            file += description.toUtf8() + ',';
        // Drops the comma after the last description. This counts on at least one description;
        // with none it would remove the opening bracket instead.
        file.chop(1);
        return file + "]}";
    }());
    // The QByteArray holding the zero byte is needed here: a literal + '\0' would add 0 to a
    // pointer and no byte to the seed.
    put("protocol_files", "removed_item_used",
        R"({"import":["f1.json"],"items":{"gone":null},"protocols":[{"name":"R","block":[{"import":"head"},{"import":"gone"}]}]})"
        + QByteArray(1, '\0') + common);
    // main.json imports f1.json, which imports main.json again and f2.json. The items "head" and
    // "sum" are defined in f2.json, so they are reached through the part that closes the circle.
    put("protocol_files", "import_cycle",
        QByteArray(R"({"import":["f1.json"],"protocols":[{"name":"C","block":[{"import":"head"},{"import":"sum"}]}]})") + '\0'
            + R"({"import":["main.json","f2.json"]})" + '\0' + common);
    put("protocol_files", "import_outside", R"({"import":["../main.json","f1.json"]})" + QByteArray(1, '\0') + common);
    put("protocol_files", "only_items", common);
    // "items" is an array here instead of an object, while the protocol still asks for "head" from
    // the imported library.
    put("protocol_files", "library_replaced",
        QByteArray(R"({"import":["f1.json"],"items":[1,2],"protocols":[{"name":"X","block":[{"import":"head"}]}]})") + '\0'
            + common);
    // Both parts are broken JSON: the main one stops inside an open array, the imported one is a
    // single bracket.
    put("protocol_files", "not_json", "{\"import\":[\"f1.json\"],\"protocols\":[" + QByteArray(1, '\0') + "[");
    put("protocol_files", "import_no_string", R"({"import":[7]})");
}

// Replies of the parameter protocols (see fuzz_parameter_replies.cpp: the
// chooser byte, then the replies without their headers).
void parameterReplySeeds()
{
    using UwbFrame = Pellaron::ProtocolParameter::Frame_t;
    // The anchor reply is the base that the tag, odd and wireless ones copy, so a field changed
    // here changes in all four, except where a copy sets it again.
    UwbFrame uwb;
    uwb.command = 0x01;
    uwb.role = Pellaron::kRoleAnchor;
    uwb.model = 1;
    uwb.baudRate.set(921600u);
    uwb.systemNum = 3;
    uwb.id = 5;
    uwb.refreshRate.set(quint16(50));
    uwb.systemID = 2;
    uwb.onOffControl = 0x07;
    uwb.filterFactor = 9;
    uwb.appMode = 0x00;
    uwb.protocol = Pellaron::kProtocolNodeFrame2;
    uwb.txPower = 66;
    uwb.nodeCapacity = 20;
    uwb.systemTime.set(123456u);
    uwb.coordinateGroup = 1;
    // Every third value is the marker for an unused coordinate, the others rise with k: -5000 and
    // -4000, then the marker, then -2000 and -1000, up to 23000 for k = 28.
    for (int k = 0; k < 30; ++k)
        uwb.anchorCoordinates[k].set(qint32(k % 3 == 2 ? Pellaron::ProtocolParameter::kUnusedCoordinate : k * 1000 - 5000));
    const QByteArray anchor = uwb.toByteArray().mid(2);
    UwbFrame tag = uwb;
    tag.role = Pellaron::kRoleTag;
    tag.appMode = 0x11;
    tag.protocol = 0x80;
    tag.systemTime.set(10u);
    UwbFrame odd = uwb;
    odd.role = 9;
    odd.protocol = 0x42;
    UwbFrame wireless = uwb;
    wireless.role = Pellaron::kRoleMaster;
    wireless.appMode = 0x70;
    put("parameter_replies", "uwb_anchor", char(0) + anchor);
    put("parameter_replies", "uwb_tag_then_restart", char(0) + tag.toByteArray().mid(2) + anchor);
    put("parameter_replies", "uwb_invalid_role_then_valid", char(0) + odd.toByteArray().mid(2) + anchor);
    put("parameter_replies", "uwb_wireless_mode", char(0) + wireless.toByteArray().mid(2));
    put("parameter_replies", "uwb_relayed", char(1) + anchor + tag.toByteArray().mid(2) + odd.toByteArray().mid(2));
    // The same reply as uwb_anchor, told apart by the top bit of the chooser byte.
    put("parameter_replies", "uwb_sum_as_given", char(0x80) + anchor);

    Pellaron::AoaProtocolParameter::Frame_t aoa;
    aoa.role = Pellaron::kRoleAnchor;
    aoa.baudRate.set(115200u);
    aoa.systemCh = 4;
    aoa.id = 7;
    aoa.updateRate.set(quint16(100));
    aoa.systemID = 1;
    aoa.onOffControl = 0x01;
    aoa.filterFactor = 3;
    aoa.protocol = Pellaron::kProtocolAoaNodeFrame0;
    aoa.txGain = 40;
    aoa.systemTime.set(99u);
    put("parameter_replies", "aoa", char(2) + aoa.toByteArray().mid(2));
    // Changes the frame already used for the seed above, so that seed has to be written first. The
    // other fields keep their ordinary values.
    aoa.role = 200;
    aoa.baudRate.set(12345u);
    put("parameter_replies", "aoa_odd_values", char(2) + aoa.toByteArray().mid(2));

    Quenvira::ProtocolParameter::Frame_t tof;
    tof.id = 3;
    tof.localTime.set(777u);
    tof.mode.setInterface(Quenvira::ProtocolParameter::kInterfaceCan);
    tof.mode.setRange(Quenvira::ProtocolParameter::kRangeLong);
    tof.baudRate.set(1000000u);
    tof.fovX = 27, tof.fovY = 27, tof.fovXOffset = -4, tof.fovYOffset = 5;
    put("parameter_replies", "tof", char(3) + tof.toByteArray().mid(2));
    // Overwrites the whole mode byte, and with it the interface and range set above. The reply is
    // then written twice in one seed.
    tof.mode.bits = 0xFF;
    tof.baudRate.set(7u);
    put("parameter_replies", "tof_odd_values", char(3) + tof.toByteArray().mid(2) + tof.toByteArray().mid(2));
}

// Firmware images (see fuzz_firmware_image.cpp: the chooser byte, two
// size bytes, the name's length, the name, the image).
void firmwareSeeds()
{
    QByteArray image;
    // 31 has no common factor with 256, so the pattern runs through all 256 byte values before it
    // repeats, and neighbouring bytes always differ.
    for (int i = 0; i < 2500; ++i)
        image += char((i * 31) & 0xFF);
    // The name's length goes into one byte and counts bytes, not characters. The longest name used
    // is the 64 digits of a SHA-256, well within that.
    const auto seed = [](quint8 choice, quint8 a, quint8 b, const QByteArray& name, const QByteArray& bytes) {
        return QByteArray(1, char(choice)) + char(a) + char(b) + char(name.size()) + name + bytes;
    };
    put("firmware_image", "local", seed(0x00, 0, 0, "ZV_Pellaron_1.3.2.0.bin", image));
    put("firmware_image", "published_hash", seed(0x01, 0, 0, "v2.0.bin", image));
    put("firmware_image", "wrong_hash", seed(0x02, 0, 0, "v2.0.bin", image));
    // The name is the hash of exactly the bytes that follow it. Both left(972) have to change
    // together, or the name no longer matches the image.
    put("firmware_image", "hash_in_name",
        seed(0x03, 0, 0, QCryptographicHash::hash(image.left(972), QCryptographicHash::Sha256).toHex(), image.left(972)));
    put("firmware_image", "over_the_air", seed(0x04, 0, 0, "1.0.bin", image.left(973)));
    put("firmware_image", "small_flash", seed(0x08, 20, 0, "x_1.1.bin", image));
    put("firmware_image", "beyond_the_flash", seed(0x18, 200, 1, "big 4.5.6.7.bin", QByteArray(200 * 64, '\xFF')));
    put("firmware_image", "flash_exactly", seed(0x18, 200, 100, "9.9", QByteArray(100 * 64, '\x00')));
    put("firmware_image", "empty", seed(0x00, 0, 0, "1.2.bin", QByteArray()));
    put("firmware_image", "missing", seed(0x20, 0, 0, "1.2.bin", image));
    // The name has no digit to read a version from and one letter outside ASCII, which takes two
    // bytes in UTF-8: 15 bytes for 14 characters.
    put("firmware_image", "no_version", seed(0x00, 0, 0, QString::fromUtf8("Firmware \xc3\xa4.bin").toUtf8(), image.left(10)));
    // Each part is too large for a common integer width: the first exceeds 64 bits, and the others
    // are 2^32, 2^16 and 2^8, one more than 32, 16 and 8 unsigned bits hold.
    put("firmware_image", "huge_version", seed(0x00, 0, 0, "99999999999999999999.4294967296.65536.256.bin", image.left(10)));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 1;
    }
    // Read before initialise(), which hands the arguments to QApplication; that may take options
    // it knows out of them.
    outFolder = QFile::decodeName(argv[1]);
    // The seed functions below need the scratch folder and, for the protocol windows, the
    // application object, so this comes before all of them. None of them reads a file that another
    // one wrote.
    ZFuzz::initialise(&argc, &argv);
    frameExtractionSeeds();
    decoderSeeds();
    layoutSeeds();
    recordingSeeds();
    recordingRecoverySeeds();
    exportRecoverySeeds();
    colourSchemeSeeds();
    customizedPoseAndScriptSeeds();
    customizedSeeds();
    protocolFileSeeds();
    parameterReplySeeds();
    firmwareSeeds();
    std::printf("seeds written to %s\n", argv[1]);
    return 0;
}
