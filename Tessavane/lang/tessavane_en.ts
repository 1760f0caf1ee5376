<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>StatusMesageDialog</name>
    <message numerus="yes">
        <source>(%n older message(s) dropped)</source>
        <translation>
            <numerusform>(%n older message dropped)</numerusform>
            <numerusform>(%n older messages dropped)</numerusform>
        </translation>
    </message>
</context>
</TS>
