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
</context>
<context>
    <name>DataExportManager</name>
    <message>
        <source>The data export could not start: %1</source>
        <translation>数据导出无法开始：%1</translation>
    </message>
    <message>
        <source>Saving the exported data to %1 failed: %2
The exported rows are kept in %3</source>
        <translation>导出数据保存到 %1 失败：%2
导出的数据行保存在 %3</translation>
    </message>
    <message>
        <source>Saving the exported data to %1 failed: %2
The exported rows are lost.</source>
        <translation>导出数据保存到 %1 失败：%2
导出的数据行已丢失。</translation>
    </message>
</context>
<context>
    <name>LineContainer</name>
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
    <name>Pellaron::AoaProductHandle</name>
    <message>
        <source>Configuration of this product is not available yet.</source>
        <translation>此产品的配置功能暂不可用。</translation>
    </message>
</context>
<context>
    <name>Pellaron::ProductHandle</name>
    <message>
        <source>Configuration of this product is not available yet.</source>
        <translation>此产品的配置功能暂不可用。</translation>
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
    <name>Quenvira::ProductHandle</name>
    <message>
        <source>Quenvira</source>
        <translation>Quenvira</translation>
    </message>
    <message>
        <source>Configuration of this product is not available yet.</source>
        <translation>此产品的配置功能暂不可用。</translation>
    </message>
</context>
<context>
    <name>RecordingCharger</name>
    <message>
        <source>The scratch file of the recording cannot be opened: %1</source>
        <translation>无法打开录制的临时文件：%1</translation>
    </message>
    <message>
        <source>Part of the recorded data could not be kept (is the disk full?); the recording is lost.</source>
        <translation>部分录制数据未能保存（磁盘是否已满？），本次录制已丢失。</translation>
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
    <name>SettingWidget</name>
    <message>
        <source>Data FPS: </source>
        <translation>数据刷新率: </translation>
    </message>
    <message>
        <source>Chart FPS: </source>
        <translation>图表刷新率: </translation>
    </message>
    <message>
        <source>When memory usage is overflow, data received in textedit will be clear, but you can still export history data to file</source>
        <translation>内存占用超出上限时，文本框中接收的数据将被清空，但仍可将历史数据导出到文件</translation>
    </message>
    <message>
        <source>Maximum Memory: </source>
        <translation>最大内存: </translation>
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
    <name>ViewManager</name>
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
        <source>The recording could not be saved: %1</source>
        <translation>无法保存录制文件：%1</translation>
    </message>
    <message>
        <source>The recording could not be saved as %1:
%2

Its data is kept: retry once the problem is solved, or discard the recording.</source>
        <translation>无法将录制保存为 %1：
%2

数据已保留：问题解决后可重试，或放弃本次录制。</translation>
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
</context>
<context>
    <name>WidgetMultiSend</name>
    <message>
        <source>Add New Item</source>
        <translation>添加新条目</translation>
    </message>
</context>
<context>
    <name>WidgetSingleSend</name>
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
        <translation>接收:</translation>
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
        <translation>发送:</translation>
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
        <source>Failed to open the serial port,                                                              please check whether the serial port driver                                                               is normal or whether the current serial port is occupied.Error code:</source>
        <translation>打开串口失败，                                                              请检查串口驱动                                                               是否正常或当前串口是否被占用。错误代码:</translation>
    </message>
    <message>
        <source>Total bytes: </source>
        <translation>总字节数: </translation>
    </message>
    <message>
        <source>Serial Port</source>
        <translation>串口</translation>
    </message>
    <message>
        <source>Name or path of a serial port that is not listed:</source>
        <translation>未列出的串口的名称或路径:</translation>
    </message>
    <message>
        <source>There is no serial port &quot;%1&quot;.</source>
        <translation>不存在串口“%1”。</translation>
    </message>
</context>
<context>
    <name>ZWidgetLogger</name>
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
</context>
</TS>
