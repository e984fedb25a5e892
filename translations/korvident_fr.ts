<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>KORVIdent</name>
    <message>
        <source>Quillon Trace Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tracomp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copyright (c) 2026 the tracomp developers.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Distributed under the MIT License.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
