<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>KORVIdent</name>
    <message>
        <source>Quillon Trace Tools</source>
        <translation>Outils de traces Quillon</translation>
    </message>
    <message>
        <source>tracomp</source>
        <translation>tracomp</translation>
    </message>
    <message>
        <source>Copyright (c) 2026 the tracomp developers.</source>
        <translation>Copyright (c) 2026 les développeurs de tracomp.</translation>
    </message>
    <message>
        <source>Distributed under the MIT License.</source>
        <translation>Distribué sous la licence MIT.</translation>
    </message>
    <message>
        <source>tdfview</source>
        <translation>tdfview</translation>
    </message>
</context>
</TS>
