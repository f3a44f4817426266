<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>DataExportManager</name>
    <message numerus="yes">
        <source>The data export stopped at %1: %2. The %n row(s) exported until then are kept.</source>
        <translation>
            <numerusform>The data export stopped at %1: %2. The %n row exported until then is kept.</numerusform>
            <numerusform>The data export stopped at %1: %2. The %n rows exported until then are kept.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RecordingCharger</name>
    <message numerus="yes">
        <source>Its last chunk was cut short; its %1 byte(s) are kept.</source>
        <translation>
            <numerusform>Its last chunk was cut short; its %1 byte is kept.</numerusform>
            <numerusform>Its last chunk was cut short; its %1 bytes are kept.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Its recorded data was damaged in %1 place(s).</source>
        <translation>
            <numerusform>Its recorded data was damaged in %1 place.</numerusform>
            <numerusform>Its recorded data was damaged in %1 places.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of them held zeros, as a power loss leaves where data never reached the disk.</source>
        <translation>
            <numerusform>%1 of them held zeros, as a power loss leaves where data never reached the disk.</numerusform>
            <numerusform>%1 of them held zeros, as a power loss leaves where data never reached the disk.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 chunk(s) that its data held a second time are left out.</source>
        <translation>
            <numerusform>%1 chunk that its data held a second time is left out.</numerusform>
            <numerusform>%1 chunks that its data held a second time are left out.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of its chunks are missing: their sequence numbers are skipped in its data.</source>
        <translation>
            <numerusform>%1 of its chunks is missing: its sequence number is skipped in its data.</numerusform>
            <numerusform>%1 of its chunks are missing: their sequence numbers are skipped in its data.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The times of %1 of its chunks could not be read from its index and are estimated.</source>
        <translation>
            <numerusform>The time of %1 of its chunks could not be read from its index and is estimated.</numerusform>
            <numerusform>The times of %1 of its chunks could not be read from its index and are estimated.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RestFile</name>
    <message numerus="yes">
        <source>%1 byte(s) of it could not be read as chunks and are kept in %2.</source>
        <translation>
            <numerusform>%1 byte of it could not be read as chunks and is kept in %2.</numerusform>
            <numerusform>%1 bytes of it could not be read as chunks and are kept in %2.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s) of it could not be read as rows and are kept in %2.</source>
        <translation>
            <numerusform>%1 byte of it could not be read as rows and is kept in %2.</numerusform>
            <numerusform>%1 bytes of it could not be read as rows and are kept in %2.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n row(s) of it hold a text that a workbook cannot hold as it is (a NUL character, say) and are kept unchanged in %1.</source>
        <translation>
            <numerusform>%n row of it holds a text that a workbook cannot hold as it is (a NUL character, say) and is kept unchanged in %1.</numerusform>
            <numerusform>%n rows of it hold a text that a workbook cannot hold as it is (a NUL character, say) and are kept unchanged in %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n row(s) written to it are missing (lost or damaged): the rows saved are numbered without them.</source>
        <translation>
            <numerusform>%n row written to it is missing (lost or damaged): the rows saved are numbered without it.</numerusform>
            <numerusform>%n rows written to it are missing (lost or damaged): the rows saved are numbered without them.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n row(s) of it were found again after they were read: each row is saved once, and the other copies are kept unchanged beside the workbook.</source>
        <translation>
            <numerusform>%n row of it was found again after it was read: each row is saved once, and the other copy is kept unchanged beside the workbook.</numerusform>
            <numerusform>%n rows of it were found again after they were read: each row is saved once, and the other copies are kept unchanged beside the workbook.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UnsavedRun</name>
    <message numerus="yes">
        <source>The file of its unreadable bytes was not whole (%1 byte(s)) and was set aside as %2.</source>
        <translation>
            <numerusform>The file of its unreadable bytes was not whole (%1 byte) and was set aside as %2.</numerusform>
            <numerusform>The file of its unreadable bytes was not whole (%1 bytes) and was set aside as %2.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The file it had been saved as was not whole (%1 byte(s)) and was set aside as %2.</source>
        <translation>
            <numerusform>The file it had been saved as was not whole (%1 byte) and was set aside as %2.</numerusform>
            <numerusform>The file it had been saved as was not whole (%1 bytes) and was set aside as %2.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WidgetDataPlayerBar</name>
    <message numerus="yes">
        <source>The recording stopped at %1: %2. The %n chunk(s) of data received until then are kept.</source>
        <translation>
            <numerusform>The recording stopped at %1: %2. The %n chunk of data received until then is kept.</numerusform>
            <numerusform>The recording stopped at %1: %2. The %n chunks of data received until then are kept.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>A recording that was interrupted (the program ended without saving it) was saved as %1 with %2 chunk(s) of data.</source>
        <translation>
            <numerusform>A recording that was interrupted (the program ended without saving it) was saved as %1 with %2 chunk of data.</numerusform>
            <numerusform>A recording that was interrupted (the program ended without saving it) was saved as %1 with %2 chunks of data.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>A data export that was interrupted (the program ended without saving it) was saved as %1 with %2 row(s).</source>
        <translation>
            <numerusform>A data export that was interrupted (the program ended without saving it) was saved as %1 with %2 row.</numerusform>
            <numerusform>A data export that was interrupted (the program ended without saving it) was saved as %1 with %2 rows.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The frame windows could not show %n frame(s) of this replay: at this speed the frames came faster than the windows can show them. Every frame was still decoded, and an export that was on holds them all. Replay at a lower speed to see every frame in the windows.</source>
        <translation>
            <numerusform>The frame windows could not show %n frame of this replay: at this speed the frames came faster than the windows can show them. Every frame was still decoded, and an export that was on holds them all. Replay at a lower speed to see every frame in the windows.</numerusform>
            <numerusform>The frame windows could not show %n frames of this replay: at this speed the frames came faster than the windows can show them. Every frame was still decoded, and an export that was on holds them all. Replay at a lower speed to see every frame in the windows.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>A recording was saved as %1 with %2 chunk(s) of data just before the program ended.</source>
        <translation>
            <numerusform>A recording was saved as %1 with %2 chunk of data just before the program ended.</numerusform>
            <numerusform>A recording was saved as %1 with %2 chunks of data just before the program ended.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>A data export was saved as %1 with %2 row(s) just before the program ended.</source>
        <translation>
            <numerusform>A data export was saved as %1 with %2 row just before the program ended.</numerusform>
            <numerusform>A data export was saved as %1 with %2 rows just before the program ended.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WidgetSaveProgress</name>
    <message numerus="yes">
        <source>Saving %1 (and %n more)</source>
        <translation>
            <numerusform>Saving %1 (and %n more)</numerusform>
            <numerusform>Saving %1 (and %n more)</numerusform>
        </translation>
    </message>
</context>
</TS>
