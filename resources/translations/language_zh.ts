<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>BaseContainer</name>
    <message>
        <source>Screenshot</source>
        <translation>截图</translation>
    </message>
    <message>
        <source>Clear chart area</source>
        <translation>清空图表区域</translation>
    </message>
    <message>
        <source>Screenshot save failed: %1</source>
        <translation>截图保存失败：%1</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>窗口</translation>
    </message>
</context>
<context>
    <name>ChartContainer</name>
    <message>
        <source>Select All Series</source>
        <translation>全选序列</translation>
    </message>
</context>
<context>
    <name>ChartContainer2D</name>
    <message>
        <source>Axis X</source>
        <translation>X 轴</translation>
    </message>
    <message>
        <source>Axis Y</source>
        <translation>Y 轴</translation>
    </message>
</context>
<context>
    <name>ChartContainer3D</name>
    <message>
        <source>3D context initialization failed</source>
        <translation>3D 上下文初始化失败</translation>
    </message>
    <message>
        <source>context initialization failed,lack of sufficient platform support for OpenGL.</source>
        <translation>上下文初始化失败，平台对 OpenGL 的支持不足。</translation>
    </message>
    <message>
        <source>The current graphics card does not support 3D rendering of this application. The program will be closed. Please restart later</source>
        <translation>当前显卡不支持本程序的 3D 渲染，程序将关闭，请稍后重新启动</translation>
    </message>
    <message>
        <source>3D graph</source>
        <translation>三维图</translation>
    </message>
</context>
<context>
    <name>ChartResourceSettingWidget</name>
    <message>
        <source>color</source>
        <translation>颜色</translation>
    </message>
</context>
<context>
    <name>CustomizeProtocol::FrameLengthItem</name>
    <message>
        <source>frame_length: the frame of %1 bytes does not fit, the field (%2) takes lengths up to %3</source>
        <translation>frame_length：%1 字节的帧超出范围，该字段（%2）可取的长度最大为 %3</translation>
    </message>
</context>
<context>
    <name>CustomizeProtocol::GeneralProtocol</name>
    <message>
        <source>%1 was not started: %2</source>
        <translation>%1 未能启动：%2</translation>
    </message>
    <message>
        <source>Script</source>
        <translation>脚本</translation>
    </message>
</context>
<context>
    <name>CustomizeProtocol::GroupItem</name>
    <message>
        <source>Nodes of current frame</source>
        <translation>当前帧节点数</translation>
    </message>
</context>
<context>
    <name>CustomizeProtocol::HexArrayItem</name>
    <message>
        <source>%1: %2 bytes do not fit, the length field (%3) takes counts up to %4</source>
        <translation>%1：%2 字节超出范围，长度字段（%3）可取的字节数最大为 %4</translation>
    </message>
</context>
<context>
    <name>CustomizeProtocol::IdBlockContainerItem</name>
    <message>
        <source>Node Width: </source>
        <translation>节点宽度：</translation>
    </message>
    <message>
        <source>Node Height: </source>
        <translation>节点高度：</translation>
    </message>
</context>
<context>
    <name>CustomizeProtocol::WidgetGeneralProtocol</name>
    <message>
        <source>data received</source>
        <translation>接收的数据</translation>
    </message>
    <message>
        <source>data for write</source>
        <translation>待发送的数据</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>发送</translation>
    </message>
    <message>
        <source>Snapshoot</source>
        <translation>快照</translation>
    </message>
</context>
<context>
    <name>CustomizeProtocol::WidgetProtocolManager</name>
    <message>
        <source>question</source>
        <translation>询问</translation>
    </message>
    <message>
        <source>Protocol dir is empty, you must define your protocol document to use this software, check the example?(Remember to put the files in the &apos;customized_protocol&apos; folder)</source>
        <translation>协议目录为空，必须先定义协议文件才能使用本软件，是否查看示例？（请记得将文件放在“customized_protocol”文件夹中）</translation>
    </message>
    <message>
        <source>Protocol file</source>
        <translation>协议文件</translation>
    </message>
</context>
<context>
    <name>DataExportManager</name>
    <message>
        <source>The data export could not start: %1</source>
        <translation>数据导出无法开始：%1</translation>
    </message>
    <message>
        <source>They are saved in %1.</source>
        <translation>已保存在 %1。</translation>
    </message>
    <message numerus="yes">
        <source>The data export stopped at %1: %2. The %n row(s) exported until then are kept.</source>
        <translation>
            <numerusform>数据导出已于 %1 停止：%2。此前导出的 %n 行数据均已保留。</numerusform>
        </translation>
    </message>
    <message>
        <source>Saving the exported data to %1 failed: %2
The exported rows are kept in %3 and are saved at the next start.</source>
        <translation>导出数据保存到 %1 失败：%2
导出的数据行保留在 %3，将在下次启动时保存。</translation>
    </message>
    <message>
        <source>The data export was saved as %1.</source>
        <translation>数据导出已保存为 %1。</translation>
    </message>
</context>
<context>
    <name>DopVisualization</name>
    <message>
        <source>Couldn&apos;t initialize the OpenGL context.</source>
        <translation>无法初始化 OpenGL 上下文。</translation>
    </message>
    <message>
        <source>DOP Visualization</source>
        <translation>DOP 可视化</translation>
    </message>
    <message>
        <source>Anchors</source>
        <translation>基站</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>范围</translation>
    </message>
    <message>
        <source>DOP</source>
        <translation>DOP</translation>
    </message>
    <message>
        <source>Quit Edit</source>
        <translation>退出编辑</translation>
    </message>
    <message>
        <source>Edit Coordinates</source>
        <translation>编辑坐标</translation>
    </message>
    <message>
        <source>No anchors: enter the coordinates of at least three anchors.</source>
        <translation>没有基站：请输入至少三个基站的坐标。</translation>
    </message>
    <message>
        <source>Fewer than three anchors: a position needs at least three.</source>
        <translation>基站少于三个：定位至少需要三个基站。</translation>
    </message>
    <message>
        <source>Every anchor is at the height of the plane: no position there can be fixed in height.</source>
        <translation>所有基站都在该平面的高度上：该平面上的位置无法确定高度。</translation>
    </message>
    <message>
        <source>%1 of %2 grid points have no position fix: the point is on an anchor, or it lies in one line or plane with the anchors.</source>
        <translation>%2 个网格点中有 %1 个无法定位：该点位于基站上，或与基站处于同一直线或平面内。</translation>
    </message>
    <message>
        <source>%1 of %2 grid points lie beyond the range that can be drawn.</source>
        <translation>%2 个网格点中有 %1 个超出可绘制的范围。</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Adjust</source>
        <translation>适配</translation>
    </message>
    <message>
        <source>Mean</source>
        <translation>平均值</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>Z Plane</source>
        <translation>Z 平面</translation>
    </message>
    <message>
        <source>Axis-Dop Min</source>
        <translation>DOP 轴最小值</translation>
    </message>
    <message>
        <source>Axis-Dop Max</source>
        <translation>DOP 轴最大值</translation>
    </message>
    <message>
        <source>Axis-X Steps</source>
        <translation>X 轴步数</translation>
    </message>
    <message>
        <source>Axis-X Min</source>
        <translation>X 轴最小值</translation>
    </message>
    <message>
        <source>Axis-X Max</source>
        <translation>X 轴最大值</translation>
    </message>
    <message>
        <source>Axis-Y Steps</source>
        <translation>Y 轴步数</translation>
    </message>
    <message>
        <source>Axis-Y Min</source>
        <translation>Y 轴最小值</translation>
    </message>
    <message>
        <source>Axis-Y Max</source>
        <translation>Y 轴最大值</translation>
    </message>
    <message>
        <source>Selection Mode</source>
        <translation>选择模式</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>单项</translation>
    </message>
    <message>
        <source>Row</source>
        <translation>行</translation>
    </message>
    <message>
        <source>Column</source>
        <translation>列</translation>
    </message>
    <message>
        <source>DOP map</source>
        <translation>DOP 图</translation>
    </message>
</context>
<context>
    <name>ExportJournal</name>
    <message>
        <source>the disk holding %1 is too full: making the workbook takes about %2 MB there, %3 MB are free</source>
        <translation>%1 所在的磁盘空间不足：生成工作簿需要约 %2 MB，当前可用 %3 MB</translation>
    </message>
    <message>
        <source>%1 could not be read to its end</source>
        <translation>无法将 %1 读取到末尾</translation>
    </message>
    <message>
        <source>A data export that was interrupted (the program ended without saving it) held no whole row.</source>
        <translation>一次被中断的数据导出（程序未保存即结束）没有完整的数据行。</translation>
    </message>
    <message>
        <source>A data export that was interrupted (the program ended without saving it) held no row that a workbook can hold.</source>
        <translation>一次被中断的数据导出（程序未保存即结束）没有工作簿能够保存的数据行。</translation>
    </message>
    <message numerus="yes">
        <source>%n row(s) of it hold a text that a workbook cannot hold as it is (a NUL character, say) and are kept unchanged in %1.</source>
        <translation>
            <numerusform>其中 %n 行含有工作簿无法原样保存的文本（例如 NUL 字符），已原样保存在 %1。</numerusform>
        </translation>
    </message>
    <message>
        <source>The rows kept unchanged beside the workbook are in %1.</source>
        <translation>在工作簿旁原样保存的数据行位于 %1。</translation>
    </message>
    <message numerus="yes">
        <source>%n row(s) written to it are missing (lost or damaged): the rows saved are numbered without them.</source>
        <translation>
            <numerusform>写入其中的 %n 行已缺失（丢失或损坏）：保存的数据行中不含这些行。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n row(s) of it were found again after they were read: each row is saved once, and the other copies are kept unchanged beside the workbook.</source>
        <translation>
            <numerusform>其中 %n 行在读取后再次出现：每行只保存一次，其余副本原样保存在工作簿旁。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FirmwareUpdater</name>
    <message>
        <source>Firmware update cancelled</source>
        <translation>固件更新已取消</translation>
    </message>
    <message>
        <source>The firmware file cannot be read</source>
        <translation>无法读取固件文件</translation>
    </message>
    <message>
        <source>The firmware file is empty</source>
        <translation>固件文件为空</translation>
    </message>
    <message>
        <source>The firmware file does not match its published SHA-256</source>
        <translation>固件文件与其公布的 SHA-256 不符</translation>
    </message>
    <message>
        <source>Firmware is not ready</source>
        <translation>固件未就绪</translation>
    </message>
    <message>
        <source>A firmware update is running</source>
        <translation>固件更新正在进行</translation>
    </message>
    <message>
        <source>handshake failed</source>
        <translation>握手失败</translation>
    </message>
    <message>
        <source>can&apos;t write firmware in first time</source>
        <translation>首次写入固件失败</translation>
    </message>
    <message>
        <source>can&apos;t write firmware in </source>
        <translation>写入固件失败，位置：</translation>
    </message>
    <message>
        <source>serialport disconnected</source>
        <translation>串口已断开</translation>
    </message>
    <message>
        <source>The firmware file (%1 bytes) is larger than an update can carry: at most %2 bytes (65535 KB, the largest size the update request can announce)</source>
        <translation>固件文件（%1 字节）超出一次升级可承载的大小：最多 %2 字节（65535 KB，即升级请求可声明的最大大小）</translation>
    </message>
    <message>
        <source>Firmware update cut short: the program was closed</source>
        <translation>固件更新被中断：程序已关闭</translation>
    </message>
    <message>
        <source>Firmware update cut short: the node on the cable left the wireless-setting mode</source>
        <translation>固件更新被中断：有线连接的节点已退出无线设置模式</translation>
    </message>
</context>
<context>
    <name>JournalFile</name>
    <message>
        <source>the disk holding %1 is full</source>
        <translation>%1 所在的磁盘已满</translation>
    </message>
    <message>
        <source>%1 cannot be written: the disk holding it is full</source>
        <translation>无法写入 %1：它所在的磁盘已满</translation>
    </message>
    <message>
        <source>%1 cannot be written (%2)</source>
        <translation>无法写入 %1（%2）</translation>
    </message>
    <message>
        <source>%1 cannot be read (%2)</source>
        <translation>无法读取 %1（%2）</translation>
    </message>
</context>
<context>
    <name>LineContainer</name>
    <message>
        <source>Line chart</source>
        <translation>曲线图</translation>
    </message>
    <message>
        <source>Plot settings</source>
        <translation>绘图设置</translation>
    </message>
    <message>
        <source>Axis Min</source>
        <translation>轴最小值</translation>
    </message>
    <message>
        <source>Axis Max</source>
        <translation>轴最大值</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>X Grids</source>
        <translation>X 网格数</translation>
    </message>
    <message>
        <source>Y Grids</source>
        <translation>Y 网格数</translation>
    </message>
</context>
<context>
    <name>LineResourceSettingWidget</name>
    <message>
        <source>Line Width: </source>
        <translation>线宽：</translation>
    </message>
    <message>
        <source> px</source>
        <translation> 像素</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>菜单</translation>
    </message>
    <message>
        <source>Use 3D</source>
        <translation>使用3D</translation>
    </message>
    <message>
        <source>Settings changed</source>
        <translation>设置已更改</translation>
    </message>
    <message>
        <source>The settings will take effect after the software restarts</source>
        <translation>设置将在软件重启后生效</translation>
    </message>
    <message>
        <source>Auto Connect Serial Port</source>
        <translation>自动连接串口</translation>
    </message>
    <message>
        <source>Auto Recognize Device</source>
        <translation>自动识别设备</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>Open Data Dir</source>
        <translation>打开数据目录</translation>
    </message>
    <message>
        <source>Enable Features</source>
        <translation>启用功能</translation>
    </message>
    <message>
        <source>Input code to unlock some features</source>
        <translation>输入代码以解锁部分功能</translation>
    </message>
    <message>
        <source>Feature code</source>
        <translation>功能代码</translation>
    </message>
    <message>
        <source>Show ModelView Table</source>
        <translation>显示模型视图表</translation>
    </message>
    <message>
        <source>Color Scheme</source>
        <translation>配色方案</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>协议</translation>
    </message>
</context>
<context>
    <name>ModelViewManagers</name>
    <message>
        <source>ModelView</source>
        <translation>模型视图</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>New Window</source>
        <translation>新建窗口</translation>
    </message>
</context>
<context>
    <name>NewFile</name>
    <message>
        <source>the folder %1 could not be brought to the disk (%2)</source>
        <translation>无法将文件夹 %1 写入磁盘（%2）</translation>
    </message>
</context>
<context>
    <name>Pellaron::AoaWidgetSetting</name>
    <message>
        <source>AOA Setting</source>
        <translation>AOA 设置</translation>
    </message>
    <message>
        <source>Read Parameter</source>
        <translation>读取参数</translation>
    </message>
    <message>
        <source>Write Parameter</source>
        <translation>写入参数</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>重启</translation>
    </message>
    <message>
        <source>System</source>
        <translation>系统</translation>
    </message>
    <message>
        <source>System ID</source>
        <translation>系统 ID</translation>
    </message>
    <message>
        <source>System CH</source>
        <translation>系统信道</translation>
    </message>
    <message>
        <source>Role</source>
        <translation>角色</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Baudrate</source>
        <translation>波特率</translation>
    </message>
    <message>
        <source>Update Rate</source>
        <translation>更新频率</translation>
    </message>
    <message>
        <source>Filter Factor</source>
        <translation>滤波系数</translation>
    </message>
    <message>
        <source>Indicator Light</source>
        <translation>指示灯</translation>
    </message>
    <message>
        <source>Read parameter failed,</source>
        <translation>读取参数失败，</translation>
    </message>
    <message>
        <source>Read parameter succeeded</source>
        <translation>读取参数成功</translation>
    </message>
    <message>
        <source>Write parameter failed,</source>
        <translation>写入参数失败，</translation>
    </message>
    <message>
        <source>Write parameter succeeded</source>
        <translation>写入参数成功</translation>
    </message>
    <message>
        <source>Restart failed,</source>
        <translation>重启失败，</translation>
    </message>
    <message>
        <source>Restart succeeded</source>
        <translation>重启成功</translation>
    </message>
    <message>
        <source>Another operation with the node is under way.</source>
        <translation>该节点正在进行另一项操作。</translation>
    </message>
    <message>
        <source>No role chosen: the node has not been recognised yet, nothing was written.</source>
        <translation>未选择角色：尚未识别该节点，未写入任何内容。</translation>
    </message>
    <message>
        <source>read before restart failed,</source>
        <translation>重启前读取失败，</translation>
    </message>
    <message>
        <source>read after restart failed,</source>
        <translation>重启后读取失败，</translation>
    </message>
    <message>
        <source>Tx Gain(dB)</source>
        <translation>发射增益(dB)</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>协议</translation>
    </message>
    <message>
        <source>the node did not take %1</source>
        <translation>节点未接受%1</translation>
    </message>
    <message>
        <source>, </source>
        <translation>、</translation>
    </message>
</context>
<context>
    <name>Pellaron::ConfigItem</name>
    <message>
        <source>System CH</source>
        <translation>系统信道</translation>
    </message>
    <message>
        <source>System ID</source>
        <translation>系统 ID</translation>
    </message>
    <message>
        <source>Tx Gain(dB)</source>
        <translation>发射增益(dB)</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>Role</source>
        <translation>角色</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>协议</translation>
    </message>
    <message>
        <source>Baudrate</source>
        <translation>波特率</translation>
    </message>
    <message>
        <source>Capacity</source>
        <translation>容量</translation>
    </message>
    <message>
        <source>Update Rate</source>
        <translation>更新频率</translation>
    </message>
    <message>
        <source>Indicator Light</source>
        <translation>指示灯</translation>
    </message>
    <message>
        <source>Filter Factor</source>
        <translation>滤波系数</translation>
    </message>
    <message>
        <source>Math Model</source>
        <translation>数学模型</translation>
    </message>
    <message>
        <source>Coordinates</source>
        <translation>坐标</translation>
    </message>
</context>
<context>
    <name>Pellaron::OperateMenu</name>
    <message>
        <source>Read Parameter</source>
        <translation>读取参数</translation>
    </message>
    <message>
        <source>Write Parameter</source>
        <translation>写入参数</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>重启</translation>
    </message>
    <message>
        <source>Read parameter failed</source>
        <translation>读取参数失败</translation>
    </message>
    <message>
        <source>Write parameter failed.</source>
        <translation>写入参数失败。</translation>
    </message>
    <message>
        <source>Restart failed</source>
        <translation>重启失败</translation>
    </message>
    <message>
        <source>time out</source>
        <translation>超时</translation>
    </message>
    <message>
        <source>Error response</source>
        <translation>错误应答</translation>
    </message>
    <message>
        <source>Target ID already exists</source>
        <translation>目标 ID 已存在</translation>
    </message>
    <message>
        <source>No node chosen: open the menu on a node&apos;s tile</source>
        <translation>未选择节点：请在节点的图块上打开菜单</translation>
    </message>
</context>
<context>
    <name>Pellaron::ProductHandle</name>
    <message>
        <source>DOP</source>
        <translation>DOP</translation>
    </message>
</context>
<context>
    <name>Pellaron::ProtocolParameter</name>
    <message>
        <source>%1: the value read (%2) has no valid choice here and is written unchanged</source>
        <translation>%1：读取的值（%2）在此没有有效选项，将按原值写入</translation>
    </message>
    <message>
        <source>%1 error</source>
        <translation>%1 错误</translation>
    </message>
    <message>
        <source>Invalid role %1 received, read the parameters again before writing</source>
        <translation>收到无效角色 %1，请在写入前重新读取参数</translation>
    </message>
    <message>
        <source>restart failed</source>
        <translation>重启失败</translation>
    </message>
    <message>
        <source>%1 answered the switch to %2 late, running %3; it runs %4 since</source>
        <translation>%1 迟到地应答了切换到 %2 的请求，当时运行 %3；此后运行 %4</translation>
    </message>
    <message>
        <source>read %1 first: the port closed since the page read %2</source>
        <translation>请先读取%1：自页面读取%2以来端口曾关闭</translation>
    </message>
    <message>
        <source>the node on the cable</source>
        <translation>有线连接的节点</translation>
    </message>
    <message>
        <source>the node</source>
        <translation>该节点</translation>
    </message>
    <message>
        <source>%1 on the cable</source>
        <translation>有线连接的 %1</translation>
    </message>
    <message>
        <source>read %1 first: the page shows no values read from a node</source>
        <translation>请先读取%1：页面显示的不是从节点读取的参数</translation>
    </message>
    <message>
        <source>read %1 first: the page shows %2</source>
        <translation>请先读取%1：页面显示的是%2</translation>
    </message>
    <message>
        <source>%1 read on the cable</source>
        <translation>经有线读取的 %1</translation>
    </message>
    <message>
        <source>%1 read over the air</source>
        <translation>经无线读取的 %1</translation>
    </message>
    <message>
        <source>%1 replied running %2 at %3 ms of its clock, which cannot be placed after the replies taken: nothing is taken from it, the node is read</source>
        <translation>%1 的应答显示运行 %2，其时钟为 %3 ms，无法排在已采用的应答之后：不采用其中任何内容，正在读取该节点</translation>
    </message>
    <message>
        <source>%1 replied running %2 for no request: nothing is taken from it, the node is read</source>
        <translation>%1 发来无对应请求的应答，显示运行 %2：不采用其中任何内容，正在读取该节点</translation>
    </message>
</context>
<context>
    <name>Pellaron::TimeLine</name>
    <message>
        <source>system: </source>
        <translation>系统：</translation>
    </message>
    <message>
        <source>pc: </source>
        <translation>电脑：</translation>
    </message>
</context>
<context>
    <name>Pellaron::WidgetAHRSCalibration</name>
    <message>
        <source>The AHRS Calibration window closed: the node on the cable was not read since the port opened again (%1 was read before), nothing was sent to it</source>
        <translation>AHRS 校准窗口已关闭：自端口重新打开以来尚未读取有线连接的节点（之前读取的是%1），未向其发送任何内容</translation>
    </message>
    <message>
        <source>AHRS Calibration</source>
        <translation>AHRS 校准</translation>
    </message>
    <message>
        <source>Gyro</source>
        <translation>陀螺仪</translation>
    </message>
    <message>
        <source>Acc</source>
        <translation>加速度计</translation>
    </message>
    <message>
        <source>Mag</source>
        <translation>磁力计</translation>
    </message>
    <message>
        <source>Reset All</source>
        <translation>全部重置</translation>
    </message>
    <message>
        <source>Switch mode failed.</source>
        <translation>切换模式失败。</translation>
    </message>
    <message>
        <source>The AHRS Calibration window closed: %1 runs its local mode %2 again</source>
        <translation>AHRS 校准窗口已关闭：%1 已切换回其本地模式 %2</translation>
    </message>
    <message>
        <source>The AHRS Calibration window closed: %1 did not confirm the switch back to its local mode %2; it is switched back when it is found in AHRS_MODE</source>
        <translation>AHRS 校准窗口已关闭：%1 未确认切换回其本地模式 %2；再次发现其处于 AHRS_MODE 时将切换回去</translation>
    </message>
    <message>
        <source>The AHRS Calibration window closed with the port closed: %1 is switched back to its local mode %2 when it is found in AHRS_MODE</source>
        <translation>AHRS 校准窗口在串口关闭时关闭：再次发现 %1 处于 AHRS_MODE 时将其切换回本地模式 %2</translation>
    </message>
    <message>
        <source>Accelerometer calibration failed, please keep still</source>
        <translation>加速度计校准失败，请保持静止</translation>
    </message>
    <message>
        <source>Accelerometer calibration failed, please align the direction</source>
        <translation>加速度计校准失败，请对准方向</translation>
    </message>
    <message>
        <source>Current axis calibration succeeded!</source>
        <translation>当前轴校准成功！</translation>
    </message>
    <message>
        <source>Accelerometer calibration succeeded!</source>
        <translation>加速度计校准成功！</translation>
    </message>
    <message>
        <source>Gyroscope calibration error, please set it horizontally</source>
        <translation>陀螺仪校准错误，请将其水平放置</translation>
    </message>
    <message>
        <source>Magnetometer calibration failed, please try again</source>
        <translation>磁力计校准失败，请重试</translation>
    </message>
    <message>
        <source>Magnetometer calibration succeeded!</source>
        <translation>磁力计校准成功！</translation>
    </message>
    <message>
        <source>Keep Static</source>
        <translation>保持静止</translation>
    </message>
    <message>
        <source>Keep Axis X+ upward</source>
        <translation>保持 X+ 轴朝上</translation>
    </message>
    <message>
        <source>Keep Axis X- upward</source>
        <translation>保持 X- 轴朝上</translation>
    </message>
    <message>
        <source>Keep Axis Y+ upward</source>
        <translation>保持 Y+ 轴朝上</translation>
    </message>
    <message>
        <source>Keep Axis Y- upward</source>
        <translation>保持 Y- 轴朝上</translation>
    </message>
    <message>
        <source>Keep Axis Z+ upward</source>
        <translation>保持 Z+ 轴朝上</translation>
    </message>
    <message>
        <source>Keep Axis Z- upward</source>
        <translation>保持 Z- 轴朝上</translation>
    </message>
    <message>
        <source>Rotating around axis X uniformly</source>
        <translation>绕 X 轴匀速旋转</translation>
    </message>
    <message>
        <source>Rotating around axis Y uniformly</source>
        <translation>绕 Y 轴匀速旋转</translation>
    </message>
    <message>
        <source>Rotating around axis Z uniformly</source>
        <translation>绕 Z 轴匀速旋转</translation>
    </message>
</context>
<context>
    <name>Pellaron::WidgetErrorFrame0</name>
    <message>
        <source>Error Info</source>
        <translation>错误信息</translation>
    </message>
    <message>
        <source>role</source>
        <translation>角色</translation>
    </message>
    <message>
        <source>id</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>systemTime(ms)</source>
        <translation>系统时间(ms)</translation>
    </message>
    <message>
        <source>nodeRepeat</source>
        <translation>节点重复</translation>
    </message>
    <message>
        <source>lpsSettingFrameError</source>
        <translation>LPS 设置帧错误</translation>
    </message>
    <message>
        <source>anchorCoordinateError</source>
        <translation>基站坐标错误</translation>
    </message>
    <message>
        <source>restart</source>
        <translation>重启</translation>
    </message>
    <message>
        <source>hardFault</source>
        <translation>硬件故障</translation>
    </message>
    <message>
        <source>uwbTxError</source>
        <translation>UWB 发送错误</translation>
    </message>
    <message>
        <source>posAbnormalZero</source>
        <translation>位置异常归零</translation>
    </message>
    <message>
        <source>dtLengthOverflow</source>
        <translation>数传长度溢出</translation>
    </message>
    <message>
        <source>errorTypeMark0</source>
        <translation>错误类型标记0</translation>
    </message>
    <message>
        <source>errorTypeMark1</source>
        <translation>错误类型标记1</translation>
    </message>
    <message>
        <source>errorTypeMark2</source>
        <translation>错误类型标记2</translation>
    </message>
</context>
<context>
    <name>Pellaron::WidgetNode</name>
    <message>
        <source>Local</source>
        <translation>本地</translation>
    </message>
    <message>
        <source>Hardware</source>
        <translation>硬件</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>固件</translation>
    </message>
    <message>
        <source>Baudrate</source>
        <translation>波特率</translation>
    </message>
    <message>
        <source>Time(ms)</source>
        <translation>时间(ms)</translation>
    </message>
</context>
<context>
    <name>Pellaron::WidgetNode0</name>
    <message>
        <source>Data blocks</source>
        <translation>数据块</translation>
    </message>
</context>
<context>
    <name>Pellaron::WidgetNodeFrame0</name>
    <message>
        <source>Data Transmission</source>
        <translation>数据传输</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>Check DT</source>
        <translation>数传检测</translation>
    </message>
    <message>
        <source>Node Count: </source>
        <translation>节点数：</translation>
    </message>
    <message>
        <source>Peried: </source>
        <translation>周期：</translation>
    </message>
</context>
<context>
    <name>Pellaron::WidgetNodeFrameCommon</name>
    <message>
        <source>Node Height</source>
        <translation>节点高度</translation>
    </message>
    <message>
        <source>Node Width</source>
        <translation>节点宽度</translation>
    </message>
    <message>
        <source>Raw frames</source>
        <translation>原始数据帧</translation>
    </message>
    <message>
        <source>Nodes of current frame</source>
        <translation>当前帧节点数</translation>
    </message>
    <message>
        <source>Node Width: </source>
        <translation>节点宽度：</translation>
    </message>
    <message>
        <source>Node Height: </source>
        <translation>节点高度：</translation>
    </message>
</context>
<context>
    <name>Pellaron::WidgetNodeTile</name>
    <message>
        <source>Changed</source>
        <translation>已更新</translation>
    </message>
</context>
<context>
    <name>Pellaron::WidgetSensor</name>
    <message>
        <source>Wait calibration</source>
        <translation>等待校准</translation>
    </message>
    <message>
        <source>Calibration succeeded</source>
        <translation>校准成功</translation>
    </message>
    <message>
        <source>Calibration error</source>
        <translation>校准错误</translation>
    </message>
    <message>
        <source>Calibrating ...</source>
        <translation>正在校准...</translation>
    </message>
</context>
<context>
    <name>Pellaron::WidgetSetting</name>
    <message>
        <source>Pellaron Setting</source>
        <translation>Pellaron 设置</translation>
    </message>
    <message>
        <source>Read Parameter</source>
        <translation>读取参数</translation>
    </message>
    <message>
        <source>Write Parameter</source>
        <translation>写入参数</translation>
    </message>
    <message>
        <source>Restart Node</source>
        <translation>重启节点</translation>
    </message>
    <message>
        <source>Read parameter failed,</source>
        <translation>读取参数失败，</translation>
    </message>
    <message>
        <source>Read parameter succeeded</source>
        <translation>读取参数成功</translation>
    </message>
    <message>
        <source>Write parameter failed,</source>
        <translation>写入参数失败，</translation>
    </message>
    <message>
        <source>Write parameter succeeded</source>
        <translation>写入参数成功</translation>
    </message>
    <message>
        <source>Restart failed,</source>
        <translation>重启失败，</translation>
    </message>
    <message>
        <source>Restart succeeded</source>
        <translation>重启成功</translation>
    </message>
    <message>
        <source>System</source>
        <translation>系统</translation>
    </message>
    <message>
        <source>time out</source>
        <translation>超时</translation>
    </message>
    <message>
        <source>check error</source>
        <translation>校验错误</translation>
    </message>
    <message>
        <source>read before restart failed,</source>
        <translation>重启前读取失败，</translation>
    </message>
    <message>
        <source>read after restart failed,</source>
        <translation>重启后读取失败，</translation>
    </message>
    <message>
        <source>Restarting current node will make it exit wireless setting mode</source>
        <translation>重启当前节点将使其退出无线设置模式</translation>
    </message>
    <message>
        <source>Confirm Restart?</source>
        <translation>确认重启？</translation>
    </message>
    <message>
        <source>Switch application failed:</source>
        <translation>切换运行模式失败：</translation>
    </message>
    <message>
        <source>the node on the cable was not read since the port opened again (%1 was read before): nothing was sent</source>
        <translation>自端口重新打开以来尚未读取有线连接的节点（之前读取的是%1）：未发送任何内容</translation>
    </message>
    <message>
        <source>Switch mode succeeded</source>
        <translation>切换模式成功</translation>
    </message>
    <message>
        <source>No answer yet to the switch to %1; it counts when it comes</source>
        <translation>切换到 %1 尚未得到应答；应答到达时即生效</translation>
    </message>
    <message>
        <source>No answer to the switch to %1: the port closed</source>
        <translation>切换到 %1 未得到应答：串口已关闭</translation>
    </message>
    <message>
        <source>%1 was running %2 with no settings page open: it runs its local mode %3 again</source>
        <translation>%1 在未打开设置页面时运行 %2：已切换回其本地模式 %3</translation>
    </message>
    <message>
        <source>%1 runs %2 with no settings page open: the switch back to its local mode %3 failed</source>
        <translation>%1 在未打开设置页面时运行 %2：切换回其本地模式 %3 失败</translation>
    </message>
    <message>
        <source>%1 was running %2 with no window open that uses it: it runs its local mode %3 again</source>
        <translation>%1 在没有打开使用该模式的窗口时运行 %2：已切换回其本地模式 %3</translation>
    </message>
    <message>
        <source>%1 runs %2 with no window open that uses it: the switch back to its local mode %3 failed</source>
        <translation>%1 在没有打开使用该模式的窗口时运行 %2：切换回其本地模式 %3 失败</translation>
    </message>
    <message>
        <source>Finding nodes...</source>
        <translation>正在查找节点...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>One key calibration failed</source>
        <translation>一键标定失败</translation>
    </message>
    <message>
        <source>Calibration time is too long, please check as follows:</source>
        <translation>标定时间过长，请按以下各项检查：</translation>
    </message>
    <message>
        <source>1. Please keep anchors free from blocking;
2. Anchors need to be kept in the same plane, and the height error of each anchor is generally required to be no more than 20cm;
3. The layout range of anchors should be greater than 1 * 1m generally;
4. The length-width ratio of layout should be less than 3:1 generally;
5. If the above steps do not solve your problem, please click exit one  key calibration, and the last calibration result will be stored in the anchor or console that initiates one key calibration;
6. If the calibration results are roughly in line with the actual situation, the automatic calibration is completed; if there is a large discrepancy between the calibration results and the actual situation, please determine the anchor coordinates through other measurement methods, and write the parameters after entering the anchor coordinates.
Do you want to Exit one key calibration?</source>
        <translation>1. 请保持基站之间无遮挡；
2. 各基站需处于同一平面内，一般要求各基站的高度误差不超过 20cm；
3. 基站的布设范围一般应大于 1 * 1m；
4. 布设区域的长宽比一般应小于 3:1；
5. 如果以上步骤不能解决您的问题，请点击退出一键标定，上一次的标定结果将保存在发起一键标定的基站或控制台中；
6. 如果标定结果与实际情况基本相符，则自动标定完成；如果标定结果与实际情况相差较大，请通过其他测量方法确定基站坐标，输入基站坐标后再写入参数。
是否退出一键标定？</translation>
    </message>
    <message>
        <source>nothing was written</source>
        <translation>未写入任何内容</translation>
    </message>
    <message>
        <source>check error: the node did not take %1</source>
        <translation>校验错误：节点未接受%1</translation>
    </message>
    <message>
        <source>, </source>
        <translation>、</translation>
    </message>
    <message>
        <source>%1: %2 becomes %3</source>
        <translation>%1：%2 将变为 %3</translation>
    </message>
    <message>
        <source>After your changes the node cannot keep these values; the write changes them as well:</source>
        <translation>按您的修改，节点无法保留以下值，写入时它们也会改变：</translation>
    </message>
    <message>
        <source>Write anyway?</source>
        <translation>仍要写入吗？</translation>
    </message>
    <message>
        <source>%1 may still run %2: the switch back to its local mode %3 was not sent</source>
        <translation>%1 可能仍在运行 %2：切回其本地模式 %3 的指令未发出</translation>
    </message>
    <message>
        <source>The replies of the node on the cable could not be placed after %1 reads: it is read again when a reply of it is placed</source>
        <translation>读取 %1 次后，仍无法确定连线节点的应答顺序：待其应答可确定后再读取</translation>
    </message>
    <message>
        <source>Write parameter not confirmed: no reply of the node could be placed; read the parameters to see whether it took the write</source>
        <translation>写入参数未能确认：节点的应答均无法确定顺序；请读取参数查看节点是否已接受写入</translation>
    </message>
    <message>
        <source>No reply of the node on the cable to the read could be placed: what it runs stays as last placed</source>
        <translation>连线节点对读取的应答均无法确定顺序：其运行模式仍按上次确定的应答显示</translation>
    </message>
    <message>
        <source>%1 read: it runs %2</source>
        <translation>已读取 %1：其运行 %2</translation>
    </message>
</context>
<context>
    <name>Pellaron::WidgetTagFrame0</name>
    <message>
        <source>Raw frames</source>
        <translation>原始数据帧</translation>
    </message>
</context>
<context>
    <name>Pellaron::WidgetWirelessSetting</name>
    <message>
        <source>Nodes</source>
        <translation>节点总数</translation>
    </message>
    <message>
        <source>Find all Nodes</source>
        <translation>查找所有节点</translation>
    </message>
    <message>
        <source>Restart all Tags</source>
        <translation>重启所有标签</translation>
    </message>
    <message>
        <source>Restart all Nodes</source>
        <translation>重启所有节点</translation>
    </message>
    <message>
        <source>Wireless Firmware Update</source>
        <translation>无线固件更新</translation>
    </message>
    <message>
        <source>Setting all %1</source>
        <translation>设置所有%1</translation>
    </message>
    <message>
        <source>Restart all %1</source>
        <translation>重启所有%1</translation>
    </message>
    <message>
        <source>Finding nodes...</source>
        <translation>正在查找节点...</translation>
    </message>
    <message>
        <source>Search cancelled, %1 found</source>
        <translation>查找已取消，已找到 %1 个节点</translation>
    </message>
    <message>
        <source>No node answered</source>
        <translation>没有节点应答</translation>
    </message>
    <message>
        <source>Found 1 node</source>
        <translation>找到 1 个节点</translation>
    </message>
    <message>
        <source>Found %1 nodes</source>
        <translation>找到 %1 个节点</translation>
    </message>
    <message>
        <source>Write the parameters to every node of the role</source>
        <translation>将参数写入该角色的所有节点</translation>
    </message>
    <message>
        <source>The search could not start: the node on the cable did not answer</source>
        <translation>无法开始查找：有线连接的节点没有应答</translation>
    </message>
</context>
<context>
    <name>Pellaron::WirelessSetting</name>
    <message>
        <source>Finding nodes...</source>
        <translation>正在查找节点...</translation>
    </message>
    <message>
        <source>Different firmware</source>
        <translation>固件不同</translation>
    </message>
    <message>
        <source>Reading %1, round %2</source>
        <translation>正在读取%1，第 %2 轮</translation>
    </message>
    <message>
        <source>Setting all %1: no node of this role is used, nothing was sent</source>
        <translation>设置所有%1：未使用该角色的节点，未发送任何内容</translation>
    </message>
    <message>
        <source>Setting all %1 was not sent: %2</source>
        <translation>设置所有%1未发送：%2</translation>
    </message>
    <message>
        <source>Setting all %1</source>
        <translation>设置所有%1</translation>
    </message>
    <message>
        <source>time out</source>
        <translation>超时</translation>
    </message>
    <message>
        <source>Restart all %1</source>
        <translation>重启所有%1</translation>
    </message>
</context>
<context>
    <name>Pellaron::ZAppModeItem</name>
    <message>
        <source>Mode</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>Wireless Setting</source>
        <translation>无线设置</translation>
    </message>
    <message>
        <source>Automatic networking in the wireless setting state, can operate multiple nodes together</source>
        <translation>在无线设置状态下自动组网，可同时操作多个节点</translation>
    </message>
    <message>
        <source>One Key Setup</source>
        <translation>一键设置</translation>
    </message>
    <message>
        <source>After anchors is arranged, connect any anchor for automatic coordinate measurement</source>
        <translation>布设好基站后，连接任意一个基站即可自动测量坐标</translation>
    </message>
    <message>
        <source>Running mode</source>
        <translation>运行模式</translation>
    </message>
</context>
<context>
    <name>Pellaron::ZCoordinateItem</name>
    <message>
        <source>Group </source>
        <translation>组 </translation>
    </message>
    <message>
        <source>&quot;%1&quot; is refused for %2: a coordinate is a number of metres from -8388.607 to 8388.607</source>
        <translation>%2 不接受“%1”：坐标是 -8388.607 到 8388.607 之间的米数</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a coordinate, the value read (%3 m) is written unchanged</source>
        <translation>%1：“%2”不是坐标，将按原值写入读取的值（%3 m）</translation>
    </message>
    <message>
        <source>Coordinates: the entries of group %1 are not written, %2</source>
        <translation>坐标：第 %1 组的输入未写入，%2</translation>
    </message>
    <message>
        <source>the group was not read from the node</source>
        <translation>该组尚未从节点读取</translation>
    </message>
    <message>
        <source>a write carries one group: write each group on its own</source>
        <translation>每次写入只包含一组：请逐组写入</translation>
    </message>
</context>
<context>
    <name>Pellaron::ZFilterFactorItem</name>
    <message>
        <source>%1 slider</source>
        <translation>%1滑块</translation>
    </message>
</context>
<context>
    <name>PlainTextEditWithFile</name>
    <message>
        <source>Save to File</source>
        <translation>保存到文件</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>(only the lines from %1 on)</source>
        <translation>（仅含 %1 起的行）</translation>
    </message>
</context>
<context>
    <name>ProductHandleBase</name>
    <message>
        <source>Product series is illegal:</source>
        <translation>产品系列非法：</translation>
    </message>
    <message>
        <source>Download release notes failed.</source>
        <translation>下载发布说明失败。</translation>
    </message>
    <message>
        <source>Read release notes failed.</source>
        <translation>读取发布说明失败。</translation>
    </message>
    <message>
        <source>Download firmware file failed.</source>
        <translation>下载固件文件失败。</translation>
    </message>
    <message>
        <source>no download manager</source>
        <translation>没有下载管理器</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>NODE</source>
        <translation>节点</translation>
    </message>
    <message>
        <source>ANCHOR</source>
        <translation>基站</translation>
    </message>
    <message>
        <source>TAG</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>CONSOLE</source>
        <translation>控制台</translation>
    </message>
    <message>
        <source>MASTER</source>
        <translation>主机</translation>
    </message>
    <message>
        <source>SLAVE</source>
        <translation>从机</translation>
    </message>
    <message>
        <source>MONITOR</source>
        <translation>监视器</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>圆形</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>三角形</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>自定义</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Save All</source>
        <translation>全部保存</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>是(&amp;Y)</translation>
    </message>
    <message>
        <source>Yes to &amp;All</source>
        <translation>全部是(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>否(&amp;N)</translation>
    </message>
    <message>
        <source>N&amp;o to All</source>
        <translation>全部否(&amp;O)</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>中止</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>忽略</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>放弃</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation>恢复默认值</translation>
    </message>
</context>
<context>
    <name>Quenvira::ProductHandle</name>
    <message>
        <source>Quenvira</source>
        <translation>Quenvira</translation>
    </message>
</context>
<context>
    <name>Quenvira::WidgetSetting</name>
    <message>
        <source>Quenvira Setting</source>
        <translation>Quenvira 设置</translation>
    </message>
    <message>
        <source>Read Parameter</source>
        <translation>读取参数</translation>
    </message>
    <message>
        <source>Write Parameter</source>
        <translation>写入参数</translation>
    </message>
    <message>
        <source>Local Time(ms)</source>
        <translation>本地时间(ms)</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Baudrate</source>
        <translation>波特率</translation>
    </message>
    <message>
        <source>Interface</source>
        <translation>接口</translation>
    </message>
    <message>
        <source>UART</source>
        <translation>UART</translation>
    </message>
    <message>
        <source>CAN</source>
        <translation>CAN</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>输出</translation>
    </message>
    <message>
        <source>ACTIVE</source>
        <translation>主动</translation>
    </message>
    <message>
        <source>INQUIRE</source>
        <translation>查询</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>量程</translation>
    </message>
    <message>
        <source>SHORT</source>
        <translation>短距</translation>
    </message>
    <message>
        <source>MEDIUM</source>
        <translation>中距</translation>
    </message>
    <message>
        <source>LONG</source>
        <translation>长距</translation>
    </message>
    <message>
        <source>FOV</source>
        <translation>FOV</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>偏移</translation>
    </message>
    <message>
        <source>Read parameter failed,</source>
        <translation>读取参数失败，</translation>
    </message>
    <message>
        <source>Read parameter succeeded</source>
        <translation>读取参数成功</translation>
    </message>
    <message>
        <source>Write parameter failed,</source>
        <translation>写入参数失败，</translation>
    </message>
    <message>
        <source>Write parameter succeeded</source>
        <translation>写入参数成功</translation>
    </message>
    <message>
        <source>the sensor did not take %1</source>
        <translation>传感器未接受%1</translation>
    </message>
    <message>
        <source>, </source>
        <translation>、</translation>
    </message>
</context>
<context>
    <name>RecordingCharger</name>
    <message>
        <source>it ended early</source>
        <translation>文件提前结束</translation>
    </message>
    <message numerus="yes">
        <source>Its last chunk was cut short; its %1 byte(s) are kept.</source>
        <translation>
            <numerusform>其最后一个数据块不完整；已保留其 %1 个字节。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Its recorded data was damaged in %1 place(s).</source>
        <translation>
            <numerusform>其录制数据有 %1 处损坏。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of them held zeros, as a power loss leaves where data never reached the disk.</source>
        <translation>
            <numerusform>其中 %1 处全为零字节，这是断电时数据未写入磁盘留下的。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 chunk(s) that its data held a second time are left out.</source>
        <translation>
            <numerusform>数据中重复出现的 %1 个数据块未计入。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of its chunks are missing: their sequence numbers are skipped in its data.</source>
        <translation>
            <numerusform>其中 %1 个数据块缺失：其数据中跳过了它们的序号。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The times of %1 of its chunks could not be read from its index and are estimated.</source>
        <translation>
            <numerusform>其中 %1 个数据块的时间无法从索引读取，已按估计补齐。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ReplayCharger</name>
    <message>
        <source>The file cannot be opened: %1</source>
        <translation>无法打开文件：%1</translation>
    </message>
    <message>
        <source>The file is too short to be a recording.</source>
        <translation>文件太短，不是有效的录制文件。</translation>
    </message>
    <message>
        <source>The file is damaged: the checksum of its header is wrong.</source>
        <translation>文件已损坏：文件头校验和错误。</translation>
    </message>
    <message>
        <source>The file is damaged: its header gives a size of %1 bytes, but it holds %2 bytes.</source>
        <translation>文件已损坏：文件头记录的大小为 %1 字节，实际为 %2 字节。</translation>
    </message>
    <message>
        <source>The recording holds no data.</source>
        <translation>该录制文件没有数据。</translation>
    </message>
    <message>
        <source>No scratch folder can be made: %1</source>
        <translation>无法创建临时文件夹：%1</translation>
    </message>
    <message>
        <source>A scratch file cannot be made: %1</source>
        <translation>无法创建临时文件：%1</translation>
    </message>
    <message>
        <source>The frame index cannot be copied: %1</source>
        <translation>无法复制帧索引：%1</translation>
    </message>
    <message>
        <source>A scratch file cannot be opened: %1</source>
        <translation>无法打开临时文件：%1</translation>
    </message>
    <message>
        <source>The recorded data cannot be copied: %1</source>
        <translation>无法复制录制数据：%1</translation>
    </message>
    <message>
        <source>The file is damaged: its header does not match its contents (%1).</source>
        <translation>文件已损坏：文件头与内容不符（%1）。</translation>
    </message>
    <message>
        <source>The file is damaged: its frame index does not match its data (%1).</source>
        <translation>文件已损坏：帧索引与数据不符（%1）。</translation>
    </message>
    <message>
        <source>The file is damaged: its stamps cannot be read (%1).</source>
        <translation>文件已损坏：无法读取标记（%1）。</translation>
    </message>
</context>
<context>
    <name>ReplayTag</name>
    <message>
        <source>information</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>删除</translation>
    </message>
</context>
<context>
    <name>RestFile</name>
    <message>
        <source>it ended early</source>
        <translation>文件提前结束</translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s) of it could not be read as chunks and are kept in %2.</source>
        <translation>
            <numerusform>其中 %1 个字节无法按数据块读取，已保存在 %2。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s) of it could not be read as rows and are kept in %2.</source>
        <translation>
            <numerusform>其中 %1 个字节无法按数据行读取，已保存在 %2。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Scatter3DContainer</name>
    <message>
        <source>Plot settings</source>
        <translation>绘图设置</translation>
    </message>
    <message>
        <source>Axis Min</source>
        <translation>轴最小值</translation>
    </message>
    <message>
        <source>Axis Max</source>
        <translation>轴最大值</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Z</source>
        <translation>Z</translation>
    </message>
    <message>
        <source>X Grids</source>
        <translation>X 网格数</translation>
    </message>
    <message>
        <source>Y Grids</source>
        <translation>Y 网格数</translation>
    </message>
    <message>
        <source>Z Grids</source>
        <translation>Z 网格数</translation>
    </message>
    <message>
        <source>All Track Length: </source>
        <translation>全部轨迹长度：</translation>
    </message>
    <message>
        <source> Points</source>
        <translation> 点</translation>
    </message>
    <message>
        <source>Show All Series Marker</source>
        <translation>显示全部序列标记</translation>
    </message>
    <message>
        <source>Show All Series Track</source>
        <translation>显示全部序列轨迹</translation>
    </message>
</context>
<context>
    <name>Scatter3DResourceSettingWidget</name>
    <message>
        <source>Marker</source>
        <translation>标记</translation>
    </message>
    <message>
        <source>Scatter Track</source>
        <translation>点轨迹</translation>
    </message>
    <message>
        <source>Marker Size: </source>
        <translation>标记大小：</translation>
    </message>
    <message>
        <source> %</source>
        <translation> %</translation>
    </message>
    <message>
        <source>Track Width: </source>
        <translation>轨迹宽度：</translation>
    </message>
    <message>
        <source>Track Length: </source>
        <translation>轨迹长度：</translation>
    </message>
    <message>
        <source> Points</source>
        <translation> 点</translation>
    </message>
</context>
<context>
    <name>ScatterContainer</name>
    <message>
        <source>2D chart</source>
        <translation>二维图</translation>
    </message>
    <message>
        <source>Plot settings</source>
        <translation>绘图设置</translation>
    </message>
    <message>
        <source>Axis Min</source>
        <translation>轴最小值</translation>
    </message>
    <message>
        <source>Axis Max</source>
        <translation>轴最大值</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>X Grids</source>
        <translation>X 网格数</translation>
    </message>
    <message>
        <source>Y Grids</source>
        <translation>Y 网格数</translation>
    </message>
    <message>
        <source>Keep ratio of X and Y</source>
        <translation>保持 X 与 Y 的比例</translation>
    </message>
    <message>
        <source>Use Background Map</source>
        <translation>使用背景地图</translation>
    </message>
    <message>
        <source>XMin:</source>
        <translation>X 最小：</translation>
    </message>
    <message>
        <source>XMax:</source>
        <translation>X 最大：</translation>
    </message>
    <message>
        <source>YMin:</source>
        <translation>Y 最小：</translation>
    </message>
    <message>
        <source>YMax:</source>
        <translation>Y 最大：</translation>
    </message>
    <message>
        <source>All Track Length: </source>
        <translation>全部轨迹长度：</translation>
    </message>
    <message>
        <source> Points</source>
        <translation> 点</translation>
    </message>
    <message>
        <source>Show All Series Marker</source>
        <translation>显示全部序列标记</translation>
    </message>
    <message>
        <source>Show All Series Line Track</source>
        <translation>显示全部序列线轨迹</translation>
    </message>
    <message>
        <source>Show All Series Scatter Track</source>
        <translation>显示全部序列点轨迹</translation>
    </message>
    <message>
        <source>The map picture is too large (at most %1 pixels): %2</source>
        <translation>地图图片过大（最多 %1 像素）：%2</translation>
    </message>
    <message>
        <source>The map picture cannot be read: %1</source>
        <translation>无法读取地图图片：%1</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>image files (*.bmp *.jpg *.jpeg *.png)</source>
        <translation>图片文件 (*.bmp *.jpg *.jpeg *.png)</translation>
    </message>
</context>
<context>
    <name>ScatterResourceSettingWidget</name>
    <message>
        <source>Marker</source>
        <translation>标记</translation>
    </message>
    <message>
        <source>Line Track</source>
        <translation>线轨迹</translation>
    </message>
    <message>
        <source>Scatter Track</source>
        <translation>点轨迹</translation>
    </message>
    <message>
        <source>Marker Size: </source>
        <translation>标记大小：</translation>
    </message>
    <message>
        <source> px</source>
        <translation> 像素</translation>
    </message>
    <message>
        <source>Name Label</source>
        <translation>名称标签</translation>
    </message>
    <message>
        <source>Position Label</source>
        <translation>坐标标签</translation>
    </message>
    <message>
        <source>Track Width: </source>
        <translation>轨迹宽度：</translation>
    </message>
    <message>
        <source>Track Length: </source>
        <translation>轨迹长度：</translation>
    </message>
    <message>
        <source> Points</source>
        <translation> 点</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>image files (*.bmp *.jpg *.jpeg *.png)</source>
        <translation>图片文件 (*.bmp *.jpg *.jpeg *.png)</translation>
    </message>
</context>
<context>
    <name>ScriptBase</name>
    <message>
        <source>%1 failed at %2: %3</source>
        <translation>%1 于 %2 运行出错：%3</translation>
    </message>
    <message>
        <source>%1 was switched off at %2: it ran longer than %3 ms on %4 frames in a row.</source>
        <translation>%1 于 %2 已停用：连续 %4 帧运行超过 %3 毫秒。</translation>
    </message>
    <message>
        <source>%1 was stopped at %2: it ran longer than %3 ms; the results of that frame were dropped.</source>
        <translation>%1 于 %2 被中止：运行超过 %3 毫秒，该帧的结果已丢弃。</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Data FPS: </source>
        <translation>数据刷新率：</translation>
    </message>
    <message>
        <source>Chart FPS: </source>
        <translation>图表刷新率：</translation>
    </message>
    <message>
        <source>When memory usage is overflow, data received in textedit will be clear, but you can still export history data to file</source>
        <translation>内存占用超出上限时，文本框中接收的数据将被清空，但仍可将历史数据导出到文件</translation>
    </message>
    <message>
        <source>Maximum Memory: </source>
        <translation>最大内存：</translation>
    </message>
</context>
<context>
    <name>SettingsOperation</name>
    <message>
        <source>Serial port is not open.</source>
        <translation>串口未打开。</translation>
    </message>
    <message>
        <source>Time out.</source>
        <translation>超时。</translation>
    </message>
</context>
<context>
    <name>SplitableWindow</name>
    <message>
        <source>New Container</source>
        <translation>新建容器</translation>
    </message>
    <message>
        <source>Create new resource container in this window</source>
        <translation>在此窗口中新建资源容器</translation>
    </message>
    <message>
        <source>Horizontal Split</source>
        <translation>水平分割</translation>
    </message>
    <message>
        <source>Vertical Split</source>
        <translation>垂直分割</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Set As Default</source>
        <translation>设为默认</translation>
    </message>
    <message>
        <source>The container cannot be closed</source>
        <translation>无法关闭该容器</translation>
    </message>
    <message>
        <source>It has already been the last container for %1, and %1 resources have been allocated</source>
        <translation>它已是 %1 的最后一个容器，且已分配了 %1 资源</translation>
    </message>
</context>
<context>
    <name>TextViewCopy</name>
    <message>
        <source>The disk of %1 is nearly full. The text views keep only their latest lines there from now on, so &quot;Save to File&quot; saves only those. Free some space to keep all lines again.</source>
        <translation>%1 所在磁盘空间即将用尽。从现在起，文本视图在那里只保留最新的行，因此“保存到文件”只保存这些行。请释放一些空间，以便重新保留所有行。</translation>
    </message>
</context>
<context>
    <name>UnsavedRun</name>
    <message>
        <source>the folder cannot be made</source>
        <translation>无法创建文件夹</translation>
    </message>
    <message>
        <source>the lock file cannot be made</source>
        <translation>无法创建锁文件</translation>
    </message>
    <message>
        <source>it is in use by %1 (process %2) on the computer %3</source>
        <translation>它正被计算机 %3 上的 %1（进程 %2）使用</translation>
    </message>
    <message>
        <source>its lock file %1 cannot be made or taken over</source>
        <translation>无法创建或接管其锁文件 %1</translation>
    </message>
    <message>
        <source>it holds no recording or data export</source>
        <translation>其中没有录制或数据导出</translation>
    </message>
    <message>
        <source>it holds the files of a recording and those of a data export</source>
        <translation>其中既有录制的文件，也有数据导出的文件</translation>
    </message>
    <message>
        <source>The description in its folder named it a data export, but its files are those of a recording and were read as such.</source>
        <translation>其文件夹中的说明称它是数据导出，但其文件属于录制，已按录制读取。</translation>
    </message>
    <message>
        <source>The description in its folder named it a recording, but its files are those of a data export and were read as such.</source>
        <translation>其文件夹中的说明称它是录制，但其文件属于数据导出，已按数据导出读取。</translation>
    </message>
    <message>
        <source>%1 does not match its save and cannot be set aside (%2)</source>
        <translation>%1 与其保存记录不符，且无法移到一旁（%2）</translation>
    </message>
    <message>
        <source>it lies on another disk</source>
        <translation>它位于另一个磁盘上</translation>
    </message>
    <message>
        <source>it cannot be renamed</source>
        <translation>无法将其重命名</translation>
    </message>
    <message>
        <source>no free name</source>
        <translation>没有可用的文件名</translation>
    </message>
    <message>
        <source>it is in use by another instance of the program (process %1)</source>
        <translation>程序的另一个实例（进程 %1）正在使用它</translation>
    </message>
    <message numerus="yes">
        <source>The file of its unreadable bytes was not whole (%1 byte(s)) and was set aside as %2.</source>
        <translation>
            <numerusform>保存其无法读取字节的文件不完整（%1 个字节），已移到一旁，改名为 %2。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The file it had been saved as was not whole (%1 byte(s)) and was set aside as %2.</source>
        <translation>
            <numerusform>它此前保存成的文件不完整（%1 个字节），已移到一旁，改名为 %2。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ViewManager</name>
    <message>
        <source>%1 containers</source>
        <translation>%1 容器</translation>
    </message>
    <message>
        <source>%1 resources</source>
        <translation>%1 资源</translation>
    </message>
    <message>
        <source>Activate</source>
        <translation>激活</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>窗口</translation>
    </message>
    <message>
        <source>Container</source>
        <translation>容器</translation>
    </message>
    <message>
        <source>Resource</source>
        <translation>资源</translation>
    </message>
</context>
<context>
    <name>WidgetCheckUpdate</name>
    <message>
        <source>Release notes</source>
        <translation>更新说明</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>稍后</translation>
    </message>
    <message>
        <source>Ignore this Version</source>
        <translation>忽略此版本</translation>
    </message>
    <message>
        <source>Get Update</source>
        <translation>获取更新</translation>
    </message>
</context>
<context>
    <name>WidgetDataPlayerBar</name>
    <message>
        <source>Add Stamp</source>
        <translation>添加标记</translation>
    </message>
    <message>
        <source>Data Recording</source>
        <translation>数据录制</translation>
    </message>
    <message>
        <source>Data Replay</source>
        <translation>数据回放</translation>
    </message>
    <message>
        <source>Export Data(Excel)</source>
        <translation>导出数据(Excel)</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>The recording cannot start: %1</source>
        <translation>无法开始录制：%1</translation>
    </message>
    <message>
        <source>Nothing was recorded: no data arrived from the serial port while recording.</source>
        <translation>没有录制到任何内容：录制期间串口未收到数据。</translation>
    </message>
    <message>
        <source>Choose Data file</source>
        <translation>选择数据文件</translation>
    </message>
    <message>
        <source>%1 cannot be replayed:
%2</source>
        <translation>无法回放 %1：
%2</translation>
    </message>
    <message numerus="yes">
        <source>The recording stopped at %1: %2. The %n chunk(s) of data received until then are kept.</source>
        <translation>
            <numerusform>录制已于 %1 停止：%2。此前收到的 %n 块数据均已保留。</numerusform>
        </translation>
    </message>
    <message>
        <source>Keep for the Next Start</source>
        <translation>保留至下次启动</translation>
    </message>
    <message>
        <source>They are saved in %1.</source>
        <translation>已保存在 %1。</translation>
    </message>
    <message>
        <source>The recording could not be saved as %1 (%2). Its data is kept in %3 and saved at the next start.</source>
        <translation>无法将录制保存为 %1（%2）。数据保留在 %3，将在下次启动时保存。</translation>
    </message>
    <message>
        <source>An interrupted recording could not be saved now: %1. It stays in %2; the next start tries again.</source>
        <translation>一次中断的录制暂时无法保存：%1。数据仍在 %2，下次启动时将再次尝试。</translation>
    </message>
    <message>
        <source>An interrupted data export could not be saved now: %1. It stays in %2; the next start tries again.</source>
        <translation>一次中断的数据导出暂时无法保存：%1。数据仍在 %2，下次启动时将再次尝试。</translation>
    </message>
    <message numerus="yes">
        <source>A recording that was interrupted (the program ended without saving it) was saved as %1 with %2 chunk(s) of data.</source>
        <translation>
            <numerusform>一次中断的录制（程序未保存即退出）已保存为 %1，共 %2 块数据。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>A data export that was interrupted (the program ended without saving it) was saved as %1 with %2 row(s).</source>
        <translation>
            <numerusform>一次中断的数据导出（程序未保存即退出）已保存为 %1，共 %2 行。</numerusform>
        </translation>
    </message>
    <message>
        <source>Current Protocol(*%1*.dat);;</source>
        <translation>当前协议(*%1*.dat);;</translation>
    </message>
    <message>
        <source>All Protocols(*.dat)</source>
        <translation>所有协议(*.dat)</translation>
    </message>
    <message>
        <source>An interrupted recording or data export in %1 is left where it is: %2.</source>
        <translation>%1 中中断的录制或数据导出保留在原处：%2。</translation>
    </message>
    <message>
        <source>the recording %1</source>
        <translation>录制 %1</translation>
    </message>
    <message>
        <source>The recording could not be saved as %1:
%2</source>
        <translation>无法将录制保存为 %1：
%2</translation>
    </message>
    <message>
        <source>Its data is kept: retry once the problem is solved, keep it to be saved at the next start, or discard the recording.</source>
        <translation>数据已保留：问题解决后可重试，或保留至下次启动时保存，或放弃本次录制。</translation>
    </message>
    <message>
        <source>Its data is kept. Saving it needs %1 MB free on the disk holding %2, which has %3 MB free now: retry once there is that much room, keep it to be saved at the next start, or discard the recording.</source>
        <translation>数据已保留。保存它需要 %2 所在磁盘有 %1 MB 可用空间，该磁盘现有 %3 MB 可用：腾出足够空间后可重试，或保留至下次启动时保存，或放弃本次录制。</translation>
    </message>
    <message>
        <source>the exported data %1</source>
        <translation>导出数据 %1</translation>
    </message>
    <message>
        <source>The exported data could not be saved as %1:
%2</source>
        <translation>无法将导出数据保存为 %1：
%2</translation>
    </message>
    <message>
        <source>Its rows are kept: retry once the problem is solved, keep them to be saved at the next start, or discard them.</source>
        <translation>数据行已保留：问题解决后可重试，或保留至下次启动时保存，或放弃这些数据。</translation>
    </message>
    <message>
        <source>Its rows are kept. Making the workbook needs about %1 MB free on the disk holding %2, which has %3 MB free now: retry once there is that much room, keep them to be saved at the next start, or discard them.</source>
        <translation>数据行已保留。生成工作簿大约需要 %2 所在磁盘有 %1 MB 可用空间，该磁盘现有 %3 MB 可用：腾出足够空间后可重试，或保留至下次启动时保存，或放弃这些数据。</translation>
    </message>
    <message>
        <source>the recordings and exports that were interrupted</source>
        <translation>中断的录制和导出</translation>
    </message>
    <message numerus="yes">
        <source>The frame windows could not show %n frame(s) of this replay: at this speed the frames came faster than the windows can show them. Every frame was still decoded, and an export that was on holds them all. Replay at a lower speed to see every frame in the windows.</source>
        <translation>
            <numerusform>帧窗口未能显示本次回放中的 %n 帧：在此速度下，帧到达的速度超过了窗口的显示速度。每一帧仍已解码，开启中的导出包含全部帧。请以较低速度回放，以便在窗口中看到每一帧。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>A recording was saved as %1 with %2 chunk(s) of data just before the program ended.</source>
        <translation>
            <numerusform>程序结束前，一段录制已保存为 %1，含 %2 个数据块。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>A data export was saved as %1 with %2 row(s) just before the program ended.</source>
        <translation>
            <numerusform>程序结束前，一次数据导出已保存为 %1，含 %2 行。</numerusform>
        </translation>
    </message>
    <message>
        <source>The recording was saved as %1.</source>
        <translation>录制已保存为 %1。</translation>
    </message>
</context>
<context>
    <name>WidgetFirmwareUpdate</name>
    <message>
        <source>Release notes of all firmware</source>
        <translation>所有固件的更新说明</translation>
    </message>
    <message>
        <source>Release notes of the new firmware</source>
        <translation>新固件的更新说明</translation>
    </message>
    <message>
        <source>Firmware update</source>
        <translation>固件更新</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Stop the firmware update</source>
        <translation>停止固件更新</translation>
    </message>
    <message>
        <source>Update Firmware</source>
        <translation>更新固件</translation>
    </message>
    <message>
        <source>Show all Release Notes</source>
        <translation>显示全部发布说明</translation>
    </message>
    <message>
        <source>Public Firmware</source>
        <translation>正式版固件</translation>
    </message>
    <message>
        <source>Pull info of latest public firmware</source>
        <translation>获取最新正式版固件信息</translation>
    </message>
    <message>
        <source>Beta Firmware</source>
        <translation>测试版固件</translation>
    </message>
    <message>
        <source>Pull beta firmware</source>
        <translation>获取测试版固件</translation>
    </message>
    <message>
        <source>Local Firmware</source>
        <translation>本地固件</translation>
    </message>
    <message>
        <source>Load local firmware</source>
        <translation>加载本地固件</translation>
    </message>
    <message>
        <source>Ignore Version</source>
        <translation>忽略此版本</translation>
    </message>
    <message>
        <source>Wireless Update</source>
        <translation>无线更新</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>固件更新</translation>
    </message>
    <message>
        <source>Already been the latest firmware.</source>
        <translation>已是最新固件。</translation>
    </message>
    <message>
        <source>Firmware has been loaded : </source>
        <translation>固件已加载：</translation>
    </message>
    <message>
        <source>   time: %1</source>
        <translation>   时间：%1</translation>
    </message>
    <message>
        <source>No firmware loaded: %1</source>
        <translation>未加载固件：%1</translation>
    </message>
    <message>
        <source>No device recognized yet</source>
        <translation>尚未识别到设备</translation>
    </message>
    <message>
        <source>The firmware check failed: %1</source>
        <translation>固件检查失败：%1</translation>
    </message>
    <message>
        <source>Download failed, please check user code or network connection</source>
        <translation>下载失败，请检查用户代码或网络连接</translation>
    </message>
    <message>
        <source>Beta code</source>
        <translation>测试版代码</translation>
    </message>
    <message>
        <source>Choose firmware file</source>
        <translation>选择固件文件</translation>
    </message>
    <message>
        <source>Version of the firmware</source>
        <translation>固件版本</translation>
    </message>
    <message>
        <source>Example: 1.3.1.0</source>
        <translation>示例：1.3.1.0</translation>
    </message>
    <message>
        <source>Version number&apos;s format is illegal</source>
        <translation>版本号格式不合法</translation>
    </message>
    <message>
        <source>Local firmware loaded:</source>
        <translation>已加载本地固件：</translation>
    </message>
    <message>
        <source>Sending the firmware over the air...</source>
        <translation>正在无线发送固件...</translation>
    </message>
    <message>
        <source>Updating the firmware...</source>
        <translation>正在更新固件...</translation>
    </message>
    <message>
        <source>Firmware update succeeded</source>
        <translation>固件更新成功</translation>
    </message>
    <message>
        <source>Firmware %1 sent; no node answered the search</source>
        <translation>固件 %1 已发送；没有节点响应查找</translation>
    </message>
    <message>
        <source>Firmware %1 runs on %2 of %3 nodes</source>
        <translation>%3 个节点中有 %2 个运行固件 %1</translation>
    </message>
    <message>
        <source>; not on: %1</source>
        <translation>；未运行该固件：%1</translation>
    </message>
    <message>
        <source>; no answer since the update (may still be restarting): %1</source>
        <translation>；更新后未应答（可能仍在重启）：%1</translation>
    </message>
    <message>
        <source>Firmware %1 sent to the nodes, waiting for them to restart</source>
        <translation>固件 %1 已发送到各节点，正在等待节点重启</translation>
    </message>
    <message>
        <source>Wireless firmware update finished</source>
        <translation>无线固件更新完成</translation>
    </message>
    <message>
        <source>Do you want to update firmware of local node?</source>
        <translation>是否更新本地节点的固件？</translation>
    </message>
    <message>
        <source>Outcome of the firmware update</source>
        <translation>固件更新结果</translation>
    </message>
    <message>
        <source>The firmware update failed: %1</source>
        <translation>固件更新失败：%1</translation>
    </message>
    <message>
        <source>The nodes that heard the update may wait in their bootloader and run no firmware until an update completes. Keep them powered and within range of the node on the cable, and click &quot;%1&quot; to send the firmware again.</source>
        <translation>收到更新的节点可能停留在引导程序中，在更新完成之前不运行任何固件。请保持它们通电并处于有线连接节点的通信范围内，然后点击“%1”重新发送固件。</translation>
    </message>
    <message>
        <source>The node on the cable waits in its bootloader and runs no firmware until an update completes. Keep it connected and click &quot;%1&quot; to send the firmware again.</source>
        <translation>有线连接的节点停留在引导程序中，在更新完成之前不运行任何固件。请保持连接并点击“%1”重新发送固件。</translation>
    </message>
    <message>
        <source>The firmware update over the air to %1, started %2, did not finish: the program ended during it.</source>
        <translation>于 %2 开始的无线固件更新（%1）未完成：程序在更新期间结束。</translation>
    </message>
    <message>
        <source>The firmware update over the cable to %1, started %2, did not finish: the program ended during it.</source>
        <translation>于 %2 开始的有线固件更新（%1）未完成：程序在更新期间结束。</translation>
    </message>
    <message>
        <source>an unknown version</source>
        <translation>未知版本</translation>
    </message>
    <message>
        <source>The node on the cable was asked to take new firmware and may wait in its bootloader. Keep it connected and click &quot;%1&quot; to try again.</source>
        <translation>有线连接的节点已被要求接收新固件，可能停留在引导程序中。请保持连接并点击“%1”重试。</translation>
    </message>
    <message>
        <source>The nodes that heard the update may wait in their bootloader and run no firmware until an update completes. Keep them powered and within range of the node on the cable, and send the firmware again over the air from the wireless-setting mode.</source>
        <translation>收到更新的节点可能停留在引导程序中，在更新完成之前不运行任何固件。请保持它们通电并处于有线连接节点的通信范围内，然后在无线设置模式下重新无线发送固件。</translation>
    </message>
    <message>
        <source>The node on the cable waits in its bootloader and runs no firmware until an update completes. Keep it connected and send the firmware again over the cable.</source>
        <translation>有线连接的节点停留在引导程序中，在更新完成之前不运行任何固件。请保持连接并通过有线重新发送固件。</translation>
    </message>
    <message>
        <source>The node on the cable was asked to take new firmware and may wait in its bootloader. Keep it connected and try again over the cable.</source>
        <translation>有线连接的节点已被要求接收新固件，可能停留在引导程序中。请保持连接并通过有线重试。</translation>
    </message>
</context>
<context>
    <name>WidgetMultiSend</name>
    <message>
        <source>Add New Item</source>
        <translation>添加新条目</translation>
    </message>
</context>
<context>
    <name>WidgetSaveProgress</name>
    <message numerus="yes">
        <source>Saving %1 (and %n more)</source>
        <translation>
            <numerusform>正在保存%1（另有 %n 项）</numerusform>
        </translation>
    </message>
    <message>
        <source>Saving %1</source>
        <translation>正在保存%1</translation>
    </message>
    <message>
        <source>Waiting for the answer what to do with data that could not be saved</source>
        <translation>等待回答如何处理未能保存的数据</translation>
    </message>
    <message>
        <source>%1. The program closes when this is done.</source>
        <translation>%1。完成后程序将关闭。</translation>
    </message>
</context>
<context>
    <name>WidgetSingleSend</name>
    <message>
        <source>%1: data to send</source>
        <translation>%1：待发送的数据</translation>
    </message>
    <message>
        <source>Hex</source>
        <translation>十六进制</translation>
    </message>
    <message>
        <source>Timed Send(ms)</source>
        <translation>定时发送(ms)</translation>
    </message>
    <message>
        <source>The name &quot;%1&quot; cannot be used: a name must not contain &quot;/&quot; or &quot;\&quot;.</source>
        <translation>名称“%1”不可用：名称中不能含有“/”或“\”。</translation>
    </message>
    <message>
        <source>The name &quot;%1&quot; cannot be used: another send item already has it.</source>
        <translation>名称“%1”不可用：已有其他发送条目使用该名称。</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
</context>
<context>
    <name>WidgetSystemInfo</name>
    <message>
        <source>Recognize</source>
        <translation>识别</translation>
    </message>
    <message>
        <source>Recognize failed</source>
        <translation>识别失败</translation>
    </message>
    <message>
        <source>Hardware </source>
        <translation>硬件 </translation>
    </message>
    <message>
        <source>Firmware </source>
        <translation>固件 </translation>
    </message>
    <message>
        <source>Recognizing at %1 baud (%2/%3)</source>
        <translation>正在以波特率 %1 识别（%2/%3）</translation>
    </message>
    <message>
        <source>Recognize failed: the serial port closed, the device was lost</source>
        <translation>识别失败：串口已关闭，设备已断开</translation>
    </message>
    <message>
        <source>Recognize failed: the serial port is not open</source>
        <translation>识别失败：串口未打开</translation>
    </message>
    <message>
        <source>The device reports the baud rate %1, but it answered at %2</source>
        <translation>设备报告的波特率为 %1，但它在 %2 下应答</translation>
    </message>
</context>
<context>
    <name>WidgetUwbCalibration</name>
    <message>
        <source>Read</source>
        <translation>读取</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>写入</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>偏移</translation>
    </message>
    <message>
        <source>Xtrim</source>
        <translation>晶振微调(Xtrim)</translation>
    </message>
    <message>
        <source>AntennaTxDelay</source>
        <translation>天线发射延迟</translation>
    </message>
    <message>
        <source>AntennaRxDelay</source>
        <translation>天线接收延迟</translation>
    </message>
    <message>
        <source>AOA</source>
        <translation>到达角(AOA)</translation>
    </message>
    <message>
        <source>busy</source>
        <translation>忙</translation>
    </message>
    <message>
        <source>Read parameter failed, error type: timeout</source>
        <translation>读取参数失败，错误类型：超时</translation>
    </message>
    <message>
        <source>Read parameter succeeded</source>
        <translation>读取参数成功</translation>
    </message>
    <message>
        <source>Read parameter succeeded, but the offset type %1 is unknown</source>
        <translation>读取参数成功，但偏移类型 %1 未知</translation>
    </message>
    <message>
        <source>Write parameter refused: no offset type chosen</source>
        <translation>拒绝写入参数：未选择偏移类型</translation>
    </message>
    <message>
        <source>Write parameter refused: Xtrim out of range</source>
        <translation>拒绝写入参数：Xtrim 超出范围</translation>
    </message>
    <message>
        <source>Write parameter refused: AOA out of range</source>
        <translation>拒绝写入参数：AOA 超出范围</translation>
    </message>
    <message>
        <source>Write parameter failed, error type: timeout</source>
        <translation>写入参数失败，错误类型：超时</translation>
    </message>
    <message>
        <source>Write parameter succeeded</source>
        <translation>写入参数成功</translation>
    </message>
    <message>
        <source>xtrim</source>
        <translation>晶振微调(xtrim)</translation>
    </message>
    <message>
        <source>antenna_delay</source>
        <translation>天线延迟(antenna_delay)</translation>
    </message>
    <message>
        <source>aoa</source>
        <translation>到达角(aoa)</translation>
    </message>
    <message>
        <source>Write parameter failed, error type:</source>
        <translation>写参数失败，错误类型：</translation>
    </message>
</context>
<context>
    <name>WindowView</name>
    <message>
        <source>Notice</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>It is not allowed to close the final window</source>
        <translation>不允许关闭最后一个窗口</translation>
    </message>
</context>
<context>
    <name>WizardBase</name>
    <message>
        <source>Not prompt(can be opened again from menu-wizard)</source>
        <translation>不再提示(可从菜单-向导再次打开)</translation>
    </message>
    <message>
        <source>Go Back</source>
        <translation>上一步</translation>
    </message>
    <message>
        <source>Go Next</source>
        <translation>下一步</translation>
    </message>
</context>
<context>
    <name>WizardManager</name>
    <message>
        <source>Help &amp;&amp; Wizard</source>
        <translation>帮助 &amp;&amp; 向导</translation>
    </message>
</context>
<context>
    <name>WorkFileSort</name>
    <message>
        <source>it ended early</source>
        <translation>文件提前结束</translation>
    </message>
</context>
<context>
    <name>XlsxDocument</name>
    <message>
        <source>the disk holding %1 ran full while the workbook was made (%2 MB are free now)</source>
        <translation>生成工作簿时 %1 所在的磁盘已满（当前可用 %2 MB）</translation>
    </message>
    <message>
        <source>the workbook made in %1 is not whole (%2)</source>
        <translation>在 %1 生成的工作簿不完整（%2）</translation>
    </message>
    <message>
        <source>row %1 of the sheet %2 could not be written (%3)</source>
        <translation>无法写入工作表 %2 的第 %1 行（%3）</translation>
    </message>
    <message>
        <source>row %1, column %2 lies outside a sheet</source>
        <translation>第 %1 行第 %2 列超出工作表范围</translation>
    </message>
    <message>
        <source>row %1 of the sheet %2 holds a text that a workbook cannot hold as it is</source>
        <translation>工作表 %2 的第 %1 行含有工作簿无法原样保存的文本</translation>
    </message>
</context>
<context>
    <name>Z3DScatter</name>
    <message>
        <source>Detected that you are using the Intel integrated graphics card</source>
        <translation>检测到您正在使用 Intel 集成显卡</translation>
    </message>
    <message>
        <source>It is known that some Intel integrated graphics cards cannot support 3D rendering of this software successfully. If you have multiple graphics cards, you can set this application to use a dedicated graphics card, such as NVIDIA. At the same time, software performance will be improved. After that, you can restart this application and check the menu to confirm that 3D feature has been turned on (do not connect the device before turning on 3D).</source>
        <translation>已知部分 Intel 集成显卡无法正常支持本软件的 3D 渲染。如果您有多块显卡，可以设置本程序使用独立显卡（例如 NVIDIA），同时软件性能也会提升。之后可以重新启动本程序，并在菜单中确认 3D 功能已开启（开启 3D 之前请勿连接设备）。</translation>
    </message>
</context>
<context>
    <name>ZButtonTextEditable</name>
    <message>
        <source>Right click to change name of the button</source>
        <translation>右键单击可修改按钮名称</translation>
    </message>
</context>
<context>
    <name>ZColorLabel</name>
    <message>
        <source>Color Dialog</source>
        <translation>颜色对话框</translation>
    </message>
</context>
<context>
    <name>ZColorTextLabel</name>
    <message>
        <source>Color dialog</source>
        <translation>颜色对话框</translation>
    </message>
</context>
<context>
    <name>ZComboBoxEditable</name>
    <message>
        <source>Right click to insert customized value</source>
        <translation>右键单击可插入自定义值</translation>
    </message>
</context>
<context>
    <name>ZDownloadManager</name>
    <message>
        <source>the download was cut short</source>
        <translation>下载被中断</translation>
    </message>
    <message>
        <source>could not write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>no data received for %1 ms</source>
        <translation>%1 毫秒内未收到数据</translation>
    </message>
    <message>
        <source>the request was redirected (HTTP status %1)</source>
        <translation>请求被重定向（HTTP 状态 %1）</translation>
    </message>
    <message>
        <source>HTTP status %1</source>
        <translation>HTTP 状态 %1</translation>
    </message>
    <message>
        <source>%1 of %2 bytes received</source>
        <translation>已收到 %2 字节中的 %1 字节</translation>
    </message>
    <message>
        <source>could not name the file %1</source>
        <translation>无法命名文件 %1</translation>
    </message>
    <message>
        <source>the download of %1 could not start</source>
        <translation>无法开始下载 %1</translation>
    </message>
</context>
<context>
    <name>ZKeptValue</name>
    <message>
        <source>%1 (current)</source>
        <translation>%1（当前值）</translation>
    </message>
    <message>
        <source>The device&apos;s current value; it is not among the choices offered here</source>
        <translation>设备的当前值，不在此处提供的选项中</translation>
    </message>
</context>
<context>
    <name>ZKeyboardAccess</name>
    <message>
        <source>More tools</source>
        <translation>更多工具</translation>
    </message>
</context>
<context>
    <name>ZMultiPageWidget</name>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>&lt;</source>
        <translation>&lt;</translation>
    </message>
    <message>
        <source>&gt;</source>
        <translation>&gt;</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>页</translation>
    </message>
</context>
<context>
    <name>ZPasswordLabel</name>
    <message>
        <source>Input</source>
        <translation>输入</translation>
    </message>
    <message>
        <source>Password：</source>
        <translation>密码：</translation>
    </message>
</context>
<context>
    <name>ZPathLocal</name>
    <message>
        <source>the folder %1 is read-only</source>
        <translation>文件夹 %1 是只读的</translation>
    </message>
    <message>
        <source>the folder %1 cannot be made: %2 is read-only</source>
        <translation>无法创建文件夹 %1：%2 是只读的</translation>
    </message>
    <message>
        <source>the folder %1 is not writable</source>
        <translation>文件夹 %1 不可写</translation>
    </message>
    <message>
        <source>the folder %1 cannot be made: %2 is not writable</source>
        <translation>无法创建文件夹 %1：%2 不可写</translation>
    </message>
    <message>
        <source>the folder %1 cannot be made: %2 is a file</source>
        <translation>无法创建文件夹 %1：%2 是一个文件</translation>
    </message>
    <message>
        <source>the folder %1 does not exist</source>
        <translation>文件夹 %1 不存在</translation>
    </message>
</context>
<context>
    <name>ZSettingsWatcher</name>
    <message>
        <source>The settings cannot be saved: %1 cannot be written (its folder is read-only or the disk is full). What you change is used until the program closes, and saved as soon as the file can be written.</source>
        <translation>无法保存设置：%1 无法写入（其文件夹只读或磁盘已满）。所做的更改在程序关闭前仍然有效，并会在该文件可写入时立即保存。</translation>
    </message>
</context>
<context>
    <name>ZTableWidget</name>
    <message>
        <source>Insert new row</source>
        <translation>插入新行</translation>
    </message>
    <message>
        <source>Delete current row</source>
        <translation>删除当前行</translation>
    </message>
    <message>
        <source>Delete rows current and later</source>
        <translation>删除当前行及其后所有行</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清空</translation>
    </message>
</context>
<context>
    <name>ZTranslatorManager</name>
    <message>
        <source>Information</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Effective after restart</source>
        <translation>重启后生效</translation>
    </message>
</context>
<context>
    <name>ZTransmitDataWidget</name>
    <message>
        <source>Nothing was sent: in hex mode only hexadecimal digits and blanks can be sent, but the text &quot;%1&quot; holds other characters.</source>
        <translation>未发送任何数据：十六进制模式下只能发送十六进制数字和空格，但文本“%1”含有其他字符。</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>发送</translation>
    </message>
    <message>
        <source>Timed Send(ms)</source>
        <translation>定时发送(ms)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Period(ms)</source>
        <translation>周期(ms)</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>详情</translation>
    </message>
</context>
<context>
    <name>ZTransmitDataWidget_P</name>
    <message>
        <source>Hex</source>
        <translation>十六进制</translation>
    </message>
</context>
<context>
    <name>ZUiColorSchemeManager</name>
    <message>
        <source>Color Scheme</source>
        <translation>配色方案</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Color Scheme Changed</source>
        <translation>配色方案已修改</translation>
    </message>
    <message>
        <source>The color scheme %1 was modified,do you want to save the changes?</source>
        <translation>配色方案 %1 已修改，是否保存更改？</translation>
    </message>
    <message>
        <source>Copy color scheme</source>
        <translation>复制配色方案</translation>
    </message>
    <message>
        <source>New color scheme name:</source>
        <translation>新配色方案名称：</translation>
    </message>
    <message>
        <source>The name %1 cannot be used for a color scheme: it cannot be stored and read back under the same name (for example because of &quot;/&quot; or &quot;\&quot;).</source>
        <translation>名称 %1 不能用作配色方案名称：无法以相同名称保存并读回（例如含有 &quot;/&quot; 或 &quot;\&quot;）。</translation>
    </message>
</context>
<context>
    <name>ZUiSerialPortAssistant</name>
    <message>
        <source>Bytes to sum</source>
        <translation>要求和的字节</translation>
    </message>
    <message>
        <source>Received data</source>
        <translation>接收的数据</translation>
    </message>
    <message>
        <source>Serial Port</source>
        <comment>SerialPort Assistant</comment>
        <translation>串口助手</translation>
    </message>
    <message>
        <source>SerialPort</source>
        <translation>串口</translation>
    </message>
    <message>
        <source>Right click to enter a port that is not listed</source>
        <translation>右键点击可输入未列出的串口</translation>
    </message>
    <message>
        <source>PortName</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>BaudRate</source>
        <translation>波特率</translation>
    </message>
    <message>
        <source>DataBits</source>
        <translation>数据位</translation>
    </message>
    <message>
        <source>StopBits</source>
        <translation>停止位</translation>
    </message>
    <message>
        <source>Parity</source>
        <translation>校验位</translation>
    </message>
    <message>
        <source>FlowControl</source>
        <translation>流控</translation>
    </message>
    <message>
        <source>Clear Statistics</source>
        <translation>清除统计</translation>
    </message>
    <message>
        <source>Received:</source>
        <translation>接收：</translation>
    </message>
    <message>
        <source>Bytes</source>
        <translation>字节</translation>
    </message>
    <message>
        <source>Bytes/s</source>
        <translation>字节/秒</translation>
    </message>
    <message>
        <source>Transmitted:</source>
        <translation>发送：</translation>
    </message>
    <message>
        <source>Clear Received</source>
        <translation>清除接收</translation>
    </message>
    <message>
        <source>Single Transmit</source>
        <translation>单条发送</translation>
    </message>
    <message>
        <source>Multi Transmit</source>
        <translation>多条发送</translation>
    </message>
    <message>
        <source>Check Sum</source>
        <translation>校验和</translation>
    </message>
    <message>
        <source>Calculate</source>
        <translation>计算</translation>
    </message>
    <message>
        <source>Little Endian</source>
        <translation>小端</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>The baud rate &quot;%1&quot; is not a valid number. The serial port was not opened.</source>
        <translation>波特率“%1”不是有效的数字，未打开串口。</translation>
    </message>
    <message>
        <source>The serial port %1 could not be opened (%2); it is connected as soon as its device answers.</source>
        <translation>无法打开串口 %1（%2）；设备一有应答即自动连接。</translation>
    </message>
    <message>
        <source>Failed to open the serial port,                                                              please check whether the serial port driver                                                               is normal or whether the current serial port is occupied.Error code:</source>
        <translation>打开串口失败，请检查串口驱动是否正常或当前串口是否被占用。错误代码：</translation>
    </message>
    <message>
        <source>Total bytes: </source>
        <translation>总字节数：</translation>
    </message>
    <message>
        <source>Serial Port</source>
        <translation>串口</translation>
    </message>
    <message>
        <source>Name or path of a serial port that is not listed:</source>
        <translation>未列出的串口的名称或路径：</translation>
    </message>
    <message>
        <source>There is no serial port &quot;%1&quot;.</source>
        <translation>不存在串口“%1”。</translation>
    </message>
    <message>
        <source>Failed to open the serial port %1: you are not permitted to read and write %2. Ask for access to the port and try again.</source>
        <translation>打开串口 %1 失败：您没有读写 %2 的权限。请申请该串口的访问权限后重试。</translation>
    </message>
    <message>
        <source>Failed to open the serial port %1: you are not permitted to read and write %2. Ask for access to the port (usually membership of the group &quot;%3&quot;) and try again.</source>
        <translation>打开串口 %1 失败：您没有读写 %2 的权限。请申请该串口的访问权限（通常是加入用户组“%3”）后重试。</translation>
    </message>
    <message>
        <source>Failed to open the serial port %1: it is in use by another program. Close that program, or choose another port, and try again.</source>
        <translation>打开串口 %1 失败：它正被另一个程序占用。请关闭该程序或选择其他串口后重试。</translation>
    </message>
    <message>
        <source>The serial port %1 is in use by another program; it is connected as soon as that program lets it go.</source>
        <translation>串口 %1 正被另一个程序占用；该程序释放它后将立即连接。</translation>
    </message>
    <message>
        <source>NoParity</source>
        <translation>无校验</translation>
    </message>
    <message>
        <source>EvenParity</source>
        <translation>偶校验</translation>
    </message>
    <message>
        <source>OddParity</source>
        <translation>奇校验</translation>
    </message>
    <message>
        <source>SpaceParity</source>
        <translation>空格校验</translation>
    </message>
    <message>
        <source>MarkParity</source>
        <translation>标记校验</translation>
    </message>
    <message>
        <source>NoControl</source>
        <translation>无流控</translation>
    </message>
    <message>
        <source>HardwareControl</source>
        <translation>硬件流控</translation>
    </message>
    <message>
        <source>SoftwareControl</source>
        <translation>软件流控</translation>
    </message>
    <message>
        <source>Hex</source>
        <translation>十六进制</translation>
    </message>
    <message>
        <source>Open or close the serial port</source>
        <translation>打开或关闭串口</translation>
    </message>
    <message>
        <source>Data to send</source>
        <translation>待发送的数据</translation>
    </message>
</context>
<context>
    <name>ZWidgetLogger</name>
    <message>
        <source>Log history</source>
        <translation>日志历史</translation>
    </message>
    <message>
        <source>Logger </source>
        <translation>日志 </translation>
    </message>
    <message>
        <source>Show History</source>
        <translation>显示历史</translation>
    </message>
    <message>
        <source>Clear History</source>
        <translation>清除历史</translation>
    </message>
    <message>
        <source>Open Log Dir</source>
        <translation>打开日志目录</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Fatal</source>
        <translation>致命</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>调试</translation>
    </message>
    <message>
        <source>Log level</source>
        <translation>日志级别</translation>
    </message>
    <message>
        <source>The log file %1 cannot be written (%2). The log of this run is not being kept; its latest lines are held and written to it as soon as it can be written again.</source>
        <translation>无法写入日志文件 %1（%2）。本次运行的日志未被保存；其最新的行被暂存，一旦可以写入便会写入该文件。</translation>
    </message>
</context>
<context>
    <name>ZcVariant</name>
    <message>
        <source>%1: %2 does not fit, the field takes %3</source>
        <translation>%1：%2 超出范围，该字段可取%3</translation>
    </message>
    <message>
        <source>%1: %2 is no number, the field takes %3</source>
        <translation>%1：%2 不是数字，该字段可取%3</translation>
    </message>
</context>
<context>
    <name>ZcVariantSimple</name>
    <message>
        <source>whole numbers from %1 to %2</source>
        <translation>%1 至 %2 的整数</translation>
    </message>
    <message>
        <source>numbers from %1 to %2</source>
        <translation>%1 至 %2 的数值</translation>
    </message>
</context>
</TS>
