<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>CoreApp</name>
    <message numerus="yes">
        <source>(%n earlier message(s) not shown)</source>
        <translation>
            <numerusform>(%n earlier message not shown)</numerusform>
            <numerusform>(%n earlier messages not shown)</numerusform>
        </translation>
    </message>
</context>
</TS>
