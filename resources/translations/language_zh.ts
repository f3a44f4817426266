<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>MainWindow</name>
    <message>
        <source>No device connected.</source>
        <translation>未连接设备。</translation>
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
    <name>QObject</name>
    <message>
        <source>Language</source>
        <translation>语言</translation>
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
