// Writes the seed inputs of the fuzz targets from the real formats:
//   fuzz_seeds <folder>   makes <folder>/fuzz_<target>/seed_* for every target.
// The committed corpora under fuzz/corpus/ began as its output; inputs the
// fuzzers found to fail stay there beside them.
#include "fuzzsupport.h"
#include "recordingfile.h"
#include "scriptabledevice.h"
#include "uwbtestsupport.h"

#include "ModelView/Model/Container/basecontainermodel.h"
#include "ModelView/Model/Resource/datawidgetbasefactory.h"
#include "ModelView/Model/Window/windowmodel.h"
#include "ModelView/Model/modelmanager.h"
#include "common/zcolorschememanager.h"
#include "device_link/system/pellaronrole.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using namespace Pellaron;

namespace {

QString outFolder;

void put(const QString& target, const QString& name, const QByteArray& bytes)
{
    const QString dir = outFolder + QStringLiteral("/fuzz_") + target;
    QDir().mkpath(dir);
    QFile file(dir + QStringLiteral("/seed_") + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        ZFuzz::fail(QStringLiteral("cannot write ") + file.fileName());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<RangeNode> rangeNodes(int count)
{
    QList<RangeNode> nodes;
    for (int i = 0; i < count; ++i)
        nodes << RangeNode{kRoleAnchor, i, 1000 + 37 * i, 150 + i, 160 + i};
    return nodes;
}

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
    put("frame_extraction", "garbage_around", char(0x10) + QByteArray("\x00\x55\x13\x55", 4) + frames.at(1).second
                                                   + QByteArray("\x55\x04\x10", 3));
    QByteArray badSum = frames.at(3).second;
    badSum[badSum.size() - 1] = char(badSum.at(badSum.size() - 1) + 1);
    put("frame_extraction", "bad_sum_then_good", char(0x60) + badSum + frames.at(3).second);
    QByteArray longDeclared = frames.at(3).second;
    longDeclared[2] = char(0xFF), longDeclared[3] = char(0xFF);
    put("frame_extraction", "long_declared_length", char(0x30) + longDeclared + frames.at(2).second);
    put("frame_extraction", "headers_only", char(0x80) + QByteArray("\x55\x04\x55\x04\x54\xFA\x55", 7));
    put("frame_extraction", "anchor_split", char(0x7F) + frames.at(4).second + frames.at(6).second);
}

void decoderSeeds()
{
    const auto frames = sampleFrames();
    const QMap<QString, int> selector{{"node0", 0}, {"node1", 1}, {"node2", 2}, {"node3", 3},
                                      {"anchor0", 4}, {"tag0", 5},  {"error0", 6}};
    for (const auto& f : frames) {
        const int choice = selector.value(f.first);
        put("uwb_decoders", f.first, char(choice) + f.second.mid(2));
        put("uwb_decoders", f.first + "_length_kept", char(choice | 0x80) + f.second.mid(2));
    }
    put("uwb_decoders", "node2_full", char(2) + sampleNodeFrame2(30).mid(2));
    put("uwb_decoders", "node0_empty", char(0) + nodeFrame0({}).mid(2));
    put("uwb_decoders", "node3_count_too_big", char(3) + nodeFrame3(1, 2, 3, rangeNodes(2), 9).mid(2));
    const QByteArray aoa = ScriptableDevice::aoaNodeFrame(kRoleAnchor, 1, 1000, 2000, 3700,
                                                          {{kRoleTag, 5, 10000, -200, 200, 181}, {kRoleTag, 7, -1, -32768, 0, 255}});
    put("uwb_decoders", "aoa0", char(7) + aoa.mid(2));
    put("uwb_decoders", "aoa0_length_kept", char(7 | 0x80) + aoa.mid(2));
    put("uwb_decoders", "aoa0_empty", char(7) + ScriptableDevice::aoaNodeFrame(kRoleTag, 2, 0, 0, 0, {}).mid(2));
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
        const QByteArray sentence = nmeaSentence(sentences.at(i).second);
        put("uwb_decoders", sentences.at(i).first, char(9 + i) + sentence.mid(7));
        put("uwb_decoders", sentences.at(i).first + "_lower_case", char((9 + i) | 0x40) + sentence.mid(7));
    }
    put("uwb_decoders", "gpgga_no_tail", char(9) + QByteArray("1,2,3*00"));
    put("uwb_decoders", "gpgga_short", char(9) + QByteArray("\r\n"));
}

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
        QFile::remove(file);
        ModelManager manager(file, types);
        manager.load();
        WindowModel* windows = manager.windowModel();
        windows->addNew(windows->item(windows->windowNames().first()));
        windows->addNew(nullptr);
        manager.containerModels().value(ResourceType::Line)->appendNewItem(nullptr);
        manager.containerModels().value(ResourceType::Scatter)->appendNewItem(nullptr);
        const QStringList names{"pos_x(m)", "a,b;c%d", "quote\"and'apostrophe", QString::fromUtf8("Entfernung \xc2\xb5m")};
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
        chunks << recfile::Chunk{ms, f.second.left(10)} << recfile::Chunk{ms, f.second.mid(10)};
        ms += 7;
    }
    const QByteArray plain = recfile::build(chunks);
    put("recording_file", "frames", char(0) + plain);
    put("recording_file", "frames_fitted", char(1) + plain);
    put("recording_file", "stamps", char(0) + recfile::build(chunks.mid(0, 4), {{0, "start"}, {7, QString::fromUtf8("\xe6\xa0\x87")}, {7, QString()}}));
    QByteArray nullChunk = recfile::build({{0, "ab"}, {5, QByteArray()}, {9, "cd"}});
    // The second chunk's length as "none".
    const qint64 dataOffset = recfile::field(nullChunk, recfile::DataOffset);
    qToLittleEndian<quint32>(0xFFFFFFFFu, nullChunk.data() + dataOffset + 4 + 2);
    recfile::seal(nullChunk);
    put("recording_file", "null_chunk", char(0) + nullChunk);
    put("recording_file", "empty_recording", char(0) + QByteArray(81, '\0'));
}

void colourSchemeSeeds()
{
    put("color_scheme", "built_in", readFile(QStringLiteral(":/color_scheme/internal_colorscheme.ini")));
    const QString folder = ZFuzz::scratchDir() + QStringLiteral("/seed_colors");
    QDir().mkpath(folder + QStringLiteral("/color_scheme"));
    ZColorSchemeManager* manager = ZColorSchemeManager::createInstance(folder, nullptr);
    manager->copyColorScheme(manager->schemes().first().name, QStringLiteral("Mine"));
    manager->copyColorScheme(manager->schemes().last().name, QString::fromUtf8("Dunkel \xc3\xa4"));
    QVector<QColor> colours(ZColorSchemeManager::kColorTypeCount, QColor(10, 20, 30));
    colours[3] = QColor(QStringLiteral("#80ff00ff"));
    manager->saveCustomizedSchemes(QStringLiteral("Mine"), colours);
    put("color_scheme", "user_file", readFile(manager->userSchemeFile()));
    delete manager;
    put("color_scheme", "unknown_key", "[Odd]\ncolors\\foreground_color_normal=#123456\ncolors\\no_such_role=#000000\n"
                                       "colors\\border_color_focus=not a colour\n");
}

// A customized protocol's description, a zero byte, then the stream.
void customizedSeed(const QString& name, const QByteArray& description, const QByteArray& stream)
{
    put("customized_protocol", name, description + '\0' + stream);
}

// Poses and scripts: the attitude, position and position-attitude items,
// and descriptions with "scripts" sections, which load with the protocol
// (their kinds are checked then; they run once a window sets them up).
void customizedPoseAndScriptSeeds()
{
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
    for (const char byte : frame)
        sum = char(sum + byte);
    frame.append(sum);
    customizedSeed("poses_and_scripts", poses + scripts, frame + frame.left(20) + frame);
    customizedSeed("poses_without_scripts", poses + R"("scripts":null})", frame);
    customizedSeed("script_use_refused",
                   R"({"name":"R","block":[{"use":"frame_header","hex":"55"},{"use":"value","name":"x",)"
                   R"("data_type":"uint8_t"}],"scripts":{"global_properties":null,"import":null,"items":[)"
                   R"({"use":"Line","name":"S","function":"f"}]}})",
                   QByteArray::fromHex("5501"));
    customizedSeed("script_section_odd_types",
                   R"({"name":"O","block":[{"use":"frame_header","hex":"55"},{"use":"value","name":"x",)"
                   R"("data_type":"uint8_t"}],"scripts":{"global_properties":"g","import":"m.mjs","items":[)"
                   R"({"use":7,"name":"S"},"text",null,{"name":"T","function":"function () {}","use":""}]}})",
                   QByteArray::fromHex("550255"));
    customizedSeed("pose_too_short",
                   R"({"name":"T","block":[{"use":"frame_header","hex":"55"},)"
                   R"({"use":"attitude","name":"a","data_type":"float[2]"}]})",
                   QByteArray::fromHex("550000803f00000040"));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 1;
    }
    outFolder = QFile::decodeName(argv[1]);
    ZFuzz::initialise(&argc, &argv);
    frameExtractionSeeds();
    decoderSeeds();
    layoutSeeds();
    recordingSeeds();
    colourSchemeSeeds();
    customizedPoseAndScriptSeeds();
    std::printf("seeds written to %s\n", argv[1]);
    return 0;
}
