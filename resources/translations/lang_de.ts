<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>main</name>
    <message>
        <source>Image file to display</source>
        <translation>Anzuzeigende Bilddatei</translation>
    </message>
    <message>
        <source>Full Screen Mode</source>
        <translation>Vollbildmodus</translation>
    </message>
</context>
</TS>
